// The real program on the real ncurses backend, in an 80 by 25 tmux pane.
#include <fstream>

#include "tmux_session.h"

namespace {

using namespace pellux_e2e;

TEST(DesktopEndToEnd, MenuBarStatusLineFileMenuAndAltX) {
    // A copy of the program in the temporary home makes that directory its home, so the run
    // cannot touch the build's Pellux.INI.
    const ProgramHome home("pellux_e2e");
    if (!home.ready()) GTEST_SKIP() << home.skipped;
    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.Start(home.Command("", ProgramHome::kInheritedLocale)));
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "F1:Help"); }, screen)) << screen;
        EXPECT_EQ(Line(screen, 0).substr(0, 59), "  File  Edit  Window  Control  Format  Traverse  About(2.2)");
        EXPECT_EQ(Line(screen, 24).substr(0, 52), " Alt-X:Exit  Alt-F10:Toggle 43/50  F10:Menu  F1:Help");

        // A terminal resize moves the status line to the new bottom row.
        Shell(tmux.Tmux("resize-window -t pellux -x 100 -y 30"));
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(Line(s, 29), "F1:Help"); }, screen))
            << screen;
        Shell(tmux.Tmux("resize-window -t pellux -x 80 -y 25"));
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(Line(s, 24), "F1:Help"); }, screen))
            << screen;

        tmux.Keys("F10");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tmux.Keys("Down");
        EXPECT_TRUE(tmux.WaitFor(
            [](const std::string& s) { return Contains(s, "Open") && Contains(s, "Exit") && Contains(s, "Alt-X "); },
            screen))
            << screen;
        EXPECT_TRUE(Contains(Line(screen, 2), "Open"));

        tmux.Keys("Escape");
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "Open"); }, screen)) << screen;

        // Alt and a hot letter open a menu; its item letter runs a dialog; Enter closes it.
        tmux.Keys("M-a");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tmux.Keys("p");
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " Product Support "); }, screen))
            << screen;
        tmux.Keys("Enter");
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "Product Support"); }, screen))
            << screen;

        tmux.Keys("M-x");
        EXPECT_EQ(home.ExitStatus(tmux), 0);
        // Back on the normal screen nothing was printed by the program.
        std::string after = tmux.Capture();
        EXPECT_EQ(after.find_first_not_of(" \n"), std::string::npos) << after;
    }
}

// The installed program (cmake --install into a temporary prefix) finds its help in
// share/pellux: F1 opens it at the contents, a link is followed, Esc comes back.
TEST(DesktopEndToEnd, InstalledProgramShowsHelpFollowsALinkAndGoesBack) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    // Its own prefix rather than a program home: the installed layout (bin/, share/) is tested.
    const TemporaryDirectory installation("pellux_e2e_help");
    ASSERT_FALSE(installation.path.empty());
    const fs::path& prefix = installation.path;
    const fs::path status = prefix / "status";
    ASSERT_EQ(std::system(("cmake --install " + Quote(PELLUX_BINARY_DIR) + " --prefix " + Quote(prefix.string()) +
                           " >/dev/null")
                              .c_str()),
              0);
    ASSERT_TRUE(fs::exists(prefix / "share/pellux/Pellux.TPC"));
    ASSERT_TRUE(fs::exists(prefix / "share/man/man1/pellux.1"));
    fs::create_directories(prefix / "work");
    const std::string command = "cd " + Quote((prefix / "work").string()) + " && HOME=" +
                                Quote((prefix / "work").string()) + " TERM=xterm-256color " +
                                Quote((prefix / "bin/pellux").string()) + "; echo $? > " + Quote(status.string()) +
                                "; sleep 30";
    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.Start(command));
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "F1:Help"); }, screen)) << screen;
        tmux.Keys("F1");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Left click or Enter on HighLite"); },
                                 screen))
            << screen;
        EXPECT_TRUE(Contains(Line(screen, 3), " Pellux "));
        EXPECT_TRUE(Contains(screen, "Pellux help"));
        // The contents' first link, "Using help", is on display line 9 from its third column.
        for (int i = 0; i < 9; ++i) tmux.Keys("Down");
        tmux.Keys("Right");
        tmux.Keys("Right");
        tmux.Keys("Enter");
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Move the cursor with the arrow keys"); },
                                 screen))
            << screen;
        EXPECT_TRUE(Contains(Line(screen, 4), "Using help"));
        tmux.Keys("Escape");
        EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Left click or Enter on HighLite"); },
                                 screen))
            << screen;
        EXPECT_FALSE(Contains(screen, "Move the cursor with the arrow keys"));
        tmux.Keys("M-x");
        EXPECT_EQ(ExitStatus(tmux, status), 0);
    }
}

}  // namespace
