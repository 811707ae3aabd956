// Statement rules of the layout parser: blocks, if, case, loops, repeat, with, statement labels,
// raw asm and inline blocks and exclude regions.
#include "engine/parser.h"

#include <algorithm>
#include <string>

#include "engine/engine_state.h"
#include "engine/line_builder.h"
#include "options/settings.h"
#include "scanner/scanner.h"

namespace pellux {

// begin ... end, also the main block ("end." passes the rest of the text). The end is tested
// before each statement, so an empty "begin end." keeps its "end." for this rule.
void Parser::ParseBlock() {
    inDeclarations = false;
    WriteBreakLine();
    Pass();  // begin
    // The end is tested before each statement, but a block needs one token after "begin": at
    // the end of the text its first statement is an expression that ends there.
    if (EndOfTextInExpression()) return;
    while (Kind() != kEndFile && Kind() != kEnd && !Aborted()) {
        PushConstruct(kBegin);
        ParseItem();
        if (Aborted()) return;
        PopConstruct();
    }
    if (Aborted()) return;
    Pass();  // end
    if (Kind() == kPeriod) {
        while (!AtEnd() && !Aborted()) Pass();
        return;
    }
    if (Kind() == kSemicolon) {
        Pass();
        if (AtEnd()) return;
    }
    NewLine();
}

// if ... then ... [else ...]. With Join Else If on, a chain of "else if" tokens is laid out here,
// each link at the level of the first "if":
//     if a
//       then
//         b
//     else if c
//       then
//         d
// A then-branch that ended with ";" has no else part: the "else" belongs to an enclosing case.
void Parser::ParseIfStatement() {
    for (;;) {
        SkipTo(TokenSet{kThen}, kStructureWords);  // "if" or "else if", and the condition
        if (Aborted()) return;
        PushConstruct(kIf);
        Pass();  // then
        PushConstruct(kThen);
        ParseItem();
        if (Aborted()) return;
        PopConstruct();
        const bool branchClosed = previousKind_ == kSemicolon;
        bool elsePart = false;
        if (Kind() == kElse && !branchClosed) {
            elsePart = true;
            Pass();
            PushConstruct(kElse);
            ParseItem();
            if (Aborted()) return;
            PopConstruct();
        }
        PopConstruct();  // the "if"
        if (Aborted() || elsePart || branchClosed || Kind() != kElseIf) return;
    }
}

// case ... of labels: statement; ... [else statements] end
void Parser::ParseCaseStatement() {
    SkipTo(TokenSet{kOf}, kStructureWords);
    if (Aborted()) return;
    Pass();  // of
    NewLine();
    PushConstruct(kCase);
    while (Kind() != kEnd && !Aborted()) {
        if (EndOfTextIn("case statement")) return;
        if (Kind() == kElse || Kind() == kElseIf) {
            ParseCaseElse();
            break;
        }
        SkipTo(TokenSet{kColon}, kStructureWords);  // the case labels
        if (Aborted()) return;
        Pass();  // :
        if (state_.services.settings.derived().newlineBefore.contains(Kind())) {
            PushConstruct(kCase);
            ParseItem();
            if (Aborted()) return;
        } else {
            ParseItem();
            if (Aborted()) return;
            PushConstruct(kCase);
        }
        PopConstruct();
    }
    if (Aborted()) return;
    PopConstruct();
    Pass();  // end
    if (Kind() == kSemicolon) Pass();
    NewLine();
}

// The case's own else part. A joined "else if" token is that else part, and the if statement
// it begins is the part's first statement; the token stands where a plain "else" would:
//     else if z
//       then
//         w;
void Parser::ParseCaseElse() {
    if (Kind() == kElseIf) {
        ParseIfStatement();
        if (Aborted()) return;
    } else {
        Pass();  // else
    }
    while (Kind() != kEnd && !Aborted()) {
        if (EndOfTextIn("case statement")) return;
        PushConstruct(kCase);
        ParseItem();
        if (Aborted()) return;
        PopConstruct();
    }
}

// for ... do statement, while ... do statement
void Parser::ParseLoop() {
    const TokenKind kind = Kind();
    SkipTo(TokenSet{kDo}, kStructureWords);
    if (Aborted()) return;
    Pass();  // do
    PushConstruct(kind);
    ParseItem();
    if (Aborted()) return;
    PopConstruct();
}

// repeat statements until condition
void Parser::ParseRepeatStatement() {
    Pass();  // repeat
    do {
        if (EndOfTextIn("repeat statement")) return;
        PushConstruct(kRepeat);
        ParseItem();
        if (Aborted()) return;
        PopConstruct();
    } while (Kind() != kUntil && !Aborted());
    if (Aborted()) return;
    Pass();  // until
    ParseSimpleStatement();
    if (Aborted()) return;
    if (Kind() == kSemicolon) Pass();
    NewLine();
}

// with records do statement. Scan and Block runs pass the record list unchecked and count the
// with in the Routine Level, so the symbol index can tell names inside a with apart.
void Parser::ParseWithStatement() {
    const bool counted = Mode() != RunMode::Reformat;
    if (!counted) {
        SkipTo(TokenSet{kDo}, kStructureWords);
        if (Aborted()) return;
        Pass();
    } else {
        while (Kind() != kDo && !Aborted()) {
            if (EndOfTextIn("with statement")) return;
            Pass();
        }
        if (Aborted()) return;
        routineLevel += 16;
        Pass();
    }
    PushConstruct(kWith);
    ParseItem();
    if (Aborted()) return;
    PopConstruct();
    if (counted) routineLevel -= 16;
}

// Expressions, assignments, calls, conditions. Passes tokens up to the statement's end: ";" or
// ":" at the starting bracket depth, a ")" that closes a bracket opened before the statement,
// or else, end, until (and a joined "else if"). A statement that starts with "(" counts its depth
// from before that bracket, so `until (i = 0) or (j > 5);` stays one condition.
void Parser::ParseSimpleStatement() {
    const std::int16_t start =
        static_cast<std::int16_t>(ParenDepth() - (Kind() == kLParen ? 1 : 0));
    if ((Kind() == kIdentifier || Kind() == kNumLit) && PeekKind() == kColon) {
        AddSymbol(Current(), kGoto);  // a statement label
        if (Aborted()) return;
        LabelStart(kLabel);
        Pass();  // the label; its ":" is left for Statement Default
        return;
    }
    for (;;) {
        if (Aborted()) return;
        const TokenKind k = Kind();
        if (k == kEndFile) {
            Abort(AbortCode::EOFError, "Error in expression");
            return;
        }
        if (k == kElse || k == kEnd || k == kUntil || k == kElseIf) return;
        if (k == kRParen && ParenDepth() < start) return;
        if ((k == kColon || k == kSemicolon) && ParenDepth() == start) return;
        Pass();
    }
}

void Parser::ParseStatementDefault() {
    ParseSimpleStatement();
    if (Aborted()) return;
    if (Kind() == kColon || Kind() == kSemicolon) {
        Pass();
        if (previousKind_ == kSemicolon) NewLine();
        if (previousKind_ == kColon) LabelEnd(kLabel);
    } else if (Kind() == kEnd && PeekKind() == kPeriod) {
        Pass();  // the "end." that closes a unit
        Pass();
    }
    if (Kind() == kEnd && depth_ == 0) Abort(AbortCode::NestError, "unexpected end");
}

// The hanging indent of statement labels (kind 42) and of private / public (79, 80): the word
// stands alone on its line, one level left of what surrounds it.
void Parser::LabelStart(TokenKind kind) {
    const Settings& o = state_.services.settings.working();
    const bool isLabel = kind == kLabel;
    if (isLabel ? o.labelsBlankLineBefore : o.privateBlankLineBefore) {
        BlankLine();
    } else {
        NewLine();
    }
    if ((isLabel ? o.labelsIndent : o.privateIndent) &&
        state_.services.settings.derived().indent.contains(NestingTop())) {
        --IndentLevel();
    }
}

void Parser::LabelEnd(TokenKind kind) {
    const Settings& o = state_.services.settings.working();
    const bool isLabel = kind == kLabel;
    if (isLabel ? o.labelsBlankLineAfter : o.privateBlankLineAfter) {
        BlankLine();
    } else {
        NewLine();
    }
    if ((isLabel ? o.labelsIndent : o.privateIndent) &&
        state_.services.settings.derived().indent.contains(NestingTop())) {
        ++IndentLevel();
    }
}

// asm ... end and inline ( ... ): copied as they stand, moved as a whole to the current level.
void Parser::ParseRawBlock(TokenKind keyword) {
    const bool isAsm = keyword == kAsm;
    const TokenKind endKind = isAsm ? kEnd : kRParen;
    Scanner& window = Window();
    Token start = Current();
    start.column = static_cast<std::int16_t>(start.column - (isAsm ? 3 : 6));
    window.setRawSkip(true);
    bool beforeParen = !isAsm;
    while (Kind() != endKind && !Aborted() && !AtEnd()) {
        // Before an inline clause's "(" only comments stand; one that reads as an exclude
        // start would open a region to the token check.
        if (Kind() == kLParen) beforeParen = false;
        if (beforeParen && Current().comment != nullptr &&
            window.ReadsAsExcludeStart(*Current().comment)) {
            window.setRawSkip(false);
            AbortUnexpected();
            return;
        }
        Advance();
    }
    window.setRawSkip(false);
    if (Aborted()) return;
    if (EndOfTextIn(isAsm ? "asm block" : "inline clause")) return;
    const Token end = Current();
    NewLine();
    CopyRegion(start, end);
    if (Aborted()) return;
    // The token after the block was read while raw text was being skipped (where no character
    // is an error and no exclude region starts): read it again from just after the block.
    window.Reposition(end);
    window.ScanLookahead();
    Advance();  // the token after the block is current, Paren Depth 0 again
    if (Kind() == kSemicolon) Pass();
    // A statement after "inline(...);" starts its own line, as after any statement.
    if (isAsm || previousKind_ == kSemicolon) NewLine();
}

// The lines from an exclude start comment to the exclude end line, copied exactly as they stand
// (empty lines too) at the left edge; the scanner does not read them. Text after the start
// comment on its own line stays with the comment.
// A region may follow right after another ("{+E}...{-E}" then "{+E}..."): each is copied.
void Parser::ParseExcludeRegion() {
    if (Mode() != RunMode::Reformat || copyingRegion_) return;
    copyingRegion_ = true;
    do {
        CopyOneExcludeRegion();
    } while (!Aborted() && IsExcludeStart(Current()) && !Window().emitted());
    copyingRegion_ = false;
}

void Parser::CopyOneExcludeRegion() {
    Scanner& window = Window();
    LineBuilder& lines = Lines();
    Settings& options = state_.services.settings.working();
    const Token& comment = Current();
    const int commentLine = comment.line;
    const Comment* c = comment.comment.get();
    // The region's text is copied as it stands: a line of it that is too wide is written whole,
    // and no blank line may follow a wrapped one (read again, that line could end the region).
    const bool savedBlankAfterWrap = options.blankLineAfterWrap;
    options.blankLineAfterWrap = false;
    if (c != nullptr && c->lines.size() == 1 && !window.emitted()) {
        window.setEmitted(true);
        if (c->aloneBefore) lines.FlushLine(IndentLevel());
        const std::string_view line = window.FetchSourceLine(commentLine);
        const std::size_t past = static_cast<std::size_t>(std::max<int>(comment.column - 1, 0));
        const std::size_t length = c->lines.front().size();
        const std::size_t from = past >= length ? past - length : 0;
        if (from < line.size()) lines.AppendText(line.substr(from), 2);
        lines.FlushLine(0);  // a directive comment's line stands at the left margin
    } else {
        EmitToken();
    }
    NewLine();
    const std::int16_t savedMargin = options.leftMargin;
    options.leftMargin = 0;
    const int resume = window.ExcludeRegionEnd(commentLine);
    for (int i = commentLine + 1; i < resume && !Aborted(); ++i) {
        lines.AppendText(window.FetchSourceLine(i), 2);
        lines.trimNextLine = false;
        lines.FlushLine(0);
    }
    options.leftMargin = savedMargin;
    options.blankLineAfterWrap = savedBlankAfterWrap;
    lines.NoteRegionCopied();
    if (Aborted()) return;
    Token restart;
    restart.line = static_cast<std::int16_t>(resume);
    restart.column = 1;
    restart.parenDepth = window.parenDepth();
    window.Reposition(restart);
    Advance();  // the stale lookahead that stood for the region, dropped unwritten
    Advance();
}

}  // namespace pellux
