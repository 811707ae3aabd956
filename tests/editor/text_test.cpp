// Characters in the editor: UTF-8, wide and code page 437 lines drawn and edited, typed
// characters and terminal pastes, edit-free saves, and read-only documents holding.
#include <sys/stat.h>

#include "editor_fixture.h"

namespace pellux {
namespace {

TEST_F(EditorTest, Utf8LineIsDrawnAndEditedOneCharacterAtATime) {
    // a, e-acute (2 bytes), euro (3), G clef (4), b.
    TEditorView* v = Open("u.pas", "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E" "b\n");
    ASSERT_EQ(v->encoding(), TextEncoding::Utf8);
    app_->Repaint();
    EXPECT_EQ(ViewRow(v, 0, 6), "aé€𝄞b ");
    Keys({kbRight, kbRight});
    EXPECT_EQ(v->document().CursorColumn(), 3);  // bytes inside
    EXPECT_EQ(v->indicator()->location.x, 2);     // characters on the indicator
    EXPECT_EQ(screen_.cursor(), ScreenPoint(v, {2, 0}));
    // Del takes the three bytes of the euro at once, and the Backspace after it takes both bytes
    // of the e-acute.
    Keys({kbDel});
    EXPECT_EQ(v->document().GetLine(0), "a\xC3\xA9\xF0\x9D\x84\x9E" "b");
    Keys({kbBack});
    EXPECT_EQ(v->document().GetLine(0), "a\xF0\x9D\x84\x9E" "b");
    Type("ö");
    EXPECT_EQ(v->document().GetLine(0), "a\xC3\xB6\xF0\x9D\x84\x9E" "b");
    EXPECT_TRUE(IsValidUtf8(v->document().GetLine(0)));
    Keys({kbEnd, kbLeft});
    // The line is now a at byte 0, o-umlaut at 1, the clef at 3 and b at 7. End goes to 8, and
    // Left steps back to 7.
    EXPECT_EQ(v->document().CursorColumn(), 7);
    // Marking one character takes it whole.
    screen_.pushKey(kbLeft);
    screen_.pushKey(kbCtrlK);
    Keys({'b', kbRight});
    screen_.pushKey(kbCtrlK);
    Keys({'k'});
    EXPECT_EQ(v->document().blockStart(), (TextPosition{3, 0}));
    // The end names the first byte of the last marked character. The cursor is at byte 7, and one
    // character back is byte 3, so start and end are equal while Copy still takes all four bytes.
    EXPECT_EQ(v->document().blockEnd(), (TextPosition{3, 0}));
    v->Copy();
    EXPECT_EQ(state_.clipboard.text(), "\xF0\x9D\x84\x9E");
    ASSERT_TRUE(v->Save());
    EXPECT_EQ(ReadFile(Path("u.pas")), "a\xC3\xB6\xF0\x9D\x84\x9E" "b\n");
}

TEST_F(EditorTest, WideCharactersTakeTwoCellsForTheCursorTheMouseAndTheIndicator) {
    TEditorView* v = Open("w.pas", "日本語x\n");
    app_->Repaint();
    EXPECT_EQ(ViewRow(v, 0, 7), "日本語x");
    Keys({kbRight});
    EXPECT_EQ(v->document().CursorColumn(), 3);
    EXPECT_EQ(screen_.cursor(), ScreenPoint(v, {2, 0}));
    // The cells are 0-1, 2-3 and 4-5 for the three wide characters and 6 for x, so cell 3 belongs
    // to the character that starts at byte 3.
    screen_.pushClick(ScreenPoint(v, {3, 0}));  // the second half of the second character
    Run();
    EXPECT_EQ(v->document().CursorColumn(), 3);
    Keys({kbEnd});
    // Three ways to count the same line end: 3 * 3 + 1 = 10 bytes here, 4 characters on the
    // indicator and 7 cells for the screen cursor.
    EXPECT_EQ(v->document().CursorColumn(), 10);
    EXPECT_EQ(v->indicator()->location.x, 4);
    EXPECT_EQ(screen_.cursor(), ScreenPoint(v, {7, 0}));
    Keys({kbDown, kbUp});  // the screen column is kept
    EXPECT_EQ(v->document().CursorColumn(), 10);
    Keys({kbHome, kbDel});
    EXPECT_EQ(v->document().GetLine(0), "本語x");
}

TEST_F(EditorTest, AWideCharacterCutByTheLeftEdgeLeavesABlankCell) {
    // The line of 200 dashes makes the document wide enough to be scrolled sideways; the first
    // line alone would fit in the view.
    TEditorView* v = Open("h.pas", "a日本x\n" + std::string(200, '-') + "\n");
    v->ScrollTo(2, 0);  // the left edge falls inside the first wide character
    app_->Repaint();
    // The first wide character covers cells 1 and 2. With the edge at 2 only its right half would
    // show, so a blank stands there and the rest keeps its columns.
    EXPECT_EQ(ViewRow(v, 0, 4), " 本x");
    v->ScrollTo(3, 0);
    app_->Repaint();
    EXPECT_EQ(ViewRow(v, 0, 3), "本x");
}

TEST_F(EditorTest, ACombiningMarkAtTheLeftEdgeIsSkippedWhole) {
    // e, combining acute (CC 81), then x: scrolled one cell, the view starts at x.
    TEditorView* v = Open("m.pas", "e\xCC\x81xyz\n" + std::string(200, '-') + "\n");
    v->ScrollTo(1, 0);
    app_->Repaint();
    // The e and its mark share cell 0, so scrolling one cell has to pass three bytes; the mark
    // must not end up on the x.
    EXPECT_EQ(ViewRow(v, 0, 4), "xyz ");
}

TEST_F(EditorTest, CodePage437LineShowsItsGlyphsAndTakesTypedCharactersAsItsBytes) {
    // 0x82 followed by a space is not valid UTF-8, so the file opens as code page 437, where 0x82
    // is e-acute and 0xE9 is capital theta.
    TEditorView* v = Open("c.pas", "caf\x82 \xE9\r\n");
    ASSERT_EQ(v->encoding(), TextEncoding::Cp437);
    app_->Repaint();
    EXPECT_EQ(ViewRow(v, 0, 6), "café Θ");
    Keys({kbEnd});
    EXPECT_EQ(v->document().CursorColumn(), 6);
    Type("ü€");  // u-umlaut is byte 0x81; the euro has no byte in code page 437
    EXPECT_EQ(v->document().GetLine(0), "caf\x82 \xE9\x81");
    // Each character is one byte here, so three steps right reach 0x82 at column 3 and Del removes
    // that byte alone.
    Keys({kbHome, kbRight, kbRight, kbRight, kbDel});
    EXPECT_EQ(v->document().GetLine(0), "caf \xE9\x81");
    ASSERT_TRUE(v->Save());
    EXPECT_EQ(ReadFile(Path("c.pas")), "caf \xE9\x81\r\n");
}

TEST_F(EditorTest, ControlCharactersAreDrawnAsPlaceholders) {
    // The literal is split after each escape because b and c are hex digits and would be read as
    // part of it.
    TEditorView* v = Open("k.pas", std::string("a\x01" "b\x1b" "c\n"));
    app_->Repaint();
    // The placeholder is the Unicode control picture at U+2400 plus the byte: 0x1B is shown as
    // U+241B.
    EXPECT_EQ(ViewRow(v, 0, 5), "a\u2401b\u241Bc");
}

TEST_F(EditorTest, AnEditFreeSaveLeavesTheFileByteIdentical) {
    // Trailing blanks, a tab, an empty line and a missing last line end are all things a save
    // could quietly normalise.
    const std::string bytes = "program p;  \r\n\tbegin \xC3\xA9\r\n\r\nend.";  // no final line end
    TEditorView* v = Open("same.pas", bytes);
    // Cursor keys and Esc go through the editor without changing text, so none of them may mark
    // the document as modified.
    Keys({kbDown, kbEnd, kbRight, kbPgDn, kbCtrlPgUp, kbEsc});
    EXPECT_FALSE(v->document().modified());
    ASSERT_TRUE(v->Save());
    EXPECT_EQ(ReadFile(Path("same.pas")), bytes);
}

TEST_F(EditorTest, ATerminalPasteIsOneInsertionWhoseControlBytesAreText) {
    TEditorView* v = Open("p.pas", "<>\n");
    Keys({kbRight});
    // As keys, 0x0B is Ctrl-K and 0x1B is Esc; inside a paste both are plain characters. The CR
    // splits the line.
    screen_.pushPaste("x\x0by\x1bz\rnext");
    Run();
    EXPECT_FALSE(state_.blockPrefixPending);
    ASSERT_EQ(v->document().LineCount(), 2);
    EXPECT_EQ(v->document().GetLine(0), "<x\x0by\x1bz");
    EXPECT_EQ(v->document().GetLine(1), "next>");
    EXPECT_EQ(v->document().blockStart(), (TextPosition{1, 0}));
    // The block runs from x to the last pasted character, the t of "next"; the cursor is one
    // column further on.
    EXPECT_EQ(v->document().blockEnd(), (TextPosition{3, 1}));
    // Just after the paste.
    EXPECT_EQ(v->document().GetCursor(), (TextPosition{4, 1}));
}

TEST_F(EditorTest, APasteAfterCtrlKGoesInAndEndsTheBlockPrefix) {
    TEditorView* v = Open("q.pas", "<>\n");
    Keys({kbRight, kbCtrlK});
    ASSERT_TRUE(state_.blockPrefixPending);
    screen_.pushPaste("xy");
    Run();
    EXPECT_FALSE(state_.blockPrefixPending);
    // The first pasted character is not taken as the letter after Ctrl-K, so both x and y are in
    // the text.
    EXPECT_EQ(v->document().GetLine(0), "<xy>");
}

TEST_F(EditorTest, TheWheelScrollsTheViewUnderThePointer) {
    TEditorView* v = Open("s.pas", Lines(100));
    screen_.pushWheel(ScreenPoint(v, {5, 5}), 2);
    Run();
    EXPECT_EQ(v->delta.y, 6);
    EXPECT_EQ(v->document().CursorLine(), 0);
}

// ---- read-only documents -------------------------------------------------------------------

struct ReadOnlyCase {
    const char* what;
    std::string bytes;
    // Appears word for word in the box shown on opening and in the one shown for each refused
    // change.
    const char* reason;
};

std::string ManyLines(int count) {
    std::string s;
    // Each line is the three bytes "x;" and LF, so the string is built without growing.
    s.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 0; i < count; ++i) s += "x;\n";
    return s;
}

TEST_F(EditorTest, ReadOnlyDocumentsRefuseEveryChangeAndLeaveTheFileAsItWas) {
    const ReadOnlyCase cases[] = {
        {"long line", "begin\n" + std::string(300, 'a') + "\nend.\n", "line 2 is longer than 255 characters"},
        {"NUL byte", std::string("begin\nx\0y\nend.\n", 15), "line 2 holds a NUL character"},
        {"text after Ctrl-Z", "begin\nend.\n\x1Atrailer\n", "text follows a Ctrl-Z in line 3"},
        {"too many lines", ManyLines(32800), "more than 32767 lines"},
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.shown.clear();
        TEditorView* v = Open("ro.pas", c.bytes);
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(v->readOnly());
        ASSERT_FALSE(boxes_.shown.empty());
        EXPECT_EQ(boxes_.shown[0], Path("ro.pas") + " -- opened read-only: " + c.reason + ".");
        EXPECT_EQ(static_cast<TWindow*>(v->owner)->title, Path("ro.pas") + " (read-only)");
        // A copy taken before the first attempt; everything below is compared with it.
        const std::vector<std::string> lines = v->document().lines();

        Keys({kbDown, kbRight});
        Type("q\t");
        Keys({kbCtrlY, kbDel, kbBack, kbEnter});
        screen_.pushPaste("pasted\n");
        Run();
        // Set directly on the document, so that Copy has text to take and Cut and Clear have a
        // block they must refuse to remove.
        v->document().setBlock({0, 0}, {1, 0});
        v->Copy();  // reading is allowed
        EXPECT_FALSE(state_.clipboard.empty());
        v->Cut();
        // The clipboard is known to hold text here, so the unchanged document is due to the
        // read-only state and not to an empty paste.
        v->Paste();
        v->Clear();
        EXPECT_FALSE(v->Save());
        // Called directly to show that none of the refused edits is waiting in the edit buffer to
        // reach the lines later.
        v->document().CommitEditBuffer();
        EXPECT_EQ(v->document().lines(), lines);
        EXPECT_FALSE(v->document().modified());
        EXPECT_GT(boxes_.shown.size(), 5u);
        EXPECT_EQ(boxes_.shown.back(), Path("ro.pas") + " is read-only (" + c.reason + ").");
        EXPECT_TRUE(v->Valid(cmClose));  // nothing to ask
        EXPECT_EQ(ReadFile(Path("ro.pas")), c.bytes);
        TView::Destroy(v->owner);
        // Emptied so that the check after Copy in the next case cannot pass on text left over from
        // this one.
        state_.clipboard.DiscardClipboard();
    }
}

TEST_F(EditorTest, OnlyRegularFilesOpen) {
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so the type has to be checked before a plain open.
    ASSERT_EQ(::mkfifo(Path("fifo.pas").c_str(), 0600), 0);
    fs::create_directories(Path("dir.pas"));
    for (const char* name : {"fifo.pas", "dir.pas", "missing.pas"}) {
        SCOPED_TRACE(name);
        boxes_.shown.clear();
        EXPECT_EQ(OpenExisting(Path(name)), nullptr);  // no hang on the FIFO
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0], "Cannot open file " + Path(name) + ".");
    }
    // A refused open must not leave a window without a document in the desktop.
    EXPECT_TRUE(EditorViews(*app_->deskTop).empty());
}

}  // namespace
}  // namespace pellux
