// Unified diffs against the real `diff -u` and `patch`: on texts whose shortest edit script is
// unique the output is diff's, byte for byte; on random texts the script is as short as
// `diff --minimal` finds and patch turns the old text into the new one.
#include "batch/unified_diff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "batch/batch_test_support.h"

namespace pellux {
namespace {

using namespace testing_support;

struct DiffCase {
    std::string name;
    std::string oldText;
    std::string newText;
};

std::ostream& operator<<(std::ostream& out, const DiffCase& c) { return out << c.name; }

// "a\nb\n..." from the letters given.
std::string Lines(std::string_view letters) {
    std::string text;
    for (char c : letters) text += std::string(1, c) + "\n";
    return text;
}

RunResult Shell(const std::string& command, const std::string& directory) {
    return RunExecutable("/bin/sh", {"-c", command}, directory);
}

// What diff -u prints for the two texts, its header named `label`.
std::string DiffU(const TempDirectory& dir, const std::string& oldText, const std::string& newText,
                  const std::string& label, const std::string& options = "-u") {
    WriteFile(dir / "old", oldText);
    WriteFile(dir / "new", newText);
    return Shell("diff " + options + " --label '" + label + "' --label '" + label + "' old new",
                 dir.path())
        .out;
}

TEST(UnifiedDiff, SameAsDiffWhereTheShortestScriptIsUnique) {
    const std::string ten = "abcdefghij";
    const std::vector<DiffCase> cases = {
        {"equal texts", Lines("abc"), Lines("abc")},
        {"from empty", "", Lines("abc")},
        {"to empty", Lines("abc"), ""},
        {"one line changed in the middle", Lines(ten + "klmnop"), Lines("abcdefgXijklmnop")},
        {"first line changed", Lines(ten), Lines("Xbcdefghij")},
        {"last line changed", Lines(ten), Lines("abcdefghiX")},
        {"lines added at the end", Lines(ten), Lines(ten + "XY")},
        {"lines removed at the start", Lines(ten), Lines("defghij")},
        {"six lines between changes: one hunk", Lines("aXcdefghYjklmnop"),
         Lines("abcdefghijklmnop")},
        {"seven lines between changes: two hunks", Lines("aXcdefghiYklmnop"),
         Lines("abcdefghijklmnop")},
        {"old text without a last line end", "a\nb\nc", "a\nB\nc\n"},
        {"new text without a last line end", "a\nb\nc\n", "a\nb\nC"},
        {"both without, last line the same", "a\nb\nc", "a\nB\nc"},
        {"CR LF lines", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
        {"CR LF to LF", "a\r\nb\r\n", "a\nb\n"},
        {"one line becomes three", Lines("abcdefgh"), Lines("abcXYZefgh")},
    };
    TempDirectory dir;
    for (const DiffCase& c : cases) {
        EXPECT_EQ(UnifiedDiff(c.oldText, c.newText, "x.pas"), DiffU(dir, c.oldText, c.newText, "x.pas"))
            << c;
    }
}

TEST(UnifiedDiff, NamesWithBlanksAreQuotedAsDiffQuotesThem) {
    EXPECT_EQ(DiffHeaderName("src/a.pas"), "src/a.pas");
    EXPECT_EQ(DiffHeaderName("my file.pas"), "\"my file.pas\"");
    EXPECT_EQ(DiffHeaderName("a\"b\\c\td"), "\"a\\\"b\\\\c\\td\"");
    // diff quotes a file name (not a label) so; patch reads it back.
    TempDirectory dir;
    WriteFile(dir / "my file.pas", "a\nb\n");
    WriteFile(dir / "new", "a\nc\n");
    const RunResult diff = Shell("diff -u 'my file.pas' new", dir.path());
    EXPECT_EQ(diff.out.substr(0, diff.out.find('\t')), "--- \"my file.pas\"");
}

// Random texts over few distinct lines have many changes and many equal lines: patch applies
// each diff, and the number of changed lines is the shortest diff finds.
TEST(UnifiedDiff, RandomTextsPatchExactlyWithAShortestScript) {
    std::mt19937 random(20261226);
    TempDirectory dir;
    auto randomText = [&random](int lines) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += std::string(1, "abcd"[random() % 4]) + "\n";
        if (random() % 5 == 0 && !text.empty()) text.pop_back();  // no last line end
        return text;
    };
    auto changedLines = [](const std::string& diff) {
        int count = 0;
        for (std::string_view line : DiffLines(diff)) {
            if ((line.starts_with("+") && !line.starts_with("+++ ")) ||
                (line.starts_with("-") && !line.starts_with("--- "))) {
                ++count;
            }
        }
        return count;
    };
    for (int round = 0; round < 60; ++round) {
        const std::string oldText = randomText(static_cast<int>(random() % 40));
        const std::string newText = randomText(static_cast<int>(random() % 40));
        const std::string ours = UnifiedDiff(oldText, newText, "t.pas");
        const std::string minimal = DiffU(dir, oldText, newText, "t.pas", "-u --minimal");
        SCOPED_TRACE("round " + std::to_string(round) + "\n" + ours);
        EXPECT_EQ(changedLines(ours), changedLines(minimal));
        if (ours.empty()) {
            EXPECT_EQ(oldText, newText);
            continue;
        }
        WriteFile(dir / "t.pas", oldText);
        WriteFile(dir / "t.diff", ours);
        const RunResult patch = Shell("patch -s -p0 < t.diff", dir.path());
        EXPECT_EQ(patch.status, 0) << patch.out << patch.err;
        EXPECT_EQ(ReadFile(dir / "t.pas"), newText);
    }
}

// Texts near the most lines a document holds, changed here and there: each change alone.
TEST(UnifiedDiff, LongTextsWithFewChanges) {
    std::string oldText, newText;
    for (int i = 0; i < 32000; ++i) {
        oldText += "line " + std::to_string(i) + "\n";
        newText += (i % 1000 == 0 ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    const std::vector<LineChange> changes = LineChanges(DiffLines(oldText), DiffLines(newText));
    ASSERT_EQ(changes.size(), 32u);
    EXPECT_EQ(changes[1], (LineChange{1000, 1, 1000, 1}));
}

}  // namespace
}  // namespace pellux
