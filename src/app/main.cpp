// The program's entry point: builds the program's objects in start-up order, hands the command
// line to the batch driver and, unless that dealt with it, runs the desktop.
//
// Allocation failures: allocations throw std::bad_alloc; the modules that allocate large
// tables (the dictionary, the help text) catch it where they report "Not enough memory for
// ...", and anything that still escapes ends the program here through the exit handler.
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/index_command.h"

int main(int argc, char** argv) {
    using namespace pellux;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::unique_ptr<Program> program;
    try {
        program = std::make_unique<Program>(std::cout);
        if (!arguments.empty() && arguments.front() == kIndexSwitch) {  // pellux --index FILE...
            program->SetUpDictionary();
            return RunIndexCommand(*program, {arguments.begin() + 1, arguments.end()});
        }
        return RunProgram(*program, arguments);
    } catch (const std::bad_alloc&) {
        return RunExitHandler(program.get(), std::cout, kExitOutOfMemory);
    } catch (...) {
        return RunExitHandler(program.get(), std::cout, kExitRuntimeFailure);
    }
}
