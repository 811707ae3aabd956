// The General dialog of the real program in an 80 by 25 tmux pane: the values typed there reach
// Pellux.INI, and the next formatting run lays the file out with them.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Int16At(const std::string& bytes, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                     (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// One tmux server on a private socket, killed whatever happens.
class Tmux {
public:
    Tmux() : socket_("pellux_settings_" + std::to_string(::getpid())) {}
    ~Tmux() { Shell(Command("kill-server")); }
    std::string Command(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }
    bool Start(const std::string& shellCommand) {
        return std::system(Command("new-session -d -s pellux -x 80 -y 25 " + Quote(shellCommand)).c_str()) == 0;
    }
    std::string Capture() const { return Shell(Command("capture-pane -p -t pellux")); }
    void Keys(const std::string& keys) const {
        Shell(Command("send-keys -t pellux " + keys));
        // Each key on its own: an Esc followed at once by a letter would read as an Alt key.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    bool WaitFor(const std::function<bool(const std::string&)>& test, std::string& screen) const {
        for (int i = 0; i < 200; ++i) {
            screen = Capture();
            if (test(screen)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    std::string socket_;
};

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

TEST(SettingsEndToEnd, GeneralDialogChangesIndentSpacesAndRightMarginForTheNextRun) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    const char* exe = std::getenv("PELLUX_EXE");
    if (exe == nullptr) GTEST_SKIP() << "PELLUX_EXE is not set (run under ctest)";

    std::string tmpl = (fs::path(testing::TempDir()) / "pellux_settings_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path home(tmpl);
    const fs::path status = home / "status";
    const fs::path copy = home / "pellux";  // its directory is its home: Pellux.INI goes there
    std::error_code ec;
    fs::copy_file(exe, copy, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::ofstream(home / "demo.pas", std::ios::binary) << kSource;
    const fs::path ini = home / "Pellux.INI";

    const std::string command = "cd " + Quote(home.string()) + " && HOME=" + Quote(home.string()) +
                                " TERM=xterm-256color " + Quote(copy.string()) + "; echo $? > " +
                                Quote(status.string()) + "; sleep 30";
    {
        Tmux tmux;
        ASSERT_TRUE(tmux.Start(command));
        std::string screen;
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "F1:Help"); }, screen)) << screen;

        tmux.Keys("M-c");
        tmux.Keys("g");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, "Minimum Line Length"); }, screen))
            << screen;
        EXPECT_TRUE(Contains(screen, " General "));
        // Indent Spaces is the third control, Right Margin the tenth, OK the twenty-fourth.
        for (int i = 0; i < 2; ++i) tmux.Keys("Tab");
        tmux.Keys("4");
        for (int i = 0; i < 7; ++i) tmux.Keys("Tab");
        tmux.Keys("6");
        tmux.Keys("0");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return Contains(s, " 60 "); }, screen)) << screen;
        for (int i = 0; i < 14; ++i) tmux.Keys("Tab");
        tmux.Keys("Enter");
        ASSERT_TRUE(tmux.WaitFor([](const std::string& s) { return !Contains(s, "Minimum Line Length"); }, screen))
            << screen;

        const std::string record = ReadFile(ini);
        ASSERT_EQ(record.size(), 279u);
        EXPECT_EQ(record.substr(0, 4), "4.00");
        EXPECT_EQ(Int16At(record, 132), 4);   // Indent Spaces
        EXPECT_EQ(Int16At(record, 136), 60);  // Right Margin

        tmux.Keys("M-x");
        ASSERT_TRUE(tmux.WaitFor([&](const std::string&) { return fs::exists(status) && fs::file_size(status) > 0; },
                                 screen));
    }

    // The next run reads the preference file again and lays the file out with its values.
    const std::string batch = Shell("cd " + Quote(home.string()) + " && " + Quote(copy.string()) + " demo.pas /B /S");
    const std::string result = ReadFile(home / "demo.pas");
    std::istringstream lines(result);
    std::string line;
    bool fourDeep = false;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 60u) << line;
        if (line.rfind("    total := 0;", 0) == 0) fourDeep = true;
        if (line.find("writeln") != std::string::npos) {
            EXPECT_EQ(line.rfind("            writeln(", 0), 0u) << line;
        }
    }
    EXPECT_TRUE(fourDeep) << result << batch;
    EXPECT_TRUE(Contains(result, "(*" + std::string(56, '-') + "*)")) << result;
    fs::remove_all(home);
}

}  // namespace
