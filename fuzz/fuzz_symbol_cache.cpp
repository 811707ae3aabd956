// The symbol cache reader over arbitrary bytes: bytes it refuses leave the table as it was;
// a table it accepts writes back to bytes that read to the same table and write to the same
// bytes again.
//
// With PELLUX_FUZZ_CACHE_SEEDS=DIR and PELLUX_FUZZ_SEED_SOURCES=SOURCES in the environment the
// target writes into DIR the cache of every program in SOURCES that a Scan run indexes, and
// ends: scripts/fuzz.sh seeds the target with them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "symbols/symbols.h"

namespace {

using namespace pellux;
using namespace pellux::fuzzing;

void WriteCacheSeeds(const std::string& directory, const std::string& sources) {
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        if (written == 40) break;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EngineRig rig;
        ScanRecorder recorder(rig.abort, rig.names);
        rig.engine.setSymbolRecorder(&recorder);
        SourceDocument document(rig.messages, 200, 100);
        const RunOutcome outcome = RunEngine(rig, document, bytes.str(), RunMode::Scan);
        rig.engine.setSymbolRecorder(nullptr);
        std::string cache;
        if (!outcome.ran || outcome.code != AbortCode::No) continue;
        if (!EncodeSymbolCache(document.symbolTable(), cache)) continue;
        std::ofstream out(directory + "/" + entry.path().filename().string() + ".sym",
                          std::ios::binary);
        out << cache;
        ++written;
    }
}

bool SameTable(const SymbolTable& a, const SymbolTable& b) {
    const bool levels = (a.lineLevels() == nullptr) == (b.lineLevels() == nullptr) &&
                        (a.lineLevels() == nullptr || *a.lineLevels() == *b.lineLevels());
    return a.entries() == b.entries() && a.usedUnits() == b.usedUnits() && levels;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* directory = std::getenv("PELLUX_FUZZ_CACHE_SEEDS");
    const char* sources = std::getenv("PELLUX_FUZZ_SEED_SOURCES");
    if (directory != nullptr && sources != nullptr) {
        WriteCacheSeeds(directory, sources);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SymbolTable table;
    SymbolEntry sentinel;
    sentinel.name = "SENTINEL";
    table.addEntry(sentinel);
    table.addUsedUnit("Sentinel");
    if (!DecodeSymbolCache(bytes, table)) {
        Require(table.count() == 1 && table.entry(0) == sentinel && table.usedUnits().size() == 1 &&
                    table.lineLevels() == nullptr,
                "refused cache bytes changed the table");
        return 0;
    }
    std::string written;
    Require(EncodeSymbolCache(table, written), "a table read from a cache cannot be written");
    Require(written.size() <= size, "a cache written again grew");
    SymbolTable again;
    Require(DecodeSymbolCache(written, again), "a cache written from a read table is refused");
    Require(SameTable(table, again), "a cache written and read again holds another table");
    std::string twice;
    Require(EncodeSymbolCache(again, twice) && twice == written,
            "a cache's bytes change on a second write");
    return 0;
}
