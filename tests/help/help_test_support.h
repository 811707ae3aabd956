// What the help tests share: a temporary folder removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace pellux::help_testing {

// Creates a uniquely named directory on construction and deletes it with its contents on
// destruction. Copying is disabled because two owners would both delete the same path.
class TempDir {
public:
    TempDir() {
        std::string pattern = ::testing::TempDir() + "pellux_help_XXXXXX";
        // mkdtemp writes the final name into pattern; on failure path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace pellux::help_testing
