/*
 * Keeps a grid of character cells and provides a screen backend that lives in memory. The push
 * methods queue input, getEvent hands it out in the same order, and flush stores a copy of the
 * drawn screen that cells and text turn back into UTF-8.
 */
#include "tui/backend.h"

#include <algorithm>
#include <cstdlib>

namespace pellux {

void TScreenBuffer::resize(int width, int height) {
    width_ = width;
    height_ = height;
    cells_.assign(static_cast<std::size_t>(width * height), TCell{});
}

// Keeps wide characters from being left in halves. With one at column 4 and its tail at 5, writing
// "a" at 5 blanks column 4, and writing "a" at 4 blanks column 5. A new wide character does not
// write its own tail; the caller must put it.
void TScreenBuffer::put(int x, int y, const TCell& cell) {
    TCell& target = at(x, y);
    if (target.ch == kWideTail && cell.ch != kWideTail && x > 0) at(x - 1, y).ch = U' ';
    if (target.ch != kWideTail && CharWidth(target.ch) == 2 && x + 1 < width_ &&
        at(x + 1, y).ch == kWideTail && CharWidth(cell.ch) != 2)
        at(x + 1, y).ch = U' ';
    target = cell;
}

namespace {

void AppendCell(std::string& s, const TCell& cell) {
    // The tail has no text of its own, so a row with wide characters yields fewer characters than
    // columns.
    if (cell.ch == kWideTail) return;
    AppendUtf8(s, cell.ch);
    if (cell.mark != 0) AppendUtf8(s, cell.mark);
}

}  // namespace

std::string TScreenBuffer::row(int y) const {
    std::string s;
    if (y < 0 || y >= height_) return s;
    for (int x = 0; x < width_; ++x) AppendCell(s, at(x, y));
    return s;
}

MemoryBackend::MemoryBackend(int width, int height) : screen_(width, height) {}

void MemoryBackend::flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    screen_ = screen;
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
    ++flushes_;
    if (keepFrames) frames.push_back(text({0, 0, screen_.width(), screen_.height()}));
}

bool MemoryBackend::getEvent(TEvent& event, int timeoutMs) {
    (void)timeoutMs;
    // An empty queue returns at once; the timeout is not waited for.
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    if (event.what == evNothing) {
        // A resize marker: the new size travels in mouse.where.
        screen_.resize(event.mouse.where.x, event.mouse.where.y);
        event.mouse.where = {};
    }
    return true;
}

bool MemoryBackend::setDenseMode(bool dense) {
    screen_.resize(screen_.width(), dense ? 50 : 25);
    return true;
}

void MemoryBackend::pushText(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t n = CharLengthAt(text, at, TextEncoding::Utf8);
        push(TEvent::Text(std::string_view(text).substr(at, n)));
        at += n;
    }
}

void MemoryBackend::pushClick(TPoint where) {
    push(TEvent::Mouse(evMouseDown, where));
    push(TEvent::Mouse(evMouseUp, where));
}

// Moves both axes together until one is done: (0,0) to (3,1) passes (1,1), (2,1) and (3,1). Equal
// points give just a press and a release.
void MemoryBackend::pushDrag(TPoint from, TPoint to) {
    push(TEvent::Mouse(evMouseDown, from));
    TPoint p = from;
    while (!(p == to)) {
        if (p.x != to.x) p.x += p.x < to.x ? 1 : -1;
        if (p.y != to.y) p.y += p.y < to.y ? 1 : -1;
        push(TEvent::Mouse(evMouseMove, p));
        push(TEvent::Mouse(evMouseAuto, p));
    }
    push(TEvent::Mouse(evMouseUp, to));
}

void MemoryBackend::pushWheel(TPoint where, int steps) {
    for (int i = 0; i < std::abs(steps); ++i) push(TEvent::Wheel(where, steps < 0 ? -1 : 1));
}

// Queued rather than applied at once, so input pushed earlier is still read at the old size.
void MemoryBackend::resizeScreen(int width, int height) {
    TEvent e;
    e.what = evNothing;
    e.mouse.where = {width, height};
    push(e);
}

std::string MemoryBackend::cells(int y, int x, int count) const {
    // A negative count reads to the right edge.
    const int end = count < 0 ? screen_.width() : std::min(screen_.width(), x + count);
    return text({x, y, end, y + 1});
}

std::string MemoryBackend::text(const TRect& r) const {
    std::string s;
    for (int y = r.a.y; y < r.b.y; ++y) {
        if (y > r.a.y) s += '\n';
        for (int x = r.a.x; x < r.b.x; ++x)
            if (x >= 0 && y >= 0 && x < screen_.width() && y < screen_.height())
                AppendCell(s, screen_.at(x, y));
    }
    return s;
}

}  // namespace pellux
