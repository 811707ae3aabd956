/*
 * Drives the text UI: the program object is the root group of the view tree, and through its
 * TViewHost side it also supplies that tree with the screen buffer and events. Run enters the
 * group's modal loop, which asks GetEvent for an event and hands it to HandleEvent until a command
 * ends it. GetEvent frees deferred views, then takes a queued event or repaints and asks the
 * backend, so painting happens just before waiting for input. Build must run before windows or
 * dialogs are used, since it creates the desktop they go into.
 */
#include "tui/program.h"

#include <chrono>

namespace pellux {

namespace {

// The application palette: the attributes every other palette maps to in the end.
constexpr std::uint8_t kAppPalette[] = {
    0x71,                                            // 1 desktop
    0x70, 0x78, 0x74, 0x20, 0x28, 0x24,              // 2-7 menus and status line
    0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x1F,  // 8-15 blue window
    0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x3F,  // 16-23 cyan window
    0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x7F,  // 24-31 gray window
    0x70,                                            // 32 static text
    0x70, 0x7F, 0x7E,                                // 33-35 label
    0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,              // 36-41 button
    0x30, 0x3F, 0x3E,                                // 42-44 cluster
    0x1F, 0x2F, 0x1A,                                // 45-47 input line
    0x20, 0x72,                                      // 48-49 history
    0x31, 0x31,                                      // 50-51 history scroll bar
    0x30, 0x2F, 0x3E, 0x31,                          // 52-55 list viewer
    0x30,                                            // 56 info pane
    0x38,                                            // 57 disabled cluster
    0x00,                                            // 58 reserved
};

constexpr long kDoubleClickMs = 400;

// Monotonic time, so a change of the system clock cannot upset the double-click interval.
long NowMs() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

TProgram::TProgram(Backend& backend)
    : TGroup({{0, 0}, backend.size()}), backend_(backend), buffer_(backend.size().x, backend.size().y) {
    // Views find their host by climbing to the root, so this one pointer serves the whole tree;
    // without it Exposed() is false and WriteBuf draws nothing.
    host = this;
    state = sfVisible | sfSelected | sfFocused | sfModal | sfExposed | sfActive;
    options = 0;
}

TProgram::~TProgram() {
    CollectGarbage();
    // The subviews go first, while this object is still whole.
    DeleteSubviews();
    CollectGarbage();
}

// The virtual Init* calls reach a derived class's overrides once its constructor body is running,
// but not from the TProgram constructor. Insertion order is stacking order, back to front. On a
// 25-line screen the default status line takes row 24, the menu bar row 0 and the desktop rows 1
// to 23.
void TProgram::Build() {
    TRect r = GetExtent();
    statusLine = InitStatusLine(r);
    if (statusLine != nullptr) Insert(statusLine);
    menuBar = InitMenuBar(r);
    if (menuBar != nullptr) Insert(menuBar);
    deskTop = InitDeskTop(r);
    if (deskTop != nullptr) Insert(deskTop);
}

TStatusLine* TProgram::InitStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, {{"~Alt-X~ Exit", kbAltX, cmQuit}});
}

TMenuBar* TProgram::InitMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return new TMenuBar(r, {});
}

TDeskTop* TProgram::InitDeskTop(TRect r) {
    r.a.y += 1;
    r.b.y -= 1;
    return new TDeskTop(r);
}

std::string_view TProgram::GetPalette() const { return PaletteOf(kAppPalette); }

void TProgram::Run() { Execute(); }

void TProgram::Idle() {}

// Subviews get the command first and can consume it. A remaining cmQuit sets endState, and Execute
// still asks Valid(cmQuit), so a view can refuse and keep the loop going.
void TProgram::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    if (event.what == evCommand && event.message.command == cmQuit) {
        EndModal(cmQuit);
        ClearEvent(event);
    }
}

// Takes the view over on failure: after a null return the caller's pointer is dangling.
TView* TProgram::ValidView(TView* p) {
    if (p == nullptr) return nullptr;
    if (!p->Valid(cmValid)) {
        delete p;
        return nullptr;
    }
    return p;
}

TWindow* TProgram::InsertWindow(TWindow* window) {
    if (ValidView(window) == nullptr) return nullptr;
    deskTop->Insert(window);
    return window;
}

void TProgram::SetScreenMode(bool dense) {
    if (!backend_.setDenseMode(dense)) return;
    dense_ = dense;
    ScreenResized();
}

void TProgram::ScreenResized() {
    TPoint s = backend_.size();
    if (s.x == buffer_.width() && s.y == buffer_.height()) return;
    buffer_.resize(s.x, s.y);
    ChangeBounds({{0, 0}, s});
}

void TProgram::CollectGarbage() {
    std::vector<TView*> dead;
    // Swapping first keeps the loop valid when a destructor defers another view: that one lands in
    // the emptied graveyard_ and waits for the next call.
    dead.swap(graveyard_);
    for (TView* p : dead) delete p;
}

bool TProgram::CursorShown(TPoint& where) const {
    const TView* v = this;
    while (const auto* g = dynamic_cast<const TGroup*>(v)) {
        if (g->current == nullptr) break;
        v = g->current;
    }
    if (v == this || !v->GetState(sfCursorVis) || !v->GetState(sfFocused)) return false;
    if (!v->GetExtent().contains(v->cursor)) return false;
    where = v->MakeGlobal(v->cursor);
    // Hidden when any view above it, at any level, covers the cell.
    for (const TView* c = v; c->owner != nullptr; c = c->owner) {
        const TGroup* g = c->owner;
        TPoint local = g->MakeLocal(where);
        if (!g->GetExtent().contains(local)) return false;
        const auto& subs = g->Subviews();
        bool above = false;
        for (const TView* s : subs) {
            if (s == c) {
                above = true;
                continue;
            }
            // Views later in the list are drawn over c, so just those can cover the cursor.
            if (above && s->GetState(sfVisible) && s->GetBounds().contains(local)) return false;
        }
    }
    return where.x >= 0 && where.y >= 0 && where.x < buffer_.width() && where.y < buffer_.height();
}

void TProgram::Repaint() {
    TPoint s = backend_.size();
    if (s.x != buffer_.width() || s.y != buffer_.height()) ScreenResized();
    TGroup::Draw();
    TPoint where;
    bool shown = CursorShown(where);
    backend_.flush(buffer_, where, shown);
}

void TProgram::GetEvent(TEvent& event) {
    CollectGarbage();
    if (!pending_.empty()) {
        event = pending_.front();
        pending_.pop_front();
    } else {
        Repaint();
        event = TEvent{};
        if (backend_.getEvent(event, 100)) {
            if (event.what == evNothing) {
                ScreenResized();
            } else if (event.what == evMouseDown) {
                long now = NowMs();
                // With presses on one cell at 1000, 1300 and 1500 ms, none flagged by the backend,
                // the second becomes a double click and resets lastDownMs_ to -1, so the third
                // counts as single and starts a new pair.
                if (!event.mouse.doubleClick && lastDownMs_ >= 0 && lastDown_.mouse.where == event.mouse.where &&
                    now - lastDownMs_ <= kDoubleClickMs)
                    event.mouse.doubleClick = true;
                lastDownMs_ = event.mouse.doubleClick ? -1 : now;
                lastDown_ = event;
            }
        } else {
            event.what = evNothing;
        }
    }
    // Modal loops also read their events here, so the status line sees its keys even while a
    // dialog runs.
    if (statusLine != nullptr && statusLine->GetState(sfVisible)) {
        if (event.what == evKeyDown) {
            statusLine->TranslateKey(event);
        } else if (event.what == evMouseDown && statusLine->MouseInView(event.mouse.where)) {
            statusLine->HandleEvent(event);
        }
    }
    if (event.what == evNothing) Idle();
}

// Tiling and cascading run after the base class, so a subview that clears the command overrides
// them.
void TApplication::HandleEvent(TEvent& event) {
    TProgram::HandleEvent(event);
    if (event.what != evCommand) return;
    if (event.message.command == cmTile) {
        Tile();
        ClearEvent(event);
    } else if (event.message.command == cmCascade) {
        Cascade();
        ClearEvent(event);
    }
}

void TApplication::Tile() {
    if (deskTop != nullptr) deskTop->Tile(deskTop->GetExtent());
}

void TApplication::Cascade() {
    if (deskTop != nullptr) deskTop->Cascade(deskTop->GetExtent());
}

}  // namespace pellux
