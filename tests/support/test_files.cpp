/*
 * File system helpers for tests: reading and writing whole files, making scratch directories, and
 * finding the executable, the fixture programs and the corpus. Paths come from build-time macros,
 * with an environment variable able to replace the executable. Most directory operations throw on
 * failure, whereas the corpus lookup reports what is absent through its out parameter.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pellux::test_files {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open makes the insertion fail too, so this test reports both.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened yields an empty string, the same as an empty file; Exists tells
// them apart.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Must be called while a test is running, since current_test_info() is null otherwise. Calls with
// the same prefix in one test name the same directory, and the later call empties it.
std::string FreshTestDirectory(const std::string& prefix) {
    fs::path dir = fs::path(testing::TempDir()) /
                   (prefix + "_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

void MakeDirectory(const std::string& path) { fs::create_directories(path); }

std::string PelluxExecutable() {
    // A variable that is set but empty counts as unset.
    if (const char* exe = std::getenv("PELLUX_EXE"); exe != nullptr && *exe != '\0') return exe;
    return std::string(PELLUX_BINARY_DIR) + "/pellux";
}

// The directory must already exist. An earlier copy is replaced.
std::string InstallPellux(const std::string& directory) {
    const std::string target = directory + "/pellux";
    fs::copy_file(PelluxExecutable(), target, fs::copy_options::overwrite_existing);
    ::chmod(target.c_str(), 0755);
    return target;
}

// Returns -1 unless running as root, because switching to another user needs that privilege.
int UnprivilegedUid() {
    if (::geteuid() != 0) return -1;
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? static_cast<int>(nobody->pw_uid) : 65534;
}

std::string FixtureProgramsDirectory() {
    return std::string(PELLUX_SOURCE_DIR) + "/tests/fixtures/programs";
}

std::vector<std::string> FixturePrograms() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(FixtureProgramsDirectory())) {
        if (entry.path().extension() == ".pas") files.push_back(entry.path().string());
    }
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string CorpusDirectory(std::string& missing, const std::string& requiredFile) {
    const fs::path corpus = fs::path(PELLUX_CORPUS_DIR).lexically_normal();
    // Passing an error code keeps these checks from throwing, so an unreachable path is reported
    // as missing.
    std::error_code error;
    if (!fs::is_directory(corpus, error)) {
        missing = corpus.string();
        return {};
    }
    if (!requiredFile.empty() && !fs::exists(corpus / requiredFile, error)) {
        missing = (corpus / requiredFile).string();
        return {};
    }
    missing.clear();
    return corpus.string();
}

bool CorpusRequired() {
    const char* required = std::getenv("PELLUX_REQUIRE_CORPUS");
    // Unset, empty and "0" mean no; other values, even "false", mean yes.
    return required != nullptr && *required != '\0' && std::string(required) != "0";
}

}  // namespace pellux::test_files
