/*
 * Runs a dialog window and the controls inside it, which cooperate through events and broadcasts.
 * Handlers call their base class first and clear what they consume, so an uncleared event can
 * still be used by another view. Enter in a dialog becomes the broadcast cmDefault, answered by a
 * button whose amDefault is set. A press broadcasts cmRecordHistory before it sends its command,
 * so history arrows store their input line's text first. List viewers and scroll bars keep each
 * other in step, and a history arrow runs a list box in a temporary modal window to refill its
 * input line.
 */
#include "tui/dialogs.h"

#include <algorithm>
#include <cctype>

namespace pellux {

namespace {

// Dialog palette: frame and scroll bars from the gray window entries, the controls after them.
constexpr std::uint8_t kDialogPalette[] = {24, 25, 26, 27, 28, 32, 33, 34, 35, 36, 37,
                                           38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                           49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
// The control palettes hold positions in the dialog palette above, counted from 1: the 6 here
// picks its sixth entry, 32. GetColor counts the entries of a control's own palette from 1 in the
// same way.
constexpr std::uint8_t kStaticTextPalette[] = {6};
// Normal, selected, shortcut, selected shortcut.
constexpr std::uint8_t kLabelPalette[] = {7, 8, 9, 9};
// Normal, default, selected, disabled, shortcut (normal, default, selected), shadow.
constexpr std::uint8_t kButtonPalette[] = {10, 11, 12, 13, 14, 14, 14, 15};
// Normal, selected, shortcut, selected shortcut, disabled.
constexpr std::uint8_t kClusterPalette[] = {16, 17, 18, 18, 31};
// Passive, active, selection, arrows.
constexpr std::uint8_t kInputLinePalette[] = {19, 19, 20, 21};
// Active, inactive, focused, selected, divider.
constexpr std::uint8_t kListViewerPalette[] = {26, 26, 27, 28, 29};
// Arrow, sides.
constexpr std::uint8_t kHistoryPalette[] = {22, 23};

// The cast to unsigned char is required: std::toupper is undefined for negative values, which a
// plain char above 127 can have.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// True for a key that types one character: key codes from 256 up and control characters below 32
// are excluded. The cast keeps bytes above 127 from comparing as negative.
bool IsPlainChar(const TEvent& e) {
    return e.keyDown.keyCode < 256 && static_cast<unsigned char>(e.keyDown.charCode) >= 32;
}

}  // namespace

// ---- TDialog ----

TDialog::TDialog(const TRect& bounds, const std::string& aTitle) : TWindow(bounds, aTitle, wnNoNumber) {
    flags = wfMove | wfClose;
    palette = TWindowPalette::gray;
    growMode = 0;
}

// The window and its controls get the event first. A key they clear no longer has the type
// evKeyDown here, so the dialog acts on Esc and Enter only when no control has used them.
void TDialog::HandleEvent(TEvent& event) {
    TWindow::HandleEvent(event);
    if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbEsc) {
            ClearEvent(event);
            // Cancel is queued rather than acted on here, so Esc takes the same path as a button
            // that sends cmCancel and comes back through the evCommand branch below.
            PutEvent(TEvent::CommandEvent(cmCancel));
        } else if (event.keyDown.keyCode == kbEnter) {
            ClearEvent(event);
            // Sent to the dialog itself, to be passed on to its buttons. Enter is already cleared,
            // so it is used up even when no button answers.
            Message(this, evBroadcast, cmDefault, nullptr);
        }
    } else if (event.what == evCommand) {
        switch (event.message.command) {
            case cmOK:
            case cmCancel:
            case cmYes:
            case cmNo:
                // A dialog that isn't modal has no loop to end. It leaves the command uncleared,
                // so that its owner can still handle it.
                if (GetState(sfModal)) {
                    EndModal(event.message.command);
                    ClearEvent(event);
                }
                break;
            default: break;
        }
    }
}

// Cancel skips the check of the controls, so a field with unacceptable content can't keep the user
// in the dialog.
bool TDialog::Valid(Command command) { return command == cmCancel || TGroup::Valid(command); }

std::string_view TDialog::GetPalette() const { return PaletteOf(kDialogPalette); }

// ---- TStaticText ----

TStaticText::TStaticText(const TRect& bounds, const std::string& aText) : TView(bounds), text(aText) {
    growMode |= gfGrowHiX;
}

std::string_view TStaticText::GetPalette() const { return PaletteOf(kStaticTextPalette); }

// Splits the text at line ends, then breaks each paragraph greedily to the width. An empty text
// gives one empty row, and a final "\n" adds one, because the loop also runs for start ==
// text.size(). A width of zero or less gives no rows.
std::vector<std::string> TStaticText::Wrap(const std::string& text, int width) {
    std::vector<std::string> rows;
    if (width <= 0) return rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string para = text.substr(start, end - start);
        // The centring mark is taken off before measuring, so it uses no width, and put back in
        // front of each row of the paragraph, so that Draw centres the continuation rows too.
        bool centred = !para.empty() && para[0] == '\x03';
        if (centred) para.erase(0, 1);
        std::string prefix = centred ? "\x03" : "";
        if (para.empty()) rows.push_back(prefix);
        while (!para.empty()) {
            // Widths are screen cells: a UTF-8 name wraps where it reaches the edge.
            // At least one character, so that a wrap always advances.
            const std::size_t fits = std::max(CellPrefix(para, width),
                                              static_cast<std::size_t>(ReadTextChar(para, 0, TextEncoding::Utf8).bytes));
            // The rest of the paragraph fits, so it is the last row. Below this point at least one
            // byte lies past fits.
            if (fits == para.size()) {
                rows.push_back(prefix + para);
                break;
            }
            // Break at the last blank that keeps the row within the width; a word longer than
            // the width is cut.
            std::size_t cut = para.rfind(' ', fits);
            // The search includes the position just past the width: "hello world" at width 5 has
            // fits = 5 and a blank at 5, giving "hello" and "world" with the blank dropped. A
            // blank at position 0 is refused as a break, since it would give an empty row.
            if (cut == std::string::npos || cut == 0) {
                rows.push_back(prefix + para.substr(0, fits));
                para.erase(0, fits);
            } else {
                rows.push_back(prefix + para.substr(0, cut));
                para.erase(0, cut + 1);
            }
        }
        start = end + 1;
    }
    return rows;
}

void TStaticText::Draw() {
    std::uint8_t color = static_cast<std::uint8_t>(GetColor(1));
    std::vector<std::string> rows = Wrap(text, size.x);
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', color, size.x);
        // Rows beyond the view's height are not shown, and lines below the last row stay blank.
        if (y < static_cast<int>(rows.size())) {
            std::string row = rows[static_cast<std::size_t>(y)];
            int x = 0;
            if (!row.empty() && row[0] == '\x03') {
                row.erase(0, 1);
                // Centres by screen cells, not bytes: a row of 7 cells in a view 20 wide starts at
                // (20 - 7) / 2 = 6.
                x = (size.x - TextWidth(row)) / 2;
            }
            b.moveStr(x, row, color);
        }
        WriteLine(0, y, size.x, 1, b);
    }
}

// ---- TLabel ----

TLabel::TLabel(const TRect& bounds, const std::string& aText, TView* aLink)
    : TStaticText(bounds, aText), link(aLink) {
    // Post-processing lets the label see a plain shortcut letter after the focused view has had
    // its chance to take it as typed text. Alt with the letter already works in the earlier pass.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    // Takes back the gfGrowHiX set by the TStaticText constructor, so a label keeps its width when
    // its owner is resized.
    growMode = 0;
}

std::string_view TLabel::GetPalette() const { return PaletteOf(kLabelPalette); }

void TLabel::Draw() {
    // Two palette entries are fetched at once: the low byte is the text and the high byte the
    // shortcut letter. 0x0402 therefore means entry 2 for text and entry 4 for the shortcut.
    std::uint16_t color = light ? GetColor(0x0402) : GetColor(0x0301);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(color), size.x);
    b.moveCStr(1, text, static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8));
    WriteLine(0, 0, size.x, 1, b);
}

void TLabel::HandleEvent(TEvent& event) {
    TStaticText::HandleEvent(event);
    // Moves the focus to the linked control if it can take it. The event is cleared in either
    // case, so a click or shortcut on a label without a usable link still ends here.
    auto focusLink = [&] {
        if (link != nullptr && (link->options & ofSelectable) != 0) link->Focus();
        ClearEvent(event);
    };
    if (event.what == evMouseDown) {
        focusLink();
    } else if (event.what == evKeyDown) {
        char c = HotKey(text);
        if (c == 0) return;
        // Alt with the letter counts in any phase. The bare letter counts only in the post-process
        // phase, otherwise typing it into an input line would jump to this label's control.
        if (event.keyDown.keyCode == GetAltCode(c) ||
            (owner != nullptr && owner->phase == TPhase::postProcess && IsPlainChar(event) &&
             Upper(event.keyDown.charCode) == c))
            focusLink();
    } else if (event.what == evBroadcast && link != nullptr &&
               (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
        // Asks the link for its state instead of checking who sent the broadcast, so light is
        // right whichever view gained or lost the focus. The event isn't cleared, because other
        // labels need it as well.
        light = link->GetState(sfFocused);
        DrawView();
    }
}

// ---- TInputLine ----

TInputLine::TInputLine(const TRect& bounds, int aMaxLen) : TView(bounds), maxLen(aMaxLen) {
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

std::string_view TInputLine::GetPalette() const { return PaletteOf(kInputLinePalette); }

void TInputLine::Draw() {
    std::uint8_t color = static_cast<std::uint8_t>(GetColor(GetState(sfFocused) ? 2 : 1));
    std::uint8_t selColor = static_cast<std::uint8_t>(GetColor(3));
    std::uint8_t arrowColor = static_cast<std::uint8_t>(GetColor(4));
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    // The first and last columns are kept for the scroll arrows, so text starts at column 1 and
    // has size.x - 2 columns.
    int room = size.x - 2;
    int len = static_cast<int>(data.size());
    if (firstPos < len) b.moveStr(1, std::string_view(data).substr(static_cast<std::size_t>(firstPos), static_cast<std::size_t>(std::max(0, room))), color);
    if (GetState(sfFocused)) {
        // Recolours just the visible part of the selection, which spans selStart up to but not
        // including selEnd. With firstPos = 5, position 7 is in column 3.
        for (int i = std::max(selStart, firstPos); i < selEnd && i - firstPos < room; ++i)
            b.putAttribute(i - firstPos + 1, selColor);
    }
    if (firstPos > 0) b.moveChar(0, '\x11', arrowColor, 1);
    if (len - firstPos > room) b.moveChar(size.x - 1, '\x10', arrowColor, 1);
    WriteLine(0, 0, size.x, size.y, b);
    SetCursor(curPos - firstPos + 1, 0);
}

// Scrolls as little as needed to bring the cursor into view, then redraws. With size.x = 10 the
// room is 8: curPos = 12 and firstPos = 0 give firstPos = 5, which puts the cursor in column 8,
// the last text column. Code that changes curPos or data ends by calling this.
void TInputLine::AdjustFirst() {
    int room = std::max(1, size.x - 2);
    if (curPos < firstPos) firstPos = curPos;
    if (curPos - firstPos >= room) firstPos = curPos - room + 1;
    if (firstPos < 0) firstPos = 0;
    SetCursor(curPos - firstPos + 1, 0);
    DrawView();
}

// Enabling selects the whole text and puts the cursor at its end; disabling clears the selection
// and returns the cursor to the start. Scrolling restarts from 0, so a long text shows its tail
// when selected.
void TInputLine::SelectAll(bool enable) {
    selStart = 0;
    selEnd = enable ? static_cast<int>(data.size()) : 0;
    curPos = selEnd;
    firstPos = 0;
    AdjustFirst();
}

// Without a selection the text and the cursor stay as they are, so callers can use this before an
// insertion unconditionally. The cursor moves to where the removed text began, which is where the
// insertion belongs.
void TInputLine::DeleteSelection() {
    if (selStart < selEnd) {
        data.erase(static_cast<std::size_t>(selStart), static_cast<std::size_t>(selEnd - selStart));
        curPos = selStart;
    }
    selStart = selEnd = 0;
}

void TInputLine::SetData(const TDataValue& value) {
    // The text is cut to maxLen bytes, and a negative maxLen leaves it empty. SelectAll afterwards
    // replaces cursor and selection positions that belonged to the old text.
    data = value.text.substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
    SelectAll(GetState(sfFocused));
}

void TInputLine::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // Gaining the focus selects everything, so the first typed character replaces the old text.
    // Losing it shows the text from its start again.
    if ((aState & sfFocused) != 0) SelectAll(enable);
}

void TInputLine::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.what == evMouseDown) {
        TPoint p = MakeLocal(event.mouse.where);
        // Column 1 shows the character at firstPos, hence the - 1. The clamp sends a click on the
        // left arrow or past the end to a valid cursor position.
        curPos = std::clamp(firstPos + p.x - 1, 0, static_cast<int>(data.size()));
        selStart = selEnd = 0;
        AdjustFirst();
        ClearEvent(event);
        return;
    }
    if (event.what != evKeyDown || !GetState(sfFocused)) return;
    int len = static_cast<int>(data.size());
    switch (event.keyDown.keyCode) {
        case kbLeft: curPos = std::max(0, curPos - 1); selStart = selEnd = 0; break;
        case kbRight: curPos = std::min(len, curPos + 1); selStart = selEnd = 0; break;
        case kbHome: curPos = 0; selStart = selEnd = 0; break;
        case kbEnd: curPos = len; selStart = selEnd = 0; break;
        case kbBack:
            if (selStart < selEnd)
                DeleteSelection();
            else if (curPos > 0)
                data.erase(static_cast<std::size_t>(--curPos), 1);
            break;
        case kbDel:
            if (selStart < selEnd)
                DeleteSelection();
            else if (curPos < len)
                data.erase(static_cast<std::size_t>(curPos), 1);
            break;
        case kbCtrlY:
            data.clear();
            curPos = 0;
            selStart = selEnd = 0;
            break;
        case kbText:
        case kbPaste: {
            // A typed character beyond ASCII, or a paste (its printable bytes: a line has no
            // line ends), goes in whole or not at all.
            std::string text;
            for (char c : event.keyDown.text)
                if (static_cast<unsigned char>(c) >= 32 && c != 127) text += c;
            // The selection is replaced only by what fits in its place: a refused paste keeps it.
            const int kept = static_cast<int>(data.size()) - (selEnd - selStart);
            // Counts the room as if the selection were already gone. With maxLen 10 and 8 bytes of
            // which 3 are selected, kept is 5, so 5 bytes fit and a paste of 6 is refused.
            const std::size_t room = static_cast<std::size_t>(std::max(maxLen - kept, 0));
            if (text.empty() || text.size() > room) break;
            DeleteSelection();
            data.insert(static_cast<std::size_t>(curPos), text);
            curPos += static_cast<int>(text.size());
            break;
        }
        default:
            // Returning without clearing leaves keys that mean nothing here, such as Tab, Enter or
            // Down, to the dialog and to a history arrow.
            if (!IsPlainChar(event)) return;
            // The selection goes before the length test, so a typed character can replace selected
            // text even in a full line.
            DeleteSelection();
            if (static_cast<int>(data.size()) < maxLen) {
                data.insert(static_cast<std::size_t>(curPos), 1, event.keyDown.charCode);
                ++curPos;
            }
            break;
    }
    AdjustFirst();
    ClearEvent(event);
}

// ---- TButton ----

TButton::TButton(const TRect& bounds, const std::string& aTitle, Command aCommand, std::uint8_t aFlags)
    : TView(bounds), title(aTitle), command(aCommand), flags(aFlags), amDefault((aFlags & bfDefault) != 0) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

std::string_view TButton::GetPalette() const { return PaletteOf(kButtonPalette); }

void TButton::Draw() {
    std::uint16_t color;
    // The order sets which state wins: disabled over focused, focused over default. The high byte
    // of each pair colours the shortcut letter, the low byte the rest of the title.
    if (GetState(sfDisabled))
        color = GetColor(0x0404);
    else if (GetState(sfFocused))
        color = GetColor(0x0703);
    else if (amDefault)
        color = GetColor(0x0602);
    else
        color = GetColor(0x0501);
    std::uint8_t shadow = static_cast<std::uint8_t>(GetColor(8));
    // The rightmost column belongs to the shadow, as does the bottom row when the button is more
    // than one row high. The face is what remains.
    int face = size.x - 1;
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        if (y == size.y - 1 && size.y > 1) {
            b.moveChar(0, ' ', shadow, 1);
            b.moveChar(1, '\xDF', shadow, face);
        } else {
            b.moveChar(0, ' ', static_cast<std::uint8_t>(color), face);
            b.moveChar(face, y == 0 ? '\xDC' : '\xDB', shadow, 1);
            // The title goes in the middle of the rows above the shadow: heights 1 to 3 give row
            // 0, height 4 gives row 1.
            if (y == std::max(0, (size.y - 2) / 2)) {
                int len = CStrLen(title);
                int x = (flags & bfLeftJust) != 0 ? 1 : std::max(0, (face - len) / 2);
                b.moveCStr(x, title, static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8));
                // The focus arrows are drawn only when there is a free cell on both sides of the
                // title within the face.
                if (GetState(sfFocused) && x > 0 && x + len < face) {
                    b.putChar(x - 1, '\x10');
                    b.putChar(x + len, '\x11');
                }
            }
        }
        WriteLine(0, y, size.x, 1, b);
    }
}

// The history broadcast must come before the command, since the command may close the dialog while
// its input lines still hold unrecorded text. With bfBroadcast the owner gets the command at once;
// otherwise it is queued.
void TButton::Press() {
    Message(owner, evBroadcast, cmRecordHistory, nullptr);
    if ((flags & bfBroadcast) != 0)
        Message(owner, evBroadcast, command, this);
    else
        PutEvent(TEvent::CommandEvent(command, this));
}

void TButton::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    // A button without bfDefault becomes the default while it has the focus, so Enter presses the
    // focused button. The broadcast tells the bfDefault button to step back, and losing the focus
    // hands the role back to it.
    if ((aState & sfFocused) != 0 && (flags & bfDefault) == 0 && owner != nullptr) {
        Message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
        amDefault = enable;
    }
}

void TButton::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    switch (event.what) {
        case evMouseDown: {
            if (GetState(sfDisabled)) break;
            // Follows the mouse until MouseEvent reports no further moves. The event then holds
            // the final position, so dragging off the button before letting go cancels the press.
            while (MouseEvent(event, evMouseMove | evMouseAuto)) {
            }
            bool inside = MouseInView(event.mouse.where);
            ClearEvent(event);
            if (inside) Press();
            break;
        }
        case evKeyDown: {
            char c = HotKey(title);
            KeyCode k = event.keyDown.keyCode;
            bool hot = c != 0 && (k == GetAltCode(c) ||
                                  (owner != nullptr && owner->phase == TPhase::postProcess &&
                                   IsPlainChar(event) && Upper(event.keyDown.charCode) == c));
            // A shortcut works without the focus, Space only with it. A disabled button still
            // consumes its key, so the key doesn't go on to another view.
            if (hot || (GetState(sfFocused) && event.keyDown.charCode == ' ')) {
                ClearEvent(event);
                if (!GetState(sfDisabled)) Press();
            }
            break;
        }
        case evBroadcast:
            if (event.message.command == cmDefault) {
                // A button that isn't the default, or is disabled, leaves cmDefault uncleared for
                // the others.
                if (amDefault && !GetState(sfDisabled)) {
                    ClearEvent(event);
                    Press();
                }
            } else if ((event.message.command == cmGrabDefault || event.message.command == cmReleaseDefault) &&
                       (flags & bfDefault) != 0 && event.message.infoPtr != this) {
                // The bfDefault button gives up the role on cmGrabDefault and takes it back on
                // cmReleaseDefault. The event stays uncleared.
                amDefault = event.message.command == cmReleaseDefault;
                DrawView();
            }
            break;
        default: break;
    }
}

// ---- TCluster ----

TCluster::TCluster(const TRect& bounds, std::vector<std::string> aStrings)
    : TView(bounds), strings(std::move(aStrings)) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    state |= sfCursorVis;
}

std::string_view TCluster::GetPalette() const { return PaletteOf(kClusterPalette); }

// The widest label in the column plus 6 cells: 5 for the icon and 1 blank before the next column.
// Columns may differ in width.
int TCluster::ColumnWidth(int column) const {
    int w = 0;
    int rows = std::max(1, size.y);
    for (int i = column * rows; i < (column + 1) * rows && i < static_cast<int>(strings.size()); ++i)
        w = std::max(w, CStrLen(strings[static_cast<std::size_t>(i)]) + 6);
    return w;
}

// Items fill a column from top to bottom before the next one starts. With 3 rows, item 4 is in
// column 1, row 1; if the widest label of column 0 has 8 cells, its x is 14.
TPoint TCluster::ItemPos(int item) const {
    int rows = std::max(1, size.y);
    int column = item / rows;
    int x = 0;
    for (int c = 0; c < column; ++c) x += ColumnWidth(c);
    return {x, item % rows};
}

// Compares the point with each item's cell, whose width is that of the column and not of the
// label. Returns -1 for a point with no item.
int TCluster::ItemAt(TPoint p) const {
    for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
        TPoint q = ItemPos(i);
        int rows = std::max(1, size.y);
        int w = ColumnWidth(i / rows);
        if (p.y == q.y && p.x >= q.x && p.x < q.x + w) return i;
    }
    return -1;
}

void TCluster::Draw() {
    std::uint16_t normal = GetState(sfDisabled) ? GetColor(0x0505) : GetColor(0x0301);
    std::uint16_t selected = GetColor(0x0402);
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', static_cast<std::uint8_t>(normal), size.x);
        for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
            TPoint p = ItemPos(i);
            if (p.y != y) continue;
            std::uint16_t c = GetState(sfFocused) && i == sel ? selected : normal;
            int w = ColumnWidth(i / std::max(1, size.y));
            b.moveChar(p.x, ' ', static_cast<std::uint8_t>(c), w);
            b.moveStr(p.x, Icon(), static_cast<std::uint8_t>(c));
            if (Mark(i)) b.putChar(p.x + 2, Marker());
            b.moveCStr(p.x + 5, strings[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(c),
                       static_cast<std::uint8_t>(c >> 8));
        }
        WriteLine(0, y, size.x, 1, b);
    }
    // The cursor sits on the marker inside the brackets, at index 2 of the icon.
    TPoint p = ItemPos(sel);
    SetCursor(p.x + 2, p.y);
}

void TCluster::SetData(const TDataValue& v) {
    value = v.word;
    // For radio buttons the value is the number of the chosen item, so the focus moves to it.
    // Check boxes hold one bit per item, which says nothing about the focus, so sel stays.
    if (dynamic_cast<TRadioButtons*>(this) != nullptr) sel = value;
    DrawView();
}

void TCluster::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (strings.empty()) return;
    int n = static_cast<int>(strings.size());
    if (event.what == evMouseDown) {
        int i = ItemAt(MakeLocal(event.mouse.where));
        if (i >= 0 && !GetState(sfDisabled)) {
            sel = i;
            Press(i);
            DrawView();
        }
        ClearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;
    int rows = std::max(1, size.y);
    // The cluster also takes part in the pre- and post-process passes. Testing the phase limits
    // arrows and Space to the focused pass.
    if (GetState(sfFocused) && owner != nullptr && owner->phase == TPhase::focused) {
        int next = -1;
        switch (event.keyDown.keyCode) {
            // Up and Down wrap around the ends; Left and Right move by a column and stop at the
            // first or last item. With 5 items in 3 rows, Right goes from 1 to 4, and from 2 also
            // to 4, because 5 doesn't exist.
            case kbUp: next = sel > 0 ? sel - 1 : n - 1; break;
            case kbDown: next = sel < n - 1 ? sel + 1 : 0; break;
            case kbLeft: next = sel - rows >= 0 ? sel - rows : 0; break;
            case kbRight: next = sel + rows < n ? sel + rows : n - 1; break;
            default: break;
        }
        if (next >= 0) {
            sel = next;
            // Radio buttons override this to choose the item as the focus reaches it. Check boxes
            // keep the empty default, so moving changes no mark.
            MovedTo(sel);
            DrawView();
            ClearEvent(event);
            return;
        }
        if (event.keyDown.charCode == ' ') {
            Press(sel);
            DrawView();
            ClearEvent(event);
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        char c = HotKey(strings[static_cast<std::size_t>(i)]);
        if (c == 0) continue;
        // A bare letter counts when the cluster has the focus or in the post-process phase, after
        // the focused view could take it as text. The first item with a matching shortcut wins.
        bool plain = IsPlainChar(event) && Upper(event.keyDown.charCode) == c &&
                     (GetState(sfFocused) || (owner != nullptr && owner->phase == TPhase::postProcess));
        if (event.keyDown.keyCode == GetAltCode(c) || plain) {
            Focus();
            sel = i;
            Press(i);
            DrawView();
            ClearEvent(event);
            return;
        }
    }
}

// ---- TListViewer ----

TListViewer::TListViewer(const TRect& bounds, int aNumCols, TScrollBar* h, TScrollBar* v)
    : TView(bounds), numCols(std::max(1, aNumCols)), hScrollBar(h), vScrollBar(v) {
    options |= ofSelectable | ofFirstClick;
    eventMask |= evBroadcast;
}

std::string_view TListViewer::GetPalette() const { return PaletteOf(kListViewerPalette); }

// Call this whenever the number of items changes. It pulls focused back into the new range before
// the bars get their limits, and FocusItem then corrects topItem and redraws.
void TListViewer::SetRange(int aRange) {
    range = std::max(0, aRange);
    if (focused >= range) focused = std::max(0, range - 1);
    if (vScrollBar != nullptr) vScrollBar->SetParams(focused, 0, std::max(0, range - 1), std::max(1, size.y - 1), 1);
    // Both the arrow and the page step are one column of size.y items, since a horizontal bar
    // moves across columns.
    if (hScrollBar != nullptr) hScrollBar->SetParams(focused, 0, std::max(0, range - 1), size.y, size.y);
    FocusItem(focused);
}

// Accepts any number and clamps it, so callers may pass focused - 1 or a page beyond the end. An
// empty list resets both positions to 0.
void TListViewer::FocusItem(int item) {
    if (range == 0) {
        focused = 0;
        topItem = 0;
        DrawView();
        return;
    }
    item = std::clamp(item, 0, range - 1);
    focused = item;
    int rows = std::max(1, size.y);
    int shown = rows * numCols;
    if (item < topItem) topItem = numCols == 1 ? item : item - item % rows;
    // Scrolls just far enough to show the item. One column of 5 rows: item 7 gives topItem 3. Two
    // columns of 5: item 12 gives 12 - 2 - 5 = 5, so the item's column becomes the last one. With
    // several columns topItem stays on a column start.
    if (item >= topItem + shown)
        topItem = numCols == 1 ? item - rows + 1 : item - item % rows - (numCols - 1) * rows;
    topItem = std::max(0, topItem);
    // focused is already set here, so a cmScrollBarChanged that comes back finds the same value
    // and stops. Together with the comparison this prevents an endless exchange between list and
    // bar.
    if (vScrollBar != nullptr && vScrollBar->value != item) vScrollBar->SetValue(item);
    if (hScrollBar != nullptr && hScrollBar->value != item) hScrollBar->SetValue(item);
    DrawView();
}

void TListViewer::SelectItem(int item) {
    (void)item;
    // The selection is reported to the owner, with this list as the sender; the owner decides what
    // it means. THistoryWindow, for one, closes on it.
    Message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::SetState(std::uint16_t aState, bool enable) {
    TView::SetState(aState, enable);
    if ((aState & (sfSelected | sfActive)) != 0) DrawView();
}

void TListViewer::Draw() {
    std::uint8_t normal = static_cast<std::uint8_t>(GetColor(GetState(sfActive | sfSelected) ? 1 : 2));
    std::uint8_t focusedColor = static_cast<std::uint8_t>(GetColor(3));
    std::uint8_t divider = static_cast<std::uint8_t>(GetColor(5));
    int colWidth = size.x / numCols + 1;
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', normal, size.x);
        for (int c = 0; c < numCols; ++c) {
            // Items run down each column first: with topItem 5 and 5 rows, column 1 starts at item
            // 10.
            int item = topItem + c * size.y + y;
            int x = c * colWidth;
            int w = colWidth - 1;
            if (item < range) {
                bool isFocused = item == focused && GetState(sfFocused);
                std::uint8_t color = isFocused ? focusedColor : normal;
                b.moveChar(x, ' ', color, w);
                b.moveStr(x + 1, GetText(item, w - 1), color);
                b.moveChar(x + w, ' ', normal, 0);
            }
            if (c < numCols - 1) b.moveChar(x + w, '\xB3', divider, 1);
        }
        WriteLine(0, y, size.x, 1, b);
    }
}

void TListViewer::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    int rows = std::max(1, size.y);
    if (event.what == evMouseDown) {
        // Read before the tracking loop, because MouseEvent overwrites the event.
        bool dbl = event.mouse.doubleClick;
        auto itemAt = [&](TPoint global) {
            TPoint p = MakeLocal(global);
            int colWidth = size.x / numCols + 1;
            int c = std::clamp(p.x / colWidth, 0, numCols - 1);
            // Positions outside the view are clamped to its nearest row and column, so a drag past
            // the edge stays on the visible items. The result may still lie beyond range, which
            // the callers test.
            return topItem + c * rows + std::clamp(p.y, 0, rows - 1);
        };
        int item = itemAt(event.mouse.where);
        if (item < range) FocusItem(item);
        if (dbl && item < range) {
            ClearEvent(event);
            SelectItem(focused);
            return;
        }
        while (MouseEvent(event, evMouseMove | evMouseAuto)) {
            int i = itemAt(event.mouse.where);
            if (i < range) FocusItem(i);
        }
        ClearEvent(event);
    } else if (event.what == evKeyDown && GetState(sfFocused)) {
        int item = focused;
        switch (event.keyDown.keyCode) {
            case kbUp: item = focused - 1; break;
            case kbDown: item = focused + 1; break;
            // In a single column Left and Right have no meaning; they are returned uncleared for
            // other views.
            case kbLeft: if (numCols == 1) return; item = focused - rows; break;
            case kbRight: if (numCols == 1) return; item = focused + rows; break;
            case kbPgUp: item = focused - rows * numCols; break;
            case kbPgDn: item = focused + rows * numCols; break;
            // Home and End stay within the visible page; Ctrl with PgUp or PgDn goes to the ends
            // of the whole list.
            case kbHome: item = topItem; break;
            case kbEnd: item = topItem + rows * numCols - 1; break;
            case kbCtrlPgUp: item = 0; break;
            case kbCtrlPgDn: item = range - 1; break;
            default:
                // Space selects the focused item. Enter isn't handled here and stays available to
                // the owner.
                if (event.keyDown.charCode == ' ' && range > 0) {
                    ClearEvent(event);
                    SelectItem(focused);
                }
                return;
        }
        FocusItem(item);
        ClearEvent(event);
    } else if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
               event.message.infoPtr != nullptr &&
               (event.message.infoPtr == vScrollBar || event.message.infoPtr == hScrollBar)) {
        auto* bar = static_cast<TScrollBar*>(event.message.infoPtr);
        if (bar->value != focused) FocusItem(bar->value);
    }
}

// ---- TListBox ----

TListBox::TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, aNumCols > 1 ? aScrollBar : nullptr, aNumCols > 1 ? nullptr : aScrollBar) {}

// An item outside the list gives an empty string, so a range larger than the list does no harm.
std::string TListBox::GetText(int item, int maxLen) const {
    if (item < 0 || item >= static_cast<int>(list.size())) return {};
    return list[static_cast<std::size_t>(item)].substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
}

void TListBox::NewList(std::vector<std::string> aList) {
    list = std::move(aList);
    // The positions are reset before SetRange, so the bars and the view start at the first item of
    // the new list, not at the old focus.
    focused = 0;
    topItem = 0;
    SetRange(static_cast<int>(list.size()));
}

// ---- THistory ----

void HistoryAdd(std::vector<std::string>& list, const std::string& text) {
    if (text.empty()) return;
    // Removing an equal entry first keeps the list free of duplicates and makes the text the
    // newest one. The others keep their order.
    list.erase(std::remove(list.begin(), list.end(), text), list.end());
    list.push_back(text);
    constexpr std::size_t maxEntries = 20;
    // The list grows by at most one entry per call, so dropping the front one restores the limit.
    if (list.size() > maxEntries) list.erase(list.begin());
}

namespace {

// The drop-down list of a history: Enter or a double click takes the focused string.
class THistoryWindow : public TWindow {
public:
    THistoryWindow(const TRect& bounds, const std::vector<std::string>& strings) : TWindow(bounds, "", wnNoNumber) {
        flags = wfClose;
        palette = TWindowPalette::cyan;
        TRect r = Interior();
        // The bar occupies the column just right of the interior, leaving the list its full width.
        auto* bar = new TScrollBar({r.b.x, r.a.y, r.b.x + 1, r.b.y});
        Insert(bar);
        list = new TListBox(r, 1, bar);
        Insert(list);
        // Most recent first.
        list->NewList(std::vector<std::string>(strings.rbegin(), strings.rend()));
    }
    void HandleEvent(TEvent& event) override {
        TWindow::HandleEvent(event);
        // The list has already seen the event through the base call. It leaves Enter uncleared, so
        // the choice is made here; Space and double clicks arrive as cmListItemSelected instead.
        if (event.what == evKeyDown && event.keyDown.keyCode == kbEnter) {
            EndModal(cmOK);
            ClearEvent(event);
        } else if (event.what == evKeyDown && event.keyDown.keyCode == kbEsc) {
            EndModal(cmCancel);
            ClearEvent(event);
        } else if (event.what == evBroadcast && event.message.command == cmListItemSelected) {
            EndModal(cmOK);
            ClearEvent(event);
        } else if (event.what == evCommand && event.message.command == cmCancel) {
            EndModal(cmCancel);
            ClearEvent(event);
        } else if (event.what == evMouseDown && !MouseInView(event.mouse.where)) {
            EndModal(cmCancel);
            ClearEvent(event);
        }
    }
    TListBox* list;
};

}  // namespace

THistory::THistory(const TRect& bounds, TInputLine* aLink, int aHistoryId)
    : TView(bounds), link(aLink), historyId(aHistoryId) {
    // Lets the arrow see Down after the focused input line has passed it up.
    options |= ofPostProcess;
    eventMask |= evBroadcast;
}

std::string_view THistory::GetPalette() const { return PaletteOf(kHistoryPalette); }

void THistory::Draw() {
    TDrawBuffer b;
    std::uint8_t arrow = static_cast<std::uint8_t>(GetColor(1));
    std::uint8_t sides = static_cast<std::uint8_t>(GetColor(2));
    b.moveChar(0, '\xDE', sides, 1);
    b.moveChar(1, '\x19', arrow, 1);
    b.moveChar(2, '\xDD', sides, 1);
    WriteLine(0, 0, size.x, 1, b);
}

// Does nothing without a host or a link. Empty text is ignored by HistoryAdd, so leaving a blank
// field adds no entry.
void THistory::Record() {
    TViewHost* h = Host();
    if (h != nullptr && link != nullptr) HistoryAdd(h->History(historyId), link->data);
}

void THistory::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    bool open = event.what == evMouseDown ||
                (event.what == evKeyDown && event.keyDown.keyCode == kbDown && link != nullptr &&
                 link->GetState(sfFocused));
    if (open && owner != nullptr && Host() != nullptr) {
        ClearEvent(event);
        if (link != nullptr && (link->options & ofSelectable) != 0) link->Focus();
        // Recording before opening makes the current text the newest entry, so the window shows it
        // first and focused.
        Record();
        std::vector<std::string>& strings = Host()->History(historyId);
        // The window surrounds the input line and extends below it. Bounds from (10,5) to (30,6)
        // become (9,4) to (32,12), unless the owner's edges cut them short.
        TRect r = link != nullptr ? link->GetBounds() : GetBounds();
        r.a.x -= 1;
        r.b.x += 1;
        r.a.y -= 1;
        r.b.y = std::min(owner->size.y - 1, r.a.y + 8);
        r.a.x = std::max(0, r.a.x);
        r.b.x = std::min(owner->size.x, r.b.x + 1);
        auto* window = new THistoryWindow(r, strings);
        Command result = owner->ExecView(window);
        // An empty list has no string to take, so even cmOK leaves the input line as it was.
        if (result == cmOK && link != nullptr && window->list->range > 0) {
            TDataValue v;
            v.text = window->list->GetText(window->list->focused, 255);
            link->SetData(v);
            // SetData selects the text only if the line has the focus; this selects it in any
            // case.
            link->SelectAll(true);
            link->DrawView();
        }
        // The window is deleted only after its list has been read, since the list must still exist
        // for GetText.
        delete window;
    } else if (event.what == evBroadcast && link != nullptr &&
               ((event.message.command == cmReleasedFocus && event.message.infoPtr == link) ||
                event.message.command == cmRecordHistory)) {
        // Runs when the linked line loses the focus and when any button is pressed in the group.
        // The second case covers a shortcut or Enter, which can press a button while the line
        // keeps the focus.
        Record();
    }
}

}  // namespace pellux
