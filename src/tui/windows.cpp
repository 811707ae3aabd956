/*
 * Draws and operates a text-mode window system: bordered windows with close, zoom, move and resize
 * controls, scroll bars, scrolled contents, a line and column display, and a desktop that arranges
 * windows. Mouse actions on a border become queued commands or direct drags, and the window
 * carries the commands out once its subviews have passed on them. A scroll bar holds the scroll
 * position and broadcasts a change to its owner; a scroller hears that, copies the value into its
 * own offset and asks for a repaint. Handlers signal that an event is used up by clearing it, so
 * later tests on it fail.
 */
#include "tui/windows.h"

#include <algorithm>
#include <cmath>

namespace pellux {

namespace {

// Box-drawing characters of the PC character set.
constexpr char kDouble[] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};
// Both tables hold top left, horizontal, top right, vertical, bottom left and bottom right in that
// order, because the frame picks one table and then indexes it by position.
constexpr char kSingle[] = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};

// Each entry is an index into the owner's palette, counted from 1. An active border asks for 3,
// which gives 2 here, and a blue window's palette turns 2 into 9 for the views further out.
constexpr std::uint8_t kFramePalette[] = {1, 1, 2, 2, 3};
// The three window palettes are consecutive runs of eight, so the views inside a window use the
// same indexes 1 to 8 whichever colour scheme it has.
constexpr std::uint8_t kBluePalette[] = {8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::uint8_t kCyanPalette[] = {16, 17, 18, 19, 20, 21, 22, 23};
constexpr std::uint8_t kGrayPalette[] = {24, 25, 26, 27, 28, 29, 30, 31};
constexpr std::uint8_t kScrollBarPalette[] = {4, 5, 5};
constexpr std::uint8_t kScrollerPalette[] = {6, 7};
// Reversed on purpose against the frame: index 1 leads to window entry 2, the active border's
// colour, and index 2 to entry 1, so an indicator lying on a window's border matches it in both
// states.
constexpr std::uint8_t kIndicatorPalette[] = {2, 1};
constexpr std::uint8_t kBackgroundPalette[] = {1};

}  // namespace

// ---- TFrame ----

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    // The right and bottom edges follow the owner's corner while the top left stays put, so the
    // frame keeps covering the window after a resize.
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

std::string_view TFrame::GetPalette() const { return PaletteOf(kFramePalette); }

void TFrame::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // These two flags choose between the double and single border and their colours, so a change
    // in either needs a repaint.
    if ((aState & (sfActive | sfDragging)) != 0) DrawView();
}

// The top row is built in layers in one buffer, border first, then title, then icons, each
// overwriting the cells below it. A window being dragged shows the single border even though it is
// active.
void TFrame::Draw() {
    auto* window = dynamic_cast<TWindow*>(owner);
    bool active = GetState(sfActive) && !GetState(sfDragging);
    const char* set = active ? kDouble : kSingle;
    std::uint8_t frameAttr = static_cast<std::uint8_t>(GetColor(active ? 3 : 1));
    std::uint8_t titleAttr = static_cast<std::uint8_t>(GetColor(active ? 4 : 2));
    std::uint8_t iconAttr = static_cast<std::uint8_t>(GetColor(5));
    int w = size.x;
    TDrawBuffer b;
    b.moveChar(0, set[0], frameAttr, 1);
    b.moveChar(1, set[1], frameAttr, w - 2);
    b.moveChar(w - 1, set[2], frameAttr, 1);
    if (window != nullptr && !window->title.empty()) {
        std::string t = " " + window->title + " ";
        // Keeps five cells free at each end, enough for the icons at cells 2 to 4 and w-5 to w-3.
        // With w = 20 a title of 10 cells occupies cells 5 to 14.
        int room = w - 10;
        if (room > 0) {
            // A long title (a file's full name) keeps its end, where the name is. Widths are
            // screen cells: a UTF-8 name is neither cut early nor placed off centre.
            int cells = TextWidth(t);
            if (cells > room) {
                // Four cells are set aside for the " ..." prefix. With w = 30, room is 20 and keep
                // is 16: characters are dropped from the front until at most 16 cells remain, and
                // the prefix brings the total back to 20. A wide character at the cut can leave it
                // one cell shorter.
                const int keep = std::max(room - 4, 0);
                std::size_t from = 0;
                while (from < t.size()) {
                    const TextChar tc = ReadTextChar(t, from, TextEncoding::Utf8);
                    if (cells <= keep && tc.width != 0) break;  // marks go with their character
                    cells -= tc.width;
                    from += static_cast<std::size_t>(tc.bytes);
                }
                t = " ..." + t.substr(from);
                cells += 4;
            }
            b.moveStr((w - cells) / 2, t, titleAttr);
        }
    }
    if (window != nullptr && active) {
        if ((window->flags & wfClose) != 0) {
            b.moveStr(2, "[ ]", frameAttr);
            b.moveChar(3, '\xFE', iconAttr, 1);
        }
        if ((window->flags & wfZoom) != 0 && w > 8) {
            TPoint min, max;
            window->SizeLimits(min, max);
            b.moveStr(w - 5, "[ ]", frameAttr);
            // The glyph shows what a zoom would do: this is the same size comparison that Zoom
            // uses to choose between restoring and enlarging.
            b.moveChar(w - 4, window->size == max ? '\x12' : '\x18', iconAttr, 1);
        }
    }
    WriteLine(0, 0, w, 1, b);
    TDrawBuffer side;
    side.moveChar(0, set[3], frameAttr, 1);
    side.moveChar(1, ' ', frameAttr, w - 2);
    side.moveChar(w - 1, set[3], frameAttr, 1);
    // The interior is drawn by the window's other views; only the sides belong to the frame,
    // but filling the row first leaves no stale cells where nothing else draws.
    for (int y = 1; y < size.y - 1; ++y) WriteLine(0, y, w, 1, side);
    TDrawBuffer bottom;
    bottom.moveChar(0, set[4], frameAttr, 1);
    bottom.moveChar(1, set[1], frameAttr, w - 2);
    bottom.moveChar(w - 1, set[5], frameAttr, 1);
    WriteLine(0, size.y - 1, w, 1, bottom);
}

// Turns mouse presses on the border into window operations. The tests run in order of priority on
// the top row: close icon, zoom icon or double click, then moving. Presses elsewhere stay
// uncleared, apart from the grow corner.
void TFrame::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    auto* window = dynamic_cast<TWindow*>(owner);
    if (event.what != evMouseDown || window == nullptr) return;
    TPoint p = MakeLocal(event.mouse.where);
    // A window without an owner has no extent to stay within, so a very large rectangle stands in
    // for it.
    TRect limits = window->owner != nullptr ? window->owner->GetExtent() : TRect{0, 0, 32767, 32767};
    TPoint min, max;
    window->SizeLimits(min, max);
    if (p.y == 0) {
        if ((window->flags & wfClose) != 0 && GetState(sfActive) && p.x >= 2 && p.x <= 4) {
            // Swallows movement until the button is released; event then holds the release, whose
            // position decides. Letting go outside the icon cancels the close.
            while (MouseEvent(event, evMouseMove | evMouseAuto)) {
            }
            TPoint up = MakeLocal(event.mouse.where);
            if (up.y == 0 && up.x >= 2 && up.x <= 4) PutEvent(TEvent::CommandEvent(cmClose, window));
            ClearEvent(event);
            return;
        }
        // The icon must be hit on its three cells, but a double click counts anywhere on the top
        // row that the close icon has not already claimed. The window travels as infoPtr so that
        // other windows ignore the command.
        if ((window->flags & wfZoom) != 0 && GetState(sfActive) &&
            ((p.x >= size.x - 5 && p.x <= size.x - 3) || event.mouse.doubleClick)) {
            PutEvent(TEvent::CommandEvent(cmZoom, window));
            ClearEvent(event);
            return;
        }
        if ((window->flags & wfMove) != 0) {
            window->DragView(event, dmDragMove | window->dragMode, limits, min, max);
            ClearEvent(event);
        }
    } else if (p.y == size.y - 1 && p.x >= size.x - 2 && (window->flags & wfGrow) != 0) {
        // The last two cells of the bottom row act as the resize handle; StandardScrollBar ends a
        // horizontal bar just before them.
        window->DragView(event, dmDragGrow | window->dragMode, limits, min, max);
        ClearEvent(event);
    }
}

// ---- TWindow ----

TWindow::TWindow(const TRect& bounds, const std::string& aTitle, int aNumber)
    : TGroup(bounds), number(aNumber), title(aTitle) {
    options |= ofSelectable | ofTopSelect;
    state |= sfShadow;
    growMode = gfGrowAll | gfGrowRel;
    // Gives Zoom a rectangle to return to even if the window starts out at its maximum size.
    zoomRect = GetBounds();
    // Inserted first, so the frame lies behind the views added later. Its Draw blanks the whole
    // interior and would otherwise paint over them.
    frame = new TFrame(GetExtent());
    Insert(frame);
}

std::string_view TWindow::GetPalette() const {
    switch (palette) {
        case TWindowPalette::cyan: return PaletteOf(kCyanPalette);
        case TWindowPalette::gray: return PaletteOf(kGrayPalette);
        case TWindowPalette::blue: break;
    }
    return PaletteOf(kBluePalette);
}

TRect TWindow::Interior() const {
    TRect r = GetExtent();
    r.grow(-1, -1);
    return r;
}

// Places the bar on the border itself. In an 80 by 25 window a vertical bar takes column 79, rows
// 1 to 23, and a horizontal one takes row 24, columns 2 to 77, leaving the corners to the frame.
// The window owns the returned bar.
TScrollBar* TWindow::StandardScrollBar(std::uint16_t aOptions) {
    TRect r = GetExtent();
    if ((aOptions & sbVertical) != 0)
        r = {r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1};
    else
        r = {r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y};
    auto* bar = new TScrollBar(r);
    // This flag is also what TScrollBar::HandleEvent checks before it reacts to keys.
    if ((aOptions & sbHandleKeyboard) != 0) bar->options |= ofPostProcess;
    Insert(bar);
    return bar;
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
    TView::SizeLimits(min, max);
    min = minSize;
}

void TWindow::SetState(std::uint16_t aState, bool enable) {
    TGroup::SetState(aState, enable);
    // Selection carries activity with it. The nested call passes sfActive alone, so this test
    // fails there and the recursion ends.
    if ((aState & sfSelected) != 0) SetState(sfActive, enable);
}

void TWindow::Close() {
    // Valid may refuse and keep the window open. After Destroy the object must not be touched, so
    // nothing may follow this call.
    if (Valid(cmClose)) Destroy(this);
}

void TWindow::Zoom() {
    TPoint min, max;
    SizeLimits(min, max);
    // Only sizes are compared, not positions. The bounds are stored before enlarging, and a second
    // call, finding the size at its maximum, goes back to them.
    if (!(size == max)) {
        zoomRect = GetBounds();
        Locate({{0, 0}, max});
    } else {
        Locate(zoomRect);
    }
}

void TWindow::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    if (event.what == evCommand) {
        // A command without a target is meant for whichever window it reaches; one with a target
        // is ignored by the others.
        bool forMe = event.message.infoPtr == nullptr || event.message.infoPtr == this;
        switch (event.message.command) {
            case cmResize:
                if ((flags & (wfMove | wfGrow)) != 0 && owner != nullptr) {
                    TPoint min, max;
                    SizeLimits(min, max);
                    // The window flags are passed straight through as drag mode bits, so wfMove
                    // and wfGrow must keep the same values as dmDragMove and dmDragGrow.
                    DragView(event, static_cast<std::uint8_t>(dragMode | (flags & (wfMove | wfGrow))),
                             owner->GetExtent(), min, max);
                    ClearEvent(event);
                }
                break;
            case cmClose:
                if ((flags & wfClose) != 0 && forMe) {
                    // Cleared first, because Close may destroy this window. A modal window is not
                    // destroyed here; its close request is turned into a queued cmCancel instead.
                    ClearEvent(event);
                    if (GetState(sfModal))
                        PutEvent(TEvent::CommandEvent(cmCancel));
                    else
                        Close();
                }
                break;
            case cmZoom:
                if ((flags & wfZoom) != 0 && forMe) {
                    ClearEvent(event);
                    Zoom();
                }
                break;
            default: break;
        }
    } else if (event.what == evKeyDown) {
        // Reached only when no subview has cleared the key, so a control that uses Tab itself
        // keeps it.
        if (event.keyDown.keyCode == kbTab) {
            SelectNext(true);
            ClearEvent(event);
        } else if (event.keyDown.keyCode == kbShiftTab) {
            SelectNext(false);
            ClearEvent(event);
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               number != wnNoNumber &&
               reinterpret_cast<std::intptr_t>(event.message.infoPtr) == number &&
               (options & ofSelectable) != 0) {
        Select();
        ClearEvent(event);
    }
}

// ---- TScrollBar ----

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    // The bar keeps its thickness and stays on the right or bottom border, while its far end
    // follows the owner's corner and stretches its length.
    growMode = Vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
}

std::string_view TScrollBar::GetPalette() const { return PaletteOf(kScrollBarPalette); }

// Maps the value to a cell from 1 to Length(), cell 0 being the first arrow. With a range of 0 to
// 100 and a length of 11, value 50 gives 1 + 50 * 10 / 100 = 6. Division rounds down, so the last
// cell is reached only at maxVal. An empty range returns 1, which also avoids dividing by zero.
int TScrollBar::ThumbPos() const {
    int len = Length();
    if (maxVal <= minVal || len <= 1) return 1;
    return 1 + static_cast<int>(static_cast<long>(value - minVal) * (len - 1) / (maxVal - minVal));
}

void TScrollBar::Draw() {
    std::uint8_t page = static_cast<std::uint8_t>(GetColor(1));
    std::uint8_t arrows = static_cast<std::uint8_t>(GetColor(2));
    std::uint8_t thumb = static_cast<std::uint8_t>(GetColor(3));
    int n = Vertical() ? size.y : size.x;
    TDrawBuffer b;
    b.moveChar(0, Vertical() ? '\x1E' : '\x11', arrows, 1);
    b.moveChar(1, '\xB1', page, n - 2);
    b.moveChar(n - 1, Vertical() ? '\x1F' : '\x10', arrows, 1);
    if (n > 2) b.moveChar(ThumbPos(), '\xFE', thumb, 1);
    if (Vertical()) {
        // WriteLine takes a row from the start of its buffer, so a vertical bar has to copy each
        // cell into a buffer of its own.
        for (int y = 0; y < n; ++y) {
            TDrawBuffer one;
            one.putCodePoint(0, b.data()[y].ch, b.data()[y].attr);
            WriteLine(0, y, 1, 1, one);
        }
    } else {
        WriteLine(0, 0, n, 1, b);
    }
}

void TScrollBar::SetParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // The maximum is raised first because std::clamp needs ordered bounds. A scroller whose
    // contents are smaller than itself passes a negative maximum, which becomes 0 here.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    bool changed = aValue != value;
    value = aValue;
    minVal = aMin;
    maxVal = aMax;
    pgStep = std::max(1, aPgStep);
    arStep = std::max(1, aArStep);
    DrawView();
    // Sent after all fields are stored, so receivers read the new state. A change of range or step
    // alone repaints the bar but is not broadcast.
    if (changed) Message(owner, evBroadcast, cmScrollBarChanged, this);
}

// Returns 0 and 1 for the arrows at the low and high end, 2 and 3 for the track before and after
// the thumb, 4 for the thumb and -1 outside the bar. Step uses the same codes.
int TScrollBar::PartAt(TPoint p) const {
    if (!GetExtent().contains(p)) return -1;
    int i = Vertical() ? p.y : p.x;
    int n = Vertical() ? size.y : size.x;
    if (i == 0) return 0;
    if (i == n - 1) return 1;
    int t = ThumbPos();
    if (i < t) return 2;
    if (i > t) return 3;
    return 4;
}

void TScrollBar::Step(int part) {
    switch (part) {
        case 0: SetValue(value - arStep); break;
        case 1: SetValue(value + arStep); break;
        case 2: SetValue(value - pgStep); break;
        case 3: SetValue(value + pgStep); break;
        default: break;
    }
}

void TScrollBar::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.what == evMouseDown) {
        Message(owner, evBroadcast, cmScrollBarClicked, this);
        int part = PartAt(MakeLocal(event.mouse.where));
        if (part == 4) {
            while (MouseEvent(event, evMouseMove | evMouseAuto)) {
                TPoint p = MakeLocal(event.mouse.where);
                int i = Vertical() ? p.y : p.x;
                int len = Length();
                if (len > 1) {
                    // Clamping lets the pointer run past the ends while dragging. The next line
                    // inverts ThumbPos: with a range of 0 to 100 and a length of 11, cell 6 gives
                    // 5 * 100 / 10 = 50.
                    i = std::clamp(i, 1, len);
                    SetValue(minVal + static_cast<int>(static_cast<long>(i - 1) * (maxVal - minVal) / (len - 1)));
                }
            }
        } else if (part >= 0) {
            // Steps once at once, then again on each auto-repeat while the pointer is still on the
            // same part. Paging therefore stops when the thumb arrives under the pointer, as
            // PartAt then answers differently.
            Step(part);
            while (MouseEvent(event, evMouseAuto)) {
                if (PartAt(MakeLocal(event.mouse.where)) == part) Step(part);
            }
        }
        ClearEvent(event);
    } else if (event.what == evKeyDown && GetState(sfVisible) && (options & ofPostProcess) != 0) {
        int v = value;
        KeyCode k = event.keyDown.keyCode;
        // Each direction takes its own set of keys, so two bars in one window do not compete. Any
        // other key returns with the event uncleared for other views.
        if (Vertical()) {
            if (k == kbUp) v -= arStep;
            else if (k == kbDown) v += arStep;
            else if (k == kbPgUp) v -= pgStep;
            else if (k == kbPgDn) v += pgStep;
            else if (k == kbCtrlPgUp) v = minVal;
            else if (k == kbCtrlPgDn) v = maxVal;
            else return;
        } else {
            if (k == kbLeft) v -= arStep;
            else if (k == kbRight) v += arStep;
            else if (k == kbCtrlLeft) v -= pgStep;
            else if (k == kbCtrlRight) v += pgStep;
            else if (k == kbHome) v = minVal;
            else if (k == kbEnd) v = maxVal;
            else return;
        }
        SetValue(v);
        ClearEvent(event);
    }
}

// ---- TScroller ----

TScroller::TScroller(const TRect& bounds, TScrollBar* h, TScrollBar* v)
    : TView(bounds), hScrollBar(h), vScrollBar(v) {
    options |= ofSelectable;
    // The default event mask leaves broadcasts out, and scroll bar changes arrive as broadcasts.
    eventMask |= evBroadcast;
}

std::string_view TScroller::GetPalette() const { return PaletteOf(kScrollerPalette); }

void TScroller::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        event.message.infoPtr != nullptr &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar))
        ScrollDraw();
}

// Takes the offset from the bars, keeping the old one on an axis without a bar. Calling it again
// without a change does nothing.
void TScroller::ScrollDraw() {
    TPoint d{hScrollBar != nullptr ? hScrollBar->value : delta.x,
             vScrollBar != nullptr ? vScrollBar->value : delta.y};
    if (!(d == delta)) {
        // Moves the cursor against the scroll so it stays on the same spot of the contents: going
        // from offset 10 to 15 takes a cursor at row 8 to row 3.
        cursor = cursor + delta - d;
        delta = d;
        DrawView();
    }
}

void TScroller::ScrollTo(int x, int y) {
    if (hScrollBar != nullptr)
        hScrollBar->SetValue(x);
    else
        delta.x = x;
    if (vScrollBar != nullptr)
        vScrollBar->SetValue(y);
    else
        delta.y = y;
    ScrollDraw();
    // On an axis without a bar delta has already been overwritten, so ScrollDraw sees no
    // difference there and this call asks for the repaint.
    DrawView();
}

void TScroller::SetLimit(int x, int y) {
    // Kept so that ChangeBounds can work out the bar ranges again for a new size. For 100 lines in
    // a view 20 high, the vertical bar runs from 0 to 80 and pages by 19, which leaves one line of
    // overlap.
    limit = {x, y};
    if (hScrollBar != nullptr)
        hScrollBar->SetParams(hScrollBar->value, 0, x - size.x, size.x - 1, hScrollBar->arStep);
    if (vScrollBar != nullptr)
        vScrollBar->SetParams(vScrollBar->value, 0, y - size.y, size.y - 1, vScrollBar->arStep);
    ScrollDraw();
}

void TScroller::ChangeBounds(const TRect& bounds) {
    // The new size must be in place before SetLimit, which subtracts it from the limit.
    SetBounds(bounds);
    SetLimit(limit.x, limit.y);
    DrawView();
}

void TScroller::ShowBars(bool show) {
    for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
        if (bar == nullptr) continue;
        if (show)
            bar->Show();
        else
            bar->Hide();
    }
}

void TScroller::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // A change in either flag triggers the check, but GetState needs both set, so the bars show
    // only while the scroller is active and selected.
    if ((aState & (sfActive | sfSelected)) != 0) ShowBars(GetState(sfActive | sfSelected));
}

// ---- TIndicator ----

TIndicator::TIndicator(const TRect& bounds) : TView(bounds) { growMode = gfGrowLoY | gfGrowHiY; }

std::string_view TIndicator::GetPalette() const { return PaletteOf(kIndicatorPalette); }

void TIndicator::Draw() {
    bool dragging = GetState(sfDragging);
    std::uint8_t color = static_cast<std::uint8_t>(GetColor(dragging ? 2 : 1));
    TDrawBuffer b;
    b.moveChar(0, dragging ? '\xC4' : '\xCD', color, size.x);
    if (modified) b.putChar(0, '\x0F');
    std::string line = std::to_string(location.y + 1);
    std::string text = " " + line + ":" + std::to_string(location.x + 1) + " ";
    // The ":" falls on the eighth cell.
    b.moveStr(8 - static_cast<int>(line.size()) - 2, text, color);
    WriteLine(0, 0, size.x, 1, b);
}

void TIndicator::SetValue(TPoint aLocation, bool aModified) {
    if (location == aLocation && modified == aModified) return;
    location = aLocation;
    modified = aModified;
    DrawView();
}

// ---- TBackground, TDeskTop ----

TBackground::TBackground(const TRect& bounds, char aPattern) : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

std::string_view TBackground::GetPalette() const { return PaletteOf(kBackgroundPalette); }

void TBackground::Draw() {
    TDrawBuffer b;
    b.moveChar(0, pattern, static_cast<std::uint8_t>(GetColor(1)), size.x);
    for (int y = 0; y < size.y; ++y) WriteLine(0, y, size.x, 1, b);
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    // Inserted first so it lies at the very back; cmPrev relies on it as the view to put windows
    // just above.
    background = new TBackground(GetExtent(), '\xB0');
    Insert(background);
}

// The result keeps the z-order, back to front, which decides the places Tile and Cascade hand out.
std::vector<TWindow*> TDeskTop::TileableWindows() const {
    std::vector<TWindow*> list;
    for (TView* p : Subviews()) {
        auto* w = dynamic_cast<TWindow*>(p);
        if (w != nullptr && w->GetState(sfVisible) && (w->options & ofTileable) != 0) list.push_back(w);
    }
    return list;
}

void TDeskTop::Tile(const TRect& r) {
    std::vector<TWindow*> list = TileableWindows();
    int n = static_cast<int>(list.size());
    if (n == 0) return;
    // The grid is as square as possible; its longer side runs across the screen when columns
    // come first, so two windows stand side by side. Where the grid has more cells than windows,
    // the first columns (or rows) hold one window fewer.
    int major = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    int minor = (n + major - 1) / major;
    int lines = tileColumnsFirst ? major : minor;  // the number of columns (or rows)
    int per = tileColumnsFirst ? minor : major;     // windows in a full column (or row)
    // Five windows with columns first give major 3 and minor 2, so 3 columns of 2 make 6 cells.
    // One is spare, and the first column gets 1 window while the other two get 2.
    int shortLines = lines * per - n;
    int index = 0;
    int span = tileColumnsFirst ? r.width() : r.height();
    int across = tileColumnsFirst ? r.height() : r.width();
    for (int line = 0; line < lines && index < n; ++line) {
        int count = line < shortLines ? per - 1 : per;
        if (count <= 0) continue;
        // Edges are computed from the whole span, so rounding leaves no gaps: 80 cells in 3
        // columns split at 0, 26, 53 and 80. Each line ends where the next begins.
        int from = span * line / lines, to = span * (line + 1) / lines;
        for (int k = 0; k < count && index < n; ++k, ++index) {
            int a = across * k / count, b = across * (k + 1) / count;
            TRect cell = tileColumnsFirst ? TRect{r.a.x + from, r.a.y + a, r.a.x + to, r.a.y + b}
                                          : TRect{r.a.x + a, r.a.y + from, r.a.x + b, r.a.y + to};
            // Locate applies the size limits, so windows can overlap when a cell is smaller than
            // their minimum.
            list[static_cast<std::size_t>(index)]->Locate(cell);
        }
    }
}

void TDeskTop::Cascade(const TRect& r) {
    std::vector<TWindow*> list = TileableWindows();
    int n = static_cast<int>(list.size());
    if (n == 0) return;
    TPoint min = list.back()->minSize;
    // Caps the offset so the frontmost window keeps its minimum size. With an area of 80 by 23 and
    // a minimum of 16 by 6, room is 17, and windows past that offset share the same corner.
    int room = std::max(0, std::min(r.width() - min.x, r.height() - min.y));
    for (int i = 0; i < n; ++i) {
        int off = std::min(i, room);
        list[static_cast<std::size_t>(i)]->Locate({r.a.x + off, r.a.y + off, r.b.x, r.b.y});
    }
}

void TDeskTop::HandleEvent(TEvent& event) {
    TGroup::HandleEvent(event);
    if (event.what != evCommand) return;
    if (event.message.command == cmNext) {
        // The walk starts at the back, so the window furthest behind is chosen. It stops right
        // after Select, which may reorder the list being walked.
        for (TView* p : Subviews()) {
            if (p != background && p->GetState(sfVisible) && (p->options & ofSelectable) != 0) {
                if (p != current) p->Select();
                break;
            }
        }
        ClearEvent(event);
    } else if (event.message.command == cmPrev) {
        if (current != nullptr && current != background) {
            // Sends the current window behind the other windows but keeps it above the background,
            // then lets the topmost selectable view take over.
            PutBehindOthers(current, background);
            ResetCurrent();
        }
        ClearEvent(event);
    }
}

}  // namespace pellux
