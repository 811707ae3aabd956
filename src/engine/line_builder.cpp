#include "engine/line_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "capitalize/capitalize.h"
#include "options/settings.h"
#include "scanner/scanner.h"
#include "tokens/token_kinds.h"

namespace pellux {

namespace {

constexpr unsigned char U8(char c) { return static_cast<unsigned char>(c); }

constexpr std::size_t kFillSlack = 32;

// Two texts written side by side must not read back as other tokens: "." before ")" would
// become ".)", "(" before "*" a comment, "/" before "/" a line comment, ":" before "=" ":=".
constexpr bool WouldGlue(char left, char right) {
    switch (left) {
        case '.': return right == ')' || right == '.';
        case '(': return right == '.' || right == '*';
        case '*': return right == ')';
        case ':': return right == '=';
        case '<': return right == '>' || right == '=';
        case '>': return right == '=';
        case '/': return right == '/';
        default: return false;
    }
}

// The text is exactly one comment: "{...}", "(*...*)" or "//..." with nothing after it.
bool IsLoneComment(std::string_view text) {
    if (text.starts_with("//")) return true;
    if (text.starts_with("{")) return text.find('}') == text.size() - 1;
    if (text.starts_with("(*")) return text.size() >= 4 && text.find("*)", 2) == text.size() - 2;
    return false;
}

// Text written right after a number that the number would take in when read back: a digit,
// "e", a "." that begins no ".." or ".)", a sign after "e" ("1e" and "." read "1e.").
constexpr bool WouldContinueNumber(char left, std::string_view text) {
    if (text.empty()) return false;
    const char c = text.front();
    if ((c >= '0' && c <= '9') || c == 'e' || c == 'E') return true;
    if (c == '.') return !(text.size() > 1 && (text[1] == '.' || text[1] == ')'));
    return (c == '+' || c == '-') && (left == 'e' || left == 'E');
}

// The characters after which WouldGlue can hold: for any other one (a letter, a digit, a blank,
// most symbols) one lookup settles it. (A number's end is checked by WouldContinueNumber.)
constexpr std::array<bool, 256> MakeGlueLeft() {
    std::array<bool, 256> left{};
    for (char c : {'.', '(', '*', ':', '<', '>', '/'}) left[static_cast<unsigned char>(c)] = true;
    return left;
}
constexpr std::array<bool, 256> kGlueLeft = MakeGlueLeft();

// Texts are mostly a few characters long: copied without a call of memcpy. Every byte read lies
// within the `n` of the source.
inline void CopyText(char* to, const char* from, std::size_t n) {
    // Shortest first: most texts are symbols of one or two characters.
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else if (n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n <= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else {
        std::memcpy(to, from, n);
    }
}

// A written line's text: mostly under 32 characters, copied without a call of memcpy then.
inline void CopyLineText(char* to, const char* from, std::size_t n) {
    if (n > 16 && n <= 32) {
        char a[16], b[16];
        std::memcpy(a, from, 16);
        std::memcpy(b, from + n - 16, 16);
        std::memcpy(to, a, 16);
        std::memcpy(to + n - 16, b, 16);
    } else if (n <= 16) {
        CopyText(to, from, n);
    } else {
        std::memcpy(to, from, n);
    }
}

// No output line is made longer than a source line may be: indentation gives way first, so
// that reading the result back never cuts a line.
constexpr int kMaxOutputLine = 255;


std::string_view TrimLeadingBlanks(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    return text.substr(first);
}

std::string_view TrimBlanks(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && text[first] == ' ') ++first;
    while (last > first && text[last - 1] == ' ') --last;
    return text.substr(first, last - first);
}

// Characters a continuation line may not start with, and characters a cut may not follow.
bool BadLineStart(char c) {
    switch (c) {
        case ')': case '*': case '+': case ',': case '-': case '.': case '/':
        case ':': case ';': case '@': case ']': case '^':
            return true;
        default:
            return false;
    }
}
bool BadCutAfter(char c) { return c == '.' || c == '@' || c == '^'; }

// Blanks are wanted between two of these: words, numbers, and (so that 'LIB' index 3 keeps its
// blanks) string literals.
bool WordLike(int kind) { return kind == kStrLit || kWordKinds.contains(kind); }

// Classes of a kind for Emit Token and Append Text, one byte per kind (see ReadKindClasses).
constexpr std::uint8_t kSpaceBefore = 1;
constexpr std::uint8_t kSpaceAfter = 2;
constexpr std::uint8_t kNewlineBefore = 4;
constexpr std::uint8_t kNewlineAfter = 8;
constexpr std::uint8_t kWordLike = 16;
constexpr std::uint8_t kTarget = 32;

// What Emit Token writes for a kind.
enum class EmitAction : std::uint8_t { nothing, identifier, text, comment, andOr, name, directive };

constexpr EmitAction ActionFor(int k) {
    if (k == kIdentifier) return EmitAction::identifier;
    if (k == kBlankToken || k == kStrLit || k == kNumLit) return EmitAction::text;
    if (k == kPComment || k == kBComment) return EmitAction::comment;
    if (k == kAnd || k == kOr) return EmitAction::andOr;
    if ((k >= 6 && k <= 10) || (k >= 16 && k <= 68) || (k >= 83 && k <= 109)) return EmitAction::name;
    if (k >= 69 && k <= 82) return EmitAction::directive;
    return EmitAction::nothing;  // 0, 2, 13, 14, 15
}

constexpr std::array<EmitAction, 256> MakeActions() {
    std::array<EmitAction, 256> actions{};
    for (int k = 0; k < 256; ++k) actions[static_cast<std::size_t>(k)] = ActionFor(k);
    return actions;
}
constexpr std::array<EmitAction, 256> kActions = MakeActions();

// Kinds are bytes (TokenKind), so every kind has an entry.
EmitAction ActionOf(int kind) { return kActions[static_cast<std::uint8_t>(kind)]; }

}  // namespace

LineBuilder::LineBuilder(SettingsStore& settings, AbortChannel& abort, TokenNameTable& tokenNames,
                         LayoutContext& context)
    : settings_(settings), abort_(abort), tokenNames_(tokenNames), context_(context) {
    // The slack lets a short indentation be filled with one fixed-size store (see WritePiece).
    out_ = std::make_unique<char[]>(kOutputCapacity + kFillSlack);
}

// ---- run --------------------------------------------------------------------------------------

void LineBuilder::StartRun(RunMode mode, OutputSink* sink, LineEnd lineEnd, LineMap* lineMap,
                           Capitalizer* capitalizer) {
    mode_ = mode;
    previousKind_ = 0;
    previousEndsLiteral_ = false;
    sink_ = sink;
    const std::string_view end = LineEndText(lineEnd);
    lineEndSize_ = std::min<std::size_t>(end.size(), sizeof lineEnd_);
    lineEnd_[0] = lineEndSize_ > 0 ? end[0] : '\n';
    lineEnd_[1] = lineEndSize_ > 1 ? end[1] : '\0';
    lineMap_ = lineMap;
    capitalizer_ = capitalizer;
    ReadKindClasses();
    length_ = 0;
    ClearLine();
    lastWrittenBlank_ = true;
    outputLineCount_ = 0;
    indentLevel = 0;
    trimNextLine = true;
    outLength_ = 0;
}

// Output written before an abort stays written; after a write error nothing more is tried.
void LineBuilder::FlushOutput() {
    if (outLength_ == 0) return;
    if (sink_ != nullptr && !writeFailed_) {
        const IoError error = sink_->write(std::string_view(out_.get(), outLength_));
        if (error != 0) {
            writeFailed_ = true;
            if (!abort_.aborted()) abort_.CheckIO("Writeln", error);
        }
    }
    outLength_ = 0;
}

// Room for `n` more bytes of output (n is at most a line: indentation, text and line end).
char* LineBuilder::OutputSpace(std::size_t n) {
    if (outLength_ + n > kOutputCapacity) FlushOutput();
    return out_.get() + outLength_;
}

void LineBuilder::ReadKindClasses() {
    const DerivedSets& sets = settings_.derived();
    if (classesRead_ && sets.spaceBefore == classSets_.spaceBefore &&
        sets.spaceAfter == classSets_.spaceAfter && sets.newlineBefore == classSets_.newlineBefore &&
        sets.newlineAfter == classSets_.newlineAfter) {
        return;  // the same sets as last run
    }
    classSets_ = sets;
    classesRead_ = true;
    for (int k = 0; k < kClassTableSize; ++k) {
        std::uint8_t c = 0;
        if (sets.spaceBefore.contains(k)) c |= kSpaceBefore;
        if (sets.spaceAfter.contains(k)) c |= kSpaceAfter;
        if (sets.newlineBefore.contains(k)) c |= kNewlineBefore;
        if (sets.newlineAfter.contains(k)) c |= kNewlineAfter;
        if (WordLike(k)) c |= kWordLike;
        if (kContinuationTargetKinds.contains(k)) c |= kTarget;
        kindClasses_[k] = c;
    }
}


int LineBuilder::LineWidth() const { return settings_.derived().lineWidth; }

// ---- the Line Buffer --------------------------------------------------------------------------

void LineBuilder::AppendText(std::string_view text, int kind) {
    if (!Writing()) return;
    AppendWhileWriting(text, kind);
}

// Append Text once Writing() is known to hold (Emit Token has just checked it).
[[gnu::always_inline]] inline void LineBuilder::AppendWhileWriting(std::string_view text, int kind) {
    // One test for both rare cases: a text that does not fit the buffer's rest, or the buffer.
    if (static_cast<std::size_t>(length_) + text.size() + 1 > static_cast<std::size_t>(kBufferSize))
        [[unlikely]] {
        if (text.size() > static_cast<std::size_t>(kBufferSize - 1)) {
            // Longer than the buffer (texts never are): in pieces rather than cut.
            while (text.size() > static_cast<std::size_t>(kBufferSize - 1) && Writing()) {
                AppendText(text.substr(0, kBufferSize - 1), kUnknown);
                text.remove_prefix(kBufferSize - 1);
            }
            AppendText(text, kUnknown);
            return;
        }
        // A caret pair that must not end a line stays in the buffer with what follows.
        if (KeepsLineOpen()) {
            FlushLineKeepingTail(indentLevel);
        } else {
            FlushLine(indentLevel);
        }
        if (!Writing()) return;
        if (static_cast<std::size_t>(length_) + text.size() + 1 > static_cast<std::size_t>(kBufferSize)) {
            FlushLine(indentLevel);  // a tail that leaves no room (texts never are that long)
            if (!Writing()) return;
        }
    }
    const int size = static_cast<int>(text.size());
    bool noCut = false;
    if (append_.any()) [[unlikely]] {
        const AppendRequests asked = append_;
        append_ = AppendRequests{};
        noCut = asked.noBreakBeforeNext;
        if (asked.numberEnd && length_ > 0 && buffer_[length_ - 1] != ' ' &&
            WouldContinueNumber(buffer_[length_ - 1], text)) {
            AppendBlank();
            if (!Writing()) return;
        }
        if (asked.controlCharacterEnd && length_ > 0 && size > 0 && buffer_[length_ - 1] != ' ' &&
            !Scanner::EndsControlCharacter(text.front())) {
            AppendBlank();
            if (!Writing()) return;
        }
    }
    if (length_ > 0 && size > 0 && kGlueLeft[U8(buffer_[length_ - 1])] &&
        WouldGlue(buffer_[length_ - 1], text.front())) {
        AppendBlank();
        if (!Writing()) return;
    }
    const int pos = length_;
    tokenStart_[pos] = epoch_;
    // Not a place to wrap when it would leave a caret's "^X" at the end of a line; still a
    // token start for every other rule (a comma after "p^" is a comma).
    if (noCut) [[unlikely]]
        noCut_[pos] = epoch_;
    const std::uint8_t classes = KindClasses(kind);
    if (classes & kTarget) {
        // The mark falls where the next token will start, after the blank spacing will add.
        const int mark = (classes & kSpaceAfter) ? pos + size + 1 : pos + size;
        SetWrapMark(mark, kContinuationTarget);
        firstTarget_ = std::min(firstTarget_, mark);
    }
    CopyText(buffer_ + pos, text.data(), text.size());
    length_ += size;
}

// Append Text(" ", 2) without the general path: a blank is the most frequent text.
void LineBuilder::AppendBlank() {
    if (!Writing()) return;
    AppendBlankWhileWriting();
}

inline void LineBuilder::AppendBlankWhileWriting() {
    if (length_ + 2 > kBufferSize) [[unlikely]] {
        AppendText(" ", kUnknown);
        return;
    }
    tokenStart_[length_] = epoch_;
    buffer_[length_++] = ' ';
}

void LineBuilder::MarkAndOrBreak() {
    if (!Writing()) return;
    if (WrapMark(length_) == kContinuationTarget) RecomputeFirstTarget(length_);
    SetWrapMark(length_, kAndOrBreak);
}

// An and/or mark replaced the first continuation target: look for the next one.
void LineBuilder::RecomputeFirstTarget(int replaced) {
    if (firstTarget_ != replaced) return;
    firstTarget_ = kNoTarget;
    for (int i = replaced + 1; i <= kBufferSize; ++i) {
        if (WrapMark(i) == kContinuationTarget) {
            firstTarget_ = i;
            return;
        }
    }
}

// The first target at positions 1 .. limit, unless the text ends before it.
int LineBuilder::ContinuationIndent(int level) const {
    const Settings& o = settings_.working();
    const int result = o.lineWrapIndent;
    if (!o.wrapToPunctuation || result >= length_) return result;
    const int limit = LineWidth() - o.minimumLineLength - level * o.indentSpaces;
    if (limit < 1) return result;
    const int first = std::max(firstTarget_, 1);
    if (first <= limit && first < length_ && WrapMark(first) == kContinuationTarget) return first;
    if (firstTarget_ == 0) {  // a target at position 0 is never used: look past it
        for (int i = 1; i <= limit && i < length_; ++i) {
            if (WrapMark(i) == kContinuationTarget) return i;
        }
    }
    return result;
}

// A token starts at position p (p > 0) that may begin a line, after a character a line may end
// with.
bool LineBuilder::MayCutBefore(int p) const {
    return TokenStart(p) && !NoCut(p) && !BadLineStart(buffer_[p]) &&
           !BadCutAfter(buffer_[p - 1]);
}

// The end of the piece that starts at `start` when the text up to `n` does not fit in the room
// that ends at `e`.
int LineBuilder::ChooseBreak(int start, int e, int n, bool& last) const {
    // No piece may hold blanks only (it would be written as an empty line in mid-statement):
    // a cut must fall after the first character that is not a blank.
    int first = start;
    while (first < n && buffer_[first] == ' ') ++first;
    // Before the first "and" / "or" inside the room.
    for (int j = std::max(start, first) + 1; j < e; ++j) {
        if (WrapMark(j) == kAndOrBreak && !NoCut(j)) return j;
    }
    // Right after the last "," or ";".
    for (int p = e - 1; p > start && p >= first; --p) {
        if (TokenStart(p) && (buffer_[p] == ',' || buffer_[p] == ';') && !NoCut(p + 1))
            return p + 1;
    }
    // Before the last token that may start a line.
    for (int p = e; p > start && p > first; --p) {
        if (MayCutBefore(p)) return p;
    }
    // A text wider than the room: whole, at the left margin.
    for (int p = std::max(start, first) + 1; p < n; ++p) {
        if (TokenStart(p) && !NoCut(p)) return p;
    }
    last = true;
    return n;
}

void LineBuilder::FlushLine(int level, bool keepTrailing) {
    if (!Writing()) return;
    if (level < 0) level = 0;
    const Settings& o = settings_.working();
    const int lineWidth = LineWidth();
    bool wrapped = false;
    bool last = false;
    int indent = level * o.indentSpaces;
    int room = lineWidth - indent;
    int start = 0;
    int n = length_;
    if (!keepTrailing) {
        while (n > 1 && buffer_[n - 1] == ' ') --n;
    }
    if (n == 0) {
        // An empty line of a verbatim copy (comment or exclude region) is kept as it stood.
        if (!trimNextLine) {
            lastWrittenBlank_ = true;
            WriteEmptyLine();
            trimNextLine = true;
        }
        ClearLine();
        return;
    }
    if (n <= room && room >= o.minimumLineLength) {  // the usual case: the line fits
        const std::string_view piece(buffer_, static_cast<std::size_t>(n));
        if (keepTrailing) {
            SetLastWrittenLine(piece);
        } else {
            lastWrittenBlank_ = buffer_[n - 1] == ' ';  // trailing blanks are cut: all blank
        }
        WritePiece(piece, indent, trimNextLine, keepTrailing);
        if (abort_.aborted()) return;
        trimNextLine = true;
        ClearLine();
        return;
    }
    // The continuation indent depends on the marks of the whole line, so it is found before the
    // first piece is written (the marks do not change while the line is written).
    const int k = ContinuationIndent(level);
    // A cut right before or after a comment leaves it alone before or after on its line, and
    // formatted again the line ends there: the line is ended there now, as it will be then.
    if (commentCount_ > 0) {
        CommentSplit splits[kMaxCommentSpans];
        const int count = CommentSplits(level, k, n, splits);
        if (count > 0) {
            FlushAtSplits(splits, count, level, keepTrailing);
            return;
        }
    }
    while (!last) {
        if (room < o.minimumLineLength) {
            room = o.minimumLineLength;
            indent = lineWidth - room;
        }
        const int e = start + room;
        int end;
        if (e >= n) {
            end = n;
            last = true;
        } else {
            wrapped = true;
            end = ChooseBreak(start, e, n, last);
        }
        const std::string_view piece(buffer_ + start, static_cast<std::size_t>(end - start));
        SetLastWrittenLine(piece);
        // A comment that wrapping leaves on a line of its own stands where a comment alone on
        // its line is laid out, at the statement's level, not as a continuation: formatted
        // again, the text is the same.
        if (start > 0 && IsLoneComment(TrimBlanks(piece))) {
            indent = level * o.indentSpaces;
            room = lineWidth - indent;
            if (room < o.minimumLineLength) {
                room = o.minimumLineLength;
                indent = lineWidth - room;
            }
        }
        start = end;
        // A piece too wide for its room starts at the left margin; the blanks it loses when
        // trimmed do not count.
        const std::size_t shown = trimNextLine ? TrimBlanks(piece).size() : piece.size();
        WritePiece(piece, static_cast<int>(shown) > room ? 0 : indent, trimNextLine,
                   keepTrailing && last);
        if (abort_.aborted()) return;
        trimNextLine = true;
        indent = k + level * o.indentSpaces;
        room = lineWidth - indent;
    }
    if (o.blankLineAfterWrap && wrapped) {
        SetLastWrittenLine(" ");
        *OutputSpace(1) = ' ';
        ++outLength_;
        EndOutputLine();
        wrapBlankLast_ = true;
        if (abort_.aborted()) return;
    }
    ClearLine();
}

// The cuts of the wrapped line (those FlushLine makes, at `level` with continuation indent `k`)
// that fall right before or right after a comment, in order: where the line is to end instead
// (the comment's start, or its end), each with the level of that comment. Their number.
int LineBuilder::CommentSplits(int level, int k, int n, CommentSplit* splits) const {
    const Settings& o = settings_.working();
    int room = LineWidth() - level * o.indentSpaces;
    int start = 0;
    int count = 0;
    bool last = false;
    while (count < kMaxCommentSpans) {
        room = std::max<int>(room, o.minimumLineLength);
        if (start + room >= n) break;
        const int cut = ChooseBreak(start, start + room, n, last);
        if (last) break;
        int after = cut;
        while (after < n && buffer_[after] == ' ') ++after;
        int before = cut;
        while (before > 0 && buffer_[before - 1] == ' ') --before;
        for (int i = 0; i < commentCount_; ++i) {
            const CommentSpan& c = comments_[i];
            int at = 0;
            if (c.start == after && c.start > 0 && before > 0) {
                at = c.start;
            } else if (c.end == before && after < n) {
                at = c.end;
            }
            if (at == 0) continue;
            splits[count++] = CommentSplit{at, c.level};
            break;
        }
        start = cut;
        room = LineWidth() - (k + level * o.indentSpaces);
    }
    return count;
}

// The line ends at each split instead: the text before each is written at the split's level,
// as a line of its own (wrapped by itself), and what follows the last at `level`.
void LineBuilder::FlushAtSplits(CommentSplit* splits, int count, int level, bool keepTrailing) {
    for (int s = 0; s < count && Writing(); ++s) {
        const int split = splits[s].at;
        if (split <= 0 || split >= length_) continue;
        int from = split;
        while (from < length_ && buffer_[from] == ' ') ++from;  // the tail's leading blanks go
        FlushHeadKeepingTail(split, from, splits[s].level);
        if (!Writing()) return;
        for (int r = s + 1; r < count; ++r) splits[r].at -= from;
    }
    FlushLine(level, keepTrailing);
}

// The buffer is full while its end must stay on one line with the next text: the text before
// the last place a line may be cut is written, the rest moves to the start of the buffer and
// goes on there.
void LineBuilder::FlushLineKeepingTail(int level) {
    int cut = length_ - 1;
    while (cut > 0 && !MayCutBefore(cut)) --cut;
    if (cut <= 0) {  // one unbroken run fills the buffer: it cannot stay whole
        FlushLine(level);
        return;
    }
    FlushHeadKeepingTail(cut, cut, level);
}

// The buffer's text before `headEnd` is written at `level` (FlushLine), and the text from
// `tailFrom` on moves to the start of the buffer with its token starts, marks and comments, and
// with what the buffer asks of the next text. A comment across the cut would go (no cut falls
// inside one).
void LineBuilder::FlushHeadKeepingTail(int headEnd, int tailFrom, int level) {
    const int tailLength = length_ - tailFrom;
    char tail[kBufferSize];
    // Per position, the end included (a mark may stand where the next text will start): bit 0
    // a token start, bit 1 no cut, the wrap mark above.
    std::uint8_t marks[kBufferSize + 1];
    for (int i = 0; i <= tailLength; ++i) {
        const int p = tailFrom + i;
        if (i < tailLength) tail[i] = buffer_[p];
        marks[i] = static_cast<std::uint8_t>((TokenStart(p) ? 1 : 0) | (NoCut(p) ? 2 : 0) |
                                             (WrapMark(p) << 2));
    }
    CommentSpan tailComments[kMaxCommentSpans];
    int tailCommentCount = 0;
    int kept = 0;
    for (int i = 0; i < commentCount_; ++i) {
        const CommentSpan& c = comments_[i];
        if (c.start >= tailFrom) {
            tailComments[tailCommentCount++] = CommentSpan{c.start - tailFrom, c.end - tailFrom, c.level};
        } else if (c.end <= headEnd) {
            comments_[kept++] = c;
        }
    }
    commentCount_ = kept;
    const AppendRequests appendAsked = append_;
    const CaretRequests caretAsked = caret_;
    length_ = headEnd;
    FlushLine(level);
    if (!Writing()) return;
    for (int i = 0; i <= tailLength; ++i) {
        const std::uint8_t m = marks[i];
        if (i < tailLength) buffer_[i] = tail[i];
        if (m & 1) tokenStart_[i] = epoch_;
        if (m & 2) noCut_[i] = epoch_;
        if (m >> 2) {
            SetWrapMark(i, static_cast<std::uint8_t>(m >> 2));
            if ((m >> 2) == kContinuationTarget) firstTarget_ = std::min(firstTarget_, i);
        }
    }
    length_ = tailLength;
    buffer_[length_] = '\0';
    for (int i = 0; i < tailCommentCount; ++i) comments_[commentCount_++] = tailComments[i];
    append_ = appendAsked;
    caret_ = caretAsked;
}

void LineBuilder::SetLastWrittenLine(std::string_view line) {
    lastWrittenBlank_ = line.find_first_not_of(' ') == std::string_view::npos;
}

void LineBuilder::WriteIndent(int n) {
    if (!Writing()) return;
    const int margin = noMargin_ ? 0 : std::max(0, static_cast<int>(settings_.working().leftMargin));
    const int count = margin + std::max(0, n);
    const std::size_t size = static_cast<std::size_t>(std::min(count, kMaxOutputLine));
    std::memset(OutputSpace(size), ' ', size);
    outLength_ += size;
}

// Indentation, the piece and the line end. Indentation gives way where it would make the line
// longer than a source line may be.
void LineBuilder::WritePiece(std::string_view piece, int indent, bool trim, bool keepTrailing) {
    if (trim) piece = keepTrailing ? TrimLeadingBlanks(piece) : TrimBlanks(piece);
    wrapBlankLast_ = false;
    const int margin =
        noMargin_ ? 0 : std::max(0, static_cast<int>(settings_.working().leftMargin));
    const int wanted = margin + std::max(0, indent);
    const int room = kMaxOutputLine - static_cast<int>(piece.size());
    const std::size_t blanks = static_cast<std::size_t>(std::max(0, std::min(wanted, room)));
    char* out = OutputSpace(blanks + piece.size());
    if (blanks <= kFillSlack) {
        // A fixed size compiles to a few stores; what lies past the blanks is overwritten by the
        // piece or lies past the output's end.
        std::memset(out, ' ', kFillSlack);
    } else {
        std::memset(out, ' ', blanks);
    }
    CopyLineText(out + blanks, piece.data(), piece.size());
    outLength_ += blanks + piece.size();
    EndOutputLine();
}

void LineBuilder::WriteEmptyLine() {
    wrapBlankLast_ = false;
    EndOutputLine();
}

void LineBuilder::EndOutputLine() {
    // Two bytes always (the buffer has the slack): only lineEndSize_ of them count.
    char* out = OutputSpace(2);
    out[0] = lineEnd_[0];
    out[1] = lineEnd_[1];
    outLength_ += lineEndSize_;
    ++outputLineCount_;
    if (outLength_ >= kOutputChunk) FlushOutput();
}

// The marks of a line carry its number, so clearing them is starting a new number; only when
// the numbers run out are the arrays wiped.
void LineBuilder::ClearLine() {
    if (++epoch_ >= kMaxEpoch) {
        std::memset(tokenStart_, 0, sizeof tokenStart_);
        std::memset(noCut_, 0, sizeof noCut_);
        std::memset(wrapMark_, 0, sizeof wrapMark_);
        epoch_ = 1;
    }
    firstTarget_ = kNoTarget;
    commentCount_ = 0;
    length_ = 0;
    buffer_[0] = '\0';
    append_ = AppendRequests{};
    caret_ = CaretRequests{};
}

void LineBuilder::NewLine() {
    if (KeepsLineOpen()) return;
    FlushLine(indentLevel);
    if (mode_ == RunMode::Reformat && lineMap_ != nullptr) {
        const auto clamp = [](int v) {
            return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
        };
        lineMap_->push_back(LineMapPair{clamp(context_.SourceLineIndex()), clamp(outputLineCount_)});
    }
}

void LineBuilder::BlankLine() {
    if (KeepsLineOpen()) return;
    NewLine();
    if (settings_.working().keepBlankLines || lastWrittenBlank_) return;
    AppendBlank();
    NewLine();
}

// ---- tokens and comments ----------------------------------------------------------------------

// A caret that follows no name, ")", "]" or "^" stands where a control character could
// ("x := ^M"), and the token check before a source is replaced reads the output as the source
// was read, without knowing types (where the engine takes every caret for the pointer symbol).
// So "^X" must read in the output as it did in the source. A word of two or more letters never
// makes a control character ("^Mx"); a one-character token after the caret (a letter, "^", "[",
// "]", "@") does when a blank, the line's end or one of the characters that end a control
// character follows it. CaretBeforeOneCharacter keeps that reading.
bool LineBuilder::CaretCouldReadAsCharacter(const EmitItem& item, int nextKind, bool inLiteral) {
    // Two carets the source kept apart stay apart: glued, they could read as a control
    // character or continue a literal where the source's did not.
    if (nextKind == kCaret && !item.nextGlued) return true;
    // Inside the source's literal the caret keeps the source's spacing exactly (a blank where it
    // had one, glued where it was glued, whatever the next token's spacing classes ask); what
    // follows a glued pair matters only where the literal may run on further or ended before a
    // blank.
    if (inLiteral) {
        if (!item.nextStartsAtOnce) return true;
        if (!item.nextIsOneCharacter) return false;
        const char after = item.characterAfterNext;
        if (after == '\0' || Scanner::EndsControlCharacter(after)) CaretBeforeOneCharacter(item);
        return false;
    }
    const bool word = kWordKinds.contains(nextKind) && nextKind != kNumLit;
    if (!word && !item.nextIsOneCharacter) return false;
    // Right after a string literal the caret could continue the literal's run ("^^" "^" "vP"
    // written "^^^vP" reads "^^^v" "P"): always apart then.
    if (previousKind_ == kStrLit) return true;
    // The pointer symbol after a value, whatever follows; a name that ends a control character
    // as the plain reading takes it ("^s" at a line's end in a type) is no value there.
    if ((previousKind_ == kIdentifier || previousKind_ == kRParen ||
         previousKind_ == kRBracket || previousKind_ == kCaret) &&
        !previousEndsLiteral_)
        return false;
    if (!item.nextIsOneCharacter) return false;
    return CaretBeforeOneCharacter(item);
}

// The caret and a one-character token X: with a blank between them in the source they stay
// apart. Glued, and before a blank, the line's end or a character that ends a control
// character, the source's "^X" reads as one, and a blank after X keeps it so unless that
// character follows at once; before anything else it reads as the pointer symbol and X, and X
// stays glued to what follows (a comment, which may take a line of its own, or a tab get the
// blank after the caret instead).
bool LineBuilder::CaretBeforeOneCharacter(const EmitItem& item) {
    if (!item.nextGlued) return true;
    const char after = item.characterAfterNext;
    if (after == '\0' || Scanner::EndsControlCharacter(after)) {
        caret_.literalEndsAtNextName = true;
        switch (item.kindAfterNext) {
            case kSemicolon:
            case kRParen:
            case kPlus:
                break;  // the same character follows at once, or a blank the spacing adds
            case kStrLit:
                caret_.glueAfterNextName = true;  // the source's literal runs on into what follows
                break;
            case kNoToken:
                if (after == '^') {  // into another caret pair, or a caret
                    caret_.glueAfterNextName = true;
                    caret_.literalAfterNextName = true;
                    break;
                }
                caret_.blankAfterNextName = true;
                break;
            default:
                caret_.blankAfterNextName = true;
                break;
        }
        return false;
    }
    switch (item.kindAfterNext) {
        case kNoToken:  // a tab
        case kUnknown:
        case kPComment:
        case kBComment:
            return true;
        default:
            break;
    }
    caret_.glueAfterNextName = true;
    return false;
}

// The blank after a caret or after the token a caret asked about: what the caret just before
// asked of this token is applied, and a caret here may ask the same of the next one.
bool LineBuilder::CaretSpacing(const EmitItem& item, int nextKind, bool blankWanted,
                               bool& literalEnds) {
    const int k = item.kind;
    const CaretRequests asked = caret_;
    caret_ = CaretRequests{};
    literalEnds = asked.literalEndsAtNextName;
    caret_.caretInLiteral = asked.literalAfterNextName;
    // Inside the source's literal the caret rule decides alone.
    if (k == kCaret && (!blankWanted || asked.caretInLiteral)) {
        blankWanted = CaretCouldReadAsCharacter(item, nextKind, asked.caretInLiteral);
    }
    if (asked.glueAfterNextName) {
        blankWanted = false;
        append_.noBreakBeforeNext = true;  // "^X" read at a line's end would be a control character
    }
    if (asked.blankAfterNextName) blankWanted = true;
    // A caret written glued to the token that followed it at once in the source stays on one
    // line with it: cut there, the pair would read differently ("^" / "d^r" against "^d^r").
    if (k == kCaret && !blankWanted && item.nextStartsAtOnce) append_.noBreakBeforeNext = true;
    return blankWanted;
}

void LineBuilder::EmitToken(const EmitItem& item, int nextKind, int parenDepth) {
    if (!Writing()) return;
    const int k = item.kind;
    const Settings& o = settings_.working();
    // What to write, decided first so that the append below stands once in this function.
    std::string_view text;
    int textKind = k;
    bool append = true;
    switch (ActionOf(k)) {
        case EmitAction::identifier:
            if (item.text == nullptr) {
                append = false;
                break;
            }
            if (capitalizer_ != nullptr) {
                capitalizer_->RecaseIdentifier(*item.text);
                if (!Writing()) return;  // recasing may stop the run (a question answered Stop)
            }
            text = *item.text;
            textKind = kIdentifier;
            break;
        case EmitAction::text:
            if (item.text == nullptr) {
                append = false;
                break;
            }
            text = *item.text;
            textKind = kStrLit;
            break;
        case EmitAction::comment:
            WriteComment(item.commentLines, item.aloneBefore, item.aloneAfter);
            append = false;
            break;
        case EmitAction::andOr:
            MarkAndOrBreak();
            text = tokenNames_.KindName(k);
            break;
        case EmitAction::name:
            text = tokenNames_.KindName(k);
            break;
        case EmitAction::directive:
            if (!o.reserveDirectives && capitalizer_ != nullptr) {
                capitalizer_->RecaseDirective(k);
                if (!Writing()) return;
            }
            text = tokenNames_.KindName(k);
            break;
        case EmitAction::nothing:
            append = false;
            break;
    }
    if (append) {
        AppendWhileWriting(text, textKind);
        if (k == kNumLit) {
            append_.numberEnd = true;
        } else if (k == kStrLit) {
            if (Scanner::EndsWithControlCharacter(text)) append_.controlCharacterEnd = true;
            if (item.leftOpen) [[unlikely]] {
                EndLineAfterOpenLiteral();
                return;
            }
        }
    }
    if (!Writing()) return;

    const std::uint8_t mine = KindClasses(k);
    const std::uint8_t next = KindClasses(nextKind);
    bool blankWanted = ((mine & kSpaceAfter) | (next & kSpaceBefore) | (mine & next & kWordLike)) != 0;
    bool literalEnds = false;
    if (k == kCaret || caret_.any()) [[unlikely]]
        blankWanted = CaretSpacing(item, nextKind, blankWanted, literalEnds);
    if (k != kPComment && k != kBComment) {
        previousKind_ = k;
        previousEndsLiteral_ = literalEnds;
    }
    if (parenDepth <= 0 && ((mine & kNewlineAfter) || (next & kNewlineBefore)) &&
        !context_.InDeclarationList() && !KeepsLineOpen()) {
        FlushLine(indentLevel);
    } else if (blankWanted && !(length_ == 0 && lastWrittenBlank_)) {
        // The spacing after a token that ended its line (a comment, say, before a word that
        // wants a blank before it) would be a line of one blank; right after a blank line it
        // is not written: formatted again, a kept blank line stands there.
        AppendBlankWhileWriting();
    }

    if (o.padFunction && (k == kDestructor || k == kProcedure || k == kFunction) &&
        (context_.InDeclarationList() || context_.InInterface())) {
        if (k == kDestructor) AppendText(" ", 2);
        else if (k == kProcedure) AppendText("  ", 2);
        else if (k == kFunction) AppendText("   ", 2);
    }
}

// A string literal left open runs to the end of its source line: whatever followed it on the
// same output line would read as part of it. The line ends after it (inside brackets too),
// with the literal's trailing blanks.
void LineBuilder::EndLineAfterOpenLiteral() {
    previousKind_ = kStrLit;
    previousEndsLiteral_ = false;
    FlushLine(indentLevel, true);
}

bool LineBuilder::IsDirectiveComment(std::span<const std::string> lines) const {
    if (lines.size() != 1) return false;
    const std::string& text = lines[0];
    const Settings& o = settings_.working();
    return text.starts_with("{$") || text.starts_with("(*$") || text == o.excludeStartComment ||
           text == o.excludeEndComment;
}

void LineBuilder::WriteComment(std::span<const std::string> lines, bool aloneBefore,
                               bool aloneAfter) {
    if (!Writing()) return;
    if (aloneBefore) FlushLine(indentLevel);
    if (lines.size() == 1) {
        // A kept blank line right after the blank line written after a wrapped line is that
        // line: formatted again, the output keeps the blank lines it has.
        if (wrapBlankLast_ && aloneBefore && aloneAfter && lines[0] == " " && length_ == 0) return;
        const int at = length_;
        AppendText(lines[0], 2);
        if (IsDirectiveComment(lines)) {
            FlushLine(0);
            return;
        }
        if (commentCount_ < kMaxCommentSpans && length_ > at) {
            comments_[commentCount_++] = CommentSpan{at, length_, indentLevel};
        }
        if (aloneAfter) FlushLine(indentLevel);
        return;
    }
    if (lines.empty()) return;
    FlushLine(indentLevel);
    // The first line stands at the left margin; the later ones are written as they stand in
    // the source (which, formatted again, holds them with the margin already).
    bool first = true;
    for (const std::string& line : lines) {
        if (!Writing()) return;
        AppendText(line, 2);
        trimNextLine = false;
        noMargin_ = !first;
        FlushLine(0);
        noMargin_ = false;
        first = false;
    }
}

// ---- break lines ------------------------------------------------------------------------------

std::string LineBuilder::BreakLineText(int width) const {
    const int fill = (width > 4 ? width : LineWidth()) - 4;
    if (fill < 1) return std::string();
    std::string text;
    text.reserve(static_cast<std::size_t>(fill) + 4);
    text.append("(*");
    text.append(static_cast<std::size_t>(fill), settings_.working().filler);
    text.append("*)");
    return text;
}

bool LineBuilder::IsBreakLine(std::string_view text, char filler) {
    text = TrimBlanks(text);
    if (text.size() <= 4 || !text.starts_with("(*") || !text.ends_with("*)")) return false;
    const std::string_view inner = text.substr(2, text.size() - 4);
    return std::all_of(inner.begin(), inner.end(), [filler](char c) { return c == filler; });
}

bool LineBuilder::IsBreakLine(std::string_view text) const {
    return IsBreakLine(text, settings_.working().filler);
}

void LineBuilder::WriteBreakLine() {
    if (!Writing() || !context_.NestingStackEmpty() || !settings_.working().breakLine) return;
    if (KeepsLineOpen()) return;
    const std::string text = BreakLineText(0);
    if (text.empty()) return;
    WritePiece(text, 0, false);
}

}  // namespace pellux
