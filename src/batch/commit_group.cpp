#include "batch/commit_group.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pellux {

// ---- sync pool ---------------------------------------------------------------------------------

SyncPool::~SyncPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void SyncPool::Submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(task));
        ++unfinished_;
        if (static_cast<int>(threads_.size()) < wanted_ && threads_.size() < unfinished_) {
            threads_.emplace_back([this] { Work(); });
        }
    }
    wake_.notify_one();
}

void SyncPool::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
        --unfinished_;
    }
    done_.wait(lock, [&] { return unfinished_ == 0; });
}

void SyncPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        lock.lock();
        if (--unfinished_ == 0) done_.notify_all();
    }
}

// ---- journal -----------------------------------------------------------------------------------

namespace {

// One journal line: a kind letter, then tab-separated names. "S temporary": a source's new
// text. "L temporary backup source": a backup that is a second name of the source's original;
// "C temporary backup source size device inode": a backup that is a copy of it, with the copy's
// length and the identity of the original it copies. "X temporary": that name was taken by
// another file when it was tried.
std::vector<std::string> JournalFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

}  // namespace

void TemporaryJournal::Open(const std::string& path, const std::string& currentDirectory) {
    Close();
    directory_ = currentDirectory;
    std::string left;
    const bool hadNames = fs_.readWholeFile(path, left) == 0 && !left.empty();
    std::vector<std::vector<std::string>> entries;
    std::size_t from = 0;
    while (hadNames && from < left.size()) {
        std::size_t end = left.find('\n', from);
        if (end == std::string::npos) end = left.size();
        entries.push_back(JournalFields(left.substr(from, end - from)));
        from = end + 1;
    }
    // "X name": the name was another file's when it was tried; it is left alone.
    std::vector<std::string> notOurs;
    for (const std::vector<std::string>& fields : entries) {
        if (fields.size() >= 2 && fields[0] == "X") notOurs.push_back(fields[1]);
    }
    for (const std::vector<std::string>& fields : entries) {
        if (fields.size() < 2 || fields[0] == "X") continue;
        if (std::find(notOurs.begin(), notOurs.end(), fields[1]) != notOurs.end()) continue;
        RollBack(fields);
    }
    if (fs_.open(path, OpenMode::Update, handle_) != 0) {
        handle_ = NoHandle;
        return;
    }
    size_ = 0;
    unsynced_ = false;
    if (hadNames && fs_.truncate(handle_, 0) != 0) GiveUp();
}

// A temporary that is still there belongs to a run that was cut off: a new text, or a backup
// whose rename did not happen (or did not last). A backup whose source was replaced all the
// same is the one copy of the original left: it takes its name; any other temporary goes.
void TemporaryJournal::RollBack(const std::vector<std::string>& fields) {
    if (fields.size() < 2 || fields[1].empty()) return;
    const std::string& temporary = fields[1];
    FileStatus status;
    if (fs_.status(temporary, status, false) != 0 || status.type != FileType::Regular) return;
    if (fields[0] == "S" || fields.size() < 4) {
        fs_.remove(temporary);
        return;
    }
    const std::string& backup = fields[2];
    const std::string& source = fields[3];
    bool replaced = false;
    if (fields[0] == "L") {
        FileStatus now;
        replaced = fs_.status(source, now, true) != 0 || !SameFile(now, status);
    } else {
        // The source was replaced when its name no longer leads to the original the copy was
        // made of; the copy counts only when it is whole (a run cut off while writing it, or a
        // power loss before its sync, leaves a shorter one). A line without these fields was
        // written before they were recorded: its copy is not trusted.
        FileStatus now;
        replaced = fields.size() >= 7 && status.size == std::strtoull(fields[4].c_str(), nullptr, 10) &&
                   (fs_.status(source, now, true) != 0 ||
                    now.device != std::strtoull(fields[5].c_str(), nullptr, 10) ||
                    now.inode != std::strtoull(fields[6].c_str(), nullptr, 10));
    }
    if (!replaced || fs_.rename(temporary, backup) != 0) fs_.remove(temporary);
}

FileSystem::TemporaryNote TemporaryJournal::SourceNote() {
    return [this](const std::string& temporary, const std::string&, bool taken) {
        Add(std::string(taken ? "X" : "S") + "\t" + Absolute(temporary));
    };
}

FileSystem::TemporaryNote TemporaryJournal::BackupNote(const std::string& sourceName) {
    return [this, sourceName](const std::string& temporary, const std::string& target, bool taken) {
        if (taken) return Add("X\t" + Absolute(temporary));
        Add("L\t" + Absolute(temporary) + "\t" + Absolute(target) + "\t" + Absolute(sourceName));
    };
}

FileSystem::TemporaryNote TemporaryJournal::CopyNote(const std::string& sourceName,
                                                     std::uint64_t size,
                                                     const FileStatus& original) {
    return [this, sourceName, size, original](const std::string& temporary,
                                              const std::string& target, bool taken) {
        if (taken) return Add("X\t" + Absolute(temporary));
        Add("C\t" + Absolute(temporary) + "\t" + Absolute(target) + "\t" + Absolute(sourceName) +
            "\t" + std::to_string(size) + "\t" + std::to_string(original.device) + "\t" +
            std::to_string(original.inode));
    };
}

std::string TemporaryJournal::Absolute(const std::string& name) const {
    return name.starts_with('/') ? name : JoinPath(directory_, name);
}

void TemporaryJournal::Add(std::string line) {
    if (!isOpen()) return;
    // A name that would break its line is not recorded (it is only not cleaned up).
    if (line.find('\n') != std::string::npos) return;
    line.push_back('\n');
    if (fs_.writeAt(handle_, size_, line.data(), line.size()) != 0) return GiveUp();
    size_ += line.size();
    unsynced_ = true;
}

IoError TemporaryJournal::Sync() {
    if (!isOpen() || !unsynced_) return 0;
    const IoError error = fs_.syncData(handle_);
    if (error != 0) {
        GiveUp();
        return error;
    }
    unsynced_ = false;
    return 0;
}

void TemporaryJournal::Clear() {
    if (!isOpen() || size_ == 0) return;
    if (fs_.truncate(handle_, 0) != 0) return GiveUp();
    size_ = 0;
    unsynced_ = false;
}

void TemporaryJournal::Close() {
    if (handle_ != NoHandle) fs_.close(handle_);
    handle_ = NoHandle;
}

void TemporaryJournal::GiveUp() { Close(); }

// ---- group -------------------------------------------------------------------------------------

CommitGroup::CommitGroup(FileSystem& files, const CommitLimits& limits, TemporaryJournal& journal)
    : fs_(files), limits_(limits), journal_(journal), pool_(limits.syncThreads) {
    limits_.files = std::max<std::size_t>(limits_.files, 1);
    if (!files.threadSafe()) limits_.syncThreads = 0;
    // Syncs on threads wait for the commit, each staged file holding its two handles until
    // then; where the limit of open files leaves no room for that, they run at once.
    if (limits_.syncThreads > 0) {
        handleRoom_ = files.reserveHandles(2 * limits_.files);
        if (handleRoom_ < 2) limits_.syncThreads = 0;
    }
}

GroupedFile& CommitGroup::Add() {
    if (files_.empty()) startedAt_ = std::chrono::steady_clock::now();
    return files_.emplace_back();
}

CommitGroup::~CommitGroup() { pool_.Wait(); }

void CommitGroup::Staged(GroupedFile& file) {
    bytes_ += file.newText.size();
    if (limits_.syncThreads <= 0 || syncs_ == SyncMode::Inline) {
        // Synced at once, which lets go of the file's handles: a group of hundreds of files
        // holding two open handles each would run into the limit of open files.
        if (file.backup.pending()) file.backupSyncError = fs_.syncStaged(file.backup);
        if (file.source.pending()) file.sourceSyncError = fs_.syncStaged(file.source);
        return;
    }
    if (syncs_ == SyncMode::Unknown && (file.backup.pending() || file.source.pending())) {
        // The first file's syncs tell what a sync costs here: where it costs next to nothing (a
        // file system in memory), threads would only cost their wake-ups.
        const auto start = std::chrono::steady_clock::now();
        if (file.backup.pending()) file.backupSyncError = fs_.syncStaged(file.backup);
        if (file.source.pending()) file.sourceSyncError = fs_.syncStaged(file.source);
        const bool slow = std::chrono::steady_clock::now() - start >= kSlowSyncs;
        syncs_ = slow ? SyncMode::Pool : SyncMode::Inline;
        return;
    }
    // The syncs wait for the commit, where they all run at once. Begun while the next files
    // are staged, they would slow the staging down more than they gain: a new file's sync
    // writes its directory too (on ext4 without a journal, for one), and a name made in a
    // directory that is being written waits for that write.
    for (const FileSystem::StagedFile* staged : {&file.backup, &file.source}) {
        if (staged->handle != NoHandle) ++heldHandles_;
    }
}

bool CommitGroup::Full() const {
    if (files_.empty()) return false;
    if (files_.size() >= limits_.files || bytes_ >= limits_.bytes) return true;
    if (heldHandles_ + 2 > handleRoom_ && syncs_ == SyncMode::Pool) return true;
    return limits_.milliseconds > 0 &&
           std::chrono::steady_clock::now() - startedAt_ >=
               std::chrono::milliseconds(limits_.milliseconds);
}

bool CommitGroup::Takes(const std::string& path) const {
    return std::any_of(files_.begin(), files_.end(), [&](const GroupedFile& file) {
        return (file.backup.pending() && (file.backupName == path || file.backup.target == path)) ||
               (file.source.pending() && (file.sourceName == path || file.source.target == path));
    });
}

CommitOutcome CommitGroup::Commit() {
    const std::size_t count = files_.size();
    CommitOutcome outcome{count, false, 0};
    if (count == 0) return outcome;

    // Every staged file, the journal and the temporaries' directories reach the disk before any
    // name changes. With sync threads the files' syncs began as they were staged.
    const bool concurrent = syncs_ == SyncMode::Pool;
    auto run = [&](std::function<void()> sync) {
        if (concurrent) {
            pool_.Submit(std::move(sync));
        } else {
            sync();
        }
    };
    run([this] { journal_.Sync(); });  // the run goes on without a journal
    if (concurrent) {
        for (GroupedFile& file : files_) {
            GroupedFile* staged = &file;  // a deque's elements stay where they are
            if (file.backup.handle != NoHandle) {
                pool_.Submit([this, staged] { staged->backupSyncError = fs_.syncStaged(staged->backup); });
            }
            if (file.source.handle != NoHandle) {
                pool_.Submit([this, staged] { staged->sourceSyncError = fs_.syncStaged(staged->source); });
            }
        }
        heldHandles_ = 0;
    }
    const std::vector<GroupDirectory> directories = Directories();
    // The temporaries' names: a staged backup's lasts even where the file system does not keep
    // the order of later renames.
    std::vector<IoError> directoryErrors(directories.size(), 0);
    for (std::size_t d = 0; d < directories.size(); ++d) {
        run([&, d] { directoryErrors[d] = fs_.syncDirectory(directories[d].path); });
    }
    if (concurrent) pool_.Wait();
    std::vector<IoError> backupErrors(count, 0), sourceErrors(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        backupErrors[i] = files_[i].backupSyncError;
        sourceErrors[i] = files_[i].sourceSyncError;
    }
    // A folder that cannot be synced stops the group at the first step that relies on it.
    for (std::size_t d = 0; d < directories.size(); ++d) {
        if (directoryErrors[d] == 0) continue;
        const std::size_t i = directories[d].first;
        IoError& error = directories[d].firstAtBackup ? backupErrors[i] : sourceErrors[i];
        if (error == 0) error = directoryErrors[d];
    }
    // In file order, up to the first failure: the backup takes its name, then the source.
    for (std::size_t i = 0; i < count && !outcome.failed(); ++i) {
        GroupedFile& file = files_[i];
        if (file.backup.pending()) {
            IoError error = backupErrors[i];
            if (error == 0) error = fs_.commitStaged(file.backup);
            if (error != 0) {
                outcome = CommitOutcome{i, true, error};
                break;
            }
        }
        if (file.source.pending()) {
            IoError error = sourceErrors[i];
            if (error == 0) error = fs_.commitStaged(file.source);
            if (error != 0) outcome = CommitOutcome{i, false, error};
        }
    }
    for (std::size_t j = std::min(outcome.file, count); j < count; ++j) {
        fs_.discardStaged(files_[j].backup);
        fs_.discardStaged(files_[j].source);
    }
    SyncDirectories(directories, outcome);
    journal_.Clear();
    return outcome;
}

void CommitGroup::Clear() {
    pool_.Wait();
    files_.clear();
    bytes_ = 0;
}

std::vector<CommitGroup::GroupDirectory> CommitGroup::Directories() const {
    std::vector<GroupDirectory> directories;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        for (const FileSystem::StagedFile* staged : {&files_[i].backup, &files_[i].source}) {
            if (!staged->pending()) continue;
            const std::string path = DirectoryOf(staged->target);
            auto known = std::find_if(directories.begin(), directories.end(),
                                      [&](const GroupDirectory& d) { return d.path == path; });
            if (known == directories.end()) {
                directories.push_back({path, i, i, staged == &files_[i].backup});
            } else {
                known->last = i;
            }
        }
    }
    return directories;
}

void CommitGroup::SyncDirectories(const std::vector<GroupDirectory>& directories,
                                  CommitOutcome& outcome) {
    // The folders where a name was taken: those of the files before the one that failed, and
    // of its backup when that took its name.
    const bool backupInPlace = outcome.file < files_.size() && !outcome.atBackup &&
                               files_[outcome.file].backup.synced &&
                               !files_[outcome.file].backup.pending();
    const std::size_t committed = outcome.file + (backupInPlace ? 1 : 0);
    for (const GroupDirectory& directory : directories) {
        if (directory.first >= committed) continue;
        const IoError error = fs_.syncDirectory(directory.path);
        if (error == 0 || outcome.failed()) continue;
        // Every file of the group up to the last one with a name in that folder was replaced:
        // their reports come out, and the failure is that last file's.
        const std::size_t last = std::min(directory.last, committed - 1);
        outcome = CommitOutcome{last, false, error};
    }
}

void CommitGroup::Discard() {
    pool_.Wait();
    heldHandles_ = 0;
    for (GroupedFile& file : files_) {
        fs_.discardStaged(file.backup);
        fs_.discardStaged(file.source);
    }
    journal_.Clear();
    files_.clear();
    bytes_ = 0;
}

}  // namespace pellux
