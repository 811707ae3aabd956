/*
 * Checks how program arguments are read, from the single argument up to the decision whether the
 * desktop starts. The lower tests feed argument lists to ReadCommandLine and IsSwitchArgument,
 * with path tests that either deny that a path exists or look at a real temporary tree. The
 * HandleCommandLine tests build a Program on a temporary home and look at its console, status and
 * log. The Invocation tests cover the layer with the long options, which keeps the classic reading
 * as one of its kinds.
 */
#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/program.h"
#include "batch/batch_test_support.h"

namespace pellux {
namespace {

using testing_support::Exists;
using testing_support::MakeDirectory;
using testing_support::TempDirectory;
using testing_support::WriteFile;

struct LettersCase {
    std::vector<std::string> arguments;
    std::string letters;
    std::vector<std::string> files;
};

// Printed when an expectation fails; the brackets make blanks inside an argument visible, as in [
// /r ].
std::ostream& operator<<(std::ostream& out, const LettersCase& c) {
    out << "arguments:";
    for (const std::string& a : c.arguments) out << " [" << a << "]";
    return out;
}

// With path tests that answer false to everything, an argument starting with "/" cannot be taken
// for a path, so these cases show the letter rules alone. Slashes and blanks are dropped, letters
// become capitals, and they are collected in order across switches: "-b", "-s", "-R" gives "BSR".
// A letter already present is not added again, as the "/R" after the whole alphabet shows.
TEST(CommandLine, SwitchLettersAndFilePatterns) {
    const PathTests none{[](const std::string&) { return false; },
                         [](const std::string&) { return false; }};
    const std::vector<LettersCase> cases = {
        {{}, "", {}},
        {{"X.PAS"}, "", {"X.PAS"}},
        {{"X.PAS", "/B/S"}, "BS", {"X.PAS"}},
        {{"X.PAS", "/bs"}, "BS", {"X.PAS"}},
        {{"X.PAS", "/B", "/S"}, "BS", {"X.PAS"}},
        {{"X.PAS", " /r "}, "R", {"X.PAS"}},
        {{"X.PAS", "/BATCH"}, "BATCH", {"X.PAS"}},
        {{"X.PAS", "/?"}, "?", {"X.PAS"}},  // "/?" in second place is a switch, ignored
        {{"X.PAS", "-b", "-s", "-R"}, "BSR", {"X.PAS"}},
        {{"X.PAS", "-bs"}, "BS", {"X.PAS"}},
        {{"-x.pas", "/B"}, "B", {"-x.pas"}},  // not a dash switch: a file name
        {{"a.pas", "b.pas", "/B", "c.pas"}, "B", {"a.pas", "b.pas", "c.pas"}},
        {{"X", "/ABCDEFGHIJKLMNOPQRSTUVWXYZ", "/R"}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"X"}},
        {{"12", "3"}, "", {"12", "3"}},
    };
    for (const LettersCase& c : cases) {
        CommandLine line = ReadCommandLine(c.arguments, none);
        EXPECT_FALSE(line.usage) << c;
        EXPECT_EQ(line.switchLetters, c.letters) << c;
        EXPECT_EQ(line.filePatterns, c.files) << c;
    }
}

// "S" turns the progress display off and "R" turns backup replacement on, each independently of
// "B". "/br" has no "S", so progress stays shown, and "/S" alone does not make a batch run.
TEST(CommandLine, FlagsFollowTheLetters) {
    const PathTests none{};
    CommandLine silent = ReadCommandLine({"x", "/B/S"}, none);
    EXPECT_TRUE(silent.batch());
    EXPECT_FALSE(silent.showProgress());
    EXPECT_FALSE(silent.replaceBackups());
    CommandLine replace = ReadCommandLine({"x", "/br"}, none);
    EXPECT_TRUE(replace.batch());
    EXPECT_TRUE(replace.showProgress());
    EXPECT_TRUE(replace.replaceBackups());
    EXPECT_FALSE(ReadCommandLine({"x", "/S"}, none).batch());
}

// The comparison is with the untrimmed argument: " /?" is not the usage request, although " /r "
// with its blanks does count as a switch.
TEST(CommandLine, UsageOnlyAsFirstArgument) {
    const PathTests none{};
    EXPECT_TRUE(ReadCommandLine({"/?"}, none).usage);
    EXPECT_TRUE(ReadCommandLine({"/?", "X.PAS", "/B"}, none).usage);
    EXPECT_TRUE(ReadCommandLine({"--help"}, none).usage);
    EXPECT_FALSE(ReadCommandLine({"X.PAS", "/?"}, none).usage);
    EXPECT_FALSE(ReadCommandLine({" /?"}, none).usage);  // exactly "/?"
}

// An absolute path starts with "/" just as a switch does, so the file system has to decide between
// them. The argument is a path when it exists or when the directory before its last "/" exists and
// is not the root.
TEST(CommandLine, AbsolutePathsAreNotSwitches) {
    TempDirectory root;
    MakeDirectory(root / "src");
    WriteFile(root / "src/a.pas", "begin end.\n");
    const std::string home = root.path();
    RealFileSystem files;
    const PathTests paths = FileSystemPathTests(files);

    struct Case {
        std::string argument;
        bool isSwitch;
    };
    // The two missing.pas rows differ only in their directory: src exists, so the first is a new
    // file's name, while nowhere does not, so the second is read as switch letters.
    const std::vector<Case> cases = {
        {"/B", true},
        {"/B/S", true},
        {"/bs", true},
        {"/?", true},
        {"/*", true},                     // the part before the last "/" is the root itself
        {"/B/*.pas", true},               // no such directory
        {home + "/src/*.pas", false},     // pattern in an existing directory
        {home + "/src/?.PAS", false},
        {home + "/src/a.pas", false},     // an existing file
        {home + "/src", false},           // an existing directory
        {home + "/src/missing.pas", false},  // a new file in an existing directory
        {home + "/nowhere/missing.pas", true},  // neither: the letters count as switches
        {"src/*.pas", false},
        {"-b", true},
        {"--help", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSwitchArgument(c.argument, paths), c.isSwitch) << c.argument;
    }

    // The whole reading has to agree with the single decisions: no letter of the path may end up
    // beside the "B".
    CommandLine line = ReadCommandLine({home + "/src/*.pas", "/B"}, paths);
    EXPECT_EQ(line.switchLetters, "B");
    EXPECT_EQ(line.filePatterns, std::vector<std::string>{home + "/src/*.pas"});
}

TEST(CommandLine, UsageTextRows) {
    const std::vector<std::string_view>& rows = UsageText();
    // The size is asserted first, because the rows below are reached by index and a shorter text
    // would be read past its end.
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0], "Pellux.");
    EXPECT_EQ(rows[2], "PELLUX_n [FILENAME] [LINE# COL#] [/B] [/S] [/R]");
    EXPECT_EQ(rows[5], " FILENAME -- file to reformat, wildcards accepted in batch mode.");
    EXPECT_EQ(rows[11], " /R -- replace existing backup files");
    EXPECT_EQ(rows[16], "NOTE: Only reformatting can be done in batch mode.");
    EXPECT_EQ(rows[17], "");
}

// Without a "B" among the switch letters nothing is run: the desktop is to start.
TEST(HandleCommandLine, WithoutBatchSwitchLeavesItToTheDesktop) {
    // The directory's own name contains "batch", so a path here that was misread as a switch would
    // supply a "B" and start a run.
    TempDirectory home;
    WriteFile(home / "X.PAS", "program x; begin end.\n");
    const std::vector<std::vector<std::string>> cases = {
        {}, {home / "X.PAS"}, {home / "X.PAS", "12", "3"}, {home / "X.PAS", "/S", "/R"},
        {"X.PAS", "/?"},
        {home / "new-batch.pas"}};  // a new file: its letters are no switches, B or not
    for (const std::vector<std::string>& arguments : cases) {
        std::ostringstream console;
        // Each case gets a new Program, so that no message state or console text carries over from
        // the case before.
        Program program(console, nullptr, home.path());
        program.SetUpDictionary();
        // Starting from -1 makes the later 0 a value that HandleCommandLine has set itself,
        // although it returns false.
        int status = -1;
        EXPECT_FALSE(HandleCommandLine(arguments, program.batchServices(), status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(console.str(), "");
        EXPECT_TRUE(program.messages.interactive());
        EXPECT_FALSE(Exists(home / "Pellux.LOG"));
    }
}

// The usage request counts as handled, so the call returns true and the desktop does not start.
// The "/B" and the file name after it have no effect, and no log appears.
TEST(HandleCommandLine, UsagePrintsTheRowsAndEnds) {
    TempDirectory home;
    std::ostringstream console;
    Program program(console, nullptr, home.path());
    int status = -1;
    EXPECT_TRUE(HandleCommandLine({"/?", "X.PAS", "/B"}, program.batchServices(), status));
    EXPECT_EQ(status, 0);
    std::string expected;
    for (std::string_view row : UsageText()) expected += std::string(row) + "\n";
    EXPECT_EQ(console.str(), expected);
    EXPECT_FALSE(Exists(home / "Pellux.LOG"));
}

// Expected reading of one argument list. When error is not empty it is the one field compared, and
// the kind and files of that row carry no meaning.
struct InvocationCase {
    std::vector<std::string> arguments;
    RunKind kind;
    std::vector<std::string> files;  // the mode's files, or the classic file patterns
    std::string letters = "";
    // No value means that no worker option was given, which differs from an explicit 0.
    std::optional<int> workers = std::nullopt;
    std::string style = "";
    std::string error = "";
};

std::ostream& operator<<(std::ostream& out, const InvocationCase& c) {
    out << "arguments:";
    for (const std::string& a : c.arguments) out << " [" << a << "]";
    return out;
}

TEST(Invocation, OptionsAnywhereModesFilesAndErrors) {
    const PathTests none{[](const std::string&) { return false; },
                         [](const std::string&) { return false; }};
    // Options may stand before, between or after the files. A value may be attached or be the next
    // argument: "-j4", "-j" "0" and "--jobs=64" are all accepted. After "--" everything is a file
    // name, so "--check" there is one, and "--stdout=-a.pas" passes a name that starts with a
    // dash.
    const std::vector<InvocationCase> cases = {
        {{}, RunKind::Classic, {}},
        {{"x.pas", "12", "3"}, RunKind::Classic, {"x.pas", "12", "3"}},
        {{"-x.pas", "/B"}, RunKind::Classic, {"-x.pas"}, "B"},  // a single dash: still a name
        {{"x.pas", "/?"}, RunKind::Classic, {"x.pas"}, "?"},
        {{"-"}, RunKind::Filter, {}},
        {{"--stdout", "a.pas"}, RunKind::Filter, {"a.pas"}},
        {{"--stdout=-a.pas"}, RunKind::Filter, {"-a.pas"}},
        {{"a.pas", "--check", "b*.pas"}, RunKind::Check, {"a.pas", "b*.pas"}},
        {{"--diff", "--", "-x.pas", "--check"}, RunKind::Diff, {"-x.pas", "--check"}},
        {{"--index", "u/*.pas"}, RunKind::Index, {"u/*.pas"}},
        {{"x.pas", "--index"}, RunKind::Index, {"x.pas"}},
        {{"-j4", "x", "/B"}, RunKind::Classic, {"x"}, "B", 4},
        {{"x", "-j", "0", "-b"}, RunKind::Classic, {"x"}, "B", 0},
        {{"--jobs=64", "x", "/bs"}, RunKind::Classic, {"x"}, "BS", 64},
        {{"--check", "--jobs", "2", "x"}, RunKind::Check, {"x"}, "", 2},
        {{"x", "/B", "--style", "p.sty"}, RunKind::Classic, {"x"}, "B", std::nullopt, "p.sty"},
        {{"--style=p.sty", "-"}, RunKind::Filter, {}, "", std::nullopt, "p.sty"},
        {{"--help", "x.pas", "/B"}, RunKind::Help, {}},
        {{"x", "--version"}, RunKind::Version, {}},
        {{"--jobs="}, RunKind::Classic, {}, "", std::nullopt, "",
         "--jobs -- the number of workers is a number from 0 to 64"},
        {{"--check=a.pas"}, RunKind::Classic, {}, "", std::nullopt, "",
         "--check=a.pas -- unknown option"},
        {{"--style="}, RunKind::Classic, {}, "", std::nullopt, "", "--style -- needs a file name"},
        {{"-", "-"}, RunKind::Filter, {}, "", std::nullopt, "", "- -- given twice"},
        {{"--stdout", "a", "-"}, RunKind::Filter, {}, "", std::nullopt, "",
         "- -- cannot be combined with --stdout"},
        {{"--index", "x", "/S"}, RunKind::Index, {}, "", std::nullopt, "",
         "/S -- cannot be combined with --index"},
        {{"x", "-j", "4"}, RunKind::Classic, {"x"}, "", 4, "",
         "--jobs -- applies to /B, -, --stdout, --check and --diff, not to the workbench"},
    };
    for (const InvocationCase& c : cases) {
        const Invocation run = ReadInvocation(c.arguments, none);
        EXPECT_EQ(run.error, c.error) << c;
        if (!c.error.empty()) continue;
        EXPECT_EQ(run.kind, c.kind) << c;
        // The classic kind keeps its names in the nested command line, the other kinds in the
        // invocation itself.
        EXPECT_EQ(run.kind == RunKind::Classic ? run.classic.filePatterns : run.files,
                  c.files)
            << c;
        EXPECT_EQ(run.classic.switchLetters, c.letters) << c;
        EXPECT_EQ(run.workers, c.workers) << c;
        EXPECT_EQ(run.style, c.style) << c;
    }
    // "/?" in first place is the usage text, whatever follows.
    const Invocation usage = ReadInvocation({"/?", "--frobnicate", "--check"}, none);
    // Neither the unknown option nor "--check" is reported, so the "/?" has ended the reading
    // before them.
    EXPECT_TRUE(usage.error.empty());
    EXPECT_TRUE(usage.classic.usage);
}

// Both limits, 0 and 64, are included. The text has to be digits from first to last: a sign, a
// leading blank or a trailing letter gives no value instead of a partly read number.
TEST(Invocation, WorkerCounts) {
    EXPECT_EQ(ParseWorkerCount("0"), 0);
    EXPECT_EQ(ParseWorkerCount("64"), 64);
    for (const std::string bad : {"", "65", "-1", "4x", " 4", "+4", "x"}) {
        EXPECT_EQ(ParseWorkerCount(bad), std::nullopt) << "[" << bad << "]";
    }
}

}  // namespace
}  // namespace pellux
