// Unified diffs of two arbitrary texts (the input split at its first NUL byte): the changes,
// applied to the old lines, give the new lines; they stand in order without touching; the diff
// is empty exactly when the texts are equal, and every line of it is a header, a hunk head, a
// context, removed or added line, or the note of a missing last line end.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "batch/unified_diff.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    // Long inputs of short random lines cost time quadratic in their length and find nothing a
    // shorter one does not.
    const std::string_view bytes(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 2048));
    const std::size_t cut = bytes.find('\0');
    const std::string_view oldText = bytes.substr(0, cut);
    const std::string_view newText = cut == std::string_view::npos ? std::string_view()
                                                                    : bytes.substr(cut + 1);
    const std::vector<std::string_view> oldLines = DiffLines(oldText);
    const std::vector<std::string_view> newLines = DiffLines(newText);
    const std::vector<LineChange> changes = LineChanges(oldLines, newLines);

    std::vector<std::string_view> applied;
    int oldAt = 0;
    int newAt = 0;
    for (const LineChange& change : changes) {
        Require(change.oldStart >= oldAt && change.newStart >= newAt, "changes out of order");
        Require(change.oldCount > 0 || change.newCount > 0, "an empty change");
        Require(change.oldStart - oldAt == change.newStart - newAt,
                "unequal runs of unchanged lines");
        for (; oldAt < change.oldStart; ++oldAt, ++newAt) {
            Require(oldLines[oldAt] == newLines[newAt], "an unchanged line that differs");
            applied.push_back(oldLines[oldAt]);
        }
        for (int k = 0; k < change.newCount; ++k) applied.push_back(newLines[change.newStart + k]);
        oldAt += change.oldCount;
        newAt += change.newCount;
        Require(oldAt <= static_cast<int>(oldLines.size()) &&
                    newAt <= static_cast<int>(newLines.size()),
                "a change beyond the text");
    }
    for (; oldAt < static_cast<int>(oldLines.size()); ++oldAt) applied.push_back(oldLines[oldAt]);
    Require(applied == newLines, "the changes do not turn the old lines into the new ones");

    const std::string diff = UnifiedDiff(oldText, newText, "f.pas");
    Require(diff.empty() == (oldText == newText), "a diff of equal texts, or none of unequal ones");
    for (std::string_view line : DiffLines(diff)) {
        const char first = line.front();
        Require(first == ' ' || first == '-' || first == '+' || first == '@' || first == '\\',
                "a diff line that is none of its kinds");
        Require(line.back() == '\n', "a diff line without its line end");
    }
    return 0;
}
