// The workbench's editor: the Editor View that shows and edits one Source document, the Editor
// Window around it, the block marks and the program-wide Clipboard.
//
// Positions stay byte-based, as the document keeps them; the view alone maps them to screen
// cells. A document is decided once to be UTF-8 or code page 437: in a UTF-8 document the cursor
// moves, Del, Backspace, typing and the block marks step over whole characters, and the
// indicator counts characters. Horizontal scrolling counts screen cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "platform/platform.h"
#include "report/messages.h"
#include "tui/windows.h"

namespace pellux {

// ---- Clipboard -----------------------------------------------------------------------------

// The size rule: 1 + every block line's full length + 2 must stay below this.
constexpr std::size_t kClipboardLimit = 65528;

// Program-wide; the copied characters with lines separated by CR LF. `size` is the bound the
// copy computed (it may exceed the bytes held); 0 when empty.
class Clipboard {
public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    // The bytes before the terminating 0.
    const std::string& text() const { return text_; }
    // The buffer as the classic clipboard holds it: the text and a 0 byte.
    std::string bytes() const { return text_ + '\0'; }
    // The encoding of the document the text came from: a paste into a document of the other
    // encoding converts the characters rather than mixing two encodings in one file.
    TextEncoding encoding() const { return encoding_; }
    void Store(std::string text, std::size_t size, TextEncoding encoding) {
        text_ = std::move(text);
        size_ = size;
        encoding_ = encoding;
    }
    void DiscardClipboard() { text_.clear(); text_.shrink_to_fit(); size_ = 0; }

private:
    std::string text_;
    std::size_t size_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

// ---- block operations on a document ------------------------------------------------------
// Columns are bytes; `encoding` makes "one character" a whole UTF-8 sequence.

// Mark Block Start and Mark Block End: document/document.h.
void UnmarkBlock(SourceDocument& doc);
bool HasBlock(const SourceDocument& doc);
// False without a block or when the block is too large ("Selection too large for clipboard").
bool CopyBlock(SourceDocument& doc, Clipboard& clipboard, TextEncoding encoding);
// Deletes the block; the cursor ends at Block Start. Refused with "Line too long" when the text
// before and after the block would not fit one line.
void ClearBlock(SourceDocument& doc, TextEncoding encoding);
void CutBlock(SourceDocument& doc, Clipboard& clipboard, TextEncoding encoding);
// Inserts `text` (in the encoding `from`) at the cursor, converted to the document's
// `encoding`; the pasted text becomes the block. What cannot be converted or inserted is
// reported and what went in before it stays.
void PasteText(SourceDocument& doc, std::string_view text, TextEncoding from, TextEncoding encoding,
               bool anyLineEnd);
// Inserts the Clipboard at the cursor as PasteText does (a line break is CR LF).
void PasteBlock(SourceDocument& doc, const Clipboard& clipboard, TextEncoding encoding);
// Inserts `text` at the cursor as Paste Block does (every byte 1..255 insertable): a line break
// is CR LF, or with `anyLineEnd` also a lone LF or CR (what a terminal pastes). False when a
// byte could not go in, after "Line too long" or "Paste failed to insert a character"; what
// went in stays.
bool InsertText(SourceDocument& doc, std::string_view text, bool anyLineEnd);
// `text` in the encoding `to`: code page 437 bytes as their characters in UTF-8, or UTF-8
// characters as their code page 437 bytes. False when a character has no code page 437 byte;
// `out` then holds the text before it.
bool ConvertText(std::string_view text, TextEncoding from, TextEncoding to, std::string& out);

// ---- program-wide editor state -------------------------------------------------------------

class TEditorView;

// What every Editor View shares: the Clipboard, the Current Editor and its file name, and Block
// Prefix Pending (a Ctrl-K in any view waits for its second key in any view).
struct EditorState {
    EditorState(Messages& aMessages, FileSystem& aFiles) : messages(aMessages), files(aFiles) {}
    Messages& messages;
    FileSystem& files;
    Clipboard clipboard;
    TEditorView* currentEditor = nullptr;
    std::string currentFileName;
    bool blockPrefixPending = false;
};

// ---- the key table -------------------------------------------------------------------------

enum class EditorAction : std::uint8_t {
    MarkBlockStart, MarkBlockEnd, BlockPrefix, DeleteLine,
    CursorLeft, CursorRight, CursorUp, CursorDown, PageUp, PageDown,
    DocumentStart, DocumentEnd, LineStart, LineEnd, ToBlockStart, ToBlockEnd,
    DeleteCharacter, DeleteLeft, SplitLine, RevertLine,
};

// One binding: a key, whether it completes a Ctrl-K prefix, and what it does. Typed characters
// are no rows of their own: a key whose character is insertable inserts it.
struct EditorKeyBinding {
    KeyCode key;
    bool afterBlockPrefix;
    EditorAction action;
};

// Every key the Editor View knows, in one table.
std::span<const EditorKeyBinding> EditorKeyTable();
// The binding of a key, or null (any other key is consumed without effect).
const EditorKeyBinding* FindEditorKey(KeyCode key, bool afterBlockPrefix);

// ---- the Editor View -----------------------------------------------------------------------

// Why a document opens read-only, or empty when it does not (a line over 255 characters, a NUL
// byte, text after a Ctrl-Z, more lines than a document holds).
std::string ReadOnlyReason(const LoadReport& report, bool tooManyLines);

// The name made absolute (the current directory in front of a relative one, "." and empty
// components dropped; ".." kept, since a symbolic link before it decides where it leads),
// never cut and never recased.
std::string AbsoluteFileName(FileSystem& files, const std::string& name);

class TEditorView : public TScroller {
public:
    TEditorView(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                TIndicator* indicator, EditorState& state);
    ~TEditorView() override;

    // Load Into Editor: a fresh document read from `name` (absolute). A file that cannot be
    // opened, or is no regular file, gives "Cannot open file <name>." and Opened OK false; a file
    // the document cannot hold unchanged opens read-only with a message that says why.
    void LoadIntoEditor(const std::string& name);
    // The view takes a document already loaded (Open Document Window).
    void TakeDocument(const std::string& name, std::unique_ptr<SourceDocument> document,
                      bool readOnly = false, std::string readOnlyReason = {});

    void UpdateLimits();
    // Column in bytes, as the document counts.
    void MoveCursor(int column, int line);
    void SyncView();
    // Current Editor := this view when it has the focus.
    void NoteFocus();
    bool CursorInView() const;

    // The Edit menu's commands on this view, each followed by Update Limits and Sync View.
    // Cut, Paste and Clear are refused in a read-only document.
    void Cut();
    void Copy();
    void Paste();
    void Clear();
    // Save Document, then the indicator. False when the save failed (the message is shown) or
    // the document is read-only.
    bool Save();

    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    bool Valid(Command command) override;

    // Character and cell columns of a byte column on a line (beyond the line's end every column
    // counts one), and back: the byte column of the character that holds a cell, or of the n-th
    // character.
    int CellColumn(int line, int byteColumn) const;
    int CharacterColumn(int line, int byteColumn) const;
    int ByteColumnOfCell(int line, int cell) const;
    int ByteColumnOfCharacter(int line, int character) const;

    const std::string& fileName() const { return fileName_; }
    SourceDocument& document() { return *document_; }
    const SourceDocument& document() const { return *document_; }
    TextEncoding encoding() const { return encoding_; }
    bool readOnly() const { return readOnly_; }
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    bool openedOK() const { return openedOK_; }
    TIndicator* indicator() const { return indicator_; }
    EditorState& state() { return state_; }

    // Question answered when the window closes with unsaved changes.
    static std::string SaveQuestion(const std::string& fileName) { return fileName + " changed. Save?"; }

private:
    bool HandleKey(const TKeyEvent& key);
    void HandleMouse(TEvent& event);
    void RunAction(EditorAction action);
    bool InsertTyped(const TKeyEvent& key);
    void InsertPasted(const std::string& text);
    // False, after saying so, when the document is read-only.
    bool Editable();
    void UpdateIndicator();
    void SnapToCharacter();
    // Cells (or characters) before a byte column.
    int ColumnsBefore(int line, int byteColumn, bool cells) const;
    // The cursor's column moved by one character (delta -1 or +1).
    int StepColumn(int delta) const;
    void DeleteCharacterHere();
    void DeleteLeftHere();

    EditorState& state_;
    std::string fileName_;
    std::unique_ptr<SourceDocument> document_;
    bool openedOK_ = false;
    TIndicator* indicator_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool readOnly_ = false;
    std::string readOnlyReason_;
};

inline void UpdateLimits(TEditorView& view) { view.UpdateLimits(); }
inline void MoveCursor(TEditorView& view, int column, int line) { view.MoveCursor(column, line); }
inline void SyncView(TEditorView& view) { view.SyncView(); }

// ---- the Editor Window ---------------------------------------------------------------------

class TEditorWindow : public TWindow {
public:
    // The window over `bounds` with its indicator, scroll bars and an Editor View that shows
    // nothing yet; OpenEditorWindow and OpenDocumentWindow fill it.
    TEditorWindow(const TRect& bounds, const std::string& name, EditorState& state);
    // Title: the file name, with " (read-only)" for a read-only document.
    void UpdateTitle();

    TEditorView* editor = nullptr;
};

// Open Editor Window: a window over `bounds` (the desktop) loading `name`; not yet validated or
// inserted.
TEditorWindow* OpenEditorWindow(const TRect& bounds, const std::string& name, EditorState& state);
// The same for a document already loaded.
TEditorWindow* OpenDocumentWindow(const TRect& bounds, const std::string& name,
                                  std::unique_ptr<SourceDocument> document, EditorState& state,
                                  bool readOnly = false, std::string readOnlyReason = {});

// Find Editor: the Editor View among the desktop's windows that shows the file `name` (the same
// absolute name, or the same device and inode), the backmost one when several; null when none.
TEditorView* FindEditor(TGroup& desktop, const std::string& name, FileSystem& files);

// Every Editor View of the desktop's windows, front to back.
std::vector<TEditorView*> EditorViews(TGroup& desktop);

}  // namespace pellux
