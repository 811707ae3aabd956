// The editor on the real ncurses backend in a tmux pane: the start-up file with its line and
// column, typed UTF-8 characters, a bracketed paste, F2, and a UTF-8 source on the screen.
#include <fstream>
#include <sstream>

#include "support/test_files.h"
#include "tmux_session.h"

namespace {

using namespace pellux_e2e;

using pellux::test_files::ReadFile;

class EditorEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        if (!home_.ready()) GTEST_SKIP() << home_.skipped;
    }

    ProgramHome home_{"pellux_editor_e2e"};
};

TEST_F(EditorEndToEnd, StartUpFileOpensWithTheCursorAtLineAndColumnAndTakesTypedText) {
    {
        std::ofstream out(home_.dir / "PROG.PAS", std::ios::binary);
        out << "program prog;\r\n";
        for (int i = 2; i <= 30; ++i) out << "{ line " << i << " }\r\n";
        out << "begin end.\r\n";
    }
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(home_.Command("PROG.PAS 12 3")));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " 12:3 "); }, screen)) << screen;
    EXPECT_TRUE(Contains(Line(screen, 1), "PROG.PAS")) << screen;
    EXPECT_TRUE(Contains(Line(screen, 2), "║program prog;")) << screen;
    // Line 12 is the view's row 11 (screen row 13), column 3 is x 3 inside the frame.
    // The cursor is placed after the text is drawn: waited for, not read at once.
    std::string cursor;
    EXPECT_TRUE(tmux.WaitFor(
        [&](const std::string&) {
            cursor = Shell(tmux.Tmux("display-message -p -t pellux '#{cursor_x} #{cursor_y}'"));
            return cursor == "3 13\n";
        },
        screen))
        << cursor;

    // Typed UTF-8 characters reach the editor whole; a bracketed paste is text, its Ctrl-K too.
    tmux.Keys("-l 'é日'");
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "{ é日line 12 }"); }, screen)) << screen;
    Shell(tmux.Tmux("set-buffer -b p \"$(printf 'P\\013Q')\""));
    Shell(tmux.Tmux("paste-buffer -p -b p -t pellux"));
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "{ é日P\u240BQline 12 }"); }, screen))
        << screen;
    tmux.Keys("F2");
    ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return Contains(ReadFile(home_.dir / "PROG.PAS"), "é日"); }, screen));
    tmux.Keys("M-x");
    ASSERT_TRUE(home_.Ended(tmux, screen)) << screen;
    EXPECT_EQ(ReadFile(home_.dir / "status"), "0\n");
    const std::string saved = ReadFile(home_.dir / "PROG.PAS");
    EXPECT_TRUE(Contains(saved, "\r\n{ \xC3\xA9\xE6\x97\xA5P\x0BQline 12 }\r\n")) << saved;
}

TEST_F(EditorEndToEnd, AUtf8SourceShowsItsCharacters) {
    {
        std::ofstream out(home_.dir / "utf.pas", std::ios::binary);
        out << "program grüße;\n{ naïve café – 日本語 }\nbegin writeln('żółw') end.\n";
    }
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start(home_.Command("utf.pas")));
    std::string screen;
    ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "program grüße;"); }, screen)) << screen;
    EXPECT_TRUE(Contains(Line(screen, 3), "{ naïve café – 日本語 }")) << screen;
    EXPECT_TRUE(Contains(Line(screen, 4), "begin writeln('żółw') end.")) << screen;
    tmux.Keys("M-x");
    ASSERT_TRUE(home_.Ended(tmux, screen)) << screen;
    EXPECT_EQ(ReadFile(home_.dir / "status"), "0\n");
}

}  // namespace
