/*
 * Keeps the changeable display names of the token kinds and finds the kind of a reserved word. The
 * two are independent: the search table is built at compile time from the initial names, so
 * SetName does not affect what LookupWordBySearch finds.
 */
#include "tokens/token_kinds.h"

#include <algorithm>

namespace pellux {

void TokenNameTable::Reset() {
    for (int k = 0; k < kTokenKindCount; ++k) names_[k].assign(kTokenKindTable[k].initialName);
    // Counted even when every name already had its initial value, unlike in SetName.
    ++changes_;
}

void TokenNameTable::SetName(int kind, std::string_view name) {
    if (kind < 0 || kind >= kTokenKindCount) return;
    // Cut before comparing, so a long name whose kept part equals the present one is no change.
    const std::string_view cut = name.substr(0, kTokenNameMax);
    if (names_[kind] == cut) return;
    names_[kind].assign(cut);
    ++changes_;
}

namespace {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// LookupWordBySearch relies on this same order; a different one would make its halving miss words.
constexpr bool ByteLess(const ReservedWord& a, const ReservedWord& b) {
    // unsigned byte order, a prefix counting as smaller
    std::string_view x = a.text(), y = b.text();
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
        if (cx != cy) return cx < cy;
    }
    return x.size() < y.size();
}

constexpr std::array<ReservedWord, kReservedWordCount> BuildReservedWordTable() {
    std::array<ReservedWord, kReservedWordCount> table{};
    for (int k = 18; k < kTokenKindCount; ++k) {
        ReservedWord& w = table[k - 18];
        std::string_view name = kTokenKindTable[k].initialName;
        for (std::size_t i = 0; i < name.size(); ++i) w.name[i] = UpperAscii(name[i]);
        w.length = static_cast<std::uint8_t>(name.size());
        // Sorting breaks the link between index and kind, so each entry carries its own kind.
        w.kind = static_cast<TokenKind>(k);
    }
    std::sort(table.begin(), table.end(), ByteLess);
    return table;
}

constexpr std::array<ReservedWord, kReservedWordCount> kReservedWords = BuildReservedWordTable();

}  // namespace

const std::array<ReservedWord, kReservedWordCount>& ReservedWordTable() { return kReservedWords; }

TokenKind LookupWordBySearch(std::string_view word) {
    // The length test also protects the fixed buffer filled below.
    if (word.empty() || word.size() > std::size_t(kTokenNameMax)) return kUnknown;
    char upper[kTokenNameMax];
    for (std::size_t i = 0; i < word.size(); ++i) upper[i] = UpperAscii(word[i]);
    const std::string_view key(upper, word.size());
    // Both bounds lie outside the range still to be searched, so the loop ends once they are
    // neighbours and middle is always a valid index.
    int low = -1, high = kReservedWordCount;
    while (low < high - 1) {
        const int middle = (low + high) / 2;
        // byte-wise: char_traits<char>::compare compares as unsigned char
        const int c = kReservedWords[middle].text().compare(key);
        if (c == 0) return kReservedWords[middle].kind;
        if (c < 0)
            low = middle;
        else
            high = middle;
    }
    return kUnknown;
}

}  // namespace pellux
