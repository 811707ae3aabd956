// What the terminal backend takes from the environment.
#include <gtest/gtest.h>

#include "tui/backend.h"

namespace pellux {
namespace {

TEST(TerminalTest, EscapeDelayComesFromEscdelay) {
    struct Case {
        const char* value;
        int ms;
    };
    const Case cases[] = {{nullptr, 25}, {"", 25}, {"200", 200}, {"0", 0},
                          {"10000", 10000}, {"10001", 25}, {"-5", 25}, {"fast", 25}, {"100ms", 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
        EXPECT_EQ(EscapeDelayMs(c.value), c.ms);
    }
}

}  // namespace
}  // namespace pellux
