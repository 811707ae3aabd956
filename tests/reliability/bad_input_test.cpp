// Bad input from the command line and from the files, given to the real program in batch mode:
// each case gives a clear message, the exit status 1 where something could not be done, and
// changes nothing it should not. Permission cases run the program as an unprivileged user when
// the tests run as root, and are skipped where permissions are not enforced even so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "app/program.h"
#include "options/settings.h"
#include "reliability/reliability_support.h"

namespace pellux {
namespace {

using namespace reliability;

const std::string kProgram = "program p;\nbegin\n  writeln('p')\nend.\n";

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDirectory(root_ / "home");
        MakeDirectory(root_ / "d");
        exe_ = InstallPellux(root_ / "home");
    }
    RunResult Pellux(const std::vector<std::string>& arguments, int uid = -1) {
        RunOptions options{root_.path()};
        options.uid = uid;
        return RunBinary(exe_, arguments, options);
    }
    std::string Log() { return ReadFile(root_ / "home/Pellux.LOG"); }
    // Console and log, for failure messages.
    std::string Shown(const RunResult& r) {
        return "--- console ---\n" + r.out + r.err + "--- log ---\n" + Log();
    }
    // True when a file of mode 0 can still be read by `uid` (root without a user to switch to).
    bool PermissionsIgnored(int uid) {
        const std::string probe = root_ / "probe";
        WriteFile(probe, "x");
        ::chmod(probe.c_str(), 0);
        RunOptions options{root_.path()};
        options.uid = uid;
        const RunResult r = RunBinary("/bin/cat", {probe}, options);
        ::unlink(probe.c_str());
        return r.status == 0;
    }

    TempTree root_;
    std::string exe_;
};

TEST_F(BadInput, MissingFileIsNamedAndFails) {
    const RunResult r = Pellux({"d/missing.pas", "/B"});
    EXPECT_EQ(r.status, 1) << Shown(r);
    EXPECT_NE((r.out + Log()).find("d/missing.pas"), std::string::npos)
        << "no message names the missing file\n"
        << Shown(r);
    EXPECT_TRUE(Snapshot(root_ / "d").empty());
}

TEST_F(BadInput, DirectoryGivenAsAFileIsNamedAndLeftAlone) {
    MakeDirectory(root_ / "d/sub.pas");
    WriteFile(root_ / "d/sub.pas/inner.pas", kProgram);
    const RunResult r = Pellux({"d/sub.pas", "/B"});
    EXPECT_EQ(r.status, 1) << Shown(r);
    EXPECT_NE((r.out + Log()).find("d/sub.pas"), std::string::npos)
        << "no message names the directory\n"
        << Shown(r);
    EXPECT_EQ(ReadFile(root_ / "d/sub.pas/inner.pas"), kProgram);
    EXPECT_FALSE(Exists(root_ / "d/sub.~as"));
}

TEST_F(BadInput, PatternInAnUnreadableDirectoryIsReported) {
    const int uid = UnprivilegedUid();
    MakeDirectory(root_ / "d/locked");
    WriteFile(root_ / "d/locked/a.pas", kProgram);
    GiveTreeTo(root_ / "home", uid);
    ::chmod((root_ / "d/locked").c_str(), 0311);  // may enter and write, may not list
    if (PermissionsIgnored(uid)) GTEST_SKIP() << "permissions are not enforced here";
    const RunResult r = Pellux({"d/locked/*.pas", "/B"}, uid);
    ::chmod((root_ / "d/locked").c_str(), 0755);
    EXPECT_EQ(r.status, 1) << Shown(r);
    EXPECT_NE((r.out + Log()).find("d/locked"), std::string::npos)
        << "no message says the directory cannot be read\n"
        << Shown(r);
    EXPECT_EQ(ReadFile(root_ / "d/locked/a.pas"), kProgram);
}

TEST_F(BadInput, ReadOnlySourceIsRefusedAndKept) {
    const int uid = UnprivilegedUid();
    WriteFile(root_ / "d/ro.pas", kProgram);
    GiveTreeTo(root_ / "home", uid);
    GiveTreeTo(root_ / "d", uid);
    ::chmod((root_ / "d/ro.pas").c_str(), 0444);
    if (PermissionsIgnored(uid)) GTEST_SKIP() << "permissions are not enforced here";
    const RunResult r = Pellux({"d/ro.pas", "/B"}, uid);
    EXPECT_EQ(r.status, 1) << Shown(r);
    EXPECT_NE(r.out.find("d/ro.pas -- not writable, file not changed"), std::string::npos)
        << Shown(r);
    EXPECT_EQ(ReadFile(root_ / "d/ro.pas"), kProgram);
    struct stat info {};
    ASSERT_EQ(::stat((root_ / "d/ro.pas").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
    EXPECT_FALSE(Exists(root_ / "d/ro.~as"));
}

// An old backup the user cannot read is still an old backup: without /R it stays.
TEST_F(BadInput, UnreadableOldBackupIsNotReplacedWithoutR) {
    const int uid = UnprivilegedUid();
    WriteFile(root_ / "d/a.pas", kProgram);
    WriteFile(root_ / "d/a.~as", "the user's old backup\n");
    GiveTreeTo(root_ / "home", uid);
    GiveTreeTo(root_ / "d", uid);
    ::chmod((root_ / "d/a.~as").c_str(), 0);
    if (PermissionsIgnored(uid)) GTEST_SKIP() << "permissions are not enforced here";
    const RunResult r = Pellux({"d/a.pas", "/B"}, uid);
    EXPECT_EQ(ReadFile(root_ / "d/a.~as"), "the user's old backup\n") << Shown(r);
}

TEST_F(BadInput, SymbolicLinkSourceReformatsItsTargetAndStaysALink) {
    MakeDirectory(root_ / "real");
    WriteFile(root_ / "real/x.pas", kProgram);
    ASSERT_EQ(::symlink("../real/x.pas", (root_ / "d/link.pas").c_str()), 0);
    const RunResult r = Pellux({"d/link.pas", "/B", "/S"});
    EXPECT_EQ(r.status, 0) << Shown(r);
    EXPECT_TRUE(IsSymlink(root_ / "d/link.pas"));
    EXPECT_NE(ReadFile(root_ / "real/x.pas"), kProgram) << "the target was not reformatted";
    EXPECT_EQ(ReadFile(root_ / "d/link.~as"), kProgram);
    EXPECT_FALSE(IsSymlink(root_ / "d/link.~as"));
    EXPECT_FALSE(Exists(root_ / "d/x.pas"));
}

// A FIFO would block the read for ever and a device never ends: neither is a file to reformat.
// The run must not hang, and it says what is wrong with the name (it exists, so "no such file"
// would send the user looking in the wrong place).
TEST_F(BadInput, FifoAndDeviceAreRefusedWithoutHanging) {
    ASSERT_EQ(::mkfifo((root_ / "d/fifo.pas").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (root_ / "d/zero.pas").c_str()), 0);
    for (const std::string name : {"d/fifo.pas", "d/zero.pas"}) {
        SCOPED_TRACE(name);
        RunOptions options{root_.path()};
        options.timeoutMs = 20000;
        const RunResult r = RunBinary(exe_, {name, "/B"}, options);
        ASSERT_FALSE(r.killed) << "the run hung";
        EXPECT_EQ(r.status, 1) << Shown(r);
        EXPECT_NE(r.out.find(name + " -- "), std::string::npos) << Shown(r);
        EXPECT_EQ(r.out.find(name + " -- no such file"), std::string::npos)
            << "an existing name is reported missing\n"
            << Shown(r);
    }
}

// One file named twice in different spellings is still one file: reformatting it a second
// time with /R would copy the once-reformatted text over the backup, and the original would be
// gone from the source and the backup alike.
TEST_F(BadInput, SameFileNamedTwiceKeepsItsOriginalInTheBackup) {
    WriteFile(root_ / "d/a.pas", kProgram);
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{"d/a.pas", "./d/a.pas"},
          std::vector<std::string>{"d/*.pas", root_ / "d/a.pas"},
          std::vector<std::string>{"d/a.pas", "d//a.pas"}}) {
        SCOPED_TRACE(names[0] + " and " + names[1]);
        WriteFile(root_ / "d/a.pas", kProgram);
        ::unlink((root_ / "d/a.~as").c_str());
        const RunResult r = Pellux({names[0], names[1], "/B", "/S", "/R"});
        EXPECT_EQ(ReadFile(root_ / "d/a.~as"), kProgram)
            << "the backup does not hold the original\n"
            << Shown(r);
    }
}

// "*" in the program's own directory matches its work files too: the dictionary, the log that
// is open for the run, the lock and the scratch file of the last run. They are the program's,
// not sources: a batch run must leave them alone (reformatting Pellux.CAP as Pascal joins its
// words into one line; replacing the open Pellux.LOG loses the whole report).
TEST_F(BadInput, WildcardInTheHomeDirectoryLeavesTheProgramsOwnFilesAlone) {
    const std::string dictionary = "Count\r\nMaxLineCount\r\nWriteLn\r\n";
    WriteFile(root_ / "home/Pellux.CAP", dictionary);
    WriteFile(root_ / "home/Pellux.TMP", kProgram);  // left by an earlier run
    WriteFile(root_ / "home/a.pas", kProgram);
    RunOptions options{root_ / "home"};
    const RunResult r = RunBinary(exe_, {"*", "/B", "/S"}, options);
    EXPECT_EQ(ReadFile(root_ / "home/Pellux.CAP"), dictionary) << Shown(r);
    EXPECT_NE(Log().find("SourceFileName: a.pas"), std::string::npos) << Shown(r);
    EXPECT_NE(ReadFile(root_ / "home/a.pas"), kProgram) << "the source was not reformatted";
    for (const char* backup : {"Pellux.~AP", "Pellux.~OG", "Pellux.~CK", "Pellux.~MP"}) {
        EXPECT_FALSE(Exists(root_ / ("home/" + std::string(backup))))
            << backup << ": a work file was taken as a source\n"
            << Shown(r);
    }
}

// Files that hold no program: whatever the run does, the text survives byte for byte in the
// source or in its backup, and what cannot be reformatted is reported and left alone.
TEST_F(BadInput, FilesThatHoldNoProgram) {
    struct Case {
        std::string name;
        std::string bytes;
        bool mayChange;        // reformatting it is fine (nothing in it is lost)
        std::string message;   // shown on the console or in the log when it is refused
    };
    const std::vector<Case> cases = {
        {"empty.pas", "", true, ""},
        {"ctrlz.pas", "\x1a", true, ""},
        {"elf.pas", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16),
         false, "NUL character, file not changed"},
        {"noise.pas", "\xff\xfe\x01\x02 ;; } \x80\x81\n\x90\x91\x92 begin end.\n", false,
         "Abort at line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        MakeDirectory(tree / "home");
        MakeDirectory(tree / "d");
        const std::string exe = InstallPellux(tree / "home");
        WriteFile(tree / ("d/" + c.name), c.bytes);
        const RunResult r = RunBinary(exe, {"d/" + c.name, "/B"}, RunOptions{tree.path()});
        const std::string log = ReadFile(tree / "home/Pellux.LOG");
        const std::string after = ReadFile(tree / ("d/" + c.name));
        const std::string backupName = tree / ("d/" + c.name.substr(0, c.name.size() - 4) + ".~as");
        if (c.mayChange) {
            EXPECT_EQ(r.status, 0) << r.out << log;
            if (after != c.bytes) {
                EXPECT_EQ(ReadFile(backupName), c.bytes) << "backup not exact";
            }
        } else {
            EXPECT_EQ(r.status, 1) << r.out << log;
            EXPECT_EQ(after, c.bytes) << "a file that cannot be reformatted was changed";
            EXPECT_FALSE(Exists(backupName));
            EXPECT_NE((r.out + log).find(c.message), std::string::npos) << r.out << log;
        }
    }
}

// The real file system, except that one chosen step on one chosen path fails.
class OneFailingPath : public RealFileSystem {
public:
    OneFailingPath(std::string path, OpenMode mode, IoError error)
        : path_(std::move(path)), mode_(mode), error_(error) {}
    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned permissions) override {
        if (path == path_ && mode == mode_) return error_;
        return RealFileSystem::open(path, mode, handle, permissions);
    }

private:
    std::string path_;
    OpenMode mode_;
    IoError error_;
};

int RunInProcess(FileSystem& files, const std::string& home,
                 const std::vector<std::string>& arguments, std::ostringstream& console) {
    Program program(console, &files, home);
    program.SetUpDictionary();
    int status = -1;
    EXPECT_TRUE(HandleCommandLine(arguments, program.batchServices(), status));
    return status;
}

// An existing backup that cannot be opened for reading (EACCES, EIO) is still there: without
// /R it must not be replaced.
TEST_F(BadInput, OldBackupThatCannotBeOpenedStaysWithoutR) {
    WriteFile(root_ / "d/a.pas", kProgram);
    WriteFile(root_ / "d/a.~as", "old\n");
    for (IoError error : {EACCES, EIO}) {
        OneFailingPath files(root_ / "d/a.~as", OpenMode::Read, error);
        std::ostringstream console;
        RunInProcess(files, root_ / "home", {root_ / "d/a.pas", "/B", "/S"}, console);
        EXPECT_EQ(ReadFile(root_ / "d/a.~as"), "old\n") << "error " << error << "\n"
                                                        << console.str();
        WriteFile(root_ / "d/a.pas", kProgram);
        WriteFile(root_ / "d/a.~as", "old\n");
    }
}

// A preference file that exists but cannot be read must not turn into the defaults silently:
// the run would reformat every file in a style the user did not choose and call it success.
TEST_F(BadInput, UnreadablePreferenceFileIsNoSilentDefault) {
    Settings settings = DefaultSettings();
    settings.indentSpaces = static_cast<std::int16_t>(settings.indentSpaces == 5 ? 3 : 5);
    WriteFile(root_ / "home/Pellux.INI", SerializeSettings(settings));
    WriteFile(root_ / "d/a.pas", kProgram);

    // What the user's settings make of the file.
    RealFileSystem real;
    std::ostringstream cleanConsole;
    ASSERT_EQ(RunInProcess(real, root_ / "home", {root_ / "d/a.pas", "/B", "/S", "/R"},
                           cleanConsole),
              0);
    const std::string expected = ReadFile(root_ / "d/a.pas");
    WriteFile(root_ / "d/a.pas", kProgram);

    OneFailingPath files(root_ / "home/Pellux.INI", OpenMode::Read, EIO);
    std::ostringstream console;
    const int status =
        RunInProcess(files, root_ / "home", {root_ / "d/a.pas", "/B", "/S", "/R"}, console);
    const std::string after = ReadFile(root_ / "d/a.pas");
    EXPECT_TRUE(after == kProgram || after == expected)
        << "reformatted with settings other than the user's:\n"
        << after;
    if (after == kProgram) {
        EXPECT_EQ(status, 1);
        EXPECT_NE((console.str() + Log()).find("Pellux.INI"), std::string::npos) << console.str();
    }
}

}  // namespace
}  // namespace pellux
