/*
 * Turns menu titles, drop-down boxes and a status line into commands. The bar reacts to Alt
 * letters, hot keys, cmMenu and clicks, then runs Track, a modal loop with its own event reading.
 * Track inserts a box under the current title and calls its Run, which may open nested boxes in
 * the same way; the TMenuExit value coming back tells the caller whether to close, move to a
 * neighbour or stay. The command that results is posted as a new event once the boxes are gone.
 * The status line needs no such loop for keys: it rewrites them into commands in place.
 */
#include "tui/menus.h"

#include <algorithm>
#include <cctype>

namespace pellux {

namespace {

// Normal, disabled, shortcut, selected, selected disabled, selected shortcut.
constexpr std::uint8_t kMenuPalette[] = {2, 3, 4, 5, 6, 7};

// The detour through unsigned char is needed because std::toupper is undefined for negative
// values.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

TMenuItem MenuItem(const std::string& name, Command command, KeyCode key, const std::string& param) {
    TMenuItem item;
    item.name = name;
    item.command = command;
    item.keyCode = key;
    item.param = param;
    return item;
}

// The items sit behind a shared_ptr, so copies of this item refer to one and the same TMenu, and
// disabling an entry through one copy shows in the others.
TMenuItem SubMenu(const std::string& name, std::vector<TMenuItem> items) {
    TMenuItem item;
    item.name = name;
    item.subMenu = std::make_shared<TMenu>();
    item.subMenu->items = std::move(items);
    return item;
}

TMenuItem MenuSeparator() { return TMenuItem{}; }

// ---- TMenuView ----

TMenuView::TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu)
    : TView(bounds), menu(std::move(aMenu)) {
    eventMask |= evBroadcast;
}

std::string_view TMenuView::GetPalette() const { return PaletteOf(kMenuPalette); }

// Searches depth first and returns the first match. A disabled submenu hides the hot keys of
// everything below it, and a key set on a submenu item itself is not considered.
static const TMenuItem* FindKeyIn(const TMenu& menu, KeyCode code) {
    for (const TMenuItem& item : menu.items) {
        if (item.IsSeparator() || item.disabled) continue;
        if (item.subMenu) {
            if (const TMenuItem* found = FindKeyIn(*item.subMenu, code)) return found;
        } else if (item.keyCode != kbNoKey && item.keyCode == code) {
            return &item;
        }
    }
    return nullptr;
}

// The pointer refers into the menu's own item vector, so it must not be kept across a change of
// the items.
const TMenuItem* TMenuView::FindHotKey(KeyCode code) const {
    if (!menu || code == kbNoKey) return nullptr;
    return FindKeyIn(*menu, code);
}

// Looks at this menu's own level only, unlike FindHotKey. Separators and disabled items do not
// match, and a zero char, meaning the key has no letter, gives -1.
int TMenuView::FindLetter(char c) const {
    if (!menu || c == 0) return -1;
    c = Upper(c);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const TMenuItem& item = menu->items[i];
        if (!item.IsSeparator() && !item.disabled && HotKey(item.name) == c) return static_cast<int>(i);
    }
    return -1;
}

// ---- TMenuBar ----

TMenuBar::TMenuBar(const TRect& bounds, std::vector<TMenuItem> items)
    : TMenuView(bounds, std::make_shared<TMenu>()) {
    menu->items = std::move(items);
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

// A title takes its text width plus a blank on either side. With widths 4 and 5 the first three
// titles start at columns 1, 7 and 14. Draw, ItemAt and the placing of boxes in Track rely on this
// one formula.
int TMenuBar::ItemX(int i) const {
    int x = 1;
    for (int k = 0; k < i && k < static_cast<int>(menu->items.size()); ++k)
        x += CStrLen(menu->items[static_cast<std::size_t>(k)].name) + 2;
    return x;
}

void TMenuBar::Draw() {
    // A colour request packs two palette entries: the low byte for plain text and the high byte
    // for the shortcut letter. 0x0301 thus means entry 1 with shortcuts in entry 3.
    std::uint16_t normal = GetColor(0x0301);
    std::uint16_t selected = GetColor(0x0604);
    // Both bytes name the same entry, so a disabled title shows no highlighted letter.
    std::uint16_t disabled = GetColor(0x0202);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(normal), size.x);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const TMenuItem& item = menu->items[i];
        int x = ItemX(static_cast<int>(i));
        int w = CStrLen(item.name) + 2;
        // A title that would be cut off at the right edge is left out, along with those after it.
        if (x + w > size.x) break;
        std::uint16_t c = static_cast<int>(i) == currentItem ? selected : item.disabled ? disabled : normal;
        b.moveChar(x, ' ', static_cast<std::uint8_t>(c), w);
        b.moveCStr(x + 1, item.name, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8));
    }
    WriteLine(0, 0, size.x, 1, b);
}

// The blanks around a title count as part of it, so neighbouring titles have no dead column
// between them.
int TMenuBar::ItemAt(TPoint global) const {
    TPoint p = MakeLocal(global);
    if (p.y != 0) return -1;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        int x = ItemX(static_cast<int>(i));
        if (p.x >= x && p.x < x + CStrLen(menu->items[i].name) + 2) return static_cast<int>(i);
    }
    return -1;
}

// Track returns 0 when nothing was chosen, and that must not reach the queue as a command.
void TMenuBar::Post(Command command) {
    if (command != 0) PutEvent(TEvent::CommandEvent(command));
}

void TMenuBar::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    switch (event.what) {
        case evKeyDown: {
            char alt = GetAltChar(event.keyDown.keyCode);
            // Alt letters are tried on the titles before hot keys, so a title wins if both use the
            // same key.
            int i = alt != 0 ? FindLetter(alt) : -1;
            if (i >= 0) {
                // The key is used up before Track starts, since Track reads further events itself
                // and returns only when the menu closes.
                ClearEvent(event);
                Post(Track(i, true, nullptr));
            } else if (const TMenuItem* item = FindHotKey(event.keyDown.keyCode)) {
                Command c = item->command;
                ClearEvent(event);
                Post(c);
            }
            break;
        }
        case evCommand:
            if (event.message.command == cmMenu) {
                ClearEvent(event);
                // Highlights the first title without dropping its box; Down, Enter or a letter
                // opens it from there.
                Post(Track(0, false, nullptr));
            }
            break;
        case evMouseDown: {
            int i = ItemAt(event.mouse.where);
            TEvent start = event;
            ClearEvent(event);
            if (i >= 0) Post(Track(i, true, &start));
            break;
        }
        default: break;
    }
}

// Runs until the menu closes and returns the chosen command or 0. The open flag separates two
// states: a box is shown and Run reads the input, or just a title is highlighted and the loop
// below reads it. Because open survives a move to a neighbour, the next pass drops that title's
// box at once.
Command TMenuBar::Track(int first, bool open, const TEvent* mouseStart) {
    (void)mouseStart;
    int n = static_cast<int>(menu->items.size());
    if (n == 0 || owner == nullptr) return 0;
    currentItem = std::clamp(first, 0, n - 1);
    Command result = 0;
    TViewHost* h = Host();
    while (true) {
        DrawView();
        const TMenuItem& item = menu->items[static_cast<std::size_t>(currentItem)];
        if (open) {
            // A title without a submenu acts as a command as soon as it is opened; if it is
            // disabled, the menu closes with 0.
            if (!item.subMenu) {
                if (!item.disabled) result = item.command;
                break;
            }
            TMenuBox* box = new TMenuBox({ItemX(currentItem), origin.y + 1}, item.subMenu, this,
                                         owner->size.x);
            owner->Insert(box);
            Command chosen = 0;
            char letter = 0;
            TEvent mouse;
            TMenuExit exit = box->Run(chosen, letter, mouse);
            // Run leaves the box in the owner, so it has to be removed here before the result is
            // acted on or another box is inserted.
            Destroy(box);
            if (exit == TMenuExit::chosen || exit == TMenuExit::closeAll) {
                // For closeAll, chosen is 0 or the command of a hot key pressed inside the box.
                result = chosen;
                break;
            }
            // Esc in a box goes back one stage: the box closes but its title stays highlighted.
            if (exit == TMenuExit::cancelled) open = false;
            // Adding n before the modulo keeps the value from going negative: with 4 titles, left
            // from 0 gives (0 + 3) % 4 = 3.
            if (exit == TMenuExit::left) currentItem = (currentItem + n - 1) % n;
            if (exit == TMenuExit::right) currentItem = (currentItem + 1) % n;
            if (exit == TMenuExit::letter) {
                int i = FindLetter(letter);
                if (i >= 0) currentItem = i;
            }
            if (exit == TMenuExit::barMouse) {
                // A click on the open menu's own title closes it; dragging over the titles or
                // clicking another one switches menus.
                int i = ItemAt(mouse.mouse.where);
                if (i < 0 || (i == currentItem && mouse.what == evMouseDown)) break;
                currentItem = i;
            }
            continue;
        }
        TEvent e;
        GetEvent(e);
        if (e.what == evNothing) {
            // Without this test the loop would spin forever once the host has no more input to
            // give.
            if (h == nullptr || h->InputExhausted()) break;
            continue;
        }
        if (e.what == evKeyDown) {
            KeyCode k = e.keyDown.keyCode;
            if (k == kbLeft) {
                currentItem = (currentItem + n - 1) % n;
            } else if (k == kbRight) {
                currentItem = (currentItem + 1) % n;
            } else if (k == kbDown || k == kbEnter) {
                open = true;
            } else if (k == kbEsc) {
                break;
            } else {
                // With no box open a plain letter works like its Alt form. Hot keys come last,
                // after the titles had their chance.
                char c = GetAltChar(k);
                if (c == 0) c = e.keyDown.charCode;
                int i = FindLetter(c);
                if (i >= 0) {
                    currentItem = i;
                    open = true;
                } else if (const TMenuItem* hot = FindHotKey(k)) {
                    result = hot->command;
                    break;
                }
            }
        } else if (e.what == evMouseDown) {
            int i = ItemAt(e.mouse.where);
            if (i < 0) break;
            currentItem = i;
            open = true;
        } else if (e.what == evCommand) {
            // A status-line key (Alt-X, F10 again): close the menu and let it through.
            if (e.message.command != cmMenu) PutEvent(e);
            break;
        }
    }
    // Clears the highlight before the last redraw; -1 matches no title.
    currentItem = -1;
    DrawView();
    return result;
}

// ---- TMenuBox ----

TPoint TMenuBox::SizeFor(const TMenu& menu) {
    int w = 10;
    for (const TMenuItem& item : menu.items) {
        if (item.IsSeparator()) continue;
        int l = CStrLen(item.name) + 6;
        if (!item.param.empty()) l += CStrLen(item.param) + 2;
        w = std::max(w, l);
    }
    return {w, static_cast<int>(menu.items.size()) + 2};
}

// Starts with empty bounds because the size depends on the menu. A box that would pass the right
// edge is pushed left: 14 wide at column 70 of 80 moves to 66, and one wider than the limit starts
// at 0.
TMenuBox::TMenuBox(TPoint where, std::shared_ptr<TMenu> aMenu, TMenuBar* root, int limitWidth)
    : TMenuView({0, 0, 0, 0}, std::move(aMenu)), root_(root) {
    TPoint s = SizeFor(*menu);
    where.x = std::max(0, std::min(where.x, limitWidth - s.x));
    SetBounds({where, where + s});
    state |= sfShadow;
    // The highlight starts on the first item that is not a separator, even a disabled one; choose
    // refuses that one later.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        if (!menu->items[i].IsSeparator()) {
            currentItem = static_cast<int>(i);
            break;
        }
    }
}

void TMenuBox::Draw() {
    std::uint16_t normal = GetColor(0x0301);
    std::uint16_t selected = GetColor(0x0604);
    std::uint16_t disabled = GetColor(0x0202);
    std::uint16_t selectedDisabled = GetColor(0x0505);
    std::uint8_t frame = static_cast<std::uint8_t>(normal);
    TDrawBuffer b;
    // The frame bytes are line-drawing characters of code page 437, with corners here and at the
    // bottom and tees where a separator meets the sides.
    b.moveChar(0, '\xDA', frame, 1);
    b.moveChar(1, '\xC4', frame, size.x - 2);
    b.moveChar(size.x - 1, '\xBF', frame, 1);
    WriteLine(0, 0, size.x, 1, b);
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const TMenuItem& item = menu->items[i];
        // Item i is drawn at row i + 1, below the top frame. ItemAt undoes this with p.y - 1.
        int y = static_cast<int>(i) + 1;
        TDrawBuffer row;
        if (item.IsSeparator()) {
            row.moveChar(0, '\xC3', frame, 1);
            row.moveChar(1, '\xC4', frame, size.x - 2);
            row.moveChar(size.x - 1, '\xB4', frame, 1);
        } else {
            bool isCurrent = static_cast<int>(i) == currentItem;
            std::uint16_t c = isCurrent ? (item.disabled ? selectedDisabled : selected)
                                        : (item.disabled ? disabled : normal);
            row.moveChar(0, '\xB3', frame, 1);
            row.moveChar(1, ' ', static_cast<std::uint8_t>(c), size.x - 2);
            row.moveCStr(3, item.name, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8));
            if (!item.param.empty())
                row.moveStr(size.x - 3 - CStrLen(item.param), item.param, static_cast<std::uint8_t>(c));
            if (item.subMenu) row.moveChar(size.x - 3, '\x10', static_cast<std::uint8_t>(c), 1);
            row.moveChar(size.x - 1, '\xB3', frame, 1);
        }
        WriteLine(0, y, size.x, 1, row);
    }
    TDrawBuffer bottom;
    bottom.moveChar(0, '\xC0', frame, 1);
    bottom.moveChar(1, '\xC4', frame, size.x - 2);
    bottom.moveChar(size.x - 1, '\xD9', frame, 1);
    WriteLine(0, size.y - 1, size.x, 1, bottom);
}

int TMenuBox::ItemAt(TPoint global) const {
    TPoint p = MakeLocal(global);
    // The frame is not part of an item. Since the height is the item count plus 2, the rows left
    // over map onto valid indexes.
    if (p.x < 1 || p.x >= size.x - 1 || p.y < 1 || p.y >= size.y - 1) return -1;
    int i = p.y - 1;
    if (menu->items[static_cast<std::size_t>(i)].IsSeparator()) return -1;
    return i;
}

// Wraps at both ends and steps over separators, but stops on disabled items. If there is nothing
// but separators, the loop ends after n tries and currentItem stays.
void TMenuBox::MoveBy(int step) {
    int n = static_cast<int>(menu->items.size());
    if (n == 0) return;
    int i = currentItem;
    for (int k = 0; k < n; ++k) {
        // In C++ the remainder of a negative number is negative, so n is added and the modulo
        // taken again: from 0 with step -1 and n = 5 this gives (-1 + 5) % 5 = 4.
        i = ((i + step) % n + n) % n;
        if (!menu->items[static_cast<std::size_t>(i)].IsSeparator()) {
            currentItem = i;
            return;
        }
    }
}

// The return value says which output counts: chosen for chosen and closeAll, letter for letter,
// mouse for barMouse. The caller inserts the box beforehand and destroys it afterwards.
TMenuExit TMenuBox::Run(Command& chosen, char& letter, TEvent& mouse) {
    TViewHost* h = Host();
    // Choosing the current item: its command, or its submenu opened beside this box.
    auto choose = [&](TMenuExit& exit) -> bool {
        if (currentItem < 0) return false;
        const TMenuItem& item = menu->items[static_cast<std::size_t>(currentItem)];
        // A false result means the box stays open and goes on reading events, which is also how a
        // disabled item behaves.
        if (item.disabled) return false;
        if (!item.subMenu) {
            chosen = item.command;
            exit = TMenuExit::chosen;
            return true;
        }
        auto* box = new TMenuBox({origin.x + size.x - 2, origin.y + currentItem + 1}, item.subMenu,
                                 root_, owner != nullptr ? owner->size.x : 80);
        owner->Insert(box);
        // The nested box gets the same output references, so its answer reaches the bar through
        // however many levels are open.
        TMenuExit inner = box->Run(chosen, letter, mouse);
        Destroy(box);
        // Esc and Left close just the nested box. Other exits, such as Right or a click on the
        // bar, concern the bar and are passed up.
        if (inner == TMenuExit::cancelled || inner == TMenuExit::left) return false;
        exit = inner;
        return true;
    };
    while (true) {
        DrawView();
        TEvent e;
        GetEvent(e);
        // The starting value is a placeholder: exit is read only after choose has returned true
        // and set it.
        TMenuExit exit = TMenuExit::cancelled;
        switch (e.what) {
            case evNothing:
                if (h == nullptr || h->InputExhausted()) {
                    chosen = 0;
                    return TMenuExit::closeAll;
                }
                break;
            case evKeyDown: {
                KeyCode k = e.keyDown.keyCode;
                if (k == kbUp) {
                    MoveBy(-1);
                } else if (k == kbDown) {
                    MoveBy(1);
                } else if (k == kbHome) {
                    // Starting at -1 makes the step land on index 0, or on the next item that is
                    // not a separator. End works the same way from 0 backwards.
                    currentItem = -1;
                    MoveBy(1);
                } else if (k == kbEnd) {
                    currentItem = 0;
                    MoveBy(-1);
                } else if (k == kbEnter) {
                    if (choose(exit)) return exit;
                } else if (k == kbEsc) {
                    return TMenuExit::cancelled;
                } else if (k == kbLeft) {
                    return TMenuExit::left;
                } else if (k == kbRight) {
                    // Right enters a submenu if the current item has one, and otherwise asks the
                    // bar for the next title.
                    if (currentItem >= 0 && menu->items[static_cast<std::size_t>(currentItem)].subMenu) {
                        if (choose(exit)) return exit;
                    } else {
                        return TMenuExit::right;
                    }
                } else {
                    char alt = GetAltChar(k);
                    char c = alt != 0 ? alt : e.keyDown.charCode;
                    // The box's own letters come first, with or without Alt. After that an Alt
                    // letter may name another title on the bar, and last comes a hot key from
                    // anywhere in the menu tree, searched from root_.
                    int i = FindLetter(c);
                    if (i >= 0) {
                        currentItem = i;
                        if (choose(exit)) return exit;
                    } else if (alt != 0 && root_->FindLetter(alt) >= 0) {
                        letter = alt;
                        return TMenuExit::letter;
                    } else if (const TMenuItem* hot = root_->FindHotKey(k)) {
                        chosen = hot->command;
                        return TMenuExit::closeAll;
                    }
                }
                break;
            }
            case evMouseDown:
            case evMouseMove:
            case evMouseAuto:
                if (MouseInView(e.mouse.where)) {
                    int i = ItemAt(e.mouse.where);
                    // Pointing at the frame or a separator keeps the previous highlight.
                    if (i >= 0) currentItem = i;
                } else if (root_->MouseInView(e.mouse.where) &&
                           (e.what == evMouseDown || e.mouse.buttons != 0)) {
                    // The bar needs the event's position to find the title. Passing over the bar
                    // with no button held changes nothing.
                    mouse = e;
                    return TMenuExit::barMouse;
                } else if (e.what == evMouseDown) {
                    chosen = 0;
                    return TMenuExit::closeAll;
                }
                break;
            case evMouseUp:
                // Choosing happens on release, so a press can be dragged to another item first.
                // The release that follows a click on a title falls outside the box and leaves it
                // open.
                if (MouseInView(e.mouse.where) && ItemAt(e.mouse.where) >= 0) {
                    currentItem = ItemAt(e.mouse.where);
                    if (choose(exit)) return exit;
                }
                break;
            case evCommand:
                // A command from elsewhere is queued again so it runs after the menu has closed;
                // cmMenu is dropped because it would open the menu again.
                if (e.message.command != cmMenu) PutEvent(e);
                chosen = 0;
                return TMenuExit::closeAll;
            default: break;
        }
    }
}

// ---- TStatusLine ----

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusItem> aItems)
    : TView(bounds), items(std::move(aItems)) {
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    options |= ofPreProcess;
    eventMask |= evBroadcast;
}

std::string_view TStatusLine::GetPalette() const { return PaletteOf(kMenuPalette); }

void TStatusLine::Draw() {
    std::uint16_t normal = GetColor(0x0301);
    std::uint16_t selected = GetColor(0x0604);
    TDrawBuffer b;
    b.moveChar(0, ' ', static_cast<std::uint8_t>(normal), size.x);
    int x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items are laid out from column 0 with a blank on either side of the text. ItemAt repeats
        // this sum, so the two must change together.
        int w = CStrLen(items[i].text) + 2;
        if (x + w > size.x) break;
        std::uint16_t c = static_cast<int>(i) == selected_ ? selected : normal;
        b.moveChar(x, ' ', static_cast<std::uint8_t>(c), w);
        b.moveCStr(x + 1, items[i].text, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8));
        x += w;
    }
    WriteLine(0, 0, size.x, 1, b);
}

int TStatusLine::ItemAt(TPoint global) const {
    TPoint p = MakeLocal(global);
    if (p.y != 0) return -1;
    int x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        int w = CStrLen(items[i].text) + 2;
        if (p.x >= x && p.x < x + w) return static_cast<int>(i);
        x += w;
    }
    return -1;
}

// Rewrites the key event into a command event in place; the first item with a matching key wins.
// Items with kbNoKey can be reached by mouse alone.
bool TStatusLine::TranslateKey(TEvent& event) const {
    if (event.what != evKeyDown) return false;
    for (const TStatusItem& item : items) {
        if (item.keyCode != kbNoKey && item.keyCode == event.keyDown.keyCode) {
            event = TEvent::CommandEvent(item.command);
            return true;
        }
    }
    return false;
}

void TStatusLine::HandleEvent(TEvent& event) {
    TView::HandleEvent(event);
    if (event.what == evMouseDown) {
        selected_ = ItemAt(event.mouse.where);
        while (MouseEvent(event, evMouseMove | evMouseAuto)) selected_ = ItemAt(event.mouse.where);
        // The item under the last position counts, not the one first pressed, so dragging off the
        // line chooses nothing.
        int chosen = ItemAt(event.mouse.where);
        selected_ = -1;
        DrawView();
        ClearEvent(event);
        if (chosen >= 0) PutEvent(TEvent::CommandEvent(items[static_cast<std::size_t>(chosen)].command));
    } else if (event.what == evKeyDown) {
        // The event is not cleared: as a command it carries on to whoever handles it next, whereas
        // a click posts a new event.
        TranslateKey(event);
    }
}

}  // namespace pellux
