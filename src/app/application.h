// The application object of the interactive desktop: the menu bar and the status line of the
// program, the backtrack and memory indicators, the command dispatcher, the About dialogs, the
// style commands, and the message and input boxes while the desktop exists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/reformat.h"
#include "editor/editor.h"
#include "help/help.h"
#include "report/messages.h"
#include "report/progress.h"
#include "symbols/symbols.h"
#include "tui/filedialog.h"
#include "tui/msgbox.h"
#include "tui/program.h"

namespace pellux {

struct Program;

// Top-right corner of the menu-bar line: "Back " and one "<" per backtrack entry in use.
class TBacktrackIndicator : public TView {
public:
    TBacktrackIndicator(const TRect& bounds, std::function<int()> depth);
    void Draw() override;
    // The text for a stack depth: empty for 0, "Back <<<" for 3, at most 13 characters.
    static std::string TextFor(int depth);

    std::string text;  // what it last drew

private:
    std::function<int()> depth_;
};

// Bottom-right of the status line: the free memory, digits grouped by ",".
class TMemoryIndicator : public TView {
public:
    TMemoryIndicator(const TRect& bounds, std::function<std::int64_t()> freeMemory);
    void Draw() override;
    // Redraws only when the free memory changed.
    void Update();
    // "1,234,567" for 1234567; a figure wider than `width` is given in K or M instead.
    static std::string TextFor(std::int64_t value, int width);

    std::int64_t value = 0;  // what it last drew

private:
    std::function<std::int64_t()> freeMemory_;
};

class PelluxApp : public TApplication {
public:
    PelluxApp(Backend& backend, Program& program);
    ~PelluxApp() override;

    TMenuBar* InitMenuBar(TRect r) override;
    TStatusLine* InitStatusLine(TRect r) override;
    void HandleEvent(TEvent& event) override;
    void Idle() override;
    // F1 inside a modal dialog opens the dialog's help topic in a modal help window.
    void GetEvent(TEvent& event) override;

    // ---- editor windows ----
    // The Editor View that last handled an event while it had the focus; null when none (and
    // after any Editor View was destroyed).
    TEditorView* CurrentEditor() const;
    const std::string& CurrentFileName() const;
    // Find Editor: the view that shows the file `name` (same absolute name, or the same device
    // and inode), or null.
    TEditorView* FindEditor(const std::string& name);
    // Open in Window: the name made absolute; a window that shows the file already is reloaded
    // (asking first when it holds unsaved changes) and selected, otherwise a new window opens.
    // The view becomes the Current Editor; null when the file could not be opened.
    TEditorView* OpenInWindow(const std::string& name);
    // The question asked before a window with unsaved changes is loaded again.
    static std::string ReloadQuestion(const std::string& name);
    // Open Document Window: a new window, inserted and selected, showing a document already
    // loaded; null when the document is null.
    TEditorView* OpenDocumentWindow(const std::string& name, std::unique_ptr<SourceDocument> document,
                                    bool readOnly = false, std::string readOnlyReason = {});
    // The Save command (F2) and the Edit menu on the Current Editor; nothing without one.
    void SaveFile();
    void Cut();
    void Copy();
    void Paste();
    void Clear();

    // ---- the Format menu ----
    // Reformat Source: the Current Editor's text through the engine into memory, checked, then
    // the scratch file beside it replaced and opened in a window; the desktop tiled.
    void ReformatSource();
    // Align with other: scrolls the Current Editor to the text that corresponds to the top line
    // of its partner's window, through the original's Line Map.
    void AlignWithOther();
    // Replace Original: the result over the original, after its backup; asks at every step.
    void ReplaceOriginal();
    // The original and result pairs Reformat Source made in this session.
    ReformatPairs reformatPairs;

    // The backtrack stack's depth, as the indicator shows it.
    std::function<int()> backtrackDepth;

    // ---- the Traverse menu and Select Block, on the Current Editor ----
    // Definition with the strict rules; Relaxed with the looser ones (the choice is kept and
    // Select Block reads it too).
    void Definition();
    void Relaxed();
    void Inherited();
    void Backtrack();
    void SelectBlock();
    Traversal& traversal() { return *traversal_; }

    // Open Source Dialog: the file dialog for Mask; the chosen name to Open in Window.
    void OpenSourceDialog(const std::string& mask);
    // The style commands of the Control menu.
    void LoadStyle();
    void SaveStyle();
    void ResetDefaults();
    void ProductSupport();
    void CopyrightNotice();
    void ChangeDirectory();
    // The Help menu (help_commands.cpp): the help window, the manual read-only in an editor
    // window, the printable manual.
    void ShowHelp();
    void OpenManual();
    void PrintableManual();
    HelpDesk& helpDesk() { return *helpDesk_; }
    // The start-up file: the first argument opened as typed, then the cursor on line LINE#,
    // column COL# (both from 1; the column counts characters).
    void OpenStartupFile(const std::vector<std::string>& arguments);

    TBacktrackIndicator* backtrackIndicator = nullptr;
    TMemoryIndicator* memoryIndicator = nullptr;
    Program& program;

private:
    // A box through the program's message routines: a question's answer (cmYes in batch mode),
    // or a message with an OK button.
    Command Ask(const std::string& text, MessageOptions options);
    void Tell(const std::string& text, MessageOptions options);
    // The scratch extension (any case), or the result of a remembered pair.
    bool IsReformatResult(const std::string& name);
    // The other window's file of a pair: from the remembered pairs, else by the naming rule.
    std::string PartnerName(const std::string& name, bool& currentIsResult);
    // The backup step of Replace Original; false when the command is to stop. `linked` tells
    // whether the backup became a second name of the original's file.
    bool KeepBackup(const std::string& original, const std::string& backup, bool& linked);
    // Runs a file dialog in the home directory; the chosen full name, or empty on Cancel.
    std::string StyleFileDialog(const std::string& title);
    std::unique_ptr<TraversalPort> traversalPort_;
    std::unique_ptr<Traversal> traversal_;
    std::unique_ptr<HelpDesk> helpDesk_;
};

// The message and input boxes shown through Messages while the desktop exists.
class DesktopBoxes : public MessageBoxes {
public:
    explicit DesktopBoxes(TProgram& program) : program_(program) {}
    Command messageBox(std::string_view text, MessageOptions options) override;
    Command inputBox(std::string_view title, std::string_view label, std::string& text,
                     int limit) override;

private:
    TProgram& program_;
};

// The "WAIT" window of long runs: centred, 7 rows, as wide as the caption plus 6, no close
// icon; drawn at once because no events are read while the run goes on.
class DesktopProgressWindow : public ProgressWindow {
public:
    explicit DesktopProgressWindow(TProgram& program) : program_(program) {}
    ~DesktopProgressWindow() override { close(); }
    void open(std::string_view caption) override;
    void setCounter(std::string_view text) override;
    void close() override;
    TDialog* window() const { return window_; }

private:
    TProgram& program_;
    TDialog* window_ = nullptr;
    TStaticText* counter_ = nullptr;
};

TDialog* MakeProductSupportDialog();
TDialog* MakeCopyrightDialog();

// Runs the desktop on a given backend (RunDesktop uses the terminal); returns the exit status.
int RunDesktopOn(Backend& backend, Program& program, const std::vector<std::string>& arguments);

}  // namespace pellux
