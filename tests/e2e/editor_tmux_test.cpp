// The editor on the real ncurses backend in a tmux pane: the start-up file with its line and
// column, typed UTF-8 characters, a bracketed paste, F2, and a UTF-8 source on the screen.
#include <fstream>
#include <sstream>

#include "tmux_session.h"

namespace {

using namespace pellux_e2e;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A temporary home with a copy of the program in it (so the run cannot touch the build's
// Pellux.INI); removed at the end.
class EditorEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        const char* exe = std::getenv("PELLUX_EXE");
        if (exe == nullptr) GTEST_SKIP() << "PELLUX_EXE is not set (run under ctest)";
        std::string tmpl = (fs::path(testing::TempDir()) / "pellux_editor_e2e_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        home_ = tmpl;
        std::error_code ec;
        fs::copy_file(exe, home_ / "pellux", ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    void TearDown() override {
        if (!home_.empty()) fs::remove_all(home_);
    }
    // The shell command that runs the program with `arguments` in a UTF-8 locale.
    std::string Command(const std::string& arguments) const {
        return "cd " + Quote(home_.string()) + " && HOME=" + Quote(home_.string()) +
               " LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color ./pellux " + arguments + "; echo $? > " +
               Quote((home_ / "status").string()) + "; sleep 30";
    }
    bool Ended(const TmuxSession& tmux, std::string& screen) const {
        const fs::path status = home_ / "status";
        return tmux.WaitFor([&](const std::string&) { return fs::exists(status) && fs::file_size(status) > 0; }, screen);
    }

    fs::path home_;
};

TEST_F(EditorEndToEnd, StartUpFileOpensWithTheCursorAtLineAndColumnAndTakesTypedText) {
    {
        std::ofstream out(home_ / "PROG.PAS", std::ios::binary);
        out << "program prog;\r\n";
        for (int i = 2; i <= 30; ++i) out << "{ line " << i << " }\r\n";
        out << "begin end.\r\n";
    }
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(Command("PROG.PAS 12 3")));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " 12:3 "); }, screen)) << screen;
    EXPECT_TRUE(Contains(Line(screen, 1), "PROG.PAS")) << screen;
    EXPECT_TRUE(Contains(Line(screen, 2), "║program prog;")) << screen;
    // Line 12 is the view's row 11 (screen row 13), column 3 is x 3 inside the frame.
    std::string cursor = Shell(tmux.Tmux("display-message -p -t pellux '#{cursor_x} #{cursor_y}'"));
    EXPECT_EQ(cursor, "3 13\n");

    // Typed UTF-8 characters reach the editor whole; a bracketed paste is text, its Ctrl-K too.
    tmux.Keys("-l 'é日'");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "{ é日line 12 }"); }, screen)) << screen;
    Shell(tmux.Tmux("set-buffer -b p \"$(printf 'P\\013Q')\""));
    Shell(tmux.Tmux("paste-buffer -p -b p -t pellux"));
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "{ é日P\u240BQline 12 }"); }, screen))
        << screen;
    tmux.Keys("F2");
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return Contains(ReadAll(home_ / "PROG.PAS"), "é日"); }, screen));
    tmux.Keys("M-x");
    ASSERT_TRUE(Ended(tmux, screen)) << screen;
    EXPECT_EQ(ReadAll(home_ / "status"), "0\n");
    const std::string saved = ReadAll(home_ / "PROG.PAS");
    EXPECT_TRUE(Contains(saved, "\r\n{ \xC3\xA9\xE6\x97\xA5P\x0BQline 12 }\r\n")) << saved;
}

TEST_F(EditorEndToEnd, AUtf8SourceShowsItsCharacters) {
    {
        std::ofstream out(home_ / "utf.pas", std::ios::binary);
        out << "program grüße;\n{ naïve café – 日本語 }\nbegin writeln('żółw') end.\n";
    }
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(Command("utf.pas")));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "program grüße;"); }, screen)) << screen;
    EXPECT_TRUE(Contains(Line(screen, 3), "{ naïve café – 日本語 }")) << screen;
    EXPECT_TRUE(Contains(Line(screen, 4), "begin writeln('żółw') end.")) << screen;
    tmux.Keys("M-x");
    ASSERT_TRUE(Ended(tmux, screen)) << screen;
    EXPECT_EQ(ReadAll(home_ / "status"), "0\n");
}

}  // namespace
