// The safety net before a source is replaced: its reformatted text must hold the same program.
//
// Both texts are scanned with the same neutral scanner options (no kept blank lines, no kept
// tabs, no joined "else if"), so layout never counts. Reserved words and identifiers compare
// without regard to letter case, comments by their text with runs of white space folded, exclude
// regions by their text with white space folded, break lines not at all (the scanner drops them);
// everything else compares exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace pellux {

struct Settings;
class AbortChannel;

struct TokenComparison {
    bool same = true;
    // 1-based lines of the first differing token in each text (or of the end of the shorter one).
    int sourceLine = 0;
    int outputLine = 0;
    // A short description of the difference, e.g. "'then' against 'do'".
    std::string detail;
};

TokenComparison CompareTokenSequences(const std::vector<std::string>& source,
                                      const std::vector<std::string>& output,
                                      const Settings& settings);

// The check itself, as every reformat makes it: true when `text` holds the program of `source`;
// otherwise the abort is set at the source line where they part, "reformatted text differs at
// output line N (...)" followed by `consequence` (", source not replaced", for one).
bool TextHoldsSameProgram(const std::vector<std::string>& source, const std::string& text,
                          const Settings& settings, AbortChannel& abort,
                          std::string_view consequence = {});

}  // namespace pellux
