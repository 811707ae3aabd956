// Messages and one-line questions, the same in both modes of the program.
//
// Interactive: a modal box (installed by the desktop through setBoxes). Batch: the message is
// written to the console as one line and the caller's preset answer comes back at once, so a
// batch run never waits for input.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "tui/commands.h"

namespace pellux {

// What shows a message box or an input box on the screen (the desktop implements it).
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual Command messageBox(std::string_view text, MessageOptions options) = 0;
    virtual Command inputBox(std::string_view title, std::string_view label, std::string& text,
                             int limit) = 0;
};

// The program-wide message routines. Owned by the program; passed to every module that reports.
class Messages {
public:
    // Console lines go to `console` (standard output in the program, a string stream in tests).
    explicit Messages(std::ostream& console);

    // True unless the batch driver runs. Read by Set Abort, the progress indicator and the exit
    // handler; it does not change while the desktop exists.
    bool interactive() const { return interactive_; }
    void setInteractive(bool on) { interactive_ = on; }

    // The desktop installs its boxes while it exists; null means none (the console is used).
    void setBoxes(MessageBoxes* boxes) { boxes_ = boxes; }
    MessageBoxes* boxes() const { return boxes_; }

    // Interactive: the box's chosen command (cmCancel on Esc). Batch: one console line, then
    // batchAnswer.
    Command ShowMessage(std::string_view text, MessageOptions options, Command batchAnswer);

    // Text is in and out. Interactive: the input box, Text copied back unless cancelled. Batch:
    // cmOK at once, Text unchanged.
    Command AskText(std::string_view title, std::string_view label, std::string& text, int limit);

    // A plain console line (batch progress and result lines).
    void consoleLine(std::string_view line);
    void consoleText(std::string_view text);  // no line end
    std::ostream& console() { return console_; }

private:
    std::ostream& console_;
    bool interactive_ = true;
    MessageBoxes* boxes_ = nullptr;
};

}  // namespace pellux
