/*
 * Builds scratch directory trees for tests, reads and copies what they hold, and runs a program as
 * a child process with its output captured. A TempTree owns its directory from construction to
 * destruction. RunBinary goes through pipe, fork and exec, then reads both pipes against a
 * deadline before it collects the exit status. TempTree's constructor and CopyFiles throw when the
 * file system refuses, while the clean-up and GiveTreeTo stop quietly at an error.
 */
#include "reliability/reliability_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pellux::reliability {

namespace fs = std::filesystem;

TempTree::TempTree() {
    std::string base = ::testing::TempDir();
    if (base.empty() || base.back() != '/') base += '/';
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string;
    // afterwards it holds the real path.
    std::string pattern = base + "pellux-reliability-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    ::chmod(path_.c_str(), 0755);
}

TempTree::~TempTree() {
    std::error_code error;
    ::chmod(path_.c_str(), 0755);
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // The mode is changed before the iterator steps on, because the step is what opens this
        // directory. Links are left out: chmod follows them and would change a target outside the
        // tree.
        if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(path_, error);
}





bool IsSymlink(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, so a dangling link still counts; a missing path gives false.
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::map<std::string, std::string> Snapshot(const std::string& directory) {
    std::map<std::string, std::string> files;
    std::error_code error;
    // A directory that cannot be opened gives an empty map, since the iterator then starts at its
    // end.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // Links are tested first because is_regular_file follows them and would list the target's
        // bytes. Subdirectories get no entry.
        if (entry.is_symlink(error)) {
            files[name] = "-> " + fs::read_symlink(entry.path(), error).string();
        } else if (entry.is_regular_file(error)) {
            files[name] = ReadFile(entry.path().string());
        }
    }
    return files;
}

std::vector<std::string> CopyFiles(const std::string& from, const std::string& to) {
    MakeDirectory(to);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        fs::copy_file(entry.path(), to + "/" + name, fs::copy_options::overwrite_existing);
        names.push_back(name);
    }
    return names;
}



RunResult RunBinary(const std::string& executable, const std::vector<std::string>& arguments,
              const RunOptions& options) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> strings{executable};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into strings, which must therefore not change until the exec.
    for (std::string& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        // The exec comes after this, so a relative executable path is resolved against
        // options.directory.
        if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
        // Groups go first: once setuid has given up root, the process may no longer change them. A
        // failure ends the child with 125, a failed chdir with 126 and a failed exec with 127.
        if (options.uid >= 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.uid)) != 0 ||
             ::setuid(static_cast<uid_t>(options.uid)) != 0)) {
            ::_exit(125);
        }
        ::execv(executable.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // A killAfterMs of 0 or more replaces the timeout, even when it is the longer one; 0 kills the
    // child at once.
    const int limit = options.killAfterMs >= 0 ? options.killAfterMs : options.timeoutMs;
    RunResult result;
    // Both pipes are polled together, so a child that fills one is not stuck while the parent
    // waits on the other.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const int left = static_cast<int>(limit - elapsed);
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            result.killed = true;
            break;
        }
        // A timeout and an interrupted poll both return to the top, where the time left is worked
        // out again.
        if (::poll(fds, 2, left) <= 0) continue;
        for (pollfd& p : fds) {
            if (p.fd < 0 || p.revents == 0) continue;
            const ssize_t got = ::read(p.fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(p.fd);
                // poll skips negative descriptors, so a finished pipe can stay in the array.
                p.fd = -1;
                --open;
            } else {
                (&p == &fds[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    for (pollfd& p : fds) {
        if (p.fd >= 0) ::close(p.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by SIGKILL, signal 9, reports 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A child that ended by itself just before the kill is no kill.
    if (result.killed && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) result.killed = false;
    return result;
}


void GiveTreeTo(const std::string& path, int uid) {
    if (uid < 0) return;
    std::error_code error;
    ::lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid));
    // The walk does not enter linked directories, and lchown changes a link rather than its
    // target.
    for (auto it = fs::recursive_directory_iterator(path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        ::lchown(it->path().c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid));
    }
}

}  // namespace pellux::reliability
