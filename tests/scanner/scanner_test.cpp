/*
 * Drives the scanner over short texts and compares the tokens it delivers, written out as strings,
 * with expected ones. A Harness ties a scanner to its abort channel and text; StartScan loads the
 * text, and each Advance moves the lookahead token into the current place. Lines count from 0,
 * while a token's column counts from 1 and stands just past its last character, so "x" at the
 * start of the text ends at 0.2. Later tests go into peeking, repositioning, exclude regions and
 * raw skipping, and a run over random text checks that no character gets lost.
 */
#include "scanner/scanner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "report/messages.h"

namespace pellux {
namespace {

// One token as the tables below write it: a literal's kind and text, a comment's lines (joined by
// "|") with B / A for Alone Before / After, a symbol or word by its name, an artificial kind by
// number; then "@line.column" where the token ends.
std::string Show(const Token& t) {
    std::string s;
    switch (t.kind) {
        case kIdentifier: s = "id:" + t.text; break;
        case kNumLit: s = "num:" + t.text; break;
        case kStrLit: s = "str:" + t.text; break;
        case kPComment:
        case kBComment: {
            s = t.kind == kPComment ? "pc[" : "bc[";
            if (t.comment) {
                // Lines are joined with a bar, so an empty line inside a comment shows as two bars
                // in a row.
                for (std::size_t i = 0; i < t.comment->lines.size(); ++i)
                    s += (i ? "|" : "") + t.comment->lines[i];
                s += "]";
                if (t.comment->aloneBefore) s += "B";
                if (t.comment->aloneAfter) s += "A";
            } else {
                // Makes a comment token that carries no comment data visible in the compared
                // string instead of reading through a null pointer.
                s += "NO COMMENT]";
            }
            break;
        }
        default:
            // Kinds up to kElseIf have no spelling of their own in these tables. The expected
            // strings use #2 for an unknown character, #9 and #10 for unary plus and minus, #15
            // for the placeholder after an exclude region and #17 for a joined "else if".
            if (t.kind <= kElseIf)
                s = "#" + std::to_string(int(t.kind));
            else
                s = std::string(InitialKindName(t.kind));
    }
    return s + "@" + std::to_string(t.line) + "." + std::to_string(t.column);
}

struct Harness {
    // The order of these members matters: messages is built on console, abort on messages and
    // scanner on abort, and members are initialised in the order of their declaration.
    std::ostringstream console;
    Messages messages{console};
    AbortChannel abort{messages};
    Scanner scanner{abort};
    std::vector<std::string> lines;

    Harness(std::vector<std::string> text, ScannerOptions options = {},
            RunMode mode = RunMode::Reformat)
        : lines(std::move(text)) {
        messages.setInteractive(false);
        scanner.Configure(options, mode);
    }

    // Every token the window makes current, up to (not including) end of file.
    std::string Tokens(int limit = 1000) {
        // Starts from the top on each call, so one harness can scan its text again after a setting
        // has changed.
        scanner.StartScan(lines);
        std::string out;
        // The limit turns a scan that does not end into a failed comparison, through the suffix
        // added below, instead of a hanging test.
        for (int i = 0; i < limit; ++i) {
            scanner.Advance();
            if (scanner.current().kind == kEndFile) return out;
            if (!out.empty()) out += ' ';
            out += Show(scanner.current());
        }
        return out + " ...NO END";
    }
};

struct Case {
    std::vector<std::string> lines;
    std::string expected;
};

void RunCases(const std::vector<Case>& cases, const ScannerOptions& options = {},
              RunMode mode = RunMode::Reformat) {
    for (const Case& c : cases) {
        // A new harness for each case keeps an abort or an open comment from reaching the next
        // one.
        Harness h(c.lines, options, mode);
        std::string input;
        for (const std::string& l : c.lines) input += l + "\\n";
        EXPECT_EQ(h.Tokens(), c.expected) << "input: " << input;
        EXPECT_EQ(h.abort.code(), AbortCode::No) << "input: " << input << " " << h.abort.message();
    }
}

// A string left open ends at the end of its line, in every mode: the next line is not part of
// it (the line builder keeps what follows off its output line).
TEST(Scanner, UnterminatedStringEndsAtItsLine) {
    for (RunMode mode : {RunMode::Reformat, RunMode::Scan}) {
        RunCases({{{"x := 'open  it", "y;"}, "id:x@0.2 :=@0.5 str:'open  it@0.15 id:y@1.2 ;@1.3"}},
                 {}, mode);
    }
    // The literal's token says whether it was left open.
    const std::vector<std::pair<std::string, bool>> literals{
        {"'open", true}, {"'a'#13'b''c", true}, {"'it''s'", false}, {"'a'^M#10", false}};
    for (const auto& [literal, open] : literals) {
        Harness h({"x := " + literal, "y;"});
        h.scanner.StartScan(h.lines);
        // Stopping at end of file as well makes a missing literal fail the check below rather than
        // loop without end.
        do {
            h.scanner.Advance();
        } while (h.scanner.current().kind != kStrLit && h.scanner.current().kind != kEndFile);
        EXPECT_EQ(h.scanner.current().kind, kStrLit) << literal;
        EXPECT_EQ(h.scanner.current().text, literal);
        EXPECT_EQ(h.scanner.current().leftOpen, open) << literal;
        // The flag belongs to one token and must not stick to the window.
        h.scanner.Advance();
        EXPECT_FALSE(h.scanner.current().leftOpen) << "the token after " << literal;
    }
}

TEST(Scanner, WordsNumbersAndSymbols) {
    RunCases({
        {{"x:=y"}, "id:x@0.2 :=@0.4 id:y@0.5"},
        {{"  Begin END; _a1 b_2"}, "begin@0.8 end@0.12 ;@0.13 id:_a1@0.17 id:b_2@0.21"},
        {{"a..b"}, "id:a@0.2 ..@0.4 id:b@0.5"},
        {{"1..10"}, "num:1@0.2 ..@0.4 num:10@0.6"},
        {{"1.5e-3 2E+7 3e5 1.2.3"}, "num:1.5e-3@0.7 num:2E+7@0.12 num:3e5@0.16 num:1.2.3@0.22"},
        {{"$FF $0d $"}, "num:$FF@0.4 num:$0d@0.8 num:$@0.10"},
        {{"(.1.)"}, "(.@0.3 num:1@0.4 .)@0.6"},
        {{"a<>b<=c>=d"}, "id:a@0.2 <>@0.4 id:b@0.5 <=@0.7 id:c@0.8 >=@0.10 id:d@0.11"},
        {{"p^.x@y"}, "id:p@0.2 ^@0.3 .@0.4 id:x@0.5 @@0.6 id:y@0.7"},
        {{"index name near string"}, "index@0.6 name@0.11 near@0.16 string@0.23"},
        {{"a", "", "b"}, "id:a@0.2 id:b@2.2"},
        {{"x / y"}, "id:x@0.2 /@0.4 id:y@0.6"},
    });
}

TEST(Scanner, StringLiterals) {
    // Quoted parts, # codes and caret characters that touch form one literal. In the second row
    // 'abc' starts in column 6 and the last quote stands in column 21, so the token ends at 22.
    RunCases({
        {{"'it''s'"}, "str:'it''s'@0.8"},
        {{"s := 'abc'#13#10'def';"}, "id:s@0.2 :=@0.5 str:'abc'#13#10'def'@0.22 ;@0.23"},
        {{"#$0D#10 x"}, "str:#$0D#10@0.8 id:x@0.10"},
        {{"ch := ^M;"}, "id:ch@0.3 :=@0.6 str:^M@0.9 ;@0.10"},
        {{"ch := ^M^J'x';"}, "id:ch@0.3 :=@0.6 str:^M^J'x'@0.14 ;@0.15"},
        // ^M ending the line is a control character too; before another character it is not
        {{"x := ^M"}, "id:x@0.2 :=@0.5 str:^M@0.8"},
        {{"x := ^M="}, "id:x@0.2 :=@0.5 ^@0.7 id:M@0.8 =@0.9"},
        // after a name, ")", "]" or "^" the caret is the pointer symbol, whatever follows
        {{"p^r x"}, "id:p@0.2 ^@0.3 id:r@0.4 id:x@0.6"},
        {{"f(x)^m;"}, "id:f@0.2 (@0.3 id:x@0.4 )@0.5 ^@0.6 id:m@0.7 ;@0.8"},
        {{"''"}, "str:''@0.3"},
    });
}

TEST(Scanner, CaretIsPointerInsideTypes) {
    Harness h({"P = ^M;"});
    std::int16_t typeDepth = 1;
    // The scanner is given the address, so the assignment further down takes effect without
    // binding again.
    h.scanner.BindTypeDepth(&typeDepth);
    // After "=" the caret would start a control character; a type depth above 0 makes it the
    // pointer symbol.
    EXPECT_EQ(h.Tokens(), "id:P@0.2 =@0.4 ^@0.6 id:M@0.7 ;@0.8");
    typeDepth = 0;
    EXPECT_EQ(h.Tokens(), "id:P@0.2 =@0.4 str:^M@0.7 ;@0.8");
}

TEST(Scanner, Comments) {
    // A comment closes only with the partner of its opening sign; the other pair is plain text
    // inside it. B and A depend on what else shares the line: in "{ a (* b } x" the x takes away
    // the A, and in the fifth row x and y take away both.
    RunCases({
        {{"{ a (* b } x"}, "bc[{ a (* b }]B@0.11 id:x@0.13"},
        {{"(* a } b *)"}, "pc[(* a } b *)]BA@0.12"},
        {{"(*)"}, "pc[(*)]BA@0.4"},
        {{"x {c}"}, "id:x@0.2 bc[{c}]A@0.6"},
        {{"x {a", "", "  b} y"}, "id:x@0.2 bc[{a||  b}]@2.5 id:y@2.7"},
        {{"(* one", "two *)"}, "pc[(* one|two *)]BA@1.7"},
        {{"x // rest ; of line", "y"}, "id:x@0.2 bc[// rest ; of line]A@0.20 id:y@1.2"},
        {{"// alone"}, "bc[// alone]BA@0.9"},
        {{"a:=b//c"}, "id:a@0.2 :=@0.4 id:b@0.5 bc[//c]A@0.8"},
    });
}

TEST(Scanner, OpenCommentEndsAtEndOfText) {
    RunCases({
        {{"x { never closed", "more"}, "id:x@0.2 bc[{ never closed|more]A@1.5"},
        {{"(* open", ""}, "pc[(* open|]BA@1.1"},
        {{"x (*"}, "id:x@0.2 pc[(*]A@0.5"},
    });
    // And the window keeps delivering end of file.
    Harness h({"{ open"});
    h.scanner.StartScan(h.lines);
    // More steps than the text has tokens, so the window is pushed past the end several times.
    for (int i = 0; i < 5; ++i) h.scanner.Advance();
    EXPECT_EQ(h.scanner.current().kind, kEndFile);
    EXPECT_EQ(h.scanner.PeekKind(), kEndFile);
    EXPECT_TRUE(h.scanner.endOfFile());
}

TEST(Scanner, UnarySignsByContext) {
    // A sign is unary after :=, an opening bracket, a comma or "..", and binary after a name or a
    // closing parenthesis. The last row shows that a line end between := and the sign changes
    // nothing.
    RunCases({
        {{"x := - 1"}, "id:x@0.2 :=@0.5 #10@0.7 num:1@0.9"},
        {{"a - 1"}, "id:a@0.2 -@0.4 num:1@0.6"},
        {{"f(+a, -b)"}, "id:f@0.2 (@0.3 #9@0.4 id:a@0.5 ,@0.6 #10@0.8 id:b@0.9 )@0.10"},
        {{"a) - b"}, "id:a@0.2 )@0.3 -@0.5 id:b@0.7"},
        {{"[-1..+2]"}, "[@0.2 #10@0.3 num:1@0.4 ..@0.6 #9@0.7 num:2@0.8 ]@0.9"},
        {{"x:=", "-y"}, "id:x@0.2 :=@0.4 #10@1.2 id:y@1.3"},
    });
}

TEST(Scanner, ElseIfJoinedOnlyOnOneLineAndWhenAsked) {
    ScannerOptions join;
    join.joinElseIf = true;
    // The joined token ends where its "if" ends, so "else if" gives column 8 and two blanks
    // between the words give 9.
    RunCases({
        {{"else if x"}, "#17@0.8 id:x@0.10"},
        {{"else", "if x"}, "else@0.5 if@1.3 id:x@1.5"},
        {{"ELSE  IF"}, "#17@0.9"},
    }, join);
    RunCases({{{"else if x"}, "else@0.5 if@0.8 id:x@0.10"}});
}

TEST(Scanner, ParenDepthOfCurrentTokens) {
    Harness h({"f((a), b)"});
    h.scanner.StartScan(h.lines);
    std::string depths;
    while (true) {
        h.scanner.Advance();
        if (h.scanner.current().kind == kEndFile) break;
        depths += std::to_string(h.scanner.current().parenDepth);
        // The depth is filled in when a token becomes current; the lookahead still holds 0.
        EXPECT_EQ(h.scanner.lookahead().parenDepth, 0);
    }
    // In order: f 0, ( 1, ( 2, a 2, ) 1, comma 1, b 1, ) 0. An opening parenthesis already counts
    // itself, and a closing one no longer does.
    EXPECT_EQ(depths, "01221110");
}

TEST(Scanner, BreakLinesOfTheSourceAreDropped) {
    ScannerOptions o;
    // The filler is the character that must fill the line between (* and *). Blanks around such a
    // line do not matter, and a dropped line still counts, so b keeps its line number 2.
    o.filler = '-';
    RunCases({
        {{"a", "(*----------*)", "b"}, "id:a@0.2 id:b@2.2"},
        {{"  (*------*)  ", "b"}, "id:b@1.2"},
        // inside a comment such a line is the comment's text, and stays
        {{"{ x", "(*-----*)", "y }"}, "bc[{ x|(*-----*)|y }]BA@2.4"},
        // not break lines: too short, or a different character inside
        {{"(**)"}, "pc[(**)]BA@0.5"},
        {{"(*--=--*)"}, "pc[(*--=--*)]BA@0.10"},
        {{"(*----------*)"}, ""},
    }, o);
}

TEST(Scanner, UnknownCharacterAbortsWithColumnPastIt) {
    struct Unknown {
        std::vector<std::string> lines;
        std::string message;
        // Counted from 0 like token lines, while the position in the message counts from 1 and
        // lies one past the character: the "!" in "x ! y" is the third character, so 4 is
        // reported.
        int line;
    } cases[] = {
        {{"x ! y"}, "before character position 4", 0},
        {{"a", "  b ?"}, "before character position 6", 1},
        {{"}"}, "before character position 2", 0},
        {{"x := \xe9"}, "before character position 7", 0},
    };
    for (const Unknown& c : cases) {
        Harness h(c.lines);
        // The tokens are of no interest here; the call just runs the scan into the bad character.
        h.Tokens();
        EXPECT_EQ(h.abort.code(), AbortCode::UnknownToken) << c.lines.back();
        EXPECT_EQ(h.abort.message(), c.message) << c.lines.back();
        EXPECT_EQ(h.abort.reportLine(), c.line) << c.lines.back();
        EXPECT_TRUE(h.scanner.halted()) << c.lines.back();
    }
}

TEST(Scanner, RawSkipPassesUnknownCharacters) {
    Harness h({"mov ax, ! end"});
    h.scanner.setRawSkip(true);
    // The "!" comes through as a token of kind 2 and the scan goes on to the "end" behind it.
    EXPECT_EQ(h.Tokens(), "id:mov@0.4 id:ax@0.7 ,@0.8 #2@0.10 end@0.14");
    EXPECT_EQ(h.abort.code(), AbortCode::No);
}

TEST(Scanner, TabsKeptOrCountedAsBlanks) {
    ScannerOptions keep;
    // Kept tabs are tokens themselves, so in the second row the tabs on both sides take away the
    // comment's B and A. When tabs count as blanks, the same surroundings leave it alone on its
    // line.
    keep.keepTabCharacters = true;
    // A kept tab arrives as kind 11 holding one tab.
    RunCases({
        {{"\tx"}, "pc[\t]B@0.2 id:x@0.3"},
        {{"x\t{c}\t"}, "id:x@0.2 pc[\t]@0.3 bc[{c}]@0.6 pc[\t]A@0.7"},
    }, keep);
    // Without it a tab is a blank, also for the Alone Before / After tests of comments.
    RunCases({
        {{"\tx"}, "id:x@0.3"},
        {{"\t{c}\t", "y"}, "bc[{c}]BA@0.5 id:y@1.2"},
        {{"\t// c"}, "bc[// c]BA@0.6"},
    });
}

TEST(Scanner, KeptBlankLines) {
    ScannerOptions keep;
    // A kept blank line arrives as a comment token holding one blank, whatever the line holds. Its
    // column is still one past the line's real length: 1 for an empty line, 4 for three blanks.
    keep.keepBlankLines = true;
    RunCases({
        // the first line is lost even so: the first Skip Blanks passes it
        {{"", "", "x", "", "", "y", "   "}, "pc[ ]BA@1.1 id:x@2.2 pc[ ]BA@3.1 pc[ ]BA@4.1 id:y@5.2 pc[ ]BA@6.4"},
        {{"x", "\t", "y"}, "id:x@0.2 pc[ ]BA@1.2 id:y@2.2"},
    }, keep);
    keep.keepTabCharacters = true;
    // with tabs kept, a line holding a tab is no blank line
    RunCases({{{"x", "\t", "y"}, "id:x@0.2 pc[\t]BA@1.2 id:y@2.2"}}, keep);
}

TEST(Scanner, ConditionalCompilationSeen) {
    struct C {
        std::string line;
        bool seen;
    } cases[] = {
        {"{$IFDEF X}", true}, {"(*$ifndef X*)", true}, {"{$I file}", false},
        {"{ $if }", false},   {"x // {$if}", false},   {"'{$if}'", false},
    };
    for (const C& c : cases) {
        Harness h({c.line});
        h.Tokens();
        EXPECT_EQ(h.abort.conditionalCompilationSeen(), c.seen) << c.line;
    }
}

TEST(Scanner, ScanAndBlockModesNeverSeeComments) {
    for (RunMode mode : {RunMode::Scan, RunMode::Block}) {
        Harness h({"a {x} (*y*) b // z", "c"}, ScannerOptions{}, mode);
        // Skipped comments still take up their columns: b is the thirteenth character and so ends
        // at 14.
        EXPECT_EQ(h.Tokens(), "id:a@0.2 id:b@0.14 id:c@1.2");
    }
}

TEST(Scanner, PeekKindSkipsCommentsAndLeavesTheWindow) {
    Harness h({"a {x}", "(* y *) : b"});
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();
    ASSERT_EQ(h.scanner.current().kind, kIdentifier);
    // The colon lies behind two comments and a line end. The peek has to pass both comments, yet
    // they must still be delivered afterwards, which the string collected below proves.
    EXPECT_EQ(h.scanner.PeekKind(), kColon);
    EXPECT_EQ(Show(h.scanner.lookahead()), "bc[{x}]A@0.6");
    std::string rest;
    while (true) {
        h.scanner.Advance();
        if (h.scanner.current().kind == kEndFile) break;
        rest += Show(h.scanner.current()) + " ";
    }
    EXPECT_EQ(rest, "bc[{x}]A@0.6 pc[(* y *)]B@1.8 :@1.10 id:b@1.12 ");
}

TEST(Scanner, RepositionResumesAfterTheToken) {
    Harness h({"a b", "c d"});
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();  // a
    h.scanner.Advance();  // b
    // A copy, because current() shows another token after the next Advance.
    const Token b = h.scanner.current();
    h.scanner.Advance();  // c
    h.scanner.Advance();  // d
    // Only the reading position moves; the token already waiting as lookahead stays. The first
    // Advance therefore delivers that one, and the second the token that follows b.
    h.scanner.Reposition(b);
    h.scanner.Advance();  // the stale lookahead (end of file)
    h.scanner.Advance();
    EXPECT_EQ(Show(h.scanner.current()), "id:c@1.2");
    h.scanner.Advance();
    EXPECT_EQ(Show(h.scanner.current()), "id:d@1.4");
}

TEST(Scanner, SetLineLevelHookRunsInScanModeOnly) {
    for (RunMode mode : {RunMode::Reformat, RunMode::Scan}) {
        Harness h({"a", "b", "c"}, ScannerOptions{}, mode);
        std::vector<int> calls;
        h.scanner.SetLineLevelHook([&](int line) { calls.push_back(line); });
        h.Tokens();
        if (mode == RunMode::Scan)
            EXPECT_EQ(calls, (std::vector<int>{0, 1}));
        else
            EXPECT_TRUE(calls.empty());
    }
}

TEST(Scanner, HaltGuardEndsTheWindowInsteadOfTheProcess) {
    Harness h({"a b c"});
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();
    // Set from outside, in the middle of the line, as other code sharing the channel may do. The
    // next Advance has to notice it and give up the b and c still to come.
    h.abort.SetAbort(AbortCode::NestError, "Stack overflow");
    h.scanner.Advance();
    EXPECT_TRUE(h.scanner.halted());
    EXPECT_EQ(h.scanner.current().kind, kEndFile);
    EXPECT_EQ(h.scanner.lookahead().kind, kEndFile);
    // codes up to 2 stop nothing
    Harness quiet({"a b"});
    quiet.scanner.StartScan(quiet.lines);
    quiet.abort.SetAbort(AbortCode::Silent, "");
    quiet.scanner.Advance();
    EXPECT_FALSE(quiet.scanner.halted());
    EXPECT_EQ(Show(quiet.scanner.current()), "id:a@0.2");
}

TEST(Scanner, EmptyTextAndBlankTextEndAtOnce) {
    for (std::vector<std::string> lines : {std::vector<std::string>{},
                                           std::vector<std::string>{"", ""},
                                           std::vector<std::string>{"   "}}) {
        ScannerOptions keep;
        // Blank lines become tokens with this option, which makes the end of a blank text the
        // harder case.
        keep.keepBlankLines = true;
        Harness h(lines, keep);
        const std::string tokens = h.Tokens();
        // Only the ending is checked, since kept blank lines may properly yield tokens.
        EXPECT_EQ(tokens.find("NO END"), std::string::npos) << tokens;
    }
}

// ---- exclude regions ---------------------------------------------------------------------------

ScannerOptions ExcludeOptions() {
    ScannerOptions o;
    // The markers match in either case: a test below opens its region with "{#nofmt}". Blanks
    // around the end marker on its line are allowed too.
    o.excludeStartComment = "{#NOFMT}";
    o.excludeEndComment = "{#FMT}";
    return o;
}

TEST(Scanner, ExcludeRegionIsNeverScannedAsPascal) {
    // Reformat: the token after the comment is the placeholder (kind 15) standing after the region
    RunCases({
        {{"a;", "{#nofmt}", "!? ' { (* & %", "  {#FMT}  ", "b"}, "id:a@0.2 ;@0.3 bc[{#nofmt}]BA@1.9 #15@4.1 id:b@4.2"},
        {{"{#NOFMT}", "never closed !"}, "bc[{#NOFMT}]BA@0.9"},
    }, ExcludeOptions());
    RunCases({{{"a", "{#NOFMT}", "!!", "{#FMT}", "b"}, "id:a@0.2 id:b@4.2"}}, ExcludeOptions(),
             RunMode::Scan);
}

TEST(Scanner, ExcludeRegionAsTheParserCopiesIt) {
    // The parser: comment current; Reposition to it, copy lines up to the end comment, Reposition
    // to the line after, Advance twice.
    Harness h({"a", "{#NOFMT}", "& not pascal", "{#FMT}", "b c"}, ExcludeOptions());
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();  // a
    EXPECT_EQ(h.scanner.PeekKind(), kIdentifier);  // the b after the region
    h.scanner.Advance();  // the comment
    ASSERT_EQ(h.scanner.current().kind, kBComment);
    ASSERT_TRUE(h.scanner.current().comment->excludeStart);
    // Copied so that it can serve twice: first as the place to go back to, then, changed, as the
    // place after the region.
    Token saved = h.scanner.current();
    h.scanner.Reposition(saved);
    int i = saved.line + 1;
    std::vector<std::string> copied;
    // Bounded by the line count as well, so a region without an end marker would be copied up to
    // the end of the text.
    while (i < h.scanner.lineCount()) {
        h.scanner.LoadLine(i);
        if (h.scanner.endOfFile()) break;
        ++i;
        copied.emplace_back(h.scanner.lineText());
        if (h.scanner.lineText() == "{#FMT}") break;
    }
    EXPECT_EQ(copied, (std::vector<std::string>{"& not pascal", "{#FMT}"}));
    saved.line = static_cast<std::int16_t>(i);
    saved.column = 1;
    saved.comment.reset();
    h.scanner.Reposition(saved);
    // Two steps again: this one uses up the old lookahead, the next delivers b.
    h.scanner.Advance();
    h.scanner.Advance();
    EXPECT_EQ(Show(h.scanner.current()), "id:b@4.2");
    h.scanner.Advance();
    EXPECT_EQ(Show(h.scanner.current()), "id:c@4.4");
    EXPECT_EQ(h.abort.code(), AbortCode::No);
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST(Scanner, MoreLiteralEdges) {
    // Unfinished literals are taken as they stand, without an abort: a lone # is a string, and
    // "1e-" and "1." are numbers. A caret behind a closed string is the pointer symbol when
    // nothing follows it.
    RunCases({
        {{"x := 'a'^"}, "id:x@0.2 :=@0.5 str:'a'@0.9 ^@0.10"},
        {{"#"}, "str:#@0.2"},
        {{"'a'#"}, "str:'a'#@0.5"},
        {{"1e"}, "num:1e@0.3"},
        {{"1e-"}, "num:1e-@0.4"},
        {{"1."}, "num:1.@0.3"},
    });
}

TEST(Scanner, RepositionToAJoinedElseIfDoesNotReadTheIfAgain) {
    ScannerOptions join;
    join.joinElseIf = true;
    Harness h({"else if a then"}, join);
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();
    // This token's column is 8, behind the "if", and that is what lets a return to it skip both
    // words.
    const Token elseIf = h.scanner.current();
    ASSERT_EQ(elseIf.kind, kElseIf);
    h.scanner.Advance();
    h.scanner.Reposition(elseIf);
    h.scanner.Advance();  // the stale lookahead ("then")
    h.scanner.Advance();  // scanning resumed after the "if"
    EXPECT_EQ(Show(h.scanner.current()), "id:a@0.10");
}

TEST(Scanner, PeekKindKeepsParenDepth) {
    Harness h({"f( {c}", "x)"});
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();  // f
    h.scanner.Advance();  // (
    ASSERT_EQ(h.scanner.parenDepth(), 1);
    // The peek crosses the comment and the line end to reach x; the depth of 1 must come out of it
    // unchanged.
    EXPECT_EQ(h.scanner.PeekKind(), kIdentifier);
    EXPECT_EQ(h.scanner.parenDepth(), 1);
    h.scanner.Advance();  // the comment
    EXPECT_EQ(h.scanner.current().kind, kBComment);
    h.scanner.Advance();
    EXPECT_EQ(Show(h.scanner.current()), "id:x@1.2");
    h.scanner.Advance();
    // The closing parenthesis brings the depth from 1 back to 0, so the peek counted nothing
    // twice.
    EXPECT_EQ(h.scanner.current().parenDepth, 0);
}

TEST(Scanner, ProgressReachesEveryLineAndTheEnd) {
    Harness h({"a", "", "b"});
    std::vector<int> lines;
    h.scanner.SetProgressHook([&](int line) { lines.push_back(line); });
    h.Tokens();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), 0);
    // The last report is 3, the number of lines and thus one past the last index, 2. It tells the
    // listener that the end was reached.
    EXPECT_EQ(lines.back(), 3);
}

// Random text from the characters that open and close things: whatever it holds, the scan ends,
// stays inside the text, and its tokens spell every non-blank character in order.
TEST(Scanner, RandomTextAlwaysEndsAndLosesNothing) {
    const std::string alphabet = "{}(*)'#^$.e0a_ \t/;:<>=+-!\xe9";
    // A fixed start value gives the same texts on each run, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The result lies between 0 and 32767.
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 400; ++round) {
        // One to six lines of up to 13 characters each; empty lines are wanted.
        std::vector<std::string> lines(1 + next() % 6);
        for (std::string& l : lines) {
            const int n = next() % 14;
            for (int i = 0; i < n; ++i) l += alphabet[next() % alphabet.size()];
        }
        // Bit 0 of the variant switches kept tabs and bit 1 picks Scan over Reformat, so each text
        // goes through all four combinations.
        for (int variant = 0; variant < 4; ++variant) {
            ScannerOptions o;
            o.keepTabCharacters = variant & 1;
            o.joinElseIf = true;
            const RunMode mode = variant & 2 ? RunMode::Scan : RunMode::Reformat;
            Harness h(lines, o, mode);
            // Without this the "!" and the byte \xe9 would abort the scan and cut the comparison
            // short.
            h.scanner.setRawSkip(true);
            h.scanner.StartScan(h.lines);
            std::string spelled, source;
            int steps = 0;
            // A text has at most 78 characters, so 1000 steps are far more than a scan that ends
            // can need.
            while (steps++ < 1000) {
                // Peeks at random moments must not lose, repeat or reorder tokens.
                if (next() % 5 == 0) h.scanner.PeekKind();
                h.scanner.Advance();
                const Token& t = h.scanner.current();
                if (t.kind == kEndFile) break;
                ASSERT_GE(t.line, 0);
                ASSERT_LT(t.line, static_cast<int>(lines.size()));
                ASSERT_GE(t.column, 1);
                // The column may be one past the line's length, as it is for a token that ends the
                // line.
                ASSERT_LE(t.column, static_cast<int>(lines[t.line].size()) + 1);
                std::string piece;
                // The text comes from the first source that has one: comment lines, literal text,
                // the source itself for an unknown character, or the kind's name. The column is
                // one past the character and counts from 1, so its index is column - 2: a "!" at
                // the start of a line has column 2 and index 0.
                if (t.comment)
                    for (const std::string& l : t.comment->lines) piece += l;
                else if (!t.text.empty())
                    piece = t.text;
                else if (t.kind == kUnknown)
                    piece = lines[t.line].substr(t.column - 2, 1);
                else
                    piece = std::string(InitialKindName(t.kind));
                for (char c : piece)
                    if (c != ' ' && c != '\t') spelled += c;
            }
            ASSERT_LT(steps, 1000) << "no end";
            // In Scan mode the ending and the positions have been checked by now; the spelling
            // would lack the comments.
            if (mode == RunMode::Scan) continue;  // comments are not delivered
            for (const std::string& l : lines)
                for (char c : l)
                    if (c != ' ' && c != '\t') source += c;
            // joined "else if" spells itself with its blank, and words come out in lower case
            std::string lowered;
            // The cast is needed because tolower is undefined for negative values, which \xe9 is
            // where char is signed.
            for (char c : source) lowered += char(std::tolower(static_cast<unsigned char>(c)));
            std::string spelledLower;
            for (char c : spelled) spelledLower += char(std::tolower(static_cast<unsigned char>(c)));
            std::string all;
            for (const std::string& l : lines) all += l + "\\n";
            EXPECT_EQ(spelledLower, lowered) << "input: " << all;
        }
    }
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

// The token check reads "asm ... end" and "inline ( ... )" raw as the engine copies them:
// comments may stand between "inline" and its "("; anything else there makes it a plain
// directive.
TEST(Scanner, RawTextReadingOfInlineClauses) {
    struct Case {
        std::vector<TokenKind> kinds;
        bool raw;
    };
    const Case cases[] = {
        {{kInline, kLParen}, true},
        {{kInline, kBComment, kPComment, kLParen}, true},
        {{kInline, kSemicolon, kLParen}, false},
        {{kInline, kBComment, kSemicolon}, false},
        {{kAsm}, true},
        {{kInline, kLParen, kNumLit, kRParen}, false},
    };
    for (const Case& c : cases) {
        // Starts afresh for each row. raw() is asked after the last kind, so it tells how the text
        // that follows would be read; after a complete "inline ( ... )" that is normal reading
        // again.
        RawTextReading reading;
        for (TokenKind k : c.kinds) reading.Follow(k);
        EXPECT_EQ(reading.raw(), c.raw) << c.kinds.size() << " kinds, last " << int(c.kinds.back());
    }
}

TEST(Scanner, RawSkipCancelsAPendingExcludeRegion) {
    // "asm {#NOFMT}": the comment was scanned as the lookahead before the parser turned Raw Skip
    // on; the block's text, region included, is then read raw up to its "end".
    Harness h({"asm {#NOFMT}", "mov ! end", "{#FMT} x"}, ExcludeOptions());
    h.scanner.StartScan(h.lines);
    h.scanner.Advance();
    ASSERT_EQ(h.scanner.current().kind, kAsm);
    // The comment is already waiting as lookahead, so the switch comes after it was recognised as
    // the start of a region.
    h.scanner.setRawSkip(true);
    std::string seen;
    while (h.scanner.current().kind != kEnd && h.scanner.current().kind != kEndFile) {
        h.scanner.Advance();
        seen += Show(h.scanner.current()) + " ";
    }
    // The comment itself is still delivered. Had the region stayed pending, mov and "!" would have
    // been skipped as its contents; instead the line is read raw as far as its "end".
    EXPECT_EQ(seen, "bc[{#NOFMT}]A@0.13 id:mov@1.4 #2@1.6 end@1.10 ");
}

}  // namespace
}  // namespace pellux
