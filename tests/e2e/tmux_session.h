// The tmux harness of the end-to-end tests: a private tmux server, keys sent, the pane read back.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace pellux_e2e {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One tmux server on a private socket, killed whatever happens.
class TmuxSession {
public:
    TmuxSession() : socket_("pellux_e2e_" + std::to_string(::getpid())) {}
    ~TmuxSession() {
        Shell(Tmux("kill-server"));
        std::error_code ec;
        if (!socketPath_.empty()) fs::remove(socketPath_, ec);
    }
    std::string Tmux(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }
    bool Start(const std::string& shellCommand) {
        if (std::system(Tmux("new-session -d -s pellux -x 80 -y 25 " + Quote(shellCommand)).c_str()) != 0)
            return false;
        socketPath_ = Shell(Tmux("display-message -p '#{socket_path}'"));
        while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
        return true;
    }
    std::string Capture() const { return Shell(Tmux("capture-pane -p -t pellux")); }
    void Keys(const std::string& keys) const { Shell(Tmux("send-keys -t pellux " + keys)); }
    // Waits up to 30 seconds for the pane to satisfy test; the last capture is left in screen.
    bool WaitFor(const std::function<bool(const std::string&)>& test, std::string& screen) const {
        // Generous: a loaded machine (a sanitizer build beside other jobs) can take seconds
        // for one screen; only a failing test waits this long.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            screen = Capture();
            if (test(screen)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

private:
    std::string socket_;
    std::string socketPath_;
};

inline std::string Line(const std::string& screen, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = screen.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return screen.substr(start, screen.find('\n', start) - start);
}

// A temporary home with a copy of the program in it (so a run cannot touch the build's
// Pellux.INI), removed with the object. `ready()` is false, with the reason in `skipped`, when
// tmux or the program is not there.
class ProgramHome {
public:
    explicit ProgramHome(const std::string& prefix) {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
            skipped = "tmux is not installed";
            return;
        }
        const char* exe = std::getenv("PELLUX_EXE");
        if (exe == nullptr) {
            skipped = "PELLUX_EXE is not set (run under ctest)";
            return;
        }
        std::string tmpl = (fs::path(testing::TempDir()) / (prefix + "_XXXXXX")).string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            skipped = "no temporary directory";
            return;
        }
        dir = tmpl;
        std::error_code ec;
        fs::copy_file(exe, dir / "pellux", ec);
        if (ec) skipped = "cannot copy the program: " + ec.message();
    }
    ~ProgramHome() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;
    bool ready() const { return skipped.empty(); }
    // The shell command that runs the program with `arguments` in a UTF-8 locale, its exit
    // status then written to the file "status".
    std::string Command(const std::string& arguments) const {
        return "cd " + Quote(dir.string()) + " && HOME=" + Quote(dir.string()) +
               " LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color ./pellux " + arguments + "; echo $? > " +
               Quote((dir / "status").string()) + "; sleep 30";
    }
    // Waits for the program to end; its exit status as written ("0\n").
    bool Ended(const TmuxSession& tmux, std::string& screen) const {
        const fs::path status = dir / "status";
        return tmux.WaitFor([&](const std::string&) { return fs::exists(status) && fs::file_size(status) > 0; },
                            screen);
    }

    fs::path dir;
    std::string skipped;
};

}  // namespace pellux_e2e
