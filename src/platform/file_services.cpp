// The composite file services (reading a whole file, atomic replacement, backup by link,
// directory search, the kept scratch file, buffered output, the lock), built on the primitive
// operations of a FileSystem.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>

#include "text/text.h"

namespace pellux {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::size_t OutputBufferSize = 4096;
constexpr int MaxLinkDepth = 40;

}  // namespace


std::string ErrorText(IoError error) { return std::strerror(error); }

bool SameFile(const FileStatus& a, const FileStatus& b) {
    return a.type != FileType::None && b.type != FileType::None && a.device == b.device &&
           a.inode == b.inode;
}

std::string DirectoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

std::string UserHomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// ---- composite services ----------------------------------------------------------------------

IoError FileSystem::readWholeFile(const std::string& path, std::string& bytes,
                                  FileStatus* opened) {
    bytes.clear();
    if (opened != nullptr) *opened = FileStatus{};
    FileHandle handle = NoHandle;
    if (IoError e = open(path, OpenMode::Read, handle)) return e;
    IoError error = 0;
    // An ordinary file's size lets one read take all of it: a short read that brings exactly
    // that many bytes has met the end, and the read that would return 0 is saved.
    std::size_t expected = SIZE_MAX;
    FileStatus st;
    if (handleStatus(handle, st) == 0) {
        if (opened != nullptr) *opened = st;
        if (st.type == FileType::Directory) error = EISDIR;
        if (st.type == FileType::Regular && st.size < SIZE_MAX / 2) {
            expected = static_cast<std::size_t>(st.size);
            bytes.resize(expected + 1);  // room for one byte more, which shows a file that grew
        }
    }
    // Read straight into the result, growing it; a fresh chunk buffer per file would be cleared
    // (and paid for) on every read of a small file.
    std::size_t filled = 0;
    while (error == 0) {
        if (filled == bytes.size())
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, ChunkSize / 4));
        const std::size_t room = bytes.size() - filled;
        std::size_t got = 0;
        error = read(handle, bytes.data() + filled, room, got);
        if (error != 0 || got == 0) break;
        filled += got;
        if (filled == expected && got < room) break;
    }
    bytes.resize(filled);
    IoError closeError = close(handle);
    if (error == 0) error = closeError;
    if (error != 0) bytes.clear();
    return error;
}

IoError FileSystem::resolveFileLinks(const std::string& path, std::string& resolved) {
    FileStatus final;
    return ResolveLinks(path, resolved, final);
}

IoError FileSystem::ResolveLinks(const std::string& path, std::string& resolved,
                                 FileStatus& final) {
    resolved = path;
    final = FileStatus{};
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        FileStatus st;
        IoError e = status(resolved, st, false);
        if (e == ENOENT) return 0;  // a new file (or a dangling link's target)
        if (e != 0) return e;
        if (st.type != FileType::Symlink) {
            final = st;  // not a link: what lstat says is what stat would say
            return 0;
        }
        std::string target;
        if (IoError le = readLink(resolved, target)) return le;
        if (target.empty()) return ENOENT;
        resolved = target.front() == '/' ? target : JoinPath(DirectoryOf(resolved), target);
    }
    return ELOOP;
}

unsigned FileSystem::ProcessUmask() {
    // umask can only be read by setting it; the program never changes it, so it is read once.
    // Only the thread that stages files makes files (its helpers sync, read and format), so
    // nothing is created while the mask is set to the value read back.
    if (umask_ < 0) {
        const mode_t old = ::umask(022);
        ::umask(old);
        umask_ = static_cast<int>(old);
    }
    return static_cast<unsigned>(umask_);
}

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

IoError FileSystem::stageReplacement(const std::string& path, std::string_view bytes,
                                     StagedFile& staged, ReplaceStage* stage,
                                     const TemporaryNote& note) {
    ReplaceStage ignored;
    ReplaceStage& at = stage != nullptr ? *stage : ignored;
    at = ReplaceStage::Prepare;
    staged = StagedFile{};
    std::string target;
    FileStatus old;
    if (IoError e = ResolveLinks(path, target, old)) return e;
    const bool existed = old.type != FileType::None;
    if (existed && old.type == FileType::Directory) return EISDIR;

    // The temporary is a dot file beside the target, so directory searches never see it and the
    // rename stays within one file system. A new file gets 0666 less the umask from the system
    // itself; an existing file's bits are given at creation when the umask leaves them all, and
    // otherwise (setuid, setgid, sticky, or bits the umask takes away) the temporary starts
    // private and takes them by a chmod, which only a full sync makes durable.
    unsigned createMode = 0666;
    bool chmodAfter = false;
    if (existed) {
        chmodAfter = (old.permissions & ~0777u) != 0 || (old.permissions & ProcessUmask()) != 0;
        createMode = chmodAfter ? 0600 : old.permissions;
    }
    std::string temporary;
    FileHandle handle = NoHandle;
    IoError error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = TemporaryNameBeside(target);
        if (note) note(temporary, target, false);
        error = open(temporary, OpenMode::CreateNew, handle, createMode);
        if (error == EEXIST && note) note(temporary, target, true);
    }
    if (error != 0) return error;
    staged.target = std::move(target);
    staged.temporary = std::move(temporary);
    staged.handle = handle;
    staged.fullSync = chmodAfter;

    at = ReplaceStage::Write;
    for (std::size_t done = 0; done < bytes.size() && error == 0; done += ChunkSize) {
        std::size_t n = std::min(ChunkSize, bytes.size() - done);
        error = write(handle, bytes.data() + done, n);
    }
    if (error == 0 && chmodAfter) error = setPermissions(handle, old.permissions);
    if (error != 0) discardStaged(staged);
    return error;
}

IoError FileSystem::syncStaged(StagedFile& staged, ReplaceStage* stage) {
    if (staged.handle == NoHandle) return staged.synced ? 0 : EBADF;
    IoError error = staged.fullSync ? sync(staged.handle) : syncData(staged.handle);
    if (error == 0 && stage != nullptr) *stage = ReplaceStage::Commit;
    const IoError closeError = close(staged.handle);
    staged.handle = NoHandle;
    if (error == 0) error = closeError;
    staged.synced = error == 0;
    return error;
}

IoError FileSystem::commitStaged(StagedFile& staged) {
    if (!staged.synced || !staged.pending()) return EBADF;
    const IoError error = staged.inPlace ? 0 : rename(staged.temporary, staged.target);
    if (error == 0) staged.temporary.clear();
    return error;
}

void FileSystem::discardStaged(StagedFile& staged) {
    if (staged.handle != NoHandle) close(staged.handle);
    staged.handle = NoHandle;
    if (!staged.pending()) return;  // committed, or never staged
    remove(staged.temporary);
    staged.temporary.clear();
    staged.synced = false;
}

IoError FileSystem::replaceFileAtomically(const std::string& path, std::string_view bytes,
                                          ReplaceStage* stage) {
    StagedFile staged;
    if (IoError e = stageReplacement(path, bytes, staged, stage)) return e;
    IoError error = syncStaged(staged, stage);
    if (error == 0) error = commitStaged(staged);
    if (error != 0) discardStaged(staged);
    return error;
}

IoError FileSystem::replaceFileFromFile(const std::string& path, const std::string& source) {
    std::string bytes;
    if (IoError e = readWholeFile(source, bytes)) return e;
    return replaceFileAtomically(path, bytes);
}

IoError FileSystem::copyFile(const std::string& from, const std::string& to) {
    return replaceFileFromFile(to, from);
}

IoError FileSystem::backUpByLink(const std::string& from, const std::string& to,
                                 bool& linked) {
    StagedFile staged;
    IoError error = stageLink(from, to, staged, linked);
    if (error != 0 || !linked) return error;
    error = syncStaged(staged);
    if (error == 0) error = commitStaged(staged);
    if (error != 0) {
        discardStaged(staged);
        linked = false;
    }
    return error;
}

IoError FileSystem::stageLink(const std::string& from, const std::string& to,
                              StagedFile& staged, bool& linked, const TemporaryNote& note) {
    linked = false;
    staged = StagedFile{};
    std::string source;
    FileStatus original;
    if (ResolveLinks(from, source, original) != 0) return 0;  // the copy reports it
    if (original.type != FileType::Regular || original.links != 1) return 0;
    std::string target;
    FileStatus old;
    if (IoError e = ResolveLinks(to, target, old)) return e;
    if (old.type == FileType::Directory) return EISDIR;
    if (SameFile(original, old)) return 0;
    std::string temporary;
    IoError error = EEXIST;
    bool inPlace = false;
    if (old.type == FileType::None) {
        // No file of the backup's name: the second name is made under it at once, which saves
        // a rename; it goes again when the replacement is discarded. Taken meanwhile by
        // another file, the name is left to it.
        if (note) note(target, target, false);
        error = link(source, target);
        inPlace = error == 0;
        if (error == EEXIST && note) note(target, target, true);
        if (inPlace) temporary = target;
    }
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = TemporaryNameBeside(target);
        if (note) note(temporary, target, false);
        error = link(source, temporary);
        if (error == EEXIST && note) note(temporary, target, true);
    }
    if (error != 0) return 0;  // no hard link here (EXDEV, EPERM, ENOSYS...): the caller copies
    // The new name and the original's data become durable through one handle: a full sync of
    // the file carries its names and its link count.
    FileHandle handle = NoHandle;
    if (IoError e = open(temporary, OpenMode::Read, handle)) {
        remove(temporary);
        return e;
    }
    staged.target = std::move(target);
    staged.temporary = std::move(temporary);
    staged.handle = handle;
    staged.fullSync = true;
    staged.inPlace = inPlace;
    linked = true;
    return 0;
}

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

std::uint64_t FileSystem::fileSize(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0 ? st.size : 0;
}

IoError FileSystem::removeFile(const std::string& path) { return remove(path); }

FileTime FileSystem::modificationTime(const std::string& path) {
    FileStatus st;
    return status(path, st, true) == 0 ? st.modified : FileTime{};
}

bool FileSystem::isWritable(const std::string& path) { return checkWritable(path) == 0; }

IoError FileSystem::searchDirectory(const std::string& filePattern, std::vector<std::string>& paths,
                                    std::vector<FileStatus>* statuses) {
    paths.clear();
    if (statuses != nullptr) statuses->clear();
    std::string directory = DirectoryOf(filePattern);
    std::string pattern = NameOf(filePattern);
    std::vector<std::string> names;
    if (IoError e = listDirectory(directory.empty() ? "." : directory, names)) return e;

    struct Match {
        std::string name;
        FileStatus status;
    };
    std::vector<Match> matches;
    for (std::string& name : names) {
        if (name.empty() || name.front() == '.') continue;
        if (!WildcardMatch(pattern, name)) continue;
        FileStatus st;
        if (status(JoinPath(directory.empty() ? "." : directory, name), st, true) != 0 ||
            st.type != FileType::Regular) {
            continue;
        }
        matches.push_back(Match{std::move(name), st});
    }
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        Comparison c = CompareText(a.name, b.name);
        if (c != Comparison::equal) return c == Comparison::less;
        return a.name < b.name;
    });
    for (const Match& match : matches) {
        paths.push_back(JoinPath(directory, match.name));
        if (statuses != nullptr) statuses->push_back(match.status);
    }
    return 0;
}

// ---- kept file -------------------------------------------------------------------------------

KeptFile::~KeptFile() { close(); }

IoError KeptFile::open(const std::string& path) {
    close();
    return fs_.open(path, OpenMode::Update, handle_);
}

IoError KeptFile::replaceContents(std::string_view text) {
    if (!isOpen()) return EBADF;
    const bool sizeKnown = sizeKnown_;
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
    if (!isOpen()) return 0;
    const IoError error = fs_.close(handle_);
    handle_ = NoHandle;
    return error;
}

// ---- output file -----------------------------------------------------------------------------

OutputFile::~OutputFile() {
    if (isOpen()) close();
}

IoError OutputFile::open(const std::string& path) {
    if (isOpen()) close();
    buffer_.clear();
    error_ = 0;
    path_ = path;
    FileHandle handle = NoHandle;
    if (IoError e = fs_.open(path, OpenMode::Write, handle)) return e;
    handle_ = handle;
    buffer_.reserve(OutputBufferSize);
    return 0;
}

IoError OutputFile::flush() {
    if (error_ != 0 || buffer_.empty()) return error_;
    error_ = fs_.write(handle_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return error_;
}

IoError OutputFile::write(std::string_view text) {
    if (!isOpen()) return EBADF;
    if (error_ != 0) return error_;
    buffer_.append(text);
    if (buffer_.size() >= OutputBufferSize) return flush();
    return 0;
}

IoError OutputFile::writeLine(std::string_view text, std::string_view lineEnd) {
    if (IoError e = write(text)) return e;
    return write(lineEnd);
}

IoError OutputFile::close() {
    if (!isOpen()) return error_ != 0 ? error_ : EBADF;
    flush();
    IoError closeError = fs_.close(handle_);
    handle_ = NoHandle;
    if (error_ == 0) error_ = closeError;
    return error_;
}

// ---- lock --------------------------------------------------------------------------------------

IoError FileLock::acquire(const std::string& path) {
    release();
    FileHandle handle = NoHandle;
    if (IoError e = fs_.open(path, OpenMode::LockFile, handle, 0644)) return e;
    if (IoError e = fs_.lockExclusive(handle)) {
        fs_.close(handle);
        return e;
    }
    handle_ = handle;
    return 0;
}

void FileLock::release() {
    if (handle_ == NoHandle) return;
    fs_.close(handle_);
    handle_ = NoHandle;
}

}  // namespace pellux
