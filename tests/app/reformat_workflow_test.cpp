// Reformat Source, Align with other and Replace Original on real files in a temporary folder,
// with the engine of the program; every message and question is recorded and answered from a
// script. The windows are a plain list of loaded documents (TestDesk).
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/program.h"
#include "app/reformat.h"
#include "engine/line_builder.h"
#include "support/test_files.h"

namespace pellux {
namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

constexpr MessageOptions kYesNo = mfYesButton | mfNoButton;

// Every box the commands show, answered from a script (OK when the script has no answer left
// for a box with an OK button; a question without an answer fails the test).
struct ScriptedBoxes : MessageBoxes {
    Command messageBox(std::string_view text, MessageOptions options) override {
        shown.emplace_back(text);
        if (!answers.empty()) {
            Command answer = answers.front();
            answers.pop_front();
            return answer;
        }
        if ((options & mfOKButton) != 0) return cmOK;
        ADD_FAILURE() << "unanswered question: " << text;
        return cmCancel;
    }
    Command inputBox(std::string_view, std::string_view, std::string&, int) override { return cmCancel; }
    std::vector<std::string> shown;
    std::deque<Command> answers;
};

struct TestEditor : PairedEditor {
    TestEditor(Messages& messages, std::string name)
        : messages(messages), owned(std::make_unique<SourceDocument>(messages)),
          name(std::move(name)) {}
    SourceDocument& document() override { return *owned; }
    std::string fileName() const override { return name; }
    std::string readOnlyReason() const override { return readOnly; }
    int topLine() const override { return top; }
    void scrollTo(int, int line) override { top = std::clamp(line, 0, std::max(0, owned->LineCount() - 1)); }
    Messages& messages;
    std::unique_ptr<SourceDocument> owned;
    std::string name;
    std::string readOnly;
    int top = 0;
};

// The desktop's windows: documents loaded from disk, the last opened or chosen one current.
struct TestDesk : ReformatDesk {
    TestDesk(Program& program) : program(program) {}
    PairedEditor* currentEditor() override { return current; }
    PairedEditor* findEditor(const std::string& name) override {
        for (auto& e : editors)
            if (e->name == name) return e.get();
        return nullptr;
    }
    PairedEditor* openInWindow(const std::string& name) override {
        TestEditor* e = static_cast<TestEditor*>(findEditor(name));
        if (e == nullptr) {
            editors.push_back(std::make_unique<TestEditor>(program.messages, name));
            e = editors.back().get();
        } else {
            e->owned = std::make_unique<SourceDocument>(program.messages);
        }
        if (e->owned->LoadDocument(program.files, name) != 0) return nullptr;
        ++loads[name];
        current = e;
        return e;
    }
    void closeEditor(PairedEditor& editor) override {
        if (current == &editor) current = nullptr;
        std::erase_if(editors, [&](const auto& e) { return e.get() == &editor; });
    }
    void tileWindows() override { ++tiles; }
    TestEditor* Editor(const std::string& name) { return static_cast<TestEditor*>(findEditor(name)); }

    Program& program;
    std::vector<std::unique_ptr<TestEditor>> editors;
    TestEditor* current = nullptr;
    std::map<std::string, int> loads;
    int tiles = 0;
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

class ReformatWorkflowTest : public testing::Test {
public:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("reformat_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        program_ = std::make_unique<Program>(console_, nullptr, (dir_ / "home").string() + "/");
        program_->messages.setBoxes(&boxes_);
        desk_ = std::make_unique<TestDesk>(*program_);
        commands_ = std::make_unique<ReformatCommands>(*program_, *desk_);
    }
    void TearDown() override {
        program_->messages.setBoxes(nullptr);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Writes the file and opens it as the current window.
    TestEditor* Open(const std::string& name, const std::string& text = kProgram) {
        WriteFile(Path(name), text);
        return static_cast<TestEditor*>(desk_->openInWindow(Path(name)));
    }
    // The engine's text for `text`, run apart from the commands.
    std::string EngineOutput(const std::string& text) {
        SourceDocument doc(program_->messages);
        doc.LoadText("x.pas", text, nullptr);
        StringSink sink;
        program_->engine.StartRun(doc, sink);
        program_->engine.RunAll();
        program_->engine.FinishRun();
        return sink.text;
    }
    void Answer(std::initializer_list<Command> answers) { boxes_.answers.assign(answers); }
    // Reformats PROG.PAS into PROG.WRK, both windows open, PROG.PAS current.
    void ReformatProg() {
        TestEditor* source = Open("PROG.PAS");
        commands_->ReformatSource();
        ASSERT_NE(desk_->Editor(Path("PROG.WRK")), nullptr);
        desk_->current = source;
        boxes_.shown.clear();
    }

    fs::path dir_;
    std::ostringstream console_;
    ScriptedBoxes boxes_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<TestDesk> desk_;
    std::unique_ptr<ReformatCommands> commands_;
};

using Shown = std::vector<std::string>;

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
    const LineMap empty;
    EXPECT_EQ(MapLine(nullptr, 0, true), -1);
    EXPECT_EQ(MapLine(&empty, 0, false), -1);
}

TEST_F(ReformatWorkflowTest, ReformatPutsTheEngineTextBesideTheSource) {
    Open("PROG.PAS");
    commands_->ReformatSource();
    EXPECT_EQ(boxes_.shown, Shown{});
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), EngineOutput(kProgram));
    TestEditor* result = desk_->Editor(Path("PROG.WRK"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(desk_->current, result);
    EXPECT_EQ(desk_->tiles, 1);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);  // the source is only read
}

TEST_F(ReformatWorkflowTest, ReformatRefusals) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::string readOnly;
        Shown shown;
    };
    const Case cases[] = {
        {"protected", "P.PAS", "  {+E}  \nbegin end.\n", "", {"File is protected, no changes."}},
        {"scratch extension, any case", "P.wrk", kProgram, "", {"Cannot process a .wrk file."}},
        {"read-only", "P.PAS", kProgram, "NUL character in line 3",
         {Path("P.PAS") + " -- read-only (NUL character in line 3), not reformatted"}},
        {"not Pascal, No", "P.INC", kProgram, "", {"Not a .PAS file.  Continue?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.shown.clear();
        Answer({cmOK, cmNo});
        TestEditor* e = Open(c.file, c.text);
        e->readOnly = c.readOnly;
        commands_->ReformatSource();
        EXPECT_EQ(boxes_.shown, c.shown);
        EXPECT_FALSE(fs::exists(dir_ / (fs::path(c.file).stem().string() + ".WRK")));
    }
    boxes_.shown.clear();
    desk_->current = nullptr;
    commands_->ReformatSource();
    EXPECT_EQ(boxes_.shown, Shown{"No file selected."});
}

TEST_F(ReformatWorkflowTest, PascalExtensionsInAnyCaseAskNothingAndOthersAskFirst) {
    for (const char* name : {"a.pas", "b.Pp", "c.PAS"}) {
        SCOPED_TRACE(name);
        boxes_.shown.clear();
        Open(name);
        commands_->ReformatSource();
        EXPECT_EQ(boxes_.shown, Shown{});
        EXPECT_TRUE(fs::exists(dir_ / (fs::path(name).stem().string() + ".WRK")));
    }
    boxes_.shown.clear();
    Answer({cmYes});
    Open("X.INC");
    commands_->ReformatSource();
    EXPECT_EQ(boxes_.shown, Shown{"Not a .PAS file.  Continue?"});
    EXPECT_EQ(ReadFile(Path("X.WRK")), EngineOutput(kProgram));
}

TEST_F(ReformatWorkflowTest, PendingEditOfTheCursorLineIsReformatted) {
    TestEditor* e = Open("PROG.PAS");
    e->document().SetCursor(0, 6);
    e->document().FetchEditBuffer();
    e->document().editBuffer() = "  writeln(x + 40)";
    commands_->ReformatSource();
    EXPECT_NE(ReadFile(Path("PROG.WRK")).find("x + 40"), std::string::npos);
}

TEST_F(ReformatWorkflowTest, AbortedReformatLeavesTheOldResultAndReplaceRefuses) {
    ReformatProg();
    const std::string firstResult = ReadFile(Path("PROG.WRK"));
    TestEditor* source = desk_->Editor(Path("PROG.PAS"));
    source->document().PutLine(6, "  writeln(x) !");
    commands_->ReformatSource();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0], Path("PROG.PAS") +
                                   ":Abort at line 7. Unknown_Token -- before character position 15");
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), firstResult);
    EXPECT_EQ(desk_->loads[Path("PROG.WRK")], 1);  // not reloaded
    // Align still works from the first run's map.
    ASSERT_NE(source->document().lineMap(), nullptr);
    EXPECT_FALSE(source->document().lineMap()->empty());

    boxes_.shown.clear();
    desk_->current = source;
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{Path("PROG.PAS") + " -- no finished reformat to replace it with"});
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
    EXPECT_FALSE(fs::exists(Path("PROG.~AS")));
}

TEST_F(ReformatWorkflowTest, SecondReformatReloadsTheResultAskingWhenItWasEdited) {
    ReformatProg();
    TestEditor* source = desk_->Editor(Path("PROG.PAS"));
    // Unedited result: reloaded without a question.
    source->document().PutLine(6, "  writeln(x, 1)");
    commands_->ReformatSource();
    EXPECT_EQ(boxes_.shown, Shown{});
    EXPECT_EQ(desk_->loads[Path("PROG.WRK")], 2);
    EXPECT_EQ(desk_->editors.size(), 2u);

    // Edited result: No keeps the window and the old scratch file.
    desk_->Editor(Path("PROG.WRK"))->document().MarkModified();
    desk_->current = source;
    source->document().PutLine(6, "  writeln(x, 2)");
    const std::string before = ReadFile(Path("PROG.WRK"));
    Answer({cmNo});
    commands_->ReformatSource();
    const std::string question = Path("PROG.WRK") + " changed. Reload and lose the changes?";
    EXPECT_EQ(boxes_.shown, Shown{question});
    EXPECT_EQ(ReadFile(Path("PROG.WRK")), before);
    EXPECT_EQ(desk_->loads[Path("PROG.WRK")], 2);
    EXPECT_TRUE(desk_->Editor(Path("PROG.WRK"))->document().modified());

    // Yes reloads it from the new text.
    boxes_.shown.clear();
    Answer({cmYes});
    commands_->ReformatSource();
    EXPECT_EQ(boxes_.shown, Shown{question});
    EXPECT_EQ(desk_->loads[Path("PROG.WRK")], 3);
    EXPECT_NE(ReadFile(Path("PROG.WRK")).find("2)"), std::string::npos);
}

TEST_F(ReformatWorkflowTest, AlignBothWaysThroughTheLineMap) {
    ReformatProg();
    TestEditor* source = desk_->Editor(Path("PROG.PAS"));
    TestEditor* result = desk_->Editor(Path("PROG.WRK"));
    const LineMap map = *source->document().lineMap();
    // Source line 5 ("1;") has no output line of its own: it maps to the first output line
    // recorded at or after it.
    const int joined = MapLine(&map, 5, true);
    ASSERT_GE(joined, 0);
    for (int line = 0; line < source->document().LineCount(); ++line) {
        SCOPED_TRACE("source top line " + std::to_string(line));
        source->top = line;
        desk_->current = result;
        commands_->AlignWithOther();
        // Past the last line (the map's end) the view clamps, as a scroller does.
        EXPECT_EQ(result->top, std::clamp(MapLine(&map, line, true), 0, result->document().LineCount() - 1));
    }
    source->top = 5;
    desk_->current = result;
    commands_->AlignWithOther();
    EXPECT_EQ(result->top, joined);
    // And back: the result's top line gives the source line.
    desk_->current = source;
    result->top = joined;
    commands_->AlignWithOther();
    EXPECT_EQ(source->top, MapLine(&map, joined, false));
    EXPECT_EQ(boxes_.shown, Shown{});
}

TEST_F(ReformatWorkflowTest, AlignNeedsBothWindowsAndFindsThemWhateverTheCase) {
    Open("lower.pas");
    commands_->AlignWithOther();
    EXPECT_EQ(boxes_.shown, Shown{"Need both original and reformatted windows open."});
    boxes_.shown.clear();
    commands_->ReformatSource();  // lower.pas -> lower.WRK
    TestEditor* result = desk_->Editor(Path("lower.WRK"));
    ASSERT_NE(result, nullptr);
    desk_->Editor(Path("lower.pas"))->top = 3;
    commands_->AlignWithOther();  // from the result to lower.pas
    EXPECT_EQ(boxes_.shown, Shown{});
    EXPECT_EQ(result->top, MapLine(desk_->Editor(Path("lower.pas"))->document().lineMap(), 3, true));
}

TEST_F(ReformatWorkflowTest, ReplaceWithEveryYes) {
    ReformatProg();
    const std::string result = ReadFile(Path("PROG.WRK"));
    Answer({cmYes, cmOK, cmYes});
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, (Shown{"Copy \r" + Path("PROG.WRK") + " to " + Path("PROG.PAS") + " ?",
                                   "Original saved to " + Path("PROG.~AS"),
                                   "Delete " + Path("PROG.WRK") + "?"}));
    EXPECT_EQ(ReadFile(Path("PROG.~AS")), kProgram);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
    EXPECT_FALSE(fs::exists(Path("PROG.WRK")));
    EXPECT_EQ(desk_->Editor(Path("PROG.WRK")), nullptr);
    EXPECT_EQ(desk_->loads[Path("PROG.PAS")], 2);  // reloaded
    // The reloaded original has no Line Map, and its result is gone.
    boxes_.shown.clear();
    desk_->current = desk_->Editor(Path("PROG.PAS"));
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{"Replacement file must be in open window."});
}

TEST_F(ReformatWorkflowTest, ReplaceAnsweredNoAtEachQuestion) {
    // Each step's No (or Cancel) leaves both files and both windows as they were.
    struct Case {
        const char* name;
        std::function<void(ReformatWorkflowTest&)> prepare;
        std::vector<Command> answers;
        std::function<Shown(ReformatWorkflowTest&)> shown;
    };
    auto copyQuestion = [](ReformatWorkflowTest& t) {
        return "Copy \r" + t.Path("PROG.WRK") + " to " + t.Path("PROG.PAS") + " ?";
    };
    const Case cases[] = {
        {"copy question", [](ReformatWorkflowTest&) {}, {cmNo},
         [&](ReformatWorkflowTest& t) { return Shown{copyQuestion(t)}; }},
        {"replacement modified",
         [](ReformatWorkflowTest& t) { t.desk_->Editor(t.Path("PROG.WRK"))->document().MarkModified(); },
         {cmNo},
         [](ReformatWorkflowTest&) {
             return Shown{"Replacement modified but not saved.  Continue with saved version?"};
         }},
        {"original modified",
         [](ReformatWorkflowTest& t) { t.desk_->Editor(t.Path("PROG.PAS"))->document().MarkModified(); },
         {cmNo},
         [](ReformatWorkflowTest& t) {
             return Shown{t.Path("PROG.PAS") + " changed. Replace it and lose the changes?"};
         }},
        {"existing backup, Cancel",
         [](ReformatWorkflowTest& t) { WriteFile(t.Path("PROG.~AS"), "old backup\n"); }, {cmYes, cmCancel},
         [&](ReformatWorkflowTest& t) { return Shown{copyQuestion(t), "Replace " + t.Path("PROG.~AS") + "?"}; }},
        {"existing backup, Esc",
         [](ReformatWorkflowTest& t) { WriteFile(t.Path("PROG.~AS"), "old backup\n"); }, {cmYes, cmCancel},
         [&](ReformatWorkflowTest& t) { return Shown{copyQuestion(t), "Replace " + t.Path("PROG.~AS") + "?"}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ReformatProg();
        c.prepare(*this);
        const bool hadBackup = fs::exists(Path("PROG.~AS"));
        const std::string backup = hadBackup ? ReadFile(Path("PROG.~AS")) : "";
        const std::string result = ReadFile(Path("PROG.WRK"));
        boxes_.answers.assign(c.answers.begin(), c.answers.end());
        commands_->ReplaceOriginal();
        EXPECT_EQ(boxes_.shown, c.shown(*this));
        EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
        EXPECT_EQ(ReadFile(Path("PROG.WRK")), result);
        EXPECT_EQ(fs::exists(Path("PROG.~AS")), hadBackup);
        if (hadBackup) EXPECT_EQ(ReadFile(Path("PROG.~AS")), backup);
        EXPECT_EQ(desk_->editors.size(), 2u);
        EXPECT_EQ(desk_->loads[Path("PROG.PAS")], 1);
    }
}

TEST_F(ReformatWorkflowTest, ReplaceYesToTheQuestionsOfModifiedWindowsUsesTheSavedFiles) {
    ReformatProg();
    const std::string result = ReadFile(Path("PROG.WRK"));
    desk_->Editor(Path("PROG.WRK"))->document().PutLine(0, "{ not saved }");
    desk_->Editor(Path("PROG.WRK"))->document().MarkModified();
    desk_->Editor(Path("PROG.PAS"))->document().MarkModified();
    Answer({cmYes, cmYes, cmYes, cmOK, cmNo});
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown,
              (Shown{"Replacement modified but not saved.  Continue with saved version?",
                     Path("PROG.PAS") + " changed. Replace it and lose the changes?",
                     "Copy \r" + Path("PROG.WRK") + " to " + Path("PROG.PAS") + " ?",
                     "Original saved to " + Path("PROG.~AS"), "Delete " + Path("PROG.WRK") + "?"}));
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
    // No to the delete question: the result stays on disk and in its window.
    EXPECT_TRUE(fs::exists(Path("PROG.WRK")));
    EXPECT_NE(desk_->Editor(Path("PROG.WRK")), nullptr);
}

TEST_F(ReformatWorkflowTest, ExistingBackupYesReplacesItNoKeepsIt) {
    for (Command answer : {cmYes, cmNo}) {
        SCOPED_TRACE(answer == cmYes ? "Yes" : "No");
        TearDown();
        SetUp();
        ReformatProg();
        WriteFile(Path("PROG.~AS"), "old backup\n");
        const std::string result = ReadFile(Path("PROG.WRK"));
        if (answer == cmYes)
            Answer({cmYes, cmYes, cmOK, cmNo});
        else
            Answer({cmYes, cmNo, cmNo});
        commands_->ReplaceOriginal();
        Shown expected = {"Copy \r" + Path("PROG.WRK") + " to " + Path("PROG.PAS") + " ?",
                          "Replace " + Path("PROG.~AS") + "?"};
        if (answer == cmYes) expected.push_back("Original saved to " + Path("PROG.~AS"));
        expected.push_back("Delete " + Path("PROG.WRK") + "?");
        EXPECT_EQ(boxes_.shown, expected);
        EXPECT_EQ(ReadFile(Path("PROG.~AS")), answer == cmYes ? kProgram : "old backup\n");
        EXPECT_EQ(ReadFile(Path("PROG.PAS")), result);
    }
}

TEST_F(ReformatWorkflowTest, ReplaceRefusals) {
    ReformatProg();
    desk_->current = desk_->Editor(Path("PROG.WRK"));
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{"Cannot replace .WRK file."});

    boxes_.shown.clear();
    desk_->current = desk_->Editor(Path("PROG.PAS"));
    desk_->current->readOnly = "text after a Ctrl-Z in line 2";
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown,
              Shown{Path("PROG.PAS") + " -- read-only (text after a Ctrl-Z in line 2), not replaced"});
    desk_->current->readOnly.clear();

    boxes_.shown.clear();
    desk_->Editor(Path("PROG.WRK"))->readOnly = "line longer than 255 characters";
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{Path("PROG.WRK") + " -- read-only (line longer than 255 characters), not used"});
    desk_->Editor(Path("PROG.WRK"))->readOnly.clear();

    boxes_.shown.clear();
    desk_->closeEditor(*desk_->Editor(Path("PROG.WRK")));
    desk_->current = desk_->Editor(Path("PROG.PAS"));
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{"Replacement file must be in open window."});
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
}

TEST_F(ReformatWorkflowTest, ReplaceOfAnotherExtensionAsksFirstAndAFileWithoutOneIsRefused) {
    Answer({cmYes});
    Open("PROG.INC");
    commands_->ReformatSource();
    desk_->current = desk_->Editor(Path("PROG.INC"));
    boxes_.shown.clear();
    Answer({cmNo});
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{Path("PROG.INC") + "\rSource extension is not '.PAS'.  Continue?"});

    boxes_.shown.clear();
    Answer({cmYes, cmYes, cmOK, cmNo});
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown[3], "Delete " + Path("PROG.WRK") + "?");
    EXPECT_EQ(ReadFile(Path("PROG.~NC")), kProgram);

    // "prog" has no extension: its backup would be itself.
    boxes_.shown.clear();
    Answer({cmYes});
    Open("prog");
    commands_->ReformatSource();
    desk_->current = desk_->Editor(Path("prog"));
    boxes_.shown.clear();
    Answer({cmYes});
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, (Shown{Path("prog") + "\rSource extension is not '.PAS'.  Continue?",
                                   Path("prog") + " -- its backup name is its own name, not replaced"}));
    EXPECT_EQ(ReadFile(Path("prog")), kProgram);
}

TEST_F(ReformatWorkflowTest, ReplacementThatNoLongerHoldsTheProgramAsksNamingTheLine) {
    ReformatProg();
    std::string edited = ReadFile(Path("PROG.WRK"));
    const std::size_t at = edited.find("writeln");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 7, "writeXX");
    WriteFile(Path("PROG.WRK"), edited);
    Answer({cmNo});
    commands_->ReplaceOriginal();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    const std::string& question = boxes_.shown[0];
    EXPECT_EQ(question.rfind(Path("PROG.WRK") + "\rdiffers from the reformatted text at its line ", 0), 0u)
        << question;
    EXPECT_NE(question.find("(source line 7: "), std::string::npos) << question;
    EXPECT_NE(question.find(").  Copy it anyway?"), std::string::npos) << question;
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);

    // Layout changes alone pass the check; Yes to the question copies the edited text.
    boxes_.shown.clear();
    Answer({cmYes, cmYes, cmOK, cmNo});
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown.size(), 4u);
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), edited);
}

TEST_F(ReformatWorkflowTest, FailedBackupStopsTheCommand) {
    ReformatProg();
    fs::create_directory(Path("PROG.~AS"));  // an old "backup" that no file can replace
    Answer({cmYes, cmYes});
    commands_->ReplaceOriginal();
    ASSERT_EQ(boxes_.shown.size(), 4u);
    EXPECT_EQ(boxes_.shown[1], "Replace " + Path("PROG.~AS") + "?");
    EXPECT_NE(boxes_.shown[2].find("File_Err -- Write " + Path("PROG.~AS") + " -- IOResult = "),
              std::string::npos)
        << boxes_.shown[2];
    EXPECT_EQ(boxes_.shown[3], Path("PROG.PAS") + " -- backup failed, not replaced");
    EXPECT_EQ(ReadFile(Path("PROG.PAS")), kProgram);
    EXPECT_TRUE(fs::exists(Path("PROG.WRK")));
}

TEST_F(ReformatWorkflowTest, NamesDifferingOnlyInCaseKeepTheirOwnPairs) {
    // x.pas and x.PAS share the scratch name x.WRK: the later reformat owns it, and the earlier
    // original has nothing left to be replaced with.
    Open("x.pas", kProgram);
    commands_->ReformatSource();
    const std::string other = std::string(kProgram).replace(std::string(kProgram).find("2;"), 2, "3;");
    Open("x.PAS", other);
    commands_->ReformatSource();
    EXPECT_EQ(ReadFile(Path("x.WRK")), EngineOutput(other));
    boxes_.shown.clear();
    desk_->current = desk_->Editor(Path("x.pas"));
    commands_->ReplaceOriginal();
    EXPECT_EQ(boxes_.shown, Shown{Path("x.pas") + " -- no finished reformat to replace it with"});
    EXPECT_EQ(ReadFile(Path("x.pas")), kProgram);
}

}  // namespace
}  // namespace pellux
