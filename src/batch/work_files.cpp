/*
 * Derives the names of the program's own files and of those written beside a source, and does the
 * byte-exact copying and replacing behind backups. FindHomeDirectory or SetHomeDirectory has to
 * run first, because WorkFileName, DataFileName and IsWorkFile build on the two directories they
 * store. For a reformatted source, BackUpTextFile comes before WriteTextFile, so the old bytes
 * have a second name or a copy before the source is replaced. The copy, backup and write functions
 * return false on failure and leave the message in the AbortChannel.
 */
#include "batch/work_files.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "report/abort.h"

#ifndef PELLUX_SHARE_DIR
// Empty means no built-in data directory: WithSlash keeps it empty and DataFileName skips it.
#define PELLUX_SHARE_DIR ""
#endif

namespace pellux {

namespace {

// An empty directory stays empty, so an unknown one does not turn into the root "/".
std::string WithSlash(std::string directory) {
    if (!directory.empty() && directory.back() != '/') directory.push_back('/');
    return directory;
}

// mkdir -p; the file-system interface has no directory creation, and this is the one place the
// program makes a directory.
IoError MakeDirectories(const std::string& directory) {
    // Each pass creates one longer prefix: "/a/b/" gives "" (skipped), "/a", "/a/b" and finally
    // "/a/b/", which already exists and is accepted.
    std::string path;
    std::size_t from = 0;
    while (from <= directory.size()) {
        std::size_t slash = directory.find('/', from);
        if (slash == std::string::npos) slash = directory.size();
        path = directory.substr(0, slash);
        from = slash + 1;
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    struct stat info {};
    // EEXIST is also what mkdir reports when a plain file has the name, so the final path is
    // checked to be a directory.
    if (::stat(directory.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

SplitPath SplitFileName(const std::string& path) {
    SplitPath parts;
    std::size_t slash = path.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    parts.directory = path.substr(0, nameStart);
    std::size_t dot = path.rfind('.');
    // A dot before nameStart belongs to a directory: in "src.d/Makefile" the dot is at 3 and the
    // name starts at 6, so the extension is empty.
    if (dot == std::string::npos || dot < nameStart) {
        parts.name = path.substr(nameStart);
    } else {
        parts.name = path.substr(nameStart, dot - nameStart);
        parts.extension = path.substr(dot);
    }
    return parts;
}

std::string BackupExtension(std::string_view extension, char backupChar) {
    // Cutting comes first, so ".PASCAL" shrinks to ".PAS" and then becomes ".~AS".
    std::string result(extension.substr(0, 4));
    if (result.size() >= 2) result[1] = backupChar;
    return result;
}

std::string BackupName(const std::string& sourceName, char backupChar) {
    SplitPath parts = SplitFileName(sourceName);
    return parts.directory + parts.name + BackupExtension(parts.extension, backupChar);
}

bool BackupIsSource(const std::string& sourceName, char backupChar) {
    return BackupName(sourceName, backupChar) == sourceName;
}

std::string ScratchName(const std::string& sourceName, std::string_view scratchExtension) {
    SplitPath parts = SplitFileName(sourceName);
    return parts.directory + parts.name + std::string(scratchExtension);
}

void WorkFiles::FindHomeDirectory(const std::string& userHome) {
    std::string program;
    // If the executable's path cannot be found, the current directory stands in for it below.
    if (fs_.executablePath(program) == 0) programDirectory_ = WithSlash(DirectoryOf(program));
    if (programDirectory_.empty()) {
        std::string current;
        if (fs_.currentDirectory(current) == 0) programDirectory_ = WithSlash(current);
    }
    // An existing Pellux.INI keeps the home here even when the directory is read-only.
    if (!programDirectory_.empty() &&
        (fs_.isWritable(programDirectory_) || fs_.exists(programDirectory_ + "Pellux.INI"))) {
        home_ = programDirectory_;
        return;
    }
    std::string user = userHome.empty() ? UserHomeDirectory() : userHome;
    // With no user home known, the program directory serves although it failed the test above; it
    // may itself be empty.
    home_ = user.empty() ? programDirectory_ : WithSlash(user) + ".config/pellux/";
}

void WorkFiles::SetHomeDirectory(std::string directory) {
    home_ = WithSlash(std::move(directory));
    programDirectory_ = home_;
}

IoError WorkFiles::PrepareHomeDirectory() {
    // An empty home makes the work file names relative to the current directory, so there is
    // nothing to create.
    if (home_.empty() || fs_.isDirectory(home_)) return 0;
    return MakeDirectories(home_);
}

std::string WorkFiles::WorkFileName(std::string_view extension) const {
    return home_ + "Pellux" + std::string(extension);
}

std::string WorkFiles::DataFileName(std::string_view extension) const {
    const std::string file = "Pellux" + std::string(extension);
    // An installation moved as a whole (or installed under another prefix than it was built
    // for) keeps its data in share/pellux beside the bin folder of the program.
    const std::string installedBeside =
        programDirectory_.empty() ? std::string() : programDirectory_ + "../share/pellux/";
    // The order is the precedence: a copy in the home directory hides the installed one.
    for (const std::string& directory :
         {home_, programDirectory_, installedBeside, WithSlash(std::string(PELLUX_SHARE_DIR))}) {
        if (!directory.empty() && fs_.isRegularFile(directory + file)) return directory + file;
    }
    return home_ + file;
}

namespace {

constexpr std::string_view WorkFileExtensions[] = {".INI", ".CAP", ".LOG", ".TMP", ".LCK",
                                                   ".JNL", ".PRN", ".TPC", ".DOC"};

}  // namespace

bool WorkFiles::IsWorkFile(const std::string& path) const {
    namespace stdfs = std::filesystem;
    // The trailing "/" has to go, since parent_path() yields none and the comparison below would
    // fail; the root "/" is kept.
    std::string homeText = home_;
    while (homeText.size() > 1 && homeText.back() == '/') homeText.pop_back();
    std::error_code error;
    // Both sides are resolved through links and ".." before comparing, so different spellings of
    // one location match.
    const stdfs::path file = stdfs::weakly_canonical(stdfs::path(path), error);
    if (error) return false;
    const stdfs::path home = stdfs::weakly_canonical(stdfs::path(homeText), error);
    if (error || file.parent_path() != home) return false;
    for (std::string_view extension : WorkFileExtensions) {
        if (file.filename() == "Pellux" + std::string(extension)) return true;
    }
    return false;
}

std::vector<FileStatus> WorkFiles::ExistingWorkFiles() const {
    std::vector<FileStatus> found;
    for (std::string_view extension : WorkFileExtensions) {
        FileStatus status;
        // A status call that fails for whatever reason leaves the file out of the list.
        if (fs_.status(WorkFileName(extension), status, true) == 0) found.push_back(status);
    }
    return found;
}

bool FileExists(FileSystem& fs, const std::string& name) {
    if (fs.isDirectory(name)) return false;  // a directory opens for reading too
    FileHandle handle = NoHandle;
    // Opening the file tests read permission as well as existence.
    if (fs.open(name, OpenMode::Read, handle) != 0) return false;
    fs.close(handle);
    return true;
}

std::string IoFailureText(std::string_view operation, IoError error) {
    return std::string(operation) + " -- IOResult = " + std::to_string(error) + " (" +
           ErrorText(error) + ")";
}

bool CopyTextFile(FileSystem& fs, AbortChannel& abort, const std::string& source,
                  const std::string& target) {
    std::string bytes;
    // The whole source is in memory before the target is touched, so a failed read leaves the
    // target unchanged.
    if (IoError error = fs.readWholeFile(source, bytes); error != 0) {
        abort.SetAbort(AbortCode::FileErr, IoFailureText("Read " + source, error));
        return false;
    }
    return WriteTextFile(fs, abort, bytes, target);
}

bool BackUpTextFile(FileSystem& fs, AbortChannel& abort, const std::string& source,
                    const std::string& backup, bool* linkedBackup) {
    bool linked = false;
    // Cleared up front so that the caller sees false on the failure path too.
    if (linkedBackup != nullptr) *linkedBackup = false;
    if (IoError error = fs.backUpByLink(source, backup, linked); error != 0) {
        abort.SetAbort(AbortCode::FileErr, IoFailureText("Write " + backup, error));
        return false;
    }
    if (linkedBackup != nullptr) *linkedBackup = linked;
    // Not linked without an error means the source must be copied; a successful link skips the
    // copy.
    return linked || CopyTextFile(fs, abort, source, backup);
}

bool WriteTextFile(FileSystem& fs, AbortChannel& abort, std::string_view bytes,
                   const std::string& target) {
    if (IoError error = fs.replaceFileAtomically(target, bytes); error != 0) {
        abort.SetAbort(AbortCode::FileErr, IoFailureText("Write " + target, error));
        return false;
    }
    return true;
}

}  // namespace pellux
