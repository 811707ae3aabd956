// Settings from a short text of "name = value" lines, for golden cases and layout tests:
//     rightMargin = 60
//     thenNewlineBefore = false
//     loops.blankLineBefore = false
// Names are the Settings record's field names; group rows are "loops", "subprograms",
// "declarations", "case" and "begin" followed by "." and the flag. "#" starts a comment line.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "options/settings.h"

namespace pellux::layout_testing {

namespace detail {

// Pairs an option's name in the text with a pointer to the Settings member it sets.
// ApplyOptionsText splits each line at its "=", looks the name up in the tables of such pairs and
// writes through the member pointer; names with a dot go to GroupFlag instead, which picks a flag
// in one row of the group layout.
struct BoolOption {
    std::string_view name;
    bool Settings::*field;
};
struct IntOption {
    std::string_view name;
    std::int16_t Settings::*field;
};

// Names match exactly, letter case included. A Settings flag without a row here is reported as an
// unknown option.
inline constexpr BoolOption kBoolOptions[] = {
    {"keepTabCharacters", &Settings::keepTabCharacters},
    {"breakLine", &Settings::breakLine},
    {"upCaseGotoExit", &Settings::upCaseGotoExit},
    {"blankLineBeforeWith", &Settings::blankLineBeforeWith},
    {"keepBlankLines", &Settings::keepBlankLines},
    {"wrapToPunctuation", &Settings::wrapToPunctuation},
    {"blankLineAfterWrap", &Settings::blankLineAfterWrap},
    {"padFunction", &Settings::padFunction},
    {"reserveDirectives", &Settings::reserveDirectives},
    {"joinElseIf", &Settings::joinElseIf},
    {"doNotReformatInterface", &Settings::doNotReformatInterface},
    {"aroundArithmetic", &Settings::aroundArithmetic},
    {"aroundComparison", &Settings::aroundComparison},
    {"aroundRange", &Settings::aroundRange},
    {"beforeAssignment", &Settings::beforeAssignment},
    {"beforeColon", &Settings::beforeColon},
    {"beforeSemicolon", &Settings::beforeSemicolon},
    {"beforeComma", &Settings::beforeComma},
    {"afterAssignment", &Settings::afterAssignment},
    {"afterColon", &Settings::afterColon},
    {"afterSemicolon", &Settings::afterSemicolon},
    {"afterComma", &Settings::afterComma},
    {"labelsIndent", &Settings::labelsIndent},
    {"labelsBlankLineBefore", &Settings::labelsBlankLineBefore},
    {"labelsBlankLineAfter", &Settings::labelsBlankLineAfter},
    {"privateIndent", &Settings::privateIndent},
    {"privateBlankLineBefore", &Settings::privateBlankLineBefore},
    {"privateBlankLineAfter", &Settings::privateBlankLineAfter},
    {"ifBlankLineBefore", &Settings::ifBlankLineBefore},
    {"ifBlankLineAfter", &Settings::ifBlankLineAfter},
    {"ifIndent", &Settings::ifIndent},
    {"thenNewlineBefore", &Settings::thenNewlineBefore},
    {"thenNewlineAfter", &Settings::thenNewlineAfter},
    {"thenIndent", &Settings::thenIndent},
    {"elseNewlineBefore", &Settings::elseNewlineBefore},
    {"elseNewlineAfter", &Settings::elseNewlineAfter},
    {"elseIndent", &Settings::elseIndent},
};

// The value is always given as a number, also for identifier and reservedWord.
inline constexpr IntOption kIntOptions[] = {
    {"indentSpaces", &Settings::indentSpaces},
    {"lineWrapIndent", &Settings::lineWrapIndent},
    {"rightMargin", &Settings::rightMargin},
    {"leftMargin", &Settings::leftMargin},
    {"minimumLineLength", &Settings::minimumLineLength},
    {"identifier", &Settings::identifier},
    {"reservedWord", &Settings::reservedWord},
};

// The position is the row index into Settings::groupLayout, so the order must follow that array's
// rows, with a name for every index below groupRowCount. Swapping two names would set flags in the
// wrong group.
inline constexpr std::string_view kGroupNames[] = {"loops", "subprograms", "declarations",
                                                   "case", "begin"};

// Gives an empty string for a blank line. Dropping "\r" as well lets text with CRLF line ends be
// read: " 60\r" becomes "60".
inline std::string Trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

// Returns false for an unknown flag and leaves the row as it was; the caller turns that into its
// error.
inline bool GroupFlag(GroupLayoutRow& row, std::string_view flag, bool value) {
    if (flag == "spaceBefore") row.spaceBefore = value;
    else if (flag == "spaceAfter") row.spaceAfter = value;
    else if (flag == "newlineBefore") row.newlineBefore = value;
    else if (flag == "newlineAfter") row.newlineAfter = value;
    else if (flag == "blankLineBefore") row.blankLineBefore = value;
    else if (flag == "blankLineAfter") row.blankLineAfter = value;
    else if (flag == "indent") row.indent = value;
    else return false;
    return true;
}

}  // namespace detail

// Applies the lines of `text` to `settings`; the first line it cannot read goes to `error`.
inline bool ApplyOptionsText(std::string_view text, Settings& settings, std::string& error) {
    std::istringstream in{std::string(text)};
    std::string line;
    // Lines take effect in order, so a later line for the same option wins, and the lines before a
    // faulty one stay applied when the function returns false.
    while (std::getline(in, line)) {
        const std::string t = detail::Trimmed(line);
        // "#" counts only as the first character after the blanks. Behind a value it belongs to
        // the value, so "breakLine = true # note" is refused.
        if (t.empty() || t[0] == '#') continue;
        // The first "=" splits the line; further ones stay in the value.
        const auto eq = t.find('=');
        if (eq == std::string::npos) {
            error = "no \"=\" in: " + t;
            return false;
        }
        const std::string name = detail::Trimmed(std::string_view(t).substr(0, eq));
        const std::string value = detail::Trimmed(std::string_view(t).substr(eq + 1));
        const bool isTrue = value == "true";
        // Only the exact lower-case words are flags. This also decides which table may match:
        // "rightMargin = true" and "breakLine = 1" find no row and end in the error below.
        const bool isBool = isTrue || value == "false";
        bool known = false;
        for (const auto& o : detail::kBoolOptions) {
            if (o.name == name && isBool) {
                settings.*o.field = isTrue;
                known = true;
            }
        }
        for (const auto& o : detail::kIntOptions) {
            if (o.name == name && !isBool) {
                settings.*o.field = static_cast<std::int16_t>(std::atoi(value.c_str()));
                known = true;
            }
        }
        // The two exclude comments are free text, so they take any value, even "true" or an empty
        // one.
        if (name == "excludeStartComment") {
            settings.excludeStartComment = value;
            known = true;
        }
        if (name == "excludeEndComment") {
            settings.excludeEndComment = value;
            known = true;
        }
        const auto dot = name.find('.');
        // For "loops.blankLineBefore = false" the dot is at 5: "loops" matches row 0 and
        // "blankLineBefore" is handed on as the flag.
        if (!known && dot != std::string::npos && isBool) {
            for (int g = 0; g < groupRowCount; ++g) {
                if (name.substr(0, dot) == detail::kGroupNames[g]) {
                    known = detail::GroupFlag(settings.groupLayout[g], name.substr(dot + 1), isTrue);
                }
            }
        }
        // Covers a misspelt name and a value of the wrong kind alike, so the message quotes the
        // whole trimmed line.
        if (!known) {
            error = "unknown option or value: " + t;
            return false;
        }
    }
    return true;
}

}  // namespace pellux::layout_testing
