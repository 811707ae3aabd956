// Helpers every test folder may use: whole-file reads and writes and the pellux binary under
// test. Compiled into each test executable.
#pragma once

#include <string>

namespace pellux::test_files {

// Throws std::runtime_error when the file cannot be written.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// lstat succeeds (a dangling link exists too).
bool Exists(const std::string& path);
void MakeDirectory(const std::string& path);
// An empty directory of the running test's own (prefix, process and test name) under the
// temporary directory; whatever an earlier run left there is removed first.
std::string FreshTestDirectory(const std::string& prefix);

// The pellux binary under test: PELLUX_EXE, else the build directory's.
std::string PelluxExecutable();
// A copy of the binary in `directory`, which makes that directory its home directory.
std::string InstallPellux(const std::string& directory);
// "nobody" when the tests run as root (so that permissions bite in a child), else -1.
int UnprivilegedUid();

}  // namespace pellux::test_files
