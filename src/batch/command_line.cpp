/*
 * Sorts command-line arguments into options, switch letters and operands, and holds the fixed help
 * texts. ReadInvocation answers a leading "/?" itself and gives any other list to a one-use
 * InvocationReader, which reads all arguments first and only then checks the operands against the
 * kind of run they chose. ReadCommandLine is the plainer reader, knowing just switches and file
 * patterns; both decide through IsSwitchArgument and gather letters through AppendSwitchLetters.
 * Errors are returned as text in the Invocation and nothing is printed here. The file system is
 * asked only through the PathTests callbacks.
 */
#include "batch/command_line.h"

#include <cctype>
#include <charconv>

#ifndef PELLUX_VERSION
// Used only when the build defines no version; a definition from the build must be a quoted
// string, since VersionText appends it to text.
#define PELLUX_VERSION "4.0"
#endif

namespace pellux {

namespace {

// Counts over all switches of a command line together; letters past it are dropped without an
// error.
constexpr std::size_t kMaxSwitchLetters = 26;

// Strips spaces only, so a tab stays; text of nothing but spaces becomes empty.
std::string TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string Capitals(std::string text) {
    // std::toupper is undefined for negative values, which bytes above 127 have where char is
    // signed, hence the inner cast.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsUsageArgument(std::string_view argument) {
    return argument == "/?" || argument == "--help";
}

// "-b", "-s", "-r" (also combined, "-bs") are the dash spellings of the switches.
bool IsDashSwitch(std::string_view argument) {
    if (argument.size() < 2 || argument[0] != '-') return false;
    for (char c : argument.substr(1)) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // One other letter makes the whole argument no switch: "-bs" is one, "-bx" is not. A
        // second dash fails here too, so "--" and the long options never pass.
        if (upper != 'B' && upper != 'S' && upper != 'R') return false;
    }
    return true;
}

// An existing file or directory, or a name (a new file, or a pattern with "*" or "?") in an
// existing directory other than the root: "/home/me/new.pas" must not turn into the switch
// letters H, O, M, E, ... (with a B among them it would start a batch run).
bool IsPlainlyAbsolutePath(const std::string& argument, const PathTests& paths) {
    // A callback that is not set counts as "no"; with neither set, every argument beginning with
    // "/" is a switch.
    if (paths.exists && paths.exists(argument)) return true;
    // "/home/me/new.pas" is cut to "/home/me", which must be a directory. In "/B" the last slash
    // is at 0, so it stays a switch unless something of that very name exists.
    std::size_t slash = argument.rfind('/');
    if (slash == 0 || slash == std::string::npos) return false;  // the root itself
    return paths.isDirectory && paths.isDirectory(argument.substr(0, slash));
}

void AppendSwitchLetters(std::string_view argument, std::string& letters) {
    std::string upper = Capitals(TrimBlanks(argument));
    // Dashes are skipped only at the front, slashes anywhere: "-bs" and "/B/S" both add B and S.
    // Any other character is kept as a letter.
    std::size_t from = upper.rfind('-', 0) == 0 ? upper.find_first_not_of('-') : 0;
    // Nothing but dashes leaves no letter to add, and substr would throw on npos.
    if (from == std::string::npos) return;
    for (char c : std::string_view(upper).substr(from)) {
        if (c == '/') continue;
        if (letters.size() < kMaxSwitchLetters) letters.push_back(c);
    }
}

// The options that take a value, in either spelling: "--style FILE" or "--style=FILE".
bool TakesValue(std::string_view option) {
    // ReadLongOption dereferences the value of these options, so one that needs a value must be
    // listed here. "-j" is missing because ReadArgument handles it itself.
    return option == "--stdout" || option == "--stdin-filename" || option == "--style" ||
           option == "--jobs";
}

// Reads the arguments one by one; options first decide the kind of run, then the operands are
// checked against it.
class InvocationReader {
public:
    InvocationReader(const std::vector<std::string>& arguments, const PathTests& paths)
        : arguments_(arguments), paths_(paths) {}

    Invocation Read() {
        // Value also advances next_, so an argument consumed as a value is not read again. The
        // first error ends the loop and skips the operand check.
        for (next_ = 0; next_ < arguments_.size() && invocation_.error.empty(); ++next_) {
            ReadArgument(arguments_[next_]);
        }
        if (invocation_.error.empty()) CheckOperands();
        return invocation_;
    }

private:
    // The order of the tests matters: "--" must come before the long options it is a prefix of,
    // and "-j" before the switch test, which would leave "-j4" to be an operand. After "--" even
    // "/B" is an operand.
    void ReadArgument(const std::string& argument) {
        if (endOfOptions_) {
            operands_.push_back(argument);
        } else if (argument == "--") {
            endOfOptions_ = true;
        } else if (argument == "-") {
            SetKind(RunKind::Filter, "-");
        } else if (argument.starts_with("--")) {
            ReadLongOption(argument);
        } else if (argument.starts_with("-j")) {
            // "-j4" carries its number; a bare "-j" takes the next argument. "-j=4" fails, because
            // "=4" is no number.
            SetWorkers("-j", argument.size() > 2 ? std::optional<std::string>(argument.substr(2))
                                                 : Value("-j"));
        } else if (IsSwitchArgument(argument, paths_)) {
            if (firstSwitch_.empty()) firstSwitch_ = argument;
            switches_.push_back(argument);
        } else {
            operands_.push_back(argument);
        }
    }

    void ReadLongOption(const std::string& argument) {
        // Split at the first "=", so "--style=a=b.sty" has the value "a=b.sty". Without one,
        // substr takes the whole argument as the name.
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) {
            if (!TakesValue(name)) return Fail(argument + " -- unknown option");
            value = argument.substr(equals + 1);
        } else if (TakesValue(name)) {
            value = Value(name);
            // Value has already recorded the error.
            if (!value) return;
        }
        if (name == "--help") return SetKind(RunKind::Help, name);
        if (name == "--version") return SetKind(RunKind::Version, name);
        if (name == "--check") return SetKind(RunKind::Check, name);
        if (name == "--diff") return SetKind(RunKind::Diff, name);
        if (name == "--index") return SetKind(RunKind::Index, name);
        if (name == "--stdout") {
            SetKind(RunKind::Filter, name);
            stdoutFile_ = *value;
            return;
        }
        if (name == "--stdin-filename") {
            invocation_.stdinName = *value;
            // A flag of its own, because "--stdin-filename=" gives an empty name that still counts
            // as given.
            invocation_.stdinNameGiven = true;
            return;
        }
        if (name == "--style") {
            // CheckOperands takes an empty style to mean that none was given, so an empty name
            // must not get through.
            if (value->empty()) return Fail("--style -- needs a file name");
            invocation_.style = *value;
            return;
        }
        if (name == "--jobs") return SetWorkers(name, value);
        Fail(argument + " -- unknown option");
    }

    // The argument after an option, which is its value whatever it looks like.
    std::optional<std::string> Value(const std::string& option) {
        if (next_ + 1 >= arguments_.size()) {
            Fail(option + " -- needs a value");
            return std::nullopt;
        }
        // Incremented before use, which steps over the value: in "--style --check" the style file
        // is "--check" and no check run is chosen.
        return arguments_[++next_];
    }

    void SetWorkers(const std::string& option, const std::optional<std::string>& value) {
        // An absent value means that Value failed and left its message.
        if (!value) return;
        invocation_.workers = ParseWorkerCount(*value);
        if (!invocation_.workers) {
            const std::string given = value->empty() ? option : option + " " + *value;
            Fail(given + " -- the number of workers is a number from 0 to 64");
        }
    }

    void SetKind(RunKind kind, const std::string& option) {
        // Compares spellings, not kinds: "-" with "--stdout" is refused although both are filter
        // runs. Repeating "--check" is harmless, but a filter option given twice is refused below,
        // since a filter run takes one source.
        if (!kindOption_.empty() && kindOption_ != option) {
            return Fail(option + " -- cannot be combined with " + kindOption_);
        }
        if (!kindOption_.empty() && kind == RunKind::Filter) {
            return Fail(option + " -- given twice");
        }
        invocation_.kind = kind;
        kindOption_ = option;
    }

    void Fail(std::string message) {
        // The first error is the one reported; later ones are ignored.
        if (invocation_.error.empty()) invocation_.error = std::move(message);
    }

    void CheckOperands() {
        Invocation& run = invocation_;
        // Help and version accept any operands and switches and ignore them.
        if (run.kind == RunKind::Help || run.kind == RunKind::Version) return;
        if (run.stdinNameGiven && kindOption_ != "-") {
            return Fail("--stdin-filename -- names standard input, which only - reads");
        }
        if (run.kind == RunKind::Classic) {
            // Not ReadCommandLine: a "/?" among the switches is no usage request here.
            for (const std::string& argument : switches_) {
                AppendSwitchLetters(argument, run.classic.switchLetters);
            }
            run.classic.filePatterns = operands_;
            // Asked only after the letters are gathered, as they decide whether this is a batch
            // run. workers is an optional, so "-j 0" counts as given and is refused here too. With
            // both options present the message names "--style".
            if ((!run.style.empty() || run.workers) && !run.classic.batch()) {
                Fail(std::string(!run.style.empty() ? "--style" : "--jobs") +
                     " -- applies to /B, -, --stdout, --check and --diff, not to the workbench");
            }
            return;
        }
        if (!firstSwitch_.empty()) {
            return Fail(firstSwitch_ + " -- cannot be combined with " + kindOption_);
        }
        if (run.kind == RunKind::Filter) {
            if (!operands_.empty()) {
                return Fail(operands_.front() + " -- " + kindOption_ +
                            " formats one source: standard input (-) or --stdout FILE");
            }
            // For "-" the file list stays as it was, without a name for standard input.
            if (kindOption_ == "--stdout") run.files = {stdoutFile_};
            return;
        }
        // May be empty: naming no file is not an error at this point.
        run.files = operands_;
    }

    // References, not copies: the arguments and the path tests must outlive the reader.
    const std::vector<std::string>& arguments_;
    const PathTests& paths_;
    std::size_t next_ = 0;
    bool endOfOptions_ = false;
    Invocation invocation_;
    std::string kindOption_;  // the option that chose the kind of run
    std::string firstSwitch_;
    std::string stdoutFile_;
    // Kept as typed; only a classic run turns them into letters.
    std::vector<std::string> switches_;
    std::vector<std::string> operands_;
};

}  // namespace

// Accepts plain decimal digits only: from_chars takes no leading blank or "+", "4x" stops before
// the end, "-1" fails the range test and an overflowing number comes back as an error. The limit
// of 64 is repeated in the SetWorkers message and in LinuxOptionsText; change them together.
std::optional<int> ParseWorkerCount(std::string_view text) {
    int count = -1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    if (text.empty() || error != std::errc() || stop != end || count < 0 || count > 64) {
        return std::nullopt;
    }
    return count;
}

Invocation ReadInvocation(const std::vector<std::string>& arguments, const PathTests& paths) {
    // Only in first place; this sets the classic usage flag, whereas "--help" chooses
    // RunKind::Help.
    if (!arguments.empty() && arguments.front() == "/?") {  // whatever follows it
        Invocation usage;
        usage.classic.usage = true;
        return usage;
    }
    return InvocationReader(arguments, paths).Read();
}

std::string VersionText() { return std::string("Pellux ") + PELLUX_VERSION; }

const std::vector<std::string_view>& LinuxOptionsText() {
    // Built on the first call and shared afterwards; the views point into string literals, so the
    // returned reference stays valid.
    static const std::vector<std::string_view> rows = {
        "Linux options (anywhere on the line; -- ends them; FILE may be a wildcard):",
        " -                      reformat standard input to standard output",
        " --stdout FILE          reformat FILE to standard output, FILE unchanged",
        " --stdin-filename NAME  standard input's name in messages and for its style (<stdin>)",
        " --check FILE...        print the name of each file that would change",
        " --diff FILE...         print a unified diff of each file that would change",
        " --style FILE.STY       take the settings from this style file, not Pellux.INI",
        " -j N, --jobs N         batch worker threads, 0 to 64 (wins over PELLUX_WORKERS)",
        " --index FILE...        build or refresh the symbol cache of each file",
        " --version              print the name and version",
        " --help                 print this text",
        "Filter, check and diff write no file; their messages go to standard error.",
        "",
        "Project style: without --style, the nearest .pellux.sty (a saved style) in a source's",
        "folder or a folder above it is that source's style in every mode but the workbench;",
        "without one, Pellux.INI. A style file is damaged when it cannot be read, is shorter",
        "than 279 bytes, does not begin with the version 4.00 or holds a value the settings",
        "dialogs refuse; then nothing is touched and the status is 2.",
        "",
        "Exit statuses:",
        " batch (/B)       0 done; 1 an abort, a refused file, a held lock, a log not written;",
        "                  2 a usage or style error",
        " --check, --diff  0 nothing would change; 1 something would change; 2 trouble (an",
        "                  abort, a refused file, no file matched a name, no file named, a",
        "                  usage or style error); trouble wins",
        " -, --stdout      0 formatted or echoed; 1 the input aborted, was refused or could not",
        "                  be read; 2 a usage, style or output error",
        " --index          0 every file indexed; 1 an abort, an unreadable file, nothing named",
        " any mode         2 a usage error; after the line \"ExitCode N\": 203 out of memory,",
        "                  217 another run-time failure",
        "",
    };
    return rows;
}

// LINE# and COL# get no treatment of their own in the readers here: the numbers land among the
// file patterns in the order given.
const std::vector<std::string_view>& UsageText() {
    static const std::vector<std::string_view> rows = {
        "Pellux.",
        "",
        "PELLUX_n [FILENAME] [LINE# COL#] [/B] [/S] [/R]",
        "",
        " No parameters or just FILENAME starts interactive mode.",
        " FILENAME -- file to reformat, wildcards accepted in batch mode.",
        " [LINE# COL#] initial cursor location, interactive mode only.",
        "",
        " /B -- batch mode",
        " The following are only for batch mode:",
        " /S -- silent, do not show progress",
        " /R -- replace existing backup files",
        "",
        "You should use interactive mode until you get the settings",
        "the way you like them.",
        "",
        "NOTE: Only reformatting can be done in batch mode.",
        "",
    };
    return rows;
}

// "--help" counts as a switch so that it is not taken for a file name; ReadCommandLine must then
// skip it, or its letters would be added. Dash switches are not checked against existing files,
// while an argument beginning with "/" is.
bool IsSwitchArgument(std::string_view argument, const PathTests& paths) {
    if (argument == "--help" || IsDashSwitch(argument)) return true;
    std::string trimmed = TrimBlanks(argument);
    if (trimmed.empty() || trimmed[0] != '/') return false;
    return !IsPlainlyAbsolutePath(std::string(argument), paths);
}

// Knows no long options besides "--help": "--check" or "-j4" ends up as a file pattern here.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments, const PathTests& paths) {
    CommandLine line;
    if (!arguments.empty() && IsUsageArgument(arguments.front())) {
        line.usage = true;
        return line;
    }
    for (const std::string& argument : arguments) {
        if (argument == "--help") continue;  // like "/?" after the first place: no letter
        if (IsSwitchArgument(argument, paths)) {
            AppendSwitchLetters(argument, line.switchLetters);
        } else {
            line.filePatterns.push_back(argument);
        }
    }
    return line;
}

}  // namespace pellux
