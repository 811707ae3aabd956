// The formatter engine: one object holding the scanner, the token window, the output line
// builder and the layout parser, driven through Start Run, Run All and Finish Run.
//
// Three Run Modes: Reformat writes laid-out text to an output file; Scan writes nothing and
// records declarations in the document's Symbol Table; Block lays out one construct to find
// where it ends. Errors travel through the AbortChannel, never as exceptions.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/abort.h"

namespace pellux {

class SourceDocument;
class SettingsStore;
class TokenNameTable;
class Capitalizer;
class Progress;

enum class RunMode : std::uint8_t { Reformat = 0, Scan = 1, Block = 2 };

// What the engine uses but does not own. Capitalizer and Progress may be null (no recasing of
// identifiers, no progress output).
struct EngineServices {
    SettingsStore& settings;
    AbortChannel& abort;
    TokenNameTable& tokenNames;
    Capitalizer* capitalizer = nullptr;
    Progress* progress = nullptr;
};

class Engine {
public:
    explicit Engine(EngineServices services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Afterwards the abort code is 0 unless the output file could not be opened or the text
    // before the first program word (or a copied interface part) was rejected.
    void StartRun(SourceDocument& document, std::string_view outputName, RunMode mode);
    // Parse Item until end of file or an abort; returns the abort code.
    AbortCode RunAll();
    // Flushes the last line, closes the output (Reformat), closes progress and capitalization.
    void FinishRun();

    AbortChannel& abort() { return services_.abort; }

    struct State;  // scanner, token window, line builder, parser: defined in the engine's .cpp files
    State& state() { return *state_; }

private:
    EngineServices services_;
    std::unique_ptr<State> state_;
};

}  // namespace pellux
