// The dictionary question as the workbench asks it: Use Dictionary switched on in the
// Capitalization Rules dialog, then Reformat Source on an editor window, with the real
// "Capitalize" box, message boxes and "WAIT" window on the in-memory screen.
#include <algorithm>
#include <vector>

#include "dialogs_test_support.h"

namespace pellux {
namespace {

constexpr const char* kDictionary = "Count\nInteger\nWriteLn\n";

// Unknown to the dictionary, in the order the run meets them: Demo, myVar, other.
constexpr const char* kSource =
    "program Demo;\n"
    "var myVar, other: integer;\n"
    "begin\n"
    "myVar := 1;\n"
    "other := myVar;\n"
    "writeln(other)\n"
    "end.\n";

class DictionaryQuestionTest : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        progressWindow_ = std::make_unique<DesktopProgressWindow>(*app_);
        program_->progress.setWindow(progressWindow_.get());
        program_->SetUpDictionary();
        std::ofstream(home_ / "Pellux.CAP", std::ios::binary) << kDictionary;
        fs::create_directories(home_ / "src");
        std::ofstream(source(), std::ios::binary) << kSource;

        // Use Dictionary on through its dialog (Prompt for new words is on by default).
        Tabs(2);
        screen_.pushKey(static_cast<KeyCode>(' '));
        Tabs(5);
        screen_.pushKey(kbEnter);
        Run(cmCapitalizationRules);
        ASSERT_TRUE(working().useDictionary);
        ASSERT_TRUE(working().promptForNewWords);
        ASSERT_EQ(Ini(), SerializeSettings(working()));

        ASSERT_NE(app_->OpenInWindow(source()), nullptr);
        screen_.frames.clear();
    }
    void TearDown() override {
        program_->progress.setWindow(nullptr);
        progressWindow_.reset();
        DialogsTest::TearDown();
    }
    std::string source() const { return (home_ / "src" / "DEMO.PAS").string(); }
    std::string result() const { return (home_ / "src" / "DEMO.WRK").string(); }
    std::string Dictionary() {
        std::ifstream in(home_ / "Pellux.CAP", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The reply typed into the Capitalize box over its selected word; empty deletes it.
    void Reply(const std::string& text) {
        if (text.empty()) screen_.pushKey(kbBack);
        screen_.pushText(text);
        screen_.pushKey(kbEnter);
    }
    // How often the Capitalize box asked for `word`: its prompt is the word, and its input line
    // starts two columns after the prompt, holding the word.
    int Asked(const std::string& word) const {
        int count = 0;
        bool inBox = false;
        for (const std::string& f : screen_.frames) {
            const bool now = Contains(f, " Capitalize ") && Contains(f, " " + word + "  " + word + " ");
            if (now && !inBox) ++count;
            inBox = now;
        }
        return count;
    }
    std::vector<std::string> FilesBesideTheSource() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home_ / "src")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<DesktopProgressWindow> progressWindow_;
};

TEST_F(DictionaryQuestionTest, NewWordsAreAskedARefusedSpellingAgainAndAllSavedAfterACleanRun) {
    Reply("DEMO");
    Reply("MyBar");            // another spelling: refused
    screen_.pushKey(kbEnter);  // "Cannot change spelling, only capitalization. "
    Reply("MyVar");
    Reply("");  // keeps the source's spelling
    Run(cmReformatSource);
    EXPECT_TRUE(screen_.exhausted());

    EXPECT_EQ(Asked("Demo"), 1);
    EXPECT_EQ(Asked("myVar"), 2);
    EXPECT_EQ(Asked("other"), 1);
    // One message: the refused spelling.
    EXPECT_EQ(boxes_->shown, std::vector<std::string>{"Cannot change spelling, only capitalization. "});
    const int refused = FrameWith("Cannot change spelling, only");
    ASSERT_GE(refused, 0);
    EXPECT_TRUE(Contains(screen_.frames[static_cast<std::size_t>(refused)], " Error "));
    // The question comes while the run goes on: the "WAIT" window stands behind it.
    EXPECT_GE(FrameWith(" WAIT "), 0);
    EXPECT_FALSE(Contains(screen_.frames.back(), " WAIT "));
    EXPECT_EQ(progressWindow_->window(), nullptr);

    EXPECT_EQ(Dictionary(), "Count\nDEMO\nInteger\nMyVar\nother\nWriteLn\n");
    std::ifstream in(result(), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(Contains(text, "program DEMO;")) << text;
    EXPECT_TRUE(Contains(text, "MyVar := 1;")) << text;
    EXPECT_TRUE(Contains(text, "other := MyVar;")) << text;
    EXPECT_TRUE(Contains(text, "WriteLn(other)")) << text;
    EXPECT_NE(app_->FindEditor(result()), nullptr);

    // The next run finds them all: no question.
    screen_.frames.clear();
    app_->OpenInWindow(source());
    Run(cmReformatSource);
    EXPECT_EQ(FrameWith(" Capitalize "), -1);
}

TEST_F(DictionaryQuestionTest, CancelThenYesStopsTheRunWithTheSaveQuestion) {
    struct Case {
        const char* name;
        char save;  // the answer to "Save changes to dictionary?"
        std::string dictionary;
    };
    const Case cases[] = {
        {"words of the run dropped", 'n', kDictionary},
        {"words of the run saved", 'y', "Count\nDEMO\nInteger\nWriteLn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(home_ / "Pellux.CAP", std::ios::binary) << kDictionary;
        program_->dictionary.DiscardDictionary();
        screen_.frames.clear();
        boxes_->shown.clear();
        Reply("DEMO");                   // a word added earlier in the run
        screen_.pushKey(kbEsc);          // Cancel for myVar
        screen_.pushKey('y');            // "Stop processing?"
        screen_.pushKey(static_cast<KeyCode>(c.save));  // "Save changes to dictionary?"
        Run(cmReformatSource);
        EXPECT_TRUE(screen_.exhausted());

        EXPECT_EQ(boxes_->shown, (std::vector<std::string>{"Stop processing?", "Save changes to dictionary?"}));
        const int stop = FrameWith("Stop processing?");
        ASSERT_GE(stop, 0);
        EXPECT_GE(FrameWith("Save changes to dictionary?", stop), stop);
        // A silent abort: no message after the questions, the "WAIT" window gone, no result
        // window and no scratch file, whole or partial.
        const int save = FrameWith("Save changes to dictionary?", stop);
        EXPECT_EQ(FrameWith(" Error ", save), -1);
        EXPECT_EQ(FrameWith("Abort", save), -1);
        EXPECT_FALSE(Contains(screen_.frames.back(), " WAIT "));
        EXPECT_EQ(progressWindow_->window(), nullptr);
        EXPECT_EQ(app_->FindEditor(result()), nullptr);
        EXPECT_EQ(FilesBesideTheSource(), std::vector<std::string>{"DEMO.PAS"});
        EXPECT_EQ(Dictionary(), c.dictionary);
        EXPECT_EQ(app_->CurrentEditor(), app_->FindEditor(source()));
    }
}

TEST_F(DictionaryQuestionTest, ALongIdentifierIsAskedWithItsLabelCut) {
    const std::string word = "a" + std::string(99, 'b');
    std::ofstream(source(), std::ios::binary) << "program Demo;\nvar " + word + ": integer;\nbegin\nend.\n";
    app_->OpenInWindow(source());
    Reply("DEMO");
    screen_.pushKey(kbEnter);  // the long word as it stands
    Run(cmReformatSource);
    // The prompt is cut; the input line beside it keeps its room and holds the whole word (its
    // end shown, behind the arrow that says more lies to the left).
    const int asked = FrameWith(" a" + std::string(29, 'b') + "... \u25C4" + std::string(16, 'b'));
    ASSERT_GE(asked, 0);
    EXPECT_TRUE(Contains(screen_.frames[static_cast<std::size_t>(asked)], " Capitalize "));
    EXPECT_TRUE(Contains(Dictionary(), word + "\n"));
}

}  // namespace
}  // namespace pellux
