// The application tests' fixture: the program's objects on a fresh home directory and the
// application on the in-memory screen, its message boxes remembered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/program.h"
#include "../support/event_loop.h"
#include "../support/test_files.h"

namespace pellux {

namespace fs = std::filesystem;

using test_files::ReadFile;

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The desktop's boxes, remembering every message text they showed.
class RecordingBoxes : public DesktopBoxes {
public:
    using DesktopBoxes::DesktopBoxes;
    Command messageBox(std::string_view text, MessageOptions options) override {
        shown.emplace_back(text);
        return DesktopBoxes::messageBox(text, options);
    }
    std::vector<std::string> shown;
};

// A fresh home directory and the program's objects on it.
class DesktopAppTest : public testing::Test {
protected:
    void SetUp() override {
        home_ = test_files::FreshTestDirectory("app_home");
        savedCwd_ = fs::current_path();
        program_ = std::make_unique<Program>(console_, nullptr, home_.string() + "/");
        app_ = std::make_unique<PelluxApp>(screen_, *program_);
        boxes_ = std::make_unique<RecordingBoxes>(*app_);
        program_->messages.setBoxes(boxes_.get());
    }
    void TearDown() override {
        program_->messages.setBoxes(nullptr);
        app_.reset();
        program_.reset();
        fs::current_path(savedCwd_);
        fs::remove_all(home_);
    }
    bool AnyFrame(const std::string& part) {
        for (const std::string& f : screen_.frames)
            if (Contains(f, part)) return true;
        return false;
    }
    // Handles every event scripted or posted, then paints the screen.
    void Run() { test_events::HandleAllEvents(*app_); }
    // A message box showed exactly this text.
    bool Shown(const std::string& text) const {
        for (const std::string& s : boxes_->shown)
            if (s == text) return true;
        return false;
    }

    fs::path home_;
    fs::path savedCwd_;
    std::ostringstream console_;
    MemoryBackend screen_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<PelluxApp> app_;
    std::unique_ptr<RecordingBoxes> boxes_;
};

}  // namespace pellux
