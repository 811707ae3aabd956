/*
 * Formats sources in memory and writes nothing but the result to a descriptor, either for one
 * source (RunFilter) or for the files that a list of patterns names (RunCheck). Both build one
 * MemoryFormatter, which switches the shared messages, progress and abort channel to unattended
 * use, and call Format per source. Format selects the settings, loads the text, runs the engine
 * into a string and compares tokens before it hands the text over. RunCheck then compares that
 * text with the bytes it read. The services must outlive the formatter, whose destructor still
 * uses the abort channel.
 */
#include "batch/format_modes.h"

#include <unistd.h>

#include <cerrno>
#include <set>

#include "batch/project_style.h"
#include "batch/unified_diff.h"
#include "batch/work_files.h"
#include "document/document.h"
#include "engine/engine.h"
#include "engine/line_builder.h"
#include "engine/same_tokens.h"
#include "options/settings.h"
#include "report/messages.h"
#include "report/progress.h"
#include "text/text.h"

namespace pellux {

namespace {

// Without project styles, SelectSettings is handed the store's own path, so the path it sets is
// the one already there.
std::string SettingsFileFor(BatchServices& s, const std::string& sourceName) {
    return s.styles != nullptr ? s.styles->SettingsFileFor(sourceName)
                               : s.settings.preferencePath();
}

// Appends to `bytes` until end of input, because a pipe can deliver less than a full buffer per
// read. After an error the pieces already read stay in `bytes`.
IoError ReadStandardInput(std::string& bytes) {
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

// Abort reports, which a batch run writes to its log, go to the console instead.
class MemoryFormatter::ConsoleReports : public LineSink {
public:
    explicit ConsoleReports(Messages& messages) : messages_(messages) {}
    void writeLine(std::string_view line) override { messages_.consoleLine(line); }

private:
    Messages& messages_;
};

MemoryFormatter::MemoryFormatter(BatchServices services)
    : s_(services), reports_(std::make_unique<ConsoleReports>(services.messages)) {
    s_.messages.setInteractive(false);
    s_.progress.setShowProgress(false);
    s_.abort.setLog(reports_.get());
}

// The abort channel was given a plain pointer to reports_, which is destroyed right after this
// body. Left in place, it would send a later abort report to a dead object.
MemoryFormatter::~MemoryFormatter() { s_.abort.setLog(nullptr); }

void MemoryFormatter::SelectSettings(const std::string& settingsFile) {
    // readFile_ starts out empty, so the null test keeps an empty name from matching before
    // anything was read. Only the last file is remembered: sources with the styles A, B, A cause
    // three reads.
    if (read_ != nullptr && settingsFile == readFile_) return s_.settings.AdoptAppliedSettings(*read_);
    s_.settings.setPreferencePath(settingsFile);
    s_.settings.ApplySettings();
    readFile_ = settingsFile;
    // Copied before the engine runs, so the copy holds the settings as read and not as a run left
    // them.
    read_ = std::make_unique<SettingsStore>(s_.settings);
}

FormatOutcome MemoryFormatter::Format(const std::string& name, const std::string& bytes,
                                      const std::string& settingsFile, std::string& text) {
    // `text` must be another string than `bytes`, which is still to be read. After Refused or
    // Aborted it stays empty.
    text.clear();
    // The sources of a run share the channel, so an abort left by the previous one would otherwise
    // keep this one from running.
    s_.abort.SetAbort(AbortCode::No, "Startup");
    SelectSettings(settingsFile);
    SourceDocument document(s_.messages, 200, 100);
    LoadReport load;
    if (document.LoadText(name, bytes, &load) == EFBIG) {
        s_.messages.consoleLine(TooManyLinesReason(name));
        return FormatOutcome::Refused;
    }
    // Tested before the refusal reasons, so a protected source is echoed even when its content
    // would be refused. The settings must be selected by now, since the marker comment comes from
    // them.
    if (document.IsProtected(s_.settings.working().excludeStartComment)) {
        text = bytes;
        return FormatOutcome::Protected;
    }
    if (const std::vector<std::string> reasons = ContentRefusalReasons(name, load);
        !reasons.empty()) {
        for (const std::string& reason : reasons) s_.messages.consoleLine(reason);
        return FormatOutcome::Refused;
    }
    StringSink sink;
    s_.engine.StartRun(document, sink);
    if (!s_.abort.aborted()) {
        // SelectSettings puts back the record as it was read, so this has to be set again for each
        // source.
        s_.settings.working().promptForNewWords = false;  // nothing is ever asked
        s_.engine.RunAll();
    }
    // Called after an abort too, so that each StartRun is paired with a FinishRun.
    s_.engine.FinishRun();
    if (s_.abort.aborted()) return FormatOutcome::Aborted;
    // The conditional-compilation note explains parse failures, not a failed check.
    s_.abort.setConditionalCompilationSeen(false);
    if (!TextHoldsSameProgram(document.lines(), sink.text, s_.settings.working(), s_.abort))
        return FormatOutcome::Aborted;
    text = std::move(sink.text);
    return FormatOutcome::Formatted;
}

int WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take only a part: of 10 bytes it may accept 4, and the next turn then
        // offers the remaining 6. Empty `bytes` makes no call at all.
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int RunFilter(BatchServices services, const std::string& fileName, const std::string& displayName,
              int output) {
    MemoryFormatter formatter(services);
    const bool fromInput = fileName.empty();
    const std::string& name = fromInput ? displayName : fileName;
    std::string bytes;
    const IoError readError =
        fromInput ? ReadStandardInput(bytes) : services.files.readWholeFile(fileName, bytes);
    if (readError != 0) {
        services.messages.consoleLine(
            IoFailureText("Read " + (fromInput ? std::string("standard input") : name), readError));
        return 1;
    }
    // Standard input stands in the current directory unless its name says otherwise.
    const std::string settingsFile =
        fromInput && services.styles != nullptr
            ? services.styles->SettingsFileForDirectory(DirectoryPart(displayName))
            : SettingsFileFor(services, name);
    std::string text;
    const FormatOutcome outcome = formatter.Format(name, bytes, settingsFile, text);
    // Protected passes this test, so the filter still outputs that source unchanged, while a
    // refused or aborted one writes nothing.
    if (outcome == FormatOutcome::Refused || outcome == FormatOutcome::Aborted) return 1;
    if (const int error = WriteAll(output, text); error != 0) {
        services.messages.consoleLine(IoFailureText("Write standard output", error));
        return kStatusUsageError;
    }
    return 0;
}

int RunCheck(BatchServices services, const std::vector<std::string>& filePatterns, bool diff,
             int output) {
    const std::string mode = diff ? "--diff" : "--check";
    if (filePatterns.empty()) {
        services.messages.consoleLine(mode + " -- no file named");
        return kStatusTrouble;
    }
    MemoryFormatter formatter(services);
    BatchDriver files(services);
    bool trouble = false;
    bool changes = false;
    std::set<std::string> seen;
    for (const std::string& filePattern : filePatterns) {
        // One file pattern at a time: each must name at least one file.
        const std::vector<std::string> names = files.MatchingFiles({filePattern});
        if (names.empty()) {
            trouble = true;
            // A plain name that is not there has been reported already.
            if (HasWildcard(filePattern)) {
                services.messages.consoleLine(filePattern + " -- no matching file");
            }
        }
        for (const std::string& name : names) {
            // File patterns can overlap: given a.c and *.c, the file a.c is formatted and reported
            // once.
            if (!seen.insert(name).second) continue;
            std::string bytes;
            if (const IoError error = services.files.readWholeFile(name, bytes); error != 0) {
                services.messages.consoleLine(IoFailureText("Read " + name, error));
                trouble = true;
                continue;
            }
            std::string text;
            const FormatOutcome outcome =
                formatter.Format(name, bytes, SettingsFileFor(services, name), text);
            if (outcome == FormatOutcome::Refused || outcome == FormatOutcome::Aborted) {
                trouble = true;
                continue;
            }
            if (outcome == FormatOutcome::Protected || text == bytes) continue;
            changes = true;
            const std::string report = diff ? UnifiedDiff(bytes, text, name) : name + "\n";
            if (const int error = WriteAll(output, report); error != 0) {
                services.messages.consoleLine(IoFailureText("Write standard output", error));
                // Later results would go to the same descriptor, so a failed write ends the run. A
                // source that fails only sets `trouble`, and the loop goes on.
                return kStatusTrouble;
            }
        }
    }
    // One file that would change and one that cannot be read give 2, not 1.
    return trouble ? kStatusTrouble : changes ? kStatusChanges : 0;
}

}  // namespace pellux
