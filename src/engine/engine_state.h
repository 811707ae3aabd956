// The engine's whole state, in one object owned by the Engine: the scanner with its token window,
// the layout parser and the output line builder, and what they share during a run. Nothing
// lives in globals, so a test can run the engine on a document in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/line_builder.h"
#include "engine/parser.h"
#include "platform/platform.h"
#include "scanner/scanner.h"
#include "tokens/token_kinds.h"

namespace pellux {

struct Engine::State final : LayoutContext {
    explicit State(EngineServices& services);

    EngineServices& services;
    RunMode mode = RunMode::Reformat;
    SourceDocument* document = nullptr;
    SymbolRecorder* symbols = nullptr;  // Scan runs record declarations here when not null

    Scanner scanner;
    Parser parser;
    LineBuilder lines;

    // The output of a Reformat run, open from Start Run to Finish Run.
    OutputFile output;
    OutputFileSink outputSink;
    // The sink of a run that writes to memory (null: the output file).
    OutputSink* memorySink = nullptr;
    std::string outputName;
    // What the run has opened and Finish Run (or a failed Start Run) must close, once.
    bool progressOpen = false;
    bool capitalizationOpen = false;

    // Emit Token for the token window's current token: once per token (the emitted flag), only
    // in Reformat runs without an abort.
    void EmitToken() {
        if (mode != RunMode::Reformat || services.abort.aborted() || scanner.emitted()) return;
        scanner.setEmitted(true);
        Token& token = scanner.current();
        EmitItem item;
        item.kind = token.kind;
        item.text = &token.text;
        item.leftOpen = token.leftOpen;
        if (token.kind == kCaret) {
            const Token& next = scanner.lookahead();
            // Meaningful for a next token of one character: a caret or a one-letter name.
            item.nextGlued = next.line == token.line && next.column - 1 == token.column;
            const char after = scanner.CharacterFollowing(token);
            item.nextStartsAtOnce = after != '\0' && after != ' ' && after != '\t';
            item.nextIsOneCharacter = (next.kind == kIdentifier && next.text.size() == 1) ||
                                      next.kind == kCaret || next.kind == kLBracket ||
                                      next.kind == kRBracket || next.kind == kAt;
            if (item.nextIsOneCharacter) {
                item.kindAfterNext = scanner.KindFollowing(next);
                item.characterAfterNext = scanner.CharacterFollowing(next);
            }
        }
        if (token.comment) {
            item.commentLines = token.comment->lines;
            item.aloneBefore = token.comment->aloneBefore;
            item.aloneAfter = token.comment->aloneAfter;
        }
        lines.EmitToken(item, scanner.lookahead().kind, scanner.parenDepth());
    }

    // LayoutContext: what the line builder reads of the parser and the scanner.
    bool InDeclarationList() const override { return parser.inDeclarationList; }
    bool InInterface() const override { return parser.inInterface; }
    bool InType() const override { return parser.typeDepth > 0; }
    bool NestingStackEmpty() const override { return parser.NestingDepth() == 0; }
    int SourceLineIndex() const override { return scanner.lineIndex(); }
};

}  // namespace pellux
