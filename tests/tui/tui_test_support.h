// A headless application on the in-memory backend, for the framework's tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tui/program.h"

namespace pellux {

// Records every command that reaches the application's own handling.
class TestApp : public TApplication {
public:
    explicit TestApp(Backend& backend) : TApplication(backend) { Build(); }
    TStatusLine* InitStatusLine(TRect r) override {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, {{"~Alt-X~ Exit", kbAltX, cmQuit}, {"~F10~ Menu", kbF10, cmMenu}});
    }
    void HandleEvent(TEvent& event) override {
        if (event.what == evCommand && event.message.command >= 1000) {
            commands.push_back(event.message.command);
            ClearEvent(event);
            return;
        }
        TApplication::HandleEvent(event);
    }
    std::vector<Command> commands;
};

// Runs a dialog on the application's desktop against the events already scripted, then hands
// it to `check` before deleting it.
template <class Check>
Command RunDialog(TestApp& app, TDialog* dialog, Check&& check) {
    Command result = app.deskTop->ExecView(dialog);
    check(*dialog);
    delete dialog;
    return result;
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace pellux
