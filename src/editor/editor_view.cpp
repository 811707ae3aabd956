// The Editor View: draws a document with its marked block, binds keys and the mouse to the
// document's operations through the key table, keeps the cursor in view and asks before a
// modified window closes.
#include <algorithm>
#include <array>
#include <cerrno>

#include "editor/editor.h"

namespace pellux {

namespace {

constexpr std::uint8_t kBlockAttribute = 0x71;  // blue on light grey

constexpr std::array kKeyTable = {
    // The second key of a Ctrl-K prefix.
    EditorKeyBinding{kbCtrlB, true, EditorAction::MarkBlockStart},
    EditorKeyBinding{'b', true, EditorAction::MarkBlockStart},
    EditorKeyBinding{kbCtrlK, true, EditorAction::MarkBlockEnd},
    EditorKeyBinding{'k', true, EditorAction::MarkBlockEnd},
    // Keys on their own.
    EditorKeyBinding{kbCtrlK, false, EditorAction::BlockPrefix},
    EditorKeyBinding{kbCtrlY, false, EditorAction::DeleteLine},
    EditorKeyBinding{kbLeft, false, EditorAction::CursorLeft},
    EditorKeyBinding{kbRight, false, EditorAction::CursorRight},
    EditorKeyBinding{kbUp, false, EditorAction::CursorUp},
    EditorKeyBinding{kbDown, false, EditorAction::CursorDown},
    EditorKeyBinding{kbPgUp, false, EditorAction::PageUp},
    EditorKeyBinding{kbPgDn, false, EditorAction::PageDown},
    EditorKeyBinding{kbCtrlPgUp, false, EditorAction::DocumentStart},
    EditorKeyBinding{kbCtrlPgDn, false, EditorAction::DocumentEnd},
    EditorKeyBinding{kbHome, false, EditorAction::LineStart},
    EditorKeyBinding{kbEnd, false, EditorAction::LineEnd},
    EditorKeyBinding{kbCtrlLeft, false, EditorAction::ToBlockStart},
    EditorKeyBinding{kbCtrlRight, false, EditorAction::ToBlockEnd},
    EditorKeyBinding{kbDel, false, EditorAction::DeleteCharacter},
    EditorKeyBinding{kbBack, false, EditorAction::DeleteLeft},
    EditorKeyBinding{kbEnter, false, EditorAction::SplitLine},
    EditorKeyBinding{kbEsc, false, EditorAction::RevertLine},
};

std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// Where the MaxLineCount-th line ends: the part of a file a document can hold.
std::size_t EndOfLineCount(std::string_view bytes, int count) {
    int seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        if ((bytes[i] == '\r' || bytes[i] == '\n') && ++seen == count) return i + 1;
    }
    return bytes.size();
}

}  // namespace

std::span<const EditorKeyBinding> EditorKeyTable() { return kKeyTable; }

const EditorKeyBinding* FindEditorKey(KeyCode key, bool afterBlockPrefix) {
    for (const EditorKeyBinding& b : kKeyTable)
        if (b.key == key && b.afterBlockPrefix == afterBlockPrefix) return &b;
    return nullptr;
}

std::string ReadOnlyReason(const LoadReport& report, bool tooManyLines) {
    if (tooManyLines) return "more than " + std::to_string(MaxLineCount) + " lines";
    if (report.cutLines > 0)
        return "line " + std::to_string(report.firstCutLine) + " is longer than " +
               std::to_string(MaxLineLength) + " characters";
    if (report.nulByte) return "line " + std::to_string(report.firstNulLine) + " holds a NUL character";
    if (report.textAfterCtrlZ) return "text follows a Ctrl-Z in line " + std::to_string(report.ctrlZLine);
    return {};
}

std::string AbsoluteFileName(FileSystem& files, const std::string& name) {
    if (name.empty()) return name;
    std::string path = name;
    if (path[0] != '/') {
        std::string cwd;
        if (files.currentDirectory(cwd) != 0) return name;
        path = cwd + "/" + path;
    }
    // "." and empty components go; ".." stays, since a symbolic link before it decides where it
    // leads (Find Editor compares device and inode as well).
    std::string out;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        std::string_view part(path.data() + at, next - at);
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        at = next + 1;
    }
    return out.empty() ? "/" : out;
}

// ---- construction and loading ------------------------------------------------------------

TEditorView::TEditorView(const TRect& bounds, TScrollBar* h, TScrollBar* v, TIndicator* indicator,
                         EditorState& state)
    : TScroller(bounds, h, v),
      state_(state),
      document_(std::make_unique<SourceDocument>(state.messages, 5, 5)),
      indicator_(indicator) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask = evMouse | evKeyDown | evCommand | evBroadcast;
    ShowCursor();
}

TEditorView::~TEditorView() {
    // Whichever view goes, nothing may act on a view that is gone.
    state_.currentEditor = nullptr;
    state_.currentFileName.clear();
}

void TEditorView::LoadIntoEditor(const std::string& name) {
    auto loaded = std::make_unique<SourceDocument>(state_.messages, 5, 5);
    // Only ordinary files: opening a FIFO would wait for a writer, a device never ends.
    FileStatus status;
    IoError error = state_.files.status(name, status, true);
    if (error == 0 && status.type != FileType::Regular) error = status.type == FileType::Directory ? EISDIR : ENODEV;
    std::string bytes;
    LoadReport report;
    if (error == 0) error = state_.files.readWholeFile(name, bytes, &report.file);
    bool tooManyLines = false;
    if (error == 0) {
        error = loaded->LoadText(name, bytes, &report);
        if (error == EFBIG) {
            // What the document can hold, shown read-only, so the file is never cut.
            tooManyLines = true;
            error = loaded->LoadText(name, std::string_view(bytes).substr(0, EndOfLineCount(bytes, MaxLineCount)),
                                     &report);
        }
    }
    fileName_ = name;
    if (error != 0) {
        state_.messages.ShowMessage("Cannot open file " + name + ".", mfError | mfOKButton, cmOK);
        openedOK_ = false;
        // The view keeps the text it shows (`loaded` is dropped): its file may be gone, the
        // text in the window is not.
    } else {
        openedOK_ = true;
        document_ = std::move(loaded);
        encoding_ = DecideEncoding(bytes);
        readOnlyReason_ = ReadOnlyReason(report, tooManyLines);
        readOnly_ = !readOnlyReason_.empty();
        if (readOnly_)
            state_.messages.ShowMessage(name + " -- opened read-only: " + readOnlyReason_ + ".",
                                        mfInformation | mfOKButton, cmOK);
    }
    UpdateLimits();
}

void TEditorView::TakeDocument(const std::string& name, std::unique_ptr<SourceDocument> document,
                               bool readOnly, std::string readOnlyReason) {
    fileName_ = name;
    openedOK_ = document != nullptr;
    document_ = document ? std::move(document) : std::make_unique<SourceDocument>(state_.messages, 5, 5);
    // Line ends are ASCII, so no character spans two lines: a document is UTF-8 when each of
    // its lines is.
    const auto& lines = document_->lines();
    encoding_ = std::all_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return IsValidUtf8(line); })
                    ? TextEncoding::Utf8
                    : TextEncoding::Cp437;
    readOnly_ = readOnly;
    readOnlyReason_ = std::move(readOnlyReason);
    UpdateLimits();
}

// ---- columns -------------------------------------------------------------------------------

int TEditorView::ColumnsBefore(int line, int byteColumn, bool cells) const {
    const std::string& text = document_->GetLine(Clamp16(line));
    int count = 0;
    std::size_t at = 0;
    const std::size_t stop = static_cast<std::size_t>(std::max(byteColumn, 0));
    while (at < text.size() && at < stop) {
        const TextChar tc = ReadTextChar(text, at, encoding_);
        count += cells ? tc.width : 1;
        at += static_cast<std::size_t>(tc.bytes);
    }
    // Beyond the line's end every column counts one.
    return count + static_cast<int>(stop > at ? stop - at : 0);
}

int TEditorView::CellColumn(int line, int byteColumn) const { return ColumnsBefore(line, byteColumn, true); }

int TEditorView::CharacterColumn(int line, int byteColumn) const { return ColumnsBefore(line, byteColumn, false); }

int TEditorView::ByteColumnOfCell(int line, int cell) const {
    const std::string& text = document_->GetLine(Clamp16(line));
    int cells = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const TextChar tc = ReadTextChar(text, at, encoding_);
        if (cells >= cell || cells + tc.width > cell) break;  // a wide character's second cell: its start
        cells += tc.width;
        at += static_cast<std::size_t>(tc.bytes);
    }
    // Combining marks belong to the character before them.
    while (at < text.size() && at > 0) {
        const TextChar tc = ReadTextChar(text, at, encoding_);
        if (tc.width != 0) break;
        at += static_cast<std::size_t>(tc.bytes);
    }
    return static_cast<int>(at) + std::max(0, at >= text.size() ? cell - cells : 0);
}

int TEditorView::ByteColumnOfCharacter(int line, int character) const {
    const std::string& text = document_->GetLine(Clamp16(line));
    std::size_t at = 0;
    int n = 0;
    while (at < text.size() && n < character) {
        at += CharLengthAt(text, at, encoding_);
        ++n;
    }
    return static_cast<int>(at) + std::max(0, character - n);
}

// ---- cursor and scrolling ----------------------------------------------------------------

// One column past Widest Line: the cursor after the end of the widest line stays in view.
void TEditorView::UpdateLimits() { SetLimit(document_->widestLine() + 1, document_->LineCount()); }

bool TEditorView::CursorInView() const {
    const TextPosition c = document_->GetCursor();
    const int cell = CellColumn(c.line, c.column);
    return delta.x <= cell && cell < delta.x + size.x && delta.y <= c.line && c.line < delta.y + size.y;
}

void TEditorView::SnapToCharacter() {
    const TextPosition c = document_->GetCursor();
    const std::string& text = document_->GetLine(c.line);
    const std::size_t column = static_cast<std::size_t>(std::max<int>(c.column, 0));
    if (encoding_ != TextEncoding::Utf8 || column == 0 || column >= text.size()) return;
    std::size_t at = 0;
    while (at < column) {
        const std::size_t n = CharLengthAt(text, at, encoding_);
        if (at + n > column) break;
        at += n;
    }
    if (at != column) document_->SetCursor(static_cast<std::int16_t>(at), c.line);
}

void TEditorView::MoveCursor(int column, int line) {
    const TextPosition old = document_->GetCursor();
    document_->SetCursor(Clamp16(column), Clamp16(line));
    SnapToCharacter();
    const TextPosition now = document_->GetCursor();
    const int cell = CellColumn(now.line, now.column);
    SetCursor(cell - delta.x, now.line - delta.y);
    if (!CursorInView()) {
        // Horizontally the requested column lands near the right edge, unless the cursor's column
        // is in view already (a move up or down keeps the view's columns).
        int x = delta.x;
        if (cell < delta.x || cell >= delta.x + size.x) x = cell + (column - now.column) - (size.x - 2);
        int y = line;
        if (now.line >= old.line + 1)
            y = now.line - size.y + 1;  // the cursor line becomes the bottom row
        else if (now.line == old.line - 1)
            y = now.line;  // the top row
        else if (now.line == old.line)
            y = delta.y;
        // The document's cursor may have left the view's rows before this call (a paste, a
        // command that moved it, then Sync View): the line is brought in at the nearer edge.
        if (now.line == old.line && now.line < delta.y) y = now.line;
        if (now.line == old.line && now.line >= delta.y + size.y) y = now.line - size.y + 1;
        ScrollTo(x, y);
        SetCursor(cell - delta.x, now.line - delta.y);
    }
    UpdateIndicator();
}

void TEditorView::SyncView() {
    // Typing may have widened the document: the horizontal scroll must reach the new width.
    if (limit.x <= document_->widestLine()) UpdateLimits();
    MoveCursor(document_->CursorColumn(), document_->CursorLine());
    DrawView();
}

void TEditorView::NoteFocus() {
    if (!GetState(sfFocused)) return;
    state_.currentEditor = this;
    state_.currentFileName = fileName_;
}

void TEditorView::UpdateIndicator() {
    if (indicator_ == nullptr) return;
    const TextPosition c = document_->GetCursor();
    indicator_->SetValue({CharacterColumn(c.line, c.column), c.line}, document_->modified());
}

int TEditorView::StepColumn(int direction) const {
    const TextPosition c = document_->GetCursor();
    const std::string& text = document_->GetLine(c.line);
    const std::size_t column = static_cast<std::size_t>(std::max<int>(c.column, 0));
    if (direction < 0) {
        if (column > 0 && column <= text.size())
            return static_cast<int>(column - CharLengthBefore(text, column, encoding_));
        return c.column - 1;
    }
    if (column < text.size()) return static_cast<int>(column + CharLengthAt(text, column, encoding_));
    return c.column + 1;
}

// ---- drawing -------------------------------------------------------------------------------

void TEditorView::Draw() {
    const std::uint8_t normal = static_cast<std::uint8_t>(GetColor(1));
    const SourceDocument& doc = *document_;
    const bool block = HasBlock(doc);
    const TextPosition first = doc.blockStart(), last = doc.blockEnd();
    for (int row = 0; row < size.y; ++row) {
        TDrawBuffer b;
        b.moveChar(0, ' ', normal, size.x);
        const int line = delta.y + row;
        if (line < doc.LineCount()) {
            const std::string& text = doc.GetLine(static_cast<std::int16_t>(line));
            // The first character that starts at or right of the view's left column.
            std::size_t at = 0;
            int cell = 0;
            while (at < text.size() && cell < delta.x) {
                const TextChar tc = ReadTextChar(text, at, encoding_);
                cell += tc.width;
                at += static_cast<std::size_t>(tc.bytes);
            }
            // Combining marks of a character left of the edge are skipped whole.
            while (at < text.size()) {
                const TextChar tc = ReadTextChar(text, at, encoding_);
                if (tc.width != 0) break;
                at += static_cast<std::size_t>(tc.bytes);
            }
            const int x0 = cell - delta.x;  // 1 when a wide character straddles the left edge
            b.moveText(x0, std::string_view(text).substr(at), encoding_, normal);
            if (block && line >= first.line && line <= last.line) {
                int x = x0;
                for (std::size_t p = at; p < text.size() && x < size.x;) {
                    const TextChar tc = ReadTextChar(text, p, encoding_);
                    if (PositionWithin({static_cast<std::int16_t>(p), static_cast<std::int16_t>(line)}, first, last))
                        for (int k = 0; k < tc.width; ++k) b.putAttribute(x + k, kBlockAttribute);
                    x += tc.width;
                    p += static_cast<std::size_t>(tc.bytes);
                }
            }
        }
        WriteLine(0, row, size.x, 1, b);
    }
}

// ---- events --------------------------------------------------------------------------------

void TEditorView::HandleEvent(TEvent& event) {
    TScroller::HandleEvent(event);
    bool note = true;
    if (event.what == evMouseDown) {
        HandleMouse(event);
    } else if (event.what == evMouseWheel) {
        // The wheel scrolls the view under the pointer; the cursor stays where it is.
        ScrollTo(delta.x, delta.y + 3 * event.mouse.wheel);
        ClearEvent(event);
    } else if (event.what == evKeyDown) {
        note = HandleKey(event.keyDown);
        ClearEvent(event);
    }
    if (note) {
        NoteFocus();
        UpdateIndicator();
    }
}

void TEditorView::HandleMouse(TEvent& event) {
    auto place = [this](TPoint p) {
        const int line = delta.y + p.y;
        document_->SetCursor(Clamp16(ByteColumnOfCell(line, delta.x + p.x)), Clamp16(line));
        SnapToCharacter();
    };
    place(MakeLocal(event.mouse.where));
    MarkBlockStart(*document_);
    MarkBlockEnd(*document_, encoding_);
    SyncView();
    while (MouseEvent(event, evMouseMove | evMouseAuto)) {
        TPoint p = MakeLocal(event.mouse.where);
        // Past an edge the view scrolls towards the pointer, then the pointer is taken at the edge.
        int dx = p.x < 0 ? p.x : (p.x >= size.x ? p.x - size.x + 1 : 0);
        int dy = p.y < 0 ? p.y : (p.y >= size.y ? p.y - size.y + 1 : 0);
        if (dx != 0 || dy != 0) ScrollTo(delta.x + dx, delta.y + dy);
        p.x = std::clamp(p.x, 0, std::max(size.x - 1, 0));
        p.y = std::clamp(p.y, 0, std::max(size.y - 1, 0));
        place(p);
        MarkBlockEnd(*document_, encoding_);
        SyncView();
    }
    ClearEvent(event);
}

bool TEditorView::HandleKey(const TKeyEvent& key) {
    // A paste is text, never the second key of Ctrl-K: it goes in and ends the prefix.
    if (key.keyCode == kbPaste) {
        state_.blockPrefixPending = false;
        InsertPasted(key.text);
        return true;
    }
    if (state_.blockPrefixPending) {
        state_.blockPrefixPending = false;
        if (const EditorKeyBinding* b = FindEditorKey(key.keyCode, true)) RunAction(b->action);
        DrawView();
        return false;
    }
    if (InsertTyped(key)) return true;
    const EditorKeyBinding* b = FindEditorKey(key.keyCode, false);
    if (b == nullptr) return true;  // any other key is consumed without effect
    RunAction(b->action);
    return b->action != EditorAction::BlockPrefix && b->action != EditorAction::DeleteLine;
}

bool TEditorView::Editable() {
    if (!readOnly_) return true;
    state_.messages.ShowMessage(fileName_ + " is read-only (" + readOnlyReason_ + ").",
                                mfInformation | mfOKButton, cmOK);
    return false;
}

bool TEditorView::InsertTyped(const TKeyEvent& key) {
    std::string bytes;
    SourceDocument& doc = *document_;
    if (key.keyCode == kbText && !key.text.empty()) {
        if (encoding_ == TextEncoding::Utf8) {
            bytes = key.text;
        } else {
            // A code page 437 document takes the character's byte there, when it has one.
            const std::uint8_t byte = Cp437ByteOf(ReadTextChar(key.text, 0, TextEncoding::Utf8).shown);
            if (byte == 0) return false;
            bytes.assign(1, static_cast<char>(byte));
        }
    } else if (key.charCode != 0 && doc.insertableCharacters().contains(key.charCode)) {
        bytes.assign(1, key.charCode);
    } else {
        return false;
    }
    if (!Editable()) return true;
    // A character goes in whole or not at all: no half of a UTF-8 sequence is left in a line.
    const std::size_t used = std::max(doc.editBuffer().size(), static_cast<std::size_t>(std::max<int>(doc.CursorColumn(), 0)));
    if (used + bytes.size() > MaxLineLength - 1) {
        state_.messages.ShowMessage("Line too long", mfError | mfOKButton, cmOK);
        return false;
    }
    const CharSet saved = doc.insertableCharacters();
    if (bytes.size() > 1 || static_cast<unsigned char>(bytes[0]) >= 128)
        doc.setInsertableCharacters(PasteInsertableCharacters());
    bool inserted = true;
    for (char c : bytes) inserted = doc.InsertCharacter(c) && inserted;
    doc.setInsertableCharacters(saved);
    if (!inserted) return false;
    DrawView();
    SyncView();
    return true;
}

void TEditorView::InsertPasted(const std::string& text) {
    if (!Editable()) return;
    // The terminal pastes UTF-8, with any line end.
    PasteText(*document_, text, TextEncoding::Utf8, encoding_, true);
    UpdateLimits();
    SyncView();
}

void TEditorView::DeleteCharacterHere() {
    SourceDocument& doc = *document_;
    const std::string& text = doc.GetLine(doc.CursorLine());
    const std::size_t column = static_cast<std::size_t>(std::max<int>(doc.CursorColumn(), 0));
    if (column >= text.size()) {
        doc.DeleteCharacter();
        return;
    }
    const std::size_t n = CharLengthAt(text, column, encoding_);
    for (std::size_t k = 0; k < n; ++k) doc.DeleteCharacter();
}

void TEditorView::DeleteLeftHere() {
    SourceDocument& doc = *document_;
    const std::string& text = doc.GetLine(doc.CursorLine());
    const std::size_t column = static_cast<std::size_t>(std::max<int>(doc.CursorColumn(), 0));
    if (column == 0 || column > text.size()) {
        doc.DeleteLeft();
        return;
    }
    const std::size_t n = CharLengthBefore(text, column, encoding_);
    doc.SetCursor(static_cast<std::int16_t>(column - n), doc.CursorLine());
    for (std::size_t k = 0; k < n; ++k) doc.DeleteCharacter();
}

void TEditorView::RunAction(EditorAction action) {
    SourceDocument& doc = *document_;
    const TextPosition c = doc.GetCursor();
    // Up and down keep the cursor's screen column.
    auto vertical = [&](int line) {
        const int target = std::clamp(line, 0, std::max(doc.LineCount() - 1, 0));
        MoveCursor(ByteColumnOfCell(target, CellColumn(c.line, c.column)), line);
    };
    auto edit = [&](auto&& change) {
        if (!Editable()) return;
        change();
        UpdateLimits();
        SyncView();
    };
    switch (action) {
        case EditorAction::MarkBlockStart: pellux::MarkBlockStart(doc); break;
        case EditorAction::MarkBlockEnd: pellux::MarkBlockEnd(doc, encoding_); break;
        case EditorAction::BlockPrefix: state_.blockPrefixPending = true; break;
        case EditorAction::DeleteLine: edit([&] { doc.DeleteLine(); }); break;
        case EditorAction::CursorLeft: MoveCursor(StepColumn(-1), c.line); break;
        case EditorAction::CursorRight: MoveCursor(StepColumn(1), c.line); break;
        case EditorAction::CursorUp: vertical(c.line - 1); break;
        case EditorAction::CursorDown: vertical(c.line + 1); break;
        case EditorAction::PageUp: vertical(c.line - size.y); break;
        case EditorAction::PageDown: vertical(c.line + size.y); break;
        case EditorAction::DocumentStart: MoveCursor(0, 0); break;
        case EditorAction::DocumentEnd: MoveCursor(0, doc.LineCount() - 1); break;
        case EditorAction::LineStart: MoveCursor(0, c.line); break;
        case EditorAction::LineEnd:
            MoveCursor(static_cast<int>(TrimRight(doc.GetLine(c.line)).size()), c.line);
            break;
        case EditorAction::ToBlockStart:
            if (HasBlock(doc)) MoveCursor(doc.blockStart().column, doc.blockStart().line);
            break;
        case EditorAction::ToBlockEnd:
            if (HasBlock(doc)) MoveCursor(doc.blockEnd().column, doc.blockEnd().line);
            break;
        case EditorAction::DeleteCharacter: edit([&] { DeleteCharacterHere(); }); break;
        case EditorAction::DeleteLeft: edit([&] { DeleteLeftHere(); }); break;
        case EditorAction::SplitLine: edit([&] { doc.SplitLine(); }); break;
        case EditorAction::RevertLine:
            doc.RevertLine();
            SyncView();
            break;
    }
}

void TEditorView::SetState(std::uint16_t aState, bool enable) {
    TScroller::SetState(aState, enable);
    if (enable && (aState & sfExposed) != 0) SetLimit(limit.x, limit.y);
    if (indicator_ != nullptr && indicator_->GetState(sfVisible) != GetState(sfFocused)) {
        if (GetState(sfFocused))
            indicator_->Show();
        else
            indicator_->Hide();
    }
}

bool TEditorView::Valid(Command command) {
    if (command == cmValid) return openedOK_;
    if ((command != cmClose && command != cmQuit) || !document_->modified()) return true;
    Command answer = state_.messages.ShowMessage(SaveQuestion(document_->fileName()),
                                                 mfWarning | mfYesNoCancel, cmCancel);
    if (answer == cmYes) return Save();  // a failed save keeps the window and its changes
    return answer == cmNo;
}

// ---- Edit menu commands ------------------------------------------------------------------

void TEditorView::Cut() {
    if (!HasBlock(*document_) || !Editable()) return;
    CutBlock(*document_, state_.clipboard, encoding_);
    UpdateLimits();
    SyncView();
}

void TEditorView::Copy() {
    CopyBlock(*document_, state_.clipboard, encoding_);
    UpdateLimits();
    SyncView();
}

void TEditorView::Paste() {
    if (state_.clipboard.empty() || !Editable()) return;
    PasteBlock(*document_, state_.clipboard, encoding_);
    UpdateLimits();
    SyncView();
}

void TEditorView::Clear() {
    if (!HasBlock(*document_) || !Editable()) return;
    ClearBlock(*document_, encoding_);
    UpdateLimits();
    SyncView();
}

bool TEditorView::Save() {
    if (readOnly_) {
        Editable();
        return false;
    }
    const IoError error = document_->SaveDocument(state_.files);
    UpdateIndicator();
    return error == 0;
}

}  // namespace pellux
