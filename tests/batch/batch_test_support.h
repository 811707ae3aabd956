// Shared helpers of the batch tests: temporary directories, files, and running the real pellux
// binary with its own directory as the home directory.
#pragma once

#include "support/test_files.h"

#include <string>
#include <vector>

namespace pellux::testing_support {

using test_files::Exists;
using test_files::InstallPellux;
using test_files::MakeDirectory;
using test_files::PelluxExecutable;
using test_files::ReadFile;
using test_files::UnprivilegedUid;
using test_files::WriteFile;

// A fresh directory under the test temporary directory (mode 0755), removed at destruction.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return path_; }
    // path + "/" + name
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The text split at "\n" (a last empty piece after a final "\n" is dropped).
std::vector<std::string> SplitLines(const std::string& text);

struct RunResult {
    int status = -1;  // the exit status, or 128 + signal
    std::string out;
    std::string err;
};


// Runs `executable` with `arguments` in `directory`, standard input from /dev/null. With `uid`
// not negative the child switches to that user first (tests that need permissions to bite
// while running as root).
RunResult RunExecutable(const std::string& executable, const std::vector<std::string>& arguments,
              const std::string& directory, int uid = -1);


// Gives a path to `uid` (nothing when uid is negative).
void GiveTo(const std::string& path, int uid);

}  // namespace pellux::testing_support
