// The scanner and the token window: source lines in, tokens out, one at a time and on demand.
//
// The window holds the current token (what the parser works on) and one lookahead. It drops line
// ends, marks unary signs by context, counts round brackets and optionally joins "else if". A
// token never spans two source lines, except comments.
//
// Once the end of the text is reached every further token is kind 13, whatever state the text
// was left in (an open comment, an unterminated literal): no loop built on the window can run
// past the text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/abort.h"
#include "tokens/run_mode.h"
#include "tokens/token_kinds.h"

namespace pellux {

class SourceDocument;
struct Settings;

// A comment, a kept tab or a kept blank line, with where it stood. Owned by the token that
// carries it (shared, so a parser's saved copy of a token stays valid).
struct Comment {
    // One entry per source line the comment touches, with its brackets. An empty entry stands for
    // an empty source line inside a multi-line comment: the line builder writes it as an empty line.
    std::vector<std::string> lines;
    bool aloneBefore = false;  // only blanks precede it on the line where it starts
    bool aloneAfter = false;   // only blanks follow it on the line where it ends ("//": always)
    // The comment is an `Exclude Start Comment`: the scanner does not read the region after it
    // as Pascal (see Scanner::ScanToken).
    bool excludeStart = false;
};

struct Token {
    TokenKind kind = kNoToken;
    std::int16_t column = -1;     // just past the token's last character, counted from 1
    std::int16_t line = -1;       // 0-based source line where the token ends
    std::int16_t parenDepth = 0;  // Paren Depth once current; 0 in the lookahead slot
    std::string text;             // identifiers, numbers and string literals; empty otherwise
    bool leftOpen = false;        // a string literal that ends at its line without a closing quote
    std::shared_ptr<Comment> comment;  // kinds 11 and 12
};

// How the token check reads "asm ... end" and "inline ( ... )": raw (no exclude start, any
// character allowed) from the "asm" or the "(" to the kind that ends it, wherever they stand.
// Comments (and kept blank lines) may stand between "inline" and its "(". Follow it over every
// token read, in order.
struct RawTextReading {
    TokenKind end = kNoToken;  // the kind that ends the raw text being read; kNoToken: none
    bool afterInline = false;  // "inline" came last, comments aside
    bool active = false;       // either of the two: the next token may change the reading

    bool raw() const { return end != kNoToken; }
    void Follow(TokenKind kind) {
        if (end != kNoToken) {
            if (kind == end) end = kNoToken;
        } else if (kind == kAsm || (afterInline && kind == kLParen)) {
            end = kind == kAsm ? kEnd : kRParen;
        }
        afterInline = kind == kInline || (afterInline && kCommentKinds.contains(kind));
        active = end != kNoToken || afterInline;
    }
};

// The options the scanner reads, taken from the Settings record at the start of a run.
struct ScannerOptions {
    bool keepTabCharacters = false;
    bool keepBlankLines = false;
    bool joinElseIf = false;
    char filler = '-';  // break lines are "(*" + filler run + "*)" and are dropped on input
    std::string excludeStartComment;
    std::string excludeEndComment;

    static ScannerOptions FromSettings(const Settings& settings);
};

class Scanner {
public:
    explicit Scanner(AbortChannel& abort) : abort_(abort) {}
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // Options and Run Mode for the next run. Scan and Block runs never see comments.
    void Configure(const ScannerOptions& options, RunMode mode);
    // Scan mode: called with n - 1 whenever line n >= 1 is fetched, so the symbol index can
    // store the Routine Level in force when the scanner left line n - 1.
    void SetLineLevelHook(std::function<void(int line)> hook) { lineLevelHook_ = std::move(hook); }
    // Called with the index of every line the scanner reaches (and the line count at the end).
    void SetProgressHook(std::function<void(int line)> hook) { progressHook_ = std::move(hook); }
    // The parser's Type Depth: while it is above 0, "^" is always the pointer symbol.
    void BindTypeDepth(const std::int16_t* typeDepth) { typeDepth_ = typeDepth ? typeDepth : &noDepth_; }

    // Start Scan: binds the lines (kept by reference for the run; they must not change), puts the
    // empty token in the current slot and scans the first lookahead.
    void StartScan(const SourceDocument& document);
    void StartScan(const std::vector<std::string>& lines);

    // ---- token window ----------------------------------------------------------------------
    // Moves the window one token on. Halt Guard: with an abort code above 2 it does not move and
    // both slots become end of file (halted() tells the engine); library code never ends the
    // process.
    void Advance();
    // Both slots become end of file for the rest of the run (the engine's answer to an abort:
    // every loop of the parser ends at the end of the text).
    void StopAtEnd();
    // Kind of the first token at or after the lookahead that is no comment, tab or line end;
    // window, scanner position and Paren Depth are left as they were.
    TokenKind PeekKind();
    // Scanning resumes right after `token` (its line and column); Paren Depth := its paren depth.
    // The lookahead slot is unchanged: callers advance afterwards.
    void Reposition(const Token& token);
    void ScanLookahead();

    // The two slots swap roles on Advance (no token is copied): a reference taken before an
    // Advance refers to the other slot afterwards, so keep a copy of a token you need later.
    const Token& current() const { return *current_; }
    Token& current() { return *current_; }
    const Token& lookahead() const { return *lookahead_; }
    Token& lookahead() { return *lookahead_; }
    bool emitted() const { return emitted_; }
    void setEmitted(bool emitted) { emitted_ = emitted; }
    std::int16_t parenDepth() const { return parenDepth_; }
    void setParenDepth(std::int16_t depth) { parenDepth_ = depth; }
    // Set while the parser skips an asm block or an inline clause: a character that starts no
    // token is then no error (and no exclude region is recognised).
    bool rawSkip() const { return rawSkip_; }
    // Turning it on also cancels a pending exclude region: inside a raw block the region's text
    // is copied with the block.
    void setRawSkip(bool rawSkip) {
        rawSkip_ = rawSkip;
        if (rawSkip) excludePending_ = false;
    }
    // The Halt Guard stopped the window (an abort above 2 was set and Advance was called anyway).
    bool halted() const { return halted_; }

    // ---- scanner ---------------------------------------------------------------------------
    // One token from the scanner position into tokenText() / tokenComment(); a line end comes
    // back as kind 14 here (the window drops it). Exclude regions:
    // after a comment whose first line is the `Exclude Start Comment` (Raw Skip off), the text up
    // to and including the `Exclude End Comment` line is not scanned. In Reformat mode the next
    // call returns a kind 15 token (no text) that ends at the start of the line after the region:
    // the parser's Exclude Region copies the lines itself, repositions after them and drops that
    // token as the stale lookahead. In Scan and Block modes the region is skipped silently.
    TokenKind ScanToken() { return NotePrevious(ScanToken(tokenText_, tokenComment_, false)); }
    const std::string& tokenText() const { return tokenText_; }
    const std::shared_ptr<Comment>& tokenComment() const { return tokenComment_; }

    // ---- line access -----------------------------------------------------------------------
    // Line `index` as stored ("" beyond the text). Scan mode: runs the line-level hook.
    std::string_view FetchSourceLine(int index);
    // Loads line `index`, skipping break lines (index moves past them); at the end of the text
    // index is the line count and end of file is set.
    void LoadLine(int& index);
    void NextLine();
    static bool IsBreakLine(std::string_view text, char filler);
    // A control character "^X" is read as one only before a blank, "#", "'", ")", "+", ";", "^"
    // or the end of its line: before anything else the caret is the pointer symbol.
    static bool EndsControlCharacter(char c);
    // The string literal (as scanned) ends with a control character "^X": what follows it on a
    // line must then be a character that EndsControlCharacter accepts, or a blank.
    static bool EndsWithControlCharacter(std::string_view literal);
    // The comment's first line is the `Exclude Start Comment` (any letter case): outside raw
    // text it opens an exclude region.
    bool ReadsAsExcludeStart(const Comment& comment) const;
    // The line after the region that an `Exclude Start Comment` ending on line `commentLine`
    // opens: the line after the first `Exclude End Comment` line, or the line count.
    int ExcludeRegionEnd(int commentLine);

    // The kind of the last token before the current one that is no comment (kNoToken at the
    // start): a caret after a name, ")", "]" or "^" is the pointer symbol after a value.
    TokenKind kindBeforeCurrent() const { return kindBeforeCurrent_; }
    int lineIndex() const { return lineIndex_; }
    int column() const { return column_; }
    bool endOfFile() const { return endOfFile_; }
    std::string_view lineText() const { return lineText_; }
    int lineCount() const { return lines_ ? static_cast<int>(lines_->size()) : 0; }
    // The `length` characters of the source that end just before `token`'s column: the spelling
    // of a word token, which keeps no text of its own ("" when out of range).
    std::string_view SpellingOf(const Token& token, std::size_t length) const;
    // The kind of the token that starts right where `token` ends, on its line: kNoToken when a
    // blank, a tab, the line's end or a caret (whose kind depends on what precedes it) is there.
    // Comments give their kind. The scanner's position does not move.
    TokenKind KindFollowing(const Token& token) const;
    // The character right after `token` on its line ('\0' at the line's end).
    char CharacterFollowing(const Token& token) const;
    const ScannerOptions& options() const { return options_; }
    RunMode mode() const { return mode_; }

private:
    // The token's text and Comment go straight into `text` and `comment`; with passLineEnds a
    // line end sets lineEndPassed_ instead of being returned as kind 14.
    TokenKind ScanToken(std::string& text, std::shared_ptr<Comment>& comment, bool passLineEnds);
    void SetLineIndex(int index);
    void StepLine();
    void SkipBlanks();
    // A blank, or a tab while tabs are not kept: tabBlank_ is the tab then, else a second blank.
    bool IsSpace(char c) const { return c == ' ' || c == tabBlank_; }
    bool BlankSpan(int from, int to) const;  // columns from..to (1-based, inclusive) are blank
    TokenKind ScanAtColumn(std::string& text);
    TokenKind ScanWord(std::string& text);
    void ScanNumber(std::string& text);
    void ScanStringLiteral(std::string& text);
    bool literalLeftOpen_ = false;     // the token just scanned is a string literal left open
    bool inComment_ = false;           // a multi-line comment is fetching its next line
    // The last token scanned that was no comment or line end. After a name, ")", "]" or "^" a
    // "^" is the pointer symbol (p^, f(x)^, a[i]^, p^^), never a control character: what follows
    // it on the line must not change how it reads.
    TokenKind previousKind_ = kNoToken;
    TokenKind kindBeforeCurrent_ = kNoToken;  // the last token before current that is no comment
    TokenKind NotePrevious(TokenKind kind) {
        if (kind != kPComment && kind != kBComment && kind != kNewLine && kind != kNoToken)
            previousKind_ = kind;
        return kind;
    }
    bool PostfixPosition() const {
        return previousKind_ == kIdentifier || previousKind_ == kRParen ||
               previousKind_ == kRBracket || previousKind_ == kCaret;
    }
    TokenKind ScanComment(bool paren);
    TokenKind ScanLineComment();
    TokenKind KeptTab();
    TokenKind KeptBlankLine();
    TokenKind PassExcludeRegion();
    void NoteComment(Comment& comment);
    void RecycleComment(std::shared_ptr<Comment>& comment);
    std::shared_ptr<Comment> NewComment();
    void AddCommentLine(Comment& comment, std::string_view text);
    void EndCommentLines(Comment& comment);
    void ScanIntoLookahead();
    void FollowRawReading(const Token& token);
    void ScanLookaheadInline();
    bool ScanPlainToken(Token& next);
    void ScanLookaheadChecked();

    AbortChannel& abort_;
    ScannerOptions options_;
    char tabBlank_ = '\t';
    RunMode mode_ = RunMode::Reformat;
    std::function<void(int)> lineLevelHook_;
    std::function<void(int)> progressHook_;
    std::int16_t noDepth_ = 0;
    const std::int16_t* typeDepth_ = &noDepth_;

    const std::vector<std::string>* lines_ = nullptr;
    int lineIndex_ = -1;
    std::string_view lineText_;
    int column_ = 1;
    bool endOfFile_ = true;
    bool newlineSeen_ = false;
    bool lineEndPassed_ = false;
    bool excludePending_ = false;  // the last comment scanned opens an exclude region
    std::string tokenText_;
    std::shared_ptr<Comment> tokenComment_;
    std::shared_ptr<Comment>* commentOut_ = &tokenComment_;  // where the Comment being scanned goes
    std::shared_ptr<Comment> spareComment_;  // a released Comment, reused by the next one
    std::vector<std::string> spareLines_;    // line strings of reused Comments, with their buffers
    std::size_t commentLinesUsed_ = 0;       // lines written so far into the Comment being built
    bool rawSkip_ = false;
    // The token check's reading of the tokens made current so far (see FollowRawReading).
    RawTextReading rawReading_;

    Token slots_[2];
    // The slot each role stands in: pointers, not an index, so that reaching a slot costs no
    // multiplication (the scanner is never copied or moved, so they stay valid).
    Token* current_ = &slots_[0];
    Token* lookahead_ = &slots_[1];
    bool emitted_ = false;
    std::int16_t parenDepth_ = 0;
    bool halted_ = false;
};

}  // namespace pellux
