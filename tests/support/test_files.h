// Helpers every test folder may use: whole-file reads and writes and the pellux binary under
// test. Compiled into each test executable.
#pragma once

#include <string>
#include <vector>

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

// The Pascal sources written for the tests (tests/fixtures/programs), which every clone has:
// the checks that must always run use them. Sorted paths of the ".pas" files.
std::string FixtureProgramsDirectory();
std::vector<std::string> FixturePrograms();

// The shared corpus beside the repository (../shared/corpus/visible). Empty, with `missing`
// naming what is not there, when the folder (or `requiredFile` in it) is missing.
std::string CorpusDirectory(std::string& missing, const std::string& requiredFile = {});
// True when PELLUX_REQUIRE_CORPUS is set (CI sets it): a missing corpus then fails the tests
// that need it instead of skipping them.
bool CorpusRequired();

}  // namespace pellux::test_files

// In a test body: `dir` (a new const std::string) becomes the corpus folder, or the test skips
// with a message that names what is missing (fails instead under PELLUX_REQUIRE_CORPUS).
#define PELLUX_CORPUS_OR_SKIP(dir, ...)                                                       \
    std::string dir##Missing;                                                                 \
    const std::string dir = ::pellux::test_files::CorpusDirectory(dir##Missing __VA_OPT__(,) __VA_ARGS__); \
    if (dir.empty()) {                                                                        \
        if (::pellux::test_files::CorpusRequired()) {                                         \
            FAIL() << "the shared corpus is required (PELLUX_REQUIRE_CORPUS) but "            \
                   << dir##Missing << " is missing";                                          \
        }                                                                                     \
        GTEST_SKIP() << "no shared corpus: " << dir##Missing                                  \
                     << " is missing (a clone with ../shared beside it runs this test)";       \
    }
