/*
 * Formats a document into memory, translates line numbers between source and result, and remembers
 * which names belong together. A finished run leaves its line map in the document, and MapLine
 * reads such a map in either direction.
 */
#include "app/reformat.h"

#include "app/program.h"
#include "batch/work_files.h"
#include "engine/line_builder.h"
#include "engine/same_tokens.h"
#include "text/text.h"

namespace pellux {

int MapLine(const LineMap* map, int line, bool fromOriginal) {
    if (map == nullptr) return -1;
    for (const LineMapPair& pair : *map) {
        if (fromOriginal && pair.sourceLine >= line) return pair.outputLine;
        if (!fromOriginal && pair.outputLine >= line) return pair.sourceLine;
    }
    return -1;
}

// ---- ReformatPairs ----

ReformatPairs::Pair& ReformatPairs::Remember(const std::string& original, const std::string& result) {
    for (Pair& pair : pairs_) {
        // One matching name is enough to reuse a pair, which then takes both new names; its
        // sourceText and finished flag stay as they were.
        if (Same(pair.original, original) || Same(pair.result, result)) {
            pair.original = original;
            pair.result = result;
            return pair;
        }
    }
    pairs_.push_back(Pair{original, result, {}, false});
    return pairs_.back();
}

ReformatPairs::Pair* ReformatPairs::ForOriginal(const std::string& name) {
    for (Pair& pair : pairs_)
        if (Same(pair.original, name)) return &pair;
    return nullptr;
}

ReformatPairs::Pair* ReformatPairs::ForResult(const std::string& name) {
    for (Pair& pair : pairs_)
        if (Same(pair.result, name)) return &pair;
    return nullptr;
}

void ReformatPairs::Forget(const Pair& pair) {
    // Compares addresses, not names, so the argument must refer to an element of this list; a copy
    // would remove nothing.
    std::erase_if(pairs_, [&](const Pair& p) { return &p == &pair; });
}

bool FormatIntoMemory(Program& program, SourceDocument& document, std::string& output,
                      std::vector<std::string>& sourceText) {
    Engine& engine = program.engine;
    AbortChannel& abort = program.abort;
    // An aborted run must not leave Align with a map of text that no window shows.
    const LineMap* oldMap = document.lineMap();
    const LineMap keptMap = oldMap != nullptr ? *oldMap : LineMap{};
    // Copied before the run, both for the token comparison and for the caller.
    std::vector<std::string> read = document.lines();
    StringSink sink;
    engine.StartRun(document, sink);
    if (!abort.aborted()) engine.RunAll();
    engine.FinishRun();
    if (!abort.aborted()) {
        // The safety net of the batch path: the laid-out text must hold the source's program.
        abort.setConditionalCompilationSeen(false);
        if (TextHoldsSameProgram(read, sink.text, program.settings.working(), abort,
                                 ", result not written")) {
            output = std::move(sink.text);
            sourceText = std::move(read);
            return true;
        }
    }
    // Reached after an abort or a failed comparison, with output and sourceText untouched. If
    // there was no map before, one made by the run is emptied.
    if (document.lineMap() != nullptr) *document.lineMap() = keptMap;
    return false;
}

}  // namespace pellux
