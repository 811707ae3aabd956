// The help commands of the application: Show Help, F1 inside a modal dialog, the manual and
// its printable copy.
#include "app/application.h"
#include "app/program.h"

namespace pellux {

namespace {

// The innermost modal view below the program, or null when only the program runs.
TView* ModalViewAbove(TProgram& program) {
    TView* modal = nullptr;
    for (TView* v = program.current; v != nullptr;) {
        if (v->GetState(sfModal)) modal = v;
        auto* group = dynamic_cast<TGroup*>(v);
        v = group != nullptr ? group->current : nullptr;
    }
    return modal;
}

}  // namespace

void PelluxApp::GetEvent(TEvent& event) {
    TApplication::GetEvent(event);
    if (event.what != evCommand || event.message.command != cmHelp) return;
    TView* modal = ModalViewAbove(*this);
    if (modal == nullptr) return;  // the dispatcher opens the help window
    ClearEvent(event);
    // Help already shown modally answers F1 by staying where it is.
    if (dynamic_cast<THelpWindow*>(modal) != nullptr) return;
    std::string_view topic;
    if (auto* window = dynamic_cast<TWindow*>(modal))
        topic = HelpTopicFor(HelpSubject::Dialog, window->title);
    helpDesk_->ShowHelpModally(topic.empty() ? kHelpContentsTopic : topic);
}

void PelluxApp::ShowHelp() { helpDesk_->ShowHelp(); }

void PelluxApp::OpenManual() {
    const std::string name = AbsoluteFileName(program.files, program.workFiles.DataFileName(".DOC"));
    // An open manual comes to the front as it is; it is never reloaded over itself.
    if (TEditorView* open = FindEditor(name)) {
        if (open->owner != nullptr) open->owner->Select();
        open->NoteFocus();
        return;
    }
    std::string bytes;
    auto document = std::make_unique<SourceDocument>(program.messages, 5, 5);
    LoadReport report;
    if (program.files.readWholeFile(name, bytes) != 0 || document->LoadText(name, bytes, &report) != 0) {
        program.messages.ShowMessage("Cannot find " + name, mfError | mfOKButton, cmOK);
        return;
    }
    // The manual is read, not edited: an installed copy is shared by every user.
    OpenDocumentWindow(name, std::move(document), true, "the manual is only read here");
}

void PelluxApp::PrintableManual() {
    // Pellux.PRN goes to the home directory, which may not have been needed before.
    program.workFiles.PrepareHomeDirectory();
    MakePrintableManual(program.files, program.messages, program.progress,
                        program.workFiles.DataFileName(".DOC"), program.workFiles.PrintFileName());
}

}  // namespace pellux
