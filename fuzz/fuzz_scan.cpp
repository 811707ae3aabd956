// The engine in Scan mode over arbitrary bytes, with a recorder that checks what the parser
// hands the symbol index (see CheckingRecorder): the run ends, needs no Halt Guard and writes
// no output file.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    EngineRig rig;
    const std::string problem = NoOutputRunProblem(
        rig, std::string_view(reinterpret_cast<const char*>(data), size), RunMode::Scan);
    Require(problem.empty(), problem);
    return 0;
}
