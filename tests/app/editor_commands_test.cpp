// The application's file and edit commands on real files: Open in Window and Find Editor by
// file identity, long and case-differing names, reloading, Save, the Edit menu on the Current
// Editor and the save question on Alt-X.
#include "app_fixture.h"

namespace pellux {
namespace {

using test_files::ReadFile;
using test_files::WriteFile;

// Relative names are taken from the home directory.
class EditorCommandsTest : public DesktopAppTest {
protected:
    // The base goes first: it creates home_ and remembers the former directory, which TearDown
    // restores. Changing the directory earlier would use an empty home_.
    void SetUp() override {
        DesktopAppTest::SetUp();
        fs::current_path(home_);
    }
    // The parameter's type is qualified because this method hides the name Command inside the
    // class. The command is posted, and Run then handles it along with whatever follows from it
    // and paints the screen.
    void Command(pellux::Command c) {
        app_->PutEvent(TEvent::CommandEvent(c));
        Run();
    }
    std::size_t WindowCount() { return EditorViews(*app_->deskTop).size(); }
};

// Needs a file system that tells upper from lower case; otherwise the second WriteFile would
// overwrite the first file.
TEST_F(EditorCommandsTest, TwoFilesWhoseNamesDifferOnlyInCaseOpenInTwoWindows) {
    WriteFile((home_ / "PROG.PAS").string(), "upper\n");
    WriteFile((home_ / "prog.pas").string(), "lower\n");
    TEditorView* upper = app_->OpenInWindow("PROG.PAS");
    TEditorView* lower = app_->OpenInWindow("prog.pas");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(upper->document().GetLine(0), "upper");
    EXPECT_EQ(lower->document().GetLine(0), "lower");
    EXPECT_EQ(upper->fileName(), (home_ / "PROG.PAS").string());
    // The name is matched by the file it leads to, so "./prog.pas" finds the window although it
    // was opened under another spelling.
    EXPECT_EQ(app_->FindEditor("./prog.pas"), lower);
    EXPECT_EQ(app_->FindEditor("PROG.PAS"), upper);
    // No file has this mixed spelling, so ignoring case would wrongly find one of the two windows.
    EXPECT_EQ(app_->FindEditor("Prog.pas"), nullptr);
    EXPECT_EQ(app_->OpenInWindow(home_.string() + "/./prog.pas"), lower);
    EXPECT_EQ(WindowCount(), 2u);
}

TEST_F(EditorCommandsTest, ALowerCaseProgPasUnderALongPathKeepsItsWholeName) {
    fs::path deep = home_;
    // Each part has 30 characters and a separator, so four of them add 124 to the path and take it
    // past the 80 columns of the screen.
    for (int i = 0; i < 4; ++i) deep /= "a_rather_long_directory_name_" + std::to_string(i);
    fs::create_directories(deep);
    const std::string full = (deep / "prog.pas").string();
    ASSERT_GT(full.size(), 80u);
    WriteFile(full, "begin\nend.\n");
    TEditorView* v = app_->OpenInWindow(fs::relative(deep / "prog.pas", home_).string());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->fileName(), full);
    EXPECT_EQ(app_->CurrentFileName(), full);
    EXPECT_EQ(static_cast<TWindow*>(v->owner)->title, full);
    screen_.pushText("x");
    Run();
    Command(cmSaveFile);
    EXPECT_EQ(ReadFile(full), "xbegin\nend.\n");
    EXPECT_FALSE(v->indicator()->modified);  // the indicator follows the save
    // The directory holds one entry after the save: no backup or temporary file stays beside the
    // source.
    EXPECT_EQ(std::distance(fs::directory_iterator(deep), fs::directory_iterator()), 1);
}

TEST_F(EditorCommandsTest, FindEditorKnowsAFileByAnyOfItsNames) {
    WriteFile((home_ / "prog.pas").string(), "begin end.\n");
    fs::create_symlink(home_ / "prog.pas", home_ / "link.pas");
    // A hard link is an equal name for the same file and cannot be resolved to the other path, so
    // comparing resolved paths would not find it.
    fs::create_hard_link(home_ / "prog.pas", home_ / "hard.pas");
    TEditorView* v = app_->OpenInWindow("prog.pas");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(app_->FindEditor("link.pas"), v);
    EXPECT_EQ(app_->FindEditor("hard.pas"), v);
    EXPECT_EQ(app_->OpenInWindow("link.pas"), v);
    EXPECT_EQ(WindowCount(), 1u);
}

TEST_F(EditorCommandsTest, OpenDocumentWindowShowsADocumentLoadedElsewhere) {
    WriteFile((home_ / "unit.pas").string(), "unit u;\ninterface\nimplementation\nend.\n");
    auto document = std::make_unique<SourceDocument>(program_->messages, 50, 50);
    // LoadDocument returns 0 on success. The document is then moved into the window, so the test
    // reaches it only through the view.
    ASSERT_EQ(document->LoadDocument(program_->files, (home_ / "unit.pas").string()), 0);
    TEditorView* v = app_->OpenDocumentWindow("unit.pas", std::move(document));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(app_->CurrentEditor(), v);
    EXPECT_EQ(app_->FindEditor("unit.pas"), v);
    // "implementation" is the longest line with 14 characters, which gives 15, and the document
    // has 4 lines.
    EXPECT_EQ(v->limit, (TPoint{15, 4}));  // Update Limits was applied: Widest Line + 1
    v->MoveCursor(0, 3);
    app_->Repaint();
    // Row 0 is the menu bar and row 1 the frame, so the second line of text is on row 3, starting
    // after the frame's left column.
    EXPECT_EQ(screen_.cells(3, 1, 9), "interface");
    EXPECT_EQ(app_->OpenDocumentWindow("none.pas", nullptr), nullptr);
}

TEST_F(EditorCommandsTest, OpeningAModifiedFileAgainAsksBeforeReloading) {
    WriteFile((home_ / "prog.pas").string(), "disk\nwider line\n");
    TEditorView* v = app_->OpenInWindow("prog.pas");
    screen_.pushText("typed ");
    Run();
    // The question is asked inside OpenInWindow, so its answer has to be queued before the call.
    screen_.pushKey(kbEsc);  // No: the edits stay
    EXPECT_EQ(app_->OpenInWindow("prog.pas"), v);
    EXPECT_TRUE(Shown(v->fileName() + " changed. Discard the changes and reload?"));
    EXPECT_EQ(v->document().GetLine(0), "typed disk");
    screen_.pushText("y");  // Yes: read again from the disk
    EXPECT_EQ(app_->OpenInWindow("prog.pas"), v);
    EXPECT_EQ(v->document().GetLine(0), "disk");
    EXPECT_FALSE(v->document().modified());
    // An unmodified window is reloaded without a question.
    WriteFile((home_ / "prog.pas").string(), "newer\n");
    // Forgets the earlier questions, so the list shows whether this reload asked one.
    boxes_->shown.clear();
    EXPECT_EQ(app_->OpenInWindow("prog.pas"), v);
    EXPECT_TRUE(boxes_->shown.empty());
    EXPECT_EQ(v->document().GetLine(0), "newer");
}

TEST_F(EditorCommandsTest, EditCommandsWorkOnTheCurrentEditorAndShareOneClipboard) {
    Command(cmPaste);  // no window: nothing happens
    WriteFile((home_ / "a.pas").string(), "alpha beta\n");
    WriteFile((home_ / "b.pas").string(), "gamma\n");
    TEditorView* a = app_->OpenInWindow("a.pas");
    // The end of a block is included: columns 6 to 9 are the four letters of "beta".
    a->document().setBlock({6, 0}, {9, 0});
    Command(cmCopy);
    TEditorView* b = app_->OpenInWindow("b.pas");
    EXPECT_EQ(app_->CurrentEditor(), b);
    Command(cmPaste);
    EXPECT_EQ(b->document().GetLine(0), "betagamma");
    // No block is set in this window by the test, so Cut works because Paste leaves the inserted
    // text marked.
    Command(cmCut);
    EXPECT_EQ(b->document().GetLine(0), "gamma");
    // Selecting the window makes its editor current again, and the edit commands then go to a
    // instead of b.
    a->owner->Select();
    screen_.pushKey(kbHome);
    Run();
    EXPECT_EQ(app_->CurrentEditor(), a);
    // Columns 0 to 5 cover "alpha" and the blank after it, which leaves "beta".
    a->document().setBlock({0, 0}, {5, 0});
    Command(cmClear);
    EXPECT_EQ(a->document().GetLine(0), "beta");
}

TEST_F(EditorCommandsTest, AltXAsksAboutAModifiedWindowAndCancelKeepsTheProgramRunning) {
    WriteFile((home_ / "prog.pas").string(), "begin\n");
    TEditorView* v = app_->OpenInWindow("prog.pas");
    screen_.pushText("x");
    screen_.pushKey(kbAltX);
    screen_.pushKey(kbEsc);  // Cancel
    app_->Run();
    EXPECT_TRUE(Shown(v->fileName() + " changed. Save?"));
    // Cancel neither writes the file nor drops the edit, so the second Alt-X below has the same
    // question to ask.
    EXPECT_EQ(ReadFile((home_ / "prog.pas").string()), "begin\n");
    EXPECT_EQ(app_->CurrentEditor(), v);
    EXPECT_TRUE(v->document().modified());

    screen_.pushKey(kbAltX);
    screen_.pushText("y");  // Yes: saved, then the program ends
    // Execute returns the command that ended the program; the save has been done by then.
    EXPECT_EQ(app_->Execute(), cmQuit);
    EXPECT_EQ(ReadFile((home_ / "prog.pas").string()), "xbegin\n");
}

}  // namespace
}  // namespace pellux
