// The output line builder: the only part of the engine that writes output.
//
// The parser hands it tokens through EmitToken and ends lines with NewLine and BlankLine; the
// builder collects the texts in the Line Buffer, adds blanks and automatic line breaks from the
// derived sets, and when a line ends writes it with its indentation, wrapping it into
// continuation lines when it is wider than the room:
//     Total := FirstValue + SecondValue
//              + ThirdValue;          (continuation under the text after ":=")
// It also lays out comments, writes break lines and fills the document's Line Map.
//
// Output goes to an OutputSink in the source's line-end style, through a buffer of the
// builder's own; a write error sets File_Err ("Writeln -- IOResult = n") and from then on nothing
// more is written. Writing and buffer operations do nothing outside Reformat runs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "report/abort.h"
#include "engine/engine.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace pellux {

class SettingsStore;
class TokenNameTable;
class Capitalizer;

// Where finished output goes: the engine's output file, or a string in tests.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // All of `bytes`; 0 or an error number.
    virtual IoError write(std::string_view bytes) = 0;
};

// An OutputSink on an open OutputFile.
class OutputFileSink : public OutputSink {
public:
    explicit OutputFileSink(OutputFile& file) : file_(file) {}
    IoError write(std::string_view bytes) override { return file_.write(bytes); }

private:
    OutputFile& file_;
};

// An OutputSink collecting into a string.
class StringSink : public OutputSink {
public:
    IoError write(std::string_view bytes) override {
        text.append(bytes);
        return 0;
    }
    std::string text;
};

// What the builder asks of the rest of the engine while it works: the parser's flags and the
// scanner's position.
class LayoutContext {
public:
    virtual ~LayoutContext() = default;
    virtual bool InDeclarationList() const = 0;
    virtual bool InInterface() const = 0;
    virtual bool NestingStackEmpty() const = 0;
    // Inside a type, where "^" is always the pointer symbol (the parser's Type Depth above 0).
    virtual bool InType() const { return false; }
    // The scanner's 0-based line index (recorded in the Line Map).
    virtual int SourceLineIndex() const = 0;
};

// A LayoutContext with plain fields (tests, and runs without a parser).
struct FixedLayoutContext : LayoutContext {
    bool inDeclarationList = false;
    bool inInterface = false;
    bool nestingStackEmpty = true;
    int sourceLineIndex = 0;
    bool InDeclarationList() const override { return inDeclarationList; }
    bool InInterface() const override { return inInterface; }
    bool NestingStackEmpty() const override { return nestingStackEmpty; }
    int SourceLineIndex() const override { return sourceLineIndex; }
};

// The token EmitToken writes: kind, the text of identifiers, numbers and literals (recased in
// place for identifiers), and for comments their lines and where they stood.
struct EmitItem {
    int kind = 0;
    std::string* text = nullptr;  // kinds 1, 3, 4, 5
    bool leftOpen = false;        // a string literal that ends at its line without a closing quote
    std::span<const std::string> commentLines;  // kinds 11, 12
    bool aloneBefore = false;
    bool aloneAfter = false;
    // For a caret: the next token is one character that can follow "^" in a control character
    // (a one-letter name, "^", "[", "]", "@"); then the kind of the token right after that one
    // in the source (kNoToken: a blank, a tab or the line's end comes first) and the character
    // there are set.
    bool nextIsOneCharacter = false;
    bool nextGlued = false;  // no blank or line end between the caret and a one-character next
    bool nextStartsAtOnce = false;  // the next token, of any length, follows the caret at once
    int kindAfterNext = 0;
    char characterAfterNext = '\0';  // '\0': the line's end
};

class LineBuilder {
public:
    static constexpr int kBufferSize = 2048;

    // Wrap Marks.
    static constexpr std::uint8_t kNoMark = 0;
    static constexpr std::uint8_t kContinuationTarget = 1;
    static constexpr std::uint8_t kAndOrBreak = 2;

    LineBuilder(SettingsStore& settings, AbortChannel& abort, TokenNameTable& tokenNames,
                LayoutContext& context);
    LineBuilder(const LineBuilder&) = delete;
    LineBuilder& operator=(const LineBuilder&) = delete;

    // ---- run -------------------------------------------------------------------------------
    // Start of a run: empty buffer and marks, Last Written Line empty, Output Line Count 0,
    // Indent Level 0, Trim Next Line true. The derived sets are read here, once per run. `sink` and `lineMap` may be null (Scan and Block
    // runs, or a Reformat run whose output could not be opened).
    void StartRun(RunMode mode, OutputSink* sink, LineEnd lineEnd, LineMap* lineMap,
                  Capitalizer* capitalizer);
    // Hands buffered output to the sink (Check IO "Writeln"). Finish Run calls it before
    // closing the file.
    void FlushOutput();
    RunMode mode() const { return mode_; }

    // ---- the Line Buffer -------------------------------------------------------------------
    void AppendText(std::string_view text, int kind);
    void AppendBlank();
    void MarkAndOrBreak();
    int ContinuationIndent(int level) const;
    // Writes the Line Buffer as one or more lines at `level` (negative counts as 0), then clears
    // it. An empty buffer writes nothing, except while Trim Next Line is false (a verbatim copy:
    // an empty comment or exclude-region line), which writes one empty line. Trailing blanks are
    // cut unless `keepTrailingBlanks` (the line ends in a string literal left open).
    void FlushLine(int level, bool keepTrailingBlanks = false);
    void WriteIndent(int n);
    void ClearLine();
    // FlushLine(Indent Level), then the pair (source line, Output Line Count) in the Line Map.
    void NewLine();
    // NewLine, then one blank line unless one was just written or Keep Blank Lines is on.
    void BlankLine();

    // ---- tokens and comments ---------------------------------------------------------------
    // Writes the token of kind item.kind (reserved words and symbols from the Token Name Table,
    // identifiers recased by the capitalizer), then the blank or automatic line break before
    // `nextKind`. `parenDepth` above 0 means inside round brackets (never a line break).
    // Callers keep it to once per token (the token window's emitted flag).
    void EmitToken(const EmitItem& item, int nextKind, int parenDepth);
    void WriteComment(std::span<const std::string> lines, bool aloneBefore, bool aloneAfter);
    // An exclude region was copied: to the token check it is a token of its own, so the token
    // before it is no value that a caret after it would follow ("x" {region} "^ a" stays a
    // caret apart from "a", never a control character "^a").
    void NoteRegionCopied() {
        previousKind_ = kHTab;
        previousEndsLiteral_ = false;
    }
    bool IsDirectiveComment(std::span<const std::string> lines) const;

    // ---- break lines -----------------------------------------------------------------------
    // "(*" + Filler... + "*)", `width` long when above 4, else Line Width long. Empty when that
    // leaves no room for a Filler character (then no break line is written).
    std::string BreakLineText(int width) const;
    // Trimmed, longer than 4, "(*" ... "*)" with only `filler` between.
    static bool IsBreakLine(std::string_view text, char filler);
    bool IsBreakLine(std::string_view text) const;
    // At nesting depth 0 with `Break Line` on: a break line straight to the output.
    void WriteBreakLine();

    // ---- state -----------------------------------------------------------------------------
    std::int16_t indentLevel = 0;  // raised and lowered by the parser between tokens
    bool trimNextLine = true;      // verbatim copying clears it for one line

    std::string_view buffer() const { return std::string_view(buffer_, length_); }
    int length() const { return length_; }
    bool tokenStartAt(int position) const { return TokenStart(position); }
    std::uint8_t wrapMarkAt(int position) const { return WrapMark(position); }
    // The last line written held blanks only (or nothing): no blank line is added after it.
    bool lastWrittenLineBlank() const { return lastWrittenBlank_; }
    int outputLineCount() const { return outputLineCount_; }

private:
    // One entry for every value of a TokenKind byte: a lookup needs no range test.
    static constexpr int kClassTableSize = 256;
    static constexpr int kNoTarget = kBufferSize + 2;

    void AppendWhileWriting(std::string_view text, int kind);
    void AppendBlankWhileWriting();
    void FlushLineKeepingTail(int level);
    void FlushHeadKeepingTail(int headEnd, int tailFrom, int level);
    void ReadKindClasses();
    std::uint8_t KindClasses(int kind) const { return kindClasses_[static_cast<std::uint8_t>(kind)]; }
    void RecomputeFirstTarget(int replaced);
    bool Writing() const { return mode_ == RunMode::Reformat && !abort_.aborted(); }
    // The line ends in a caret and a one-character token that the next text must follow on the
    // same line ("^@" at a line's end would read as a control character): line ends and break
    // lines asked for now are dropped; the line ends after the next text.
    bool KeepsLineOpen() const { return append_.noBreakBeforeNext && length_ > 0; }
    int LineWidth() const;
    int ChooseBreak(int start, int e, int n, bool& last) const;
    bool MayCutBefore(int p) const;
    // `keepTrailing`: the piece's trailing blanks are written (a string literal left open).
    void WritePiece(std::string_view piece, int indent, bool trim, bool keepTrailing = false);
    void EndOutputLine();
    void WriteEmptyLine();
    void EndLineAfterOpenLiteral();

    SettingsStore& settings_;
    AbortChannel& abort_;
    TokenNameTable& tokenNames_;
    LayoutContext& context_;
    Capitalizer* capitalizer_ = nullptr;
    OutputSink* sink_ = nullptr;
    LineMap* lineMap_ = nullptr;
    RunMode mode_ = RunMode::Reformat;
    // The line end of the run (LF, CR LF or CR), both bytes written at once.
    char lineEnd_[2] = {'\n', '\0'};
    std::size_t lineEndSize_ = 1;

    char buffer_[kBufferSize + 1] = {};
    // Token Start Marks and Wrap Marks hold the number of the line they belong to (epoch_), so
    // Clear Line needs no wiping: a mark of an older line reads as none.
    static constexpr std::uint32_t kMaxEpoch = 1u << 29;
    bool TokenStart(int p) const { return tokenStart_[p] == epoch_; }
    std::uint8_t WrapMark(int p) const {
        return (wrapMark_[p] >> 2) == epoch_ ? static_cast<std::uint8_t>(wrapMark_[p] & 3) : 0;
    }
    void SetWrapMark(int p, std::uint8_t mark) { wrapMark_[p] = (epoch_ << 2) | mark; }
    bool NoCut(int p) const { return noCut_[p] == epoch_; }
    std::uint32_t tokenStart_[kBufferSize + 2] = {};
    // Token starts where no line may be cut (between a caret and the token glued to it).
    std::uint32_t noCut_[kBufferSize + 2] = {};
    std::uint32_t wrapMark_[kBufferSize + 2] = {};
    std::uint32_t epoch_ = 1;
    int length_ = 0;
    int previousKind_ = 0;  // the last token emitted that was no comment
    bool previousEndsLiteral_ = false;  // it ends "^X" that a plain reading takes for a literal
    // What the last text asked of the next one. All false almost always: tested as one word.
    struct AppendRequests {
        // The buffer ends with a string literal whose last piece is a control character "^X":
        // the next text must not start with a character that would make the caret a pointer.
        bool controlCharacterEnd = false;
        // The buffer ends with a number: the next text must not read back as part of it.
        bool numberEnd = false;
        bool noBreakBeforeNext = false;  // the next text's start is no wrap position
        bool unused = false;
        bool any() const { return std::bit_cast<std::uint32_t>(*this) != 0; }
    };
    AppendRequests append_;
    // What a caret asked of the tokens after it (see CaretBeforeOneCharacter), tested the same way.
    struct CaretRequests {
        // A pointer caret glued to a one-letter name: no blank after that name either, so that
        // the caret stays a pointer symbol without a blank the source did not have ("[^A..^Z]").
        bool glueAfterNextName = false;
        // In a type, "^X" that a plain reading takes for a control character: a blank after
        // the name keeps it one.
        bool blankAfterNextName = false;
        // The source's "^X" runs on into another caret pair ("^T^["): the caret after the name
        // continues a literal there, whatever the engine took the name for.
        bool literalAfterNextName = false;
        bool caretInLiteral = false;  // the next token, a caret, is such a continuation
        // The source's "^X" is a control character to a plain reading, whatever the engine
        // took the name for: to that reading a caret after the name follows no value.
        bool literalEndsAtNextName = false;
        bool any() const {
            return glueAfterNextName | blankAfterNextName | literalAfterNextName | caretInLiteral |
                   literalEndsAtNextName;
        }
    };
    CaretRequests caret_;
    // `literalEnds`: the token ends a control character as a plain reading takes it.
    bool CaretSpacing(const EmitItem& item, int nextKind, bool blankWanted, bool& literalEnds);
    bool CaretCouldReadAsCharacter(const EmitItem& item, int nextKind, bool inLiteral);
    bool CaretBeforeOneCharacter(const EmitItem& item);
    int firstTarget_ = kNoTarget;  // position of the first continuation target mark
    // The one-line comments in the Line Buffer, in order, with the Indent Level in force when
    // each was written (where, formatted again, a comment standing alone before or after ends
    // the line). A line with more comments than this wraps as if the rest were text.
    struct CommentSpan {
        int start = 0;
        int end = 0;
        std::int16_t level = 0;
    };
    static constexpr int kMaxCommentSpans = 16;
    CommentSpan comments_[kMaxCommentSpans];
    int commentCount_ = 0;
    struct CommentSplit {
        int at = 0;
        std::int16_t level = 0;
    };
    int CommentSplits(int level, int k, int n, CommentSplit* splits) const;
    // `keepTrailingBlanks` is for the text that ends the line, after the last split.
    void FlushAtSplits(CommentSplit* splits, int count, int level, bool keepTrailingBlanks = false);
    bool noMargin_ = false;            // lines are written without `Left Margin`
    bool wrapBlankLast_ = false;       // the last line written was the blank after a wrap
    std::uint8_t kindClasses_[kClassTableSize] = {};  // the derived sets, read at StartRun
    DerivedSets classSets_;  // the sets kindClasses_ was built from
    bool classesRead_ = false;

    void SetLastWrittenLine(std::string_view line);
    bool lastWrittenBlank_ = true;  // the start of the output counts as after a blank line
    int outputLineCount_ = 0;
    // Output not yet handed to the sink: a fixed buffer of a chunk and a line's worth more.
    static constexpr std::size_t kOutputChunk = 64 * 1024;
    static constexpr std::size_t kOutputCapacity = kOutputChunk + kBufferSize + 512;
    char* OutputSpace(std::size_t n);
    std::unique_ptr<char[]> out_;
    std::size_t outLength_ = 0;
    bool writeFailed_ = false;
};

}  // namespace pellux
