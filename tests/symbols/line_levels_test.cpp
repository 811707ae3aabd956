// Line Levels: entry i is the Routine Level in force when the scanner last fetched line i + 1.
// The scanner runs a token ahead, and a line fetched again (the rewind after Peek Kind, the
// lines of a copied asm block) takes the level in force at that later fetch.
#include <string>
#include <vector>

#include "symbols/symbols_test_support.h"

namespace pellux {
namespace {

using namespace symbols_testing;

class LineLevels : public SymbolsFixture {
protected:
    std::vector<std::uint8_t> LevelsOf(const std::string& text) {
        auto document = Load(WriteSource("L.PAS", text));
        EXPECT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
        const std::vector<std::uint8_t>* levels = document->symbolTable().lineLevels();
        return levels != nullptr ? *levels : std::vector<std::uint8_t>{};
    }
};

TEST_F(LineLevels, RefetchedLinesTakeTheLaterLevel) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::uint8_t> levels;
    };
    const std::vector<Case> cases = {
        {"a routine and a with inside it",
         "program P;\n"          // 0
         "procedure Q;\n"        // 1: left while the name is passed: level 1
         "begin\n"               // 2
         "  with Self do\n"      // 3: fetched again by Peek Kind at X, inside the with
         "    X := 1;\n"         // 4
         "end;\n"                // 5
         "begin\n"               // 6: fetched again by Peek Kind at Q, outside the routine
         "  Q;\n"                // 7
         "end.\n",               // 8: the last line stays 0
         {0, 1, 1, 17, 17, 1, 0, 0, 0}},
        {"a with body block counted from its begin",
         "program P;\n"
         "begin\n"
         "  with R do\n"         // 2: "do" is current before the with is counted
         "  begin\n"             // 3: the "begin" after it once it is counted
         "    A := 1;\n"         // 4
         "  end;\n"              // 5
         "end.\n",
         {0, 0, 0, 16, 16, 16, 0}},
        {"nested routines",
         "program P;\n"
         "procedure A;\n"        // 1
         "  procedure B;\n"      // 2
         "  begin\n"             // 3
         "    B;\n"              // 4
         "  end;\n"              // 5
         "begin\n"               // 6: left inside B, fetched again at A's call of B
         "  B;\n"                // 7
         "end;\n"                // 8
         "begin\n"               // 9
         "  A;\n"                // 10
         "end.\n",
         {0, 1, 2, 2, 2, 2, 1, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelsOf(c.text), c.levels) << c.what;
    }
}

}  // namespace
}  // namespace pellux
