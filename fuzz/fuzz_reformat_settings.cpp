// The engine in Reformat mode with the settings taken from the input's first 279 bytes (the
// version text forced to "4.00"; values that fail validation give the defaults, as in every
// run) and the rest of the input as the source.
//
// With PELLUX_FUZZ_PRINT_DEFAULTS set in the environment the target writes the default record to
// standard output and ends: scripts/fuzz.sh builds its seeds from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (std::getenv("PELLUX_FUZZ_PRINT_DEFAULTS") != nullptr) {
        const std::string record = pellux::SerializeSettings(pellux::DefaultSettings());
        std::fwrite(record.data(), 1, record.size(), stdout);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    if (size < kSettingsRecordSize) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    EngineRig rig;
    rig.files.put(kIniPath, SettingsPrefix(bytes));
    rig.files.put(kCapPath, kSmallDictionary);
    const std::string problem = ReformatProblem(rig, bytes.substr(kSettingsRecordSize));
    Require(problem.empty(), problem);
    // The record the run used is one a dialog would accept.
    const std::string invalid = FirstValidationError(rig.store.working());
    Require(invalid.empty(), "a run used settings that fail validation: " + invalid);
    return 0;
}
