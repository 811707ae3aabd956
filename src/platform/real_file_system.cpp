// The file system of the running machine: each operation is one system call (or a few, retried
// on EINTR), with errno as the result.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "text/text.h"

namespace pellux {

namespace {

IoError LastError() { return errno != 0 ? errno : EIO; }

FileStatus StatusOf(const struct stat& st) {
    FileStatus result;
    if (S_ISREG(st.st_mode)) result.type = FileType::Regular;
    else if (S_ISDIR(st.st_mode)) result.type = FileType::Directory;
    else if (S_ISLNK(st.st_mode)) result.type = FileType::Symlink;
    else result.type = FileType::Other;
    result.size = static_cast<std::uint64_t>(st.st_size);
    result.permissions = static_cast<unsigned>(st.st_mode) & 07777u;
    result.modified = FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                               static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    result.device = static_cast<std::uint64_t>(st.st_dev);
    result.inode = static_cast<std::uint64_t>(st.st_ino);
    result.links = static_cast<std::uint64_t>(st.st_nlink);
    return result;
}

}  // namespace

IoError RealFileSystem::open(const std::string& path, OpenMode mode, FileHandle& handle,
                             unsigned permissions) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
        case OpenMode::LockFile:
        case OpenMode::Update: flags |= O_RDWR | O_CREAT; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        handle = NoHandle;
        return LastError();
    }
    handle = fd;
    return 0;
}

IoError RealFileSystem::read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) {
    ssize_t n;
    do {
        n = ::read(handle, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        got = 0;
        return LastError();
    }
    got = static_cast<std::size_t>(n);
    return 0;
}

IoError RealFileSystem::write(FileHandle handle, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(handle, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

IoError RealFileSystem::readAt(FileHandle handle, std::uint64_t offset, char* buffer,
                               std::size_t size, std::size_t& got) {
    ssize_t n;
    do {
        n = ::pread(handle, buffer, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        got = 0;
        return LastError();
    }
    got = static_cast<std::size_t>(n);
    return 0;
}

IoError RealFileSystem::writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                                std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(handle, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        if (n == 0) return EIO;
        data += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

IoError RealFileSystem::truncate(FileHandle handle, std::uint64_t size) {
    int rc;
    do {
        rc = ::ftruncate(handle, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : LastError();
}

// EINVAL and EROFS: a file (or directory) that cannot be synced, such as one on a special
// file system; nothing is lost by going on.
IoError RealFileSystem::sync(FileHandle handle) {
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return LastError();
    return 0;
}

IoError RealFileSystem::syncData(FileHandle handle) {
    if (::fdatasync(handle) != 0 && errno != EINVAL && errno != EROFS) return LastError();
    return 0;
}

IoError RealFileSystem::syncDirectory(const std::string& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    IoError error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) error = LastError();
    ::close(fd);
    return error;
}

IoError RealFileSystem::setPermissions(FileHandle handle, unsigned permissions) {
    return ::fchmod(handle, static_cast<mode_t>(permissions & 07777)) == 0 ? 0 : LastError();
}

IoError RealFileSystem::close(FileHandle handle) {
    // close(2) must not be retried on EINTR: the descriptor is gone either way.
    return ::close(handle) == 0 ? 0 : LastError();
}

IoError RealFileSystem::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

IoError RealFileSystem::link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

IoError RealFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : LastError();
}

IoError RealFileSystem::status(const std::string& path, FileStatus& result, bool followLinks) {
    struct stat st;
    int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) {
        result = FileStatus{};
        return LastError();
    }
    result = StatusOf(st);
    return 0;
}

IoError RealFileSystem::handleStatus(FileHandle handle, FileStatus& result) {
    struct stat st;
    if (::fstat(handle, &st) != 0) {
        result = FileStatus{};
        return LastError();
    }
    result = StatusOf(st);
    return 0;
}

IoError RealFileSystem::readLink(const std::string& path, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return LastError();
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

IoError RealFileSystem::listDirectory(const std::string& directory,
                                      std::vector<std::string>& names) {
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return LastError();
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
        errno = 0;
    }
    IoError error = errno;
    ::closedir(dir);
    if (error != 0) names.clear();
    return error;
}

IoError RealFileSystem::checkWritable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0 ? 0 : LastError();
}

IoError RealFileSystem::currentDirectory(std::string& directory) {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            directory = buffer.c_str();
            return 0;
        }
        if (errno != ERANGE) return LastError();
        buffer.resize(buffer.size() * 2);
    }
}

IoError RealFileSystem::setCurrentDirectory(const std::string& directory) {
    return ::chdir(directory.c_str()) == 0 ? 0 : LastError();
}

IoError RealFileSystem::executablePath(std::string& path) { return readLink("/proc/self/exe", path); }

namespace {

// The value of "Key:   1234 kB" in the text of a /proc file, in bytes; false when the key is
// missing.
bool ProcValue(std::string_view text, std::string_view key, std::uint64_t& bytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            std::uint64_t value = 0;
            std::size_t i = key.size() + 1;
            while (i < line.size() && !IsDigit(line[i])) ++i;
            while (i < line.size() && IsDigit(line[i])) value = value * 10 + static_cast<unsigned>(line[i++] - '0');
            bytes = line.find("kB") != std::string_view::npos ? value * 1024 : value;
            return true;
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

RealFileSystem::~RealFileSystem() {
    for (ProcFile* file : {&memInfo_, &selfStatus_}) {
        if (file->fd >= 0) ::close(file->fd);
    }
}

// The file stays open: reading it again from offset 0 gives the kernel's figures of that moment,
// one system call instead of four. These files are made in one piece for each read from the
// start, so a read that does not fill the buffer has brought the rest of the file.
bool RealFileSystem::ReadProcFile(ProcFile& file, const char* path) {
    // A read that fails is tried once more, on a descriptor opened afresh if it was not a signal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        file.text.clear();
        if (file.fd < 0) file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) return false;
        char buffer[4096];
        off_t offset = 0;
        ssize_t n;
        while ((n = ::pread(file.fd, buffer, sizeof buffer, offset)) > 0) {
            file.text.append(buffer, static_cast<std::size_t>(n));
            offset += n;
            if (static_cast<std::size_t>(n) < sizeof buffer) return true;
        }
        if (n == 0) return true;
        if (errno == EINTR) continue;
        ::close(file.fd);
        file.fd = -1;
    }
    file.text.clear();
    return false;
}

// What is left under a resource limit given the amount already in use; no limit gives UINT64_MAX.
std::uint64_t RealFileSystem::RoomUnder(std::uint64_t limit, const char* usageKey) {
    if (limit == UINT64_MAX) return UINT64_MAX;
    std::uint64_t used = 0;
    if (ReadProcFile(selfStatus_, "/proc/self/status")) ProcValue(selfStatus_.text, usageKey, used);
    return limit > used ? limit - used : 0;
}

IoError RealFileSystem::memoryFigures(MemoryFigures& figures) {
    // The kernel builds /proc/meminfo afresh for every read, which costs more than the rest of
    // a small file's batch work; a reading a few milliseconds old tells as much.
    const auto now = std::chrono::steady_clock::now();
    if (figuresKnown_ && now - figuresTakenAt_ < kFiguresLast) {
        figures = lastFigures_;
        return 0;
    }
    figures = MemoryFigures{};
    figuresKnown_ = false;
    std::uint64_t memAvail = 0;
    if (!ReadProcFile(memInfo_, "/proc/meminfo") ||
        !ProcValue(memInfo_.text, "MemAvailable", memAvail)) {
        return ENOENT;
    }
    // Nothing in the program changes its limits: they are asked once.
    if (!limitsKnown_) {
        for (auto [resource, cap] : {std::pair{RLIMIT_AS, &addressLimit_},
                                     std::pair{RLIMIT_DATA, &dataLimit_}}) {
            struct rlimit limit;
            *cap = ::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                       ? UINT64_MAX
                       : static_cast<std::uint64_t>(limit.rlim_cur);
        }
        limitsKnown_ = true;
    }
    figures.memAvail = memAvail;
    figures.maxAvail = std::min({memAvail, RoomUnder(addressLimit_, "VmSize"),
                                 RoomUnder(dataLimit_, "VmData")});
    lastFigures_ = figures;
    figuresTakenAt_ = now;
    figuresKnown_ = true;
    return 0;
}

std::size_t RealFileSystem::reserveHandles(std::size_t wanted) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    // A new handle gets the lowest free number, which tells how many are open (the program
    // opens and closes them in order); a few stay free for the files the run opens meanwhile.
    const int probe = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (probe < 0) return 0;
    constexpr std::uint64_t kKeptFree = 32;
    const std::uint64_t cap = limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : limit.rlim_cur;
    const std::uint64_t used = static_cast<std::uint64_t>(probe) + kKeptFree;
    const std::uint64_t room = cap > used ? std::min<std::uint64_t>(cap - used, wanted) : 0;
    // A handle at the highest number needed grows the table once, now; the table stays when
    // the handle goes.
    if (room > 0 && used + room <= static_cast<std::uint64_t>(INT32_MAX)) {
        const int highest = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(used + room - 1));
        if (highest >= 0) ::close(highest);
    }
    ::close(probe);
    return static_cast<std::size_t>(room);
}

IoError RealFileSystem::lockExclusive(FileHandle handle) {
    int rc;
    do {
        rc = ::flock(handle, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : LastError();
}

}  // namespace pellux
