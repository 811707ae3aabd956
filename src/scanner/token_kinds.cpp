#include "scanner/token_kinds.h"

#include <algorithm>

namespace pellux {

void TokenNameTable::Reset() {
    for (int k = 0; k < kTokenKindCount; ++k) names_[k].assign(kTokenKindTable[k].initialName);
    ++changes_;
}

void TokenNameTable::SetName(int kind, std::string_view name) {
    if (kind < 0 || kind >= kTokenKindCount) return;
    const std::string_view cut = name.substr(0, kTokenNameMax);
    if (names_[kind] == cut) return;
    names_[kind].assign(cut);
    ++changes_;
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

namespace {

// Lookup runs once per word of the source, so it goes through a small hash table built at
// compile time from the sorted table instead of the binary search: the hash reads only the length
// and three letters, then one case-blind comparison usually decides. No allocation. The answer is
// the same as the binary search's (the tests compare both).
// About eleven slots a word: a word that is none mostly meets an empty slot at once.
constexpr int kWordHashSlots = 1024;

constexpr unsigned WordHash(std::size_t n, unsigned char first, unsigned char second,
                            unsigned char last) {
    // the letters are upper case here; | 0x20 folds them the same way for either case
    const unsigned h = static_cast<unsigned>(n) * 131u + (first | 0x20u) * 31u +
                       (second | 0x20u) * 7u + (last | 0x20u) * 3u;
    return h & (kWordHashSlots - 1);
}

constexpr std::size_t LongestReservedWord() {
    std::size_t n = 0;
    for (const ReservedWord& w : kReservedWords) n = std::max<std::size_t>(n, w.length);
    return n;
}
constexpr std::size_t kLongestReservedWord = LongestReservedWord();

constexpr std::array<std::int8_t, kWordHashSlots> BuildWordSlots() {
    std::array<std::int8_t, kWordHashSlots> slots{};
    for (auto& s : slots) s = -1;
    for (int i = 0; i < kReservedWordCount; ++i) {
        const ReservedWord& w = kReservedWords[i];
        const std::size_t n = w.length;
        const auto at = [&](std::size_t j) { return static_cast<unsigned char>(w.name[j]); };
        unsigned h = WordHash(n, at(0), at(n > 1 ? 1 : 0), at(n - 1));
        while (slots[h] != -1) h = (h + 1) & (kWordHashSlots - 1);
        slots[h] = static_cast<std::int8_t>(i);
    }
    return slots;
}

constexpr std::array<std::int8_t, kWordHashSlots> kWordSlots = BuildWordSlots();

}  // namespace

TokenKind LookupWord(std::string_view word) {
    const std::size_t n = word.size();
    if (n == 0 || n > kLongestReservedWord) return kUnknown;
    const auto at = [&](std::size_t j) { return static_cast<unsigned char>(word[j]); };
    unsigned h = WordHash(n, at(0), at(n > 1 ? 1 : 0), at(n - 1));
    while (true) {
        const int i = kWordSlots[h];
        if (i < 0) return kUnknown;
        const ReservedWord& entry = kReservedWords[i];
        if (entry.length == n) {
            std::size_t j = 0;
            while (j < n && entry.name[j] == UpperAscii(word[j])) ++j;
            if (j == n) return entry.kind;
        }
        h = (h + 1) & (kWordHashSlots - 1);
    }
}

TokenKind LookupWordBySearch(std::string_view word) {
    if (word.empty() || word.size() > std::size_t(kTokenNameMax)) return kUnknown;
    char upper[kTokenNameMax];
    for (std::size_t i = 0; i < word.size(); ++i) upper[i] = UpperAscii(word[i]);
    const std::string_view key(upper, word.size());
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
