// Texts the parser cannot lay out stop the run with an abort code and a message; every loop ends
// at the end of the text.
#include <gtest/gtest.h>

#include <string>

#include "engine/same_tokens.h"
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
        {"inline statement without (", "program P;\nbegin\n  inline;\nend.\n",
         AbortCode::UnexpectedToken, ";"},
        {"exclude start before an inline clause's (",
         "program P;\nbegin\n  inline {+e} ($90)\nend.\n", AbortCode::UnexpectedToken,
         ".BComment."},
        {"exclude start after an inline directive",
         "program P;\nprocedure Q; inline {+e}\n($FA);\n", AbortCode::UnexpectedToken,
         ".BComment."},
        {"two carets in a pointer type", "program P;\ntype T = ^^Integer;\nbegin end.\n",
         AbortCode::UnexpectedToken, "^ -- a name expected"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = FormatText(c.input, Defaults());
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_EQ(r.message, c.message);
    }
}

// The text ends inside every construct. Where the rule's loop ends at the end of the text
// (Skip To stops there and Pass writes nothing), the run goes on as the rule does: cleanly, to
// the end-of-text report of an expression, or to the next check the rule makes. A loop without
// such a test ends with "End of file in" and the construct.
TEST(ParserErrors, TheTextEndsHere) {
    const ErrorCase cases[] = {
        // the loop ends at the end of the text
        {"type declaration (FPC)", "type\nTCallback = function: Longint; cdecl;\n",
         AbortCode::No, ""},
        {"type name", "program P;\ntype\n  T\n",
         AbortCode::No, ""},
        {"array type", "type\nA = array [1..2]\n",
         AbortCode::No, ""},
        {"exports section", "library L;\nexports\nA\n",
         AbortCode::No, ""},
        {"variable type", "program P;\nvar a: Integer\n",
         AbortCode::No, ""},
        {"string type", "program P;\ntype S = string[\n",
         AbortCode::No, ""},
        {"set type", "program P;\ntype S = set of\n",
         AbortCode::No, ""},
        {"implementation part", "unit U;\ninterface\nimplementation\n",
         AbortCode::No, ""},
        {"typed constant", "program P;\nconst C: Integer\n",
         AbortCode::EOFError, "Error in expression"},
        {"then branch", "program P;\nbegin\n  if a then\n",
         AbortCode::EOFError, "Error in expression"},
        {"block after a statement", "program p;\nbegin x := 1;\n",
         AbortCode::No, ""},
        {"block right after begin", "program p;\nbegin\n",
         AbortCode::EOFError, "Error in expression"},
        {"const name", "program P;\nconst C\n",
         AbortCode::EOFError, "Error in expression"},
        {"if condition", "program P;\nbegin\n  if a\n",
         AbortCode::EOFError, "Error in expression"},
        {"case label", "program P;\nbegin\n  case x of 1\n",
         AbortCode::EOFError, "Error in expression"},
        {"for heading", "program P;\nbegin\n  for i := 1 to 2\n",
         AbortCode::EOFError, "Error in expression"},
        {"while condition", "program P;\nbegin\n  while a\n",
         AbortCode::EOFError, "Error in expression"},
        {"with records", "program P;\nbegin\n  with a, b\n",
         AbortCode::EOFError, "Error in expression"},
        {"open expression", "program P;\nbegin\n  x := (a + b;\n",
         AbortCode::EOFError, "Error in expression"},
        {"open structured constant", "program P;\nconst C: T = (1, 2\n",
         AbortCode::EOFError, "Error in expression"},
        {"structured constant after a field", "program P;\nconst C: R = (a: 1;\n",
         AbortCode::EOFError, "Error in expression"},
        // a check of the rule meets the end of the text
        {"label section", "program P;\nlabel 9\n",
         AbortCode::UnexpectedToken, ".EndFile."},
        {"variable name", "program P;\nvar a\n",
         AbortCode::UnexpectedToken, ".EndFile."},
        {"object parent", "program P;\ntype T = object(A.B.\n",
         AbortCode::UnexpectedToken, ".EndFile."},
        // the loop has no end-of-text test
        {"case statement", "program P;\nbegin\n  case x of\n",
         AbortCode::EOFError, "End of file in case statement"},
        {"case else part", "program P;\nbegin\n  case x of 1: a; else b;\n",
         AbortCode::EOFError, "End of file in case statement"},
        {"repeat statement", "program P;\nbegin\n  repeat x := 1;\n",
         AbortCode::EOFError, "End of file in repeat statement"},
        {"asm block", "program P;\nbegin\n  asm mov ax, 1\n",
         AbortCode::EOFError, "End of file in asm block"},
        {"inline clause", "program P;\nbegin\n  inline($90/\n",
         AbortCode::EOFError, "End of file in inline clause"},
        {"uses clause", "program P;\nuses A, B\n",
         AbortCode::EOFError, "End of file in uses clause"},
        {"subprogram heading", "program P;\nprocedure Q\n",
         AbortCode::EOFError, "End of file in subprogram heading"},
        {"parameter list", "program P;\nprocedure Q(a: Integer;\n",
         AbortCode::EOFError, "End of file in parameter list"},
        {"subprogram body", "program P;\nprocedure Q;\nvar a: Integer;\n",
         AbortCode::EOFError, "End of file in subprogram body"},
        {"enumeration", "program P;\ntype T = (a, b\n",
         AbortCode::EOFError, "End of file in enumeration"},
        {"procedural type", "program P;\ntype T = procedure(a: Integer\n",
         AbortCode::EOFError, "End of file in procedural type"},
        {"record", "program P;\ntype T = record a: Integer;\n",
         AbortCode::EOFError, "End of file in record"},
        {"variant part", "program P;\ntype T = record case k: Integer of\n",
         AbortCode::EOFError, "End of file in variant part"},
        {"variant fields", "program P;\ntype T = record case k: Integer of 0: (a: Integer;\n",
         AbortCode::EOFError, "End of file in variant field list"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = FormatText(c.input, Defaults());
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_EQ(r.message, c.message);
        if (c.code != AbortCode::No) continue;
        const TokenComparison same = CompareTokenSequences(SplitTextLines(c.input),
                                                           SplitTextLines(r.output), Defaults());
        EXPECT_TRUE(same.same) << same.detail;
    }
}

TEST(ParserErrors, HundredNestedBlocksAreAccepted) {
    const auto r = FormatText(NestedBlocks(100), Defaults());
    EXPECT_EQ(r.code, AbortCode::No) << r.message;
}

// Scan runs (the symbol index's) see the same ends of the text: a with statement's records are
// passed unchecked there and may run to the end; a string literal left open ends at its line.
TEST(ParserErrors, ScanRunsAtTheEndOfTheText) {
    const ErrorCase cases[] = {
        {"with records", "program P;\nbegin\n  with a, b\n", AbortCode::EOFError,
         "End of file in with statement"},
        {"block right after begin", "program p;\nbegin\n", AbortCode::EOFError,
         "Error in expression"},
        {"block after a statement", "program p;\nbegin x := 1;\n", AbortCode::No, ""},
        {"open string literal", "program P;\nbegin\n  x := 'open\n  + 'more';\nend.\n",
         AbortCode::No, ""},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = layout_testing::ScanText(c.input, Defaults());
        EXPECT_EQ(r.code, c.code) << r.message;
        EXPECT_EQ(r.message, c.message);
    }
}

}  // namespace
}  // namespace pellux
