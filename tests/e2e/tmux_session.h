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
    // Waits up to ten seconds for the pane to satisfy test; the last capture is left in screen.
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

}  // namespace pellux_e2e
