// The help's topic table: every menu command, dialog and option, and the subjects of the help
// text, with the topic of Pellux.TPC that tells about it. The help text's topics and the tests
// over it are both read from here.
#include <algorithm>

#include "help/help.h"

namespace pellux {

namespace {

using S = HelpSubject;

// Rows are matched from top to bottom and the first match wins, so a second row with the same
// subject, label and menu would never be found by HelpTopicFor. The same label may stand under
// different subjects: "Contents" is a Subject row with topic CONTENTS and a Command row with topic
// USING-HELP. Topic names must be written in upper case, because MakeLink upper-cases the names
// read from the help text and FindTopic compares them exactly. A name of 22 characters just fits:
// "\topic ", the name and the closing mark make 30; with 23 the mark falls outside and the name
// loses its last character.
constexpr HelpTopicRow kTopics[] = {
    // Subjects of their own.
    {S::Subject, "CONTENTS", "", "Contents", ""},
    {S::Subject, "INDEX", "", "Index", ""},
    {S::Subject, "USING-HELP", "", "Using help", ""},
    {S::Subject, "WORKBENCH", "", "The workbench", ""},
    {S::Subject, "EDITOR-KEYS", "", "Editor keys", ""},
    {S::Subject, "BATCH", "", "Batch mode", ""},
    {S::Subject, "LINUX-OPTIONS", "", "Linux options", ""},
    {S::Subject, "EXIT-STATUS", "", "Exit statuses", ""},
    {S::Subject, "FILES", "", "Files the program keeps", ""},
    {S::Subject, "STYLES", "", "Styles", ""},
    {S::Subject, "PROJECT-STYLE", "", "Project style file", ""},
    {S::Subject, "DICTIONARY", "", "The dictionary", ""},
    {S::Subject, "TRAVERSAL", "", "Traversal", ""},
    {S::Subject, "PROTECTED", "", "Protected files and regions", ""},
    {S::Subject, "SAFETY", "", "How files are kept safe", ""},
    {S::Subject, "OPTIONS", "", "The options", ""},

    // The menus and their commands.
    {S::Menu, "MENU-FILE", "", "File", ""},
    {S::Command, "CMD-OPEN", "File", "Open", ""},
    {S::Command, "CMD-SAVE", "File", "Save", ""},
    {S::Command, "CMD-CHANGE-DIR", "File", "Change Directory", ""},
    {S::Command, "CMD-EXIT", "File", "Exit", ""},
    {S::Menu, "MENU-EDIT", "", "Edit", ""},
    {S::Command, "CMD-CUT", "Edit", "Cut", ""},
    {S::Command, "CMD-COPY", "Edit", "Copy", ""},
    {S::Command, "CMD-PASTE", "Edit", "Paste", ""},
    {S::Command, "CMD-CLEAR", "Edit", "Clear", ""},
    {S::Command, "CMD-SELECT-BLOCK", "Edit", "Select Block", ""},
    {S::Menu, "MENU-WINDOW", "", "Window", ""},
    {S::Command, "CMD-TILE", "Window", "Tile", ""},
    {S::Command, "CMD-CASCADE", "Window", "Cascade", ""},
    {S::Command, "CMD-ZOOM", "Window", "Zoom", ""},
    {S::Command, "CMD-NEXT", "Window", "Next", ""},
    {S::Command, "CMD-PREVIOUS", "Window", "Previous", ""},
    {S::Command, "CMD-CLOSE", "Window", "Close", ""},
    {S::Menu, "MENU-CONTROL", "", "Control", ""},
    {S::Command, "DLG-GENERAL", "Control", "General", ""},
    {S::Command, "DLG-SPACES", "Control", "Spaces", ""},
    {S::Command, "DLG-IF", "Control", "'if' Statements", ""},
    {S::Command, "DLG-INDENTATION", "Control", "Indentation", ""},
    {S::Command, "DLG-CAPITALIZATION", "Control", "Capitalization Rules", ""},
    {S::Command, "CMD-SAVE-STYLE", "Control", "Save Style", ""},
    {S::Command, "CMD-LOAD-STYLE", "Control", "Load Style", ""},
    {S::Command, "CMD-RESET", "Control", "Reset to Defaults", ""},
    {S::Menu, "MENU-FORMAT", "", "Format", ""},
    {S::Command, "CMD-REFORMAT", "Format", "Reformat Source", ""},
    {S::Command, "CMD-ALIGN", "Format", "Align with other", ""},
    {S::Command, "CMD-REPLACE", "Format", "Replace Original File", ""},
    {S::Menu, "MENU-TRAVERSE", "", "Traverse", ""},
    {S::Command, "CMD-DEFINITION", "Traverse", "Definition", ""},
    {S::Command, "CMD-RELAXED", "Traverse", "Relaxed", ""},
    {S::Command, "CMD-INHERITED", "Traverse", "Inherited", ""},
    {S::Command, "CMD-BACKTRACK", "Traverse", "Backtrack", ""},
    {S::Menu, "MENU-ABOUT", "", "About(2.2)", ""},
    {S::Command, "CMD-SUPPORT", "About(2.2)", "Product Support", ""},
    {S::Command, "CMD-COPYRIGHT", "About(2.2)", "Copyright", ""},
    {S::Menu, "MENU-HELP", "", "Help", ""},
    {S::Command, "USING-HELP", "Help", "Contents", ""},
    {S::Command, "CMD-MANUAL", "Help", "Manual", ""},
    {S::Command, "CMD-PRINTABLE", "Help", "Printable Manual", ""},

    // The dialogs, by their titles.
    {S::Dialog, "DLG-GENERAL", "", "General", ""},
    {S::Dialog, "DLG-SPACES", "", "Spaces", ""},
    {S::Dialog, "DLG-IF", "", "'if' Statements", ""},
    {S::Dialog, "DLG-INDENTATION", "", "Indentation", ""},
    {S::Dialog, "DLG-CAPITALIZATION", "", "Capitalization Rules", ""},
    {S::Dialog, "CMD-OPEN", "", "Open Source File", ""},
    {S::Dialog, "CMD-LOAD-STYLE", "", "Load A Style", ""},
    {S::Dialog, "CMD-SAVE-STYLE", "", "Save A Style", ""},
    {S::Dialog, "CMD-CHANGE-DIR", "", "Change Directory", ""},
    {S::Dialog, "CMD-SUPPORT", "", "Product Support", ""},
    {S::Dialog, "CMD-COPYRIGHT", "", "Copyright Notice", ""},

    // The options, by dialog and label, with the Settings field each sets.
    {S::Option, "OPT-SCRATCH-EXT", "General", "Scratch File Extension", "scratchFileExtension"},
    {S::Option, "OPT-BACKUP-CHAR", "General", "Backup Extension Char", "backupExtensionChar"},
    {S::Option, "OPT-INDENT-SPACES", "General", "Indent Spaces", "indentSpaces"},
    {S::Option, "OPT-WRAP-INDENT", "General", "Line Wrap Indent", "lineWrapIndent"},
    {S::Option, "OPT-MIN-LINE", "General", "Minimum Line Length", "minimumLineLength"},
    {S::Option, "OPT-WRAP-PUNCT", "General", "Wrap to Punctuation", "wrapToPunctuation"},
    {S::Option, "OPT-BLANK-AFTER-WRAP", "General", "Blank Line After Wrap", "blankLineAfterWrap"},
    {S::Option, "OPT-LEFT-MARGIN", "General", "Left Margin", "leftMargin"},
    {S::Option, "OPT-RIGHT-MARGIN", "General", "Right Margin", "rightMargin"},
    {S::Option, "OPT-BREAK-LINE", "General", "Break Line", "breakLine"},
    {S::Option, "OPT-FILLER", "General", "Filler", "filler"},
    {S::Option, "OPT-PAD", "General", "Pad 'function', etc.", "padFunction"},
    {S::Option, "OPT-KEEP-BLANK", "General", "Keep Blank Lines", "keepBlankLines"},
    {S::Option, "OPT-KEEP-TABS", "General", "Keep Tab Characters", "keepTabCharacters"},
    {S::Option, "OPT-UPCASE-GOTO", "General", "UpCase GOTO, EXIT, etc.", "upCaseGotoExit"},
    {S::Option, "OPT-BLANK-WITH", "General", "Blank line before 'with'", "blankLineBeforeWith"},
    {S::Option, "OPT-PATH", "General", "Path", "path"},
    {S::Option, "OPT-INTERFACE", "General", "Do not reformat interface part of unit",
     "doNotReformatInterface"},
    {S::Option, "OPT-ARITHMETIC", "Spaces", "Around Arithmetic", "aroundArithmetic"},
    {S::Option, "OPT-COMPARISON", "Spaces", "Around Comparison", "aroundComparison"},
    {S::Option, "OPT-RANGE", "Spaces", "Around Range", "aroundRange"},
    {S::Option, "OPT-ASSIGNMENT", "Spaces", "Before Assignment", "beforeAssignment"},
    {S::Option, "OPT-ASSIGNMENT", "Spaces", "After Assignment", "afterAssignment"},
    {S::Option, "OPT-COMMA", "Spaces", "Before Comma", "beforeComma"},
    {S::Option, "OPT-COMMA", "Spaces", "After Comma", "afterComma"},
    {S::Option, "OPT-SEMICOLON", "Spaces", "Before Semicolon", "beforeSemicolon"},
    {S::Option, "OPT-SEMICOLON", "Spaces", "After Semicolon", "afterSemicolon"},
    {S::Option, "OPT-COLON", "Spaces", "Before Colon", "beforeColon"},
    {S::Option, "OPT-COLON", "Spaces", "After Colon", "afterColon"},
    {S::Option, "OPT-IF", "'if' Statements", "'if' Blank Line Before", "ifBlankLineBefore"},
    {S::Option, "OPT-IF", "'if' Statements", "'if' Indent", "ifIndent"},
    {S::Option, "OPT-IF", "'if' Statements", "'if' Blank Line After", "ifBlankLineAfter"},
    {S::Option, "OPT-THEN", "'if' Statements", "then Newline Before", "thenNewlineBefore"},
    {S::Option, "OPT-THEN", "'if' Statements", "then Indent", "thenIndent"},
    {S::Option, "OPT-THEN", "'if' Statements", "then Newline After", "thenNewlineAfter"},
    {S::Option, "OPT-ELSE", "'if' Statements", "else Newline Before", "elseNewlineBefore"},
    {S::Option, "OPT-ELSE", "'if' Statements", "else Indent", "elseIndent"},
    {S::Option, "OPT-ELSE", "'if' Statements", "else Newline After", "elseNewlineAfter"},
    {S::Option, "OPT-BEGIN-END", "Indentation", "begin .. end Indent", "begin.indent"},
    {S::Option, "OPT-BEGIN-END", "Indentation", "begin .. end Blank Line Before", "begin.blankLineBefore"},
    {S::Option, "OPT-BEGIN-END", "Indentation", "begin .. end Blank Line After", "begin.blankLineAfter"},
    {S::Option, "OPT-CASE", "Indentation", "case Indent", "case.indent"},
    {S::Option, "OPT-CASE", "Indentation", "case Blank Line Before", "case.blankLineBefore"},
    {S::Option, "OPT-CASE", "Indentation", "case Blank Line After", "case.blankLineAfter"},
    {S::Option, "OPT-LOOPS", "Indentation", "loops Indent", "loops.indent"},
    {S::Option, "OPT-LOOPS", "Indentation", "loops Blank Line Before", "loops.blankLineBefore"},
    {S::Option, "OPT-LOOPS", "Indentation", "loops Blank Line After", "loops.blankLineAfter"},
    {S::Option, "OPT-SUBPROGRAMS", "Indentation", "subprograms Indent", "subprograms.indent"},
    {S::Option, "OPT-SUBPROGRAMS", "Indentation", "subprograms Blank Line Before",
     "subprograms.blankLineBefore"},
    {S::Option, "OPT-SUBPROGRAMS", "Indentation", "subprograms Blank Line After",
     "subprograms.blankLineAfter"},
    {S::Option, "OPT-DECLARATIONS", "Indentation", "declarations Indent", "declarations.indent"},
    {S::Option, "OPT-DECLARATIONS", "Indentation", "declarations Blank Line Before",
     "declarations.blankLineBefore"},
    {S::Option, "OPT-DECLARATIONS", "Indentation", "declarations Blank Line After",
     "declarations.blankLineAfter"},
    {S::Option, "OPT-LABELS", "Indentation", "labels Indent", "labelsIndent"},
    {S::Option, "OPT-LABELS", "Indentation", "labels Blank Line Before", "labelsBlankLineBefore"},
    {S::Option, "OPT-LABELS", "Indentation", "labels Blank Line After", "labelsBlankLineAfter"},
    {S::Option, "OPT-PRIVATE", "Indentation", "private, etc. Indent", "privateIndent"},
    {S::Option, "OPT-PRIVATE", "Indentation", "private, etc. Blank Line Before",
     "privateBlankLineBefore"},
    {S::Option, "OPT-PRIVATE", "Indentation", "private, etc. Blank Line After",
     "privateBlankLineAfter"},
    {S::Option, "OPT-RESERVED-WORD", "Capitalization Rules", "Reserved Word", "reservedWord"},
    {S::Option, "OPT-IDENTIFIER", "Capitalization Rules", "Identifier", "identifier"},
    {S::Option, "OPT-USE-DICTIONARY", "Capitalization Rules", "Use Dictionary", "useDictionary"},
    {S::Option, "OPT-PROMPT-WORDS", "Capitalization Rules", "Prompt for new words",
     "promptForNewWords"},
    {S::Option, "OPT-DIRECTIVES", "Capitalization Rules", "Reserve Directives", "reserveDirectives"},
    // Options that no dialog shows: a style file or the defaults set them.
    {S::Option, "OPT-JOIN-ELSE-IF", "", "Join Else If", "joinElseIf"},
    {S::Option, "PROTECTED", "", "Exclude Start Comment", "excludeStartComment"},
    {S::Option, "PROTECTED", "", "Exclude End Comment", "excludeEndComment"},
};

}  // namespace

// The span looks straight into the constant table, with its length taken from the array, so a new
// row shows up here without a count to keep in step. Nothing is copied, and the rows stay valid
// for the whole run of the program. A caller that walks the rows to collect topics meets the same
// one several times: OPT-IF stands in three option rows, and DLG-SPACES in both a command row and
// a dialog row. Options that no dialog shows are included too, with an empty menu.
std::span<const HelpTopicRow> HelpTopicTable() { return kTopics; }

// Subject and label choose the row, and the menu narrows the choice only when it is not empty. For
// example, Command with "Contents" and "Help" gives USING-HELP, while Subject with "Contents"
// gives CONTENTS. Leaving out the menu is enough as long as a label occurs once within its
// subject; a label added under a second menu or dialog would need the menu to tell the two apart.
// The result only names a topic: whether the loaded help text has it is a separate question,
// answered by HelpText::FindTopic.
std::string_view HelpTopicFor(HelpSubject subject, std::string_view label, std::string_view menu) {
    // A plain scan in table order, which stops at the first row the test accepts; the rows are
    // grouped for reading and not sorted by label, so a binary search would not work here. The
    // lambda holds the arguments by reference, which is sound because it is used only during this
    // call.
    auto row = std::find_if(std::begin(kTopics), std::end(kTopics), [&](const HelpTopicRow& r) {
        // The comparisons are exact, letter case, quotes and spaces included: "open" does not find
        // "Open", and the label of the 'if' dialog has to be given with its quotes. For an option
        // the menu column holds the dialog, so "then Indent" with "'if' Statements" gives
        // OPT-THEN, but with "Spaces" it gives nothing. Menu, Dialog and Subject rows have an
        // empty menu column, so any menu given with those subjects rules out every row. An empty
        // menu means no filter, so it cannot be used to ask for just the options that no dialog
        // shows. The field column takes no part in the match.
        return r.subject == subject && r.label == label && (menu.empty() || r.menu == menu);
    });
    // The end has to be tested before the row is read, since it points past the last row. No match
    // gives an empty view, so a caller can test the result with empty(); this is unambiguous
    // because every row has a topic name. A view that is found refers to a string literal in the
    // table, so it outlives the call and the caller may keep it without copying, even when the
    // label and menu it passed are gone.
    return row == std::end(kTopics) ? std::string_view() : row->topic;
}

}  // namespace pellux
