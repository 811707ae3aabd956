#include "batch/commit_group.h"

#include <algorithm>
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

void SyncPool::Run(const std::vector<std::function<void()>>& tasks) {
    if (tasks.empty()) return;
    while (static_cast<int>(threads_.size()) + 1 < wanted_) {
        threads_.emplace_back([this] { Work(); });
    }
    std::unique_lock<std::mutex> lock(mutex_);
    tasks_ = &tasks;
    next_ = 0;
    running_ = 0;
    wake_.notify_all();
    while (TakeTask(lock)) {
    }
    done_.wait(lock, [&] { return next_ >= tasks.size() && running_ == 0; });
    tasks_ = nullptr;
}

bool SyncPool::TakeTask(std::unique_lock<std::mutex>& lock) {
    if (tasks_ == nullptr || next_ >= tasks_->size()) return false;
    const std::function<void()>& task = (*tasks_)[next_++];
    ++running_;
    lock.unlock();
    task();
    lock.lock();
    --running_;
    if (next_ >= tasks_->size() && running_ == 0) done_.notify_all();
    return true;
}

void SyncPool::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock,
                   [&] { return stopping_ || (tasks_ != nullptr && next_ < tasks_->size()); });
        if (stopping_) return;
        TakeTask(lock);
    }
}

// ---- journal -----------------------------------------------------------------------------------

void TemporaryJournal::Open(const std::string& path, const std::string& currentDirectory) {
    Close();
    directory_ = currentDirectory;
    std::string left;
    const bool hadNames = fs_.readWholeFile(path, left) == 0 && !left.empty();
    // A name that is still there is a temporary of a run that was cut off: a copy of a text that
    // is in place anyway, or a second name of an original that has its backup.
    std::size_t from = 0;
    while (hadNames && from < left.size()) {
        std::size_t end = left.find('\n', from);
        if (end == std::string::npos) end = left.size();
        const std::string name = left.substr(from, end - from);
        from = end + 1;
        FileStatus status;
        if (!name.empty() && fs_.status(name, status, false) == 0 &&
            status.type == FileType::Regular) {
            fs_.remove(name);
        }
    }
    if (fs_.open(path, OpenMode::Update, handle_) != 0) {
        handle_ = NoHandle;
        return;
    }
    size_ = 0;
    unsynced_ = false;
    if (hadNames && fs_.truncate(handle_, 0) != 0) GiveUp();
}

void TemporaryJournal::Add(const std::string& temporary) {
    if (!isOpen()) return;
    std::string line = temporary.starts_with('/') ? temporary : JoinPath(directory_, temporary);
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
}

GroupedFile& CommitGroup::Add() {
    if (files_.empty()) startedAt_ = std::chrono::steady_clock::now();
    return files_.emplace_back();
}

void CommitGroup::Staged(GroupedFile& file) {
    if (file.backup.pending()) journal_.Add(file.backup.temporary);
    if (file.source.pending()) journal_.Add(file.source.temporary);
    bytes_ += file.newText.size();
}

bool CommitGroup::Full() const {
    if (files_.empty()) return false;
    if (files_.size() >= limits_.files || bytes_ >= limits_.bytes) return true;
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

    // Every staged file and the journal reach the disk before any name changes.
    std::vector<IoError> backupErrors(count, 0), sourceErrors(count, 0);
    std::vector<std::function<void()>> syncs;
    syncs.reserve(2 * count + 1);
    syncs.emplace_back([this] { journal_.Sync(); });  // the run goes on without a journal
    for (std::size_t i = 0; i < count; ++i) {
        GroupedFile& file = files_[i];
        if (file.backup.pending()) {
            syncs.emplace_back([&, i] { backupErrors[i] = fs_.syncStaged(files_[i].backup); });
        }
        if (file.source.pending()) {
            syncs.emplace_back([&, i] { sourceErrors[i] = fs_.syncStaged(files_[i].source); });
        }
    }
    if (limits_.syncThreads > 0 && syncs.size() > 2) {
        pool_.Run(syncs);
    } else {
        for (const std::function<void()>& sync : syncs) sync();
    }

    // In file order, up to the first failure: the backup, then the source.
    std::size_t i = 0;
    for (; i < count && !outcome.failed(); ++i) {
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
    for (std::size_t j = outcome.file; j < count; ++j) {
        fs_.discardStaged(files_[j].backup);
        fs_.discardStaged(files_[j].source);
    }
    SyncDirectories(outcome);
    journal_.Clear();
    return outcome;
}

void CommitGroup::Clear() {
    files_.clear();
    bytes_ = 0;
}

IoError CommitGroup::SyncDirectories(CommitOutcome& outcome) {
    // The directories that got a name, each once however it is spelt, with the first file
    // whose name went there.
    struct Directory {
        std::string path;
        FileStatus status;
        std::size_t file;
    };
    std::vector<Directory> directories;
    auto note = [&](const std::string& target, std::size_t file) {
        const std::string path = DirectoryOf(target);
        for (const Directory& known : directories) {
            if (known.path == path) return;
        }
        Directory directory{path, {}, file};
        fs_.status(path.empty() ? "." : path, directory.status, true);
        for (const Directory& known : directories) {
            if (SameFile(known.status, directory.status)) return;
        }
        directories.push_back(std::move(directory));
    };
    for (std::size_t i = 0; i < files_.size() && i <= outcome.file; ++i) {
        const GroupedFile& file = files_[i];
        // Committed: its temporary is gone, its target named.
        if (!file.backup.target.empty() && !file.backup.pending() && file.backup.synced)
            note(file.backup.target, i);
        if (!file.source.target.empty() && !file.source.pending() && file.source.synced)
            note(file.source.target, i);
    }
    IoError first = 0;
    for (const Directory& directory : directories) {
        const IoError error = fs_.syncDirectory(directory.path);
        if (error == 0) continue;
        if (first == 0) first = error;
        if (!outcome.failed() || directory.file < outcome.file) {
            outcome = CommitOutcome{directory.file, false, error};
        }
    }
    return first;
}

void CommitGroup::Discard() {
    for (GroupedFile& file : files_) {
        fs_.discardStaged(file.backup);
        fs_.discardStaged(file.source);
    }
    journal_.Clear();
    files_.clear();
    bytes_ = 0;
}

}  // namespace pellux
