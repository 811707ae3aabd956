/*
 * Turns text bytes into the code points and cell counts a screen needs. DecodeUtf8 is the base:
 * validation, character lengths and ReadTextChar all go through it. ReadTextChar also maps bytes
 * through the glyph tables, swaps control characters for placeholders and asks CharWidth for the
 * cells, and TextWidth and CellPrefix add up its results. The functions keep no state beyond
 * constant tables, so they can be called in any order. Loops over a text can finish because an
 * undecodable byte still counts as one byte.
 */
#include "tui/cells.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace pellux {

namespace {

// Indexed by the byte itself, 0 to 31.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Both ends are inclusive; a single code point has first equal to last.
struct Range {
    char32_t first, last;
};

// Zero-width characters: combining marks of the common scripts, zero-width joiners and
// spaces, variation selectors, emoji skin tones.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0816, 0x082D}, {0x0900, 0x0902},
    {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09C1, 0x09C4}, {0x09CD, 0x09CD},
    {0x0A01, 0x0A02}, {0x0A3C, 0x0A3C}, {0x0A41, 0x0A51}, {0x0A70, 0x0A71}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200D}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
    {0x1F3FB, 0x1F3FF}, {0xE0000, 0xE0FFF}};

// Wide characters: East Asian wide and full-width ranges and the emoji shown as pictures.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B},
    {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F3FA},
    {0x1F400, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};

// Binary search, so a table must be sorted ascending with no overlaps; a new range has to go in
// its place, not at the end.
template <std::size_t N>
bool InRanges(const Range (&ranges)[N], char32_t c) {
    const Range* end = std::end(ranges);
    // Finds the first range that ends at or after c; only that one can hold it. For 0x05BE in
    // kZeroWidth this is {0x05BF, 0x05BF}, which starts too late, so the answer is false.
    const Range* it = std::lower_bound(std::begin(ranges), end, c,
                                       [](const Range& r, char32_t v) { return r.last < v; });
    return it != end && it->first <= c;
}

// Length and code point of the UTF-8 sequence at `at`; 0 when it is not a valid one (overlong
// forms, surrogates and values past U+10FFFF are invalid).
std::size_t DecodeUtf8(std::string_view s, std::size_t at, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t n;
    // min is the smallest value that needs a sequence of this length; it is what exposes overlong
    // forms, such as C0 80, which decodes to 0 and is below 0x80.
    char32_t c, min;
    if ((b0 & 0xE0) == 0xC0) n = 2, c = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) n = 3, c = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) n = 4, c = b0 & 0x07, min = 0x10000;
    else return 0;
    // Must come before the loop, which reads up to s[at + n - 1]; a sequence cut off by the end of
    // the text is invalid.
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // The lead byte test lets F5 to F7 through, and the upper limit rejects them here.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    out = c;
    return n;
}

bool IsBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
    if (byte < 32) return kLowGlyphs[byte];
    // 127 belongs to neither table, and the ASCII line below would return it as the control
    // character DEL.
    if (byte == 127) return 0x2302;
    if (byte < 128) return byte;
    return kHighGlyphs[byte - 128];
}

// Printable ASCII maps to itself; the rest is a linear search through Cp437Glyph, so the two
// directions cannot disagree.
std::uint8_t Cp437ByteOf(char32_t c) {
    if (c >= 32 && c < 127) return static_cast<std::uint8_t>(c);
    // Starts at 1 because 0 is the answer for "no such byte".
    for (int b = 1; b < 256; ++b)
        if (b != 32 && Cp437Glyph(static_cast<std::uint8_t>(b)) == c) return static_cast<std::uint8_t>(b);
    return 0;
}

bool IsValidUtf8(std::string_view bytes) {
    char32_t c;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = DecodeUtf8(bytes, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A single bad sequence makes the whole text code page 437. Empty and pure ASCII texts count as
// UTF-8.
TextEncoding DecideEncoding(std::string_view bytes) {
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp437;
}

// The caller passes a valid code point; surrogates and the upper limit are not tested. U+00E9
// takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

int CharWidth(char32_t c) {
    // A shortcut for the commonest characters: both tables start at 0x300 or later.
    if (c < 0x300) return 1;
    // Zero width must be tested first, since some marks also lie inside a wide range: 0x3099 is
    // within {0x3041, 0x33FF} and would otherwise take two cells.
    if (InRanges(kZeroWidth, c)) return 0;
    return InRanges(kWide, c) ? 2 : 1;
}

bool IsControlCharacter(char32_t c) {
    // Has to precede the c < 32 test, which would catch the tab too.
    if (c == U'\t') return false;
    return c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || IsBidiControl(c);
}

char32_t ControlPlaceholder(char32_t c) {
    // The control pictures follow the order of the control codes: Esc, 27, becomes 0x241B.
    if (c < 32) return 0x2400 + c;
    if (c == 127) return 0x2421;
    return 0xFFFD;
}

TextChar ReadTextChar(std::string_view text, std::size_t at, TextEncoding encoding) {
    TextChar result;
    char32_t c = static_cast<unsigned char>(text[at]);
    if (encoding == TextEncoding::Utf8) {
        const std::size_t n = DecodeUtf8(text, at, c);
        if (n == 0) {
            // Only bytes from 128 up can fail to decode, so this is a glyph of the high table,
            // never a control character. The defaults of one byte and one cell stand.
            result.shown = Cp437Glyph(static_cast<std::uint8_t>(text[at]));
            return result;
        }
        // Set before the control test, so that a placeholder still covers all bytes of its
        // character, three for U+200E.
        result.bytes = static_cast<int>(n);
    } else if (c >= 128) {
        // Bytes below 128 are not mapped: byte 1 reaches the control test as 1 and shows a
        // placeholder, not its PC graphic. High bytes are mapped first, so 0x85 is a letter here
        // and not a C1 control.
        c = Cp437Glyph(static_cast<std::uint8_t>(c));
    }
    if (IsControlCharacter(c)) {
        result.shown = ControlPlaceholder(c);
        return result;
    }
    // A tab is one blank cell here; no tab stops are applied.
    result.shown = c == U'\t' ? U' ' : c;
    result.width = CharWidth(c);
    return result;
}

// Steps by the same lengths as ReadTextChar, but also accepts a position at or past the end, where
// it answers 1.
std::size_t CharLengthAt(std::string_view text, std::size_t at, TextEncoding encoding) {
    if (at >= text.size()) return 1;
    if (encoding == TextEncoding::Cp437) return 1;
    char32_t c;
    const std::size_t n = DecodeUtf8(text, at, c);
    return n == 0 ? 1 : n;
}

std::size_t CharLengthBefore(std::string_view text, std::size_t at, TextEncoding encoding) {
    if (at == 0 || at > text.size()) return 1;
    if (encoding == TextEncoding::Cp437) return 1;
    // Back over at most three continuation bytes to a lead byte whose sequence ends at `at`.
    for (std::size_t n = 2; n <= 4 && n <= at; ++n) {
        char32_t c;
        // The length must equal n exactly. Before offset 2 of "ab", n = 2 decodes "a" with length
        // 1, which is no match, so the answer falls through to 1.
        if (DecodeUtf8(text, at - n, c) == n) return n;
    }
    return 1;
}

int TextWidth(std::string_view text) {
    int cells = 0;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar tc = ReadTextChar(text, at, TextEncoding::Utf8);
        at += static_cast<std::size_t>(tc.bytes);
        cells += tc.width;
    }
    return cells;
}

std::size_t CellPrefix(std::string_view text, int cells) {
    std::size_t at = 0;
    for (int used = 0; at < text.size();) {
        const TextChar tc = ReadTextChar(text, at, TextEncoding::Utf8);
        // Compares before taking the character, so zero-width marks after the last fitting
        // character stay with it: "e" and U+0301 in one cell give 3 bytes. A wide character with
        // one cell left stops the prefix a cell short.
        if (used + tc.width > cells) break;
        used += tc.width;
        at += static_cast<std::size_t>(tc.bytes);
    }
    return at;
}

}  // namespace pellux
