// What a screen cell shows: characters, not bytes. The framework draws its frames with the PC
// character set (box drawing 179..218, shades 176..178, arrows below 32), and documents are
// decided once to be UTF-8 (when every byte sequence is valid) or code page 437. Both come to
// the screen as Unicode code points, one cell each, two for a wide character; control bytes
// never reach the terminal as themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace pellux {

// The code point of a code page 437 glyph (0 shows as a blank; 1..31 and 127 are the PC's
// graphic characters, which the framework draws as arrows and marks).
char32_t Cp437Glyph(std::uint8_t byte);

// The code page 437 byte that shows `c`, or 0 when there is none.
std::uint8_t Cp437ByteOf(char32_t c);

bool IsValidUtf8(std::string_view bytes);

// UTF-8 when every byte sequence of `bytes` is valid UTF-8, code page 437 otherwise.
TextEncoding DecideEncoding(std::string_view bytes);

void AppendUtf8(std::string& out, char32_t c);

// Cells a code point takes on the screen: 0 (combining marks, zero-width characters), 1 or 2
// (East Asian wide and full-width characters, most emoji).
int CharWidth(char32_t c);

// A control character never sent to the terminal: C0 and DEL, C1, and the bidirectional
// controls (which would reorder what the screen shows). Tab is not one of them.
bool IsControlCharacter(char32_t c);

// What stands for a control character on the screen (the control pictures U+2400.., or
// U+FFFD for C1 and bidi controls).
char32_t ControlPlaceholder(char32_t c);

// One character of a text as the screen shows it.
struct TextChar {
    char32_t shown = U' ';  // what the cell shows (a placeholder for a control character)
    int bytes = 1;          // length of the character in the text
    int width = 1;          // cells it takes: 0, 1 or 2
};

// The character of `text` that starts at byte `at` (at < text.size()). In a UTF-8 text an
// invalid byte is read as one code page 437 character, so a reader never stalls.
TextChar ReadTextChar(std::string_view text, std::size_t at, TextEncoding encoding);

// The screen cells a UTF-8 text takes.
int TextWidth(std::string_view text);

// Bytes of the longest start of a UTF-8 `text` that takes at most `cells` cells (0 when its
// first character is wider); a character is never split.
std::size_t CellPrefix(std::string_view text, int cells);

}  // namespace pellux
