// The reformat workflow as a user runs it: the real program on the real ncurses backend in an
// 80 by 25 tmux pane, the files checked on disk afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/tmux_session.h"
#include "support/test_files.h"

namespace pellux_e2e {
namespace {

using pellux::test_files::ReadFile;

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// 68 lines with CR LF ends; every statement pair on one line, which the reformat splits, and a
// text in each that names its source line.
std::string SampleProgram() {
    std::string text = "program Sample;\r\n\r\nvar\r\n  Count: Integer;\r\n\r\nbegin\r\n  Count := 0;\r\n";
    for (int i = 1; i <= 60; ++i)
        text += "  writeln('line " + std::to_string(i) + "'); Count := Count + " + std::to_string(i) + ";\r\n";
    return text + "end.\r\n";
}

// One of two windows tiled side by side: the source on the left, its result on the right.
constexpr bool kSource = true, kResult = false;

// A row of the left or the right window.
std::string WindowRow(const std::string& screen, int row, bool left) {
    const std::string line = Line(screen, row);
    // The pane's text is UTF-8 (frames are box-drawing characters): cut after 40 characters.
    std::size_t cut = 0;
    for (int cells = 0; cut < line.size() && cells < 40; ++cut)
        if ((static_cast<unsigned char>(line[cut]) & 0xC0) != 0x80) ++cells;
    while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
    return left ? line.substr(0, cut) : line.substr(cut);
}

// The focused window has the double frame.
bool Focused(const std::string& screen, bool left) {
    return WindowRow(screen, 1, left).rfind("\xE2\x95\x94", 0) == 0;  // U+2554
}

TEST(ReformatEndToEnd, ReformatAlignReplaceDeleteAndExit) {
    const ProgramHome program("pellux_reformat_e2e");
    if (!program.ready()) GTEST_SKIP() << program.skipped;
    const fs::path& home = program.dir;
    const fs::path copy = program.program();
    const fs::path work = home / "src";
    fs::create_directories(work);
    const std::string source = SampleProgram();
    WriteBytes(work / "PROG.PAS", source);

    // What a batch run makes of the same file.
    const fs::path batch = home / "batch";
    fs::create_directories(batch);
    WriteBytes(batch / "PROG.PAS", source);
    ASSERT_EQ(std::system(("cd " + Quote(batch.string()) + " && " + Quote(copy.string()) +
                           " /B /S PROG.PAS >/dev/null")
                              .c_str()),
              0);
    const std::string batchOutput = ReadFile(batch / "PROG.PAS");
    ASSERT_NE(batchOutput, source);

    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.Start(program.Command("PROG.PAS 12 3", ProgramHome::kInheritedLocale, work)));
        std::string screen;
        // The start-up file with its cursor at line 12, column 3.
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "PROG.PAS") && Contains(s, " 12:3 "); },
                                 screen))
            << screen;

        // Format menu, Reformat Source: the result beside the source.
        tmux.Keys("M-o");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Reformat Source"); }, screen)) << screen;
        tmux.Keys("f");
        ASSERT_TRUE(tmux.WaitFor(
            [](const std::string& s) {
                return Contains(Line(s, 1), "PROG.WRK") && Contains(Line(s, 1), "PROG.PAS") &&
                       Contains(WindowRow(s, 7, kResult), "(*------");
            },
            screen))
            << screen;
        ASSERT_TRUE(fs::exists(work / "PROG.WRK"));
        // The result, focused, shows the engine's first lines beside the source.
        EXPECT_TRUE(Focused(screen, kResult)) << screen;
        EXPECT_TRUE(Contains(WindowRow(screen, 2, kResult), "program Sample;")) << screen;
        EXPECT_TRUE(Contains(WindowRow(screen, 7, kResult), "(*------")) << screen;
        EXPECT_TRUE(Contains(WindowRow(screen, 2, kSource), "program Sample;")) << screen;

        // The source scrolled down two pages, then Alt-L in the result: its top row shows the
        // output of the source's top line.
        tmux.Keys("F6");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Focused(s, kSource); }, screen)) << screen;
        // One key at a time, each waited for: a screen caught between the two keys would show
        // the first page's top line.
        tmux.Keys("PageDown");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(WindowRow(s, 2, kSource), "'line "); },
                                 screen))
            << screen;
        const std::string firstPageTop = WindowRow(screen, 2, kSource);
        tmux.Keys("PageDown");
        ASSERT_TRUE(tmux.WaitFor(
            [&](const std::string& s) {
                return Contains(WindowRow(s, 2, kSource), "'line ") && WindowRow(s, 2, kSource) != firstPageTop;
            },
            screen))
            << screen;
        const std::string sourceTop = WindowRow(screen, 2, kSource);
        const std::size_t at = sourceTop.find("'line ");
        const std::string name = sourceTop.substr(at, sourceTop.find('\'', at + 1) - at + 1);
        tmux.Keys("F6");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Focused(s, kResult); }, screen)) << screen;
        tmux.Keys("M-l");
        ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return Contains(WindowRow(s, 2, kResult), name); },
                                 screen))
            << name << "\n" << screen;
        EXPECT_TRUE(Contains(WindowRow(screen, 2, kResult), "  writeln(" + name + ");")) << screen;
        EXPECT_TRUE(Contains(WindowRow(screen, 2, kSource), "  writeln(" + name + "); Count")) << screen;

        // From the source's window, Replace Original: Yes, OK, Yes.
        tmux.Keys("F6");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Focused(s, kSource); }, screen)) << screen;
        tmux.Keys("M-o");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Replace Original File"); }, screen))
            << screen;
        tmux.Keys("r");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Confirm") && Contains(s, " to "); },
                                 screen))
            << screen;
        EXPECT_TRUE(Contains(screen, (work / "PROG.WRK").string())) << screen;
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Original saved to"); }, screen))
            << screen;
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Delete "); }, screen)) << screen;
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "PROG.WRK"); }, screen)) << screen;

        tmux.Keys("M-x");
        ASSERT_TRUE(program.Ended(tmux, screen)) << screen;
        EXPECT_EQ(program.ExitStatus(tmux), 0);
    }
    EXPECT_EQ(ReadFile(work / "PROG.~AS"), source);  // the backup is the old source, byte for byte
    EXPECT_EQ(ReadFile(work / "PROG.PAS"), batchOutput);
    EXPECT_FALSE(fs::exists(work / "PROG.WRK"));
}

TEST(ReformatEndToEnd, EscdelayKeepsASlowAltLOneKey) {
    const ProgramHome home("pellux_escdelay_e2e");
    if (!home.ready()) GTEST_SKIP() << home.skipped;
    WriteBytes(home.dir / "PROG.PAS", SampleProgram());
    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.Start(home.Command("PROG.PAS", "ESCDELAY=600")));
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " 1:1 "); }, screen)) << screen;
        // Esc and "l" 150 ms apart, as over a slow link: still Alt-L, which finds no partner.
        tmux.Keys("Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        tmux.Keys("l");
        ASSERT_TRUE(tmux.WaitFor(
            [](const std::string& s) { return Contains(s, "Need both original and reformatted"); }, screen))
            << screen;
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "Need both"); }, screen)) << screen;
        EXPECT_TRUE(Contains(Line(screen, 2), "program Sample;")) << screen;  // no "l" typed
    }
}

TEST(ReformatEndToEnd, TerminationSignalRestoresTheTerminal) {
    const ProgramHome home("pellux_signal_e2e");
    if (!home.ready()) GTEST_SKIP() << home.skipped;
    const fs::path pid = home.dir / "pid", status = home.status();
    // The shell prints a line of its own after the program ended; the program's screen is gone.
    const std::string command = home.Environment(ProgramHome::kInheritedLocale) +
                                " sh -c 'echo $$ > pid; exec ./pellux'; echo \"ended $?\"" + " > " +
                                Quote(status.string()) + "; echo AFTER; sleep 30";
    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.Start(command));
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "F1:Help"); }, screen)) << screen;
        std::ifstream in(pid);
        long id = 0;
        in >> id;
        ASSERT_GT(id, 1);
        ASSERT_EQ(::kill(static_cast<pid_t>(id), SIGTERM), 0);
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "AFTER"); }, screen)) << screen;
        EXPECT_FALSE(Contains(screen, "F1:Help")) << screen;  // the normal screen is back
        EXPECT_EQ(ReadFile(status), "ended 143\n");           // ended by the signal itself
    }
}

}  // namespace
}  // namespace pellux_e2e
