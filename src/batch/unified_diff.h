// Unified diffs of two texts, as `diff -u` writes them: hunks with three lines of context,
// headers naming the file, "\ No newline at end of file" after a last line without a line end.
//
// Lines are split at LF only (a CR before it is part of the line), as diff and patch read them.
// The changes are a shortest edit script (Myers' algorithm, in linear space), so where the
// shortest script is unique the hunks are those diff prints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pellux {

// One run of changed lines: `oldCount` lines of the old text from `oldStart` (0-based) are
// replaced by `newCount` lines of the new text from `newStart`.
struct LineChange {
    int oldStart = 0;
    int oldCount = 0;
    int newStart = 0;
    int newCount = 0;

    bool operator==(const LineChange&) const = default;
};

// The text's lines, each with its LF (the last one without, when the text does not end in LF).
std::vector<std::string_view> DiffLines(std::string_view text);

// A shortest list of changes that turns `oldLines` into `newLines`, in order.
std::vector<LineChange> LineChanges(const std::vector<std::string_view>& oldLines,
                                    const std::vector<std::string_view>& newLines);

// The name as a diff header shows it: as it is, or in double quotes with C escapes when it
// holds a blank, a quote, a backslash or a control character (patch reads both forms).
std::string DiffHeaderName(std::string_view name);

// "--- NAME\n+++ NAME\n" and the hunks; empty when the texts are equal.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText, std::string_view name,
                        int context = 3);

}  // namespace pellux
