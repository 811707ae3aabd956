// The help window: a scroller over the display lines, with a text cursor, links followed by
// Enter or a left click and a history of earlier top lines that Esc or a right click goes back
// through.
#include <cerrno>
#include <algorithm>

#include "help/help.h"
#include "platform/platform.h"
#include "report/messages.h"

namespace pellux {

namespace {

// Lines the wheel scrolls per step.
constexpr int kWheelLines = 3;

}  // namespace

// ---- THelpScroller ----

THelpScroller::THelpScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                             HelpText text)
    : TScroller(bounds, hScrollBar, vScrollBar), text_(std::move(text)) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evMouse | evMessage;
    SetLimit(kHelpLineWidth, static_cast<int>(text_.lines.size()));
    SetCursor(0, 0);
    ShowCursor();
}

void THelpScroller::SetState(std::uint16_t aState, bool enable) {
    TScroller::SetState(aState, enable);
    if ((aState & sfExposed) != 0 && enable) SetLimit(limit.x, limit.y);
}

void THelpScroller::Draw() {
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', kHelpNormal, std::max(size.x, 1));
        const int index = y + delta.y;
        if (index >= 0 && index < static_cast<int>(text_.lines.size()) &&
            text_.lines[static_cast<std::size_t>(index)] != nullptr) {
            const HelpLine& line = *text_.lines[static_cast<std::size_t>(index)];
            for (int x = 0; x < size.x; ++x) {
                const int i = x + delta.x;
                if (i < 0 || i >= kHelpLineWidth) continue;
                const HelpCell& c = line[static_cast<std::size_t>(i)];
                b.putCodePoint(x, c.ch, c.attr);
            }
        }
        WriteLine(0, y, size.x, 1, b);
    }
}

void THelpScroller::HandleEvent(TEvent& event) {
    TScroller::HandleEvent(event);
    if (event.what == evMouseDown) {
        ClickAt(event);
        ClearEvent(event);
    } else if (event.what == evMouseWheel) {
        ScrollTo(delta.x, delta.y + event.mouse.wheel * kWheelLines);
        ClearEvent(event);
    } else if (event.what == evKeyDown) {
        // Enter and Esc scroll the text and leave the cursor where it was in the view.
        const TPoint p = cursor;
        switch (event.keyDown.keyCode) {
            case kbEnter: FollowLink(); break;
            case kbEsc:
                if (escapeEnds && history_.empty())
                    EndModal(cmCancel);
                else
                    GoBack();
                break;
            default: MoveCursorByKey(event.keyDown.keyCode); break;
        }
        if (event.keyDown.keyCode == kbEnter || event.keyDown.keyCode == kbEsc) SetCursor(p.x, p.y);
        KeepCursorVisible();
        ClearEvent(event);
    }
}

void THelpScroller::ClickAt(const TEvent& event) {
    const TPoint where = MakeLocal(event.mouse.where);
    SetCursor(where.x, where.y);
    if (event.mouse.buttons == mbLeftButton)
        FollowLink();
    else if (event.mouse.buttons == mbRightButton)
        GoBack();
    // Following a link or going back scrolled the text: the cursor stays on the clicked cell.
    SetCursor(where.x, where.y);
    DrawView();
}

void THelpScroller::MoveCursorByKey(KeyCode key) {
    TPoint p = cursor;
    const int line = cursor.y + delta.y;
    const int column = cursor.x + delta.x + 1;
    const int count = static_cast<int>(text_.lines.size());
    switch (key) {
        case kbLeft:
            if (column > 1) --p.x;
            break;
        case kbRight:
            if (column < kHelpLineWidth) ++p.x;
            break;
        case kbUp:
            if (line > 0) --p.y;
            break;
        case kbDown:
            if (line < count - kHelpTrailingLines) ++p.y;
            break;
        case kbPgUp:
            if (delta.y < size.y)
                p.y = -delta.y;  // absolute line 0
            else if (delta.y > 0)
                p.y -= size.y;
            break;
        case kbPgDn:
            if (count - size.y - kHelpTrailingLines > delta.y) p.y += size.y;
            break;
        default: break;
    }
    SetCursor(p.x, p.y);
}

void THelpScroller::KeepCursorVisible() {
    while (cursor.x < 0 && delta.x > 0) ScrollTo(delta.x - 1, delta.y);
    while (cursor.x >= size.x && delta.x < limit.x - size.x) ScrollTo(delta.x + 1, delta.y);
    if (cursor.y < 0 || cursor.y >= size.y) ScrollTo(delta.x, delta.y + cursor.y);
    DrawView();
}

void THelpScroller::FollowLink() {
    const int line = cursor.y + delta.y;
    const int column = cursor.x + delta.x + 1;
    auto link = std::find_if(text_.links.begin(), text_.links.end(), [&](const HelpEntry& l) {
        return l.line == line && l.firstColumn <= column && column <= l.lastColumn;
    });
    if (link == text_.links.end() || link->name.empty()) return;
    history_.insert(history_.begin(), delta.y);
    ShowTopic(link->name);
}

bool THelpScroller::ShowTopic(std::string_view name) {
    const HelpEntry* topic = text_.FindTopic(name);
    if (topic == nullptr) return false;
    ScrollTo(0, topic->line);
    return true;
}

void THelpScroller::GoBack() {
    if (history_.empty()) return;
    const int top = history_.front();
    history_.erase(history_.begin());
    ScrollTo(0, top);
}

// ---- THelpWindow ----

THelpWindow::THelpWindow(const TRect& bounds, HelpText text, THelpWindow** reference)
    : TWindow(bounds, "Pellux", wnNoNumber), reference_(reference) {
    options |= ofTileable;
    TRect interior = GetExtent();
    interior.grow(-1, -1);
    TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
    scroller = new THelpScroller(interior, h, v, std::move(text));
    Insert(scroller);
}

THelpWindow::~THelpWindow() {
    if (reference_ != nullptr && *reference_ == this) *reference_ = nullptr;
}

void THelpWindow::Close() {
    if (GetState(sfModal)) {
        EndModal(cmCancel);
        return;
    }
    TWindow::Close();
    // Deleted later, with the event that closed it: the reference lets go of it now.
    if (owner == nullptr && reference_ != nullptr && *reference_ == this) *reference_ = nullptr;
}

// ---- HelpDesk ----

HelpDesk::HelpDesk(TProgram& program, FileSystem& files, Messages& messages,
                   std::function<std::string()> helpFileName)
    : program_(program), files_(files), messages_(messages), helpFileName_(std::move(helpFileName)) {}

HelpDesk::~HelpDesk() {
    // The desktop may outlive this object: its help window must not clear a gone reference.
    if (window_ != nullptr) window_->ForgetReference();
}

bool HelpDesk::FindHelpFile(std::string& name) {
    name = helpFileName_ ? helpFileName_() : std::string();
    if (!name.empty() && files_.isRegularFile(name)) return true;
    messages_.ShowMessage("Cannot find help file.", mfError | mfOKButton, cmOK);
    return false;
}

THelpWindow* HelpDesk::MakeWindow(const std::string& name, THelpWindow** reference) {
    TRect r = program_.deskTop->GetExtent();
    r.grow(-2, -2);
    HelpText text;
    // An empty window would say nothing of why (a lack of memory is reported already).
    if (const IoError error = LoadHelpFile(files_, messages_, name, text); error != 0) {
        if (error != ENOMEM)
            messages_.ShowMessage(name + " -- cannot read help file: " + ErrorText(error),
                                  mfError | mfOKButton, cmOK);
        return nullptr;
    }
    return new THelpWindow(r, std::move(text), reference);
}

void HelpDesk::ShowHelp() {
    // An open help window is shown whatever became of its file since.
    if (window_ != nullptr) {
        window_->Select();
        return;
    }
    std::string name;
    if (!FindHelpFile(name)) return;
    window_ = MakeWindow(name, &window_);
    if (window_ != nullptr && program_.InsertWindow(window_) == nullptr) window_ = nullptr;
}

void HelpDesk::ShowHelpModally(std::string_view topic) {
    std::string name;
    if (!FindHelpFile(name)) return;
    THelpWindow* window = MakeWindow(name, nullptr);
    if (window == nullptr) return;
    window->scroller->ShowTopic(topic);
    window->scroller->SetCursor(0, 0);
    // Esc with nothing to go back to ends the modal help: the keyboard alone can leave it.
    window->scroller->escapeEnds = true;
    if (program_.ValidView(window) == nullptr) return;
    program_.deskTop->ExecView(window);
    delete window;
}

}  // namespace pellux
