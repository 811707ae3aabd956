/*
 * Checks how Progress reports a running line count and how Messages behaves in batch mode. Console
 * output goes into a string stream and window calls into a recording window, so each test compares
 * the complete output, including what must not appear. A progress run is OpenProgress, then
 * ReportProgress for rising line numbers, then CloseProgress. Batch mode turns the count into dots
 * on the console, while interactive mode sends a counter to the window, if one is set.
 */
#include "report/progress.h"

#include <gtest/gtest.h>

#include <sstream>

#include "report/messages.h"

namespace pellux {
namespace {

// Lines 0..count as the scanner reports them: each line as it is reached, then one past the end.
void ReportLines(Progress& progress, int count) {
    for (int i = 0; i <= count; ++i) progress.ReportProgress(i);
}

TEST(Progress, BatchDotsEveryHundredLines) {
    struct Case {
        int lines;
        bool show;
        std::string dots;
    };
    const std::vector<Case> cases = {
        {0, true, ""}, {1, true, "."}, {99, true, "."}, {250, true, "..."},
        {101, true, ".."}, {250, false, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream console;
        Messages messages(console);
        messages.setInteractive(false);
        Progress progress(messages);
        progress.setShowProgress(c.show);
        progress.OpenProgress("Processing...");
        ReportLines(progress, c.lines);
        progress.CloseProgress();
        // The whole console is compared, so batch mode must print neither the caption nor a line
        // end after the dots.
        EXPECT_EQ(console.str(), c.dots) << c.lines << " lines, show " << c.show;
    }
}

// Keeps the window calls as text in the order they arrive, so one vector comparison checks both
// content and order.
class RecordingWindow : public ProgressWindow {
public:
    void open(std::string_view caption) override {
        events.push_back("open " + std::string(caption));
    }
    void setCounter(std::string_view text) override { events.push_back(std::string(text)); }
    void close() override { events.push_back("close"); }
    std::vector<std::string> events;
};

TEST(Progress, InteractiveCounterInTheWaitWindow) {
    std::ostringstream console;
    Messages messages(console);
    Progress progress(messages);
    RecordingWindow window;
    progress.setWindow(&window);

    progress.OpenProgress("Processing...");
    ReportLines(progress, 250);
    progress.CloseProgress();
    progress.CloseProgress();  // a second close finds nothing to remove
    EXPECT_EQ(window.events, (std::vector<std::string>{"open Processing...", "Line# 0",
                                                        "Line# 100", "Line# 200", "close"}));
    EXPECT_EQ(console.str(), "");  // nothing on the console in interactive mode

    window.events.clear();
    progress.OpenProgress("Processing...");
    ReportLines(progress, 99);
    progress.CloseProgress();
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"open Processing...", "Line# 0", "close"}));
}

TEST(Progress, InteractiveWithoutWindowIsQuiet) {
    std::ostringstream console;
    Messages messages(console);
    Progress progress(messages);
    progress.OpenProgress("Processing...");
    ReportLines(progress, 300);
    progress.CloseProgress();
    EXPECT_EQ(console.str(), "");
    EXPECT_EQ(Progress::CounterText(32767), "Line# 32767");
}

TEST(Messages, BatchModeWritesALineAndAnswersAtOnce) {
    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    EXPECT_EQ(messages.ShowMessage("Not a .PAS file.  Continue?", mfWarning | mfYesButton |
                                                                       mfNoButton,
                                   cmYes),
              cmYes);
    EXPECT_EQ(messages.ShowMessage("100% done", mfInformation | mfOKButton, cmOK), cmOK);
    std::string text = "unchanged";
    // AskText returns cmOK, leaves the text as passed in and prints nothing; the console check
    // below finds only the two ShowMessage lines.
    EXPECT_EQ(messages.AskText("Title", "Label", text, 20), cmOK);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(console.str(), "Not a .PAS file.  Continue?\n100% done\n");
}

}  // namespace
}  // namespace pellux
