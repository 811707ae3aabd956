/*
 * Expands the file patterns through the batch driver, loads each match into a document, builds its
 * symbols and prints one line for it, then a tally. The reporting switches it shares with the rest
 * of the Program are saved first, silenced for the loop and put back afterwards, so the caller
 * finds them as they were.
 */
#include "app/index_command.h"

#include <cerrno>
#include <string>

#include "app/program.h"
#include "document/document.h"
#include "symbols/symbols.h"

namespace pellux {

namespace {

std::string SymbolCountText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " symbol" : " symbols");
}

// The console line for one file; false when the file aborted or could not be read.
bool IndexFile(Program& program, const std::string& name, std::string& line) {
    // A new document for each file, so the count printed below is that file's own.
    SourceDocument document(program.messages, 200, 100);
    const IoError loadError = document.LoadDocument(program.files, name);
    // Told apart from other load errors because the limit is counted in lines, which the system's
    // error text would not say.
    if (loadError == EFBIG) {
        line = name + " -- more than " + std::to_string(MaxLineCount) + " lines";
        return false;
    }
    if (loadError != 0) {
        line = name + " -- Cannot open input file (" + ErrorText(loadError) + ")";
        return false;
    }
    const BuildSymbolsResult result = BuildSymbols(program.engine, program.files, document);
    if (result.code != AbortCode::No) {
        line = program.abort.lastReport();
        // Falls back on the name of the abort code when the channel kept no report.
        if (line.empty()) line = name + " -- " + std::string(ErrorName(result.code));
        return false;
    }
    line = name + ": " + SymbolCountText(document.symbolTable().count());
    // The symbols were built even though the cache was not written, so the file still counts as
    // indexed and its line carries a note.
    if (result.cacheError != 0) {
        line += " (cache " + SymbolCacheName(name) + " not written -- " +
                ErrorText(result.cacheError) + ")";
    }
    return true;
}

}  // namespace

int RunIndexCommand(Program& program, const std::vector<std::string>& filePatterns) {
    Messages& messages = program.messages;
    if (filePatterns.empty()) {
        messages.consoleLine(std::string("Usage: pellux ") + kIndexSwitch + " FILE...");
        return 1;
    }
    // Abort reports go nowhere but the lines below: no box, no log, no dots.
    const bool wasInteractive = messages.interactive();
    const bool showedProgress = program.progress.showProgress();
    LineSink* log = program.abort.log();
    messages.setInteractive(false);
    program.progress.setShowProgress(false);
    program.abort.setLog(nullptr);

    BatchDriver driver(program.batchServices());
    const std::vector<std::string> names = driver.MatchingFiles(filePatterns);
    int indexed = 0;
    int aborted = 0;
    for (const std::string& name : names) {
        std::string line;
        if (IndexFile(program, name, line)) {
            ++indexed;
        } else {
            ++aborted;
        }
        messages.consoleLine(line);
    }
    if (names.empty()) messages.consoleLine(std::string(kIndexSwitch) + " -- no matching file");
    messages.consoleLine(std::to_string(indexed) + " indexed, " + std::to_string(aborted) +
                         " aborted");

    program.abort.setLog(log);
    program.progress.setShowProgress(showedProgress);
    messages.setInteractive(wasInteractive);
    // Three files with one aborted print "2 indexed, 1 aborted" and give 1; patterns that match
    // nothing also give 1.
    return aborted > 0 || names.empty() ? 1 : 0;
}

}  // namespace pellux
