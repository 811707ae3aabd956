/*
 * Builds whole-file services (reading, atomic replacement, backup by hard link, wildcard search)
 * on primitive file operations, which one class carries out with POSIX calls and another forwards
 * to an inner file system after counting them and perhaps failing one. Errors travel as errno
 * values with 0 for success. A replacement follows links to the final name, writes and syncs a
 * temporary beside it, closes it and renames it into place. The kept file, the output file and the
 * lock each hold one handle on a file system and give it up on closing, release or reopening.
 */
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

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::size_t OutputBufferSize = 4096;
constexpr int MaxLinkDepth = 40;

// Must run directly after the failed call, before another call can change errno. EIO stands in for
// an errno of 0, since returning 0 would report the failure as success.
IoError LastError() { return errno != 0 ? errno : EIO; }

FileStatus StatusOf(const struct stat& st) {
    FileStatus result;
    if (S_ISREG(st.st_mode)) result.type = FileType::Regular;
    else if (S_ISDIR(st.st_mode)) result.type = FileType::Directory;
    else if (S_ISLNK(st.st_mode)) result.type = FileType::Symlink;
    else result.type = FileType::Other;
    result.size = static_cast<std::uint64_t>(st.st_size);
    // Keeps the nine access bits with setuid, setgid and sticky, and drops the file type: 0100644
    // becomes 0644.
    result.permissions = static_cast<unsigned>(st.st_mode) & 07777u;
    result.modified = FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                               static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
    result.device = static_cast<std::uint64_t>(st.st_dev);
    result.inode = static_cast<std::uint64_t>(st.st_ino);
    result.links = static_cast<std::uint64_t>(st.st_nlink);
    return result;
}

}  // namespace

// strerror may reuse its buffer on the next call, so the text is copied into a string at once.
std::string ErrorText(IoError error) { return std::strerror(error); }

// Inode numbers are unique only within one device, so both must agree. Type None stands for no
// file and matches nothing, not even another None.
bool SameFile(const FileStatus& a, const FileStatus& b) {
    return a.type != FileType::None && b.type != FileType::None && a.device == b.device &&
           a.inode == b.inode;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives an empty string, which JoinPath turns back
// into the bare name.
std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A path that ends in a slash has an empty name.
std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    // Keeps the root from giving "//name".
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// ---- composite services ----------------------------------------------------------------------

IoError FileSystem::readWholeFile(const std::string& path, std::string& bytes,
                                  FileStatus* opened) {
    bytes.clear();
    // Stays at type None if the open or the status call fails.
    if (opened != nullptr) *opened = FileStatus{};
    FileHandle handle = NoHandle;
    if (IoError e = open(path, OpenMode::Read, handle)) return e;
    IoError error = 0;
    // An ordinary file's size lets one read take all of it: a short read that brings exactly
    // that many bytes has met the end, and the read that would return 0 is saved.
    std::size_t expected = SIZE_MAX;
    FileStatus st;
    // Asks the open handle and not the path, so the status belongs to the file whose bytes are
    // read even if the name is replaced meanwhile. A failure here is no error: expected stays
    // SIZE_MAX and the loop reads until a read returns 0.
    if (handleStatus(handle, st) == 0) {
        if (opened != nullptr) *opened = st;
        // A directory can be opened for reading, so it has to be refused here. The error skips the
        // loop, but the handle is still closed below.
        if (st.type == FileType::Directory) error = EISDIR;
        // The bound keeps expected + 1 from overflowing and leaves expected distinct from
        // SIZE_MAX.
        if (st.type == FileType::Regular && st.size < SIZE_MAX / 2) {
            expected = static_cast<std::size_t>(st.size);
            bytes.resize(expected + 1);  // room for one byte more, which shows a file that grew
        }
    }
    // Read straight into the result, growing it; a fresh chunk buffer per file would be cleared
    // (and paid for) on every read of a small file.
    std::size_t filled = 0;
    while (error == 0) {
        // With no size known the buffer starts at 16 KiB and then doubles. A file that said 100
        // bytes but fills all 101 goes on with 16 KiB too.
        if (filled == bytes.size())
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, ChunkSize / 4));
        const std::size_t room = bytes.size() - filled;
        std::size_t got = 0;
        error = read(handle, bytes.data() + filled, room, got);
        if (error != 0 || got == 0) break;
        filled += got;
        // For a size of 100 the room is 101: a read of 100 ends the loop here. A file that reports
        // size 0 but has content, as many in /proc do, fills its one byte, misses this test and is
        // read until a read returns 0.
        if (filled == expected && got < room) break;
    }
    bytes.resize(filled);
    IoError closeError = close(handle);
    // The first error wins; a close error counts only if the reading succeeded.
    if (error == 0) error = closeError;
    // The caller gets the whole content or none, not a part.
    if (error != 0) bytes.clear();
    return error;
}

IoError FileSystem::resolveFileLinks(const std::string& path, std::string& resolved) {
    FileStatus final;
    return ResolveLinks(path, resolved, final);
}

// Follows links in the last component one step at a time, so that the final name is known and not
// just its status. A return of 0 with final at type None means that nothing exists under the
// resolved name yet, which callers take as a new file.
IoError FileSystem::ResolveLinks(const std::string& path, std::string& resolved,
                                 FileStatus& final) {
    resolved = path;
    final = FileStatus{};
    // Each round follows one link, so a chain of 39 links resolves and one of 40 gives ELOOP, as
    // does a link that leads back to itself.
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        FileStatus st;
        IoError e = status(resolved, st, false);
        // resolved already holds the missing name, so replacing a dangling link creates the file
        // it points to.
        if (e == ENOENT) return 0;  // a new file (or a dangling link's target)
        if (e != 0) return e;
        if (st.type != FileType::Symlink) {
            final = st;  // not a link: what lstat says is what stat would say
            return 0;
        }
        std::string target;
        if (IoError le = readLink(resolved, target)) return le;
        if (target.empty()) return ENOENT;
        // A relative target counts from the directory of the link: "dir/a" pointing to "b" gives
        // "dir/b". An absolute target replaces the whole path.
        resolved = target.front() == '/' ? target : JoinPath(DirectoryOf(resolved), target);
    }
    return ELOOP;
}

unsigned FileSystem::ProcessUmask() {
    // umask can only be read by setting it; the program is single-threaded and never changes it,
    // so it is read once.
    if (umask_ < 0) {
        // The mask is 022 only between these two calls; the second puts the old one back.
        const mode_t old = ::umask(022);
        ::umask(old);
        umask_ = static_cast<int>(old);
    }
    return static_cast<unsigned>(umask_);
}

// For "dir/data.txt", process 123 and number 7 this gives "dir/.data.txt.123.7.tmp". A number is
// asked for on each call, and callers try again with a new name on EEXIST, since a file of that
// name may be left from an earlier process.
std::string FileSystem::TemporaryNameBeside(const std::string& target) {
    if (processId_ == 0) processId_ = static_cast<long>(::getpid());
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on the chain of "+" here.
    std::string name = ".";
    name.append(NameOf(target));
    name.push_back('.');
    name.append(std::to_string(processId_));
    name.push_back('.');
    name.append(std::to_string(nextTemporaryNumber()));
    name.append(".tmp");
    return JoinPath(DirectoryOf(target), name);
}

IoError FileSystem::replaceFileAtomically(const std::string& path, std::string_view bytes,
                                          ReplaceStage* stage) {
    ReplaceStage ignored;
    // Lets the code below set the stage without testing for null each time.
    ReplaceStage& at = stage != nullptr ? *stage : ignored;
    at = ReplaceStage::Prepare;
    std::string target;
    FileStatus old;
    // Renaming onto a link would replace the link itself; the resolved name makes the rename
    // replace the file behind it.
    if (IoError e = ResolveLinks(path, target, old)) return e;
    const bool existed = old.type != FileType::None;
    if (existed && old.type == FileType::Directory) return EISDIR;

    // The temporary is a dot file beside the target, so directory searches never see it and the
    // rename stays within one file system. A new file gets 0666 less the umask from the system
    // itself; an existing file's bits are given at creation when the umask leaves them all, and
    // otherwise (setuid, setgid, sticky, or bits the umask takes away) the temporary starts
    // private and takes them by a chmod.
    unsigned createMode = 0666;
    bool chmodAfter = false;
    if (existed) {
        // With a umask of 022, bits 0644 lose nothing and are given at creation. Bits 0664 would
        // lose 020, so that temporary starts as 0600 and gets a chmod.
        chmodAfter = (old.permissions & ~0777u) != 0 || (old.permissions & ProcessUmask()) != 0;
        createMode = chmodAfter ? 0600 : old.permissions;
    }
    std::string temporary;
    FileHandle handle = NoHandle;
    // Starts as EEXIST only to enter the loop. Errors other than EEXIST end it at once, as a new
    // name would not cure them.
    IoError error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = TemporaryNameBeside(target);
        error = open(temporary, OpenMode::CreateNew, handle, createMode);
    }
    // No temporary was made, so there is nothing to remove.
    if (error != 0) return error;

    at = ReplaceStage::Write;
    // Empty bytes skip the loop and leave an empty file, which still replaces the target.
    for (std::size_t done = 0; done < bytes.size() && error == 0; done += ChunkSize) {
        std::size_t n = std::min(ChunkSize, bytes.size() - done);
        error = write(handle, bytes.data() + done, n);
    }
    // Comes after the writes because writing can clear setuid and setgid, and before the rename so
    // that the target's name does not show the private mode.
    if (error == 0 && chmodAfter) error = setPermissions(handle, old.permissions);
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (error == 0) error = sync(handle);
    // Set before the close, so a failed close is reported as Commit just like a failed rename.
    if (error == 0) at = ReplaceStage::Commit;
    IoError closeError = close(handle);
    if (error == 0) error = closeError;
    if (error == 0) error = rename(temporary, target);
    // The target still has its old content here. The result of the removal is ignored so that the
    // caller gets the error that caused it.
    if (error != 0) remove(temporary);
    return error;
}

// Holds the whole source in memory. The source's permissions are not carried over: an existing
// target keeps its own bits and a new one gets the default.
IoError FileSystem::replaceFileFromFile(const std::string& path, const std::string& source) {
    std::string bytes;
    if (IoError e = readWholeFile(source, bytes)) return e;
    return replaceFileAtomically(path, bytes);
}

IoError FileSystem::copyFile(const std::string& from, const std::string& to) {
    return replaceFileFromFile(to, from);
}

// Makes the backup a second name for the original's inode. That keeps the old content only if the
// original is then replaced by a rename, as replaceFileAtomically does; writing into it in place
// would change both names. A return of 0 with linked false asks the caller to copy instead.
IoError FileSystem::backUpByLink(const std::string& from, const std::string& to,
                                 bool& linked) {
    linked = false;
    std::string source;
    FileStatus original;
    if (ResolveLinks(from, source, original) != 0) return 0;  // the copy reports it
    // A file with a further name could be written through that name, and a linked backup would
    // change with it.
    if (original.type != FileType::Regular || original.links != 1) return 0;
    std::string target;
    FileStatus old;
    if (IoError e = ResolveLinks(to, target, old)) return e;
    if (old.type == FileType::Directory) return EISDIR;
    // Both paths lead to one file, so a link would keep nothing apart; linked stays false.
    if (SameFile(original, old)) return 0;
    // No backup yet: the link itself makes it, at once and whole; one that appeared since is
    // replaced as any old one is.
    if (old.type == FileType::None) {
        const IoError error = link(source, target);
        if (error == 0) {
            linked = true;
            return 0;
        }
        if (error != EEXIST) return 0;  // no hard link here: the caller copies
    }
    // link cannot overwrite a name, so the new link gets a temporary name and is renamed over the
    // old backup, which stays in place until that moment.
    std::string temporary;
    IoError error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = TemporaryNameBeside(target);
        error = link(source, temporary);
    }
    if (error != 0) return 0;  // no hard link here (EXDEV, EPERM, ENOSYS...): the caller copies
    error = rename(temporary, target);
    // The old backup is still there, so this is a real error and not a request to copy.
    if (error != 0) {
        remove(temporary);
        return error;
    }
    linked = true;
    return 0;
}

// Follows links, so a dangling one does not exist here. Other failures, such as a directory that
// may not be searched, give false as well.
bool FileSystem::exists(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0;
}

bool FileSystem::isDirectory(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0 && st.type == FileType::Directory;
}

bool FileSystem::isRegularFile(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0 && st.type == FileType::Regular;
}

// A failure gives 0 too, so the result alone cannot tell an empty file from a missing one.
std::uint64_t FileSystem::fileSize(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0 ? st.size : 0;
}

IoError FileSystem::removeFile(const std::string& path) { return remove(path); }

// A failure gives a default FileTime and no error.
FileTime FileSystem::modificationTime(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0 ? st.modified : FileTime{};
}

bool FileSystem::isWritable(const std::string& path) { return checkWritable(path) == 0; }

IoError FileSystem::searchDirectory(const std::string& fileSpec, std::vector<std::string>& paths,
                                    std::vector<FileStatus>* statuses) {
    paths.clear();
    if (statuses != nullptr) statuses->clear();
    std::string directory = DirectoryOf(fileSpec);
    std::string pattern = NameOf(fileSpec);
    std::vector<std::string> names;
    if (IoError e = listDirectory(directory.empty() ? "." : directory, names)) return e;

    // Ties each name to its status so that the sort moves both, and paths[i] and statuses[i]
    // describe the same file.
    struct Match {
        std::string name;
        FileStatus status;
    };
    std::vector<Match> matches;
    for (std::string& name : names) {
        // Names with a leading dot are left out whatever the pattern, and with them the
        // temporaries made here.
        if (name.empty() || name.front() == '.') continue;
        if (!WildcardMatch(pattern, name)) continue;
        FileStatus st;
        // Links are followed, so a link to a regular file is found. A file that vanished since the
        // listing is skipped and does not fail the search.
        if (status(JoinPath(directory.empty() ? "." : directory, name), st, true) != 0 ||
            st.type != FileType::Regular) {
            continue;
        }
        matches.push_back(Match{std::move(name), st});
    }
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        Comparison c = CompareText(a.name, b.name);
        if (c != Comparison::equal) return c == Comparison::less;
        // Names that compare equal as text are ordered by their bytes, so the result does not
        // depend on the order in which the directory lists them.
        return a.name < b.name;
    });
    for (const Match& match : matches) {
        // Joined to the directory as given, not to ".": the spec "*.c" yields "a.c" and not
        // "./a.c".
        paths.push_back(JoinPath(directory, match.name));
        if (statuses != nullptr) statuses->push_back(match.status);
    }
    return 0;
}

// ---- the real file system --------------------------------------------------------------------

IoError RealFileSystem::open(const std::string& path, OpenMode mode, FileHandle& handle,
                             unsigned permissions) {
    // Keeps the descriptor from passing to programs started by exec.
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        // O_EXCL makes the open fail with EEXIST if the name is taken, which the retry loop for
        // temporaries relies on.
        case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
        case OpenMode::LockFile:
        // No O_TRUNC: what the file holds survives the open.
        case OpenMode::Update: flags |= O_RDWR | O_CREAT; break;
    }
    int fd;
    do {
        // The permissions count only when the file is created, and the system takes the umask from
        // them.
        fd = ::open(path.c_str(), flags, static_cast<mode_t>(permissions));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        handle = NoHandle;
        return LastError();
    }
    handle = fd;
    return 0;
}

// Success with got at 0 means the end of the file. A read may bring less than size; callers must
// go by got.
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

// Repeats until all bytes are out, since write may take only a part. After an error the earlier
// parts stay in the file.
IoError RealFileSystem::write(FileHandle handle, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(handle, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError();
        }
        // Without this, a write that takes nothing would repeat for ever.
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
        // pread leaves the file position alone, so calls with different offsets do not disturb
        // each other.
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
        // Data, offset and size move together, so a partial write goes on exactly where it
        // stopped.
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// A size beyond the end extends the file with zero bytes.
IoError RealFileSystem::truncate(FileHandle handle, std::uint64_t size) {
    int rc;
    do {
        rc = ::ftruncate(handle, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : LastError();
}

IoError RealFileSystem::sync(FileHandle handle) {
    // EINVAL and EROFS mean that this kind of file cannot be synced, as with a pipe, and count as
    // success.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return LastError();
    return 0;
}

IoError RealFileSystem::setPermissions(FileHandle handle, unsigned permissions) {
    // fchmod does not apply the umask, so the file gets exactly these bits.
    return ::fchmod(handle, static_cast<mode_t>(permissions & 07777)) == 0 ? 0 : LastError();
}

IoError RealFileSystem::close(FileHandle handle) {
    // close(2) must not be retried on EINTR: the descriptor is gone either way.
    return ::close(handle) == 0 ? 0 : LastError();
}

// An existing file under the new name is replaced in one step; both names must lie on one file
// system.
IoError RealFileSystem::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

// Fails with EEXIST if the new name exists, unlike rename.
IoError RealFileSystem::link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

// Removes a link itself and not its target. The content goes only with the last name and the last
// open handle.
IoError RealFileSystem::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : LastError();
}

IoError RealFileSystem::status(const std::string& path, FileStatus& result, bool followLinks) {
    struct stat st;
    // lstat describes the link itself, which ResolveLinks needs to see that there is one.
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
        // readlink adds no terminator and cuts a long target without an error, so a full buffer
        // may hold only a part. A target of 255 bytes fits the first buffer; one of 256 is read
        // again with 512.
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
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be 0 before each call.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
        // Storing the name may have changed errno.
        errno = 0;
    }
    // Taken before closedir, which can change errno.
    IoError error = errno;
    ::closedir(dir);
    if (error != 0) names.clear();
    return error;
}

// access judges by the real user and group, not the effective ones.
IoError RealFileSystem::checkWritable(const std::string& path) {
    return ::access(path.c_str(), W_OK) == 0 ? 0 : LastError();
}

IoError RealFileSystem::currentDirectory(std::string& directory) {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            // Copies only up to the terminator, leaving out the unused rest of the buffer.
            directory = buffer.c_str();
            return 0;
        }
        // ERANGE means only that the buffer is too short, so it is doubled; other errors are
        // final.
        if (errno != ERANGE) return LastError();
        buffer.resize(buffer.size() * 2);
    }
}

// Changes the directory of the whole process, so relative paths used later resolve differently.
IoError RealFileSystem::setCurrentDirectory(const std::string& directory) {
    return ::chdir(directory.c_str()) == 0 ? 0 : LastError();
}

// On Linux this link names the running program's file.
IoError RealFileSystem::executablePath(std::string& path) { return readLink("/proc/self/exe", path); }

namespace {

// The value of "Key:   1234 kB" in the text of a /proc file, in bytes; false when the key is
// missing.
bool ProcValue(std::string_view text, std::string_view key, std::uint64_t& bytes) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack a newline.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // The key must start the line and be followed directly by the colon, so a longer name that
        // begins with it does not match.
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            std::uint64_t value = 0;
            std::size_t i = key.size() + 1;
            while (i < line.size() && !IsDigit(line[i])) ++i;
            while (i < line.size() && IsDigit(line[i])) value = value * 10 + static_cast<unsigned>(line[i++] - '0');
            // "MemAvailable:   1234 kB" gives 1234 * 1024 = 1263616. A line without the unit is
            // taken as it stands, and one without digits gives 0.
            bytes = line.find("kB") != std::string_view::npos ? value * 1024 : value;
            return true;
        }
        at = end + 1;
    }
    return false;
}

}  // namespace

RealFileSystem::~RealFileSystem() {
    // These two descriptors stay open between readings, so they are closed only here or after a
    // failed read.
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
        // Also drops what a failed first attempt had gathered, as the next one reads from the
        // start again.
        file.text.clear();
        if (file.fd < 0) file.fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (file.fd < 0) return false;
        char buffer[4096];
        off_t offset = 0;
        ssize_t n;
        while ((n = ::pread(file.fd, buffer, sizeof buffer, offset)) > 0) {
            file.text.append(buffer, static_cast<std::size_t>(n));
            offset += n;
            // A full 4096 bytes may have more behind them, so the loop reads on from the new
            // offset.
            if (static_cast<std::size_t>(n) < sizeof buffer) return true;
        }
        // The text was empty or an exact multiple of the buffer size.
        if (n == 0) return true;
        if (errno == EINTR) continue;
        ::close(file.fd);
        // Makes the next attempt open the file again.
        file.fd = -1;
    }
    file.text.clear();
    return false;
}

// What is left under a resource limit given the amount already in use; no limit gives UINT64_MAX.
std::uint64_t RealFileSystem::RoomUnder(std::uint64_t limit, const char* usageKey) {
    if (limit == UINT64_MAX) return UINT64_MAX;
    std::uint64_t used = 0;
    // If the usage cannot be read, used stays 0 and the whole limit counts as free.
    if (ReadProcFile(selfStatus_, "/proc/self/status")) ProcValue(selfStatus_.text, usageKey, used);
    // Usage at or above the limit gives 0; the bare subtraction would wrap to a huge number.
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
    // A failure below must not leave the old figures to be served as fresh.
    figuresKnown_ = false;
    std::uint64_t memAvail = 0;
    if (!ReadProcFile(memInfo_, "/proc/meminfo") ||
        !ProcValue(memInfo_.text, "MemAvailable", memAvail)) {
        return ENOENT;
    }
    // Nothing in the program changes its limits: they are asked once.
    if (!limitsKnown_) {
        // A limit that cannot be read is treated like an infinite one, as UINT64_MAX, which
        // RoomUnder passes through so that it does not affect the minimum.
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
    // The tightest bound wins: with 8 GiB available, an address limit of 4 GiB with 1 GiB used and
    // no data limit, the result is 3 GiB.
    figures.maxAvail = std::min({memAvail, RoomUnder(addressLimit_, "VmSize"),
                                 RoomUnder(dataLimit_, "VmData")});
    lastFigures_ = figures;
    // The time from before the reading, so the age of the figures is not understated.
    figuresTakenAt_ = now;
    figuresKnown_ = true;
    return 0;
}

IoError RealFileSystem::lockExclusive(FileHandle handle) {
    int rc;
    do {
        // Does not wait: a lock held elsewhere fails at once with EWOULDBLOCK. The lock belongs to
        // the open file, so closing the handle gives it up.
        rc = ::flock(handle, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : LastError();
}

// ---- the test double -------------------------------------------------------------------------

void FaultyFileSystem::failNth(FileOp kind, int n, IoError error) {
    // Arms a single failure and counts anew from here. An n of 0 or less arms nothing, and the
    // counting goes on without failures.
    failKind_ = kind;
    failAt_ = n;
    failError_ = error;
    failed_ = false;
    resetCounts();
}

// Leaves the armed failure as it is: one that has not fired yet counts its n from here.
void FaultyFileSystem::resetCounts() { std::fill(std::begin(counts_), std::end(counts_), 0); }

int FaultyFileSystem::count(FileOp kind) const { return counts_[static_cast<int>(kind)]; }

// Forwarding methods call this first. After failNth(Write, 3, ENOSPC) two writes pass, the third
// gets ENOSPC without reaching the inner file system, and later ones pass again.
IoError FaultyFileSystem::step(FileOp kind) {
    ++counts_[static_cast<int>(kind)];
    ++counts_[static_cast<int>(FileOp::Any)];
    if (failAt_ <= 0 || failed_) return 0;
    if (failKind_ != FileOp::Any && failKind_ != kind) return 0;
    // Looks at the counter of the armed kind; for Any that is the total over all operations.
    if (counts_[static_cast<int>(failKind_)] != failAt_) return 0;
    failed_ = true;
    return failError_;
}

IoError FaultyFileSystem::open(const std::string& path, OpenMode mode, FileHandle& handle,
                               unsigned permissions) {
    if (IoError e = step(FileOp::Open)) {
        // Outputs are set as the real file system sets them on failure, so callers meet the same
        // state.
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
    // Counts as a write: replacing a file with 100 KiB makes two chunk writes, and the sync is
    // number three.
    if (IoError e = step(FileOp::Write)) return e;
    return inner_.sync(handle);
}

IoError FaultyFileSystem::setPermissions(FileHandle handle, unsigned permissions) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.setPermissions(handle, permissions);
}

IoError FaultyFileSystem::close(FileHandle handle) {
    IoError e = step(FileOp::Close);
    // Runs even when a failure is injected, so a test does not leak the descriptor.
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
    // Shares the Status counter with status, handleStatus and checkWritable, so resolving one link
    // takes several of its counts.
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
    // Counts as a write, so an armed write failure can strike the cut after the data went through.
    if (IoError e = step(FileOp::Write)) return e;
    return inner_.truncate(handle, size);
}

IoError FaultyFileSystem::lockExclusive(FileHandle handle) {
    if (IoError e = step(FileOp::Other)) return e;
    return inner_.lockExclusive(handle);
}

// ---- kept file -------------------------------------------------------------------------------

KeptFile::~KeptFile() { close(); }

IoError KeptFile::open(const std::string& path) {
    // Also forgets the known size, so the first replaceContents on the new file cuts it to length.
    close();
    return fs_.open(path, OpenMode::Update, handle_);
}

// Writes over the file in place from offset 0, not atomically: after an error it can hold new text
// at the front and old text behind.
IoError KeptFile::replaceContents(std::string_view text) {
    if (!isOpen()) return EBADF;
    const bool sizeKnown = sizeKnown_;
    // If a write fails, the length stays unknown and the next call cuts the file whatever its
    // text's length.
    sizeKnown_ = false;  // until all of it is written
    for (std::size_t done = 0; done < text.size(); done += ChunkSize) {
        const std::size_t n = std::min(ChunkSize, text.size() - done);
        if (IoError e = fs_.writeAt(handle_, done, text.data() + done, n)) return e;
    }
    // A text at least as long as the last one needs no cut: writing it made the file its size.
    if (!sizeKnown || text.size() < size_) {
        if (IoError e = fs_.truncate(handle_, text.size())) return e;
    }
    size_ = text.size();
    sizeKnown_ = true;
    return 0;
}

IoError KeptFile::readContents(std::string& text, std::size_t expected) {
    text.clear();
    if (!isOpen()) return EBADF;
    // Room for one byte more than expected shows a file that holds more; a short read of an
    // ordinary file has met its end.
    text.resize(expected + 1);
    std::size_t filled = 0;
    for (;;) {
        // With 100 expected there is room for 101: 100 bytes are a short read and end the loop,
        // while 101 fill it and double the room to 202.
        if (filled == text.size()) text.resize(text.size() * 2);
        const std::size_t room = text.size() - filled;
        std::size_t got = 0;
        if (IoError e = fs_.readAt(handle_, filled, text.data() + filled, room, got)) {
            text.clear();
            return e;
        }
        filled += got;
        if (got < room) break;
    }
    text.resize(filled);
    return 0;
}

IoError KeptFile::close() {
    sizeKnown_ = false;
    // Closing twice is no error, which lets open and the destructor call this without a test.
    if (!isOpen()) return 0;
    const IoError error = fs_.close(handle_);
    // Dropped even if the close failed, since the descriptor must not be closed again.
    handle_ = NoHandle;
    return error;
}

// ---- output file -----------------------------------------------------------------------------

OutputFile::~OutputFile() {
    // An error from this last flush or close is lost; a caller who needs to know must call close
    // itself.
    if (isOpen()) close();
}

IoError OutputFile::open(const std::string& path) {
    // The result for the earlier file is dropped, as error_ is reset below.
    if (isOpen()) close();
    buffer_.clear();
    error_ = 0;
    path_ = path;
    // handle_ is set only after a successful open, so a failed one leaves the object closed.
    FileHandle handle = NoHandle;
    if (IoError e = fs_.open(path, OpenMode::Write, handle)) return e;
    handle_ = handle;
    buffer_.reserve(OutputBufferSize);
    return 0;
}

// The first error sticks: later calls return it and write nothing more until the next open.
IoError OutputFile::flush() {
    if (error_ != 0 || buffer_.empty()) return error_;
    error_ = fs_.write(handle_, buffer_.data(), buffer_.size());
    // Emptied on failure too; part of it may have been written, and a second try would repeat that
    // part.
    buffer_.clear();
    return error_;
}

IoError OutputFile::write(std::string_view text) {
    if (!isOpen()) return EBADF;
    if (error_ != 0) return error_;
    // The text is taken whole before the size is tested, so the buffer can grow past 4096 bytes
    // and then goes out in one write.
    buffer_.append(text);
    if (buffer_.size() >= OutputBufferSize) return flush();
    // Success means only that the text is buffered; a write error may first show in a later write,
    // flush or close.
    return 0;
}

IoError OutputFile::writeLine(std::string_view text, std::string_view lineEnd) {
    if (IoError e = write(text)) return e;
    return write(lineEnd);
}

IoError OutputFile::close() {
    // A second close repeats the error of the first, or gives EBADF if there was none.
    if (!isOpen()) return error_ != 0 ? error_ : EBADF;
    // The result is kept in error_, and the handle is closed whether or not this succeeds.
    flush();
    IoError closeError = fs_.close(handle_);
    handle_ = NoHandle;
    if (error_ == 0) error_ = closeError;
    return error_;
}

// ---- lock --------------------------------------------------------------------------------------

IoError FileLock::acquire(const std::string& path) {
    // The old lock must go first: flock treats two opens of one file as rivals even within a
    // process, so taking the same path again would fail.
    release();
    FileHandle handle = NoHandle;
    if (IoError e = fs_.open(path, OpenMode::LockFile, handle, 0644)) return e;
    if (IoError e = fs_.lockExclusive(handle)) {
        // The handle is not stored yet, so release would not close it.
        fs_.close(handle);
        return e;
    }
    handle_ = handle;
    return 0;
}

void FileLock::release() {
    if (handle_ == NoHandle) return;
    // Closing gives up the lock. The lock file itself stays on disk for the next acquire.
    fs_.close(handle_);
    handle_ = NoHandle;
}

}  // namespace pellux
