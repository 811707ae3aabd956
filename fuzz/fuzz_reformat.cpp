// The engine in Reformat mode with the default settings over arbitrary bytes loaded as a Source
// document: the run ends, closes its files, never reaches the Halt Guard, and an output without
// an abort holds the same tokens as the source.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux::fuzzing;
    EngineRig rig;  // no Pellux.INI: the defaults
    const std::string problem =
        ReformatProblem(rig, std::string_view(reinterpret_cast<const char*>(data), size));
    Require(problem.empty(), problem);
    return 0;
}
