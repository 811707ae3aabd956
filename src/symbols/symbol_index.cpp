// Filling a Symbol Table by a Scan run, and Build Symbols with the cache's freshness rules.
#include <algorithm>
#include <memory>
#include <utility>

#include "document/document.h"
#include "scanner/scanner.h"
#include "tokens/token_kinds.h"
#include "symbols/symbols.h"
#include "text/text.h"
#include "options/settings.h"

namespace pellux {

bool RefusedAsName(int kind) {
    const bool reservedWord = (kind >= kAnd && kind <= kXor && kind != kImplementation) ||
                              kind == kEndDot || kind == kElseIf;
    const bool symbol = (kind >= kLParen && kind <= kDotDot) || kind == kUnaryPlus ||
                        kind == kUnaryMinus;
    return reservedWord || symbol;
}

// ---- ScanRecorder ----------------------------------------------------------------------------

void ScanRecorder::CreateLineLevels(SourceDocument& document, int lineCount) {
    document_ = &document;
    table_ = &document.symbolTable();
    table_->createLineLevels(static_cast<std::size_t>(std::max(lineCount, 0)));
}

void ScanRecorder::SetLineLevel(int line, std::uint8_t level) {
    if (table_ != nullptr && line >= 0) table_->setLineLevel(static_cast<std::size_t>(line), level);
}

// The scanner keeps no text for reserved words and directives. The implementation marker, a
// directive used as a name, or a private or public field (made an identifier by the parser) is
// spelled as the word itself: read back from the source line, where the token ends at its
// position (so a used unit keeps its case), or else the kind's own name.
std::string ScanRecorder::WordSpelling(const Token& token) const {
    if (document_ != nullptr && token.line >= 0 && token.line < document_->LineCount()) {
        const std::string& line = document_->lines()[static_cast<std::size_t>(token.line)];
        const std::size_t end = static_cast<std::size_t>(std::max<int>(token.column - 1, 0));
        if (end <= line.size()) {
            std::size_t start = end;
            while (start > 0 && IsIdentifierChar(line[start - 1])) --start;
            if (start < end && !IsDigit(line[start])) return line.substr(start, end - start);
        }
    }
    return token.kind == kIdentifier ? std::string() : std::string(InitialKindName(token.kind));
}

void ScanRecorder::AddSymbol(const Token& token, int declarationKind, std::int16_t variantDepth,
                             std::int16_t routineLevel) {
    if (table_ == nullptr) return;
    if (RefusedAsName(token.kind)) {
        abort_.SetAbort(AbortCode::UnexpectedToken, tokenNames_.KindName(token.kind));
        return;
    }
    const bool fromSource =
        token.text.empty() && (token.kind == kIdentifier || token.kind == kImplementation ||
                               (token.kind >= kAbsolute && token.kind <= kVirtual));
    const std::string spelling = fromSource ? WordSpelling(token) : std::string();
    if (fromSource && declarationKind == kUses && !table_->usedUnits().empty() &&
        table_->usedUnits().back().empty()) {
        table_->usedUnits().back() = spelling;  // Add Used Unit got the same empty text
    }
    SymbolEntry entry;
    entry.tokenKind = token.kind;
    entry.declarationKind = static_cast<std::uint8_t>(declarationKind);
    entry.name = UpperCopy(fromSource ? std::string_view(spelling) : std::string_view(token.text));
    if (entry.name.size() > 255) entry.name.resize(255);
    // No name search can match a parent link; readers invert the first character back.
    if (declarationKind == kInherited && !entry.name.empty()) {
        entry.name[0] = static_cast<char>(~static_cast<unsigned char>(entry.name[0]));
    }
    entry.position = SymbolPosition{token.column, token.line};
    entry.scopeEnd = OpenScope;
    entry.variantDepth = variantDepth;
    entry.routineLevel = static_cast<std::uint8_t>(routineLevel & 0xFF);
    entry.reserved = -1;
    table_->addEntry(std::move(entry));
}

int ScanRecorder::SymbolCount() const {
    return table_ != nullptr ? static_cast<int>(table_->count()) : 0;
}

void ScanRecorder::CloseScope(int first, std::int16_t column, std::int16_t line) {
    if (table_ == nullptr) return;
    for (std::size_t i = static_cast<std::size_t>(std::max(first, 0)); i < table_->count(); ++i) {
        SymbolEntry& entry = table_->entry(i);
        if (entry.scopeEnd.column == OpenScopeValue) entry.scopeEnd = SymbolPosition{column, line};
    }
}

void ScanRecorder::AddUsedUnit(std::string_view name) {
    if (table_ != nullptr) table_->addUsedUnit(std::string(name));
}

// ---- Build Symbols ---------------------------------------------------------------------------

namespace {

// The largest file the format can describe: every item at its longest. Anything bigger is not a
// cache and is not read into memory.
constexpr std::uint64_t kMaxCacheBytes =
    2 + 6 + kMaxCachedItems * (18 + 255) + 2 + 32767 + 6 + kMaxCachedItems * (3 + 255);

// The cache's table, when it reads back whole and belongs to this document: one level byte per
// line of the text (a.pas and a.pp share the cache name a.sym).
std::unique_ptr<SymbolTable> ReadCache(FileSystem& files, const std::string& cache,
                                       const SourceDocument& document) {
    if (!files.isRegularFile(cache) || files.fileSize(cache) > kMaxCacheBytes) return nullptr;
    std::string bytes;
    if (files.readWholeFile(cache, bytes) != 0) return nullptr;
    auto table = std::make_unique<SymbolTable>();
    if (!DecodeSymbolCache(bytes, *table)) return nullptr;
    const std::vector<std::uint8_t>* levels = table->lineLevels();
    if (levels == nullptr || levels->size() != static_cast<std::size_t>(document.LineCount())) {
        return nullptr;
    }
    return table;
}

void RemoveIfPresent(FileSystem& files, const std::string& name) {
    if (!name.empty() && files.exists(name)) files.removeFile(name);
}

}  // namespace

bool IsScratchFile(const std::string& fileName, std::string_view scratchExtension) {
    const std::string name = NameOf(fileName);
    const std::size_t dot = name.rfind('.');
    const std::string extension = Trim(scratchExtension);
    if (dot == std::string::npos || dot == 0 || extension.empty()) return false;
    return CompareText(std::string_view(name).substr(dot), extension) == Comparison::equal;
}

BuildSymbolsResult BuildSymbols(Engine& engine, FileSystem& files, SourceDocument& document) {
    BuildSymbolsResult result;
    AbortChannel& abort = engine.abort();
    // A reformat's result shares its source's cache name (prog.pas and prog.WRK): a cache
    // written for one would be read, with the wrong columns, for the other.
    const std::string cache =
        IsScratchFile(document.fileName(), engine.services().settings.working().scratchFileExtension)
            ? std::string()
            : SymbolCacheName(document.fileName());
    const bool stale = document.symbolsStale();

    // An empty cache is left by a build of a modified document or by an interrupted write.
    if (!cache.empty() && files.exists(cache) && files.fileSize(cache) == 0) {
        files.removeFile(cache);
    }
    if (stale) {
        document.symbolTable().clear();
        RemoveIfPresent(files, cache);
    }
    if (!document.symbolTable().empty()) return result;

    // Full-precision times; a file that cannot be examined counts as time 0. The cache must be
    // strictly newer than the source to be read.
    const FileTime sourceTime = files.modificationTime(document.fileName());
    const FileTime cacheTime = cache.empty() || stale ? FileTime{} : files.modificationTime(cache);
    if (cacheTime > sourceTime) {
        if (std::unique_ptr<SymbolTable> table = ReadCache(files, cache, document)) {
            document.symbolTable() = std::move(*table);  // in place: references stay valid
            document.setSymbolsStale(false);
            result.source = SymbolSource::Cache;
            return result;
        }
        result.cacheDiscarded = true;  // damaged, or another file's: rescan and rewrite it
        files.removeFile(cache);
    }

    document.symbolTable().clear();
    ScanRecorder recorder(abort, engine.services().tokenNames);
    engine.setSymbolRecorder(&recorder);
    engine.StartRun(document, "who_cares", RunMode::Scan);
    if (!abort.aborted()) engine.RunAll();
    engine.FinishRun();
    engine.setSymbolRecorder(nullptr);
    result.source = SymbolSource::Scan;

    if (!abort.aborted() && !cache.empty()) {
        // A modified document's table describes text that is not on disk: the cache stays empty
        // and the next build removes it.
        std::string bytes;
        if (stale || EncodeSymbolCache(document.symbolTable(), bytes)) {
            result.cacheError = files.replaceFileAtomically(cache, bytes);
        } else {
            RemoveIfPresent(files, cache);  // too large for the format: no cache
        }
    }
    if (abort.aborted()) {
        result.code = abort.code();
        document.symbolTable().clear();
        RemoveIfPresent(files, cache);
    } else {
        document.setSymbolsStale(false);
    }
    return result;
}

}  // namespace pellux
