// The program's own files and the files it writes beside a source.
//
// The home directory holds Pellux.INI, Pellux.CAP, Pellux.LOG, Pellux.TMP and Pellux.PRN: the
// directory of the program file when that directory is writable or already holds Pellux.INI,
// otherwise ~/.config/pellux/ (made when first needed). The read-only data files Pellux.TPC and
// Pellux.DOC are also looked for beside the program and in the installation's share/pellux/.
//
// Beside a source go its backup (".PAS" becomes ".~AS") and its interactive scratch file
// (".WRK"). A reformatted source is never written in place: the backup is a byte-exact copy (the
// original file itself, through a hard link, where the source has no other name) and the new
// text replaces the source through a temporary file and a rename.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace pellux {

class AbortChannel;

// A path split into its directory (with its final "/", or empty), its name and its extension
// (from the last "." of the file name, with the dot; empty when there is none).
struct SplitPath {
    std::string directory;
    std::string name;
    std::string extension;
};
SplitPath SplitFileName(const std::string& path);

// The extension cut to 4 characters with its second character replaced by `backupChar`:
// ".PAS" -> ".~AS", ".P" -> ".~". An extension shorter than two characters comes back as it
// is (the backup name is then the source name: see BackupIsSource).
std::string BackupExtension(std::string_view extension, char backupChar);
// directory + name + BackupExtension(extension).
std::string BackupName(const std::string& sourceName, char backupChar);
// True when the backup rule maps the name to itself (no extension, the dot alone, or one like
// ".~AS"): such a file cannot have a backup, and a batch run leaves it alone.
bool BackupIsSource(const std::string& sourceName, char backupChar);
// directory + name + scratchExtension: "src/X.PAS" with ".WRK" gives "src/X.WRK".
std::string ScratchName(const std::string& sourceName, std::string_view scratchExtension);

class WorkFiles {
public:
    explicit WorkFiles(FileSystem& fileSystem) : fs_(fileSystem) {}

    // Find Home Directory, once at start-up. `userHome` is the user's home directory (for the
    // ~/.config/pellux/ fallback); empty means the login's (HOME, else the password database).
    void FindHomeDirectory(const std::string& userHome = {});
    // Uses `directory` as the home directory (tests; a trailing "/" is added when missing).
    // The program directory is taken to be the same.
    void SetHomeDirectory(std::string directory);

    // Ends in "/".
    const std::string& HomeDirectory() const { return home_; }
    // The directory of the program file, ending in "/" (empty if unknown).
    const std::string& ProgramDirectory() const { return programDirectory_; }

    // Makes the home directory (and its parents) when it does not exist yet: 0 or the error.
    IoError PrepareHomeDirectory();

    // home directory + "Pellux" + extension, for the extensions ".INI", ".CAP", ".LOG", ".TMP",
    // ".PRN", ".LCK" and ".JNL".
    std::string WorkFileName(std::string_view extension) const;
    std::string PreferenceFileName() const { return WorkFileName(".INI"); }
    std::string DictionaryFileName() const { return WorkFileName(".CAP"); }
    std::string LogFileName() const { return WorkFileName(".LOG"); }
    std::string ScratchFileName() const { return WorkFileName(".TMP"); }
    std::string PrintFileName() const { return WorkFileName(".PRN"); }
    std::string LockFileName() const { return WorkFileName(".LCK"); }
    // The names of a batch run's temporaries not yet in place, for the next run to remove.
    std::string JournalFileName() const { return WorkFileName(".JNL"); }
    // A read-only data file (".TPC", ".DOC"): the first that exists of the home directory, the
    // program directory, ../share/pellux/ from the program directory and the installation's
    // share/pellux/; the home directory's name when none does.
    std::string DataFileName(std::string_view extension) const;

    // True when `path` names one of the program's own files in the home directory (Pellux.INI,
    // .CAP, .LOG, .TMP, .LCK, .JNL, .PRN, .TPC, .DOC): a batch run over "*" there must leave
    // them alone.
    // It walks the path's components: ask it only of a file that ExistingWorkFiles names.
    bool IsWorkFile(const std::string& path) const;
    // The statuses (links followed) of the program's own files in the home directory that exist
    // now. A file that is none of them is no work file, whatever its name.
    std::vector<FileStatus> ExistingWorkFiles() const;

    FileSystem& fileSystem() { return fs_; }

private:
    FileSystem& fs_;
    std::string home_;
    std::string programDirectory_;
};

// True when the file exists and can be read.
bool FileExists(FileSystem& fs, const std::string& name);

// Copy Text File: the bytes of `source` replace `target` (written beside it and renamed into
// place, so a failure leaves the old target as it was; an existing target keeps its
// permissions, a symbolic link keeps pointing at its file). A failure sets abort code 3 with
// "Read <source>" or "Write <target>", " -- IOResult = " and the number and the system's text.
// Returns true on success.
bool CopyTextFile(FileSystem& fs, AbortChannel& abort, const std::string& source,
                  const std::string& target);
// Make Backup: `backup` holds the bytes of `source` afterwards, which the caller then replaces
// with WriteTextFile. A source with a single name is not copied: the backup becomes a second
// name of its file, and the original lives on as the backup alone once the source is replaced.
// Otherwise CopyTextFile, with its failures; a failed link's rename fails with "Write <backup>".
// `linkedBackup`, when given, tells whether the backup is a second name of the source's file.
bool BackUpTextFile(FileSystem& fs, AbortChannel& abort, const std::string& source,
                    const std::string& backup, bool* linkedBackup = nullptr);
// The same as CopyTextFile with `bytes` for the source's text (only "Write <target>" can fail).
bool WriteTextFile(FileSystem& fs, AbortChannel& abort, std::string_view bytes,
                   const std::string& target);

// The abort message of a failed file operation: operation + " -- IOResult = " + n + " (" +
// the system's text + ")".
std::string IoFailureText(std::string_view operation, IoError error);

}  // namespace pellux
