// The screen and input device under the framework. Views never see it: the program draws the
// whole view tree into a TScreenBuffer and hands it to the backend, which sends only the cells
// that changed. Two implementations: the terminal (ncurses) and an in-memory screen fed with a
// scripted list of events, for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tui/cells.h"
#include "tui/objects.h"

namespace pellux {

// One character cell: a Unicode code point with at most one combining mark, and an attribute
// byte (foreground in the low nibble, background in the high one). A wide character fills its
// cell and the next, whose ch is kWideTail.
struct TCell {
    char32_t ch = U' ';
    char32_t mark = 0;
    std::uint8_t attr = 0x07;
    friend bool operator==(const TCell&, const TCell&) = default;
};
constexpr char32_t kWideTail = 0;

class TScreenBuffer {
public:
    TScreenBuffer(int width = 80, int height = 25) { resize(width, height); }
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    TCell& at(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    const TCell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    // Writes one cell; a wide character that loses one of its halves to it leaves a blank.
    void put(int x, int y, const TCell& cell);
    // Row y as UTF-8 text (characters only).
    std::string row(int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<TCell> cells_;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual TPoint size() const = 0;
    // Shows the buffer (of size()) and the text cursor (hidden when visible is false).
    virtual void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) = 0;
    // Waits at most timeoutMs for an input event; false when none came. A terminal resize comes
    // as a true result with event.what == evNothing and a new size().
    virtual bool getEvent(TEvent& event, int timeoutMs) = 0;
    // True when no more input will ever come (the end of a test script).
    virtual bool exhausted() const { return false; }
    // Asks for the dense screen mode (43/50 rows) or the normal one (25 rows); false when the
    // display cannot switch.
    virtual bool setDenseMode(bool dense) = 0;
    // Drops the screen before a shell escape or at the end; the destructor calls it too.
    virtual void suspend() {}
};

// The real terminal; null when standard input or output is not a terminal. While it is open,
// SIGHUP and SIGTERM restore the terminal before they end the program.
std::unique_ptr<Backend> OpenTerminalBackend();

// The key of a terminal control sequence that the terminal database did not know (a TERM that
// names another terminal): introducer '[' (CSI) or 'O' (SS3), the parameter bytes, the final
// byte. kbNoKey for a sequence of no known key, which is then dropped rather than typed.
KeyCode KeyOfControlSequence(char introducer, std::string_view parameters, char final);

// The wait in milliseconds for the rest of a key after Esc, from the ESCDELAY environment
// variable's value (null or not a number from 0 to 10000: 25).
int EscapeDelayMs(const char* value);

// A screen in memory and a queue of scripted events, for headless tests.
class MemoryBackend : public Backend {
public:
    MemoryBackend(int width = 80, int height = 25);
    TPoint size() const override { return {screen_.width(), screen_.height()}; }
    void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool getEvent(TEvent& event, int timeoutMs) override;
    bool exhausted() const override { return events_.empty(); }
    bool setDenseMode(bool dense) override;

    // Script.
    void push(const TEvent& event) { events_.push_back(event); }
    void pushKey(KeyCode code) { push(TEvent::Key(code)); }
    // Typed text: one key event per character (a UTF-8 sequence is one kbText event).
    void pushText(const std::string& text);
    // What a terminal's bracketed paste delivers: one kbPaste event holding the bytes.
    void pushPaste(const std::string& bytes) { push(TEvent::Paste(bytes)); }
    void pushClick(TPoint where);  // down and up at one place
    void pushDrag(TPoint from, TPoint to);  // down, repeats along the way, up
    void pushWheel(TPoint where, int steps);  // one wheel event per step (negative: up)
    void resizeScreen(int width, int height);  // a terminal resize, delivered as an event

    // What the last flush showed.
    const TScreenBuffer& screen() const { return screen_; }
    std::string row(int y) const { return screen_.row(y); }
    // `count` cells of row y from column x (to the row's end when count is -1), as UTF-8.
    std::string cells(int y, int x, int count = -1) const;
    // The text of a rectangle, rows joined by '\n'.
    std::string text(const TRect& r) const;
    TPoint cursor() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }
    int flushCount() const { return flushes_; }
    // Every flushed screen as text (rows joined by '\n'), when keepFrames is set.
    bool keepFrames = false;
    std::vector<std::string> frames;

private:
    TScreenBuffer screen_;
    std::deque<TEvent> events_;
    TPoint cursor_;
    bool cursorVisible_ = false;
    int flushes_ = 0;
};

}  // namespace pellux
