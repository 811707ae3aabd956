// The Source document: one source file in memory as a list of lines, with the per-file state the
// editor, the formatter engine, the batch driver and the traversal share.
//
// Line Cursor.line is represented by the Edit Buffer while it is being edited; GetLine hides
// this, but the formatter engine reads the stored lines (lines()) directly, so callers that want
// the cursor line's latest text included call CommitEditBuffer first. Stored lines never end in a
// blank. A document may hold no lines at all (an empty file); the editing operations that need a
// cursor line make an empty one first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "document/symbol_table.h"
#include "text/text.h"

namespace pellux {

class Messages;

constexpr std::size_t MaxLineLength = 255;
// Line indices are 16-bit: a file with more lines is refused (EFBIG) rather than cut.
constexpr std::int16_t MaxLineCount = 32767;

// (column, line), both from 0; a column may lie beyond the end of its line. Ordered line first.
struct TextPosition {
    std::int16_t column = 0;
    std::int16_t line = 0;
    bool operator==(const TextPosition&) const = default;
};

bool PositionBefore(TextPosition a, TextPosition b);
bool PositionNotAfter(TextPosition a, TextPosition b);
// first <= p <= last.
bool PositionWithin(TextPosition p, TextPosition first, TextPosition last);

// How the lines of a file end. A document remembers its source's style; new documents use LF.
enum class LineEnd : std::uint8_t { LF, CRLF, CR };
std::string_view LineEndText(LineEnd lineEnd);

// One pair of the Line Map: a source line index and the output line count at that point.
struct LineMapPair {
    std::int16_t sourceLine = 0;
    std::int16_t outputLine = 0;
    bool operator==(const LineMapPair&) const = default;
};
using LineMap = std::vector<LineMapPair>;

// What Load Document met that it had to change. Line numbers count from 1; 0 when none.
struct LoadReport {
    int cutLines = 0;            // lines longer than 255 characters (cut to 255)
    int firstCutLine = 0;
    bool nulByte = false;        // a character 0 (read as a blank)
    int firstNulLine = 0;
    bool textAfterCtrlZ = false; // anything after a character 26 (not read)
    int ctrlZLine = 0;           // the line the Ctrl-Z stands in
    FileStatus file;             // the file that was read (type None when not known)
    bool clean() const { return cutLines == 0 && !nulByte && !textAfterCtrlZ; }
};

// TAB and 32..127: what typing may insert. Pasting widens it to 1..255 for one paste.
CharSet DefaultInsertableCharacters();
CharSet PasteInsertableCharacters();

class SourceDocument {
public:
    // Create Document. The capacity and growth step are sizing hints for the line list.
    explicit SourceDocument(Messages& messages, int initialCapacity = 5, int growthStep = 5);
    SourceDocument(const SourceDocument&) = delete;
    SourceDocument& operator=(const SourceDocument&) = delete;

    // Reads `name` on a freshly created document: 0 or the error number (the document stays
    // empty). Lines end at LF, CR LF or CR; the first line end found sets lineEnd(). Over-long
    // lines are cut to 255 characters, character 0 reads as a blank, a Ctrl-Z ends the text;
    // each is reported in `report` when given. A file of more than MaxLineCount lines gives
    // EFBIG and the document stays empty.
    IoError LoadDocument(FileSystem& fs, const std::string& name, LoadReport* report = nullptr);
    // The same with the file's bytes already read: the text becomes the document's, named
    // `name`. `report->file` is left as it is.
    IoError LoadText(const std::string& name, std::string_view bytes, LoadReport* report);
    // Writes to File Name when Modified, in the document's line-end style, through an atomic
    // replace that keeps the file's permissions. A failure shows "Error n opening|writing name"
    // and leaves Modified true. Returns 0 or the error number (0 also when nothing was to write).
    IoError SaveDocument(FileSystem& fs);

    // ---- lines -----------------------------------------------------------------------------
    std::int16_t LineCount() const { return static_cast<std::int16_t>(lines_.size()); }
    // The Edit Buffer for the cursor line, otherwise the stored line (empty beyond the end).
    const std::string& GetLine(std::int16_t i) const;
    // Stored line i := text without trailing blanks (cut to 255 characters). i = LineCount()
    // appends a line.
    void PutLine(std::int16_t i, std::string_view text);
    // The stored lines, as the formatter engine reads them.
    const std::vector<std::string>& lines() const { return lines_; }
    // Line-structure primitives for the block operations: insert a stored line before i (i may be
    // LineCount()), remove stored line i. Neither marks the document modified. InsertLine is
    // false (and changes nothing) for a bad index or a document of MaxLineCount lines.
    bool InsertLine(std::int16_t i, std::string_view text);
    void RemoveLine(std::int16_t i);

    // ---- cursor and edit buffer ------------------------------------------------------------
    void FetchEditBuffer();
    void CommitEditBuffer();
    void RevertLine() { FetchEditBuffer(); }
    std::int16_t CursorColumn() const { return cursor_.column; }
    std::int16_t CursorLine() const { return cursor_.line; }
    TextPosition GetCursor() const { return cursor_; }
    void SetCursor(std::int16_t column, std::int16_t line);
    void ClampPosition(TextPosition& p) const;
    void StepBack(TextPosition& p) const;
    const std::string& editBuffer() const { return editBuffer_; }
    std::string& editBuffer() { return editBuffer_; }

    // ---- editing ---------------------------------------------------------------------------
    bool InsertCharacter(char ch);
    void DeleteCharacter();
    void DeleteLeft();
    void SplitLine();
    void JoinNextLine();
    void DeleteLine();
    void MarkModified() { modified_ = true; symbolsStale_ = true; }
    // Line 0 trimmed equals (Equal Text) the trimmed Exclude Start Comment.
    bool IsProtected(std::string_view excludeStartComment) const;

    const CharSet& insertableCharacters() const { return insertable_; }
    void setInsertableCharacters(const CharSet& set) { insertable_ = set; }

    // ---- fields ----------------------------------------------------------------------------
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }
    std::int16_t widestLine() const { return widestLine_; }
    LineEnd lineEnd() const { return lineEnd_; }
    void setLineEnd(LineEnd lineEnd) { lineEnd_ = lineEnd; }

    SymbolTable& symbolTable() { return *symbolTable_; }
    const SymbolTable& symbolTable() const { return *symbolTable_; }
    // Replaces the table (a null argument gives an empty one: the table is never null).
    void setSymbolTable(std::unique_ptr<SymbolTable> table);
    bool symbolsStale() const { return symbolsStale_; }
    void setSymbolsStale(bool stale) { symbolsStale_ = stale; }

    // Null until the first Reformat run; NewLineMap starts a fresh, empty one.
    const LineMap* lineMap() const { return lineMap_.get(); }
    LineMap* lineMap() { return lineMap_.get(); }
    LineMap& NewLineMap();

    TextPosition blockStart() const { return blockStart_; }
    TextPosition blockEnd() const { return blockEnd_; }
    void setBlock(TextPosition start, TextPosition end) { blockStart_ = start; blockEnd_ = end; }
    // Block Start (0, 0), Block End (-1, 0): no block.
    void ClearBlock() { setBlock({0, 0}, {-1, 0}); }
    bool HasBlock() const { return !PositionBefore(blockEnd_, blockStart_); }

    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    Messages& messages() { return messages_; }

private:
    // Editing needs a line under the cursor: an empty document gets one empty line.
    void EnsureCursorLine();
    bool RefuseLongLine(std::size_t length);

    Messages& messages_;
    std::vector<std::string> lines_;
    std::string fileName_;
    // Raises Widest Line to a line that editing made longer: the cursor may then reach the end
    // of every line (a limit that editing never raised put each character typed at the end of
    // the widest line before the one typed just before it).
    void WidenTo(std::size_t length);
    std::int16_t widestLine_ = 0;
    std::unique_ptr<SymbolTable> symbolTable_;
    std::unique_ptr<LineMap> lineMap_;
    TextPosition blockStart_{0, 0};
    TextPosition blockEnd_{-1, 0};
    bool modified_ = false;
    bool symbolsStale_ = false;
    TextPosition cursor_{0, 0};
    std::string editBuffer_;
    LineEnd lineEnd_ = LineEnd::LF;
    CharSet insertable_;
};

// Mark Block Start and Mark Block End at the document's cursor (columns are bytes; `encoding`
// makes "one character" a whole UTF-8 sequence). A cursor beyond its line's end starts the block
// with the next line; the character before the cursor becomes the block's last.
void MarkBlockStart(SourceDocument& doc);
void MarkBlockEnd(SourceDocument& doc, TextEncoding encoding);

}  // namespace pellux
