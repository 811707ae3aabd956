/*
 * Pins down the text helpers with tables of inputs and expected results, one test per topic. The
 * table loops put the current row into SCOPED_TRACE, and EXPECT checks do not stop a test, so one
 * run names all failing rows. The sort test both orders and verifies with CompareText, so look at
 * a CompareText failure before a ShellSort one. The tests share no state and can run in any order.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pellux {

// Lets gtest print a Comparison by name in a failure message. It has to stay outside the unnamed
// namespace below, because argument-dependent lookup from inside gtest would not find it there.
std::ostream& operator<<(std::ostream& os, Comparison c) {
    switch (c) {
        case Comparison::less: return os << "less";
        case Comparison::equal: return os << "equal";
        case Comparison::greater: return os << "greater";
    }
    return os << "?";
}

namespace {

// CompareText acts as if the shorter text were padded with blanks, while EqualText also wants
// equal lengths. So "ABC" and "ABC  " compare as equal but fail EqualText.
TEST(CompareText, IgnoresCaseAndTrailingBlanks) {
    struct Case {
        std::string a, b;
        Comparison want;
        bool equalText;
    };
    const std::vector<Case> cases = {
        {"abc", "ABC", Comparison::equal, true},
        {"ABC", "ABC  ", Comparison::equal, false},
        {"AB", "AB!", Comparison::less, false},   // the blank padding AB is below "!"
        {"_", "a", Comparison::greater, false},   // 95 against 65 after upper case
        {"", "", Comparison::equal, true},
        {"", "   ", Comparison::equal, false},
        {"b", "A", Comparison::greater, false},
        {"A", "\xE9", Comparison::less, false},   // bytes compare unsigned
        {"\xE9", "\xC9", Comparison::greater, false},  // no case outside ASCII
        {"x\t", "x", Comparison::less, false},    // a tab is no blank: 9 < 32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("a=\"" + c.a + "\" b=\"" + c.b + "\"");
        EXPECT_EQ(CompareText(c.a, c.b), c.want);
        EXPECT_EQ(EqualText(c.a, c.b), c.equalText);
    }
}

// Blanks around the number are dropped, then an optional sign and an optional $ for hex are read.
// Hex digits fill a 32-bit pattern, so $ffffffff comes out as -1, while $100000000 needs a 33rd
// bit and fails.
TEST(TextToNumber, DecimalHexAndFailures) {
    struct Case {
        std::string text;
        std::int32_t want;
    };
    const std::vector<Case> cases = {
        {" 42 ", 42},
        {"-17", -17},
        {"+5", 5},
        {"$1F", 31},
        {"$ffffffff", -1},
        {"$00000000FF", 255},  // leading zeros are not significant
        {"$100000000", NotANumber},
        {"-$1", -1},
        {"2147483647", 2147483647},
        {"2147483648", NotANumber},
        {"-2147483648", INT32_MIN},
        {"-2147483649", NotANumber},
        {"99999999999999999999", NotANumber},
        {"", NotANumber},
        {"   ", NotANumber},
        {"-", NotANumber},
        {"$", NotANumber},
        {"12a", NotANumber},
        {"1 2", NotANumber},
        {"\t1", NotANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text=\"" + c.text + "\"");
        EXPECT_EQ(TextToNumber(c.text), c.want);
    }
    EXPECT_EQ(NumberToText(-123), "-123");
    // The smallest value has no positive counterpart in 32 bits, so negating it before printing
    // the digits would overflow.
    EXPECT_EQ(NumberToText(INT32_MIN), "-2147483648");
}

TEST(TextHelpers, TrimCaseAndGrouping) {
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("x\t"), "x\t");
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    std::string s = "ab   ";
    TrimRightInPlace(s);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(UpperTrimmed("  begin\xE9 "), "BEGIN\xE9");

    struct Case {
        std::string in, want;
    };
    // Groups of three are counted from the right over the trimmed text, and a sign counts as a
    // character: "-123456" has seven, which leaves "-" as a group of its own.
    for (const Case& c : std::vector<Case>{{"  999  ", "999"},
                                           {"1000", "1,000"},
                                           {"1234567", "1,234,567"},
                                           {"123", "123"},
                                           {"-123456", "-,123,456"},
                                           {"", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ThousandsSeparated(c.in), c.want);
    }
    // A hundred digits with their 33 commas would need 133 characters; the result is limited to
    // 64.
    EXPECT_LE(ThousandsSeparated(std::string(100, '9')).size(), 64u);

    for (const Case& c : std::vector<Case>{{"_x", "_X"},
                                           {"a__b", "A__B"},
                                           {"MAX_LINE_length", "Max_Line_Length"},
                                           {"", ""}}) {
        SCOPED_TRACE(c.in);
        std::string t = c.in;
        CapWords(t);
        EXPECT_EQ(t, c.want);
    }

    // The result is a position counted from 1, with 0 for "no such character". In "abc.d" the dot
    // is the fourth character, hence 4.
    EXPECT_EQ(FindCharNotIn("abc.d", FileNameCharacters()), 4);
    EXPECT_EQ(FindCharNotIn("ABC", FileNameCharacters()), 0);
    EXPECT_EQ(FindCharNotIn("", FileNameCharacters()), 0);
    EXPECT_EQ(FindCharNotIn("a_b", FileNameCharacters()), 2);
    EXPECT_EQ(LastChar(""), '\0');
    EXPECT_EQ(RepeatChar('-', 3), "---");
    // The count is held within 0 to 255, so 300 gives 255 characters and -1 gives none.
    EXPECT_EQ(RepeatChar('-', 300).size(), 255u);
    EXPECT_EQ(RepeatChar('-', -1), "");
}

// The pattern must cover the whole name, so "*.pas" rejects "main.pass". Here "*.*" demands a dot.
TEST(WildcardMatch, CaseBlindStarAndQuestion) {
    struct Case {
        std::string pattern, name;
        bool want;
    };
    const std::vector<Case> cases = {
        {"*.pas", "MAIN.PAS", true},   {"*.PAS", "main.pas", true}, {"*.pas", "main.pass", false},
        {"m?in.*", "Main.inc", true},  {"?", "", false},            {"*", "", true},
        {"a*b*c", "aXbYbZc", true},    {"a*b*c", "aXbYbZ", false},  {"*.*", "noext", false},
        {"main.pas", "MAIN.pas", true}, {"", "x", false},           {"**x", "abx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pattern=\"" + c.pattern + "\" name=\"" + c.name + "\"");
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.want);
    }
}

TEST(ShellSort, SortsAndSkipsTinyInputs) {
    int calls = 0;
    // Both callbacks raise the same counter, so a zero afterwards proves that neither was called
    // for 0 or 1 elements.
    auto countLess = [&](int, int) { ++calls; return false; };
    auto countSwap = [&](int, int) { ++calls; };
    ShellSort(0, countLess, countSwap);
    ShellSort(1, countLess, countSwap);
    EXPECT_EQ(calls, 0);

    std::vector<std::string> v = {"pear", "Apple", "fig", "apple", "kiwi", "Banana", "date"};
    ShellSort(static_cast<int>(v.size()),
              [&](int i, int j) { return CompareText(v[i], v[j]) == Comparison::less; },
              [&](int i, int j) { std::swap(v[i], v[j]); });
    // Neighbours only must not be in falling order: "Apple" and "apple" compare as equal and may
    // end up either way round.
    for (std::size_t i = 1; i < v.size(); ++i) {
        EXPECT_NE(CompareText(v[i], v[i - 1]), Comparison::less) << v[i - 1] << " before " << v[i];
    }
}

TEST(CharSet, MembersAndRanges) {
    CharSet s = CharSet::Range(32, 127);
    EXPECT_TRUE(s.contains(' '));
    EXPECT_TRUE(s.contains('\x7f'));
    EXPECT_FALSE(s.contains('\t'));
    EXPECT_FALSE(s.contains('\x80'));
    // Both ends of a range belong to the set. Where plain char is signed, '\xff' is -1, so the
    // lookup has to go by the unsigned byte value.
    CharSet all = CharSet::Range(0, 255);
    EXPECT_TRUE(all.contains('\xff'));
    EXPECT_TRUE(all.contains('\0'));
    CharSet f = CharSet::Of("ab");
    f.remove('a');
    EXPECT_FALSE(f.contains('a'));
    EXPECT_TRUE(f.contains('b'));
}

}  // namespace
}  // namespace pellux
