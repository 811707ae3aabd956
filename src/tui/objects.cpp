/*
 * Computes with rectangles, translates between characters, key codes and "~"-marked labels, and
 * builds events. Each event factory starts from a default TEvent, sets the kind in what and fills
 * the part that belongs to that kind, so a reader should check what before using a part. Char,
 * Text and Paste go through Key, and BroadcastEvent through CommandEvent, so a change in those two
 * reaches the others. Nothing here keeps state between calls.
 */
#include "tui/objects.h"

#include <algorithm>
#include <initializer_list>
#include <ostream>

namespace pellux {

// Rectangles that do not meet leave crossed edges, which empty() reports: (0,0,2,2) with (5,5,8,8)
// becomes (5,5,2,2), whose width() is -3.
void TRect::intersect(const TRect& r) {
    a.x = std::max(a.x, r.a.x);
    a.y = std::max(a.y, r.a.y);
    b.x = std::min(b.x, r.b.x);
    b.y = std::min(b.y, r.b.y);
}

void TRect::Union(const TRect& r) {
    a.x = std::min(a.x, r.a.x);
    a.y = std::min(a.y, r.a.y);
    b.x = std::max(b.x, r.b.x);
    b.y = std::max(b.y, r.b.y);
}

std::string ToString(const TRect& r) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + std::string.
    std::string text = "(";
    for (int v : {r.a.x, r.a.y, r.b.x, r.b.y}) {
        if (text.size() > 1) text += ',';
        text += std::to_string(v);
    }
    text += ')';
    return text;
}

std::ostream& operator<<(std::ostream& os, const TRect& r) { return os << ToString(r); }

std::ostream& operator<<(std::ostream& os, const TPoint& p) {
    return os << "(" << p.x << "," << p.y << ")";
}

// Letters lose their case here, so GetAltChar gives 'A' back for 'a'.
KeyCode GetAltCode(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(kbAltA + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(kbAlt0 + (c - '0'));
    if (c == ' ') return kbAltSpace;
    return kbNoKey;
}

char GetAltChar(KeyCode code) {
    if (code >= kbAltA && code <= kbAltZ) return static_cast<char>('A' + (code - kbAltA));
    if (code >= kbAlt0 && code < kbAlt0 + 10) return static_cast<char>('0' + (code - kbAlt0));
    if (code == kbAltSpace) return ' ';
    return 0;
}

// A lower-case ASCII letter is returned in upper case, so "E~x~it" gives 'X'; a "~" at the very
// end marks nothing and gives 0.
char HotKey(const std::string& text) {
    std::size_t p = text.find('~');
    if (p == std::string::npos || p + 1 >= text.size()) return 0;
    char c = text[p + 1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c;
}

int CStrLen(const std::string& text) {
    // Counts bytes, not screen cells: "~F~ile" gives 6 - 2 = 4.
    return static_cast<int>(text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '~')));
}

TEvent TEvent::Key(KeyCode code) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = code;
    e.keyDown.charCode = code >= 32 && code < 256 && code != 127 ? static_cast<char>(code) : 0;
    // These four control keys keep their code as character; others, such as kbCtrlK, carry 0.
    if (code == kbEnter || code == kbTab || code == kbBack || code == kbEsc)
        e.keyDown.charCode = static_cast<char>(code);
    return e;
}

// Without the unsigned step, a negative char such as byte 0xE9 would widen to 0xFFE9 instead of
// 0xE9.
TEvent TEvent::Char(char c) { return Key(static_cast<KeyCode>(static_cast<unsigned char>(c))); }

TEvent TEvent::Text(std::string_view utf8) {
    if (utf8.size() == 1 && static_cast<unsigned char>(utf8[0]) < 128) return Char(utf8[0]);
    TEvent e = Key(kbText);
    e.keyDown.charCode = 0;
    e.keyDown.text = std::string(utf8);
    return e;
}

TEvent TEvent::Paste(std::string_view bytes) {
    TEvent e = Key(kbPaste);
    e.keyDown.charCode = 0;
    e.keyDown.text = std::string(bytes);
    return e;
}

TEvent TEvent::CommandEvent(Command command, void* info) {
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = info;
    return e;
}

TEvent TEvent::BroadcastEvent(Command command, void* info) {
    TEvent e = CommandEvent(command, info);
    e.what = evBroadcast;
    return e;
}

TEvent TEvent::Mouse(std::uint16_t what, TPoint where, std::uint8_t buttons) {
    TEvent e;
    e.what = what;
    e.mouse.where = where;
    // A release carries no buttons, even though the parameter defaults to the left one.
    e.mouse.buttons = what == evMouseUp ? 0 : buttons;
    return e;
}

TEvent TEvent::Wheel(TPoint where, int steps) {
    TEvent e;
    e.what = evMouseWheel;
    e.mouse.where = where;
    e.mouse.wheel = steps;
    return e;
}

}  // namespace pellux
