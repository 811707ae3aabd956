// Views and groups: the rectangles of the screen that draw themselves and handle events.
//
// Drawing: the program paints the whole view tree, back to front, into one screen buffer before
// it waits for input; each view writes through Write* calls clipped to itself and its owners,
// with attributes found by mapping its palette through its owners' palettes. The backend sends
// only the cells that changed, so a repaint of everything costs little.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tui/backend.h"
#include "tui/objects.h"

namespace pellux {

// State flags.
constexpr std::uint16_t sfVisible = 0x001, sfCursorVis = 0x002, sfCursorIns = 0x004,
                        sfShadow = 0x008, sfActive = 0x010, sfSelected = 0x020,
                        sfFocused = 0x040, sfDragging = 0x080, sfDisabled = 0x100,
                        sfModal = 0x200, sfDefault = 0x400, sfExposed = 0x800;
// Option flags.
constexpr std::uint16_t ofSelectable = 0x001, ofTopSelect = 0x002, ofFirstClick = 0x004,
                        ofFramed = 0x008, ofPreProcess = 0x010, ofPostProcess = 0x020,
                        ofTileable = 0x080, ofCenterX = 0x100, ofCenterY = 0x200,
                        ofCentered = 0x300, ofValidate = 0x400;
// Grow modes: which edges follow the owner's bottom-right corner when it is resized.
constexpr std::uint8_t gfGrowLoX = 0x01, gfGrowLoY = 0x02, gfGrowHiX = 0x04, gfGrowHiY = 0x08,
                       gfGrowAll = 0x0F, gfGrowRel = 0x10;
// Drag modes.
constexpr std::uint8_t dmDragMove = 0x01, dmDragGrow = 0x02, dmLimitLoX = 0x10,
                       dmLimitLoY = 0x20, dmLimitHiX = 0x40, dmLimitHiY = 0x80,
                       dmLimitAll = 0xF0;

// Where the focused-event routing of a group stands.
enum class TPhase { focused, preProcess, postProcess };

// A line of cells built before it is written. A `char` argument is a glyph of the PC character
// set (the framework's frames, shades and arrows); text is UTF-8, and a byte that is no part of
// a valid UTF-8 sequence shows as its PC glyph. Control characters show as placeholders.
class TDrawBuffer {
public:
    TDrawBuffer() : cells_(256) {}
    void moveChar(int indent, char c, std::uint8_t attr, int count);
    // Writes str; returns the number of cells written.
    int moveStr(int indent, std::string_view str, std::uint8_t attr);
    // Writes str; text between "~" marks gets the high attribute.
    int moveCStr(int indent, std::string_view str, std::uint8_t lowAttr, std::uint8_t highAttr);
    // Writes the bytes of a document's text as the encoding reads them (a tab is one blank);
    // returns the number of cells written.
    int moveText(int indent, std::string_view text, TextEncoding encoding, std::uint8_t attr);
    void putAttribute(int indent, std::uint8_t attr);
    void putChar(int indent, char c);
    // One character; a wide one takes this cell and the next. Returns the cells it took.
    int putCodePoint(int indent, char32_t c, std::uint8_t attr);
    const TCell* data() const { return cells_.data(); }
    int size() const { return static_cast<int>(cells_.size()); }

private:
    // Writes one character read from text; `width` 0 adds a combining mark to the cell before.
    int putTextChar(int indent, const TextChar& tc, std::uint8_t attr);
    std::vector<TCell> cells_;
};

// One value of a dialog's data record: check boxes and radio buttons use word, input lines text.
struct TDataValue {
    std::uint16_t word = 0;
    std::string text;
    friend bool operator==(const TDataValue&, const TDataValue&) = default;
};
std::ostream& operator<<(std::ostream& os, const TDataValue& v);
// The values of a group's controls, in insertion order.
using TDataRecord = std::vector<TDataValue>;

class TGroup;
class TView;

// What the views of a tree reach through their root: the screen, the event queue and the
// program's shared lists. The program implements it.
class TViewHost {
public:
    virtual ~TViewHost() = default;
    virtual TScreenBuffer& Buffer() = 0;
    virtual void GetEvent(TEvent& event) = 0;
    virtual void PutEvent(const TEvent& event) = 0;
    virtual bool InputExhausted() const = 0;
    // Deletes a removed view once the event that removed it is finished.
    virtual void DeferDelete(TView* view) = 0;
    // History lists by number (most recent last).
    virtual std::vector<std::string>& History(int id) = 0;
};

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Geometry.
    TRect GetBounds() const { return {origin, origin + size}; }
    TRect GetExtent() const { return {{0, 0}, size}; }
    void SetBounds(const TRect& bounds);
    virtual void ChangeBounds(const TRect& bounds);
    void Locate(TRect bounds);  // applies the size limits
    void MoveTo(int x, int y);
    void GrowTo(int x, int y);
    virtual void SizeLimits(TPoint& min, TPoint& max);
    virtual void CalcBounds(TRect& bounds, TPoint delta);
    TPoint MakeGlobal(TPoint p) const;
    TPoint MakeLocal(TPoint p) const;
    bool MouseInView(TPoint global) const;

    // Drawing.
    virtual void Draw();
    // Asks for a repaint; it happens before the program next waits for input. Code that works
    // on without reading events (a long run) calls TProgram::Repaint to show the screen at once.
    void DrawView();
    virtual std::string_view GetPalette() const { return {}; }
    std::uint8_t MapColor(std::uint8_t index) const;
    // Two palette indexes packed as low byte (normal) and high byte (highlight).
    std::uint16_t GetColor(std::uint16_t indexes) const;
    void WriteBuf(int x, int y, int w, int h, const TDrawBuffer& b);
    void WriteLine(int x, int y, int w, int h, const TDrawBuffer& b);
    void WriteChar(int x, int y, char c, std::uint8_t color, int count);
    void WriteStr(int x, int y, std::string_view s, std::uint8_t color);
    void SetCursor(int x, int y) { cursor = {x, y}; }
    void ShowCursor() { SetState(sfCursorVis, true); }
    void HideCursor() { SetState(sfCursorVis, false); }

    // State.
    virtual void SetState(std::uint16_t aState, bool enable);
    bool GetState(std::uint16_t aState) const { return (state & aState) == aState; }
    void Select();
    void Focus();
    void Show();
    void Hide();
    bool Exposed() const;

    // Events.
    virtual void HandleEvent(TEvent& event);
    void ClearEvent(TEvent& event);
    void GetEvent(TEvent& event);
    void PutEvent(const TEvent& event);
    // Reads events until one of mask (or a button release) comes; false on the release.
    bool MouseEvent(TEvent& event, std::uint16_t mask);
    virtual bool Valid(Command command) { (void)command; return true; }
    virtual Command Execute();
    virtual void EndModal(Command command);
    void DragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

    // Data exchange.
    virtual bool HasData() const { return false; }
    virtual void GetData(TDataValue& value) const { (void)value; }
    virtual void SetData(const TDataValue& value) { (void)value; }

    TViewHost* Host() const;
    TView* TopView();  // the innermost modal view
    static void Destroy(TView* view);  // removes it from its owner and deletes it

    TGroup* owner = nullptr;
    TPoint origin;
    TPoint size;
    TPoint cursor;
    std::uint8_t growMode = 0;
    std::uint8_t dragMode = dmLimitLoY;
    std::uint16_t helpCtx = 0;
    std::uint16_t state = sfVisible;
    std::uint16_t options = 0;
    std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand;
    TViewHost* host = nullptr;  // set on the root only

private:
    void MoveGrow(TPoint p, TPoint s, TRect& limits, TPoint minSize, TPoint maxSize,
                  std::uint8_t mode);
};

class TGroup : public TView {
public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    void Insert(TView* p);  // on top; the group owns it
    void InsertBefore(TView* p, TView* target);
    void Remove(TView* p);  // gives up ownership
    void MakeFirst(TView* p);  // to the top of the z-order
    void PutBehindOthers(TView* p, TView* above);  // just above `above` (the back when null)
    const std::vector<TView*>& Subviews() const { return subviews_; }
    int IndexOf(const TView* p) const;

    void SetCurrent(TView* p);
    void SelectNext(bool forwards);
    void ResetCurrent();  // the topmost selectable view becomes current

    void Draw() override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    void ChangeBounds(const TRect& bounds) override;
    bool Valid(Command command) override;
    Command Execute() override;
    void EndModal(Command command) override;
    Command ExecView(TView* p);

    // The data of every control, in insertion order. The one-value forms stay visible too.
    using TView::GetData;
    using TView::SetData;
    void GetData(TDataRecord& record) const;
    void SetData(const TDataRecord& record);

    TView* current = nullptr;
    TPhase phase = TPhase::focused;
    Command endState = 0;

protected:
    void DeleteSubviews();

private:
    void DoHandle(TView* p, TEvent& event);
    bool Contains(const TView* p) const;
    std::vector<TView*> subviews_;  // back to front
};

// Sends a message event to receiver; the view that cleared it, or null.
void* Message(TView* receiver, std::uint16_t what, Command command, void* info);

// Palettes are byte strings; this builds one from a list of indexes or attributes.
template <std::size_t N>
std::string_view PaletteOf(const std::uint8_t (&bytes)[N]) {
    return {reinterpret_cast<const char*>(bytes), N};
}

}  // namespace pellux
