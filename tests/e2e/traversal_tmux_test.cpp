// The traversal on the real ncurses backend in a tmux pane: Alt-D on a call opens the unit that
// declares it (found along `Path`) with the cursor on the declaration, Alt-B comes back, Alt-S
// marks a whole procedure (shown copied and pasted, then saved).
#include <fstream>
#include <sstream>

#include "options/settings.h"
#include "support/test_files.h"
#include "tmux_session.h"

namespace {

using namespace pellux_e2e;

using pellux::test_files::ReadFile;

const char* const kMain =
    "program Main;\n"
    "uses Shapes;\n"
    "procedure Show;\n"
    "begin\n"
    "  Draw(1);\n"
    "end;\n"
    "begin\n"
    "  Show;\n"
    "end.\n";

const char* const kShapes =
    "unit Shapes;\n"
    "interface\n"
    "procedure Draw(N: Integer);\n"
    "implementation\n"
    "procedure Draw(N: Integer);\n"
    "begin\n"
    "end;\n"
    "end.\n";

class TraversalEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!home_.ready()) GTEST_SKIP() << home_.skipped;
        fs::create_directories(home_.dir / "units");
        pellux::Settings settings = pellux::DefaultSettings();
        settings.path = "units";
        std::ofstream(home_.dir / "Pellux.INI", std::ios::binary) << pellux::SerializeSettings(settings);
        std::ofstream(home_.dir / "main.pas", std::ios::binary) << kMain;
        std::ofstream(home_.dir / "units" / "shapes.pas", std::ios::binary) << kShapes;
    }
    static std::string Cursor(const TmuxSession& tmux) {
        return Shell(tmux.Tmux("display-message -p -t pellux '#{cursor_x} #{cursor_y}'"));
    }
    bool CursorAt(const TmuxSession& tmux, const std::string& where) const {
        std::string screen;
        return tmux.WaitFor([&](const std::string&) { return Cursor(tmux) == where + "\n"; }, screen);
    }

    ProgramHome home_{"pellux_traverse_e2e"};
};

TEST_F(TraversalEndToEnd, DefinitionIntoAUnitBacktrackAndSelectBlock) {
    TmuxSession tmux;
    // The cursor on Draw of line 5.
    ASSERT_TRUE(tmux.Start(home_.Command("main.pas 5 4")));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "  Draw(1);"); }, screen)) << screen;
    ASSERT_TRUE(CursorAt(tmux, "4 6")) << Cursor(tmux);

    tmux.Keys("M-d");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "shapes.pas"); }, screen)) << screen;
    // The interface heading: line 3, the last character of Draw (column 13), inside the frame.
    EXPECT_TRUE(CursorAt(tmux, "14 4")) << Cursor(tmux) << "\n" << screen;
    EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(Line(s, 0), "Back <"); }, screen)) << screen;

    tmux.Keys("M-b");
    EXPECT_TRUE(CursorAt(tmux, "4 6")) << Cursor(tmux);
    EXPECT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(Line(s, 0), "Back <"); }, screen)) << screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "main.pas"); }, screen)) << screen;

    // Alt-S on "procedure" of line 3, then Copy, and Paste at the end of the text: the whole
    // procedure, heading to the ";" after its end, appears a second time.
    tmux.Keys("Up Up Left Left Left");
    ASSERT_TRUE(CursorAt(tmux, "1 4")) << Cursor(tmux);
    tmux.Keys("M-s");
    tmux.Keys("F10");
    tmux.Keys("e");
    tmux.Keys("c");
    tmux.Keys("Down Down Down Down Down Down Right Right Right Right");
    tmux.Keys("Enter");
    tmux.Keys("F10");
    tmux.Keys("e");
    tmux.Keys("p");
    tmux.Keys("F2");
    ASSERT_TRUE(tmux.WaitFor(
        [&](const std::string&) {
            const std::string text = ReadFile(home_.dir / "main.pas");
            return Contains(text, "end.\nprocedure Show;\nbegin\n  Draw(1);\nend;");
        },
        screen))
        << ReadFile(home_.dir / "main.pas") << "\n" << screen;
    tmux.Keys("M-x");
    ASSERT_TRUE(home_.Ended(tmux, screen)) << screen;
    EXPECT_EQ(ReadFile(home_.dir / "status"), "0\n");
}

}  // namespace
