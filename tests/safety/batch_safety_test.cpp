// The batch driver never replaces a source whose reformatted text lost or changed a token.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/program.h"
#include "batch/batch.h"
#include "batch/command_line.h"

namespace fs = std::filesystem;

namespace pellux {
namespace {

// Reads the batch scratch file with every "q" turned into "z", as if the engine had written a
// different identifier.
class AlteringScratch : public FaultyFileSystem {
public:
    // Wraps the real file system and changes bytes on their way to the reader, so the file on disk
    // keeps what was written.
    explicit AlteringScratch(FileSystem& inner) : FaultyFileSystem(inner) {}
    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned permissions) override {
        const IoError e = FaultyFileSystem::open(path, mode, handle, permissions);
        // Handles from other open modes are not recorded, so the writing of the scratch file goes
        // through unaltered.
        const bool reading = mode == OpenMode::Read || mode == OpenMode::Update;
        if (e == 0 && reading && path.ends_with("Pellux.TMP")) scratch_.insert(handle);
        return e;
    }
    IoError read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override {
        const IoError e = FaultyFileSystem::read(handle, buffer, size, got);
        // Works on the bytes just delivered. One letter replaces another, so lengths and line
        // numbers stay as they were.
        Alter(handle, buffer, got);
        return e;
    }
    IoError readAt(FileHandle handle, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override {
        const IoError e = FaultyFileSystem::readAt(handle, offset, buffer, size, got);
        Alter(handle, buffer, got);
        return e;
    }
    IoError close(FileHandle handle) override {
        // Forgotten before the close, because a handle value given out again for another file
        // would otherwise have that file altered too.
        scratch_.erase(handle);
        return FaultyFileSystem::close(handle);
    }

private:
    void Alter(FileHandle handle, char* buffer, std::size_t got) const {
        if (scratch_.count(handle) == 0) return;
        for (std::size_t i = 0; i < got; ++i)
            if (buffer[i] == 'q') buffer[i] = 'z';
    }
    // The handles now open for reading on the scratch file.
    std::set<FileHandle> scratch_;
};

std::string Read(const fs::path& p) {
    // Reads through the standard library and not through AlteringScratch, so the checks see the
    // real bytes.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BatchSafety, ChangedTokensStopTheRunAndKeepTheSource) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::path(testing::TempDir()) / ("pellux-safety-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "src");
    const std::string original = "program p;\nvar q: integer;\nbegin q := 1 end.\n";
    const std::string untouched = "program r;\nbegin end.\n";
    std::ofstream(dir / "src" / "a.pas", std::ios::binary) << original;
    std::ofstream(dir / "src" / "b.pas", std::ios::binary) << untouched;

    RealFileSystem real;
    AlteringScratch files(real);
    std::ostringstream console;
    Program program(console, &files, (dir / "home").string());
    const int status = RunProgram(program, {(dir / "src" / "*.pas").string(), "/B"});

    EXPECT_EQ(status, 1);
    EXPECT_EQ(Read(dir / "src" / "a.pas"), original);
    EXPECT_FALSE(fs::exists(dir / "src" / "a.~as"));
    EXPECT_EQ(Read(dir / "src" / "b.pas"), untouched) << "the run stops at the first abort";
    const std::string log = Read(dir / "home" / "Pellux.LOG");
    // The expected text stops before the output line's number, which depends on the layout.
    EXPECT_NE(log.find("a.pas:Abort at line 2. Parse failure -- reformatted text differs at output line"),
              std::string::npos)
        << log;
    EXPECT_NE(console.str().find("Error in processing, see LogFile."), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pellux
