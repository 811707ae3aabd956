#include "batch/batch.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <ostream>
#include <streambuf>
#include <utility>

#include "report/messages.h"
#include "batch/format_workers.h"
#include "report/progress.h"
#include "batch/work_files.h"
#include "capitalize/capitalize.h"
#include "document/document.h"
#include "engine/engine.h"
#include "engine/same_tokens.h"
#include "batch/project_style.h"
#include "options/settings.h"
#include "text/text.h"

namespace pellux {

namespace {

constexpr std::size_t kFilesPerBatch = 8;

std::string NotChanged(const std::string& name, int line, std::string_view condition) {
    std::string where = line > 0 ? name + ":" + std::to_string(line) : name;
    return where + " -- " + std::string(condition) + ", file not changed";
}

// The files a run has taken so far. One file under two spellings ("d/a.pas", "./d/a.pas", a
// link) is one file: a second visit would back up the already reformatted text over the
// original. Two hard links are two names, each reformatted (the first replacement gives its
// name a file of its own), so a shared device and inode is only the first question.
class VisitedFiles {
public:
    // True when `name` spells a file taken before; otherwise it is taken now.
    bool SeenBefore(const std::string& name, const FileStatus& status) {
        std::vector<Visit>& same = visits_[{status.device, status.inode}];
        if (!same.empty()) {
            const std::string key = CanonicalKey(name);
            for (Visit& visit : same) {
                if (visit.key.empty()) visit.key = CanonicalKey(visit.name);
                if (visit.key == key) return true;
            }
        }
        same.push_back(Visit{name, {}});
        return false;
    }

private:
    struct Visit {
        std::string name;
        std::string key;  // its canonical path, worked out when first needed
    };
    static std::string CanonicalKey(const std::string& name) {
        std::error_code error;
        const std::string key = std::filesystem::weakly_canonical(name, error).string();
        return error || key.empty() ? name : key;
    }
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<Visit>> visits_;
};

}  // namespace

IoError BatchLog::open(const std::string& path) {
    path_ = path;
    error_ = file_.open(path);
    return error_;
}

void BatchLog::writeLine(std::string_view line) {
    if (held_ != nullptr) {
        held_->emplace_back(line);
        return;
    }
    if (!file_.isOpen()) return;
    IoError error = file_.writeLine(line);
    if (error_ == 0) error_ = error;
}

IoError BatchLog::close() {
    if (!file_.isOpen()) return error_;
    IoError error = file_.close();
    if (error_ == 0) error_ = error;
    return error_;
}

const std::vector<std::string_view>& ErrorFrame() {
    static const std::vector<std::string_view> rows = {
        "   ****************************************************",
        "   *                                                  *",
        "   *        Error in processing, see LogFile.         *",
        "   *                                                  *",
        "   ****************************************************",
    };
    return rows;
}

std::string MemoryLine(FileSystem& files) {
    MemoryFigures figures;
    files.memoryFigures(figures);
    return "MemAvail " + std::to_string(figures.memAvail) + " MaxAvail " +
           std::to_string(figures.maxAvail);
}

PathTests FileSystemPathTests(FileSystem& files) {
    return PathTests{[&files](const std::string& path) { return files.exists(path); },
                     [&files](const std::string& path) { return files.isDirectory(path); }};
}

void BatchDriver::ScreenLine(std::string_view line) { s_.messages.consoleLine(line); }

void BatchDriver::ProgressLine(std::string_view line) {
    if (showProgress_) ScreenLine(line);
}

void BatchDriver::LogLine(std::string_view line) { s_.log.writeLine(line); }

std::vector<std::string> BatchDriver::MatchingFiles(
    const std::vector<std::string>& filePatterns) {
    std::vector<std::string> files;
    // Every file is examined once, by the stat that found it; the path walks that tell a work
    // file or a second spelling for sure are left to the files that share a device and inode.
    const std::vector<FileStatus> ownFiles = s_.workFiles.ExistingWorkFiles();
    VisitedFiles visited;
    for (const std::string& filePattern : filePatterns) {
        std::vector<std::string> found;
        std::vector<FileStatus> statuses;
        FileStatus named;
        const bool exists = !HasWildcard(filePattern) && s_.files.status(filePattern, named, true) == 0;
        // A name the shell has already expanded stands for that file alone, not for every
        // name that differs from it only in letter case.
        if (exists && named.type == FileType::Regular) {
            found.push_back(filePattern);
            statuses.push_back(named);
        } else if (exists && named.type == FileType::Directory) {
            Refuse({filePattern + " -- is a directory, not a file"});
        } else if (const IoError error = s_.files.searchDirectory(filePattern, found, &statuses)) {
            found.clear();
            Refuse({IoFailureText(filePattern + " -- cannot read the directory", error)});
        } else if (found.empty() && !HasWildcard(filePattern)) {
            // A pattern that matches nothing is no error; a file named that is not there is, and
            // so is a name that is there but no ordinary file (a FIFO or a device).
            Refuse({filePattern + (exists ? " -- not an ordinary file" : " -- no such file")});
        }
        for (std::size_t i = 0; i < found.size(); ++i) {
            const FileStatus& status = statuses[i];
            const bool mayBeOwn = std::any_of(ownFiles.begin(), ownFiles.end(),
                                              [&](const FileStatus& own) {
                                                  return SameFile(own, status);
                                              });
            if (mayBeOwn && s_.workFiles.IsWorkFile(found[i])) continue;  // the program's own
            if (visited.SeenBefore(found[i], status)) continue;
            files.push_back(std::move(found[i]));
        }
    }
    return files;
}

int BatchDriver::Run(const CommandLine& commandLine) {
    showProgress_ = commandLine.showProgress();
    replaceBackups_ = commandLine.replaceBackups();
    refused_ = false;
    s_.messages.setInteractive(false);
    s_.progress.setShowProgress(showProgress_);

    s_.workFiles.PrepareHomeDirectory();  // its failure shows when the log cannot be created
    FileLock lock(s_.files);
    const std::string lockName = s_.workFiles.LockFileName();
    const IoError lockError = lock.acquire(lockName);
    if (lockError == EWOULDBLOCK || lockError == EAGAIN) {
        ScreenLine(lockName + " -- another batch run is using this home directory");
        return 1;
    }
    // A lock that cannot be made at all means a home directory that cannot be written: the log
    // reports that next.
    return RunLocked(commandLine);
}

int BatchDriver::RunLocked(const CommandLine& commandLine) {
    const std::string logName = s_.workFiles.LogFileName();
    if (IoError error = s_.log.open(logName); error != 0) {
        ScreenLine("Cannot open Log File, IOResult = " + std::to_string(error));
        return 1;
    }
    s_.abort.setLog(&s_.log);
    LogLine("*** " + MemoryLine(s_.files));

    ProcessFiles(MatchingFiles(commandLine.filePatterns));

    const bool aborted = s_.abort.aborted();
    if (aborted) ShowErrorFrame();
    s_.dictionary.ReleaseDictionary();
    LogLine("*** " + MemoryLine(s_.files));
    s_.abort.setLog(nullptr);
    const IoError logError = s_.log.close();
    ScreenLine("Pellux -- done");
    ScreenLine("LogFile -- " + logName);
    if (logError != 0) ScreenLine(IoFailureText("Write " + logName, logError));
    return aborted || refused_ || logError != 0 ? 1 : 0;
}

// A file between the moment it was loaded and its turn.
struct BatchDriver::PendingFile {
    explicit PendingFile(Messages& messages) : document(messages, 200, 100) {}
    std::string name;
    std::string memoryLine;
    SourceDocument document;
    LoadReport load;
    // The file that was read, kept apart from `load`, which a worker writes until it is done.
    FileStatus read;
    IoError loadError = 0;
    std::unique_ptr<SettingsStore> settings;  // what the worker formats with
    std::string bytes;                        // the file as read, for the worker to load
    FormatJob job;
    bool submitted = false;
};

// The console text and log lines of the files whose replacements are not yet committed: they
// come out once their group is committed, so that what is shown and logged is what a run one
// file at a time shows, however the group ends. Positions count everything written since the
// holding began.
class BatchDriver::HeldReports : public std::streambuf {
public:
    struct Mark {
        std::size_t console = 0;
        std::size_t log = 0;
    };
    HeldReports(std::ostream& console, BatchLog& log) : console_(console), log_(log) {}
    ~HeldReports() override { Stop(); }

    void Hold() {
        real_ = console_.rdbuf(this);
        log_.holdLines(&lines_);
    }
    // Releases everything and writes straight through again.
    void Stop() {
        if (real_ == nullptr) return;
        Release(Now());
        console_.rdbuf(real_);
        real_ = nullptr;
        log_.holdLines(nullptr);
    }
    Mark Now() const { return Mark{consoleBase_ + text_.size(), logBase_ + lines_.size()}; }
    // Writes out what was held before `upTo`.
    void Release(Mark upTo) {
        const std::size_t bytes = std::min(upTo.console - std::min(upTo.console, consoleBase_),
                                           text_.size());
        if (bytes > 0) {
            real_->sputn(text_.data(), static_cast<std::streamsize>(bytes));
            real_->pubsync();
            text_.erase(0, bytes);
            consoleBase_ += bytes;
        }
        const std::size_t lines =
            std::min(upTo.log - std::min(upTo.log, logBase_), lines_.size());
        if (lines > 0) {
            log_.holdLines(nullptr);
            for (std::size_t i = 0; i < lines; ++i) log_.writeLine(lines_[i]);
            log_.holdLines(&lines_);
            lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines));
            logBase_ += lines;
        }
    }
    // Forgets what is held: what a run one file at a time would never have said.
    void Drop() {
        consoleBase_ += text_.size();
        logBase_ += lines_.size();
        text_.clear();
        lines_.clear();
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text_.push_back(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        text_.append(data, static_cast<std::size_t>(size));
        return size;
    }

private:
    std::ostream& console_;
    BatchLog& log_;
    std::streambuf* real_ = nullptr;
    std::string text_;
    std::vector<std::string> lines_;
    std::size_t consoleBase_ = 0;
    std::size_t logBase_ = 0;
};

void BatchDriver::ProcessFiles(const std::vector<std::string>& files) {
    replacedBackups_.clear();
    settingsAsRead_ = false;
    filesFromWorkers_ = 0;
    std::deque<std::unique_ptr<PendingFile>> pending;
    // Replacements are committed a group at a time; what each file reports is held until its
    // group is committed. The temporaries that a run cut off left are removed first. The group
    // makes room for the handles it holds before the workers' threads start.
    TemporaryJournal journal(s_.files);
    std::string currentDirectory;
    if (s_.files.currentDirectory(currentDirectory) == 0) {
        journal.Open(s_.workFiles.JournalFileName(), currentDirectory);
    }
    CommitGroup group(s_.files, s_.commitLimits, journal);
    // Declared after the files it works on, so that its threads have ended before they go.
    std::unique_ptr<FormatWorkers> workers;
    if (s_.formatWorkers > 0 && files.size() > 1) {
        workers = std::make_unique<FormatWorkers>(
            s_.formatWorkers, s_.settings, s_.engine.services().tokenNames, s_.dictionary,
            s_.files, showProgress_);
    }
    // Files go to the workers a batch at a time: a worker woken for a batch takes its files
    // one after another, so a wake-up (a system call) is paid once a batch, not once a file.
    // Enough batches stand ahead for the workers to keep pace with the driver.
    const std::size_t batch = workers != nullptr ? kFilesPerBatch : 1;
    const std::size_t ahead =
        workers != nullptr ? batch * (static_cast<std::size_t>(workers->count()) + 1) : 1;
    // A file is also loaded before the replacements of the group ahead of it are in place.
    lookingAhead_ = ahead > 1 || s_.commitLimits.files > 1;
    // The workers' texts pass through a scratch file kept open for the whole run.
    KeptFile keptScratch(s_.files);
    keptScratch_ = workers != nullptr && keptScratch.open(s_.workFiles.ScratchFileName()) == 0
                       ? &keptScratch
                       : nullptr;
    std::size_t next = 0;
    std::vector<FormatJob*> jobs;
    auto prepareAhead = [&] {
        if (pending.size() + batch > ahead && !pending.empty()) return;
        while (pending.size() < ahead && next < files.size()) {
            pending.push_back(PrepareFile(files[next++], workers != nullptr));
            if (pending.back()->submitted) jobs.push_back(&pending.back()->job);
            if (jobs.size() == batch) {
                workers->Submit(jobs);
                jobs.clear();
            }
        }
        if (!jobs.empty()) workers->Submit(jobs);
        jobs.clear();
    };
    HeldReports held(s_.messages.console(), s_.log);
    held.Hold();
    group_ = &group;
    held_ = &held;
    journal_ = &journal;
    turn_ = 0;
    prepareAhead();
    bool committed = true;
    while (!pending.empty()) {
        PendingFile& file = *pending.front();
        // A file loaded through a name the group is still to replace is read at its turn, after
        // the group is in place.
        if (group.Full() || (!group.empty() && LoadWentStale(file))) {
            committed = CommitPending();
            if (!committed) break;
        }
        ++turn_;
        const bool goOn = ProcessFile(file, workers.get());  // its worker is done by then
        pending.pop_front();
        if (!goOn || s_.abort.aborted()) break;
        prepareAhead();
    }
    if (committed) CommitPending();
    held.Stop();
    group_ = nullptr;
    held_ = nullptr;
    journal_ = nullptr;
    // Every text it held was read back before its source was replaced: closing it can lose
    // nothing of the user's.
    keptScratch_ = nullptr;
}

bool BatchDriver::CommitPending() {
    const CommitOutcome outcome = group_->Commit();
    for (std::size_t i = 0; i < group_->size() && i < outcome.file; ++i) {
        const GroupedFile& file = group_->at(i);
        if (file.copyBackupAfter) s_.files.copyFile(file.sourceName, file.backupName);
    }
    if (!outcome.failed()) {
        group_->Clear();
        held_->Release(held_->Now());
        return true;
    }
    const GroupedFile& failed = group_->at(outcome.file);
    // The source stays as it was (unless only its directory's sync failed), and a backup that
    // is a second name of its file would change with it when it is edited in place: the backup
    // gets a file of its own (if even that fails, it is still the original's bytes).
    const bool backupInPlace = !failed.backup.pending() && failed.backup.synced;
    const bool sourceInPlace = !failed.source.pending() && failed.source.synced;
    if (!outcome.atBackup && failed.backupLinked && backupInPlace && !sourceInPlace) {
        s_.files.copyFile(failed.sourceName, failed.backupName);
    }
    held_->Release(outcome.atBackup ? HeldReports::Mark{failed.consoleBeforeBackup,
                                                        failed.logBeforeBackup}
                                    : HeldReports::Mark{failed.consoleBeforeSource,
                                                        failed.logBeforeSource});
    held_->Drop();
    if (failed.turn != turn_) RestoreScratchFile(failed.newText);
    // The report of this file's failure, as its own turn would have made it; whatever a later
    // file reported is gone with its lines.
    s_.abort.SetAbort(AbortCode::No, {});
    s_.abort.setReportFileName(failed.reportFileName);
    s_.abort.setConditionalCompilationSeen(false);
    s_.abort.setFixedReportLine(failed.reportLine);
    s_.abort.SetAbort(AbortCode::FileErr,
                      IoFailureText("Write " + (outcome.atBackup ? failed.backupName
                                                                 : failed.sourceName),
                                    outcome.error));
    s_.abort.setFixedReportLine(-1);
    group_->Clear();
    return false;
}

void BatchDriver::RestoreScratchFile(const std::string& text) {
    if (keptScratch_ != nullptr) {
        keptScratch_->replaceContents(text);
        return;
    }
    OutputFile scratch(s_.files);
    if (scratch.open(s_.workFiles.ScratchFileName()) != 0) return;
    scratch.write(text);
    scratch.close();
}

std::unique_ptr<BatchDriver::PendingFile> BatchDriver::PrepareFile(const std::string& sourceName,
                                                                   bool forWorkers) {
    auto file = std::make_unique<PendingFile>(s_.messages);
    file->name = sourceName;
    file->memoryLine = MemoryLine(s_.files);
    if (!forWorkers) {
        file->loadError = file->document.LoadDocument(s_.files, sourceName, &file->load);
        file->read = file->load.file;
        return file;
    }
    // The file and the settings its run reads are read now: a worker touches no file. The text
    // is split into lines by the worker.
    file->loadError = s_.files.readWholeFile(sourceName, file->bytes, &file->read);
    file->load.file = file->read;
    if (file->loadError != 0) return file;
    // Read again only for another style, or after a run on this thread changed the record.
    if (SelectSettingsFor(sourceName) || !settingsAsRead_) {
        s_.settings.ApplySettings();
        settingsAsRead_ = true;
    }
    if (!MayFormatOnWorker(s_.settings)) {
        file->loadError = file->document.LoadText(sourceName, file->bytes, &file->load);
        return file;
    }
    file->settings = std::make_unique<SettingsStore>(s_.settings);
    FormatJob& job = file->job;
    job.document = &file->document;
    job.settings = file->settings.get();
    job.bytes = &file->bytes;
    job.name = sourceName;
    job.loadError = &file->loadError;
    job.load = &file->load;
    file->submitted = true;
    return file;
}

// A worker's engine has a Token Name Table of its own. That gives the text a run on this thread
// gives as long as no run leaves in the table what a later one reads: only a directive recased
// as an identifier in Echo first mode can (the spelling the echo list gives it stays in the
// table). A dictionary that is used must be loaded already: loading reads a file and may abort.
bool BatchDriver::MayFormatOnWorker(const SettingsStore& settings) {
    if (settings.applyError() != 0) return false;  // the run on this thread reports it
    const CapitalizationOptions options = CapitalizationOptions::From(settings.working());
    if (options.identifier == CaseMode::EchoFirst && !options.reserveDirectives) return false;
    return !options.useDictionary || s_.dictionary.loaded();
}

bool BatchDriver::SelectSettingsFor(const std::string& sourceName) {
    if (s_.styles == nullptr) return false;
    std::string settingsFile = s_.styles->SettingsFileFor(sourceName);
    if (settingsFile == s_.settings.preferencePath()) return false;
    s_.settings.setPreferencePath(std::move(settingsFile));
    return true;
}

bool BatchDriver::LoadWentStale(const PendingFile& file) const {
    if (replacedBackups_.empty()) return false;
    if (file.read.type == FileType::None) return true;  // not known: read it again
    return std::any_of(replacedBackups_.begin(), replacedBackups_.end(),
                       [&](const FileStatus& backup) { return SameFile(backup, file.read); });
}

bool BatchDriver::ProcessFile(PendingFile& file, FormatWorkers* workers) {
    const std::string& sourceName = file.name;
    LogLine("");
    LogLine("SourceFileName: " + sourceName);
    ScreenLine(file.memoryLine);
    LogLine(file.memoryLine);
    // Files loaded ahead may have pointed the settings at their own style.
    if (SelectSettingsFor(sourceName)) {
        s_.settings.ApplySettings();
        settingsAsRead_ = true;
    }

    // The worker loads the text too; and it must be done before the file is let go, also when
    // the file is refused.
    if (file.submitted) workers->Wait(file.job);
    if (LoadWentStale(file)) {
        // Its name now leads to a backup written since: what counts is what it holds now.
        file.submitted = false;
        file.loadError = file.document.LoadDocument(s_.files, sourceName, &file.load);
        file.read = file.load.file;
    }
    SourceDocument& document = file.document;
    const LoadReport& load = file.load;
    if (file.loadError == EFBIG) {  // more lines than a document holds: read, but not loaded
        Refuse({TooManyLinesReason(sourceName)});
        return true;
    }
    if (file.loadError != 0) {
        LogLine("Cannot open source file.");
        s_.abort.setConditionalCompilationSeen(false);  // that note belongs to the last run
        s_.abort.setReportFileName(sourceName);
        s_.abort.setReportLine(-1);
        s_.abort.SetAbort(AbortCode::FileErr, "Cannot open input file");
        return false;
    }
    if (document.IsProtected(s_.settings.working().excludeStartComment)) {
        const std::string line = sourceName + " is protected, no changes.";
        ProgressLine(line);
        LogLine(line);
        return true;
    }
    if (std::vector<std::string> reasons = RefusalReasons(sourceName, load); !reasons.empty()) {
        Refuse(reasons);
        return true;
    }
    ProgressLine(sourceName + " " + std::to_string(document.lines().size()) + " lines");
    if (file.submitted && file.job.formatted) {
        ++filesFromWorkers_;
        return ReplaceFromWorker(file);
    }
    return FormatAndReplace(document, sourceName);
}

bool BatchDriver::FormatAndReplace(SourceDocument& document, const std::string& sourceName) {
    const std::string scratchName = s_.workFiles.ScratchFileName();
    if (keptScratch_ != nullptr) keptScratch_->forgetSize();  // the engine writes it afresh
    s_.engine.StartRun(document, scratchName, RunMode::Reformat);
    if (s_.abort.aborted()) {
        s_.engine.FinishRun();
        return false;
    }
    s_.settings.working().promptForNewWords = false;  // nothing is ever asked in batch mode
    settingsAsRead_ = false;
    s_.engine.RunAll();
    if (showProgress_) s_.messages.consoleText("\n");  // ends the line of progress dots
    s_.engine.FinishRun();
    if (s_.abort.aborted()) return false;
    // The conditional-compilation note explains parse failures, not a failed copy.
    s_.abort.setConditionalCompilationSeen(false);
    std::string scratch;
    if (!ScratchHoldsSameProgram(document, scratchName, scratch)) return false;
    return ReplaceSource(sourceName, scratch);
}

bool BatchDriver::ReplaceFromWorker(PendingFile& file) {
    if (showProgress_) {
        s_.messages.consoleText(file.job.console);
        s_.messages.consoleText("\n");
    }
    // Reports from here on read as after a run of this file on this thread.
    s_.abort.setReportFileName(file.document.fileName());
    s_.abort.setConditionalCompilationSeen(false);
    s_.abort.setFixedReportLine(file.job.lastLine);
    std::string scratch;
    const bool replaced = PassThroughScratchFile(file.job.output, scratch) &&
                          TextHoldsSameProgram(file.document, scratch, &file.job.output) &&
                          ReplaceSource(file.name, scratch);
    s_.abort.setFixedReportLine(-1);
    return replaced;
}

bool BatchDriver::PassThroughScratchFile(const std::string& text, std::string& scratch) {
    const std::string scratchName = s_.workFiles.ScratchFileName();
    if (keptScratch_ == nullptr) {
        return WriteScratchFile(scratchName, text) &&
               !s_.abort.CheckIO("Read " + scratchName,
                                 s_.files.readWholeFile(scratchName, scratch));
    }
    return !s_.abort.CheckIO("Writeln", keptScratch_->replaceContents(text)) &&
           !s_.abort.CheckIO("Read " + scratchName,
                             keptScratch_->readContents(scratch, text.size()));
}

// The scratch file gets the checked text, with the reports the engine gives when it writes it.
bool BatchDriver::WriteScratchFile(const std::string& scratchName, std::string_view text) {
    OutputFile scratch(s_.files);
    if (s_.abort.CheckIO("Open " + scratchName, scratch.open(scratchName))) return false;
    IoError error = scratch.write(text);
    const IoError closeError = scratch.close();
    if (error == 0) error = closeError;
    return !s_.abort.CheckIO("Writeln", error);
}

// The safety net: the scratch text is scanned again and must hold the source's tokens, or the
// source is not replaced and the run stops with an abort report naming both lines.
bool BatchDriver::ScratchHoldsSameProgram(const SourceDocument& document,
                                          const std::string& scratchName, std::string& scratch) {
    if (s_.abort.CheckIO("Read " + scratchName, s_.files.readWholeFile(scratchName, scratch)))
        return false;
    return TextHoldsSameProgram(document, scratch, nullptr);
}

bool BatchDriver::TextHoldsSameProgram(const SourceDocument& document, const std::string& scratch,
                                       const std::string* checked) {
    if (checked != nullptr && scratch == *checked) return true;
    return pellux::TextHoldsSameProgram(document.lines(), scratch, s_.settings.working(), s_.abort,
                                        ", source not replaced");
}

void BatchDriver::Refuse(const std::vector<std::string>& reasons) {
    for (const std::string& reason : reasons) {
        LogLine(reason);
        ScreenLine(reason);
    }
    refused_ = true;
}

std::string TooManyLinesReason(const std::string& sourceName) {
    return NotChanged(sourceName, 0, "more than " + std::to_string(MaxLineCount) + " lines");
}

std::vector<std::string> ContentRefusalReasons(const std::string& sourceName,
                                               const LoadReport& load) {
    std::vector<std::string> reasons;
    if (load.cutLines > 0) {
        reasons.push_back(NotChanged(sourceName, load.firstCutLine,
                                     "line longer than " + std::to_string(MaxLineLength) +
                                         " characters"));
    }
    if (load.textAfterCtrlZ) {
        reasons.push_back(NotChanged(sourceName, load.ctrlZLine, "text after a Ctrl-Z"));
    }
    if (load.nulByte) {
        reasons.push_back(NotChanged(sourceName, load.firstNulLine, "NUL character"));
    }
    return reasons;
}

std::vector<std::string> BatchDriver::RefusalReasons(const std::string& sourceName,
                                                     const LoadReport& load) {
    std::vector<std::string> reasons = ContentRefusalReasons(sourceName, load);
    if (BackupIsSource(sourceName, s_.settings.working().backupExtensionChar)) {
        reasons.push_back(NotChanged(sourceName, 0, "its backup name is its own name"));
    } else if (BackupLeadsToSource(sourceName)) {
        // A backup name that is a link to the source (or a second name of its file): once the
        // source is replaced, no copy of the original would be left.
        reasons.push_back(NotChanged(sourceName, 0, "its backup name leads to the file itself"));
    }
    if (!s_.files.isWritable(sourceName)) {
        reasons.push_back(NotChanged(sourceName, 0, "not writable"));
    }
    return reasons;
}

bool BatchDriver::BackupLeadsToSource(const std::string& sourceName) {
    const std::string backupName =
        BackupName(sourceName, s_.settings.working().backupExtensionChar);
    FileStatus backup, source;
    if (s_.files.status(backupName, backup, true) != 0) return false;
    if (s_.files.status(sourceName, source, true) != 0) return false;
    return backup.inode != 0 && SameFile(backup, source);  // 0: a file system without inodes
}

bool BatchDriver::ReplaceSource(const std::string& sourceName, std::string_view newText) {
    const std::string backupName =
        BackupName(sourceName, s_.settings.working().backupExtensionChar);
    // A name the group is still to take (two sources with one backup name) is taken first, so
    // that this file finds what a run one file at a time finds there.
    if ((group_->Takes(backupName) || group_->Takes(sourceName)) && !CommitPending()) {
        return false;
    }
    GroupedFile& file = group_->Add();
    file.sourceName = sourceName;
    file.backupName = backupName;
    file.turn = turn_;
    file.reportFileName = s_.abort.reportFileName();
    file.reportLine = s_.abort.reportLine();
    const HeldReports::Mark beforeBackup = held_->Now();
    file.consoleBeforeBackup = beforeBackup.console;
    file.logBeforeBackup = beforeBackup.log;
    // Any file of that name is an old backup, also one this user cannot read.
    if (!replaceBackups_ && s_.files.exists(backupName)) {
        const std::string line = backupName + " -- existing backup not replaced ";
        LogLine(line);
        ProgressLine(line);
    } else {
        // Files loaded ahead through this name hold what it led to before.
        FileStatus old;
        if (lookingAhead_ && replaceBackups_ && s_.files.status(backupName, old, true) == 0) {
            replacedBackups_.push_back(old);
        }
        if (!StageBackup(file)) return false;
        const std::string line = sourceName + " saved as " + backupName;
        LogLine(line);
        ProgressLine(line);
    }
    const HeldReports::Mark beforeSource = held_->Now();
    file.consoleBeforeSource = beforeSource.console;
    file.logBeforeSource = beforeSource.log;
    // The text the token check read is the text the source gets: no second read of the scratch.
    file.newText = newText;
    const IoError error = s_.files.stageReplacement(sourceName, newText, file.source, nullptr,
                                                    journal_->SourceNote());
    group_->Staged(file);
    if (error == 0) return true;
    s_.abort.SetAbort(AbortCode::FileErr, IoFailureText("Write " + sourceName, error));
    file.copyBackupAfter = file.backupLinked;
    return false;
}

// Make Backup, staged: a second name of the original where a link can stand for a copy,
// otherwise a copy, with the reports of BackUpTextFile.
bool BatchDriver::StageBackup(GroupedFile& file) {
    bool linked = false;
    if (IoError error = s_.files.stageLink(file.sourceName, file.backupName, file.backup, linked,
                                           journal_->BackupNote(file.sourceName));
        error != 0) {
        s_.abort.SetAbort(AbortCode::FileErr, IoFailureText("Write " + file.backupName, error));
        return false;
    }
    file.backupLinked = linked;
    if (linked) return true;
    std::string bytes;
    FileStatus original;
    IoError error = s_.files.readWholeFile(file.sourceName, bytes);
    if (error == 0) error = s_.files.status(file.sourceName, original, true);
    if (error != 0) {
        s_.abort.SetAbort(AbortCode::FileErr, IoFailureText("Read " + file.sourceName, error));
        return false;
    }
    if (IoError error = s_.files.stageReplacement(file.backupName, bytes, file.backup, nullptr,
                                                  journal_->CopyNote(file.sourceName, bytes.size(),
                                                                     original));
        error != 0) {
        s_.abort.SetAbort(AbortCode::FileErr, IoFailureText("Write " + file.backupName, error));
        return false;
    }
    return true;
}

void BatchDriver::ShowErrorFrame() {
    s_.messages.consoleText("\a");
    ScreenLine("");
    for (std::string_view row : ErrorFrame()) ScreenLine(row);
    ScreenLine("");
    s_.messages.consoleText("\a");
}

bool HandleCommandLine(const std::vector<std::string>& arguments, BatchServices services,
                       int& exitStatus) {
    return HandleCommandLine(ReadCommandLine(arguments, FileSystemPathTests(services.files)),
                             services, exitStatus);
}

bool HandleCommandLine(const CommandLine& commandLine, BatchServices services, int& exitStatus) {
    exitStatus = 0;
    if (commandLine.usage) {
        for (std::string_view row : UsageText()) services.messages.consoleLine(row);
        return true;
    }
    if (!commandLine.batch()) return false;
    exitStatus = BatchDriver(services).Run(commandLine);
    return true;
}

}  // namespace pellux
