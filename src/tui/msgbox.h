// The standard message box and input box of the framework, run modally on a program's desktop.
#pragma once

#include <string>
#include <string_view>

#include "tui/program.h"

namespace pellux {

// Message box: 40 by 9, centred, titled by the type of `options` ("Warning", "Error",
// "Information", "Confirm"), the text wrapped as it is, one button for each button flag in the
// order Yes, No, OK, Cancel; the first has the focus. Returns the button's command (cmCancel
// on Esc).
Command MessageBox(TProgram& program, std::string_view text, MessageOptions options);

// Input box: 60 by 8, centred, a labelled input line of at most `limit` characters starting
// with `text`, OK and Cancel. Unless the result is cmCancel, the line's content goes back into
// `text`. A label longer than 33 characters is shown cut, ending in "...", so that the line
// keeps kInputBoxMinLine columns.
constexpr std::size_t kInputBoxMinLine = 20;
Command InputBox(TProgram& program, std::string_view title, std::string_view label,
                 std::string& text, int limit);

// The dialogs themselves, for tests that look at their layout.
TDialog* MakeMessageBox(std::string_view text, MessageOptions options);
TDialog* MakeInputBox(std::string_view title, std::string_view label, const std::string& text,
                      int limit);

}  // namespace pellux
