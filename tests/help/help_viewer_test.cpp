// The help window on the in-memory screen: Show Help and its one window, the cursor keys,
// links and the history, the mouse, and F1 inside a modal dialog.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app_fixture.h"
#include "dialogs/dialogs.h"
#include "help/help.h"

namespace pellux {
namespace {

using test_files::WriteFile;

// A help text of 200 display lines (the instruction lines, then "line 2" to "line 199"), with
// three topics far apart and links to them on line 3, and a link chain ONE -> TWO -> THREE.
std::string SampleHelp() {
    std::string s = "\\topic CONTENTS`\n";
    for (int i = 2; i < 200; ++i) {
        if (i == 60) s += "\\topic ONE`\n";
        if (i == 100) s += "\\topic TWO`\n";
        if (i == 140) s += "\\topic THREE`\n";
        if (i == 3)
            s += "[First:ONE] [Second:two] [Third:THREE] [Nowhere:NONE]\n";
        else if (i == 60)
            s += "line 60 [next:TWO]\n";
        else if (i == 100)
            s += "line 100 [next:THREE]\n";
        else
            s += "line " + std::to_string(i) + "\n";
    }
    return s;
}

// The application on an 80 by 25 screen: the help window's text is 17 rows high.
class HelpViewerTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        WriteFile(home_.string() + "/Pellux.TPC", SampleHelp());
    }
    void Press(KeyCode key, int times = 1) {
        for (int i = 0; i < times; ++i) screen_.pushKey(key);
        Run();
    }
    THelpScroller& Scroller() { return *app_->helpDesk().window()->scroller; }
    int TopLine() { return Scroller().delta.y; }
    TPoint Absolute() {
        THelpScroller& s = Scroller();
        return {s.cursor.x + s.delta.x + 1, s.cursor.y + s.delta.y};
    }
    // Puts the cursor on an absolute line and 1-based column (the line scrolled to the top).
    void PlaceCursor(int line, int column) {
        THelpScroller& s = Scroller();
        s.ScrollTo(0, line);
        s.SetCursor(column - 1, line - s.delta.y);
    }
    TPoint ScreenPointOf(int line, int column) {
        THelpScroller& s = Scroller();
        return s.MakeGlobal({column - 1 - s.delta.x, line - s.delta.y});
    }

};

TEST_F(HelpViewerTest, F1OpensOneWindowTitledPelluxAndASecondF1BringsItToTheFront) {
    Press(kbF1);
    THelpWindow* help = app_->helpDesk().window();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title, "Pellux");
    EXPECT_EQ(help->GetBounds(), TRect(2, 2, 78, 21));
    EXPECT_EQ(Scroller().size, TPoint(74, 17));
    EXPECT_EQ(screen_.cells(4, 3, 52), "     Left click or Enter on HighLite to see subject.");
    EXPECT_EQ(screen_.cells(6, 3, 6), "line 2");

    auto* other = new TWindow({0, 0, 30, 10}, "Other", 1);
    app_->InsertWindow(other);
    EXPECT_EQ(app_->deskTop->current, other);
    Press(kbF1);
    EXPECT_EQ(app_->helpDesk().window(), help);
    EXPECT_EQ(app_->deskTop->current, help);
    EXPECT_EQ(app_->deskTop->Subviews().back(), help);
    int helpWindows = 0;
    for (TView* v : app_->deskTop->Subviews()) helpWindows += dynamic_cast<THelpWindow*>(v) != nullptr;
    EXPECT_EQ(helpWindows, 1);
}

TEST_F(HelpViewerTest, ClosingTheWindowAndPressingF1AgainRereadsTheFile) {
    Press(kbF1);
    WriteFile(home_.string() + "/Pellux.TPC", "changed text\n");
    Press(kbAltF3);
    EXPECT_EQ(app_->helpDesk().window(), nullptr);
    Press(kbF1);
    ASSERT_NE(app_->helpDesk().window(), nullptr);
    EXPECT_EQ(Scroller().text().LineText(2), "changed text");
}

TEST_F(HelpViewerTest, CursorKeysStopAtTheEdgesOfTheText) {
    Press(kbF1);
    Press(kbRight, 100);
    EXPECT_EQ(Absolute().x, 76);
    Press(kbLeft, 100);
    EXPECT_EQ(Absolute().x, 1);
    Press(kbUp);
    EXPECT_EQ(Absolute().y, 0);
    Press(kbDown, 300);
    // One line below the last text line, which became the top line on the way.
    EXPECT_EQ(Absolute().y, 200);
    EXPECT_EQ(Absolute().y - TopLine(), Scroller().cursor.y);
    EXPECT_GE(Scroller().cursor.y, 0);
    EXPECT_LT(Scroller().cursor.y, 17);
}

TEST_F(HelpViewerTest, MovingBelowTheBottomRowMakesTheCursorLineTheTopLine) {
    Press(kbF1);
    Press(kbDown, 17);
    EXPECT_EQ(Absolute().y, 17);
    EXPECT_EQ(TopLine(), 17);
    EXPECT_EQ(Scroller().cursor.y, 0);
}

TEST_F(HelpViewerTest, PageUpGoesToLineZeroFromNearTheTopAndOneViewHigherElsewhere) {
    Press(kbF1);
    Scroller().ScrollTo(0, 5);
    Press(kbPgUp);
    EXPECT_EQ(TopLine(), 0);
    EXPECT_EQ(Absolute().y, 0);
    PlaceCursor(30, 1);
    Press(kbPgUp);
    EXPECT_EQ(TopLine(), 13);
    Press(kbPgDn);
    EXPECT_EQ(TopLine(), 30);
}

TEST_F(HelpViewerTest, ThreeLinksFollowedAndThreeEscReturnThroughTheSameTopLines) {
    Press(kbF1);
    const int contents = TopLine();
    PlaceCursor(3, 2);  // "First" -> ONE
    const int start = TopLine();
    Press(kbEnter);
    const HelpEntry* one = Scroller().text().FindTopic("ONE");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(TopLine(), one->line);
    EXPECT_EQ(screen_.cells(4, 3, 7), "line 60");
    PlaceCursor(one->line, 10);  // "next" -> TWO
    Press(kbEnter);
    EXPECT_EQ(TopLine(), Scroller().text().FindTopic("TWO")->line);
    PlaceCursor(TopLine(), 11);  // "next" -> THREE
    Press(kbEnter);
    EXPECT_EQ(TopLine(), Scroller().text().FindTopic("THREE")->line);
    EXPECT_EQ(Scroller().history(),
              (std::vector<int>{Scroller().text().FindTopic("TWO")->line, one->line, start}));
    Press(kbEsc);
    EXPECT_EQ(TopLine(), Scroller().text().FindTopic("TWO")->line);
    Press(kbEsc);
    EXPECT_EQ(TopLine(), one->line);
    Press(kbEsc);
    EXPECT_EQ(TopLine(), start);
    Press(kbEsc);  // nothing left to go back to
    EXPECT_EQ(TopLine(), start);
    EXPECT_EQ(contents, 0);
    ASSERT_NE(app_->helpDesk().window(), nullptr);
}

TEST_F(HelpViewerTest, ALinkWithoutItsTopicLeavesTheViewAndGoBackReturnsToIt) {
    Press(kbF1);
    PlaceCursor(3, 21);  // "Nowhere"
    const int top = TopLine();
    Press(kbEnter);
    EXPECT_EQ(TopLine(), top);
    EXPECT_EQ(Scroller().history().size(), 1u);
    Press(kbEsc);
    EXPECT_EQ(TopLine(), top);
}

TEST_F(HelpViewerTest, LeftClickOnALinkFollowsItAndOneColumnAfterItDoesNot) {
    Press(kbF1);
    Press(kbDown);  // the viewer has the focus and a click goes to it
    // "[First:ONE]" shows "First" in columns 1 to 5 of line 3.
    screen_.pushClick(ScreenPointOf(3, 6));
    Run();
    EXPECT_EQ(TopLine(), 0);
    EXPECT_TRUE(Scroller().history().empty());
    screen_.pushClick(ScreenPointOf(3, 5));
    Run();
    EXPECT_EQ(TopLine(), Scroller().text().FindTopic("ONE")->line);
    // The cursor stays on the clicked cell.
    EXPECT_EQ(Scroller().cursor, TPoint(4, 3));
    // A right click goes back; another with an empty history does nothing.
    screen_.push(TEvent::Mouse(evMouseDown, ScreenPointOf(TopLine() + 2, 1), mbRightButton));
    screen_.push(TEvent::Mouse(evMouseUp, ScreenPointOf(TopLine() + 2, 1), 0));
    Run();
    EXPECT_EQ(TopLine(), 0);
    screen_.push(TEvent::Mouse(evMouseDown, ScreenPointOf(2, 1), mbRightButton));
    Run();
    EXPECT_EQ(TopLine(), 0);
}

TEST_F(HelpViewerTest, TheWheelScrollsTheText) {
    Press(kbF1);
    screen_.push(TEvent::Wheel(ScreenPointOf(5, 5), 1));
    screen_.push(TEvent::Wheel(ScreenPointOf(5, 5), 1));
    Run();
    EXPECT_EQ(TopLine(), 6);
    screen_.push(TEvent::Wheel(ScreenPointOf(10, 5), -1));
    screen_.push(TEvent::Wheel(ScreenPointOf(10, 5), -1));
    screen_.push(TEvent::Wheel(ScreenPointOf(10, 5), -1));
    Run();
    EXPECT_EQ(TopLine(), 0);
}

TEST_F(HelpViewerTest, CellsKeepTheirColoursOnTheScreen) {
    Press(kbF1);
    app_->Repaint();
    const TPoint instruction = ScreenPointOf(0, 1), text = ScreenPointOf(2, 1), link = ScreenPointOf(3, 1);
    EXPECT_EQ(screen_.screen().at(instruction.x, instruction.y).attr, kHelpInstruction);
    EXPECT_EQ(screen_.screen().at(text.x, text.y).attr, kHelpNormal);
    EXPECT_EQ(screen_.screen().at(link.x, link.y).attr, kHelpLink);
    EXPECT_EQ(screen_.screen().at(link.x + 5, link.y).attr, kHelpNormal);
    // Past the 76 columns of the text the view shows empty cells.
    Scroller().ScrollTo(10, 0);
    app_->Repaint();
    EXPECT_EQ(Scroller().delta.x, 2);
}

TEST_F(HelpViewerTest, AMissingHelpFileIsReportedAndNoWindowOpens) {
    std::remove((home_.string() + "/Pellux.TPC").c_str());
    program_->messages.setBoxes(nullptr);
    program_->messages.setInteractive(false);
    app_->ShowHelp();
    EXPECT_EQ(app_->helpDesk().window(), nullptr);
    EXPECT_EQ(console_.str(), "Cannot find help file.\n");
}

TEST_F(HelpViewerTest, F1InsideAModalDialogOpensThatDialogsTopicModally) {
    WriteFile(home_.string() + "/Pellux.TPC",
              "\\topic CONTENTS`\nContents\n\\topic DLG-SPACES`\nAbout the Spaces dialog\n"
              "[back to contents:CONTENTS]\n");
    screen_.keepFrames = true;
    auto* dialog = new TDialog({0, 0, 40, 10}, "Spaces");
    // F1, a link in the help, Esc back, Esc out of the help, then Esc out of the dialog.
    screen_.pushKey(kbF1);
    screen_.pushKey(kbDown);
    screen_.pushKey(kbEnter);
    screen_.pushKey(kbEsc);
    screen_.pushKey(kbEsc);
    screen_.pushKey(kbEsc);
    bool sawTopic = false, sawContents = false;
    Command result = app_->ExecuteDialog(dialog);
    // The help window's first text row is row 4 of the screen.
    for (const std::string& frame : screen_.frames) {
        std::istringstream rows(frame);
        std::string row;
        for (int i = 0; i <= 4; ++i) std::getline(rows, row);
        if (row.find("About the Spaces dialog") != std::string::npos) sawTopic = true;
        if (row.find("Contents") != std::string::npos) sawContents = true;
    }
    EXPECT_TRUE(sawTopic);
    EXPECT_TRUE(sawContents);
    EXPECT_EQ(result, cmCancel);
    EXPECT_EQ(app_->helpDesk().window(), nullptr);
    EXPECT_TRUE(screen_.exhausted());
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST_F(HelpViewerTest, TheManualOpensReadOnlyOnceAndThePrintableCopyGoesToTheHomeDirectory) {
    WriteFile(home_.string() + "/Pellux.DOC", "The manual\n\xC9\xCD\xBB\n");
    app_->OpenManual();
    TEditorView* view = app_->CurrentEditor();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->readOnly());
    EXPECT_NE(static_cast<TWindow*>(view->owner)->title.find("(read-only)"), std::string::npos);
    app_->OpenManual();
    int editors = 0;
    for (TView* v : app_->deskTop->Subviews()) editors += dynamic_cast<TEditorWindow*>(v) != nullptr;
    EXPECT_EQ(editors, 1);

    // Yes to the question, OK to the message that says where the copy is.
    screen_.pushKey(kbEnter);
    screen_.pushKey(kbEnter);
    app_->PrintableManual();
    EXPECT_EQ(test_files::ReadFile(home_.string() + "/Pellux.PRN"), "The manual\n+-+\n");
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

// F1 in the General dialog of the Control menu shows the shipped help's topic of that dialog.
TEST_F(HelpViewerTest, F1InTheGeneralDialogShowsItsTopicFromTheShippedHelp) {
    WriteFile(home_.string() + "/Pellux.TPC", test_files::ReadFile(std::string(PELLUX_SOURCE_DIR) + "/data/Pellux.TPC"));
    screen_.keepFrames = true;
    screen_.pushKey(kbF1);
    screen_.pushKey(kbEsc);  // out of the help
    screen_.pushKey(kbEsc);  // out of the dialog
    GeneralOptions(*app_, program_->settings);
    EXPECT_TRUE(AnyFrame("The General dialog"));
    EXPECT_TRUE(AnyFrame("Scratch File Extension              the result file's extension"));
    EXPECT_TRUE(screen_.exhausted());
    EXPECT_EQ(app_->helpDesk().window(), nullptr);
}

}  // namespace
}  // namespace pellux
