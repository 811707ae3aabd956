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

namespace {

// Lookup runs once per word of the source, so it goes through a small hash table built at
// compile time from the sorted table instead of the binary search: one hash, usually one
// comparison, no allocation. The result is the same as the binary search's (tests compare both).
constexpr int kWordHashSlots = 512;

// LookupWord computes the same hash inline, while it converts the word to upper case.
constexpr unsigned WordHash(const char* upper, std::size_t n) {
    unsigned h = static_cast<unsigned>(n) * 0x9E37u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(upper[i])) * 0x01000193u;
    return (h ^ (h >> 15)) & (kWordHashSlots - 1);
}

struct WordHashTable {
    std::array<std::int8_t, kWordHashSlots> slot{};  // index into kReservedWords, or -1
};

constexpr WordHashTable BuildWordHashTable() {
    WordHashTable t{};
    for (auto& s : t.slot) s = -1;
    for (int i = 0; i < kReservedWordCount; ++i) {
        unsigned h = WordHash(kReservedWords[i].name.data(), kReservedWords[i].length);
        while (t.slot[h] != -1) h = (h + 1) & (kWordHashSlots - 1);
        t.slot[h] = static_cast<std::int8_t>(i);
    }
    return t;
}

constexpr WordHashTable kWordHash = BuildWordHashTable();

}  // namespace

constexpr std::size_t LongestReservedWord() {
    std::size_t n = 0;
    for (const ReservedWord& w : kReservedWords) n = std::max<std::size_t>(n, w.length);
    return n;
}
constexpr std::size_t kLongestReservedWord = LongestReservedWord();

TokenKind LookupWord(std::string_view word) {
    const std::size_t n = word.size();
    if (n == 0 || n > kLongestReservedWord) return kUnknown;
    char upper[kLongestReservedWord];
    unsigned h = static_cast<unsigned>(n) * 0x9E37u;
    for (std::size_t i = 0; i < n; ++i) {
        upper[i] = UpperAscii(word[i]);
        h = (h ^ static_cast<unsigned char>(upper[i])) * 0x01000193u;
    }
    h = (h ^ (h >> 15)) & (kWordHashSlots - 1);
    while (true) {
        const int i = kWordHash.slot[h];
        if (i < 0) return kUnknown;
        const ReservedWord& entry = kReservedWords[i];
        if (entry.length == word.size() &&
            std::char_traits<char>::compare(entry.name.data(), upper, word.size()) == 0)
            return entry.kind;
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
