// Shared helpers of the symbol index tests: a program on a temporary home directory, source
// files beside it, time stamps set by hand, and printable entries for failure messages.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "document/document.h"
#include "options/settings.h"
#include "symbols/symbols.h"
#include "support/test_files.h"

namespace pellux {

inline std::ostream& operator<<(std::ostream& out, const SymbolPosition& p) {
    return out << '(' << p.column << ", " << p.line << ')';
}

inline std::ostream& operator<<(std::ostream& out, const SymbolEntry& e) {
    std::string name = e.name;
    if (e.declarationKind == 39 && !name.empty()) name[0] = static_cast<char>(~name[0]);
    out << (e.declarationKind == 39 ? "~" : "") << name << " token " << int(e.tokenKind)
        << " kind " << int(e.declarationKind) << " at " << e.position << " scope " << e.scopeEnd
        << " depth " << e.variantDepth << " level " << int(e.routineLevel) << " reserved "
        << e.reserved;
    return out;
}

namespace symbols_testing {

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using test_files::ReadFile;

inline bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Sets a file's modification time to `seconds` since the epoch plus `nanoseconds`.
inline void SetModificationTime(const std::string& path, std::int64_t seconds,
                                std::int64_t nanoseconds = 0) {
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_nsec = static_cast<long>(nanoseconds);
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// "00 67 ..." for failure messages, 16 bytes a row with the offset in front.
inline std::string HexDump(std::string_view bytes) {
    std::ostringstream s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) s << '\n' << std::setw(4) << std::setfill('0') << std::hex << i << ':';
        s << ' ' << std::setw(2) << std::setfill('0') << std::hex
          << (static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    }
    return s.str();
}

// A program on a fresh home directory (default settings), non-interactive, with its console in
// a string. Source files go into the same directory.
class SymbolsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "pellux_symbols_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        WriteBytes(dir_ + "/Pellux.INI", SerializeSettings(DefaultSettings()));
        program_ = std::make_unique<Program>(console_, nullptr, dir_);
        program_->messages.setInteractive(false);
        program_->progress.setShowProgress(false);
    }
    void TearDown() override {
        program_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the source and dates it an hour before now, so a cache written now is newer.
    std::string WriteSource(const std::string& name, std::string_view text) {
        const std::string path = Path(name);
        WriteBytes(path, text);
        SetModificationTime(path, static_cast<std::int64_t>(::time(nullptr)) - 3600);
        return path;
    }

    std::unique_ptr<SourceDocument> Load(const std::string& path) {
        auto document = std::make_unique<SourceDocument>(program_->messages);
        EXPECT_EQ(document->LoadDocument(program_->files, path), 0) << path;
        return document;
    }

    BuildSymbolsResult Build(SourceDocument& document) {
        return BuildSymbols(program_->engine, program_->files, document);
    }

    std::ostringstream console_;
    std::string dir_;
    std::unique_ptr<Program> program_;
};

}  // namespace symbols_testing
}  // namespace pellux
