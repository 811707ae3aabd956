// The menu bar with its drop-down boxes, and the status line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tui/views.h"

namespace pellux {

struct TMenu;

// One item: a command with its hot key and Param text, a submenu, or (empty name) a separator.
struct TMenuItem {
    std::string name;
    Command command = 0;
    KeyCode keyCode = kbNoKey;
    std::string param;
    bool disabled = false;
    std::shared_ptr<TMenu> subMenu;

    bool IsSeparator() const { return name.empty(); }
};

struct TMenu {
    std::vector<TMenuItem> items;
};

TMenuItem MenuItem(const std::string& name, Command command, KeyCode key = kbNoKey,
                   const std::string& param = {});
TMenuItem SubMenu(const std::string& name, std::vector<TMenuItem> items);
TMenuItem MenuSeparator();

// Shared by the bar and the boxes: the menu, the highlighted item, hot-key search.
class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, std::shared_ptr<TMenu> aMenu);
    std::string_view GetPalette() const override;
    // The enabled item anywhere below this menu whose key is code, or null.
    const TMenuItem* FindHotKey(KeyCode code) const;
    // The item of this menu whose "~" letter is c (case ignored), or -1.
    int FindLetter(char c) const;

    std::shared_ptr<TMenu> menu;
    int currentItem = -1;
};

class TMenuBox;

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, std::vector<TMenuItem> items);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    // Runs the menu with item first highlighted (and its box open when open is true); the
    // command chosen, or 0.
    Command Track(int first, bool open, const TEvent* mouseStart);
    // Where item i's title starts on the bar.
    int ItemX(int i) const;

private:
    int ItemAt(TPoint global) const;
    void Post(Command command);
};

// What a drop-down box reports to the bar.
enum class TMenuExit { chosen, cancelled, left, right, closeAll, letter, barMouse };

class TMenuBox : public TMenuView {
public:
    TMenuBox(TPoint where, std::shared_ptr<TMenu> aMenu, TMenuBar* root, int limitWidth);
    void Draw() override;
    // Runs the box; chosen gets the command, letter the hot letter, mouse the mouse event on
    // the bar, for the exits that carry them.
    TMenuExit Run(Command& chosen, char& letter, TEvent& mouse);
    static TPoint SizeFor(const TMenu& menu);

private:
    int ItemAt(TPoint global) const;
    void MoveBy(int step);
    TMenuBar* root_;
};

struct TStatusItem {
    std::string text;
    KeyCode keyCode = kbNoKey;
    Command command = 0;
};

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, std::vector<TStatusItem> aItems);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;
    // Turns a key of one of the items into its command; true when it did.
    bool TranslateKey(TEvent& event) const;

    std::vector<TStatusItem> items;

private:
    int ItemAt(TPoint global) const;
    int selected_ = -1;
};

}  // namespace pellux
