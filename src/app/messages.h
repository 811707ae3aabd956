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

namespace pellux {

using Command = std::uint16_t;

// Standard commands (the framework's numbering).
constexpr Command cmValid = 0;
constexpr Command cmQuit = 1;
constexpr Command cmError = 2;
constexpr Command cmMenu = 3;
constexpr Command cmClose = 4;
constexpr Command cmZoom = 5;
constexpr Command cmResize = 6;
constexpr Command cmNext = 7;
constexpr Command cmPrev = 8;
// The program numbers its help command among its own (F1 on the status line).
constexpr Command cmHelp = 1070;
constexpr Command cmOK = 10;
constexpr Command cmCancel = 11;
constexpr Command cmYes = 12;
constexpr Command cmNo = 13;
constexpr Command cmDefault = 14;

// Message options: the type in the low two bits, the buttons as flags.
using MessageOptions = std::uint16_t;
constexpr MessageOptions mfWarning = 0x0000;
constexpr MessageOptions mfError = 0x0001;
constexpr MessageOptions mfInformation = 0x0002;
constexpr MessageOptions mfConfirmation = 0x0003;
constexpr MessageOptions mfYesButton = 0x0100;
constexpr MessageOptions mfNoButton = 0x0200;
constexpr MessageOptions mfOKButton = 0x0400;
constexpr MessageOptions mfCancelButton = 0x0800;
constexpr MessageOptions mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
constexpr MessageOptions mfOKCancel = mfOKButton | mfCancelButton;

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
