// The program's objects on a temporary home directory, with the application on the in-memory
// screen and its message boxes, for the settings dialogs' tests.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/application.h"
#include "app/program.h"
#include "dialogs/dialogs.h"
#include "options/settings.h"

namespace pellux {

namespace fs = std::filesystem;

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// `count` cells of row y of a kept frame from column x, as UTF-8 (every cell one character).
inline std::string FrameCells(const std::string& frame, int y, int x, int count) {
    std::size_t at = 0;
    for (int row = 0; row < y && at != std::string::npos; ++row) {
        at = frame.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    const std::size_t end = std::min(frame.find('\n', at), frame.size());
    std::string out;
    int column = 0;
    for (std::size_t i = at; i < end; ++column) {
        std::size_t next = i + 1;
        while (next < end && (static_cast<unsigned char>(frame[next]) & 0xC0) == 0x80) ++next;
        if (column >= x && column < x + count) out.append(frame, i, next - i);
        i = next;
    }
    return out;
}

class DialogsTest : public testing::Test {
protected:
    void SetUp() override { StartProgram(nullptr); }
    void TearDown() override {
        StopProgram();
        fs::remove_all(home_);
    }

    // A fresh home directory and the program on it; `files` null means the real file system.
    void StartProgram(FileSystem* files) {
        home_ = fs::path(testing::TempDir()) /
                ("dialogs_home_" + std::to_string(::getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
        program_ = std::make_unique<Program>(console_, files, home_.string() + "/");
        app_ = std::make_unique<PelluxApp>(screen_, *program_);
        boxes_ = std::make_unique<DesktopBoxes>(*app_);
        program_->messages.setBoxes(boxes_.get());
        screen_.keepFrames = true;
    }
    void StopProgram() {
        if (program_) program_->messages.setBoxes(nullptr);
        boxes_.reset();
        app_.reset();
        program_.reset();
    }

    Settings& working() { return program_->settings.working(); }
    const std::string& iniPath() { return program_->settings.preferencePath(); }
    std::string Ini() {
        std::ifstream in(iniPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool IniExists() { return fs::exists(iniPath()); }

    // A menu command through the application's dispatcher, against the events scripted before.
    void Run(Command command) {
        TEvent e = TEvent::CommandEvent(command);
        app_->HandleEvent(e);
        EXPECT_EQ(e.what, evNothing) << command;
    }
    // A click on the first row of a control of a dialog (the desktop starts on row 1).
    void Click(const TRect& dialog, const TRect& control) {
        screen_.pushClick({dialog.a.x + control.a.x + 1, 1 + dialog.a.y + control.a.y});
    }
    void Tabs(int count) {
        for (int i = 0; i < count; ++i) screen_.pushKey(kbTab);
    }
    // The index of the first kept frame that holds `part`, or -1.
    int FrameWith(const std::string& part, int from = 0) const {
        for (int i = from; i < static_cast<int>(screen_.frames.size()); ++i)
            if (Contains(screen_.frames[static_cast<std::size_t>(i)], part)) return i;
        return -1;
    }

    fs::path home_;
    std::ostringstream console_;
    MemoryBackend screen_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<PelluxApp> app_;
    std::unique_ptr<DesktopBoxes> boxes_;
};

}  // namespace pellux
