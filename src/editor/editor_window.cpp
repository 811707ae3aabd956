// The Editor Window: a frame with the position indicator, two scroll bars and one Editor View;
// and Find Editor over the desktop's windows.
#include <algorithm>

#include "editor/editor.h"

namespace pellux {

TEditorWindow::TEditorWindow(const TRect& bounds, const std::string& name, EditorState& state)
    : TWindow(bounds, name, wnNoNumber) {
    options |= ofTileable;
    minSize = {25, 6};
    const TRect r = GetExtent();
    auto* indicator = new TIndicator({2, r.b.y - 1, 16, r.b.y});
    Insert(indicator);
    TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
    TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
    // The horizontal bar leaves the indicator its room.
    TRect hr = h->GetBounds();
    // The cap keeps the bar at least one column wide in a narrow window: a bar from 2 to 15 would
    // start at min(20, 14) = 14.
    hr.a.x = std::min(hr.a.x + 18, hr.b.x - 1);
    h->SetBounds(hr);
    // The view is handed both bars and the indicator, so they have to exist before it does.
    editor = new TEditorView(Interior(), h, v, indicator, state);
    Insert(editor);
}

void TEditorWindow::UpdateTitle() {
    title = editor->fileName();
    if (editor->readOnly()) title += " (read-only)";
    if (frame != nullptr) frame->DrawView();
}

// The window comes back as a raw pointer not yet inserted in a group; that is left to the caller.
TEditorWindow* OpenEditorWindow(const TRect& bounds, const std::string& name, EditorState& state) {
    auto* window = new TEditorWindow(bounds, name, state);
    // Loading comes before UpdateTitle, which reads the name and the read-only state from the
    // editor.
    window->editor->LoadIntoEditor(name);
    window->UpdateTitle();
    const TextPosition c = window->editor->document().GetCursor();
    window->editor->indicator()->SetValue({c.column, c.line}, false);
    return window;
}

// Ownership of the document passes through this call to the editor.
TEditorWindow* OpenDocumentWindow(const TRect& bounds, const std::string& name,
                                  std::unique_ptr<SourceDocument> document, EditorState& state,
                                  bool readOnly, std::string readOnlyReason) {
    auto* window = new TEditorWindow(bounds, name, state);
    window->editor->TakeDocument(name, std::move(document), readOnly, std::move(readOnlyReason));
    window->UpdateTitle();
    return window;
}

std::vector<TEditorView*> EditorViews(TGroup& desktop) {
    std::vector<TEditorView*> views;
    const auto& subviews = desktop.Subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto* window = dynamic_cast<TEditorWindow*>(*it)) views.push_back(window->editor);
    return views;
}

// The last match visited wins. EditorViews runs from the last subview to the first, so with
// matches at indexes 1 and 4 the result is the one at 1.
TEditorView* FindEditor(TGroup& desktop, const std::string& name, FileSystem& files) {
    const std::string wanted = AbsoluteFileName(files, name);
    FileStatus target;
    // If the status query fails, only equal names can match.
    const bool known = files.status(wanted, target, true) == 0;
    TEditorView* found = nullptr;
    for (TEditorView* view : EditorViews(desktop)) {
        if (view->fileName() == wanted) {
            found = view;
            // Equal names need no status query, but the search goes on, as a later match replaces
            // this one.
            continue;
        }
        FileStatus shown;
        // Finds a file that is open under another name.
        if (known && files.status(view->fileName(), shown, true) == 0 && SameFile(shown, target)) found = view;
    }
    return found;
}

}  // namespace pellux
