// The symbol index: filling a document's Symbol Table by a Scan run of the engine, the Symbol
// Cache File beside each source, and Build Symbols, which reads the cache when it is strictly
// newer than the source and rescans otherwise.
//
// The cache file is the table as a typed-object stream: type numbers 100 (Used Unit), 102
// (Symbol Entry) and 103 (Symbol Table), collections as a header of count, capacity and growth
// step, little-endian throughout. Bytes that are not exactly one such table are refused, so a
// damaged cache only costs a rescan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/abort.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "document/symbol_table.h"

namespace pellux {

class SourceDocument;
class TokenNameTable;

// ---- stream type numbers -------------------------------------------------------------------
constexpr std::uint16_t kUsedUnitStreamType = 100;
constexpr std::uint16_t kLineLevelsStreamType = 101;  // never written: Line Levels go bare
constexpr std::uint16_t kSymbolEntryStreamType = 102;
constexpr std::uint16_t kSymbolTableStreamType = 103;
// Collections start at this capacity and grow by this step.
constexpr std::uint16_t kSymbolCollectionStep = 10;
// The most items a collection of the stream format holds; a larger table is not cached.
constexpr std::size_t kMaxCachedItems = 16380;

// The capacity a collection of `count` items has grown to: 10 for 0 to 10, 20 for 11 to 20...
std::uint16_t CollectionCapacity(std::size_t count);

// Symbol Cache Name: the file's name up to the last "." of its own name (a dot in a directory
// does not count, nor a leading dot) followed by "sym"; ".sym" is appended to a name without a
// dot. Empty when the file can have no cache: an empty name, a directory name, or a source whose
// cache would be the source itself (X.sym).
std::string SymbolCacheName(const std::string& fileName);

// The cache file's bytes for `table`; false (bytes empty) when the table does not fit the format
// (more than kMaxCachedItems entries or used units).
bool EncodeSymbolCache(const SymbolTable& table, std::string& bytes);
// Reads cache bytes into `table` (replacing what it held); false, with `table` left as it was,
// unless the bytes are exactly one Symbol Table. Reads nothing past the end of `bytes`.
bool DecodeSymbolCache(std::string_view bytes, SymbolTable& table);

// Fills a document's Symbol Table during a Scan run: the engine calls it at each declaration, at
// the end of each subprogram and for each line the scanner leaves.
class ScanRecorder final : public SymbolRecorder {
public:
    ScanRecorder(AbortChannel& abort, const TokenNameTable& tokenNames)
        : abort_(abort), tokenNames_(tokenNames) {}

    // Binds the recorder to `document`'s table for the run and gives it n zero level bytes.
    void CreateLineLevels(SourceDocument& document, int lineCount) override;
    void SetLineLevel(int line, std::uint8_t level) override;
    // Refuses a reserved word or a symbol with Unexpected_Token and the kind's name.
    void AddSymbol(const Token& token, int declarationKind, std::int16_t variantDepth,
                   std::int16_t routineLevel) override;
    int SymbolCount() const override;
    void CloseScope(int first, std::int16_t column, std::int16_t line) override;
    void AddUsedUnit(std::string_view name) override;

    // The table the run fills (null before CreateLineLevels).
    SymbolTable* table() const { return table_; }

private:
    std::string WordSpelling(const Token& token) const;

    AbortChannel& abort_;
    const TokenNameTable& tokenNames_;
    SourceDocument* document_ = nullptr;
    SymbolTable* table_ = nullptr;
};

// True for the kinds Add Symbol refuses as names: reserved words but "implementation", and
// symbols (the unary signs 9 and 10 included).
bool RefusedAsName(int tokenKind);

// Where Build Symbols took the table from.
enum class SymbolSource : std::uint8_t {
    Current,  // the document's table was current already
    Cache,    // read from the cache file
    Scan,     // a Scan run of the engine
};

struct BuildSymbolsResult {
    AbortCode code = AbortCode::No;  // the Scan run's abort code (the table is empty if not No)
    SymbolSource source = SymbolSource::Current;
    bool cacheDiscarded = false;     // a cache that could not be read back was thrown away
    IoError cacheError = 0;          // writing the cache failed; the table itself is current
};

// Build Symbols: afterwards the document's Symbol Table describes its text, or is empty after an
// abort (the abort code stays set in the engine's channel for the caller). The cache file is
// read when it is strictly newer than the source, otherwise rewritten after a successful scan;
// a document with unsaved changes is scanned from memory and leaves an empty cache, which the
// next build removes.
BuildSymbolsResult BuildSymbols(Engine& engine, FileSystem& files, SourceDocument& document);

}  // namespace pellux
