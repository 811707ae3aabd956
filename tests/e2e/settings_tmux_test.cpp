// The General dialog of the real program in an 80 by 25 tmux pane: the values typed there reach
// Pellux.INI, and the next Reformat Source lays the file out with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/tmux_session.h"
#include "support/test_files.h"

namespace pellux_e2e {
namespace {

using pellux::test_files::ReadFile;

int Int16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Each key on its own, given time to arrive: an Esc followed at once by a letter reads as an
// Alt key.
void Key(const TmuxSession& tmux, const std::string& key, int times = 1) {
    for (int i = 0; i < times; ++i) {
        tmux.Keys(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

constexpr const char* kSource =
    "program Demo;\n"
    "var i, total: integer;\n"
    "begin\n"
    "total := 0;\n"
    "for i := 1 to 10 do\n"
    "begin\n"
    "total := total + i;\n"
    "writeln('The running total after adding the next number is ', total, ' and the counter is ', i);\n"
    "end;\n"
    "end.\n";

TEST(SettingsEndToEnd, GeneralDialogChangesIndentSpacesAndRightMarginForTheNextReformat) {
    const ProgramHome program("pellux_settings");
    if (!program.ready()) GTEST_SKIP() << program.skipped;
    const fs::path& home = program.dir;  // the program's directory is its home: Pellux.INI goes there
    std::ofstream(home / "DEMO.PAS", std::ios::binary) << kSource;
    const fs::path ini = home / "Pellux.INI";

    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.Start(program.Command("DEMO.PAS", ProgramHome::kInheritedLocale)));
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "DEMO.PAS") && Contains(s, "F1:Help"); },
                                 screen))
            << screen;

        Key(tmux, "M-c");
        Key(tmux, "g");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Minimum Line Length"); }, screen))
            << screen;
        EXPECT_TRUE(Contains(screen, " General "));
        // Indent Spaces is the third control, Right Margin the tenth, OK the twenty-fourth.
        Key(tmux, "Tab", 2);
        Key(tmux, "4");
        Key(tmux, "Tab", 7);
        Key(tmux, "6");
        Key(tmux, "0");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " 60 "); }, screen)) << screen;
        Key(tmux, "Tab", 14);
        Key(tmux, "Enter");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "Minimum Line Length"); }, screen))
            << screen;

        const std::string record = ReadFile(ini);
        ASSERT_EQ(record.size(), 279u);
        EXPECT_EQ(record.substr(0, 4), "4.00");
        EXPECT_EQ(Int16At(record, 132), 4);   // Indent Spaces
        EXPECT_EQ(Int16At(record, 136), 60);  // Right Margin

        // Format menu, Reformat Source: the result, focused, beside the source, laid out with
        // the new values.
        Key(tmux, "M-o");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Reformat Source"); }, screen)) << screen;
        Key(tmux, "f");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(Line(s, 1), "DEMO.WRK"); }, screen))
            << screen;
        EXPECT_TRUE(Contains(screen, "\u2551    total := 0;")) << screen;
        EXPECT_TRUE(Contains(screen, "\u2551        begin")) << screen;

        Key(tmux, "M-x");
        ASSERT_TRUE(program.Ended(tmux, screen)) << screen;
    }

    const std::string result = ReadFile(home / "DEMO.WRK");
    std::istringstream lines(result);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 60u) << line;
    EXPECT_TRUE(Contains(result, "\n            writeln(")) << result;
    EXPECT_TRUE(Contains(result, "\n    total := 0;\n")) << result;
    EXPECT_TRUE(Contains(result, "(*" + std::string(56, '-') + "*)")) << result;
    EXPECT_EQ(ReadFile(home / "DEMO.PAS"), kSource);
}

}  // namespace
}  // namespace pellux_e2e
