// The engine's Run Mode, which the scanner and the capitalizer read too: Reformat writes
// laid-out text, Scan records declarations and writes nothing, Block lays out one construct to
// find where it ends.
#pragma once

#include <cstdint>

namespace pellux {

enum class RunMode : std::uint8_t { Reformat = 0, Scan = 1, Block = 2 };

}  // namespace pellux
