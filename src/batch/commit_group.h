// Replacements made durable in groups.
//
// A batch run stages each file's backup (a second name of the original, or a copy) and its new
// text beside their targets, and a group of files then takes its place at once: every staged
// file, the journal and the temporaries' directories are synced, all at once on a few threads
// (the file system then takes many syncs in one commit of its journal, or one flush of the
// disk's cache); then in file order each backup is renamed into place, then its source; then
// every directory that got a name is synced once. The temporaries' names are durable before any
// rename, so a file system that does not keep the order of renames cannot keep a source's
// rename but lose its backup's. A crash leaves each source old or new and each backup exact;
// the temporaries it may leave are named in a journal in the home directory and removed by the
// next run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace pellux {

// How far a group may grow before it is committed, and how its syncs run.
struct CommitLimits {
    std::size_t files = 256;
    std::size_t bytes = 32u << 20;  // of new texts and copies
    int milliseconds = 500;         // since the group's first file; 0: no time bound
    // 0 (or a file system that is not thread-safe): the syncs run on the caller's thread, in file
    // order, at the commit.
    int syncThreads = 32;
};

// Runs tasks on a few threads in the background; Wait returns once every task given is done.
class SyncPool {
public:
    explicit SyncPool(int threads) : wanted_(threads) {}
    ~SyncPool();
    SyncPool(const SyncPool&) = delete;
    SyncPool& operator=(const SyncPool&) = delete;

    void Submit(std::function<void()> task);
    // The caller runs tasks still queued meanwhile.
    void Wait();

private:
    void Work();

    int wanted_;
    std::vector<std::thread> threads_;  // started as tasks come
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    std::size_t unfinished_ = 0;
    bool stopping_ = false;
};

// The temporaries a run has made and not yet renamed or removed, one a line, so that a run cut
// off by a crash or a kill leaves none for good: the next run finishes or undoes each one that
// is still there (only those names, never anything found by a pattern). Written as each file is
// staged, synced before a group's first rename, cleared after its directories are synced. It
// serves only the clean-up: a journal that cannot be written is given up and the run goes on.
// Each name is recorded before it is tried, and a name found taken is recorded as not ours.
class TemporaryJournal {
public:
    explicit TemporaryJournal(FileSystem& files) : fs_(files) {}
    ~TemporaryJournal() { Close(); }
    TemporaryJournal(const TemporaryJournal&) = delete;
    TemporaryJournal& operator=(const TemporaryJournal&) = delete;

    // Rolls back what the journal at `path` names from an earlier run, and keeps it open for
    // this one. Relative names are recorded from `currentDirectory`.
    void Open(const std::string& path, const std::string& currentDirectory);
    // What the journal records of a source's new text, and of a backup (a second name of the
    // original or a copy of it) with the source it keeps: each name before it is tried.
    FileSystem::TemporaryNote SourceNote();
    FileSystem::TemporaryNote BackupNote(const std::string& sourceName);
    // A backup that is a copy of `original` (the source's file), `size` bytes long.
    FileSystem::TemporaryNote CopyNote(const std::string& sourceName, std::uint64_t size,
                                       const FileStatus& original);
    IoError Sync();
    void Clear();
    void Close();
    bool isOpen() const { return handle_ != NoHandle; }

private:
    void Add(std::string line);
    void RollBack(const std::vector<std::string>& fields);
    std::string Absolute(const std::string& name) const;
    void GiveUp();

    FileSystem& fs_;
    FileHandle handle_ = NoHandle;
    std::string directory_;
    std::uint64_t size_ = 0;
    bool unsynced_ = false;
};

// One file of a group: what is staged for it, and what its report needs if it fails.
struct GroupedFile {
    std::string sourceName;  // as the run names it
    std::string backupName;
    FileSystem::StagedFile backup;  // pending: a backup is to take its place
    bool backupLinked = false;      // the backup is a second name of the original
    FileSystem::StagedFile source;  // pending: the source is to be replaced
    std::string newText;            // what the source gets (and the scratch file held)
    // The source could not be staged after a backup that is a second name of the original:
    // once that backup is in place, it gets a file of its own.
    bool copyBackupAfter = false;
    // The reports up to this file's backup step and up to its source step (see HeldReports).
    std::size_t consoleBeforeBackup = 0, logBeforeBackup = 0;
    std::size_t consoleBeforeSource = 0, logBeforeSource = 0;
    IoError backupSyncError = 0;  // set by the sync, which may run on a pool thread
    IoError sourceSyncError = 0;
    std::string reportFileName;  // what an abort report of this file begins with
    int reportLine = -1;
    int turn = 0;  // the file's place in the run
};

// Where a commit stopped: `file` is the first file that failed (the group's size when none
// did), `atBackup` whether its backup step failed (otherwise its source step), `error` why.
struct CommitOutcome {
    std::size_t file = 0;
    bool atBackup = false;
    IoError error = 0;
    bool failed() const { return error != 0; }
};

class CommitGroup {
public:
    CommitGroup(FileSystem& files, const CommitLimits& limits, TemporaryJournal& journal);
    ~CommitGroup();
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;

    // A new file at the end of the group.
    GroupedFile& Add();
    bool empty() const { return files_.empty(); }
    std::size_t size() const { return files_.size(); }
    GroupedFile& at(std::size_t index) { return files_[index]; }
    GroupedFile& back() { return files_.back(); }
    // Called once a file's staging is done: with sync threads, its syncs wait for the commit
    // (and its handles stay open until then); otherwise they run now.
    void Staged(GroupedFile& file);
    // True when the group has reached a bound and is to be committed before the next file.
    bool Full() const;
    // True when a pending backup or source of the group takes the name `path` (either spelling).
    bool Takes(const std::string& path) const;

    // Syncs, renames and directory syncs as described above; stops at the first failure, and
    // discards what was staged after it. The files stay for the caller to read until Clear.
    CommitOutcome Commit();
    void Clear();
    // Removes every temporary of the group (a run that ends before its commit).
    void Discard();

private:
    // A folder where the group's files take names, with the first and the last file that do.
    struct GroupDirectory {
        std::string path;
        std::size_t first = 0, last = 0;
        bool firstAtBackup = false;  // the first file's name there is its backup's
    };
    // The folders of the staged files, each once as it is spelled.
    std::vector<GroupDirectory> Directories() const;
    // Syncs once each folder where a name was taken; the first failure becomes the outcome
    // unless a rename failed before.
    void SyncDirectories(const std::vector<GroupDirectory>& directories, CommitOutcome& outcome);

    FileSystem& fs_;
    CommitLimits limits_;
    TemporaryJournal& journal_;
    std::deque<GroupedFile> files_;  // before the pool, whose tasks use them, goes
    SyncPool pool_;
    // Where the syncs run: found out from the first file's syncs, when threads may be used.
    enum class SyncMode : std::uint8_t { Unknown, Inline, Pool };
    SyncMode syncs_ = SyncMode::Unknown;
    static constexpr std::chrono::microseconds kSlowSyncs{100};
    std::size_t handleRoom_ = 0;   // handles the staged files may hold until the commit
    std::size_t heldHandles_ = 0;
    std::size_t bytes_ = 0;
    std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace pellux
