/*
 * Checks the comparison that decides whether a reformatted text still holds the same Pascal tokens
 * as its source. Each table row is split into lines, compared under the default settings, and
 * checked for the verdict and, where the texts differ, for the line of the first difference on
 * both sides. Separate tests cover exclude regions, which are compared as text, the wording of the
 * report, and the line splitting on which the comparisons rest.
 */
#include "engine/same_tokens.h"

#include <gtest/gtest.h>

#include "options/settings.h"

namespace pellux {
namespace {

struct Case {
    const char* name;
    const char* source;
    const char* output;
    bool same;
    int sourceLine;  // of the first difference, when not the same
    int outputLine;
};

// Lets a failing test print the row's name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class SameTokens : public ::testing::TestWithParam<Case> {};

TEST_P(SameTokens, ComparesTokensNotLayout) {
    const Case& c = GetParam();
    Settings settings = DefaultSettings();
    const TokenComparison result =
        CompareTokenSequences(SplitTextLines(c.source), SplitTextLines(c.output), settings);
    EXPECT_EQ(result.same, c.same) << result.detail;
    // The line numbers carry meaning for a difference only, so rows that match fill them with 0
    // and they go unchecked.
    if (!c.same) {
        EXPECT_EQ(result.sourceLine, c.sourceLine) << result.detail;
        EXPECT_EQ(result.outputLine, c.outputLine) << result.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameTokens,
    ::testing::Values(
        Case{"relayout", "begin x:=1;y:=2 end.", "begin\n  x := 1;\n  y := 2\nend.\n", true, 0, 0},
        Case{"word case", "BEGIN Foo := bar END.", "begin foo := BAR end.", true, 0, 0},
        Case{"crlf against lf", "begin\r\nx := 1\r\nend.\r\n", "begin\nx := 1\nend.\n", true, 0, 0},
        Case{"comment white space folded", "{ a   b\n   c }\nbegin end.",
             "{ a b\n c }\nbegin end.", true, 0, 0},
        Case{"break line ignored", "begin end.",
             "(*-------------------------------------------------------------------------*)\n"
             "begin end.",
             true, 0, 0},
        Case{"break line after code ignored",
             "x := 1; (*----------------------------------------------------------------------------*)\nbegin end.",
             "x := 1;\nbegin end.", true, 0, 0},
        Case{"break line inside a comment ignored",
             "{ a\n(*----------------------------------------------------------------------------*)\nb }\nbegin end.",
             "{ a\nb }\nbegin end.", true, 0, 0},
        Case{"blank lines and tabs", "begin\n\n\tx := 1\nend.", "begin x := 1 end.", true, 0, 0},
        Case{"changed identifier", "begin\nx := 1\nend.", "begin\ny := 1\nend.", false, 2, 2},
        Case{"string case matters", "begin s := 'abc' end.", "begin s := 'ABC' end.", false, 1, 1},
        Case{"comment text matters", "{abc} begin end.", "{abd} begin end.", false, 1, 1},
        Case{"one-line comment spacing folded", "{a  b} begin end.", "{a b}\nbegin end.", true,
             0, 0},
        Case{"comment against a word", "x {y} z", "x y z", false, 1, 1},
        Case{"lost token", "begin\nx := 1;\ny := 2\nend.", "begin\nx := 1;\nend.", false, 3, 3},
        Case{"extra token at end", "begin end.", "begin end.\nx", false, 1, 2},
        Case{"line comment", "x := 1; // note\nbegin end.", "x := 1;\n// note\nbegin end.", true,
             0, 0},
        Case{"else if not joined", "if a then b else if c then d;",
             "if a then b\nelse\nif c then d;", true, 0, 0}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // Test names may hold letters, digits and underscores, so "else if not joined" becomes
        // "else_if_not_joined". Rows must still differ after this change, since names have to be
        // unique within the suite.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SameTokensRegion, ExcludeRegionComparedAsText) {
    Settings settings = DefaultSettings();
    settings.excludeStartComment = "{-}";
    settings.excludeEndComment = "{+}";
    const std::string source = "begin\n{-}\n  this is ! not pascal\n{+}\nend.";
    // Only the marker lines are indented differently; the text between them is the same, byte for
    // byte.
    const std::string relaid = "begin\n  {-}\n  this is ! not pascal\n  {+}\nend.";
    // Outside a region a word in another case is the same token, as the "word case" row shows.
    // Inside, the change has to count.
    const std::string changed = "begin\n{-}\n  this is ! not PASCAL\n{+}\nend.";
    EXPECT_TRUE(CompareTokenSequences(SplitTextLines(source), SplitTextLines(relaid), settings).same);
    EXPECT_FALSE(
        CompareTokenSequences(SplitTextLines(source), SplitTextLines(changed), settings).same);
}

// The report names what differs; a comment by its text, white space folded.
TEST(SameTokensReport, DifferenceNamesBothTexts) {
    const TokenComparison result = CompareTokenSequences(
        SplitTextLines("x {a   b} z"), SplitTextLines("x y z"), DefaultSettings());
    EXPECT_FALSE(result.same);
    // The x on both sides matches, so the comment meets y. The word is reported in upper case, the
    // comment in its own spelling.
    EXPECT_EQ(result.detail, "'{a b}' against 'Y'");
}

TEST(SplitTextLines, AllLineEnds) {
    // A carriage return followed by a line feed is one line end, not two; a lone carriage return
    // is one as well.
    EXPECT_EQ(SplitTextLines("a\nb\r\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The line end after b closes that line and starts no empty one, while the empty line in the
    // middle is kept.
    EXPECT_EQ(SplitTextLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines("\nx"), (std::vector<std::string>{"", "x"}));
    EXPECT_TRUE(SplitTextLines("").empty());
}

}  // namespace
}  // namespace pellux
