// The layout parser: a recursive-descent walk over the token window that decides which tokens
// start a line, where blank lines go and how deep each line is indented.
//
// Parse Item lays out the one construct that starts at the current token. Entering a construct
// pushes its kind on the Nesting Stack; a kind in the Indent Set raises the Indent Level until the
// construct is left. Everything without a rule of its own (expressions above all) is passed token
// by token to the line builder, whose set rules decide the spacing.
//
// Every rule returns at once, and every loop ends, as soon as the abort code is set or the end of
// the text is reached. No allocation happens per token. Scan runs report declarations through the
// engine state's SymbolRecorder (none recorded when it is null).
#pragma once

#include <cstdint>
#include <string_view>

#include "report/abort.h"
#include "engine/engine.h"
#include "scanner/scanner.h"
#include "tokens/token_kinds.h"

namespace pellux {

struct Token;
class Scanner;
class LineBuilder;

class Parser {
public:
    static constexpr int kMaxNesting = 100;

    enum class Side : std::uint8_t { before, after };

    struct Position {
        std::int16_t column = 0;
        std::int16_t line = 0;
        bool operator==(const Position&) const = default;
    };

    explicit Parser(Engine::State& state);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Start of a run: empty stack, In Declarations true, the other flags and depths 0.
    void Reset();

    // Lays out the construct that starts at the current token and leaves the first token after
    // it current.
    void ParseItem();

    // ---- primitives the driver uses as well ------------------------------------------------
    void Pass();
    void SkipTo(const TokenSet& stop, const TokenSet& forbidden);
    void Expect(const TokenSet& allowed);
    void ExpectNot(const TokenSet& forbidden);
    void BlankLinesFor(TokenKind kind, Side side);
    // Copies the source from the start of `start` (its column moved back to the keyword's first
    // character by the caller) to just past `end`, re-indented as a block.
    void CopyRegion(const Token& start, const Token& end);
    void PushConstruct(TokenKind kind);
    void PopConstruct();
    bool StackHolds(TokenKind kind) const;
    int NestingDepth() const { return depth_; }
    TokenKind NestingTop() const { return depth_ > 0 ? stack_[depth_ - 1] : kNoToken; }

    // ---- parser flags read by the line builder, the driver and block select -----------------
    bool inDeclarations = true;
    bool inDeclarationList = false;
    bool inInterface = false;
    std::int16_t typeDepth = 0;     // read by the scanner: "^" is the pointer symbol above 0
    std::int16_t variantDepth = 0;  // stored with each symbol
    std::int16_t routineLevel = 0;  // +1 per subprogram heading, +16 per with in Scan/Block runs

    TokenKind previousKind() const { return previousKind_; }
    Position previousPosition() const { return previousPosition_; }

private:
    // statements (parser_statements.cpp)
    void ParseBlock();
    void ParseIfStatement();
    void ParseCaseStatement();
    void ParseCaseElse();
    void ParseLoop();
    void ParseRepeatStatement();
    void ParseWithStatement();
    void ParseSimpleStatement();
    void ParseStatementDefault();
    void ParseRawBlock(TokenKind keyword);
    enum class InlineForm : std::uint8_t { clause, directive, refused };
    InlineForm InlineFollows();
    void ParseExcludeRegion();
    void CopyOneExcludeRegion();
    void LabelStart(TokenKind kind);
    void LabelEnd(TokenKind kind);

    // declarations (parser_declarations.cpp)
    void ParseInterfacePart();
    void ParseImplementationPart();
    void ParseConstSection();
    void ParseVarSection();
    void ParseVariableGroup();
    void ParseLabelSection();
    void ParseUsesClause();
    void ParseExportsSection();
    void ParseTypeSection();
    void ParseTypeExpression();
    void ParseRecordBody();
    void ParseVariantPart();
    void ParseFieldGroup();
    void ParseParentName();
    void ParseProceduralType();
    void ParseSubprogram(TokenKind kind);
    bool ParseMethodName();
    void ParseParameterList();
    void ParseDirectives(TokenKind kind);
    void PassPlainInlines();
    void ParseSubprogramBody(TokenKind kind);
    void ParseConstValue();
    void ParseConstElement();

    // ---- glue to the token window, the line builder and the abort channel (parser_core.cpp)
    // The window and the abort code are read for every token: inline, through references of
    // the parser's own.
    Scanner& Window() const { return window_; }
    LineBuilder& Lines() const;
    const Token& Current() const { return window_.current(); }
    const Token& Lookahead() const { return window_.lookahead(); }
    TokenKind Kind() const { return window_.current().kind; }
    TokenKind LookaheadKind() const { return window_.lookahead().kind; }
    TokenKind PeekKind();
    std::int16_t ParenDepth() const { return window_.parenDepth(); }
    // Once the abort code is set the window moves no further: every token reads as the end of
    // the text, so each rule and loop winds down through its end-of-text test, and the
    // scanner's Halt Guard is never needed.
    // An exclude start comment that becomes current is copied with its region at once, however
    // the rule reached it (passing, or stepping over a name): the region's lines are never
    // scanned, so writing the comment as a plain one would lose them.
    void Advance() {
        if (Aborted()) {
            window_.StopAtEnd();
            return;
        }
        window_.Advance();
        if (IsExcludeStart(window_.current()) && !copyingRegion_ && !window_.rawSkip()) {
            ParseExcludeRegion();
        }
    }
    bool Aborted() const { return abort_.aborted(); }
    bool AtEnd() const { return Kind() == kEndFile; }
    // True, after setting EOFError with "End of file in " + what, when the text has ended.
    bool EndOfTextIn(std::string_view what);
    // The same with the report of an expression that the end of the text cuts short.
    bool EndOfTextInExpression();
    void Abort(AbortCode code, std::string_view message);
    void AbortUnexpected();  // Unexpected_Token with the current kind's name
    RunMode Mode() const;
    std::string_view KindName(int kind) const;
    static bool IsExcludeStart(const Token& token) {
        return (token.kind == kPComment || token.kind == kBComment) && token.comment != nullptr &&
               token.comment->excludeStart;
    }
    void RecordPrevious();

    void EmitToken();
    void NewLine();
    void BlankLine();
    std::int16_t& IndentLevel();
    void WriteBreakLine();

    void AddSymbol(const Token& token, TokenKind declarationKind);
    int SymbolCount() const;

    Engine::State& state_;
    Scanner& window_;
    AbortChannel& abort_;
    TokenKind stack_[kMaxNesting] = {};
    int depth_ = 0;
    TokenKind previousKind_ = kNoToken;
    Position previousPosition_;
    Position lastItemPosition_;
    bool copyingRegion_ = false;  // consecutive regions are copied by one loop, not by recursion
};

}  // namespace pellux
