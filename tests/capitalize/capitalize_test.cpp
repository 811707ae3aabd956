// Capitalization at the level of its classes: the Token Name Table as a run leaves it, identifier
// texts after RecaseIdentifier, and Pellux.CAP on disk.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"
#include "capitalize/capitalize.h"
#include "report/abort.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "tokens/token_kinds.h"

namespace pellux {
namespace {

// mkdtemp overwrites the six X characters inside the string's own buffer, so the pattern returned
// is the name of the directory just made. A failure is recorded but does not stop the test.
std::string MakeTempDir() {
    std::string pattern = testing::TempDir() + "capitalize_XXXXXX";
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

// Reports as much free memory as a test wants; everything else is the real file system.
class TestFileSystem : public RealFileSystem {
public:
    // With freeMemory at 0 the call goes to the real file system. Otherwise both figures get the
    // same value and 0 reports success. The field is read on each call, so a test can lower it
    // after the dictionary is loaded and affect just the check for a new word.
    IoError memoryFigures(MemoryFigures& figures) override {
        if (freeMemory == 0) return RealFileSystem::memoryFigures(figures);
        figures.memAvail = freeMemory;
        figures.maxAvail = freeMemory;
        return 0;
    }
    std::uint64_t freeMemory = 0;  // 0: the real figure
};

// The desktop's boxes, scripted: questions (Yes/No boxes) and input boxes take the next answer
// of the script; plain messages are answered OK. Every box is recorded in the transcript.
class ScriptedBoxes : public MessageBoxes {
public:
    // One entry serves one box. The reply is used when an input box is answered with cmOK, so
    // entries for questions and cancelled boxes leave it empty.
    struct Answer {
        Command command;
        std::string reply;  // input boxes only
    };

    // The text is recorded before the options are looked at, so plain messages appear in the
    // transcript too. They return before the script is touched, which means a test lists answers
    // for questions and input boxes alone.
    Command messageBox(std::string_view text, MessageOptions options) override {
        transcript.push_back("box: " + std::string(text));
        if ((options & (mfYesButton | mfNoButton)) == 0) return cmOK;
        if (script.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return cmNo;
        }
        const Answer answer = script.front();
        script.pop_front();
        return answer.command;
    }

    // The transcript line holds the text as offered, before the reply replaces it: for the word
    // myVar it reads "input: Capitalize / myVar [myVar] 5", the last number being the limit passed
    // in. On any command other than cmOK the caller's text is left alone.
    Command inputBox(std::string_view title, std::string_view label, std::string& text,
                     int limit) override {
        transcript.push_back("input: " + std::string(title) + " / " + std::string(label) + " [" +
                             text + "] " + std::to_string(limit));
        if (script.empty()) {
            ADD_FAILURE() << "unexpected input box for " << label;
            return cmOK;  // the text as it stands ends the question
        }
        const Answer answer = script.front();
        script.pop_front();
        if (answer.command == cmOK) text = answer.reply;
        return answer.command;
    }

    // Taken from the front, in the order the boxes appear. An assignment in a test replaces
    // whatever is left over.
    std::deque<Answer> script;
    std::vector<std::string> transcript;
};

// Each line gets its own line end, so a different split of the same text compares unequal.
// Comparing one joined string also lets gtest print a line-by-line difference.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Wires the real settings store, name table, dictionary and capitalizer to scripted boxes and to
// files in a fresh directory. A test changes the settings, calls StartRun, recases words and calls
// FinishRun. The same objects live through all runs of one test, so what one run leaves in the
// table or the dictionary is there for the next.
class CapitalizeTest : public testing::Test {
protected:
    // The body runs after all members are built. TEST.PAS is the name that shows up at the front
    // of abort messages. SetUpDictionary gives the dictionary its path without reading the file;
    // reading waits for PrepareCapitalization.
    CapitalizeTest() {
        messages.setBoxes(&boxes);
        abort.setReportFileName("TEST.PAS");
        dictionary.SetUpDictionary(dictionaryPath);
    }

    // Returns a reference to the store's working settings, so tests assign to the fields directly
    // and then start a run with them.
    Settings& settings() { return store.working(); }

    // A Reformat run's start with the current settings.
    void StartRun(RunMode mode = RunMode::Reformat) {
        // Clears the code left by an earlier run. Without it, a run started after an aborted one
        // would still count as aborted, and FinishRun would pass that on and keep the dictionary
        // from being saved.
        abort.SetAbort(AbortCode::No, "Startup");
        capitalizer.PrepareCapitalization(mode);
    }
    // The abort state decides whether new words reach the disk: after an aborted run they stay in
    // memory and the file is left as it was.
    void FinishRun() { capitalizer.FinishCapitalization(abort.aborted()); }

    // Takes the word by value because RecaseIdentifier changes its argument in place; tests can
    // then pass literals and compare the result.
    std::string Recase(std::string word) {
        capitalizer.RecaseIdentifier(word);
        return word;
    }
    std::string Name(int kind) const { return std::string(names.KindName(kind)); }

    // Goes through realFiles and not through the fault-injecting wrapper, so a fault armed for the
    // dictionary is not used up by the test's own writes. ReadDictionary does the same for reads.
    void WriteDictionary(const std::string& bytes) {
        ASSERT_EQ(realFiles.replaceFileAtomically(dictionaryPath, bytes), 0);
    }
    std::string ReadDictionary() {
        std::string bytes;
        EXPECT_EQ(realFiles.readWholeFile(dictionaryPath, bytes), 0);
        return bytes;
    }
    void UseDictionary(bool prompt) {
        settings().useDictionary = true;
        settings().promptForNewWords = prompt;
    }

    // Members are built in the order they are declared, and several take references or text from
    // earlier ones: abort needs messages, dictionaryPath needs dir, files needs realFiles, and
    // capitalizer needs the store, table and dictionary. Keep that order when adding a member.
    std::ostringstream console;
    Messages messages{console};
    AbortChannel abort{messages};
    ScriptedBoxes boxes;
    std::string dir = MakeTempDir();
    std::string dictionaryPath = dir + "/Pellux.CAP";
    TestFileSystem realFiles;
    // The store and the dictionary see the disk through this wrapper, so failNth can make one of
    // their operations fail while realFiles keeps working for the test itself.
    FaultyFileSystem files{realFiles};
    SettingsStore store{dir + "/Pellux.INI", files, messages};
    TokenNameTable names;
    Dictionary dictionary{files, messages, abort};
    Capitalizer capitalizer{store, names, dictionary, messages};
};

// ---- identifiers by mode -----------------------------------------------------------------------

TEST_F(CapitalizeTest, IdentifierModesChangeOnlyLetters) {
    // Modes as the rows show them: 0 is all capitals, 1 all small letters, 2 a capital at the
    // start and after each underscore, 3 as written. Digits and bytes above ASCII pass through. In
    // mode 2 such a byte still takes up the first position: in "\xe9t\xe9" the t comes second and
    // stays small, while in "_a_" the a follows an underscore and becomes A.
    struct Case {
        int mode;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {0, "writeLn", "WRITELN"},
        {0, "x1_y\xe4z", "X1_Y\xe4Z"},
        {1, "MaxLineCount", "maxlinecount"},
        {1, "A_\xc4_9", "a_\xc4_9"},
        {2, "my_long_name", "My_Long_Name"},
        {2, "x1_y", "X1_Y"},
        {2, "MY_VAR_NAME", "My_Var_Name"},
        {2, "_a_", "_A_"},
        {2, "\xe9t\xe9", "\xe9t\xe9"},
        {3, "mIxEd_Case", "mIxEd_Case"},
    };
    for (const Case& c : cases) {
        settings().identifier = static_cast<std::int16_t>(c.mode);
        StartRun();
        EXPECT_EQ(Recase(c.word), c.expected) << "mode " << c.mode << ", word " << c.word;
        FinishRun();
    }
}

TEST_F(CapitalizeTest, EchoFirstWritesEveryLaterSpellingLikeTheFirst) {
    // Mode 4 remembers the first spelling of each identifier during the run and gives it to later
    // ones that differ just in case. The comparison covers the whole word, so COUN and cOUNTER are
    // separate from Count.
    settings().identifier = 4;
    StartRun();
    // Count := count + COUNT;
    EXPECT_EQ(Recase("Count"), "Count");
    EXPECT_EQ(Recase("count"), "Count");
    EXPECT_EQ(Recase("COUNT"), "Count");
    // Other identifiers keep their own first spelling; a prefix is a different identifier.
    EXPECT_EQ(Recase("cOUNTER"), "cOUNTER");
    EXPECT_EQ(Recase("Counter"), "cOUNTER");
    EXPECT_EQ(Recase("COUN"), "COUN");
    EXPECT_EQ(Recase("count"), "Count");

    // Many identifiers met in no particular order: each keeps its own first spelling.
    const char* const firsts[] = {"Zeta", "alpha", "MID", "beta_2", "Omega", "gamma", "Alpha_1",
                                  "delta", "Kappa", "epsilon", "Iota", "theta"};
    for (const char* first : firsts) EXPECT_EQ(Recase(first), first);
    for (const char* first : firsts) {
        std::string other = first;
        // The multiplication binds before the exclusive or, so the mask is 0x20 for a letter and 0
        // for anything else. Flipping that bit swaps the case: Z (0x5A) becomes z (0x7A), and
        // "Alpha_1" becomes "aLPHA_1" with its underscore and digit unchanged.
        for (char& c : other) c = static_cast<char>(c ^ 0x20 * (std::isalpha(c) != 0));
        EXPECT_EQ(Recase(other), first) << other;
    }
    FinishRun();

    // The next run (another file) knows nothing of the first spellings of this one.
    StartRun();
    EXPECT_EQ(Recase("COUNT"), "COUNT");
    EXPECT_EQ(Recase("Count"), "COUNT");
    FinishRun();
}

TEST_F(CapitalizeTest, UpCaseGotoExitWinsOverModeAndDictionary) {
    WriteDictionary("Exit\nHalt\n");
    // Exit, Halt, Break and Continue come out in capitals under each mode tried, even where the
    // dictionary spells them "Exit" and "Halt". The match is on the whole word, so "exits" and
    // "hal" are left alone. Goto is not among these identifiers; the option changes it in the
    // Token Name Table instead.
    struct Case {
        int mode;
        bool dictionary;
        const char* word;
        const char* expected;
    };
    const Case cases[] = {
        {3, false, "Exit", "EXIT"},        {3, false, "Halt", "HALT"},
        {3, false, "break", "BREAK"},      {3, false, "Continue", "CONTINUE"},
        {3, false, "exits", "exits"},      {3, false, "hal", "hal"},
        {3, false, "Goto", "Goto"},        {1, false, "EXIT", "EXIT"},
        {2, false, "cONTINUE", "CONTINUE"}, {3, true, "exit", "EXIT"},
        {3, true, "halt", "HALT"},
    };
    for (const Case& c : cases) {
        settings().identifier = static_cast<std::int16_t>(c.mode);
        settings().upCaseGotoExit = true;
        settings().useDictionary = c.dictionary;
        StartRun();
        EXPECT_EQ(Recase(c.word), c.expected) << "mode " << c.mode << ", word " << c.word;
        FinishRun();
    }
    // The identifier mode is still 3 from the last case, so with the option and the dictionary
    // both off the word must come back as written.
    settings().upCaseGotoExit = false;
    settings().useDictionary = false;
    StartRun();
    EXPECT_EQ(Recase("Exit"), "Exit");
}

TEST_F(CapitalizeTest, NothingChangesOutsideReformatRuns) {
    // Mode 0 and the option would give "EXIT" and "COUNTER" in a Reformat run, so unchanged words
    // show that the run mode alone switches recasing off.
    settings().identifier = 0;
    settings().upCaseGotoExit = true;
    for (RunMode mode : {RunMode::Scan, RunMode::Block}) {
        StartRun(mode);
        EXPECT_EQ(Recase("exit"), "exit");
        EXPECT_EQ(Recase("counter"), "counter");
        FinishRun();
    }
}

// ---- the Token Name Table ----------------------------------------------------------------------

TEST_F(CapitalizeTest, ReservedWordModesRecaseTheTable) {
    // Mode 2 raises just the first letter of a table entry, so the two-word entry becomes "Else
    // if" and not "Else If". In the last row the directives are not reserved, and virtual stays
    // small while the reserved words around it turn to capitals.
    struct Case {
        int mode;
        bool reserveDirectives;
        const char* begin;
        const char* endDot;
        const char* elseIf;
        const char* virtualName;
    };
    const Case cases[] = {
        {0, true, "BEGIN", "END.", "ELSE IF", "VIRTUAL"},
        {2, true, "Begin", "End.", "Else if", "Virtual"},
        {1, true, "begin", "end.", "else if", "virtual"},
        {0, false, "BEGIN", "END.", "ELSE IF", "virtual"},
    };
    for (const Case& c : cases) {
        // The table keeps its spellings between runs, so each case starts from the initial ones.
        // Otherwise a row could pass on what the row before it had written.
        names.Reset();
        settings().reservedWord = static_cast<std::int16_t>(c.mode);
        settings().reserveDirectives = c.reserveDirectives;
        StartRun();
        EXPECT_EQ(Name(kBegin), c.begin) << "mode " << c.mode;
        EXPECT_EQ(Name(kEndDot), c.endDot) << "mode " << c.mode;
        EXPECT_EQ(Name(kElseIf), c.elseIf) << "mode " << c.mode;
        EXPECT_EQ(Name(kVirtual), c.virtualName) << "mode " << c.mode;
        // Symbols and artificial kinds are never touched.
        EXPECT_EQ(Name(kIdentifier), ".Identifier.");
        EXPECT_EQ(Name(kDotDot), "..");
        FinishRun();
    }
}

TEST_F(CapitalizeTest, TableKeepsItsCaseFromRunToRun) {
    // As is before any other mode: the initial lower case.
    settings().reservedWord = 3;
    StartRun();
    EXPECT_EQ(Name(kBegin), "begin");
    FinishRun();

    // This run recases no identifier; starting it is enough to write capitals into the table. The
    // As is run after it then shows that mode 3 leaves the entries as it finds them.
    settings().reservedWord = 0;
    StartRun();
    FinishRun();
    settings().reservedWord = 3;
    StartRun();
    EXPECT_EQ(Name(kBegin), "BEGIN");
    EXPECT_EQ(Name(kEndDot), "END.");
    FinishRun();

    // GOTO: capitals with the option, and still capitals with As is after it is switched off,
    // until a mode recases the table again.
    settings().reservedWord = 2;
    settings().upCaseGotoExit = true;
    StartRun();
    EXPECT_EQ(Name(kGoto), "GOTO");
    EXPECT_EQ(Name(kBegin), "Begin");
    FinishRun();
    settings().reservedWord = 3;
    settings().upCaseGotoExit = false;
    StartRun();
    EXPECT_EQ(Name(kGoto), "GOTO");
    FinishRun();
    // Mode 1 rewrites each reserved word, GOTO included, which ends the capitals left by the
    // option two runs earlier.
    settings().reservedWord = 1;
    StartRun();
    EXPECT_EQ(Name(kGoto), "goto");
    FinishRun();
}

TEST_F(CapitalizeTest, DirectiveWrittenAsIdentifierKeepsItsNewCase) {
    settings().reserveDirectives = false;
    settings().reservedWord = 2;
    settings().identifier = 0;
    StartRun();
    EXPECT_EQ(Name(kVirtual), "virtual");  // not recased as a reserved word
    // RecaseDirective applies the Identifier mode to the table entry itself. With mode 0 "virtual"
    // becomes "VIRTUAL", although the reserved-word mode 2 would have made it "Virtual".
    capitalizer.RecaseDirective(kVirtual);
    EXPECT_EQ(Name(kVirtual), "VIRTUAL");
    capitalizer.RecaseDirective(kBegin);  // not a directive: untouched
    EXPECT_EQ(Name(kBegin), "Begin");
    FinishRun();

    // As is has nothing to undo: the table still holds VIRTUAL from the previous run, and StartRun
    // skips directives while they are not reserved.
    settings().identifier = 3;
    StartRun();
    capitalizer.RecaseDirective(kVirtual);
    EXPECT_EQ(Name(kVirtual), "VIRTUAL");
    FinishRun();

    // With the directives reserved, the reserved-word mode decides and RecaseDirective is idle.
    settings().reserveDirectives = true;
    settings().identifier = 1;
    StartRun();
    EXPECT_EQ(Name(kVirtual), "Virtual");
    capitalizer.RecaseDirective(kVirtual);
    EXPECT_EQ(Name(kVirtual), "Virtual");
    FinishRun();
}

TEST_F(CapitalizeTest, DirectiveTakesTheDictionarySpelling) {
    // Virtual is in the file and takes its spelling from there. Near is not, so it falls back to
    // the Identifier mode, which is 0, and becomes "NEAR".
    WriteDictionary("Far\nVirtual\n");
    settings().reserveDirectives = false;
    settings().identifier = 0;
    UseDictionary(false);
    StartRun();
    capitalizer.RecaseDirective(kVirtual);
    capitalizer.RecaseDirective(kNear);
    EXPECT_EQ(Name(kVirtual), "Virtual");
    EXPECT_EQ(Name(kNear), "NEAR");
}

// ---- the dictionary ----------------------------------------------------------------------------

TEST_F(CapitalizeTest, DictionarySpellingsWithAnyLineEnd) {
    for (const char* lineEnd : {"\n", "\r\n", "\r"}) {
        const std::string e = lineEnd;
        WriteDictionary("Count" + e + "MaxLineCount" + e + "WriteLn" + e);
        // Without this the entries loaded in the previous round would still be in use and the new
        // line end would not be read at all.
        dictionary.DiscardDictionary();
        settings().identifier = 0;
        UseDictionary(false);
        StartRun();
        const std::string shown = e == "\n" ? "LF" : e == "\r\n" ? "CR LF" : "CR";
        // Three entries with each line end means that a CR LF pair closes one line. Counting CR
        // and LF apart would add empty entries.
        ASSERT_EQ(dictionary.count(), 3) << shown;
        EXPECT_EQ(Recase("writeln"), "WriteLn") << shown;
        EXPECT_EQ(Recase("WRITELN"), "WriteLn") << shown;
        EXPECT_EQ(Recase("count"), "Count") << shown;
        EXPECT_EQ(Recase("maxLINEcount"), "MaxLineCount") << shown;
        // Missing words follow the Identifier mode; a prefix of an entry is missing.
        EXPECT_EQ(Recase("MaxLine"), "MAXLINE") << shown;
        EXPECT_EQ(Recase("writelnx"), "WRITELNX") << shown;
        FinishRun();
        // No word was added, so the file must keep its bytes, line ends included.
        EXPECT_EQ(ReadDictionary(), "Count" + e + "MaxLineCount" + e + "WriteLn" + e) << shown;
    }
}

TEST_F(CapitalizeTest, DictionaryIsReadOnceUntilDiscarded) {
    WriteDictionary("WriteLn\n");
    UseDictionary(false);
    StartRun();
    FinishRun();
    // The file changes behind the loaded dictionary. The next run still answers from memory with
    // "WriteLn"; the new spelling shows up after DiscardDictionary.
    WriteDictionary("WRITELN\n");
    StartRun();
    EXPECT_EQ(Recase("writeln"), "WriteLn");
    FinishRun();
    dictionary.DiscardDictionary();
    StartRun();
    EXPECT_EQ(Recase("writeln"), "WRITELN");
    FinishRun();
}

TEST_F(CapitalizeTest, DictionaryIsNotLoadedByScanRuns) {
    WriteDictionary("WriteLn\n");
    UseDictionary(false);
    // PrepareCapitalization leaves the dictionary alone in a Scan run even with Use Dictionary on;
    // the Reformat run below loads it.
    StartRun(RunMode::Scan);
    EXPECT_FALSE(dictionary.loaded());
    FinishRun();
    StartRun();
    EXPECT_TRUE(dictionary.loaded());
}

TEST_F(CapitalizeTest, FileOutOfOrderMissesWords) {
    // The search relies on entries sorted without regard to case. Searching by halves, it looks at
    // Count first, and both words sort after it, so it goes on to MaxLineCount: one word is found
    // there, while writeln would have to be further right and its entry is the first.
    WriteDictionary("WriteLn\nCount\nMaxLineCount\n");
    UseDictionary(false);
    settings().identifier = 3;
    StartRun();
    EXPECT_EQ(Recase("writeln"), "writeln");  // the search never reaches it
    EXPECT_EQ(Recase("maxlinecount"), "MaxLineCount");
}

TEST_F(CapitalizeTest, NoFileIsAnEmptyDictionaryAndEmptyFileOneEmptyEntry) {
    UseDictionary(false);
    settings().identifier = 2;
    StartRun();
    // A missing file is no error: the run goes on with no entries, and words follow the Identifier
    // mode, here 2.
    EXPECT_FALSE(abort.aborted());
    EXPECT_EQ(dictionary.count(), 0);
    EXPECT_EQ(Recase("writeln"), "Writeln");
    FinishRun();

    // The file appears with no DiscardDictionary in between, and the next run must still read it.
    // The empty dictionary of a missing file therefore does not hold back a later load.
    WriteDictionary("");
    StartRun();
    EXPECT_EQ(dictionary.entries(), std::vector<std::string>{""});
}

TEST_F(CapitalizeTest, BlankLastLineIsOneEmptyEntryWrittenBack) {
    WriteDictionary("Count\nWriteLn\n\n");
    UseDictionary(true);
    boxes.script = {{cmOK, "MyVar"}};
    StartRun();
    // A line end closes its line and does not open another, so the two after WriteLn give one
    // empty entry, not two.
    EXPECT_EQ(dictionary.entries(), (std::vector<std::string>{"Count", "WriteLn", ""}));
    EXPECT_EQ(Recase("myVar"), "MyVar");
    FinishRun();
    // The new word stops at the empty entry, which is no greater than it.
    EXPECT_EQ(ReadDictionary(), "Count\nWriteLn\n\nMyVar\n");
}

TEST_F(CapitalizeTest, OverlongLineIsWrittenBackWhole) {
    const std::string longLine(300, 'L');
    // Entries are not cut to a length when read. Adding Zeta makes the dictionary changed and
    // forces a rewrite, so a shortened line of 300 characters would show in the file.
    WriteDictionary("Count\n" + longLine + "\n");
    UseDictionary(true);
    boxes.script = {{cmOK, "Zeta"}};
    StartRun();
    EXPECT_EQ(Recase("zeta"), "Zeta");
    FinishRun();
    EXPECT_EQ(ReadDictionary(), "Count\n" + longLine + "\nZeta\n");
}

TEST_F(CapitalizeTest, TrailingBlankOfAnEntryNeverReachesTheWord) {
    // The two blanks belong to the entry, yet the word is still found, and it keeps its own seven
    // characters when it takes the entry's case.
    WriteDictionary("WriteLn  \n");
    UseDictionary(false);
    StartRun();
    EXPECT_EQ(Recase("writeln"), "WriteLn");
}

TEST_F(CapitalizeTest, OverlongFileStopsTheRunAndIsNeverCut) {
    std::string bytes;
    // The bound is inclusive, so there is one line too many: 16381 entries, W100000 to W116380.
    // Counting from 100000 keeps the numbers at six digits, and so the lines in sorted order.
    for (int i = 0; i <= Dictionary::kMaxEntries; ++i) {
        bytes += 'W';  // appended piece by piece: GCC 12 warns falsely on "W" + std::string
        bytes += std::to_string(100000 + i);
        bytes += '\n';
    }
    WriteDictionary(bytes);
    UseDictionary(true);
    StartRun();
    EXPECT_EQ(abort.code(), AbortCode::Memory);
    EXPECT_EQ(abort.message(), "16380 max words in dictionary");
    EXPECT_FALSE(dictionary.loaded());
    EXPECT_EQ(boxes.transcript.at(0),
              "box: Dictionary overflow.  Maximum size is 16380 entries.  Delete some unused "
              "words and try again.");
    // Finishing the aborted run must not write. A save of a partly read list would lose the rest
    // of the user's words.
    FinishRun();
    EXPECT_EQ(ReadDictionary(), bytes);
}

TEST_F(CapitalizeTest, FullDictionaryRefusesANewWord) {
    std::string bytes;
    // Exactly 16380 entries, W100000 to W116379: the largest file that still loads, leaving no
    // room for one more.
    for (int i = 0; i < Dictionary::kMaxEntries; ++i) {
        bytes += 'W';  // appended piece by piece: GCC 12 warns falsely on "W" + std::string
        bytes += std::to_string(100000 + i);
        bytes += '\n';
    }
    WriteDictionary(bytes);
    UseDictionary(true);
    boxes.script = {{cmOK, "MyVar"}};
    StartRun();
    ASSERT_EQ(dictionary.count(), Dictionary::kMaxEntries);
    std::string word = "myVar";
    capitalizer.RecaseIdentifier(word);
    EXPECT_EQ(abort.code(), AbortCode::Memory);
    EXPECT_EQ(abort.message(), "16380 max words in dictionary");
    // The refused word must leave no trace. Were the dictionary marked as changed, a later good
    // run would rewrite the file for nothing.
    EXPECT_EQ(dictionary.count(), Dictionary::kMaxEntries);
    EXPECT_FALSE(dictionary.changed());
    FinishRun();
    EXPECT_EQ(ReadDictionary(), bytes);
}

TEST_F(CapitalizeTest, TooLittleMemory) {
    WriteDictionary("Count\n");
    UseDictionary(true);
    // Loading asks for 67520 bytes in total, so 60000 is refused before any entry is kept.
    realFiles.freeMemory = 60000;  // below 65520 + 2000
    StartRun();
    EXPECT_EQ(abort.code(), AbortCode::Memory);
    EXPECT_EQ(abort.message(), "dictionary");
    // The dictionary's own message comes first and the general abort line second.
    EXPECT_EQ(boxes.transcript.at(0), "box: Not enough memory for dictionary.");
    EXPECT_EQ(boxes.transcript.at(1), "box: TEST.PAS:Abort at line 0. Memory -- dictionary");
    FinishRun();

    // Back to the real figure, so that the load succeeds and the next shortage strikes at the new
    // word alone.
    realFiles.freeMemory = 0;
    StartRun();
    ASSERT_FALSE(abort.aborted());
    // Just 5 bytes remain above the reserve of 2000, and myVariable has 10 characters.
    realFiles.freeMemory = 2005;  // less than the reserve plus the new word
    boxes.transcript.clear();
    boxes.script = {{cmOK, "MyVariable"}};
    std::string word = "myVariable";
    capitalizer.RecaseIdentifier(word);
    EXPECT_EQ(abort.code(), AbortCode::Memory);
    EXPECT_EQ(abort.message(), "new dictionary entry");
    // Entry 0 is the input box: the user is asked first, and memory is checked once the spelling
    // is known.
    EXPECT_EQ(boxes.transcript.at(1), "box: Not enough memory for new entry.");
    EXPECT_EQ(dictionary.count(), 1);
}

TEST_F(CapitalizeTest, UnreadableFileStopsTheRun) {
    WriteDictionary("Count\n");
    UseDictionary(true);
    // Makes the first read through the wrapper fail with EIO. The message must carry that code,
    // and the dictionary must not count as loaded.
    files.failNth(FileOp::Read, 1, EIO);
    StartRun();
    EXPECT_EQ(abort.code(), AbortCode::FileErr);
    EXPECT_EQ(abort.message(), "Read " + dictionaryPath + " -- IOResult = " + std::to_string(EIO));
    EXPECT_FALSE(dictionary.loaded());
}

// ---- asking for new words ----------------------------------------------------------------------

class AskCapitalizationTest : public CapitalizeTest {
protected:
    // Runs before each test body, so a test here begins inside a started run with the three words
    // loaded. Identifier mode 0 makes the source of a result visible: capitals come from the mode,
    // anything else from an answer, the dictionary or an untouched word.
    void SetUp() override {
        WriteDictionary(kFile);
        UseDictionary(true);
        settings().identifier = 0;
        StartRun();
    }
    // Sorted, as the search needs, and also the text that tests compare with when nothing may have
    // been written.
    static constexpr const char* kFile = "Count\nMaxLineCount\nWriteLn\n";
};

TEST_F(AskCapitalizationTest, NewWordIsInsertedInOrderAndSaved) {
    boxes.script = {{cmOK, "MyVar"}};
    EXPECT_EQ(Recase("myVar"), "MyVar");
    // The script held a single answer, so a second question would be reported as a failure. The
    // word is now found like any other entry, whatever its case.
    EXPECT_EQ(Recase("MYVAR"), "MyVar");  // asked once
    EXPECT_EQ(Recase("writeln"), "WriteLn");
    EXPECT_EQ(boxes.transcript, std::vector<std::string>{"input: Capitalize / myVar [myVar] 5"});
    EXPECT_EQ(dictionary.entries(),
              (std::vector<std::string>{"Count", "MaxLineCount", "MyVar", "WriteLn"}));
    EXPECT_TRUE(dictionary.changed());
    FinishRun();
    EXPECT_EQ(ReadDictionary(), "Count\nMaxLineCount\nMyVar\nWriteLn\n");
    // A successful save clears the mark, so later runs have nothing to write.
    EXPECT_FALSE(dictionary.changed());
}

TEST_F(AskCapitalizationTest, SpellingChangesAreRefusedAndAskedAgain) {
    // The first three replies fail in different ways: another letter, one character too few, one
    // too many. The fourth differs from myVar in case alone and is taken. Each new box offers
    // myVar again, not the refused reply.
    boxes.script = {{cmOK, "MyBar"}, {cmOK, "MyVa"}, {cmOK, "MyVar1"}, {cmOK, "MYVAR"}};
    EXPECT_EQ(Recase("myVar"), "MYVAR");
    const std::string spelling = "box: Cannot change spelling, only capitalization. ";
    const std::string input = "input: Capitalize / myVar [myVar] 5";
    EXPECT_EQ(Joined(boxes.transcript),
              Joined({input, spelling, input, spelling, input, spelling, input}));
}

TEST_F(AskCapitalizationTest, EmptyReplyKeepsTheSourceSpelling) {
    boxes.script = {{cmOK, ""}};
    EXPECT_EQ(Recase("myVar"), "myVar");
    EXPECT_EQ(dictionary.entries().at(2), "myVar");
    // An accepted answer, not a refused spelling: no message, no second question.
    EXPECT_EQ(boxes.transcript, std::vector<std::string>{"input: Capitalize / myVar [myVar] 5"});
}

TEST_F(AskCapitalizationTest, CancelThenNoAsksAgain) {
    // Cancelling the input box leads to the question whether to stop. No returns to the same word,
    // so the run goes on as if nothing had been cancelled.
    boxes.script = {{cmCancel, ""}, {cmNo, ""}, {cmOK, "MyVar"}};
    EXPECT_EQ(Recase("myVar"), "MyVar");
    EXPECT_EQ(Joined(boxes.transcript),
              Joined({"input: Capitalize / myVar [myVar] 5", "box: Stop processing?",
                      "input: Capitalize / myVar [myVar] 5"}));
    EXPECT_FALSE(abort.aborted());
}

TEST_F(AskCapitalizationTest, StopWithoutSavingRevertsToTheFile) {
    // In order: the spelling of newword, Cancel for other, Yes to stopping, No to saving.
    // Declining drops the whole dictionary from memory, so that the next run starts from the file
    // and not from the rejected words.
    boxes.script = {{cmOK, "NewWord"}, {cmCancel, ""}, {cmYes, ""}, {cmNo, ""}};
    EXPECT_EQ(Recase("newword"), "NewWord");
    EXPECT_EQ(Recase("other"), "other");
    EXPECT_EQ(abort.code(), AbortCode::Silent);
    EXPECT_EQ(abort.message(), "revert dictionary");
    EXPECT_EQ(boxes.transcript.back(), "box: Save changes to dictionary?");
    EXPECT_FALSE(dictionary.loaded());
    FinishRun();
    EXPECT_EQ(ReadDictionary(), kFile);

    // The next run reads the file again.
    boxes.transcript.clear();
    StartRun();
    EXPECT_EQ(dictionary.count(), 3);
    EXPECT_FALSE(dictionary.changed());
}

TEST_F(AskCapitalizationTest, StopWithSavingWritesTheEarlierWords) {
    boxes.script = {{cmOK, "NewWord"}, {cmCancel, ""}, {cmYes, ""}, {cmYes, ""}};
    Recase("newword");
    EXPECT_EQ(Recase("other"), "other");
    EXPECT_EQ(abort.code(), AbortCode::Silent);
    // Read before any FinishRun: the save happens while the question is being answered, since
    // finishing a run that was stopped does not write.
    EXPECT_EQ(ReadDictionary(), "Count\nMaxLineCount\nNewWord\nWriteLn\n");
    EXPECT_FALSE(dictionary.changed());
    EXPECT_EQ(dictionary.count(), 4);
}

TEST_F(AskCapitalizationTest, StopWithNothingAddedAsksNoMore) {
    // With no word added there is nothing to save, so two answers are enough; a third question
    // would fail the test. The dictionary also stays loaded, as it still matches the file.
    boxes.script = {{cmCancel, ""}, {cmYes, ""}};
    EXPECT_EQ(Recase("other"), "other");
    EXPECT_EQ(abort.code(), AbortCode::Silent);
    EXPECT_EQ(boxes.transcript.back(), "box: Stop processing?");
    EXPECT_TRUE(dictionary.loaded());
}

TEST_F(AskCapitalizationTest, WordsOfAnAbortedRunAreSavedByTheNextGoodOne) {
    boxes.script = {{cmOK, "NewWord"}};
    Recase("newword");
    abort.SetAbort(AbortCode::UnexpectedToken, "end");
    // A direct save during an aborted run must do nothing, and neither must the one FinishRun
    // could make. The word stays marked as changed for a later run.
    dictionary.SaveDictionary();
    FinishRun();
    EXPECT_EQ(ReadDictionary(), kFile);
    EXPECT_TRUE(dictionary.changed());

    StartRun();
    EXPECT_EQ(dictionary.count(), 4);  // kept in memory, not read again
    FinishRun();
    EXPECT_EQ(ReadDictionary(), "Count\nMaxLineCount\nNewWord\nWriteLn\n");
}

TEST_F(AskCapitalizationTest, FailedSaveKeepsTheOldFileAndTheWords) {
    boxes.script = {{cmOK, "NewWord"}};
    Recase("newword");
    // Each round breaks another step of the save, up to the final rename. The old file has to
    // survive all of them, and the words must stay marked as changed so that they can be saved
    // later.
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Rename}) {
        files.failNth(op, 1, ENOSPC);
        boxes.transcript.clear();
        FinishRun();
        // Confirms that the save really reached the armed operation; otherwise the round would
        // prove nothing about it.
        EXPECT_TRUE(files.failed()) << static_cast<int>(op);
        EXPECT_EQ(boxes.transcript,
                  std::vector<std::string>{"box: Cannot open dictionary file to write."})
            << static_cast<int>(op);
        EXPECT_EQ(ReadDictionary(), kFile) << static_cast<int>(op);
        EXPECT_TRUE(dictionary.changed()) << static_cast<int>(op);
        // Opens another run with the unsaved word still in memory, so the next round has something
        // to write.
        StartRun();
    }
    files.disarm();
    FinishRun();
    EXPECT_EQ(ReadDictionary(), "Count\nMaxLineCount\nNewWord\nWriteLn\n");
}

TEST_F(AskCapitalizationTest, NoQuestionWithoutPromptOrInBatchMode) {
    settings().promptForNewWords = false;
    // SetUp already started a run with prompting on, so the run is started again with the new
    // setting.
    StartRun();
    EXPECT_EQ(Recase("myVar"), "MYVAR");
    FinishRun();

    settings().promptForNewWords = true;
    // Without a user to ask, new words follow the Identifier mode although prompting is on. The
    // entries already in the dictionary still apply, as writeln shows.
    messages.setInteractive(false);
    StartRun();
    EXPECT_EQ(Recase("myVar"), "MYVAR");
    EXPECT_EQ(Recase("writeln"), "WriteLn");
    FinishRun();
    EXPECT_TRUE(boxes.transcript.empty());
    EXPECT_EQ(ReadDictionary(), kFile);
}

TEST_F(AskCapitalizationTest, ReleaseDropsUnsavedWords) {
    boxes.script = {{cmOK, "NewWord"}};
    Recase("newword");
    // Drops the words without a question and without a write, even though the run was good so far.
    dictionary.ReleaseDictionary();
    EXPECT_FALSE(dictionary.loaded());
    EXPECT_FALSE(dictionary.changed());
    EXPECT_EQ(ReadDictionary(), kFile);
}

}  // namespace
}  // namespace pellux
