/*
 * Opens the terminal backend, runs the desktop on it and suspends it before handing back the
 * status; without a backend it prints a hint and returns 1.
 */
#include "app/desktop.h"

#include "app/application.h"
#include "app/program.h"
#include "tui/backend.h"

namespace pellux {

int RunDesktop(Program& program, const std::vector<std::string>& arguments) {
    std::unique_ptr<Backend> backend = OpenTerminalBackend();
    if (!backend) {
        program.messages.consoleLine("Pellux -- the desktop needs a terminal; use /B for batch mode");
        return 1;
    }
    int status = RunDesktopOn(*backend, program, arguments);
    backend->suspend();
    return status;
}

}  // namespace pellux
