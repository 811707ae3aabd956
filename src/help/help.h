// On-line help: the help text Pellux.TPC with its mark-up, topics and links; the help window
// and its scroller; the printable copy of the manual; and the one table of help topics that
// names a topic for every menu command, dialog and option.
//
// The help text is plain text with a small mark-up: "{\b" and "{\i" start bold and italic
// groups, "}" or "`" return to normal text, "\" before any character but a to z shows that
// character literally, "[text:TOPIC]" is a link, a line "\topic NAME`" marks where a topic
// begins, a line "\b\fs24 Heading`" is a heading, and lines beginning "-----", "=====",
// "\keyword", "\title", "\browse", "\bm", "\f3" or "\doc" are dropped. Loading turns it into
// display lines of 76 coloured cells (hard wrapped), the topics and the links.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tui/program.h"
#include "tui/windows.h"

namespace pellux {

class FileSystem;
class Messages;
class Progress;

// ---- The help text ----

constexpr int kHelpLineWidth = 76;
// Cell colours (background high nibble, foreground low), drawn as they are.
constexpr std::uint8_t kHelpNormal = 0x1E, kHelpBold = 0x1F, kHelpItalic = 0x1C,
                       kHelpLink = 0x71, kHelpInstruction = 0x1B;
// Null lines after the text, so that its last lines can scroll to the top of the window.
constexpr int kHelpTrailingLines = 50;
// The longest topic name a topic line keeps ("\topic " and the closing "`" take the rest of
// its first 30 characters) and the longest link target.
constexpr int kHelpTopicNameLength = 22;
constexpr int kHelpLinkNameLength = 30;

struct HelpCell {
    char32_t ch = U' ';
    std::uint8_t attr = kHelpNormal;
    friend bool operator==(const HelpCell&, const HelpCell&) = default;
};
using HelpLine = std::array<HelpCell, kHelpLineWidth>;

// A topic (columns -1) or a link (1-based columns of its first and last character) on a
// display line.
struct HelpEntry {
    int line = 0;
    int firstColumn = -1;
    int lastColumn = -1;
    std::string name;  // at most 30 characters, upper case, trimmed
    friend bool operator==(const HelpEntry&, const HelpEntry&) = default;
};
std::ostream& operator<<(std::ostream& os, const HelpEntry& e);
HelpEntry MakeTopic(std::string_view name, int line);
HelpEntry MakeLink(std::string_view name, int line, int firstColumn, int lastColumn);

struct HelpText {
    // The two instruction lines, the text's lines, then kHelpTrailingLines null entries.
    std::vector<std::unique_ptr<HelpLine>> lines;
    std::vector<HelpEntry> topics;
    std::vector<HelpEntry> links;

    // Count of lines with text (the instruction lines included), without the null entries.
    int TextLineCount() const;
    // The cells of line i as UTF-8 with trailing blanks removed ("" for a null line).
    std::string LineText(int i) const;
    // The first topic of that name, or null.
    const HelpEntry* FindTopic(std::string_view name) const;
};

// Builds the tables from the bytes of a help file. Lines end at LF, CR LF or CR; the last line
// is shown whether or not a line end follows it. A file that is valid UTF-8 is read as UTF-8,
// any other as code page 437.
void ParseHelpText(std::string_view bytes, HelpText& text);
// Load Help File: reads the file whole and parses it; the read's error number, or 0. A file
// that cannot be read leaves the tables empty without a message (the caller says why); a file
// too large for memory reports "Not enough memory for help file." and gives ENOMEM.
IoError LoadHelpFile(FileSystem& files, Messages& messages, const std::string& name,
                  HelpText& text);

// ---- The help window ----

class THelpScroller : public TScroller {
public:
    THelpScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                  HelpText text);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;

    // Follows the link under the cursor: the current top line goes on the history and the
    // link's topic becomes the top line (the view stays where no topic has the link's name).
    void FollowLink();
    // Back to the top line most recently put on the history.
    void GoBack();
    // Puts a topic's first line at the top; false when there is no such topic.
    bool ShowTopic(std::string_view name);

    const HelpText& text() const { return text_; }
    // Esc with an empty history ends the modal run this scroller is part of.
    bool escapeEnds = false;
    // Earlier top lines, the most recent first.
    const std::vector<int>& history() const { return history_; }

private:
    void KeepCursorVisible();
    void MoveCursorByKey(KeyCode key);
    void ClickAt(const TEvent& event);

    HelpText text_;
    std::vector<int> history_;
};

class THelpWindow : public TWindow {
public:
    // `reference`, when given, is the program's help window reference: it is cleared when this
    // window goes, so the next Show Help builds (and reads) the help again.
    THelpWindow(const TRect& bounds, HelpText text, THelpWindow** reference = nullptr);
    ~THelpWindow() override;
    // A modal help window ends its modal run instead of destroying itself.
    void Close() override;
    void ForgetReference() { reference_ = nullptr; }

    THelpScroller* scroller = nullptr;

private:
    THelpWindow** reference_;
};

// The help commands of the desktop: at most one help window on the desktop, and the modal help
// that F1 opens from inside a dialog.
class HelpDesk {
public:
    // `helpFileName` gives the help file's full name each time help is asked for.
    HelpDesk(TProgram& program, FileSystem& files, Messages& messages,
             std::function<std::string()> helpFileName);
    ~HelpDesk();
    HelpDesk(const HelpDesk&) = delete;
    HelpDesk& operator=(const HelpDesk&) = delete;

    // Show Help: "Cannot find help file." when it does not exist; otherwise the help window,
    // brought to the front when it is already open.
    void ShowHelp();
    // A modal help window at `topic` (the contents when there is no such topic), run until it
    // is closed: with Esc when no link has been followed, or its close box.
    void ShowHelpModally(std::string_view topic);

    THelpWindow* window() const { return window_; }

private:
    bool FindHelpFile(std::string& name);
    THelpWindow* MakeWindow(const std::string& name, THelpWindow** reference);

    TProgram& program_;
    FileSystem& files_;
    Messages& messages_;
    std::function<std::string()> helpFileName_;
    THelpWindow* window_ = nullptr;
};

// ---- The printable manual ----

// Make Printable Manual: asks whether to make it (No stops; Esc stops too), then copies the
// manual line by line into `printName` with the box-drawing and control characters made
// plain ASCII, showing the line count in a "Filtering" progress window, and says where the
// copy is. Every outcome is reported through `messages`. True when the copy was written.
bool MakePrintableManual(FileSystem& files, Messages& messages, Progress& progress,
                         const std::string& manualName, const std::string& printName);
// One line of the manual made printable: in a code page 437 manual by its bytes, in a UTF-8
// manual by its characters (U+2554 as "+" as 201 is). Lines of blanks only stay as they are.
std::string PrintableLine(std::string_view line, bool utf8);

// ---- The topics ----

enum class HelpSubject { Menu, Command, Dialog, Option, Subject };

// One row of the help's topic table. Menu commands are named by their menu and item ("File",
// "Open"), dialogs by their title, options by their dialog label and the Settings field they
// set; subjects (batch mode, the files, ...) by a title of their own.
struct HelpTopicRow {
    HelpSubject subject;
    std::string_view topic;  // the topic's name in Pellux.TPC, at most 22 characters
    std::string_view menu;   // the menu of a command, the dialog of an option
    std::string_view label;  // item, dialog title, option label or subject title
    std::string_view field;  // the option's Settings field ("indentSpaces"), else empty
};
std::span<const HelpTopicRow> HelpTopicTable();
// The topic of the first row with this subject and label (and menu, when given); "" if none.
std::string_view HelpTopicFor(HelpSubject subject, std::string_view label,
                              std::string_view menu = {});
// The topic the help opens at.
constexpr std::string_view kHelpContentsTopic = "CONTENTS";
constexpr std::string_view kHelpIndexTopic = "INDEX";

}  // namespace pellux
