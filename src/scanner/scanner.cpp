#include "scanner/scanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/document.h"
#include "options/settings.h"
#include "text/text.h"

namespace pellux {

namespace {

constexpr std::size_t kTokenTextMax = 255;

constexpr unsigned char U8(char c) { return static_cast<unsigned char>(c); }

// What the first character of a token starts: one table lookup and one switch per token.
enum CharClass : std::uint8_t {
    ccOther = 0,  // a one-character symbol, or a character that starts no token
    ccLetter,     // A-Z a-z _
    ccDigit,
    ccDollar,
    ccBrace,
    ccParen,      // "(": a comment, "(." or the bracket
    ccSlash,      // "/": "//" or the symbol
    ccCaret,
    ccQuote,      // "'" and "#"
    ccTab,        // only reached when tabs are kept
    ccTwoFirst,   // "<", ">", ":", ".": may begin a two-character symbol
};

struct CharTables {
    std::array<std::uint8_t, 256> cls{};
    std::array<std::uint8_t, 256> identChar{};  // letters, digits, "_"
    std::array<TokenKind, 256> symbol{};        // one-character symbol kinds, else kUnknown
};

constexpr CharTables BuildCharTables() {
    CharTables t{};
    for (int c = 0; c < 256; ++c) {
        t.symbol[c] = kUnknown;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        t.identChar[c] = letter || digit;
        t.cls[c] = letter ? ccLetter : digit ? ccDigit : ccOther;
    }
    for (int k = kLParen; k <= kQuote; ++k) {
        const unsigned char c = static_cast<unsigned char>(kTokenKindTable[k].initialName[0]);
        t.symbol[c] = static_cast<TokenKind>(k);
    }
    t.cls[U8('$')] = ccDollar;
    t.cls[U8('{')] = ccBrace;
    t.cls[U8('(')] = ccParen;
    t.cls[U8('/')] = ccSlash;
    t.cls[U8('^')] = ccCaret;
    t.cls[U8('\'')] = ccQuote;
    t.cls[U8('#')] = ccQuote;
    t.cls[U8('\t')] = ccTab;
    for (char c : {'<', '>', ':', '.'}) t.cls[U8(c)] = ccTwoFirst;
    return t;
}

constexpr CharTables kChars = BuildCharTables();

// What the window does with a kind it has just scanned or moved on to, one lookup per token.
constexpr std::uint8_t kfUnknown = 1;   // may be an error
constexpr std::uint8_t kfComment = 4;   // dropped outside Reformat runs
struct KindTables {
    std::array<std::uint8_t, 256> scanned{};
    std::array<std::int8_t, 256> parenDelta{};
    std::array<bool, 256> unaryContext{};  // kUnarySignContext as a table: one load a token
    std::array<std::uint8_t, 256> opensRawText{};  // "asm", "inline": see FollowRawReading
};

constexpr KindTables BuildKindTables() {
    KindTables t{};
    t.scanned[kUnknown] |= kfUnknown;
    for (int k = 0; k < 256; ++k) {
        if (kCommentKinds.contains(k)) t.scanned[static_cast<std::size_t>(k)] |= kfComment;
    }
    t.parenDelta[kLParen] = 1;
    t.parenDelta[kRParen] = -1;
    for (int k = 0; k < 256; ++k)
        t.unaryContext[static_cast<std::size_t>(k)] = kUnarySignContext.contains(k);
    t.opensRawText[kAsm] = 1;
    t.opensRawText[kInline] = 1;
    return t;
}

constexpr KindTables kKinds = BuildKindTables();

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

// The two-character symbol the pair spells (kinds 103..109), or kUnknown.
constexpr TokenKind TwoCharSymbol(char a, char b) {
    switch (a) {
        case '<': return b == '>' ? kNotEqual : b == '=' ? kLessEqual : kUnknown;
        case '>': return b == '=' ? kGreaterEqual : kUnknown;
        case ':': return b == '=' ? kAssign : kUnknown;
        case '(': return b == '.' ? kLParenDot : kUnknown;
        case '.': return b == ')' ? kDotRParen : b == '.' ? kDotDot : kUnknown;
        default: return kUnknown;
    }
}
// The switch spells out the names of kinds 103..109.
constexpr bool TwoCharSymbolsMatchTheirNames() {
    for (int k = kNotEqual; k <= kDotDot; ++k) {
        const std::string_view n = kTokenKindTable[k].initialName;
        if (TwoCharSymbol(n[0], n[1]) != k) return false;
    }
    return true;
}
static_assert(TwoCharSymbolsMatchTheirNames());
static_assert(TwoCharSymbol('<', '>') == kNotEqual && TwoCharSymbol('.', '.') == kDotDot &&
              TwoCharSymbol('(', '.') == kLParenDot && TwoCharSymbol('=', '=') == kUnknown);

std::string_view TrimBlanks(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualText(s.substr(0, prefix.size()), prefix);
}

}  // namespace

ScannerOptions ScannerOptions::FromSettings(const Settings& settings) {
    ScannerOptions o;
    o.keepTabCharacters = settings.keepTabCharacters;
    o.keepBlankLines = settings.keepBlankLines;
    o.joinElseIf = settings.joinElseIf;
    o.filler = settings.filler;
    o.excludeStartComment = settings.excludeStartComment;
    o.excludeEndComment = settings.excludeEndComment;
    return o;
}

void Scanner::Configure(const ScannerOptions& options, RunMode mode) {
    options_ = options;
    tabBlank_ = options.keepTabCharacters ? ' ' : '\t';
    mode_ = mode;
}

// ---- line access ---------------------------------------------------------------------------

bool Scanner::IsBreakLine(std::string_view text, char filler) {
    // every line passes here: reject the common case before trimming
    std::size_t e = text.size();
    while (e > 0 && text[e - 1] == ' ') --e;
    if (e < 5 || text[e - 1] != ')') return false;
    const std::string_view t = TrimBlanks(text.substr(0, e));
    if (t.size() <= 4 || t.substr(0, 2) != "(*" || t.substr(t.size() - 2) != "*)") return false;
    for (std::size_t i = 2; i + 2 < t.size(); ++i)
        if (t[i] != filler) return false;
    return true;
}

bool Scanner::EndsControlCharacter(char c) {
    return c != '\0' && std::strchr(" #')+;^", c) != nullptr;
}

bool Scanner::EndsWithControlCharacter(std::string_view literal) {
    // Walk the literal's pieces as ScanStringLiteral took them: quoted strings, "#" numbers and
    // caret pairs; only a caret pair can be the last piece that ends with a letter-like character.
    std::size_t i = 0;
    bool pairLast = false;
    while (i < literal.size()) {
        const char c = literal[i];
        pairLast = false;
        if (c == '\'') {
            ++i;
            while (i < literal.size()) {
                if (literal[i] == '\'') {
                    if (i + 1 < literal.size() && literal[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == '^' && i + 1 < literal.size()) {
            i += 2;
            pairLast = true;
        } else {
            ++i;  // "#", digits, "$" and hex digits
        }
    }
    return pairLast;
}

char Scanner::CharacterFollowing(const Token& token) const {
    if (token.line < 0 || token.line >= lineCount() || token.column < 1) return '\0';
    const std::string_view line = (*lines_)[static_cast<std::size_t>(token.line)];
    const std::size_t at = static_cast<std::size_t>(token.column - 1);
    return at < line.size() ? line[at] : '\0';
}

TokenKind Scanner::KindFollowing(const Token& token) const {
    if (token.line < 0 || token.line >= lineCount() || token.column < 1) return kNoToken;
    const std::string_view line = (*lines_)[static_cast<std::size_t>(token.line)];
    const std::size_t at = static_cast<std::size_t>(token.column - 1);
    if (at >= line.size()) return kNoToken;
    const char c = line[at];
    const char next = at + 1 < line.size() ? line[at + 1] : '\0';
    if (c == ' ') return kNoToken;
    switch (kChars.cls[U(c)]) {
        case ccLetter: {
            std::size_t end = at;
            while (end < line.size() && kChars.identChar[U(line[end])]) ++end;
            const TokenKind word = LookupWord(line.substr(at, end - at));
            return word != kUnknown ? word : kIdentifier;
        }
        case ccDigit:
        case ccDollar: return kNumLit;
        case ccQuote: return kStrLit;
        case ccBrace: return kBComment;
        case ccParen:
            if (next == '*') return kPComment;
            if (next == '.') return kLParenDot;
            break;
        case ccSlash:
            if (next == '/') return kBComment;
            break;
        case ccTwoFirst: {
            const TokenKind two = TwoCharSymbol(c, next);
            if (two != kUnknown) return two;
            break;
        }
        case ccCaret:
        case ccTab: return kNoToken;  // a caret's kind depends on what precedes it
        default: break;
    }
    return kChars.symbol[U(c)];
}

std::string_view Scanner::SpellingOf(const Token& token, std::size_t length) const {
    if (token.line < 0 || token.line >= lineCount() || token.column < 1) return {};
    const std::string_view line = (*lines_)[static_cast<std::size_t>(token.line)];
    const std::size_t end = static_cast<std::size_t>(token.column - 1);
    if (end < length || end > line.size()) return {};
    return line.substr(end - length, length);
}

void Scanner::SetLineIndex(int index) {
    lineIndex_ = index;
    abort_.setReportLine(index);
}

std::string_view Scanner::FetchSourceLine(int index) {
    abort_.setReportLine(index);
    if (index >= 0 && index < lineCount()) {
        if (mode_ == RunMode::Scan && index >= 1 && lineLevelHook_) lineLevelHook_(index - 1);
        return (*lines_)[index];
    }
    if (progressHook_) progressHook_(index);
    return {};
}

void Scanner::LoadLine(int& index) {
    const int count = lineCount();
    if (index < 0) index = 0;
    // In Scan mode every line fetched runs the line-level hook, with the abort report naming that
    // line, as FetchSourceLine does; otherwise only the line reached is worth reporting.
    const bool levelHook = mode_ == RunMode::Scan && lineLevelHook_;
    for (; index < count; ++index) {
        const std::string& line = (*lines_)[static_cast<std::size_t>(index)];
        if (levelHook) {
            abort_.setReportLine(index);
            if (index >= 1) lineLevelHook_(index - 1);
        }
        // Inside a comment a line is the comment's text, whatever it looks like.
        if (inComment_ || !IsBreakLine(line, options_.filler)) {
            lineText_ = line;
            SetLineIndex(index);
            return;
        }
    }
    index = count;
    SetLineIndex(index);
    if (progressHook_) progressHook_(index);
    endOfFile_ = true;
    lineText_ = {};
}

void Scanner::NextLine() {
    const int count = lineCount();
    // The index stops at the line count: at the end of the text further calls change nothing.
    int index = lineIndex_ < count ? lineIndex_ + 1 : count;
    endOfFile_ = false;
    if (index < count) {
        LoadLine(index);
        if (progressHook_ && !endOfFile_) progressHook_(index);
        column_ = 1;
    } else {
        SetLineIndex(index);
        if (progressHook_) progressHook_(index);
        endOfFile_ = true;
        lineText_ = {};
        column_ = 1;
    }
}

// NextLine for the window's usual case, without its calls: the next line is there, no line-level
// hook runs, and the line cannot be a break line (one ends with ")", trailing blanks aside).
// Anything else goes through NextLine.
[[gnu::always_inline]] inline void Scanner::StepLine() {
    const int index = lineIndex_ + 1;
    if (index < lineCount() && !(mode_ == RunMode::Scan && lineLevelHook_)) {
        const std::string& line = (*lines_)[static_cast<std::size_t>(index)];
        const char last = line.empty() ? '\0' : line.back();
        if (last != ')' && last != ' ') {
            endOfFile_ = false;
            lineText_ = line;
            SetLineIndex(index);
            if (progressHook_) progressHook_(index);
            column_ = 1;
            return;
        }
    }
    NextLine();
}

int Scanner::ExcludeRegionEnd(int commentLine) {
    const int count = lineCount();
    for (int i = commentLine + 1; i < count; ++i) {
        const std::string_view line = FetchSourceLine(i);
        if (IsBreakLine(line, options_.filler)) continue;
        if (EqualText(TrimBlanks(line), TrimBlanks(options_.excludeEndComment))) return i + 1;
    }
    return count;
}

// ---- scanning --------------------------------------------------------------------------------

void Scanner::StartScan(const SourceDocument& document) { StartScan(document.lines()); }

void Scanner::StartScan(const std::vector<std::string>& lines) {
    lines_ = &lines;
    lineIndex_ = -1;
    previousKind_ = kNoToken;
    kindBeforeCurrent_ = kNoToken;
    column_ = 1;
    endOfFile_ = false;
    newlineSeen_ = false;
    excludePending_ = false;
    rawReading_ = RawTextReading{};
    halted_ = false;
    emitted_ = false;
    parenDepth_ = 0;
    NextLine();
    tokenText_.clear();
    tokenComment_.reset();
    slots_[0] = Token();
    slots_[1] = Token();
    current_ = &slots_[0];
    lookahead_ = &slots_[1];
    ScanLookahead();
    // A first line that is blank would otherwise leave a line end in the lookahead slot, and the
    // first Advance would hand it to the parser.
    while (lookahead().kind == kNewLine) ScanLookahead();
}

bool Scanner::BlankSpan(int from, int to) const {
    for (int c = from; c <= to; ++c)
        if (!IsSpace(lineText_[c - 1])) return false;
    return true;
}

inline void Scanner::SkipBlanks() {
    newlineSeen_ = false;
    const int length = static_cast<int>(lineText_.size());
    int c = column_;
    while (c <= length && IsSpace(lineText_[c - 1])) ++c;
    column_ = c;
    if (c > length) {
        NextLine();
        if (!endOfFile_) newlineSeen_ = true;
    }
}

[[gnu::always_inline]] inline TokenKind Scanner::ScanWord(std::string& text) {
    const int start = column_;
    const int length = static_cast<int>(lineText_.size());
    const char* p = lineText_.data();
    int c = column_;
    while (c <= length && kChars.identChar[U(p[c - 1])]) ++c;
    column_ = c;
    const std::string_view word = lineText_.substr(start - 1, column_ - start);
    const TokenKind kind = LookupWord(word);
    if (kind != kUnknown) return kind;
    text.assign(word.substr(0, kTokenTextMax));
    return kIdentifier;
}

// The token that starts at the column, a character that is no blank.
[[gnu::always_inline]] inline TokenKind Scanner::ScanAtColumn(std::string& text) {
    const int length = static_cast<int>(lineText_.size());
    const char c = lineText_[column_ - 1];
    const char next = column_ < length ? lineText_[column_] : '\0';
    switch (kChars.cls[U(c)]) {
        case ccLetter:
            return ScanWord(text);
        case ccDigit:
            ScanNumber(text);
            return kNumLit;
        case ccDollar: {
            const int start = column_;
            ++column_;
            while (column_ <= length && IsHexDigit(lineText_[column_ - 1])) ++column_;
            text.assign(lineText_.substr(start - 1, column_ - start));
            return kNumLit;
        }
        case ccBrace:
            return ScanComment(false);
        case ccParen:
            if (next == '*') return ScanComment(true);
            if (next == '.') {
                column_ += 2;
                return kLParenDot;
            }
            break;
        case ccSlash:
            if (next == '/') return ScanLineComment();
            break;
        case ccCaret: {
            if (*typeDepth_ > 0 || PostfixPosition()) break;
            // "^M" that ends the line is a control character too: Pascal reads it so, and a
            // layout that puts a ";" after it must not change what it is.
            const bool control =
                column_ < length &&
                ((next >= '@' && next <= '_') || (next >= 'a' && next <= 'z')) &&
                (column_ + 1 == length || EndsControlCharacter(lineText_[column_ + 1]));
            if (!control) break;
            ScanStringLiteral(text);
            return kStrLit;
        }
        case ccQuote:
            ScanStringLiteral(text);
            return kStrLit;
        case ccTab:
            return KeptTab();
        case ccTwoFirst: {
            const TokenKind two = TwoCharSymbol(c, next);
            if (two != kUnknown) {
                column_ += 2;
                return two;
            }
            break;
        }
        default:
            break;
    }
    ++column_;
    return kChars.symbol[U(c)];  // kUnknown for a character that starts no token
}

TokenKind Scanner::ScanToken(std::string& text, std::shared_ptr<Comment>& comment,
                             bool passLineEnds) {
    if (comment) RecycleComment(comment);
    commentOut_ = &comment;
    literalLeftOpen_ = false;
    text.clear();
    // The common case first: the next token stands further on the same line, so neither the end
    // of the text, nor a line end, nor a blank line can be the answer.
    if (!excludePending_ && !endOfFile_) {
        const int length = static_cast<int>(lineText_.size());
        int c = column_;
        while (c <= length && IsSpace(lineText_[c - 1])) ++c;
        if (c <= length) {
            column_ = c;
            newlineSeen_ = false;
            return ScanAtColumn(text);
        }
    }
    while (true) {
        if (excludePending_) {
            const TokenKind k = PassExcludeRegion();
            if (k != kNoToken) return k;
        }
        if (endOfFile_) return kEndFile;
        SkipBlanks();
        if (endOfFile_) return kEndFile;
        const int length = static_cast<int>(lineText_.size());
        if (options_.keepBlankLines && BlankSpan(1, length)) return KeptBlankLine();
        if (!newlineSeen_) break;
        if (!passLineEnds) return kNewLine;
        // The window drops line ends anyway: note it and scan on without a round trip.
        lineEndPassed_ = true;
    }
    return ScanAtColumn(text);
}

void Scanner::ScanNumber(std::string& text) {
    const int start = column_;
    const int length = static_cast<int>(lineText_.size());
    const char* p = lineText_.data();
    int c = column_;
    while (true) {
        while (IsDigit(p[c - 1])) ++c;  // the '\0' after the line ends the run
        if (c > length) break;
        const char here = p[c - 1];
        const char next = p[c];  // '\0' at the line's end
        if (here == '.') {
            // "1..10" leaves ".." for the range; "(.1.)" leaves ".)" for the bracket
            if (next == '.' || next == ')') break;
            ++c;
        } else if (here == 'e' || here == 'E') {
            ++c;
            if (next == '+' || next == '-') ++c;
        } else {
            break;
        }
    }
    column_ = c;
    text.assign(p + start - 1, static_cast<std::size_t>(c - start));
}

void Scanner::ScanStringLiteral(std::string& text) {
    const int start = column_;
    const int length = static_cast<int>(lineText_.size());
    while (column_ <= length) {
        const char c = lineText_[column_ - 1];
        if (c == '\'') {
            bool closed = false;
            std::size_t from = static_cast<std::size_t>(column_);  // just past the opening quote
            while (true) {
                const std::size_t quote = lineText_.find('\'', from);
                if (quote == std::string_view::npos) {
                    column_ = length + 1;
                    break;
                }
                if (quote + 1 < lineText_.size() && lineText_[quote + 1] == '\'') {
                    from = quote + 2;  // a doubled quote stands for one quote in the string
                    continue;
                }
                column_ = static_cast<int>(quote) + 2;
                closed = true;
                break;
            }
            // A string left open ends at the end of its line (the line builder ends the output
            // line after it, so that nothing written after it falls inside it).
            if (!closed) {
                literalLeftOpen_ = true;
                break;
            }
        } else if (c == '#') {
            ++column_;
            while (column_ <= length) {
                const char d = lineText_[column_ - 1];
                if (d != '#' && d != '$' && !IsHexDigit(d)) break;
                ++column_;
            }
        } else if (c == '^') {
            // Only "^@".."^_" and "^a".."^z" are characters: "^" before a blank, a digit, a
            // symbol or the line's end ends the literal (a blank taken into it would be lost as a
            // trailing one, and a lone caret would read differently when the line goes on).
            const char d = column_ < length ? lineText_[column_] : '\0';
            if (!((d >= '@' && d <= '_') || (d >= 'a' && d <= 'z'))) break;
            column_ += 2;
        } else {
            break;
        }
    }
    text.assign(lineText_.substr(start - 1, std::min<std::size_t>(column_ - start, kTokenTextMax)));
}

// A token's Comment that nobody else holds is kept for the next comment, with its line
// buffers: most comments then cost no allocation.
void Scanner::RecycleComment(std::shared_ptr<Comment>& comment) {
    if (spareComment_ == nullptr && comment.use_count() == 1) {
        spareComment_ = std::move(comment);
    } else {
        comment.reset();
    }
}

// A released Comment keeps its line strings: the new comment's lines are written over them in
// place (most comments have one line, so its buffer is simply reused), and EndCommentLines
// passes the ones left over to the pool.
std::shared_ptr<Comment> Scanner::NewComment() {
    commentLinesUsed_ = 0;
    if (spareComment_ == nullptr) return std::make_shared<Comment>();
    std::shared_ptr<Comment> comment = std::move(spareComment_);
    Comment& c = *comment;
    c.aloneBefore = false;
    c.aloneAfter = false;
    c.excludeStart = false;
    return comment;
}

void Scanner::AddCommentLine(Comment& comment, std::string_view text) {
    if (commentLinesUsed_ < comment.lines.size()) {
        comment.lines[commentLinesUsed_++].assign(text);
        return;
    }
    ++commentLinesUsed_;
    if (spareLines_.empty()) {
        comment.lines.emplace_back(text);
        return;
    }
    comment.lines.push_back(std::move(spareLines_.back()));
    spareLines_.pop_back();
    comment.lines.back().assign(text);
}

void Scanner::EndCommentLines(Comment& comment) {
    while (comment.lines.size() > commentLinesUsed_) {
        spareLines_.push_back(std::move(comment.lines.back()));
        comment.lines.pop_back();
    }
}

// Brace or paren comment starting at the column. Ends at the first closing bracket; comments do
// not nest. A comment still open at the end of the text ends there.
TokenKind Scanner::ScanComment(bool paren) {
    std::shared_ptr<Comment> comment = NewComment();
    comment->aloneBefore = BlankSpan(1, column_ - 1);
    int start = column_;      // first column of this line's piece
    int search = column_ + 1; // the closing test starts after "{" / at the "*" of "(*"
    while (true) {
        const int length = static_cast<int>(lineText_.size());
        int close = 0;  // column just past the closing bracket
        if (search <= length) {
            const std::size_t at = lineText_.find(paren ? std::string_view("*)") : std::string_view("}"),
                                                  static_cast<std::size_t>(search - 1));
            if (at != std::string_view::npos) close = static_cast<int>(at) + (paren ? 3 : 2);
        }
        if (close != 0) {
            AddCommentLine(*comment, lineText_.substr(start - 1, close - start));
            column_ = close;
            comment->aloneAfter = BlankSpan(close, length);
            break;
        }
        AddCommentLine(*comment, start <= length ? lineText_.substr(start - 1) : std::string_view());
        const int lastLine = lineIndex_;
        inComment_ = true;
        NextLine();
        inComment_ = false;
        if (endOfFile_) {
            // Still open at the end of the text: the comment ends with the last line, and so does
            // the token; the scanner stays at end of file.
            comment->aloneAfter = true;
            SetLineIndex(lastLine);
            column_ = length + 1;
            break;
        }
        start = 1;
        search = 1;
    }
    EndCommentLines(*comment);
    NoteComment(*comment);
    *commentOut_ = std::move(comment);
    return paren ? kPComment : kBComment;
}

// "//" to the end of the line: a one-line comment after which the output line always ends.
TokenKind Scanner::ScanLineComment() {
    std::shared_ptr<Comment> comment = NewComment();
    comment->aloneBefore = BlankSpan(1, column_ - 1);
    comment->aloneAfter = true;
    AddCommentLine(*comment, lineText_.substr(column_ - 1));
    EndCommentLines(*comment);
    column_ = static_cast<int>(lineText_.size()) + 1;
    NoteComment(*comment);
    *commentOut_ = std::move(comment);
    return kBComment;
}

TokenKind Scanner::KeptTab() {
    std::shared_ptr<Comment> comment = NewComment();
    const int length = static_cast<int>(lineText_.size());
    comment->aloneBefore = BlankSpan(1, column_ - 1);
    comment->aloneAfter = BlankSpan(column_ + 1, length);
    AddCommentLine(*comment, "\t");
    EndCommentLines(*comment);
    ++column_;
    *commentOut_ = std::move(comment);
    return kPComment;
}

TokenKind Scanner::KeptBlankLine() {
    std::shared_ptr<Comment> comment = NewComment();
    comment->aloneBefore = true;
    comment->aloneAfter = true;
    AddCommentLine(*comment, " ");
    EndCommentLines(*comment);
    column_ = static_cast<int>(lineText_.size()) + 1;
    *commentOut_ = std::move(comment);
    return kPComment;
}

// Conditional compilation and exclude regions are recognised on every new comment.
void Scanner::NoteComment(Comment& comment) {
    const std::string_view first = comment.lines.front();
    // "{$if" and "(*$if" have a "$" second or third: most comments are passed at once
    const bool directive = first.size() > 2 && (first[1] == '$' || first[2] == '$');
    if (directive && (StartsWithText(first, "{$if") || StartsWithText(first, "(*$if")))
        abort_.setConditionalCompilationSeen(true);
    if (!rawSkip_ && !rawReading_.raw() && ReadsAsExcludeStart(comment)) {
        comment.excludeStart = true;
        excludePending_ = true;
    }
}

bool Scanner::ReadsAsExcludeStart(const Comment& comment) const {
    const std::string& excludeStart = options_.excludeStartComment;
    if (comment.lines.empty() || excludeStart.empty()) return false;
    const std::string_view first = comment.lines.front();
    return first.size() == excludeStart.size() && EqualText(first, excludeStart);
}

// Moves past the exclude region the last comment opened. Returns the placeholder kind (Reformat)
// or kNoToken when scanning simply goes on after the region.
TokenKind Scanner::PassExcludeRegion() {
    excludePending_ = false;
    int index = ExcludeRegionEnd(lineIndex_);
    endOfFile_ = false;
    LoadLine(index);
    column_ = 1;
    newlineSeen_ = false;
    if (mode_ != RunMode::Reformat) return kNoToken;
    return endOfFile_ ? kEndFile : kHTab;
}

// ---- token window --------------------------------------------------------------------------

inline void Scanner::ScanIntoLookahead() {
    Token& next = lookahead();
    next.kind = NotePrevious(ScanToken(next.text, next.comment, true));  // buffers reused
    next.leftOpen = literalLeftOpen_;
    next.line = static_cast<std::int16_t>(lineIndex_);
    next.column = static_cast<std::int16_t>(column_);
    next.parenDepth = 0;
}

// The usual token, scanned here instead of by the general path: a word, a number, a symbol or
// the pointer caret, on the current line or, past line ends, on a later one. For everything else
// (comments, string literals, control characters, characters that start no token, exclude
// regions, the end of the text, kept tabs and blank lines) it returns false, having changed only
// what the general path then finds the same way (the lines passed, a released Comment). The kinds
// it gives need none of the lookahead's checks.
//
// Lines are std::strings, so a '\0' follows the last character: the blank and word loops stop
// at it without testing the length (no table lets '\0' through).
[[gnu::always_inline]] inline bool Scanner::ScanPlainToken(Token& next) {
    if (excludePending_ || endOfFile_) [[unlikely]]
        return false;
    if (next.comment) [[unlikely]]
        RecycleComment(next.comment);  // as ScanToken does first
    const char* line = lineText_.data();
    std::size_t size = lineText_.size();
    std::size_t offset = static_cast<std::size_t>(column_ - 1);
    const char* at;  // the token's first character
    while (true) {
        if (offset < size) {
            at = line + offset;
            while (IsSpace(*at)) ++at;
            if (at < line + size) break;
        }
        // The line is used up: the window drops the line end and goes on on the next line.
        if (options_.keepBlankLines) return false;
        StepLine();
        if (endOfFile_) return false;
        lineEndPassed_ = true;
        line = lineText_.data();
        size = lineText_.size();
        offset = 0;
    }
    const char first = at[0];
    const char second = at[1];  // '\0' at the line's end
    const std::uint8_t cls = kChars.cls[U(first)];
    const char* after = at + 1;  // just past the token
    TokenKind kind;
    if (cls == ccLetter) {
        while (kChars.identChar[U(*after)]) ++after;
        const std::string_view word(at, static_cast<std::size_t>(after - at));
        kind = LookupWord(word);
        if (kind == kUnknown) {
            kind = kIdentifier;
            next.text.assign(word.data(), std::min(word.size(), kTokenTextMax));
        } else {
            next.text.clear();
        }
    } else if (cls == ccOther) {
        kind = kChars.symbol[U(first)];
        if (kind == kUnknown) return false;
        next.text.clear();
    } else if (cls == ccDigit) {
        kind = kNumLit;
        while (IsDigit(*after)) ++after;
        if (*after == '.' || *after == 'e' || *after == 'E') {
            // a fraction or an exponent: ScanNumber reads the whole number again
            column_ = static_cast<int>(at - line) + 1;
            ScanNumber(next.text);
            after = line + (column_ - 1);
        } else {
            next.text.assign(at, static_cast<std::size_t>(after - at));
        }
    } else {
        switch (cls) {
            case ccTwoFirst:
                kind = TwoCharSymbol(first, second);
                if (kind != kUnknown) {
                    ++after;
                } else {
                    kind = kChars.symbol[U(first)];
                }
                break;
            case ccParen:
                if (second == '*') return false;
                if (second == '.') {
                    kind = kLParenDot;
                    ++after;
                } else {
                    kind = kLParen;
                }
                break;
            case ccSlash:
                if (second == '/') return false;
                kind = kSlash;
                break;
            case ccCaret:
                // the pointer symbol where it can be nothing else; a control character goes the
                // general way
                if (*typeDepth_ <= 0 && !PostfixPosition()) return false;
                kind = kCaret;
                break;
            default:
                return false;
        }
        next.text.clear();
    }
    const int column = static_cast<int>(after - line) + 1;
    column_ = column;
    newlineSeen_ = false;
    previousKind_ = kind;
    next.kind = kind;
    next.leftOpen = false;
    next.line = static_cast<std::int16_t>(lineIndex_);
    next.column = static_cast<std::int16_t>(column);
    next.parenDepth = 0;
    return true;
}

// The general path: every token, with the checks that stop the run on a character that starts
// no token or a string literal left open.
[[gnu::noinline]] void Scanner::ScanLookaheadChecked() {
    while (true) {
        ScanIntoLookahead();
        const Token& next = lookahead();
        const std::uint8_t flags = kKinds.scanned[next.kind];
        if (flags == 0) return;  // the usual token: nothing to check
        if ((flags & kfUnknown) && !rawSkip_) {
            abort_.SetAbort(AbortCode::UnknownToken,
                            "before character position " + std::to_string(next.column));
            return;
        }
        if (mode_ == RunMode::Reformat || !(flags & kfComment)) return;
    }
}

[[gnu::always_inline]] inline void Scanner::ScanLookaheadInline() {
    if (!ScanPlainToken(lookahead())) [[unlikely]]
        ScanLookaheadChecked();
}

void Scanner::ScanLookahead() { ScanLookaheadInline(); }

void Scanner::StopAtEnd() {
    endOfFile_ = true;
    for (Token& t : slots_) {
        t.kind = kEndFile;
        t.leftOpen = false;
        t.comment.reset();
    }
}

void Scanner::Advance() {
    if (static_cast<int>(abort_.code()) > 2 || halted_) [[unlikely]] {
        // Halt Guard: the engine reads halted() and treats the run as ended at end of file.
        halted_ = true;
        StopAtEnd();
        return;
    }
    // The lookahead slot becomes the current one; the old current slot (with its Comment, which
    // the next scan releases, and its text buffer, which it reuses) becomes the lookahead. The
    // scan functions never swap the slots, so the two references stay right.
    Token& now = *lookahead_;
    Token& next = *current_;
    if (const TokenKind was = next.kind; was != kPComment && was != kBComment)
        kindBeforeCurrent_ = was;
    current_ = &now;
    lookahead_ = &next;
    emitted_ = false;
    parenDepth_ = static_cast<std::int16_t>(parenDepth_ + kKinds.parenDelta[now.kind]);
    now.parenDepth = parenDepth_;
    lineEndPassed_ = false;
    if (kKinds.opensRawText[now.kind] | rawReading_.active) [[unlikely]]
        FollowRawReading(now);
    ScanLookaheadInline();
    // "else" at the end of a line and "if" on the next stay two tokens
    if (now.kind == kElse && next.kind == kIf && options_.joinElseIf && !lineEndPassed_)
        [[unlikely]] {
        // The joined token ends where the "if" ends, so repositioning to it never reads the
        // "if" a second time.
        now.kind = kElseIf;
        now.line = next.line;
        now.column = next.column;
        ScanLookaheadInline();
    }
    while (next.kind == kNewLine) ScanLookaheadInline();
    if (kKinds.unaryContext[now.kind]) {
        if (next.kind == kPlus) next.kind = kUnaryPlus;
        if (next.kind == kMinus) next.kind = kUnaryMinus;
    }
}

// The token check reads "asm ... end" and "inline ( ... )" raw wherever they stand, while the
// parser copies them raw only where a statement or a directive stands (elsewhere, after a
// program's "end." say, it passes them as tokens). Followed here over the tokens as they become
// current, in the check's own way (a break line comment, which the check skips, changes
// nothing), so that a comment the check reads inside such text is no exclude start for the
// engine either: the region the engine would copy is text the check reads as Pascal.
void Scanner::FollowRawReading(const Token& token) {
    const TokenKind kind = token.kind;
    if ((kind == kPComment || kind == kBComment) && token.comment &&
        token.comment->lines.size() == 1 && IsBreakLine(token.comment->lines.front(), options_.filler))
        return;
    rawReading_.Follow(kind);
}

void Scanner::Reposition(const Token& token) {
    NotePrevious(token.kind);
    SetLineIndex(token.line);
    column_ = token.column < 1 ? 1 : token.column;
    parenDepth_ = token.parenDepth;
    newlineSeen_ = false;
    excludePending_ = false;
    int index = token.line < 0 ? 0 : token.line;
    if (index < lineCount()) {
        endOfFile_ = false;
        LoadLine(index);
        if (index != token.line) column_ = 1;  // the token's line was a break line
    } else {
        SetLineIndex(lineCount());
        endOfFile_ = true;
        lineText_ = {};
    }
    // Resuming right after an exclude comment resumes after its region, as when it was scanned.
    if (token.comment && token.comment->excludeStart && !rawSkip_) excludePending_ = true;
}

TokenKind Scanner::PeekKind() {
    auto skipped = [](TokenKind k) { return kCommentKinds.contains(k) || k == kNewLine; };
    if (!skipped(lookahead().kind)) {  // nothing to skip: the window stays as it is
        parenDepth_ = current().parenDepth;
        // The rewind reads the lookahead's line again, and in Scan mode every fetch of a line
        // stores the level byte of the line before it.
        const int line = lookahead().line;
        if (mode_ == RunMode::Scan && lineLevelHook_ && line >= 1 && line < lineCount()) {
            lineLevelHook_(line - 1);
        }
        return lookahead().kind;
    }
    Token saved = lookahead();
    const TokenKind previous = previousKind_;
    while (skipped(lookahead().kind)) ScanLookahead();
    const TokenKind result = lookahead().kind;
    Reposition(saved);
    previousKind_ = previous;
    parenDepth_ = current().parenDepth;
    lookahead() = std::move(saved);
    return result;
}

}  // namespace pellux
