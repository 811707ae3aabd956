// The styles the corpus tests format with: together they take every Reserved Word mode and
// every Identifier mode, and the options that change the layout most.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/settings.h"

namespace pellux {

struct Style {
    std::string name;
    std::function<void(Settings&)> change;
    bool recasesIdentifiers = false;
    std::string dictionary;  // Pellux.CAP for the style, when it uses one
};

inline std::vector<Style> Styles() {
    return {
        {"default", [](Settings&) {}, false, ""},
        {"narrow-upper",
         [](Settings& s) {
             s.rightMargin = 60;
             s.indentSpaces = 4;
             s.reservedWord = 0;  // Upper
             s.identifier = 0;    // Upper
             s.wrapToPunctuation = false;
             s.keepBlankLines = true;
             s.thenNewlineAfter = false;
             s.elseNewlineAfter = false;
             s.padFunction = true;
         },
         true, ""},
        {"cap-identifiers",
         [](Settings& s) {
             s.identifier = 2;  // Cap
             s.reservedWord = 2;
             s.joinElseIf = true;
             s.keepTabCharacters = true;
             s.breakLine = false;
             s.indentSpaces = 3;
         },
         true, ""},
        {"as-is-dictionary",
         [](Settings& s) {
             s.identifier = 3;    // As is
             s.reservedWord = 3;  // As is
             s.reserveDirectives = false;
             s.upCaseGotoExit = true;
             s.useDictionary = true;
             s.promptForNewWords = true;  // never asked in batch mode
             s.doNotReformatInterface = true;
         },
         true, "Assign\nInteger\nLongInt\nReadLn\nWrite\nWriteLn\n"},
        {"lower-wide",
         [](Settings& s) {
             s.identifier = 1;  // Lower
             s.rightMargin = 120;
             s.leftMargin = 2;
             s.indentSpaces = 1;
             s.thenNewlineBefore = false;
             s.elseNewlineBefore = false;
             s.blankLineAfterWrap = true;
             s.aroundArithmetic = false;
             s.afterComma = false;
         },
         true, ""},
    };
}

}  // namespace pellux
