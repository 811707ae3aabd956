// The mouse on the real ncurses backend in a tmux pane, sent as the terminal sends it (SGR
// reports): a click on the menu bar opens a menu and a click on an item runs it; a drag in the
// text marks a block, which Copy and Paste put at the end of the file; the wheel scrolls.
#include <fstream>

#include "support/test_files.h"
#include "tmux_session.h"

namespace {

using namespace pellux_e2e;
using pellux::test_files::ReadFile;

// A press or a release of the left button, or a drag with it held, at the 0-based cell (x, y).
std::string Press(int x, int y) { return "\x1b[<0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M"; }
std::string Drag(int x, int y) { return "\x1b[<32;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M"; }
std::string Release(int x, int y) { return "\x1b[<0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "m"; }
std::string WheelDown(int x, int y) { return "\x1b[<65;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M"; }

void Send(const TmuxSession& tmux, const std::string& bytes) {
    Shell(tmux.Tmux("send-keys -t pellux -l " + Quote(bytes)));
}

std::string Numbered(int count) {
    std::string text = "program Lines;\nbegin\n";
    for (int i = 1; i <= count; ++i) text += "  writeln('line " + std::to_string(i) + "');\n";
    return text + "end.\n";
}

TEST(MouseEndToEnd, MenuClicksDragCopyPasteAndTheWheel) {
    ProgramHome home("pellux_mouse_e2e");
    if (!home.ready()) GTEST_SKIP() << home.skipped;
    const std::string source = Numbered(60);
    std::ofstream(home.dir / "lines.pas", std::ios::binary) << source;
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(home.Command("lines.pas")));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " 1:1 "); }, screen)) << screen;

    // The wheel over the text scrolls it three lines a step.
    Send(tmux, WheelDown(10, 10));
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(Line(s, 2), "'line 2'"); }, screen))
        << screen;

    // A click on the menu bar opens the menu; a click on its item runs it.
    const int about = static_cast<int>(Line(screen, 0).find("About"));
    ASSERT_GT(about, 0) << screen;
    Send(tmux, Press(about + 1, 0) + Release(about + 1, 0));
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Product Support"); }, screen))
        << screen;
    int itemRow = -1, itemColumn = -1;
    for (int row = 1; row < 12 && itemRow < 0; ++row) {
        const std::string line = Line(screen, row);
        if (const std::size_t at = line.find("Product Support"); at != std::string::npos) {
            itemRow = row;
            // Before it on the row: the desktop's shade (3 bytes a cell) up to the menu's frame.
            itemColumn = static_cast<int>(line.substr(0, at).size());
        }
    }
    ASSERT_GT(itemRow, 0) << screen;
    const std::string before = Line(screen, itemRow).substr(0, static_cast<std::size_t>(itemColumn));
    int cells = 0;
    for (unsigned char c : before) cells += (c & 0xC0) != 0x80;  // one cell a character here
    Send(tmux, Press(cells + 1, itemRow) + Release(cells + 1, itemRow));
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " Product Support "); }, screen))
        << screen;
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "Product Support"); }, screen))
        << screen;

    // Back to the top, then a drag over the first row's first characters marks them; Copy,
    // Paste at the end of the text, Save: the file ends with them.
    tmux.Keys("C-PageUp");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "program Lines;"); }, screen)) << screen;
    int textRow = -1, textColumn = -1;
    for (int row = 1; row < 24 && textRow < 0; ++row) {
        const std::string line = Line(screen, row);
        if (const std::size_t at = line.find("program Lines;"); at != std::string::npos) {
            textRow = row;
            textColumn = static_cast<int>(at);
        }
    }
    ASSERT_GE(textRow, 0) << screen;
    // Columns counted in bytes of the captured line: the frame's "║" left of the text is three.
    textColumn -= 2;
    // As a hand drags: the view follows a held button on its repeat events, so the button stays
    // down until the cursor (shown by the indicator) has followed each move.
    Send(tmux, Press(textColumn, textRow));
    for (int to : {4, 7}) {
        Send(tmux, Drag(textColumn + to, textRow));
        const std::string at = " 1:" + std::to_string(to + 1) + " ";
        ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return Contains(s, at); }, screen)) << at << screen;
    }
    Send(tmux, Release(textColumn + 7, textRow));
    tmux.Keys("C-Insert");
    tmux.Keys("C-PageDown");
    tmux.Keys("End");
    tmux.Keys("S-Insert");
    tmux.Keys("F2");
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return ReadFile(home.dir / "lines.pas") != source; },
                             screen))
        << screen;
    EXPECT_EQ(ReadFile(home.dir / "lines.pas"), source.substr(0, source.size() - 1) + "program\n");
    // The pasted text, at the cursor, is in view.
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "end.program"); }, screen)) << screen;

    tmux.Keys("M-x");
    ASSERT_TRUE(home.Ended(tmux, screen)) << screen;
    EXPECT_EQ(ReadFile(home.dir / "status"), "0\n");
}

}  // namespace
