// The test double: a file system that passes every operation to another one, fails the n-th
// operation of a kind on demand, and can write down every operation in order.
#include "platform/platform.h"

#include <algorithm>

namespace pellux {

// Arms a single failure of the n-th operation of this kind, counted from this call because the
// counters restart here. With n = 2 for writes, the first write passes, the second returns the
// error without reaching the inner system, and the third passes again. An n of zero or less
// disarms.
void FaultyFileSystem::failNth(FileOp kind, int n, IoError error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path part left from failFirstOn would make step match by path and ignore n.
    failPathPart_.clear();
    failKind_ = kind;
    failAt_ = n;
    failError_ = error;
    failed_ = false;
    std::fill(std::begin(counts_), std::end(counts_), 0);
}

// Arms one failure by path instead of by number: the first operation of the kind whose path
// contains pathPart as a substring, however many others come before it.
void FaultyFileSystem::failFirstOn(FileOp kind, std::string pathPart, IoError error) {
    std::lock_guard<std::mutex> lock(mutex_);
    failPathPart_ = std::move(pathPart);
    failKind_ = kind;
    // Here 1 only means armed, since step does not compare the number while a path part is set. An
    // empty part would leave step counting, so 0 disarms instead.
    failAt_ = failPathPart_.empty() ? 0 : 1;
    failError_ = error;
    failed_ = false;
    std::fill(std::begin(counts_), std::end(counts_), 0);
}

// Leaves an armed failure in place, so a pending n-th failure is counted afresh from here: armed
// for the third write and reset after one, it strikes the third write after the reset.
void FaultyFileSystem::resetCounts() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(std::begin(counts_), std::end(counts_), 0);
}

// Includes the operation that was made to fail, since step counts before it decides. FileOp::Any
// gives the total over the kinds.
int FaultyFileSystem::count(FileOp kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_[static_cast<int>(kind)];
}

// Switching on starts an empty record; switching off keeps the entries for record() to return.
void FaultyFileSystem::setRecording(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = on;
    if (on) record_.clear();
}

std::vector<FileOpRecord> FaultyFileSystem::record() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return record_;
}

// Runs before the inner operation and decides its fate: 0 lets it through, anything else is
// returned in its place. The lock ends with this call, so inner operations of several threads can
// still overlap.
IoError FaultyFileSystem::step(FileOp kind, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_[static_cast<int>(kind)];
    ++counts_[static_cast<int>(FileOp::Any)];
    if (failAt_ <= 0 || failed_) return 0;
    if (failKind_ != FileOp::Any && failKind_ != kind) return 0;
    if (!failPathPart_.empty()) {
        if (path.find(failPathPart_) == std::string::npos) return 0;
    } else if (counts_[static_cast<int>(failKind_)] != failAt_) {
        // For FileOp::Any the total is compared, so n then counts operations of mixed kinds.
        return 0;
    }
    // One failure per arming: later operations pass, which lets a caller's cleanup after the error
    // be observed.
    failed_ = true;
    return failError_;
}

IoError FaultyFileSystem::stepOn(FileOp kind, FileHandle handle) {
    std::string path;
    {
        // The lock must be released before step takes it again, because std::mutex is not
        // recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        path = PathOf(handle);
    }
    return step(kind, path);
}

// The caller holds mutex_. The search goes from the newest entry back, because a reused handle
// number can still have an older entry that its close has yet to remove.
std::string FaultyFileSystem::PathOf(FileHandle handle) const {
    for (auto it = openPaths_.rbegin(); it != openPaths_.rend(); ++it) {
        if (it->first == handle) return it->second;
    }
    return {};
}

// Hands the result back unchanged so that callers can return it directly. Entries are made after
// the operation, so with several threads the record follows completion, not start.
IoError FaultyFileSystem::Note(FileOp kind, const char* operation, const std::string& path,
                               IoError result, const std::string& to) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recording_) record_.push_back(FileOpRecord{kind, operation, path, to, result});
    return result;
}

// A close also drops the handle's entry from openPaths_, whether or not recording is on and
// whatever the result.
IoError FaultyFileSystem::NoteHandle(FileOp kind, const char* operation, FileHandle handle,
                                     IoError result) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind != FileOp::Close) {
        if (recording_) {
            record_.push_back(FileOpRecord{kind, operation, PathOf(handle), {}, result});
        }
        return result;
    }
    // The descriptor is free once the inner close has run, and another thread may have been
    // given the same number since: the entry closed is the oldest one with it.
    auto closed = std::find_if(openPaths_.begin(), openPaths_.end(),
                               [&](const auto& entry) { return entry.first == handle; });
    const std::string path = closed != openPaths_.end() ? closed->second : std::string();
    if (recording_) record_.push_back(FileOpRecord{kind, operation, path, {}, result});
    if (closed != openPaths_.end()) openPaths_.erase(closed);
    return result;
}

IoError FaultyFileSystem::open(const std::string& path, OpenMode mode, FileHandle& handle,
                               unsigned permissions) {
    IoError e = step(FileOp::Open, path);
    if (e != 0) {
        handle = NoHandle;
    } else {
        e = inner_.open(path, mode, handle, permissions);
    }
    // Taken only after the inner open, and held over both the record entry and the new path entry,
    // so no other thread sees one without the other.
    std::lock_guard<std::mutex> lock(mutex_);
    if (recording_) record_.push_back(FileOpRecord{FileOp::Open, "open", path, {}, e});
    // Kept even when recording is off, because stepOn needs the path to match failures on handles.
    if (e == 0) openPaths_.emplace_back(handle, path);
    return e;
}

IoError FaultyFileSystem::read(FileHandle handle, char* buffer, std::size_t size,
                               std::size_t& got) {
    if (IoError e = stepOn(FileOp::Read, handle)) {
        got = 0;
        return NoteHandle(FileOp::Read, "read", handle, e);
    }
    // The inner read is evaluated as an argument, so it finishes before NoteHandle takes the lock.
    return NoteHandle(FileOp::Read, "read", handle, inner_.read(handle, buffer, size, got));
}

IoError FaultyFileSystem::write(FileHandle handle, const char* data, std::size_t size) {
    IoError e = stepOn(FileOp::Write, handle);
    if (e == 0) e = inner_.write(handle, data, size);
    return NoteHandle(FileOp::Write, "write", handle, e);
}

IoError FaultyFileSystem::sync(FileHandle handle) {
    IoError e = stepOn(FileOp::Sync, handle);
    if (e == 0) e = inner_.sync(handle);
    return NoteHandle(FileOp::Sync, "sync", handle, e);
}

IoError FaultyFileSystem::syncData(FileHandle handle) {
    IoError e = stepOn(FileOp::Sync, handle);
    if (e == 0) e = inner_.syncData(handle);
    return NoteHandle(FileOp::Sync, "syncData", handle, e);
}

// Shares the Sync count with sync and syncData: after one syncData, this is the second Sync. The
// operation name tells them apart in the record.
IoError FaultyFileSystem::syncDirectory(const std::string& directory) {
    IoError e = step(FileOp::Sync, directory);
    if (e == 0) e = inner_.syncDirectory(directory);
    return Note(FileOp::Sync, "syncDirectory", directory, e);
}

IoError FaultyFileSystem::setPermissions(FileHandle handle, unsigned permissions) {
    IoError e = stepOn(FileOp::Other, handle);
    if (e == 0) e = inner_.setPermissions(handle, permissions);
    return NoteHandle(FileOp::Other, "setPermissions", handle, e);
}

IoError FaultyFileSystem::close(FileHandle handle) {
    IoError e = stepOn(FileOp::Close, handle);
    IoError innerError = inner_.close(handle);  // the descriptor goes away in any case
    // The injected error wins over the inner one.
    return NoteHandle(FileOp::Close, "close", handle, e != 0 ? e : innerError);
}

// Only the source path is matched against a path part. A staged temporary's name contains its
// target's name, so a part such as "a.txt" still catches the rename of ".a.txt.71.1.tmp".
IoError FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    IoError e = step(FileOp::Rename, from);
    if (e == 0) e = inner_.rename(from, to);
    return Note(FileOp::Rename, "rename", from, e, to);
}

IoError FaultyFileSystem::link(const std::string& from, const std::string& to) {
    IoError e = step(FileOp::Other, from);
    if (e == 0) e = inner_.link(from, to);
    return Note(FileOp::Other, "link", from, e, to);
}

IoError FaultyFileSystem::remove(const std::string& path) {
    IoError e = step(FileOp::Remove, path);
    if (e == 0) e = inner_.remove(path);
    return Note(FileOp::Remove, "remove", path, e);
}

// Counted and able to fail, but not entered in the record; the same holds for the other queries
// below that return without a note.
IoError FaultyFileSystem::status(const std::string& path, FileStatus& result, bool followLinks) {
    if (IoError e = step(FileOp::Status, path)) {
        result = FileStatus{};
        return e;
    }
    return inner_.status(path, result, followLinks);
}

IoError FaultyFileSystem::handleStatus(FileHandle handle, FileStatus& result) {
    if (IoError e = stepOn(FileOp::Status, handle)) {
        result = FileStatus{};
        return e;
    }
    return inner_.handleStatus(handle, result);
}

IoError FaultyFileSystem::readLink(const std::string& path, std::string& target) {
    if (IoError e = step(FileOp::Status, path)) return e;
    return inner_.readLink(path, target);
}

IoError FaultyFileSystem::listDirectory(const std::string& directory,
                                        std::vector<std::string>& names) {
    if (IoError e = step(FileOp::Other, directory)) {
        names.clear();
        return e;
    }
    return inner_.listDirectory(directory, names);
}

IoError FaultyFileSystem::checkWritable(const std::string& path) {
    if (IoError e = step(FileOp::Status, path)) return e;
    return inner_.checkWritable(path);
}

IoError FaultyFileSystem::currentDirectory(std::string& directory) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.currentDirectory(directory);
}

// The directory is not passed to step, so failFirstOn cannot select this call by it.
IoError FaultyFileSystem::setCurrentDirectory(const std::string& directory) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.setCurrentDirectory(directory);
}

IoError FaultyFileSystem::executablePath(std::string& path) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.executablePath(path);
}

IoError FaultyFileSystem::memoryFigures(MemoryFigures& figures) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.memoryFigures(figures);
}

IoError FaultyFileSystem::readAt(FileHandle handle, std::uint64_t offset, char* buffer,
                                 std::size_t size, std::size_t& got) {
    if (IoError e = stepOn(FileOp::Read, handle)) {
        got = 0;
        return NoteHandle(FileOp::Read, "readAt", handle, e);
    }
    return NoteHandle(FileOp::Read, "readAt", handle,
                      inner_.readAt(handle, offset, buffer, size, got));
}

IoError FaultyFileSystem::writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                                  std::size_t size) {
    IoError e = stepOn(FileOp::Write, handle);
    if (e == 0) e = inner_.writeAt(handle, offset, data, size);
    return NoteHandle(FileOp::Write, "writeAt", handle, e);
}

// Counts as a Write: when KeptFile::replaceContents puts a short text into a newly opened file,
// writeAt is the first Write and this the second.
IoError FaultyFileSystem::truncate(FileHandle handle, std::uint64_t size) {
    IoError e = stepOn(FileOp::Write, handle);
    if (e == 0) e = inner_.truncate(handle, size);
    return NoteHandle(FileOp::Write, "truncate", handle, e);
}

// An injected failure leaves the lock untaken, and FileLock::acquire then closes the handle.
IoError FaultyFileSystem::lockExclusive(FileHandle handle) {
    IoError e = stepOn(FileOp::Other, handle);
    if (e == 0) e = inner_.lockExclusive(handle);
    return NoteHandle(FileOp::Other, "lockExclusive", handle, e);
}

}  // namespace pellux
