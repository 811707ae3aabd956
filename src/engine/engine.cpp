#include "engine/engine.h"

#include "document/document.h"
#include "engine/engine_state.h"
#include "options/settings.h"

namespace pellux {

Engine::Engine(EngineServices services)
    : services_(services), state_(std::make_unique<State>(services_)) {}

Engine::~Engine() = default;

void Engine::setSymbolRecorder(SymbolRecorder* recorder) { state_->symbols = recorder; }

void Engine::StartRun(SourceDocument& document, std::string_view outputName, RunMode mode) {
    State& s = *state_;
    s.mode = mode;
    s.document = &document;
    AbortChannel& abort = services_.abort;
    abort.setConditionalCompilationSeen(false);
    abort.SetAbort(AbortCode::No, "Startup");
    services_.settings.ApplySettings();
    abort.setReportFileName(document.fileName());
    abort.setReportLine(-1);
    if (mode == RunMode::Reformat) {
        s.outputName = std::string(outputName);
        if (abort.CheckIO("Open " + s.outputName, s.output.open(s.outputName))) return;
        document.NewLineMap();
    }
}

// Placeholder until the layout parser is wired in: copies the document's lines unchanged.
AbortCode Engine::RunAll() {
    State& s = *state_;
    AbortChannel& abort = services_.abort;
    if (abort.aborted() || s.mode != RunMode::Reformat || !s.output.isOpen()) return abort.code();
    const std::string_view lineEnd = LineEndText(s.document->lineEnd());
    for (const std::string& line : s.document->lines()) {
        if (abort.CheckIO("Writeln", s.output.writeLine(line, lineEnd))) break;
    }
    return abort.code();
}

void Engine::FinishRun() {
    State& s = *state_;
    if (s.output.isOpen()) {
        IoError error = s.output.close();
        if (!services_.abort.aborted()) services_.abort.CheckIO("Writeln", error);
    }
}

}  // namespace pellux
