#include "scanner/token_kinds.h"

#include <algorithm>

namespace pellux {

void TokenNameTable::Reset() {
    for (int k = 0; k < kTokenKindCount; ++k) names_[k].assign(kTokenKindTable[k].initialName);
}

void TokenNameTable::SetName(int kind, std::string_view name) {
    if (kind < 0 || kind >= kTokenKindCount) return;
    names_[kind].assign(name.substr(0, kTokenNameMax));
}

namespace {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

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
        w.kind = static_cast<TokenKind>(k);
    }
    std::sort(table.begin(), table.end(), ByteLess);
    return table;
}

constexpr std::array<ReservedWord, kReservedWordCount> kReservedWords = BuildReservedWordTable();

}  // namespace

const std::array<ReservedWord, kReservedWordCount>& ReservedWordTable() { return kReservedWords; }

TokenKind LookupWord(std::string_view word) {
    if (word.empty() || word.size() > std::size_t(kTokenNameMax)) return kUnknown;
    char upper[kTokenNameMax];
    for (std::size_t i = 0; i < word.size(); ++i) upper[i] = UpperAscii(word[i]);
    const std::string_view key(upper, word.size());
    int low = -1, high = kReservedWordCount;
    while (low < high - 1) {
        const int middle = (low + high) / 2;
        const std::string_view entry = kReservedWords[middle].text();
        // byte-wise comparison: std::string_view::compare uses char_traits<char>, which compares
        // as unsigned char
        const int c = entry.compare(key);
        if (c == 0) return kReservedWords[middle].kind;
        if (c < 0)
            low = middle;
        else
            high = middle;
    }
    return kUnknown;
}

}  // namespace pellux
