// The standard message box and input box of the framework, run modally on a program's desktop.
#pragma once

#include <string>
#include <string_view>

#include "tui/program.h"

namespace pellux {

// Message box: 40 by 9, centred on the desktop, titled by the type of `options` ("Warning",
// "Error", "Information", "Confirm"), the text wrapped as it is (a CR or LF breaks the line),
// one button for each button flag in the order Yes, No, OK, Cancel; the first has the focus.
// A text that does not fit grows the box up to the desktop's size, so that a long path is
// seen whole. Returns the button's command (cmCancel on Esc).
Command MessageBox(TProgram& program, std::string_view text, MessageOptions options);

// Input box: 60 by 8, centred, a labelled input line of at most `limit` characters starting
// with `text`, OK and Cancel. Unless the result is cmCancel, the line's content goes back into
// `text`. A label longer than 33 characters is shown cut, ending in "...", so that the line
// keeps kInputBoxMinLine columns.
constexpr std::size_t kInputBoxMinLine = 20;
Command InputBox(TProgram& program, std::string_view title, std::string_view label,
                 std::string& text, int limit);

// The size of a message box for a text and the rows its text area shows: the text area is
// the box less 5 columns and 5 rows (35 by 4 in the standard box). It widens to the longest
// word and then while the rows do not fit, up to `room` (the desktop's size); what still does
// not fit loses the middle of its longest words ("/home/u/.../PROG.PAS"), then its last rows.
struct MessageBoxLayout {
    TPoint size;
    std::string text;  // the rows, joined by line feeds
};
MessageBoxLayout LayOutMessage(std::string_view text, TPoint room);

// `text` cut to `cells` screen cells by putting "..." in place of its middle (a third of the
// room before it, the rest after, so a path keeps its file name).
std::string ShortenInMiddle(const std::string& text, int cells);

// The dialogs themselves, for tests that look at their layout.
TDialog* MakeMessageBox(std::string_view text, MessageOptions options, TPoint room = {80, 23});
TDialog* MakeInputBox(std::string_view title, std::string_view label, const std::string& text,
                      int limit);

}  // namespace pellux
