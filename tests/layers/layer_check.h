// The layer check: the table under "## Layers" in docs/architecture.md says which folder of src/
// may include which, and which of a folder's headers the others may name; this reads the table and
// every quoted include of the files under src/ and lists what breaks it.
#pragma once

#include <string>
#include <vector>

namespace pellux::layers {

// Every breach under `root` (a tree holding docs/architecture.md and src/), one line each, in the
// order of the files' paths: "src/a/b.cpp:3: #include "c/d.h": <why>" for an include,
// "docs/architecture.md:12: <why>" for the table itself (a folder that may include one not listed
// before it, a row that does not read). Empty when the tree keeps its layers.
std::vector<std::string> CheckLayers(const std::string& root);

}  // namespace pellux::layers
