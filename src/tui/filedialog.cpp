/*
 * Lets the user pick a file from a directory listing or, in a second dialog, change the process's
 * working directory. The file list broadcasts the focused or double-clicked entry to its owner;
 * the dialog copies it into the input line or moves into that directory. Valid then decides
 * whether the typed text names a file or asks for another listing, so it changes state as well as
 * judging: a mask or a directory name refreshes the list and refuses the close. Both dialogs hold
 * their directory with a trailing slash and build full paths through ResolvePath.
 */
#include "tui/filedialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "text/text.h"
#include "tui/msgbox.h"

namespace pellux {

namespace fs = std::filesystem;

namespace {

// std::tolower is undefined for negative values, so a char with its high bit set has to pass
// through unsigned char first.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Names that differ only in letter case compare as equal, so std::sort may leave "Readme" and
// "README" in either order.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// current_path can fail, for instance when the working directory has been removed; the root then
// takes its place, so callers still get a path that ends in "/".
std::string CurrentDirectory() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? std::string("/") : WithSlash(p.string());
}

// The error_code overload makes a missing or unreachable path count as "not a directory" instead
// of throwing.
bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

bool FileMaskMatch(std::string_view mask, std::string_view name) {
    return mask == "*.*" || WildcardMatch(mask, name);
}

// Works on the text alone: symbolic links are not followed and the result need not exist. An
// absolute name ignores base, while "/home/u/" with "../x" gives "/home/x". A trailing slash is
// dropped except at the root, so callers that need one put it back with WithSlash. An empty name
// yields base itself.
std::string ResolvePath(const std::string& base, const std::string& name) {
    fs::path p(name);
    if (p.is_relative()) p = fs::path(base) / p;
    std::string s = p.lexically_normal().string();
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? std::string("/") : s;
}

// ---- TFileList ----

TFileList::TFileList(const TRect& bounds, TScrollBar* aScrollBar) : TListViewer(bounds, 2, aScrollBar, nullptr) {}

std::string TFileList::GetText(int item, int maxLen) const {
    if (item < 0 || item >= static_cast<int>(entries.size())) return {};
    const TFileEntry& e = entries[static_cast<std::size_t>(item)];
    std::string s = e.directory ? e.name + "/" : e.name;
    // A negative maxLen would turn into a huge size_t and return the whole text, hence the clamp
    // to 0.
    return s.substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
}

void TFileList::FocusItem(int item) {
    TListViewer::FocusItem(item);
    // Uses focused as the base call left it, not the requested item. The broadcast carries a
    // pointer into entries, which holds only until the next ReadDirectory replaces the vector.
    if (focused >= 0 && focused < static_cast<int>(entries.size()))
        Message(owner, evBroadcast, cmFileFocused, &entries[static_cast<std::size_t>(focused)]);
}

void TFileList::SelectItem(int item) {
    if (item >= 0 && item < static_cast<int>(entries.size()))
        Message(owner, evBroadcast, cmFileDoubleClicked, &entries[static_cast<std::size_t>(item)]);
}

void TFileList::ReadDirectory(const std::string& directory, const std::string& wildCard) {
    std::vector<TFileEntry> files, dirs;
    std::error_code ec;
    // A directory that cannot be opened gives no entries rather than an exception, and an error
    // midway ends the loop with what was read so far.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // A separate error code keeps one entry whose type cannot be read, such as a broken link,
        // from ending the whole loop through ec.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            // Directories skip the mask, so the user can still walk the tree while "*.cpp" hides
            // other files.
            dirs.push_back({name, true});
        } else if (it->is_regular_file(typeError) && FileMaskMatch(wildCard, name)) {
            files.push_back({name, false});
        }
    }
    auto byName = [](const TFileEntry& a, const TFileEntry& b) { return LessNoCase(a.name, b.name); };
    std::sort(files.begin(), files.end(), byName);
    std::sort(dirs.begin(), dirs.end(), byName);
    entries = std::move(files);
    if (directory != "/") entries.push_back({"..", true});
    entries.insert(entries.end(), dirs.begin(), dirs.end());
    focused = 0;
    topItem = 0;
    // Quietly: the input line keeps what the user typed until an item is focused.
    range = static_cast<int>(entries.size());
    // An empty listing, possible at the root, would give an upper limit of -1; the clamp makes it
    // 0.
    if (hScrollBar != nullptr) hScrollBar->SetParams(0, 0, std::max(0, range - 1), size.y, size.y);
    DrawView();
}

// ---- TFileDialog ----

TFileDialog::TFileDialog(const std::string& aWildCard, const std::string& title,
                         const std::string& inputName, std::uint16_t aOptions, int historyId)
    : TDialog({0, 0, 50, 19}, title) {
    options |= ofCentered;
    std::string mask = aWildCard;
    std::size_t slash = mask.rfind('/');
    directory = CurrentDirectory();
    if (slash != std::string::npos) {
        directory = WithSlash(ResolvePath(directory, mask.substr(0, slash + 1)));
        mask.erase(0, slash + 1);
    }
    wildCard = mask.empty() ? "*" : mask;

    fileName = new TInputLine({3, 3, 32, 4}, 255);
    Insert(fileName);
    Insert(new TLabel({2, 2, 3 + CStrLen(inputName) + 1, 3}, inputName, fileName));
    Insert(new THistory({32, 3, 35, 4}, fileName, historyId));
    auto* bar = new TScrollBar({3, 15, 35, 16});
    Insert(bar);
    fileList = new TFileList({3, 6, 35, 15}, bar);
    Insert(fileList);
    Insert(new TLabel({2, 5, 10, 6}, "~F~iles", fileList));
    int y = 3;
    bool first = true;
    if ((aOptions & fdOpenButton) != 0) {
        Insert(new TButton({37, y, 47, y + 2}, "~O~pen", cmFileOpen, first ? bfDefault : bfNormal));
        confirm = cmFileOpen;
        first = false;
        y += 3;
    }
    // Without an Open button the OK button is added even if its option is missing, so the dialog
    // has a default button and confirm keeps its initial cmOK. With both, Open sits at row 3 and
    // OK at row 6.
    if ((aOptions & fdOKButton) != 0 || first) {
        Insert(new TButton({37, y, 47, y + 2}, "O~K~", cmOK, first ? bfDefault : bfNormal));
        first = false;
        y += 3;
    }
    Insert(new TButton({37, y, 47, y + 2}, "Cancel", cmCancel, bfNormal));
    info = new TStaticText({2, 16, 48, 18}, "");
    Insert(info);
    TDataValue v;
    v.text = wildCard;
    fileName->SetData(v);
    // Has to come after fileList and info are created, since it writes to both.
    ReadDirectory();
}

void TFileDialog::ReadDirectory() {
    fileList->ReadDirectory(directory, wildCard);
    info->text = directory + wildCard;
    info->DrawView();
}

void TFileDialog::ChangeTo(const std::string& dir) {
    // Valid passes the directory field itself as dir; WithSlash works on its own copy, so the
    // assignment does not disturb its source.
    directory = WithSlash(dir);
    ReadDirectory();
    TDataValue v;
    v.text = wildCard;
    fileName->SetData(v);
}

// Trims outer blanks just as Valid does, so both resolve the same name. Blank input gives the
// directory itself, but Valid refuses that before a normal close.
std::string TFileDialog::GetFileName() const {
    std::string name = fileName->data;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    return ResolvePath(directory, name);
}

void TFileDialog::HandleEvent(TEvent& event) {
    TDialog::HandleEvent(event);
    if (event.what == evCommand && event.message.command == cmFileOpen) {
        EndModal(cmFileOpen);
        ClearEvent(event);
    } else if (event.what == evBroadcast && event.message.command == cmFileFocused &&
               event.message.infoPtr != nullptr) {
        const auto* entry = static_cast<const TFileEntry*>(event.message.infoPtr);
        TDataValue v;
        v.text = entry->directory ? entry->name + "/" + wildCard : entry->name;
        fileName->data = v.text;
        fileName->SelectAll(false);
        fileName->DrawView();
    } else if (event.what == evBroadcast && event.message.command == cmFileDoubleClicked &&
               event.message.infoPtr != nullptr) {
        const auto* entry = static_cast<const TFileEntry*>(event.message.infoPtr);
        ClearEvent(event);
        if (entry->directory) {
            // ResolvePath builds a new string before ChangeTo runs; this matters because ChangeTo
            // replaces the entries that entry points into.
            ChangeTo(ResolvePath(directory, entry->name));
        } else {
            fileName->data = entry->name;
            // A double-clicked file posts the first button's command, so it takes the same route
            // as pressing that button.
            PutEvent(TEvent::CommandEvent(confirm));
        }
    }
}

bool TFileDialog::Valid(Command command) {
    if (command == cmValid || command == cmCancel) return true;
    if (!TDialog::Valid(command)) return false;
    std::string name = fileName->data;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    // A name of blanks alone is refused without a message.
    if (name.empty()) return false;
    if (HasWildcard(name)) {
        std::size_t slash = name.rfind('/');
        if (slash != std::string::npos) {
            std::string dir = ResolvePath(directory, name.substr(0, slash + 1));
            // Checked before directory or wildCard is touched, so a mistyped path leaves the
            // current listing as it was.
            if (!IsDirectory(dir)) return false;
            directory = WithSlash(dir);
            name.erase(0, slash + 1);
        }
        wildCard = name;
        ChangeTo(directory);
        // The new listing is the whole answer to a mask; false stops the mask from being taken as
        // a file name.
        return false;
    }
    std::string full = ResolvePath(directory, name);
    if (IsDirectory(full)) {
        ChangeTo(full);
        return false;
    }
    // Existence is not tested, so the name of a file yet to be created passes too.
    return true;
}

// ---- TChDirDialog ----

TChDirDialog::TChDirDialog(std::uint16_t aOptions, int historyId) : TDialog({0, 0, 50, 17}, "Change Directory") {
    (void)aOptions;
    options |= ofCentered;
    dirInput = new TInputLine({3, 3, 42, 4}, 255);
    Insert(dirInput);
    Insert(new TLabel({2, 2, 19, 3}, "Directory ~n~ame", dirInput));
    Insert(new THistory({42, 3, 45, 4}, dirInput, historyId));
    auto* bar = new TScrollBar({32, 6, 33, 14});
    Insert(bar);
    dirList = new TListBox({3, 6, 32, 14}, 1, bar);
    Insert(dirList);
    Insert(new TLabel({2, 5, 19, 6}, "Directory ~t~ree", dirList));
    Insert(new TButton({35, 6, 45, 8}, "O~K~", cmOK, bfDefault));
    Insert(new TButton({35, 9, 45, 11}, "~C~hdir", cmChangeDir, bfBroadcast));
    Insert(new TButton({35, 12, 45, 14}, "~R~evert", cmRevert, bfBroadcast));
    ShowDirectory(CurrentDirectory());
}

void TChDirDialog::ShowDirectory(const std::string& dir) {
    directory = WithSlash(dir);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (!name.empty() && name[0] != '.' && it->is_directory(typeError)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    subdirectories_ = names;
    std::vector<std::string> rows;
    // Row 0 is the directory itself without indent; the rows below start with two blanks, which
    // HandleEvent cuts off again with substr(2). The two places must agree.
    rows.push_back(directory);
    if (directory != "/") rows.push_back("  ..");
    for (const std::string& n : names) rows.push_back("  " + n);
    dirList->NewList(rows);
    TDataValue v;
    // The input line shows "/home/u" for "/home/u/", but the root keeps its single slash.
    v.text = directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
    dirInput->SetData(v);
}

void TChDirDialog::HandleEvent(TEvent& event) {
    TDialog::HandleEvent(event);
    if (event.what != evBroadcast) return;
    Command c = event.message.command;
    // The Chdir button sends a broadcast, so it arrives here beside the list's own selection. It
    // uses the typed path unless the list has the focus; a selected row is used otherwise. In
    // "/home/u/" the row "  .." resolves to "/home", and row 0 just reads the same directory
    // again.
    if (c == cmListItemSelected || c == cmChangeDir) {
        int i = dirList->focused;
        std::string target = directory;
        if (c == cmChangeDir && dirList->GetState(sfFocused) == false) {
            target = ResolvePath(directory, dirInput->data);
        } else if (i >= 1 && i < static_cast<int>(dirList->list.size())) {
            std::string row = dirList->list[static_cast<std::size_t>(i)].substr(2);
            target = ResolvePath(directory, row);
        }
        if (IsDirectory(target)) ShowDirectory(target);
        ClearEvent(event);
    } else if (c == cmRevert) {
        // Browsing does not touch the process's working directory until OK, so reading it again
        // brings back the starting point.
        ShowDirectory(CurrentDirectory());
        ClearEvent(event);
    }
}

bool TChDirDialog::Valid(Command command) {
    if (command != cmOK) return true;
    std::string target = ResolvePath(directory, dirInput->data);
    std::error_code ec;
    // Setting ec by hand sends a missing directory down the same error path as a failing
    // current_path, such as one without permission.
    if (!IsDirectory(target)) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
        fs::current_path(target, ec);
    }
    if (ec) {
        // Under a host that is not a TProgram no message appears, but the close is still refused.
        if (auto* program = dynamic_cast<TProgram*>(Host()))
            MessageBox(*program, "Invalid directory -- " + target, mfError | mfOKButton);
        return false;
    }
    return true;
}

}  // namespace pellux
