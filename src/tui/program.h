// The program object: root of the view tree, owner of the screen buffer and the event queue,
// with the desktop, the menu bar and the status line; and the application built on it.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tui/backend.h"
#include "tui/dialogs.h"
#include "tui/menus.h"
#include "tui/windows.h"

namespace pellux {

class TProgram : public TGroup, public TViewHost {
public:
    explicit TProgram(Backend& backend);
    ~TProgram() override;

    // Builds the status line, the menu bar and the desktop through the Init* functions; the
    // derived class calls it from its constructor.
    void Build();
    virtual TStatusLine* InitStatusLine(TRect r);
    virtual TMenuBar* InitMenuBar(TRect r);
    virtual TDeskTop* InitDeskTop(TRect r);

    // Runs the event loop until cmQuit is accepted.
    void Run();
    virtual void Idle();
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;

    // A view that fails Valid(cmValid) is deleted and null comes back.
    TView* ValidView(TView* p);
    // Validates a window and inserts it into the desktop; null when it was discarded.
    TWindow* InsertWindow(TWindow* window);
    // Validates a dialog, runs it modally on the desktop and deletes it; cmCancel when it was
    // discarded. Before deleting, inspect runs (when given) to read the dialog's data.
    template <class Inspect>
    Command ExecuteDialog(TDialog* dialog, Inspect&& inspect) {
        if (ValidView(dialog) == nullptr) return cmCancel;
        Command result = deskTop->ExecView(dialog);
        inspect(*dialog, result);
        delete dialog;
        return result;
    }
    Command ExecuteDialog(TDialog* dialog) {
        return ExecuteDialog(dialog, [](TDialog&, Command) {});
    }

    // Screen mode: the dense mode has 43/50 lines where the display can switch.
    void SetScreenMode(bool dense);
    bool DenseMode() const { return dense_; }
    void ScreenResized();

    // Paints every view into the buffer and gives it to the backend.
    void Repaint();

    // TViewHost.
    TScreenBuffer& Buffer() override { return buffer_; }
    void GetEvent(TEvent& event) override;
    void PutEvent(const TEvent& event) override { pending_.push_back(event); }
    bool InputExhausted() const override { return pending_.empty() && backend_.exhausted(); }
    void DeferDelete(TView* view) override { graveyard_.push_back(view); }
    std::vector<std::string>& History(int id) override { return history_[id]; }

    Backend& backend() { return backend_; }

    TDeskTop* deskTop = nullptr;
    TMenuBar* menuBar = nullptr;
    TStatusLine* statusLine = nullptr;

private:
    void CollectGarbage();
    bool CursorShown(TPoint& where) const;

    Backend& backend_;
    TScreenBuffer buffer_;
    std::deque<TEvent> pending_;
    std::vector<TView*> graveyard_;
    std::map<int, std::vector<std::string>> history_;
    bool dense_ = false;
    TEvent lastDown_;
    long lastDownMs_ = -1;  // when the last single click came; -1 after a double click
};

class TApplication : public TProgram {
public:
    using TProgram::TProgram;
    void HandleEvent(TEvent& event) override;
    void Tile();
    void Cascade();
};

}  // namespace pellux
