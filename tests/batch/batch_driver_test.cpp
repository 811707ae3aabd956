// The batch driver in-process, where a file-system step has to fail on purpose, and the exit
// handler.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "app/program.h"
#include "batch/batch_test_support.h"

namespace pellux {
namespace {

using namespace testing_support;

// A test that expects an untouched source compares its bytes with one of these two texts.
const std::string kFirst = "program a;\nbegin\nend.\n";
const std::string kSecond = "program b;\nbegin\nend.\n";

// The real file system, except that opening one chosen path in one chosen mode fails.
class RefusingFileSystem : public RealFileSystem {
public:
    // The path is compared as a string, so it has to be spelled exactly as the program will pass
    // it.
    RefusingFileSystem(std::string path, OpenMode mode, IoError error)
        : path_(std::move(path)), mode_(mode), error_(error) {}
    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned permissions) override {
        // Both path and mode must match. With `OpenMode::Read` chosen, for example, a write to the
        // same path still reaches the real file system. A refusal returns before `handle` is
        // touched.
        if (path == path_ && mode == mode_) return error_;
        return RealFileSystem::open(path, mode, handle, permissions);
    }

private:
    std::string path_;
    OpenMode mode_;
    IoError error_;
};

class BatchDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDirectory(root_ / "home");
        MakeDirectory(root_ / "d");
        WriteFile(root_ / "d/a.pas", kFirst);
        WriteFile(root_ / "d/b.pas", kSecond);
    }
    // Runs one command line through a fresh `Program` on top of the given file system, so a
    // planned failure hits the program's own file steps. The result is the status that
    // `HandleCommandLine` stores through its last argument.
    int RunBatch(FileSystem& files, const std::vector<std::string>& arguments) {
        Program program(console_, &files, root_ / "home");
        program.SetUpDictionary();
        // No test expects -1, so a handler that returns without setting the status cannot pass for
        // a run that ended with 0 or 1.
        int status = -1;
        EXPECT_TRUE(HandleCommandLine(arguments, program.batchServices(), status));
        EXPECT_FALSE(program.messages.interactive());
        return status;
    }
    std::vector<std::string> LogLines() { return SplitLines(ReadFile(root_ / "home/Pellux.LOG")); }
    // Looks for the bell, a line break and the first row of the frame. The other rows are not
    // compared here.
    bool ShowsErrorFrame() const {
        return console_.str().find("\a\n" + std::string(ErrorFrame()[0]) + "\n") !=
               std::string::npos;
    }

    TempDirectory root_;
    std::ostringstream console_;
};

TEST_F(BatchDriverTest, FailedReplacementLeavesTheSourceAndStopsTheRun) {
    RealFileSystem real;
    FaultyFileSystem files(real);
    // The backup takes its name (a second name made as the backup's), the source's rename fails.
    files.failNth(FileOp::Rename, 1, EIO);
    EXPECT_EQ(RunBatch(files, {root_ / "d/*.pas", "/B"}), 1);
    // Confirms that the planned rename failure was really reached. Status 1 alone could come from
    // some other cause.
    EXPECT_TRUE(files.failed());
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kFirst);
    EXPECT_EQ(ReadFile(root_ / "d/a.~as"), kFirst);
    // The backup is a file of its own, not a second name that an edit of the source would change.
    struct stat source {}, backup {};
    // Fatal on failure, because the inode comparison below means nothing unless both calls filled
    // their structure.
    ASSERT_EQ(::stat((root_ / "d/a.pas").c_str(), &source), 0);
    ASSERT_EQ(::stat((root_ / "d/a.~as").c_str(), &backup), 0);
    EXPECT_NE(source.st_ino, backup.st_ino);
    EXPECT_EQ(ReadFile(root_ / "d/b.pas"), kSecond);
    EXPECT_FALSE(Exists(root_ / "d/b.~as"));  // the run stopped before the next file
    EXPECT_TRUE(ShowsErrorFrame()) << console_.str();

    std::vector<std::string> log = LogLines();
    ASSERT_GE(log.size(), 2u);
    // The abort report is the last line but one, since the closing memory line follows it. The
    // size check above keeps this unsigned subtraction from wrapping on a short log.
    const std::string abortLine = log[log.size() - 2];
    // Start and end are checked separately, which leaves the line number between them open.
    EXPECT_TRUE(abortLine.starts_with(root_ / "d/a.pas:Abort at line ")) << abortLine;
    // `/` binds tighter than `+`, so the path is built first and then joined with the text on both
    // sides.
    EXPECT_TRUE(abortLine.ends_with("File_Err -- Write " + root_ / "d/a.pas" +
                                    " -- IOResult = 5 (Input/output error)"))
        << abortLine;
    EXPECT_TRUE(log.back().starts_with("*** MemAvail ")) << log.back();
}

// The conditional-compilation note explains a failed parse; a clean run's failed copy has none.
TEST_F(BatchDriverTest, FailedCopyAfterConditionalCompilationHasNoNote) {
    // The directives give this source the conditional compilation that the note is about. It still
    // parses, so the run gets as far as the backup.
    WriteFile(root_ / "d/a.pas", "program a;\n{$IFDEF DEBUG}{$ENDIF}\nbegin\nend.\n");
    WriteFile(root_ / "d/a.~as", "an old backup\n");  // replaced (/R) through a rename
    RealFileSystem real;
    FaultyFileSystem files(real);
    files.failNth(FileOp::Rename, 1, EIO);  // the backup's rename
    EXPECT_EQ(RunBatch(files, {root_ / "d/a.pas", "/B", "/S", "/R"}), 1);
    const std::string log = ReadFile(root_ / "home/Pellux.LOG");
    // The report names the backup and not the source, which shows which of the two replacements
    // failed.
    EXPECT_NE(log.find("File_Err -- Write " + root_ / "d/a.~as"), std::string::npos) << log;
    EXPECT_EQ(log.find("conditional compilation"), std::string::npos) << log;
}

// Where no hard link can be made, the backup is a copy, byte for byte.
class NoHardLinks : public RealFileSystem {
public:
    explicit NoHardLinks(IoError error) : error_(error) {}
    IoError link(const std::string&, const std::string&) override { return error_; }

private:
    IoError error_;
};

TEST_F(BatchDriverTest, BackupIsACopyWhereNoHardLinkCanBeMade) {
    const std::string original = "program a;\nbegin writeln( 'a' )\nend.\n";
    // Four different reasons for which link() can fail: another device, not permitted, too many
    // links, not supported. Each has to lead to the same copied backup.
    for (IoError error : {EXDEV, EPERM, EMLINK, ENOSYS}) {
        SCOPED_TRACE(ErrorText(error));
        // The round before left a reformatted source and a backup. Both are reset, because without
        // /R an old backup is kept and the check below would then pass on a stale copy.
        WriteFile(root_ / "d/a.pas", original);
        ::unlink((root_ / "d/a.~as").c_str());
        NoHardLinks files(error);
        EXPECT_EQ(RunBatch(files, {root_ / "d/a.pas", "/B", "/S"}), 0) << console_.str();
        EXPECT_EQ(ReadFile(root_ / "d/a.~as"), original);
        // The text must have changed, which shows that the run went on past the backup to replace
        // the source.
        EXPECT_NE(ReadFile(root_ / "d/a.pas"), original);
        // A name with a leading dot would be a temporary file left over from making the backup or
        // the new source.
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "d")) {
            EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        }
    }
}

TEST_F(BatchDriverTest, UnreadableSourceAborts) {
    // Only reading is refused. The pattern still finds the name, so the failure comes when the
    // source is opened.
    RefusingFileSystem files(root_ / "d/a.pas", OpenMode::Read, EACCES);
    EXPECT_EQ(RunBatch(files, {root_ / "d/*.pas", "/B", "/S"}), 1);
    std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 7u) << ReadFile(root_ / "home/Pellux.LOG");
    EXPECT_EQ(log[2], "SourceFileName: " + root_ / "d/a.pas");
    EXPECT_EQ(log[4], "Cannot open source file.");
    EXPECT_EQ(log[5], root_ / "d/a.pas" + ":Abort at line 0. File_Err -- Cannot open input file");
    EXPECT_TRUE(ShowsErrorFrame());
    // The second file matches the pattern too. Its old text and missing backup show that the run
    // stopped at the first.
    EXPECT_EQ(ReadFile(root_ / "d/b.pas"), kSecond);
    EXPECT_FALSE(Exists(root_ / "d/b.~as"));
}

TEST_F(BatchDriverTest, ScratchFileThatCannotBeCreatedAborts) {
    RefusingFileSystem files(root_ / "home/Pellux.TMP", OpenMode::Write, ENOSPC);
    EXPECT_EQ(RunBatch(files, {root_ / "d/a.pas", "/B", "/S"}), 1);
    // An unchanged source without a backup shows that the scratch file is opened before anything
    // in the source directory is altered.
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kFirst);
    EXPECT_FALSE(Exists(root_ / "d/a.~as"));
    const std::string log = ReadFile(root_ / "home/Pellux.LOG");
    EXPECT_NE(log.find("File_Err -- Open " + root_ / "home/Pellux.TMP"), std::string::npos)
        << log;
    EXPECT_TRUE(ShowsErrorFrame());
}

TEST_F(BatchDriverTest, PatternsInTheirOrderEachFileOnce) {
    RealFileSystem files;
    Program program(console_, &files, root_ / "home");
    BatchDriver driver(program.batchServices());
    // The upper-case extension has to be found by the lower-case pattern `*.pas`.
    WriteFile(root_ / "d/C.PAS", kSecond);
    // The first pattern puts b.pas in front, and `*.pas` then adds a.pas and C.PAS without
    // repeating it. The third pattern matches nothing and adds nothing. By byte value "C" would
    // sort before "a", so this order ignores case.
    EXPECT_EQ(driver.MatchingFiles({root_ / "d/b.pas", root_ / "d/*.pas", root_ / "d/none*"}),
              (std::vector<std::string>{root_ / "d/b.pas", root_ / "d/a.pas",
                                        root_ / "d/C.PAS"}));
}

// Names of one file are taken once; hard links are separate names and each is taken; a name
// that leads to a work file of the home directory is the program's own file, one that only
// shares its contents through a hard link is not.
TEST_F(BatchDriverTest, OneFileOnceHardLinksEachWorkFilesNever) {
    WriteFile(root_ / "home/Pellux.CAP", "Count\n");
    ASSERT_EQ(::link((root_ / "d/a.pas").c_str(), (root_ / "d/hard.pas").c_str()), 0);
    ASSERT_EQ(::symlink("a.pas", (root_ / "d/soft.pas").c_str()), 0);
    // A relative target is resolved from the directory of the link, so `../home` leads from `d`
    // into the home directory.
    ASSERT_EQ(::symlink("../home/Pellux.CAP", (root_ / "d/words.pas").c_str()), 0);
    ASSERT_EQ(::link((root_ / "home/Pellux.CAP").c_str(), (root_ / "d/copy.pas").c_str()), 0);
    RealFileSystem files;
    Program program(console_, &files, root_ / "home");
    BatchDriver driver(program.batchServices());
    struct Case {
        std::vector<std::string> filePatterns;
        std::vector<std::string> taken;
    };
    // Of four spellings of one file the first is kept. In the third case soft.pas drops out
    // because a.pas already stands for its file, and words.pas because it leads to a work file.
    // The last case takes nothing, although its patterns match existing names.
    const std::vector<Case> cases = {
        {{root_ / "d/a.pas", root_ / "d/./a.pas", root_ / "d//a.pas", root_ / "d/soft.pas"},
         {root_ / "d/a.pas"}},
        {{root_ / "d/a.pas", root_ / "d/hard.pas"}, {root_ / "d/a.pas", root_ / "d/hard.pas"}},
        {{root_ / "d/*.pas"},
         {root_ / "d/a.pas", root_ / "d/b.pas", root_ / "d/copy.pas", root_ / "d/hard.pas"}},
        {{root_ / "home/*", root_ / "d/words.pas"}, {}},
    };
    for (const Case& c : cases) {
        // Joins the patterns into one text, so that a failure tells which case it belongs to.
        std::string shown;
        for (const std::string& s : c.filePatterns) shown += " " + s;
        EXPECT_EQ(driver.MatchingFiles(c.filePatterns), c.taken) << shown;
    }
}

TEST(ExitHandler, ReportsAFailureOnTheConsoleAndInTheBatchLog) {
    TempDirectory home;
    std::ostringstream console;
    Program program(console, nullptr, home.path());
    program.messages.setInteractive(false);
    ASSERT_EQ(program.batchLog.open(home / "Pellux.LOG"), 0);
    program.batchLog.writeLine("SourceFileName: x.pas");

    // A stream of its own holds nothing but the handler's output, so it can be compared as a
    // whole.
    std::ostringstream exitConsole;
    EXPECT_EQ(RunExitHandler(&program, exitConsole, kExitOutOfMemory), kExitOutOfMemory);
    EXPECT_EQ(exitConsole.str(), "\aExitCode 203\n");
    // The handler closes the log itself, so the complete text can be read while `program` still
    // exists.
    EXPECT_FALSE(program.batchLog.isOpen());
    EXPECT_EQ(ReadFile(home / "Pellux.LOG"), "SourceFileName: x.pas\nExitCode 203\n");
}

TEST(ExitHandler, SilentForZeroAndNoLogWhenInteractive) {
    TempDirectory home;
    std::ostringstream console;
    Program program(console, nullptr, home.path());
    // Status 0 prints nothing, so the same stream serves the next call and still holds only that
    // call's line.
    EXPECT_EQ(RunExitHandler(&program, console, 0), 0);
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(RunExitHandler(&program, console, kExitRuntimeFailure), kExitRuntimeFailure);
    EXPECT_EQ(console.str(), "\aExitCode 217\n");
    EXPECT_FALSE(Exists(home / "Pellux.LOG"));
    std::ostringstream early;
    // With no `Program` at all the failure is still reported on the stream, and there is no log to
    // write to.
    EXPECT_EQ(RunExitHandler(nullptr, early, kExitOutOfMemory), kExitOutOfMemory);
    EXPECT_EQ(early.str(), "\aExitCode 203\n");
}

}  // namespace
}  // namespace pellux
