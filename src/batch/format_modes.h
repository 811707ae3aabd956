// The modes of formatters run from editors, hooks and CI: filter (a source to standard output),
// check (the names of the files that would change) and diff (a unified diff of each).
//
// They format in memory and write no file at all: no backup, log, scratch file, lock, symbol
// cache, dictionary or preference file. Every message goes to the console the program was built
// with (standard error); standard output gets only the result. A source is formatted only when
// its text can be kept whole, and its result is used only after the token check passed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"

namespace pellux {

// What became of one source.
enum class FormatOutcome {
    Formatted,  // `text` holds the result, whose tokens are the source's
    Protected,  // the first line is the exclude start comment: `text` is the source as it is
    Refused,    // it cannot be reformatted without losing text (the reasons were reported)
    Aborted,    // the run stopped (the abort report was given)
};

// Formats texts held in memory with the program's engine, one at a time, reporting through the
// program's messages.
class MemoryFormatter {
public:
    // Makes the run non-interactive, without progress dots, with abort reports on the console.
    explicit MemoryFormatter(BatchServices services);
    ~MemoryFormatter();
    MemoryFormatter(const MemoryFormatter&) = delete;
    MemoryFormatter& operator=(const MemoryFormatter&) = delete;

    // `bytes` is the source named `name` in reports; its settings come from `settingsFile`.
    FormatOutcome Format(const std::string& name, const std::string& bytes,
                         const std::string& settingsFile, std::string& text);

private:
    class ConsoleReports;
    // The working record for `settingsFile`: read from it the first time, then as it was read
    // (a run changes the record, and sources of one style would each read the file again).
    void SelectSettings(const std::string& settingsFile);

    BatchServices s_;
    std::unique_ptr<ConsoleReports> reports_;
    std::string readFile_;                  // the style file last read
    std::unique_ptr<SettingsStore> read_;   // what it gave
};

// Writes all of `bytes` to the file descriptor: 0 or the error (EPIPE for a closed pipe).
int WriteAll(int descriptor, std::string_view bytes);

// The exit statuses of the modes.
constexpr int kStatusUsageError = 2;
// Filter: 0 formatted or echoed, 1 aborted, refused or unreadable, 2 an output error.
// Check and diff: 0 nothing would change, 1 something would, 2 trouble (which wins).
constexpr int kStatusChanges = 1;
constexpr int kStatusTrouble = 2;

// The filter: `fileName` empty reads standard input (named `displayName` in messages; its style
// is found from that name's folder), otherwise the file. The result goes to `output`.
int RunFilter(BatchServices services, const std::string& fileName, const std::string& displayName,
              int output);

// Check (`diff` false) or diff over the files the file patterns name, as in batch mode.
int RunCheck(BatchServices services, const std::vector<std::string>& filePatterns, bool diff,
             int output);

}  // namespace pellux
