#include "engine/engine.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "report/progress.h"
#include "capitalize/capitalize.h"
#include "document/document.h"
#include "engine/engine_state.h"
#include "options/settings.h"
#include "text/text.h"

namespace pellux {

Engine::State::State(EngineServices& services)
    : services(services),
      scanner(services.abort),
      parser(*this),
      lines(services.settings, services.abort, services.tokenNames, *this),
      output(services.files),
      outputSink(output) {
    scanner.BindTypeDepth(&parser.typeDepth);
    // Each line's level byte holds the Routine Level in force when the scanner left the line.
    scanner.SetLineLevelHook([this](int line) {
        if (mode == RunMode::Scan && symbols != nullptr) {
            symbols->SetLineLevel(line, static_cast<std::uint8_t>(parser.routineLevel & 0xFF));
        }
    });
}

Engine::Engine(EngineServices services)
    : services_(services), state_(std::make_unique<State>(services_)) {
    // Abort reports name the line the scanner stands on.
    services_.abort.setLineSource([this] { return state_->scanner.lineIndex(); });
}

Engine::~Engine() { services_.abort.setLineSource(nullptr); }

void Engine::setSymbolRecorder(SymbolRecorder* recorder) { state_->symbols = recorder; }

Engine::TokenEnd Engine::LayOutBlock(SourceDocument& document, const Token& start,
                                     bool inInterface) {
    StartRun(document, "block", RunMode::Block);
    State& s = *state_;
    s.scanner.lookahead() = start;
    s.scanner.Reposition(start);
    s.scanner.Advance();
    s.parser.inDeclarations = false;
    s.parser.inInterface = inInterface;
    if (!services_.abort.aborted()) s.parser.ParseItem();
    FinishRun();
    const Parser::Position p = s.parser.previousPosition();
    return TokenEnd{p.column, p.line};
}

namespace {

// Where the copied text stands at the start of each line: inside a brace or paren comment or
// not. A line that looks like a break line is only dropped outside comments; inside one it is the
// comment's text.
class CommentTracker {
public:
    bool insideComment() const { return open_ != Open::None; }

    void Pass(std::string_view text) {
        bool inString = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            switch (open_) {
                case Open::Brace:
                    if (c == '}') open_ = Open::None;
                    continue;
                case Open::Paren:
                    if (c == '*' && next == ')') open_ = Open::None, ++i;
                    continue;
                case Open::None: break;
            }
            if (inString) {
                if (c == '\'') inString = false;
            } else if (c == '\'') {
                inString = true;
            } else if (c == '{') {
                open_ = Open::Brace;
            } else if (c == '(' && next == '*') {
                open_ = Open::Paren, ++i;
            } else if (c == '/' && next == '/') {
                return;  // to the end of the line
            }
        }
    }

private:
    enum class Open { None, Brace, Paren };
    Open open_ = Open::None;
};

// Copies the unit heading and interface part unformatted, from the start of `start` to just past
// `end`, re-indented as a block: the common indentation of the lines goes and the current level
// comes instead. Break lines are left out (a later run would drop them anyway) and empty lines
// stay empty. The last line stays in the Line Buffer.
void CopyInterfacePart(Engine::State& s, const Token& start, const Token& end) {
    LineBuilder& lines = s.lines;
    Scanner& scanner = s.scanner;
    const auto from = [](std::string_view t, int column) {
        const std::size_t at = static_cast<std::size_t>(std::max(column, 1) - 1);
        return at < t.size() ? t.substr(at) : std::string_view();
    };
    if (start.line == end.line) {
        const std::string_view t = from(scanner.FetchSourceLine(start.line), start.column);
        const std::size_t count = static_cast<std::size_t>(std::max(0, end.column - start.column));
        lines.AppendText(t.substr(0, std::min(count, t.size())), kUnknown);
        return;
    }
    const char filler = s.services.settings.working().filler;
    // Lines left out: break lines between the first and the last line, outside comments. Most
    // interface parts hold no line like a break line, and then no comment needs tracking.
    std::vector<bool> dropped(static_cast<std::size_t>(end.line - start.line + 1), false);
    bool breakLike = false;
    for (int i = start.line; i <= end.line && !breakLike; ++i)
        breakLike = LineBuilder::IsBreakLine(scanner.FetchSourceLine(i), filler);
    // An exclude region is copied exactly, its break-like lines too: with one in the part,
    // nothing is left out.
    const std::string excludeStart =
        UpperCopy(Trim(s.services.settings.working().excludeStartComment));
    for (int i = start.line; i <= end.line && breakLike && !excludeStart.empty(); ++i) {
        if (UpperCopy(scanner.FetchSourceLine(i)).find(excludeStart) != std::string::npos)
            breakLike = false;
    }
    CommentTracker comments;
    int m = 255;
    for (int i = start.line; i <= end.line; ++i) {
        const std::string_view t = scanner.FetchSourceLine(i);
        if (!breakLike) {
            const std::size_t first = t.find_first_not_of(' ');
            if (first != std::string_view::npos) m = std::min(m, static_cast<int>(first) + 1);
            continue;
        }
        const bool inside = comments.insideComment();
        comments.Pass(i == start.line ? from(t, start.column) : t);
        if (!inside && LineBuilder::IsBreakLine(t, filler)) {
            dropped[static_cast<std::size_t>(i - start.line)] = i != start.line && i != end.line;
            continue;
        }
        const std::size_t first = t.find_first_not_of(' ');
        if (first != std::string_view::npos) m = std::min(m, static_cast<int>(first) + 1);
    }
    for (int i = start.line; i <= end.line && !s.services.abort.aborted(); ++i) {
        const std::string_view t = scanner.FetchSourceLine(i);
        if (dropped[static_cast<std::size_t>(i - start.line)]) continue;
        std::string_view piece;
        if (i == start.line) {
            piece = from(t, start.column);
        } else if (i == end.line) {
            const std::string_view rest = from(t, m);
            const std::size_t count = static_cast<std::size_t>(std::max(0, end.column - m));
            piece = rest.substr(0, std::min(count, rest.size()));
        } else {
            piece = from(t, m);
        }
        lines.trimNextLine = false;
        lines.AppendText(piece, kUnknown);
        if (i != end.line) lines.NewLine();
    }
}

}  // namespace

void Engine::StartRun(SourceDocument& document, std::string_view outputName, RunMode mode) {
    BeginRun(document, outputName, nullptr, mode);
}

void Engine::StartRun(SourceDocument& document, OutputSink& sink) {
    BeginRun(document, {}, &sink, RunMode::Reformat);
}

void Engine::BeginRun(SourceDocument& document, std::string_view outputName, OutputSink* sink,
                      RunMode mode) {
    State& s = *state_;
    AbortChannel& abort = services_.abort;
    if (s.output.isOpen()) s.output.close();  // a previous run that was never finished
    s.mode = mode;
    s.document = &document;
    s.parser.Reset();
    abort.setConditionalCompilationSeen(false);
    abort.SetAbort(AbortCode::No, "Startup");
    if (services_.applySettings) services_.settings.ApplySettings();
    abort.setReportFileName(document.fileName());
    if (abort.CheckIO("Read " + services_.settings.preferencePath(),
                      services_.settings.applyError()))
        return;
    s.lines.StartRun(mode, nullptr, document.lineEnd(), nullptr, services_.capitalizer);
    s.progressOpen = false;
    s.capitalizationOpen = false;

    s.memorySink = sink;
    if (mode == RunMode::Reformat) {
        s.outputName = std::string(outputName);
        if (sink == nullptr &&
            abort.CheckIO("Open " + s.outputName, s.output.open(s.outputName)))
            return;
        LineMap& map = document.NewLineMap();
        map.reserve(static_cast<std::size_t>(document.LineCount()));
        s.lines.StartRun(mode, sink != nullptr ? sink : &s.outputSink, document.lineEnd(), &map,
                         services_.capitalizer);
    }
    if (mode == RunMode::Scan && s.symbols != nullptr) {
        s.symbols->CreateLineLevels(document, document.LineCount());
    }

    if (services_.progress != nullptr) services_.progress->OpenProgress("Processing...");
    s.progressOpen = true;
    if (services_.capitalizer != nullptr) services_.capitalizer->PrepareCapitalization(mode);
    s.capitalizationOpen = true;
    s.scanner.Configure(ScannerOptions::FromSettings(services_.settings.working()), mode);
    // Every line reached is reported while a progress indicator listens; without one the
    // scanner has no hook to call.
    if (services_.progress != nullptr) {
        Progress* progress = services_.progress;
        s.scanner.SetProgressHook([progress](int line) { progress->ReportProgress(line); });
    } else {
        s.scanner.SetProgressHook(nullptr);
    }
    s.scanner.StartScan(document);

    // Everything before the first program word, normally comments.
    s.parser.SkipTo(kPrologueWords, kPrologueForbiddenWords);
    // A start that failed ends the run here: callers do not finish it, so the output written so
    // far is closed now.
    if (abort.aborted()) {
        CloseRun();
        return;
    }
    s.parser.inInterface = s.scanner.current().kind == kUnit;
    if (mode == RunMode::Reformat && s.parser.inInterface &&
        services_.settings.working().doNotReformatInterface) {
        CopyInterface();
        if (abort.aborted()) CloseRun();
    }
}

// The unit heading, uses clause and interface part go to the output as they stand; formatting
// starts at "implementation".
void Engine::CopyInterface() {
    State& s = *state_;
    AbortChannel& abort = services_.abort;
    Token start = s.scanner.current();
    start.column = static_cast<std::int16_t>(start.column - 4);  // the "u" of "unit"
    while (s.scanner.lookahead().kind != kImplementation && !abort.aborted()) {
        if (s.scanner.lookahead().kind == kEndFile || s.scanner.halted()) {
            abort.SetAbort(AbortCode::EOFError, "End of file in interface part");
            return;
        }
        s.scanner.Advance();
    }
    if (abort.aborted()) return;
    const Token end = s.scanner.current();
    const Token after = s.scanner.lookahead();
    s.lines.NewLine();
    CopyInterfacePart(s, start, end);
    if (abort.aborted()) return;
    s.scanner.Reposition(after);
    s.scanner.Advance();
    s.lines.NewLine();
    s.parser.BlankLinesFor(kImplementation, Parser::Side::before);
}

AbortCode Engine::RunAll() {
    State& s = *state_;
    AbortChannel& abort = services_.abort;
    while (!abort.aborted() && s.scanner.current().kind != kEndFile && !s.scanner.halted()) {
        s.parser.ParseItem();
    }
    return abort.code();
}

void Engine::FinishRun() {
    State& s = *state_;
    s.lines.FlushLine(0);
    CloseRun();
}

// Closes the output (Reformat), the progress display and capitalization, each once.
void Engine::CloseRun() {
    State& s = *state_;
    AbortChannel& abort = services_.abort;
    if (s.memorySink != nullptr) {
        s.memorySink = nullptr;
        s.lines.FlushOutput();
    } else if (s.output.isOpen()) {
        s.lines.FlushOutput();
        const IoError error = s.output.close();
        // The file buffers: what fails at closing is the writing of its last lines.
        if (!abort.aborted()) abort.CheckIO("Writeln", error);
    }
    if (s.progressOpen) {
        s.progressOpen = false;
        if (services_.progress != nullptr) services_.progress->CloseProgress();
    }
    if (s.capitalizationOpen) {
        s.capitalizationOpen = false;
        if (services_.capitalizer != nullptr) {
            services_.capitalizer->FinishCapitalization(abort.aborted());
        }
    }
}

}  // namespace pellux
