// Basic values of the text-mode framework: points, rectangles, key codes and events.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "tui/commands.h"

namespace pellux {

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
    TPoint operator+(const TPoint& p) const { return {x + p.x, y + p.y}; }
    TPoint operator-(const TPoint& p) const { return {x - p.x, y - p.y}; }
};

// A rectangle with exclusive right and bottom edges: (a.x, a.y) to (b.x - 1, b.y - 1).
struct TRect {
    TPoint a, b;
    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint p1, TPoint p2) : a(p1), b(p2) {}

    void move(int dx, int dy) { a.x += dx; a.y += dy; b.x += dx; b.y += dy; }
    void grow(int dx, int dy) { a.x -= dx; a.y -= dy; b.x += dx; b.y += dy; }
    void intersect(const TRect& r);
    void Union(const TRect& r);
    bool contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
    bool empty() const { return a.x >= b.x || a.y >= b.y; }
    int width() const { return b.x - a.x; }
    int height() const { return b.y - a.y; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

std::string ToString(const TRect& r);
std::ostream& operator<<(std::ostream& os, const TRect& r);
std::ostream& operator<<(std::ostream& os, const TPoint& p);

// Key codes. Plain characters and control characters are their own code (kbEnter is 13,
// kbCtrlK is 11); the other keys have codes above 255.
using KeyCode = std::uint16_t;
constexpr KeyCode kbNoKey = 0;
constexpr KeyCode kbCtrlA = 0x01, kbCtrlB = 0x02, kbCtrlC = 0x03, kbCtrlD = 0x04,
                  kbCtrlE = 0x05, kbCtrlF = 0x06, kbCtrlG = 0x07, kbBack = 0x08,
                  kbTab = 0x09, kbCtrlJ = 0x0A, kbCtrlK = 0x0B, kbCtrlL = 0x0C,
                  kbEnter = 0x0D, kbCtrlN = 0x0E, kbCtrlO = 0x0F, kbCtrlP = 0x10,
                  kbCtrlQ = 0x11, kbCtrlR = 0x12, kbCtrlS = 0x13, kbCtrlT = 0x14,
                  kbCtrlU = 0x15, kbCtrlV = 0x16, kbCtrlW = 0x17, kbCtrlX = 0x18,
                  kbCtrlY = 0x19, kbCtrlZ = 0x1A, kbEsc = 0x1B;
constexpr KeyCode kbSpecial = 0x100;
constexpr KeyCode kbUp = 0x101, kbDown = 0x102, kbLeft = 0x103, kbRight = 0x104,
                  kbHome = 0x105, kbEnd = 0x106, kbPgUp = 0x107, kbPgDn = 0x108,
                  kbIns = 0x109, kbDel = 0x10A, kbShiftTab = 0x10B, kbCtrlPgUp = 0x10C,
                  kbCtrlPgDn = 0x10D, kbCtrlLeft = 0x10E, kbCtrlRight = 0x10F,
                  kbCtrlHome = 0x110, kbCtrlEnd = 0x111, kbShiftDel = 0x112,
                  kbShiftIns = 0x113, kbCtrlIns = 0x114, kbCtrlDel = 0x115,
                  kbCtrlEnter = 0x116, kbAltSpace = 0x117, kbCtrlBack = 0x118;
// A typed character beyond ASCII (its UTF-8 in TKeyEvent::text), and a bracketed paste from the
// terminal: the pasted bytes in TKeyEvent::text, one event, so that a pasted Ctrl-K or Esc is
// text and never a command.
constexpr KeyCode kbText = 0x11E, kbPaste = 0x11F;
// Function keys: kbF1 + n - 1; with Shift, Ctrl and Alt in their own blocks of twelve.
constexpr KeyCode kbF1 = 0x120, kbF2 = 0x121, kbF3 = 0x122, kbF4 = 0x123, kbF5 = 0x124,
                  kbF6 = 0x125, kbF7 = 0x126, kbF8 = 0x127, kbF9 = 0x128, kbF10 = 0x129,
                  kbF11 = 0x12A, kbF12 = 0x12B;
constexpr KeyCode kbShiftF1 = 0x130, kbShiftF6 = 0x135, kbShiftF10 = 0x139;
constexpr KeyCode kbCtrlF1 = 0x140, kbCtrlF5 = 0x144, kbCtrlF10 = 0x149;
constexpr KeyCode kbAltF1 = 0x150, kbAltF3 = 0x152, kbAltF10 = 0x159;
// Alt with a letter: kbAltA + (letter - 'A'); Alt with a digit: kbAlt0 + digit.
constexpr KeyCode kbAltA = 0x160, kbAltB = 0x161, kbAltC = 0x162, kbAltD = 0x163,
                  kbAltE = 0x164, kbAltF = 0x165, kbAltG = 0x166, kbAltH = 0x167,
                  kbAltI = 0x168, kbAltJ = 0x169, kbAltK = 0x16A, kbAltL = 0x16B,
                  kbAltM = 0x16C, kbAltN = 0x16D, kbAltO = 0x16E, kbAltP = 0x16F,
                  kbAltQ = 0x170, kbAltR = 0x171, kbAltS = 0x172, kbAltT = 0x173,
                  kbAltU = 0x174, kbAltV = 0x175, kbAltW = 0x176, kbAltX = 0x177,
                  kbAltY = 0x178, kbAltZ = 0x179;
constexpr KeyCode kbAlt0 = 0x180;

// The Alt key code for a letter or digit (kbNoKey for other characters), and back.
KeyCode GetAltCode(char c);
char GetAltChar(KeyCode code);
// The character marked with "~" in a label ("E~x~it" gives 'x'), or 0.
char HotKey(const std::string& text);
// The length of a label without its "~" marks.
int CStrLen(const std::string& text);

// Event kinds.
constexpr std::uint16_t evNothing = 0x0000;
constexpr std::uint16_t evMouseDown = 0x0001;
constexpr std::uint16_t evMouseUp = 0x0002;
constexpr std::uint16_t evMouseMove = 0x0004;
constexpr std::uint16_t evMouseAuto = 0x0008;  // repeated while a button is held
constexpr std::uint16_t evKeyDown = 0x0010;
// The mouse wheel turned over a view: mouse.wheel is -1 (up) or +1 (down); no button is down.
constexpr std::uint16_t evMouseWheel = 0x0020;
constexpr std::uint16_t evCommand = 0x0100;
constexpr std::uint16_t evBroadcast = 0x0200;
constexpr std::uint16_t evMouse = 0x002F;
constexpr std::uint16_t evKeyboard = 0x0010;
constexpr std::uint16_t evMessage = 0xFF00;

constexpr std::uint8_t mbLeftButton = 0x01;
constexpr std::uint8_t mbRightButton = 0x02;

struct TMouseEvent {
    TPoint where;
    std::uint8_t buttons = 0;
    bool doubleClick = false;
    int wheel = 0;
};

struct TKeyEvent {
    KeyCode keyCode = kbNoKey;
    char charCode = 0;  // the character typed, 0 for keys without one
    std::string text;   // kbText: the character as UTF-8; kbPaste: the pasted bytes
};

struct TMessageEvent {
    Command command = 0;
    void* infoPtr = nullptr;
};

struct TEvent {
    std::uint16_t what = evNothing;
    TMouseEvent mouse;
    TKeyEvent keyDown;
    TMessageEvent message;

    static TEvent Key(KeyCode code);
    static TEvent Char(char c);
    // One typed character given as UTF-8: an ASCII character is its own key, any other kbText.
    static TEvent Text(std::string_view utf8);
    static TEvent Paste(std::string_view bytes);
    static TEvent CommandEvent(Command command, void* info = nullptr);
    static TEvent BroadcastEvent(Command command, void* info = nullptr);
    static TEvent Mouse(std::uint16_t what, TPoint where, std::uint8_t buttons = mbLeftButton);
    static TEvent Wheel(TPoint where, int steps);
};

// Framework commands beside the standard ones of tui/commands.h.
constexpr Command cmCut = 20, cmCopy = 21, cmPaste = 22, cmUndo = 23, cmClear = 24,
                  cmTile = 25, cmCascade = 26;
// Broadcasts among views.
constexpr Command cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
                  cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55,
                  cmListItemSelected = 56, cmRecordHistory = 60, cmFileFocused = 102,
                  cmFileDoubleClicked = 103, cmGrabDefault = 61, cmReleaseDefault = 62,
                  cmChangeDir = 63, cmRevert = 64, cmDirSelection = 65;

}  // namespace pellux
