// Statement layout through the real engine, verifyFormat style: each case formats its input to
// the expected text, and the expected text to itself. Blank lines carry the indentation of the
// level they stand at, as the line builder writes them.
#include <gtest/gtest.h>

#include "engine/same_tokens.h"
#include "layout/layout_harness.h"

namespace pellux {
namespace {

using layout_testing::Defaults;
using layout_testing::FormatText;
using layout_testing::Lines;

constexpr std::string_view kBreak =
    "(*----------------------------------------------------------------------------*)";

std::string Program(std::initializer_list<std::string_view> body) {
    std::string text = "program P;\n" + std::string(kBreak) + "\nbegin\n";
    for (std::string_view line : body) {
        text.append(line);
        text.push_back('\n');
    }
    return text + "end.\n";
}

// Control characters against the pointer symbol: the layout keeps what each caret is, and keeps
// a control character written without blanks as Pascal reads it.
TEST(StatementLayout, CaretsKeepTheirMeaning) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"s := [^M, ^J];", "  s := [^M, ^J];"},       // one-letter names before ","
        {"s := [^A..^Z];", "  s := [^A.. ^Z];"},      // ".." stays glued to the name
        {"b := ^M=c;", "  b := ^M= c;"},              // so does "="
        {"y := ^ M;", "  y := ^ M;"},                 // the source's blank stays
        {"z := ^M;", "  z := ^M;"},                   // a control character
        {"v := ^M\n;", "  v := ^M;"},                 // also at the end of its line
        {"t := ^Mx;", "  t := ^Mx;"},                 // a longer name never needs a blank
        {"c := 'a'^M {note}", "  c := 'a'^M {note}"},  // a literal's caret pair before a comment
        // after an exclude region the name before it is no value the caret follows
        {"x := y\n{+e}\nz\n{-e}\n^  a := 3;", "  x := y\n{+e}\nz\n{-e}\n  ^ a := 3;"},
    };
    for (const Case& c : cases) {
        const auto r = FormatText(Program({c.input}), Defaults());
        EXPECT_EQ(r.code, AbortCode::No) << c.input << ": " << r.message;
        EXPECT_EQ(r.output, Program({c.expected})) << c.input;
        const auto again = FormatText(r.output, Defaults());
        EXPECT_EQ(again.output, r.output) << "not stable: " << c.input;
    }
}

// A statement longer than the line buffer is written out when the buffer fills, wherever that
// falls. Where it falls right after a caret pair that reads as a pointer only because of what
// follows ("v.^c(" : "^c" at a line's end would be a control character), the pair goes on to
// the next line with what follows. Every offset of the pair against the buffer's end is tried.
TEST(StatementLayout, FullLineBufferNeverEndsALineAfterACaretPair) {
    std::string terms;
    for (int i = 0; terms.size() < 2010; ++i) {
        terms += 'a';
        terms += std::to_string(i % 10);
        terms += " + ";
    }
    for (int pad = 0; pad < 30; ++pad) {
        const std::string statement =
            "x := " + std::string(static_cast<std::size_t>(pad), 'b') + " + " + terms + "v.^c(i);";
        // Source lines may hold 255 characters: the statement is cut at its blanks.
        std::string body;
        std::string line;
        for (char c : statement) {
            line.push_back(c);
            if (c == ' ' && line.size() > 70) {
                body += line + "\n";
                line.clear();
            }
        }
        body += line;
        const std::string source = "program P;\nbegin\n" + body + "\nend.\n";
        const auto r = FormatText(source, Defaults());
        ASSERT_EQ(r.code, AbortCode::No) << "pad " << pad << ": " << r.message;
        const TokenComparison same =
            CompareTokenSequences(SplitTextLines(source), SplitTextLines(r.output), Defaults());
        EXPECT_TRUE(same.same) << "pad " << pad << ": " << same.detail << " at output line "
                               << same.outputLine;
    }
}

// Only the cut between a caret and the token glued to it is avoided: the comma after "Cell^"
// is a place to wrap as any comma is, and "^c" is never left at a line's end, where it would
// read as a control character.
TEST(StatementLayout, CutsAroundCarets) {
    struct Case {
        const char* input;
        std::string expected;
    };
    const std::string name(68, 'A');
    const Case cases[] = {
        {"  CombineTheValues(FirstArgument, SecondArgument, Cell^, ThirdArgumentWithLongName);",
         "  CombineTheValues(FirstArgument, SecondArgument, Cell^,\n"
         "                   ThirdArgumentWithLongName);"},
        {nullptr, "  " + name + " :=\n  Rec.^c(Arg) + Other;"},
    };
    for (const Case& c : cases) {
        const std::string input = c.input ? c.input : "  " + name + " := Rec.^c(Arg) + Other;";
        VERIFY_FORMAT(Program({c.expected}), Program({input}), Defaults());
    }
}

// A string literal left open runs to the end of its source line: the output line ends after it
// (inside brackets too), so that nothing written after it falls inside it.
TEST(StatementLayout, OpenStringLiteralEndsItsOutputLine) {
    VERIFY_FORMAT(Program({"  x := 'open", "  + 'more';", "  Write(x, 'open", "  , 2);"}),
                  Program({"  x := 'open", "    + 'more';", "  Write(x, 'open", "    , 2);"}),
                  Defaults());
}

// A "." after a name ending in a digit is a field selector and stays glued; after a number it
// is kept apart only where the number would take it in.
TEST(StatementLayout, PeriodsAfterDigits) {
    VERIFY_FORMAT(Program({"  rec1.field := a2.b;", "  x := 1.5 + 2 .. 3;", "  y := 2 .5"}),
                  "program P;\nbegin\n  rec1.field := a2.b;\n  x := 1.5 + 2..3;\n  y := 2 .5\nend.\n",
                  Defaults());
}

TEST(StatementLayout, IfThenElseWithDefaults) {
    VERIFY_FORMAT(Program({"  if a", "    then", "      b", "    else", "      c;"}),
                  "program P;\nbegin\n  if a then b else c;\nend.\n", Defaults());
}

TEST(StatementLayout, IfStaysOnOneLineWithThenAndElseOptionsOff) {
    Settings s = Defaults();
    s.ifIndent = false;
    s.thenNewlineBefore = s.thenNewlineAfter = s.thenIndent = false;
    s.elseNewlineBefore = s.elseNewlineAfter = s.elseIndent = false;
    VERIFY_FORMAT(Program({"  if a then b;", "  if a then b else c;"}),
                  "program P;\nbegin\nif a then b;\nif a\nthen b\nelse c;\nend.\n", s);
}

TEST(StatementLayout, CaseBranchesOnTheLabelLineOrBelowIt) {
    VERIFY_FORMAT(Program({"  ", "  case i of", "    1: x := 0;", "    2:", "      begin",
                           "        x := 1;", "        y := 2", "      end;", "  end;", "  "}),
                  "program P;\nbegin\ncase i of 1: x := 0; 2: begin x := 1; y := 2 end; end;\n"
                  "end.\n",
                  Defaults());
}

// The then-branch ended with ";", so the "else" is the case's.
TEST(StatementLayout, ElseAfterSemicolonInACaseBranchBelongsToTheCase) {
    VERIFY_FORMAT(Program({"  ", "  case i of", "    3: if x > 0", "      then", "        y := 1;",
                           "    else", "      y := 2;", "  end;", "  "}),
                  "program P;\nbegin\n  case i of\n    3: if x > 0 then y := 1; else y := 2;\n"
                  "  end;\nend.\n",
                  Defaults());
}

// A condition that starts with "(" does not end at its first ")".
TEST(StatementLayout, BracketedConditionsAndStatementsStayWhole) {
    VERIFY_FORMAT(Program({"  ", "  repeat", "    i := i - 1;", "    j := j + 1",
                           "  until (i = 0) or (j > 5);", "  ", "  (q^).x := 1;"}),
                  "program P;\nbegin\n  repeat i := i - 1; j := j + 1 until (i = 0) or (j > 5);\n"
                  "  (q^).x := 1;\nend.\n",
                  Defaults());
}

TEST(StatementLayout, StatementLabelHangsOneLevelLeft) {
    VERIFY_FORMAT(Lines({"program P;", "", "label", "  99;", "", kBreak, "begin", "  begin",
                         "    x := 1;", "    ", "  99:", "  ", "    y := 2;", "  end;", "end."}),
                  "program P;\nlabel 99;\nbegin\n  begin\n    x := 1;\n99: y := 2;\n  end;\nend.\n",
                  Defaults());
}

TEST(StatementLayout, WithBodyIsNotIndentedUnlessABlock) {
    VERIFY_FORMAT(Program({"  with r do", "  x := 1;", "  with r, s do", "  begin",
                           "    y := 2;", "  end;"}),
                  "program P;\nbegin\nwith r do x := 1;\nwith r, s do begin y := 2; end;\nend.\n",
                  Defaults());
}

TEST(StatementLayout, LoopsIndentTheirBodiesWithBlankLinesAround) {
    VERIFY_FORMAT(Program({"  ", "  while i < 10 do", "    i := i + 1;", "  ",
                           "  for i := 1 to 10 do", "    begin", "      j := i;", "    end;", "  ",
                           "  Done;"}),
                  "program P;\nbegin\nwhile i<10 do i:=i+1; for i:=1 to 10 do begin j:=i; end;\n"
                  "Done;\nend.\n",
                  Defaults());
}

// With Join Else If, a chain stands at the level of its first "if", in a block, in a case
// branch and as the case's own else part; an inner if with an else part of its own leaves the
// "else if" to the outer one.
TEST(StatementLayout, JoinedElseIfChains) {
    Settings s = Defaults();
    s.joinElseIf = true;
    VERIFY_FORMAT(Program({"  if a",
                           "    then",
                           "      b",
                           "  else if c",
                           "    then",
                           "      d",
                           "    else",
                           "      e;",
                           "  ",
                           "  case k of",
                           "    1: if a",
                           "      then",
                           "        b",
                           "    else if c",
                           "      then",
                           "        d;",
                           "    2: y := 1;",
                           "    else if z",
                           "      then",
                           "        w;",
                           "      v := 0;",
                           "  end;",
                           "  ",
                           "  if a",
                           "    then",
                           "      if b",
                           "        then",
                           "          c",
                           "        else",
                           "          d",
                           "  else if e",
                           "    then",
                           "      f;"}),
                  Lines({"program P;", "begin", "  if a then b else if c then d else e;",
                         "  case k of", "    1: if a then b else if c then d;", "    2: y := 1;",
                         "  else if z then w;", "    v := 0;", "  end;",
                         "  if a then if b then c else d else if e then f;", "end."}),
                  s);
}

// The block keeps its own layout and moves as a whole to the current level.
TEST(StatementLayout, AsmBlockIsCopiedAndReindented) {
    VERIFY_FORMAT(Program({"  if x", "    then", "      asm", "          mov ax, 1",
                           "            nop", "      end;", "  Done;"}),
                  "program P;\nbegin\n  if x then\n    asm\n        mov ax, 1\n          nop\n"
                  "    end;\n  Done;\nend.\n",
                  Defaults());
}

// What follows "inline(...);" starts a line of its own.
TEST(StatementLayout, InlineStatementIsCopied) {
    VERIFY_FORMAT(Program({"  inline($90/$90);", "  Done;"}),
                  "program P;\nbegin\n      inline($90/$90);\n Done;\nend.\n", Defaults());
}

// With Keep Blank Lines the blank lines between "inline" and its "(" are comments too: the
// clause is copied with them.
TEST(StatementLayout, InlineClauseAfterKeptBlankLines) {
    Settings s = Defaults();
    s.keepBlankLines = true;
    VERIFY_FORMAT(Lines({"program p;", kBreak, "begin", "  inline", "", "  ($90);", "end."}),
                  "program p;\nbegin\n  inline\n\n  ($90);\nend.\n", s);
}

// The region is copied exactly, empty lines and all, and never read as Pascal; what follows the
// start comment on its line stays with it. The end comment matches in any letter case.
TEST(StatementLayout, ExcludeRegionIsCopiedExactly) {
    const std::string input =
        "program P;\nbegin\n  x := 1;\n  {+e} keep   this\n  x  :=  !  ;\n\n     odd  text\n"
        "  {-E}\n  y:=2;\nend.\n";
    VERIFY_FORMAT(Program({"  x := 1;", "{+e} keep   this", "  x  :=  !  ;", "",
                           "     odd  text", "  {-E}", "  y := 2;"}),
                  input, Defaults());
}

// After the main block's "end." the rest of the text is passed token by token.
TEST(StatementLayout, TextAfterTheFinalEndIsPassedAsItComes) {
    VERIFY_FORMAT(Lines({"program P;", kBreak, "begin", "  x := 1;", "end.some trailing words;",
                         "begin"}),
                  "program P;\nbegin\n  x := 1;\nend.\nsome trailing words; begin\n", Defaults());
}

TEST(StatementLayout, BlankLineBeforeWithOption) {
    Settings s = Defaults();
    s.blankLineBeforeWith = true;
    VERIFY_FORMAT(Program({"  x := 1;", "  ", "  with a do", "  y := 2;"}),
                  "program P;\nbegin\n  x := 1;\n  with a do y := 2;\nend.\n", s);
}

TEST(StatementLayout, RegionWithoutEndCommentRunsToTheEndOfTheText) {
    const auto r = FormatText("program P;\nbegin\nend.\n{+e}\n  what ! ever\n", Defaults());
    EXPECT_EQ(r.code, AbortCode::No) << r.message;
    EXPECT_EQ(r.output, Lines({"program P;", kBreak, "begin", "end.", "{+e}", "  what ! ever"}));
}

// A region that opens where a rule steps over names without laying them out (a subprogram
// heading's name) is copied as anywhere else.
TEST(StatementLayout, ExcludeRegionInASubprogramHeadingIsCopied) {
    const auto r = FormatText(
        "program P;\nprocedure {+e}\n  x  !  y\n{-E}\nFoo;\nbegin\nend;\nbegin\nend.\n",
        Defaults());
    EXPECT_EQ(r.code, AbortCode::No) << r.message;
    EXPECT_NE(r.output.find("\n  x  !  y\n{-E}\n"), std::string::npos) << r.output;
}

// A region's lines are copied as they stand, however long: never wrapped (and so never followed
// by the blank line a wrapped line may get), the start comment's own line neither.
TEST(StatementLayout, LongRegionLinesAreNotWrapped) {
    Settings s = Defaults();
    s.blankLineAfterWrap = true;
    const std::string longText(120, 'x');
    const std::string tail = " and " + std::string(100, 'y');
    const auto r = FormatText(
        "program P;\nbegin\nend.\n{+e}" + tail + "\n  " + longText + " z\n{-e}\n", s);
    EXPECT_EQ(r.code, AbortCode::No) << r.message;
    EXPECT_EQ(r.output, Lines({"program P;", kBreak, "begin", "end.", "{+e}" + tail,
                               "  " + longText + " z", "{-e}"}));
}

}  // namespace
}  // namespace pellux
