/*
 * Exercises a text document that is loaded from disk, edited at a cursor and saved back. A typical
 * test writes raw bytes into a temporary directory, loads them into a SourceDocument and compares
 * its lines, flags and cursor with a table of expected results. Typed text first sits in the Edit
 * Buffer of the cursor line, where GetLine sees it, and reaches lines() on a commit. The save
 * tests wrap the real file system in a FaultyFileSystem to make a chosen operation fail, then look
 * at the file and the message stream. Positions are written column first, then line, both counted
 * from 0.
 */
#include "document/document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"

namespace pellux {

// Lets failed assertions and the SCOPED_TRACE texts show positions readably, for example (5, 0)
// for column 5 of the first line. It stands outside the unnamed namespace so that googletest can
// find it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, TextPosition p) {
    return os << "(" << p.column << ", " << p.line << ")";
}

namespace {

// The brackets keep line borders and blanks visible in a failure message: {"a", "", "b"} becomes
// "[a][][b]". They also tell a document without lines, "", from one with a single empty line,
// "[]".
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "[" + l + "]";
    return s;
}

// googletest builds a new fixture object for each test, so the directory and the message stream
// are not shared between tests. Within one test they are shared by all its table cases.
class DocumentTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "/pellux-document-XXXXXX";
        // mkdtemp replaces the X characters in place, hence the writable data() pointer; the
        // pattern holds the real directory name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        messages_.setInteractive(false);
    }
    void TearDown() override {
        // The single quotes keep a temporary path with blanks in it one word for the shell.
        std::string command = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // Returns the full path so that the call can stand directly as an argument of LoadDocument.
    // The check is an EXPECT because the ASSERT macros return without a value and so cannot be
    // used in a function that returns a string. A second call with the same name replaces the
    // file, which the table tests rely on.
    std::string write(const std::string& name, const std::string& bytes) {
        EXPECT_EQ(fs_.replaceFileAtomically(path(name), bytes), 0);
        return path(name);
    }
    std::string read(const std::string& name) {
        std::string bytes;
        EXPECT_EQ(fs_.readWholeFile(path(name), bytes), 0);
        return bytes;
    }
    // Every line as readers see it (through GetLine).
    static std::vector<std::string> Text(const SourceDocument& doc) {
        std::vector<std::string> v;
        for (std::int16_t i = 0; i < doc.LineCount(); ++i) v.push_back(doc.GetLine(i));
        return v;
    }

    // Declared before messages_, since members are constructed in declaration order and messages_
    // is constructed from this stream.
    std::ostringstream console_;
    Messages messages_{console_};
    RealFileSystem fs_;
    std::string dir_;
};

TEST_F(DocumentTest, CreateGivesAnEmptyDocumentWithoutBlock) {
    SourceDocument doc(messages_, 200, 100);
    EXPECT_EQ(doc.LineCount(), 0);
    EXPECT_EQ(doc.fileName(), "");
    EXPECT_EQ(doc.widestLine(), 0);
    EXPECT_EQ(doc.lineMap(), nullptr);
    EXPECT_EQ(doc.symbolTable().count(), 0u);
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.symbolsStale());
    EXPECT_EQ(doc.GetCursor(), (TextPosition{0, 0}));
    EXPECT_EQ(doc.blockStart(), (TextPosition{0, 0}));
    // The end lies one column before the start, which is how an empty block is expressed: block
    // ends are inclusive, so an end equal to the start would still cover one character.
    EXPECT_EQ(doc.blockEnd(), (TextPosition{-1, 0}));
    EXPECT_FALSE(doc.HasBlock());
    doc.setSymbolTable(nullptr);  // never null
    EXPECT_EQ(doc.symbolTable().count(), 0u);
    doc.NewLineMap().push_back({3, 4});
    ASSERT_NE(doc.lineMap(), nullptr);
    EXPECT_EQ(doc.NewLineMap().size(), 0u);  // every Reformat run starts a fresh map
}

TEST_F(DocumentTest, LoadSplitsAtEveryLineEndAndRemembersTheStyle) {
    struct Case {
        std::string name, bytes;
        std::vector<std::string> lines;
        LineEnd style;
        std::int16_t widest;
    };
    // A CR LF pair is one line end, while two CRs in a row enclose an empty line. The first line
    // end found sets the style, so "a\nb\r\nc\rd" is LF although it contains all three kinds, and
    // a text without any line end counts as LF. Trailing blanks are dropped before the widest line
    // is measured ("b  " counts 1), but tabs are kept and count one column each, so "\tx\t" gives
    // 3.
    const std::vector<Case> cases = {
        {"lf", "a\n\nb  \n", {"a", "", "b"}, LineEnd::LF, 1},
        {"crlf", "a\r\n\r\nb  \r\n", {"a", "", "b"}, LineEnd::CRLF, 1},
        {"cr", "a\r\rb  \r", {"a", "", "b"}, LineEnd::CR, 1},
        {"no final end", "abc\r\nxy", {"abc", "xy"}, LineEnd::CRLF, 3},
        {"mixed, first decides", "a\nb\r\nc\rd", {"a", "b", "c", "d"}, LineEnd::LF, 1},
        {"empty", "", {}, LineEnd::LF, 0},
        {"blank line only", "   \n", {""}, LineEnd::LF, 0},
        {"tabs stay", "\tx\t\n", {"\tx\t"}, LineEnd::LF, 3},
        {"ctrl-z ends the text", "a\r\nb\x1a", {"a", "b"}, LineEnd::CRLF, 1},
        {"leading ctrl-z", "\x1a", {}, LineEnd::LF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceDocument doc(messages_);
        LoadReport report;
        ASSERT_EQ(doc.LoadDocument(fs_, write("f.pas", c.bytes), &report), 0);
        EXPECT_EQ(Joined(doc.lines()), Joined(c.lines));
        EXPECT_EQ(doc.lineEnd(), c.style);
        EXPECT_EQ(doc.widestLine(), c.widest);
        // Dropped trailing blanks, mixed line ends and a closing Ctrl-Z are not reported as
        // losses.
        EXPECT_TRUE(report.clean());
        EXPECT_EQ(doc.fileName(), path("f.pas"));
        EXPECT_FALSE(doc.modified());
    }
}

TEST_F(DocumentTest, LoadReportsCutLinesNulBytesAndTextAfterCtrlZ) {
    const std::string longLine = std::string(300, 'x');
    SourceDocument doc(messages_);
    LoadReport report;
    // The length 5 is needed because the literal contains a NUL; without it the string would end
    // after "\na". The word after \x1a must not begin with a hexadecimal digit, or the compiler
    // would read it as part of the escape.
    ASSERT_EQ(doc.LoadDocument(fs_, write("f.pas", "ok\n" + longLine + std::string("\na\0b\n", 5) + longLine +
                                                         "\nend.\x1atrailing junk\n"),
                               &report),
              0);
    // The document still loads: cut to 255, NUL read as a blank, nothing after the Ctrl-Z.
    ASSERT_EQ(doc.LineCount(), 5);
    EXPECT_EQ(doc.lines()[1], std::string(255, 'x'));
    EXPECT_EQ(doc.lines()[2], "a b");
    EXPECT_EQ(doc.lines()[4], "end.");
    EXPECT_EQ(doc.widestLine(), 255);
    EXPECT_EQ(report.cutLines, 2);
    EXPECT_EQ(report.firstCutLine, 2);
    EXPECT_TRUE(report.nulByte);
    EXPECT_EQ(report.firstNulLine, 3);
    EXPECT_TRUE(report.textAfterCtrlZ);
    EXPECT_EQ(report.ctrlZLine, 5);
    EXPECT_FALSE(report.clean());

    // Trailing blanks past column 255 lose nothing, so they are no cut.
    SourceDocument blanks(messages_);
    // 250 characters and 20 blanks make 270 columns, yet only 250 remain once the blanks are
    // dropped. The report still holds the findings of the first load, so this also checks that
    // LoadDocument resets it.
    ASSERT_EQ(blanks.LoadDocument(fs_, write("g.pas", std::string(250, 'y') + std::string(20, ' ') + "\x1a"), &report), 0);
    EXPECT_EQ(report.cutLines, 0);
    EXPECT_FALSE(report.textAfterCtrlZ);  // a final Ctrl-Z is the old end-of-file mark
    EXPECT_TRUE(report.clean());
}

TEST_F(DocumentTest, LoadFailureLeavesTheDocumentEmpty) {
    SourceDocument doc(messages_);
    EXPECT_EQ(doc.LoadDocument(fs_, path("missing.pas")), ENOENT);
    EXPECT_EQ(doc.LineCount(), 0);
    EXPECT_EQ(doc.fileName(), "");

    std::string many;
    // 32768 lines are one more than an std::int16_t can count, the type used here for line
    // indexes. The load is refused as a whole instead of keeping the first 32767 lines.
    for (int i = 0; i < 32768; ++i) many += "x\n";
    EXPECT_EQ(doc.LoadDocument(fs_, write("many.pas", many)), EFBIG);
    EXPECT_EQ(doc.LineCount(), 0);
}

TEST_F(DocumentTest, SaveWritesTheSourceStyleAndKeepsPermissions) {
    struct Case {
        std::string bytes, saved;
    };
    // In the first case the blanks after "a" are already gone after loading, so the X typed at
    // column 1 directly follows it. In the second the last line has no line end in the file, and
    // saving adds one in the style of the document.
    const std::vector<Case> cases = {
        {"a  \nb\n", "aX\nb\n"},
        {"a\r\nb", "aX\r\nb\r\n"},
        {"a\rb\r", "aX\rb\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        std::string name = write("s.pas", c.bytes);
        // A save that puts a new file in place of the old one would lose this mode unless it is
        // carried over, so a mode unlike the usual default is set first.
        ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
        SourceDocument doc(messages_);
        ASSERT_EQ(doc.LoadDocument(fs_, name), 0);
        doc.SetCursor(1, 0);
        ASSERT_TRUE(doc.InsertCharacter('X'));  // uncommitted: the Edit Buffer is saved
        EXPECT_EQ(doc.SaveDocument(fs_), 0);
        EXPECT_FALSE(doc.modified());
        EXPECT_EQ(read("s.pas"), c.saved);
        struct stat st;
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        // The mask removes the file type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
}

TEST_F(DocumentTest, SaveWithoutChangesWritesNothing) {
    std::string name = write("s.pas", "a\n");
    SourceDocument doc(messages_);
    ASSERT_EQ(doc.LoadDocument(fs_, name), 0);
    // With the file gone, a save that wrote anything would bring it back, so its absence
    // afterwards proves that nothing was written.
    ASSERT_EQ(::unlink(name.c_str()), 0);
    EXPECT_EQ(doc.SaveDocument(fs_), 0);
    EXPECT_FALSE(fs_.exists(name));
    EXPECT_EQ(console_.str(), "");
}

TEST_F(DocumentTest, SaveFailureShowsTheErrorAndStaysModified) {
    struct Case {
        FileOp kind;
        std::string message;
    };
    // The number in the message is the errno value, 28 being ENOSPC on Linux. A failing rename is
    // reported as a writing error, because to the user it is the last part of writing the file.
    const std::vector<Case> cases = {
        {FileOp::Open, "Error 28 opening "},
        {FileOp::Write, "Error 28 writing "},
        {FileOp::Rename, "Error 28 writing "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string name = write("s.pas", "old\n");
        SourceDocument doc(messages_);
        ASSERT_EQ(doc.LoadDocument(fs_, name), 0);
        doc.SetCursor(3, 0);
        doc.InsertCharacter('!');
        FaultyFileSystem faulty(fs_);
        faulty.failNth(c.kind, 1, ENOSPC);
        // The stream is shared by all cases, so the text of the previous one is cleared before the
        // exact comparison.
        console_.str("");
        EXPECT_EQ(doc.SaveDocument(faulty), ENOSPC);
        EXPECT_EQ(console_.str(), c.message + name + "\n");
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(read("s.pas"), "old\n");
        EXPECT_EQ(doc.SaveDocument(fs_), 0);  // nothing lost: a later save succeeds
        EXPECT_EQ(read("s.pas"), "old!\n");
    }
}

// Whichever step of a save fails, the file on disk is the old one and the document stays
// modified, so nothing of the user's text is lost.
TEST_F(DocumentTest, EveryFailedSaveStepKeepsTheOldFile) {
    std::string name = write("w.pas", "old 1\r\nold 2\r\n");
    SourceDocument doc(messages_);
    ASSERT_EQ(doc.LoadDocument(fs_, name), 0);
    doc.SetCursor(0, 1);
    doc.InsertCharacter('+');
    FaultyFileSystem faulty(fs_);
    int n = 1;
    // Each round makes the n-th file operation of a save fail, whatever its kind. Once n exceeds
    // the number of operations a save needs, nothing fails, the save succeeds and the loop ends.
    // The same document is used throughout, so the final comparison also shows that the typed '+'
    // survived all the failed attempts. The bound of 100 only keeps the loop from running on if
    // failures never stop.
    for (; n < 100; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        faulty.failNth(FileOp::Any, n, EIO);
        console_.str("");
        IoError e = doc.SaveDocument(faulty);
        if (!faulty.failed()) {
            EXPECT_EQ(e, 0);
            break;
        }
        EXPECT_EQ(e, EIO);
        EXPECT_TRUE(doc.modified());
        const std::string shown = console_.str();
        EXPECT_TRUE(shown == "Error 5 opening " + name + "\n" ||
                    shown == "Error 5 writing " + name + "\n")
            << shown;
        EXPECT_EQ(read("w.pas"), "old 1\r\nold 2\r\n");
    }
    // At least the first five operations must each have failed once. Without this check the test
    // would also pass if the injected failures never took effect.
    EXPECT_GT(n, 5);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(read("w.pas"), "old 1\r\n+old 2\r\n");
}

TEST_F(DocumentTest, LinePrimitivesForBlockOperations) {
    SourceDocument doc(messages_);
    ASSERT_EQ(doc.LoadDocument(fs_, write("b.pas", "a\nc\n")), 0);
    // The trailing blanks are dropped here too, so the stored line is "b". An index equal to the
    // line count appends, as the next call does with 3 lines present; with 4 lines, 5 is refused
    // and so is -1.
    EXPECT_TRUE(doc.InsertLine(1, "b  "));
    EXPECT_TRUE(doc.InsertLine(3, "d"));
    EXPECT_FALSE(doc.InsertLine(5, "x"));
    EXPECT_FALSE(doc.InsertLine(-1, "x"));
    EXPECT_EQ(Joined(doc.lines()), "[a][b][c][d]");
    doc.RemoveLine(0);
    // An index past the last line is ignored.
    doc.RemoveLine(9);
    EXPECT_EQ(Joined(doc.lines()), "[b][c][d]");
    // These primitives do not mark the document as modified; that is left to the caller.
    EXPECT_FALSE(doc.modified());
}

// The editing operations, each case from a loaded file through a few keys.
TEST_F(DocumentTest, EditingEdgeCases) {
    enum class Key { Char, Del, Backspace, Enter, Join, CtrlY, Move, Commit, Revert };
    struct Step {
        Key key;
        char ch = 0;
        std::int16_t column = 0, line = 0;
    };
    struct Case {
        std::string name, file;
        std::int16_t column, line;  // Set Cursor before the steps
        std::vector<Step> steps;
        std::vector<std::string> lines;  // through GetLine
        TextPosition cursor;
        bool modified;
    };
    const Step Del{Key::Del}, Bs{Key::Backspace}, Enter{Key::Enter}, Join{Key::Join},
        CtrlY{Key::CtrlY};
    auto Ch = [](char c) { return Step{Key::Char, c}; };
    // In the first case '1' turns "ab" into "ab1" and the widest line grows from 2 to 3. The move
    // to column 99 is then clamped to 3, so '2' lands behind the '1'; with a stale width of 2 it
    // would land before it. The case with seven typed digits checks the same for joining: the line
    // grows to 9 characters, past the former widest of 8, and the cursor must reach column 9.
    const std::vector<Case> cases = {
        // Typing widens the document, so the cursor follows the text past the widest line.
        {"typing at the end of the widest line appends in order", "ab\nx\n", 2, 0,
         {Ch('1'), Step{Key::Move, 0, 99, 0}, Ch('2')}, {"ab12", "x"}, {4, 0}, true},
        {"typing beyond the end pads with blanks", "abcd\nx\n", 3, 1, {Ch('!')}, {"abcd", "x  !"},
         {4, 1}, true},
        {"enter at column 3 splits abcdef", "abcdef\n", 3, 0, {Enter}, {"abc", "def"}, {0, 1}, true},
        {"enter keeps leading blanks and drops trailing ones", "ab  cd\n", 2, 0, {Enter},
         {"ab", "  cd"}, {0, 1}, true},
        {"enter beyond the end gives an empty line", "ab\nlonger\n", 5, 0, {Enter},
         {"ab", "", "longer"}, {0, 1}, true},
        {"backspace at column 0 of line 5 joins onto line 4", "l0\nl1\nl2\nl3\nline4\nl5\n", 0, 5,
         {Bs}, {"l0", "l1", "l2", "l3", "line4l5"}, {5, 4}, true},
        {"backspace at column 0 goes to the end of a line typing made the widest", "ab\nabcdefgh\nxy\n", 0, 1,
         {Step{Key::Move, 0, 0, 0}, Ch('1'), Ch('2'), Ch('3'), Ch('4'), Ch('5'), Ch('6'), Ch('7'),
          Step{Key::Move, 0, 0, 1}, Bs},
         {"1234567ababcdefgh", "xy"}, {9, 0}, true},
        {"backspace at (0, 0) only marks modified", "ab\n", 0, 0, {Bs}, {"ab"}, {0, 0}, true},
        {"backspace in the line deletes left", "abc\n", 2, 0, {Bs}, {"ac"}, {1, 0}, true},
        {"backspace two beyond the end joins the next line", "ab\ncdef\nx\n", 4, 0, {Bs},
         {"abcdef", "x"}, {3, 0}, true},
        {"del at the end of the last line only marks modified", "ab\ncd\n", 2, 1, {Del},
         {"ab", "cd"}, {2, 1}, true},
        {"del inside the line", "abc\n", 1, 0, {Del}, {"ac"}, {1, 0}, true},
        {"del at the end joins", "ab\ncd\n", 2, 0, {Del}, {"abcd"}, {2, 0}, true},
        {"join keeps the cursor and takes the edit buffer", "ab\ncd\n", 1, 0, {Ch('x'), Join},
         {"axbcd"}, {2, 0}, true},
        {"join on the last line does nothing", "ab\n", 0, 0, {Join}, {"ab"}, {0, 0}, false},
        {"ctrl-y keeps the index", "a\nb\nc\n", 0, 1, {Ch('z'), CtrlY}, {"a", "c"}, {1, 1}, true},
        {"ctrl-y on the last line moves up", "a\nb\n", 1, 1, {CtrlY}, {"a"}, {1, 0}, true},
        {"ctrl-y on the only line leaves none", "a\n", 0, 0, {CtrlY}, {}, {0, 0}, true},
        {"typing into an empty document makes a line", "", 0, 0, {Ch('q')}, {"q"}, {1, 0}, true},
        {"revert throws away the cursor line's changes", "abc\n", 0, 0,
         {Ch('x'), Step{Key::Revert}}, {"abc"}, {1, 0}, true},
        {"moving to another line commits without trailing blanks", "abc\nd\n", 3, 0,
         {Ch(' '), Ch(' '), Step{Key::Move, 0, 0, 1}}, {"abc", "d"}, {0, 1}, true},
        {"characters outside the insertable set are refused", "a\n", 0, 0,
         {Ch('\x01'), Ch('\x80'), Ch('\n'), Ch('\t')}, {"\ta"}, {1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceDocument doc(messages_);
        ASSERT_EQ(doc.LoadDocument(fs_, write("e.pas", c.file)), 0);
        // The column is limited by the widest line of the document, not by the line it is on. That
        // is why column 5 can be reached on "ab" when another line is "longer".
        doc.SetCursor(c.column, c.line);
        for (const Step& s : c.steps) {
            switch (s.key) {
                case Key::Char: doc.InsertCharacter(s.ch); break;
                case Key::Del: doc.DeleteCharacter(); break;
                // Inside or beyond the text this acts as a step left followed by a delete at the
                // new column. From column 4 of "ab" the cursor goes to 3, which is still past the
                // end, so the delete joins "cdef" without padding and gives "abcdef". At column 0
                // it joins onto the line above instead, with the cursor at the seam.
                case Key::Backspace: doc.DeleteLeft(); break;
                case Key::Enter: doc.SplitLine(); break;
                case Key::Join: doc.JoinNextLine(); break;
                // The cursor keeps its line index, so it lands on the line that followed, and
                // moves up only if the last line was deleted. Text typed into the deleted line
                // goes with it.
                case Key::CtrlY: doc.DeleteLine(); break;
                case Key::Move: doc.SetCursor(s.column, s.line); break;
                case Key::Commit: doc.CommitEditBuffer(); break;
                // Only the text goes back: the cursor stays where typing left it, and the document
                // still counts as modified.
                case Key::Revert: doc.RevertLine(); break;
            }
        }
        // Compared through GetLine, so the steps need no commit at the end for typed text to
        // count.
        EXPECT_EQ(Joined(Text(doc)), Joined(c.lines));
        EXPECT_EQ(doc.GetCursor(), c.cursor);
        // Del at the very end and backspace at (0, 0) set the flag without changing the text,
        // whereas a join on the last line leaves it unset.
        EXPECT_EQ(doc.modified(), c.modified);
        EXPECT_EQ(doc.symbolsStale(), c.modified);
        for (const std::string& line : doc.lines()) {
            EXPECT_TRUE(line.empty() || line.back() != ' ') << "[" << line << "]";
        }
    }
}

TEST_F(DocumentTest, PendingEditsReachGetLineButNotTheStoredLinesUntilCommitted) {
    SourceDocument doc(messages_);
    ASSERT_EQ(doc.LoadDocument(fs_, write("p.pas", "begin\nend.\n")), 0);
    doc.SetCursor(5, 0);
    doc.InsertCharacter(';');
    EXPECT_EQ(doc.GetLine(0), "begin;");
    EXPECT_EQ(doc.lines()[0], "begin");  // what the formatter engine reads
    doc.CommitEditBuffer();
    EXPECT_EQ(doc.lines()[0], "begin;");
}

TEST_F(DocumentTest, LongLinesAreRefusedNotCut) {
    SourceDocument doc(messages_);
    ASSERT_EQ(doc.LoadDocument(fs_, write("l.pas", std::string(254, 'a') + "\n" +
                                                       std::string(200, 'b') + "\n" +
                                                       std::string(100, 'c') + "\n")),
              0);
    doc.SetCursor(10, 0);
    console_.str("");
    // The line holds 254 characters, so the result would have 255. Typing refuses that, although
    // loading keeps a line of 255 whole.
    EXPECT_FALSE(doc.InsertCharacter('x'));
    EXPECT_EQ(console_.str(), "Line too long\n");
    EXPECT_FALSE(doc.modified());

    // Joining 200 and 100 characters would pass 255: refused, both lines kept.
    doc.SetCursor(200, 1);
    console_.str("");
    // Column 200 is the end of the line, so this delete is a join with the line below.
    doc.DeleteCharacter();
    EXPECT_EQ(console_.str(), "Line too long\n");
    EXPECT_EQ(doc.LineCount(), 3);
    EXPECT_EQ(doc.GetLine(1), std::string(200, 'b'));
    EXPECT_EQ(doc.GetLine(2), std::string(100, 'c'));

    // Typing far right of a short line: the padding counts.
    doc.SetCursor(254, 2);
    console_.str("");
    EXPECT_FALSE(doc.InsertCharacter('x'));
    EXPECT_EQ(console_.str(), "Line too long\n");
    EXPECT_EQ(doc.GetLine(2), std::string(100, 'c'));
}

TEST_F(DocumentTest, PositionsClampAndStepBack) {
    SourceDocument doc(messages_);
    ASSERT_EQ(doc.LoadDocument(fs_, write("c.pas", "abcd\n\nxy\n")), 0);
    struct Case {
        TextPosition in, clamped, stepped;
    };
    const std::vector<Case> cases = {
        {{-3, 1}, {0, 1}, {3, 0}},    // to the last character of "abcd"
        {{9, 9}, {4, 2}, {3, 2}},     // past the last line and Widest Line
        {{0, -2}, {0, 0}, {0, 0}},
        {{0, 2}, {0, 2}, {0, 1}},     // onto an empty line: column -1 is clamped to 0
        {{2, 0}, {2, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        // The stepped value starts from the clamped one: {9, 9} becomes {4, 2}, with 4 as the
        // widest line and 2 as the last line, and then {3, 2}, even though "xy" has only two
        // characters.
        TextPosition p = c.in;
        doc.ClampPosition(p);
        EXPECT_EQ(p, c.clamped);
        doc.StepBack(p);
        EXPECT_EQ(p, c.stepped);
    }
    TextPosition origin{0, 0};
    doc.StepBack(origin);
    EXPECT_EQ(origin, (TextPosition{0, 0}));
}

TEST(TextPositions, OrderIsLineFirst) {
    struct Case {
        TextPosition a, b;
        bool before, notAfter;
    };
    const std::vector<Case> cases = {
        {{5, 0}, {0, 1}, true, true},
        {{0, 1}, {5, 0}, false, false},
        {{2, 3}, {3, 3}, true, true},
        {{3, 3}, {3, 3}, false, true},
        {{-1, 0}, {0, 0}, true, true},
    };
    // The two functions differ only for equal positions, where PositionBefore is false and
    // PositionNotAfter is true.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a) + " vs " + testing::PrintToString(c.b));
        EXPECT_EQ(PositionBefore(c.a, c.b), c.before);
        EXPECT_EQ(PositionNotAfter(c.a, c.b), c.notAfter);
    }
    // The arguments are the position, the start and the end. The end belongs to the range, so {0,
    // 2} is inside, {1, 2} is just past it and {3, 1} just before the start.
    EXPECT_TRUE(PositionWithin({0, 2}, {4, 1}, {0, 2}));
    EXPECT_FALSE(PositionWithin({1, 2}, {4, 1}, {0, 2}));
    EXPECT_FALSE(PositionWithin({3, 1}, {4, 1}, {0, 2}));
}

TEST_F(DocumentTest, ProtectedFirstLine) {
    struct Case {
        std::string file, mark;
        bool protectedFile;
    };
    // The mark has to be the whole first line, compared without regard to letter case or
    // surrounding blanks. Further text on that line, or the mark on a later line, does not protect
    // the file.
    const std::vector<Case> cases = {
        {"{+e}\nprogram p;\n", "{+e}", true},
        {"  {+E}  \nprogram p;\n", "{+e}", true},
        {"{+e} x\n", "{+e}", false},
        {"program p;\n{+e}\n", "{+e}", false},
        {"\nprogram p;\n", "", false},  // an empty mark protects nothing
        {"", "{+e}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SourceDocument doc(messages_);
        ASSERT_EQ(doc.LoadDocument(fs_, write("p.pas", c.file)), 0);
        EXPECT_EQ(doc.IsProtected(c.mark), c.protectedFile);
    }
}

TEST_F(DocumentTest, InsertableCharactersBelongToTheDocument) {
    SourceDocument doc(messages_), other(messages_);
    doc.setInsertableCharacters(PasteInsertableCharacters());
    EXPECT_TRUE(doc.InsertCharacter('\x01'));
    EXPECT_TRUE(doc.InsertCharacter('\xff'));
    EXPECT_FALSE(other.InsertCharacter('\x01'));
    // NUL is refused even with the wider paste set, which accepts other control characters such as
    // '\x01'.
    EXPECT_FALSE(doc.InsertCharacter('\0'));
    EXPECT_EQ(other.insertableCharacters(), DefaultInsertableCharacters());
}

}  // namespace
}  // namespace pellux
