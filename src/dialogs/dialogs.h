// The settings dialogs of the Control menu (General, Spaces, 'if' Statements, Indentation,
// Capitalization Rules), and the help notes behind their "Note:" buttons.
//
// Each dialog is filled from the working record and, when it is closed with OK, writes its values
// back and hands the record to CommitSettings with Pellux.INI, which validates it and either
// writes the file or brings back the accepted copy with its message. Cancel changes nothing.
#pragma once

#include <array>
#include <string>

#include "tui/program.h"

namespace pellux {

class SettingsStore;
struct Settings;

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

enum class SettingsDialog { General, Spaces, IfStatements, Indentation, CapitalizationRules };

// The dialog with its controls in tab order: the first control has the focus, static texts come
// after every other control except in Capitalization Rules, where each heading stands just before
// its radio buttons. OK and Cancel are ordinary buttons; each "Note:" button broadcasts its note
// command to the dialog, which opens the note and stays open.
TDialog* MakeSettingsDialog(SettingsDialog which);

// The dialog's data record (one value per check box, radio buttons and input line, in tab order)
// from a record: a number as its decimal text, a character as a one-character text.
TDataRecord SettingsDialogData(SettingsDialog which, const Settings& settings);
// The data record back into a record. A number that is not one (Text To Number) becomes 1; an
// emptied character field keeps the record's character; options without a control stay as
// they are.
void StoreSettingsDialogData(SettingsDialog which, const TDataRecord& data, Settings& settings);

// Runs the dialog modally on the desktop; with OK its values go into the working record, which
// is committed to the preference file after the dialog has closed. Returns how it was closed.
Command RunSettingsDialog(TProgram& program, SettingsStore& settings, SettingsDialog which);

// The Control menu's dialog commands.
void GeneralOptions(TProgram& program, SettingsStore& settings);
void SpacesOptions(TProgram& program, SettingsStore& settings);
void IfOptions(TProgram& program, SettingsStore& settings);
void IndentationOptions(TProgram& program, SettingsStore& settings);
void CapitalizationRules(TProgram& program, SettingsStore& settings);

}  // namespace pellux
