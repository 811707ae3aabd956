// The file dialog (a wildcard, the matching files and the subdirectories, an input line with a
// history list) and the change-directory dialog.
#pragma once

#include <string>
#include <vector>

#include "tui/dialogs.h"

namespace pellux {

// File dialog options: which buttons it has beside Cancel.
constexpr std::uint16_t fdOKButton = 0x0001, fdOpenButton = 0x0002;
constexpr Command cmFileOpen = 1100;

// True when name matches mask ("*" any run, "?" one character), letter case ignored; "*.*"
// matches every name, also one without a dot.
bool FileMaskMatch(std::string_view mask, std::string_view name);

struct TFileEntry {
    std::string name;
    bool directory = false;
};

class TFileList : public TListViewer {
public:
    TFileList(const TRect& bounds, TScrollBar* aScrollBar);
    std::string GetText(int item, int maxLen) const override;
    void FocusItem(int item) override;
    void SelectItem(int item) override;
    // The files of directory matching wildCard, then ".." (unless at the root) and the
    // subdirectories, each group sorted by name.
    void ReadDirectory(const std::string& directory, const std::string& wildCard);

    std::vector<TFileEntry> entries;
};

class TFileDialog : public TDialog {
public:
    TFileDialog(const std::string& aWildCard, const std::string& title, const std::string& inputName,
                std::uint16_t aOptions, int historyId);
    void HandleEvent(TEvent& event) override;
    bool Valid(Command command) override;
    // The full name of the file in the input line.
    std::string GetFileName() const;
    void ReadDirectory();

    std::string directory;  // ends in "/"
    std::string wildCard;
    TInputLine* fileName;
    TFileList* fileList;
    TStaticText* info;
    Command confirm = cmOK;  // the command of the first button

private:
    void ChangeTo(const std::string& dir);
};

class TChDirDialog : public TDialog {
public:
    TChDirDialog(std::uint16_t aOptions, int historyId);
    void HandleEvent(TEvent& event) override;
    bool Valid(Command command) override;
    void ShowDirectory(const std::string& dir);

    std::string directory;  // the directory the list shows
    TInputLine* dirInput;
    TListBox* dirList;

private:
    std::vector<std::string> subdirectories_;
};

// Joins and tidies a path: a relative name is taken from base; "." and ".." are resolved.
std::string ResolvePath(const std::string& base, const std::string& name);

}  // namespace pellux
