/*
 * Looks up the help text behind a note command and shows it in a modal box sized to fit that text.
 * A TNoteDialog lets its base class handle an event first, then asks NoteFor whether the command
 * has a note; if so, ShowNote builds the box with MakeNoteBox and runs it through the program that
 * hosts the dialog. The texts sit in one constant table, so a new note needs an entry there and a
 * button that broadcasts its command.
 */
#include <algorithm>

#include "dialogs/dialogs.h"

namespace pellux {

namespace {

struct NoteEntry {
    Command command;
    HelpNote note;
};

// A note with fewer than ten lines leaves the rest as empty strings, and MakeNoteBox drops those
// at the end. An empty string between two lines stays as a blank row.
const NoteEntry kNotes[] = {
    {cmNoteDictionary,
     {"Dictionary",
      {"Use the optional dictionary for", "capitalization", "", "If the prompt box is checked you",
       "will be prompted for new words,", "else the above rules apply."}}},
    {cmNoteDirectives,
     {"Directives",
      {"Treat directives (virtual, far, name, etc.) as", "reserved words for capitalization", "",
       "If not checked, directives will be treated", "as identifiers."}}},
    {cmNoteContinuation,
     {"Continuation Lines",
      {"Continuation line wrap will be to the", "first of '=', ':', ':=', '(' if possible.", "",
       "If not possible, Line Wrap Indent", "will be used."}}},
    {cmNotePad,
     {"Padding",
      {"Blank pad 'function', 'procedure' and", "'destructor' to the same length as", "'constructor'.",
       "", "This can provide a neater look in", "object definitions."}}},
    {cmNoteKeepBlank,
     {"Keep Blank Lines",
      {"Keep blank lines from the original", "source.", "", "If this box is checked, it overrides",
       "all of the blank line before/after", "options elsewhere."}}},
    {cmNoteBreakLine,
     {"Break Line",
      {"These are highly visible comments", "inserted at strategic points.",
       "They are formed by filling a line", "with the pattern (*-------------*)",
       "Filler is used to form the line.", "", "This is also the pattern recognized",
       "when removing a break line."}}},
    {cmNotePath,
     {"Path",
      {"Search path for source code for", "units. Used in traversal.", "",
       "If you have the RTL source, put", "the path to it here to be able to traverse",
       "into TV, OWL, etc."}}},
};

}  // namespace

const HelpNote* NoteFor(Command command) {
    for (const NoteEntry& e : kNotes)
        if (e.command == command) return &e.note;
    return nullptr;
}

TDialog* MakeNoteBox(const HelpNote& note) {
    int last = 0;
    for (int i = 10; i >= 1; --i) {
        if (!note.lines[static_cast<std::size_t>(i - 1)].empty()) {
            last = i;
            break;
        }
    }
    if (last == 0) return nullptr;
    int width = static_cast<int>(note.title.size());
    for (const std::string& line : note.lines) width = std::max(width, static_cast<int>(line.size()));
    width += 4;
    int height = last + 6;
    auto* dialog = new TDialog({0, 0, width, height}, note.title);
    dialog->options |= ofCentered;
    for (int i = 1; i <= last; ++i)
        dialog->Insert(new TStaticText({2, i + 1, width - 2, i + 2}, note.lines[static_cast<std::size_t>(i - 1)]));
    // For the Dictionary note, 6 lines with the longest at 32 characters, the box is 36 wide and
    // 12 high: text fills rows 2 to 7 and the button spans rows 9 and 10, columns 22 to 31.
    dialog->Insert(new TButton({width - 14, height - 3, width - 4, height - 1}, "~O~k", cmOK, bfDefault));
    return dialog;
}

void ShowNote(TProgram& program, const HelpNote& note) {
    TDialog* box = MakeNoteBox(note);
    if (box != nullptr) program.ExecuteDialog(box);
}

TNoteDialog::TNoteDialog(const TRect& bounds, const std::string& title) : TDialog(bounds, title) {
    eventMask = 0xFFFF;
}

void TNoteDialog::HandleEvent(TEvent& event) {
    TDialog::HandleEvent(event);
    if ((event.what & (evCommand | evBroadcast)) == 0) return;
    const HelpNote* note = NoteFor(event.message.command);
    if (note == nullptr) return;
    // Cleared before the note opens, so the command counts as handled even when the host is not a
    // TProgram and no box appears.
    ClearEvent(event);
    if (auto* program = dynamic_cast<TProgram*>(Host())) ShowNote(*program, *note);
}

}  // namespace pellux
