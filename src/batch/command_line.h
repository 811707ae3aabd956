// The command line: the usage text, the switch letters and the file patterns.
//
//   pellux [FILENAME] [LINE# COL#] [/B] [/S] [/R]
//
// An argument that begins with "/" is a switch argument ("/B/S", "/bs" and "/B /S" all give
// the letters "BS"), unless it is plainly an absolute path; "-b", "-s", "-r" and "--help" are
// the same switches. Every other argument is a file pattern in batch mode, and the file
// to open (then line and column) in interactive mode.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellux {

// The rows of the usage text, in order (an empty row is an empty line).
const std::vector<std::string_view>& UsageText();

// Answers about the file system that the switch test needs: does a path exist (file or
// directory), is it a directory.
struct PathTests {
    std::function<bool(const std::string&)> exists;
    std::function<bool(const std::string&)> isDirectory;
};

// True when `argument` is a switch argument. An argument beginning with "/" is one unless it
// names an existing file or directory, or the part before its last "/" is an existing
// directory other than the root: `/home/me/src/*.pas` and `/home/me/new.pas` are paths, "/B",
// "/B/S", "/bs" and "/?" are switches.
bool IsSwitchArgument(std::string_view argument, const PathTests& paths);

struct CommandLine {
    bool usage = false;                           // "/?" or "--help" as the first argument
    std::string switchLetters;                    // capitals, in order, at most 26
    std::vector<std::string> filePatterns;  // the other arguments, in order

    bool batch() const { return has('B'); }
    bool showProgress() const { return !has('S'); }
    bool replaceBackups() const { return has('R'); }
    bool has(char letter) const { return switchLetters.find(letter) != std::string::npos; }
};

// Reads the arguments (without the program name).
CommandLine ReadCommandLine(const std::vector<std::string>& arguments, const PathTests& paths);

// The Linux options beside the DOS switches, as formatters run from editors, hooks and CI take
// them. Options may stand anywhere; "--" ends them. A usage error is never taken for a file
// name and never starts the workbench.
enum class RunKind {
    Classic,  // the DOS interface: "/?", a batch run (/B) or the workbench
    Help,     // --help: the usage text, every Linux option, the exit statuses
    Version,  // --version
    Filter,   // "-" (standard input) or --stdout FILE: the reformatted text to standard output
    Check,    // --check FILE...: the names of the files that would change
    Diff,     // --diff FILE...: a unified diff of each file that would change
    Index,    // --index FILE...: the symbol caches
};

struct Invocation {
    RunKind kind = RunKind::Classic;
    CommandLine classic;             // RunKind::Classic: the switches and file patterns
    std::vector<std::string> files;  // Check, Diff, Index: file patterns; Filter: the file or none
    std::string stdinName = "<stdin>";  // Filter from standard input: the name in messages
    bool stdinNameGiven = false;
    std::string style;           // --style FILE, or empty
    std::optional<int> workers;  // -j / --jobs
    std::string error;           // a usage error (exit status 2): the message, else empty
};

// Reads the arguments (without the program name).
Invocation ReadInvocation(const std::vector<std::string>& arguments, const PathTests& paths);

// The worker count of -j, --jobs and PELLUX_WORKERS: a whole number from 0 to 64.
std::optional<int> ParseWorkerCount(std::string_view text);

// The rows --help prints after the usage text: every Linux option, the project style, what
// makes a style file damaged, and the exit statuses of each mode.
const std::vector<std::string_view>& LinuxOptionsText();

// "Pellux " and the version.
std::string VersionText();

}  // namespace pellux
