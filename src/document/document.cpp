/*
 * Holds one source file as a vector of lines, fills it from bytes, edits it at a cursor and writes
 * it back. The cursor's line is worked on in editBuffer_: FetchEditBuffer copies it out of lines_,
 * CommitEditBuffer stores it again, and GetLine picks whichever copy is current. Typing works on
 * the buffer, while splitting, joining and deleting lines change lines_ and then fetch the buffer
 * anew. The order matters: use or commit the old buffer first, then move the cursor, then fetch.
 */
#include "document/document.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "report/messages.h"

namespace pellux {

namespace {

constexpr char CtrlZ = 26;

// GetLine returns a reference, so its answer for an index outside the document must be an object
// that outlives the call.
const std::string& EmptyLine() {
    static const std::string empty;
    return empty;
}

std::int16_t ToLine(std::size_t n) { return static_cast<std::int16_t>(n); }

}  // namespace

bool PositionBefore(TextPosition a, TextPosition b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

bool PositionNotAfter(TextPosition a, TextPosition b) { return PositionBefore(a, b) || a == b; }

// When first lies after last, no position is within; the cleared block, (0, 0) to (-1, 0), relies
// on this.
bool PositionWithin(TextPosition p, TextPosition first, TextPosition last) {
    return !PositionBefore(p, first) && PositionNotAfter(p, last);
}

std::string_view LineEndText(LineEnd lineEnd) {
    switch (lineEnd) {
        case LineEnd::CRLF: return "\r\n";
        case LineEnd::CR: return "\r";
        case LineEnd::LF: break;
    }
    return "\n";
}

CharSet DefaultInsertableCharacters() {
    CharSet set = CharSet::Range(32, 127);
    set.add(9);
    return set;
}

CharSet PasteInsertableCharacters() { return CharSet::Range(1, 255); }

SourceDocument::SourceDocument(Messages& messages, int initialCapacity, int growthStep)
    : messages_(messages),
      symbolTable_(std::make_unique<SymbolTable>()),
      insertable_(DefaultInsertableCharacters()) {
    // std::vector grows on its own; the growth step is only a hint the line list has no use for.
    (void)growthStep;
    // A negative capacity becomes 0 here; cast to size_t it would turn into a huge request and
    // reserve would throw.
    lines_.reserve(static_cast<std::size_t>(std::max(initialCapacity, 0)));
}

// ---- loading and saving ------------------------------------------------------------------------

IoError SourceDocument::LoadDocument(FileSystem& fs, const std::string& name, LoadReport* report) {
    FileStatus file;
    std::string bytes;
    IoError error = fs.readWholeFile(name, bytes, &file);
    if (error == 0) error = LoadText(name, bytes, report);
    if (report != nullptr) {
        // LoadText fills the report before it returns EFBIG, so those findings are kept; after
        // other errors the caller's old contents are wiped.
        if (error != 0 && error != EFBIG) *report = LoadReport{};
        // Set last, because the reset above clears this member too.
        report->file = file;
    }
    return error;
}

IoError SourceDocument::LoadText(const std::string& name, std::string_view bytes,
                                 LoadReport* report) {
    // Stands in for a missing report, so the code below can record findings without testing for
    // null.
    LoadReport scratch;
    LoadReport& seen = report != nullptr ? *report : scratch;
    const FileStatus file = seen.file;  // what was read is no part of the text's report
    seen = LoadReport{};
    seen.file = file;

    // Lines are gathered locally and moved into the document at the very end, so an EFBIG return
    // leaves its old contents untouched.
    std::vector<std::string> lines;
    std::int16_t widest = 0;
    bool styleKnown = false;
    LineEnd style = LineEnd::LF;
    std::string line;
    // Decides whether the text after the last line end counts as a line: "a\n" gives one line,
    // "a\nb" gives two.
    bool lineOpen = false;  // characters seen since the last line end

    auto finishLine = [&]() {
        int number = static_cast<int>(lines.size()) + 1;
        // Trimming comes before the length test, so a line that is too long merely through
        // trailing blanks is not reported as cut.
        TrimRightInPlace(line);
        if (line.size() > MaxLineLength) {
            line.resize(MaxLineLength);
            // The cut can leave a blank at the new end, and stored lines must not end in one.
            TrimRightInPlace(line);
            if (seen.cutLines++ == 0) seen.firstCutLine = number;
        }
        widest = std::max(widest, ToLine(line.size()));
        lines.push_back(std::move(line));
        // A moved-from string has an unspecified value; clearing it makes it ready for the next
        // line.
        line.clear();
        lineOpen = false;
    };

    // The bytes a line ends or stops at; everything else is copied a run at a time.
    static constexpr auto kStops = [] {
        std::array<bool, 256> stops{};
        // The index goes through unsigned char because plain char may be signed, which would make
        // bytes from 128 up negative.
        for (char c : {'\r', '\n', '\0', CtrlZ}) stops[static_cast<unsigned char>(c)] = true;
        return stops;
    }();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        std::size_t j = i;
        while (j < size && !kStops[static_cast<unsigned char>(bytes[j])]) ++j;
        if (j > i) {
            line.append(bytes, i, j - i);
            lineOpen = true;
        }
        if (j == size) break;
        const char c = bytes[j];
        if (c == CtrlZ) {
            // A Ctrl-Z as the very last byte hides nothing and is not reported.
            if (j + 1 < size) {
                seen.textAfterCtrlZ = true;
                seen.ctrlZLine = static_cast<int>(lines.size()) + 1;
            }
            // Text before the Ctrl-Z on the same line is kept by the lineOpen test after the loop:
            // "ab", Ctrl-Z, "cd" loads as the single line "ab".
            break;
        }
        if (c == '\0') {
            line.push_back(' ');
            lineOpen = true;
            if (!seen.nulByte) {
                seen.nulByte = true;
                seen.firstNulLine = static_cast<int>(lines.size()) + 1;
            }
            i = j + 1;
            continue;
        }
        LineEnd found = LineEnd::LF;
        if (c == '\r') {
            found = LineEnd::CR;
            if (j + 1 < size && bytes[j + 1] == '\n') {
                found = LineEnd::CRLF;
                // Steps onto the LF so that the pair ends one line; otherwise "a\r\nb" would gain
                // an empty line in the middle.
                ++j;
            }
        }
        // Later line ends of another style still end lines, but a save writes them all in the
        // first style found.
        if (!styleKnown) {
            style = found;
            styleKnown = true;
        }
        finishLine();
        if (lines.size() > static_cast<std::size_t>(MaxLineCount)) return EFBIG;
        i = j + 1;
    }
    if (lineOpen) finishLine();
    if (lines.size() > static_cast<std::size_t>(MaxLineCount)) return EFBIG;

    lines_ = std::move(lines);
    widestLine_ = widest;
    lineEnd_ = style;
    fileName_ = name;
    // The cursor must be reset before the fetch, which copies the line the cursor stands on.
    cursor_ = TextPosition{0, 0};
    FetchEditBuffer();
    return 0;
}

IoError SourceDocument::SaveDocument(FileSystem& fs) {
    if (!modified_) return 0;
    std::string_view end = LineEndText(lineEnd_);
    std::string bytes;
    for (std::int16_t i = 0; i < LineCount(); ++i) {
        // GetLine supplies the cursor line from the edit buffer, so a save needs no commit first.
        // The last line gets a line end too, even if the loaded file had none.
        bytes += GetLine(i);
        bytes += end;
    }
    FileSystem::ReplaceStage stage = FileSystem::ReplaceStage::Prepare;
    IoError error = fs.replaceFileAtomically(fileName_, bytes, &stage);
    if (error != 0) {
        const char* what = stage == FileSystem::ReplaceStage::Prepare ? " opening " : " writing ";
        messages_.ShowMessage("Error " + std::to_string(error) + what + fileName_,
                              mfError | mfOKButton, cmOK);
        return error;
    }
    // Reached only after a successful replace, so a failed save can be tried again.
    modified_ = false;
    return 0;
}

// ---- lines -------------------------------------------------------------------------------------

const std::string& SourceDocument::GetLine(std::int16_t i) const {
    // Tested before the range, so text in the buffer is found even when the document has no stored
    // line yet.
    if (i == cursor_.line) return editBuffer_;
    if (i >= 0 && i < LineCount()) return lines_[static_cast<std::size_t>(i)];
    return EmptyLine();
}

void SourceDocument::PutLine(std::int16_t i, std::string_view text) {
    if (i < 0) return;
    std::string stored = TrimRight(text);
    if (stored.size() > MaxLineLength) {
        stored.resize(MaxLineLength);
        TrimRightInPlace(stored);
    }
    while (lines_.size() <= static_cast<std::size_t>(i)) lines_.emplace_back();
    WidenTo(stored.size());
    lines_[static_cast<std::size_t>(i)] = std::move(stored);
}

// Only ever raises the width; shortening or removing lines leaves it, so it is an upper bound
// rather than the exact longest length.
void SourceDocument::WidenTo(std::size_t length) {
    if (length > static_cast<std::size_t>(widestLine_))
        widestLine_ = static_cast<std::int16_t>(std::min(length, MaxLineLength));
}

// The cursor and edit buffer are not adjusted. Commit before inserting at or above the cursor line
// and fetch afterwards, or the buffer will stand for a different line.
bool SourceDocument::InsertLine(std::int16_t i, std::string_view text) {
    if (i < 0 || i > LineCount() || LineCount() >= MaxLineCount) return false;
    std::string stored = TrimRight(text);
    if (stored.size() > MaxLineLength) {
        stored.resize(MaxLineLength);
        TrimRightInPlace(stored);
    }
    WidenTo(stored.size());
    lines_.insert(lines_.begin() + i, std::move(stored));
    return true;
}

void SourceDocument::RemoveLine(std::int16_t i) {
    if (i < 0 || i >= LineCount()) return;
    lines_.erase(lines_.begin() + i);
}

// ---- cursor and edit buffer --------------------------------------------------------------------

void SourceDocument::FetchEditBuffer() {
    std::int16_t i = cursor_.line;
    editBuffer_ = (i >= 0 && i < LineCount()) ? lines_[static_cast<std::size_t>(i)] : std::string();
}

void SourceDocument::CommitEditBuffer() {
    // Without a stored line there is nothing to commit unless text was typed.
    if (cursor_.line >= LineCount() && TrimRight(editBuffer_).empty()) return;
    PutLine(cursor_.line, editBuffer_);
}

void SourceDocument::SetCursor(std::int16_t column, std::int16_t line) {
    bool otherLine = line != cursor_.line;
    // Must run while cursor_ still names the old line, since that is where the buffer is stored.
    if (otherLine) CommitEditBuffer();
    cursor_ = TextPosition{column, line};
    ClampPosition(cursor_);
    if (otherLine) FetchEditBuffer();
}

void SourceDocument::ClampPosition(TextPosition& p) const {
    if (p.column < 0) p.column = 0;
    // In an empty document this gives -1, which the next test turns into 0, so the order of the
    // two matters.
    if (p.line > LineCount() - 1) p.line = static_cast<std::int16_t>(LineCount() - 1);
    if (p.line < 0) p.line = 0;
    // The limit is the widest line, not the position's own line, so a cursor may stand beyond its
    // line's end.
    if (p.column > widestLine_) p.column = widestLine_;
}

void SourceDocument::StepBack(TextPosition& p) const {
    if (p.column == 0 && p.line == 0) return;
    --p.column;
    if (p.column < 0) {
        --p.line;
        std::size_t length =
            (p.line >= 0 && p.line < LineCount()) ? lines_[static_cast<std::size_t>(p.line)].size() : 0;
        p.column = static_cast<std::int16_t>(static_cast<int>(length) - 1);
    }
    ClampPosition(p);
}

// ---- editing -----------------------------------------------------------------------------------

void SourceDocument::EnsureCursorLine() {
    while (LineCount() <= cursor_.line) lines_.emplace_back();
}

bool SourceDocument::RefuseLongLine(std::size_t length) {
    // Typing stops one short of the limit: a length of 253 still takes a character, 254 is
    // refused.
    if (length < MaxLineLength - 1) return false;
    messages_.ShowMessage("Line too long", mfError | mfOKButton, cmOK);
    return true;
}

bool SourceDocument::InsertCharacter(char ch) {
    if (!insertable_.contains(ch)) return false;
    // The padded length counts too: typing far right of the text must not grow the line past
    // the limit.
    std::size_t column = static_cast<std::size_t>(std::max<std::int16_t>(cursor_.column, 0));
    if (RefuseLongLine(std::max(editBuffer_.size(), column))) return false;
    EnsureCursorLine();
    MarkModified();
    ++cursor_.column;
    // Fills the gap when the cursor is beyond the text: with "ab" and column 5, three blanks are
    // added and the character lands at index 5.
    if (editBuffer_.size() < column) editBuffer_.append(column - editBuffer_.size(), ' ');
    editBuffer_.insert(column, 1, ch);
    WidenTo(editBuffer_.size());
    return true;
}

void SourceDocument::DeleteCharacter() {
    MarkModified();
    std::size_t column = static_cast<std::size_t>(std::max<std::int16_t>(cursor_.column, 0));
    if (GetLine(cursor_.line).size() > column) {
        editBuffer_.erase(column, 1);
    } else {
        JoinNextLine();
    }
}

void SourceDocument::DeleteLeft() {
    MarkModified();
    if (cursor_.column >= 1) {
        --cursor_.column;
        DeleteCharacter();
    } else if (cursor_.line > 0) {
        std::int16_t previous = static_cast<std::int16_t>(cursor_.line - 1);
        // Moving up commits the current line, so the join finds its latest text in storage. If the
        // join is refused as too long, the cursor stays at the end of the previous line.
        SetCursor(ToLine(GetLine(previous).size()), previous);
        JoinNextLine();
    }
}

void SourceDocument::SplitLine() {
    if (LineCount() >= MaxLineCount) {
        messages_.ShowMessage("Too many lines", mfError | mfOKButton, cmOK);
        return;
    }
    EnsureCursorLine();
    MarkModified();
    std::size_t column = std::min(static_cast<std::size_t>(std::max<std::int16_t>(cursor_.column, 0)),
                                  editBuffer_.size());
    std::string head = editBuffer_.substr(0, column);
    std::string tail = editBuffer_.substr(column);
    std::int16_t line = cursor_.line;
    // The new empty line pushes the old one down to line + 1; head and tail then overwrite both.
    // Splitting "abcdef" at column 2 leaves "ab" and "cdef".
    lines_.insert(lines_.begin() + line, std::string());
    PutLine(line, head);
    PutLine(static_cast<std::int16_t>(line + 1), tail);
    // Assigned directly, because SetCursor would first commit the buffer, which still holds the
    // whole old line, over the head.
    cursor_ = TextPosition{0, static_cast<std::int16_t>(line + 1)};
    FetchEditBuffer();
}

void SourceDocument::JoinNextLine() {
    // Also covers an empty document, where LineCount() - 1 is -1.
    if (cursor_.line >= LineCount() - 1) return;
    std::string text = GetLine(cursor_.line) + GetLine(static_cast<std::int16_t>(cursor_.line + 1));
    // Cutting the joined line would lose text: refuse instead.
    if (TrimRight(text).size() > MaxLineLength) {
        messages_.ShowMessage("Line too long", mfError | mfOKButton, cmOK);
        return;
    }
    MarkModified();
    PutLine(cursor_.line, text);
    lines_.erase(lines_.begin() + cursor_.line + 1);
    FetchEditBuffer();
}

void SourceDocument::DeleteLine() {
    MarkModified();
    if (cursor_.line < LineCount()) lines_.erase(lines_.begin() + cursor_.line);
    // The cursor keeps its line number and so lands on the following line, or on the new last line
    // if the last one was deleted. The old buffer is dropped, not committed.
    ClampPosition(cursor_);
    FetchEditBuffer();
}

bool SourceDocument::IsProtected(std::string_view excludeStartComment) const {
    std::string mark = Trim(excludeStartComment);
    // An empty mark would protect every file that starts with an empty line.
    if (mark.empty()) return false;
    return EqualText(Trim(GetLine(0)), mark);
}

// The previous table is destroyed, so references from symbolTable() become invalid; the stale flag
// is left as it was.
void SourceDocument::setSymbolTable(std::unique_ptr<SymbolTable> table) {
    symbolTable_ = table ? std::move(table) : std::make_unique<SymbolTable>();
}

LineMap& SourceDocument::NewLineMap() {
    lineMap_ = std::make_unique<LineMap>();
    return *lineMap_;
}

// ---- block marks -------------------------------------------------------------------------------

void MarkBlockStart(SourceDocument& doc) {
    TextPosition start = doc.GetCursor();
    // A cursor beyond its line's end starts the block with the next line.
    if (static_cast<std::size_t>(start.column) > doc.GetLine(start.line).size())
        start = TextPosition{0, static_cast<std::int16_t>(start.line + 1)};
    // If the start now lies after the kept end, HasBlock is false until a new end is marked.
    doc.setBlock(start, doc.blockEnd());
}

void MarkBlockEnd(SourceDocument& doc, TextEncoding encoding) {
    TextPosition end = doc.GetCursor();
    const std::string& line = doc.GetLine(end.line);
    if (static_cast<std::size_t>(end.column) > line.size())
        end.column = static_cast<std::int16_t>(line.size());
    // The character before the cursor becomes the last one: a whole character back; at a
    // line's start the last character of the line before; at (0, 0) nothing moves.
    if (end.column > 0) {
        // The block end is inclusive and names the first byte of its last character: from column
        // 5, a two-byte character before the cursor gives 3.
        end.column = static_cast<std::int16_t>(
            static_cast<std::size_t>(end.column) -
            CharLengthBefore(line, static_cast<std::size_t>(end.column), encoding));
    } else if (end.line > 0) {
        // StepBack lands on the line's last byte; the code below moves on to the first byte of
        // that character. If "né" is three UTF-8 bytes, column 2 becomes 1.
        doc.StepBack(end);
        const std::string& previous = doc.GetLine(end.line);
        if (!previous.empty())
            end.column = std::min(
                end.column, static_cast<std::int16_t>(
                                previous.size() - CharLengthBefore(previous, previous.size(), encoding)));
    }
    doc.setBlock(doc.blockStart(), end);
}

}  // namespace pellux
