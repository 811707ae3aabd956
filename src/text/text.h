// String and character helpers shared by every module.
//
// Text is a std::string of bytes. A "blank" is character 32 only (a tab is not a blank), and
// letter case means the ASCII letters only: bytes above 127 never change. Routines whose result
// could grow cut it to MaxTextLength unless they say otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellux {

constexpr std::size_t MaxTextLength = 255;

// The value Text To Number returns for text that is not a number. It is an ordinary value, so the
// text "-2147483647" cannot be told from an invalid one.
constexpr std::int32_t NotANumber = -2147483647;

enum class Comparison : std::uint8_t { less = 0, equal = 1, greater = 2 };

// ---- characters --------------------------------------------------------------------------------

constexpr char Blank = ' ';

constexpr bool IsBlank(char c) { return c == ' '; }
constexpr bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpperLetter(c) || IsLowerLetter(c); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Letters, digits and the underscore.
constexpr bool IsIdentifierChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

constexpr char UpperChar(char c) { return IsLowerLetter(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerChar(char c) { return IsUpperLetter(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// A set of byte values (a character class).
class CharSet {
public:
    constexpr CharSet() = default;
    // Every byte of `members`.
    static CharSet Of(std::string_view members);
    // The bytes first..last, both included.
    static CharSet Range(unsigned char first, unsigned char last);

    bool contains(char c) const { return contains(static_cast<unsigned char>(c)); }
    bool contains(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1u; }
    void add(unsigned char c) { bits_[c >> 6] |= std::uint64_t{1} << (c & 63); }
    void addRange(unsigned char first, unsigned char last);
    void remove(unsigned char c) { bits_[c >> 6] &= ~(std::uint64_t{1} << (c & 63)); }
    bool operator==(const CharSet&) const = default;

private:
    std::array<std::uint64_t, 4> bits_{};
};

// The characters a DOS-style file name may hold: letters, digits and "$%`-@{}~'!#()&" (neither the
// underscore nor the blank). Given as text, the form Find Char Not In takes.
std::string_view FileNameCharacters();

// ---- case --------------------------------------------------------------------------------------

void UpperCase(std::string& text);
void LowerCase(std::string& text);
std::string UpperCopy(std::string_view text);
std::string LowerCopy(std::string_view text);
// Lower case, then capitals at the start and after every underscore: MAX_LINE_length becomes
// Max_Line_Length.
void CapWords(std::string& text);
// Trim of the upper-case copy.
std::string UpperTrimmed(std::string_view text);

// ---- trimming and small builders ---------------------------------------------------------------

std::string Trim(std::string_view text);
std::string TrimRight(std::string_view text);
void TrimRightInPlace(std::string& text);
std::string TrimLeft(std::string_view text);
// The last character; character 0 for the empty text.
char LastChar(std::string_view text);
// `count` copies of `c`; count is limited to 0..255.
std::string RepeatChar(char c, int count);
void ReplaceChar(std::string& text, char from, char to);

constexpr std::int16_t Max(std::int16_t a, std::int16_t b) { return a > b ? a : b; }
constexpr std::int16_t Min(std::int16_t a, std::int16_t b) { return a < b ? a : b; }

// ---- numbers -----------------------------------------------------------------------------------

// Decimal digits with a leading "-" for negative numbers, no blanks.
std::string NumberToText(std::int32_t value);
// Trimmed text, optional sign, then decimal digits that fit in 32 bits with the sign, or "$" and
// up to eight significant hexadecimal digits read as a 32-bit pattern. NotANumber otherwise.
std::int32_t TextToNumber(std::string_view text);
// Commas between groups of three from the right, on the trimmed text (at most 64 characters):
// 1234567 gives 1,234,567.
std::string ThousandsSeparated(std::string_view text);

// ---- comparison --------------------------------------------------------------------------------

// Case-blind, byte-wise unsigned; the shorter text is padded with blanks, so trailing blanks
// never make a difference.
Comparison CompareText(std::string_view a, std::string_view b);
// Equal lengths and CompareText gives equal.
bool EqualText(std::string_view a, std::string_view b);
// 1-based position of the first character of `s` not in `allowed` (both compared in upper case);
// 0 when there is none.
int FindCharNotIn(std::string_view s, std::string_view allowed);

// Case-blind wildcard match of a whole name: "*" matches any run of characters (also none), "?"
// exactly one character.
bool WildcardMatch(std::string_view pattern, std::string_view name);
// The name holds "*" or "?": a pattern rather than the name of one file.
bool HasWildcard(std::string_view name);

// ---- sorting -----------------------------------------------------------------------------------

// Sorts positions 0..n-1 ascending by less(i, j) ("i belongs before j") through swap(i, j). Not
// stable. No calls for n < 2.
template <typename Less, typename Swap>
void ShellSort(int n, Less&& less, Swap&& swap) {
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; ++i) {
            for (int j = i - gap; j >= 0 && less(j + gap, j); j -= gap) swap(j, j + gap);
        }
    }
}

// Splits text into lines at LF, CR LF or CR, as a Source document is loaded (a last line end
// gives no extra empty line).
std::vector<std::string> SplitTextLines(const std::string& text);

// ---- characters of an encoded text ----
// A document's bytes are decided once to be UTF-8 (when every byte sequence is valid) or code
// page 437 (one byte, one character).
enum class TextEncoding : std::uint8_t { Utf8, Cp437 };

// Length and code point of the UTF-8 sequence at `at` (at < s.size()); 0 when it is not a valid
// one (overlong forms, surrogates and values past U+10FFFF are invalid).
std::size_t DecodeUtf8(std::string_view s, std::size_t at, char32_t& out);

// Byte length of the character at `at` and of the one before `at` (1 at the text's edges).
std::size_t CharLengthAt(std::string_view text, std::size_t at, TextEncoding encoding);
std::size_t CharLengthBefore(std::string_view text, std::size_t at, TextEncoding encoding);

}  // namespace pellux
