// The Format menu's commands: Reformat Source, Align with other, Replace Original.
#include <algorithm>

#include "app/application.h"
#include "app/program.h"
#include "app/reformat.h"
#include "batch/work_files.h"
#include "engine/same_tokens.h"
#include "text/text.h"

namespace pellux {

namespace {

constexpr char CR = '\r';
constexpr MessageOptions kYesNo = mfYesButton | mfNoButton;

// `.pas` and `.pp`, in any case, are Pascal sources: no extension question for them.
bool IsPascalExtension(std::string_view extension) {
    const std::string e = Trim(extension);
    return EqualText(e, ".pas") || EqualText(e, ".pp");
}

std::string ScratchExtension(const Program& program) {
    return Trim(program.settings.working().scratchFileExtension);
}

}  // namespace

Command PelluxApp::Ask(const std::string& text, MessageOptions options) {
    return program.messages.ShowMessage(text, options, cmYes);
}

void PelluxApp::Tell(const std::string& text, MessageOptions options) {
    program.messages.ShowMessage(text, options | mfOKButton, cmOK);
}

bool PelluxApp::IsReformatResult(const std::string& name) {
    return EqualText(Trim(SplitFileName(name).extension), ScratchExtension(program)) ||
           reformatPairs.ForResult(name) != nullptr;
}

void PelluxApp::ReformatSource() {
    TEditorView* view = CurrentEditor();
    if (view == nullptr) return Tell("No file selected.", mfError);
    SourceDocument& document = view->document();
    if (document.IsProtected(program.settings.working().excludeStartComment))
        return Tell("File is protected, no changes.", mfWarning);
    const std::string name = view->fileName();
    if (Trim(name).empty()) return Tell("No file selected.", mfError);
    const SplitPath parts = SplitFileName(name);
    if (IsReformatResult(name)) return Tell("Cannot process a " + parts.extension + " file.", mfError);
    // A document that could not be read whole would be reformatted without the text it lost.
    if (view->readOnly())
        return Tell(name + " is read-only (" + view->readOnlyReason() + "), not reformatted.", mfError);
    if (!IsPascalExtension(parts.extension) && Ask("Not a .PAS file.  Continue?", mfWarning | kYesNo) != cmYes)
        return;
    const std::string output = ScratchName(name, ScratchExtension(program));
    // The result's window is reloaded at the end: edits made there are given up only on a Yes.
    TEditorView* resultView = FindEditor(output);
    if (resultView != nullptr && resultView->document().modified() &&
        Ask(ReloadQuestion(resultView->fileName()), mfWarning | kYesNo) != cmYes)
        return;
    document.CommitEditBuffer();
    ReformatPairs::Pair* pair = reformatPairs.ForOriginal(name);
    std::string text;
    std::vector<std::string> sourceText;
    if (!FormatIntoMemory(program, document, text, sourceText) ||
        !WriteTextFile(program.files, program.abort, text, output)) {
        // The old scratch file and its window stay as they were; what they hold is no longer the
        // reformat of this text, so Replace Original refuses them until a reformat finishes.
        if (pair != nullptr) {
            pair->sourceText.clear();
            pair->finished = false;
        }
        return;
    }
    ReformatPairs::Pair& made = reformatPairs.Remember(name, output);
    made.sourceText = std::move(sourceText);
    made.finished = true;
    if (resultView != nullptr) resultView->document().setModified(false);  // asked above
    if (OpenInWindow(output) != nullptr) Tile();
}

void PelluxApp::AlignWithOther() {
    TEditorView* view = CurrentEditor();
    bool currentIsResult = false;
    TEditorView* partner = nullptr;
    if (view != nullptr) partner = FindEditor(PartnerName(view->fileName(), currentIsResult));
    if (partner == nullptr || partner == view)
        return Tell("Need both original and reformatted windows open.", mfWarning);
    // The Line Map is always the original's.
    const int top = partner->delta.y;
    const int line = currentIsResult ? MapLine(partner->document().lineMap(), top, true)
                                     : MapLine(view->document().lineMap(), top, false);
    view->ScrollTo(0, std::max(line, 0));
}

std::string PelluxApp::PartnerName(const std::string& name, bool& currentIsResult) {
    currentIsResult = false;
    if (const ReformatPairs::Pair* pair = reformatPairs.ForOriginal(name)) return pair->result;
    if (const ReformatPairs::Pair* pair = reformatPairs.ForResult(name)) {
        currentIsResult = true;
        return pair->original;
    }
    // Files reformatted before this session: the naming rule.
    const SplitPath parts = SplitFileName(name);
    if (EqualText(Trim(parts.extension), ScratchExtension(program))) {
        currentIsResult = true;
        for (const char* pascal : {".pas", ".PAS", ".pp", ".PP"}) {
            const std::string original = parts.directory + parts.name + pascal;
            if (FindEditor(original) != nullptr) return original;
        }
        return parts.directory + parts.name + ".PAS";
    }
    return parts.directory + parts.name + ScratchExtension(program);
}

void PelluxApp::ReplaceOriginal() {
    TEditorView* view = CurrentEditor();
    if (view == nullptr) return Tell("No file selected.", mfError);
    const std::string original = view->fileName();
    const Settings& settings = program.settings.working();
    if (IsReformatResult(original)) return Tell("Cannot replace " + ScratchExtension(program) + " file.", mfError);
    if (view->readOnly())
        return Tell(original + " is read-only (" + view->readOnlyReason() + "), not replaced.", mfError);
    if (!IsPascalExtension(SplitFileName(original).extension) &&
        Ask(original + CR + "Source extension is not '.PAS'.  Continue?", mfWarning | kYesNo) != cmYes)
        return;
    if (BackupIsSource(original, settings.backupExtensionChar))
        return Tell(original + " -- its backup name is its own name, not replaced", mfError);
    const std::string backup = BackupName(original, settings.backupExtensionChar);
    ReformatPairs::Pair* pair = reformatPairs.ForOriginal(original);
    const std::string replacement =
        pair != nullptr ? pair->result : ScratchName(original, ScratchExtension(program));
    TEditorView* resultView = FindEditor(replacement);
    if (resultView == nullptr) return Tell("Replacement file must be in open window.", mfError);
    if (resultView->readOnly())
        return Tell(resultView->fileName() + " is read-only (" + resultView->readOnlyReason() + "), not used.",
                    mfError);
    if (resultView->document().modified() &&
        Ask("Replacement modified but not saved.  Continue with saved version?", mfWarning | kYesNo) != cmYes)
        return;
    // The text the reformat read is what the replacement must hold; without it (no reformat
    // finished, or its result was used) there is nothing known to be safe to copy.
    if (pair == nullptr || !pair->finished)
        return Tell(original + " -- no finished reformat to replace it with", mfError);
    if (view->document().modified() &&
        Ask(original + " changed. Replace it and lose the changes?", mfWarning | kYesNo) != cmYes)
        return;
    // Edits saved since the reformat would be replaced by the layout of the text before them.
    view->document().CommitEditBuffer();
    if (!view->document().modified() && view->document().lines() != pair->sourceText)
        return Tell(original + " -- changed since it was reformatted, reformat it again", mfError);
    std::string bytes;
    if (program.abort.CheckIO("Read " + replacement, program.files.readWholeFile(replacement, bytes))) return;
    const TokenComparison check = CompareTokenSequences(pair->sourceText, SplitTextLines(bytes), settings);
    if (!check.same &&
        Ask(replacement + CR + "differs from the reformatted text at its line " + std::to_string(check.outputLine) +
                " (source line " + std::to_string(check.sourceLine) + ": " + check.detail + ").  Copy it anyway?",
            mfWarning | kYesNo | mfDefaultNo) != cmYes)
        return;
    if (Ask("Copy " + std::string(1, CR) + replacement + " to " + original + " ?", mfConfirmation | kYesNo) != cmYes)
        return;
    bool linked = false;
    if (!KeepBackup(original, backup, linked)) return;
    // The bytes the check read are the bytes the original gets: no second read.
    if (!WriteTextFile(program.files, program.abort, bytes, original)) {
        // The original stayed as it was; a backup that is a second name of its file gets a file
        // of its own, or an edit of the original in place would change it too.
        if (linked) program.files.copyFile(original, backup);
        return;
    }
    pair->finished = false;  // a second Replace would overwrite the backup with the result
    pair->sourceText.clear();
    view->document().setModified(false);  // asked above
    OpenInWindow(original);
    if (Ask("Delete " + replacement + "?", mfConfirmation | kYesNo) == cmYes) {
        if (TEditorView* open = FindEditor(replacement); open != nullptr && open->owner != nullptr) {
            open->document().setModified(false);  // closed without asking about changes
            TView::Destroy(open->owner);
        }
        program.files.removeFile(replacement);
        reformatPairs.Forget(*pair);
    }
}

bool PelluxApp::KeepBackup(const std::string& original, const std::string& backup, bool& linked) {
    if (program.files.exists(backup)) {
        const Command answer = Ask("Replace " + backup + "?", mfWarning | mfYesNoCancel);
        if (answer == cmNo) return true;  // replaced without a new backup, as asked
        if (answer != cmYes) return false;
        // A backup name that leads to the original itself would hold the new text afterwards.
        FileStatus b, o;
        if (program.files.status(backup, b, true) == 0 && program.files.status(original, o, true) == 0 &&
            b.inode != 0 && SameFile(b, o)) {
            Tell(original + " -- its backup name leads to the file itself, not replaced", mfError);
            return false;
        }
    }
    if (!BackUpTextFile(program.files, program.abort, original, backup, &linked)) {
        Tell(original + " -- backup failed, not replaced", mfError);
        return false;
    }
    Tell("Original saved to " + backup, mfInformation);
    return true;
}

}  // namespace pellux
