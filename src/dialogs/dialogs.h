// The help notes behind the "Note:" buttons of the settings dialogs, and the dialog class that
// shows them.
#pragma once

#include <array>
#include <string>

#include "tui/program.h"

namespace pellux {

// The "Note:" buttons of the General and Capitalization Rules dialogs.
constexpr Command cmNoteDictionary = 1051;
constexpr Command cmNoteDirectives = 1052;
constexpr Command cmNoteContinuation = 1053;
constexpr Command cmNotePad = 1054;
constexpr Command cmNoteKeepBlank = 1055;
constexpr Command cmNoteBreakLine = 1056;
constexpr Command cmNotePath = 1065;

struct HelpNote {
    std::string title;
    std::array<std::string, 10> lines;
};

// The note of a note command, or null.
const HelpNote* NoteFor(Command command);

// The note box: as wide as the longest of the title and the lines plus 4, Last + 6 lines high
// (Last = the last non-empty line), centred, with an "~O~k" button; nothing when every line is
// empty.
TDialog* MakeNoteBox(const HelpNote& note);
void ShowNote(TProgram& program, const HelpNote& note);

// A dialog whose "Note:" buttons (which broadcast their command, so the dialog stays open)
// open their note.
class TNoteDialog : public TDialog {
public:
    TNoteDialog(const TRect& bounds, const std::string& title);
    void HandleEvent(TEvent& event) override;
};

}  // namespace pellux
