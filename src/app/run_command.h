// What the command line asks for, from the first argument to the exit status: the Linux options
// (--help, --version, the filter, check and diff modes, --style, --jobs), the index command,
// and the DOS interface (/?, a batch run, the workbench) as it always was.
#pragma once

#include <string>
#include <vector>

namespace pellux {

struct Invocation;
struct Program;

// Reads the arguments, builds the program's objects (their console is standard error in the
// filter, check and diff modes, whose standard output holds only their results) and runs.
// Returns the exit status; a run-time failure ends through the exit handler.
int RunCommand(const std::vector<std::string>& arguments);

// The run itself, on objects already built (their console chosen for the kind of run).
int RunInvocation(Program& program, const Invocation& invocation);

}  // namespace pellux
