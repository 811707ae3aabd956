// A file whose layout aborts stops the batch run: the report is in the log, followed by the
// conditional-compilation note when the file used it; the source is untouched, no backup is
// made, Pellux.TMP keeps what was laid out before the error, and later files are not touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program.h"

namespace fs = std::filesystem;

namespace pellux {
namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BatchAbort, ReportedInTheLogAndNothingReplaced) {
    const fs::path dir = fs::path(testing::TempDir()) / ("pellux-abort-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "src");
    // Line 12 holds a "!" outside comments and strings.
    const std::string failing =
        "program x;\n{$IFDEF DEBUG}\n{$ENDIF}\nvar\n  a: integer;\nbegin\n  a := 1;\n  a := 2;\n"
        "  a := 3;\n  a := 4;\n  a := 5;\n  a := ! 6;\nend.\n";
    const std::string later = "program y;\nbegin\nend.\n";
    std::ofstream(dir / "src" / "a.pas", std::ios::binary) << failing;
    std::ofstream(dir / "src" / "b.pas", std::ios::binary) << later;

    std::ostringstream console;
    Program program(console, nullptr, (dir / "home").string());
    const int status = RunProgram(program, {(dir / "src" / "*.pas").string(), "/B", "/S"});

    EXPECT_EQ(status, 1);
    const std::string source = (dir / "src" / "a.pas").string();
    const std::string log = Read(dir / "home" / "Pellux.LOG");
    EXPECT_NE(log.find(source + ":Abort at line 12. Unknown_Token -- before character position 9\n" +
                       source + " uses conditional compilation, which is not supported. See help "
                                "for details.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(Read(dir / "src" / "a.pas"), failing);
    EXPECT_FALSE(fs::exists(dir / "src" / "a.~as"));
    EXPECT_EQ(Read(dir / "src" / "b.pas"), later);
    EXPECT_EQ(log.find("b.pas"), std::string::npos) << "the run goes no further";
    const std::string scratch = Read(dir / "home" / "Pellux.TMP");
    EXPECT_NE(scratch.find("a := 4;"), std::string::npos) << "the layout so far stays:\n" << scratch;
    EXPECT_NE(console.str().find("Error in processing, see LogFile."), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pellux
