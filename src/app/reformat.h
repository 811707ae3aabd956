// What the reformat workflow of the workbench rests on (the commands themselves, Reformat
// Source, Align with other and Replace Original, are the application's: app/application.h).
//
// Nothing half-done reaches a file: the engine formats into memory, its text must hold the
// source's tokens, and only then is the scratch file replaced (written beside it and renamed).
// Replace Original checks the scratch file's tokens once more against the text the reformat
// read, and copies the bytes it checked.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace pellux {

struct Program;

// Map Line: with fromOriginal, the output line count of the first pair whose source line is
// at least `line`; otherwise the source line of the first pair whose output line count is at
// least `line`. -1 without a map, with an empty one, or when no pair qualifies.
int MapLine(const LineMap* map, int line, bool fromOriginal);

// The pairs Reformat Source made, by the names their windows hold: so Align and Replace find
// each other whatever the case of the extension ("prog.pas" with "prog.WRK").
class ReformatPairs {
public:
    struct Pair {
        std::string original;
        std::string result;
        // The text the last finished reformat read; empty when that reformat did not finish or
        // its result was used, and there is then nothing to replace the original with.
        std::vector<std::string> sourceText;
        bool finished = false;
    };

    Pair& Remember(const std::string& original, const std::string& result);
    // The pair in which `name` (compared through `same`) is the original or the result.
    Pair* ForOriginal(const std::string& name);
    Pair* ForResult(const std::string& name);
    void Forget(const Pair& pair);

    // How names are compared: the same file on disk, or the same name.
    void setSameFile(std::function<bool(const std::string&, const std::string&)> same) {
        same_ = std::move(same);
    }

private:
    bool Same(const std::string& a, const std::string& b) const {
        return a == b || (same_ && same_(a, b));
    }
    std::list<Pair> pairs_;  // pointers to pairs stay valid while others come and go
    std::function<bool(const std::string&, const std::string&)> same_;
};

// The engine's text for the document (its lines as stored: commit the edit buffer first),
// checked to hold the document's tokens, and the lines it was made from; false after an abort,
// already reported. An aborted run leaves the document's Line Map as it was before the run.
bool FormatIntoMemory(Program& program, SourceDocument& document, std::string& output,
                      std::vector<std::string>& sourceText);

}  // namespace pellux
