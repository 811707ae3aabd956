// A trailing comment that wrapping puts on a line of its own is laid out as a comment alone on
// its line is, so the text formats to itself. Every layout here is one that formatting again
// keeps.
#include <gtest/gtest.h>

#include "layout/layout_harness.h"

namespace pellux {
namespace {

using layout_testing::Defaults;
using layout_testing::Lines;

constexpr std::string_view kBreak =
    "(*----------------------------------------------------------------------------*)";

// A statement three loops deep, where the blank lines before each loop stand.
std::string ThreeLoopsDeep(std::string_view statement) {
    return "program P;\nbegin\n  while a do\n    while b do\n      while c do\n" +
           std::string(statement) + "\nend.\n";
}
std::string ThreeLoopsDeepOutput(std::initializer_list<std::string_view> lines) {
    std::string text = Lines({"program P;", kBreak, "begin", "  ", "  while a do", "    ",
                              "    while b do", "      ", "      while c do"});
    for (std::string_view line : lines) text += std::string(line) + "\n";
    return text + "end.\n";
}

// Outputs that used to change when formatted again, one row per way they did.
TEST(CommentWrap, FormattedAgainTheOutputStays) {
    struct Case {
        const char* what;
        void (*change)(Settings&);
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        // the later lines of a multi-line comment are not moved by the margin again
        {"left margin and a multi-line comment", [](Settings& s) { s.leftMargin = 2; },
         "program P;\nbegin\n  { first line\n    second line }\n  x := 1;\nend.\n",
         Lines({"  program P;",
                "  (*--------------------------------------------------------------------------*)",
                "  begin", "  { first line", "    second line }", "    x := 1;", "  end."})},
        // the kept blank line after a wrapped statement is the blank line after the wrap
        {"kept blank line after a wrap",
         [](Settings& s) {
             s.keepBlankLines = true;
             s.blankLineAfterWrap = true;
             s.rightMargin = 40;
         },
         "program P;\nbegin\n  Total := FirstValue + SecondValue + ThirdValue;\n\n  x := 1;\nend.\n",
         Lines({"program P;", "(*------------------------------------*)", "begin",
                "  Total := FirstValue + SecondValue +", "  ThirdValue;", " ", "  x := 1;",
                "end."})},
        // a trailing comment that does not fit takes a line of its own; the statement is
        // wrapped (here: not) as without it
        {"trailing comment at a deep level", [](Settings&) {},
         ThreeLoopsDeep("        repeat\n          Poll(Port)\n        until Ready(Port) or "
                        "(Count > Limit); { wait until the device answers or we give up }"),
         ThreeLoopsDeepOutput({"        ", "        repeat", "          Poll(Port)",
                               "        until Ready(Port) or (Count > Limit);",
                               "        { wait until the device answers or we give up }",
                               "        "})},
        // a line cut right before or after a comment ends there, as it will when read again
        {"cut before a comment glued to (", [](Settings&) {},
         ThreeLoopsDeep("        Value := FirstTerm + SecondTerm + XXXXXXXXXXXXXXXXXXXX + "
                        "{FLOAT_MULT_TYPE}(QuantVal[i] * ScaleFactor[Row]);"),
         ThreeLoopsDeepOutput({"        Value := FirstTerm + SecondTerm + XXXXXXXXXXXXXXXXXXXX +",
                               "        {FLOAT_MULT_TYPE}(QuantVal[i] * ScaleFactor[Row]);",
                               "      "})},
        {"cut after a comment", [](Settings&) {},
         ThreeLoopsDeep("        Value := FirstTerm + SecondTerm + XXXXXXXXXXXXXXXXXX + "
                        "{FLOAT_MULT_TYPE}(QuantVal[i] * ScaleFactor[Row]);"),
         ThreeLoopsDeepOutput(
             {"        Value := FirstTerm + SecondTerm + XXXXXXXXXXXXXXXXXX + {FLOAT_MULT_TYPE}",
              "        (QuantVal[i] * ScaleFactor[Row]);", "      "})},
        // the line holding only the blank put after a directive that ended its line is not
        // written again after the kept blank line it reads back as
        {"else after a directive comment",
         [](Settings& s) {
             s.keepBlankLines = true;
             s.elseNewlineBefore = false;
         },
         "program P;\nbegin\n  case 1 of\n    1: begin x := 1; end; {$endif}\n  else y := 2;\n"
         "  end;\nend.\n",
         Lines({"program P;", kBreak, "begin", "  case 1 of", "    1:", "      begin",
                "        x := 1;", "end; {$endif}", "      ", "    else", "      y := 2;", "  end;",
                "end."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s = Defaults();
        c.change(s);
        VERIFY_FORMAT(c.expected, c.input, s);
    }
}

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
