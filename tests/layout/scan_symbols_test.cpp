// What a Scan run reports to the symbol index: each declared name with its declaration kind,
// Variant Depth and Routine Level, the used units and the end of each routine's scope. The
// recorder here only writes the calls down; the real index fills a Symbol Table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "layout/layout_harness.h"
#include "scanner/scanner.h"

namespace pellux {
namespace {

class CallLog : public SymbolRecorder {
public:
    void CreateLineLevels(SourceDocument&, int) override {}
    void SetLineLevel(int, std::uint8_t) override {}
    void AddSymbol(const Token& token, int declarationKind, std::int16_t variantDepth,
                   std::int16_t routineLevel) override {
        std::ostringstream s;
        s << token.text << ' ' << declarationKind << ' ' << variantDepth << ' ' << routineLevel;
        calls.push_back(s.str());
        ++count;
    }
    int SymbolCount() const override { return count; }
    void CloseScope(int first, std::int16_t column, std::int16_t line) override {
        calls.push_back("close " + std::to_string(first) + " at " + std::to_string(column) + "," +
                        std::to_string(line));
    }
    void AddUsedUnit(std::string_view name) override { calls.push_back("unit " + std::string(name)); }

    std::vector<std::string> calls;
    int count = 0;
};

std::vector<std::string> ScanCalls(const std::string& text, RunMode mode, AbortCode& code) {
    CallLog log;
    code = layout_testing::RunText(text, DefaultSettings(), mode, &log).code;
    return log.calls;
}

TEST(ScanSymbols, DeclarationsScopesAndUnits) {
    const std::string text =
        "program P;\n"
        "uses Crt;\n"
        "label 9;\n"
        "type\n"
        "  TColor = (Red, Green);\n"
        "  TObj = object(Base.TParent)\n"
        "    Field: Integer;\n"
        "  end;\n"
        "var\n"
        "  Count: Integer;\n"
        "procedure TObj.Step(Delta: Integer);\n"
        "begin\n"
        "  with Self do\n"
        "9: Count := Delta;\n"
        "end;\n"
        "begin\n"
        "end.\n";
    AbortCode code = AbortCode::No;
    const std::vector<std::string> calls = ScanCalls(text, RunMode::Scan, code);
    EXPECT_EQ(code, AbortCode::No);
    const std::vector<std::string> expected = {
        "unit Crt",
        "Crt 64 0 0",
        "9 42 0 0",
        "TColor 61 0 0",
        "Red 6 0 0",
        "Green 6 0 0",
        "TObj 61 0 0",
        "TParent 39 1 0",
        "Field 65 1 0",
        "Count 65 0 0",
        "TObj 7 0 0",
        "Step 51 0 0",
        "Delta 8 0 1",
        "9 35 0 17",  // inside the with: Routine Level + 16
        "close 11 at 5,14",  // just past the ";" after the body's end
    };
    EXPECT_EQ(calls, expected);
}

TEST(ScanSymbols, ReformatRunsRecordNothing) {
    AbortCode code = AbortCode::No;
    const auto calls =
        ScanCalls("program P;\nvar a: Integer;\nbegin\nend.\n", RunMode::Reformat, code);
    EXPECT_EQ(code, AbortCode::No);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace pellux
