// The five settings dialogs: each is one table of controls, from which the dialog is built and
// its data exchanged with the Settings record, so the two can never disagree on the order.
#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "dialogs/dialogs.h"
#include "options/settings.h"
#include "text/text.h"

namespace pellux {

namespace {

// Where a control's value lives in the record.
using FlagOption = bool& (*)(Settings&);
using NumberOption = std::int16_t& (*)(Settings&);
using CharOption = char& (*)(Settings&);
using TextOption = std::string& (*)(Settings&);
using OptionRef = std::variant<std::monostate, FlagOption, NumberOption, CharOption, TextOption>;

// Turns a pointer to member into a plain function, so that options of one type share one pointer
// type whatever member they name. The return type follows the member: naming a bool where a
// NumberOption is expected does not compile.
template <auto Member>
auto& Field(Settings& settings) {
    return settings.*Member;
}

// Row and column are both template arguments because a plain function pointer has no place to
// carry a row number chosen at run time.
template <int Row, bool GroupLayoutRow::*Member>
bool& GroupFlag(Settings& settings) {
    return settings.groupLayout[Row].*Member;
}

// Digits a number field needs for every value its option may hold: the margins and the
// minimum line length stay below 128, Indent Spaces up to 10, Line Wrap Indent up to 20. A
// narrower field would cut a valid value, and a bare OK would store the cut one.
constexpr int kSmallNumberDigits = 2;
// With two digits, a margin of 127 would be shown as "12" by the cut in ValueOf, and OK would
// store 12.
constexpr int kMarginDigits = 3;

enum class Kind { checkBox, radioButtons, inputLine, button, noteButton, staticText };

// The helpers below fill this by position, so a member added or moved here changes what their
// braces mean. An option left as monostate marks a control that has no slot in the data record.
struct ControlEntry {
    Kind kind;
    TRect bounds;
    std::vector<std::string> texts;  // the cluster's items, the button's title or the text
    OptionRef option;
    int length = 0;       // an input line's characters
    Command command = 0;  // a button's
};

// The order of controls serves three purposes at once: the order of insertion, the tab order and
// the order of the values in the data record. Set notes when the table holds a note button,
// because a plain TDialog would not open the note.
struct DialogLayout {
    TRect bounds;
    std::string title;
    bool notes = false;
    std::vector<ControlEntry> controls;
};

// One item per cluster keeps the value to a single bit: ValueOf writes 1 or 0, and each flag gets
// its own slot in the data record.
ControlEntry CheckBox(TRect bounds, std::string item, FlagOption option) {
    return {Kind::checkBox, bounds, {std::move(item)}, option};
}

// The option holds the index of the chosen item, stored without translation. Reordering the items
// or inserting one in the middle therefore changes the meaning of numbers already saved.
ControlEntry RadioButtons(TRect bounds, std::vector<std::string> items, NumberOption option) {
    return {Kind::radioButtons, bounds, std::move(items), option};
}

// An input line of `length` characters at (x, y): two columns wider, for its margins.
TRect FieldBounds(int x, int y, int length) { return {x, y, x + length + 2, y + 1}; }

// The length sets both the width of the field and the cut in ValueOf. Two digits at (25, 5) give
// the bounds {25, 5, 29, 6}.
ControlEntry NumberField(int x, int y, int length, NumberOption option) {
    return {Kind::inputLine, FieldBounds(x, y, length), {}, option, length};
}

ControlEntry CharField(int x, int y, CharOption option) {
    return {Kind::inputLine, FieldBounds(x, y, 1), {}, option, 1};
}

// Bounds and length are independent here, unlike in the number and character fields, so the field
// can hold more text than it has columns to show.
ControlEntry TextField(TRect bounds, int length, TextOption option) {
    return {Kind::inputLine, bounds, {}, option, length};
}

// The empty braces leave the option as monostate, so the button is passed over when data is
// exchanged and can stand anywhere in the table without shifting a value.
ControlEntry Button(TRect bounds, std::string title, Command command) {
    return {Kind::button, bounds, {std::move(title)}, {}, 0, command};
}

// The command must be one that NoteFor knows; with another, TNoteDialog finds no note and leaves
// the event alone.
ControlEntry NoteButton(TRect bounds, Command command) {
    return {Kind::noteButton, bounds, {"Note:"}, {}, 0, command};
}

ControlEntry Text(TRect bounds, std::string text) {
    return {Kind::staticText, bounds, {std::move(text)}, {}};
}

// The table is built on the first call and shared by later ones, so callers may keep the
// reference. It yields 18 values: note buttons take no slot, so "Wrap to Punctuation" is value 5
// and "Blank Line After Wrap" is value 6, counted from 0, although a note button stands between
// them.
const DialogLayout& GeneralLayout() {
    static const DialogLayout layout{
        {2, 1, 78, 19},
        "General",
        true,
        {
            TextField({25, 2, 37, 3}, static_cast<int>(kShortStringCapacity),
                      &Field<&Settings::scratchFileExtension>),
            CharField(25, 3, &Field<&Settings::backupExtensionChar>),
            NumberField(25, 5, kSmallNumberDigits, &Field<&Settings::indentSpaces>),
            NumberField(25, 6, kSmallNumberDigits, &Field<&Settings::lineWrapIndent>),
            NumberField(25, 7, kMarginDigits, &Field<&Settings::minimumLineLength>),
            CheckBox({1, 9, 26, 10}, "Wrap to Punctuation", &Field<&Settings::wrapToPunctuation>),
            NoteButton({27, 9, 36, 11}, cmNoteContinuation),
            CheckBox({1, 10, 32, 11}, "Blank Line After Wrap", &Field<&Settings::blankLineAfterWrap>),
            NumberField(57, 2, kMarginDigits, &Field<&Settings::leftMargin>),
            NumberField(57, 3, kMarginDigits, &Field<&Settings::rightMargin>),
            CheckBox({38, 5, 54, 6}, "Break Line", &Field<&Settings::breakLine>),
            CharField(61, 5, &Field<&Settings::filler>),
            NoteButton({65, 5, 74, 7}, cmNoteBreakLine),
            CheckBox({38, 7, 64, 8}, "Pad 'function', etc.", &Field<&Settings::padFunction>),
            NoteButton({65, 7, 74, 9}, cmNotePad),
            CheckBox({38, 8, 60, 9}, "Keep Blank Lines", &Field<&Settings::keepBlankLines>),
            NoteButton({65, 8, 74, 10}, cmNoteKeepBlank),
            CheckBox({38, 9, 63, 10}, "Keep Tab Characters", &Field<&Settings::keepTabCharacters>),
            CheckBox({38, 10, 67, 11}, "UpCase GOTO, EXIT, etc.", &Field<&Settings::upCaseGotoExit>),
            CheckBox({38, 11, 68, 12}, "Blank line before 'with'",
                     &Field<&Settings::blankLineBeforeWith>),
            TextField({7, 13, 62, 14}, static_cast<int>(kPathCapacity), &Field<&Settings::path>),
            NoteButton({65, 13, 74, 15}, cmNotePath),
            CheckBox({1, 15, 46, 16}, "Do not reformat interface part of unit",
                     &Field<&Settings::doNotReformatInterface>),
            Button({52, 15, 62, 17}, "OK", cmOK),
            Button({62, 15, 72, 17}, "Cancel", cmCancel),
            Text({2, 2, 24, 3}, "Scratch File Extension"),
            Text({2, 3, 23, 4}, "Backup Extension Char"),
            Text({2, 5, 15, 6}, "Indent Spaces"),
            Text({2, 6, 18, 7}, "Line Wrap Indent"),
            Text({2, 7, 21, 8}, "Minimum Line Length"),
            Text({38, 2, 49, 3}, "Left Margin"),
            Text({38, 3, 50, 4}, "Right Margin"),
            Text({55, 5, 61, 6}, "Filler"),
            Text({2, 13, 6, 14}, "Path"),
        }};
    return layout;
}

// The boxes for assignment, comma, semicolon and colon come in pairs on one row, and just the
// right-hand one names the token. Keep each pair together, or a bare "Before" loses its meaning.
// The eleven boxes give eleven values, with "Before" ahead of "After" in each pair.
const DialogLayout& SpacesLayout() {
    static const DialogLayout layout{
        {17, 2, 64, 16},
        "Spaces",
        false,
        {
            CheckBox({2, 2, 25, 3}, "Around Arithmetic", &Field<&Settings::aroundArithmetic>),
            CheckBox({2, 3, 25, 4}, "Around Comparison", &Field<&Settings::aroundComparison>),
            CheckBox({2, 4, 25, 5}, "Around Range", &Field<&Settings::aroundRange>),
            CheckBox({2, 6, 14, 7}, "Before", &Field<&Settings::beforeAssignment>),
            CheckBox({14, 6, 36, 7}, "After Assignment", &Field<&Settings::afterAssignment>),
            CheckBox({2, 7, 14, 8}, "Before", &Field<&Settings::beforeComma>),
            CheckBox({14, 7, 36, 8}, "After Comma", &Field<&Settings::afterComma>),
            CheckBox({2, 8, 14, 9}, "Before", &Field<&Settings::beforeSemicolon>),
            CheckBox({14, 8, 36, 9}, "After Semicolon", &Field<&Settings::afterSemicolon>),
            CheckBox({2, 9, 14, 10}, "Before", &Field<&Settings::beforeColon>),
            CheckBox({14, 9, 36, 10}, "After Colon", &Field<&Settings::afterColon>),
            Button({23, 11, 33, 13}, "OK", cmOK),
            Button({34, 11, 44, 13}, "Cancel", cmCancel),
            Text({25, 2, 36, 3}, "( + - * / )"),
            Text({25, 3, 43, 4}, "( = <> > < >= <= )"),
            Text({25, 4, 31, 5}, "( .. )"),
        }};
    return layout;
}

// The dialog's columns are Before, Indent, After; the record keeps `'if'` as Before, After,
// Indent and `then` / `else` as Before, After, Indent too.
const DialogLayout& IfLayout() {
    // Each box names its own field, so the order here need not match the record. Value 1 is
    // ifIndent and value 2 is ifBlankLineAfter, following the columns on screen.
    static const DialogLayout layout{
        {8, 2, 72, 14},
        "'if' Statements",
        false,
        {
            CheckBox({2, 2, 25, 3}, "Blank Line Before", &Field<&Settings::ifBlankLineBefore>),
            CheckBox({26, 2, 38, 3}, "Indent", &Field<&Settings::ifIndent>),
            CheckBox({39, 2, 61, 3}, "Blank Line After", &Field<&Settings::ifBlankLineAfter>),
            CheckBox({4, 5, 24, 6}, "Newline Before", &Field<&Settings::thenNewlineBefore>),
            CheckBox({4, 6, 24, 7}, "Indent", &Field<&Settings::thenIndent>),
            CheckBox({4, 7, 24, 8}, "Newline After", &Field<&Settings::thenNewlineAfter>),
            CheckBox({38, 5, 58, 6}, "Newline Before", &Field<&Settings::elseNewlineBefore>),
            CheckBox({38, 6, 58, 7}, "Indent", &Field<&Settings::elseIndent>),
            CheckBox({38, 7, 58, 8}, "Newline After", &Field<&Settings::elseNewlineAfter>),
            Button({38, 9, 48, 11}, "OK", cmOK),
            Button({49, 9, 59, 11}, "Cancel", cmCancel),
            Text({4, 4, 8, 5}, "then"),
            Text({38, 4, 42, 5}, "else"),
        }};
    return layout;
}

// One grid row of the Indentation dialog: Indent, Blank Line Before, Blank Line After.
void AddIndentationRow(std::vector<ControlEntry>& controls, int y, FlagOption indent,
                       FlagOption before, FlagOption after) {
    // The item is a single blank because the column headings and row names are separate static
    // texts; moving a column means moving its heading too. Each row adds three values in this
    // order.
    controls.push_back(CheckBox({18, y, 23, y + 1}, " ", indent));
    controls.push_back(CheckBox({28, y, 33, y + 1}, " ", before));
    controls.push_back(CheckBox({36, y, 41, y + 1}, " ", after));
}

// The row of the record is fixed at compile time, as GroupFlag requires, while y is just the place
// on screen. The two are unrelated, so rows can be shown in any order.
template <int Row>
void AddGroupRow(std::vector<ControlEntry>& controls, int y) {
    AddIndentationRow(controls, y, &GroupFlag<Row, &GroupLayoutRow::indent>,
                      &GroupFlag<Row, &GroupLayoutRow::blankLineBefore>,
                      &GroupFlag<Row, &GroupLayoutRow::blankLineAfter>);
}

// The grid's rows run begin .. end, case, loops, subprograms, declarations: not the record's
// order of the Group Layout Rows (loops, subprograms, declarations, case, begin .. end).
DialogLayout BuildIndentationLayout() {
    // Filled by calls rather than one braced list, since each grid row adds three controls. The
    // seven rows give 21 values: begin .. end has 0 to 2, case 3 to 5 and loops 6 to 8, whatever
    // their place in groupLayout.
    DialogLayout layout{{15, 1, 61, 20}, "Indentation", false, {}};
    std::vector<ControlEntry>& c = layout.controls;
    AddGroupRow<groupBeginEnd>(c, 5);
    AddGroupRow<groupCase>(c, 6);
    AddGroupRow<groupLoops>(c, 7);
    AddGroupRow<groupSubprograms>(c, 8);
    AddGroupRow<groupDeclarations>(c, 9);
    AddIndentationRow(c, 13, &Field<&Settings::labelsIndent>,
                      &Field<&Settings::labelsBlankLineBefore>,
                      &Field<&Settings::labelsBlankLineAfter>);
    AddIndentationRow(c, 14, &Field<&Settings::privateIndent>,
                      &Field<&Settings::privateBlankLineBefore>,
                      &Field<&Settings::privateBlankLineAfter>);
    // The buttons follow the last check box, so tabbing goes through the whole grid before it
    // reaches them.
    c.push_back(Button({20, 16, 30, 18}, "OK", cmOK));
    c.push_back(Button({33, 16, 43, 18}, "Cancel", cmCancel));
    c.push_back(Text({17, 3, 23, 4}, "Indent"));
    c.push_back(Text({29, 2, 39, 3}, "Blank Line"));
    c.push_back(Text({28, 3, 34, 4}, "Before"));
    c.push_back(Text({36, 3, 41, 4}, "After"));
    c.push_back(Text({3, 5, 15, 6}, "begin .. end"));
    c.push_back(Text({3, 6, 7, 7}, "case"));
    c.push_back(Text({3, 7, 8, 8}, "loops"));
    c.push_back(Text({3, 8, 14, 9}, "subprograms"));
    c.push_back(Text({3, 9, 15, 10}, "declarations"));
    c.push_back(Text({13, 11, 27, 12}, "Hanging Indent"));
    c.push_back(Text({3, 13, 9, 14}, "labels"));
    c.push_back(Text({3, 14, 16, 15}, "private, etc."));
    return layout;
}

// Holds the one built copy, so filling the dialog and storing its data walk the same table without
// building it again.
const DialogLayout& IndentationLayout() {
    static const DialogLayout layout = BuildIndentationLayout();
    return layout;
}

// Value 0 is the reserved word mode and value 1 the identifier mode, since the headings before
// them take no slot. "As is" is index 3 in both lists. "Echo first", index 4, is offered for
// identifiers alone, as reserved words are respelled in a table where RecaseTableEntry leaves that
// mode without effect.
const DialogLayout& CapitalizationLayout() {
    static const DialogLayout layout{
        {14, 1, 58, 17},
        "Capitalization Rules",
        true,
        {
            Text({5, 2, 18, 3}, "Reserved Word"),
            RadioButtons({5, 3, 16, 7}, {"Upper", "Lower", "Cap", "As is"},
                         &Field<&Settings::reservedWord>),
            Text({25, 2, 35, 3}, "Identifier"),
            RadioButtons({25, 3, 41, 8}, {"Upper", "Lower", "Cap", "As is", "Echo first"},
                         &Field<&Settings::identifier>),
            CheckBox({5, 9, 31, 10}, "Use Dictionary", &Field<&Settings::useDictionary>),
            NoteButton({31, 9, 40, 11}, cmNoteDictionary),
            CheckBox({5, 10, 31, 11}, "Prompt for new words", &Field<&Settings::promptForNewWords>),
            CheckBox({5, 11, 31, 12}, "Reserve Directives", &Field<&Settings::reserveDirectives>),
            NoteButton({31, 11, 40, 13}, cmNoteDirectives),
            Button({21, 13, 31, 15}, "OK", cmOK),
            Button({31, 13, 41, 15}, "Cancel", cmCancel),
        }};
    return layout;
}

// There is no default label, so a compiler that checks enum switches can point out a new dialog
// without a case. The last enumerator breaks out to the final return, which also gives every other
// value a layout.
const DialogLayout& LayoutOf(SettingsDialog which) {
    switch (which) {
        case SettingsDialog::General: return GeneralLayout();
        case SettingsDialog::Spaces: return SpacesLayout();
        case SettingsDialog::IfStatements: return IfLayout();
        case SettingsDialog::Indentation: return IndentationLayout();
        case SettingsDialog::CapitalizationRules: break;
    }
    return CapitalizationLayout();
}

// Returns a new view that the caller must hand to an owner; MakeSettingsDialog inserts it into the
// dialog. Clusters take the whole list of texts, while buttons and static texts read the first
// one, so their entries must have at least one.
TView* MakeControl(const ControlEntry& c) {
    switch (c.kind) {
        case Kind::checkBox: return new TCheckBoxes(c.bounds, c.texts);
        case Kind::radioButtons: return new TRadioButtons(c.bounds, c.texts);
        case Kind::inputLine: return new TInputLine(c.bounds, c.length);
        case Kind::button: return new TButton(c.bounds, c.texts.front(), c.command, bfNormal);
        case Kind::noteButton:
            return new TButton(c.bounds, c.texts.front(), c.command, bfBroadcast);
        case Kind::staticText: break;
    }
    return new TStaticText(c.bounds, c.texts.front());
}

// Tests the option and not the kind of control. Filling and storing both skip controls by this
// same test, which is what keeps value i tied to the same option in both directions.
bool CarriesData(const ControlEntry& c) { return !std::holds_alternative<std::monostate>(c.option); }

// Reads the record without changing it; the parameter is not const because the accessors return
// writable references. Either the word or the text is set, according to the option, and StoreValue
// must read back the same one.
TDataValue ValueOf(const ControlEntry& c, Settings& settings) {
    TDataValue value;
    if (auto flag = std::get_if<FlagOption>(&c.option)) {
        value.word = (*flag)(settings) ? 1 : 0;
    } else if (auto number = std::get_if<NumberOption>(&c.option)) {
        // Two kinds of control share NumberOption. Radio buttons need the number as an index, so
        // identifier mode 4 becomes word 4, while an input line needs decimal text, so a margin of
        // 80 becomes "80".
        if (c.kind == Kind::radioButtons)
            value.word = static_cast<std::uint16_t>((*number)(settings));
        else
            value.text = NumberToText((*number)(settings)).substr(0, static_cast<std::size_t>(c.length));
    } else if (auto character = std::get_if<CharOption>(&c.option)) {
        const char ch = (*character)(settings);
        // A zero character gives an empty field rather than a text holding a NUL. StoreValue
        // ignores an empty field, so a plain OK leaves the zero in place.
        if (ch != '\0') value.text.assign(1, ch);
    } else if (auto text = std::get_if<TextOption>(&c.option)) {
        // Cut to what the input line can hold. With OK the cut text is what goes back into the
        // record, so the length must cover every valid value.
        value.text = (*text)(settings).substr(0, static_cast<std::size_t>(c.length));
    }
    return value;
}

// Text To Number, with text that is no number giving 1; a value beyond 16 bits is held at
// the nearest end, which validation then refuses, rather than wrapped into a valid one.
std::int16_t FieldNumber(const std::string& text) {
    const std::int32_t n = TextToNumber(text);
    // Must come before the range check: the marker is itself a 32-bit value and would otherwise be
    // clamped like a real number.
    if (n == NotANumber) return 1;
    constexpr std::int32_t low = std::numeric_limits<std::int16_t>::min();
    constexpr std::int32_t high = std::numeric_limits<std::int16_t>::max();
    // A value of 65540 becomes 32767; a bare cast would wrap it to 4, which could pass for a valid
    // indent.
    return static_cast<std::int16_t>(n < low ? low : n > high ? high : n);
}

// The reverse of ValueOf, with the same choice of word or text for each option. Values go in
// without a range check here, since CommitSettings validates the record as a whole. An entry
// without an option matches no branch and changes nothing.
void StoreValue(const ControlEntry& c, const TDataValue& value, Settings& settings) {
    if (auto flag = std::get_if<FlagOption>(&c.option)) {
        (*flag)(settings) = value.word != 0;
    } else if (auto number = std::get_if<NumberOption>(&c.option)) {
        // The index goes back as it came, without the text conversion, because radio buttons leave
        // the text empty and FieldNumber is meant for typed input.
        if (c.kind == Kind::radioButtons)
            (*number)(settings) = static_cast<std::int16_t>(value.word);
        else
            (*number)(settings) = FieldNumber(value.text);
    } else if (auto character = std::get_if<CharOption>(&c.option)) {
        // An emptied field names no character: the option keeps the one it had.
        if (!value.text.empty()) (*character)(settings) = value.text.front();
    } else if (auto text = std::get_if<TextOption>(&c.option)) {
        (*text)(settings) = value.text;
    }
}

}  // namespace

// The caller receives a dialog that is not yet on screen and holds no settings; RunSettingsDialog
// fills it with SetData and then passes it to ExecuteDialog.
TDialog* MakeSettingsDialog(SettingsDialog which) {
    const DialogLayout& layout = LayoutOf(which);
    // The note commands arrive as broadcasts, which TNoteDialog answers. The other dialogs have no
    // note buttons and do without it.
    TDialog* dialog = layout.notes ? new TNoteDialog(layout.bounds, layout.title)
                                 : new TDialog(layout.bounds, layout.title);
    for (const ControlEntry& c : layout.controls) dialog->Insert(MakeControl(c));
    return dialog;
}

TDataRecord SettingsDialogData(SettingsDialog which, const Settings& settings) {
    Settings source = settings;  // the accessors hand out references into a record
    TDataRecord data;
    for (const ControlEntry& c : LayoutOf(which).controls)
        if (CarriesData(c)) data.push_back(ValueOf(c, source));
    return data;
}

// Walks the table in the same order as SettingsDialogData, so data must come from the same dialog.
// The values carry no names, and a record from another dialog would land in the wrong options.
void StoreSettingsDialogData(SettingsDialog which, const TDataRecord& data, Settings& settings) {
    std::size_t i = 0;
    for (const ControlEntry& c : LayoutOf(which).controls) {
        if (!CarriesData(c)) continue;
        // A short record stops the walk and leaves the remaining options as they were: three
        // values for Spaces set arithmetic, comparison and range only. Surplus values are ignored,
        // and an empty record changes nothing.
        if (i >= data.size()) return;
        StoreValue(c, data[i++], settings);
    }
}

Command RunSettingsDialog(TProgram& program, SettingsStore& settings, SettingsDialog which) {
    TDialog* dialog = MakeSettingsDialog(which);
    // Filled from the working record before the dialog runs, so it opens with the current values.
    dialog->SetData(SettingsDialogData(which, settings.working()));
    TDataRecord data;
    // The values are fetched in the callback, while the dialog still exists; after ExecuteDialog
    // returns it can no longer be asked.
    const Command result = program.ExecuteDialog(dialog, [&](TDialog& d, Command closedWith) {
        // Any other way of closing leaves data empty and the working record untouched.
        if (closedWith == cmOK) d.GetData(data);
    });
    // Committed once the dialog is gone, so a validation message stands on its own.
    if (result == cmOK) {
        // The working record must be updated before the commit, which works on that record and
        // takes just the path as its argument.
        StoreSettingsDialogData(which, data, settings.working());
        settings.CommitSettings(settings.preferencePath());
    }
    // Tells how the dialog was closed, not whether the commit accepted the values: cmOK is
    // returned even if validation refused them.
    return result;
}

// The menu commands drop the closing command, so a caller that needs to know about OK or Cancel
// must use RunSettingsDialog directly.
void GeneralOptions(TProgram& program, SettingsStore& settings) {
    RunSettingsDialog(program, settings, SettingsDialog::General);
}

void SpacesOptions(TProgram& program, SettingsStore& settings) {
    RunSettingsDialog(program, settings, SettingsDialog::Spaces);
}

void IfOptions(TProgram& program, SettingsStore& settings) {
    RunSettingsDialog(program, settings, SettingsDialog::IfStatements);
}

void IndentationOptions(TProgram& program, SettingsStore& settings) {
    RunSettingsDialog(program, settings, SettingsDialog::Indentation);
}

// New rules take effect at the next PrepareCapitalization that reads the working record.
// Capitalizer keeps its own copy of the options, so a run already prepared goes on with the old
// ones.
void CapitalizationRules(TProgram& program, SettingsStore& settings) {
    RunSettingsDialog(program, settings, SettingsDialog::CapitalizationRules);
}

}  // namespace pellux
