/*
 * Gives byte-based text helpers: case changes, trimming, number conversion, comparison, wildcard
 * matching, line splitting and UTF-8 stepping. The functions keep no state between calls; they
 * return new text or change the string passed in. Case-blind work goes through UpperChar, so the
 * comparisons, sets and wildcards agree on which letters are equal. Stepping by character rests on
 * DecodeUtf8, whose 0 for an invalid sequence the two length functions turn into 1, so a caller
 * moves on by at least one byte.
 */
#include "text/text.h"

#include <algorithm>
#include <cstring>

namespace pellux {

namespace {

// The unsigned result makes bytes above 127 sort after the ASCII characters; a signed char would
// put them before.
unsigned char UpperByte(char c) { return static_cast<unsigned char>(UpperChar(c)); }

}  // namespace

CharSet CharSet::Of(std::string_view members) {
    CharSet set;
    for (char c : members) set.add(static_cast<unsigned char>(c));
    return set;
}

CharSet CharSet::Range(unsigned char first, unsigned char last) {
    CharSet set;
    set.addRange(first, last);
    return set;
}

void CharSet::addRange(unsigned char first, unsigned char last) {
    // The counter is wider than a byte, so a range ending at 255 still terminates. A range with
    // first above last adds nothing.
    for (unsigned c = first; c <= last; ++c) add(static_cast<unsigned char>(c));
}

std::string_view FileNameCharacters() {
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789$%`-@{}~'!#()&";
}

void UpperCase(std::string& text) {
    for (char& c : text) c = UpperChar(c);
}

void LowerCase(std::string& text) {
    for (char& c : text) c = LowerChar(c);
}

std::string UpperCopy(std::string_view text) {
    std::string s(text);
    UpperCase(s);
    return s;
}

std::string LowerCopy(std::string_view text) {
    std::string s(text);
    LowerCase(s);
    return s;
}

void CapWords(std::string& text) {
    LowerCase(text);
    if (text.empty()) return;
    text[0] = UpperChar(text[0]);
    // Looks one character ahead, so an underscore at the very end has nothing to raise. In "a__b"
    // the second underscore is what raises the "b".
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '_') text[i + 1] = UpperChar(text[i + 1]);
    }
}

std::string UpperTrimmed(std::string_view text) { return Trim(UpperCopy(text)); }

std::string Trim(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string TrimRight(std::string_view text) {
    std::size_t last = text.find_last_not_of(' ');
    if (last == std::string_view::npos) return {};
    return std::string(text.substr(0, last + 1));
}

void TrimRightInPlace(std::string& text) {
    std::size_t last = text.find_last_not_of(' ');
    // Text made only of blanks has no last non-blank character and becomes empty.
    text.resize(last == std::string::npos ? 0 : last + 1);
}

std::string TrimLeft(std::string_view text) {
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first));
}

char LastChar(std::string_view text) { return text.empty() ? '\0' : text.back(); }

std::string RepeatChar(char c, int count) {
    // Clamped before the cast, because a negative count would turn into a huge unsigned size.
    count = std::clamp(count, 0, static_cast<int>(MaxTextLength));
    return std::string(static_cast<std::size_t>(count), c);
}

void ReplaceChar(std::string& text, char from, char to) { std::replace(text.begin(), text.end(), from, to); }

std::string NumberToText(std::int32_t value) { return std::to_string(value); }

std::int32_t TextToNumber(std::string_view text) {
    std::string s = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size()) return NotANumber;
    std::uint64_t value = 0;
    if (s[i] == '$') {
        ++i;
        if (i >= s.size()) return NotANumber;
        // Leading zeros are not counted, so "$000000001F" is accepted as 31. The limit of eight
        // significant digits keeps the value within 32 bits.
        int significant = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            if (!IsHexDigit(c)) return NotANumber;
            int digit = IsDigit(c) ? c - '0' : UpperChar(c) - 'A' + 10;
            if (value != 0 || digit != 0) ++significant;
            if (significant > 8) return NotANumber;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        auto pattern = static_cast<std::uint32_t>(value);
        // Negated as unsigned, where wrapping is well defined: "-$1" becomes the pattern FFFFFFFF,
        // which reads as -1.
        if (negative) pattern = 0u - pattern;
        return static_cast<std::int32_t>(pattern);
    }
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (!IsDigit(c)) return NotANumber;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
        // The bound is one above the largest positive number because a negative number may reach
        // 2147483648.
        if (value > 2147483648ull) return NotANumber;
    }
    // 2147483648 does not fit a positive 32-bit integer, so the smallest number is returned
    // directly instead of being negated.
    if (negative) return value == 2147483648ull ? INT32_MIN : -static_cast<std::int32_t>(value);
    if (value > 2147483647ull) return NotANumber;
    return static_cast<std::int32_t>(value);
}

std::string ThousandsSeparated(std::string_view text) {
    constexpr std::size_t limit = 64;
    std::string t = Trim(text);
    if (t.size() > limit) t.resize(limit);
    std::string reversed;
    int k = 0;
    for (std::size_t i = t.size(); i >= 1 && reversed.size() < limit; --i) {
        reversed.push_back(t[i - 1]);
        // The test for i > 1 keeps a comma from being put before the first character: 123456 is
        // collected as "654,321" and turned round to "123,456".
        if (++k == 3 && i > 1 && reversed.size() < limit) {
            reversed.push_back(',');
            k = 0;
        }
    }
    // Characters put in front beyond the limit are the ones cut: keep the right-hand end.
    return std::string(reversed.rbegin(), reversed.rend());
}

Comparison CompareText(std::string_view a, std::string_view b) {
    std::size_t length = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        // The padding takes part in the order: "ab" equals "ab " but is greater than "ab" followed
        // by a tab, since a blank is 32 and a tab is 9.
        unsigned char x = i < a.size() ? UpperByte(a[i]) : ' ';
        unsigned char y = i < b.size() ? UpperByte(b[i]) : ' ';
        if (x < y) return Comparison::less;
        if (x > y) return Comparison::greater;
    }
    return Comparison::equal;
}

bool EqualText(std::string_view a, std::string_view b) {
    // The sizes must be compared separately, as CompareText alone would take "a" and "a " for
    // equal.
    return a.size() == b.size() && CompareText(a, b) == Comparison::equal;
}

int FindCharNotIn(std::string_view s, std::string_view allowed) {
    CharSet set;
    for (char c : allowed) set.add(UpperByte(c));
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!set.contains(UpperByte(s[i]))) return static_cast<int>(i + 1);
    }
    return 0;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Greedy matching with one backtrack point: the most recent "*".
    std::size_t p = 0, n = 0;
    // starP is the latest "*" and starN the place in the name where the text after it is currently
    // tried. Earlier stars need no retry, because a later one can absorb whatever they would have
    // taken.
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal match, so a "*" that occurs in the name itself does not use up
        // the pattern's wildcard.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || UpperChar(pattern[p]) == UpperChar(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the star takes one more character and matching resumes behind it. With
            // "*ab" and "aab" the first try fails at the second "a"; starN becomes 1 and "ab" then
            // matches to the end.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so a pattern with anything but stars left over does not match.
    return p == pattern.size();
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* start = begin;
    if (std::memchr(begin, '\r', text.size()) == nullptr) {
        // LF only, the usual case: the line ends are found a block at a time.
        std::size_t count = 1;
        // A first pass counts the line ends so that the vector is allocated once. The count may be
        // one too high, as for "a\nb\n", which reserves three places for two lines.
        for (const char* p = begin; p != end; ++count) {
            const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (found == nullptr) break;
            p = static_cast<const char*>(found) + 1;
        }
        lines.reserve(count);
        // Stops when the text ends right after an LF, so no empty last line is added; empty text
        // gives no lines at all.
        while (start != end) {
            const void* found = std::memchr(start, '\n', static_cast<std::size_t>(end - start));
            const char* p = found != nullptr ? static_cast<const char*>(found) : end;
            lines.emplace_back(start, static_cast<std::size_t>(p - start));
            if (p == end) return lines;
            start = p + 1;
        }
        return lines;
    }
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    for (const char* p = begin; p != end; ++p) {
        if (*p != '\n' && *p != '\r') continue;
        lines.emplace_back(start, static_cast<std::size_t>(p - start));
        // Steps over the LF of a CR LF pair, which would otherwise give an extra empty line.
        if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
        start = p + 1;
    }
    if (start != end) lines.emplace_back(start, static_cast<std::size_t>(end - start));
    return lines;
}

// ---- characters of an encoded text ----

// Length and code point of the UTF-8 sequence at `at`; 0 when it is not a valid one (overlong
// forms, surrogates and values past U+10FFFF are invalid).
std::size_t DecodeUtf8(std::string_view s, std::size_t at, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t n;
    char32_t c, min;
    // The lead byte gives the length n, the first payload bits and min, the smallest code point
    // that needs that length. C3 A9 starts with c = 3 and ends as E9 hex.
    if ((b0 & 0xE0) == 0xC0) n = 2, c = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) n = 3, c = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) n = 4, c = b0 & 0x07, min = 0x10000;
    else return 0;
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[at + i]);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // C0 80 is refused here: it decodes to 0, below the minimum of 80 hex for two bytes. `out` is
    // written only on success.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    out = c;
    return n;
}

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
        // The sequence must end exactly at `at`. For C3 A9 followed by "x", stepping back from the
        // end finds the two-byte sequence at n = 3, but its length differs, so the answer is 1 for
        // the "x".
        if (DecodeUtf8(text, at - n, c) == n) return n;
    }
    return 1;
}

}  // namespace pellux
