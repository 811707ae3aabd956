// Letter case of reserved words, directives and identifiers, and the dictionary of preferred
// identifier spellings (Pellux.CAP).
//
// Reserved words and directives are printed from the Token Name Table, which PrepareCapitalization
// recases at the start of every run; the table keeps that case from run to run. Identifiers are
// recased one by one by RecaseIdentifier just before the engine writes them: by the dictionary,
// by the `Identifier` mode (Upper, Lower, Cap, As is, Echo first), and last by the upper-case
// GOTO/EXIT rule. Only letters a-z / A-Z ever change; a word never changes length.
//
// Errors go through the AbortChannel (code 8 "Memory", code 2 when the user stops at a
// question); messages and questions through Messages, so batch mode never waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/abort.h"
#include "tokens/run_mode.h"

namespace pellux {

class Messages;
class FileSystem;
class SettingsStore;
class TokenNameTable;
struct Settings;

// `Reserved Word` mode (0..3) and `Identifier` mode (0..4) as stored in the Settings record.
enum class CaseMode : std::uint8_t { Upper = 0, Lower = 1, Cap = 2, AsIs = 3, EchoFirst = 4 };

// The options capitalization reads, taken from the Settings record at the start of a run.
struct CapitalizationOptions {
    CaseMode reservedWord = CaseMode::Lower;
    CaseMode identifier = CaseMode::AsIs;
    bool reserveDirectives = true;
    bool upcaseGotoExit = false;  // `UpCase GOTO, EXIT, etc.`
    bool useDictionary = false;
    bool promptForNewWords = false;

    // The fields of the record; a mode outside its range counts as As is.
    static CapitalizationOptions From(const Settings& settings);
};

// The capitalization dictionary: entries in the file's order (sorted without regard to case,
// which the program trusts and does not check), looked up by binary search with Compare Text.
// Loaded once per program run on first use, saved after runs that added words and finished
// without an abort.
class Dictionary {
public:
    static constexpr int kMaxEntries = 16380;

    Dictionary(FileSystem& files, Messages& messages, AbortChannel& abort);
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // At start-up: the full path of Pellux.CAP (home directory + "Pellux.CAP"), Count 0, the
    // entry table reserved.
    void SetUpDictionary(std::string path);
    // Reads the file unless it is already loaded or the run is not a Reformat run. No file means
    // an empty dictionary; any other read error stops the run (File_Err). Lines end at LF, CR LF
    // or CR; every line is an entry, an empty one too, and is kept whole so that a save writes
    // it back unchanged. A file of more than kMaxEntries lines stops the run with code 8 and
    // leaves the dictionary unloaded (so it is never saved cut short).
    void LoadDictionary(RunMode mode);
    // True when the word has been dealt with: found (it takes the entry's spelling) or, with
    // askAllowed, asked for (see AskCapitalization). False: the caller applies its own mode.
    bool DictionaryLookup(std::string& word, bool askAllowed);
    // Asks the user for the capitalization of a word missing from the dictionary and adds it.
    // Cancel followed by "Stop processing?" Yes sets the silent abort "revert dictionary".
    void AskCapitalization(std::string& word);
    // Writes all entries (LF line ends, through a temporary file and a rename) when they changed
    // and no abort has happened. On failure an error box; entries and the changed flag stay.
    void SaveDictionary();
    // Drops all entries; the next LoadDictionary reads the file again.
    void DiscardDictionary();
    // At program end: Discard and free the table. Unsaved entries are lost without a question.
    void ReleaseDictionary();

    int count() const { return static_cast<int>(entries_.size()); }
    bool loaded() const { return !entries_.empty(); }
    bool changed() const { return changed_; }
    const std::string& path() const { return path_; }
    const std::vector<std::string>& entries() const { return entries_; }

private:
    bool AddEntry(const std::string& word);
    void NoRoomForEntries();
    bool RoomFor(std::size_t bytes) const;

    FileSystem& files_;
    Messages& messages_;
    AbortChannel& abort_;
    std::string path_;
    std::vector<std::string> entries_;
    bool changed_ = false;
};

// The capitalization rules for one engine run after another. Owned by the program; the engine
// calls it through EngineServices::capitalizer.
class Capitalizer {
public:
    Capitalizer(SettingsStore& settings, TokenNameTable& tokenNames, Dictionary& dictionary,
                Messages& messages);
    Capitalizer(const Capitalizer&) = delete;
    Capitalizer& operator=(const Capitalizer&) = delete;

    // Start of every run, after Apply Settings: reads the options from the settings store, starts
    // an empty echo list, recases kinds 16..68 (and 69..82 with `Reserve Directives`) of the
    // Token Name Table, loads the dictionary when `Use Dictionary` is on, and spells "goto"
    // "GOTO" with `UpCase GOTO, EXIT, etc.`.
    void PrepareCapitalization(RunMode mode);
    // The same with the options given directly.
    void PrepareCapitalization(const CapitalizationOptions& options, RunMode mode);

    // Recases an identifier in place. Does nothing outside Reformat runs. No allocation except
    // when Echo first meets a new identifier or the dictionary asks.
    void RecaseIdentifier(std::string& word);
    // With `Reserve Directives` off the engine writes a directive (kinds 69..82) as an
    // identifier: this recases the directive's Token Name Table entry itself, so its new case
    // stays in the table. Other kinds, or `Reserve Directives` on: nothing.
    void RecaseDirective(int kind);

    // End of every run: drops the echo list; with `Use Dictionary` and `Prompt for new words`
    // both on saves the dictionary, unless the run aborted.
    void FinishCapitalization(bool abortHappened);

    const CapitalizationOptions& options() const { return options_; }
    // The number of different identifiers Echo first has met in this run.
    int echoCount() const { return static_cast<int>(echoEntries_.size()); }

private:
    void RecaseTableEntry(int kind, CaseMode mode);
    void EchoFirst(std::string& word);
    void ClearEcho();
    void GrowEchoTable();

    // Echo first: the first spelling of every identifier, found by a case-blind hash. The
    // spellings lie one after another in echoText_; echoSlots_ holds entry number + 1 (0: free)
    // and has a power-of-two size kept at least twice the number of entries. All of it keeps its
    // memory from run to run, so a run allocates only when a file has more names than any before.
    struct EchoEntry {
        std::uint32_t hash;
        std::uint32_t offset;  // in echoText_
        std::uint32_t length;  // trailing blanks left out: Compare Text pads with blanks
    };

    SettingsStore& settings_;
    TokenNameTable& tokenNames_;
    Dictionary& dictionary_;
    Messages& messages_;
    CapitalizationOptions options_;
    RunMode mode_ = RunMode::Reformat;
    std::vector<EchoEntry> echoEntries_;
    std::vector<std::uint32_t> echoSlots_;
    std::string echoText_;
    std::string scratch_;  // reused buffer for recasing table entries
    // What the last PrepareCapitalization left in the Token Name Table: recasing is idempotent,
    // so while the table has not changed since and the modes are the same it is skipped.
    bool tableRecased_ = false;
    CaseMode tableMode_ = CaseMode::AsIs;
    bool tableDirectives_ = false;
    bool tableGotoUpper_ = false;
    std::uint64_t tableChanges_ = 0;
};

}  // namespace pellux
