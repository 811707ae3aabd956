// Make Printable Manual: its question, the translation table for both encodings, the lines
// it keeps whole, and its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "help/help.h"
#include "platform/platform.h"
#include "report/messages.h"
#include "report/progress.h"
#include "support/test_files.h"

namespace pellux {
namespace {

using test_files::Exists;
using test_files::ReadFile;
using test_files::WriteFile;

// Answers every box with the next scripted command and keeps the texts it was shown.
class ScriptedBoxes : public MessageBoxes {
public:
    // Each answer is used up by one messageBox call, front first, so a script such as {cmYes,
    // cmOK} answers the question and then acknowledges the message that follows it.
    explicit ScriptedBoxes(std::vector<Command> answers) : answers_(std::move(answers)) {}
    Command messageBox(std::string_view text, MessageOptions) override {
        shown.emplace_back(text);
        // A box beyond the script gets cmOK and its text is still recorded, so an unexpected extra
        // box shows up in `shown` instead of stopping the run.
        if (answers_.empty()) return cmOK;
        Command c = answers_.front();
        answers_.erase(answers_.begin());
        return c;
    }
    // Cancels at once and leaves the caller's string as it was; it records nothing.
    Command inputBox(std::string_view, std::string_view, std::string&, int) override { return cmCancel; }
    std::vector<std::string> shown;

private:
    std::vector<Command> answers_;
};

// Records what the progress window is asked to show.
class RecordingWindow : public ProgressWindow {
public:
    void open(std::string_view caption) override { captions.emplace_back(caption); }
    void setCounter(std::string_view text) override { last = text; }
    void close() override { ++closed; }
    std::vector<std::string> captions;
    std::string last;
    int closed = 0;
};

class PrintableManualTest : public testing::Test {
protected:
    PrintableManualTest() : messages_(console_), progress_(messages_) {
        messages_.setInteractive(true);
        progress_.setWindow(&window_);
    }
    // The body runs before the members are destroyed, so dir_ is still valid here. The error_code
    // form of remove_all keeps a failed removal from throwing out of the destructor.
    ~PrintableManualTest() override {
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    // Every call starts with fresh boxes and an empty `shown`. The assignment destroys the
    // previous boxes, and messages_ is handed a plain pointer, so setBoxes has to follow each
    // replacement.
    bool Make(std::vector<Command> answers) {
        boxes_ = std::make_unique<ScriptedBoxes>(std::move(answers));
        messages_.setBoxes(boxes_.get());
        return MakePrintableManual(files_, messages_, progress_, manual_, print_);
    }

    // Declaration order matters from here on: manual_ and print_ are built from dir_, messages_
    // takes console_ and progress_ takes messages_.
    const std::string dir_ = test_files::FreshTestDirectory("pellux_help");
    const std::string manual_ = dir_ + "/Pellux.DOC";
    const std::string print_ = dir_ + "/Pellux.PRN";
    std::ostringstream console_;
    Messages messages_;
    Progress progress_;
    RecordingWindow window_;
    RealFileSystem files_;
    std::unique_ptr<ScriptedBoxes> boxes_;
};

TEST(PrintableLine, BoxCharactersAndControlsBecomePlainInBothEncodings) {
    struct Case {
        std::string cp437;
        std::string utf8;
        std::string plain;
    };
    // The same text stands in both encodings: the first row is 8 bytes in CP437 and 24 in UTF-8,
    // and both must give the 8 characters "+------+". The NUL is added as a separate char because
    // a literal converted to std::string would end at it.
    const Case cases[] = {
        {"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2557", "+------+"},
        {"\xBA x \xBA", "\u2551 x \u2551", "| x |"},
        {"\xC8\xCD\xBC", "\u255A\u2550\u255D", "+-+"},
        {"\xDA\xC4\xBF\xC0\xD9\xB3\xC1\xD0", "\u250C\u2500\u2510\u2514\u2518\u2502\u2534\u2568", "+-+++|--"},
        {"\xFE item \xDC\xDF", "\u25A0 item \u2584\u2580", "* item =="},
        {std::string("bell\x07 nul") + '\0' + "!", std::string("bell\x07 nul") + '\0' + "!", "bell* nul !"},
        {"caf\x82", "caf\u00e9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        // An empty `plain` is a marker for "comes back unchanged", not an expected result.
        if (c.plain.empty()) {
            // Other characters are copied unchanged.
            EXPECT_EQ(PrintableLine(c.cp437, false), c.cp437);
            EXPECT_EQ(PrintableLine(c.utf8, true), c.utf8);
            continue;
        }
        EXPECT_EQ(PrintableLine(c.cp437, false), c.plain);
        EXPECT_EQ(PrintableLine(c.utf8, true), c.plain);
    }
    // A UTF-8 manual is not translated byte by byte: U+2550 holds bytes 0xE2 0x95 0x90.
    EXPECT_EQ(PrintableLine("\u00c9", true), "\u00c9");
}

TEST_F(PrintableManualTest, CopiesEveryLineTranslatedAndSaysWhereTheCopyIs) {
    const std::string wide(300, 'w');
    // Five lines with mixed ends: CR LF, a lone CR after the wide line, and no end at all after
    // "last". The copy must end each of them with "\n", keep the line of three blanks and leave
    // the 300 characters unbroken.
    WriteFile(manual_, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n   \r\n\r\n" + wide + "\rlast");
    WriteFile(print_, "old copy, replaced without a question");
    EXPECT_TRUE(Make({cmYes, cmOK}));
    EXPECT_EQ(ReadFile(print_), "+------+\n   \n\n" + wide + "\nlast\n");
    // Comparing the whole list also proves that no third box asked about the existing copy.
    EXPECT_EQ(boxes_->shown, (std::vector<std::string>{
                                 "Would you like to create a file containing a printable copy of the manual? ",
                                 "Printable version of manual placed in " + print_}));
    EXPECT_EQ(window_.captions, std::vector<std::string>{"Filtering"});
    EXPECT_EQ(window_.closed, 1);
}

TEST_F(PrintableManualTest, NoOrEscOnTheQuestionWritesNothing) {
    // The manual exists, so only the answer can be the reason that nothing is written.
    WriteFile(manual_, "text\n");
    for (Command answer : {cmNo, cmCancel}) {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(Make({answer}));
        EXPECT_FALSE(Exists(print_));
        // The question is the only box; a refusal is not followed by a message.
        EXPECT_EQ(boxes_->shown.size(), 1u);
        EXPECT_TRUE(window_.captions.empty());
    }
}

TEST_F(PrintableManualTest, AMissingManualOrAnUnwritableCopyIsReported) {
    // No manual has been written yet. The question still comes first, so the script needs cmYes
    // before the error box can appear.
    EXPECT_FALSE(Make({cmYes, cmOK}));
    EXPECT_EQ(boxes_->shown.back(), "Cannot find " + manual_);
    EXPECT_FALSE(Exists(print_));

    WriteFile(manual_, "text\n");
    const std::string nowhere = dir_ + "/no such folder/Pellux.PRN";
    // Make always passes print_, so the boxes are set up by hand here to use an output path whose
    // folder does not exist.
    boxes_ = std::make_unique<ScriptedBoxes>(std::vector<Command>{cmYes, cmOK});
    messages_.setBoxes(boxes_.get());
    EXPECT_FALSE(MakePrintableManual(files_, messages_, progress_, manual_, nowhere));
    EXPECT_EQ(boxes_->shown.back(), "Cannot open " + nowhere);
}

}  // namespace
}  // namespace pellux
