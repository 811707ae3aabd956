// Windows and what lives in them: frames, scroll bars, scrollers, the line-and-column
// indicator; the desktop with its background, Tile and Cascade.
#pragma once

#include <string>

#include "tui/views.h"

namespace pellux {

// Window flags.
constexpr std::uint8_t wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
// Window palettes.
enum class TWindowPalette { blue, cyan, gray };
constexpr int wnNoNumber = 0;
// Standard scroll bars on a window's frame.
constexpr std::uint16_t sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002;

class TWindow;
class TScrollBar;

class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    std::string_view GetPalette() const override;
};

class TWindow : public TGroup {
public:
    TWindow(const TRect& bounds, const std::string& title, int number);
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    void SizeLimits(TPoint& min, TPoint& max) override;
    std::string_view GetPalette() const override;
    virtual void Close();
    virtual void Zoom();
    // The interior: the extent shrunk by the frame.
    TRect Interior() const;
    // A scroll bar on the right frame (sbVertical) or the bottom frame, inserted; with
    // sbHandleKeyboard it also answers the keys its owner leaves.
    TScrollBar* StandardScrollBar(std::uint16_t aOptions);

    std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    int number;
    TWindowPalette palette = TWindowPalette::blue;
    TFrame* frame = nullptr;
    std::string title;
    TPoint minSize{16, 6};
};

class TScrollBar : public TView {
public:
    explicit TScrollBar(const TRect& bounds);
    void Draw() override;
    void HandleEvent(TEvent& event) override;
    std::string_view GetPalette() const override;
    void SetParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void SetRange(int aMin, int aMax) { SetParams(value, aMin, aMax, pgStep, arStep); }
    void SetValue(int aValue) { SetParams(aValue, minVal, maxVal, pgStep, arStep); }
    bool Vertical() const { return size.x == 1; }

    int value = 0;
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;

private:
    int ThumbPos() const;
    int Length() const { return (Vertical() ? size.y : size.x) - 2; }
    // The part under a local point: 0 = back arrow, 1 = forward arrow, 2 = page back,
    // 3 = page forward, 4 = thumb, -1 = outside.
    int PartAt(TPoint local) const;
    void Step(int part);
};

// A view that shows part of a larger area, following two scroll bars.
class TScroller : public TView {
public:
    TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
    void HandleEvent(TEvent& event) override;
    void ChangeBounds(const TRect& bounds) override;
    void SetState(std::uint16_t aState, bool enable) override;
    std::string_view GetPalette() const override;
    void ScrollTo(int x, int y);
    void SetLimit(int x, int y);
    virtual void ScrollDraw();  // takes the bars' values as the new delta

    TPoint delta;
    TPoint limit;
    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;

private:
    void ShowBars(bool show);
};

// The line-and-column indicator on a window's bottom frame.
class TIndicator : public TView {
public:
    explicit TIndicator(const TRect& bounds);
    void Draw() override;
    std::string_view GetPalette() const override;
    void SetValue(TPoint aLocation, bool aModified);

    TPoint location;
    bool modified = false;
};

class TBackground : public TView {
public:
    TBackground(const TRect& bounds, char pattern);
    void Draw() override;
    std::string_view GetPalette() const override;
    char pattern;
};

class TDeskTop : public TGroup {
public:
    explicit TDeskTop(const TRect& bounds);
    void HandleEvent(TEvent& event) override;
    // Tile and Cascade act on the visible tileable windows within r.
    void Tile(const TRect& r);
    void Cascade(const TRect& r);
    std::vector<TWindow*> TileableWindows() const;

    TBackground* background;
    bool tileColumnsFirst = false;
};

}  // namespace pellux
