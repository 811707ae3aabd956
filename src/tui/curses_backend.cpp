// The terminal backend. The only file that includes ncurses.
#include "tui/backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <csignal>
#include <cwchar>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace pellux {

namespace {

// Key codes of our own for the bracketed-paste start marker (beyond every ncurses key).
constexpr int kPasteStart = KEY_MAX + 1;
constexpr char kPasteEnd[] = "\033[201~";

// PC colour numbers (blue is 1, red is 4) to curses colour numbers (red is 1, blue is 4).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The signals that end the program while the screen is the program's: a closed terminal or
// window (SIGHUP) and a plain kill (SIGTERM). A handler may do almost nothing, so it only
// notes the signal; the next read of input restores the terminal and ends the program with
// that signal. This one flag is process-wide because signals are.
constexpr int kEndingSignals[] = {SIGHUP, SIGTERM};
volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteEndingSignal(int signal) { pendingSignal = signal; }

class CursesBackend : public Backend {
public:
    CursesBackend(SCREEN* screen);
    ~CursesBackend() override { suspend(); }
    TPoint size() const override { return {COLS, LINES}; }
    void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool getEvent(TEvent& event, int timeoutMs) override;
    bool setDenseMode(bool dense) override;
    void suspend() override;

private:
    // Writes one cell at (x, y): the character itself on a UTF-8 terminal, otherwise ASCII
    // with the terminal's own line-drawing characters for the frames.
    void PutCell(int x, int y, const TCell& cell);
    chtype AsciiGlyph(char32_t ch) const;
    chtype Attribute(std::uint8_t attr) const;
    bool ReadMouse(TEvent& event);
    KeyCode Translate(int c) const;
    void InstallSignalHandlers();
    // After SIGHUP or SIGTERM: restores the terminal and ends the program by that signal.
    void EndOnPendingSignal();
    // What follows an Esc: an Alt key, or the Esc itself.
    void ReadAfterEscape(TEvent& event);
    // Reads the parameters and final byte of a control sequence after its introducer; false
    // when nothing follows the introducer.
    bool ReadControlSequence(std::string& parameters, char& final);
    // The bytes of a bracketed paste, up to its end marker, as one event.
    void ReadPaste(TEvent& event);

    SCREEN* screen_;
    bool active_ = true;
    bool colors_ = false;
    bool sixteen_ = false;
    bool utf8_ = false;
    TScreenBuffer last_{0, 0};
    std::map<int, KeyCode> extended_;
    std::uint8_t buttons_ = 0;
    TPoint mouseWhere_;
    struct sigaction savedActions_[std::size(kEndingSignals)] = {};
};

CursesBackend::CursesBackend(SCREEN* screen) : screen_(screen) {
    set_term(screen_);
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    // How long a lone Esc waits for the rest of an Alt key or a key sequence: the user's
    // ESCDELAY where it is set (a slow link splits Alt-L into Esc and "l" sooner), 25 ms else.
    set_escdelay(EscapeDelayMs(std::getenv("ESCDELAY")));
    InstallSignalHandlers();
    if (has_colors()) {
        start_color();
        colors_ = true;
        sixteen_ = COLORS >= 16;
        int pairs = 0;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg) {
                int pair = bg * 16 + fg + 1;
                if (pair >= COLOR_PAIRS) continue;
                short f = static_cast<short>(kCursesColor[fg & 7] + (sixteen_ && fg >= 8 ? 8 : 0));
                init_pair(static_cast<short>(pair), f, kCursesColor[bg]);
                ++pairs;
            }
        (void)pairs;
    }
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    mouseinterval(0);
    // Report motion while a button is held, so that windows can be dragged.
    std::fputs("\033[?1002h", stdout);
    // Bracketed paste: a paste arrives between ESC[200~ and ESC[201~, so its Ctrl-K or Esc bytes
    // are text, never commands.
    std::fputs("\033[?2004h", stdout);
    std::fflush(stdout);
    define_key("\033[200~", kPasteStart);
    // Keys with Ctrl that terminals send as modified sequences; ncurses names them.
    const std::pair<const char*, KeyCode> names[] = {
        {"kDC5", kbCtrlDel},   {"kIC5", kbCtrlIns},     {"kPRV5", kbCtrlPgUp}, {"kNXT5", kbCtrlPgDn},
        {"kLFT5", kbCtrlLeft}, {"kRIT5", kbCtrlRight},  {"kHOM5", kbCtrlHome}, {"kEND5", kbCtrlEnd},
        {"kDC2", kbShiftDel},  {"kIC2", kbShiftIns}};
    for (const auto& [name, code] : names) {
        char* seq = tigetstr(name);
        if (seq == nullptr || seq == reinterpret_cast<char*>(-1)) continue;
        int key = key_defined(seq);
        if (key > 0) extended_[key] = code;
    }
    curs_set(0);
    clear();
    refresh();
}

void CursesBackend::InstallSignalHandlers() {
    struct sigaction action = {};
    action.sa_handler = NoteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the signal ends a wait for input at once
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &action, &savedActions_[i]);
}

void CursesBackend::EndOnPendingSignal() {
    const int signal = pendingSignal;
    if (signal == 0) return;
    suspend();  // the terminal as it was before the program started
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CursesBackend::suspend() {
    if (!active_) return;
    active_ = false;
    std::fputs("\033[?2004l\033[?1002l", stdout);
    std::fflush(stdout);
    endwin();
    delscreen(screen_);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &savedActions_[i], nullptr);
}

chtype CursesBackend::AsciiGlyph(char32_t ch) const {
    switch (ch) {
        case 0x2502: case 0x2551: return ACS_VLINE;
        case 0x2500: case 0x2550: return ACS_HLINE;
        case 0x250C: case 0x2554: return ACS_ULCORNER;
        case 0x2510: case 0x2557: return ACS_URCORNER;
        case 0x2514: case 0x255A: return ACS_LLCORNER;
        case 0x2518: case 0x255D: return ACS_LRCORNER;
        case 0x251C: case 0x2560: return ACS_LTEE;
        case 0x2524: case 0x2563: return ACS_RTEE;
        case 0x252C: case 0x2566: return ACS_TTEE;
        case 0x2534: case 0x2569: return ACS_BTEE;
        case 0x253C: case 0x256C: return ACS_PLUS;
        case 0x2591: return ACS_BOARD;
        case 0x2592: case 0x2593: return ACS_CKBOARD;
        case 0x2588: case 0x25A0: return ACS_BLOCK;
        case 0x2584: case 0x2580: case 0x258C: case 0x2590: return ' ';
        case 0x25BA: return ACS_RARROW;
        case 0x25C4: return ACS_LARROW;
        case 0x25B2: case 0x2191: return ACS_UARROW;
        case 0x25BC: case 0x2193: return ACS_DARROW;
        case 0x2195: return '|';
        case 0x2022: return ACS_BULLET;
        case 0x263C: return '*';
        default: break;
    }
    if (ch < 32 || ch >= 127) return '?';
    return static_cast<chtype>(ch);
}

void CursesBackend::PutCell(int x, int y, const TCell& cell) {
    const chtype attr = Attribute(cell.attr);
    const int width = CharWidth(cell.ch);
    // The terminal's idea of a character's width must be ours, or every later cell of the row
    // would move: a character it measures otherwise is shown as question marks.
    const bool agreed = utf8_ && cell.ch < 0x110000 &&
                        ::wcwidth(static_cast<wchar_t>(cell.ch)) == width;
    if (agreed && (cell.ch >= 127 || cell.mark != 0)) {
        wchar_t text[3] = {static_cast<wchar_t>(cell.ch), static_cast<wchar_t>(cell.mark), 0};
        if (::wcwidth(text[1]) != 0) text[1] = 0;
        cchar_t wide;
        setcchar(&wide, text, attr & (A_ATTRIBUTES & ~A_COLOR), static_cast<short>(PAIR_NUMBER(attr)), nullptr);
        if (y == LINES - 1 && x + width >= COLS)
            mvins_wch(y, x, &wide);
        else
            mvadd_wch(y, x, &wide);
        return;
    }
    const chtype glyph = agreed ? static_cast<chtype>(cell.ch) : AsciiGlyph(cell.ch);
    for (int k = 0; k < std::max(width, 1); ++k) {
        // The bottom-right cell would scroll some terminals; ncurses handles it with insch.
        if (y == LINES - 1 && x + k == COLS - 1)
            mvinsch(y, x + k, glyph | attr);
        else
            mvaddch(y, x + k, glyph | attr);
    }
}

chtype CursesBackend::Attribute(std::uint8_t attr) const {
    if (!colors_) return (attr & 0x70) == 0x70 || (attr & 0x70) == 0x20 ? A_REVERSE : A_NORMAL;
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    int pair = bg * 16 + fg + 1;
    chtype extra = !sixteen_ && fg >= 8 ? A_BOLD : A_NORMAL;
    if (pair >= COLOR_PAIRS) {
        pair = bg * 16 + (fg & 7) + 1;
        extra = fg >= 8 ? A_BOLD : A_NORMAL;
    }
    if (pair >= COLOR_PAIRS) return A_REVERSE;
    return COLOR_PAIR(pair) | extra;
}

void CursesBackend::flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    if (!active_) return;
    bool full = last_.width() != screen.width() || last_.height() != screen.height();
    int w = std::min(screen.width(), COLS), h = std::min(screen.height(), LINES);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const TCell& c = screen.at(x, y);
            const bool wide = c.ch != kWideTail && CharWidth(c.ch) == 2 && x + 1 < w;
            const bool changed = full || !(last_.at(x, y) == c) ||
                                 (wide && !(last_.at(x + 1, y) == screen.at(x + 1, y)));
            // The right half of a wide character is written with its left half.
            if (!changed || c.ch == kWideTail) continue;
            PutCell(x, y, wide || CharWidth(c.ch) != 2 ? c : TCell{U' ', 0, c.attr});
        }
    }
    last_ = screen;
    if (cursorVisible && cursor.x < COLS && cursor.y < LINES) {
        curs_set(1);
        move(cursor.y, cursor.x);
    } else {
        curs_set(0);
    }
    refresh();
}

KeyCode CursesBackend::Translate(int c) const {
    if (c >= KEY_F(1) && c <= KEY_F(12)) return static_cast<KeyCode>(kbF1 + (c - KEY_F(1)));
    if (c >= KEY_F(13) && c <= KEY_F(24)) return static_cast<KeyCode>(kbShiftF1 + (c - KEY_F(13)));
    if (c >= KEY_F(25) && c <= KEY_F(36)) return static_cast<KeyCode>(kbCtrlF1 + (c - KEY_F(25)));
    if (c >= KEY_F(49) && c <= KEY_F(60)) return static_cast<KeyCode>(kbAltF1 + (c - KEY_F(49)));
    switch (c) {
        case KEY_UP: return kbUp;
        case KEY_DOWN: return kbDown;
        case KEY_LEFT: return kbLeft;
        case KEY_RIGHT: return kbRight;
        case KEY_HOME: return kbHome;
        case KEY_END: return kbEnd;
        case KEY_PPAGE: return kbPgUp;
        case KEY_NPAGE: return kbPgDn;
        case KEY_IC: return kbIns;
        case KEY_DC: return kbDel;
        case KEY_BTAB: return kbShiftTab;
        case KEY_SDC: return kbShiftDel;
        case KEY_SIC: return kbShiftIns;
        case KEY_BACKSPACE: case 127: case 8: return kbBack;
        case KEY_ENTER: case 13: case 10: return kbEnter;
        default: break;
    }
    auto it = extended_.find(c);
    if (it != extended_.end()) return it->second;
    if (c >= 0 && c < 256) return static_cast<KeyCode>(c);
    return kbNoKey;
}

bool CursesBackend::ReadMouse(TEvent& event) {
    MEVENT m;
    if (getmouse(&m) != OK) return false;
    TPoint where{m.x, m.y};
    mmask_t s = m.bstate;
    if ((s & (BUTTON4_PRESSED | BUTTON5_PRESSED)) != 0) {
        event = TEvent::Wheel(where, (s & BUTTON4_PRESSED) != 0 ? -1 : 1);
        return true;
    }
    if ((s & (BUTTON1_PRESSED | BUTTON3_PRESSED)) != 0) {
        buttons_ = (s & BUTTON1_PRESSED) != 0 ? mbLeftButton : mbRightButton;
        event = TEvent::Mouse(evMouseDown, where, buttons_);
    } else if ((s & (BUTTON1_RELEASED | BUTTON3_RELEASED)) != 0) {
        buttons_ = 0;
        event = TEvent::Mouse(evMouseUp, where, 0);
    } else if ((s & (BUTTON1_CLICKED | BUTTON3_CLICKED)) != 0) {
        // Press and release reported at once: deliver the press now, the release after it.
        event = TEvent::Mouse(evMouseDown, where, (s & BUTTON1_CLICKED) != 0 ? mbLeftButton : mbRightButton);
        m.bstate = (s & BUTTON1_CLICKED) != 0 ? BUTTON1_RELEASED : BUTTON3_RELEASED;
        ungetmouse(&m);
    } else if ((s & BUTTON1_DOUBLE_CLICKED) != 0) {
        event = TEvent::Mouse(evMouseDown, where, mbLeftButton);
        event.mouse.doubleClick = true;
    } else if ((s & REPORT_MOUSE_POSITION) != 0) {
        event = TEvent::Mouse(evMouseMove, where, buttons_);
        event.mouse.buttons = buttons_;
    } else {
        return false;
    }
    mouseWhere_ = where;
    return true;
}

bool CursesBackend::getEvent(TEvent& event, int timeoutMs) {
    EndOnPendingSignal();
    if (!active_) return false;
    timeout(buttons_ != 0 ? 50 : timeoutMs);
    wint_t wc = 0;
    const int got = get_wch(&wc);
    EndOnPendingSignal();
    if (got == ERR) {
        if (buttons_ == 0) return false;
        event = TEvent::Mouse(evMouseAuto, mouseWhere_, buttons_);
        return true;
    }
    if (got == KEY_CODE_YES) {
        const int c = static_cast<int>(wc);
        if (c == KEY_RESIZE) {
            event = TEvent{};
            return true;
        }
        if (c == KEY_MOUSE) return ReadMouse(event);
        if (c == kPasteStart) {
            ReadPaste(event);
            return true;
        }
        const KeyCode code = Translate(c);
        if (code == kbNoKey) return false;
        event = TEvent::Key(code);
        return true;
    }
    if (wc == 27) {
        ReadAfterEscape(event);
        // A control sequence of no known key is dropped, never typed as text.
        return !(event.what == evKeyDown && event.keyDown.keyCode == kbNoKey);
    }
    // A typed character beyond ASCII comes whole, as its UTF-8.
    if (wc >= 128) {
        std::string utf8;
        AppendUtf8(utf8, static_cast<char32_t>(wc));
        event = TEvent::Text(utf8);
        return true;
    }
    const KeyCode code = Translate(static_cast<int>(wc));
    if (code == kbNoKey) return false;
    event = TEvent::Key(code);
    return true;
}

void CursesBackend::ReadAfterEscape(TEvent& event) {
    // Alt with a key arrives as Esc followed by the key.
    timeout(0);
    wint_t next = 0;
    const int got = get_wch(&next);
    event = TEvent::Key(kbEsc);
    if (got == ERR) return;
    if (got == KEY_CODE_YES) {
        const int c = static_cast<int>(next);
        if (c >= KEY_F(1) && c <= KEY_F(12)) {
            event = TEvent::Key(static_cast<KeyCode>(kbAltF1 + (c - KEY_F(1))));
            return;
        }
        ungetch(c);
        return;
    }
    if (next == '[' || next == 'O') {
        std::string parameters;
        char final = 0;
        if (ReadControlSequence(parameters, final)) {
            event = TEvent::Key(KeyOfControlSequence(static_cast<char>(next), parameters, final));
            return;
        }
        // Esc and the letter alone: Alt with it.
    }
    if (next > 0 && next < 128) {
        const KeyCode alt = GetAltCode(static_cast<char>(next));
        if (alt != kbNoKey) {
            event = TEvent::Key(alt);
            return;
        }
    }
    unget_wch(static_cast<wchar_t>(next));
}

bool CursesBackend::ReadControlSequence(std::string& parameters, char& final) {
    // The rest of a sequence comes at once; a short wait covers a slow link.
    timeout(std::max(get_escdelay(), 25));
    for (int i = 0; i < 16; ++i) {
        const int c = getch();
        if (c == ERR) return i > 0;  // cut short: dropped as a sequence of no key
        if (c >= 0x20 && c <= 0x3F) {
            parameters += static_cast<char>(c);
            continue;
        }
        final = c >= 0x40 && c <= 0x7E ? static_cast<char>(c) : 0;
        return true;
    }
    return true;
}

void CursesBackend::ReadPaste(TEvent& event) {
    // Raw bytes until the end marker: with the keypad off nothing in the paste is read as a key.
    keypad(stdscr, FALSE);
    timeout(100);
    const std::string_view end(kPasteEnd);
    std::string bytes;
    int quiet = 0;
    while (quiet < 20) {  // a paste whose end marker never comes ends after two quiet seconds
        const int c = getch();
        if (c == ERR) {
            ++quiet;
            continue;
        }
        quiet = 0;
        bytes += static_cast<char>(c);
        if (bytes.size() >= end.size() && std::string_view(bytes).substr(bytes.size() - end.size()) == end) {
            bytes.resize(bytes.size() - end.size());
            break;
        }
    }
    keypad(stdscr, TRUE);
    event = TEvent::Paste(bytes);
}

bool CursesBackend::setDenseMode(bool dense) {
    // Terminals of the xterm family resize their window on request; others cannot switch.
    const char* term = std::getenv("TERM");
    if (term == nullptr || std::strncmp(term, "xterm", 5) != 0) return false;
    std::printf("\033[8;%d;%dt", dense ? 50 : 25, COLS);
    std::fflush(stdout);
    return true;
}

}  // namespace

int EscapeDelayMs(const char* value) {
    constexpr int kDefault = 25;
    if (value == nullptr || *value == '\0') return kDefault;
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) return kDefault;
    return static_cast<int>(ms);
}

KeyCode KeyOfControlSequence(char introducer, std::string_view parameters, char final) {
    // "1;5" is Ctrl, "1;2" Shift: the modifier follows the first parameter.
    const std::size_t semicolon = parameters.find(';');
    const std::string_view first = parameters.substr(0, semicolon);
    const std::string_view modifier =
        semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
    const bool ctrl = modifier == "5";
    const bool shift = modifier == "2";
    switch (final) {
        case 'A': return kbUp;
        case 'B': return kbDown;
        case 'C': return ctrl ? kbCtrlRight : kbRight;
        case 'D': return ctrl ? kbCtrlLeft : kbLeft;
        case 'H': return ctrl ? kbCtrlHome : kbHome;
        case 'F': return ctrl ? kbCtrlEnd : kbEnd;
        case 'Z': return introducer == '[' ? kbShiftTab : kbNoKey;
        case 'P': case 'Q': case 'R': case 'S':
            return static_cast<KeyCode>(kbF1 + (final - 'P'));
        default: break;
    }
    if (final != '~' || introducer != '[') return kbNoKey;
    int n = 0;
    for (char c : first) {
        if (c < '0' || c > '9') return kbNoKey;
        n = n * 10 + (c - '0');
    }
    switch (n) {
        case 1: case 7: return ctrl ? kbCtrlHome : kbHome;
        case 4: case 8: return ctrl ? kbCtrlEnd : kbEnd;
        case 2: return ctrl ? kbCtrlIns : shift ? kbShiftIns : kbIns;
        case 3: return ctrl ? kbCtrlDel : shift ? kbShiftDel : kbDel;
        case 5: return ctrl ? kbCtrlPgUp : kbPgUp;
        case 6: return ctrl ? kbCtrlPgDn : kbPgDn;
        case 11: case 12: case 13: case 14: case 15: return static_cast<KeyCode>(kbF1 + (n - 11));
        case 17: case 18: case 19: case 20: case 21: return static_cast<KeyCode>(kbF6 + (n - 17));
        case 23: case 24: return static_cast<KeyCode>(kbF11 + (n - 23));
        default: return kbNoKey;
    }
}

std::unique_ptr<Backend> OpenTerminalBackend() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
    std::setlocale(LC_CTYPE, "");
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) return nullptr;
    return std::make_unique<CursesBackend>(screen);
}

}  // namespace pellux
