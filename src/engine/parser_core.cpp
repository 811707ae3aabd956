// The layout parser's core: Parse Item and its dispatch, the Nesting Stack, Pass / Skip To /
// Expect, blank lines around constructs and the verbatim copy of source regions.
#include "engine/parser.h"

#include <algorithm>
#include <string>

#include "engine/engine_state.h"
#include "engine/line_builder.h"
#include "options/settings.h"
#include "scanner/scanner.h"

namespace pellux {

Parser::Parser(Engine::State& state)
    : state_(state), window_(state.scanner), abort_(state.services.abort) {}

void Parser::Reset() {
    depth_ = 0;
    inDeclarations = true;
    inDeclarationList = false;
    inInterface = false;
    typeDepth = 0;
    variantDepth = 0;
    routineLevel = 0;
    previousKind_ = kNoToken;
    previousPosition_ = Position{};
    lastItemPosition_ = Position{};
}

void Parser::ParseItem() {
    const Position here{Current().column, Current().line};
    if (here == lastItemPosition_) {
        Abort(AbortCode::ParseFailure, "Successive calls did not advance parser");
    }
    if (Aborted()) return;
    lastItemPosition_ = here;
    const TokenKind k = Kind();
    if (Mode() != RunMode::Block) {
        if (inDeclarations && kStatementOnlyWords.contains(k)) {
            Abort(AbortCode::UnexpectedToken, std::string(KindName(k)) + " -- In declare");
            return;
        }
        if (!inDeclarations && kDeclarationOnlyWords.contains(k)) {
            Abort(AbortCode::UnexpectedToken, std::string(KindName(k)) + " -- Not in declare");
            return;
        }
    }
    BlankLinesFor(k, Side::before);
    switch (k) {
        case kBlankToken:
            Pass();
            break;
        case kPComment:
        case kBComment:
            if (IsExcludeStart(Current()) && Mode() == RunMode::Reformat) {
                ParseExcludeRegion();
            } else {
                Pass();
            }
            break;
        case kAsm:
            ParseRawBlock(kAsm);
            break;
        case kBegin:
            ParseBlock();
            break;
        case kCase:
            ParseCaseStatement();
            break;
        case kFor:
        case kWhile:
            ParseLoop();
            break;
        case kIf:
        case kElseIf:
            ParseIfStatement();
            break;
        case kInline:
            // An inline statement is its clause; a plain "inline" has nothing to stand for
            // here: refused with the kind found where its "(" should be.
            switch (InlineFollows()) {
                case InlineForm::clause:
                    ParseRawBlock(kInline);
                    break;
                case InlineForm::directive:
                    Abort(AbortCode::UnexpectedToken,
                          KindName(kCommentKinds.contains(LookaheadKind()) ? PeekKind()
                                                                           : LookaheadKind()));
                    break;
                case InlineForm::refused:
                    break;
            }
            break;
        case kRepeat:
            ParseRepeatStatement();
            break;
        case kWith:
            ParseWithStatement();
            break;
        case kConst:
            ParseConstSection();
            break;
        case kExports:
            ParseExportsSection();
            break;
        case kImplementation:
            ParseImplementationPart();
            break;
        case kInterface:
            ParseInterfacePart();
            break;
        case kLabel:
            ParseLabelSection();
            break;
        case kType:
            ParseTypeSection();
            break;
        case kUses:
            ParseUsesClause();
            break;
        case kVar:
            ParseVarSection();
            break;
        case kConstructor:
        case kDestructor:
        case kFunction:
        case kProcedure:
            ParseSubprogram(k);
            break;
        default:
            ParseStatementDefault();
            break;
    }
    if (Aborted()) return;
    BlankLinesFor(k, Side::after);
}

// "inline" followed by "(" (comments and kept blank lines may stand between) is an inline
// clause, copied raw with those comments; without it, a plain directive ("inline;"). Peek Kind
// is asked only past a comment, so Scan runs (which see none) keep their line levels. An
// exclude start after "inline" is refused: the token check reads it as one, and a clause would
// take it into its raw text.
Parser::InlineForm Parser::InlineFollows() {
    const Token& next = Lookahead();
    if (next.kind == kLParen) return InlineForm::clause;
    if (!kCommentKinds.contains(next.kind)) return InlineForm::directive;
    if (IsExcludeStart(next)) {
        Abort(AbortCode::UnexpectedToken, KindName(next.kind));
        return InlineForm::refused;
    }
    return PeekKind() == kLParen ? InlineForm::clause : InlineForm::directive;
}

// ---- Nesting Stack -----------------------------------------------------------------------------

void Parser::PushConstruct(TokenKind kind) {
    if (depth_ >= kMaxNesting) {
        Abort(AbortCode::NestError, "Stack overflow");
        return;
    }
    stack_[depth_++] = kind;
    if (state_.services.settings.derived().indent.contains(kind)) ++IndentLevel();
}

void Parser::PopConstruct() {
    if (depth_ == 0) {
        Abort(AbortCode::NestError, "Stack underflow");
        return;
    }
    if (state_.services.settings.derived().indent.contains(stack_[depth_ - 1])) --IndentLevel();
    --depth_;
}

bool Parser::StackHolds(TokenKind kind) const {
    for (int i = 0; i < depth_; ++i) {
        if (stack_[i] == kind) return true;
    }
    return false;
}

// ---- passing tokens ----------------------------------------------------------------------------

void Parser::RecordPrevious() {
    const Token& t = Current();
    if (t.kind == kPComment || t.kind == kBComment) return;
    previousKind_ = static_cast<TokenKind>(t.kind);
    previousPosition_ = Position{t.column, t.line};
}

// Writes the current token and moves on; comments that follow are written at once, and an
// exclude start comment among them copies its region.
namespace {
bool AfterValue(TokenKind kind) {
    return kind == kIdentifier || kind == kRParen || kind == kRBracket || kind == kCaret;
}
}  // namespace

void Parser::Pass() {
    // Two carets where a value or a type starts ("^^T", or scanned while a type was still open)
    // are no Pascal, and a layout could not keep them from reading as control characters.
    if (Kind() == kCaret && LookaheadKind() == kCaret &&
        !AfterValue(Window().kindBeforeCurrent())) {
        Abort(AbortCode::UnexpectedToken, "^ -- a name expected");
        return;
    }
    RecordPrevious();
    for (;;) {
        EmitToken();
        Advance();
        if (Aborted()) return;
        const TokenKind k = Kind();
        if (k != kPComment && k != kBComment) return;
    }
}

void Parser::SkipTo(const TokenSet& stop, const TokenSet& forbidden) {
    const TokenSet checked = forbidden - stop;
    while (!Aborted()) {
        const TokenKind k = Kind();
        if (stop.contains(k) || k == kEndFile) return;
        Pass();
        ExpectNot(checked);
    }
}

void Parser::Expect(const TokenSet& allowed) {
    if (!allowed.contains(Kind())) AbortUnexpected();
}

void Parser::ExpectNot(const TokenSet& forbidden) {
    if (Mode() == RunMode::Block) return;
    if (forbidden.contains(Kind())) AbortUnexpected();
}

void Parser::BlankLinesFor(TokenKind kind, Side side) {
    if (Mode() != RunMode::Reformat) return;
    if (state_.services.settings.working().keepBlankLines) return;
    if (Lines().lastWrittenLineBlank()) return;
    if ((inInterface || inDeclarationList) && kSubprogramWords.contains(kind)) return;
    const DerivedSets& sets = state_.services.settings.derived();
    const TokenSet& set = side == Side::before ? sets.blankLineBefore : sets.blankLineAfter;
    if (!set.contains(kind)) return;
    Lines().AppendBlank();
    NewLine();
}

// ---- verbatim copy -----------------------------------------------------------------------------

// The lines keep their indentation relative to one another: the common indentation is removed
// and the current Indent Level applied instead. The last line stays in the Line Buffer, so what
// follows the region (a ";") continues it.
void Parser::CopyRegion(const Token& start, const Token& end) {
    LineBuilder& lines = Lines();
    if (start.line == end.line) {
        const std::string_view t = Window().FetchSourceLine(start.line);
        const int from = start.column - 1;
        const int to = std::min<int>(end.column - 1, static_cast<int>(t.size()));
        if (from >= 0 && to > from) lines.AppendText(t.substr(from, to - from), 2);
        return;
    }
    int m = 255;
    for (int i = start.line; i <= end.line; ++i) {
        const std::string_view t = Window().FetchSourceLine(i);
        const std::size_t first = t.find_first_not_of(' ');
        if (first != std::string_view::npos && static_cast<int>(first) + 1 < m) {
            m = static_cast<int>(first) + 1;
        }
    }
    for (int i = start.line; i <= end.line && !Aborted(); ++i) {
        const std::string_view t = Window().FetchSourceLine(i);
        int from = i == start.line ? start.column - 1 : m - 1;
        int to = i == end.line ? end.column - 1 : static_cast<int>(t.size());
        if (to > static_cast<int>(t.size())) to = static_cast<int>(t.size());
        if (from < 0) from = 0;
        lines.trimNextLine = false;
        if (to > from) {
            lines.AppendText(t.substr(static_cast<std::size_t>(from),
                                      static_cast<std::size_t>(to - from)),
                             2);
        }
        if (i != end.line) NewLine();
    }
}

// ---- glue --------------------------------------------------------------------------------------

LineBuilder& Parser::Lines() const { return state_.lines; }
TokenKind Parser::PeekKind() { return state_.scanner.PeekKind(); }
RunMode Parser::Mode() const { return state_.mode; }

std::string_view Parser::KindName(int kind) const {
    return state_.services.tokenNames.KindName(kind);
}

void Parser::Abort(AbortCode code, std::string_view message) {
    // The first abort is the run's outcome: one set elsewhere during the run (the user stopping
    // it at the dictionary's question) leaves the parser facing the end of its tokens, which
    // must not be reported as a fault of the file.
    if (Aborted()) return;
    state_.services.abort.setReportLine(state_.scanner.lineIndex());
    state_.services.abort.SetAbort(code, message);
}

void Parser::AbortUnexpected() { Abort(AbortCode::UnexpectedToken, KindName(Kind())); }

bool Parser::EndOfTextIn(std::string_view what) {
    if (Kind() != kEndFile) return false;
    if (!Aborted()) Abort(AbortCode::EOFError, "End of file in " + std::string(what));
    return true;
}

bool Parser::EndOfTextInExpression() {
    if (Kind() != kEndFile) return false;
    if (!Aborted()) Abort(AbortCode::EOFError, "Error in expression");
    return true;
}

void Parser::EmitToken() { state_.EmitToken(); }
void Parser::NewLine() { state_.lines.NewLine(); }
void Parser::BlankLine() { state_.lines.BlankLine(); }
std::int16_t& Parser::IndentLevel() { return state_.lines.indentLevel; }

void Parser::WriteBreakLine() {
    if (depth_ == 0) state_.lines.WriteBreakLine();
}

// Scan runs only. The recorder refuses reserved words and symbols itself.
void Parser::AddSymbol(const Token& token, TokenKind declarationKind) {
    if (state_.mode != RunMode::Scan || state_.symbols == nullptr) return;
    state_.symbols->AddSymbol(token, declarationKind, variantDepth, routineLevel);
}

int Parser::SymbolCount() const {
    return state_.symbols != nullptr ? state_.symbols->SymbolCount() : 0;
}

}  // namespace pellux
