#include "batch/command_line.h"

#include <cctype>

namespace pellux {

namespace {

constexpr std::size_t kMaxSwitchLetters = 26;

std::string TrimBlanks(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string Capitals(std::string text) {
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
        if (upper != 'B' && upper != 'S' && upper != 'R') return false;
    }
    return true;
}

// An existing file or directory, or a name (a new file, or a pattern with "*" or "?") in an
// existing directory other than the root: "/home/me/new.pas" must not turn into the switch
// letters H, O, M, E, ... (with a B among them it would start a batch run).
bool IsPlainlyAbsolutePath(const std::string& argument, const PathTests& paths) {
    if (paths.exists && paths.exists(argument)) return true;
    std::size_t slash = argument.rfind('/');
    if (slash == 0 || slash == std::string::npos) return false;  // the root itself
    return paths.isDirectory && paths.isDirectory(argument.substr(0, slash));
}

void AppendSwitchLetters(std::string_view argument, std::string& letters) {
    std::string upper = Capitals(TrimBlanks(argument));
    std::size_t from = upper.rfind('-', 0) == 0 ? upper.find_first_not_of('-') : 0;
    if (from == std::string::npos) return;
    for (char c : std::string_view(upper).substr(from)) {
        if (c == '/') continue;
        if (letters.size() < kMaxSwitchLetters) letters.push_back(c);
    }
}

}  // namespace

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

bool IsSwitchArgument(std::string_view argument, const PathTests& paths) {
    if (argument == "--help" || IsDashSwitch(argument)) return true;
    std::string trimmed = TrimBlanks(argument);
    if (trimmed.empty() || trimmed[0] != '/') return false;
    return !IsPlainlyAbsolutePath(std::string(argument), paths);
}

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
            line.fileSpecifications.push_back(argument);
        }
    }
    return line;
}

}  // namespace pellux
