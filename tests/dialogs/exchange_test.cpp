// The data exchange between the dialogs and the Settings record, both ways: which control holds
// which option (the crossed orders of the 'if' and Indentation dialogs included), the number and
// character conversions, and the options a dialog must leave alone.
#include <functional>
#include <vector>

#include "dialogs_test_support.h"

namespace pellux {
namespace {

// Ties a position in a dialog's data record to one bool of Settings. The accessor returns a
// reference, so the same slot both sets the option and reads it back, and the index also serves as
// the position among the dialog's data-carrying controls.
struct FlagSlot {
    std::size_t index;  // in the dialog's data record
    const char* name;
    std::function<bool&(Settings&)> flag;
};

#define FLAG(index, field) \
    FlagSlot { index, #field, [](Settings& s) -> bool& { return s.field; } }
#define GROUP(index, row, column) \
    FlagSlot { index, #row "." #column, [](Settings& s) -> bool& { return s.groupLayout[row].column; } }

// The slots list the bool options and nothing else, so the indexes may have gaps: in General, 0 to
// 4, 7, 8, 10 and 16 are text fields, and in Capitalization Rules 0 and 1 are the radio clusters.
struct FlagDialog {
    SettingsDialog which;
    const char* title;
    std::vector<FlagSlot> slots;
};

// In the Indentation grid an index is three times the row plus the column, both from zero: the
// After box of loops is row 2, column 2, so 2 * 3 + 2 = 8. A data-carrying control inserted into a
// dialog shifts the indexes of those behind it.
std::vector<FlagDialog> FlagDialogs() {
    return {
        {SettingsDialog::General, "General",
         {FLAG(5, wrapToPunctuation), FLAG(6, blankLineAfterWrap), FLAG(9, breakLine), FLAG(11, padFunction),
          FLAG(12, keepBlankLines), FLAG(13, keepTabCharacters), FLAG(14, upCaseGotoExit),
          FLAG(15, blankLineBeforeWith), FLAG(17, doNotReformatInterface)}},
        {SettingsDialog::Spaces, "Spaces",
         {FLAG(0, aroundArithmetic), FLAG(1, aroundComparison), FLAG(2, aroundRange), FLAG(3, beforeAssignment),
          FLAG(4, afterAssignment), FLAG(5, beforeComma), FLAG(6, afterComma), FLAG(7, beforeSemicolon),
          FLAG(8, afterSemicolon), FLAG(9, beforeColon), FLAG(10, afterColon)}},
        // Before, Indent, After on screen; Before, After, Indent in the record.
        {SettingsDialog::IfStatements, "'if' Statements",
         {FLAG(0, ifBlankLineBefore), FLAG(1, ifIndent), FLAG(2, ifBlankLineAfter), FLAG(3, thenNewlineBefore),
          FLAG(4, thenIndent), FLAG(5, thenNewlineAfter), FLAG(6, elseNewlineBefore), FLAG(7, elseIndent),
          FLAG(8, elseNewlineAfter)}},
        // Grid rows begin .. end, case, loops, subprograms, declarations; columns Indent,
        // Before, After.
        {SettingsDialog::Indentation, "Indentation",
         {GROUP(0, groupBeginEnd, indent),      GROUP(1, groupBeginEnd, blankLineBefore),
          GROUP(2, groupBeginEnd, blankLineAfter), GROUP(3, groupCase, indent),
          GROUP(4, groupCase, blankLineBefore), GROUP(5, groupCase, blankLineAfter),
          GROUP(6, groupLoops, indent),         GROUP(7, groupLoops, blankLineBefore),
          GROUP(8, groupLoops, blankLineAfter), GROUP(9, groupSubprograms, indent),
          GROUP(10, groupSubprograms, blankLineBefore), GROUP(11, groupSubprograms, blankLineAfter),
          GROUP(12, groupDeclarations, indent), GROUP(13, groupDeclarations, blankLineBefore),
          GROUP(14, groupDeclarations, blankLineAfter), FLAG(15, labelsIndent),
          FLAG(16, labelsBlankLineBefore),      FLAG(17, labelsBlankLineAfter),
          FLAG(18, privateIndent),              FLAG(19, privateBlankLineBefore),
          FLAG(20, privateBlankLineAfter)}},
        {SettingsDialog::CapitalizationRules, "Capitalization Rules",
         {FLAG(2, useDictionary), FLAG(3, promptForNewWords), FLAG(4, reserveDirectives)}},
    };
}

// The data-carrying controls of a dialog, in insertion order.
std::vector<TView*> DataControls(TDialog& dialog) {
    std::vector<TView*> views;
    // Views without data are dropped but the order is kept, so position i here has to match
    // element i of the data record.
    for (TView* v : dialog.Subviews())
        if (v->HasData()) views.push_back(v);
    return views;
}

// Sets just the options that d lists; the others keep their defaults. The common starting value
// matters because some defaults are on, and those would blur a test of one option at a time.
Settings WithFlags(const FlagDialog& d, bool on) {
    Settings s = DefaultSettings();
    for (const FlagSlot& slot : d.slots) slot.flag(s) = on;
    return s;
}

// Switches on one option at a time. With all on or all off, two exchanged controls would look the
// same; with only 'if' Indent on, at index 1, a mix-up with Blank Line After puts the 1 at index 2
// and both comparisons fail.
TEST(SettingsExchangeTest, EachCheckBoxHoldsItsOwnOptionBothWays) {
    for (const FlagDialog& d : FlagDialogs()) {
        SCOPED_TRACE(d.title);
        const Settings allOff = WithFlags(d, false);
        for (const FlagSlot& k : d.slots) {
            SCOPED_TRACE(k.name);
            // Record to dialog: only this option's control is checked, in the real dialog too.
            Settings one = allOff;
            k.flag(one) = true;
            TDataRecord data = SettingsDialogData(d.which, one);
            for (const FlagSlot& j : d.slots) EXPECT_EQ(data.at(j.index).word, j.index == k.index ? 1 : 0) << j.name;
            TDialog* dialog = MakeSettingsDialog(d.which);
            dialog->SetData(data);
            std::vector<TView*> controls = DataControls(*dialog);
            // Has to hold before controls is indexed below, and shows that the dialog has one
            // data-carrying control for each record element.
            ASSERT_EQ(controls.size(), data.size());
            TDataValue shown;
            // Asks the single control for its value. The round trip that follows would also
            // succeed if SetData and GetData shared a different order, so this is what pins the
            // option to its place in the dialog.
            controls[k.index]->GetData(shown);
            EXPECT_EQ(shown.word, 1);
            TDataRecord back;
            dialog->GetData(back);
            EXPECT_EQ(back, data);
            delete dialog;

            // Dialog to record: only this option is switched on.
            TDataRecord checked = SettingsDialogData(d.which, allOff);
            // The target starts with the opposite values: the other elements are 0 while stored
            // has the listed options on. An option that the store step skipped would stay true and
            // fail for each k other than its own.
            checked.at(k.index).word = 1;
            Settings stored = WithFlags(d, true);
            StoreSettingsDialogData(d.which, checked, stored);
            for (const FlagSlot& j : d.slots) {
                Settings copy = stored;
                EXPECT_EQ(j.flag(copy), j.index == k.index) << j.name;
            }
        }
    }
}

TEST(SettingsExchangeTest, IndentationLeavesTheFirstFourColumnsOfTheGroupRows) {
    Settings s = DefaultSettings();
    for (GroupLayoutRow& row : s.groupLayout) {
        row.spaceBefore = row.spaceAfter = row.newlineBefore = row.newlineAfter = true;
        row.blankLineBefore = row.blankLineAfter = row.indent = true;
    }
    TDataRecord data = SettingsDialogData(SettingsDialog::Indentation, s);
    // Turns every option that the dialog holds to false. The four space and newline flags of a row
    // have no element in the record and must stay true, which would fail if the store step built a
    // row anew instead of changing its three own fields.
    for (TDataValue& v : data) v.word = 0;
    StoreSettingsDialogData(SettingsDialog::Indentation, data, s);
    for (const GroupLayoutRow& row : s.groupLayout) {
        EXPECT_TRUE(row.spaceBefore && row.spaceAfter && row.newlineBefore && row.newlineAfter);
        EXPECT_FALSE(row.blankLineBefore || row.blankLineAfter || row.indent);
    }
}

TEST(SettingsExchangeTest, GeneralFieldsShowTheirWholeValue) {
    struct Case {
        std::size_t index;
        const char* name;
        std::function<void(Settings&)> set;
        std::string text;
    };
    // As long as the Path input line allows. The last case captures it by reference, so it has to
    // be declared before the array and outlive it.
    const std::string longPath(127, 'p');
    const Case cases[] = {
        {0, "ten-character extension", [](Settings& s) { s.scratchFileExtension = ".ABCDEFGHI"; }, ".ABCDEFGHI"},
        {1, "backup character", [](Settings& s) { s.backupExtensionChar = '$'; }, "$"},
        {1, "no backup character", [](Settings& s) { s.backupExtensionChar = '\0'; }, ""},
        {2, "Indent Spaces 10", [](Settings& s) { s.indentSpaces = 10; }, "10"},
        {3, "Line Wrap Indent 20", [](Settings& s) { s.lineWrapIndent = 20; }, "20"},
        {4, "Minimum Line Length 126", [](Settings& s) { s.minimumLineLength = 126; }, "126"},
        {7, "Left Margin 125", [](Settings& s) { s.leftMargin = 125; }, "125"},
        {8, "Right Margin 127", [](Settings& s) { s.rightMargin = 127; }, "127"},
        {10, "Filler", [](Settings& s) { s.filler = '='; }, "="},
        {16, "Path of 127 characters", [&](Settings& s) { s.path = longPath; }, longPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = DefaultSettings();
        c.set(s);
        TDataRecord data = SettingsDialogData(SettingsDialog::General, s);
        ASSERT_EQ(data.size(), 18u);
        EXPECT_EQ(data[c.index].text, c.text);
        // Through the real input line and back: nothing is cut.
        TDialog* dialog = MakeSettingsDialog(SettingsDialog::General);
        dialog->SetData(data);
        TDataRecord back;
        dialog->GetData(back);
        EXPECT_EQ(back[c.index].text, c.text);
        // Storing over a copy of s must change nothing. The copy matters when there is no backup
        // character: its text is empty, and an empty text keeps the character already stored, here
        // '\0'. Over the defaults it would leave '~'.
        Settings stored = s;
        StoreSettingsDialogData(SettingsDialog::General, back, stored);
        EXPECT_EQ(stored, s);
        delete dialog;
    }
}

TEST(SettingsExchangeTest, GeneralFieldsConvertTheirText) {
    struct Case {
        std::size_t index;
        std::string text;
        std::function<bool(const Settings&)> expect;
        const char* name;
    };
    // $7F is 7 * 16 + 15 = 127, while ab without the dollar sign is no number and gives 1. Emptied
    // fields differ by type: a number becomes 1, a character keeps its old value and the path
    // becomes empty. Ranges are not checked at this stage, so -1 is stored as it is.
    const Case cases[] = {
        {2, " 7 ", [](const Settings& s) { return s.indentSpaces == 7; }, "blanks around a number"},
        {4, "ab", [](const Settings& s) { return s.minimumLineLength == 1; }, "not a number gives 1"},
        {7, "", [](const Settings& s) { return s.leftMargin == 1; }, "an empty number field gives 1"},
        {8, "$7F", [](const Settings& s) { return s.rightMargin == 127; }, "hexadecimal"},
        {3, "-1", [](const Settings& s) { return s.lineWrapIndent == -1; }, "negative, for validation to refuse"},
        {1, "#", [](const Settings& s) { return s.backupExtensionChar == '#'; }, "backup character typed"},
        {1, "", [](const Settings& s) { return s.backupExtensionChar == '~'; }, "emptied backup character kept"},
        {10, "", [](const Settings& s) { return s.filler == '-'; }, "emptied filler kept"},
        {0, ".B", [](const Settings& s) { return s.scratchFileExtension == ".B"; }, "extension"},
        {16, "", [](const Settings& s) { return s.path.empty(); }, "emptied path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = DefaultSettings();
        TDataRecord data = SettingsDialogData(SettingsDialog::General, s);
        data.at(c.index).text = c.text;
        StoreSettingsDialogData(SettingsDialog::General, data, s);
        EXPECT_TRUE(c.expect(s));
    }
}

TEST(SettingsExchangeTest, RadioButtonsHoldTheModes) {
    Settings s = DefaultSettings();
    s.reservedWord = 2;  // Cap
    s.identifier = 4;    // Echo first
    TDataRecord data = SettingsDialogData(SettingsDialog::CapitalizationRules, s);
    // Two radio clusters come first, then three check boxes at 2 to 4. A cluster's word is the
    // zero-based number of its marked button, the same number that the setting holds.
    ASSERT_EQ(data.size(), 5u);
    EXPECT_EQ(data[0].word, 2);
    EXPECT_EQ(data[1].word, 4);
    TDialog* dialog = MakeSettingsDialog(SettingsDialog::CapitalizationRules);
    dialog->SetData(data);
    auto* reserved = dynamic_cast<TRadioButtons*>(DataControls(*dialog)[0]);
    auto* identifier = dynamic_cast<TRadioButtons*>(DataControls(*dialog)[1]);
    ASSERT_TRUE(reserved && identifier);
    EXPECT_TRUE(reserved->Mark(2));
    EXPECT_TRUE(identifier->Mark(4));
    delete dialog;
    // The new values differ from the stored 2 and 4 and from each other, so neither a skipped
    // write nor an exchange of the two clusters can pass.
    data[0].word = 0;
    data[1].word = 1;
    StoreSettingsDialogData(SettingsDialog::CapitalizationRules, data, s);
    EXPECT_EQ(s.reservedWord, 0);
    EXPECT_EQ(s.identifier, 1);
}

}  // namespace
}  // namespace pellux
