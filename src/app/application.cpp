/*
 * Turns menu commands and keys into work on the editor windows, and keeps two small indicators up
 * to date while the program is idle. RunDesktopOn builds the application, connects the message
 * boxes and the progress window to the shared Program, opens the start-up file, runs the event
 * loop and then disconnects them. Commands arrive in HandleEvent, and the editing ones act on the
 * Current Editor kept in program.editors, so code that opens or selects a window calls NoteFocus
 * before later steps rely on it. The traversal commands run in Traversal, which comes back to the
 * same windows through DesktopTraversalPort.
 */
#include "app/application.h"

#include <algorithm>
#include <cstdlib>

#include "app/program.h"
#include "text/text.h"

namespace pellux {

// ---- TBacktrackIndicator ----

TBacktrackIndicator::TBacktrackIndicator(const TRect& bounds, std::function<int()> depth)
    : TView(bounds), depth_(std::move(depth)) {
    // Both vertical edges follow the owner's right edge, so the view keeps its width and stays in
    // the corner when the screen is resized.
    growMode = gfGrowLoX | gfGrowHiX;
}

// A negative depth gives the empty text, as 0 does. "Back " takes 5 of the 13 characters, so depth
// 8 fills the text and greater depths look the same.
std::string TBacktrackIndicator::TextFor(int depth) {
    std::string s;
    if (depth > 0) s = "Back " + std::string(static_cast<std::size_t>(depth), '<');
    if (s.size() > 13) s.resize(13);
    return s;
}

// The depth is asked for at each draw, so a redraw is all it takes to show a new one. The row is
// blanked first because a shorter text would leave old "<" signs behind.
void TBacktrackIndicator::Draw() {
    std::uint8_t color = MapColor(2);
    text = TextFor(depth_ ? depth_() : 0);
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(0, text, color);
    WriteLine(0, 0, size.x, 1, b);
}

// ---- TMemoryIndicator ----

TMemoryIndicator::TMemoryIndicator(const TRect& bounds, std::function<std::int64_t()> freeMemory)
    : TView(bounds), freeMemory_(std::move(freeMemory)) {
    // All four edges move with the owner's lower right corner: the view changes its place on a
    // resize, not its size.
    growMode = gfGrowAll;
}

// Divides by 1024 until the text fits. With width 9, 1234567 gives "1,234,567", which just fits;
// 12345678 would need 10 characters, so it becomes 12056 and "12,056K". Division drops the
// remainder, so the figure is rounded down.
std::string TMemoryIndicator::TextFor(std::int64_t v, int width) {
    // Today's machines have more free memory than nine columns of bytes can show: the figure
    // goes to kilobytes or megabytes rather than being cut to a wrong number.
    const char* units[] = {"", "K", "M", "G"};
    for (const char* unit : units) {
        std::string s = ThousandsSeparated(std::to_string(v)) + unit;
        // The last unit is returned even when it is too wide, so the loop ends with a text for
        // every value.
        if (static_cast<int>(s.size()) <= width || unit[0] == 'G') return s;
        v /= 1024;
    }
    return {};
}

// Shows the stored value and does not measure again; Update is what brings in a new figure.
void TMemoryIndicator::Draw() {
    std::uint8_t color = MapColor(2);
    TDrawBuffer b;
    b.moveChar(0, ' ', color, size.x);
    b.moveStr(0, TextFor(value, size.x), color);
    WriteLine(0, 0, size.x, 1, b);
}

void TMemoryIndicator::Update() {
    std::int64_t now = freeMemory_ ? freeMemory_() : 0;
    if (now != value) {
        // Stored before drawing, because Draw reads this field.
        value = now;
        DrawView();
    }
}

// ---- the traversal's windows ----

// The traversal reaches the editor windows only through this port.
class DesktopTraversalPort final : public TraversalPort {
public:
    // Only a reference is kept, so the application must outlive the port; PelluxApp owns the port,
    // which ensures it.
    explicit DesktopTraversalPort(PelluxApp& app) : app_(app) {}

    // Gives a pointer to the view's document, not a copy. Null means that no editor is current,
    // and callers must be ready for it.
    SourceDocument* CurrentDocument() override {
        TEditorView* view = app_.CurrentEditor();
        return view != nullptr ? &view->document() : nullptr;
    }
    // UTF-8 is the answer when no editor is current.
    TextEncoding CurrentEncoding() override {
        TEditorView* view = app_.CurrentEditor();
        return view != nullptr ? view->encoding() : TextEncoding::Utf8;
    }
    SourceDocument* FindEditorDocument(const std::string& fileName) override {
        TEditorView* view = app_.FindEditor(fileName);
        return view != nullptr ? &view->document() : nullptr;
    }
    bool SelectEditor(const std::string& fileName) override {
        TEditorView* view = app_.FindEditor(fileName);
        if (view == nullptr) return false;
        // The window around the view is what gets selected. NoteFocus then makes the view the
        // Current Editor at once, so that the port's other calls, which all start from
        // CurrentEditor, reach this file.
        if (view->owner != nullptr) view->owner->Select();
        view->NoteFocus();
        return true;
    }
    bool OpenDocumentWindow(const std::string& fileName, std::unique_ptr<SourceDocument> document,
                            const LoadReport& load) override {
        // An empty reason means that the document may be edited; any other text is shown to the
        // user before the window opens and is passed on with it.
        std::string reason = ReadOnlyReason(load, false);
        if (!reason.empty())
            app_.program.messages.ShowMessage(fileName + " -- opened read-only: " + reason + ".",
                                              mfInformation | mfOKButton, cmOK);
        // Worked out before the call below, which moves the reason away.
        const bool readOnly = !reason.empty();
        return app_.OpenDocumentWindow(fileName, std::move(document), readOnly, std::move(reason)) !=
               nullptr;
    }
    void MoveCursor(int column, int line) override {
        if (TEditorView* view = app_.CurrentEditor()) view->MoveCursor(column, line);
    }
    void SyncView() override {
        if (TEditorView* view = app_.CurrentEditor()) view->SyncView();
    }

private:
    PelluxApp& app_;
};

// ---- PelluxApp ----

PelluxApp::PelluxApp(Backend& backend, Program& aProgram) : TApplication(backend), program(aProgram) {
    // Called from this constructor, so virtual calls inside it reach the overrides of this class;
    // from a base class constructor they would not.
    Build();
    TRect r = GetExtent();
    // The top row's last 14 columns, 66 to 79 on an 80-column screen: room for the 13 characters
    // of the longest text and one blank.
    r.a.x = r.b.x - 14;
    r.b.y = r.a.y + 1;
    // backtrackDepth is still empty here and is set further down. The lambda looks it up at each
    // call, so it shows 0 until then and the real depth afterwards.
    backtrackIndicator = new TBacktrackIndicator(r, [this] { return backtrackDepth ? backtrackDepth() : 0; });
    Insert(backtrackIndicator);
    r = GetExtent();
    // Nine columns on the bottom row with the last column left free: 70 to 78 on an 80-column
    // screen. "1,234,567" fills them exactly.
    r.b.x -= 1;
    r.a.x = r.b.x - 9;
    r.a.y = r.b.y - 1;
    memoryIndicator = new TMemoryIndicator(r, [this]() -> std::int64_t {
        MemoryFigures figures;
        // A failed query counts as 0 bytes free.
        if (program.files.memoryFigures(figures) != 0) return 0;
        return static_cast<std::int64_t>(figures.memAvail);
    });
    Insert(memoryIndicator);
    deskTop->tileColumnsFirst = true;
    // The port must exist before the traversal, which is given a reference to it. The header
    // declares them in the same order, so the traversal is destroyed first.
    traversalPort_ = std::make_unique<DesktopTraversalPort>(*this);
    traversal_ = std::make_unique<Traversal>(program.engine, *traversalPort_, UserHomeDirectory());
    traversal_->ClearBacktrack();
    backtrackDepth = [this] { return traversal_->backtrack().Depth(); };
    // A pair's files are found again whatever name reached them, as Find Editor finds windows.
    reformatPairs.setSameFile([&files = program.files](const std::string& a, const std::string& b) {
        // If the status of either file cannot be had, the two names count as different files.
        FileStatus sa, sb;
        return files.status(a, sa, true) == 0 && files.status(b, sb, true) == 0 && SameFile(sa, sb);
    });
    // The data file name is passed as a function, so it is worked out when it is asked for and not
    // fixed here.
    helpDesk_ = std::make_unique<HelpDesk>(*this, program.files, program.messages,
                                           [this] { return program.workFiles.DataFileName(".TPC"); });
}

PelluxApp::~PelluxApp() = default;

// Takes only the top row of the given rectangle. Tildes mark the highlighted letter of an item.
// The key code is what works, while the key name beside it is only shown, so both must be changed
// together. HandleEvent has no case for cmQuit, cmZoom, cmNext, cmPrev and cmClose, which are
// standard commands of the toolkit.
TMenuBar* PelluxApp::InitMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return new TMenuBar(
        r, {SubMenu("~F~ile", {MenuItem("~O~pen", cmOpenSource, kbF3, "F3"),
                               MenuItem("~S~ave", cmSaveFile, kbF2, "F2"),
                               MenuItem("~C~hange Directory", cmChangeDirectory), MenuSeparator(),
                               MenuItem("E~x~it", cmQuit, kbAltX, "Alt-X")}),
            SubMenu("~E~dit", {MenuItem("Cu~t~", cmCut, kbShiftDel, "Shift+Del"),
                               MenuItem("~C~opy", cmCopy, kbCtrlIns, "Ctrl+Ins"),
                               MenuItem("~P~aste", cmPaste, kbShiftIns, "Shift+Ins"),
                               MenuItem("C~l~ear", cmClear, kbCtrlDel, "Ctrl+Del"), MenuSeparator(),
                               MenuItem("~S~elect Block", cmSelectBlock, kbAltS, "Alt-S")}),
            SubMenu("~W~indow", {MenuItem("~T~ile", cmTileWindows), MenuItem("~C~ascade", cmCascadeWindows),
                                 MenuSeparator(), MenuItem("~Z~oom", cmZoom, kbF5, "F5"),
                                 MenuItem("~N~ext", cmNext, kbF6, "F6"),
                                 MenuItem("~P~revious", cmPrev, kbShiftF6, "Shift+F6"),
                                 MenuItem("~C~lose", cmClose, kbAltF3, "Alt+F3")}),
            SubMenu("~C~ontrol", {MenuItem("~G~eneral", cmGeneralOptions), MenuItem("~S~paces", cmSpacesOptions),
                                  MenuItem("'~i~f' Statements", cmIfOptions),
                                  MenuItem("I~n~dentation", cmIndentationOptions),
                                  MenuItem("~C~apitalization Rules", cmCapitalizationRules), MenuSeparator(),
                                  MenuItem("Save St~y~le", cmSaveStyle), MenuItem("~L~oad Style", cmLoadStyle),
                                  MenuItem("~R~eset to Defaults", cmResetDefaults)}),
            SubMenu("F~o~rmat", {MenuItem("Re~f~ormat Source", cmReformatSource),
                                 MenuItem("A~l~ign with other", cmAlignWithOther, kbAltL, "Alt-L"),
                                 MenuSeparator(), MenuItem("~R~eplace Original File", cmReplaceOriginal)}),
            SubMenu("~T~raverse", {MenuItem("~D~efinition", cmDefinition, kbAltD, "Alt-D"),
                                   MenuItem("~R~elaxed", cmRelaxed, kbAltR, "Alt-R"),
                                   MenuItem("~I~nherited", cmInherited, kbAltI, "Alt-I"),
                                   MenuItem("~B~acktrack", cmBacktrack, kbAltB, "Alt-B")}),
            SubMenu("~A~bout(2.2)", {MenuItem("~P~roduct Support", cmProductSupport),
                                     MenuItem("~C~opyright", cmCopyrightNotice)}),
            SubMenu("~H~elp", {MenuItem("~C~ontents", cmShowHelp, kbF1, "F1"),
                               MenuItem("~M~anual", cmOpenManual),
                               MenuItem("~P~rintable Manual", cmPrintableManual)})});
}

// Takes the bottom row. The entries here are text, key, command, whereas MenuItem takes the
// command before the key.
TStatusLine* PelluxApp::InitStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    return new TStatusLine(r, {{"~Alt-X~:Exit", kbAltX, cmQuit},
                               {"~Alt-F10~:Toggle 43/50", kbAltF10, cmToggleScreenMode},
                               {"~F10~:Menu", kbF10, cmMenu},
                               {"~F1~:Help", kbF1, cmHelp}});
}

// The memory indicator redraws only on a change, but the backtrack indicator is drawn on each idle
// pass, since nothing here tells it that the depth changed.
void PelluxApp::Idle() {
    TApplication::Idle();
    if (memoryIndicator != nullptr) memoryIndicator->Update();
    if (backtrackIndicator != nullptr) backtrackIndicator->DrawView();
}

// The base class goes first, and an event it has used up is no longer evCommand, so it stops at
// the test. A command without a case leaves through default uncleared; one with a case is cleared
// after its work so that nobody handles it twice.
void PelluxApp::HandleEvent(TEvent& event) {
    TApplication::HandleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmToggleScreenMode: SetScreenMode(!DenseMode()); break;
        case cmOpenSource: OpenSourceDialog("*.PAS"); break;
        case cmChangeDirectory: ChangeDirectory(); break;
        case cmTileWindows: Tile(); break;
        case cmCascadeWindows: Cascade(); break;
        case cmCopyrightNotice: CopyrightNotice(); break;
        case cmProductSupport: ProductSupport(); break;
        case cmLoadStyle: LoadStyle(); break;
        case cmSaveStyle: SaveStyle(); break;
        case cmResetDefaults: ResetDefaults(); break;
        case cmHelp: case cmShowHelp: ShowHelp(); break;
        case cmOpenManual: OpenManual(); break;
        case cmPrintableManual: PrintableManual(); break;
        case cmGeneralOptions: GeneralOptions(*this, program.settings); break;
        case cmSpacesOptions: SpacesOptions(*this, program.settings); break;
        case cmIfOptions: IfOptions(*this, program.settings); break;
        case cmIndentationOptions: IndentationOptions(*this, program.settings); break;
        case cmCapitalizationRules: CapitalizationRules(*this, program.settings); break;
        case cmSaveFile: SaveFile(); break;
        case cmCut: Cut(); break;
        case cmCopy: Copy(); break;
        case cmPaste: Paste(); break;
        case cmClear: Clear(); break;
        case cmDefinition: Definition(); break;
        case cmRelaxed: Relaxed(); break;
        case cmInherited: Inherited(); break;
        case cmBacktrack: Backtrack(); break;
        case cmSelectBlock: SelectBlock(); break;
        case cmReformatSource: ReformatSource(); break;
        case cmAlignWithOther: AlignWithOther(); break;
        case cmReplaceOriginal: ReplaceOriginal(); break;
        default: return;
    }
    ClearEvent(event);
}

// The mask is cut to 79 characters. The cast in the callback holds because the dialog made here is
// a TFileDialog. On Cancel the name stays empty and nothing is opened.
void PelluxApp::OpenSourceDialog(const std::string& mask) {
    std::string name;
    auto* dialog = new TFileDialog(mask.substr(0, 79), "Open Source File", "~N~ame", fdOpenButton,
                                   kHistoryOpenFile);
    ExecuteDialog(dialog, [&](TDialog& d, Command result) {
        if (result != cmCancel) name = static_cast<TFileDialog&>(d).GetFileName();
    });
    if (!name.empty()) OpenInWindow(name);
}

// ---- editor windows ----

TEditorView* PelluxApp::CurrentEditor() const { return program.editors.currentEditor; }

const std::string& PelluxApp::CurrentFileName() const { return program.editors.currentFileName; }

TEditorView* PelluxApp::FindEditor(const std::string& name) {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    return pellux::FindEditor(*deskTop, name, program.files);
}

std::string PelluxApp::ReloadQuestion(const std::string& name) {
    return name + " changed. Discard the changes and reload?";
}

// The name is made absolute first, so the search and a new window use the same one. If the user
// refuses the reload, the window keeps its text but is still selected and becomes current.
TEditorView* PelluxApp::OpenInWindow(const std::string& name) {
    const std::string fullName = AbsoluteFileName(program.files, name);
    if (TEditorView* view = FindEditor(fullName)) {
        // Reloading would throw away what the user typed: only after asking.
        bool reload = true;
        if (view->document().modified())
            reload = program.messages.ShowMessage(ReloadQuestion(view->fileName()),
                                                  mfWarning | mfYesButton | mfNoButton, cmNo) == cmYes;
        if (reload) {
            view->LoadIntoEditor(view->fileName());
            // A checked cast, because the view's owner may be null or another kind of group; the
            // title is then left alone.
            if (auto* window = dynamic_cast<TEditorWindow*>(view->owner)) window->UpdateTitle();
            view->ScrollTo(0, 0);
            view->SyncView();
        }
        if (view->owner != nullptr) view->owner->Select();
        view->NoteFocus();
        return view;
    }
    TWindow* window = InsertWindow(OpenEditorWindow(deskTop->GetExtent(), fullName, program.editors));
    // No window means that the file was not opened, and the Current Editor is not touched by this
    // function.
    if (window == nullptr) return nullptr;
    TEditorView* view = static_cast<TEditorWindow*>(window)->editor;
    view->NoteFocus();
    return view;
}

// The document is taken by value, so the caller has given it up even when null comes back. The
// free function of the same name needs its namespace here, since the member hides it.
TEditorView* PelluxApp::OpenDocumentWindow(const std::string& name, std::unique_ptr<SourceDocument> document,
                                           bool readOnly, std::string readOnlyReason) {
    if (document == nullptr) return nullptr;
    TWindow* window = InsertWindow(pellux::OpenDocumentWindow(deskTop->GetExtent(), AbsoluteFileName(program.files, name),
                                                              std::move(document), program.editors, readOnly,
                                                              std::move(readOnlyReason)));
    if (window == nullptr) return nullptr;
    TEditorView* view = static_cast<TEditorWindow*>(window)->editor;
    view->NoteFocus();
    return view;
}

// The rule is set even without an editor, so a later Select Block follows whichever of Definition
// and Relaxed was chosen last.
void PelluxApp::Definition() {
    traversal_->setRelaxedRules(false);
    if (CurrentEditor() != nullptr) traversal_->DefinitionSearch();
}

void PelluxApp::Relaxed() {
    traversal_->setRelaxedRules(true);
    if (CurrentEditor() != nullptr) traversal_->DefinitionSearch();
}

// No test for an editor here, unlike Definition: the traversal asks its port, which answers null
// when none is current.
void PelluxApp::Inherited() { traversal_->Inherited(); }

void PelluxApp::Backtrack() { traversal_->Backtrack(); }

void PelluxApp::SelectBlock() { traversal_->PascalBlockSelect(); }

void PelluxApp::SaveFile() {
    if (TEditorView* view = CurrentEditor()) view->Save();
}

void PelluxApp::Cut() {
    if (TEditorView* view = CurrentEditor()) view->Cut();
}

void PelluxApp::Copy() {
    if (TEditorView* view = CurrentEditor()) view->Copy();
}

void PelluxApp::Paste() {
    if (TEditorView* view = CurrentEditor()) view->Paste();
}

void PelluxApp::Clear() {
    if (TEditorView* view = CurrentEditor()) view->Clear();
}

// The dialog starts in the home directory because the current directory is changed for as long as
// it runs. If the old directory could not be read, there is nothing to go back to and the change
// stays.
std::string PelluxApp::StyleFileDialog(const std::string& title) {
    std::string saved;
    bool restore = program.files.currentDirectory(saved) == 0;
    std::string home = program.workFiles.HomeDirectory();
    // Drops one trailing slash, so "/home/user/" becomes "/home/user"; the size test keeps the
    // root "/" from becoming empty.
    if (home.size() > 1 && home.back() == '/') home.pop_back();
    if (!home.empty()) program.files.setCurrentDirectory(home);
    std::string name;
    auto* dialog = new TFileDialog("*.STY", title, "~N~ame", fdOKButton, kHistoryOpenFile);
    ExecuteDialog(dialog, [&](TDialog& d, Command result) {
        if (result != cmCancel) name = static_cast<TFileDialog&>(d).GetFileName();
    });
    // The full name is taken before the directory changes back, so a relative choice is not lost.
    if (restore) program.files.setCurrentDirectory(saved);
    return name;
}

void PelluxApp::LoadStyle() {
    std::string name = StyleFileDialog("Load A Style");
    if (!name.empty()) program.settings.LoadStyle(name);
}

void PelluxApp::SaveStyle() {
    std::string name = StyleFileDialog("Save A Style");
    if (!name.empty()) program.settings.SaveStyleAsking(name);
}

void PelluxApp::ResetDefaults() { program.settings.ResetToDefaults(); }

void PelluxApp::ChangeDirectory() { ExecuteDialog(new TChDirDialog(0, kHistoryChangeDirectory)); }

// The caller receives the new dialog and must run or delete it. ofCentered places it, so only the
// size in the bounds matters. The text area has 11 rows and the text 11 lines: a further line
// needs a taller area, with the button and the dialog's end moved down.
TDialog* MakeProductSupportDialog() {
    auto* dialog = new TDialog({0, 0, 44, 16}, "Product Support");
    dialog->options |= ofCentered;
    dialog->Insert(new TStaticText({2, 2, 42, 13},
                                   "Pellux is free software, maintained\n"
                                   "with its source code.\n"
                                   "\n"
                                   "Questions, reports of faults and\n"
                                   "suggestions are welcome through the\n"
                                   "issue tracker of the project.\n"
                                   "\n"
                                   "Please give the version, the command\n"
                                   "line or menu command used, and a small\n"
                                   "Pascal file that shows the problem.\n"
                                   "Thank you for using Pellux."));
    dialog->Insert(new TButton({31, 13, 41, 15}, "~O~k", cmOK, bfDefault));
    return dialog;
}

TDialog* MakeCopyrightDialog() {
    auto* dialog = new TDialog({0, 0, 40, 15}, "Copyright Notice");
    dialog->options |= ofCentered;
    dialog->Insert(new TStaticText({3, 1, 37, 12},
                                   "\x03Pellux 4.00\n"
                                   "\x03Pascal source reformatter\n"
                                   "\n"
                                   "\x03" "Copyright (c) the Pellux authors\n"
                                   "\x03" "All rights reserved."));
    dialog->Insert(new TButton({15, 12, 25, 14}, "O~K~", cmOK, bfDefault));
    return dialog;
}

void PelluxApp::ProductSupport() { ExecuteDialog(MakeProductSupportDialog()); }

void PelluxApp::CopyrightNotice() { ExecuteDialog(MakeCopyrightDialog()); }

void PelluxApp::OpenStartupFile(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return;
    // The name is used as typed: file names on this system are case-sensitive.
    OpenInWindow(arguments[0]);
    std::int32_t line = 1, column = 1;
    if (arguments.size() >= 2) {
        // A line argument that is not a number also drops the column, and both stay at 1. A bad
        // column alone leaves the line in force.
        std::int32_t n = TextToNumber(arguments[1]);
        if (n != NotANumber) {
            line = n;
            if (arguments.size() >= 3) {
                std::int32_t c = TextToNumber(arguments[2]);
                if (c != NotANumber) column = c;
            }
        }
    }
    // Open in Window made the new view the Current Editor, so the cursor can be placed at once.
    if (TEditorView* view = CurrentEditor())
        view->MoveCursor(view->ByteColumnOfCharacter(line - 1, column - 1), line - 1);
}

// ---- DesktopBoxes ----

Command DesktopBoxes::messageBox(std::string_view text, MessageOptions options) {
    return MessageBox(program_, text, options);
}

Command DesktopBoxes::inputBox(std::string_view title, std::string_view label, std::string& text,
                               int limit) {
    return InputBox(program_, title, label, text, limit);
}

// ---- DesktopProgressWindow ----

void DesktopProgressWindow::open(std::string_view caption) {
    // A second open replaces the window shown, which would otherwise stay on the desktop with no
    // pointer left to remove it.
    close();
    // Counts bytes of the caption: 20 bytes give a window 26 columns wide.
    int width = static_cast<int>(caption.size()) + 6;
    window_ = new TDialog({0, 0, width, 7}, "WAIT");
    window_->flags = 0;
    window_->options |= ofCentered;
    // A window that is not selectable does not take the selection from the editor window below it.
    // The cast is there because ~ yields an int.
    window_->options &= static_cast<std::uint16_t>(~ofSelectable);
    window_->Insert(new TStaticText(window_->Interior(), "\n\x03" + std::string(caption)));
    // Eleven columns, 3 to 13, the same length as the first text and as the cut in setCounter;
    // change them together.
    counter_ = new TStaticText({3, 4, 14, 5}, "Line# .....");
    window_->Insert(counter_);
    program_.deskTop->Insert(window_);
    program_.Repaint();
}

void DesktopProgressWindow::setCounter(std::string_view text) {
    // A counter sent before open or after close is ignored.
    if (counter_ == nullptr) return;
    counter_->text = std::string(text.substr(0, 11));
    program_.Repaint();
}

// May be called at any time, also twice: open and the destructor both use it. The window leaves
// the desktop before it is deleted, so the desktop keeps no pointer to it. The counter is deleted
// along with its window, so its pointer must be cleared too, or setCounter would write to freed
// memory.
void DesktopProgressWindow::close() {
    if (window_ == nullptr) return;
    program_.deskTop->Remove(window_);
    delete window_;
    window_ = nullptr;
    counter_ = nullptr;
    program_.Repaint();
}

// The boxes and the progress window hold references to the application, so they are declared after
// it and destroyed before it.
int RunDesktopOn(Backend& backend, Program& program, const std::vector<std::string>& arguments) {
    PelluxApp app(backend, program);
    DesktopBoxes boxes(app);
    DesktopProgressWindow progress(app);
    // Connected before the start-up file is opened, so that a message about that file already
    // appears as a box on the desktop.
    program.messages.setBoxes(&boxes);
    program.progress.setWindow(&progress);
    app.OpenStartupFile(arguments);
    app.Run();
    program.editors.clipboard.DiscardClipboard();
    // The program outlives these local objects, so its pointers to them are cleared before they go
    // out of scope.
    program.progress.setWindow(nullptr);
    program.messages.setBoxes(nullptr);
    return 0;
}

}  // namespace pellux
