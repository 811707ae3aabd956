#include "app/reformat.h"

#include "app/program.h"
#include "batch/work_files.h"
#include "engine/line_builder.h"
#include "engine/same_tokens.h"
#include "text/text.h"

namespace pellux {

namespace {

constexpr char CR = '\r';

// `.pas` and `.pp`, in any case, are Pascal sources: no extension question for them.
bool IsPascalExtension(std::string_view extension) {
    const std::string e = Trim(extension);
    return EqualText(e, ".pas") || EqualText(e, ".pp");
}

}  // namespace

int MapLine(const LineMap* map, int line, bool fromOriginal) {
    if (map == nullptr) return -1;
    for (const LineMapPair& pair : *map) {
        if (fromOriginal && pair.sourceLine >= line) return pair.outputLine;
        if (!fromOriginal && pair.outputLine >= line) return pair.sourceLine;
    }
    return -1;
}

// ---- ReformatPairs ----

ReformatPairs::Pair& ReformatPairs::Remember(const std::string& original, const std::string& result) {
    for (Pair& pair : pairs_) {
        if (Same(pair.original, original) || Same(pair.result, result)) {
            pair.original = original;
            pair.result = result;
            return pair;
        }
    }
    pairs_.push_back(Pair{original, result, {}, false});
    return pairs_.back();
}

ReformatPairs::Pair* ReformatPairs::ForOriginal(const std::string& name) {
    for (Pair& pair : pairs_)
        if (Same(pair.original, name)) return &pair;
    return nullptr;
}

ReformatPairs::Pair* ReformatPairs::ForResult(const std::string& name) {
    for (Pair& pair : pairs_)
        if (Same(pair.result, name)) return &pair;
    return nullptr;
}

void ReformatPairs::Forget(const Pair& pair) {
    std::erase_if(pairs_, [&](const Pair& p) { return &p == &pair; });
}

// ---- ReformatCommands ----

ReformatCommands::ReformatCommands(Program& program, ReformatDesk& desk)
    : program_(program), desk_(desk) {
    pairs_.setSameFile([&files = program.files](const std::string& a, const std::string& b) {
        FileStatus sa, sb;
        return files.status(a, sa, true) == 0 && files.status(b, sb, true) == 0 && SameFile(sa, sb);
    });
}

Command ReformatCommands::Ask(const std::string& text, MessageOptions options) {
    return program_.messages.ShowMessage(text, options, cmYes);
}

void ReformatCommands::Tell(const std::string& text, MessageOptions options) {
    program_.messages.ShowMessage(text, options | mfOKButton, cmOK);
}

bool ReformatCommands::IsScratchName(const std::string& name) {
    const std::string extension = SplitFileName(name).extension;
    return EqualText(Trim(extension), Trim(program_.settings.working().scratchFileExtension)) ||
           pairs_.ForResult(name) != nullptr;
}

void ReformatCommands::ReformatSource() {
    PairedEditor* editor = desk_.currentEditor();
    if (editor == nullptr) return Tell("No file selected.", mfError);
    SourceDocument& document = editor->document();
    const Settings& settings = program_.settings.working();
    if (document.IsProtected(settings.excludeStartComment))
        return Tell("File is protected, no changes.", mfWarning);
    const std::string name = editor->fileName();
    if (Trim(name).empty()) return Tell("No file selected.", mfError);
    const SplitPath parts = SplitFileName(name);
    if (IsScratchName(name)) return Tell("Cannot process a " + parts.extension + " file.", mfError);
    // A document that could not be read whole would be reformatted without the text it lost.
    if (const std::string reason = editor->readOnlyReason(); !reason.empty())
        return Tell(name + " -- read-only (" + reason + "), not reformatted", mfError);
    if (!IsPascalExtension(parts.extension) &&
        Ask("Not a .PAS file.  Continue?", mfWarning | mfYesButton | mfNoButton) != cmYes)
        return;
    ReformatPairs::Pair* pair = pairs_.ForOriginal(name);
    const std::string output = ScratchName(name, Trim(settings.scratchFileExtension));
    // The result's window is reloaded at the end: edits made there are given up only on a Yes.
    if (PairedEditor* result = desk_.findEditor(output);
        result != nullptr && result->document().modified() &&
        Ask(result->fileName() + " changed. Reload and lose the changes?",
            mfWarning | mfYesButton | mfNoButton) != cmYes)
        return;
    document.CommitEditBuffer();
    std::string text;
    if (!FormatIntoMemory(document, text) ||
        !WriteTextFile(program_.files, program_.abort, text, output)) {
        // The old scratch file and its window stay as they were; what they hold is no longer the
        // reformat of this text, so Replace Original refuses it until a reformat finishes.
        if (pair != nullptr) {
            pair->sourceText.clear();
            pair->finished = false;
        }
        return;
    }
    ReformatPairs::Pair& made = pairs_.Remember(name, output);
    made.sourceText = document.lines();
    made.finished = true;
    if (desk_.openInWindow(output) != nullptr) desk_.tileWindows();
}

bool ReformatCommands::FormatIntoMemory(SourceDocument& document, std::string& output) {
    Engine& engine = program_.engine;
    AbortChannel& abort = program_.abort;
    // An aborted run leaves the Line Map of the result still on the screen.
    const LineMap* oldMap = document.lineMap();
    const LineMap keptMap = oldMap != nullptr ? *oldMap : LineMap{};
    const std::vector<std::string> read = document.lines();
    StringSink sink;
    engine.StartRun(document, sink);
    if (!abort.aborted()) engine.RunAll();
    engine.FinishRun();
    if (!abort.aborted()) {
        // The safety net of the batch path: the laid-out text must hold the source's program.
        abort.setConditionalCompilationSeen(false);
        const TokenComparison check =
            CompareTokenSequences(read, SplitTextLines(sink.text), program_.settings.working());
        if (check.same) {
            output = std::move(sink.text);
            return true;
        }
        abort.SetAbortAt(check.sourceLine - 1, AbortCode::ParseFailure,
                         "reformatted text differs at output line " +
                             std::to_string(check.outputLine) + " (" + check.detail +
                             "), result not written");
    }
    if (document.lineMap() != nullptr) *document.lineMap() = keptMap;
    return false;
}

std::string ReformatCommands::PartnerName(const std::string& name, bool& currentIsResult) {
    currentIsResult = false;
    if (const ReformatPairs::Pair* pair = pairs_.ForOriginal(name)) return pair->result;
    if (const ReformatPairs::Pair* pair = pairs_.ForResult(name)) {
        currentIsResult = true;
        return pair->original;
    }
    const SplitPath parts = SplitFileName(name);
    const std::string scratch = Trim(program_.settings.working().scratchFileExtension);
    if (EqualText(Trim(parts.extension), scratch)) {
        currentIsResult = true;
        for (const char* pascal : {".pas", ".PAS", ".pp", ".PP"}) {
            const std::string original = parts.directory + parts.name + pascal;
            if (desk_.findEditor(original) != nullptr) return original;
        }
        return parts.directory + parts.name + ".PAS";
    }
    return parts.directory + parts.name + scratch;
}

void ReformatCommands::AlignWithOther() {
    PairedEditor* editor = desk_.currentEditor();
    bool currentIsResult = false;
    PairedEditor* partner =
        editor != nullptr ? desk_.findEditor(PartnerName(editor->fileName(), currentIsResult)) : nullptr;
    if (partner == nullptr || partner == editor)
        return Tell("Need both original and reformatted windows open.", mfWarning);
    // The Line Map is always the original's.
    const int top = partner->topLine();
    const int line = currentIsResult ? MapLine(partner->document().lineMap(), top, true)
                                     : MapLine(editor->document().lineMap(), top, false);
    editor->scrollTo(0, std::max(line, 0));
}

void ReformatCommands::ReplaceOriginal() {
    PairedEditor* editor = desk_.currentEditor();
    if (editor == nullptr) return Tell("No file selected.", mfError);
    const std::string original = editor->fileName();
    const Settings& settings = program_.settings.working();
    const std::string scratch = Trim(settings.scratchFileExtension);
    if (IsScratchName(original)) return Tell("Cannot replace " + scratch + " file.", mfError);
    if (const std::string reason = editor->readOnlyReason(); !reason.empty())
        return Tell(original + " -- read-only (" + reason + "), not replaced", mfError);
    const SplitPath parts = SplitFileName(original);
    if (!IsPascalExtension(parts.extension) &&
        Ask(original + CR + "Source extension is not '.PAS'.  Continue?",
            mfWarning | mfYesButton | mfNoButton) != cmYes)
        return;
    const std::string backup = BackupName(original, settings.backupExtensionChar);
    if (BackupIsSource(original, settings.backupExtensionChar))
        return Tell(original + " -- its backup name is its own name, not replaced", mfError);
    ReformatPairs::Pair* pair = pairs_.ForOriginal(original);
    const std::string replacement = pair != nullptr ? pair->result : ScratchName(original, scratch);
    PairedEditor* result = desk_.findEditor(replacement);
    if (result == nullptr) return Tell("Replacement file must be in open window.", mfError);
    if (const std::string reason = result->readOnlyReason(); !reason.empty())
        return Tell(result->fileName() + " -- read-only (" + reason + "), not used", mfError);
    if (result->document().modified() &&
        Ask("Replacement modified but not saved.  Continue with saved version?",
            mfWarning | mfYesButton | mfNoButton) != cmYes)
        return;
    // The text the reformat read is what the replacement must hold; without it (no reformat
    // finished, or its result was used) there is nothing safe to copy.
    if (pair == nullptr || !pair->finished)
        return Tell(original + " -- no finished reformat to replace it with", mfError);
    if (editor->document().modified() &&
        Ask(original + " changed. Replace it and lose the changes?",
            mfWarning | mfYesButton | mfNoButton) != cmYes)
        return;
    std::string bytes;
    if (program_.abort.CheckIO("Read " + replacement,
                               program_.files.readWholeFile(replacement, bytes)))
        return;
    const TokenComparison check =
        CompareTokenSequences(pair->sourceText, SplitTextLines(bytes), settings);
    if (!check.same &&
        Ask(replacement + CR + "differs from the reformatted text at its line " +
                std::to_string(check.outputLine) + " (source line " +
                std::to_string(check.sourceLine) + ": " + check.detail + ").  Copy it anyway?",
            mfWarning | mfYesButton | mfNoButton) != cmYes)
        return;
    if (Ask("Copy " + std::string(1, CR) + replacement + " to " + original + " ?",
            mfConfirmation | mfYesButton | mfNoButton) != cmYes)
        return;
    bool linked = false;
    if (!KeepBackup(original, backup, linked)) return;
    // The bytes the check read are the bytes the original gets: no second read.
    if (!WriteTextFile(program_.files, program_.abort, bytes, original)) {
        // The original stayed as it was; a backup that is a second name of its file gets a file
        // of its own, or an edit of the original in place would change it too.
        if (linked) program_.files.copyFile(original, backup);
        return;
    }
    pair->finished = false;
    pair->sourceText.clear();
    desk_.openInWindow(original);
    if (Ask("Delete " + replacement + "?", mfConfirmation | mfYesButton | mfNoButton) == cmYes) {
        if (PairedEditor* open = desk_.findEditor(replacement)) desk_.closeEditor(*open);
        program_.files.removeFile(replacement);
        pairs_.Forget(*pair);
    }
}

bool ReformatCommands::KeepBackup(const std::string& original, const std::string& backup,
                                  bool& linked) {
    if (program_.files.exists(backup)) {
        const Command answer = Ask("Replace " + backup + "?", mfWarning | mfYesNoCancel);
        if (answer == cmNo) return true;  // replaced without a new backup, as asked
        if (answer != cmYes) return false;
        // A backup name that leads to the original itself would hold the new text afterwards.
        FileStatus b, o;
        if (program_.files.status(backup, b, true) == 0 &&
            program_.files.status(original, o, true) == 0 && b.inode != 0 && SameFile(b, o)) {
            Tell(original + " -- its backup name leads to the file itself, not replaced", mfError);
            return false;
        }
    }
    if (!BackUpTextFile(program_.files, program_.abort, original, backup, &linked)) {
        Tell(original + " -- backup failed, not replaced", mfError);
        return false;
    }
    Tell("Original saved to " + backup, mfInformation);
    return true;
}

}  // namespace pellux
