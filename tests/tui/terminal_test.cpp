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

// Keys whose sequences the terminal database did not know (TERM naming another terminal, as
// inside tmux with TERM=xterm) still arrive as keys; an unknown sequence is no key at all.
TEST(TerminalTest, ControlSequencesOfCommonTerminalsAreKeys) {
    struct Case {
        char introducer;
        const char* parameters;
        char final;
        KeyCode key;
    };
    const Case cases[] = {
        {'[', "1", '~', kbHome},      {'[', "4", '~', kbEnd},      {'[', "", 'H', kbHome},
        {'O', "", 'F', kbEnd},        {'[', "3", '~', kbDel},      {'[', "3;5", '~', kbCtrlDel},
        {'[', "2;2", '~', kbShiftIns}, {'[', "5", '~', kbPgUp},    {'[', "6;5", '~', kbCtrlPgDn},
        {'[', "1;5", 'C', kbCtrlRight}, {'[', "1;5", 'H', kbCtrlHome}, {'O', "", 'A', kbUp},
        {'O', "", 'P', kbF1},         {'[', "15", '~', kbF5},      {'[', "24", '~', kbF12},
        {'[', "", 'Z', kbShiftTab},   {'[', "99", '~', kbNoKey},   {'[', "?1049", 'h', kbNoKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyOfControlSequence(c.introducer, c.parameters, c.final), c.key)
            << c.introducer << c.parameters << c.final;
}

}  // namespace
}  // namespace pellux
