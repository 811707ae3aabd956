// The interactive workbench: builds the application object (desktop, menu bar, status line,
// indicators), opens the start-up file and runs the event loop until the user quits.
#pragma once

#include <string>
#include <vector>

namespace pellux {

struct Program;

// Runs the desktop on the real terminal; returns the process exit status (0 after Alt-X).
int RunDesktop(Program& program, const std::vector<std::string>& arguments);

}  // namespace pellux
