/*
 * Builds the program's long-lived objects and takes a run from its command line to its exit
 * status. The constructor links the services by reference; RunProgram then sets up the dictionary,
 * lets the command line handler finish the run if it can, and otherwise starts the desktop. The
 * exit handler also works without a Program.
 */
#include "app/program.h"

#include <ostream>

#include "app/desktop.h"
#include "batch/format_workers.h"

namespace pellux {

namespace {

WorkFiles StartWorkFiles(FileSystem& files, std::string homeDirectory) {
    WorkFiles workFiles(files);
    if (homeDirectory.empty()) {
        workFiles.FindHomeDirectory();
    } else {
        workFiles.SetHomeDirectory(std::move(homeDirectory));
    }
    return workFiles;
}

}  // namespace

// Members are built in the order the struct declares them, whatever the order here, and later ones
// use earlier ones: settings needs the file name from workFiles, which needs files. Keep that
// order when moving declarations.
Program::Program(std::ostream& console, FileSystem* fileSystem, std::string homeDirectory)
    : messages(console),
      abort(messages),
      files(fileSystem != nullptr ? *fileSystem : realFiles),
      workFiles(StartWorkFiles(files, std::move(homeDirectory))),
      settings(workFiles.PreferenceFileName(), files, messages),
      dictionary(files, messages, abort),
      capitalizer(settings, tokenNames, dictionary, messages),
      progress(messages),
      engine(EngineServices{settings, abort, tokenNames, files, &capitalizer, &progress}),
      batchLog(files),
      editors(messages, files) {
    settings.ApplySettings();
}

void Program::SetUpDictionary() { dictionary.SetUpDictionary(workFiles.DictionaryFileName()); }

BatchServices Program::batchServices() {
    // Worker count and styles are read at this call, so they must be set before it. The styles
    // pointer is only lent, and is null when none are set.
    return BatchServices{messages,   abort,    files,    workFiles,
                         settings,   dictionary, progress, engine,
                         batchLog,   formatWorkers.value_or(DefaultFormatWorkers()),
                         CommitLimits{}, styles.get()};
}

int RunProgram(Program& program, const std::vector<std::string>& arguments) {
    return RunProgram(program, ReadCommandLine(arguments, FileSystemPathTests(program.files)));
}

int RunProgram(Program& program, const CommandLine& commandLine) {
    program.SetUpDictionary();
    int exitStatus = 0;
    if (HandleCommandLine(commandLine, program.batchServices(), exitStatus)) return exitStatus;
    // The desktop gets the arguments that are not switches: the file, then line and column.
    exitStatus = RunDesktop(program, commandLine.filePatterns);
    program.dictionary.ReleaseDictionary();  // unsaved entries are dropped
    return exitStatus;
}

int RunExitHandler(Program* program, std::ostream& console, int exitCode) {
    if (exitCode == 0) return 0;
    const std::string line = "ExitCode " + std::to_string(exitCode);
    console << '\a' << line << '\n';
    console.flush();
    if (program != nullptr && !program->messages.interactive() && program->batchLog.isOpen()) {
        // Detached before the log closes, so that no later abort report goes to a closed log.
        program->abort.setLog(nullptr);
        program->batchLog.writeLine(line);
        program->batchLog.close();
    }
    return exitCode;
}

}  // namespace pellux
