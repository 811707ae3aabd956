// The tmux harness of the end-to-end tests: a private tmux server, keys sent, the pane read back.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Waits for the shell to write the program's exit status to `status` ("0\n").
inline bool StatusWritten(const TmuxSession& tmux, const fs::path& status, std::string& screen) {
    return tmux.WaitFor([&](const std::string&) { return fs::exists(status) && fs::file_size(status) > 0; },
                        screen);
}

// The status the shell wrote to `status` when the program ended (-1 when it did not end).
inline int ExitStatus(const TmuxSession& tmux, const fs::path& status) {
    std::string screen;
    if (!StatusWritten(tmux, status, screen)) return -1;
    std::ifstream in(status);
    int code = -1;
    in >> code;
    return code;
}

// A fresh directory under the test's temporary directory, removed with the object whatever ends
// the test (a failed assertion too); `path` is empty when it could not be made.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix) {
        std::string tmpl = (fs::path(testing::TempDir()) / (prefix + "_XXXXXX")).string();
        if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
    }
    ~TemporaryDirectory() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    fs::path path;
};

// A temporary home with a copy of the program in it (so a run cannot touch the build's
// Pellux.INI), removed with the object. `ready()` is false, with the reason in `skipped`, when
// tmux or the program is not there.
class ProgramHome {
public:
    // The locale most runs are given, or none set (the run inherits the test's).
    static constexpr const char* kUtf8Locale = "LANG=C.UTF-8 LC_ALL=C.UTF-8";
    static constexpr const char* kInheritedLocale = "";

    explicit ProgramHome(const std::string& prefix) : folder_(prefix), dir(folder_.path) {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
            skipped = "tmux is not installed";
            return;
        }
        const char* exe = std::getenv("PELLUX_EXE");
        if (exe == nullptr) {
            skipped = "PELLUX_EXE is not set (run under ctest)";
            return;
        }
        if (dir.empty()) {
            skipped = "no temporary directory";
            return;
        }
        std::error_code ec;
        fs::copy_file(exe, program(), ec);
        if (ec) skipped = "cannot copy the program: " + ec.message();
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;
    bool ready() const { return skipped.empty(); }
    fs::path program() const { return dir / "pellux"; }
    fs::path status() const { return dir / "status"; }
    // The start of a shell command: into `workDirectory` (the home when empty), with HOME the
    // home and `environment` (NAME=value ...) and the terminal set.
    std::string Environment(const std::string& environment = kUtf8Locale, const fs::path& workDirectory = {}) const {
        const fs::path work = workDirectory.empty() ? dir : workDirectory;
        return "cd " + Quote(work.string()) + " && HOME=" + Quote(dir.string()) + " " +
               (environment.empty() ? "" : environment + " ") + "TERM=xterm-256color";
    }
    // The shell command that runs the program with `arguments` (in a UTF-8 locale unless told
    // otherwise), its exit status then written to the file "status".
    std::string Command(const std::string& arguments, const std::string& environment = kUtf8Locale,
                        const fs::path& workDirectory = {}) const {
        return Environment(environment, workDirectory) + " " + Quote(program().string()) + " " + arguments +
               "; echo $? > " + Quote(status().string()) + "; sleep 30";
    }
    // Waits for the program to end; its exit status as written ("0\n").
    bool Ended(const TmuxSession& tmux, std::string& screen) const { return StatusWritten(tmux, status(), screen); }
    // Waits for the program to end: its exit status, -1 when it did not end.
    int ExitStatus(const TmuxSession& tmux) const { return pellux_e2e::ExitStatus(tmux, status()); }

private:
    TemporaryDirectory folder_;  // first: `dir` is its path

public:
    fs::path dir;
    std::string skipped;
};

}  // namespace pellux_e2e
