/*
 * Gives the batch tests throw-away directories and a way to run a program as a separate process
 * and read back what it did. RunExecutable forks, points the child's standard streams at /dev/null
 * and two pipes, lets Drain collect both pipes to their end, and then turns the wait status into
 * one number. TempDirectory supplies the tree such a run works in, and GiveTo hands parts of it to
 * the user the run switches to.
 */
#include "batch/batch_test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pellux::testing_support {

namespace fs = std::filesystem;

TempDirectory::TempDirectory() {
    std::string base = ::testing::TempDir();
    if (base.empty() || base.back() != '/') base += '/';
    std::string pattern = base + "pellux-batch-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a modifiable buffer with its own
    // terminating NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // mkdtemp creates the directory with mode 0700; 0755 lets a child running as another user
    // enter it.
    path_ = buffer.data();
    ::chmod(path_.c_str(), 0755);
}

TempDirectory::~TempDirectory() {
    std::error_code error;
    // Read-only directories made by a test must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path_.c_str(), 0755);
    fs::remove_all(path_, error);
}





std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\n\nb\n" gives "a", "" and "b": after the last line end start is 5, the size, and the loop
    // stops.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}


namespace {

void Drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        // Both pipes are watched together, because a child blocked on a full error pipe would
        // never finish the output pipe, and the reverse.
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe keeps its index.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
}

}  // namespace

RunResult RunExecutable(const std::string& executable, const std::vector<std::string>& arguments,
              const std::string& directory, int uid) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv_strings{executable};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into argv_strings, which must not grow or change from here on.
    for (std::string& a : argv_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        // The groups go before the user: after setuid the child no longer has the right to change
        // them.
        if (uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(uid)) != 0 ||
                         ::setuid(static_cast<uid_t>(uid)) != 0)) {
            ::_exit(125);
        }
        ::execv(executable.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    RunResult result;
    // The pipes are emptied before waitpid, since a child with more output than a pipe holds could
    // not exit.
    Drain(outPipe[0], errPipe[0], result.out, result.err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}



void GiveTo(const std::string& path, int uid) {
    if (uid < 0) return;
    if (::chown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(uid)) != 0) {
        throw std::runtime_error("chown failed for " + path);
    }
}

}  // namespace pellux::testing_support
