// Capitalization through the real engine: a small program reformatted with a dictionary, the
// words of the output compared (so the layout rules do not matter here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"
#include "app/program.h"
#include "document/document.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace pellux {
namespace {

// Answers an input box with the reply given for its word (the word itself when none is given);
// other boxes get OK.
class ReplyBoxes : public MessageBoxes {
public:
    // Each text is kept in shown, but questionAnswer goes just to boxes with a Yes button. One
    // answer serves all questions of a test.
    Command messageBox(std::string_view text, MessageOptions options) override {
        shown.emplace_back(text);
        return (options & mfYesButton) != 0 ? questionAnswer : cmOK;
    }
    // The label is the word being asked about, in its source spelling, and both lookups are
    // case-sensitive. The cancelled set is checked first, so a word listed there is cancelled even
    // if it has a reply. A word without a reply leaves the text as offered, which accepts the
    // source spelling.
    Command inputBox(std::string_view, std::string_view label, std::string& text, int) override {
        asked.emplace_back(label);
        if (cancelled.count(std::string(label)) != 0) return cmCancel;
        const auto reply = replies.find(std::string(label));
        if (reply != replies.end()) text = reply->second;
        return cmOK;
    }
    std::map<std::string, std::string> replies;
    std::set<std::string> cancelled;  // words whose box is cancelled
    Command questionAnswer = cmYes;   // to every Yes/No question
    std::vector<std::string> asked;
    std::vector<std::string> shown;
};

// The identifier-shaped words of a text, in order.
std::vector<std::string> Words(const std::string& text) {
    // Collects characters until one that cannot belong to an identifier ends the word; runs of
    // such characters add nothing. Numbers count as words: "count > 0" gives "count" and "0".
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        const bool part = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_';
        if (part) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    // A word that reaches the end of the text has no separator after it to push it.
    if (!word.empty()) words.push_back(word);
    return words;
}

// Each test writes Pellux.INI and Pellux.CAP into a fresh directory and builds a Program on it.
// Several Reformat calls on one Program share its name table and its dictionary in memory, which
// is what the tests of later runs depend on.
class EngineCapitalizationTest : public testing::Test {
protected:
    EngineCapitalizationTest() {
        std::string pattern = testing::TempDir() + "capitalize_engine_XXXXXX";
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_EQ(files.replaceFileAtomically(dir + "/" + name, bytes), 0);
    }
    std::string Read(const std::string& name) {
        std::string bytes;
        EXPECT_EQ(files.readWholeFile(dir + "/" + name, bytes), 0);
        return bytes;
    }
    // The settings go to Pellux.INI, which every run reads again.
    void UseSettings(const Settings& settings) { Write("Pellux.INI", SerializeSettings(settings)); }
    // Use Dictionary and Prompt for new words on, with the `Identifier` mode given; the
    // dictionary holds WriteLn.
    void UseAskingDictionary(std::int16_t identifier) {
        // Starts from the defaults, so that a test depends on the three fields set here and not on
        // the rest.
        Settings settings = DefaultSettings();
        settings.identifier = identifier;
        settings.useDictionary = true;
        settings.promptForNewWords = true;
        UseSettings(settings);
        Write("Pellux.CAP", "WriteLn\n");
    }

    // Reformats `source` with the program's engine; returns the output.
    std::string Reformat(Program& program, const std::string& source) {
        // The source goes through a file because the document is loaded from disk, as in the
        // program. FinishRun is called even after an abort, and the output is read either way, so
        // an aborted run must leave a SOURCE.WRK too.
        Write("SOURCE.PAS", source);
        SourceDocument document(program.messages);
        EXPECT_EQ(document.LoadDocument(program.files, dir + "/SOURCE.PAS"), 0);
        program.engine.StartRun(document, dir + "/SOURCE.WRK", RunMode::Reformat);
        // Starting can already abort the run, and then there is nothing to process.
        if (!program.abort.aborted()) program.engine.RunAll();
        program.engine.FinishRun();
        return Read("SOURCE.WRK");
    }

    std::string dir;
    RealFileSystem files;
    std::ostringstream console;
};

TEST_F(EngineCapitalizationTest, ProgramWithDictionaryEchoFirstAndUpperReservedWords) {
    Settings settings = DefaultSettings();
    settings.reservedWord = 0;
    settings.identifier = 4;
    settings.upCaseGotoExit = true;
    settings.useDictionary = true;
    settings.promptForNewWords = false;
    UseSettings(settings);
    Write("Pellux.CAP", "Integer\nWriteLn\n");

    Program program(console, nullptr, dir);
    program.SetUpDictionary();
    const std::string output = Reformat(program,
                                        "program Demo;\n"
                                        "var Count: integer;\n"
                                        "begin\n"
                                        "  writeln(COUNT);\n"
                                        "  if count > 0 then exit;\n"
                                        "  count := Count + 1;\n"
                                        "end.\n");
    ASSERT_FALSE(program.abort.aborted()) << program.abort.message();
    // The rules meet in one program. Reserved words take mode 0, Integer and WriteLn come from the
    // dictionary, exit becomes EXIT through the option, and each count follows the first spelling,
    // Count in the var line.
    EXPECT_EQ(Words(output),
              (std::vector<std::string>{"PROGRAM", "Demo", "VAR", "Count", "Integer", "BEGIN",
                                        "WriteLn", "Count", "IF", "Count", "0", "THEN", "EXIT",
                                        "Count", "Count", "1", "END"}))
        << output;
    // Words drops the period, so the closing token is checked in the text itself.
    EXPECT_NE(output.find("END."), std::string::npos) << output;
    EXPECT_EQ(Read("Pellux.CAP"), "Integer\nWriteLn\n");
}

TEST_F(EngineCapitalizationTest, DirectiveAsIdentifierKeepsItsCaseInLaterRuns) {
    Settings settings = DefaultSettings();
    settings.reservedWord = 1;
    settings.reserveDirectives = false;
    settings.identifier = 0;
    UseSettings(settings);
    Program program(console, nullptr, dir);
    program.SetUpDictionary();
    const std::string source =
        "program P;\n"
        "procedure Q; forward;\n"
        "procedure Q; begin end;\n"
        "begin Q end.\n";
    // Directives are not reserved here, so forward takes Identifier mode 0 and its table entry
    // becomes FORWARD, while reserved words stay small under mode 1.
    std::string output = Reformat(program, source);
    ASSERT_FALSE(program.abort.aborted()) << program.abort.message();
    EXPECT_NE(output.find("FORWARD"), std::string::npos) << output;

    settings.identifier = 3;
    UseSettings(settings);
    // The same Program is used on purpose: the table is kept between its runs. As is leaves the
    // entry alone, so forward in the source still comes out as FORWARD, and "procedure" shows that
    // reserved words were not affected.
    output = Reformat(program, source);
    ASSERT_FALSE(program.abort.aborted()) << program.abort.message();
    EXPECT_NE(output.find("FORWARD"), std::string::npos) << output;
    EXPECT_NE(output.find("procedure Q"), std::string::npos) << output;
}

TEST_F(EngineCapitalizationTest, NewWordsAreAskedOnceAndSavedAfterAGoodRunOnly) {
    UseAskingDictionary(3);

    Program program(console, nullptr, dir);
    ReplyBoxes boxes;
    program.messages.setBoxes(&boxes);
    program.SetUpDictionary();
    boxes.replies = {{"myvar", "MyVar"}, {"char", "Char"}};
    // A run that aborts: the new words stay in memory only.
    Reformat(program, "program P;\nvar myvar: char;\nbegin\n  writeln(MYVAR);\n  ` \nend.\n");
    ASSERT_TRUE(program.abort.aborted());
    // How many words are asked before the abort is left open. The test needs the first two, and
    // the assertion keeps the indexing below within range.
    ASSERT_GE(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[0], "P");
    EXPECT_EQ(boxes.asked[1], "myvar");
    EXPECT_EQ(Read("Pellux.CAP"), "WriteLn\n");

    boxes.asked.clear();
    boxes.replies = {{"prog", "Prog"}};
    const std::string output =
        Reformat(program, "program prog;\nvar myvar: char;\nbegin\n  writeln(MYVAR);\nend.\n");
    ASSERT_FALSE(program.abort.aborted()) << program.abort.message();
    EXPECT_EQ(Words(output), (std::vector<std::string>{"program", "Prog", "var", "MyVar", "Char",
                                                       "begin", "WriteLn", "MyVar", "end"}))
        << output;
    // P, myvar and char were answered in the aborted run and are still in memory, so prog is the
    // one new word.
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"prog"});
    // The good run also saves the words of the aborted one, P included, in order without regard to
    // case.
    EXPECT_EQ(Read("Pellux.CAP"), "Char\nMyVar\nP\nProg\nWriteLn\n");
}

TEST_F(EngineCapitalizationTest, StoppingAtTheQuestionEndsTheRunSilently) {
    UseAskingDictionary(DefaultSettings().identifier);
    Program program(console, nullptr, dir);
    ReplyBoxes boxes;
    program.messages.setBoxes(&boxes);
    program.SetUpDictionary();
    // Stopped in the middle of a statement: what the parser meets after it is no fault of the
    // file and is not reported.
    boxes.cancelled = {"myvar"};
    // Cancelling at myvar brings both questions, each answered Yes by default. After that nothing
    // more is asked: neither integer nor the second myvar appears in the list.
    Reformat(program, "program P;\nvar myvar: integer;\nbegin\n  myvar := (1 + 2) * 3;\nend.\n");
    EXPECT_EQ(program.abort.code(), AbortCode::Silent);
    EXPECT_EQ(program.abort.message(), "revert dictionary");
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{"Stop processing?", "Save changes to dictionary?"}));
    EXPECT_EQ(boxes.asked, (std::vector<std::string>{"P", "myvar"}));
    EXPECT_EQ(Read("Pellux.CAP"), "P\nWriteLn\n");  // Yes to saving the word of the run
    // A stop chosen by the user is silent, so no abort line reaches the console.
    EXPECT_EQ(console.str(), "");
}

TEST_F(EngineCapitalizationTest, BatchModeUsesTheDictionaryButNeverAsksOrWrites) {
    Settings settings = DefaultSettings();
    settings.identifier = 2;
    settings.useDictionary = true;
    settings.promptForNewWords = true;
    UseSettings(settings);
    Write("Pellux.CAP", "maxCount\r\nWriteLn\r\n");

    Program program(console, nullptr, dir);
    ReplyBoxes boxes;
    program.messages.setBoxes(&boxes);
    program.messages.setInteractive(false);
    program.SetUpDictionary();
    const std::string output =
        Reformat(program, "program p;\nbegin\n  WRITELN(MAXCOUNT, other_name);\nend.\n");
    ASSERT_FALSE(program.abort.aborted()) << program.abort.message();
    // Mode 2 gives P and Other_Name, but a dictionary entry wins over it: MAXCOUNT becomes
    // maxCount, small first letter included.
    EXPECT_EQ(Words(output), (std::vector<std::string>{"program", "P", "begin", "WriteLn",
                                                       "maxCount", "Other_Name", "end"}))
        << output;
    EXPECT_TRUE(boxes.asked.empty());
    // The words p and other_name are not added, so the file is not rewritten and keeps its CR LF
    // line ends.
    EXPECT_EQ(Read("Pellux.CAP"), "maxCount\r\nWriteLn\r\n");
}

}  // namespace
}  // namespace pellux
