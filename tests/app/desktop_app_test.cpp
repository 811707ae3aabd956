// The application object on the in-memory screen: menus and status line, indicators, boxes,
// notes, About dialogs, style commands and window commands.
#include "app_fixture.h"
#include "dialogs/dialogs.h"

namespace pellux {
namespace {

// Drops every tilde, the mark around a label's hot letter: "Cu~t~" becomes "Cut", the text a
// painted row is searched for.
std::string Plain(const std::string& label) {
    std::string s;
    for (char c : label)
        if (c != '~') s += c;
    return s;
}

TEST_F(DesktopAppTest, MenuBarAndStatusLineRows) {
    // Nothing here runs the event loop, so the screen has to be painted before its cells are read.
    app_->Repaint();
    // The arguments are row, first column and width. The 66 columns end where the backtrack
    // indicator begins, so its text cannot disturb the comparison.
    EXPECT_EQ(screen_.cells(0, 0, 66), "  File  Edit  Window  Control  Format  Traverse  About(2.2)  Help ");
    // Row 24 is the last of 25. The 54 columns stop well short of the memory indicator, which
    // starts at column 70.
    EXPECT_EQ(screen_.cells(24, 0, 54), " Alt-X:Exit  Alt-F10:Toggle 43/50  F10:Menu  F1:Help  ");
}

// Checks each menu twice: first the item data of the menu bar, then the rows painted when the menu
// is opened by its Alt key. The table below serves both passes.
TEST_F(DesktopAppTest, EveryMenuShowsItsItemsWithParamTexts) {
    struct Item {
        const char* name;
        const char* param;
        Command command;
        KeyCode key;
    };
    struct Menu {
        const char* title;
        std::vector<Item> items;  // separators left out
    };
    // Menus and items are compared by position, so the order here is part of what is checked. An
    // empty param and kbNoKey stand for an item without a shortcut.
    const std::vector<Menu> menus = {
        {"~F~ile", {{"~O~pen", "F3", cmOpenSource, kbF3}, {"~S~ave", "F2", cmSaveFile, kbF2},
                    {"~C~hange Directory", "", cmChangeDirectory, kbNoKey},
                    {"E~x~it", "Alt-X", cmQuit, kbAltX}}},
        {"~E~dit", {{"Cu~t~", "Shift+Del", cmCut, kbShiftDel}, {"~C~opy", "Ctrl+Ins", cmCopy, kbCtrlIns},
                    {"~P~aste", "Shift+Ins", cmPaste, kbShiftIns}, {"C~l~ear", "Ctrl+Del", cmClear, kbCtrlDel},
                    {"~S~elect Block", "Alt-S", cmSelectBlock, kbAltS}}},
        {"~W~indow", {{"~T~ile", "", cmTileWindows, kbNoKey}, {"~C~ascade", "", cmCascadeWindows, kbNoKey},
                      {"~Z~oom", "F5", cmZoom, kbF5}, {"~N~ext", "F6", cmNext, kbF6},
                      {"~P~revious", "Shift+F6", cmPrev, kbShiftF6}, {"~C~lose", "Alt+F3", cmClose, kbAltF3}}},
        {"~C~ontrol", {{"~G~eneral", "", cmGeneralOptions, kbNoKey}, {"~S~paces", "", cmSpacesOptions, kbNoKey},
                       {"'~i~f' Statements", "", cmIfOptions, kbNoKey},
                       {"I~n~dentation", "", cmIndentationOptions, kbNoKey},
                       {"~C~apitalization Rules", "", cmCapitalizationRules, kbNoKey},
                       {"Save St~y~le", "", cmSaveStyle, kbNoKey}, {"~L~oad Style", "", cmLoadStyle, kbNoKey},
                       {"~R~eset to Defaults", "", cmResetDefaults, kbNoKey}}},
        {"F~o~rmat", {{"Re~f~ormat Source", "", cmReformatSource, kbNoKey},
                      {"A~l~ign with other", "Alt-L", cmAlignWithOther, kbAltL},
                      {"~R~eplace Original File", "", cmReplaceOriginal, kbNoKey}}},
        {"~T~raverse", {{"~D~efinition", "Alt-D", cmDefinition, kbAltD}, {"~R~elaxed", "Alt-R", cmRelaxed, kbAltR},
                        {"~I~nherited", "Alt-I", cmInherited, kbAltI}, {"~B~acktrack", "Alt-B", cmBacktrack, kbAltB}}},
        {"~A~bout(2.2)", {{"~P~roduct Support", "", cmProductSupport, kbNoKey},
                          {"~C~opyright", "", cmCopyrightNotice, kbNoKey}}},
        {"~H~elp", {{"~C~ontents", "F1", cmShowHelp, kbF1}, {"~M~anual", "", cmOpenManual, kbNoKey},
                    {"~P~rintable Manual", "", cmPrintableManual, kbNoKey}}},
    };
    const auto& bar = app_->menuBar->menu->items;
    // Both size checks are ASSERTs because the loops below index the two lists in parallel; going
    // on after a mismatch could read past the end of the shorter one.
    ASSERT_EQ(bar.size(), menus.size());
    for (std::size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar[m].name, menus[m].title);
        // Separators are filtered out so that index i means the same item here as in the table.
        // The pointers refer into the menu's own list, which is not changed while they are used.
        std::vector<const TMenuItem*> items;
        for (const TMenuItem& it : bar[m].subMenu->items)
            if (!it.IsSeparator()) items.push_back(&it);
        ASSERT_EQ(items.size(), menus[m].items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& want = menus[m].items[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(items[i]->name, want.name);
            EXPECT_EQ(items[i]->param, want.param);
            EXPECT_EQ(items[i]->command, want.command);
            EXPECT_EQ(items[i]->keyCode, want.key);
        }
    }
    // Opened with Alt and its letter, each box shows every item with its Param text on one row.
    screen_.keepFrames = true;
    for (const Menu& menu : menus) {
        SCOPED_TRACE(menu.title);
        // Frames of the menu before are dropped, so an item can be found only in frames painted
        // for this one.
        screen_.frames.clear();
        // HandleEvent shows the open menu and does not come back until it is closed, so the Esc
        // keys have to be queued beforehand. The next round expects its own Alt key first, which
        // requires both Esc to be used up here.
        screen_.pushKey(GetAltCode(HotKey(menu.title)));
        screen_.pushKey(kbEsc);
        screen_.pushKey(kbEsc);
        TEvent e;
        app_->GetEvent(e);
        app_->HandleEvent(e);
        ASSERT_FALSE(screen_.frames.empty());
        for (const Item& want : menu.items) {
            bool found = false;
            // Any row of any kept frame may match, because the last frames already show the menu
            // closed.
            for (const std::string& frame : screen_.frames) {
                std::istringstream lines(frame);
                for (std::string line; std::getline(lines, line);) {
                    std::size_t n = line.find(Plain(want.name));
                    // The shortcut is looked for from the name onwards, so both must stand on one
                    // row in that order, as in "Open" followed by "F3". An empty param is found at
                    // n itself, so such an item needs its name alone.
                    if (n != std::string::npos && line.find(want.param, n) != std::string::npos) found = true;
                }
            }
            EXPECT_TRUE(found) << Plain(want.name);
        }
        // The last frame must be free of the menu's first item, which shows that the box was
        // erased when it closed.
        EXPECT_FALSE(Contains(screen_.frames.back(), Plain(menu.items[0].name) + " "));
    }
}

TEST_F(DesktopAppTest, AltXEndsWithStatusZeroAndNothingOnTheConsole) {
    // The boxes were built on app_, so they are unhooked from the messages before that application
    // is destroyed.
    program_->messages.setBoxes(nullptr);
    // RunDesktopOn is given a screen and the program but no application, so the fixture's one is
    // removed first and does not share the program with that run.
    app_.reset();
    MemoryBackend screen;
    screen.pushKey(kbF10);
    screen.pushKey(kbDown);
    screen.pushKey(kbEsc);
    screen.pushKey(kbAltX);
    screen.pushKey(kbF3);  // left over: Alt-X ended the program
    EXPECT_EQ(RunDesktopOn(screen, *program_, {}), 0);
    // The F3 still waiting proves that the loop stopped at Alt-X and read no further key.
    EXPECT_FALSE(screen.exhausted());
    EXPECT_EQ(console_.str(), "");
    // The run must leave no boxes installed in the program's messages once its desktop is gone.
    EXPECT_EQ(program_->messages.boxes(), nullptr);
    app_ = std::make_unique<PelluxApp>(screen_, *program_);
}

TEST_F(DesktopAppTest, ShowMessageAndAskTextUseTheBoxesWhileTheDesktopExists) {
    // The boxes are closed again by the time the calls return, so their texts can be found only in
    // the kept frames.
    screen_.keepFrames = true;
    screen_.pushKey(kbTab);
    screen_.pushKey(kbEnter);
    // Tab moves from Yes to No and Enter presses it. Since the last argument is cmYes, a result of
    // cmNo must come from the box and not from that argument.
    EXPECT_EQ(program_->messages.ShowMessage("Replace it?", mfConfirmation | mfYesButton | mfNoButton, cmYes), cmNo);
    EXPECT_TRUE(AnyFrame(" Confirm "));
    EXPECT_TRUE(AnyFrame("Replace it?"));

    // The typed word replaces this initial text instead of being added to it: the result is
    // "word", not "abcword". The string is passed in and receives the answer when the box ends
    // with cmOK.
    std::string text = "abc";
    screen_.pushText("word");
    screen_.pushKey(kbEnter);
    EXPECT_EQ(program_->messages.AskText("New word", "~W~ord", text, 20), cmOK);
    EXPECT_EQ(text, "word");
    EXPECT_EQ(console_.str(), "");
}

// Builds the note box of each command without showing it and compares its measures. The box is
// never inserted anywhere, so the test deletes it itself.
TEST_F(DesktopAppTest, NoteBoxSizes) {
    struct Case {
        Command command;
        TPoint size;
    };
    const Case cases[] = {{cmNoteDictionary, {36, 12}}, {cmNoteBreakLine, {39, 14}}, {cmNoteDirectives, {50, 11}},
                          {cmNoteContinuation, {45, 11}}, {cmNotePad, {41, 12}}, {cmNoteKeepBlank, {40, 12}},
                          {cmNotePath, {46, 12}}};
    for (const Case& c : cases) {
        const HelpNote* note = NoteFor(c.command);
        ASSERT_NE(note, nullptr);
        SCOPED_TRACE(note->title);
        TDialog* box = MakeNoteBox(*note);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->size, c.size);
        EXPECT_EQ(box->title, note->title);
        // The button is expected to be the last subview, so it has to be inserted after the other
        // views of the box. The cast gives null if another kind of view stands there.
        auto* ok = dynamic_cast<TButton*>(box->Subviews().back());
        ASSERT_NE(ok, nullptr);
        // The button is 10 columns wide and 2 rows high and keeps its distance from the lower
        // right corner. For the 36 by 12 box that is {22, 9, 32, 11}.
        EXPECT_EQ(ok->GetBounds(), (TRect{c.size.x - 14, c.size.y - 3, c.size.x - 4, c.size.y - 1}));
        delete box;
    }
    // A note without content gives no box at all, so callers of MakeNoteBox have to expect a null
    // pointer.
    HelpNote empty;
    EXPECT_EQ(MakeNoteBox(empty), nullptr);
}

TEST_F(DesktopAppTest, NoteButtonOpensItsNoteAndTheDialogStaysOpen) {
    screen_.keepFrames = true;
    auto* dialog = new TNoteDialog({0, 0, 40, 10}, "Capitalization Rules");
    // With bfBroadcast the button sends its command as a broadcast, which opens the note without
    // ending the dialog around it.
    dialog->Insert(new TButton({2, 2, 11, 4}, "Note:", cmNoteDictionary, bfBroadcast));
    dialog->Insert(new TButton({20, 6, 30, 8}, "OK", cmOK, bfDefault));
    // The order of the keys carries the test. Enter must go to the note's box; had no note opened,
    // Enter would press the dialog's default OK button and the result would be cmOK instead of
    // cmCancel.
    screen_.pushKey(' ');      // presses the focused Note: button
    screen_.pushKey(kbEnter);  // closes the note
    screen_.pushKey(kbEsc);    // closes the dialog
    EXPECT_EQ(app_->ExecuteDialog(dialog), cmCancel);
    EXPECT_TRUE(AnyFrame(" Dictionary "));
    EXPECT_TRUE(AnyFrame("Use the optional dictionary for"));
    // The last frame no longer shows the note's text, so the note was closed and its place painted
    // over.
    EXPECT_FALSE(Contains(screen_.frames.back(), "Use the optional"));
}

TEST_F(DesktopAppTest, IndicatorTexts) {
    struct BackCase {
        int depth;
        std::string text;
    };
    // One arrow stands for each step back, up to eight. Depth 9 gives the same 13 characters as
    // depth 8, which still fit the indicator's 14 columns.
    const BackCase back[] = {{0, ""}, {1, "Back <"}, {3, "Back <<<"}, {8, "Back <<<<<<<<"}, {9, "Back <<<<<<<<"}};
    for (const BackCase& c : back) EXPECT_EQ(TBacktrackIndicator::TextFor(c.depth), c.text) << c.depth;
    struct MemCase {
        std::int64_t value;
        std::string text;
    };
    // The text has to fit 9 columns. 123456789 would need 11 with its commas, so it is divided by
    // 1024 and shown as 120,563K. 8 GB is still too long as 8,388,608K and is divided once more to
    // 8,192M. The LL keeps the shift from overflowing an int.
    const MemCase mem[] = {{1234567, "1,234,567"}, {123, "123"}, {0, "0"},
                           {123456789, "120,563K"}, {8LL << 30, "8,192M"}};
    for (const MemCase& c : mem) EXPECT_EQ(TMemoryIndicator::TextFor(c.value, 9), c.text) << c.value;
}

TEST_F(DesktopAppTest, IndicatorsStayInTheirCornersAcrossScreenModes) {
    int depth = 0;
    // The callback captures depth by reference, so changing the variable below is enough for the
    // next Idle to see a new depth.
    app_->backtrackDepth = [&] { return depth; };
    EXPECT_EQ(app_->backtrackIndicator->GetBounds(), (TRect{66, 0, 80, 1}));
    EXPECT_EQ(app_->memoryIndicator->GetBounds(), (TRect{70, 24, 79, 25}));
    // Idle brings the indicators up to date and Repaint puts them on the screen; the cells are
    // read after both.
    app_->Idle();
    app_->Repaint();
    // Without a width, cells reads on to the end of the row: 80 - 66 = 14 columns, blank at depth
    // 0.
    EXPECT_EQ(screen_.cells(0, 66), std::string(14, ' '));
    EXPECT_EQ(app_->backtrackIndicator->text, "");
    depth = 3;
    app_->Idle();
    app_->Repaint();
    EXPECT_EQ(screen_.cells(0, 66), "Back <<<      ");
    EXPECT_NE(app_->memoryIndicator->value, 0);

    // Alt-F10 switches from 25 to 50 rows. What sits on the bottom row must move from row 24 to
    // row 49 and keep its columns.
    screen_.pushKey(kbAltF10);
    TEvent e;
    app_->GetEvent(e);
    app_->HandleEvent(e);
    EXPECT_TRUE(app_->DenseMode());
    EXPECT_EQ(app_->size, (TPoint{80, 50}));
    EXPECT_EQ(app_->memoryIndicator->GetBounds(), (TRect{70, 49, 79, 50}));
    EXPECT_EQ(app_->statusLine->GetBounds(), (TRect{0, 49, 80, 50}));
    // The second press goes back to 25 rows, and the indicator must return to exactly the bounds
    // it started with.
    screen_.pushKey(kbAltF10);
    app_->GetEvent(e);
    app_->HandleEvent(e);
    EXPECT_FALSE(app_->DenseMode());
    EXPECT_EQ(app_->memoryIndicator->GetBounds(), (TRect{70, 24, 79, 25}));
}

TEST_F(DesktopAppTest, AboutDialogs) {
    TDialog* support = MakeProductSupportDialog();
    EXPECT_EQ(support->size, (TPoint{44, 16}));
    EXPECT_EQ(support->title, "Product Support");
    auto* ok = dynamic_cast<TButton*>(support->Subviews().back());
    ASSERT_NE(ok, nullptr);
    // In the 44 by 16 box the button ends 3 columns from the right edge and 1 row above the
    // bottom.
    EXPECT_EQ(ok->GetBounds(), (TRect{31, 13, 41, 15}));
    EXPECT_EQ(ok->title, "~O~k");
    // The text is reached by its place among the subviews, so inserting another view before it
    // would break this lookup.
    auto* text = dynamic_cast<TStaticText*>(support->Subviews()[1]);
    ASSERT_NE(text, nullptr);
    // Wrapped at 40 columns, 4 fewer than the box is wide, the text takes 11 lines.
    EXPECT_EQ(TStaticText::Wrap(text->text, 40).size(), 11u);
    delete support;

    screen_.keepFrames = true;
    // HandleEvent runs the dialog until it is closed, so the Enter that closes it must be queued
    // before the event is handled.
    screen_.pushKey(kbEnter);
    TEvent e = TEvent::CommandEvent(cmCopyrightNotice);
    app_->HandleEvent(e);
    EXPECT_EQ(e.what, evNothing);
    EXPECT_TRUE(AnyFrame(" Copyright Notice "));
    // Centred in columns 3 to 37 of the 40-column box, itself centred on the screen.
    EXPECT_TRUE(AnyFrame(std::string((34 - 11) / 2, ' ') + "Pellux 4.00"));
    TDialog* copyright = MakeCopyrightDialog();
    EXPECT_EQ(copyright->size, (TPoint{40, 15}));
    // This button is centred instead: (40 - 10) / 2 = 15 is its left column.
    EXPECT_EQ(copyright->Subviews().back()->GetBounds(), (TRect{15, 12, 25, 14}));
    delete copyright;
}

// The steps build on each other: the bytes of the first save are the yardstick for the refused
// save, the replacing one and the load.
TEST_F(DesktopAppTest, SaveStyleAsksBeforeReplacingAndLoadStyleCommitsToThePreferenceFile) {
    fs::path style = home_ / "my.sty";
    fs::path ini = program_->settings.preferencePath();
    // Save: the file dialog starts in the home directory.
    program_->settings.working().indentSpaces = 4;
    // The name and Enter are queued first because SaveStyle reads them in its file dialog before
    // it returns.
    screen_.pushText("my.sty");
    screen_.pushKey(kbEnter);
    app_->SaveStyle();
    ASSERT_TRUE(fs::exists(style));
    std::string first = ReadFile(style);
    // A style file has a fixed length of 279 bytes, the same as the preference file.
    EXPECT_EQ(first.size(), 279u);
    // The dialog starts in the home directory, yet the process must be back in its former
    // directory afterwards.
    EXPECT_EQ(fs::current_path(), savedCwd_);

    // Again onto the same file, answered No: unchanged.
    program_->settings.working().indentSpaces = 6;
    screen_.keepFrames = true;
    screen_.pushText("my.sty");
    screen_.pushKey(kbEnter);
    screen_.pushKey('n');
    app_->SaveStyle();
    EXPECT_TRUE(AnyFrame("Replace existing style? -- "));
    EXPECT_EQ(ReadFile(style), first);

    // Answered Yes: replaced.
    screen_.pushText("my.sty");
    screen_.pushKey(kbEnter);
    screen_.pushKey('y');
    app_->SaveStyle();
    EXPECT_NE(ReadFile(style), first);

    // Load the first style back: the working record and Pellux.INI follow it.
    std::ofstream(home_ / "first.sty", std::ios::binary) << first;
    screen_.pushText("first.sty");
    screen_.pushKey(kbEnter);
    app_->LoadStyle();
    EXPECT_EQ(program_->settings.working().indentSpaces, 4);
    // Loading also writes the preference file, byte for byte equal to the style that was loaded.
    EXPECT_EQ(ReadFile(ini), first);

    // Cancel in the dialog changes nothing.
    program_->settings.working().indentSpaces = 2;
    screen_.pushKey(kbEsc);
    app_->LoadStyle();
    EXPECT_EQ(program_->settings.working().indentSpaces, 2);
    EXPECT_EQ(fs::current_path(), savedCwd_);
}

TEST_F(DesktopAppTest, ResetToDefaultsWritesThePreferenceFile) {
    // Moves the record to a value of its own before the reset, which must then bring back every
    // field that the comparison with DefaultSettings covers.
    program_->settings.working().indentSpaces = 7;
    TEvent e = TEvent::CommandEvent(cmResetDefaults);
    app_->HandleEvent(e);
    EXPECT_EQ(program_->settings.working(), DefaultSettings());
    std::string bytes = ReadFile(program_->settings.preferencePath());
    EXPECT_EQ(bytes.size(), 279u);
    // The file opens with its version as four plain characters.
    EXPECT_EQ(bytes.substr(0, 4), "4.00");
}

TEST_F(DesktopAppTest, TileAndCascadeFromTheWindowMenu) {
    auto make = [&](const char* title) {
        auto* w = new TWindow(app_->deskTop->GetExtent(), title, wnNoNumber);
        // Tile and Cascade act on tileable windows, so without this flag both would pass these
        // windows by.
        w->options |= ofTileable;
        app_->InsertWindow(w);
        return w;
    };
    TWindow* a = make("A");
    TWindow* b = make("B");
    // Alt-W opens the Window menu and t picks Tile. The menu only posts the command, hence the two
    // rounds of GetEvent and HandleEvent.
    screen_.pushKey(kbAltW);
    screen_.pushKey('t');
    TEvent e;
    app_->GetEvent(e);
    app_->HandleEvent(e);  // the menu, which posts the command
    app_->GetEvent(e);
    app_->HandleEvent(e);  // the command
    // The desktop is 80 by 23, the screen without the menu bar and the status line. Two windows
    // share it side by side, 40 columns each at full height.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 40, 23}));
    EXPECT_EQ(b->GetBounds(), (TRect{40, 0, 80, 23}));
    e = TEvent::CommandEvent(cmCascadeWindows);
    app_->HandleEvent(e);
    // In a cascade each window starts one column and one row after the one before, while the lower
    // right corners stay together at 80, 23.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 80, 23}));
    EXPECT_EQ(b->GetBounds(), (TRect{1, 1, 80, 23}));
}

// Without an editor window the editor's commands are taken and do nothing.
TEST_F(DesktopAppTest, EditorCommandsWithoutAWindowAreTaken) {
    // Each command gets a new event, because taking an event turns it into evNothing and so uses
    // it up.
    for (Command c : {cmReformatSource, cmDefinition, cmSaveFile, cmHelp}) {
        TEvent e = TEvent::CommandEvent(c);
        app_->HandleEvent(e);
        EXPECT_EQ(e.what, evNothing) << c;
    }
}

TEST_F(DesktopAppTest, OpenSourceDialogHandsTheChosenFileOn) {
    fs::create_directories(home_ / "src");
    std::ofstream(home_ / "src" / "prog.pas") << "begin end.\n";
    // The typed name is relative, so it is the current directory that leads to the file. The
    // editor is nevertheless expected to hold the full path.
    fs::current_path(home_);
    screen_.pushText("src/prog.pas");
    screen_.pushKey(kbEnter);
    TEvent e = TEvent::Key(kbF3);
    app_->HandleEvent(e);  // the menu bar's hot key posts cmOpenSource
    // The posted command has to come out ahead of the queued text, which must still be there for
    // the file dialog to read.
    app_->GetEvent(e);
    app_->HandleEvent(e);
    ASSERT_NE(app_->CurrentEditor(), nullptr);
    EXPECT_EQ(app_->CurrentEditor()->fileName(), (home_ / "src" / "prog.pas").string());
    EXPECT_EQ(app_->CurrentFileName(), (home_ / "src" / "prog.pas").string());
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST_F(DesktopAppTest, StartUpFileWithLineAndColumn) {
    fs::current_path(home_);
    {
        // Two-byte characters: the column counts characters, the cursor keeps bytes.
        std::ofstream out(home_ / "prog.pas", std::ios::binary);
        for (int i = 0; i < 130; ++i) out << "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x\n";
        std::ofstream(home_ / "Mixed.Pas") << "begin end.\n";
    }
    struct Case {
        std::vector<std::string> arguments;
        std::string opened;  // empty when no window opens
        TPoint cursor;       // byte column, line from 0
        TPoint indicator;    // what the indicator shows, from 1
    };
    const Case cases[] = {
        {{"prog.pas", "120", "5"}, "prog.pas", {8, 119}, {5, 120}},
        {{"prog.pas", "x", "5"}, "prog.pas", {0, 0}, {1, 1}},  // the column is not read after a bad line
        {{"prog.pas", "120", "y"}, "prog.pas", {0, 119}, {1, 120}},
        {{"Mixed.Pas"}, "Mixed.Pas", {0, 0}, {1, 1}},
        {{"missing.pas", "3", "3"}, "", {}, {}},
        {{}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments[0] + " " + std::to_string(c.arguments.size()));
        MemoryBackend screen;
        screen.pushKey(kbEnter);  // the box of a file that cannot be opened
        // Each case has its own screen and application, so a window opened by one case cannot be
        // taken for the result of the next.
        PelluxApp app(screen, *program_);
        DesktopBoxes boxes(app);
        // A message must appear on this case's screen, where the Enter is waiting, and not on the
        // fixture's.
        program_->messages.setBoxes(&boxes);
        app.OpenStartupFile(c.arguments);
        // The fixture's boxes go back in before anything can leave this round, since the local
        // boxes are destroyed at its end.
        program_->messages.setBoxes(boxes_.get());
        TEditorView* view = app.CurrentEditor();
        if (c.opened.empty()) {
            EXPECT_EQ(view, nullptr);
            continue;
        }
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->fileName(), (home_ / c.opened).string());
        EXPECT_EQ(view->document().CursorColumn(), c.cursor.x);
        EXPECT_EQ(view->document().CursorLine(), c.cursor.y);
        // The indicator stores its location from 0 and shows it from 1, so 1 is added to compare
        // with what a user sees.
        EXPECT_EQ(view->indicator()->location.x + 1, c.indicator.x);
        EXPECT_EQ(view->indicator()->location.y + 1, c.indicator.y);
    }
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST_F(DesktopAppTest, ProgressWindowShowsCaptionAndCounterAtOnce) {
    DesktopProgressWindow wait(*app_);
    program_->progress.setWindow(&wait);
    // Nothing handles events or repaints between this call and the checks, so OpenProgress itself
    // must have painted the window.
    program_->progress.OpenProgress("Processing...");
    ASSERT_NE(wait.window(), nullptr);
    EXPECT_EQ(wait.window()->size, (TPoint{19, 7}));
    EXPECT_EQ(wait.window()->title, "WAIT");
    // Centred on the desktop: columns 30 to 48, rows 1 + 8 to 1 + 14.
    EXPECT_EQ(screen_.cells(9, 36, 6), " WAIT ");
    // Columns 31 to 47 are the 17 columns inside the frame; the 13 characters of the caption leave
    // 2 blanks on each side.
    EXPECT_EQ(screen_.cells(11, 31, 17), "  Processing...  ");
    // Dots fill the five places of the counter until the first report arrives.
    EXPECT_EQ(screen_.cells(13, 33, 11), "Line# .....");
    program_->progress.ReportProgress(0);
    // The number is padded to five places, so a short one covers the dots left from before.
    EXPECT_EQ(screen_.cells(13, 33, 11), "Line# 0    ");
    program_->progress.ReportProgress(200);
    EXPECT_EQ(screen_.cells(13, 33, 11), "Line# 200  ");
    program_->progress.CloseProgress();
    EXPECT_EQ(wait.window(), nullptr);
    // Closing must also repaint what was under the window, again without help from the event loop.
    EXPECT_EQ(screen_.row(13).find("Line#"), std::string::npos);
    // wait is a local object, so the program must let go of it before the test returns.
    program_->progress.setWindow(nullptr);
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

TEST_F(DesktopAppTest, WindowKeysOfTheWindowMenu) {
    auto* a = app_->InsertWindow(new TWindow({0, 0, 30, 10}, "A", wnNoNumber));
    auto* b = app_->InsertWindow(new TWindow({5, 5, 35, 15}, "B", wnNoNumber));
    ASSERT_EQ(app_->deskTop->current, b);
    // One key takes two rounds: in the first the menu bar posts the key's command, in the second
    // that command is carried out.
    auto press = [&](KeyCode key) {
        screen_.pushKey(key);
        TEvent e;
        app_->GetEvent(e);
        app_->HandleEvent(e);  // the menu bar turns the key into its command
        app_->GetEvent(e);
        app_->HandleEvent(e);
    };
    // With two windows both Next and Previous lead to the other one, so F6 and Shift+F6 are told
    // apart here by their keys, not by where they lead.
    press(kbF6);
    EXPECT_EQ(app_->deskTop->current, a);
    press(kbF5);
    // Zoom grows the window from 30 by 10 to the full 80 by 23 of the desktop.
    EXPECT_EQ(a->GetBounds(), (TRect{0, 0, 80, 23}));
    press(kbShiftF6);
    EXPECT_EQ(app_->deskTop->current, b);
    press(kbAltF3);
    EXPECT_EQ(app_->deskTop->IndexOf(b), -1);
    // After the current window is closed, the one that remains becomes current without a further
    // key.
    EXPECT_EQ(app_->deskTop->current, a);
}

}  // namespace
}  // namespace pellux
