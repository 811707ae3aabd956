// The settings dialogs' tests run on the application tests' fixture (the program's objects on a
// fresh home directory, the application on the in-memory screen, its real message boxes), with
// every screen kept and helpers to drive a dialog by keys and clicks.
#pragma once

#include <algorithm>
#include <string>

#include "app/app_fixture.h"
#include "dialogs/dialogs.h"
#include "options/settings.h"

namespace pellux {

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

class DialogsTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        screen_.keepFrames = true;
    }

    // The program again on the same home directory, over `files` (null: the real file system),
    // which must outlive it.
    void RestartOn(FileSystem* files) {
        program_->messages.setBoxes(nullptr);
        boxes_.reset();
        app_.reset();
        program_.reset();
        program_ = std::make_unique<Program>(console_, files, home_.string() + "/");
        app_ = std::make_unique<PelluxApp>(screen_, *program_);
        boxes_ = std::make_unique<RecordingBoxes>(*app_);
        program_->messages.setBoxes(boxes_.get());
    }

    Settings& working() { return program_->settings.working(); }
    const std::string& iniPath() { return program_->settings.preferencePath(); }
    std::string Ini() { return ReadFile(iniPath()); }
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
    // The index of the first kept frame from `from` on that holds `part`, or -1.
    int FrameWith(const std::string& part, int from = 0) const {
        for (int i = std::max(from, 0); i < static_cast<int>(screen_.frames.size()); ++i)
            if (Contains(screen_.frames[static_cast<std::size_t>(i)], part)) return i;
        return -1;
    }
};

}  // namespace pellux
