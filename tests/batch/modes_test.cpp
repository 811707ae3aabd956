// The filter, check and diff modes, project styles and the Linux options, run as a user runs
// them: the real program on real files in a temporary tree, in shell pipelines, standard output
// and standard error and the exit status read back, and the tree checked for anything written.
//
// The reformatted text itself is the engine's business: the tests compare with what the engine
// makes of the same text in-process, with the same settings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "app/program.h"
#include "batch/batch_test_support.h"
#include "batch/command_line.h"
#include "document/document.h"
#include "engine/line_builder.h"
#include "options/settings.h"

namespace pellux {
namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The sources are chosen for how a run treats them. This one and kCrLf are changed by formatting,
// and kProtected comes out as it went in.
const std::string kUnformatted = "program a;begin writeln(1) end.\n";
const std::string kProtected = "{+e}\nprogram b;begin end.";  // no last line end: echoed as is
const std::string kCrLf = "program c;\r\nbegin writeln(2) end.\r\n";
const std::string kAborting = "program a;\n{$ifdef x}\nbegin case of\n{$endif}\nend.\n";
// The second line holds 300 letters inside the quotes, so it exceeds the limit of 255 characters
// and the source is refused before formatting.
const std::string kLongLine = "program d;\nbegin x := '" + std::string(300, 'a') + "' end.\n";

// A style that shows: five blanks of indentation, reserved words in capitals.
Settings WideStyle() {
    Settings settings = DefaultSettings();
    settings.indentSpaces = 5;
    settings.reservedWord = 0;
    return settings;
}

// What the engine makes of `source` in-process, with `settings` (the defaults when null).
std::string FormattedWith(const std::string& source, const Settings* settings = nullptr) {
    TempDirectory home;
    // The settings reach the engine through the preference file, so it has to be in the home
    // directory before the Program is made on it. Without settings no file is written and the
    // defaults apply.
    if (settings != nullptr) WriteFile(home / "Pellux.INI", SerializeSettings(*settings));
    std::ostringstream console;
    Program program(console, nullptr, home.path());
    program.SetUpDictionary();
    program.messages.setInteractive(false);
    SourceDocument document(program.messages, 200, 100);
    EXPECT_EQ(document.LoadText("x.pas", source, nullptr), 0);
    StringSink sink;
    program.engine.StartRun(document, sink);
    program.engine.RunAll();
    program.engine.FinishRun();
    // An aborted run would leave an expected text that is worth nothing, so the abort is reported
    // here and not as a puzzling difference later.
    EXPECT_FALSE(program.abort.aborted()) << program.abort.lastReport();
    return sink.text;
}

// name -> bytes of every file under `directory`, recursively (names relative to it).
std::map<std::string, std::string> TreeSnapshot(const std::string& directory) {
    // Two snapshots are equal when they have the same names and the same bytes. Directories are
    // entered too, so a new empty one shows up as a difference. Modes and times are not recorded.
    // The map sorts by name, which makes the order of the directory search irrelevant.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory)) {
        const std::string name = fs::relative(entry.path(), directory).string();
        files[name] = entry.is_regular_file() ? ReadFile(entry.path().string()) : "<dir>";
    }
    return files;
}

// Gives each test its own tree: bin/ with the installed program, which also serves as its home for
// the preference file and the log, and d/ for the sources. Run and Shell both start in the root of
// the tree, so tests name files relative to it, as in "d/a.pas", and expect the same names back in
// the messages.
class Modes : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDirectory(root_ / "bin");
        MakeDirectory(root_ / "d");
        pellux_ = InstallPellux(root_ / "bin");
    }
    RunResult Run(const std::vector<std::string>& arguments, int uid = -1) {
        return RunExecutable(pellux_, arguments, root_.path(), uid);
    }
    // A shell command in the tree's root; "pellux" there is the program under test.
    RunResult Shell(const std::string& command, int uid = -1) {
        // A shell function stands for the program, and its quoted "$@" keeps arguments with blanks
        // whole. The path itself is put in single quotes, so it must not contain one.
        return RunExecutable("/bin/sh", {"-c", "pellux() { '" + pellux_ + "' \"$@\"; }; " + command},
                             root_.path(), uid);
    }
    // d/ with a formatted, an unformatted, a protected, an aborting, a refused file and a
    // CR LF file with a blank in its name.
    void WriteMixedFolder() {
        // The formatted file is made by the engine itself, so it is a text that formatting leaves
        // alone. Of the six, the unformatted and the CR LF file would change, two stay as they
        // are, and the aborting and the refused file mean trouble.
        WriteFile(root_ / "d/formatted.pas", FormattedWith(kUnformatted));
        WriteFile(root_ / "d/unformatted.pas", kUnformatted);
        WriteFile(root_ / "d/protected.pas", kProtected);
        WriteFile(root_ / "d/aborting.pas", kAborting);
        WriteFile(root_ / "d/refused.pas", kLongLine);
        WriteFile(root_ / "d/crlf file.pas", kCrLf);
    }

    TempDirectory root_;
    std::string pellux_;
};

TEST_F(Modes, FilterInAPipelineWritesOnlyTheTextEvenBesideADamagedPreferenceFile) {
    const std::string damaged = "3.00 not a settings record";
    // The expected texts below are made with the defaults, so the filter has to fall back to them
    // and say nothing of the damaged file on standard error.
    WriteFile(root_ / "bin/Pellux.INI", damaged);
    WriteFile(root_ / "d/a.pas", kUnformatted);
    WriteFile(root_ / "d/c.pas", kCrLf);
    // Taken when the inputs and the damaged preference file are in place, so the comparison at the
    // end also shows that the preference file was not repaired or replaced.
    const auto before = TreeSnapshot(root_.path());

    RunResult result = Shell("cat d/a.pas | pellux - | cat");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, FormattedWith(kUnformatted));
    EXPECT_EQ(result.err, "");
    // The line-end style of the input stays.
    result = Shell("pellux - < d/c.pas");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, FormattedWith(kCrLf));
    // The comparison above would also hold if the engine dropped the CRs in both runs; this one
    // would not.
    EXPECT_NE(result.out.find("\r\n"), std::string::npos);
    result = Run({"--stdout", "d/a.pas"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, FormattedWith(kUnformatted));
    // No backup, log, scratch file, lock or anything else.
    EXPECT_EQ(TreeSnapshot(root_.path()), before);
}

TEST_F(Modes, FilterCreatesNothingNotEvenTheHomeDirectory) {
    const int uid = UnprivilegedUid();
    if (uid < 0) GTEST_SKIP() << "needs root to run the program as a user without a home";
    // The program's folder is not writable for that user: its home would be ~/.config/pellux/.
    WriteFile(root_ / "d/a.pas", kUnformatted);
    // Everyone may write in this folder, so the user could create the missing home. That it is
    // still missing afterwards shows that the program did not make it, not that it was denied.
    MakeDirectory(root_ / "users");
    ::chmod((root_ / "users").c_str(), 0777);
    const RunResult result =
        Shell("HOME=" + (root_ / "users/nobody") + " pellux - < d/a.pas", uid);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, FormattedWith(kUnformatted));
    EXPECT_FALSE(Exists(root_ / "users/nobody"));
}

struct FilterCase {
    std::string name;
    std::string input;
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err;
};

std::ostream& operator<<(std::ostream& out, const FilterCase& c) { return out << c.name; }

TEST_F(Modes, FilterStatusesAndMessages) {
    // Two lines, 33000 statements and the last line make 33003 lines, above the 32767 a document
    // holds.
    std::string manyLines = "program m;\nbegin\n";
    for (int i = 0; i < 33000; ++i) manyLines += "x;\n";
    manyLines += "end.\n";
    // A source that cannot be formatted gives status 1 and no output at all, so a pipeline never
    // gets half a text. The NUL case passes its length, 10 + 1 + 11 = 22 bytes, because a string
    // made from the bare literal would end at the NUL. "\x1a" and "extra" are separate literals,
    // since the "e" would otherwise be read as another hexadecimal digit.
    const std::vector<FilterCase> cases = {
        {"protected: echoed byte for byte", kProtected, {}, 0, kProtected, ""},
        {"a line over 255 characters", kLongLine, {}, 1, "",
         "<stdin>:2 -- line longer than 255 characters, file not changed\n"},
        {"a NUL byte, named", std::string("program a;\0begin end.\n", 22),
         {"--stdin-filename", "src/n.pas"}, 1, "",
         "src/n.pas:1 -- NUL character, file not changed\n"},
        {"text after a Ctrl-Z", "program a;begin end.\n\x1a" "extra", {}, 1, "",
         "<stdin>:2 -- text after a Ctrl-Z, file not changed\n"},
        {"more lines than a document holds", manyLines, {}, 1, "",
         "<stdin> -- more than 32767 lines, file not changed\n"},
        {"an abort, with the conditional-compilation note", kAborting,
         {"--stdin-filename=x.pas"}, 1, "",
         "x.pas:Abort at line 6. EOFError -- Error in expression\n"
         "x.pas uses conditional compilation, which is not supported. See help for details.\n"},
    };
    for (const FilterCase& c : cases) {
        // The input goes through a file because NUL bytes and missing line ends could not be put
        // into the command itself.
        WriteFile(root_ / "input", c.input);
        std::string command = "pellux -";
        for (const std::string& option : c.options) command += " '" + option + "'";
        const RunResult result = Shell(command + " < input");
        EXPECT_EQ(result.status, c.status) << c;
        EXPECT_EQ(result.out, c.out) << c;
        EXPECT_EQ(result.err, c.err) << c;
    }
}

TEST_F(Modes, FilterIntoAClosedPipeEndsWithStatusTwo) {
    // More than a pipe holds, so that the program is still writing when the reader is gone.
    std::string big = "program big;\nbegin\n";
    // The source comes to about 469,000 bytes, against the 65,536 that a Linux pipe holds by
    // default, and its 30003 lines still fit into a document.
    for (int i = 0; i < 30000; ++i) big += "writeln(" + std::to_string(i) + ");\n";
    WriteFile(root_ / "d/big.pas", big + "end.\n");
    // The pipeline's own status is that of head, so the program's status is echoed, and to
    // standard error because standard output is the closed pipe. A status of 2 with a message also
    // shows that the program was not ended by SIGPIPE, which the shell would report as 128 + 13 =
    // 141.
    const RunResult result =
        Shell("(pellux --stdout d/big.pas; echo \"status $?\" >&2) | head -c 10 > /dev/null");
    EXPECT_EQ(result.err,
              "Write standard output -- IOResult = 32 (Broken pipe)\nstatus 2\n");
}

TEST_F(Modes, CheckListsTheFilesThatWouldChangeAndTouchesNothing) {
    WriteMixedFolder();
    // Read-only files in a read-only folder, checked by a user who cannot write them (whose
    // home directory is the program's folder).
    const int uid = UnprivilegedUid();
    // The program's folder is the home directory of the run, so it has to belong to the user the
    // run switches to. With a negative uid this does nothing and the runs below keep the current
    // user.
    GiveTo(root_ / "bin", uid);
    // The modes count only for a user other than root, whom they would not stop from writing.
    for (const auto& entry : fs::directory_iterator(root_ / "d")) ::chmod(entry.path().c_str(), 0444);
    ::chmod((root_ / "d").c_str(), 0555);
    const auto before = TreeSnapshot(root_.path());

    RunResult result = Run({"--check", "d/unformatted.pas", "d/formatted.pas", "d/crlf file.pas",
                            "d/protected.pas"}, uid);
    EXPECT_EQ(result.status, 1) << result.err;
    // The names come in the order of the arguments, and the formatted and the protected file are
    // left out.
    EXPECT_EQ(result.out, "d/unformatted.pas\nd/crlf file.pas\n");
    EXPECT_EQ(result.err, "");

    result = Run({"--check", "d/formatted.pas", "d/protected.pas"}, uid);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");

    // Trouble wins over changes; the files that would change are still listed.
    result = Run({"d/refused.pas", "--check", "d/unformatted.pas", "d/aborting.pas"}, uid);
    // Two of the three files cannot be formatted, so the status is 2 although one file would
    // change. The first file stands before "--check", which may come anywhere.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "d/unformatted.pas\n");
    EXPECT_EQ(result.err,
              "d/refused.pas:2 -- line longer than 255 characters, file not changed\n"
              "d/aborting.pas:Abort at line 6. EOFError -- Error in expression\n"
              "d/aborting.pas uses conditional compilation, which is not supported. See help "
              "for details.\n");

    // A wildcard: the names as the directory search finds them.
    result = Run({"--check", "d/*.pas"}, uid);
    // The pattern also finds the aborting and the refused file, hence the 2; their messages go to
    // standard error and not into this list.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "d/crlf file.pas\nd/unformatted.pas\n");

    // Each of these gives status 2 with nothing on standard output. The third names a good file as
    // well, and the missing one still decides the status.
    const std::vector<std::pair<std::vector<std::string>, std::string>> troubles = {
        {{"--check"}, "--check -- no file named\n"},
        {{"--check", "d/none*.pas"}, "d/none*.pas -- no matching file\n"},
        {{"--check", "d/missing.pas", "d/formatted.pas"}, "d/missing.pas -- no such file\n"},
        {{"--diff", "d"}, "d -- is a directory, not a file\n"},
    };
    for (const auto& [arguments, err] : troubles) {
        result = Run(arguments, uid);
        EXPECT_EQ(result.status, 2) << arguments[1];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, err);
    }
    EXPECT_EQ(TreeSnapshot(root_.path()), before);
}

TEST_F(Modes, DiffIsWhatDiffUGivesAndPatchAppliesIt) {
    WriteMixedFolder();
    const auto before = TreeSnapshot(root_.path());
    // The formatted and the protected file are given too, but add nothing to the output: the
    // expected text below is built from the other two alone.
    const std::vector<std::string> names = {"d/unformatted.pas", "d/formatted.pas",
                                            "d/crlf file.pas", "d/protected.pas"};
    std::vector<std::string> arguments = {"--diff"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(TreeSnapshot(root_.path()), before);

    // diff -u of each file with its reformatted text: the same hunks, the header naming the
    // file as diff quotes it.
    std::string expected;
    for (const auto& [name, header] :
         {std::pair{"d/unformatted.pas", "d/unformatted.pas"},
          std::pair{"d/crlf file.pas", "\"d/crlf file.pas\""}}) {
        // The scratch file is written after the snapshot was compared, so it cannot disturb that
        // comparison.
        WriteFile(root_ / "new", FormattedWith(ReadFile(root_ / name)));
        const RunResult diff = Shell("diff -u '" + std::string(name) + "' new");
        // diff ends with 1 when the files differ; 0 would mean that there is nothing to compare,
        // and 2 that diff itself failed.
        ASSERT_EQ(diff.status, 1) << diff.err;
        // The header lines of diff carry file times, so they are replaced. The search finds the
        // line end before the first "@@", and the + 1 starts the copy at the hunk itself.
        expected += "--- " + std::string(header) + "\n+++ " + header + "\n" +
                    diff.out.substr(diff.out.find("\n@@") + 1);
    }
    EXPECT_EQ(result.out, expected);

    // Applied from the same folder, the diff gives every file its reformatted text; a check
    // then finds nothing to change.
    WriteFile(root_ / "changes.diff", result.out);
    // With -p0 patch takes the names in the headers as they are, "d/" included, so it has to run
    // in the same folder as the diff did.
    const RunResult patch = Shell("patch -s -p0 < changes.diff");
    EXPECT_EQ(patch.status, 0) << patch.out << patch.err;
    EXPECT_EQ(ReadFile(root_ / "d/unformatted.pas"), FormattedWith(kUnformatted));
    EXPECT_EQ(ReadFile(root_ / "d/crlf file.pas"), FormattedWith(kCrLf));
    const RunResult check = Run({"--check", names[0], names[1], names[2], names[3]});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Formatting has to be stable: what a batch run writes must come out unchanged when it is
// formatted again, or a check would fail for ever on files already treated.
TEST_F(Modes, CheckAfterABatchRunFindsNothingToChange) {
    WriteFile(root_ / "d/unformatted.pas", kUnformatted);
    WriteFile(root_ / "d/crlf file.pas", kCrLf);
    WriteFile(root_ / "d/protected.pas", kProtected);
    EXPECT_EQ(Run({"d/*.pas", "/B", "/S"}).status, 0);
    const RunResult check = Run({"--check", "d/*.pas"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
}

// A tree with a project style at p/ (used by p/a.pas and p/sub/b.pas) and none above q/c.pas.
class ProjectStyleModes : public Modes {
protected:
    void SetUp() override {
        // The base class creates the tree and installs the program that everything below relies
        // on.
        Modes::SetUp();
        MakeDirectory(root_ / "p/sub");
        MakeDirectory(root_ / "q");
        for (const std::string name : {"p/a.pas", "p/sub/b.pas", "q/c.pas", "p/sub/d.pas"}) {
            WriteFile(root_ / name, kUnformatted);
        }
        const Settings wide = WideStyle();
        // The one style file lies in p/. p/sub has none of its own, so its sources show that the
        // search goes upwards.
        WriteFile(root_ / "p/.pellux.sty", SerializeSettings(wide));
        wide_ = FormattedWith(kUnformatted, &wide);
        plain_ = FormattedWith(kUnformatted);
        // If both styles gave the same text, no comparison in these tests could tell which one was
        // used.
        ASSERT_NE(wide_, plain_);
    }
    std::string wide_;
    std::string plain_;
};

TEST_F(ProjectStyleModes, TheNearestProjectStyleFormatsEachSourceInEveryMode) {
    RunResult result = Run({"--stdout", "p/sub/b.pas"});
    EXPECT_EQ(result.out, wide_) << result.err;
    result = Run({"--stdout", "q/c.pas"});
    EXPECT_EQ(result.out, plain_) << result.err;
    // Standard input is where its name says, or in the current folder.
    result = Shell("pellux - --stdin-filename p/sub/new.pas < q/c.pas");
    // The bytes come from q/, and new.pas does not exist. The folder in the given name alone
    // selects the style.
    EXPECT_EQ(result.out, wide_) << result.err;
    // Without a name the current folder counts, here p/sub.
    result = Shell("cd p/sub && pellux - < ../../q/c.pas");
    EXPECT_EQ(result.out, wide_) << result.err;
    result = Shell("pellux - < p/a.pas");
    // The shell opens p/a.pas, so the program sees nameless input in the root of the tree, where
    // no project style applies.
    EXPECT_EQ(result.out, plain_) << result.err;

    // Batch runs with and without workers: each file in its own style, Pellux.INI untouched.
    for (const std::string workers : {"0", "3"}) {
        SCOPED_TRACE("workers " + workers);
        // The round before has left these files formatted, so they are set back; otherwise the
        // second round would pass without doing anything.
        for (const std::string name : {"p/a.pas", "p/sub/b.pas", "q/c.pas", "p/sub/d.pas"}) {
            WriteFile(root_ / name, kUnformatted);
        }
        // The q/ files stand between those of p/ and p/sub/, so the style has to change from wide
        // to plain and back within one run.
        result = Run({"p/*.pas", "q/*.pas", "-j", workers, "p/sub/*.pas", "/B", "/S"});
        EXPECT_EQ(result.status, 0) << result.out;
        EXPECT_EQ(ReadFile(root_ / "p/a.pas"), wide_);
        EXPECT_EQ(ReadFile(root_ / "p/sub/b.pas"), wide_);
        EXPECT_EQ(ReadFile(root_ / "p/sub/d.pas"), wide_);
        EXPECT_EQ(ReadFile(root_ / "q/c.pas"), plain_);
        // The project style must not be saved as the user's own preferences.
        EXPECT_FALSE(Exists(root_ / "bin/Pellux.INI"));
    }
    // The check picks the style per file as well. With one style for the whole run, either p/ or
    // q/ would be reported as changed.
    result = Run({"--check", "p/*.pas", "p/sub/*.pas", "q/*.pas"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

TEST_F(ProjectStyleModes, StyleOptionWinsForEveryFileAndWorker) {
    const Settings defaults = DefaultSettings();
    WriteFile(root_ / "plain.sty", SerializeSettings(defaults));
    const std::string ini = SerializeSettings(WideStyle());
    // The preference file and the project style both ask for the wide layout, so a plain result
    // can come only from the option.
    WriteFile(root_ / "bin/Pellux.INI", ini);
    RunResult result = Run({"--style", "plain.sty", "--stdout", "p/a.pas"});
    EXPECT_EQ(result.out, plain_) << result.err;
    for (const std::string workers : {"--jobs=0", "--jobs=4"}) {
        SCOPED_TRACE(workers);
        // Written anew for each worker count, so that the second run has real work to do.
        for (const std::string name : {"p/a.pas", "p/sub/b.pas", "q/c.pas", "p/sub/d.pas"}) {
            WriteFile(root_ / name, kUnformatted);
        }
        result = Run({"p/*.pas", "p/sub/*.pas", "q/*.pas", workers, "/B", "--style=plain.sty"});
        EXPECT_EQ(result.status, 0) << result.out;
        for (const std::string name : {"p/a.pas", "p/sub/b.pas", "q/c.pas", "p/sub/d.pas"}) {
            EXPECT_EQ(ReadFile(root_ / name), plain_) << name;
        }
    }
    // The option applies to the run alone, and the user's stored preferences keep their bytes.
    EXPECT_EQ(ReadFile(root_ / "bin/Pellux.INI"), ini);
    // The files were last formatted with this style, so there is no difference to show. Had the
    // project style been used for p/, the status would be 1.
    result = Run({"--diff", "--style", "plain.sty", "p/*.pas", "p/sub/*.pas", "q/*.pas"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

TEST_F(ProjectStyleModes, ADamagedStyleIsAnErrorBeforeAnythingIsTouched) {
    Settings refused = DefaultSettings();
    // An indentation of 40 is a value that validation refuses, in a record that is otherwise well
    // formed.
    refused.indentSpaces = 40;
    const std::string record = SerializeSettings(DefaultSettings());
    struct Damage {
        std::string bytes;
        std::string problem;
    };
    // Each row reaches a different check. The first record is cut after 100 of its 279 bytes. The
    // second keeps its full length and has just its first four characters exchanged, so the
    // version is what is refused. The third has the right length and version but a bad value.
    const std::vector<Damage> damages = {
        {record.substr(0, 100), "shorter than a settings record (100 of 279 bytes)"},
        {"3.00" + record.substr(4), "not a style of version 4.00"},
        {SerializeSettings(refused), FirstValidationError(refused)},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.problem);
        WriteFile(root_ / "p/.pellux.sty", damage.bytes);
        const auto before = TreeSnapshot(root_.path());
        // A project style found by the search is reported with its absolute path, even though the
        // arguments are relative.
        const std::string line =
            fs::absolute(root_ / "p/.pellux.sty").string() + " -- damaged style file: " +
            damage.problem + "\n";
        for (const std::vector<std::string>& arguments :
             std::vector<std::vector<std::string>>{{"p/sub/*.pas", "/B"},
                                                   {"--check", "q/c.pas", "p/a.pas"},
                                                   {"--stdout", "p/a.pas"}}) {
            // In the check run q/c.pas comes first, has no damaged style and would change.
            // Standard output stays empty all the same, so the styles are examined before the
            // first file is treated.
            const RunResult result = Run(arguments);
            EXPECT_EQ(result.status, 2) << arguments[0];
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, line);
        }
        EXPECT_EQ(TreeSnapshot(root_.path()), before);
    }
    // The good record is put back so that the next error can come only from the missing file.
    WriteFile(root_ / "p/.pellux.sty", record);
    const RunResult missing = Run({"--style", "nowhere.sty", "--check", "q/c.pas"});
    EXPECT_EQ(missing.status, 2);
    // A style named by the option is reported as it was typed. The 2 is the system's error number
    // for a file that does not exist.
    EXPECT_EQ(missing.err, "nowhere.sty -- damaged style file: cannot be read (IOResult = 2)\n");
}

TEST_F(Modes, VersionHelpAndUsageErrors) {
    RunResult result = Run({"--version"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, VersionText() + "\n");
    // rfind with position 0 looks at the start of the text alone, so this is a prefix test.
    EXPECT_EQ(result.out.rfind("Pellux ", 0), 0u);

    result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    std::string help;
    for (std::string_view row : UsageText()) help += std::string(row) + "\n";
    for (std::string_view row : LinuxOptionsText()) help += std::string(row) + "\n";
    EXPECT_EQ(result.out, help);
    // The comparison above uses the same rows as the program and would not notice an option
    // missing from both, so the names are looked for separately.
    for (const std::string option : {"--stdout", "--stdin-filename", "--check", "--diff",
                                     "--style", "--jobs", "--version", "Exit statuses",
                                     "damaged"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }

    WriteFile(root_ / "d/a.pas", kUnformatted);
    // Each message starts with the argument at fault, close to how it was typed: "-jx" is reported
    // as "-j x". The s.sty of the "--style" row does not exist, yet the message is about the
    // combination, so the options are judged before a style file is read.
    const std::vector<std::pair<std::vector<std::string>, std::string>> errors = {
        {{"--frobnicate", "d/a.pas"}, "--frobnicate -- unknown option"},
        {{"d/a.pas", "--check", "/B"}, "/B -- cannot be combined with --check"},
        {{"--diff", "-s", "d/a.pas"}, "-s -- cannot be combined with --diff"},
        {{"--check", "--diff", "d/a.pas"}, "--diff -- cannot be combined with --check"},
        {{"-j", "65", "d/a.pas", "/B"}, "-j 65 -- the number of workers is a number from 0 to 64"},
        {{"-jx", "d/a.pas", "/B"}, "-j x -- the number of workers is a number from 0 to 64"},
        {{"--jobs"}, "--jobs -- needs a value"},
        {{"--style", "s.sty", "d/a.pas"},
         "--style -- applies to /B, -, --stdout, --check and --diff, not to the workbench"},
        {{"-", "d/a.pas"}, "d/a.pas -- - formats one source: standard input (-) or --stdout FILE"},
        {{"--stdin-filename", "x.pas", "--check", "d/a.pas"},
         "--stdin-filename -- names standard input, which only - reads"},
    };
    for (const auto& [arguments, message] : errors) {
        result = Run(arguments);
        EXPECT_EQ(result.status, 2) << message;
        EXPECT_EQ(result.out, "") << message;
        EXPECT_EQ(result.err, message + "\n(pellux --help lists the options)\n");
    }
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kUnformatted);
    // A refused command line ends before a batch run starts, so no log is written either.
    EXPECT_FALSE(Exists(root_ / "bin/Pellux.LOG"));
}

TEST_F(Modes, WorkerCountFromTheOptionOrTheVariable) {
    WriteFile(root_ / "d/a.pas", kUnformatted);
    RunResult result = Shell("PELLUX_WORKERS=many pellux d/a.pas /B /S");
    EXPECT_EQ(result.status, 2);
    // A bad value in the variable stops the run before the file is touched. The line about --help
    // is missing here, unlike after a bad option.
    EXPECT_EQ(result.err, "PELLUX_WORKERS=many -- the number of workers is a number from 0 to 64\n");
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), kUnformatted);
    result = Shell("PELLUX_WORKERS=many pellux d/a.pas /B /S -j2");
    // The option takes precedence, and the bad variable is then not even reported.
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(ReadFile(root_ / "d/a.pas"), FormattedWith(kUnformatted));
}

TEST_F(Modes, OptionsEndAtTwoDashes) {
    WriteFile(root_ / "d/-x.pas", kUnformatted);
    // The command runs inside d/ so that the name really begins with a dash; "d/-x.pas" would
    // never look like an option.
    const RunResult result = Shell("cd d && pellux --check -- -x.pas");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "-x.pas\n");
}

}  // namespace
}  // namespace pellux
