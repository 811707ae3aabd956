// pellux --index: one line per file with its symbol count or its abort report, a summary line,
// status 1 when a file aborted; caches beside the sources, nothing else written.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "app/index_command.h"
#include "support/test_files.h"
#include "symbols/symbols_test_support.h"

namespace pellux {
namespace {

using namespace symbols_testing;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class IndexCommand : public SymbolsFixture {
protected:
    int Run(const std::vector<std::string>& filePatterns) {
        console_.str("");
        return RunIndexCommand(*program_, filePatterns);
    }
};

TEST_F(IndexCommand, OneLinePerFileAndASummary) {
    WriteSource("GOOD.PAS", "program Good;\nvar A, B: Integer;\nbegin\nend.\n");
    WriteSource("BAD.pas", "program Bad;\ntype\n  begin = Integer;\nbegin\nend.\n");
    WriteSource("ONE.PAS", "program One;\nconst K = 1;\nbegin\nend.\n");
    WriteSource("NOTES.TXT", "not Pascal\n");
    program_->messages.setInteractive(true);  // the command switches it off for its run

    EXPECT_EQ(Run({Path("*.PAS")}), 1);
    const std::vector<std::string> expected = {
        Path("BAD.pas") + ":Abort at line 3. Unexpected_Token -- begin",
        Path("GOOD.PAS") + ": 2 symbols",
        Path("ONE.PAS") + ": 1 symbol",
        "2 indexed, 1 aborted",
    };
    EXPECT_EQ(Lines(console_.str()), expected) << console_.str();
    EXPECT_TRUE(Exists(Path("GOOD.sym")));
    EXPECT_TRUE(Exists(Path("ONE.sym")));
    EXPECT_FALSE(Exists(Path("BAD.sym")));
    EXPECT_FALSE(Exists(Path("NOTES.sym")));
    EXPECT_FALSE(Exists(Path("Pellux.LOG")));
    EXPECT_TRUE(program_->messages.interactive());  // restored

    // From the caches the second time; the same lines.
    EXPECT_EQ(Run({Path("GOOD.PAS"), Path("ONE.PAS")}), 0);
    EXPECT_EQ(Lines(console_.str()),
              (std::vector<std::string>{expected[1], expected[2], "2 indexed, 0 aborted"}));
}

TEST_F(IndexCommand, NothingNamedOrMatched) {
    EXPECT_EQ(Run({}), 1);
    EXPECT_EQ(Lines(console_.str()), (std::vector<std::string>{"Usage: pellux --index FILE..."}));
    EXPECT_EQ(Run({Path("*.none")}), 1);
    EXPECT_EQ(Lines(console_.str()),
              (std::vector<std::string>{"--index -- no matching file", "0 indexed, 0 aborted"}));
}

// The real program over a copy of a folder of sources (with its include files): a line per
// source, caches for those indexed, the reports of those aborted, no log. `minimumSources`
// guards against a folder that went missing.
void CheckFolderIsIndexed(const std::string& folder, std::size_t minimumSources) {
    const char* exe = std::getenv("PELLUX_EXE");
    const std::string executable =
        exe != nullptr ? exe : std::string(PELLUX_BINARY_DIR) + "/pellux";
    std::string pattern = ::testing::TempDir() + "pellux_index_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    std::size_t sources = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        const std::string ext = item.path().extension().string();
        // The include files come too, so the copy is the corpus as it stands.
        if (ext == ".pp" || ext == ".pas" || ext == ".inc") {
            std::filesystem::copy_file(item.path(), dir / item.path().filename());
            if (ext != ".inc") ++sources;
        }
    }
    ASSERT_GE(sources, minimumSources);

    const std::string out = (dir / "out.txt").string();
    const std::string err = (dir / "err.txt").string();
    const std::string command = "cd '" + dir.string() + "' && '" + executable +
                                "' --index '*.pp' '*.pas' > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "the program did not exit normally: " << status;
    const int exitCode = WEXITSTATUS(status);

    const std::vector<std::string> lines = Lines(ReadFile(out));
    EXPECT_EQ(ReadFile(err), "");
    ASSERT_EQ(lines.size(), sources + 1) << ReadFile(out);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.back(), m, std::regex(R"((\d+) indexed, (\d+) aborted)")))
        << lines.back();
    const std::size_t indexed = std::stoul(m[1]);
    const std::size_t aborted = std::stoul(m[2]);
    EXPECT_EQ(indexed + aborted, sources);
    EXPECT_EQ(exitCode, aborted > 0 ? 1 : 0);
    std::cout << folder << ": " << sources << " files, " << indexed << " indexed, " << aborted
              << " aborted\n";

    // Each indexed file has its cache; each aborted one has none, and its line is the report.
    std::size_t reports = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const bool report = line.find(":Abort at line ") != std::string::npos;
        reports += report ? 1 : 0;
        if (!report) {
            EXPECT_TRUE(std::regex_match(line, std::regex(R"(.+: \d+ symbols?)"))) << line;
            const std::string name = line.substr(0, line.rfind(": "));
            EXPECT_TRUE(Exists((dir / SymbolCacheName(name)).string())) << line;
        }
    }
    EXPECT_EQ(reports, aborted);
    EXPECT_FALSE(Exists((dir / "Pellux.LOG").string()));

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(IndexCommandProgram, TestProgramsAreIndexed) {
    CheckFolderIsIndexed(test_files::FixtureProgramsDirectory(), 8);
}

TEST(IndexCommandProgram, CorpusCopyIsIndexedWithoutACrash) {
    PELLUX_CORPUS_OR_SKIP(corpus);
    CheckFolderIsIndexed(corpus, 401);
}

}  // namespace
}  // namespace pellux
