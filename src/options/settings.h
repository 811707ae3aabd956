// The formatting options: the 279-byte Settings record (also the exact content of Pellux.INI and
// of every style file), its defaults and validation, the token-kind sets derived from it, and the
// preference and style files.
//
// Everyone reads the options through the SettingsStore the program owns: `working()` for the
// record, `derived()` for the sets and Line Width. Only the dialogs, Load Style and Reset to
// Defaults change the record, and they hand it to CommitSettings, which validates it and writes
// the file at once. Every engine run calls ApplySettings, which reads the preference file again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tokens/token_kinds.h"

namespace pellux {

class FileSystem;
class Messages;

using IoErrorNumber = int;  // 0 or errno, as the platform's IoError

// Size of the record and of every file written from it.
constexpr std::size_t kSettingsRecordSize = 279;

// The version text the record begins with; a record with any other four bytes is rejected.
constexpr std::string_view kSettingsVersion = "4.00";

// Capacities of the string fields (a length byte plus this many bytes in the record).
constexpr std::size_t kPathCapacity = 127;
constexpr std::size_t kShortStringCapacity = 10;

// Highest valid `reservedWord` and `identifier` modes (Upper 0, Lower 1, Cap 2, As is 3, and
// for identifiers Echo first 4).
constexpr std::int16_t kMaxReservedWordMode = 3;
constexpr std::int16_t kMaxIdentifierMode = 4;

// The five word groups of the Group Layout Rows, in record order.
enum GroupRow : int {
    groupLoops = 0,         // for, repeat, while
    groupSubprograms = 1,   // constructor, destructor, function, procedure
    groupDeclarations = 2,  // const, exports, label, type, uses, var
    groupCase = 3,          // case
    groupBeginEnd = 4,      // begin
    groupRowCount = 5,
};

// One Group Layout Row: each flag adds the group's words to the derived set of the same name.
// The first four are set only by the defaults or by a loaded file; the dialog edits the last three.
struct GroupLayoutRow {
    bool spaceBefore = false;
    bool spaceAfter = false;
    bool newlineBefore = false;
    bool newlineAfter = false;
    bool blankLineBefore = false;
    bool blankLineAfter = false;
    bool indent = false;

    bool operator==(const GroupLayoutRow&) const = default;
};

// The Settings record, field for field in record order (byte offsets on the right). Strings
// longer than their capacity are cut to it when the record is serialized.
struct Settings {
    std::string version;                   //   0, 4 chars, no length byte
    std::string path;                      //   4, string[127]
    std::int16_t indentSpaces = 0;         // 132, 0..10
    std::int16_t lineWrapIndent = 0;       // 134, 0..20
    std::int16_t rightMargin = 0;          // 136, below 128
    std::int16_t leftMargin = 0;           // 138, 0..rightMargin
    std::int16_t minimumLineLength = 0;    // 140
    bool keepTabCharacters = false;        // 142
    std::uint8_t reserved143 = 0;          // 143, stored and loaded, read by nothing
    std::uint8_t reserved144 = 0;          // 144, stored and loaded, read by nothing
    bool breakLine = false;                // 145
    char filler = 0;                       // 146
    bool upCaseGotoExit = false;           // 147, "UpCase GOTO, EXIT, etc."
    bool blankLineBeforeWith = false;      // 148
    bool keepBlankLines = false;           // 149
    bool wrapToPunctuation = false;        // 150
    bool blankLineAfterWrap = false;       // 151
    bool padFunction = false;              // 152, "Pad 'function', etc."
    bool reserveDirectives = false;        // 153
    std::int16_t identifier = 0;           // 154, mode 0..4
    bool useDictionary = false;            // 156
    bool promptForNewWords = false;        // 157
    bool joinElseIf = false;               // 158
    std::int16_t reservedWord = 0;         // 159, mode 0..3
    std::string scratchFileExtension;      // 161, string[10]
    char backupExtensionChar = 0;          // 172
    bool doNotReformatInterface = false;   // 173, "Do not reformat interface part of unit"
    std::string reserved174;               // 174, string[10], read by nothing
    std::string reserved185;               // 185, string[10], read by nothing
    std::string excludeStartComment;       // 196, string[10]
    std::string excludeEndComment;         // 207, string[10]
    bool aroundArithmetic = false;         // 218
    bool aroundComparison = false;         // 219
    bool aroundRange = false;              // 220
    bool beforeAssignment = false;         // 221
    bool beforeColon = false;              // 222
    bool beforeSemicolon = false;          // 223
    bool beforeComma = false;              // 224
    bool afterAssignment = false;          // 225
    bool afterColon = false;               // 226
    bool afterSemicolon = false;           // 227
    bool afterComma = false;               // 228
    bool labelsIndent = false;             // 229, statement labels
    bool labelsBlankLineBefore = false;    // 230
    bool labelsBlankLineAfter = false;     // 231
    bool privateIndent = false;            // 232, "private, etc."
    bool privateBlankLineBefore = false;   // 233
    bool privateBlankLineAfter = false;    // 234
    std::array<GroupLayoutRow, groupRowCount> groupLayout{};  // 235, indexed by GroupRow
    bool ifBlankLineBefore = false;        // 270
    bool ifBlankLineAfter = false;         // 271
    bool ifIndent = false;                 // 272
    bool thenNewlineBefore = false;        // 273
    bool thenNewlineAfter = false;         // 274
    bool thenIndent = false;               // 275
    bool elseNewlineBefore = false;        // 276
    bool elseNewlineAfter = false;         // 277
    bool elseIndent = false;               // 278

    bool operator==(const Settings&) const = default;
};

// The constant default record (version "4.00").
const Settings& DefaultSettings();

// The record as its 279 bytes. Bytes behind a string's text are written as 0.
std::string SerializeSettings(const Settings& settings);

// The record from the first 279 bytes of `bytes`; nullopt when there are fewer. Does not check
// the version. A length byte above its field's capacity is taken as the capacity.
std::optional<Settings> ParseSettings(std::string_view bytes);

// The message of the first check of Validate Settings that `settings` fails, or "" when it
// passes them all. Nothing is shown.
std::string FirstValidationError(const Settings& settings);

// The Check Extension rule without its message: a leading ".", then File Name Characters only,
// and not ".pas" in any letter case.
bool IsAcceptableExtension(std::string_view extension);

// Why `fileName` cannot stand in for the preference file: "" when it can be read, holds at
// least one whole record, begins with the version "4.00" and passes Validate Settings;
// otherwise what is wrong with it ("cannot be read (IOResult = 2)", "shorter than ...", ...).
std::string StyleFileProblem(FileSystem& files, const std::string& fileName);

// The seven derived sets and Line Width.
struct DerivedSets {
    TokenSet spaceBefore;
    TokenSet spaceAfter;
    TokenSet newlineBefore;
    TokenSet newlineAfter;
    TokenSet indent;
    TokenSet blankLineBefore;
    TokenSet blankLineAfter;
    std::int16_t lineWidth = 0;

    bool operator==(const DerivedSets&) const = default;
};

// The derived sets for `settings` (the second step of Apply Settings).
DerivedSets DeriveSets(const Settings& settings);

// What a commit did.
enum class CommitResult {
    Written,      // validated, made the accepted copy, file written
    Rejected,     // validation failed (message shown); the accepted copy was brought back
    WriteFailed,  // validated and accepted, but the file could not be replaced (warning shown)
    Declined,     // Save Style onto an existing file answered No: nothing written
};

// Owns the working record, the accepted copy and the derived sets. Built once by the program
// with the path of Pellux.INI.
class SettingsStore {
public:
    SettingsStore(std::string preferencePath, FileSystem& files, Messages& messages);

    // The working record: read by every module; changed only by the dialogs (then committed)
    // and by the batch driver, which switches `promptForNewWords` off for each file.
    Settings& working() { return working_; }
    const Settings& working() const { return working_; }
    // The last working record that passed validation.
    const Settings& accepted() const { return accepted_; }
    // Rebuilt only by ApplySettings.
    const DerivedSets& derived() const { return derived_; }
    const std::string& preferencePath() const { return preferencePath_; }
    // The file every later ApplySettings reads: Pellux.INI, or a style file that stands in for
    // it (a project's style, for a non-interactive run, which never commits).
    void setPreferencePath(std::string path) { preferencePath_ = std::move(path); }

    // Loads Pellux.INI (defaults when it is missing, short, of another version or holds values
    // Validate Settings would refuse), then rebuilds the derived sets and Line Width. Silent.
    void ApplySettings();
    // The error with which the last ApplySettings failed to read an existing preference file
    // (0 when it was read, or is simply not there yet). The run then uses the defaults and the
    // engine stops it with this error.
    IoErrorNumber applyError() const { return applyError_; }
    // The records and derived sets another store's last ApplySettings left, without reading any
    // file: a batch worker formats with what the batch driver read for that file.
    void AdoptAppliedSettings(const SettingsStore& other);

    // The defaults into the working record.
    void ResetSettings();

    // Shows the first failed check's message (error; OK) and returns false, or returns true.
    bool ValidateSettings();

    // Shows `extension` + " -- bad file extension" (error; OK) when it is not acceptable.
    bool CheckExtension(std::string_view extension);

    // The working record and the accepted copy from the file, or the defaults when the file
    // cannot be read, is shorter than a record or carries another version. Shows nothing.
    // True when the file's record was taken, false when the defaults were.
    bool LoadSettingsFile(const std::string& fileName);

    // Validates the working record; if it passes, makes it the accepted copy and replaces
    // `fileName` with it atomically (a failure keeps the old file and shows
    // "Cannot change preference file, IOResult = " + number); if it fails, brings back the
    // accepted copy and touches no file.
    CommitResult CommitSettings(const std::string& fileName);

    // Control menu: the defaults, committed to Pellux.INI.
    CommitResult ResetToDefaults();

    // The file part of Load Style: the style into the working record, committed to Pellux.INI.
    CommitResult LoadStyle(const std::string& styleFileName);

    // The file part of Save Style: the working record written to `styleFileName`; Pellux.INI is
    // not touched. SaveStyle writes without asking; SaveStyleAsking first asks
    // ReplaceStyleQuestion (confirmation; Yes, No) when the file exists, and writes nothing
    // unless the answer is Yes.
    CommitResult SaveStyle(const std::string& styleFileName);
    CommitResult SaveStyleAsking(const std::string& styleFileName);
    bool StyleExists(const std::string& styleFileName) const;
    // "Replace existing style? -- " + the file name.
    static std::string ReplaceStyleQuestion(std::string_view styleFileName);

private:
    std::string preferencePath_;
    FileSystem& files_;
    Messages& messages_;
    Settings working_;
    Settings accepted_;
    DerivedSets derived_;
    IoErrorNumber lastReadError_ = 0;
    IoErrorNumber applyError_ = 0;
};

}  // namespace pellux
