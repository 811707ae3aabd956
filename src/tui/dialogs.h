// Dialogs and their controls: static text, labels, input lines, buttons, check boxes, radio
// buttons, list viewers and history lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tui/windows.h"

namespace pellux {

class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, const std::string& title);
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;
    bool Valid(Command command) override;
};

// Text that wraps at the view's width; "\n" breaks a line and a line that starts with "\x03"
// is centred.
class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, const std::string& aText);
    void Draw() override;
    std::string_view GetPalette() const override;
    // The rows the text occupies at a width.
    static std::vector<std::string> Wrap(const std::string& text, int width);

    std::string text;
};

class TLabel : public TStaticText {
public:
    TLabel(const TRect& bounds, const std::string& aText, TView* aLink);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;

    TView* link;
    bool light = false;
};

class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, int aMaxLen);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    std::string_view GetPalette() const override;
    bool HasData() const override { return true; }
    void GetData(TDataValue& value) const override { value.text = data; }
    void SetData(const TDataValue& value) override;
    void SelectAll(bool enable);

    std::string data;
    int maxLen;
    int curPos = 0;
    int firstPos = 0;
    int selStart = 0;
    int selEnd = 0;

private:
    void DeleteSelection();
    void AdjustFirst();
};

// Button flags.
constexpr std::uint8_t bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04,
                       bfGrabFocus = 0x08;

class TButton : public TView {
public:
    TButton(const TRect& bounds, const std::string& aTitle, Command aCommand, std::uint8_t aFlags);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    std::string_view GetPalette() const override;
    virtual void Press();

    std::string title;
    Command command;
    std::uint8_t flags;
    bool amDefault;
};

// A column layout of items with one focused item; the base of check boxes and radio buttons.
class TCluster : public TView {
public:
    TCluster(const TRect& bounds, std::vector<std::string> aStrings);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;
    bool HasData() const override { return true; }
    void GetData(TDataValue& v) const override { v.word = value; }
    void SetData(const TDataValue& v) override;
    virtual bool Mark(int item) const = 0;
    virtual void Press(int item) = 0;
    virtual void MovedTo(int item) { (void)item; }
    virtual std::string Icon() const = 0;  // " [ ] " style, its marker at index 2
    virtual char Marker() const = 0;

    std::uint16_t value = 0;
    int sel = 0;
    std::vector<std::string> strings;

private:
    TPoint ItemPos(int item) const;
    int ItemAt(TPoint local) const;
    int ColumnWidth(int column) const;
};

class TCheckBoxes : public TCluster {
public:
    using TCluster::TCluster;
    bool Mark(int item) const override { return (value & (1u << item)) != 0; }
    void Press(int item) override { value = static_cast<std::uint16_t>(value ^ (1u << item)); }
    std::string Icon() const override { return " [ ] "; }
    char Marker() const override { return 'X'; }
};

class TRadioButtons : public TCluster {
public:
    using TCluster::TCluster;
    bool Mark(int item) const override { return value == item; }
    void Press(int item) override { value = static_cast<std::uint16_t>(item); }
    void MovedTo(int item) override { value = static_cast<std::uint16_t>(item); }
    std::string Icon() const override { return " ( ) "; }
    char Marker() const override { return '\x07'; }
};

// A list of items in one or more columns with a focused item; GetText supplies the items.
class TListViewer : public TView {
public:
    TListViewer(const TRect& bounds, int aNumCols, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    std::string_view GetPalette() const override;
    virtual std::string GetText(int item, int maxLen) const = 0;
    virtual void FocusItem(int item);
    virtual void SelectItem(int item);  // Enter or a double click
    void SetRange(int aRange);

    int numCols;
    int topItem = 0;
    int focused = 0;
    int range = 0;
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
};

class TListBox : public TListViewer {
public:
    TListBox(const TRect& bounds, int aNumCols, TScrollBar* aScrollBar);
    std::string GetText(int item, int maxLen) const override;
    void NewList(std::vector<std::string> aList);
    bool HasData() const override { return true; }
    void GetData(TDataValue& v) const override { v.word = static_cast<std::uint16_t>(focused); }
    void SetData(const TDataValue& v) override { FocusItem(v.word); }

    std::vector<std::string> list;
};

// The arrow beside an input line that offers the strings of history list `historyId`.
class THistory : public TView {
public:
    THistory(const TRect& bounds, TInputLine* aLink, int aHistoryId);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;
    void Record();  // adds the input line's text to the list

    TInputLine* link;
    int historyId;
};

// Adds text to a history list: moved to the end when present, the oldest dropped past 20.
void HistoryAdd(std::vector<std::string>& list, const std::string& text);

}  // namespace pellux
