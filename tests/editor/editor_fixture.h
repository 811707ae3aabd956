// The editor tests' fixture: a headless application on the in-memory screen, files in a
// temporary directory, message boxes answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "tui/program.h"
#include "../support/event_loop.h"
#include "../support/test_files.h"

namespace pellux {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// Message boxes that answer from a script and remember what they showed.
class ScriptedBoxes : public MessageBoxes {
public:
    Command messageBox(std::string_view text, MessageOptions) override {
        shown.emplace_back(text);
        if (answers.empty()) return cmOK;
        Command c = answers.front();
        answers.pop_front();
        return c;
    }
    Command inputBox(std::string_view, std::string_view, std::string&, int) override { return cmCancel; }
    std::vector<std::string> shown;
    std::deque<Command> answers;
};

class EditorApp : public TApplication {
public:
    explicit EditorApp(Backend& backend) : TApplication(backend) { Build(); }
};

inline std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(100 + i) + " text\n";
    return text;
}

class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = test_files::FreshTestDirectory("editor");
        messages_.setBoxes(&boxes_);
        app_ = std::make_unique<EditorApp>(screen_);
    }
    void TearDown() override {
        app_.reset();
        messages_.setBoxes(nullptr);
        fs::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // A window on a new file holding `bytes`, inserted into the desktop and focused.
    TEditorView* Open(const std::string& name, const std::string& bytes) {
        WriteFile(Path(name), bytes);
        return OpenExisting(Path(name));
    }
    TEditorView* OpenExisting(const std::string& path) {
        TWindow* w = app_->InsertWindow(OpenEditorWindow(app_->deskTop->GetExtent(), path, state_));
        return w == nullptr ? nullptr : static_cast<TEditorWindow*>(w)->editor;
    }
    // Handles every scripted event, then paints the screen.
    void Run() { test_events::HandleAllEvents(*app_); }
    void Keys(std::initializer_list<KeyCode> keys) {
        for (KeyCode k : keys) screen_.pushKey(k);
        Run();
    }
    void Type(const std::string& text) {
        screen_.pushText(text);
        Run();
    }
    // The screen row of a view's row r (the window fills the desktop: frame at row 1).
    std::string ViewRow(TEditorView* v, int r, int count) {
        TPoint p = v->MakeGlobal({0, r});
        return screen_.cells(p.y, p.x, count);
    }
    TPoint ScreenPoint(TEditorView* v, TPoint local) { return v->MakeGlobal(local); }

    fs::path dir_;
    MemoryBackend screen_;
    std::ostringstream console_;
    Messages messages_{console_};
    RealFileSystem realFiles_;
    FaultyFileSystem files_{realFiles_};
    EditorState state_{messages_, files_};
    ScriptedBoxes boxes_;
    std::unique_ptr<EditorApp> app_;
};

}  // namespace pellux
