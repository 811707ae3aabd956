// The reformat workflow of the workbench: Reformat Source puts the laid-out text of the
// current window's file beside it, Align with other scrolls one window of such a pair to the
// text that corresponds to the other's top line, Replace Original copies the result over the
// original after keeping a backup.
//
// Nothing half-done reaches a file: the engine formats into memory, its text must hold the
// source's tokens, and only then is the scratch file replaced (written beside it and renamed).
// Replace Original checks the scratch file's tokens once more against the text the reformat
// read, and copies the bytes it checked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "tui/commands.h"

namespace pellux {

struct Program;

// Map Line: with fromOriginal, the output line count of the first pair whose source line is
// at least `line`; otherwise the source line of the first pair whose output line count is at
// least `line`. -1 without a map, with an empty one, or when no pair qualifies.
int MapLine(const LineMap* map, int line, bool fromOriginal);

// One editor window as the reformat commands see it.
class PairedEditor {
public:
    virtual ~PairedEditor() = default;
    virtual SourceDocument& document() = 0;
    // The name the window holds (absolute, as the file was opened).
    virtual std::string fileName() const = 0;
    // Empty unless the document opened read-only; then why ("line longer than 255 characters").
    virtual std::string readOnlyReason() const = 0;
    // The vertical scroll offset.
    virtual int topLine() const = 0;
    // Scrolls (clamped to the view's range) without moving the cursor.
    virtual void scrollTo(int column, int line) = 0;
};

// What the reformat commands need of the desktop's editor windows.
class ReformatDesk {
public:
    virtual ~ReformatDesk() = default;
    // The Current Editor, or null.
    virtual PairedEditor* currentEditor() = 0;
    // The window showing that file (same file, or same absolute name), or null.
    virtual PairedEditor* findEditor(const std::string& name) = 0;
    // Open in Window without any question: an open window of the file is reloaded from disk and
    // brought to the front. Null when the file could not be opened.
    virtual PairedEditor* openInWindow(const std::string& name) = 0;
    // Closes the window without asking about changes.
    virtual void closeEditor(PairedEditor& editor) = 0;
    virtual void tileWindows() = 0;
};

// The pairs Reformat Source made, by the names their windows hold: so Align and Replace find
// each other whatever the case of the extension ("prog.pas" with "prog.WRK").
class ReformatPairs {
public:
    struct Pair {
        std::string original;
        std::string result;
        // The text the last finished reformat read; empty when that reformat did not finish or
        // its result was used, and there is then nothing to replace the original with.
        std::vector<std::string> sourceText;
        bool finished = false;
    };

    Pair& Remember(const std::string& original, const std::string& result);
    // The pair in which `name` (compared through `same`) is the original or the result.
    Pair* ForOriginal(const std::string& name);
    Pair* ForResult(const std::string& name);
    void Forget(const Pair& pair);

    // How names are compared: the same file on disk, or the same name.
    void setSameFile(std::function<bool(const std::string&, const std::string&)> same) {
        same_ = std::move(same);
    }

private:
    bool Same(const std::string& a, const std::string& b) const {
        return a == b || (same_ && same_(a, b));
    }
    std::vector<Pair> pairs_;
    std::function<bool(const std::string&, const std::string&)> same_;
};

class ReformatCommands {
public:
    ReformatCommands(Program& program, ReformatDesk& desk);

    // Each runs from the Current Editor, with its questions and messages in the order the user
    // meets them.
    void ReformatSource();
    void AlignWithOther();
    void ReplaceOriginal();

    ReformatPairs& pairs() { return pairs_; }

private:
    // The engine's text for the document, checked to hold its tokens; false after an abort
    // (already reported).
    bool FormatIntoMemory(SourceDocument& document, std::string& output);
    // The partner's name of the window's file: from the remembered pair, else by the naming
    // rule (the scratch extension against the Pascal one).
    std::string PartnerName(const std::string& name, bool& currentIsResult);
    // Backup step of Replace Original: false when the command is to stop.
    // `linked` tells whether the backup became a second name of the original's file.
    bool KeepBackup(const std::string& original, const std::string& backup, bool& linked);
    // The scratch extension (any case), or the result of a remembered pair.
    bool IsScratchName(const std::string& name);
    Command Ask(const std::string& text, MessageOptions options);
    void Tell(const std::string& text, MessageOptions options);

    Program& program_;
    ReformatDesk& desk_;
    ReformatPairs pairs_;
};

}  // namespace pellux
