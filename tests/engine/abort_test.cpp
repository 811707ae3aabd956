// The abort channel: report lines exactly as built, where they go, and which codes stay silent.
#include "report/abort.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"
#include "engine_test_support.h"

namespace pellux {
namespace {

using engine_testing::CollectingLog;
using engine_testing::RecordingBoxes;

// Raises abort codes through SetAbort and CheckIO and compares the report text, where it goes, and
// the code and message kept. The fixture ties the channel to a collecting log and presets file
// name and line, so a test needs just the call that raises the code. Reports reach the log while
// Messages is non-interactive; one test switches to recorded boxes, another replaces the preset
// line by a callback.
struct AbortFixture : ::testing::Test {
    AbortFixture() {
        messages.setInteractive(false);
        abort.setLog(&log);
        abort.setReportFileName("X.PAS");
        abort.setReportLine(11);
    }
    std::ostringstream console;
    Messages messages{console};
    AbortChannel abort{messages};
    CollectingLog log;
};

TEST_F(AbortFixture, BatchReportGoesToTheLog) {
    abort.SetAbort(AbortCode::UnknownToken, "before character position 7");
    const std::vector<std::string> expected = {
        "X.PAS:Abort at line 12. Unknown_Token -- before character position 7"};
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(abort.code(), AbortCode::UnknownToken);
    EXPECT_EQ(abort.message(), "before character position 7");
    EXPECT_EQ(console.str(), "");
}

TEST_F(AbortFixture, ConditionalCompilationNoteFollowsTheError) {
    abort.setConditionalCompilationSeen(true);
    abort.SetAbort(AbortCode::NestError, "unexpected end");
    const std::vector<std::string> expected = {
        "X.PAS:Abort at line 12. Nest_Error -- unexpected end",
        "X.PAS uses conditional compilation, which is not supported. See help for details."};
    EXPECT_EQ(log.lines, expected);
}

TEST_F(AbortFixture, SilentCodesAndResetReportNothing) {
    abort.setConditionalCompilationSeen(true);
    // These codes are stored like the others but yield neither a report line nor the conditional
    // compilation note, although its flag is set.
    for (AbortCode code : {AbortCode::No, AbortCode::SearchDone, AbortCode::Silent}) {
        abort.SetAbort(code, "revert dictionary");
        EXPECT_EQ(abort.code(), code);
    }
    EXPECT_TRUE(log.lines.empty());
    // The loop ended on Silent, so there is a code to clear here: setting No is the reset.
    abort.SetAbort(AbortCode::No, "Startup");
    EXPECT_FALSE(abort.aborted());
}

TEST_F(AbortFixture, EveryCodeHasItsName) {
    const std::vector<std::pair<AbortCode, std::string>> names = {
        {AbortCode::FileErr, "File_Err"},   {AbortCode::NestError, "Nest_Error"},
        {AbortCode::EOFError, "EOFError"},  {AbortCode::UnexpectedToken, "Unexpected_Token"},
        {AbortCode::UnknownToken, "Unknown_Token"}, {AbortCode::Memory, "Memory"},
        {AbortCode::ParseFailure, "Parse failure"}};
    for (const auto& [code, name] : names) {
        log.lines.clear();
        // No reset between the codes: a new code replaces the one still set and is reported again.
        abort.SetAbort(code, "m");
        ASSERT_EQ(log.lines.size(), 1u) << name;
        EXPECT_EQ(log.lines[0], "X.PAS:Abort at line 12. " + name + " -- m");
    }
}

TEST_F(AbortFixture, CheckIO) {
    // An I/O result of 0 is success: CheckIO returns false and leaves the code alone. A nonzero
    // result becomes FileErr, with the number in the message.
    EXPECT_FALSE(abort.CheckIO("Writeln", 0));
    EXPECT_FALSE(abort.aborted());
    EXPECT_TRUE(abort.CheckIO("Writeln", 28));
    EXPECT_EQ(abort.code(), AbortCode::FileErr);
    EXPECT_EQ(abort.message(), "Writeln -- IOResult = 28");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "X.PAS:Abort at line 12. File_Err -- Writeln -- IOResult = 28");
}

TEST_F(AbortFixture, InteractiveReportIsAnErrorBox) {
    RecordingBoxes boxes;
    messages.setInteractive(true);
    messages.setBoxes(&boxes);
    abort.setConditionalCompilationSeen(true);
    abort.SetAbort(AbortCode::UnexpectedToken, "if -- In declare");
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "X.PAS:Abort at line 12. Unexpected_Token -- if -- In declare");
    EXPECT_EQ(boxes.options[0], mfError | mfOKButton);
    EXPECT_EQ(boxes.options[1], mfInformation | mfOKButton);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AbortFixture, LineSourceGivesTheCurrentLine) {
    int line = 4;
    abort.setLineSource([&line] { return line; });
    line = 9;
    abort.SetAbort(AbortCode::EOFError, "Error in expression");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "X.PAS:Abort at line 10. EOFError -- Error in expression");
}

}  // namespace
}  // namespace pellux
