// The data of a document's Symbol Table: the declared names in text order, the used units and
// one nesting byte per source line. Filling it (Scan runs), the cache file and the searches live
// in src/symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pellux {

// A token position: column just past the token's last character (from 1), line from 0.
struct SymbolPosition {
    std::int16_t column = 0;
    std::int16_t line = 0;
    bool operator==(const SymbolPosition&) const = default;
};

constexpr std::int16_t OpenScopeValue = 32767;
constexpr SymbolPosition OpenScope{OpenScopeValue, OpenScopeValue};
constexpr SymbolPosition NoSymbolPosition{-1, -1};  // a method qualifier

// One declared name.
struct SymbolEntry {
    std::string name;                 // upper case; first byte inverted for Declaration Kind 39
    std::uint8_t tokenKind = 3;       // kind of the token that supplied the name
    std::uint8_t declarationKind = 0; // what declared it, as a token kind
    SymbolPosition position;
    SymbolPosition scopeEnd = OpenScope;
    std::int16_t variantDepth = 0;
    std::uint8_t routineLevel = 0;
    std::int16_t reserved = -1;
    bool operator==(const SymbolEntry&) const = default;
};

class SymbolTable {
public:
    // Every entry and used unit dropped, Line Levels gone; the table stays usable.
    void clear() {
        entries_.clear();
        usedUnits_.clear();
        lineLevels_.reset();
    }

    void addEntry(SymbolEntry entry) { entries_.push_back(std::move(entry)); }
    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const SymbolEntry& entry(std::size_t i) const { return entries_[i]; }
    SymbolEntry& entry(std::size_t i) { return entries_[i]; }
    const std::vector<SymbolEntry>& entries() const { return entries_; }
    std::vector<SymbolEntry>& entries() { return entries_; }

    void addUsedUnit(std::string name) { usedUnits_.push_back(std::move(name)); }
    const std::vector<std::string>& usedUnits() const { return usedUnits_; }
    std::vector<std::string>& usedUnits() { return usedUnits_; }

    // Line Levels: null until created; n zero bytes after createLineLevels(n).
    void createLineLevels(std::size_t n) {
        lineLevels_ = std::make_unique<std::vector<std::uint8_t>>(n, 0);
    }
    // Out-of-range indexes are ignored.
    void setLineLevel(std::size_t line, std::uint8_t level) {
        if (lineLevels_ && line < lineLevels_->size()) (*lineLevels_)[line] = level;
    }
    const std::vector<std::uint8_t>* lineLevels() const { return lineLevels_.get(); }
    // The nesting byte of a line; 0 without Line Levels or past their end.
    std::uint8_t lineLevel(int line) const {
        if (!lineLevels_ || line < 0 || static_cast<std::size_t>(line) >= lineLevels_->size()) return 0;
        return (*lineLevels_)[static_cast<std::size_t>(line)];
    }
    std::vector<std::uint8_t>* lineLevels() { return lineLevels_.get(); }
    void setLineLevels(std::unique_ptr<std::vector<std::uint8_t>> levels) {
        lineLevels_ = std::move(levels);
    }

private:
    std::vector<SymbolEntry> entries_;
    std::vector<std::string> usedUnits_;
    std::unique_ptr<std::vector<std::uint8_t>> lineLevels_;
};

}  // namespace pellux
