// Operating-system services: files, directories, times, the program's own path, memory figures
// and the batch lock.
//
// Everything the program does to files goes through a FileSystem reference, so that a test can
// put a FaultyFileSystem in front of the real one and make any single step fail. Results are
// error numbers: 0 for success, otherwise the errno value. Nothing here throws.
//
// A FileSystem has a few primitive virtual operations (open, read, write, close, rename, ...);
// the composite services (read a whole file, replace a file atomically, copy, directory search)
// are built on them in the base class, so every I/O step of a composite is a primitive call that
// the test double can count and fail.
#pragma once

#include <cerrno>
#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pellux {

// 0 = success; otherwise an errno value.
using IoError = int;

// The system's text for an error number ("No such file or directory").
std::string ErrorText(IoError error);

// A last-modification time with full nanosecond precision; compare with the usual operators. The
// zero value stands for "no such file" where callers want that.
struct FileTime {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    auto operator<=>(const FileTime&) const = default;
};

enum class FileType : std::uint8_t { None, Regular, Directory, Symlink, Other };

struct FileStatus {
    FileType type = FileType::None;
    std::uint64_t size = 0;
    unsigned permissions = 0;  // the mode's 07777 bits
    FileTime modified;
    std::uint64_t device = 0;  // with `inode`, which file this is, whatever name reached it
    std::uint64_t inode = 0;
    std::uint64_t links = 0;   // the number of names the file has
};

// True when both statuses describe one file (the same device and inode).
bool SameFile(const FileStatus& a, const FileStatus& b);

// How a file is opened.
enum class OpenMode : std::uint8_t {
    Read,         // existing file, reading
    Write,        // create or truncate, writing
    CreateNew,    // create, failing with EEXIST when the name exists (temporary files)
    LockFile,     // create if missing, read-write, for an exclusive lock
    Update,       // create if missing, read-write, nothing cut (a file kept open and rewritten)
};

using FileHandle = int;
constexpr FileHandle NoHandle = -1;

// The kinds of primitive operation, for counting and fault injection.
enum class FileOp : std::uint8_t {
    Open, Read, Write, Close, Rename, Remove, Status, Other, Sync, Any
};

struct MemoryFigures {
    std::uint64_t memAvail = 0;  // MemAvailable of /proc/meminfo, in bytes
    std::uint64_t maxAvail = 0;  // the largest allocation the process could make, in bytes
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // ---- primitives ------------------------------------------------------------------------
    // `permissions` is used only when a file is created (the umask applies).
    virtual IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                         unsigned permissions = 0666) = 0;
    // Reads up to `size` bytes; `got` = 0 at the end of the file.
    virtual IoError read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) = 0;
    // Writes all `size` bytes (a short write is retried; ENOSPC and the like are errors).
    virtual IoError write(FileHandle handle, const char* data, std::size_t size) = 0;
    // Pushes the file's data and all of its status (permissions, names) to the disk.
    virtual IoError sync(FileHandle handle) = 0;
    // Pushes the file's data and what reading it back needs (its size) to the disk, not its
    // times or permissions: enough for a file created with its final permissions.
    virtual IoError syncData(FileHandle handle) { return sync(handle); }
    // Pushes a directory's entries (names made, renamed or removed in it) to the disk. A file
    // system without directories to sync answers 0.
    virtual IoError syncDirectory(const std::string& directory) {
        (void)directory;
        return 0;
    }
    virtual IoError setPermissions(FileHandle handle, unsigned permissions) = 0;
    virtual IoError close(FileHandle handle) = 0;
    virtual IoError rename(const std::string& from, const std::string& to) = 0;
    // A second name `to` for the file `from` (a hard link; `from` itself when it is a symbolic
    // link). A file system without hard links answers ENOSYS.
    virtual IoError link(const std::string& from, const std::string& to) {
        (void)from;
        (void)to;
        return ENOSYS;
    }
    virtual IoError remove(const std::string& path) = 0;
    // followLinks false reports a symbolic link itself (type Symlink).
    virtual IoError status(const std::string& path, FileStatus& status, bool followLinks) = 0;
    // The status of an open file (fstat). A file system without it answers ENOSYS, and whole
    // files are then read in chunks until a read returns nothing.
    virtual IoError handleStatus(FileHandle handle, FileStatus& status) {
        (void)handle;
        status = FileStatus{};
        return ENOSYS;
    }
    virtual IoError readLink(const std::string& path, std::string& target) = 0;
    // The names in a directory, without "." and "..", unsorted.
    virtual IoError listDirectory(const std::string& directory, std::vector<std::string>& names) = 0;
    // access(W_OK): 0 when the caller may write the file.
    virtual IoError checkWritable(const std::string& path) = 0;
    virtual IoError currentDirectory(std::string& directory) = 0;
    virtual IoError setCurrentDirectory(const std::string& directory) = 0;
    // /proc/self/exe
    virtual IoError executablePath(std::string& path) = 0;
    virtual IoError memoryFigures(MemoryFigures& figures) = 0;
    // Non-blocking exclusive flock on an open handle (EWOULDBLOCK when someone holds it).
    virtual IoError lockExclusive(FileHandle handle) = 0;
    // At an offset, on a file opened Update, and cutting it to a size; ENOSYS where the file
    // system has none of them.
    virtual IoError readAt(FileHandle handle, std::uint64_t offset, char* buffer, std::size_t size,
                           std::size_t& got) {
        (void)handle, (void)offset, (void)buffer, (void)size;
        got = 0;
        return ENOSYS;
    }
    virtual IoError writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                            std::size_t size) {
        (void)handle, (void)offset, (void)data, (void)size;
        return ENOSYS;
    }
    virtual IoError truncate(FileHandle handle, std::uint64_t size) {
        (void)handle, (void)size;
        return ENOSYS;
    }

    // True when the primitives may be called from several threads at once (a batch run then
    // syncs files on a few threads); a file system that says nothing is used from one.
    virtual bool threadSafe() const { return false; }
    // Makes room for `wanted` handles held open at once besides those open now, as far as the
    // limit of open files allows, and answers how many may be held. Called before the process
    // starts threads: growing the table of handles later makes the kernel wait for every
    // thread (tens of milliseconds on each growth).
    virtual std::size_t reserveHandles(std::size_t wanted) { return wanted; }

    // ---- composite services ----------------------------------------------------------------
    // `opened`, when given, gets the status of the file read (type None when unknown).
    IoError readWholeFile(const std::string& path, std::string& bytes,
                          FileStatus* opened = nullptr);
    // Writes `bytes` to a temporary file beside `path`, then renames it into place. An existing
    // file keeps its permission bits; when `path` is a symbolic link, the file it points to is
    // replaced and the link stays. On any failure the old file is left as it was and the
    // temporary is removed.
    // `stage`, when given, tells which step failed (Prepare: resolving the name or making the
    // temporary; Write: writing it; Commit: closing it and renaming it into place).
    enum class ReplaceStage : std::uint8_t { Prepare, Write, Commit };
    IoError replaceFileAtomically(const std::string& path, std::string_view bytes,
                                  ReplaceStage* stage = nullptr);
    // The same with the bytes of the file `source` (which stays).
    IoError replaceFileFromFile(const std::string& path, const std::string& source);
    // Byte-exact copy: read whole, then replace atomically.
    IoError copyFile(const std::string& from, const std::string& to);
    // Makes `to` a backup of `from` without copying, for a caller that is about to replace
    // `from` with replaceFileAtomically: when `from` is an ordinary file with a single name, `to`
    // becomes a second name of that file (a hard link made beside `to`'s target under a
    // temporary name, synced, then renamed into place; made as `to` itself and synced where no
    // file has that name), and once `from` is replaced the original
    // file goes on as `to` alone. `linked` tells whether that was done; false with 0 means that
    // a link cannot stand for a copy here (a file with more names would go on sharing it with
    // them; `to` already a name of it; another file system; no hard links; `from` not to be
    // examined), and the caller copies. `to` keeps its symbolic link as replaceFileAtomically
    // does; on a failure `to` is as it was.
    IoError backUpByLink(const std::string& from, const std::string& to, bool& linked);

    // A replacement in three steps, so that a caller can make many files durable together
    // before any of them takes its place: stage (the temporary beside the target is written and
    // kept open), sync (its contents reach the disk, and it is closed), commit (renamed into
    // place). Discard removes the temporary of a replacement that is not to happen. A staged
    // file is only touched by one thread at a time; syncStaged may run on any thread.
    struct StagedFile {
        std::string target;     // the file that is replaced (symbolic links followed)
        std::string temporary;  // the hidden name beside it; empty once committed or discarded
        FileHandle handle = NoHandle;  // open until synced
        bool fullSync = false;  // its status must reach the disk too, not only its data
        bool synced = false;
        bool inPlace = false;   // the temporary is the target's own name: nothing to rename
        bool pending() const { return !temporary.empty(); }
    };
    // Told each temporary name before it is tried (`taken` false), and again when the name
    // turned out to be taken already (true): a caller can record the names its temporaries
    // have before they exist.
    using TemporaryNote =
        std::function<void(const std::string& temporary, const std::string& target, bool taken)>;
    // replaceFileAtomically up to the sync: the same checks, permissions and temporary.
    IoError stageReplacement(const std::string& path, std::string_view bytes, StagedFile& staged,
                             ReplaceStage* stage = nullptr, const TemporaryNote& note = {});
    // backUpByLink up to the rename: the second name of `from` is made under a temporary name
    // beside `to`'s target (under that name itself when there is no file of it, so that the
    // commit renames nothing and a discard removes it), and kept open for the sync that makes
    // it and `from`'s data durable.
    // `linked` false with 0: a link cannot stand for a copy here (see backUpByLink).
    IoError stageLink(const std::string& from, const std::string& to, StagedFile& staged,
                      bool& linked, const TemporaryNote& note = {});
    // `stage`, when given, becomes Commit once the sync itself has succeeded.
    IoError syncStaged(StagedFile& staged, ReplaceStage* stage = nullptr);
    IoError commitStaged(StagedFile& staged);
    void discardStaged(StagedFile& staged);

    bool exists(const std::string& path);
    bool isDirectory(const std::string& path);
    bool isRegularFile(const std::string& path);
    // 0 when the file cannot be examined.
    std::uint64_t fileSize(const std::string& path);
    IoError removeFile(const std::string& path);
    // The zero FileTime when the file cannot be examined.
    FileTime modificationTime(const std::string& path);
    bool isWritable(const std::string& path);
    // The path with every symbolic link of its last component followed (relative link targets
    // resolved against the link's directory). ELOOP after 40 links.
    IoError resolveFileLinks(const std::string& path, std::string& resolved);

    // Ordinary files matching "dir/pattern" ("pattern" alone means the current directory):
    // pattern with "*" and "?" matched case-blind, dot files and directories never match. The
    // results are "dir/" + name (just the name without a directory part), sorted by name.
    // `statuses`, when given, receives the status of each result (links followed), in order.
    IoError searchDirectory(const std::string& filePattern, std::vector<std::string>& paths,
                            std::vector<FileStatus>* statuses = nullptr);

    // Counter for names of temporary files (unique within this object).
    unsigned nextTemporaryNumber() { return ++temporaryCounter_; }

private:
    // resolveFileLinks, also giving the status of the file reached (type None when there is none).
    IoError ResolveLinks(const std::string& path, std::string& resolved, FileStatus& final);
    // "dir/.name.<pid>.<n>.tmp" beside `target`.
    std::string TemporaryNameBeside(const std::string& target);
    unsigned ProcessUmask();  // asked once

    unsigned temporaryCounter_ = 0;
    long processId_ = 0;  // asked once
    int umask_ = -1;
};

// The operating system itself.
class RealFileSystem : public FileSystem {
public:
    RealFileSystem() = default;
    ~RealFileSystem() override;
    RealFileSystem(const RealFileSystem&) = delete;
    RealFileSystem& operator=(const RealFileSystem&) = delete;

    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned permissions = 0666) override;
    IoError read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override;
    IoError write(FileHandle handle, const char* data, std::size_t size) override;
    IoError sync(FileHandle handle) override;
    IoError syncData(FileHandle handle) override;
    IoError syncDirectory(const std::string& directory) override;
    IoError setPermissions(FileHandle handle, unsigned permissions) override;
    IoError close(FileHandle handle) override;
    IoError rename(const std::string& from, const std::string& to) override;
    IoError link(const std::string& from, const std::string& to) override;
    IoError remove(const std::string& path) override;
    IoError status(const std::string& path, FileStatus& status, bool followLinks) override;
    IoError handleStatus(FileHandle handle, FileStatus& status) override;
    IoError readLink(const std::string& path, std::string& target) override;
    IoError listDirectory(const std::string& directory, std::vector<std::string>& names) override;
    IoError checkWritable(const std::string& path) override;
    IoError currentDirectory(std::string& directory) override;
    IoError setCurrentDirectory(const std::string& directory) override;
    IoError executablePath(std::string& path) override;
    IoError memoryFigures(MemoryFigures& figures) override;
    IoError lockExclusive(FileHandle handle) override;
    IoError readAt(FileHandle handle, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override;
    IoError writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                    std::size_t size) override;
    IoError truncate(FileHandle handle, std::uint64_t size) override;

    bool threadSafe() const override { return true; }
    std::size_t reserveHandles(std::size_t wanted) override;

private:
    // A /proc file kept open for the memory figures, and its text as last read.
    struct ProcFile {
        int fd = -1;
        std::string text;
    };
    bool ReadProcFile(ProcFile& file, const char* path);
    std::uint64_t RoomUnder(std::uint64_t limit, const char* usageKey);

    ProcFile memInfo_;
    ProcFile selfStatus_;
    bool limitsKnown_ = false;
    std::uint64_t addressLimit_ = 0;  // RLIMIT_AS and RLIMIT_DATA; UINT64_MAX for none
    std::uint64_t dataLimit_ = 0;
    static constexpr std::chrono::milliseconds kFiguresLast{10};
    std::chrono::steady_clock::time_point figuresTakenAt_;
    MemoryFigures lastFigures_;
    bool figuresKnown_ = false;
};

// One primitive operation as the test double saw it: its kind, its name ("open", "sync",
// "syncDirectory", "rename", ...), the path it used (for an operation on a handle, the path the
// handle was opened with), the second path of a rename or link, and its result.
struct FileOpRecord {
    FileOp kind = FileOp::Other;
    std::string operation;
    std::string path;
    std::string to;
    IoError result = 0;
};

// Test double: forwards to another FileSystem, counts the primitive operations by kind, and makes
// the n-th operation of a chosen kind (1-based, counted from the last arm) fail with a chosen
// errno without calling through (handleStatus and readLink count as Status, link as Other, the
// three syncs as Sync). A failed close still closes the inner handle, as close(2) does. With
// recording on, every operation is written down in the order it happened. Safe to use from
// several threads.
class FaultyFileSystem : public FileSystem {
public:
    explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

    // Fail the n-th operation of `kind` (FileOp::Any counts every operation) with `error`.
    // n = 0 disarms. Restarts the counts.
    void failNth(FileOp kind, int n, IoError error);
    void disarm() { failNth(FileOp::Any, 0, 0); }
    // Fail the first operation of `kind` whose path (for an operation on a handle, the path it
    // was opened with) holds `pathPart`, with `error`. Restarts the counts.
    void failFirstOn(FileOp kind, std::string pathPart, IoError error);
    // Operations of `kind` since the last failNth/resetCounts (Any: all of them).
    int count(FileOp kind) const;
    void resetCounts();
    // True once the armed failure has happened.
    bool failed() const { return failed_; }
    // Starts (true) or stops writing down every operation; starting clears the record.
    void setRecording(bool on);
    std::vector<FileOpRecord> record() const;

    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned permissions = 0666) override;
    IoError read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override;
    IoError write(FileHandle handle, const char* data, std::size_t size) override;
    IoError sync(FileHandle handle) override;
    IoError syncData(FileHandle handle) override;
    IoError syncDirectory(const std::string& directory) override;
    IoError setPermissions(FileHandle handle, unsigned permissions) override;
    IoError close(FileHandle handle) override;
    IoError rename(const std::string& from, const std::string& to) override;
    IoError link(const std::string& from, const std::string& to) override;
    IoError remove(const std::string& path) override;
    IoError status(const std::string& path, FileStatus& status, bool followLinks) override;
    IoError handleStatus(FileHandle handle, FileStatus& status) override;
    IoError readLink(const std::string& path, std::string& target) override;
    IoError listDirectory(const std::string& directory, std::vector<std::string>& names) override;
    IoError checkWritable(const std::string& path) override;
    IoError currentDirectory(std::string& directory) override;
    IoError setCurrentDirectory(const std::string& directory) override;
    IoError executablePath(std::string& path) override;
    IoError memoryFigures(MemoryFigures& figures) override;
    IoError lockExclusive(FileHandle handle) override;
    IoError readAt(FileHandle handle, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override;
    IoError writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                    std::size_t size) override;
    IoError truncate(FileHandle handle, std::uint64_t size) override;

    bool threadSafe() const override { return inner_.threadSafe(); }
    std::size_t reserveHandles(std::size_t wanted) override { return inner_.reserveHandles(wanted); }

private:
    // Counts one operation of `kind` on `path`; the armed error when it is the one to fail,
    // else 0.
    IoError step(FileOp kind, const std::string& path = {});
    IoError stepOn(FileOp kind, FileHandle handle);
    std::string PathOf(FileHandle handle) const;  // with the mutex held
    // Writes the operation down (when recording) and passes its result on.
    IoError Note(FileOp kind, const char* operation, const std::string& path, IoError result,
                 const std::string& to = {});
    IoError NoteHandle(FileOp kind, const char* operation, FileHandle handle, IoError result);

    FileSystem& inner_;
    mutable std::mutex mutex_;
    bool recording_ = false;
    std::vector<FileOpRecord> record_;
    std::vector<std::pair<FileHandle, std::string>> openPaths_;  // the open handles' paths
    int counts_[static_cast<int>(FileOp::Any) + 1] = {};
    FileOp failKind_ = FileOp::Any;
    int failAt_ = 0;
    IoError failError_ = 0;
    bool failed_ = false;
    std::string failPathPart_;  // failFirstOn's
};

// A text file written in a stream (the engine's output, the log, the dictionary...). Writes are
// buffered; every call returns an error number. After an error the file stays in error: later
// writes return the same error. The destructor closes an open file (its error is lost: call
// close() to see it).
class OutputFile {
public:
    explicit OutputFile(FileSystem& fileSystem) : fs_(fileSystem) {}
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates `path`.
    IoError open(const std::string& path);
    IoError write(std::string_view text);
    IoError writeLine(std::string_view text, std::string_view lineEnd = "\n");
    // Writes what is buffered and closes; the first error of the file's life if there was one.
    IoError close();
    bool isOpen() const { return handle_ != NoHandle; }
    const std::string& path() const { return path_; }

private:
    IoError flush();

    FileSystem& fs_;
    FileHandle handle_ = NoHandle;
    std::string path_;
    std::string buffer_;
    IoError error_ = 0;
};

// A file kept open while its whole contents are replaced again and again and read back (the
// batch scratch file): three system calls a round instead of seven. Closed at destruction.
class KeptFile {
public:
    explicit KeptFile(FileSystem& fileSystem) : fs_(fileSystem) {}
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // Opens `path` for reading and writing, creating it when it is not there.
    IoError open(const std::string& path);
    bool isOpen() const { return handle_ != NoHandle; }
    // The file's contents become `text`.
    IoError replaceContents(std::string_view text);
    // The file was written through another handle: the next replacement cuts it to size.
    void forgetSize() { sizeKnown_ = false; }
    // All of the file's contents; `expected` bytes are looked for, more are read too.
    IoError readContents(std::string& text, std::size_t expected);
    IoError close();

private:
    FileSystem& fs_;
    FileHandle handle_ = NoHandle;
    std::uint64_t size_ = 0;  // the file's size after the last replacement, when known
    bool sizeKnown_ = false;
};

// The exclusive lock of one batch run per home directory: held from a successful acquire until
// release or destruction.
class FileLock {
public:
    explicit FileLock(FileSystem& fileSystem) : fs_(fileSystem) {}
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Creates `path` if needed and locks it; EWOULDBLOCK when another process holds it.
    IoError acquire(const std::string& path);
    void release();
    bool held() const { return handle_ != NoHandle; }

private:
    FileSystem& fs_;
    FileHandle handle_ = NoHandle;
};

// Directory part of a path up to its last "/" ("" when there is none; "/" for "/x").
std::string DirectoryOf(const std::string& path);
// Everything after the last "/".
std::string NameOf(const std::string& path);
// dir + "/" + name, without doubling the separator; just name when dir is empty.
std::string JoinPath(const std::string& directory, const std::string& name);
// The user's home directory: HOME when it is an absolute path, else the password database's
// entry; "" when neither tells.
std::string UserHomeDirectory();

}  // namespace pellux
