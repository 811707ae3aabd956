// Runs a headless application's scripted events: every event the backend holds or the program
// posted is handled, then the screen is painted.
#pragma once

#include "tui/program.h"

namespace pellux::test_events {

inline void HandleAllEvents(TProgram& app) {
    while (!app.InputExhausted()) {
        TEvent e;
        app.GetEvent(e);
        app.HandleEvent(e);
    }
    app.Repaint();
}

}  // namespace pellux::test_events
