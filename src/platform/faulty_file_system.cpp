// The test double: a file system that passes every operation to another one and fails the n-th
// operation of a kind on demand.
#include "platform/platform.h"

#include <algorithm>

namespace pellux {

void FaultyFileSystem::failNth(FileOp kind, int n, IoError error) {
    failKind_ = kind;
    failAt_ = n;
    failError_ = error;
    failed_ = false;
    resetCounts();
}

void FaultyFileSystem::resetCounts() { std::fill(std::begin(counts_), std::end(counts_), 0); }

int FaultyFileSystem::count(FileOp kind) const { return counts_[static_cast<int>(kind)]; }

IoError FaultyFileSystem::step(FileOp kind) {
    ++counts_[static_cast<int>(kind)];
    ++counts_[static_cast<int>(FileOp::Any)];
    if (failAt_ <= 0 || failed_) return 0;
    if (failKind_ != FileOp::Any && failKind_ != kind) return 0;
    if (counts_[static_cast<int>(failKind_)] != failAt_) return 0;
    failed_ = true;
    return failError_;
}

IoError FaultyFileSystem::open(const std::string& path, OpenMode mode, FileHandle& handle,
                               unsigned permissions) {
    if (IoError e = step(FileOp::Open)) {
        handle = NoHandle;
        return e;
    }
    return inner_.open(path, mode, handle, permissions);
}

IoError FaultyFileSystem::read(FileHandle handle, char* buffer, std::size_t size,
                               std::size_t& got) {
    if (IoError e = step(FileOp::Read)) {
        got = 0;
        return e;
    }
    return inner_.read(handle, buffer, size, got);
}

IoError FaultyFileSystem::write(FileHandle handle, const char* data, std::size_t size) {
    if (IoError e = step(FileOp::Write)) return e;
    return inner_.write(handle, data, size);
}

IoError FaultyFileSystem::sync(FileHandle handle) {
    if (IoError e = step(FileOp::Write)) return e;
    return inner_.sync(handle);
}

IoError FaultyFileSystem::setPermissions(FileHandle handle, unsigned permissions) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.setPermissions(handle, permissions);
}

IoError FaultyFileSystem::close(FileHandle handle) {
    IoError e = step(FileOp::Close);
    IoError innerError = inner_.close(handle);  // the descriptor goes away in any case
    return e != 0 ? e : innerError;
}

IoError FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    if (IoError e = step(FileOp::Rename)) return e;
    return inner_.rename(from, to);
}

IoError FaultyFileSystem::link(const std::string& from, const std::string& to) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.link(from, to);
}

IoError FaultyFileSystem::remove(const std::string& path) {
    if (IoError e = step(FileOp::Remove)) return e;
    return inner_.remove(path);
}

IoError FaultyFileSystem::status(const std::string& path, FileStatus& result, bool followLinks) {
    if (IoError e = step(FileOp::Status)) {
        result = FileStatus{};
        return e;
    }
    return inner_.status(path, result, followLinks);
}

IoError FaultyFileSystem::handleStatus(FileHandle handle, FileStatus& result) {
    if (IoError e = step(FileOp::Status)) {
        result = FileStatus{};
        return e;
    }
    return inner_.handleStatus(handle, result);
}

IoError FaultyFileSystem::readLink(const std::string& path, std::string& target) {
    if (IoError e = step(FileOp::Status)) return e;
    return inner_.readLink(path, target);
}

IoError FaultyFileSystem::listDirectory(const std::string& directory,
                                        std::vector<std::string>& names) {
    if (IoError e = step(FileOp::Other)) {
        names.clear();
        return e;
    }
    return inner_.listDirectory(directory, names);
}

IoError FaultyFileSystem::checkWritable(const std::string& path) {
    if (IoError e = step(FileOp::Status)) return e;
    return inner_.checkWritable(path);
}

IoError FaultyFileSystem::currentDirectory(std::string& directory) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.currentDirectory(directory);
}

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
    if (IoError e = step(FileOp::Read)) {
        got = 0;
        return e;
    }
    return inner_.readAt(handle, offset, buffer, size, got);
}

IoError FaultyFileSystem::writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                                  std::size_t size) {
    if (IoError e = step(FileOp::Write)) return e;
    return inner_.writeAt(handle, offset, data, size);
}

IoError FaultyFileSystem::truncate(FileHandle handle, std::uint64_t size) {
    if (IoError e = step(FileOp::Write)) return e;
    return inner_.truncate(handle, size);
}

IoError FaultyFileSystem::lockExclusive(FileHandle handle) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.lockExclusive(handle);
}

}  // namespace pellux
