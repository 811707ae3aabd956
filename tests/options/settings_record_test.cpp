// The Settings record: its byte layout, its defaults and the checks of Validate Settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "options/settings.h"

namespace pellux {
namespace {

// The default record as its file bytes, built from the layout table field by field (not from
// the serializer), so that a field at the wrong offset or with the wrong default shows up.
std::string DefaultImage() {
    // The record starts as all zeros, so the unused tail of each string field is zero without
    // being written. The lambdas and assignments below overwrite bytes in place and must never
    // change the length.
    std::string b(kSettingsRecordSize, '\0');
    // A string field is a length byte followed by its text. The replaced range is as long as the
    // text, so the record keeps its size. The capacity is not checked here: the text must fit its
    // field, or it would run into the next one.
    auto str = [&](std::size_t at, std::string_view text) {
        b[at] = static_cast<char>(text.size());
        b.replace(at + 1, text.size(), text);
    };
    // Numbers take two bytes, low byte first: 80 becomes 0x50, 0x00.
    auto i16 = [&](std::size_t at, int v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    b.replace(0, 4, "4.00");
    // The path field holds up to 127 characters. Its length byte at 4 and the text from 5 on
    // therefore end just before Indent Spaces at 132.
    str(4, "\\bp\\rtl\\common;\\bp\\rtl\\str;\\bp\\rtl\\tv");
    i16(132, 2);    // Indent Spaces
    i16(134, 0);    // Line Wrap Indent
    i16(136, 80);   // Right Margin
    i16(138, 0);    // Left Margin
    i16(140, 30);   // Minimum Line Length
    b[142] = 0;     // Keep Tab Characters
    // The reserved bytes have defaults of their own and are compared like any other field, so the
    // serializer has to carry them.
    b[143] = 5;     // reserved
    b[144] = 0;     // reserved
    b[145] = 1;     // Break Line
    b[146] = '-';   // Filler
    b[147] = 1;     // UpCase GOTO, EXIT, etc.
    b[148] = 0;     // Blank line before 'with'
    b[149] = 0;     // Keep Blank Lines
    b[150] = 1;     // Wrap to Punctuation
    b[151] = 0;     // Blank Line After Wrap
    b[152] = 0;     // Pad 'function', etc.
    b[153] = 1;     // Reserve Directives
    i16(154, 4);    // Identifier: Echo first
    b[156] = 0;     // Use Dictionary
    b[157] = 1;     // Prompt for new words
    b[158] = 0;     // Join Else If
    i16(159, 1);    // Reserved Word: Lower
    // The length goes to 161 and the text to 162 through 165. With a capacity of 10 the field ends
    // at 171, right before the backup character at 172.
    str(161, ".WRK");
    b[172] = '~';
    b[173] = 1;     // Do not reformat interface part of unit
    // Four string fields of 11 bytes each follow one another from here, a length byte and 10
    // characters, so the flags begin at 207 + 11 = 218.
    str(174, "{+c}");
    str(185, "{-c}");
    str(196, "{+e}");
    str(207, "{-e}");
    // Around Arithmetic .. After Comma
    const char spaces[11] = {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1};
    for (int i = 0; i < 11; ++i) b[218 + i] = spaces[i];
    for (int i = 229; i <= 234; ++i) b[i] = 1;  // labels, private: Indent, Blank Before/After
    // The columns are Space Before, Space After, Newline Before, Newline After, Blank Line Before,
    // Blank Line After and Indent. The rows must stay in the order of the group indexes, because
    // the offset is computed from both.
    const char rows[5][7] = {
        {0, 0, 1, 0, 1, 1, 1},  // loops
        {0, 0, 1, 0, 1, 1, 1},  // subprograms
        {0, 0, 1, 1, 1, 1, 1},  // declarations
        {0, 0, 1, 0, 1, 1, 1},  // case
        {0, 0, 1, 1, 0, 0, 1},  // begin .. end
    };
    // The table is stored row by row from 235. Row 4, column 4 lands at 235 + 28 + 4 = 267, and
    // the 35 bytes end at 269.
    for (int g = 0; g < 5; ++g)
        for (int c = 0; c < 7; ++c) b[235 + 7 * g + c] = rows[g][c];
    // The two leading zeros are the blank line flags of 'if'. Its Indent follows, then Newline
    // Before, Newline After and Indent for 'then' and again for 'else'. They fill 270 through 278,
    // the end of the record.
    const char ifs[9] = {0, 0, 1, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 9; ++i) b[270 + i] = ifs[i];
    return b;
}

// The size check is an ASSERT because the loop indexes both strings by the expected length; with a
// shorter actual string it would read past the end. The bytes themselves use EXPECT, so one run
// lists every differing offset.
void ExpectSameBytes(const std::string& expected, const std::string& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Going through unsigned char prints a byte as a number from 0 to 255, not as a character
        // or a negative value.
        EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(expected[i])),
                  static_cast<int>(static_cast<unsigned char>(actual[i])))
            << "at offset " << i;
    }
}

// Every field different from its default, and still valid.
Settings ChangedSettings() {
    // The version keeps its default. Several numbers sit on their upper limits (indent 10, wrap
    // 20, right margin 127), and 3 + 50 stays below 127, so the record still passes validation.
    Settings s = DefaultSettings();
    // Each changed string must also differ in length from its default, because the round trip test
    // compares only the byte at the field's offset, and that is the length. Here it is 27 against
    // 37.
    s.path = "/usr/src/units;/home/me/lib";
    s.indentSpaces = 10;
    s.lineWrapIndent = 20;
    s.rightMargin = 127;
    s.leftMargin = 3;
    s.minimumLineLength = 50;
    s.keepTabCharacters = true;
    // Both reserved values are above 127, so a sign error when reading or writing a single byte
    // would break the comparison.
    s.reserved143 = 0xAB;
    s.reserved144 = 0xFE;
    s.breakLine = false;
    s.filler = '=';
    s.upCaseGotoExit = false;
    s.blankLineBeforeWith = true;
    s.keepBlankLines = true;
    s.wrapToPunctuation = false;
    s.blankLineAfterWrap = true;
    s.padFunction = true;
    s.reserveDirectives = false;
    s.identifier = 2;
    s.useDictionary = true;
    s.promptForNewWords = false;
    s.joinElseIf = true;
    s.reservedWord = 0;
    s.scratchFileExtension = ".$$";
    s.backupExtensionChar = '!';
    s.doNotReformatInterface = false;
    // This fills all 10 characters of the field, while the next one is empty; together they cover
    // both ends of the allowed length.
    s.reserved174 = "abcdefghij";
    s.reserved185 = "";
    s.excludeStartComment = "{ off }";
    s.excludeEndComment = "{ on }";
    s.aroundArithmetic = false;
    s.aroundComparison = false;
    s.aroundRange = false;
    s.beforeAssignment = false;
    s.beforeColon = true;
    s.beforeSemicolon = true;
    s.beforeComma = true;
    s.afterAssignment = false;
    s.afterColon = false;
    s.afterSemicolon = false;
    s.afterComma = false;
    s.labelsIndent = false;
    s.labelsBlankLineBefore = false;
    s.labelsBlankLineAfter = false;
    s.privateIndent = false;
    s.privateBlankLineBefore = false;
    s.privateBlankLineAfter = false;
    // The flags are flipped instead of set because the defaults differ from row to row and column
    // to column.
    for (GroupLayoutRow& row : s.groupLayout) {
        row.spaceBefore = !row.spaceBefore;
        row.spaceAfter = !row.spaceAfter;
        row.newlineBefore = !row.newlineBefore;
        row.newlineAfter = !row.newlineAfter;
        row.blankLineBefore = !row.blankLineBefore;
        row.blankLineAfter = !row.blankLineAfter;
        row.indent = !row.indent;
    }
    s.ifBlankLineBefore = true;
    s.ifBlankLineAfter = true;
    s.ifIndent = false;
    s.thenNewlineBefore = false;
    s.thenNewlineAfter = false;
    s.thenIndent = false;
    s.elseNewlineBefore = false;
    s.elseNewlineAfter = false;
    s.elseIndent = false;
    return s;
}

// The expected bytes do not come from the serializer, so a field written to the wrong place cannot
// hide behind a parser that makes the same mistake.
TEST(SettingsRecord, DefaultsSerializeToTheDocumentedImage) {
    ExpectSameBytes(DefaultImage(), SerializeSettings(DefaultSettings()));
}

// The reverse direction, again from the hand-built image. The comparison of whole records covers
// the fields; the single checks after it pin a few to literal values, so they do not depend on
// DefaultSettings being right.
TEST(SettingsRecord, DocumentedImageParsesToTheDefaults) {
    const std::optional<Settings> parsed = ParseSettings(DefaultImage());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == DefaultSettings());
    EXPECT_EQ("4.00", parsed->version);
    EXPECT_EQ(".WRK", parsed->scratchFileExtension);
    EXPECT_EQ(4, parsed->identifier);
    // This flag and the next have opposite values at offsets 252 and 267, so a table read with
    // rows and columns exchanged would be noticed.
    EXPECT_TRUE(parsed->groupLayout[groupDeclarations].newlineAfter);
    EXPECT_FALSE(parsed->groupLayout[groupBeginEnd].blankLineBefore);
}

TEST(SettingsRecord, EveryChangedFieldRoundTrips) {
    const Settings changed = ChangedSettings();
    // Each field really differs, or the round trip would prove little.
    const std::string defaults = SerializeSettings(DefaultSettings());
    const std::string bytes = SerializeSettings(changed);
    // For a string field the byte compared is its length, and for a number its low byte.
    for (std::size_t at : {4u, 132u, 134u, 136u, 138u, 140u, 142u, 143u, 144u, 145u, 146u, 147u,
                           148u, 149u, 150u, 151u, 152u, 153u, 154u, 156u, 157u, 158u, 159u,
                           161u, 172u, 173u, 174u, 185u, 196u, 207u}) {
        EXPECT_NE(defaults[at], bytes[at]) << "field at offset " << at << " not changed";
    }
    // From 218 on each byte is one flag: 11 for spaces, 6 for labels and private, 35 for the
    // groups and 9 for if, then and else, 61 in all.
    for (std::size_t at = 218; at < kSettingsRecordSize; ++at) {
        EXPECT_NE(defaults[at], bytes[at]) << "flag at offset " << at << " not changed";
    }
    const std::optional<Settings> parsed = ParseSettings(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(*parsed == changed);
    // Writing the parsed record again must give the same bytes, so repeated loading and saving
    // does not alter a file.
    EXPECT_EQ(bytes, SerializeSettings(*parsed));
}

// -1 is stored as FF FF, 0x1234 as 34 12 and -32768 as 00 80. These margins would fail validation,
// yet they come back unchanged: parsing only decodes, and the range checks are a separate step.
TEST(SettingsRecord, NumbersAreLittleEndianAndSigned) {
    Settings s = DefaultSettings();
    s.leftMargin = -1;
    s.rightMargin = 0x1234;
    s.identifier = -32768;
    const std::string bytes = SerializeSettings(s);
    EXPECT_EQ('\xFF', bytes[138]);
    EXPECT_EQ('\xFF', bytes[139]);
    EXPECT_EQ('\x34', bytes[136]);
    EXPECT_EQ('\x12', bytes[137]);
    EXPECT_EQ('\x00', bytes[154]);
    EXPECT_EQ('\x80', bytes[155]);
    const std::optional<Settings> parsed = ParseSettings(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(-1, parsed->leftMargin);
    EXPECT_EQ(0x1234, parsed->rightMargin);
    EXPECT_EQ(-32768, parsed->identifier);
}

// A flag is true for any value but 0, so 2, 0xFF and 0x40 all count. The original byte is not
// kept: after parsing and writing, a file with such flags differs from its source.
TEST(SettingsRecord, AnyNonZeroByteReadsAsTrue) {
    std::string bytes = DefaultImage();
    bytes[142] = 2;                  // Keep Tab Characters
    bytes[158] = '\xFF';             // Join Else If
    // The same formula as in DefaultImage, giving offset 267, where the default is 0.
    bytes[235 + 7 * 4 + 4] = 0x40;   // begin .. end: Blank Line Before
    const std::optional<Settings> parsed = ParseSettings(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->keepTabCharacters);
    EXPECT_TRUE(parsed->joinElseIf);
    EXPECT_TRUE(parsed->groupLayout[groupBeginEnd].blankLineBefore);
    // Written back as 1.
    EXPECT_EQ('\x01', SerializeSettings(*parsed)[142]);
}

TEST(SettingsRecord, BytesBehindTheTextAreIgnored) {
    std::string bytes = DefaultImage();
    // Offset 166 is the first byte after the four characters of ".WRK" and still inside the field,
    // which runs to 171. The length byte decides where the text ends, so the 'Z' must not become
    // part of it.
    bytes[161 + 1 + 4] = 'Z';  // behind ".WRK"
    bytes[4 + 1 + 100] = 'Q';  // behind the path
    const std::optional<Settings> parsed = ParseSettings(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(".WRK", parsed->scratchFileExtension);
    EXPECT_TRUE(*parsed == DefaultSettings());
}

// A length byte can claim up to 255 characters while a field holds 127 or 10. The reader has to
// limit the length to the capacity, or it would take in the fields behind it.
TEST(SettingsRecord, LengthByteBeyondCapacityStaysInsideItsField) {
    struct Case {
        const char* what;
        std::size_t lengthAt;
        std::size_t capacity;
        // A getter lets one loop check fields that are different members of Settings.
        std::function<std::string(const Settings&)> field;
    };
    const std::vector<Case> cases = {
        {"Path", 4, 127, [](const Settings& s) { return s.path; }},
        {"Scratch File Extension", 161, 10,
         [](const Settings& s) { return s.scratchFileExtension; }},
        {"reserved at 174", 174, 10, [](const Settings& s) { return s.reserved174; }},
        {"reserved at 185", 185, 10, [](const Settings& s) { return s.reserved185; }},
        {"Exclude Start Comment", 196, 10,
         [](const Settings& s) { return s.excludeStartComment; }},
        // The last string field: a length of 255 would reach past the end of the record.
        {"Exclude End Comment", 207, 10, [](const Settings& s) { return s.excludeEndComment; }},
    };
    for (const Case& c : cases) {
        std::string bytes = DefaultImage();
        // The whole capacity is filled with 'x', starting at 1 because byte 0 is the length. The
        // expected result is then exactly capacity times 'x', and one foreign character more would
        // show that the reader went too far.
        for (std::size_t i = 1; i <= c.capacity; ++i) bytes[c.lengthAt + i] = 'x';
        bytes[c.lengthAt] = '\xFF';
        const std::optional<Settings> parsed = ParseSettings(bytes);
        ASSERT_TRUE(parsed) << c.what;
        EXPECT_EQ(std::string(c.capacity, 'x'), c.field(*parsed)) << c.what;
        // The field after it keeps its own value.
        const Settings& actual = *parsed;
        // The neighbour is checked where the next field is not itself a string: 4 + 1 + 127 = 132
        // is Indent Spaces, 161 + 1 + 10 = 172 the backup character and 207 + 1 + 10 = 218 Around
        // Arithmetic.
        if (c.lengthAt == 4) {
            EXPECT_EQ(2, actual.indentSpaces) << c.what;
        } else if (c.lengthAt == 161) {
            EXPECT_EQ('~', actual.backupExtensionChar) << c.what;
        } else if (c.lengthAt == 207) {
            EXPECT_TRUE(actual.aroundArithmetic) << c.what;
        }
    }
}

// The writer limits strings as the reader does. 300 characters are stored with length 127 and
// "0123456789ABC" with length 10, so the byte right behind each field must still hold its own
// default. The text cut off is lost without an error.
TEST(SettingsRecord, TooLongStringsAreCutToTheirCapacityWhenWritten) {
    Settings s = DefaultSettings();
    s.path = std::string(300, 'p');
    s.excludeEndComment = "0123456789ABC";
    const std::string bytes = SerializeSettings(s);
    ASSERT_EQ(kSettingsRecordSize, bytes.size());
    EXPECT_EQ(127, static_cast<unsigned char>(bytes[4]));
    EXPECT_EQ(2, static_cast<unsigned char>(bytes[132]));  // Indent Spaces untouched
    EXPECT_EQ(10, static_cast<unsigned char>(bytes[207]));
    EXPECT_EQ(1, static_cast<unsigned char>(bytes[218]));  // Around Arithmetic untouched
    const std::optional<Settings> parsed = ParseSettings(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ("0123456789", parsed->excludeEndComment);
}

// The size is a minimum, not an exact match: extra bytes after the record are ignored, but one
// byte too few already gives an empty optional.
TEST(SettingsRecord, OnlyTheFirstRecordOfLongerInputCountsAndShortInputIsRefused) {
    const std::string image = DefaultImage();
    const std::optional<Settings> longer = ParseSettings(image + "trailing garbage");
    ASSERT_TRUE(longer);
    EXPECT_TRUE(*longer == DefaultSettings());
    EXPECT_FALSE(ParseSettings(image.substr(0, kSettingsRecordSize - 1)));
    EXPECT_FALSE(ParseSettings(""));
}

// ---- validation --------------------------------------------------------------------------------

TEST(ValidateSettings, EveryCheckInOrderWithItsMessage) {
    struct Case {
        const char* what;
        std::function<void(Settings&)> change;
        // The whole text is compared, including the bounds it prints, because it is shown to the
        // user as it is.
        std::string message;  // "" = passes
    };
    // The changes apply to left margin 0, right margin 80 and minimum length 30. Left margin 80 is
    // still in range, but 80 + 30 is not below 80, so check 4 reports it. 10 + 70 fails too, since
    // equality is not enough, and 10 + 69 passes. 40 + 32767 is 32807, which in 16 bits would turn
    // negative and pass. Cases with two wrong values fix the order of the checks. The backup
    // character is reported as an extension made of a dot, the character and "xx".
    const std::vector<Case> cases = {
        {"defaults", [](Settings&) {}, ""},
        {"left margin -1", [](Settings& s) { s.leftMargin = -1; },
         "Left Margin out of range (0,80)"},
        {"left margin above right margin, bound is the right margin",
         [](Settings& s) { s.rightMargin = 100; s.leftMargin = 101; },
         "Left Margin out of range (0,100)"},
        {"left margin equal to right margin passes check 1, fails check 4",
         [](Settings& s) { s.leftMargin = 80; },
         "Left margin + Minimum Line Length < Right Margin -- condition failed"},
        {"indent spaces 11", [](Settings& s) { s.indentSpaces = 11; },
         "Indent spaces out of range (0,10)"},
        {"indent spaces -1", [](Settings& s) { s.indentSpaces = -1; },
         "Indent spaces out of range (0,10)"},
        {"indent spaces 10", [](Settings& s) { s.indentSpaces = 10; }, ""},
        {"line wrap 21", [](Settings& s) { s.lineWrapIndent = 21; },
         "Line Wrap spaces out of range (0,20)"},
        {"line wrap -1", [](Settings& s) { s.lineWrapIndent = -1; },
         "Line Wrap spaces out of range (0,20)"},
        {"line wrap 20", [](Settings& s) { s.lineWrapIndent = 20; }, ""},
        {"left + minimum equal to right",
         [](Settings& s) { s.leftMargin = 10; s.minimumLineLength = 70; },
         "Left margin + Minimum Line Length < Right Margin -- condition failed"},
        {"left + minimum one below right",
         [](Settings& s) { s.leftMargin = 10; s.minimumLineLength = 69; }, ""},
        {"sum beyond 16 bits does not wrap around",
         [](Settings& s) { s.leftMargin = 40; s.minimumLineLength = 32767; },
         "Left margin + Minimum Line Length < Right Margin -- condition failed"},
        {"minimum line length 0", [](Settings& s) { s.minimumLineLength = 0; },
         "Minimum Line Length > 0 -- condition failed"},
        {"minimum line length -5", [](Settings& s) { s.minimumLineLength = -5; },
         "Minimum Line Length > 0 -- condition failed"},
        {"minimum 0 with left margin too big: check 1 first",
         [](Settings& s) { s.minimumLineLength = 0; s.leftMargin = 90; },
         "Left Margin out of range (0,80)"},
        {"right margin 128", [](Settings& s) { s.rightMargin = 128; },
         "Right margin < 128 -- condition failed"},
        {"right margin 127", [](Settings& s) { s.rightMargin = 127; }, ""},
        {"scratch .PAS", [](Settings& s) { s.scratchFileExtension = ".PAS"; },
         ".PAS -- bad file extension"},
        {"scratch .pas", [](Settings& s) { s.scratchFileExtension = ".pas"; },
         ".pas -- bad file extension"},
        {"scratch .Pas", [](Settings& s) { s.scratchFileExtension = ".Pas"; },
         ".Pas -- bad file extension"},
        {"scratch without dot", [](Settings& s) { s.scratchFileExtension = "BAK"; },
         "BAK -- bad file extension"},
        {"scratch with underscore", [](Settings& s) { s.scratchFileExtension = ".B_K"; },
         ".B_K -- bad file extension"},
        {"scratch empty", [](Settings& s) { s.scratchFileExtension = ""; },
         " -- bad file extension"},
        {"scratch with blank", [](Settings& s) { s.scratchFileExtension = ".A B"; },
         ".A B -- bad file extension"},
        {"scratch with byte above 127", [](Settings& s) { s.scratchFileExtension = ".\xE9"; },
         ".\xE9 -- bad file extension"},
        {"scratch dot alone", [](Settings& s) { s.scratchFileExtension = "."; }, ""},
        {"scratch .$$$", [](Settings& s) { s.scratchFileExtension = ".$$$"; }, ""},
        {"scratch .pas2 is not .pas", [](Settings& s) { s.scratchFileExtension = ".pas2"; },
         ""},
        {"scratch with every special character",
         [](Settings& s) { s.scratchFileExtension = ".$%`-@{}~'!"; }, ""},
        {"backup char underscore", [](Settings& s) { s.backupExtensionChar = '_'; },
         "._xx -- bad file extension"},
        {"backup char blank", [](Settings& s) { s.backupExtensionChar = ' '; },
         ". xx -- bad file extension"},
        {"backup char #", [](Settings& s) { s.backupExtensionChar = '#'; }, ""},
        {"scratch checked before backup",
         [](Settings& s) { s.scratchFileExtension = "X"; s.backupExtensionChar = '_'; },
         "X -- bad file extension"},
        // Values a file can carry but no dialog can produce.
        {"filler control character", [](Settings& s) { s.filler = '\x01'; },
         "Filler -- not a printable character"},
        {"filler zero", [](Settings& s) { s.filler = '\0'; },
         "Filler -- not a printable character"},
        {"filler above 126", [](Settings& s) { s.filler = '\xCD'; },
         "Filler -- not a printable character"},
        {"filler blank", [](Settings& s) { s.filler = ' '; }, ""},
        {"filler =", [](Settings& s) { s.filler = '='; }, ""},
        {"reserved word mode 4", [](Settings& s) { s.reservedWord = 4; },
         "Reserved Word out of range (0,3)"},
        {"reserved word mode -1", [](Settings& s) { s.reservedWord = -1; },
         "Reserved Word out of range (0,3)"},
        {"identifier mode 5", [](Settings& s) { s.identifier = 5; },
         "Identifier out of range (0,4)"},
        {"identifier mode 0", [](Settings& s) { s.identifier = 0; }, ""},
        {"the margins before the filler",
         [](Settings& s) { s.filler = '\t'; s.rightMargin = 200; },
         "Right margin < 128 -- condition failed"},
    };
    for (const Case& c : cases) {
        // Starting from valid defaults each time means that a message can only come from the
        // change of this case.
        Settings s = DefaultSettings();
        c.change(s);
        EXPECT_EQ(c.message, FirstValidationError(s)) << c.what;
    }
}

// The underscore is not allowed in an extension, so it shows whether a position is looked at.
// After 99 letters it is the 100th character behind the dot and goes unnoticed; after 98 it is the
// 99th and is refused.
TEST(CheckExtensionRule, OnlyTheFirst99CharactersAfterTheDotAreExamined) {
    EXPECT_TRUE(IsAcceptableExtension("." + std::string(99, 'A') + "_"));
    EXPECT_FALSE(IsAcceptableExtension("." + std::string(98, 'A') + "_"));
}

}  // namespace
}  // namespace pellux
