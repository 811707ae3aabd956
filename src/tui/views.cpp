/*
 * Implements the view tree: draw buffers for single lines of cells, views with bounds relative to
 * their owner, and groups that hold views in a back-to-front list. Painting goes from the back of
 * that list to the front, with WriteBuf clipping output to the view's ancestors and the screen.
 * Events travel from a group to its subviews until one clears them, and state changes for
 * selection and focus pass between owner and current. Owner links lead up to the root, whose host
 * supplies the screen buffer, the event queue and deferred deletion.
 */
#include "tui/views.h"

#include <algorithm>
#include <ostream>

namespace pellux {

std::ostream& operator<<(std::ostream& os, const TDataValue& v) {
    return os << "{" << v.word << ", \"" << v.text << "\"}";
}

// ---- TDrawBuffer ----

void TDrawBuffer::moveChar(int indent, char c, std::uint8_t attr, int count) {
    const char32_t glyph = Cp437Glyph(static_cast<std::uint8_t>(c));
    for (int i = 0; i < count && indent + i < size(); ++i) {
        if (indent + i < 0) continue;
        TCell& cell = cells_[static_cast<std::size_t>(indent + i)];
        // A zero c keeps the glyphs and a zero attr keeps the colours, so one call can recolour
        // existing text.
        if (c != 0) {
            cell.ch = glyph;
            cell.mark = 0;
        }
        if (attr != 0) cell.attr = attr;
    }
}

// Returns the columns the character takes up even when none of it lands in the buffer, so callers
// stay in step while text runs in from a negative indent.
int TDrawBuffer::putTextChar(int indent, const TextChar& tc, std::uint8_t attr) {
    if (tc.width == 0) {
        if (indent > 0 && indent <= size()) {
            TCell& before = cells_[static_cast<std::size_t>(indent - 1)];
            if (before.mark == 0 && before.ch != kWideTail) before.mark = tc.shown;
        }
        return 0;
    }
    if (indent >= size()) return tc.width;
    if (tc.width == 2 && indent + 1 >= size()) {
        // Half a wide character cannot be shown: a blank stands in for it.
        if (indent >= 0) {
            TCell& cell = cells_[static_cast<std::size_t>(indent)];
            cell = TCell{U' ', 0, attr != 0 ? attr : cell.attr};
        }
        return 2;
    }
    for (int k = 0; k < tc.width; ++k) {
        const int i = indent + k;
        if (i < 0) continue;
        TCell& cell = cells_[static_cast<std::size_t>(i)];
        // A wide character cut at the buffer's left edge shows its visible half as a blank.
        cell.ch = k == 0 ? tc.shown : (indent < 0 ? U' ' : kWideTail);
        cell.mark = 0;
        if (attr != 0) cell.attr = attr;
    }
    return tc.width;
}

int TDrawBuffer::putCodePoint(int indent, char32_t c, std::uint8_t attr) {
    TextChar tc;
    tc.shown = IsControlCharacter(c) ? ControlPlaceholder(c) : c;
    tc.width = IsControlCharacter(c) ? 1 : CharWidth(c);
    return putTextChar(indent, tc, attr);
}

int TDrawBuffer::moveText(int indent, std::string_view text, TextEncoding encoding,
                          std::uint8_t attr) {
    // Counts columns, not bytes. A wide character meeting the last column still adds two, so the
    // result can exceed the space left by one: starting at size() - 1 it returns 2.
    int n = 0;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar tc = ReadTextChar(text, at, encoding);
        at += static_cast<std::size_t>(tc.bytes);
        if (indent + n >= size()) break;
        n += putTextChar(indent + n, tc, attr);
    }
    return n;
}

int TDrawBuffer::moveStr(int indent, std::string_view str, std::uint8_t attr) {
    return moveText(indent, str, TextEncoding::Utf8, attr);
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, std::uint8_t lowAttr,
                          std::uint8_t highAttr) {
    int n = 0;
    bool high = false;
    for (std::size_t at = 0; at < str.size();) {
        // A tilde switches the colour and takes no column: "~F~ile" fills four cells, the F in
        // highAttr. Testing single bytes works because no multi-byte UTF-8 sequence contains this
        // one.
        if (str[at] == '~') {
            high = !high;
            ++at;
            continue;
        }
        const TextChar tc = ReadTextChar(str, at, TextEncoding::Utf8);
        at += static_cast<std::size_t>(tc.bytes);
        if (indent + n >= size()) break;
        n += putTextChar(indent + n, tc, high ? highAttr : lowAttr);
    }
    return n;
}

void TDrawBuffer::putAttribute(int indent, std::uint8_t attr) {
    if (indent >= 0 && indent < size()) cells_[static_cast<std::size_t>(indent)].attr = attr;
}

void TDrawBuffer::putChar(int indent, char c) {
    if (indent >= 0 && indent < size()) {
        TCell& cell = cells_[static_cast<std::size_t>(indent)];
        cell.ch = Cp437Glyph(static_cast<std::uint8_t>(c));
        cell.mark = 0;
    }
}

// ---- TView ----

TView::TView(const TRect& bounds) { SetBounds(bounds); }

TView::~TView() {
    if (owner != nullptr) owner->Remove(this);
}

void TView::SetBounds(const TRect& bounds) {
    origin = bounds.a;
    size = bounds.b - bounds.a;
}

void TView::ChangeBounds(const TRect& bounds) {
    SetBounds(bounds);
    DrawView();
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    max = owner != nullptr ? owner->size : TPoint{32767, 32767};
}

void TView::Locate(TRect bounds) {
    TPoint min, max;
    SizeLimits(min, max);
    // The top-left corner stays and the size gives way. The inner max keeps the upper bound from
    // falling below the lower one, for which std::clamp is undefined.
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
    if (!(bounds == GetBounds())) ChangeBounds(bounds);
}

void TView::MoveTo(int x, int y) { Locate({{x, y}, TPoint{x, y} + size}); }

void TView::GrowTo(int x, int y) { Locate({origin, origin + TPoint{x, y}}); }

void TView::CalcBounds(TRect& bounds, TPoint delta) {
    bounds = GetBounds();
    TPoint s = owner != nullptr ? owner->size : size;
    auto grow = [&](int& i, int sz, int d) {
        // Relative growth scales the edge by new over old size, rounded. With the owner going from
        // 80 to 100 columns, edge 10 becomes (1000 + 40) / 80 = 13. This needs owner->size to be
        // updated already; an old size of zero falls back to adding the difference.
        if ((growMode & gfGrowRel) != 0 && sz - d != 0)
            i = (i * sz + ((sz - d) >> 1)) / (sz - d);
        else
            i += d;
    };
    if ((growMode & gfGrowLoX) != 0) grow(bounds.a.x, s.x, delta.x);
    if ((growMode & gfGrowHiX) != 0) grow(bounds.b.x, s.x, delta.x);
    if ((growMode & gfGrowLoY) != 0) grow(bounds.a.y, s.y, delta.y);
    if ((growMode & gfGrowHiY) != 0) grow(bounds.b.y, s.y, delta.y);
    TPoint min, max;
    SizeLimits(min, max);
    bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, min.x, std::max(min.x, max.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, min.y, std::max(min.y, max.y));
}

TPoint TView::MakeGlobal(TPoint p) const {
    for (const TView* v = this; v != nullptr; v = v->owner) p = p + v->origin;
    return p;
}

TPoint TView::MakeLocal(TPoint p) const {
    for (const TView* v = this; v != nullptr; v = v->owner) p = p - v->origin;
    return p;
}

bool TView::MouseInView(TPoint global) const { return GetExtent().contains(MakeLocal(global)); }

void TView::Draw() {
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(GetColor(1)), size.x);
    WriteLine(0, 0, size.x, size.y, b);
}

void TView::DrawView() {
    // Painting happens for the whole tree before the program waits for input.
}

// Each palette on the way up turns a 1-based index into an index for the next one, and the last
// gives the screen attribute. If a view's palette starts with 8, its colour 1 becomes entry 8 of
// the application palette, 0x17, when no palette between changes it. Views with an empty palette
// are passed over; a zero or out-of-range index gives errorAttr.
std::uint8_t TView::MapColor(std::uint8_t index) const {
    constexpr std::uint8_t errorAttr = 0xCF;
    if (index == 0) return errorAttr;
    std::uint8_t color = index;
    for (const TView* v = this; v != nullptr; v = v->owner) {
        std::string_view pal = v->GetPalette();
        if (pal.empty()) continue;
        if (color > pal.size()) return errorAttr;
        color = static_cast<std::uint8_t>(pal[color - 1]);
        if (color == 0) return errorAttr;
    }
    return color;
}

std::uint16_t TView::GetColor(std::uint16_t indexes) const {
    std::uint16_t lo = MapColor(static_cast<std::uint8_t>(indexes & 0xFF));
    std::uint16_t hi = (indexes >> 8) != 0 ? MapColor(static_cast<std::uint8_t>(indexes >> 8)) : 0;
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

void TView::WriteBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
    // Each row of b is the same line; views with differing rows call once per row.
    TViewHost* h0 = Host();
    if (h0 == nullptr || !Exposed()) return;
    TScreenBuffer& screen = h0->Buffer();
    TPoint offset = MakeGlobal({0, 0});
    TRect clip{offset, offset + size};
    // Cuts the output to what each ancestor shows. Views in front are not considered: they are
    // painted later and overwrite these cells.
    for (const TView* v = owner; v != nullptr; v = v->owner) {
        TPoint o = v->MakeGlobal({0, 0});
        clip.intersect({o, o + v->size});
    }
    clip.intersect({0, 0, screen.width(), screen.height()});
    for (int row = 0; row < h; ++row) {
        int gy = offset.y + y + row;
        if (gy < clip.a.y || gy >= clip.b.y) continue;
        const int last = std::min(w, b.size());
        for (int col = 0; col < last; ++col) {
            int gx = offset.x + x + col;
            if (gx < clip.a.x || gx >= clip.b.x) continue;
            TCell cell = b.data()[col];
            // Half a wide character, clipped or cut from its other half, shows as a blank.
            const bool tailClipped = col + 1 >= last || gx + 1 >= clip.b.x ||
                                     b.data()[col + 1].ch != kWideTail;
            // With the clip ending at column 20, a wide character at column 19 has no room for its
            // tail and becomes a blank; so does a tail at the clip's left edge. The copy is
            // altered, so b can be reused for the next row.
            if (cell.ch == kWideTail ? col == 0 || gx == clip.a.x
                                     : CharWidth(cell.ch) == 2 && tailClipped)
                cell = TCell{U' ', 0, cell.attr};
            screen.put(gx, gy, cell);
        }
    }
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& b) { WriteBuf(x, y, w, h, b); }

void TView::WriteChar(int x, int y, char c, std::uint8_t color, int count) {
    TDrawBuffer b;
    b.moveChar(0, c, color, count);
    WriteBuf(x, y, count, 1, b);
}

void TView::WriteStr(int x, int y, std::string_view s, std::uint8_t color) {
    TDrawBuffer b;
    int n = b.moveStr(0, s, color);
    WriteBuf(x, y, n, 1, b);
}

void TView::SetState(std::uint16_t aState, bool enable) {
    if (enable)
        state |= aState;
    else
        state &= static_cast<std::uint16_t>(~aState);
    if (owner == nullptr) return;
    if ((aState & sfVisible) != 0) {
        if (enable && Exposed()) SetState(sfExposed, true);
        if ((options & ofSelectable) != 0 && owner->current == nullptr && enable) owner->SetCurrent(this);
        if (!enable && owner->current == this) owner->ResetCurrent();
    }
    if ((aState & sfFocused) != 0)
        Message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
    // Focus follows selection when the owner has it; in an unfocused group the view is selected
    // and waits.
    if ((aState & sfSelected) != 0 && owner->GetState(sfFocused)) SetState(sfFocused, enable);
    DrawView();
}

void TView::Select() {
    if ((options & ofSelectable) == 0 || owner == nullptr) return;
    if ((options & ofTopSelect) != 0) owner->MakeFirst(this);
    owner->SetCurrent(this);
}

// Owners go first, from the root down, so that the chain above already has focus when Select makes
// this view current and passes it on.
void TView::Focus() {
    if (owner != nullptr) owner->Focus();
    Select();
}

void TView::Show() {
    if (!GetState(sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
    if (GetState(sfVisible)) SetState(sfVisible, false);
}

// Asks whether the view could reach the screen by checking the whole owner chain, not the
// sfExposed bit; views in front do not matter.
bool TView::Exposed() const {
    const TView* v = this;
    for (; v != nullptr; v = v->owner) {
        if (!v->GetState(sfVisible)) return false;
        if (v->owner == nullptr) return v->host != nullptr;
    }
    return false;
}

void TView::HandleEvent(TEvent& event) {
    if (event.what == evMouseDown && !GetState(sfSelected) && !GetState(sfDisabled) &&
        (options & ofSelectable) != 0) {
        Focus();
        // Without ofFirstClick the click that selects a view is used up and does not also act on
        // it.
        if ((options & ofFirstClick) == 0) ClearEvent(event);
    }
}

void TView::ClearEvent(TEvent& event) {
    event.what = evNothing;
    // Message returns this pointer to tell its sender who handled the event.
    event.message.infoPtr = this;
}

void TView::GetEvent(TEvent& event) {
    TViewHost* h = Host();
    if (h != nullptr)
        h->GetEvent(event);
    else
        event.what = evNothing;
}

void TView::PutEvent(const TEvent& event) {
    TViewHost* h = Host();
    if (h != nullptr) h->PutEvent(event);
}

// Waits for an event in mask, dropping others on the way. False means the button came up, the
// input ran out or there is no host; callers recognise the release by event.what.
bool TView::MouseEvent(TEvent& event, std::uint16_t mask) {
    TViewHost* h = Host();
    if (h == nullptr) return false;
    do {
        h->GetEvent(event);
        if (event.what == evNothing && h->InputExhausted()) return false;
    } while ((event.what & (mask | evMouseUp)) == 0);
    return event.what != evMouseUp;
}

Command TView::Execute() { return cmCancel; }

void TView::EndModal(Command command) {
    TView* top = TopView();
    // The test against this stops endless recursion when the view asked is itself the modal one.
    if (top != nullptr && top != this) top->EndModal(command);
}

TViewHost* TView::Host() const {
    const TView* v = this;
    while (v->owner != nullptr) v = v->owner;
    return v->host;
}

TView* TView::TopView() {
    for (TView* v = this; v != nullptr; v = v->owner)
        if (v->GetState(sfModal)) return v;
    return nullptr;
}

void TView::Destroy(TView* view) {
    if (view == nullptr) return;
    // Read before Remove, which cuts the owner link that leads to the host. With TProgram as host
    // the view survives until the next GetEvent, so it may destroy itself from its own handler;
    // without a host it is gone on return.
    TViewHost* h = view->Host();
    if (view->owner != nullptr) view->owner->Remove(view);
    if (h != nullptr)
        h->DeferDelete(view);
    else
        delete view;
}

void TView::MoveGrow(TPoint p, TPoint s, TRect& limits, TPoint minSize, TPoint maxSize,
                     std::uint8_t mode) {
    s.x = std::clamp(s.x, minSize.x, std::max(minSize.x, maxSize.x));
    s.y = std::clamp(s.y, minSize.y, std::max(minSize.y, maxSize.y));
    // At least one row and column stay inside the limits: with limits 0 to 80 and width 20, p.x
    // runs from -19 to 79. dmLimitHiX lowers the top to 60. The high limits are applied last, so a
    // view 90 wide ends at -10 even with dmLimitLoX set as well.
    p.x = std::min(std::max(p.x, limits.a.x - s.x + 1), limits.b.x - 1);
    p.y = std::min(std::max(p.y, limits.a.y - s.y + 1), limits.b.y - 1);
    if ((mode & dmLimitLoX) != 0) p.x = std::max(p.x, limits.a.x);
    if ((mode & dmLimitLoY) != 0) p.y = std::max(p.y, limits.a.y);
    if ((mode & dmLimitHiX) != 0) p.x = std::min(p.x, limits.b.x - s.x);
    if ((mode & dmLimitHiY) != 0) p.y = std::min(p.y, limits.b.y - s.y);
    Locate({p, p + s});
}

void TView::DragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize,
                     TPoint maxSize) {
    SetState(sfDragging, true);
    if (event.what == evMouseDown) {
        if ((mode & dmDragMove) != 0) {
            // Remembers where the view was gripped so it does not jump to the pointer: origin 10
            // gripped at 13 gives -3, and a pointer at 20 then puts the origin at 17.
            TPoint grab = origin - (owner != nullptr ? owner->MakeLocal(event.mouse.where)
                                                     : event.mouse.where);
            while (MouseEvent(event, evMouseMove | evMouseAuto)) {
                TPoint m = owner != nullptr ? owner->MakeLocal(event.mouse.where) : event.mouse.where;
                MoveGrow(m + grab, size, limits, minSize, maxSize, mode);
            }
            // MouseEvent returns false on release, so the final position is applied here; if the
            // input ran out there is none.
            if (event.what == evMouseUp) {
                TPoint m = owner != nullptr ? owner->MakeLocal(event.mouse.where) : event.mouse.where;
                MoveGrow(m + grab, size, limits, minSize, maxSize, mode);
            }
        } else {
            TPoint grab = size - (owner != nullptr ? owner->MakeLocal(event.mouse.where)
                                                   : event.mouse.where);
            while (MouseEvent(event, evMouseMove | evMouseAuto)) {
                TPoint m = owner != nullptr ? owner->MakeLocal(event.mouse.where) : event.mouse.where;
                MoveGrow(origin, m + grab, limits, minSize, maxSize, mode);
            }
            if (event.what == evMouseUp) {
                TPoint m = owner != nullptr ? owner->MakeLocal(event.mouse.where) : event.mouse.where;
                MoveGrow(origin, m + grab, limits, minSize, maxSize, mode);
            }
        }
    } else {
        // Keyboard: arrows move, Ctrl-Left/Ctrl-Right and PgUp/PgDn change the size;
        // Enter keeps the result, Esc goes back.
        TRect saved = GetBounds();
        TViewHost* h = Host();
        while (h != nullptr) {
            TEvent e;
            h->GetEvent(e);
            if (e.what == evNothing) {
                if (h->InputExhausted()) break;
                continue;
            }
            if (e.what != evKeyDown) continue;
            TPoint p = origin, s = size;
            switch (e.keyDown.keyCode) {
                case kbLeft: --p.x; break;
                case kbRight: ++p.x; break;
                case kbUp: --p.y; break;
                case kbDown: ++p.y; break;
                case kbCtrlLeft: --s.x; break;
                case kbCtrlRight: ++s.x; break;
                case kbPgUp: --s.y; break;
                case kbPgDn: ++s.y; break;
                case kbHome: p.x = limits.a.x; break;
                case kbEnd: p.x = limits.b.x - s.x; break;
                case kbEsc: Locate(saved); [[fallthrough]];
                case kbEnter: SetState(sfDragging, false); return;
                default: continue;
            }
            if ((mode & dmDragMove) == 0) p = origin;
            if ((mode & dmDragGrow) == 0) s = size;
            MoveGrow(p, s, limits, minSize, maxSize, mode);
        }
    }
    SetState(sfDragging, false);
}

// ---- TGroup ----

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
    options |= ofSelectable;
    eventMask = 0xFFFF;
}

TGroup::~TGroup() { DeleteSubviews(); }

void TGroup::DeleteSubviews() {
    // Front to back, without focus changes: the views still here may point at ones already gone.
    current = nullptr;
    while (!subviews_.empty()) {
        TView* p = subviews_.back();
        subviews_.pop_back();
        // A cleared owner keeps the destructor from calling back into Remove, which would change
        // focus.
        p->owner = nullptr;
        delete p;
    }
}

bool TGroup::Contains(const TView* p) const {
    return std::find(subviews_.begin(), subviews_.end(), p) != subviews_.end();
}

int TGroup::IndexOf(const TView* p) const {
    auto it = std::find(subviews_.begin(), subviews_.end(), p);
    return it == subviews_.end() ? -1 : static_cast<int>(it - subviews_.begin());
}

void TGroup::Insert(TView* p) { InsertBefore(p, nullptr); }

// The end of the list is the front, so a null target, or one not in the group, puts p on top.
// Centring overrides p's own origin and uses both sizes as they are now: width 31 in 80 gives
// column 24.
void TGroup::InsertBefore(TView* p, TView* target) {
    if (p == nullptr) return;
    if ((p->options & ofCenterX) != 0) p->origin.x = (size.x - p->size.x) / 2;
    if ((p->options & ofCenterY) != 0) p->origin.y = (size.y - p->size.y) / 2;
    auto it = target != nullptr ? std::find(subviews_.begin(), subviews_.end(), target)
                                : subviews_.end();
    subviews_.insert(it, p);
    p->owner = this;
    if (p->GetState(sfVisible) && Exposed()) p->SetState(sfExposed, true);
    if (GetState(sfActive)) p->SetState(sfActive, true);
    if (p->GetState(sfVisible) && (p->options & ofSelectable) != 0 &&
        !p->GetState(sfDisabled) && (current == nullptr || (p->options & ofTopSelect) != 0))
        SetCurrent(p);
}

void TGroup::Remove(TView* p) {
    auto it = std::find(subviews_.begin(), subviews_.end(), p);
    if (it == subviews_.end()) return;
    if (current == p) {
        // Deselected while still linked, so that the loss of focus reaches the owner as a
        // broadcast.
        p->SetState(sfSelected, false);
        current = nullptr;
    }
    subviews_.erase(it);
    if (p->GetState(sfExposed)) p->SetState(sfExposed, false);
    p->owner = nullptr;
    if (current == nullptr) ResetCurrent();
}

void TGroup::MakeFirst(TView* p) {
    auto it = std::find(subviews_.begin(), subviews_.end(), p);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(p);
    DrawView();
}

// Moves p directly in front of above, or to the very back when above is null or absent. The second
// search is needed because erase shifts positions and invalidates the iterators.
void TGroup::PutBehindOthers(TView* p, TView* above) {
    auto it = std::find(subviews_.begin(), subviews_.end(), p);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    auto pos = above != nullptr ? std::find(subviews_.begin(), subviews_.end(), above) : subviews_.end();
    if (pos == subviews_.end())
        subviews_.insert(subviews_.begin(), p);
    else
        subviews_.insert(pos + 1, p);
}

// The old view is deselected before the new one is selected, so focus is released before it is
// received. p need not be in the list yet; ExecView depends on that.
void TGroup::SetCurrent(TView* p) {
    if (current == p) return;
    if (current != nullptr) current->SetState(sfSelected, false);
    current = p;
    if (p != nullptr) p->SetState(sfSelected, true);
}

// Searches from the front, so the topmost visible, selectable and enabled view wins; with none,
// current becomes null.
void TGroup::ResetCurrent() {
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        TView* p = *it;
        if (p->GetState(sfVisible) && (p->options & ofSelectable) != 0 && !p->GetState(sfDisabled)) {
            SetCurrent(p);
            return;
        }
    }
    SetCurrent(nullptr);
}

void TGroup::SelectNext(bool forwards) {
    if (subviews_.empty()) return;
    int n = static_cast<int>(subviews_.size());
    // Without a current view the start is chosen so that the first step lands on index 0 going
    // forwards and n - 1 going backwards.
    int start = current != nullptr ? IndexOf(current) : (forwards ? n - 1 : 0);
    for (int step = 1; step <= n; ++step) {
        // The extra + n is for negative remainders: from 0 back by 1 with n = 3, -1 % 3 is -1,
        // which becomes 2. The last step returns to the start, so a lone candidate stays selected.
        int i = ((start + (forwards ? step : -step)) % n + n) % n;
        TView* p = subviews_[static_cast<std::size_t>(i)];
        if (p->GetState(sfVisible) && (p->options & ofSelectable) != 0 && !p->GetState(sfDisabled)) {
            p->Select();
            return;
        }
    }
}

void TGroup::Draw() {
    TViewHost* h = Host();
    for (TView* p : subviews_) {
        if (!p->GetState(sfVisible)) continue;
        p->Draw();
        if (p->GetState(sfShadow) && h != nullptr) {
            // A shadow two cells wide on the right and one line below, dimming what lies there.
            TScreenBuffer& screen = h->Buffer();
            TPoint o = p->MakeGlobal({0, 0});
            TPoint mine = MakeGlobal({0, 0});
            TRect clip{mine, mine + size};
            for (const TView* v = owner; v != nullptr; v = v->owner) {
                TPoint vo = v->MakeGlobal({0, 0});
                clip.intersect({vo, vo + v->size});
            }
            clip.intersect({0, 0, screen.width(), screen.height()});
            auto dim = [&](int x, int y) {
                if (clip.contains({x, y})) screen.at(x, y).attr = 0x08;
            };
            // A view at (5, 3) sized 10 by 4 gets a right shadow in columns 15-16, rows 4-7, and a
            // lower one in row 7, columns 7-14; the corner belongs to the first loop.
            for (int y = o.y + 1; y < o.y + p->size.y + 1; ++y)
                for (int x = o.x + p->size.x; x < o.x + p->size.x + 2; ++x) dim(x, y);
            for (int x = o.x + 2; x < o.x + p->size.x; ++x) dim(x, o.y + p->size.y);
        }
    }
}

void TGroup::DoHandle(TView* p, TEvent& event) {
    // Callers walk a snapshot, so p may have been removed or deleted by an earlier handler.
    // Contains compares addresses alone and has to come before p is dereferenced.
    if (p == nullptr || !Contains(p)) return;
    // Disabled views still receive commands and broadcasts.
    if (p->GetState(sfDisabled) && (event.what & (evMouse | evKeyboard)) != 0) return;
    if ((event.what & p->eventMask) == 0) return;
    p->HandleEvent(event);
}

void TGroup::HandleEvent(TEvent& event) {
    // A click that selects this group ends here unless ofFirstClick is set.
    TView::HandleEvent(event);
    if (event.what == evNothing) return;
    std::vector<TView*> snapshot = subviews_;
    if ((event.what & (evKeyboard | evCommand)) != 0) {
        phase = TPhase::preProcess;
        for (TView* p : snapshot) {
            if (event.what == evNothing) break;
            if ((p->options & ofPreProcess) != 0) DoHandle(p, event);
        }
        phase = TPhase::focused;
        if (event.what != evNothing) DoHandle(current, event);
        phase = TPhase::postProcess;
        for (TView* p : snapshot) {
            if (event.what == evNothing) break;
            if ((p->options & ofPostProcess) != 0) DoHandle(p, event);
        }
        phase = TPhase::focused;
    } else if ((event.what & evMouse) != 0) {
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
            TView* p = *it;
            if (p->GetState(sfVisible) && p->MouseInView(event.mouse.where)) {
                DoHandle(p, event);
                // The topmost view under the pointer gets the mouse event or nobody does; one that
                // is disabled still shields those behind it.
                break;
            }
        }
    } else {
        for (TView* p : snapshot) {
            if (event.what == evNothing) break;
            DoHandle(p, event);
        }
    }
}

void TGroup::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    if ((aState & (sfActive | sfDragging | sfExposed)) != 0) {
        for (TView* p : subviews_)
            if ((aState & sfExposed) == 0 || p->GetState(sfVisible)) p->SetState(aState & (sfActive | sfDragging | sfExposed), enable);
    }
    // Focus goes down the chain of current views, not to their siblings.
    if ((aState & sfFocused) != 0 && current != nullptr) current->SetState(sfFocused, enable);
}

void TGroup::ChangeBounds(const TRect& bounds) {
    TPoint delta = (bounds.b - bounds.a) - size;
    // Has to come before the loop, since CalcBounds reads the new size from the owner. Subview
    // bounds are relative to the group, so a pure move leaves them alone.
    SetBounds(bounds);
    if (delta.x == 0 && delta.y == 0) return;
    for (TView* p : std::vector<TView*>(subviews_)) {
        TRect r;
        p->CalcBounds(r, delta);
        p->ChangeBounds(r);
    }
}

bool TGroup::Valid(Command command) {
    for (TView* p : std::vector<TView*>(subviews_))
        if (!p->Valid(command)) return false;
    return true;
}

// Zero in endState means keep running, so a command of value zero cannot end the loop. A command
// counts once Valid accepts it; a refusal clears endState and resumes the loop.
Command TGroup::Execute() {
    TViewHost* h = Host();
    do {
        endState = 0;
        do {
            TEvent e;
            GetEvent(e);
            if (e.what == evNothing && h != nullptr && h->InputExhausted()) {
                // A test script has run out: end the modal view as if it were cancelled.
                return owner == nullptr ? cmQuit : cmCancel;
            }
            HandleEvent(e);
        } while (endState == 0);
    } while (!Valid(endState));
    return endState;
}

void TGroup::EndModal(Command command) {
    // Just records the command; the loop in Execute ends after the current HandleEvent returns.
    if (GetState(sfModal))
        endState = command;
    else
        TView::EndModal(command);
}

Command TGroup::ExecView(TView* p) {
    if (p == nullptr) return cmCancel;
    std::uint16_t saveOptions = p->options;
    TGroup* saveOwner = p->owner;
    TView* saveCurrent = current;
    p->options &= static_cast<std::uint16_t>(~ofSelectable);
    p->SetState(sfModal, true);
    SetCurrent(p);
    // A view without an owner is borrowed: inserted for the run, removed afterwards and not
    // deleted, so the caller still owns it.
    if (saveOwner == nullptr) Insert(p);
    p->SetState(sfFocused, true);
    p->SetState(sfActive, true);
    Command result = p->Execute();
    p->SetState(sfActive, false);
    p->SetState(sfFocused, false);
    if (saveOwner == nullptr) Remove(p);
    p->SetState(sfModal, false);
    p->options = saveOptions;
    // The earlier current view may have gone during the run, so membership is checked before it is
    // used.
    if (saveCurrent != nullptr && Contains(saveCurrent))
        SetCurrent(saveCurrent);
    else
        ResetCurrent();
    return result;
}

// Appends without clearing record, in list order. SetData walks the same order, so restacking
// subviews between the two changes which value goes where.
void TGroup::GetData(TDataRecord& record) const {
    for (const TView* p : subviews_) {
        if (!p->HasData()) continue;
        TDataValue v;
        p->GetData(v);
        record.push_back(v);
    }
}

void TGroup::SetData(const TDataRecord& record) {
    std::size_t i = 0;
    for (TView* p : subviews_) {
        if (!p->HasData()) continue;
        if (i >= record.size()) break;
        p->SetData(record[i++]);
    }
}

// Delivers at once, bypassing the queue. A non-null result means the event was cleared and, when
// that was done through ClearEvent, points to the view that did it.
void* Message(TView* receiver, std::uint16_t what, Command command, void* info) {
    if (receiver == nullptr) return nullptr;
    TEvent e;
    e.what = what;
    e.message.command = command;
    e.message.infoPtr = info;
    receiver->HandleEvent(e);
    return e.what == evNothing ? e.message.infoPtr : nullptr;
}

}  // namespace pellux
