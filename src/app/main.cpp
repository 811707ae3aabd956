// The program's entry point: the command line decides the kind of run (see app/run_command.h);
// the program's objects are built in start-up order and, unless a batch run, a filter, check,
// diff or index run dealt with it, the desktop runs.
//
// Allocation failures: allocations throw std::bad_alloc; the modules that allocate large
// tables (the dictionary, the help text) catch it where they report "Not enough memory for
// ...", and anything that still escapes ends the program through the exit handler.
#include <string>
#include <vector>

#include "app/run_command.h"

int main(int argc, char** argv) {
    return pellux::RunCommand(std::vector<std::string>(argv + 1, argv + argc));
}
