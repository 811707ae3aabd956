// Reformat Source, Align with other and Replace Original on the application with its editor
// windows on the in-memory screen, real files in a temporary folder and the program's engine;
// every message and question is recorded and answered from a script.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/application.h"
#include "app/program.h"
#include "app/reformat.h"
#include "engine/line_builder.h"
#include "engine/same_tokens.h"
#include "app/app_fixture.h"
#include "support/test_files.h"

namespace pellux {
namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// Every box the commands show, answered from a script (OK when the script has no answer left
// for a box with an OK button; a question without an answer fails the test).
struct ScriptedBoxes : MessageBoxes {
    // The text and options are recorded before an answer is taken, so even a question the script
    // did not expect can be seen in shown. Every box uses up one answer, plain OK notices
    // included, so a script that goes on past a notice must hold a cmOK for it: {cmYes, cmOK,
    // cmYes} answers a question, a notice and a question.
    Command messageBox(std::string_view text, MessageOptions options) override {
        shown.emplace_back(text);
        shownOptions.push_back(options);
        if (!answers.empty()) {
            Command answer = answers.front();
            answers.pop_front();
            return answer;
        }
        if ((options & mfOKButton) != 0) return cmOK;
        ADD_FAILURE() << "unanswered question: " << text;
        // ADD_FAILURE marks the test as failed but does not stop it, so the command still needs an
        // answer; Cancel makes it give up rather than go on.
        return cmCancel;
    }
    // An input box takes nothing from the script and leaves no record.
    Command inputBox(std::string_view, std::string_view, std::string&, int) override { return cmCancel; }
    std::vector<std::string> shown;
    // Filled in step with shown, but the tests clear shown alone. After such a clear the indexes
    // of the two no longer match, so look at the last entry with back().
    std::vector<MessageOptions> shownOptions;
    std::deque<Command> answers;
};

// A program whose main block joins lines: "x :=" and "1;" stand on lines 4 and 5 (0-based)
// and make one output line.
const char* const kProgram =
    "program Demo;\n"
    "var x: integer;\n"
    "begin\n"
    "  x := 2; if x > 1 then\n"
    "  x :=\n"
    "  1;\n"
    "  writeln(x)\n"
    "end.\n";

// The application's fixture with its boxes answered from a script and the "WAIT" window shown.
class ReformatWorkflowTest : public DesktopAppTest {
public:
    // The base goes first because it provides app_ and program_. RestartAndReformatProg calls this
    // again in the middle of a test, so whatever hangs on the application has to be connected here
    // and not in a constructor.
    void SetUp() override {
        DesktopAppTest::SetUp();
        program_->messages.setBoxes(&script_);
        progress_ = std::make_unique<DesktopProgressWindow>(*app_);
        program_->progress.setWindow(progress_.get());
    }
    // The program's pointer to the progress window is cleared before the window is freed, and the
    // window is freed while the application it was built on still exists.
    void TearDown() override {
        program_->progress.setWindow(nullptr);
        progress_.reset();
        // Windows close without questions at the end of a test.
        for (TEditorView* view : EditorViews(*app_->deskTop)) view->document().setModified(false);
        DesktopAppTest::TearDown();
    }
    // The commands show full paths in their messages, so expected texts are built with this as
    // well as file names. The value depends on home_, which changes when the fixture is restarted.
    std::string Path(const std::string& name) const { return (home_ / name).string(); }
    // Writes the file and opens it in a window, which becomes the Current Editor.
    TEditorView* Open(const std::string& name, const std::string& text = kProgram) {
        // The file is written first, so a window that already shows this name gets the new text
        // from disk. Tests use this to turn an open file into a read-only one.
        WriteFile(Path(name), text);
        return app_->OpenInWindow(Path(name));
    }
    // Gives nullptr when no window shows the file, which is how tests check that a window was
    // closed. A reload keeps the window but replaces its document, so fetch document() again after
    // a command that may reload.
    TEditorView* Editor(const std::string& name) { return app_->FindEditor(Path(name)); }
    // The commands work on the Current Editor, so a test calls this before a command whenever an
    // earlier step may have moved the focus. A failed ASSERT leaves this helper alone, not the
    // calling test.
    void MakeCurrent(TEditorView* view) {
        ASSERT_NE(view, nullptr);
        view->owner->Select();
        view->NoteFocus();
        ASSERT_EQ(app_->CurrentEditor(), view);
    }
    void MakeCurrent(const std::string& name) { MakeCurrent(Editor(name)); }
    // The engine's text for `text`, run apart from the commands.
    std::string EngineOutput(const std::string& text) {
        // The document and sink are local, but the engine is the program's own, so this must not
        // be called while a command's run is in progress. The order is fixed: StartRun ties the
        // engine to the document and sink, RunAll fills the sink, and FinishRun ends the run
        // before the text is taken.
        SourceDocument doc(program_->messages);
        doc.LoadText("x.pas", text, nullptr);
        StringSink sink;
        program_->engine.StartRun(doc, sink);
        program_->engine.RunAll();
        program_->engine.FinishRun();
        return sink.text;
    }
    // Replaces whatever the script still holds, so answers left from an earlier step cannot leak
    // into the next command.
    void Answer(std::initializer_list<Command> answers) { script_.answers.assign(answers); }
    // Reformats PROG.PAS into PROG.WRK, both windows open, PROG.PAS current.
    void ReformatProg() {
        Open("PROG.PAS");
        app_->ReformatSource();
        ASSERT_NE(Editor("PROG.WRK"), nullptr);
        // A reformat leaves the result's window current, while Replace Original expects the
        // source, hence the switch back. The boxes seen so far are then dropped so that a test
        // compares those of its own command.
        MakeCurrent("PROG.PAS");
        script_.shown.clear();
    }
    // A fresh fixture (a new home and application) and ReformatProg in it: the result's bytes.
    std::string RestartAndReformatProg() {
        // The test framework runs SetUp and TearDown once per test, so tests that loop over cases
        // call them by hand to start each case with untouched files and windows. The framework's
        // own TearDown later closes the last fixture. script_ is not rebuilt: ReformatProg clears
        // its texts, and the caller sets the answers.
        TearDown();
        SetUp();
        ReformatProg();
        return ReadFile(Path("PROG.WRK"));
    }
    int Windows() { return static_cast<int>(EditorViews(*app_->deskTop).size()); }
    // Closed windows are deleted when the next event is read, as in the event loop.
    void Settle() {
        TEvent event;
        // An empty event is queued so that the read has one to take, and it carries no key or
        // command that could change the test's state.
        app_->PutEvent(TEvent{});
        app_->GetEvent(event);
    }
    void CloseAll() {
        // The owner is destroyed, that is the whole window, not just the editor view inside it.
        // Settle then lets the deletion happen before the caller looks at the desktop.
        for (TEditorView* view : EditorViews(*app_->deskTop)) TView::Destroy(view->owner);
        Settle();
    }

    // The program keeps a pointer to this object, so it is a member that outlives each application
    // the test starts.
    ScriptedBoxes script_;
    std::unique_ptr<DesktopProgressWindow> progress_;
};

using Texts = std::vector<std::string>;

TEST(MapLineTest, FirstPairAtOrBeyondTheLineEitherWay) {
    const LineMap map = {{0, 0}, {1, 1}, {3, 2}, {5, 6}};
    struct Case {
        int line;
        bool fromOriginal;
        int expected;
    };
    const Case cases[] = {{0, true, 0}, {2, true, 2}, {3, true, 2}, {4, true, 6}, {6, true, -1},
                          {0, false, 0}, {2, false, 3}, {3, false, 5}, {7, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + (c.fromOriginal ? " from original" : " from result"));
        EXPECT_EQ(MapLine(&map, c.line, c.fromOriginal), c.expected);
    }
    // No map and a map without pairs give the same -1, so callers need one check for both.
    const LineMap empty;
    EXPECT_EQ(MapLine(nullptr, 0, true), -1);
    EXPECT_EQ(MapLine(&empty, 0, false), -1);
}

TEST_F(ReformatWorkflowTest, ReformatPutsTheEngineTextBesideTheSource) {
    Open("PROG.PAS");
    // The wait window is gone again when the command returns, so frames must be kept from before
    // the run for the search further down to find it.
    screen_.keepFrames = true;
    app_->ReformatSource();
    EXPECT_EQ(script_.shown, Texts{});
    const std::string output = EngineOutput(kProgram);
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), output);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);  // the source is only read
    TEditorView* result = Editor("PROG.WRK");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->document().lines(), SplitTextLines(output));
    EXPECT_EQ(app_->CurrentEditor(), result);
    // Tiled: the two windows share the desktop's height, side by side.
    const TRect a = result->owner->GetBounds(), b = Editor("PROG.PAS")->owner->GetBounds();
    EXPECT_EQ(a.a.y, b.a.y);
    EXPECT_EQ(a.b.y, b.b.y);
    // Either window may be on the left, so both orders are accepted. Together with the widths
    // adding up to the desktop's, a shared edge rules out a gap or an overlap.
    EXPECT_TRUE(a.b.x == b.a.x || b.b.x == a.a.x) << a.a.x << ".." << a.b.x << " and " << b.a.x << ".." << b.b.x;
    EXPECT_EQ(a.width() + b.width(), app_->deskTop->size.x);
    // The run showed its "WAIT" window.
    bool waited = false;
    // Both texts must stand in the same frame; finding them in two different frames would not show
    // that they belong to one window.
    for (const std::string& frame : screen_.frames)
        if (frame.find("WAIT") != std::string::npos && frame.find("Processing...") != std::string::npos) waited = true;
    EXPECT_TRUE(waited);
    // The window is taken down at the end of the run, not left for the next one.
    EXPECT_EQ(progress_->window(), nullptr);
}

// Each case expects exactly one box from the command, no scratch file and an unchanged source, so
// the refusal has to come before anything is written.
TEST_F(ReformatWorkflowTest, ReformatRefusals) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::vector<Command> answers;
        std::string shown;
    };
    // The read-only text is built with an explicit length because it contains a NUL: without the
    // length the string would end there, after "begin" and "x", and the file would be an ordinary
    // one.
    const Case cases[] = {
        {"protected", "P.PAS", "  {+E}  \nbegin end.\n", {}, "File is protected, no changes."},
        {"scratch extension, any case", "P.wrk", kProgram, {}, "Cannot process a .wrk file."},
        {"read-only", "P.PAS", std::string("begin\nx\0y;\nend.\n", 15), {cmOK},
         Path("P.PAS") + " is read-only (line 2 holds a NUL character), not reformatted."},
        {"not Pascal, No", "P.INC", kProgram, {cmNo}, "Not a .PAS file.  Continue?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script_.shown.clear();
        script_.answers.assign(c.answers.begin(), c.answers.end());
        // P.PAS comes up twice with different texts, so the second opening must load the new text
        // into the window left by the first case.
        ASSERT_NE(Open(c.file, c.text), nullptr);
        // Opening can show a box of its own, as it does for a file that becomes read-only, so the
        // record is emptied again right before the command.
        script_.shown.clear();
        app_->ReformatSource();
        EXPECT_EQ(script_.shown, Texts{c.shown});
        // The scratch name is the source's stem with an upper-case .WRK. For P.wrk that is P.WRK,
        // a different name where case counts, so the check holds for that case too.
        EXPECT_FALSE(fs::exists(home_ / (fs::path(c.file).stem().string() + ".WRK")));
        EXPECT_EQ(ReadFile(Path(c.file)), c.text);
    }
    // With no window open.
    CloseAll();
    script_.shown.clear();
    ASSERT_EQ(app_->CurrentEditor(), nullptr);
    app_->ReformatSource();
    EXPECT_EQ(script_.shown, Texts{"No file selected."});
}

TEST_F(ReformatWorkflowTest, PascalExtensionsInAnyCaseAskNothingAndOthersAskFirst) {
    // The script is empty here, so a question about the extension would fail the test by itself.
    // The scratch extension is upper case whatever the case of the source's.
    for (const char* name : {"a.pas", "b.Pp", "c.PAS"}) {
        SCOPED_TRACE(name);
        script_.shown.clear();
        Open(name);
        app_->ReformatSource();
        EXPECT_EQ(script_.shown, Texts{});
        EXPECT_TRUE(fs::exists(home_ / (fs::path(name).stem().string() + ".WRK")));
    }
    script_.shown.clear();
    Answer({cmYes});
    Open("X.INC");
    app_->ReformatSource();
    EXPECT_EQ(script_.shown, Texts{"Not a .PAS file.  Continue?"});
    EXPECT_EQ(ReadFile(Path("X.WRK")), EngineOutput(kProgram));
}

TEST_F(ReformatWorkflowTest, PendingEditOfTheCursorLineIsReformatted) {
    TEditorView* view = Open("PROG.PAS");
    view->MoveCursor(11, 6);  // after "  writeln(x"
    // The characters go in as key events, not through PutLine, so they stay in the edit buffer of
    // the cursor line. The reformat therefore has to take that buffer in before it reads the
    // document.
    for (char c : std::string(" + 40")) {
        TEvent key = TEvent::Char(c);
        view->HandleEvent(key);
    }
    // The closing parenthesis moved right, so the keys inserted text and did not overwrite it.
    EXPECT_EQ(view->document().editBuffer(), "  writeln(x + 40)");
    app_->ReformatSource();
    EXPECT_NE(ReadFile(Path("PROG.WRK")).find("writeln(x + 40)"), std::string::npos) << ReadFile(Path("PROG.WRK"));
}

TEST_F(ReformatWorkflowTest, AbortedReformatLeavesTheOldResultAndReplaceRefuses) {
    ReformatProg();
    const std::string firstResult = ReadFile(Path("PROG.WRK"));
    const SourceDocument* resultDocument = &Editor("PROG.WRK")->document();
    TEditorView* source = Editor("PROG.PAS");
    // A copy, because a pointer to the source's map would show a changed map on both sides of the
    // later comparison.
    const LineMap firstMap = *source->document().lineMap();
    source->document().PutLine(6, "  writeln(x) !");
    app_->ReformatSource();
    EXPECT_EQ(script_.shown, Texts{Path("PROG.PAS") +
                                  ":Abort at line 7. Unknown_Token -- before character position 15"});
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), firstResult);
    EXPECT_EQ(&Editor("PROG.WRK")->document(), resultDocument);  // not reloaded
    EXPECT_EQ(*source->document().lineMap(), firstMap);          // Align still fits the windows

    script_.shown.clear();
    MakeCurrent(source);
    // PROG.WRK is still complete, but it belongs to an older text of the source. The aborted run
    // withdraws the permission to replace, and the refusal comes before a backup is made.
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("PROG.PAS") + " -- no finished reformat to replace it with"});
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
    EXPECT_FALSE(fs::exists(Path("PROG.~AS")));
}

TEST_F(ReformatWorkflowTest, SecondReformatReloadsTheResultAskingWhenItWasEdited) {
    ReformatProg();
    TEditorView* source = Editor("PROG.PAS");
    // Unedited result: reloaded without a question, in the same window.
    source->document().PutLine(6, "  writeln(x, 1)");
    // The addresses of the old and new documents are compared: a different one shows that the
    // result was loaded afresh and not left as it was. The source's edit was not saved, so the
    // reformat works from the window's text and not from the file.
    const SourceDocument* before = &Editor("PROG.WRK")->document();
    app_->ReformatSource();
    EXPECT_EQ(script_.shown, Texts{});
    EXPECT_NE(&Editor("PROG.WRK")->document(), before);
    EXPECT_EQ(Editor("PROG.WRK")->document().lines(), SplitTextLines(ReadFile(Path("PROG.WRK"))));
    EXPECT_EQ(Windows(), 2);

    // Edited result: No keeps the window, its edits and the old scratch file.
    TEditorView* result = Editor("PROG.WRK");
    result->document().PutLine(3, "{ edited }");
    // The modified mark is what makes the command ask before it throws the window's text away.
    result->document().MarkModified();
    MakeCurrent(source);
    source->document().PutLine(6, "  writeln(x, 2)");
    // Kept to show that the question comes before the scratch file is replaced: after No the file
    // must still hold the previous run's text.
    const std::string file = ReadFile(Path("PROG.WRK"));
    Answer({cmNo});
    app_->ReformatSource();
    const std::string question = Path("PROG.WRK") + " changed. Discard the changes and reload?";
    EXPECT_EQ(script_.shown, Texts{question});
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), file);
    EXPECT_EQ(Editor("PROG.WRK")->document().lines()[3], "{ edited }");
    EXPECT_TRUE(Editor("PROG.WRK")->document().modified());

    // Yes reloads it from the new text, asked once.
    script_.shown.clear();
    Answer({cmYes});
    // The source is not made current again, because No leaves it so. Had the result become
    // current, the command would refuse it as a .wrk file.
    app_->ReformatSource();
    EXPECT_EQ(script_.shown, Texts{question});
    EXPECT_NE(ReadFile(Path("PROG.WRK")).find("writeln(x, 2)"), std::string::npos);
    EXPECT_EQ(Editor("PROG.WRK")->document().lines(), SplitTextLines(ReadFile(Path("PROG.WRK"))));
    EXPECT_FALSE(Editor("PROG.WRK")->document().modified());
}

TEST_F(ReformatWorkflowTest, AlignBothWaysThroughTheLineMap) {
    // A source long enough to scroll in a tiled window: the sample program three times over.
    std::string text = "program Demo;\nvar x: integer;\nbegin\n";
    // Twelve rounds of four lines, plus three before and one after, give 52 source lines, so top
    // lines from 0 to 39 can be tried.
    for (int i = 0; i < 12; ++i) text += "  x := 2; if x > 1 then\n  x :=\n  1;\n  writeln(x);\n";
    text += "end.\n";
    Open("PROG.PAS", text);
    app_->ReformatSource();
    TEditorView* source = Editor("PROG.PAS");
    TEditorView* result = Editor("PROG.WRK");
    const LineMap map = *source->document().lineMap();
    for (int line = 0; line < 40; line += 3) {
        SCOPED_TRACE("source top line " + std::to_string(line));
        source->ScrollTo(0, line);
        MakeCurrent(result);
        app_->AlignWithOther();
        // The current window is the one that moves, to match the other. The source's top line is
        // read back instead of using line, since scrolling may stop short of it. A -1 from the map
        // becomes the first line, and a line beyond the last scroll position becomes that
        // position.
        EXPECT_EQ(result->delta.y,
                  std::clamp(MapLine(&map, source->delta.y, true), 0, result->vScrollBar->maxVal));
        EXPECT_EQ(result->delta.x, 0);
    }
    // Source line 5 ("1;") has no output line of its own: it gets the first output line
    // recorded at or after it.
    bool pairOnLine5 = false;
    for (const LineMapPair& pair : map) pairOnLine5 = pairOnLine5 || pair.sourceLine == 5;
    ASSERT_FALSE(pairOnLine5);
    source->ScrollTo(0, 5);
    app_->AlignWithOther();
    const int joined = MapLine(&map, 5, true);
    EXPECT_EQ(result->delta.y, joined);
    EXPECT_EQ(joined, MapLine(&map, 6, true));
    // And back: the result's top line gives the source line.
    MakeCurrent(source);
    // Now the source is current and the result leads, so the map is searched by result line.
    result->ScrollTo(0, 20);
    app_->AlignWithOther();
    EXPECT_EQ(source->delta.y, MapLine(&map, 20, false));
    EXPECT_EQ(script_.shown, Texts{});
}

TEST_F(ReformatWorkflowTest, AlignNeedsBothWindowsAndFindsThemWhateverTheCase) {
    Open("lower.pas");
    // The source alone is open here, and one window is not enough to align.
    app_->AlignWithOther();
    EXPECT_EQ(script_.shown, Texts{"Need both original and reformatted windows open."});
    script_.shown.clear();
    app_->ReformatSource();  // lower.pas -> lower.WRK, the result current
    ASSERT_NE(Editor("lower.WRK"), nullptr);
    app_->AlignWithOther();
    EXPECT_EQ(script_.shown, Texts{});
    // A window that was never reformatted has no Line Map: the first line.
    Open("other.WRK", "begin\n" + std::string(60, '\n') + "end.\n");
    Open("other.pas", "begin\n" + std::string(60, '\n') + "end.\n");
    MakeCurrent("other.WRK");
    // Both windows are scrolled away from the top first. Otherwise a top line of 0 could mean that
    // the command did nothing, or that it copied the other window's position.
    Editor("other.WRK")->ScrollTo(0, 30);
    Editor("other.pas")->ScrollTo(0, 20);
    app_->AlignWithOther();
    EXPECT_EQ(script_.shown, Texts{});
    EXPECT_EQ(Editor("other.WRK")->delta.y, 0);
}

TEST_F(ReformatWorkflowTest, ReplaceWithEveryYes) {
    ReformatProg();
    const std::string result = ReadFile(Path("PROG.WRK"));
    // The three answers go to the copy question, the notice about the backup, and the delete
    // question.
    Answer({cmYes, cmOK, cmYes});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, (Texts{"Copy \r" + Path("PROG.WRK") + " to " + Path("PROG.PAS") + " ?",
                                   "Original saved to " + Path("PROG.~AS"),
                                   "Delete " + Path("PROG.WRK") + "?"}));
    EXPECT_EQ(ReadFile(Path("PROG.~AS")), kProgram);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
    EXPECT_FALSE(fs::exists(Path("PROG.WRK")));
    EXPECT_EQ(Editor("PROG.WRK"), nullptr);
    // The original's window was reloaded: it shows the new text and has no Line Map.
    TEditorView* source = Editor("PROG.PAS");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->document().lines(), SplitTextLines(result));
    EXPECT_EQ(source->document().lineMap(), nullptr);
    script_.shown.clear();
    MakeCurrent(source);
    // The .WRK window was closed with its file, so a second Replace stops at the missing window
    // and asks nothing.
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{"Replacement file must be in open window."});
}

TEST_F(ReformatWorkflowTest, ReplaceAnsweredNoOrCancelAtEachQuestion) {
    // Each step's No, or Esc (which closes a Yes/No box with Cancel), or the backup question's
    // Cancel leaves both files and both windows as they were.
    struct Case {
        const char* name;
        std::function<void(ReformatWorkflowTest&)> prepare;
        std::vector<Command> answers;
        // The expected texts are functions, not strings, because they contain paths under home_
        // and every case runs in a new home; they are evaluated after the restart.
        std::function<Texts(ReformatWorkflowTest&)> shown;
    };
    auto copyQuestion = [](ReformatWorkflowTest& t) {
        return "Copy \r" + t.Path("PROG.WRK") + " to " + t.Path("PROG.PAS") + " ?";
    };
    auto oldBackup = [](ReformatWorkflowTest& t) { WriteFile(t.Path("PROG.~AS"), "old backup\n"); };
    const Case cases[] = {
        {"copy question", [](ReformatWorkflowTest&) {}, {cmNo},
         [&](ReformatWorkflowTest& t) { return Texts{copyQuestion(t)}; }},
        {"replacement modified",
         [](ReformatWorkflowTest& t) { t.Editor("PROG.WRK")->document().MarkModified(); }, {cmNo},
         [](ReformatWorkflowTest&) {
             return Texts{"Replacement modified but not saved.  Continue with saved version?"};
         }},
        {"original modified",
         [](ReformatWorkflowTest& t) { t.Editor("PROG.PAS")->document().MarkModified(); }, {cmNo},
         [](ReformatWorkflowTest& t) {
             return Texts{t.Path("PROG.PAS") + " changed. Replace it and lose the changes?"};
         }},
        {"existing backup, Cancel", oldBackup, {cmYes, cmCancel},
         [&](ReformatWorkflowTest& t) { return Texts{copyQuestion(t), "Replace " + t.Path("PROG.~AS") + "?"}; }},
    };
    for (const Case& c : cases) {
        for (Command stop : {cmNo, cmCancel}) {
            // No at the backup question means keeping the old backup and going on, so it does not
            // stop the command and has a test of its own. The other three questions are tried with
            // both No and Cancel, which makes seven rounds.
            if (c.answers.back() == cmCancel && stop == cmNo) continue;  // Yes/No/Cancel: Cancel only
            SCOPED_TRACE(std::string(c.name) + (stop == cmNo ? ", No" : ", Cancel"));
            const std::string result = RestartAndReformatProg();
            // Runs after the restart, which would otherwise wipe out the modified marks and the
            // old backup it sets up.
            c.prepare(*this);
            const bool hadBackup = fs::exists(Path("PROG.~AS"));
            const std::string backup = hadBackup ? ReadFile(Path("PROG.~AS")) : "";
            const SourceDocument* sourceDocument = &Editor("PROG.PAS")->document();
            script_.answers.assign(c.answers.begin(), c.answers.end());
            // The last answer of a case is the one given to the question under test; the ones
            // before it just lead there.
            script_.answers.back() = stop;
            app_->ReplaceOriginal();
            EXPECT_EQ(script_.shown, c.shown(*this));
            EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
            EXPECT_EQ(ReadFile(Path("PROG.WRK")), result);
            EXPECT_EQ(fs::exists(Path("PROG.~AS")), hadBackup);
            if (hadBackup) {
                EXPECT_EQ(ReadFile(Path("PROG.~AS")), backup);
            }
            EXPECT_EQ(Windows(), 2);
            // The same document address shows that the original's window was not even reloaded.
            EXPECT_EQ(&Editor("PROG.PAS")->document(), sourceDocument);
        }
    }
}

TEST_F(ReformatWorkflowTest, ReplaceYesToTheQuestionsOfModifiedWindowsUsesTheSavedFiles) {
    ReformatProg();
    const std::string result = ReadFile(Path("PROG.WRK"));
    Editor("PROG.WRK")->document().PutLine(3, "{ not saved }");
    Editor("PROG.WRK")->document().MarkModified();
    Editor("PROG.PAS")->document().MarkModified();
    // In order: the modified replacement, the modified original, the copy question, the backup
    // notice, and No to deleting the result.
    Answer({cmYes, cmYes, cmYes, cmOK, cmNo});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown,
              (Texts{"Replacement modified but not saved.  Continue with saved version?",
                     Path("PROG.PAS") + " changed. Replace it and lose the changes?",
                     "Copy \r" + Path("PROG.WRK") + " to " + Path("PROG.PAS") + " ?",
                     "Original saved to " + Path("PROG.~AS"), "Delete " + Path("PROG.WRK") + "?"}));
    // result was read before the window was edited, so the text copied came from the file and not
    // from the window.
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
    EXPECT_EQ(ReadFile(Path("PROG.~AS")), kProgram);
    // No to the delete question: the result stays on disk and in its window, with its edit.
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), result);
    ASSERT_NE(Editor("PROG.WRK"), nullptr);
    EXPECT_EQ(Editor("PROG.WRK")->document().lines()[3], "{ not saved }");
}

TEST_F(ReformatWorkflowTest, DeleteQuestionNoOrEscKeepsTheResult) {
    for (Command answer : {cmNo, cmCancel}) {
        SCOPED_TRACE(answer == cmNo ? "No" : "Esc");
        const std::string result = RestartAndReformatProg();
        // By the time of the delete question the copy is already done, so No or Esc there keeps
        // the scratch file but does not undo the replacement.
        Answer({cmYes, cmOK, answer});
        app_->ReplaceOriginal();
        EXPECT_EQ(script_.shown.back(), "Delete " + Path("PROG.WRK") + "?");
        EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
        EXPECT_EQ(ReadFile(Path("PROG.WRK")), result);
        EXPECT_NE(Editor("PROG.WRK"), nullptr);
    }
}

TEST_F(ReformatWorkflowTest, ExistingBackupYesReplacesItNoKeepsIt) {
    for (Command answer : {cmYes, cmNo}) {
        SCOPED_TRACE(answer == cmYes ? "Yes" : "No");
        const std::string result = RestartAndReformatProg();
        WriteFile(Path("PROG.~AS"), "old backup\n");
        // The scripts differ in length because keeping the old backup skips the notice that the
        // original was saved. With a cmOK left in the second script, the delete question would
        // take it as its answer.
        if (answer == cmYes)
            Answer({cmYes, cmYes, cmOK, cmNo});
        else
            Answer({cmYes, cmNo, cmNo});
        app_->ReplaceOriginal();
        Texts expected = {"Copy \r" + Path("PROG.WRK") + " to " + Path("PROG.PAS") + " ?",
                          "Replace " + Path("PROG.~AS") + "?"};
        if (answer == cmYes) expected.push_back("Original saved to " + Path("PROG.~AS"));
        expected.push_back("Delete " + Path("PROG.WRK") + "?");
        EXPECT_EQ(script_.shown, expected);
        EXPECT_EQ(ReadFile(Path("PROG.~AS")), answer == cmYes ? kProgram : "old backup\n");
        EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
    }
}

TEST_F(ReformatWorkflowTest, ReplaceRefusals) {
    ReformatProg();
    MakeCurrent("PROG.WRK");
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{"Cannot replace .WRK file."});

    // A read-only original, then a read-only replacement.
    const std::string nul("begin\nx\0y;\nend.\n", 15);
    script_.shown.clear();
    // The refusals use further file names, so the PROG pair stays as it was reformatted for the
    // later step that closes its result window.
    Open("RO.PAS", nul);
    script_.shown.clear();
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("RO.PAS") + " is read-only (line 2 holds a NUL character), not replaced."});
    EXPECT_EQ(ReadFile(Path("RO.PAS")), nul);

    ASSERT_NE(Open("T.PAS"), nullptr);
    app_->ReformatSource();
    Open("T.WRK", nul);  // the scratch file is reloaded: now it cannot be held whole
    MakeCurrent("T.PAS");
    script_.shown.clear();
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("T.WRK") + " is read-only (line 2 holds a NUL character), not used."});
    EXPECT_EQ(ReadFile(Path("T.PAS")), kProgram);

    script_.shown.clear();
    // Clears the modified mark so that closing the window cannot raise a question. The command
    // must then miss the window although PROG.WRK is still on disk.
    Editor("PROG.WRK")->document().setModified(false);
    TView::Destroy(Editor("PROG.WRK")->owner);
    MakeCurrent("PROG.PAS");
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{"Replacement file must be in open window."});
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);

    script_.shown.clear();
    CloseAll();
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{"No file selected."});
}

// Edits of the original saved after its reformat would be replaced by the layout of the text
// before them: Replace refuses, and the file keeps them.
TEST_F(ReformatWorkflowTest, ReplaceAfterSavedEditsOfTheOriginalIsRefused) {
    ReformatProg();
    TEditorView* source = Editor("PROG.PAS");
    source->document().PutLine(3, "  x := 3;");
    source->document().MarkModified();
    // After the save the window is no longer modified, so the question about losing changes would
    // not protect this edit. The command has to compare the original with the text that was
    // reformatted.
    ASSERT_TRUE(source->Save());
    const std::string saved = ReadFile(Path("PROG.PAS"));
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("PROG.PAS") + " -- changed since it was reformatted, reformat it again"});
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), saved);
    EXPECT_FALSE(fs::exists(Path("PROG.~AS")));
}

TEST_F(ReformatWorkflowTest, ReplaceOfAnotherExtensionAsksFirstAndAFileWithoutOneIsRefused) {
    // This answer is for Reformat Source, which asks about the extension as well.
    Answer({cmYes});
    Open("PROG.INC");
    app_->ReformatSource();
    MakeCurrent("PROG.INC");
    script_.shown.clear();
    Answer({cmNo});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("PROG.INC") + "\rSource extension is not '.PAS'.  Continue?"});
    script_.shown.clear();
    Answer({cmCancel});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("PROG.INC") + "\rSource extension is not '.PAS'.  Continue?"});
    EXPECT_EQ(ReadFile(Path("PROG.INC")), kProgram);

    script_.shown.clear();
    // Yes to the extension, Yes to the copy, OK to the notice, No to the deletion: four boxes, the
    // delete question being the last.
    Answer({cmYes, cmYes, cmOK, cmNo});
    app_->ReplaceOriginal();
    ASSERT_EQ(script_.shown.size(), 4u);
    EXPECT_EQ(script_.shown[3], "Delete " + Path("PROG.WRK") + "?");
    // The backup name puts a tilde in place of the extension's first letter, so .INC becomes .~NC
    // as .PAS becomes .~AS.
    EXPECT_EQ(ReadFile(Path("PROG.~NC")), kProgram);

    // "prog" has no extension: its backup would be itself.
    Answer({cmYes});
    Open("prog");
    app_->ReformatSource();
    MakeCurrent("prog");
    script_.shown.clear();
    Answer({cmYes});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, (Texts{Path("prog") + "\rSource extension is not '.PAS'.  Continue?",
                                   Path("prog") + " -- its backup name is its own name, not replaced"}));
    EXPECT_EQ(ReadFile(Path("prog")), kProgram);
}

TEST_F(ReformatWorkflowTest, ReplacementThatNoLongerHoldsTheProgramAsksNamingTheLine) {
    ReformatProg();
    std::string edited = ReadFile(Path("PROG.WRK"));
    const std::size_t at = edited.find("writeln");
    ASSERT_NE(at, std::string::npos);
    // The new word is as long as the old one, so the layout stays the same and just one identifier
    // differs. The file is changed on disk and not in its window, so the check must read the file.
    edited.replace(at, 7, "writeXX");
    WriteFile(Path("PROG.WRK"), edited);
    Answer({cmNo});
    app_->ReplaceOriginal();
    ASSERT_EQ(script_.shown.size(), 1u);
    const std::string& question = script_.shown[0];
    // A search from the end limited to position 0 tests that the question starts with this text.
    // The result's line number is left open because it depends on the layout.
    EXPECT_EQ(question.rfind(Path("PROG.WRK") + "\rdiffers from the reformatted text at its line ", 0), 0u)
        << question;
    EXPECT_NE(question.find("(source line 7: "), std::string::npos) << question;
    EXPECT_NE(question.find(").  Copy it anyway?"), std::string::npos) << question;
    // Enter answers No: a Yes copies a text whose program differs.
    EXPECT_NE(script_.shownOptions.back() & mfDefaultNo, 0) << "Yes is the default";
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);

    // Yes to the question copies the text as it is on disk.
    script_.shown.clear();
    Answer({cmYes, cmYes, cmOK, cmNo});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown.size(), 4u);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), edited);
}

TEST_F(ReformatWorkflowTest, LayoutEditsOfTheResultPassTheCheck) {
    ReformatProg();
    std::string edited = ReadFile(Path("PROG.WRK"));
    // Extra blanks before a word change no token, so the question about a differing text must not
    // appear and three boxes are left.
    edited.insert(edited.find("writeln"), "   ");
    WriteFile(Path("PROG.WRK"), edited);
    Answer({cmYes, cmOK, cmNo});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown.size(), 3u);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), edited);
}

TEST_F(ReformatWorkflowTest, FailedBackupStopsTheCommand) {
    ReformatProg();
    fs::create_directory(Path("PROG.~AS"));  // an old "backup" that no file can replace
    // Two answers are enough: the boxes after the two questions are notices, which get OK once the
    // script is empty.
    Answer({cmYes, cmYes});
    app_->ReplaceOriginal();
    ASSERT_EQ(script_.shown.size(), 4u);
    EXPECT_EQ(script_.shown[1], "Replace " + Path("PROG.~AS") + "?");
    // The error number after the text is left open, as it comes from the system.
    EXPECT_NE(script_.shown[2].find("File_Err -- Write " + Path("PROG.~AS") + " -- IOResult = "),
              std::string::npos)
        << script_.shown[2];
    EXPECT_EQ(script_.shown[3], Path("PROG.PAS") + " -- backup failed, not replaced");
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
    EXPECT_TRUE(fs::exists(Path("PROG.WRK")));
}

TEST_F(ReformatWorkflowTest, NamesDifferingOnlyInCaseKeepTheirOwnPairs) {
    // x.pas and x.PAS share the scratch name x.WRK: the later reformat owns it, and the earlier
    // original has nothing left to be replaced with.
    Open("x.pas", kProgram);
    app_->ReformatSource();
    std::string other = kProgram;
    // The assigned number is changed so that the two sources give different results; otherwise the
    // scratch file could not show which reformat wrote it last.
    other.replace(other.find("2;"), 2, "3;");
    Open("x.PAS", other);
    app_->ReformatSource();
    EXPECT_EQ(ReadFile(Path("x.WRK")), EngineOutput(other));
    script_.shown.clear();
    MakeCurrent("x.pas");
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown, Texts{Path("x.pas") + " -- no finished reformat to replace it with"});
    EXPECT_EQ(ReadFile(Path("x.pas")), kProgram);
}

TEST_F(ReformatWorkflowTest, LowerCaseSourceUnderALongPath) {
    // The two folder names and the slash make 91 characters below the home folder, so names,
    // messages and backups are tried with a long path.
    const std::string deep = std::string(50, 'd') + "/" + std::string(40, 'e');
    fs::create_directories(home_ / deep);
    const std::string name = deep + "/prog.pas";
    Open(name);
    app_->ReformatSource();
    EXPECT_EQ(ReadFile(Path(deep + "/prog.WRK")), EngineOutput(kProgram));
    MakeCurrent(name);
    script_.shown.clear();
    Answer({cmYes, cmOK, cmYes});
    app_->ReplaceOriginal();
    EXPECT_EQ(script_.shown[0], "Copy \r" + Path(deep + "/prog.WRK") + " to " + Path(name) + " ?");
    // The backup keeps the lower case of the source's extension, .~as, while the scratch file's
    // .WRK is upper case.
    EXPECT_EQ(ReadFile(Path(deep + "/prog.~as")), kProgram);
    // Yes to the deletion removed the scratch file, so the new text is compared with a separate
    // engine run.
    EXPECT_EQ(ReadFile(Path(name)), EngineOutput(kProgram));
}

}  // namespace
}  // namespace pellux
