// The batch driver: with /B on the command line every file matching the file patterns is
// reformatted in place, without any user interface, reporting to the console and to Pellux.LOG.
//
// For each file: load it, skip it when it is protected, refuse it when reformatting would lose
// text, run the engine into Pellux.TMP, keep a backup (byte-exact), replace the source (through
// a temporary file and a rename). An abort stops the whole run and shows the error frame.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "batch/commit_group.h"
#include "report/abort.h"
#include "platform/platform.h"

namespace pellux {

class Messages;
class WorkFiles;
class SettingsStore;
class Dictionary;
class Progress;
class Engine;
struct LoadReport;
class SourceDocument;
class FormatWorkers;
class ProjectStyles;

// Pellux.LOG while a batch run has it open; abort reports arrive here through the abort
// channel. Owned by the program, so that the exit handler can still write its line after a
// run-time failure.
class BatchLog : public LineSink {
public:
    explicit BatchLog(FileSystem& fileSystem) : file_(fileSystem) {}

    // Creates the log from empty: 0 or the error number.
    IoError open(const std::string& path);
    void writeLine(std::string_view line) override;
    // While `held` is given, lines are put there instead of into the file.
    void holdLines(std::vector<std::string>* held) { held_ = held; }
    // 0, or the first error the log met (also one of an earlier write).
    IoError close();
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }

private:
    OutputFile file_;
    std::string path_;
    IoError error_ = 0;
    std::vector<std::string>* held_ = nullptr;
};

// What the batch driver uses; all of it owned by the program.
struct BatchServices {
    Messages& messages;
    AbortChannel& abort;
    FileSystem& files;
    WorkFiles& workFiles;
    SettingsStore& settings;
    Dictionary& dictionary;
    Progress& progress;
    Engine& engine;
    BatchLog& log;
    // Threads that lay out files while the driver does the file operations; 0: every file is
    // formatted by `engine`, one at a time.
    int formatWorkers = 0;
    // How many replacements are made durable together; a group of one file without a time
    // bound replaces the files one at a time.
    CommitLimits commitLimits;
    // Which settings file each source is formatted with; null: Pellux.INI for every file.
    ProjectStyles* styles = nullptr;
};

// The reasons the text of a source cannot be reformatted without losing some of it (empty:
// none): a line over 255 characters, text after a Ctrl-Z, a NUL character; each as
// "NAME:LINE -- condition, file not changed".
std::vector<std::string> ContentRefusalReasons(const std::string& sourceName,
                                               const LoadReport& load);
// The same for a source with more lines than a document holds.
std::string TooManyLinesReason(const std::string& sourceName);

// The rows of the error frame shown after a run that stopped on an abort.
const std::vector<std::string_view>& ErrorFrame();

// "MemAvail <free> MaxAvail <largest block>" from the platform's memory figures.
std::string MemoryLine(FileSystem& files);

class BatchDriver {
public:
    explicit BatchDriver(BatchServices services) : s_(services) {}

    // The whole batch run; returns the exit status: 0, or 1 when the run stopped on an abort,
    // the log could not be created or written, a file was refused, or another batch run holds
    // the home directory's lock.
    int Run(const CommandLine& commandLine);

    // The files the file patterns name, in order, each once: a file pattern that names an
    // existing file is that file; otherwise every ordinary file its pattern matches, by name.
    std::vector<std::string> MatchingFiles(const std::vector<std::string>& filePatterns);

    // How many files of the last run went to their sources from a worker's result.
    int filesFromWorkers() const { return filesFromWorkers_; }

private:
    struct PendingFile;
    class HeldReports;

    int RunLocked(const CommandLine& commandLine);
    // Runs over the files in order; with workers, files ahead of the current one are loaded and
    // handed to them, while every result is reported and every file replaced in file order.
    void ProcessFiles(const std::vector<std::string>& files);
    // What can be done for a file before its turn: its memory line and its text, and with
    // workers, its settings and its layout.
    // `submitted` tells whether it is to go to a worker.
    std::unique_ptr<PendingFile> PrepareFile(const std::string& sourceName, bool forWorkers);
    bool MayFormatOnWorker(const SettingsStore& settings);
    // Points the settings at the source's style file; true when that is another file than the
    // one the working record was last read from.
    bool SelectSettingsFor(const std::string& sourceName);
    // The file's turn; false when an abort ends the run.
    bool ProcessFile(PendingFile& file, FormatWorkers* workers);
    // The engine run on this thread, into the scratch file, and the token check.
    bool FormatAndReplace(SourceDocument& document, const std::string& sourceName);
    // A worker's checked result: the scratch file gets it, and the source what the scratch file
    // then holds.
    bool ReplaceFromWorker(PendingFile& file);
    bool WriteScratchFile(const std::string& scratchName, std::string_view text);
    // True when an earlier file's /R backup took the name this file was loaded through.
    bool LoadWentStale(const PendingFile& file) const;
    // The reasons a file cannot be reformatted without losing text (empty: none).
    std::vector<std::string> RefusalReasons(const std::string& sourceName, const LoadReport& load);
    bool BackupLeadsToSource(const std::string& sourceName);
    // Log and screen lines for a file left unchanged; the run will end with status 1.
    void Refuse(const std::vector<std::string>& reasons);
    // Reads the scratch file into `scratch` and compares its tokens with the document's.
    bool ScratchHoldsSameProgram(const SourceDocument& document, const std::string& scratchName,
                                 std::string& scratch);
    // The comparison, unless `scratch` is `checked`, a text already compared.
    bool TextHoldsSameProgram(const SourceDocument& document, const std::string& scratch,
                              const std::string* checked);
    // `text` written to the scratch file and read back into `scratch`.
    bool PassThroughScratchFile(const std::string& text, std::string& scratch);
    // Keeps the backup (unless an old one stays) and gives the source `newText`: both are
    // staged in the commit group, and take their places when it is committed.
    bool ReplaceSource(const std::string& sourceName, std::string_view newText);
    bool StageBackup(GroupedFile& file);
    // Commits the group and releases the reports held for its files; on a failure, reports
    // what a run one file at a time reports, drops the reports of the files after it, and
    // returns false.
    bool CommitPending();
    // The scratch file gets `text` again (a later file's text went through it since).
    void RestoreScratchFile(const std::string& text);
    void ShowErrorFrame();
    void ScreenLine(std::string_view line);    // always
    void ProgressLine(std::string_view line);  // only when progress is shown
    void LogLine(std::string_view line);

    BatchServices s_;
    bool showProgress_ = true;
    bool replaceBackups_ = false;
    bool refused_ = false;
    int filesFromWorkers_ = 0;
    KeptFile* keptScratch_ = nullptr;  // the scratch file, while it is kept open
    // Files are loaded before the files ahead of them are replaced.
    bool lookingAhead_ = false;
    // What the names of old backups replaced with /R led to (device, inode): a file loaded
    // ahead through such a name is read again at its turn.
    std::vector<FileStatus> replacedBackups_;
    // The working record holds what the style file gave at its last reading: nothing since
    // changed it.
    bool settingsAsRead_ = false;
    CommitGroup* group_ = nullptr;  // while ProcessFiles runs
    HeldReports* held_ = nullptr;
    TemporaryJournal* journal_ = nullptr;
    int turn_ = 0;  // the number of files whose turn has come
};

// Handle Command Line: prints the usage text for "/?", runs the batch driver when the switches
// hold a "B". Returns true when the program is to end (with `exitStatus`), false when the
// interactive application is to start.
bool HandleCommandLine(const std::vector<std::string>& arguments, BatchServices services,
                       int& exitStatus);
// The same for a command line already read.
bool HandleCommandLine(const CommandLine& commandLine, BatchServices services, int& exitStatus);

// The switch test's questions, answered by the file system.
PathTests FileSystemPathTests(FileSystem& files);

}  // namespace pellux
