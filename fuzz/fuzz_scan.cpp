// The engine in Scan mode over arbitrary bytes: with a recorder that checks what the parser
// hands the symbol index (see CheckingRecorder) the run ends, needs no Halt Guard and writes no
// output file; with the symbol index's own recorder, the table a run without an abort fills
// goes through its cache file unchanged.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "symbols/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    {
        EngineRig rig;
        const std::string problem = NoOutputRunProblem(rig, source, RunMode::Scan);
        Require(problem.empty(), problem);
    }
    EngineRig rig;
    ScanRecorder recorder(rig.abort, rig.names);
    rig.engine.setSymbolRecorder(&recorder);
    SourceDocument document(rig.messages, 200, 100);
    const RunOutcome outcome = RunEngine(rig, document, source, RunMode::Scan);
    rig.engine.setSymbolRecorder(nullptr);
    if (!outcome.ran || outcome.code != AbortCode::No) return 0;
    const SymbolTable& table = document.symbolTable();
    const std::vector<std::uint8_t>* levels = table.lineLevels();
    Require(levels != nullptr && levels->size() == static_cast<std::size_t>(document.LineCount()),
            "a Scan run left no line level for every line");
    std::string cache;
    if (!EncodeSymbolCache(table, cache)) return 0;  // too large for the format: not cached
    SymbolTable read;
    Require(DecodeSymbolCache(cache, read), "the cache of a scanned table is refused");
    Require(read.entries() == table.entries() && read.usedUnits() == table.usedUnits() &&
                read.lineLevels() != nullptr && *read.lineLevels() == *levels,
            "the cache of a scanned table reads back as another table");
    return 0;
}
