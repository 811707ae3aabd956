// Golden files: every cases/NAME.pas is formatted through the real engine and compared with
// cases/NAME.expected.pas; options other than the defaults stand in cases/NAME.options. The
// expected text must also format to itself (the layout is stable).
//
// On a mismatch the first differing line is printed and the actual output is written to
// cases/NAME.actual.pas. With PELLUX_UPDATE_GOLDEN=1 the expected files are rewritten instead
// (scripts/update-golden.sh); inputs are never touched. Review every rewritten file by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/layout_harness.h"
#include "layout/options_text.h"

namespace pellux {
namespace {

using layout_testing::FirstDifference;
using layout_testing::FormatText;
using test_files::ReadFile;
using layout_testing::WriteBytes;

namespace fs = std::filesystem;

// Case names are collected from the directory before any test runs, and each name becomes one
// parameterised test that formats the input with the case's settings. A normal run compares the
// output with the expected text and then formats that text again with the same settings. An update
// run stores the output as the new expected text and stops there, so stability is only tested by
// the next normal run.
fs::path CasesDirectory() { return fs::path(PELLUX_SOURCE_DIR) / "tests" / "golden" / "cases"; }

bool UpdateMode() {
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // the null test comes first. Only the exact value "1" turns the mode on.
    const char* v = std::getenv("PELLUX_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(CasesDirectory(), ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() <= 4 || !file.ends_with(".pas")) continue;
        // These names end in ".pas" too; without this line "a.expected.pas" would become a case
        // named "a.expected".
        if (file.ends_with(".expected.pas") || file.ends_with(".actual.pas")) continue;
        names.push_back(file.substr(0, file.size() - 4));
    }
    // Directory order is unspecified, so sorting keeps the test order the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, FormatsToExpectedAndStaysStable) {
    const fs::path dir = CasesDirectory();
    const std::string name = GetParam();
    const std::string input = ReadFile((dir / (name + ".pas")).string());
    const fs::path expectedPath = dir / (name + ".expected.pas");
    const fs::path actualPath = dir / (name + ".actual.pas");
    const fs::path optionsPath = dir / (name + ".options");

    Settings settings = DefaultSettings();
    if (fs::exists(optionsPath)) {
        std::string error;
        ASSERT_TRUE(layout_testing::ApplyOptionsText(ReadFile(optionsPath.string()), settings,
                                                     error))
            << optionsPath << ": " << error;
    }

    const layout_testing::FormatResult result = FormatText(input, settings);
    EXPECT_EQ(result.code, AbortCode::No) << name << ": " << result.message;

    if (UpdateMode()) {
        WriteBytes(expectedPath.string(), result.output);
        std::error_code ec;
        fs::remove(actualPath, ec);
        return;
    }
    ASSERT_TRUE(fs::exists(expectedPath))
        << expectedPath << " is missing; run scripts/update-golden.sh and review it";
    const std::string expected = ReadFile(expectedPath.string());
    // The failure is not fatal, so the stability check below still runs. A match deletes the
    // output left by an earlier failing run.
    if (result.output != expected) {
        WriteBytes(actualPath.string(), result.output);
        ADD_FAILURE() << name << ": output differs from " << expectedPath.filename() << "; "
                      << FirstDifference(expected, result.output) << "\nactual output written to "
                      << actualPath;
    } else {
        std::error_code ec;
        fs::remove(actualPath, ec);
    }

    const layout_testing::FormatResult again = FormatText(expected, settings);
    EXPECT_EQ(again.code, AbortCode::No) << name << " (expected text): " << again.message;
    EXPECT_EQ(again.output, expected) << name << ": the expected text is not stable; "
                                      << FirstDifference(expected, again.output);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names. "if-else" becomes "if_else", so two cases must
                             // not differ only in such characters.
                             std::string n = info.param;
                             std::replace_if(
                                 n.begin(), n.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                                 '_');
                             return n;
                         });

// An empty list would give the suite above no tests and so no failures; this test makes that
// visible.
TEST(GoldenCases, TheCaseDirectoryHoldsCases) {
    EXPECT_FALSE(CaseNames().empty()) << CasesDirectory();
}

}  // namespace
}  // namespace pellux
