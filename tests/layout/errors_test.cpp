// Texts the parser cannot lay out stop the run with an abort code and a message; every loop ends
// at the end of the text.
#include <gtest/gtest.h>

#include <string>

#include "layout/layout_harness.h"

namespace pellux {
namespace {

using layout_testing::Defaults;
using layout_testing::FormatText;

// n blocks, one inside the other; the innermost holds a statement, so it opens a level too.
std::string NestedBlocks(int n) {
    std::string text = "program P;\n";
    for (int i = 0; i < n; ++i) text += "begin\n";
    text += "x := 1;\n";
    for (int i = 0; i < n; ++i) text += i + 1 < n ? "end;\n" : "end.\n";
    return text;
}

struct ErrorCase {
    const char* what;
    std::string input;
    AbortCode code;
    std::string message;
};

TEST(ParserErrors, AbortCodesAndMessages) {
    const ErrorCase cases[] = {
        {"101 nested blocks", NestedBlocks(101), AbortCode::NestError, "Stack overflow"},
        {"end at depth 0", "program P;\nend;\n", AbortCode::NestError, "unexpected end"},
        {"open expression", "program P;\nbegin\n  x := (a + b;\n", AbortCode::EOFError,
         "Error in expression"},
        {"statement word in declarations", "program P;\nvar x: Integer;\nif x then y;\n",
         AbortCode::UnexpectedToken, "if -- In declare"},
        {"declaration word in a block", "program P;\nbegin\n  type T = Integer;\nend.\n",
         AbortCode::UnexpectedToken, "type -- Not in declare"},
        {"no progress", "program P;\nbegin\n  else\nend.\n", AbortCode::ParseFailure,
         "Successive calls did not advance parser"},
        {"missing comma in a variable list", "program P;\nvar a b: Integer;\nbegin end.\n",
         AbortCode::UnexpectedToken, ".Identifier."},
        {"symbol as a name", "program P;\nvar a, ;: Integer;\nbegin end.\n",
         AbortCode::UnexpectedToken, ";"},
        {"asm without end", "program P;\nbegin\n  asm mov ax, 1\n", AbortCode::EOFError,
         "End of file in asm block"},
        {"inline without )", "program P;\nbegin\n  inline($90/\n", AbortCode::EOFError,
         "End of file in inline clause"},
        {"inline statement without (", "program P;\nbegin\n  inline{c}($90)\nend.\n",
         AbortCode::UnexpectedToken, "inline -- ( expected"},
        {"two carets in a pointer type", "program P;\ntype T = ^^Integer;\nbegin end.\n",
         AbortCode::UnexpectedToken, "^ -- a name expected"},
        {"uses without ;", "program P;\nuses A, B\n", AbortCode::EOFError,
         "End of file in uses clause"},
        {"open parameter list", "program P;\nprocedure Q(a: Integer;\n", AbortCode::EOFError,
         "End of file in parameter list"},
        {"heading at the end", "program P;\nprocedure Q\n", AbortCode::EOFError,
         "End of file in subprogram heading"},
        {"open enumeration", "program P;\ntype T = (a, b\n", AbortCode::EOFError,
         "End of file in enumeration"},
        {"open procedural type", "program P;\ntype T = procedure(a: Integer\n",
         AbortCode::EOFError, "End of file in procedural type"},
        {"open variant fields", "program P;\ntype T = record case k: Integer of 0: (a: Integer;\n",
         AbortCode::EOFError, "End of file in variant field list"},
        {"open record", "program P;\ntype T = record a: Integer;\n", AbortCode::EOFError,
         "End of file in record"},
        {"open structured constant", "program P;\nconst C: T = (1, 2\n", AbortCode::EOFError,
         "Error in expression"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = FormatText(c.input, Defaults());
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(ParserErrors, HundredNestedBlocksAreAccepted) {
    const auto r = FormatText(NestedBlocks(100), Defaults());
    EXPECT_EQ(r.code, AbortCode::No) << r.message;
}

// Scan runs pass a with statement's records unchecked; the text may end inside them.
TEST(ParserErrors, ScanModeWithStatementEndsAtTheEndOfTheText) {
    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    RealFileSystem files;
    std::string dir = ::testing::TempDir() + "pellux_scan_XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    layout_testing::WriteBytes(dir + "/Pellux.INI", SerializeSettings(Defaults()));
    layout_testing::WriteBytes(dir + "/S.PAS", "program P;\nbegin\n  with a, b\n");
    SettingsStore store(dir + "/Pellux.INI", files, messages);
    AbortChannel abort(messages);
    TokenNameTable names;
    SourceDocument document(messages);
    ASSERT_EQ(document.LoadDocument(files, dir + "/S.PAS"), 0);
    Engine engine(EngineServices{store, abort, names, files});
    engine.StartRun(document, "who_cares", RunMode::Scan);
    ASSERT_FALSE(abort.aborted()) << abort.message();
    engine.RunAll();
    engine.FinishRun();
    EXPECT_EQ(abort.code(), AbortCode::EOFError);
    EXPECT_EQ(abort.message(), "End of file in with statement");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace pellux
