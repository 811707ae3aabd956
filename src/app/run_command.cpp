/*
 * Turns an argument list into one run and its exit status. RunCommand parses the arguments and
 * answers errors, help and version before a Program exists; otherwise it builds one and passes it
 * to RunInvocation, which picks the run by its kind. Batch, filter, check and diff runs have their
 * style files checked before they start, and a failed check ends with kStatusUsageError.
 */
#include "app/run_command.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>

#include "app/index_command.h"
#include "app/program.h"
#include "batch/command_line.h"
#include "batch/format_modes.h"
#include "batch/project_style.h"

namespace pellux {

namespace {

bool WritesOnlyResults(RunKind kind) {
    return kind == RunKind::Filter || kind == RunKind::Check || kind == RunKind::Diff;
}

void PrintHelp() {
    for (std::string_view row : UsageText()) std::cout << row << '\n';
    for (std::string_view row : LinuxOptionsText()) std::cout << row << '\n';
}

// The style files the run would read, checked before anything is touched: false (with the
// reasons on standard error, in batch runs too) when one is damaged.
bool StylesAreSound(Program& program, const Invocation& run) {
    // Dereferenced without a test, so RunInvocation must have set program.styles before calling
    // this.
    ProjectStyles& styles = *program.styles;
    // A filter run without a file argument has no path to look up, so the directory part of
    // stdinName selects the settings file. Classic runs keep their names in classic.filePatterns,
    // the other kinds in files.
    const std::vector<std::string> problems =
        run.kind == RunKind::Filter && run.files.empty()
            ? styles.CheckStyleFiles({styles.SettingsFileForDirectory(DirectoryPart(run.stdinName))})
            : styles.CheckStylesFor(run.kind == RunKind::Classic ? run.classic.filePatterns
                                                                 : run.files);
    for (const std::string& problem : problems) std::cerr << problem << '\n';
    return problems.empty();
}

// The batch workers: --jobs, else PELLUX_WORKERS, which must then be a count too.
bool ChooseWorkers(Program& program, const Invocation& run) {
    // With a count from the command line the environment variable is not read at all, so a
    // malformed value there cannot stop the run.
    if (run.workers) {
        program.formatWorkers = run.workers;
        return true;
    }
    const char* setting = std::getenv("PELLUX_WORKERS");
    // Unset and empty mean the same: formatWorkers keeps the value it already has.
    if (setting == nullptr || *setting == '\0') return true;
    program.formatWorkers = ParseWorkerCount(setting);
    if (program.formatWorkers) return true;
    std::cerr << "PELLUX_WORKERS=" << setting
              << " -- the number of workers is a number from 0 to 64\n";
    return false;
}

}  // namespace

int RunInvocation(Program& program, const Invocation& run) {
    if (run.kind == RunKind::Index) {
        program.SetUpDictionary();
        return RunIndexCommand(program, run.files);
    }
    // A classic run that asks for usage is not treated as batch, even with file patterns, and so
    // skips the worker and style checks.
    const bool batch = run.kind == RunKind::Classic && run.classic.batch() && !run.classic.usage;
    if (run.kind == RunKind::Classic && !batch) return RunProgram(program, run.classic);

    program.styles = std::make_unique<ProjectStyles>(
        program.files, program.workFiles.PreferenceFileName(), run.style);
    if (batch) {
        // The worker count is tested first; if it is bad, the style files are not examined and
        // only that error is printed.
        if (!ChooseWorkers(program, run) || !StylesAreSound(program, run)) {
            return kStatusUsageError;
        }
        return RunProgram(program, run.classic);
    }
    if (!StylesAreSound(program, run)) return kStatusUsageError;
    program.SetUpDictionary();
    // A reader that went away is a failed write with its status, not the end by a signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (run.kind == RunKind::Filter) {
        return RunFilter(program.batchServices(), run.files.empty() ? std::string() : run.files[0],
                         run.stdinName, STDOUT_FILENO);
    }
    // Only Check and Diff are left here, since RunCommand has answered Help and Version itself;
    // the flag tells the two apart.
    return RunCheck(program.batchServices(), run.files, run.kind == RunKind::Diff, STDOUT_FILENO);
}

int RunCommand(const std::vector<std::string>& arguments) {
    // The path tests hold a reference to this object, so it has to outlive the parsing.
    RealFileSystem paths;
    const Invocation run = ReadInvocation(arguments, FileSystemPathTests(paths));
    if (!run.error.empty()) {
        std::cerr << run.error << "\n(pellux --help lists the options)\n";
        return kStatusUsageError;
    }
    if (run.kind == RunKind::Help) {
        PrintHelp();
        return 0;
    }
    if (run.kind == RunKind::Version) {
        std::cout << VersionText() << '\n';
        return 0;
    }
    std::ostream& console = WritesOnlyResults(run.kind) ? std::cerr : std::cout;
    // Declared outside the try block so that the handlers can still reach it; it is null when
    // building the Program itself threw.
    std::unique_ptr<Program> program;
    try {
        program = std::make_unique<Program>(console);
        return RunInvocation(*program, run);
    } catch (const std::bad_alloc&) {
        return RunExitHandler(program.get(), console, kExitOutOfMemory);
    } catch (...) {
        return RunExitHandler(program.get(), console, kExitRuntimeFailure);
    }
}

}  // namespace pellux
