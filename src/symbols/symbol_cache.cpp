// The Symbol Cache File: its name beside the source and its bytes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tokens/token_kinds.h"
#include "symbols/symbols.h"

namespace pellux {

std::uint16_t CollectionCapacity(std::size_t count) {
    const std::size_t steps = (count + kSymbolCollectionStep - 1) / kSymbolCollectionStep;
    return static_cast<std::uint16_t>(std::max<std::size_t>(steps, 1) * kSymbolCollectionStep);
}

std::string SymbolCacheName(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart >= fileName.size()) return {};  // no name, or a directory
    // Only a dot inside the file's own name starts an extension: "MY.DIR/PROG" must not put its
    // cache in the parent directory, shared with every other dotless file there. A leading dot
    // (".profile") is part of the name for the same reason.
    const std::size_t dot = fileName.rfind('.');
    std::string cache;
    if (dot == std::string::npos || dot <= nameStart) {
        cache = fileName + ".sym";
    } else {
        cache = fileName.substr(0, dot + 1) + "sym";
    }
    if (cache == fileName) return {};  // X.sym would overwrite itself
    return cache;
}

namespace {

void PutWord(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}
void PutInt(std::string& out, std::int16_t value) { PutWord(out, static_cast<std::uint16_t>(value)); }
void PutByte(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

// A name of at most 255 bytes after its length byte.
void PutName(std::string& out, std::string_view name) {
    const std::size_t length = std::min<std::size_t>(name.size(), 255);
    PutByte(out, static_cast<std::uint8_t>(length));
    out.append(name.substr(0, length));
}

void PutCollectionHeader(std::string& out, std::size_t count) {
    PutWord(out, static_cast<std::uint16_t>(count));
    PutWord(out, CollectionCapacity(count));
    PutWord(out, kSymbolCollectionStep);
}

void PutEntry(std::string& out, const SymbolEntry& entry) {
    PutWord(out, kSymbolEntryStreamType);
    PutName(out, entry.name);
    PutByte(out, entry.tokenKind);
    PutByte(out, entry.declarationKind);
    PutInt(out, entry.position.column);
    PutInt(out, entry.position.line);
    PutInt(out, entry.scopeEnd.column);
    PutInt(out, entry.scopeEnd.line);
    PutInt(out, entry.variantDepth);
    PutByte(out, entry.routineLevel);
    PutInt(out, entry.reserved);
}

// Reads little-endian fields from a byte string; every read checks the remaining length, and
// once one fails all later ones fail too.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool Word(std::uint16_t& value) {
        if (!Has(2)) return false;
        value = static_cast<std::uint16_t>(Byte(at_) | (Byte(at_ + 1) << 8));
        at_ += 2;
        return true;
    }
    bool Int(std::int16_t& value) {
        std::uint16_t word = 0;
        if (!Word(word)) return false;
        value = static_cast<std::int16_t>(word);
        return true;
    }
    bool Byte8(std::uint8_t& value) {
        if (!Has(1)) return false;
        value = Byte(at_);
        at_ += 1;
        return true;
    }
    bool Bytes(std::size_t n, std::string& text) {
        if (!Has(n)) return false;
        text.assign(bytes_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool Name(std::string& text) {
        std::uint8_t length = 0;
        return Byte8(length) && Bytes(length, text);
    }
    bool Expect(std::uint16_t value) {
        std::uint16_t word = 0;
        return Word(word) && word == value;
    }
    std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - at_; }
    bool atEnd() const { return !failed_ && at_ == bytes_.size(); }

private:
    bool Has(std::size_t n) {
        if (failed_ || bytes_.size() - at_ < n) failed_ = true;
        return !failed_;
    }
    std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The smallest records: an entry with an empty name, a used unit with an empty name.
constexpr std::size_t kMinEntryBytes = 18;
constexpr std::size_t kMinUsedUnitBytes = 3;

bool IsDeclarationKind(std::uint8_t kind) {
    switch (kind) {
        case kEnumerated: case kMethod: case kParameter: case kConst: case kConstructor:
        case kDestructor: case kFunction: case kProcedure: case kGoto: case kImplementation:
        case kInherited: case kLabel: case kType: case kUses: case kVar:
            return true;
        default:
            return false;
    }
}

// count, capacity, growth step; the count must fit the bytes that are left.
bool ReadCollectionHeader(ByteReader& in, std::size_t minItemBytes, std::size_t& count) {
    std::uint16_t n = 0, capacity = 0, step = 0;
    if (!in.Word(n) || !in.Word(capacity) || !in.Word(step)) return false;
    if (n > capacity || n > kMaxCachedItems) return false;
    if (static_cast<std::size_t>(n) * minItemBytes > in.remaining()) return false;
    count = n;
    return true;
}

bool ReadEntry(ByteReader& in, SymbolEntry& entry) {
    if (!in.Expect(kSymbolEntryStreamType) || !in.Name(entry.name)) return false;
    if (!in.Byte8(entry.tokenKind) || !in.Byte8(entry.declarationKind)) return false;
    if (!in.Int(entry.position.column) || !in.Int(entry.position.line)) return false;
    if (!in.Int(entry.scopeEnd.column) || !in.Int(entry.scopeEnd.line)) return false;
    if (!in.Int(entry.variantDepth) || !in.Byte8(entry.routineLevel)) return false;
    if (!in.Int(entry.reserved)) return false;
    return IsDeclarationKind(entry.declarationKind) && entry.reserved == -1;
}

}  // namespace

bool EncodeSymbolCache(const SymbolTable& table, std::string& bytes) {
    bytes.clear();
    if (table.count() > kMaxCachedItems || table.usedUnits().size() > kMaxCachedItems) return false;
    std::size_t size = 16;
    for (const SymbolEntry& entry : table.entries()) size += kMinEntryBytes + entry.name.size();
    for (const std::string& unit : table.usedUnits()) size += kMinUsedUnitBytes + unit.size();
    const std::vector<std::uint8_t>* levels = table.lineLevels();
    if (levels != nullptr) size += levels->size();
    bytes.reserve(size);

    PutWord(bytes, kSymbolTableStreamType);
    PutCollectionHeader(bytes, table.count());
    for (const SymbolEntry& entry : table.entries()) PutEntry(bytes, entry);
    // Line Levels go without a type number; a document has at most 32767 lines.
    const std::size_t n = levels != nullptr ? std::min<std::size_t>(levels->size(), 32767) : 0;
    PutWord(bytes, static_cast<std::uint16_t>(n));
    if (n > 0) bytes.append(reinterpret_cast<const char*>(levels->data()), n);
    PutCollectionHeader(bytes, table.usedUnits().size());
    for (const std::string& unit : table.usedUnits()) {
        PutWord(bytes, kUsedUnitStreamType);
        PutName(bytes, unit);
    }
    return true;
}

bool DecodeSymbolCache(std::string_view bytes, SymbolTable& table) {
    ByteReader in(bytes);
    SymbolTable read;
    std::size_t count = 0;
    if (!in.Expect(kSymbolTableStreamType)) return false;
    if (!ReadCollectionHeader(in, kMinEntryBytes, count)) return false;
    read.entries().reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        SymbolEntry entry;
        if (!ReadEntry(in, entry)) return false;
        read.addEntry(std::move(entry));
    }
    std::int16_t n = 0;
    if (!in.Int(n) || n < 0) return false;
    std::string levelBytes;
    if (!in.Bytes(static_cast<std::size_t>(n), levelBytes)) return false;
    auto levels = std::make_unique<std::vector<std::uint8_t>>(levelBytes.begin(), levelBytes.end());
    read.setLineLevels(std::move(levels));
    if (!ReadCollectionHeader(in, kMinUsedUnitBytes, count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::string unit;
        if (!in.Expect(kUsedUnitStreamType) || !in.Name(unit)) return false;
        read.addUsedUnit(std::move(unit));
    }
    // The file holds exactly one table: anything after it means the bytes are not ours.
    if (!in.atEnd()) return false;
    table = std::move(read);
    return true;
}

}  // namespace pellux
