#include "batch/work_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "report/messages.h"
#include "batch/batch_test_support.h"
#include "report/abort.h"

namespace pellux {
namespace {

using namespace testing_support;

// The backup character takes the place of the first letter after the dot, and the extension is cut
// to four characters with its dot: ".pascal" becomes ".~as". A name without an extension, or with
// a bare dot, has no letter to replace and comes back unchanged.
TEST(BackupNames, TheRuleAndItsFixedPoints) {
    struct Case {
        std::string source;
        char backupChar;
        std::string backup;
        bool isSource;
    };
    const std::vector<Case> cases = {
        {"PROG.PAS", '~', "PROG.~AS", false},
        {"PROG.PAS", '$', "PROG.$AS", false},
        {"src/x.pas", '~', "src/x.~as", false},
        {"src/x.p", '~', "src/x.~", false},
        {"src/x.pascal", '~', "src/x.~as", false},  // the extension is cut to four characters
        {"dir.v2/file", '~', "dir.v2/file", true},  // a dot in the directory is no extension
        {"src/x.", '~', "src/x.", true},
        {"src/x.~AS", '~', "src/x.~AS", true},
        {"src/x.~AS", '$', "src/x.$AS", false},
        {"/abs/path/unit.pp", '~', "/abs/path/unit.~p", false},
        {std::string(300, 'n') + ".pas", '~', std::string(300, 'n') + ".~as", false},  // never cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackupName(c.source, c.backupChar), c.backup) << c.source;
        // BackupIsSource holds exactly where the rule gives back the source name, so a backup
        // would land on the source itself. "src/x.~AS" is such a name with '~' but not with '$'.
        EXPECT_EQ(BackupIsSource(c.source, c.backupChar), c.isSource) << c.source;
    }
    EXPECT_EQ(BackupExtension(".PAS", '~'), ".~AS");
    EXPECT_EQ(BackupExtension(".P", '~'), ".~");
    EXPECT_EQ(BackupExtension(".", '~'), ".");
    // An existing extension is replaced and a missing one is added, with the directory kept.
    EXPECT_EQ(ScratchName("src/X.PAS", ".WRK"), "src/X.WRK");
    EXPECT_EQ(ScratchName("X", ".WRK"), "X.WRK");
}

TEST(WorkFiles, NamesInTheHomeDirectory) {
    RealFileSystem files;
    WorkFiles work(files);
    // Passed without a final slash; the names below rely on SetHomeDirectory adding it, since they
    // are the directory followed directly by the file name.
    work.SetHomeDirectory("/opt/tools");
    EXPECT_EQ(work.HomeDirectory(), "/opt/tools/");
    EXPECT_EQ(work.PreferenceFileName(), "/opt/tools/Pellux.INI");
    EXPECT_EQ(work.DictionaryFileName(), "/opt/tools/Pellux.CAP");
    EXPECT_EQ(work.LogFileName(), "/opt/tools/Pellux.LOG");
    EXPECT_EQ(work.ScratchFileName(), "/opt/tools/Pellux.TMP");
    EXPECT_EQ(work.PrintFileName(), "/opt/tools/Pellux.PRN");
}

// The program directory is the home when it is writable or holds Pellux.INI; otherwise
// ~/.config/pellux/, made only when asked for.
class ProgramAt : public RealFileSystem {
public:
    explicit ProgramAt(std::string exe) : exe_(std::move(exe)) {}
    IoError executablePath(std::string& path) override {
        path = exe_;
        return 0;
    }
    // Refuses every path that begins with the program's directory, whatever the real file modes
    // are, so the result is the same for root, whom modes do not stop. Other paths get the real
    // check.
    IoError checkWritable(const std::string& path) override {
        if (readOnly_ && path.starts_with(DirectoryOf(exe_))) return EACCES;
        return RealFileSystem::checkWritable(path);
    }
    bool readOnly_ = false;

private:
    std::string exe_;
};

TEST(WorkFiles, FindHomeDirectory) {
    TempDirectory root;
    MakeDirectory(root / "Tools");
    MakeDirectory(root / "user");
    ProgramAt files(root / "Tools/pellux");

    WorkFiles writable(files);
    writable.FindHomeDirectory(root / "user");
    EXPECT_EQ(writable.HomeDirectory(), root / "Tools/");  // case kept
    EXPECT_EQ(writable.ProgramDirectory(), root / "Tools/");

    // The same file system object serves all three WorkFiles, so this stays in force for the third
    // one too. There the program directory is chosen only because Pellux.INI exists in it.
    files.readOnly_ = true;
    WorkFiles fallback(files);
    fallback.FindHomeDirectory(root / "user");
    EXPECT_EQ(fallback.HomeDirectory(), root / "user/.config/pellux/");
    EXPECT_FALSE(Exists(root / "user/.config"));  // not made before it is needed
    EXPECT_EQ(fallback.PrepareHomeDirectory(), 0);
    struct stat info {};
    ASSERT_EQ(::stat((root / "user/.config/pellux").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(fallback.PrepareHomeDirectory(), 0);  // again: nothing to do

    WriteFile(root / "Tools/Pellux.INI", "4.00");
    WorkFiles withPreferences(files);
    withPreferences.FindHomeDirectory(root / "user");
    EXPECT_EQ(withPreferences.HomeDirectory(), root / "Tools/");
}

// Files are added from the lowest priority to the highest, so each new one must win over those
// already present: share/pellux, then the program's directory, then the home directory.
TEST(WorkFiles, DataFilesAreFoundBesideTheProgram) {
    TempDirectory root;
    MakeDirectory(root / "bin");
    MakeDirectory(root / "user");
    ProgramAt files(root / "bin/pellux");
    // Without this the program's directory would itself be the home, and the two places could not
    // be told apart.
    files.readOnly_ = true;
    WorkFiles work(files);
    work.FindHomeDirectory(root / "user");
    ASSERT_EQ(work.HomeDirectory(), root / "user/.config/pellux/");

    // Nowhere: the home directory's name (the caller reports it missing).
    EXPECT_EQ(work.DataFileName(".TPC"), root / "user/.config/pellux/Pellux.TPC");
    // An installation under a prefix: bin/pellux with share/pellux/ beside bin.
    MakeDirectory(root / "share");
    MakeDirectory(root / "share/pellux");
    WriteFile(root / "share/pellux/Pellux.TPC", "installed help");
    // The path is built from the program's directory and keeps its "..", so the expected text must
    // hold it as well.
    EXPECT_EQ(work.DataFileName(".TPC"), root / "bin/../share/pellux/Pellux.TPC");
    WriteFile(root / "bin/Pellux.TPC", "help");
    EXPECT_EQ(work.DataFileName(".TPC"), root / "bin/Pellux.TPC");
    // FindHomeDirectory only picks the name, so the directory has to be made before a file can be
    // written into it.
    ASSERT_EQ(work.PrepareHomeDirectory(), 0);
    WriteFile(root / "user/.config/pellux/Pellux.TPC", "own help");
    EXPECT_EQ(work.DataFileName(".TPC"), root / "user/.config/pellux/Pellux.TPC");
}

TEST(CopyTextFile, ByteExactAndKeepsPermissions) {
    TempDirectory dir;
    // Holds what a line-based or text-mode copy could change: mixed line ends, a line of over 300
    // characters, a 0x1A byte, a lone CR, a NUL and no final line end. The NUL is added as a
    // std::string because a plain literal would end there.
    const std::string bytes = std::string("line one\r\nlong ") + std::string(300, 'x') +
                              "\nno end\x1a tail\r" + std::string(1, '\0') + "last";
    WriteFile(dir / "src.pas", bytes);
    WriteFile(dir / "dst.pas", "old");
    ASSERT_EQ(::chmod((dir / "dst.pas").c_str(), 0640), 0);

    std::ostringstream console;
    Messages messages(console);
    AbortChannel abort(messages);
    RealFileSystem files;
    EXPECT_TRUE(CopyTextFile(files, abort, dir / "src.pas", dir / "dst.pas"));
    EXPECT_FALSE(abort.aborted());
    EXPECT_EQ(ReadFile(dir / "dst.pas"), bytes);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "dst.pas").c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions to compare with the 0640 set on
    // the old target.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Every single failing step leaves the target as it was and reports the file and the reason.
TEST(CopyTextFile, AnyFailedStepLeavesTheTarget) {
    TempDirectory dir;
    WriteFile(dir / "src.pas", "new text\n");
    RealFileSystem real;
    // A run without faults counts the file operations of one copy; the loop below then fails each
    // of them in turn. The target exists here as it does in the loop, so both start from the same
    // state.
    FaultyFileSystem probe(real);
    {
        std::ostringstream console;
        Messages messages(console);
        AbortChannel abort(messages);
        WriteFile(dir / "dst.pas", "old text\n");
        ASSERT_TRUE(CopyTextFile(probe, abort, dir / "src.pas", dir / "dst.pas"));
    }
    const int steps = probe.count(FileOp::Any);
    ASSERT_GT(steps, 3);
    int failures = 0;
    for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE("failing step " + std::to_string(n));
        // Restored on each pass, since an earlier pass may have completed its copy.
        WriteFile(dir / "dst.pas", "old text\n");
        std::ostringstream console;
        Messages messages(console);
        messages.setInteractive(false);
        AbortChannel abort(messages);
        // A new object for each pass starts its count at zero, so n means the nth operation of
        // this copy.
        FaultyFileSystem files(real);
        files.failNth(FileOp::Any, n, EIO);
        bool copied = CopyTextFile(files, abort, dir / "src.pas", dir / "dst.pas");
        if (copied) {
            // A failure the copy can live with (a status query, say) must still give the text.
            EXPECT_EQ(ReadFile(dir / "dst.pas"), "new text\n");
            continue;
        }
        ++failures;
        EXPECT_EQ(ReadFile(dir / "dst.pas"), "old text\n");
        EXPECT_EQ(abort.code(), AbortCode::FileErr);
        EXPECT_TRUE(abort.message().find(" -- IOResult = 5 (Input/output error)") !=
                    std::string::npos)
            << abort.message();
        // The message must name the file whose operation failed: the source after "Read", the
        // target after "Write".
        const bool names = abort.message().starts_with("Read " + dir / "src.pas") ||
                           abort.message().starts_with("Write " + dir / "dst.pas");
        EXPECT_TRUE(names) << abort.message();
    }
    // If every failure were tolerated, the checks on the error path would never have run.
    EXPECT_GT(failures, 0);
    // No temporary file is left beside the target.
    std::vector<std::string> names;
    // Only src.pas and dst.pas may remain after all the passes, failed ones included.
    real.listDirectory(dir.path(), names);
    EXPECT_EQ(names.size(), 2u);
}

TEST(CopyTextFile, MissingSource) {
    TempDirectory dir;
    std::ostringstream console;
    Messages messages(console);
    AbortChannel abort(messages);
    RealFileSystem files;
    // The missing source must be noticed without creating the target, which did not exist before.
    EXPECT_FALSE(CopyTextFile(files, abort, dir / "none.pas", dir / "dst.pas"));
    EXPECT_EQ(abort.message(),
              "Read " + dir / "none.pas" + " -- IOResult = 2 (No such file or directory)");
    EXPECT_FALSE(Exists(dir / "dst.pas"));
}

// A directory does not count as a file, even when its name looks like a backup.
TEST(FileExists, FilesOnly) {
    TempDirectory dir;
    RealFileSystem files;
    WriteFile(dir / "a.~as", "x");
    MakeDirectory(dir / "b.~as");
    EXPECT_TRUE(FileExists(files, dir / "a.~as"));
    EXPECT_FALSE(FileExists(files, dir / "b.~as"));
    EXPECT_FALSE(FileExists(files, dir / "c.~as"));
}

}  // namespace
}  // namespace pellux
