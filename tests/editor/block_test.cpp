// Block marks and the Clipboard: the bytes Copy takes, the size rule, Clear across lines, Paste
// with its widened characters, and the menu-level commands on a view.
#include "editor_fixture.h"

namespace pellux {
namespace {

// Puts one document in one window on top of the EditorTest fixture. The tests mark blocks on the
// document itself, run the menu-level commands through view_, and read the result in the document,
// in state_.clipboard and in the boxes shown.
class BlockTest : public EditorTest {
protected:
    // A document of `lines` (LF ends) in a view; the cursor at (0, 0).
    SourceDocument& Doc(const std::vector<std::string>& lines) {
        std::string text;
        // Every line gets its own LF, the last one too, so the number of lines in the document
        // equals lines.size().
        for (const std::string& l : lines) text += l + "\n";
        view_ = Open("block.pas", text);
        return view_->document();
    }
    // Null until Doc has run, so a test calls Doc before it uses view_.
    TEditorView* view_ = nullptr;
};

TEST_F(BlockTest, CopyTakesTheBlockWithCrLfBetweenLinesAndAZeroAfter) {
    SourceDocument& d = Doc({"abcd", "efgh"});
    // Positions are {column, line} and the end is the last character inside the block: "cd" from
    // column 2 on, then "ef" up to column 1.
    d.setBlock({2, 0}, {1, 1});
    ASSERT_TRUE(CopyBlock(d, state_.clipboard, TextEncoding::Utf8));
    // The length is passed because the literal holds a zero that would otherwise end it: 2 + 2 + 2
    // + 1 = 7 bytes.
    EXPECT_EQ(state_.clipboard.bytes(), std::string("cd\r\nef\0", 7));
    EXPECT_EQ(d.GetLine(0), "abcd");  // the document and the marks stay
    EXPECT_EQ(d.blockEnd(), (TextPosition{1, 1}));
}

TEST_F(BlockTest, TheSizeRuleCountsWholeLines) {
    SourceDocument& d = Doc({std::string(200, 'x')});
    d.setBlock({5, 0}, {5, 0});
    ASSERT_TRUE(CopyBlock(d, state_.clipboard, TextEncoding::Utf8));
    // One marked character still counts its whole line: 1 for the zero, 200 for the text and 2 for
    // CR LF make 203.
    EXPECT_EQ(state_.clipboard.size(), 203u);
    EXPECT_EQ(state_.clipboard.text(), "x");
}

TEST_F(BlockTest, ASelectionTooLargeForTheClipboardChangesNothing) {
    std::vector<std::string> lines(300, std::string(250, 'y'));
    lines[0] = "first";
    SourceDocument& d = Doc(lines);
    d.setBlock({0, 0}, {0, 0});
    // Puts a known "f" in the clipboard first, so that a refused Cut can be seen to leave the old
    // content in place.
    ASSERT_TRUE(CopyBlock(d, state_.clipboard, TextEncoding::Utf8));
    d.setBlock({0, 0}, {10, 299});  // 1 + 5 + 2 + 299 * 252 bytes by the size rule
    boxes_.shown.clear();
    view_->Cut();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0], "Selection too large for clipboard");
    EXPECT_EQ(state_.clipboard.text(), "f");
    EXPECT_EQ(d.LineCount(), 300);
    EXPECT_FALSE(d.modified());
}

TEST_F(BlockTest, ClearOfAThreeLineBlockJoinsWhatIsLeftOfTheFirstAndLast) {
    SourceDocument& d = Doc({"keep1 cut", "all of this", "cut keep2", "after"});
    d.setBlock({6, 0}, {3, 2});
    view_->Clear();
    ASSERT_EQ(d.LineCount(), 2);
    EXPECT_EQ(d.GetLine(0), "keep1 keep2");
    EXPECT_EQ(d.GetLine(1), "after");
    EXPECT_EQ(d.GetCursor(), (TextPosition{6, 0}));
    EXPECT_FALSE(HasBlock(d));
    EXPECT_TRUE(d.modified());
}

TEST_F(BlockTest, PasteOfATabKeepsItAndTypingStaysLimitedAfterwards) {
    SourceDocument& d = Doc({"a\tb", "cd"});
    d.setBlock({1, 0}, {1, 0});
    ASSERT_TRUE(CopyBlock(d, state_.clipboard, TextEncoding::Utf8));
    view_->MoveCursor(1, 1);
    view_->Paste();
    EXPECT_EQ(d.GetLine(1), "c\td");
    EXPECT_EQ(d.blockStart(), (TextPosition{1, 1}));
    EXPECT_EQ(d.blockEnd(), (TextPosition{1, 1}));  // the pasted text is the block
    EXPECT_EQ(d.GetCursor(), (TextPosition{2, 1}));
    Type("\t");
    EXPECT_EQ(d.GetLine(1), "c\t\td");
    // Byte 200 arrives as a single character event, not through a paste, and must not reach the
    // line.
    screen_.push(TEvent::Char(static_cast<char>(200)));
    Run();
    EXPECT_EQ(d.GetLine(1), "c\t\td");
}

TEST_F(BlockTest, PasteOfLinesSplitsAtEachLineBreakAndMarksThePastedText) {
    SourceDocument& d = Doc({"one two", "three"});
    d.setBlock({4, 0}, {1, 1});  // "two" and "th" of the next line
    ASSERT_TRUE(CopyBlock(d, state_.clipboard, TextEncoding::Utf8));
    // The cursor is at the end of "three", so "two" is appended there and "th" gets a line of its
    // own with nothing after it.
    view_->MoveCursor(5, 1);
    view_->Paste();
    ASSERT_EQ(d.LineCount(), 3);
    EXPECT_EQ(d.GetLine(1), "threetwo");
    EXPECT_EQ(d.GetLine(2), "th");
    EXPECT_EQ(d.blockStart(), (TextPosition{5, 1}));
    EXPECT_EQ(d.blockEnd(), (TextPosition{1, 2}));
    EXPECT_EQ(view_->limit.y, 3);  // Update Limits followed the paste
}

TEST_F(BlockTest, MarkBlockStartBeyondTheLineEndStartsWithTheNextLine) {
    SourceDocument& d = Doc({"ab", "abcdef"});
    // Column 5 is past the two characters of "ab", so no character is left on this line for a
    // block to start with.
    view_->MoveCursor(5, 0);
    MarkBlockStart(d);
    EXPECT_EQ(d.blockStart(), (TextPosition{0, 1}));
    view_->MoveCursor(0, 1);
    MarkBlockEnd(d, TextEncoding::Utf8);  // at a line's start: the last character of the line before
    EXPECT_EQ(d.blockEnd(), (TextPosition{1, 0}));
    // The end {1, 0} now lies before the start {0, 1}, which counts as no block.
    EXPECT_FALSE(HasBlock(d));
}

TEST_F(BlockTest, ACopyFromACodePage437DocumentPastesAsUtf8Characters) {
    // A lone 0x82 is not valid UTF-8; in code page 437 it is e-acute. The block below is that one
    // byte, and it arrives in the other document as two.
    TEditorView* cp = Open("cp.pas", "caf\x82\n");
    cp->document().setBlock({3, 0}, {3, 0});
    cp->Copy();
    TEditorView* utf = Open("utf.pas", "x\n");
    utf->Paste();
    EXPECT_EQ(utf->document().GetLine(0), "\xC3\xA9x");
    EXPECT_TRUE(IsValidUtf8(utf->document().GetLine(0)));
}

TEST_F(BlockTest, APasteThatInsertsNothingLeavesTheDocumentUnmodified) {
    state_.clipboard.Store("\xE2\x82\xAC", 3, TextEncoding::Utf8);  // the euro: no code page 437 byte
    TEditorView* cp = Open("cp.pas", "caf\x82\n");
    cp->Paste();
    // A character the target encoding cannot hold is dropped, with no substitute put in its place.
    EXPECT_EQ(cp->document().GetLine(0), "caf\x82");
    EXPECT_FALSE(cp->document().modified());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0], "Paste failed to insert a character");
}

TEST_F(BlockTest, APasteThatReachesTheLineLimitSaysOnlyLineTooLong) {
    SourceDocument& d = Doc({std::string(MaxLineLength - 3, 'x')});
    state_.clipboard.Store("abc", 3, TextEncoding::Utf8);
    view_->MoveCursor(static_cast<int>(MaxLineLength - 3), 0);
    view_->Paste();
    EXPECT_EQ(d.GetLine(0), std::string(MaxLineLength - 3, 'x') + "ab");  // the longest line holds 254 bytes
    // Comparing the whole list proves that the general "Paste failed" box does not follow: 252
    // bytes plus "ab" make 254, and "c" is refused with this one message.
    EXPECT_EQ(boxes_.shown, (std::vector<std::string>{"Line too long"}));
}

}  // namespace
}  // namespace pellux
