// Helpers of the reliability tests: temporary directory trees, whole-file reads and writes, a
// snapshot of a directory's files, and running the real pellux binary (optionally killed after
// a delay, optionally as an unprivileged user).
#pragma once

#include "support/test_files.h"

#include <map>
#include <string>
#include <vector>

namespace pellux::reliability {

using test_files::Exists;
using test_files::InstallPellux;
using test_files::MakeDirectory;
using test_files::PelluxExecutable;
using test_files::ReadFile;
using test_files::UnprivilegedUid;
using test_files::WriteFile;

// A fresh directory under the test temporary directory, removed (made writable first) at
// destruction.
class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool IsSymlink(const std::string& path);

// name -> bytes of every regular file directly in `directory` (symbolic links are listed with
// the bytes "-> target").
std::map<std::string, std::string> Snapshot(const std::string& directory);

// The regular files of `from` copied into `to` (made if needed); returns their names.
std::vector<std::string> CopyFiles(const std::string& from, const std::string& to);

struct RunResult {
    int status = -1;  // the exit status, or 128 + signal
    std::string out;
    std::string err;
    bool killed = false;  // the delay ran out and the child got SIGKILL
};


struct RunOptions {
    std::string directory = ".";
    int uid = -1;            // switch to this user first (root only)
    int killAfterMs = -1;    // SIGKILL the child after this long, unless it ended before
    int timeoutMs = 120000;  // a hang: the child is killed and the result says so
};
RunResult RunBinary(const std::string& executable, const std::vector<std::string>& arguments,
              const RunOptions& options);

// chown -R to uid (nothing for a negative uid).
void GiveTreeTo(const std::string& path, int uid);

}  // namespace pellux::reliability
