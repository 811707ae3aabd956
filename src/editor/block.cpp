// The marked block and the Clipboard: marking, Copy, Clear, Cut and Paste on a Source document.
#include <algorithm>

#include "editor/editor.h"

namespace pellux {

namespace {

// The callers here pass offsets that began as 16-bit columns, so the narrowing loses nothing.
std::int16_t Column(std::size_t n) { return static_cast<std::int16_t>(n); }

std::size_t LengthOf(const SourceDocument& doc, std::int16_t line) { return doc.GetLine(line).size(); }

// The byte length of the character that starts at `column` (1 beyond the line's end).
std::size_t CharacterLength(const SourceDocument& doc, TextPosition p, TextEncoding encoding) {
    // A negative column counts as 0; cast unclamped to size_t it would become a huge offset.
    return CharLengthAt(doc.GetLine(p.line), static_cast<std::size_t>(std::max<int>(p.column, 0)), encoding);
}

// Paste and a terminal's paste may insert every byte but 0, for the time of the insertion.
class PasteCharacters {
public:
    explicit PasteCharacters(SourceDocument& doc) : doc_(doc) {
        doc_.setInsertableCharacters(PasteInsertableCharacters());
    }
    // Runs on each return from InsertText, the failing ones included. It puts back the default
    // set, not whatever set was in force before.
    ~PasteCharacters() { doc_.setInsertableCharacters(DefaultInsertableCharacters()); }

private:
    SourceDocument& doc_;
};

}  // namespace

void UnmarkBlock(SourceDocument& doc) { doc.ClearBlock(); }

bool HasBlock(const SourceDocument& doc) { return doc.HasBlock(); }

bool CopyBlock(SourceDocument& doc, Clipboard& clipboard, TextEncoding encoding) {
    doc.CommitEditBuffer();
    if (!HasBlock(doc)) return false;
    const TextPosition start = doc.blockStart(), end = doc.blockEnd();
    // The size rule counts whole lines.
    std::size_t size = 1;
    // A line counts in full even when the block takes a part of it: lines of 10, 20 and 5 bytes
    // give 1 + 12 + 22 + 7 = 42. The check comes before the Store, so a refusal leaves the old
    // Clipboard contents alone.
    for (int i = start.line; i <= end.line; ++i) {
        size += LengthOf(doc, static_cast<std::int16_t>(i)) + 2;
        if (size >= kClipboardLimit) {
            doc.messages().ShowMessage("Selection too large for clipboard", mfError | mfOKButton, cmOK);
            return false;
        }
    }
    std::string text;
    for (int i = start.line; i <= end.line; ++i) {
        const std::string& line = doc.GetLine(static_cast<std::int16_t>(i));
        std::size_t first = i == start.line ? static_cast<std::size_t>(std::max<int>(start.column, 0)) : 0;
        std::size_t last = line.size();  // one past the last byte taken
        // Block End is inclusive: its column is where the last marked character starts, so that
        // character's length is added. In "abcdef" with columns 1 to 3, `last` becomes 4 and "bcd"
        // is taken.
        if (i == end.line) {
            std::size_t at = static_cast<std::size_t>(std::max<int>(end.column, 0));
            last = std::min(line.size(), at + CharacterLength(doc, {Column(at), end.line}, encoding));
        }
        // A block may start past the line's end. Without this test the length would wrap around
        // and append would throw.
        if (first < last) text.append(line, first, last - first);
        if (i != end.line) text += "\r\n";
    }
    clipboard.Store(std::move(text), size, encoding);
    return true;
}

void ClearBlock(SourceDocument& doc, TextEncoding encoding) {
    if (!HasBlock(doc)) return;
    doc.CommitEditBuffer();
    TextPosition start = doc.blockStart(), end = doc.blockEnd();
    const std::int16_t count = doc.LineCount();
    // A block that lies wholly below the last line has no text to delete, so just the marks go.
    if (count == 0 || start.line >= count) {
        UnmarkBlock(doc);
        return;
    }
    end.line = std::min<std::int16_t>(end.line, static_cast<std::int16_t>(count - 1));
    const std::string& first = doc.GetLine(start.line);
    const std::string& last = doc.GetLine(end.line);
    // Both cuts are limited to their line. With Block Start at column 2 of "hello" and Block End
    // at column 2 of "foobar", the head is "he", the tail starts at 3 and the joined line is
    // "hebar".
    std::size_t headLength = std::min(first.size(), static_cast<std::size_t>(std::max<int>(start.column, 0)));
    std::size_t endColumn = static_cast<std::size_t>(std::max<int>(end.column, 0));
    std::size_t tailStart = std::min(last.size(), endColumn + CharacterLength(doc, {Column(endColumn), end.line}, encoding));
    // Clear works as Delete Left from just past the block back to its start: the text before
    // the block and the text after it end up on one line.
    std::string joined = first.substr(0, headLength);
    joined += last.substr(tailStart);
    // Tested before any line is changed, so a refusal keeps the text and the marks.
    if (TrimRight(joined).size() > MaxLineLength) {
        doc.messages().ShowMessage("Line too long", mfError | mfOKButton, cmOK);
        return;
    }
    doc.MarkModified();
    // The cursor first goes to the start line, the one line of the block that is kept.
    doc.SetCursor(0, start.line);
    // From the bottom up, so the numbers of the lines still to be removed do not shift.
    for (int i = end.line; i > start.line; --i) doc.RemoveLine(static_cast<std::int16_t>(i));
    doc.PutLine(start.line, joined);
    doc.FetchEditBuffer();
    doc.SetCursor(start.column, start.line);
    UnmarkBlock(doc);
}

void CutBlock(SourceDocument& doc, Clipboard& clipboard, TextEncoding encoding) {
    if (!HasBlock(doc)) return;
    // A block too large for the Clipboard stays in the text, since nothing is deleted unless the
    // copy succeeded.
    if (CopyBlock(doc, clipboard, encoding)) ClearBlock(doc, encoding);
}

bool InsertText(SourceDocument& doc, std::string_view text, bool anyLineEnd) {
    PasteCharacters widened(doc);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // CR LF is one break and its LF is skipped below. Without `anyLineEnd` a lone CR or LF
        // goes to InsertCharacter like other bytes.
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf || (anyLineEnd && (c == '\r' || c == '\n'))) {
            const std::int16_t before = doc.LineCount();
            doc.SplitLine();
            // A refused split shows only as an unchanged line count at the maximum.
            if (doc.LineCount() == before && before >= MaxLineCount) return false;  // "Too many lines"
            if (crlf) ++i;
            continue;
        }
        if (!doc.InsertCharacter(c)) {
            // A line too long has been reported already ("Line too long").
            if (!doc.insertableCharacters().contains(c))
                doc.messages().ShowMessage("Paste failed to insert a character", mfError | mfOKButton, cmOK);
            return false;
        }
    }
    return true;
}

bool ConvertText(std::string_view text, TextEncoding from, TextEncoding to, std::string& out) {
    out.clear();
    if (from == to) {
        out = text;
        return true;
    }
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 128) {
            out += static_cast<char>(c);
            ++at;
            continue;
        }
        if (to == TextEncoding::Utf8) {
            AppendUtf8(out, Cp437Glyph(c));
            ++at;
            continue;
        }
        const TextChar tc = ReadTextChar(text, at, TextEncoding::Utf8);
        const std::uint8_t byte = Cp437ByteOf(tc.shown);
        // 0 can mean "no such byte" because a real NUL was already copied by the ASCII branch.
        if (byte == 0) return false;
        out += static_cast<char>(byte);
        at += static_cast<std::size_t>(tc.bytes);
    }
    return true;
}

void PasteText(SourceDocument& doc, std::string_view text, TextEncoding from, TextEncoding encoding,
               bool anyLineEnd) {
    doc.CommitEditBuffer();
    UnmarkBlock(doc);
    MarkBlockStart(doc);
    std::string converted;
    const bool whole = ConvertText(text, from, encoding, converted);
    // InsertText reports its own failure, so this message is for a conversion that stopped early,
    // and the user sees one message, not two.
    if (InsertText(doc, converted, anyLineEnd) && !whole)
        doc.messages().ShowMessage("Paste failed to insert a character", mfError | mfOKButton, cmOK);
    doc.CommitEditBuffer();
    MarkBlockEnd(doc, encoding);
}

void PasteBlock(SourceDocument& doc, const Clipboard& clipboard, TextEncoding encoding) {
    if (clipboard.empty()) {
        doc.CommitEditBuffer();
        return;
    }
    // CopyBlock joins lines with CR LF, so a lone CR or LF in the Clipboard belongs to a line's
    // text and must not split it.
    PasteText(doc, clipboard.text(), clipboard.encoding(), encoding, false);
}

}  // namespace pellux
