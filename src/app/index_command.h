// pellux --index FILE...: builds or refreshes the symbol cache of every file the file patterns
// name (wildcards as in batch mode), for users with large trees of units.
#pragma once

#include <string>
#include <vector>

namespace pellux {

struct Program;

// The command-line word that starts the command.
inline constexpr const char* kIndexSwitch = "--index";

// One line per file on the console: "NAME: n symbols", or the abort report (which begins with
// the file name); then "i indexed, a aborted". Runs non-interactively, without log or progress
// dots. Returns 1 when a file aborted or could not be read, or nothing was named; otherwise 0.
int RunIndexCommand(Program& program, const std::vector<std::string>& filePatterns);

}  // namespace pellux
