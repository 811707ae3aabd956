/*
 * Turns two texts into a unified diff. DiffLines cuts each text into views, NumberLines replaces
 * the lines by integers, and EditScript marks which of them are deleted or inserted. LineChanges
 * gathers the marks into runs, and UnifiedDiff joins nearby runs into hunks with context around
 * them. Lines are views into the caller's texts from start to end, so both texts must stay alive
 * and unchanged as long as the views are used.
 */
#include "batch/unified_diff.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace pellux {

namespace {

// Each distinct line gets a number: the comparison then looks at integers only.
struct NumberedLines {
    std::vector<int> oldIds;
    std::vector<int> newIds;
};

NumberedLines NumberLines(const std::vector<std::string_view>& oldLines,
                          const std::vector<std::string_view>& newLines) {
    // One map serves both texts, so equal numbers mean equal lines across them. Old lines A B A
    // and new lines B C become 0 1 0 and 1 2.
    std::unordered_map<std::string_view, int> ids;
    ids.reserve(oldLines.size() + newLines.size());
    NumberedLines numbered;
    auto number = [&ids](const std::vector<std::string_view>& lines, std::vector<int>& out) {
        out.reserve(lines.size());
        for (std::string_view line : lines) {
            // The size is taken before the insertion, so a new line gets the next free number. For
            // a known line emplace changes nothing and returns the number it already has.
            out.push_back(ids.emplace(line, static_cast<int>(ids.size())).first->second);
        }
    };
    number(oldLines, numbered.oldIds);
    number(newLines, numbered.newIds);
    return numbered;
}

// Myers' divide and conquer: the middle snake of a shortest edit path splits the problem in
// two, so memory stays linear in the lengths of the texts. Marks the lines that change.
class EditScript {
public:
    // Keeps references to both number lists, which must outlive the script. All marks start out
    // false and Compare only ever sets them.
    EditScript(const std::vector<int>& a, const std::vector<int>& b)
        : a_(a), b_(b), deleted_(a.size(), false), inserted_(b.size(), false) {}

    // Works on half-open ranges. Equal lines at both ends are trimmed first and stay unmarked: 0 1
    // 2 against 0 3 2 leaves only 1 against 3. What remains is a pure insertion, a pure deletion,
    // or a mix that is split and compared again.
    void Compare(int aLow, int aHigh, int bLow, int bHigh) {
        while (aLow < aHigh && bLow < bHigh && a_[aLow] == b_[bLow]) ++aLow, ++bLow;
        while (aLow < aHigh && bLow < bHigh && a_[aHigh - 1] == b_[bHigh - 1]) --aHigh, --bHigh;
        if (aLow == aHigh) {
            std::fill(inserted_.begin() + bLow, inserted_.begin() + bHigh, true);
        } else if (bLow == bHigh) {
            std::fill(deleted_.begin() + aLow, deleted_.begin() + aHigh, true);
        } else {
            int x = 0;
            int y = 0;
            // False means the ranges have no line in common, so the old one is deleted and the new
            // one inserted as a whole.
            if (!MiddleSnake(aLow, aHigh, bLow, bHigh, x, y)) {
                std::fill(deleted_.begin() + aLow, deleted_.begin() + aHigh, true);
                std::fill(inserted_.begin() + bLow, inserted_.begin() + bHigh, true);
                return;
            }
            // The split point is already in x and y, so both recursive calls may overwrite the
            // shared search arrays.
            Compare(aLow, aLow + x, bLow, bLow + y);
            Compare(aLow + x, aHigh, bLow + y, bHigh);
        }
    }

    const std::vector<bool>& deleted() const { return deleted_; }
    const std::vector<bool>& inserted() const { return inserted_; }

private:
    // Searches from both ends at once; (x, y), relative to the low corner, is where the forward
    // path of a shortest script meets the backward one. Both ranges are non-empty and differ at
    // both ends.
    bool MiddleSnake(int aLow, int aHigh, int bLow, int bHigh, int& splitX, int& splitY) {
        const int n = aHigh - aLow;
        const int m = bHigh - bLow;
        // Each side has to search only half of the longest possible script. For n = 2 and m = 3
        // this is 3, with 8 array slots; diagonals -2 to 2 use indexes 1 to 5, and their
        // neighbours 0 to 6 still fit.
        const int maxD = (n + m + 1) / 2;
        const int offset = maxD;
        const int length = 2 * maxD + 2;
        forward_.assign(static_cast<std::size_t>(length), -1);
        backward_.assign(static_cast<std::size_t>(length), -1);
        // Seeds the search: at d = 0 the first step reads the slot above diagonal 0 and so starts
        // at x = 0.
        forward_[offset + 1] = 0;
        backward_[offset + 1] = 0;
        const int delta = n - m;
        // A script's length is odd exactly when n - m is. An odd one is met in the forward pass,
        // when the backward side is one step behind; an even one in the backward pass, when both
        // have taken d steps.
        const bool oddDelta = delta % 2 != 0;  // the forward search meets the backward one
        int k1Start = 0, k1End = 0, k2Start = 0, k2End = 0;
        for (int d = 0; d < maxD; ++d) {
            for (int k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
                const int k1Offset = offset + k1;
                // Each slot holds the furthest x reached on its diagonal, where k1 = x1 - y1.
                // Coming from the diagonal above keeps x (an insertion), coming from the one below
                // adds 1 (a deletion); the neighbour that got further wins, and at the edges only
                // one exists.
                int x1 = k1 == -d || (k1 != d && forward_[k1Offset - 1] < forward_[k1Offset + 1])
                             ? forward_[k1Offset + 1]
                             : forward_[k1Offset - 1] + 1;
                int y1 = x1 - k1;
                while (x1 < n && y1 < m && a_[aLow + x1] == b_[bLow + y1]) ++x1, ++y1;
                forward_[k1Offset] = x1;
                if (x1 > n) {
                    // This diagonal has left the grid on the right, so later rounds skip it;
                    // k1Start does the same for the bottom edge.
                    k1End += 2;
                } else if (y1 > m) {
                    k1Start += 2;
                } else if (oddDelta) {
                    // The same diagonal as counted from the far corner: (n - x) - (m - y) is delta
                    // - k1. With n = 5, m = 2 and k1 = 1 it is 2.
                    const int k2Offset = offset + delta - k1;
                    if (k2Offset >= 0 && k2Offset < length && backward_[k2Offset] != -1 &&
                        x1 >= n - backward_[k2Offset]) {
                        splitX = x1, splitY = y1;
                        return true;
                    }
                }
            }
            for (int k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
                const int k2Offset = offset + k2;
                int x2 = k2 == -d || (k2 != d && backward_[k2Offset - 1] < backward_[k2Offset + 1])
                             ? backward_[k2Offset + 1]
                             : backward_[k2Offset - 1] + 1;
                int y2 = x2 - k2;
                while (x2 < n && y2 < m && a_[aHigh - x2 - 1] == b_[bHigh - y2 - 1]) ++x2, ++y2;
                backward_[k2Offset] = x2;
                if (x2 > n) {
                    k2End += 2;
                } else if (y2 > m) {
                    k2Start += 2;
                } else if (!oddDelta) {
                    const int k1Offset = offset + delta - k2;
                    if (k1Offset >= 0 && k1Offset < length && forward_[k1Offset] != -1) {
                        const int x1 = forward_[k1Offset];
                        const int y1 = offset + x1 - k1Offset;
                        // The paths touch or overlap once the forward x reaches the backward one,
                        // which is measured from the end. The split is the forward point here too,
                        // as in the first pass.
                        if (x1 >= n - x2) {
                            splitX = x1, splitY = y1;
                            return true;
                        }
                    }
                }
            }
        }
        // A single shared line would shorten the script to at most n + m - 2 steps, which the
        // rounds above cover, so getting here means there is none.
        return false;
    }

    const std::vector<int>& a_;
    const std::vector<int>& b_;
    std::vector<bool> deleted_;
    std::vector<bool> inserted_;
    std::vector<int> forward_;
    std::vector<int> backward_;
};

// "-3,2" / "+1" / "-0,0": the first line (1-based) and the count, the count left out when it is
// 1, and the line before the range when it is empty.
std::string HunkRange(char sign, int start, int count) {
    std::string range(1, sign);
    // `start` counts from 0: start 4 with count 3 gives "5,3", while start 4 with count 0 gives
    // "4,0".
    range += std::to_string(count == 0 ? start : start + 1);
    if (count != 1) range += "," + std::to_string(count);
    return range;
}

void AppendLine(std::string& out, char sign, std::string_view line) {
    out += sign;
    out.append(line);
    // Lines carry their own newline, so only the last line of a text can lack one.
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

// The newline stays part of its line, so "a" and "a\n" count as different and a changed line
// ending shows up in the diff. "a\nb" gives two lines, a final newline adds no empty line, and an
// empty text gives none.
std::vector<std::string_view> DiffLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::vector<LineChange> LineChanges(const std::vector<std::string_view>& oldLines,
                                    const std::vector<std::string_view>& newLines) {
    const NumberedLines numbered = NumberLines(oldLines, newLines);
    EditScript script(numbered.oldIds, numbered.newIds);
    const int n = static_cast<int>(oldLines.size());
    const int m = static_cast<int>(newLines.size());
    script.Compare(0, n, 0, m);
    const std::vector<bool>& deleted = script.deleted();
    const std::vector<bool>& inserted = script.inserted();
    std::vector<LineChange> changes;
    int i = 0;
    int j = 0;
    while (i < n || j < m) {
        // Unmarked lines pair up in order and are equal in number on both sides, so neither index
        // can run out while the other still has one. This is what guarantees that every turn
        // advances.
        if (i < n && j < m && !deleted[i] && !inserted[j]) {
            ++i, ++j;
            continue;
        }
        // Adjacent deletions and insertions form one change, which is how a replaced line comes
        // out as a single entry.
        LineChange change{i, 0, j, 0};
        while (i < n && deleted[i]) ++i;
        while (j < m && inserted[j]) ++j;
        change.oldCount = i - change.oldStart;
        change.newCount = j - change.newStart;
        changes.push_back(change);
    }
    return changes;
}

std::string DiffHeaderName(std::string_view name) {
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        // char may be signed; without the cast, bytes above 127 would be negative and count as
        // control characters. As it is they pass unescaped.
        const auto u = static_cast<unsigned char>(c);
        return u <= ' ' || u == 127 || c == '"' || c == '\\';
    });
    // A space alone forces the quotes but is not escaped itself: a b becomes "a b".
    if (plain) return std::string(name);
    std::string quoted = "\"";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\t': quoted += "\\t"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            default:
                if (u < ' ' || u == 127) {
                    // Room for the backslash, three octal digits and the terminator: byte 1
                    // becomes \001.
                    char octal[5];
                    std::snprintf(octal, sizeof octal, "\\%03o", u);
                    quoted += octal;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

std::string UnifiedDiff(std::string_view oldText, std::string_view newText, std::string_view name,
                        int context) {
    const std::vector<std::string_view> oldLines = DiffLines(oldText);
    const std::vector<std::string_view> newLines = DiffLines(newText);
    const std::vector<LineChange> changes = LineChanges(oldLines, newLines);
    if (changes.empty()) return {};
    const int n = static_cast<int>(oldLines.size());
    const std::string header = DiffHeaderName(name);
    std::string out = "--- " + header + "\n+++ " + header + "\n";
    std::size_t first = 0;
    while (first < changes.size()) {
        // Changes closer than twice the context share a hunk.
        std::size_t last = first;
        // A gap of exactly twice the context still joins: with a context of 3, six unchanged lines
        // between two changes give one hunk and seven give two.
        while (last + 1 < changes.size() &&
               changes[last + 1].oldStart - (changes[last].oldStart + changes[last].oldCount) <=
                   2 * context) {
            ++last;
        }
        const LineChange& head = changes[first];
        const LineChange& tail = changes[last];
        const int oldFrom = std::max(0, head.oldStart - context);
        // Context lines are the same on both sides, so the new range grows by as many lines as the
        // old one. With context 3, 12 old lines, and one line at 10 replaced by two at 12, the old
        // range is 7 to 12 and the new one 9 to 15, written as "-8,5 +10,6".
        const int newFrom = head.newStart - (head.oldStart - oldFrom);
        const int oldTo = std::min(n, tail.oldStart + tail.oldCount + context);
        const int newTo = tail.newStart + tail.newCount + (oldTo - (tail.oldStart + tail.oldCount));
        out += "@@ " + HunkRange('-', oldFrom, oldTo - oldFrom) + " " +
               HunkRange('+', newFrom, newTo - newFrom) + " @@\n";
        // Walks the old text through the hunk. Context is taken from the old lines only, since the
        // new ones are equal there, and deletions come before insertions within a change.
        int i = oldFrom;
        for (std::size_t c = first; c <= last; ++c) {
            const LineChange& change = changes[c];
            for (; i < change.oldStart; ++i) AppendLine(out, ' ', oldLines[i]);
            for (int k = 0; k < change.oldCount; ++k) AppendLine(out, '-', oldLines[i + k]);
            for (int k = 0; k < change.newCount; ++k) {
                AppendLine(out, '+', newLines[change.newStart + k]);
            }
            i += change.oldCount;
        }
        for (; i < oldTo; ++i) AppendLine(out, ' ', oldLines[i]);
        first = last + 1;
    }
    return out;
}

}  // namespace pellux
