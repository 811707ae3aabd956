// A trailing comment that wrapping puts on a line of its own is laid out as a comment alone on
// its line is, so the text formats to itself.
#include <gtest/gtest.h>

#include "layout/layout_harness.h"

namespace pellux {
namespace {

using layout_testing::Defaults;

TEST(CommentWrap, TrailingCommentPushedOffTheLineStandsAtTheStatementsLevel) {
    const std::string input =
        "program P;\nbegin\n  writeln('Created matrix with ', Rows, ' rows and ', Cols, "
        "' columns.'); { debug }\nend.\n";
    const std::string expected =
        "program P;\n"
        "(*----------------------------------------------------------------------------*)\n"
        "begin\n"
        "  writeln('Created matrix with ', Rows, ' rows and ', Cols, ' columns.');\n"
        "  { debug }\n"
        "end.\n";
    VERIFY_FORMAT(expected, input, Defaults());
}

TEST(CommentWrap, ACommentPushedOffANarrowLineKeepsTheStatementsLevel) {
    Settings s = Defaults();
    s.rightMargin = 40;
    const std::string input = "program P;\nbegin\n  x := 1; { a comment of thirty-one chars }\nend.\n";
    const std::string expected =
        "program P;\n"
        "(*------------------------------------*)\n"
        "begin\n"
        "  x := 1;\n"
        "  { a comment of thirty-one chars }\n"
        "end.\n";
    VERIFY_FORMAT(expected, input, s);
}

}  // namespace
}  // namespace pellux
