// The Settings record: its byte layout, its defaults and the checks of Validate Settings.
#include <algorithm>
#include <cstring>

#include "options/settings.h"
#include "text/text.h"

namespace pellux {

namespace {

// Field offsets of the 279-byte record.
constexpr std::size_t offVersion = 0;
// One length byte and 127 text bytes fill 4..131, which puts the next field at 132.
constexpr std::size_t offPath = 4;
constexpr std::size_t offIndentSpaces = 132;
constexpr std::size_t offLineWrapIndent = 134;
constexpr std::size_t offRightMargin = 136;
constexpr std::size_t offLeftMargin = 138;
constexpr std::size_t offMinimumLineLength = 140;
constexpr std::size_t offKeepTabCharacters = 142;
constexpr std::size_t offReserved143 = 143;
constexpr std::size_t offReserved144 = 144;
constexpr std::size_t offBreakLine = 145;
constexpr std::size_t offFiller = 146;
constexpr std::size_t offUpCaseGotoExit = 147;
constexpr std::size_t offBlankLineBeforeWith = 148;
constexpr std::size_t offKeepBlankLines = 149;
constexpr std::size_t offWrapToPunctuation = 150;
constexpr std::size_t offBlankLineAfterWrap = 151;
constexpr std::size_t offPadFunction = 152;
constexpr std::size_t offReserveDirectives = 153;
// A two-byte field, so the next flag is at 156 and not 155.
constexpr std::size_t offIdentifier = 154;
constexpr std::size_t offUseDictionary = 156;
constexpr std::size_t offPromptForNewWords = 157;
constexpr std::size_t offJoinElseIf = 158;
// An odd offset: the record is packed without alignment, which is why the reader and writer go
// byte by byte instead of copying the struct.
constexpr std::size_t offReservedWord = 159;
// Each short string takes 11 bytes, a length byte and 10 of text, so this one ends at 171. The
// four strings from 174 on follow each other at steps of 11 up to 218.
constexpr std::size_t offScratchFileExtension = 161;
constexpr std::size_t offBackupExtensionChar = 172;
constexpr std::size_t offDoNotReformatInterface = 173;
constexpr std::size_t offReserved174 = 174;
constexpr std::size_t offReserved185 = 185;
constexpr std::size_t offExcludeStartComment = 196;
constexpr std::size_t offExcludeEndComment = 207;
constexpr std::size_t offSpaceFlags = 218;  // Around Arithmetic .. After Comma, 11 bools
constexpr std::size_t offLabelsIndent = 229;
constexpr std::size_t offGroupLayout = 235;  // 5 rows of 7 bools
constexpr std::size_t groupRowSize = 7;
constexpr std::size_t offIfBlankLineBefore = 270;

// 235 + 5 * 7 = 270. SerializeSettings and ParseSettings run from the group rows straight into the
// 'if' flags without setting the offset again, so this equality must hold.
static_assert(offGroupLayout + groupRowCount * groupRowSize == offIfBlankLineBefore);
// The nine flags of IfFlags are the last bytes of the record: 270 + 9 = 279.
static_assert(offIfBlankLineBefore + 9 == kSettingsRecordSize);

// Writes fields into a record of kSettingsRecordSize bytes.
class RecordWriter {
public:
    // Keeps a reference, so the string must outlive the writer. It must also have its full size
    // already: the put methods index into it without a bounds check and do not make it grow.
    explicit RecordWriter(std::string& bytes) : bytes_(bytes) {}

    void putByte(std::size_t at, std::uint8_t value) { bytes_[at] = static_cast<char>(value); }
    void putBool(std::size_t at, bool value) { putByte(at, value ? 1 : 0); }
    void putChar(std::size_t at, char value) { bytes_[at] = value; }
    // Low byte first, whatever the byte order of the machine: 300 is written as 2C 01. Going
    // through uint16_t makes negative values plain bit patterns, so -2 becomes FE FF.
    void putInt16(std::size_t at, std::int16_t value) {
        const auto u = static_cast<std::uint16_t>(value);
        putByte(at, static_cast<std::uint8_t>(u & 0xFF));
        putByte(at + 1, static_cast<std::uint8_t>(u >> 8));
    }
    // Length byte, then the text cut to `capacity`; the rest of the field stays 0.
    void putString(std::size_t at, std::size_t capacity, std::string_view text) {
        // Both capacities in use, 127 and 10, fit the single length byte. A capacity above 255
        // would lose its high bits in the cast below.
        const std::size_t length = std::min(text.size(), capacity);
        putByte(at, static_cast<std::uint8_t>(length));
        // Replaces exactly as many bytes as it inserts. With unequal counts the string would
        // change size and every later field would move.
        bytes_.replace(at + 1, length, text.substr(0, length));
    }
    // For text without a length byte: longer text is cut to the width and shorter text is filled
    // up with zero bytes, so the field is written in full either way.
    void putFixed(std::size_t at, std::size_t width, std::string_view text) {
        for (std::size_t i = 0; i < width; ++i) putChar(at + i, i < text.size() ? text[i] : '\0');
    }

private:
    std::string& bytes_;
};

// Reads fields from at least kSettingsRecordSize bytes.
class RecordReader {
public:
    // Holds only a view, so the bytes must outlive the reader. The accessors do not check the
    // size; ParseSettings does that before it builds one.
    explicit RecordReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    bool boolean(std::size_t at) const { return byte(at) != 0; }  // any non-zero byte is true
    char character(std::size_t at) const { return bytes_[at]; }
    // The inverse of putInt16: the bytes FE FF make 0xFFFE, which the last cast turns back into
    // -2.
    std::int16_t int16(std::size_t at) const {
        const auto u = static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8));
        return static_cast<std::int16_t>(u);
    }
    // A length byte above the capacity is taken as the capacity: the text never reaches past
    // its own field into the next one.
    std::string string(std::size_t at, std::size_t capacity) const {
        // The template argument is needed because byte() and capacity have different types. A
        // length byte of 200 in a short string field gives 10.
        const std::size_t length = std::min<std::size_t>(byte(at), capacity);
        return std::string(bytes_.substr(at + 1, length));
    }
    // Takes the width as it stands, zero bytes included, so a version that putFixed had to fill up
    // comes back with those zeros at its end.
    std::string fixed(std::size_t at, std::size_t width) const {
        return std::string(bytes_.substr(at, width));
    }

private:
    std::string_view bytes_;
};

// The eleven space flags at offsets 218..228, in record order.
std::array<bool Settings::*, 11> SpaceFlags() {
    // The position in the list is the file offset: afterAssignment, at index 7, is byte 218 + 7 =
    // 225. Saving and loading walk the same list, so a reordering would still survive a round trip
    // but would misread existing files.
    return {&Settings::aroundArithmetic, &Settings::aroundComparison, &Settings::aroundRange,
            &Settings::beforeAssignment, &Settings::beforeColon,      &Settings::beforeSemicolon,
            &Settings::beforeComma,      &Settings::afterAssignment,  &Settings::afterColon,
            &Settings::afterSemicolon,   &Settings::afterComma};
}

// The six label and private flags at 229..234, in record order.
std::array<bool Settings::*, 6> HangingFlags() {
    return {&Settings::labelsIndent,  &Settings::labelsBlankLineBefore,
            &Settings::labelsBlankLineAfter, &Settings::privateIndent,
            &Settings::privateBlankLineBefore, &Settings::privateBlankLineAfter};
}

// The seven flags of a Group Layout Row, in record order.
std::array<bool GroupLayoutRow::*, groupRowSize> RowFlags() {
    // Flag f of row r is at 235 + 7 * r + f. The indent flag of groupCase, for instance, is at 235
    // + 21 + 6 = 262.
    return {&GroupLayoutRow::spaceBefore,     &GroupLayoutRow::spaceAfter,
            &GroupLayoutRow::newlineBefore,   &GroupLayoutRow::newlineAfter,
            &GroupLayoutRow::blankLineBefore, &GroupLayoutRow::blankLineAfter,
            &GroupLayoutRow::indent};
}

// The nine 'if', then and else flags at 270..278, in record order.
std::array<bool Settings::*, 9> IfFlags() {
    return {&Settings::ifBlankLineBefore, &Settings::ifBlankLineAfter, &Settings::ifIndent,
            &Settings::thenNewlineBefore, &Settings::thenNewlineAfter, &Settings::thenIndent,
            &Settings::elseNewlineBefore, &Settings::elseNewlineAfter, &Settings::elseIndent};
}

// The values here must themselves pass FirstValidationError, since they stand in for a file that
// does not. A new field needs its default here too, or it keeps the zero or empty value of its
// member initializer.
Settings MakeDefaults() {
    Settings s;
    s.version = std::string(kSettingsVersion);
    // The doubled backslashes are C++ escapes; the record holds single ones. Three directories are
    // separated by semicolons.
    s.path = "\\bp\\rtl\\common;\\bp\\rtl\\str;\\bp\\rtl\\tv";
    s.indentSpaces = 2;
    s.lineWrapIndent = 0;
    s.rightMargin = 80;
    s.leftMargin = 0;
    // Must stay below the right margin less the left one: 0 + 30 < 80 holds.
    s.minimumLineLength = 30;
    s.keepTabCharacters = false;
    s.reserved143 = 5;
    s.reserved144 = 0;
    s.breakLine = true;
    s.filler = '-';
    s.upCaseGotoExit = true;
    s.blankLineBeforeWith = false;
    s.keepBlankLines = false;
    s.wrapToPunctuation = true;
    s.blankLineAfterWrap = false;
    s.padFunction = false;
    s.reserveDirectives = true;
    s.identifier = 4;  // Echo first
    s.useDictionary = false;
    s.promptForNewWords = true;
    s.joinElseIf = false;
    s.reservedWord = 1;  // Lower
    s.scratchFileExtension = ".WRK";
    // Only the first character after the dot is stored. FirstValidationError tests it as part of
    // the extension ".~xx".
    s.backupExtensionChar = '~';
    s.doNotReformatInterface = true;
    s.reserved174 = "{+c}";
    s.reserved185 = "{-c}";
    s.excludeStartComment = "{+e}";
    s.excludeEndComment = "{-e}";
    s.aroundArithmetic = true;
    s.aroundComparison = true;
    s.aroundRange = true;
    s.beforeAssignment = true;
    s.beforeColon = false;
    s.beforeSemicolon = false;
    s.beforeComma = false;
    s.afterAssignment = true;
    s.afterColon = true;
    s.afterSemicolon = true;
    s.afterComma = true;
    s.labelsIndent = true;
    s.labelsBlankLineBefore = true;
    s.labelsBlankLineAfter = true;
    s.privateIndent = true;
    s.privateBlankLineBefore = true;
    s.privateBlankLineAfter = true;
    //                          space b/a      newline b/a    blank line b/a  indent
    s.groupLayout[groupLoops] = {false, false, true, false, true, true, true};
    // The values are matched by position to the members of GroupLayoutRow, so reordering that
    // struct would silently change the meaning of these rows.
    s.groupLayout[groupSubprograms] = {false, false, true, false, true, true, true};
    s.groupLayout[groupDeclarations] = {false, false, true, true, true, true, true};
    s.groupLayout[groupCase] = {false, false, true, false, true, true, true};
    // Unlike the other four rows, this one asks for no blank lines; it adds only the line breaks
    // and the indent.
    s.groupLayout[groupBeginEnd] = {false, false, true, true, false, false, true};
    s.ifBlankLineBefore = false;
    s.ifBlankLineAfter = false;
    s.ifIndent = true;
    s.thenNewlineBefore = true;
    s.thenNewlineAfter = true;
    s.thenIndent = true;
    s.elseNewlineBefore = true;
    s.elseNewlineAfter = true;
    s.elseIndent = true;
    return s;
}

// Both bounds are shown as valid values: ("Indent spaces", 0, 10) gives "Indent spaces out of
// range (0,10)".
std::string RangeMessage(std::string_view name, int low, int high) {
    return std::string(name) + " out of range (" + NumberToText(low) + "," + NumberToText(high) +
           ")";
}

// The condition is worded as what must hold, not as what went wrong, so callers pass "Minimum Line
// Length > 0" when the length is zero or less.
std::string ConditionMessage(std::string_view condition) {
    return std::string(condition) + " -- condition failed";
}

}  // namespace

// The record is built on the first call and lives until the program ends, so callers may keep the
// reference. Being a local static, it is also ready for calls made while other globals are still
// being initialized.
const Settings& DefaultSettings() {
    static const Settings defaults = MakeDefaults();
    return defaults;
}

// Does not validate: out-of-range numbers are written as they are. Text over its capacity is cut,
// so parsing the result gives back an equal record only if the strings fitted.
std::string SerializeSettings(const Settings& s) {
    // The full size is needed before the first put. The zero fill also gives the unused tails of
    // the string fields a fixed content, so equal settings produce equal bytes.
    std::string bytes(kSettingsRecordSize, '\0');
    RecordWriter w(bytes);
    // Writes the record's own version and not the constant, so a record parsed with another
    // version keeps it here.
    w.putFixed(offVersion, kSettingsVersion.size(), s.version);
    w.putString(offPath, kPathCapacity, s.path);
    w.putInt16(offIndentSpaces, s.indentSpaces);
    w.putInt16(offLineWrapIndent, s.lineWrapIndent);
    w.putInt16(offRightMargin, s.rightMargin);
    w.putInt16(offLeftMargin, s.leftMargin);
    w.putInt16(offMinimumLineLength, s.minimumLineLength);
    w.putBool(offKeepTabCharacters, s.keepTabCharacters);
    w.putByte(offReserved143, s.reserved143);
    w.putByte(offReserved144, s.reserved144);
    w.putBool(offBreakLine, s.breakLine);
    w.putChar(offFiller, s.filler);
    w.putBool(offUpCaseGotoExit, s.upCaseGotoExit);
    w.putBool(offBlankLineBeforeWith, s.blankLineBeforeWith);
    w.putBool(offKeepBlankLines, s.keepBlankLines);
    w.putBool(offWrapToPunctuation, s.wrapToPunctuation);
    w.putBool(offBlankLineAfterWrap, s.blankLineAfterWrap);
    w.putBool(offPadFunction, s.padFunction);
    w.putBool(offReserveDirectives, s.reserveDirectives);
    w.putInt16(offIdentifier, s.identifier);
    w.putBool(offUseDictionary, s.useDictionary);
    w.putBool(offPromptForNewWords, s.promptForNewWords);
    w.putBool(offJoinElseIf, s.joinElseIf);
    w.putInt16(offReservedWord, s.reservedWord);
    w.putString(offScratchFileExtension, kShortStringCapacity, s.scratchFileExtension);
    w.putChar(offBackupExtensionChar, s.backupExtensionChar);
    w.putBool(offDoNotReformatInterface, s.doNotReformatInterface);
    w.putString(offReserved174, kShortStringCapacity, s.reserved174);
    w.putString(offReserved185, kShortStringCapacity, s.reserved185);
    w.putString(offExcludeStartComment, kShortStringCapacity, s.excludeStartComment);
    w.putString(offExcludeEndComment, kShortStringCapacity, s.excludeEndComment);
    // The post-increment writes at the current offset and then moves on, so the eleven flags fill
    // 218..228.
    std::size_t at = offSpaceFlags;
    for (auto flag : SpaceFlags()) w.putBool(at++, s.*flag);
    at = offLabelsIndent;
    for (auto flag : HangingFlags()) w.putBool(at++, s.*flag);
    at = offGroupLayout;
    for (const GroupLayoutRow& row : s.groupLayout) {
        for (auto flag : RowFlags()) w.putBool(at++, row.*flag);
    }
    // The offset is not set again: after five rows of seven flags it is already 270, as the
    // static_assert on offGroupLayout ensures.
    for (auto flag : IfFlags()) w.putBool(at++, s.*flag);
    return bytes;
}

// Bytes after the first 279 are ignored. Neither the version nor the ranges are tested, so a
// result only means that there were enough bytes; the caller must compare the version and run
// FirstValidationError.
std::optional<Settings> ParseSettings(std::string_view bytes) {
    if (bytes.size() < kSettingsRecordSize) return std::nullopt;
    const RecordReader r(bytes);
    Settings s;
    s.version = r.fixed(offVersion, kSettingsVersion.size());
    s.path = r.string(offPath, kPathCapacity);
    s.indentSpaces = r.int16(offIndentSpaces);
    s.lineWrapIndent = r.int16(offLineWrapIndent);
    s.rightMargin = r.int16(offRightMargin);
    s.leftMargin = r.int16(offLeftMargin);
    s.minimumLineLength = r.int16(offMinimumLineLength);
    // A flag byte other than 0 and 1 is not kept: 255 loads as true and is written back as 1, so
    // saving a loaded file can change its bytes.
    s.keepTabCharacters = r.boolean(offKeepTabCharacters);
    s.reserved143 = r.byte(offReserved143);
    s.reserved144 = r.byte(offReserved144);
    s.breakLine = r.boolean(offBreakLine);
    s.filler = r.character(offFiller);
    s.upCaseGotoExit = r.boolean(offUpCaseGotoExit);
    s.blankLineBeforeWith = r.boolean(offBlankLineBeforeWith);
    s.keepBlankLines = r.boolean(offKeepBlankLines);
    s.wrapToPunctuation = r.boolean(offWrapToPunctuation);
    s.blankLineAfterWrap = r.boolean(offBlankLineAfterWrap);
    s.padFunction = r.boolean(offPadFunction);
    s.reserveDirectives = r.boolean(offReserveDirectives);
    s.identifier = r.int16(offIdentifier);
    s.useDictionary = r.boolean(offUseDictionary);
    s.promptForNewWords = r.boolean(offPromptForNewWords);
    s.joinElseIf = r.boolean(offJoinElseIf);
    s.reservedWord = r.int16(offReservedWord);
    s.scratchFileExtension = r.string(offScratchFileExtension, kShortStringCapacity);
    s.backupExtensionChar = r.character(offBackupExtensionChar);
    s.doNotReformatInterface = r.boolean(offDoNotReformatInterface);
    s.reserved174 = r.string(offReserved174, kShortStringCapacity);
    s.reserved185 = r.string(offReserved185, kShortStringCapacity);
    s.excludeStartComment = r.string(offExcludeStartComment, kShortStringCapacity);
    s.excludeEndComment = r.string(offExcludeEndComment, kShortStringCapacity);
    // The offsets and lists must mirror those of SerializeSettings step for step, or flags would
    // be loaded into the wrong members without any error.
    std::size_t at = offSpaceFlags;
    for (auto flag : SpaceFlags()) s.*flag = r.boolean(at++);
    at = offLabelsIndent;
    for (auto flag : HangingFlags()) s.*flag = r.boolean(at++);
    at = offGroupLayout;
    for (GroupLayoutRow& row : s.groupLayout) {
        for (auto flag : RowFlags()) row.*flag = r.boolean(at++);
    }
    for (auto flag : IfFlags()) s.*flag = r.boolean(at++);
    return s;
}

bool IsAcceptableExtension(std::string_view extension) {
    // The test for empty must come first, since extension[0] may not be read on an empty view.
    if (extension.empty() || extension[0] != '.') return false;
    // For "." alone the start equals the size, which substr allows, and the rest is empty. The
    // loop then has nothing to refuse, so a lone dot is acceptable.
    const std::string_view rest = extension.substr(1, 99);
    const CharSet allowed = CharSet::Of(FileNameCharacters());
    for (char c : rest) {
        if (!allowed.contains(c)) return false;
    }
    // Compares the whole extension, so one that merely begins the same way, such as ".past", is
    // not refused by this test.
    return !EqualText(extension, ".pas");
}

// The checks run in a fixed order and the first failure hides the later ones, so a record with
// several bad values reports them one at a time as they are corrected. Changing the order changes
// which message is shown.
std::string FirstValidationError(const Settings& s) {
    if (s.leftMargin < 0 || s.leftMargin > s.rightMargin) {
        // The upper bound is the record's own right margin: a left margin of 90 with a right
        // margin of 80 reports "Left Margin out of range (0,80)".
        return RangeMessage("Left Margin", 0, s.rightMargin);
    }
    if (s.indentSpaces < 0 || s.indentSpaces > 10) return RangeMessage("Indent spaces", 0, 10);
    if (s.lineWrapIndent < 0 || s.lineWrapIndent > 20) {
        return RangeMessage("Line Wrap spaces", 0, 20);
    }
    // In int: an int16 sum may pass 32767.
    if (int{s.leftMargin} + int{s.minimumLineLength} >= int{s.rightMargin}) {
        // The comparison is strict: with a right margin of 80 and a minimum length of 30, a left
        // margin of 49 passes and 50 fails.
        return ConditionMessage("Left margin + Minimum Line Length < Right Margin");
    }
    // Needs its own check because a negative length makes the sum above smaller and so passes it.
    if (s.minimumLineLength <= 0) return ConditionMessage("Minimum Line Length > 0");
    // No lower bound is needed here: a left margin of at least 0 and a minimum length of at least
    // 1 already force the right margin to be 2 or more.
    if (s.rightMargin >= 128) return ConditionMessage("Right margin < 128");
    if (!IsAcceptableExtension(s.scratchFileExtension)) {
        return s.scratchFileExtension + " -- bad file extension";
    }
    // The "xx" fills the extension up to three characters. It also means the text cannot equal
    // ".pas", so only the allowed-character test decides about the backup character.
    const std::string backupText = std::string(".") + s.backupExtensionChar + "xx";
    if (!IsAcceptableExtension(backupText)) return backupText + " -- bad file extension";
    // Beyond the dialogs' checks: values no dialog can produce but a file can carry. The engine
    // indexes by the case modes and writes the filler into break lines.
    if (s.filler < ' ' || s.filler > '~') {
        // Bytes from 0x80 up end here whether char is signed or not: they are either negative, and
        // so below the blank, or above '~'.
        return std::string("Filler -- not a printable character");
    }
    // Mode 4 is valid for identifiers only, hence the separate maximum. The field is a signed
    // int16 read straight from the file, so negative values have to be refused as well.
    if (s.reservedWord < 0 || s.reservedWord > kMaxReservedWordMode) {
        return RangeMessage("Reserved Word", 0, kMaxReservedWordMode);
    }
    if (s.identifier < 0 || s.identifier > kMaxIdentifierMode) {
        return RangeMessage("Identifier", 0, kMaxIdentifierMode);
    }
    // An empty text means that all checks passed, so no failure may return an empty message.
    return {};
}

}  // namespace pellux
