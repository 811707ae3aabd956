// The output line builder on its own: buffers filled by hand, wrapped at small margins, and the
// output read back from a string sink.
#include "engine/line_builder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "engine_test_support.h"

namespace pellux {
namespace {

using engine_testing::EngineWorld;

// Fills the line builder with pieces, flushes them at small margins and compares the text that
// reaches a string sink. Texts and and/or marks collect in a buffer; FlushLine and NewLine wrap
// and write it, and FlushOutput must run before the sink is read. The first tests fill the buffer
// directly, those derived from EmitTokenTest let EmitToken choose blanks and breaks, and a closing
// test wraps random lines. Layout depends on the settings in EngineWorld and on the flags of the
// layout context, which tests switch directly.
struct Piece {
    std::string text;
    int kind = kIdentifier;
    bool leftOpen = false;  // a string literal without its closing quote
};

// Mark = an and/or break before the next piece.
const Piece kAndOr{"", -1};

class LineBuilderTest : public ::testing::Test {
protected:
    LineBuilderTest() { Start(); }

    // Begins a fresh run on the same builder. Sink and map belong to the fixture and keep their
    // contents between runs, so they are emptied here.
    void Start(LineEnd lineEnd = LineEnd::LF) {
        sink.text.clear();
        map.clear();
        lines.StartRun(RunMode::Reformat, &sink, lineEnd, &map, nullptr);
    }

    // Margin 20, no margin on the left, room kept at least 10, two blanks per level.
    void Narrow(const std::function<void(Settings&)>& more = {}) {
        // ChangeSettings starts from the defaults, so a change made by an earlier case does not
        // reach the next. With these values the room is 20 columns at level 0 and 2 fewer per
        // level, down to 10.
        world.ChangeSettings([&](Settings& s) {
            s.rightMargin = 20;
            s.leftMargin = 0;
            s.minimumLineLength = 10;
            s.indentSpaces = 2;
            s.lineWrapIndent = 0;
            s.wrapToPunctuation = false;
            s.blankLineAfterWrap = false;
            // Applied last so that a case can override the values above. The test is needed
            // because calling an empty std::function throws.
            if (more) more(s);
        });
        Start();
    }

    void Append(const std::vector<Piece>& pieces) {
        for (const Piece& p : pieces) {
            // A negative kind is no token: it sets a break mark at the current end of the buffer,
            // and its text is ignored.
            if (p.kind < 0) {
                lines.MarkAndOrBreak();
            } else {
                lines.AppendText(p.text, p.kind);
            }
        }
    }

    std::string Output() {
        // Brings pending output to the sink first; without it the text could be incomplete.
        lines.FlushOutput();
        return sink.text;
    }

    // Declared before lines, which is built from its store, abort channel and names.
    EngineWorld world;
    FixedLayoutContext context;
    StringSink sink;
    LineMap map;
    LineBuilder lines{world.store, world.abort, world.names, context};
};

// Words separated by blank texts, as Emit Token leaves them.
std::vector<Piece> Words(std::initializer_list<const char*> words) {
    std::vector<Piece> pieces;
    for (const char* w : words) {
        // The blank is a piece of its own and goes between words, not before the first or after
        // the last.
        if (!pieces.empty()) pieces.push_back({" ", 2});
        pieces.push_back({w, kIdentifier});
    }
    return pieces;
}

// One wrapping case: settings on top of Narrow, the buffer contents, the level given to FlushLine,
// and the full output with its line ends.
struct WrapCase {
    const char* name;
    std::function<void(Settings&)> settings;
    std::vector<Piece> pieces;
    int level;
    const char* expected;
};

TEST_F(LineBuilderTest, WrapsTheBufferIntoContinuationLines) {
    // "alpha beta gamma" takes 16 columns and "delta" would make it 22, over the margin of 20. At
    // level 2 the room is exactly 16, so the same break still fits.
    const auto words = Words({"alpha", "beta", "gamma", "delta", "epsilon"});
    // In 12 columns "if a and b" would fit, but the line ends before "and": a marked break is
    // preferred to filling the line.
    const std::vector<Piece> condition = {
        {"if", 36}, {" ", 2}, {"a", 3}, {" ", 2}, kAndOr, {"and", 18}, {" ", 2}, {"b", 3},
        {" ", 2},   kAndOr,   {"or", 49}, {" ", 2}, {"d", 3}, {" ", 2},   {"then", 59}};
    // "Write(aaa," is 10 columns wide and " bbb," would exceed 12, so the break falls behind the
    // first comma and the blank there is dropped.
    const std::vector<Piece> call = {{"Write", 3}, {"(", 83},  {"aaa", 3}, {",", 89}, {" ", 2},
                                     {"bbb", 3},   {",", 89},  {" ", 2},   {"ccc", 3}, {")", 84}};
    // "Total := aaaa + bbbb" fills the 20 columns exactly. "Total := " is 9 wide, so the
    // continuation stands under the text in column 10 when wrapping to punctuation is on.
    const std::vector<Piece> assignment = {{"Total", 3}, {" ", 2}, {":=", 106}, {" ", 2},
                                           {"aaaa", 3},  {" ", 2}, {"+", 91},   {" ", 2},
                                           {"bbbb", 3},  {" ", 2}, {"+", 91},   {" ", 2},
                                           {"cccc", 3}};
    // The literal has 32 characters and fits nowhere within 20. It gets a line of its own at the
    // left margin, and the rest goes on at the normal indentation.
    const std::vector<Piece> literal = {{"x", 3}, {" ", 2}, {":=", 106}, {" ", 2},
                                        {"'a literal that is far too long'", 4}, {";", 88}};
    const auto punctuation = [](Settings& s) {
        s.wrapToPunctuation = true;
        s.afterAssignment = true;
        // A target may lie at most at 20 - 5 = 15, which admits column offset 9. The case with a
        // minimum of 16 allows just 4, so it falls back to the line wrap indent of 1.
        s.minimumLineLength = 5;
    };
    // At level 9 an indentation of 18 would leave 2 columns, so it is cut to 10 to keep the
    // minimum of 10; "alpha beta" then fits exactly. In the case that begins with a blank and a
    // mark, breaking at that mark would write a line of nothing but blanks, so it is passed over.
    const std::vector<WrapCase> cases = {
        {"fits", {}, Words({"alpha", "beta"}), 0, "alpha beta\n"},
        {"token boundary", {}, words, 0, "alpha beta gamma\ndelta epsilon\n"},
        {"indented: room 16", {}, words, 2, "    alpha beta gamma\n    delta epsilon\n"},
        {"room never below the minimum", {}, words, 9,
         "          alpha beta\n          gamma\n          delta\n          epsilon\n"},
        {"before and, then before or", [](Settings& s) { s.rightMargin = 12; s.minimumLineLength = 5; },
         condition, 0, "if a\nand b\nor d then\n"},
        {"after the last comma", [](Settings& s) { s.rightMargin = 12; s.minimumLineLength = 5; },
         call, 0, "Write(aaa,\nbbb, ccc)\n"},
        {"under the text after :=", punctuation, assignment, 0,
         "Total := aaaa + bbbb\n         + cccc\n"},
        {"Line Wrap Indent without Wrap to Punctuation",
         [](Settings& s) { s.lineWrapIndent = 3; s.afterAssignment = true; }, assignment, 0,
         "Total := aaaa + bbbb\n   + cccc\n"},
        {"target leaving too little room",
         [](Settings& s) { s.wrapToPunctuation = true; s.minimumLineLength = 16; s.lineWrapIndent = 1; },
         assignment, 0, "Total := aaaa + bbbb\n + cccc\n"},
        {"literal too long for the room at the left margin", {}, literal, 2,
         "    x :=\n'a literal that is far too long'\n    ;\n"},
        {"no piece of blanks only", [](Settings& s) { s.rightMargin = 12; s.minimumLineLength = 5; },
         {{" ", 2}, kAndOr, {"or", 49}, {" ", 2}, {"(", 83}, {"alpha", 3}, {")", 84}, {" ", 2},
          {"{ note }", 2}},
         0, "or (alpha)\n{ note }\n"},
        {"blank line after wrap", [](Settings& s) { s.blankLineAfterWrap = true; }, words, 0,
         "alpha beta gamma\ndelta epsilon\n \n"},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Narrow(c.settings);
        Append(c.pieces);
        lines.FlushLine(c.level);
        EXPECT_EQ(Output(), c.expected);
        // The buffer must be empty after a flush, or its rest would open the next line.
        EXPECT_EQ(lines.length(), 0);
    }
}

TEST_F(LineBuilderTest, ContinuationIndentFindsTheFirstTarget) {
    Narrow([](Settings& s) {
        s.wrapToPunctuation = true;
        s.minimumLineLength = 5;
        s.afterAssignment = false;
        s.afterColon = true;
    });
    // Without a blank after ":=" the mark falls right behind it; after ":" behind the blank.
    Append({{"x", 3}, {":=", 106}, {"f", 3}, {"(", 83}, {"a", 3}});
    EXPECT_EQ(lines.ContinuationIndent(0), 3);
    // Drops the buffer without writing it, so the next measurement starts at column 0 again.
    lines.ClearLine();
    Append({{"v", 3}, {":", 87}, {" ", 2}, {"Integer", 3}});
    EXPECT_EQ(lines.ContinuationIndent(0), 3);
    // Level 6 leaves limit 20 - 5 - 12 = 3 columns to look in: position 3 still counts.
    EXPECT_EQ(lines.ContinuationIndent(6), 3);
    // One level more leaves 20 - 5 - 14 = 1 column. The target at 3 is out of reach, and the line
    // wrap indent of 0 applies.
    EXPECT_EQ(lines.ContinuationIndent(7), 0);
}

TEST_F(LineBuilderTest, DefaultRoomAndIndentation) {
    // Margin 80, indentation 2: level 3 leaves 74 columns; level 30 leaves the minimum 30, so
    // the text starts in column 51.
    world.ChangeSettings([](Settings& s) {
        s.rightMargin = 80;
        s.leftMargin = 0;
        s.indentSpaces = 2;
        s.minimumLineLength = 30;
    });
    Start();
    // 80 - 6 = 74, so the text fills its line to the last column without being moved or broken.
    const std::string text74(74, 'a');
    lines.AppendText(text74, 4);
    lines.FlushLine(3);
    EXPECT_EQ(Output(), std::string(6, ' ') + text74 + "\n");
    sink.text.clear();
    lines.AppendText("x", 3);
    // Level 30 asks for 60 blanks, which would leave 20 columns. The minimum of 30 wins and cuts
    // the indentation to 50.
    lines.FlushLine(30);
    EXPECT_EQ(Output(), std::string(50, ' ') + "x\n");
}

TEST_F(LineBuilderTest, NoLineGrowsBeyondWhatASourceLineHolds) {
    world.ChangeSettings([](Settings& s) { s.leftMargin = 40; s.rightMargin = 120; });
    Start();
    const std::string comment = "{" + std::string(240, 'c') + "}";
    lines.AppendText(comment, 2);
    lines.FlushLine(0);
    const std::string out = Output();
    // The comment has 242 characters. With the left margin of 40 the line would reach 282, so the
    // indentation shrinks to 13 and the total stays at 255.
    EXPECT_EQ(out, std::string(13, ' ') + comment + "\n");
}

TEST_F(LineBuilderTest, CommentsAloneBeforeAndAfter) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool aloneBefore, aloneAfter;
        const char* expected;
    };
    // The first flag says that the comment starts its line, the second that nothing follows it. A
    // directive pulls its whole line to the margin, including code in front of it, and a comment
    // of several lines gets lines of its own whatever the flags say.
    const std::vector<Case> cases = {
        {"alone on its line", {"{ note }"}, true, true, "  x := 1;\n  { note }\n  y\n"},
        {"after code", {"{ note }"}, false, true, "  x := 1; { note }\n  y\n"},
        {"starts a line, code follows", {"{ note }"}, true, false, "  x := 1;\n  { note } y\n"},
        {"between tokens", {"{ note }"}, false, false, "  x := 1; { note } y\n"},
        {"directive at the margin", {"{$R+}"}, false, true, "x := 1; {$R+}\n  y\n"},
        {"exclude comment is a directive", {"{+e}"}, true, true, "  x := 1;\n{+e}\n  y\n"},
        {"multi-line, kept as it stands with its empty line",
         {"{ first", "", "    last }"}, false, false, "  x := 1;\n{ first\n\n    last }\n  y\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        lines.indentLevel = 1;
        // The buffer ends in a blank. It separates the comment from code on the same line and has
        // to vanish when the comment moves to the next line.
        Append({{"x", 3}, {" ", 2}, {":=", 106}, {" ", 2}, {"1", 5}, {";", 88}, {" ", 2}});
        lines.WriteComment(c.lines, c.aloneBefore, c.aloneAfter);
        // Adds the blank that precedes further code. After a comment of several lines a new line
        // has begun, and the expected "  y" shows that the blank does not add to the indentation.
        if (!c.aloneAfter || c.lines.size() > 1) lines.AppendBlank();
        lines.AppendText("y", 3);
        lines.NewLine();
        EXPECT_EQ(Output(), c.expected);
    }
}

// The first line moves to the left margin; the later ones stand as they are (formatted
// again, they hold the margin already: adding it would move them on every run).
TEST_F(LineBuilderTest, MultiLineCommentKeepsTheLeftMargin) {
    world.ChangeSettings([](Settings& s) { s.leftMargin = 2; s.rightMargin = 82; });
    Start();
    const std::vector<std::string> comment = {"(* one", "", "  two *)"};
    lines.WriteComment(comment, true, true);
    EXPECT_EQ(Output(), "  (* one\n\n  two *)\n");
    // The empty line inside the comment counts as an output line.
    EXPECT_EQ(lines.outputLineCount(), 3);
}

TEST_F(LineBuilderTest, KeptBlankLineWritesTheIndentation) {
    lines.indentLevel = 2;
    // A single blank stands for a blank line to be kept. It is replaced by the indentation of the
    // level, 2 x 2 = 4 blanks.
    const std::vector<std::string> blank = {" "};
    lines.WriteComment(blank, true, true);
    EXPECT_EQ(Output(), "    \n");
}

TEST_F(LineBuilderTest, BlankLineWritesExactlyOne) {
    lines.indentLevel = 1;
    lines.AppendText("x", 3);
    lines.BlankLine();
    // The line before is blank already, so this second call adds nothing.
    lines.BlankLine();
    lines.AppendText("y", 3);
    lines.NewLine();
    EXPECT_EQ(Output(), "  x\n  \n  y\n");

    world.ChangeSettings([](Settings& s) { s.keepBlankLines = true; });
    // Starting a run also puts the indentation level back to 0, which is why "x" now begins at the
    // margin.
    Start();
    lines.AppendText("x", 3);
    // With blank lines kept from the source, this call ends the pending line but adds no blank
    // line of its own.
    lines.BlankLine();
    lines.AppendText("y", 3);
    lines.NewLine();
    EXPECT_EQ(Output(), "x\ny\n");
}

TEST_F(LineBuilderTest, BreakLines) {
    world.ChangeSettings([](Settings& s) {
        s.leftMargin = 4;
        s.rightMargin = 24;
        s.minimumLineLength = 10;
        s.filler = '=';
    });
    Start();
    // Margins 4 and 24 leave 20 columns; the two comment brackets take 4 of them and the filler
    // the other 16.
    EXPECT_EQ(lines.BreakLineText(0), "(*" + std::string(16, '=') + "*)");
    EXPECT_EQ(lines.BreakLineText(8), "(*====*)");

    lines.AppendText("x", 3);
    lines.NewLine();
    lines.WriteBreakLine();
    EXPECT_EQ(Output(), "    x\n    (*================*)\n");
    EXPECT_EQ(lines.outputLineCount(), 2);
    EXPECT_FALSE(lines.lastWrittenLineBlank());

    // A break line is written only while the nesting stack is empty. The flag is restored before
    // the next call so that the setting alone is the reason there.
    context.nestingStackEmpty = false;
    lines.WriteBreakLine();
    context.nestingStackEmpty = true;
    world.ChangeSettings([](Settings& s) { s.breakLine = false; });
    lines.WriteBreakLine();
    // Still the two lines from before: both calls wrote nothing.
    EXPECT_EQ(lines.outputLineCount(), 2);
}

TEST(BreakLineTest, Recognition) {
    // Needs both brackets and at least one filler between them, with nothing else inside; blanks
    // around the whole are allowed. "(**)" fails for want of a filler.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"(*-----*)", true},  {"   (*-*)  ", true}, {"(**)", false},   {"(*-+-*)", false},
        {"(*------", false},  {"{-----}", false},    {"(*     *)", false}, {"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(LineBuilder::IsBreakLine(text, '-'), expected) << '"' << text << '"';
    }
    // The same text was refused above with '-', so the filler in force decides, and a blank is a
    // valid one.
    EXPECT_TRUE(LineBuilder::IsBreakLine("(*     *)", ' '));
}

TEST_F(LineBuilderTest, LineMapPairsSourceLinesWithOutputCounts) {
    context.sourceLineIndex = 3;
    lines.AppendText("a", 3);
    lines.NewLine();
    context.sourceLineIndex = 5;
    lines.NewLine();  // nothing pending: no line written, still a pair
    lines.AppendText("b", 3);
    lines.NewLine();
    // Each pair holds the source line index and the number of output lines written so far. The
    // repeated 5 comes from two line ends at the same source position, with the count going from 1
    // to 2.
    const LineMap expected = {{3, 1}, {5, 1}, {5, 2}};
    EXPECT_EQ(map, expected);
}

TEST_F(LineBuilderTest, OutputKeepsTheLineEndStyle) {
    Start(LineEnd::CRLF);
    lines.AppendText("a", 3);
    lines.NewLine();
    lines.WriteBreakLine();
    EXPECT_EQ(Output(), "a\r\n(*" + std::string(76, '-') + "*)\r\n");
}

TEST_F(LineBuilderTest, NothingIsWrittenOutsideReformatRuns) {
    // The sink is supplied on purpose: it is the mode, not a missing sink, that keeps the output
    // empty.
    lines.StartRun(RunMode::Scan, &sink, LineEnd::LF, nullptr, nullptr);
    lines.AppendText("a", 3);
    lines.NewLine();
    lines.WriteBreakLine();
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(lines.outputLineCount(), 0);
}

// A sink that fails every write.
struct FailingSink : OutputSink {
    IoError write(std::string_view) override {
        // Counting the calls shows whether the builder tries again after an error.
        ++calls;
        return ENOSPC;
    }
    int calls = 0;
};

TEST_F(LineBuilderTest, WriteErrorStopsTheOutput) {
    FailingSink failing;
    lines.StartRun(RunMode::Reformat, &failing, LineEnd::LF, &map, nullptr);
    lines.AppendText("a", 3);
    lines.NewLine();
    // By the end of this call the write must have been tried and its error passed to the abort
    // channel.
    lines.FlushOutput();
    EXPECT_EQ(world.abort.code(), AbortCode::FileErr);
    EXPECT_EQ(world.abort.message(), "Writeln -- IOResult = " + std::to_string(ENOSPC));
    lines.AppendText("b", 3);
    lines.NewLine();
    lines.FlushOutput();
    // The second line caused no further write: after an error the output stays shut. The buffer is
    // emptied all the same, so it cannot pile up for the rest of the run.
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(lines.length(), 0);
}

// Emit Token: what is written and what follows it.
class EmitTokenTest : public LineBuilderTest {
protected:
    // Emits kinds with their texts; each token's successor is the next one (the last is
    // followed by end of file).
    void Emit(std::vector<Piece> tokens, int parenDepth = 0) {
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EmitItem item;
            item.kind = tokens[i].kind;
            // Points into the by-value token list, which outlives the call. An empty text makes
            // the builder take the word from the name table.
            item.text = &tokens[i].text;
            item.leftOpen = tokens[i].leftOpen;
            // The successor is passed along because the blank after a token depends on what comes
            // next.
            const int next = i + 1 < tokens.size() ? tokens[i + 1].kind : kEndFile;
            lines.EmitToken(item, next, parenDepth);
        }
    }
};

TEST_F(EmitTokenTest, WordsFromTheNameTableAndBlanksBetweenWords) {
    world.names.SetName(kExternal, "EXTERNAL");
    world.names.SetName(kIndex, "Index");
    // "EXTERNAL" and "Index" come from the names just set, and the semicolon from the table as it
    // stands. Words and literals are kept apart by a blank, while none goes before the semicolon.
    Emit({{"", kExternal}, {"'LIB'", kStrLit}, {"", kIndex}, {"3", kNumLit}, {"", kSemicolon}});
    lines.NewLine();
    EXPECT_EQ(Output(), "EXTERNAL 'LIB' Index 3;\n");
}

TEST_F(EmitTokenTest, LiteralsAreNeverJoined) {
    // 'a''b' without a blank would be one Pascal string containing a quote, so adjacent literals
    // must stay apart.
    Emit({{"'a'", kStrLit}, {"'b'", kStrLit}, {"x", kIdentifier}, {"'c'", kStrLit}});
    lines.NewLine();
    EXPECT_EQ(Output(), "'a' 'b' x 'c'\n");
}

// The line ends after a literal left open, with its trailing blanks (part of the string).
TEST_F(EmitTokenTest, OpenLiteralEndsTheLineWithItsBlanks) {
    lines.indentLevel = 1;
    // Depth 1 holds back the automatic breaks after words such as "begin", but not this one: code
    // put behind an open literal would become part of it.
    Emit({{"x", kIdentifier}, {"", kAssign}, {"'open  ", kStrLit, true}, {"", kPlus}, {"y", kIdentifier}},
         1);
    lines.NewLine();
    EXPECT_EQ(Output(), "  x := 'open  \n  + y\n");
}

TEST_F(EmitTokenTest, AutomaticLineBreaksButNotInsideBrackets) {
    lines.indentLevel = 1;
    Emit({{"", kBegin}, {"x", kIdentifier}, {"", kSemicolon}});
    lines.NewLine();
    EXPECT_EQ(Output(), "  begin\n  x;\n");
    sink.text.clear();
    // Same tokens at bracket depth 1: the break after "begin" turns into a plain blank. A
    // declaration list has the same effect below, at depth 0.
    Emit({{"", kBegin}, {"x", kIdentifier}}, 1);
    lines.NewLine();
    EXPECT_EQ(Output(), "  begin x\n");
    sink.text.clear();
    context.inDeclarationList = true;
    Emit({{"", kBegin}, {"x", kIdentifier}});
    lines.NewLine();
    EXPECT_EQ(Output(), "  begin x\n");
}

TEST_F(EmitTokenTest, HeadingsArePaddedInInterfaceAndDeclarationLists) {
    world.ChangeSettings([](Settings& s) { s.padFunction = true; });
    context.inInterface = true;
    // The words are padded to the 11 letters of "constructor" and then followed by one blank, so
    // "procedure" gets 3 blanks and "function" 4, and the names line up.
    for (TokenKind k : {kConstructor, kDestructor, kProcedure, kFunction}) {
        Emit({{"", k}, {"Name", kIdentifier}});
        lines.NewLine();
    }
    context.inInterface = false;
    Emit({{"", kProcedure}, {"Body", kIdentifier}});
    lines.NewLine();
    EXPECT_EQ(Output(),
              "constructor Name\ndestructor  Name\nprocedure   Name\nfunction    Name\n"
              "procedure Body\n");
}

TEST_F(EmitTokenTest, AndOrMarksAPreferredBreak) {
    Narrow([](Settings& s) { s.rightMargin = 12; s.minimumLineLength = 5; });
    // "x and yyyyyyy" needs 13 columns and 12 are available. EmitToken has set the marks itself,
    // so the lines break before "and" and "or".
    Emit({{"x", kIdentifier}, {"", kAnd}, {"yyyyyyy", kIdentifier}, {"", kOr}, {"z", kIdentifier}});
    lines.NewLine();
    EXPECT_EQ(Output(), "x\nand yyyyyyy\nor z\n");
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

// Wrapping may add or drop blanks and line ends, so both are removed before comparing. Blanks
// inside literals go as well, on both sides alike.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\n') out.push_back(c);
    }
    return out;
}

// Random lines of words, symbols and and/or marks at random margins: no character is lost or
// added, and a line wider than the margin holds one text only.
TEST_F(LineBuilderTest, WrappingNeverLosesTextAndKeepsTheMargin) {
    // A fixed seed gives the same 300 rounds in each run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        // Drops the low 8 bits, which repeat after short periods in a generator of this kind. The
        // bound must not be 0.
        return (seed >> 8) % bound;
    };
    const std::vector<Piece> vocabulary = {
        {"alpha", 3}, {"b", 3},   {"(", 83},  {")", 84},  {":=", 106}, {":", 87}, {",", 89},
        {";", 88},    {"=", 99},  {".", 90},  {"^", 95},  {"'a quite long literal text'", 4},
        {"+", 91},    {"1234", 5}, {"[", 85}, {"]", 86}};
    for (int round = 0; round < 300; ++round) {
        Settings s = DefaultSettings();
        s.rightMargin = static_cast<std::int16_t>(20 + next(100));
        s.leftMargin = static_cast<std::int16_t>(next(10));
        // The margins are at least 11 apart (20 - 9), so the bound passed to next is 5 or more.
        // The minimum runs from 5 to two less than the distance between the margins.
        s.minimumLineLength = static_cast<std::int16_t>(
            5 + next(static_cast<std::uint32_t>(s.rightMargin - s.leftMargin - 6)));
        s.indentSpaces = static_cast<std::int16_t>(next(5));
        s.lineWrapIndent = static_cast<std::int16_t>(next(8));
        s.wrapToPunctuation = next(2) == 0;
        s.blankLineAfterWrap = false;
        world.UseSettings(s);
        // If the store refused the values, the round would test other margins than the ones
        // compared below, so it stops here.
        ASSERT_EQ(world.store.working().rightMargin, s.rightMargin) << "settings refused";
        Start();
        std::string input;
        const int count = 1 + static_cast<int>(next(80));
        for (int i = 0; i < count; ++i) {
            if (next(6) == 0) lines.MarkAndOrBreak();
            const Piece& p = vocabulary[next(static_cast<std::uint32_t>(vocabulary.size()))];
            lines.AppendText(p.text, p.kind);
            // Blanks and marks are not recorded, since the comparison ignores the first and the
            // second have no text.
            input += p.text;
            if (next(2) == 0) lines.AppendBlank();
        }
        lines.FlushLine(static_cast<int>(next(12)));
        const std::string out = Output();
        SCOPED_TRACE("round " + std::to_string(round) + ":\n" + out);
        EXPECT_EQ(WithoutBlanks(out), WithoutBlanks(input));
        std::size_t start = 0;
        while (start < out.size()) {
            const std::size_t end = out.find('\n', start);
            const std::string_view line(out.data() + start, end - start);
            // The margin may be exceeded by a text that cannot be broken. The longest in the
            // vocabulary is the literal with 27 characters, so after the indentation a wide line
            // may hold no more than that.
            if (static_cast<int>(line.size()) > s.rightMargin) {
                const std::string_view text = line.substr(line.find_first_not_of(' '));
                EXPECT_LE(text.size(), 27u) << "wide line with more than one text: " << line;
            }
            start = end + 1;
        }
    }
}

}  // namespace
}  // namespace pellux
