// Windows on the desktop, Tile and Cascade, menus and the status line, the file dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tui/filedialog.h"
#include "tui_test_support.h"

namespace pellux {
namespace {

// Makes a 30 by 10 window carrying ofTileable, the flag that Tile and Cascade go by. The callers
// hand it to the desktop with Insert and do not delete it themselves.
TWindow* TileableWindow(const std::string& title) {
    auto* w = new TWindow({0, 0, 30, 10}, title, wnNoNumber);
    w->options |= ofTileable;
    return w;
}

TEST(DeskTopTest, TileColumnsFirstPutsTwoWindowsSideBySide) {
    // The screen is declared before the app so that it is destroyed after it: the app paints to
    // this backend. The default screen is 80 by 25, and the menu bar and status line leave the
    // desktop 80 by 23.
    MemoryBackend screen;
    TestApp app(screen);
    app.deskTop->tileColumnsFirst = true;
    TWindow* a = TileableWindow("A");
    TWindow* b = TileableWindow("B");
    app.deskTop->Insert(a);
    app.deskTop->Insert(b);
    app.Tile();
    // Rectangles hold left, top, right and bottom, with the last two just outside. The 80 columns
    // split at 40, so the windows touch without overlapping.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 40, 23}));
    EXPECT_EQ(b->GetBounds(), (TRect{40, 0, 80, 23}));

    TWindow* c = TileableWindow("C");
    app.deskTop->Insert(c);
    app.Tile();
    // Two columns: the first holds one window, the second two.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 40, 23}));
    // 23 rows do not halve evenly: the split falls at 23 / 2 = 11, so the upper window gets 11
    // rows and the lower one 12.
    EXPECT_EQ(b->GetBounds(), (TRect{40, 0, 80, 11}));
    EXPECT_EQ(c->GetBounds(), (TRect{40, 11, 80, 23}));
}

TEST(DeskTopTest, TileSkipsWindowsThatAreNotTileable) {
    MemoryBackend screen;
    TestApp app(screen);
    app.deskTop->tileColumnsFirst = true;
    TWindow* a = TileableWindow("A");
    auto* fixed = new TWindow({5, 5, 25, 12}, "fixed", wnNoNumber);
    app.deskTop->Insert(a);
    app.deskTop->Insert(fixed);
    app.Tile();
    // The fixed window is not counted when the space is shared out, otherwise A would get only
    // half of the desktop.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 80, 23}));
    EXPECT_EQ(fixed->GetBounds(), (TRect{5, 5, 25, 12}));
}

TEST(DeskTopTest, CascadeOffsetsEachWindowByOne) {
    MemoryBackend screen;
    TestApp app(screen);
    TWindow* a = TileableWindow("A");
    TWindow* b = TileableWindow("B");
    TWindow* c = TileableWindow("C");
    for (TWindow* w : {a, b, c}) app.deskTop->Insert(w);
    app.Cascade();
    // Only the top left corner steps by one per window, in insertion order. The bottom right
    // corner stays at (80, 23), so later windows are smaller.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 80, 23}));
    EXPECT_EQ(b->GetBounds(), (TRect{1, 1, 80, 23}));
    EXPECT_EQ(c->GetBounds(), (TRect{2, 2, 80, 23}));
    EXPECT_EQ(app.deskTop->current, c);
}

TEST(DeskTopTest, NextPreviousZoomAndCloseCommands) {
    MemoryBackend screen;
    TestApp app(screen);
    TWindow* a = TileableWindow("A");
    TWindow* b = TileableWindow("B");
    TWindow* c = TileableWindow("C");
    for (TWindow* w : {a, b, c}) app.deskTop->Insert(w);
    ASSERT_EQ(app.deskTop->current, c);
    // Feeds a command straight into HandleEvent, without the event loop, so the state can be
    // checked after each step.
    auto command = [&](Command cmd) {
        TEvent e = TEvent::CommandEvent(cmd);
        app.HandleEvent(e);
    };
    // The last inserted window is current, so next wraps round to the first one: c, a, b. The two
    // cmPrev commands then walk the same ring backwards to c.
    command(cmNext);
    EXPECT_EQ(app.deskTop->current, a);
    command(cmNext);
    EXPECT_EQ(app.deskTop->current, b);
    command(cmPrev);
    EXPECT_EQ(app.deskTop->current, a);
    command(cmPrev);
    EXPECT_EQ(app.deskTop->current, c);
    EXPECT_TRUE(c->GetState(sfActive));
    EXPECT_FALSE(a->GetState(sfActive));

    // Zoom is a toggle: the first one fills the desktop, the second brings back the bounds from
    // before.
    command(cmZoom);
    EXPECT_EQ(c->GetBounds(), (TRect{0, 0, 80, 23}));
    command(cmZoom);
    EXPECT_EQ(c->GetBounds(), (TRect{0, 0, 30, 10}));

    // Close acts on the current window, which is c. From here on c serves only as an address to
    // look for, and its members are not read.
    command(cmClose);
    EXPECT_EQ(app.deskTop->IndexOf(c), -1);
    EXPECT_NE(app.deskTop->current, nullptr);
    EXPECT_NE(app.deskTop->current, c);
}

// The events are queued first and Run then takes them in order, ending when the script is used up.
// Mouse points are global while bounds are relative to the desktop, which starts one row lower
// because of the menu bar.
TEST(DeskTopTest, WindowsMoveAndGrowByMouseAndKeyboard) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({10, 5, 40, 15}, "W", wnNoNumber);
    app.deskTop->Insert(w);
    // Drag the title line (global row 6) five columns right and two lines down.
    screen.pushDrag({20, 6}, {25, 8});
    // Drag the bottom-right corner (global 39, 15) to make it bigger.
    screen.pushDrag({44, 17}, {49, 19});
    // Keyboard: cmResize, then two Rights and Enter.
    screen.push(TEvent::CommandEvent(cmResize));
    // After the two drags the bounds are (15, 7, 50, 19). Plain arrows in this mode move the
    // window and keep its size, so two steps to the right add 2 to both the left and the right
    // edge.
    screen.pushKey(kbRight);
    screen.pushKey(kbRight);
    screen.pushKey(kbEnter);
    app.Run();
    EXPECT_EQ(w->GetBounds(), (TRect{17, 7, 52, 19}));
}

TEST(DeskTopTest, CloseIconClosesTheWindow) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({10, 5, 40, 15}, "W", wnNoNumber);
    app.deskTop->Insert(w);
    // The icon covers global columns 12 to 14, as the window starts at 10, and 13 is its middle.
    // Row 6 is the window's top row 5 plus 1 for the menu bar.
    screen.pushClick({13, 6});  // "[■]" at columns 2 to 4 of the frame
    app.Run();
    EXPECT_EQ(app.deskTop->IndexOf(w), -1);
}

TEST(DeskTopTest, FrameShowsTitleAndIconsOnScreen) {
    MemoryBackend screen;
    TestApp app(screen);
    app.deskTop->Insert(new TWindow({10, 5, 40, 15}, "Title", wnNoNumber));
    app.Run();  // nothing scripted: one paint, then the end
    // The arguments of cells are row, column and number of cells, the reverse of the x, y order in
    // a TPoint.
    EXPECT_EQ(screen.cells(6, 10, 6), "╔═[■]═");
    EXPECT_TRUE(Contains(screen.cells(6, 10, 30), " Title "));
    // The window's last column is 39, so these five cells from 35 on end exactly at its corner.
    EXPECT_EQ(screen.cells(6, 35, 5), "[↑]═╗");
}

// Cells, bytes and characters differ in these titles, so code that measured or cut by bytes would
// misplace the title or split a character.
TEST(DeskTopTest, FrameCutsAndCentresAUtf8TitleByCells) {
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += "\xC3\xA9";  // e-acute: two bytes, one cell
    std::string kept;
    // Eleven accents and ".pas" are what is left of the name. With the dots and a blank at each
    // end that makes 20 cells, and (30 - 20) / 2 = 5 cells into the frame is screen column 15.
    for (int i = 0; i < 11; ++i) kept += "\xC3\xA9";
    struct Case {
        const char* name;
        std::string title;
        int x;  // where the shown title starts on the screen
        std::string shown;
    };
    const Case cases[] = {
        {"a wide-character name is centred by its cells", "日本語.pas", 19, " 日本語.pas "},
        {"a long name keeps its last 16 cells", accents + ".pas", 15, " ..." + kept + ".pas "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen and app for each row, so that the frame read back belongs to this title and
        // not to a window from the row before.
        MemoryBackend screen;
        TestApp app(screen);
        app.deskTop->Insert(new TWindow({10, 5, 40, 15}, c.title, wnNoNumber));
        app.Run();
        // TextWidth gives the number of cells to read; the byte length of the expected text would
        // read past the title.
        EXPECT_EQ(screen.cells(6, c.x, TextWidth(c.shown)), c.shown);
    }
}

TEST(IndicatorTest, DrawsLineAndColumnWithColonOnTheEighthCell) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 40, 10}, "W", wnNoNumber);
    // The indicator lies on the window's bottom frame line, row 9, which is row 10 of the screen.
    auto* ind = new TIndicator({2, 9, 16, 10});
    w->Insert(ind);
    app.deskTop->Insert(w);
    struct Case {
        TPoint location;
        bool modified;
        std::string row;
    };
    // Locations count from 0 and are shown from 1, line first: x 4 and y 119 read "120:5". The
    // number of digits before the colon varies, yet the colon stays put. The modified mark takes
    // the first cell.
    const Case cases[] = {
        {{0, 0}, false, "═════ 1:1 ════"},
        {{4, 119}, true, "☼══ 120:5 ════"},
    };
    for (const Case& c : cases) {
        ind->SetValue(c.location, c.modified);
        app.Repaint();
        EXPECT_EQ(screen.cells(10, 2, 14), c.row);
        EXPECT_EQ(screen.cells(10, 2 + 7, 1), ":");
    }
}

TEST(ScrollerTest, ScrollBarsDriveTheDelta) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 40, 12}, "S", wnNoNumber);
    auto* h = new TScrollBar({1, 11, 39, 12});
    auto* v = new TScrollBar({39, 1, 40, 11});
    w->Insert(h);
    w->Insert(v);
    // The scroller gets both bars and works through them: its limits set their ranges, and a
    // change of a bar's value comes back as a new delta.
    auto* s = new TScroller({1, 1, 39, 11}, h, v);
    w->Insert(s);
    app.deskTop->Insert(w);
    s->SetLimit(100, 50);
    // A bar's maximum is the limit less what is visible. The scroller shows 38 columns and 10
    // rows, so 50 - 10 = 40 and 100 - 38 = 62.
    EXPECT_EQ(v->maxVal, 40);
    EXPECT_EQ(h->maxVal, 62);
    s->ScrollTo(5, 7);
    EXPECT_EQ(s->delta, (TPoint{5, 7}));
    // Targets beyond the end are pulled back to the maximum of each bar.
    s->ScrollTo(500, 500);
    EXPECT_EQ(s->delta, (TPoint{62, 40}));
    // A click on the vertical bar's up arrow (global 39, 2) steps back one line.
    screen.pushClick({39, 2});
    app.Run();
    EXPECT_EQ(s->delta.y, 39);
}

TEST(MenuTest, F10ThenDownOpensTheFirstMenuAndEnterChooses) {
    MemoryBackend screen;
    // The menu box is gone again by the end of the run, so the frames in between have to be kept
    // to prove that it was drawn.
    screen.keepFrames = true;
    TestApp app(screen);
    app.menuBar->menu->items = {SubMenu("~F~ile", {MenuItem("~O~pen", 1001, kbF3, "F3"), MenuSeparator(),
                                                  MenuItem("E~x~it", cmQuit, kbAltX, "Alt-X")}),
                                SubMenu("~E~dit", {MenuItem("~C~opy", 1002), MenuItem("~P~aste", 1003)})};
    screen.pushKey(kbF10);
    screen.pushKey(kbDown);
    screen.pushKey(kbEnter);
    // Alt-E opens the Edit menu with its first item chosen, so one Down reaches Paste, command
    // 1003.
    screen.pushKey(kbAltE);
    screen.pushKey(kbDown);
    screen.pushKey(kbEnter);
    screen.pushKey(kbAltE);
    // The letter between the tildes picks its item at once, without Enter.
    screen.pushKey('p');
    // No menu is open at this point: the item's shortcut key works on its own and gives 1001
    // again.
    screen.pushKey(kbF3);
    app.Run();
    EXPECT_EQ(app.commands, (std::vector<Command>{1001, 1003, 1003, 1001}));
    bool sawFileBox = false;
    for (const std::string& f : screen.frames)
        if (Contains(f, "Open     F3") && Contains(f, "Exit  Alt-X")) sawFileBox = true;
    EXPECT_TRUE(sawFileBox);
    // The last frame shows that choosing an item also takes the box off the screen.
    EXPECT_FALSE(Contains(screen.frames.back(), "Open"));
}

TEST(MenuTest, EscClosesTheBoxThenTheBarAndStatusKeysStillWork) {
    MemoryBackend screen;
    screen.keepFrames = true;
    TestApp app(screen);
    app.menuBar->menu->items = {SubMenu("~F~ile", {MenuItem("~O~pen", 1001, kbF3, "F3")}),
                                SubMenu("~E~dit", {MenuItem("~C~opy", 1002)})};
    screen.pushKey(kbF10);
    screen.pushKey(kbDown);
    screen.pushKey(kbRight);  // moves to the Edit menu, still open
    screen.pushKey(kbEsc);    // closes the box
    screen.pushKey(kbAltX);   // a status-line key leaves the menu and ends the program
    screen.pushKey(kbF3);     // never reached
    app.Run();
    // F3 would have given 1001 if it had been read, so an empty list also shows that the program
    // ended before it. Quitting itself is not recorded here.
    EXPECT_TRUE(app.commands.empty());
    bool sawEditBox = false;
    for (const std::string& f : screen.frames)
        if (Contains(f, "Copy")) sawEditBox = true;
    EXPECT_TRUE(sawEditBox);
    EXPECT_FALSE(screen.exhausted());  // Alt-X ended the run with F3 left over
}

TEST(MenuTest, MouseOpensAMenuAndChoosesAnItem) {
    MemoryBackend screen;
    TestApp app(screen);
    app.menuBar->menu->items = {SubMenu("~F~ile", {MenuItem("~O~pen", 1001), MenuItem("~S~ave", 1002)})};
    screen.pushClick({2, 0});  // " File " starts at column 1
    // The box hangs below the bar with its frame on row 1, so Open is on row 2 and Save on row 3.
    screen.pushClick({4, 3});  // the second item of the box
    app.Run();
    EXPECT_EQ(app.commands, (std::vector<Command>{1002}));
}

TEST(StatusLineTest, KeysAndClicksBecomeCommands) {
    MemoryBackend screen;
    TestApp app(screen);
    app.statusLine->items.push_back({"~F9~ Make", kbF9, 1009});
    app.Repaint();
    // The tildes only mark the highlighted part and take no cells. Each item is shown with a blank
    // on both sides, which makes 12 + 10 + 9 = 31 cells.
    EXPECT_EQ(screen.cells(24, 0, 31), " Alt-X Exit  F10 Menu  F9 Make ");
    screen.pushKey(kbF9);
    // The third item covers columns 22 to 30, blanks included, so the click at 25 hits it and
    // gives the same command as the key.
    screen.pushClick({25, 24});
    app.Run();
    EXPECT_EQ(app.commands, (std::vector<Command>{1009, 1009}));
}

class FileDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        dir_ = std::filesystem::path(testing::TempDir()) / ("tui_files_" + std::to_string(::getpid()));
        // Files left by an aborted run under the same id would show up in the lists, so they go
        // first.
        std::filesystem::remove_all(dir_);
        // Creates dir_ as well as "sub", and must come before the files are written, since opening
        // a file does not create its directory.
        std::filesystem::create_directories(dir_ / "sub");
        for (const char* name : {"b.pas", "A.PAS", "notes.txt", "sub/inner.pas"})
            std::ofstream(dir_ / name) << "x\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// Turns the list into plain strings, with a slash after directories so that a file and a directory
// of the same name can be told apart.
std::vector<std::string> Names(const TFileList& list) {
    std::vector<std::string> names;
    for (const TFileEntry& e : list.entries) names.push_back(e.directory ? e.name + "/" : e.name);
    return names;
}

TEST_F(FileDialogTest, ListsMatchingFilesThenDirectoriesAndEntersASubdirectory) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* d = new TFileDialog(dir_.string() + "/*.pas", "Open Source File", "~N~ame", fdOpenButton, 100);
    // The mask filters files only: notes.txt is left out, but the parent and "sub" are listed
    // although neither matches "*.pas".
    EXPECT_EQ(Names(*d->fileList), (std::vector<std::string>{"A.PAS", "b.pas", "../", "sub/"}));
    // Tab to the list, down to "sub", Enter (the Open button): the dialog stays and lists it.
    screen.pushKey(kbTab);
    // The list starts on A.PAS, so three steps pass b.pas and the parent and stop on "sub".
    for (int i = 0; i < 3; ++i) screen.pushKey(kbDown);
    screen.pushKey(kbEnter);
    Command result = app.deskTop->ExecView(d);
    EXPECT_EQ(result, cmCancel);  // the script ran out with the dialog still open
    EXPECT_EQ(d->directory, (dir_ / "sub").string() + "/");
    EXPECT_EQ(Names(*d->fileList), (std::vector<std::string>{"inner.pas", "../"}));
    // The input line holds the mask again and not the name of the directory that was entered, so
    // the new directory is listed with the same filter.
    EXPECT_EQ(d->fileName->data, "*.pas");
    // ExecView leaves the dialog alive after it ends, so its fields can be read here, and the test
    // deletes it.
    delete d;
}

TEST_F(FileDialogTest, TypedNameOrWildcardInTheInputLine) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* d = new TFileDialog(dir_.string() + "/*.pas", "Open Source File", "~N~ame", fdOpenButton, 100);
    // Typing replaces the "*.pas" already in the line, otherwise the two masks would run together.
    screen.pushText("*.txt");
    screen.pushKey(kbEnter);  // a new wildcard: listed, not chosen
    // A typed name is taken relative to the listed directory and need not match the current mask,
    // "*.txt".
    screen.pushText("sub/inner.pas");
    screen.pushKey(kbEnter);
    Command result = app.deskTop->ExecView(d);
    EXPECT_EQ(result, cmFileOpen);
    EXPECT_EQ(d->wildCard, "*.txt");
    // GetFileName gives the full path, while the history keeps the name as it was typed.
    EXPECT_EQ(d->GetFileName(), (dir_ / "sub" / "inner.pas").string());
    // The chosen name went into history list 100.
    EXPECT_EQ(app.History(100).back(), "sub/inner.pas");
    delete d;
}

// A mask must match up to the end of the name, so "*.STY" rejects "x.sty.bak". Unlike
// WildcardMatch, "*.*" here also accepts a name without a dot.
TEST(FileMaskTest, CaseBlindWildcards) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {{"*.PAS", "prog.pas", true}, {"*.pas", "PROG.PAS", true}, {"*.pas", "prog.pp", false},
                          {"*.*", "Makefile", true},   {"a?c.*", "abc.x", true},    {"*.STY", "x.sty.bak", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.name);
        EXPECT_EQ(FileMaskMatch(c.mask, c.name), c.match);
    }
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST(HistoryTest, DownOnTheInputLineOffersTheListMostRecentFirst) {
    MemoryBackend screen;
    TestApp app(screen);
    // The list is stored oldest first and shown the other way round, so the second line offered is
    // "one".
    app.History(7) = {"one", "two"};
    auto* d = new TDialog({0, 0, 40, 12}, "H");
    auto* input = new TInputLine({2, 2, 20, 3}, 20);
    d->Insert(input);
    // Ties the history button to this input line and to list 7; Down in the line opens that list.
    d->Insert(new THistory({20, 2, 23, 3}, input, 7));
    d->Insert(new TButton({2, 8, 12, 10}, "O~K~", cmOK, bfDefault));
    screen.pushKey(kbDown);   // opens the list: "two", "one"
    screen.pushKey(kbDown);
    screen.pushKey(kbEnter);  // takes "one"
    screen.pushText("!");
    screen.pushKey(kbEnter);  // OK, which records the line
    EXPECT_EQ(app.deskTop->ExecView(d), cmOK);
    // The first character typed after the choice replaces "one" instead of extending it.
    EXPECT_EQ(input->data, "!");
    // The new text goes to the end, and picking "one" did not move or repeat it. Only the OK put
    // an entry in.
    EXPECT_EQ(app.History(7), (std::vector<std::string>{"one", "two", "!"}));
    delete d;
}

TEST(HistoryTest, TheChosenEntryReplacesTheLine) {
    MemoryBackend screen;
    TestApp app(screen);
    app.History(7) = {"one", "two"};
    auto* d = new TDialog({0, 0, 40, 12}, "H");
    auto* input = new TInputLine({2, 2, 20, 3}, 20);
    d->Insert(input);
    d->Insert(new THistory({20, 2, 23, 3}, input, 7));
    screen.pushKey(kbDown);
    screen.pushKey(kbDown);
    screen.pushKey(kbEnter);
    // Enter only closes the list here. The dialog has no button to end it, so it ends when the
    // script runs out, and the result is not looked at.
    app.deskTop->ExecView(d);
    EXPECT_EQ(input->data, "one");
    delete d;
}

TEST(ChDirDialogTest, EntersASubdirectoryAndMakesItCurrent) {
    namespace fs = std::filesystem;
    // The current directory belongs to the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    fs::path saved = fs::current_path();
    fs::path dir = fs::path(testing::TempDir()) / ("tui_chdir_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // The dialog starts from the current directory, so this has to come before it is built.
    fs::current_path(dir);
    {
        MemoryBackend screen;
        TestApp app(screen);
        auto* d = new TChDirDialog(0, 101);
        // The expected path is read back from the system and not taken from dir, because the two
        // can differ when a symbolic link is part of the path. The entries below it are indented
        // by two blanks.
        EXPECT_EQ(d->dirList->list, (std::vector<std::string>{fs::current_path().string() + "/", "  ..", "  sub"}));
        screen.pushKey(kbTab);  // the list
        screen.pushKey(kbDown);
        screen.pushKey(kbDown);
        screen.pushKey(' ');      // into "sub"
        screen.pushKey(kbEnter);  // OK
        // OK makes the chosen directory current for the process, so the calls to current_path
        // below already return "sub".
        EXPECT_EQ(app.deskTop->ExecView(d), cmOK);
        EXPECT_EQ(d->dirInput->data, (fs::current_path()).string());
        EXPECT_EQ(fs::current_path().filename(), "sub");
        delete d;
    }
    // Leave the directory before deleting it, or the process would be left with a current
    // directory that no longer exists.
    fs::current_path(saved);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

// The bars sit on the frame and keep their distance from its edges: the vertical one starts and
// ends one row inside, the horizontal one two columns inside.
TEST(ScrollerTest, StandardScrollBarsFollowTheWindowWhenItGrows) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 40, 12}, "S", wnNoNumber);
    TScrollBar* v = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* h = w->StandardScrollBar(sbHorizontal);
    app.deskTop->Insert(w);
    EXPECT_EQ(v->GetBounds(), (TRect{39, 1, 40, 11}));
    EXPECT_EQ(h->GetBounds(), (TRect{2, 11, 38, 12}));
    // sbHandleKeyboard shows up as ofPostProcess, the option that lets a view see keys after the
    // focused one has had its turn.
    EXPECT_NE(v->options & ofPostProcess, 0);
    // The window grows by 20 columns and 8 rows: the vertical bar moves right by 20 and gets 8
    // longer, the horizontal one moves down by 8 and gets 20 longer.
    w->Locate({0, 0, 60, 20});
    EXPECT_EQ(v->GetBounds(), (TRect{59, 1, 60, 19}));
    EXPECT_EQ(h->GetBounds(), (TRect{2, 19, 58, 20}));
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST(ProgramTest, TerminalResizeMovesTheBarsAndGrowsTheDesktop) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 40, 23}, "W", wnNoNumber);
    app.deskTop->Insert(w);
    // The new size is picked up inside Run, so nothing is checked before that.
    screen.resizeScreen(100, 30);
    app.Run();
    EXPECT_EQ(app.GetBounds(), (TRect{0, 0, 100, 30}));
    EXPECT_EQ(app.menuBar->GetBounds(), (TRect{0, 0, 100, 1}));
    EXPECT_EQ(app.statusLine->GetBounds(), (TRect{0, 29, 100, 30}));
    EXPECT_EQ(app.deskTop->GetBounds(), (TRect{0, 1, 100, 29}));
    // The desktop grows from 80 by 23 to 100 by 28, so half its width becomes 40 * 100 / 80 = 50,
    // and the full height stays the full height.
    EXPECT_EQ(w->GetBounds(), (TRect{0, 0, 50, 28}));  // in proportion
    app.Repaint();
    EXPECT_EQ(screen.cells(29, 0, 12), " Alt-X Exit ");
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

// A view that refuses one command in Valid.
class Refusing : public TView {
public:
    Refusing(Command refused) : TView({1, 1, 2, 2}), refused_(refused) {}
    // Counts the question before answering it, so a test can tell a refusal from a view that was
    // not asked at all.
    bool Valid(Command command) override {
        ++asked;
        return command != refused_;
    }
    int asked = 0;

private:
    Command refused_;
};

// Closing, quitting and inserting each ask the views inside a window through Valid, and one
// refusal is enough to stop the action.
TEST(ValidTest, CloseAndQuitAskTheViewsAndNewWindowsAreValidated) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 30, 10}, "W", wnNoNumber);
    auto* keep = new Refusing(cmClose);
    w->Insert(keep);
    app.deskTop->Insert(w);
    TEvent e = TEvent::CommandEvent(cmClose);
    app.HandleEvent(e);
    EXPECT_NE(app.deskTop->IndexOf(w), -1);  // still there
    // One close command asks the view exactly once; a second question could show the user the same
    // prompt twice.
    EXPECT_EQ(keep->asked, 1);

    auto* q = new TWindow({0, 0, 30, 10}, "Q", wnNoNumber);
    q->Insert(new Refusing(cmQuit));
    app.deskTop->Insert(q);
    screen.pushKey(kbAltX);  // refused: the loop goes on
    // The view in Q refuses only cmQuit, so it lets this command through.
    screen.push(TEvent::CommandEvent(cmClose));
    // Reaches the command list only if the loop survived the refused Alt-X.
    screen.push(TEvent::CommandEvent(1234));
    app.Run();
    EXPECT_EQ(app.commands, (std::vector<Command>{1234}));

    auto* bad = new TWindow({0, 0, 30, 10}, "bad", wnNoNumber);
    bad->Insert(new Refusing(cmValid));
    // InsertWindow asks with cmValid before it accepts a window and returns null on a refusal, so
    // callers must check the result before using it.
    EXPECT_EQ(app.InsertWindow(bad), nullptr);
    EXPECT_NE(app.InsertWindow(new TWindow({0, 0, 30, 10}, "good", wnNoNumber)), nullptr);
}

TEST(ScrollBarTest, HeldButtonRepeatsTheStep) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 30, 12}, "W", wnNoNumber);
    TScrollBar* v = w->StandardScrollBar(sbVertical);
    app.deskTop->Insert(w);
    // The arguments are value, minimum, maximum, page step and arrow step.
    v->SetParams(0, 0, 50, 9, 1);
    TPoint down = v->MakeGlobal({0, v->size.y - 1});  // the down arrow
    screen.push(TEvent::Mouse(evMouseDown, down));
    // The press itself makes one step and each of the three repeats another, which brings the
    // value to 4.
    for (int i = 0; i < 3; ++i) screen.push(TEvent::Mouse(evMouseAuto, down));
    screen.push(TEvent::Mouse(evMouseAuto, {0, 20}));  // off the arrow: no step
    screen.push(TEvent::Mouse(evMouseUp, down));
    // With 4 out of 50 the thumb is still near the top, so this row lies between it and the down
    // arrow, and a click there moves a whole page of 9.
    TPoint page = v->MakeGlobal({0, v->size.y - 3});  // below the thumb
    screen.pushClick(page);
    app.Run();
    EXPECT_EQ(v->value, 4 + 9);
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

// A view counts as exposed only when its chain of owners reaches the screen. Putting v into w is
// not enough while w stands alone; inserting w then sets the flag on v too.
TEST(StateTest, ExposedFollowsInsertionIntoTheShownTree) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* w = new TWindow({0, 0, 30, 10}, "W", wnNoNumber);
    auto* v = new TView({1, 1, 5, 2});
    w->Insert(v);
    EXPECT_FALSE(v->GetState(sfExposed));
    app.deskTop->Insert(w);
    EXPECT_TRUE(v->GetState(sfExposed));
    EXPECT_TRUE(w->GetState(sfActive | sfSelected | sfFocused));
    // Remove takes the window out without destroying it, clears the states of both views, and
    // leaves the test to delete it.
    app.deskTop->Remove(w);
    EXPECT_FALSE(v->GetState(sfExposed));
    EXPECT_FALSE(w->GetState(sfSelected));
    delete w;
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST(MenuTest, ClickingTheOpenTitleClosesTheMenuAndAnotherTitleSwitches) {
    MemoryBackend screen;
    screen.keepFrames = true;
    TestApp app(screen);
    app.menuBar->menu->items = {SubMenu("~F~ile", {MenuItem("~O~pen", 1001)}),
                                SubMenu("~E~dit", {MenuItem("~C~opy", 1002)})};
    screen.pushClick({2, 0});  // opens File
    screen.pushClick({8, 0});  // " Edit " starts at column 7: switches to Edit
    screen.pushClick({8, 0});  // its own title again: closes
    screen.pushKey(kbF3);      // an ordinary key afterwards reaches the program
    // Arrives as a command only if the third click really ended the menu and gave events back to
    // the program.
    screen.push(TEvent::CommandEvent(1500));
    app.Run();
    EXPECT_EQ(app.commands, (std::vector<Command>{1500}));
    bool sawCopy = false;
    for (const std::string& f : screen.frames) sawCopy = sawCopy || Contains(f, "Copy");
    EXPECT_TRUE(sawCopy);
    EXPECT_FALSE(Contains(screen.frames.back(), "Copy"));
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST_F(FileDialogTest, DoubleClickOnAFileChoosesIt) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* d = new TFileDialog(dir_.string() + "/*.pas", "Load A Style", "~N~ame", fdOKButton, 100);
    // The 50 by 19 dialog is centred at (15, 1 + 2); the list starts at (3, 6) in it.
    TEvent click = TEvent::Mouse(evMouseDown, {15 + 3 + 2, 3 + 6 + 1});  // row 1: b.pas
    // The flag is set by hand, so this single press stands for the second one of a double click.
    click.mouse.doubleClick = true;
    screen.push(click);
    screen.push(TEvent::Mouse(evMouseUp, click.mouse.where));
    // The dialog was built with fdOKButton, so the choice ends it with cmOK, where fdOpenButton
    // gives cmFileOpen.
    EXPECT_EQ(app.deskTop->ExecView(d), cmOK);
    EXPECT_EQ(d->GetFileName(), (dir_ / "b.pas").string());
    delete d;
}

}  // namespace
}  // namespace pellux
