// The engine's whole state, in one object owned by the Engine: nothing lives in globals, so a
// test can run the engine on a document in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/platform.h"

namespace pellux {

struct Engine::State {
    explicit State(EngineServices& services) : services(services), output(services.files) {}

    EngineServices& services;
    RunMode mode = RunMode::Reformat;
    SourceDocument* document = nullptr;
    SymbolRecorder* symbols = nullptr;
    OutputFile output;
    std::string outputName;
};

}  // namespace pellux
