// The objects the program owns, built in start-up order, and the program's start and end.
//
// Tests build a Program on a temporary home directory with a string stream as the console and,
// where a step is to fail, a FaultyFileSystem in front of the real one.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/messages.h"
#include "batch/batch.h"
#include "batch/project_style.h"
#include "report/progress.h"
#include "batch/work_files.h"
#include "capitalize/capitalize.h"
#include "report/abort.h"
#include "engine/engine.h"
#include "editor/editor.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "tokens/token_kinds.h"

namespace pellux {

// Exit codes of run-time failures the program catches (the numbers of the classic run-time
// errors): out of memory, and any other failure that escaped a module.
constexpr int kExitOutOfMemory = 203;
constexpr int kExitRuntimeFailure = 217;

struct Program {
    // `files` null means the operating system itself; `homeDirectory` empty means Find Home
    // Directory (the program file's directory, or ~/.config/pellux/).
    Program(std::ostream& console, FileSystem* files = nullptr, std::string homeDirectory = {});
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up step after the settings: the dictionary's file name, an empty table.
    void SetUpDictionary();
    // What the batch driver receives.
    BatchServices batchServices();

    Messages messages;
    AbortChannel abort;
    RealFileSystem realFiles;
    FileSystem& files;
    WorkFiles workFiles;
    SettingsStore settings;
    TokenNameTable tokenNames;
    Dictionary dictionary;
    Capitalizer capitalizer;
    Progress progress;
    Engine engine;
    BatchLog batchLog;
    // Set by the command line for non-interactive runs: the number of batch workers (none:
    // PELLUX_WORKERS or the machine's choice) and the style of each source (none: Pellux.INI).
    std::optional<int> formatWorkers;
    std::unique_ptr<ProjectStyles> styles;
    // The editor windows' shared state: the Clipboard (empty at start), the Current Editor and
    // Block Prefix Pending. It outlives the desktop, whose views clear it as they go.
    EditorState editors;
};

// The main sequence after the objects exist: the dictionary, the command line, then either the
// batch run or the desktop (which gets the arguments that are not switches: the file to open,
// then line and column). Returns the exit status.
int RunProgram(Program& program, const std::vector<std::string>& arguments);
// The same for a command line already read.
int RunProgram(Program& program, const CommandLine& commandLine);

// The exit handler, for an exit code that is not 0: the bell and "ExitCode <n>" on the console,
// and in batch mode the same line in the batch log, which it then closes. `program` may be null
// (a failure while the objects were being built). Returns the exit code.
int RunExitHandler(Program* program, std::ostream& console, int exitCode);

}  // namespace pellux
