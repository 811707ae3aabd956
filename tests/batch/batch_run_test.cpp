// The real pellux binary on real files: console and log lines, backups, replacement, refusals.
// Each test copies the binary into a temporary directory, which thereby is its home directory.
//
// The reformatted text itself is the engine's business: where a test looks at it, it compares
// with what the engine makes of the same file in-process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "app/program.h"
#include "batch/batch_test_support.h"
#include "document/document.h"

namespace pellux {
namespace {

using namespace testing_support;

// The tests rely on details of these texts: `kPlain` counts as 4 lines and `kWithBackup` as 3 on
// the console, the engine changes `kPlain`, and the comment at the head of `kProtected` marks it
// as protected under the default settings.
const std::string kPlain = "program a;\nbegin\n  writeln('a')\nend.\n";
const std::string kProtected = "{+e}\nprogram b;\nbegin end.\n";
const std::string kWithBackup = "program c;\nbegin\nend.\n";
const std::string kOldBackup = "old backup of c\n";

// Memory figures vary: "MemAvail 123 MaxAvail 456" becomes "MemAvail # MaxAvail #". The row of
// progress dots after a "... lines" line (one dot per hundred lines, or none before the engine
// reports progress) becomes "<dots>".
std::vector<std::string> Normalized(const std::string& text) {
    static const std::regex memory("MemAvail [0-9]+ MaxAvail [0-9]+");
    // Matches an empty line as well, which covers a short file that earned no dot.
    static const std::regex dots("^\\.*$");
    std::vector<std::string> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i] = std::regex_replace(lines[i], memory, "MemAvail # MaxAvail #");
        // Only the row directly below a "... lines" line is replaced, so other blank lines stay
        // visible to the comparison. For example, "d/a.pas 4 lines" followed by "" becomes
        // "d/a.pas 4 lines" followed by "<dots>".
        if (i > 0 && lines[i - 1].ends_with(" lines") && std::regex_match(lines[i], dots)) {
            lines[i] = "<dots>";
        }
    }
    return lines;
}

// Puts the lines back into one text, since gtest shows a failed comparison of multi-line strings
// as a line-by-line difference.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What the engine makes of `source` in-process, with the default settings.
std::string FormattedInProcess(const std::string& source, const std::string& name) {
    // A directory of its own keeps preferences and files of the calling test out of the result.
    TempDirectory home;
    WriteFile(home / name, source);
    std::ostringstream console;
    Program program(console, nullptr, home.path());
    program.SetUpDictionary();
    program.messages.setInteractive(false);
    SourceDocument document(program.messages, 200, 100);
    // The function returns a value, so a fatal ASSERT, which returns without one, cannot be used
    // here.
    EXPECT_EQ(document.LoadDocument(program.files, home / name), 0);
    // The run is started, carried through and finished before the output file is read. The abort
    // check comes first, so a broken run is reported as such and not merely as differing text.
    program.engine.StartRun(document, home / "out", RunMode::Reformat);
    program.engine.RunAll();
    program.engine.FinishRun();
    EXPECT_FALSE(program.abort.aborted()) << program.abort.lastReport();
    return ReadFile(home / "out");
}

class BatchRun : public ::testing::Test {
protected:
    // The binary and its work files go into `bin`, the sources into `d`. The patterns used on `d`
    // therefore do not meet the log, the scratch file or the lock.
    void SetUp() override {
        MakeDirectory(root_ / "bin");
        MakeDirectory(root_ / "d");
        pellux_ = InstallPellux(root_ / "bin");
        logName_ = root_ / "bin/Pellux.LOG";
    }
    // The program never writes to standard error; a sanitizer report would land there.
    RunResult RunPellux(const std::vector<std::string>& arguments, int uid = -1) {
        RunResult result = RunExecutable(pellux_, arguments, root_.path(), uid);
        EXPECT_EQ(result.err, "");
        return result;
    }
    // The three sources stand for the three outcomes of a normal run: a new backup, a protected
    // file, and a backup that already exists. The rest are names that `*.pas` must pass over.
    void WriteThreeFiles() {
        WriteFile(root_ / "d/a.pas", kPlain);
        WriteFile(root_ / "d/b.pas", kProtected);
        WriteFile(root_ / "d/c.pas", kWithBackup);
        WriteFile(root_ / "d/c.~as", kOldBackup);
        WriteFile(root_ / "d/notes.txt", "not a pascal file\n");
        WriteFile(root_ / "d/.hidden.pas", kPlain);  // dot files never match
        MakeDirectory(root_ / "d/dir.pas");          // nor do directories
    }
    std::string Log() { return ReadFile(logName_); }

    TempDirectory root_;
    std::string pellux_;
    std::string logName_;
};

TEST_F(BatchRun, UsageTextLineForLine) {
    RunResult result = RunPellux({"/?"});
    EXPECT_EQ(result.status, 0) << result.err;
    // Built from the program's own table, so a change of wording there needs no change here.
    std::string expected;
    for (std::string_view row : UsageText()) expected += std::string(row) + "\n";
    EXPECT_EQ(result.out, expected);
    // Asking for the usage text does not start a batch run, so no log appears.
    EXPECT_FALSE(Exists(logName_));
}

TEST_F(BatchRun, ConsoleAndLogLinesInOrder) {
    WriteThreeFiles();
    RunResult result = RunPellux({"d/*.pas", "/B"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // Each file begins with its memory line. The protected file has no line count and no dots,
    // because it is not reformatted. The space at the end of "not replaced " is part of the
    // message.
    EXPECT_EQ(Joined(Normalized(result.out)),
              "MemAvail # MaxAvail #\n"
              "d/a.pas 4 lines\n"
              "<dots>\n"
              "d/a.pas saved as d/a.~as\n"
              "MemAvail # MaxAvail #\n"
              "d/b.pas is protected, no changes.\n"
              "MemAvail # MaxAvail #\n"
              "d/c.pas 3 lines\n"
              "<dots>\n"
              "d/c.~as -- existing backup not replaced \n"
              "Pellux -- done\n"
              "LogFile -- " + logName_ + "\n");
    // The log opens and closes with a "***" memory line, and each file's block starts with a blank
    // line. The line count and the dots are progress, so they appear on the console only.
    EXPECT_EQ(Joined(Normalized(Log())),
              "*** MemAvail # MaxAvail #\n"
              "\n"
              "SourceFileName: d/a.pas\n"
              "MemAvail # MaxAvail #\n"
              "d/a.pas saved as d/a.~as\n"
              "\n"
              "SourceFileName: d/b.pas\n"
              "MemAvail # MaxAvail #\n"
              "d/b.pas is protected, no changes.\n"
              "\n"
              "SourceFileName: d/c.pas\n"
              "MemAvail # MaxAvail #\n"
              "d/c.~as -- existing backup not replaced \n"
              "*** MemAvail # MaxAvail #\n");

    EXPECT_EQ(ReadFile(root_ / "d/a.~as"), kPlain);  // byte-exact backup
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), FormattedInProcess(kPlain, "a.pas"));
    EXPECT_EQ(ReadFile(root_ / "d/b.pas"), kProtected);
    EXPECT_FALSE(Exists(root_ / "d/b.~as"));
    EXPECT_EQ(ReadFile(root_ / "d/c.~as"), kOldBackup);  // kept without /R
    // The source is reformatted although its old backup was kept, so afterwards no copy of this
    // text remains in the directory.
    EXPECT_EQ(ReadFile(root_ / "d/c.pas"), FormattedInProcess(kWithBackup, "c.pas"));
    EXPECT_TRUE(Exists(root_ / "bin/Pellux.TMP"));  // the scratch file stays
}

TEST_F(BatchRun, SilentRunKeepsOnlyTheMemoryLinesOnScreen) {
    WriteThreeFiles();
    // Covers two forms of input as well: an upper-case pattern that finds lower-case names, and
    // two switches written together in one argument.
    RunResult result = RunPellux({"d/*.PAS", "/B/S"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // One memory line for each of the three files, then the two closing lines. Saved, protected
    // and kept-backup messages go to the log alone.
    EXPECT_EQ(Joined(Normalized(result.out)),
              "MemAvail # MaxAvail #\n"
              "MemAvail # MaxAvail #\n"
              "MemAvail # MaxAvail #\n"
              "Pellux -- done\n"
              "LogFile -- " + logName_ + "\n");
    // The log is the same as with progress shown.
    EXPECT_EQ(Joined(Normalized(Log())),
              "*** MemAvail # MaxAvail #\n"
              "\n"
              "SourceFileName: d/a.pas\n"
              "MemAvail # MaxAvail #\n"
              "d/a.pas saved as d/a.~as\n"
              "\n"
              "SourceFileName: d/b.pas\n"
              "MemAvail # MaxAvail #\n"
              "d/b.pas is protected, no changes.\n"
              "\n"
              "SourceFileName: d/c.pas\n"
              "MemAvail # MaxAvail #\n"
              "d/c.~as -- existing backup not replaced \n"
              "*** MemAvail # MaxAvail #\n");
}

TEST_F(BatchRun, ReplaceSwitchOverwritesAnExistingBackup) {
    WriteThreeFiles();
    // Switches are accepted with a dash and in lower case too.
    RunResult result = RunPellux({"d/c.pas", "-b", "-r"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(Joined(Normalized(result.out)),
              "MemAvail # MaxAvail #\n"
              "d/c.pas 3 lines\n"
              "<dots>\n"
              "d/c.pas saved as d/c.~as\n"
              "Pellux -- done\n"
              "LogFile -- " + logName_ + "\n");
    // The backup now holds the text the source had before this run, not the older text it held at
    // the start.
    EXPECT_EQ(ReadFile(root_ / "d/c.~as"), kWithBackup);
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kPlain);  // not named: untouched
}

TEST_F(BatchRun, NoMatchingFile) {
    WriteThreeFiles();
    RunResult result = RunPellux({"d/*.inc", "/B"});
    // A pattern without a match is not an error. The run ends with status 0, and its log has only
    // the opening and closing lines.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Pellux -- done\nLogFile -- " + logName_ + "\n");
    EXPECT_EQ(Joined(Normalized(Log())),
              "*** MemAvail # MaxAvail #\n*** MemAvail # MaxAvail #\n");
}

TEST_F(BatchRun, AbsolutePatternAndShellExpandedNamesInOrder) {
    WriteThreeFiles();
    // An absolute pattern gives absolute names, and the log shows them in that form.
    RunResult pattern = RunPellux({root_ / "d/a*.pas", "/B", "/S"});
    EXPECT_EQ(pattern.status, 0) << pattern.out << pattern.err;
    EXPECT_NE(Log().find("SourceFileName: " + root_ / "d/a.pas\n"), std::string::npos) << Log();

    // As the shell hands them over: each name once, in the order given.
    RunResult names = RunPellux({"d/c.pas", "d/a.pas", "/bs"});
    EXPECT_EQ(names.status, 0) << names.out << names.err;
    std::string log = Log();
    // The relative name must follow the label directly, so an absolute path that merely ends in
    // the same name is not found.
    std::size_t c = log.find("SourceFileName: d/c.pas");
    std::size_t a = log.find("SourceFileName: d/a.pas");
    // Both searches must succeed before the positions are compared. `npos` is the largest value,
    // so a missing a.pas would otherwise pass the order check.
    ASSERT_NE(c, std::string::npos) << log;
    ASSERT_NE(a, std::string::npos) << log;
    // The order given is the reverse of the alphabetical one, so sorting across the arguments
    // would be noticed.
    EXPECT_LT(c, a);
}

// The preference file in the program's directory is the one the run uses: here a backup
// character "$" and another protection comment.
TEST_F(BatchRun, PreferencesFromTheHomeDirectory) {
    {
        // This `Program` only writes the preference file. The block ends its life before the real
        // binary starts.
        std::ostringstream console;
        Program program(console, nullptr, root_ / "bin");
        // The changes are made to the working settings and reach the file only through
        // `CommitSettings`.
        program.settings.working().backupExtensionChar = '$';
        program.settings.working().excludeStartComment = "{keep}";
        ASSERT_EQ(program.settings.CommitSettings(root_ / "bin/Pellux.INI"), CommitResult::Written)
            << console.str();
    }
    WriteFile(root_ / "d/a.pas", kPlain);
    // Written in capitals while the setting is in lower case, so the comparison has to ignore
    // case.
    WriteFile(root_ / "d/b.pas", "{KEEP}\nprogram b;\nbegin end.\n");
    RunResult result = RunPellux({"d/*.pas", "/B"});
    EXPECT_EQ(result.status, 0) << result.out;
    // The backup character takes the place of the first letter of the extension: ".pas" becomes
    // ".$as", where the default gives ".~as".
    EXPECT_EQ(ReadFile(root_ / "d/a.$as"), kPlain);
    EXPECT_FALSE(Exists(root_ / "d/a.~as"));
    EXPECT_NE(result.out.find("d/b.pas is protected, no changes.\n"), std::string::npos)
        << result.out;
}

TEST_F(BatchRun, LineEndStyleKept) {
    // The same small program with each kind of line end. Both go through one run, so the style has
    // to be found for each file separately.
    const std::string lf = "program lf;\nbegin\n  x := 1\nend.\n";
    const std::string crlf = "program crlf;\r\nbegin\r\n  x := 1\r\nend.\r\n";
    WriteFile(root_ / "d/lf.pas", lf);
    WriteFile(root_ / "d/crlf.pas", crlf);
    RunResult result = RunPellux({"d/*.pas", "/B", "/S"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;

    const std::string lfOut = ReadFile(root_ / "d/lf.pas");
    const std::string crlfOut = ReadFile(root_ / "d/crlf.pas");
    EXPECT_EQ(lfOut, FormattedInProcess(lf, "lf.pas"));
    EXPECT_EQ(crlfOut, FormattedInProcess(crlf, "crlf.pas"));
    EXPECT_EQ(lfOut.find('\r'), std::string::npos) << lfOut;
    std::size_t newlines = 0;
    for (std::size_t i = 0; i < crlfOut.size(); ++i) {
        // Each line feed must have a carriage return right before it. The test for `i > 0` comes
        // first, so a line feed at the very start counts as bare and nothing before the text is
        // read.
        if (crlfOut[i] != '\n') continue;
        ++newlines;
        EXPECT_TRUE(i > 0 && crlfOut[i - 1] == '\r') << "bare LF at byte " << i;
    }
    // Without a single line feed the loop above would have checked nothing.
    EXPECT_GT(newlines, 0u);
    EXPECT_EQ(ReadFile(root_ / "d/lf.~as"), lf);
    EXPECT_EQ(ReadFile(root_ / "d/crlf.~as"), crlf);
}

// Files that cannot be reformatted without losing text are left byte-identical and reported;
// the run goes on with the next file and ends with status 1.
TEST_F(BatchRun, RefusedFilesAreLeftAsTheyAre) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string report;
    };
    // 1 + 298 + 1 = 300 characters, beyond the limit of 255. It is one comment, so length is the
    // only thing wrong with the line.
    const std::string longLine = "{" + std::string(298, 'x') + "}";
    const std::vector<Case> cases = {
        {"long.pas", "program p;\n" + longLine + "\nbegin end.\n",
         "d/long.pas:2 -- line longer than 255 characters, file not changed"},
        {"nul.pas", "program p;\nbegin\n{@}\nend.\n",
         "d/nul.pas:3 -- NUL character, file not changed"},
        {"ctrlz.pas", "program p;\nbegin end.\n\x1a\nmore text\n",
         "d/ctrlz.pas:3 -- text after a Ctrl-Z, file not changed"},
        {"old.~as", "program old;\nbegin end.\n",
         "d/old.~as -- its backup name is its own name, file not changed"},
        {"noext", "program n;\nbegin end.\n",
         "d/noext -- its backup name is its own name, file not changed"},
        {"big.pas", "program big;\nbegin\n" + std::string(32765, '\n') + "end.\n",
         "d/big.pas -- more than 32767 lines, file not changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory root;
        MakeDirectory(root / "d");
        std::string pellux = InstallPellux(root.path());
        std::string bytes = c.bytes;
        // A NUL inside the literal would end it when it is turned into a string, so "@" holds the
        // place until here.
        if (c.name == "nul.pas") bytes[bytes.find('@')] = '\0';
        WriteFile(root / ("d/" + c.name), bytes);
        WriteFile(root / "d/z.pas", kPlain);  // after it: still processed

        RunResult result = RunExecutable(pellux, {"d/*", "/B"}, root.path());
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_EQ(ReadFile(root / ("d/" + c.name)), bytes);
        EXPECT_NE(result.out.find(c.report + "\n"), std::string::npos) << result.out;
        EXPECT_NE(ReadFile(root / "Pellux.LOG").find(c.report + "\n"), std::string::npos);
        // z.pas sorts after all the refused names, so its backup shows that the run went on after
        // the refusal.
        EXPECT_EQ(ReadFile(root / "d/z.~as"), kPlain);
        // A refusal is not an abort, so the error frame must not appear.
        EXPECT_EQ(result.out.find("Error in processing"), std::string::npos) << result.out;
    }
}

// A symbolic link stays a link; the file it points to gets the new text, its backup the old.
TEST_F(BatchRun, SymbolicLinkSourceKeepsTheLink) {
    // The target lies outside `d`, so the pattern reaches it only through the link.
    MakeDirectory(root_ / "real");
    WriteFile(root_ / "real/x.pas", kPlain);
    ASSERT_EQ(::symlink("../real/x.pas", (root_ / "d/link.pas").c_str()), 0);
    RunResult result = RunPellux({"d/*.pas", "/B", "/S"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    struct stat info {};
    // lstat() describes the link itself. stat() would follow it and report a regular file.
    ASSERT_EQ(::lstat((root_ / "d/link.pas").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(root_ / "real/x.pas"), FormattedInProcess(kPlain, "x.pas"));
    // The backup is made beside the link and takes the link's name, not the target's.
    EXPECT_EQ(ReadFile(root_ / "d/link.~as"), kPlain);
}

// A backup name that leads to the source itself (a link someone made) would leave no copy of
// the original once the source is replaced: such a file is refused, with and without /R.
TEST_F(BatchRun, BackupNameLeadingToTheSourceIsRefused) {
    for (const char* replace : {"", "/R"}) {
        SCOPED_TRACE(replace);
        TempDirectory root;
        MakeDirectory(root / "d");
        std::string pellux = InstallPellux(root.path());
        WriteFile(root / "d/x.pas", kPlain);
        // The backup name exists already, but opening it would lead back to x.pas.
        ASSERT_EQ(::symlink("x.pas", (root / "d/x.~as").c_str()), 0);
        std::vector<std::string> arguments = {"d/x.pas", "/B"};
        // The first round adds no argument, since an empty string would be handed over as an
        // argument of its own.
        if (*replace != '\0') arguments.push_back(replace);
        RunResult result = RunExecutable(pellux, arguments, root.path());
        EXPECT_EQ(result.status, 1) << result.out << result.err;
        EXPECT_NE(result.out.find("d/x.pas -- its backup name leads to the file itself, file not "
                                  "changed\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(ReadFile(root / "d/x.pas"), kPlain);
        struct stat info {};
        ASSERT_EQ(::lstat((root / "d/x.~as").c_str(), &info), 0);
        // The link under the backup name must survive as well, even with /R, which would otherwise
        // replace an existing backup.
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
}

// Two names with the same inode number on one file system are the same file, which equal contents
// alone cannot show. If stat() fails, the test is marked as failed and the result is 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// A source with one name keeps its original file as the backup (nothing copied); one that has
// another name gets a backup of its own, since a shared file would change with the other name;
// an old backup kept without /R is not touched at all.
TEST_F(BatchRun, BackupIsTheOriginalFileOrACopyOfItsOwn) {
    const std::string formatted = FormattedInProcess(kPlain, "a.pas");
    // If the engine left this text as it is, the checks below could not tell an old file from a
    // new one.
    ASSERT_NE(formatted, kPlain);
    WriteFile(root_ / "d/one.pas", kPlain);
    WriteFile(root_ / "d/two.pas", kPlain);
    // other.pas is a second name of the same file and is not passed to the program, so it must
    // come through unchanged.
    ASSERT_EQ(::link((root_ / "d/two.pas").c_str(), (root_ / "d/other.pas").c_str()), 0);
    WriteFile(root_ / "d/kept.pas", kPlain);
    WriteFile(root_ / "d/kept.~as", kOldBackup);
    // Taken before the run, because replacing the source puts a different file under its name.
    const ino_t one = InodeOf(root_ / "d/one.pas");
    const ino_t keptBackup = InodeOf(root_ / "d/kept.~as");

    RunResult result = RunPellux({"d/one.pas", "d/two.pas", "d/kept.pas", "/B", "/S"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    for (const char* name : {"one.pas", "two.pas", "kept.pas"}) {
        EXPECT_EQ(ReadFile(root_ / ("d/" + std::string(name))), formatted) << name;
    }
    EXPECT_EQ(ReadFile(root_ / "d/one.~as"), kPlain);
    // The backup has the inode the source had, so it is the original file under a new name.
    EXPECT_EQ(InodeOf(root_ / "d/one.~as"), one);
    EXPECT_EQ(ReadFile(root_ / "d/two.~as"), kPlain);
    EXPECT_EQ(ReadFile(root_ / "d/other.pas"), kPlain);
    EXPECT_NE(InodeOf(root_ / "d/two.~as"), InodeOf(root_ / "d/other.pas"));
    EXPECT_EQ(ReadFile(root_ / "d/kept.~as"), kOldBackup);
    EXPECT_EQ(InodeOf(root_ / "d/kept.~as"), keptBackup);
    struct stat info {};
    // A count of 1 means that no other name shares the file. two.pas got a new file, which leaves
    // other.pas as the only name of the old one.
    for (const char* name : {"one.~as", "two.~as", "other.pas"}) {
        ASSERT_EQ(::stat((root_ / ("d/" + std::string(name))).c_str(), &info), 0);
        EXPECT_EQ(info.st_nlink, 1u) << name << " shares its file";
    }

    // With /R the old backup gives way to the original file.
    WriteFile(root_ / "d/kept.pas", kPlain);
    // Read again after the rewrite, because the first run put a new file under this name.
    const ino_t kept = InodeOf(root_ / "d/kept.pas");
    result = RunPellux({"d/kept.pas", "/B", "/S", "/R"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(root_ / "d/kept.~as"), kPlain);
    EXPECT_EQ(InodeOf(root_ / "d/kept.~as"), kept);
    EXPECT_EQ(ReadFile(root_ / "d/kept.pas"), formatted);
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "d")) {
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    }
}

TEST_F(BatchRun, ReadOnlySourceDirectoryAbortsAndLeavesTheSource) {
    // Permission bits do not hold back the superuser, so the program has to run under an ordinary
    // user id.
    const int uid = UnprivilegedUid();
    WriteFile(root_ / "d/a.pas", kPlain);
    WriteFile(root_ / "d/b.pas", kWithBackup);
    // The log, the scratch file and the lock are created in here, so this directory must be
    // writable for that user.
    GiveTo(root_ / "bin", uid);
    GiveTo(root_ / "d/a.pas", uid);
    GiveTo(root_ / "d/b.pas", uid);
    GiveTo(root_ / "d", uid);
    // Set last, after the files are in place. The directory can still be listed and its files
    // read, but no name can be added, so the run gets as far as creating the backup.
    ASSERT_EQ(::chmod((root_ / "d").c_str(), 0555), 0);

    RunResult result = RunPellux({"d/*.pas", "/B"}, uid);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kPlain);
    EXPECT_EQ(ReadFile(root_ / "d/b.pas"), kWithBackup);
    EXPECT_FALSE(Exists(root_ / "d/a.~as"));

    std::vector<std::string> out = Normalized(result.out);
    // The line count and dots come before the frame, so the source was read before the backup
    // failed. b.pas is not mentioned, because the run stopped at the first file.
    const std::vector<std::string> expected = {
        "MemAvail # MaxAvail #",
        "d/a.pas 4 lines",
        "<dots>",
        "\a",
        "   ****************************************************",
        "   *                                                  *",
        "   *        Error in processing, see LogFile.         *",
        "   *                                                  *",
        "   ****************************************************",
        "",
        "\aPellux -- done",
        "LogFile -- " + logName_,
    };
    EXPECT_EQ(out, expected) << result.out;
    std::vector<std::string> log = Normalized(Log());
    // Six lines: opening memory line, blank line, file name, memory line, abort report, closing
    // memory line.
    ASSERT_EQ(log.size(), 6u) << Log();
    EXPECT_EQ(log[2], "SourceFileName: d/a.pas");
    // The line number is left open. Dots and parentheses are escaped, as they would otherwise act
    // as pattern characters.
    EXPECT_TRUE(std::regex_match(
        log[4], std::regex("d/a\\.pas:Abort at line [0-9]+\\. File_Err -- Write d/a\\.~as -- "
                           "IOResult = 13 \\(Permission denied\\)")))
        << log[4];
    EXPECT_EQ(log[5], "*** MemAvail # MaxAvail #");
}

TEST_F(BatchRun, UnwritableSourceIsRefused) {
    const int uid = UnprivilegedUid();
    WriteFile(root_ / "d/a.pas", kPlain);
    WriteFile(root_ / "d/b.pas", kWithBackup);
    GiveTo(root_ / "bin", uid);
    GiveTo(root_ / "d", uid);
    GiveTo(root_ / "d/b.pas", uid);
    // The directory belongs to the user, so a.pas could be replaced by a rename. It is the mode of
    // the file itself that has to cause the refusal.
    ASSERT_EQ(::chmod((root_ / "d/a.pas").c_str(), 0444), 0);

    RunResult result = RunPellux({"d/*.pas", "/B", "/S"}, uid);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kPlain);
    EXPECT_NE(result.out.find("d/a.pas -- not writable, file not changed\n"), std::string::npos)
        << result.out;
    // Only the one file is refused. The next is processed as usual, though the status stays 1.
    EXPECT_EQ(ReadFile(root_ / "d/b.~as"), kWithBackup);
}

TEST_F(BatchRun, LogThatCannotBeCreated) {
    WriteFile(root_ / "d/a.pas", kPlain);
    // Opening a directory for writing fails for every user, so this test needs no change of user
    // id.
    MakeDirectory(logName_);  // a directory where the log should go
    RunResult result = RunPellux({"d/*.pas", "/B"});
    EXPECT_EQ(result.status, 1);
    // The message is the whole output, so the run ended before a file was looked at. The error
    // number is left open.
    EXPECT_TRUE(std::regex_match(result.out,
                                 std::regex("Cannot open Log File, IOResult = [0-9]+\n")))
        << result.out;
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kPlain);
}

TEST_F(BatchRun, SecondRunFindsTheLockHeld) {
    WriteFile(root_ / "d/a.pas", kPlain);
    RealFileSystem files;
    FileLock lock(files);
    // `lock` lives until the end of the test, so it is still held while the program runs as a
    // second process.
    ASSERT_EQ(lock.acquire(root_ / "bin/Pellux.LCK"), 0);
    RunResult result = RunPellux({"d/*.pas", "/B"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              root_ / "bin/Pellux.LCK" + " -- another batch run is using this home directory\n");
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kPlain);
    // No log was created, so the lock is tried before the log is opened and the log of the run
    // that holds the lock is not disturbed.
    EXPECT_FALSE(Exists(logName_));
}

}  // namespace
}  // namespace pellux
