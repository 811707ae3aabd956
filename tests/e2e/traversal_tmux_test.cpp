// The traversal on the real ncurses backend in a tmux pane: Alt-D on a call opens the unit that
// declares it (found along `Path`) with the cursor on the declaration, Alt-B comes back, Alt-S
// marks a whole procedure (shown copied and pasted, then saved).
#include <fstream>
#include <sstream>

#include "options/settings.h"
#include "tmux_session.h"

namespace {

using namespace pellux_e2e;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        const char* exe = std::getenv("PELLUX_EXE");
        if (exe == nullptr) GTEST_SKIP() << "PELLUX_EXE is not set (run under ctest)";
        std::string tmpl = (fs::path(testing::TempDir()) / "pellux_traverse_e2e_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        home_ = tmpl;
        std::error_code ec;
        fs::copy_file(exe, home_ / "pellux", ec);
        ASSERT_FALSE(ec) << ec.message();
        fs::create_directories(home_ / "units");
        pellux::Settings settings = pellux::DefaultSettings();
        settings.path = "units";
        std::ofstream(home_ / "Pellux.INI", std::ios::binary) << pellux::SerializeSettings(settings);
        std::ofstream(home_ / "main.pas", std::ios::binary) << kMain;
        std::ofstream(home_ / "units" / "shapes.pas", std::ios::binary) << kShapes;
    }
    void TearDown() override {
        if (!home_.empty()) fs::remove_all(home_);
    }
    std::string Command(const std::string& arguments) const {
        return "cd " + Quote(home_.string()) + " && HOME=" + Quote(home_.string()) +
               " LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color ./pellux " + arguments + "; echo $? > " +
               Quote((home_ / "status").string()) + "; sleep 30";
    }
    static std::string Cursor(const TmuxSession& tmux) {
        return Shell(tmux.Tmux("display-message -p -t pellux '#{cursor_x} #{cursor_y}'"));
    }
    bool CursorAt(const TmuxSession& tmux, const std::string& where) const {
        std::string screen;
        return tmux.WaitFor([&](const std::string&) { return Cursor(tmux) == where + "\n"; }, screen);
    }

    fs::path home_;
};

TEST_F(TraversalEndToEnd, DefinitionIntoAUnitBacktrackAndSelectBlock) {
    TmuxSession tmux;
    // The cursor on Draw of line 5.
    ASSERT_TRUE(tmux.Start(Command("main.pas 5 4")));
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
            const std::string text = ReadAll(home_ / "main.pas");
            return Contains(text, "end.\nprocedure Show;\nbegin\n  Draw(1);\nend;");
        },
        screen))
        << ReadAll(home_ / "main.pas") << "\n" << screen;
    tmux.Keys("M-x");
    std::string ended;
    const fs::path status = home_ / "status";
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return fs::exists(status) && fs::file_size(status) > 0; }, ended))
        << ended;
    EXPECT_EQ(ReadAll(status), "0\n");
}

}  // namespace
