// The Editor View and Window on the in-memory screen: the key table walked row by row, the edge
// cases of cursor, typing and scrolling, the Ctrl-K prefix, the mouse, the indicator, the save
// question and the Current Editor.
#include <functional>
#include <map>

#include "editor_fixture.h"

namespace pellux {
namespace {

// ---- the key table -------------------------------------------------------------------------

TEST_F(EditorTest, EveryRowOfTheKeyTableDoesWhatItSays) {
    // Each row of the table runs on a 60-line document with the cursor at column 3 of line 10
    // and a block from (1, 5) to (2, 6); the view shows 21 rows.
    struct Expect {
        TextPosition cursor;
        std::string line10;  // the text of line 10 afterwards
        std::function<void(const SourceDocument&, const EditorState&)> more;
    };
    // Lines() numbers from 100, so index 10 reads 110. The text is 13 characters long, which is
    // why LineEnd expects column 13.
    const std::string original = "line 110 text";
    // The map is keyed by action, so several keys bound to one action share an expectation. Paging
    // moves by the 21 rows of the view: down goes from 10 to 31, up stops at 0. A block end is the
    // last character inside, so marking the end at column 3 gives 2, and ToBlockEnd lands on {2,
    // 6} itself.
    const std::map<EditorAction, Expect> expected = {
        {EditorAction::MarkBlockStart, {{3, 10}, original, [](auto& d, auto&) { EXPECT_EQ(d.blockStart(), (TextPosition{3, 10})); }}},
        {EditorAction::MarkBlockEnd, {{3, 10}, original, [](auto& d, auto&) { EXPECT_EQ(d.blockEnd(), (TextPosition{2, 10})); }}},
        {EditorAction::BlockPrefix, {{3, 10}, original, [](auto&, auto& s) { EXPECT_TRUE(s.blockPrefixPending); }}},
        {EditorAction::DeleteLine, {{3, 10}, "line 111 text", [](auto& d, auto&) { EXPECT_EQ(d.LineCount(), 59); }}},
        {EditorAction::CursorLeft, {{2, 10}, original, {}}},
        {EditorAction::CursorRight, {{4, 10}, original, {}}},
        {EditorAction::CursorUp, {{3, 9}, original, {}}},
        {EditorAction::CursorDown, {{3, 11}, original, {}}},
        {EditorAction::PageUp, {{3, 0}, original, {}}},
        {EditorAction::PageDown, {{3, 31}, original, {}}},
        {EditorAction::DocumentStart, {{0, 0}, original, {}}},
        {EditorAction::DocumentEnd, {{0, 59}, original, {}}},
        {EditorAction::LineStart, {{0, 10}, original, {}}},
        {EditorAction::LineEnd, {{13, 10}, original, {}}},
        {EditorAction::ToBlockStart, {{1, 5}, original, {}}},
        {EditorAction::ToBlockEnd, {{2, 6}, original, {}}},
        {EditorAction::DeleteCharacter, {{3, 10}, "lin 110 text", {}}},
        {EditorAction::DeleteLeft, {{2, 10}, "lie 110 text", {}}},
        {EditorAction::SplitLine, {{0, 11}, "lin", [](auto& d, auto&) { EXPECT_EQ(d.GetLine(11), "e 110 text"); }}},
        {EditorAction::RevertLine, {{3, 10}, original, [](auto& d, auto&) { EXPECT_TRUE(d.modified()); }}},
    };
    for (const EditorKeyBinding& row : EditorKeyTable()) {
        SCOPED_TRACE("key " + std::to_string(row.key) + (row.afterBlockPrefix ? " after Ctrl-K" : ""));
        auto it = expected.find(row.action);
        // An action added to the table without an entry in the map stops the test here, so the two
        // have to grow together.
        ASSERT_NE(it, expected.end()) << "no expectation for this row";
        // Each row starts from a newly written file and a new window, so no edit, mark or scroll
        // position carries over from the row before.
        TEditorView* v = Open("walk.pas", Lines(60));
        ASSERT_NE(v, nullptr);
        SourceDocument& d = v->document();
        v->MoveCursor(3, 10);
        d.setBlock({1, 5}, {2, 6});
        if (row.action == EditorAction::RevertLine) {
            Type("zz");  // an edit of the line that Esc throws away
            v->MoveCursor(3, 10);
        }
        // The prefix is only queued here; Keys adds the second key and then handles both in order.
        if (row.afterBlockPrefix) screen_.pushKey(kbCtrlK);
        Keys({row.key});
        EXPECT_EQ(d.GetCursor(), it->second.cursor);
        EXPECT_EQ(d.GetLine(10), it->second.line10);
        if (it->second.more) it->second.more(d, state_);
        // Compares addresses, not contents: two rows with the same key and prefix would fail here,
        // because the lookup can return only one of them.
        EXPECT_EQ(FindEditorKey(row.key, row.afterBlockPrefix), &row);
        // The prefix flag lives in state_, which outlives the window. After the BlockPrefix row it
        // is still set and would turn the next row's key into a block letter.
        state_.blockPrefixPending = false;
        TView::Destroy(v->owner);
    }
}

TEST_F(EditorTest, BlockPrefixTakesOnlyLowerCaseLettersAndControlKeys) {
    TEditorView* v = Open("p.pas", "abcdef\n");
    v->MoveCursor(2, 0);
    screen_.pushKey(kbCtrlK);
    Type("B");  // upper case: nothing, and the B is not typed either
    EXPECT_FALSE(HasBlock(v->document()) && v->document().blockStart() == (TextPosition{2, 0}));
    EXPECT_EQ(v->document().GetLine(0), "abcdef");
    // A letter that is refused still uses up the prefix, so the next key is an ordinary one again.
    EXPECT_FALSE(state_.blockPrefixPending);
    screen_.pushKey(kbCtrlK);
    Type("b");
    EXPECT_EQ(v->document().blockStart(), (TextPosition{2, 0}));
    EXPECT_EQ(v->document().GetLine(0), "abcdef");
    screen_.pushKey(kbRight);
    screen_.pushKey(kbRight);
    screen_.pushKey(kbCtrlK);
    Type("k");
    // Two steps right put the cursor on column 4, and the end is the character before it, so the
    // block is "cd", columns 2 and 3.
    EXPECT_EQ(v->document().blockEnd(), (TextPosition{3, 0}));
    EXPECT_EQ(ViewRow(v, 0, 6), "abcdef");
    TPoint c = ScreenPoint(v, {2, 0});
    EXPECT_EQ(screen_.screen().at(c.x, c.y).attr, 0x71);
    // Column 4, just after the block, must look like column 1, just before it; only the marked
    // cells have the block's colour.
    EXPECT_EQ(screen_.screen().at(c.x + 2, c.y).attr, screen_.screen().at(c.x - 1, c.y).attr);
}

TEST_F(EditorTest, BlockPrefixSurvivesASwitchToAnotherWindow) {
    TEditorView* first = Open("one.pas", "one\n");
    TEditorView* second = Open("two.pas", "two\n");
    ASSERT_TRUE(second->GetState(sfFocused));
    // Moves the second window's cursor to column 1 and leaves the prefix pending there. The mark
    // expected below is at column 0, the cursor of the first window.
    Keys({kbRight, kbCtrlK});
    first->owner->Select();
    // The pending prefix belongs to the shared state, not to a window, so the letter marks the
    // block in whichever editor receives it.
    Type("b");
    EXPECT_EQ(first->document().blockStart(), (TextPosition{0, 0}));
    EXPECT_EQ(first->document().GetLine(0), "one");
    EXPECT_FALSE(state_.blockPrefixPending);
}

// ---- typing, cursor and scrolling --------------------------------------------------------

TEST_F(EditorTest, TypingAtTheWidestLineEndAppendsAndRightStopsAtTheNewEnd) {
    TEditorView* v = Open("w.pas", "abc\nab\n");
    // "abc" is the widest line, so End already puts the cursor at the column limit. Typing there
    // has to raise the limit along with the text.
    Keys({kbEnd});
    EXPECT_EQ(v->document().CursorColumn(), 3);
    Type("xy");
    EXPECT_EQ(v->document().GetLine(0), "abcxy");
    EXPECT_EQ(v->document().CursorColumn(), 5);
    Keys({kbRight});  // the column is limited to Widest Line, now 5
    EXPECT_EQ(v->document().CursorColumn(), 5);
    Keys({kbHome});
    EXPECT_EQ(v->document().CursorColumn(), 0);
}

TEST_F(EditorTest, TypingPastTheRightEdgeScrollsToTheCursor) {
    TEditorView* v = Open("wide.pas", "x\n");
    Keys({kbEnd});
    // Twice the view's width, so the text runs past the right edge whatever the size of the
    // window.
    const std::string typed(2 * static_cast<std::size_t>(v->size.x), 'a');
    Type(typed);
    // The "x" of the file takes column 0 and typing began after it, hence the extra 1.
    EXPECT_EQ(v->document().CursorColumn(), 1 + static_cast<int>(typed.size()));
    EXPECT_TRUE(v->delta.x > 0);
    EXPECT_TRUE(v->document().CursorColumn() - v->delta.x < v->size.x);
}

TEST_F(EditorTest, EnterBackspaceAndDelAtTheLineEdges) {
    TEditorView* v = Open("e.pas", "abcdef\n1\n2\n3\nfour\nfive\n");
    v->MoveCursor(3, 0);
    Keys({kbEnter});
    EXPECT_EQ(v->document().GetLine(0), "abc");
    EXPECT_EQ(v->document().GetLine(1), "def");
    EXPECT_EQ(v->document().GetCursor(), (TextPosition{0, 1}));
    // The split made seven lines of six, so "five" is now at index 6.
    v->MoveCursor(0, 6);  // "five"
    Keys({kbBack});
    EXPECT_EQ(v->document().GetLine(5), "fourfive");
    // Backspace at column 0 joins the line to the one above, and the cursor stands at the joint,
    // after the four characters of "four".
    EXPECT_EQ(v->document().GetCursor(), (TextPosition{4, 5}));
    TEditorView* last = Open("l.pas", "ab\nxyz\n");
    Keys({kbCtrlPgDn, kbEnd, kbDel});  // at the end of the last line
    EXPECT_EQ(last->document().LineCount(), 2);
    EXPECT_EQ(last->document().GetLine(1), "xyz");
    // There is no next line to join and the text stays the same, yet Del still marks the document
    // as modified.
    EXPECT_TRUE(last->document().modified());
}

// Sync View after a command that moved the document's cursor below or above the view (a paste
// of lines at the bottom row) scrolls until the cursor line is in view.
TEST_F(EditorTest, SyncViewBringsACursorThatLeftTheRowsBackIntoView) {
    TEditorView* v = Open("p.pas", Lines(100));
    const int h = v->size.y;
    v->MoveCursor(0, h - 1);  // the bottom row
    // This moves only the document's cursor; the view does not follow until SyncView runs.
    v->document().SetCursor(0, static_cast<std::int16_t>(h + 2));
    v->SyncView();
    // The bottom row shows line delta.y + h - 1, and for line h + 2 that gives delta.y = 3.
    EXPECT_EQ(v->delta.y, 3);  // the cursor line is the bottom row
    EXPECT_TRUE(v->CursorInView());
    v->document().SetCursor(0, 1);
    v->SyncView();
    EXPECT_EQ(v->delta.y, 1);  // above the view: the top row
    EXPECT_EQ(v->cursor.y, 0);
}

// Loading again a file that can no longer be read says so and keeps the text the window shows.
TEST_F(EditorTest, AFailedReloadKeepsTheWindowsText) {
    TEditorView* v = Open("gone.pas", "abc\ndef\n");
    // The window is already open, so only the reload meets the missing file.
    fs::remove(Path("gone.pas"));
    v->LoadIntoEditor(v->fileName());
    EXPECT_EQ(boxes_.shown, std::vector<std::string>{"Cannot open file " + v->fileName() + "."});
    ASSERT_EQ(v->document().LineCount(), 2);
    EXPECT_EQ(v->document().GetLine(1), "def");
}

TEST_F(EditorTest, AnEmptyFileTakesTypingAndSavesIt) {
    TEditorView* v = Open("empty.pas", "");
    ASSERT_NE(v, nullptr);
    // Moving and deleting in a document with no text must do no harm; the typing that follows has
    // to start at the first line.
    Keys({kbDown, kbCtrlPgDn, kbDel, kbBack, kbCtrlY});
    Type("ab");
    Keys({kbEnter});
    Type("c");
    EXPECT_EQ(v->document().GetLine(0), "ab");
    EXPECT_EQ(v->document().GetLine(1), "c");
    ASSERT_TRUE(v->Save());
    // The last line is saved with a line end although no Enter was typed after "c".
    EXPECT_EQ(ReadFile(Path("empty.pas")), "ab\nc\n");
}

TEST_F(EditorTest, DownFromTheBottomRowScrollsOneLineAndPgUpPutsTheLineOnTop) {
    TEditorView* v = Open("s.pas", Lines(100));
    const int h = v->size.y;
    v->MoveCursor(0, h - 1);
    Keys({kbDown});
    EXPECT_EQ(v->delta.y, 1);
    EXPECT_EQ(ViewRow(v, h - 1, 13), "line " + std::to_string(100 + h) + " text");
    v->MoveCursor(0, 80);
    int top = v->delta.y;
    EXPECT_EQ(top, 80 - h + 1);  // the cursor line became the bottom row
    Keys({kbPgUp});
    EXPECT_EQ(v->document().CursorLine(), 80 - h);
    EXPECT_EQ(v->delta.y, 80 - h);  // above the view: now the top row
    EXPECT_EQ(screen_.cursor(), ScreenPoint(v, {0, 0}));
}

TEST_F(EditorTest, IndicatorShowsPositionAndModifiedOnlyInTheFocusedWindow) {
    TEditorView* v = Open("i.pas", "abc\n");
    app_->Repaint();
    // The indicator is drawn on the window's bottom frame row, starting two cells from the left
    // corner.
    TPoint frame = v->owner->MakeGlobal({0, v->owner->size.y - 1});
    EXPECT_EQ(screen_.cells(frame.y, frame.x + 2, 14), "═════ 1:1 ════");
    Type("x");
    // The position is line:column counted from 1, so one typed character gives 1:2. The modified
    // sign takes the first cell.
    EXPECT_EQ(screen_.cells(frame.y, frame.x + 2, 14), "☼════ 1:2 ════");
    TEditorView* other = Open("j.pas", "abc\n");
    app_->Repaint();
    EXPECT_FALSE(v->indicator()->GetState(sfVisible));
    EXPECT_TRUE(other->indicator()->GetState(sfVisible));
}

// ---- the mouse -----------------------------------------------------------------------------

TEST_F(EditorTest, ClickWithoutDragMarksNothingExceptAtTheDocumentStart) {
    TEditorView* v = Open("m.pas", "abcdef\nghijkl\n");
    screen_.pushClick(ScreenPoint(v, {3, 1}));
    Run();
    EXPECT_EQ(v->document().GetCursor(), (TextPosition{3, 1}));
    EXPECT_FALSE(HasBlock(v->document()));
    screen_.pushClick(ScreenPoint(v, {0, 0}));
    Run();
    // Elsewhere the end of a plain click falls on the character before the start, which is no
    // block. At {0, 0} there is no earlier character, so the end stays there and one character is
    // marked.
    EXPECT_TRUE(HasBlock(v->document()));
    EXPECT_EQ(v->document().blockEnd(), (TextPosition{0, 0}));
}

TEST_F(EditorTest, DragAcrossALineMarksTheCharactersPassedAndPastTheEdgeScrolls) {
    TEditorView* v = Open("d.pas", Lines(100));
    screen_.pushDrag(ScreenPoint(v, {2, 1}), ScreenPoint(v, {5, 1}));
    Run();
    EXPECT_EQ(v->document().blockStart(), (TextPosition{2, 1}));
    // The button is released on column 5, but the end is the character before it, so columns 2 to
    // 4 are marked.
    EXPECT_EQ(v->document().blockEnd(), (TextPosition{4, 1}));
    EXPECT_EQ(v->delta, (TPoint{0, 0}));

    const int h = v->size.y;
    // The release point is two rows below the bottom row h - 1, which makes the view scroll during
    // the drag.
    screen_.pushDrag(ScreenPoint(v, {0, h - 2}), ScreenPoint(v, {0, h + 1}));
    Run();
    EXPECT_GT(v->delta.y, 0);
    // The start is kept as a document position, so it stays at line h - 2 while the rows move
    // under it.
    EXPECT_EQ(v->document().blockStart(), (TextPosition{0, static_cast<std::int16_t>(h - 2)}));
    EXPECT_EQ(v->document().CursorLine(), v->delta.y + h - 1);
    EXPECT_TRUE(HasBlock(v->document()));
}

// ---- closing ---------------------------------------------------------------------------------

TEST_F(EditorTest, SaveQuestionOnCloseWithCancelNoAndYes) {
    TEditorView* v = Open("c.pas", "abc\r\n");
    Type("x");
    TView* window = v->owner;
    // One answer per expected box: ScriptedBoxes takes them from the front and falls back to cmOK
    // when none is left.
    boxes_.answers = {cmCancel};
    app_->PutEvent(TEvent::CommandEvent(cmClose));
    Run();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0], Path("c.pas") + " changed. Save?");
    // Cancel stops the close itself and not just the save, so the window is still in the desktop.
    // IndexOf is negative once it has gone.
    EXPECT_EQ(app_->deskTop->IndexOf(window) >= 0, true);
    EXPECT_EQ(v->document().GetLine(0), "xabc");

    boxes_.answers = {cmYes};
    app_->PutEvent(TEvent::CommandEvent(cmClose));
    Run();
    EXPECT_LT(app_->deskTop->IndexOf(window), 0);
    // The line end of the file, CR LF, survives the edit and the save.
    EXPECT_EQ(ReadFile(Path("c.pas")), "xabc\r\n");

    v = Open("n.pas", "abc\n");
    Type("x");
    window = v->owner;
    boxes_.answers = {cmNo};
    app_->PutEvent(TEvent::CommandEvent(cmClose));
    Run();
    EXPECT_LT(app_->deskTop->IndexOf(window), 0);
    EXPECT_EQ(ReadFile(Path("n.pas")), "abc\n");
}

TEST_F(EditorTest, AFailedSaveKeepsTheWindowAndItsEdits) {
    TEditorView* v = Open("f.pas", "abc\n");
    Type("x");
    TView* window = v->owner;
    // Set after Open, so that the first write to go through files_ is the one made by the save.
    files_.failNth(FileOp::Write, 1, ENOSPC);
    // Yes answers the save question and OK closes the error box that follows it.
    boxes_.answers = {cmYes, cmOK};
    app_->PutEvent(TEvent::CommandEvent(cmClose));
    Run();
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[1], "Error " + std::to_string(ENOSPC) + " writing " + Path("f.pas"));
    EXPECT_GE(app_->deskTop->IndexOf(window), 0);
    EXPECT_TRUE(v->document().modified());
    EXPECT_EQ(v->document().GetLine(0), "xabc");
    // The failed write must not cost the user the earlier version either: the file still holds its
    // old text.
    EXPECT_EQ(ReadFile(Path("f.pas")), "abc\n");
}

TEST_F(EditorTest, DestroyingAnyEditorViewClearsTheCurrentEditor) {
    TEditorView* first = Open("a.pas", "a\n");
    TEditorView* second = Open("b.pas", "b\n");
    // Handling a key is what makes the focused second editor the current one.
    Keys({kbRight});
    EXPECT_EQ(state_.currentEditor, second);
    EXPECT_EQ(state_.currentFileName, Path("b.pas"));
    // The window destroyed is not the current editor's, and the current editor is cleared all the
    // same.
    TView::Destroy(first->owner);
    Run();  // the next event round deletes it
    screen_.pushKey(kbNoKey);
    app_->Repaint();
    TEvent e;
    // The event is fetched but not passed on to a view. A handled key would make the second editor
    // current again, as kbLeft shows below.
    app_->GetEvent(e);
    EXPECT_EQ(state_.currentEditor, nullptr);
    EXPECT_TRUE(state_.currentFileName.empty());
    Keys({kbLeft});
    EXPECT_EQ(state_.currentEditor, second);
}

}  // namespace
}  // namespace pellux
