// The formatter engine: one object holding the scanner, the token window, the output line
// builder and the layout parser, driven through Start Run, Run All and Finish Run.
//
// Three Run Modes: Reformat writes laid-out text to an output file; Scan writes nothing and
// records declarations in the document's Symbol Table; Block lays out one construct to find
// where it ends. Errors travel through the AbortChannel, never as exceptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "report/abort.h"
#include "tokens/run_mode.h"

namespace pellux {

class SourceDocument;
class SettingsStore;
class TokenNameTable;
class Capitalizer;
class Progress;
class FileSystem;
struct Token;
class OutputSink;

// Where a Scan run records what it finds (the symbol index implements it). Without a recorder
// a Scan run records nothing.
class SymbolRecorder {
public:
    virtual ~SymbolRecorder() = default;
    // Start Run, Scan mode: the document whose table is filled; one level byte per line.
    virtual void CreateLineLevels(SourceDocument& document, int lineCount) = 0;
    // The scanner has left line `line` with this Routine Level in force.
    virtual void SetLineLevel(int line, std::uint8_t level) = 0;
    // A declared name. Refuses reserved words and symbols through the abort channel.
    virtual void AddSymbol(const Token& token, int declarationKind, std::int16_t variantDepth,
                           std::int16_t routineLevel) = 0;
    virtual int SymbolCount() const = 0;
    // Every symbol from `first` on whose scope is still open ends at (column, line).
    virtual void CloseScope(int first, std::int16_t column, std::int16_t line) = 0;
    virtual void AddUsedUnit(std::string_view name) = 0;
};

// What the engine uses but does not own. Capitalizer and Progress may be null (no recasing of
// identifiers, no progress output).
struct EngineServices {
    SettingsStore& settings;
    AbortChannel& abort;
    TokenNameTable& tokenNames;
    FileSystem& files;  // the output file of Reformat runs is created through it
    Capitalizer* capitalizer = nullptr;
    Progress* progress = nullptr;
    // False: the caller applies the settings before each run (a batch worker gets the record
    // the batch driver read for the file), so Start Run reads no preference file.
    bool applySettings = true;
};

class Engine {
public:
    explicit Engine(EngineServices services);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Afterwards the abort code is 0 unless the output file could not be opened or the text
    // before the first program word (or a copied interface part) was rejected. In Reformat mode
    // the output is created (replacing any file of that name) and the document gets a new Line
    // Map; the output keeps the document's line-end style.
    void StartRun(SourceDocument& document, std::string_view outputName, RunMode mode);
    // A Reformat run whose output goes to `sink` instead of a file (a text held in memory); the
    // sink must outlive the run.
    void StartRun(SourceDocument& document, OutputSink& sink);
    // Parse Item until end of file or an abort; returns the abort code.
    AbortCode RunAll();
    // Flushes the last line, closes the output (Reformat), closes progress and capitalization.
    // Must follow every StartRun, also one that failed.
    void FinishRun();

    // Scan runs report their symbols here (null: none recorded).
    void setSymbolRecorder(SymbolRecorder* recorder);

    // ---- Block runs ------------------------------------------------------------------------
    // Where a token ends: column just past it (from 1), line from 0.
    struct TokenEnd {
        std::int16_t column = 0;
        std::int16_t line = 0;
    };
    // A whole Block run over one construct: the run starts with `start` as its first token (the
    // scanner resumes right after it, at its line and column), parses that one construct with
    // In Declarations off and In Interface as given (there a subprogram heading has no body),
    // and finishes. Returns where the last token the parser passed ends.
    TokenEnd LayOutBlock(SourceDocument& document, const Token& start, bool inInterface);

    AbortChannel& abort() { return services_.abort; }
    const EngineServices& services() const { return services_; }

    struct State;  // scanner, token window, line builder, parser: see engine/engine_state.h
    State& state() { return *state_; }

private:
    void BeginRun(SourceDocument& document, std::string_view outputName, OutputSink* sink,
                  RunMode mode);
    void CopyInterface();
    void CloseRun();

    EngineServices services_;
    std::unique_ptr<State> state_;
};

}  // namespace pellux
