// Dialogs and controls driven by scripted events on the in-memory screen.
#include <gtest/gtest.h>

#include "tui/msgbox.h"
#include "tui_test_support.h"

namespace pellux {
namespace {

// Drives dialogs, message boxes, input boxes and input lines through scripted input and checks
// focus, command results, data and screen cells. A typical test creates a MemoryBackend and a
// TestApp on it, queues keys, clicks or pastes, and then runs the dialog. Events must be queued
// before the run, because the modal loop consumes the script and ends with cmCancel once it runs
// out. RunDialog passes the dialog to a check and then deletes it, so control pointers are valid
// inside the check but not after it. Tests that call ExecView directly delete the dialog
// themselves. Wrapping, layout and shortening are tested as plain functions without an
// application.
struct Form {
    TDialog* dialog;
    TInputLine* input;
    TCheckBoxes* boxes;
    TRadioButtons* radios;
    TButton* ok;
    TButton* cancel;
};

// An input line, check boxes, radio buttons, OK (default) and Cancel, in that insertion order.
Form MakeForm() {
    // Insertion order is part of the contract here: the tests rely on it for the Tab order and for
    // the order of entries in the data record. The label is inserted too but is not kept in Form,
    // since it neither takes a Tab stop nor adds a data entry.
    Form f;
    f.dialog = new TDialog({0, 0, 50, 14}, "Form");
    f.dialog->options |= ofCentered;
    f.input = new TInputLine({12, 2, 30, 3}, 8);
    f.dialog->Insert(f.input);
    f.dialog->Insert(new TLabel({2, 2, 11, 3}, "~T~ext", f.input));
    // The value is a bit mask with the first box in bit 0, so Alpha and Gamma together give 1 + 4
    // = 5. The radio buttons below hold the index of the chosen button instead.
    f.boxes = new TCheckBoxes({2, 4, 22, 7}, {"~A~lpha", "~B~eta", "~G~amma"});
    f.dialog->Insert(f.boxes);
    f.radios = new TRadioButtons({24, 4, 44, 7}, {"~U~pper", "~L~ower", "~M~ixed"});
    f.dialog->Insert(f.radios);
    f.ok = new TButton({10, 10, 20, 12}, "O~K~", cmOK, bfDefault);
    f.dialog->Insert(f.ok);
    f.cancel = new TButton({22, 10, 32, 12}, "Cancel", cmCancel, bfNormal);
    f.dialog->Insert(f.cancel);
    return f;
}

// Focus starts on the input line. The label sits between the input line and the boxes in insertion
// order, yet one Tab goes straight to the boxes. Five Tabs pass the five controls and come back to
// the start, and Shift-Tab from the start wraps to Cancel.
TEST(DialogTest, TabAndShiftTabFollowInsertionOrder) {
    MemoryBackend screen;
    TestApp app(screen);
    Form f = MakeForm();
    struct Case {
        std::vector<KeyCode> keys;
        int expected;  // 0 input, 1 boxes, 2 radios, 3 ok, 4 cancel
    };
    const Case cases[] = {
        {{}, 0},
        {{kbTab}, 1},
        {{kbTab, kbTab, kbTab}, 3},
        {{kbTab, kbTab, kbTab, kbTab, kbTab}, 0},  // wraps round
        {{kbShiftTab}, 4},
        {{kbTab, kbTab, kbShiftTab}, 1},
    };
    TView* views[] = {f.input, f.boxes, f.radios, f.ok, f.cancel};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "keys: " << c.keys.size() << " expected " << c.expected);
        // Each case needs its own form, because RunDialog deletes the dialog it ran.
        Form g = MakeForm();
        TView* gviews[] = {g.input, g.boxes, g.radios, g.ok, g.cancel};
        for (KeyCode k : c.keys) screen.pushKey(k);
        RunDialog(app, g.dialog, [&](TDialog& d) {
            EXPECT_EQ(d.current, gviews[c.expected]);
            // Checks the state flag on all five controls, so a control that kept sfSelected after
            // losing focus would fail even when d.current is right.
            for (TView* v : gviews) EXPECT_EQ(v->GetState(sfSelected), v == gviews[c.expected]);
        });
    }
    (void)views;
    delete f.dialog;
}

TEST(DialogTest, LabelHotKeyAndClickFocusTheirControl) {
    MemoryBackend screen;
    TestApp app(screen);
    Form f = MakeForm();
    // Moves the focus off the input line first. Without this the Alt-T check would pass even if
    // the label did nothing, as the input line has the focus at the start.
    screen.pushKey(kbTab);
    screen.pushKey(kbAltT);  // the label "~T~ext"
    RunDialog(app, f.dialog, [&](TDialog& d) { EXPECT_EQ(d.current, f.input); });

    Form g = MakeForm();
    // The dialog is centred: 50 by 14 on the 80 by 23 desktop below the menu line.
    TPoint origin{(80 - 50) / 2, 1 + (23 - 14) / 2};
    // The origin works out as (15, 5), as 9 / 2 rounds down to 4, so the click lands on screen
    // cell (41, 10). Within the dialog, (26, 5) is one row below the top of the radio group at
    // (24, 4), which is index 1.
    screen.pushClick(origin + TPoint{26, 5});  // the second radio button
    RunDialog(app, g.dialog, [&](TDialog& d) {
        EXPECT_EQ(d.current, g.radios);
        EXPECT_EQ(g.radios->value, 1);
    });
}

TEST(DialogTest, EnterPressesTheDefaultButtonAndEscCancels) {
    MemoryBackend screen;
    TestApp app(screen);
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        Command expected;
    };
    // Shift-Tab from the input line wraps to Cancel, and a second one reaches OK. A focused button
    // takes Enter over from the default button, and the last case checks that OK gets it back once
    // the focus returns to the input line.
    const Case cases[] = {
        {"Enter in the input line", {kbEnter}, cmOK},
        {"Esc", {kbEsc}, cmCancel},
        {"Enter on the focused Cancel button", {kbShiftTab, kbEnter}, cmCancel},
        {"Space on the focused OK button", {kbShiftTab, kbShiftTab, ' '}, cmOK},
        {"Alt hot key of OK", {kbAltK}, cmOK},
        {"focus leaves Cancel: Enter is OK again", {kbShiftTab, kbTab, kbEnter}, cmOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form f = MakeForm();
        for (KeyCode k : c.keys) screen.pushKey(k);
        // The check is empty because the command that closed the dialog is all that matters here.
        EXPECT_EQ(RunDialog(app, f.dialog, [](TDialog&) {}), c.expected);
    }
}

TEST(DialogTest, DataRecordIsExchangedInInsertionOrder) {
    MemoryBackend screen;
    TestApp app(screen);
    Form f = MakeForm();
    // One entry per data-carrying control: input line, check boxes, radio buttons. The input line
    // uses the text and leaves the number 0, while the other two use the number and leave the text
    // empty. The label and buttons add no entry.
    TDataRecord in = {{0, "abc"}, {5, ""}, {2, ""}};
    f.dialog->SetData(in);
    TDataRecord out;
    f.dialog->GetData(out);
    EXPECT_EQ(out, in);
    EXPECT_EQ(f.boxes->value, 5);
    EXPECT_EQ(f.radios->value, 2);

    // Check box Beta toggled by Down and Space; radio "Upper" by its letter; more typed text
    // than the line takes.
    screen.pushText("123456789");
    screen.pushKey(kbTab);
    screen.pushKey(kbDown);
    screen.pushKey(' ');
    screen.pushKey(kbTab);
    screen.pushKey('u');
    screen.pushKey(kbEnter);
    Command result = RunDialog(app, f.dialog, [&](TDialog& d) {
        TDataRecord after;
        d.GetData(after);
        // The typed digits replace the selected "abc" and the ninth is refused by the limit of 8.
        // Down moves to Beta, and Space adds bit 1, turning 5 into 7. The letter u selects index
        // 0, and Enter then presses the default OK.
        TDataRecord expected = {{0, "12345678"}, {7, ""}, {0, ""}};
        EXPECT_EQ(after, expected);
    });
    EXPECT_EQ(result, cmOK);
}

TEST(DialogTest, BroadcastButtonLeavesTheDialogOpen) {
    MemoryBackend screen;
    TestApp app(screen);
    constexpr Command cmPing = 1500;
    struct PingDialog : TDialog {
        using TDialog::TDialog;
        int pings = 0;
        void HandleEvent(TEvent& e) override {
            // The base class runs first so that its buttons get their hot keys. The broadcast is
            // still unhandled when that call returns, which is why it can be counted afterwards.
            TDialog::HandleEvent(e);
            if (e.what == evBroadcast && e.message.command == cmPing) {
                ++pings;
                ClearEvent(e);
            }
        }
    };
    auto* d = new PingDialog({0, 0, 40, 8}, "Ping");
    d->Insert(new TButton({2, 2, 12, 4}, "~P~ing", cmPing, bfBroadcast));
    d->Insert(new TButton({14, 2, 24, 4}, "O~K~", cmOK, bfDefault));
    screen.pushKey(kbAltP);
    screen.pushKey(kbAltP);
    // Alt-K closes the dialog at last. Had the first Alt-P closed it, the result would not be cmOK
    // and the count would stay below 2.
    screen.pushKey(kbAltK);
    Command result = app.deskTop->ExecView(d);
    EXPECT_EQ(result, cmOK);
    EXPECT_EQ(d->pings, 2);
    delete d;
}

TEST(DialogTest, StaticTextWrapsAtBlanksAndCentresMarkedLines) {
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> rows;
    };
    // In the second case "one two" takes 7 of 9 cells and "three" no longer fits beside it, while
    // "three four" would need 10. A word longer than the width is split at the width, an empty
    // line is kept as an empty row, and the \x03 mark stays in the row that Wrap returns.
    const Case cases[] = {
        {"short", 10, {"short"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"a\n\nb", 5, {"a", "", "b"}},
        {"\x03mid", 9, {"\x03mid"}},
        {"100% sure", 20, {"100% sure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TStaticText::Wrap(c.text, c.width), c.rows);
    }
}

TEST(MessageBoxTest, LayoutButtonsAndTextAsGiven) {
    MemoryBackend screen;
    TestApp app(screen);
    // The text holds printf-style specifiers on purpose: it must be shown literally and not be
    // used as a format string.
    TDialog* box = MakeMessageBox("Done 100% -- %d %s", mfConfirmation | mfYesButton | mfNoButton |
                                                            mfOKButton | mfCancelButton);
    Command result = RunDialog(app, box, [&](TDialog& d) {
        EXPECT_EQ(d.size, (TPoint{40, 9}));
        // This origin is relative to the desktop, so it is (20, 7). The screen row computed
        // further down adds 1 for the menu line.
        EXPECT_EQ(d.origin, (TPoint{20, (23 - 9) / 2}));
        EXPECT_EQ(d.title, "Confirm");
        std::vector<TButton*> buttons;
        for (TView* v : d.Subviews())
            if (auto* b = dynamic_cast<TButton*>(v)) buttons.push_back(b);
        // ASSERT returns from the lambda alone, so RunDialog still deletes the box when the count
        // is wrong, and the indexing below is never reached with too few buttons.
        ASSERT_EQ(buttons.size(), 4u);
        const char* titles[] = {"~Y~es", "~N~o", "O~K~", "Cancel"};
        // Four buttons of 10 cells with gaps of 2 make 46 cells, more than the box's 40. The first
        // button is therefore expected at (40 - 46) / 2 = -3, and the next ones at 9, 21 and 33.
        int total = 4 * 10 + 3 * 2;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(titles[i]);
            EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->title, titles[i]);
            EXPECT_EQ(buttons[static_cast<std::size_t>(i)]->GetBounds(),
                      (TRect{(40 - total) / 2 + i * 12, 6, (40 - total) / 2 + i * 12 + 10, 8}));
        }
        EXPECT_EQ(d.current, buttons[0]);
    });
    EXPECT_EQ(result, cmCancel);  // the script ran out
    // The text stands on the screen as passed, from column 3 of row 2 of the box.
    int y = 1 + (23 - 9) / 2 + 2;
    // The row is 1 + 7 + 2 = 10 and the column 20 + 3 = 23, for the 18 characters of the text. The
    // box is already deleted, but the backend still holds the last drawn screen.
    EXPECT_EQ(screen.cells(y, 23, 18), "Done 100% -- %d %s");
}

TEST(MessageBoxTest, ResultsOfKeys) {
    struct Case {
        const char* name;
        MessageOptions options;
        std::vector<KeyCode> keys;
        Command expected;
    };
    // Esc yields cmCancel even in a box without a Cancel button, so callers of a Yes/No box must
    // expect a third result. A plain letter works as a hot key here, without Alt.
    const Case cases[] = {
        {"Enter on the first (Yes)", mfWarning | mfYesButton | mfNoButton, {kbEnter}, cmYes},
        {"Esc on Yes/No", mfWarning | mfYesButton | mfNoButton, {kbEsc}, cmCancel},
        {"Tab then Enter", mfWarning | mfYesButton | mfNoButton, {kbTab, kbEnter}, cmNo},
        {"Enter where No is the default", mfWarning | mfYesButton | mfNoButton | mfDefaultNo, {kbEnter}, cmNo},
        {"No the default, Shift-Tab then Enter", mfWarning | mfYesButton | mfNoButton | mfDefaultNo,
         {kbShiftTab, kbEnter}, cmYes},
        {"letter N", mfWarning | mfYesNoCancel, {'n'}, cmNo},
        {"OK only", mfError | mfOKButton, {kbEnter}, cmOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen and application per case keep unread keys from leaking into the next one.
        MemoryBackend screen;
        TestApp app(screen);
        for (KeyCode k : c.keys) screen.pushKey(k);
        EXPECT_EQ(MessageBox(app, "Question?", c.options), c.expected);
    }
}

TEST(MessageBoxTest, TitlesByType) {
    struct Case {
        MessageOptions type;
        const char* title;
    };
    const Case cases[] = {{mfWarning, "Warning"}, {mfError, "Error"}, {mfInformation, "Information"},
                          {mfConfirmation, "Confirm"}};
    for (const Case& c : cases) {
        TDialog* d = MakeMessageBox("x", c.type | mfOKButton);
        EXPECT_EQ(d->title, c.title);
        delete d;
    }
}

TEST(InputBoxTest, LayoutLimitAndCopyBack) {
    {
        TDialog* d = MakeInputBox("Title", "~W~ord", "old", 5);
        EXPECT_EQ(d->size, (TPoint{60, 8}));
        // The order of subviews is relied on: index 1 is the input line, and index 2, used in a
        // later test, is the label.
        auto* input = dynamic_cast<TInputLine*>(d->Subviews()[1]);
        ASSERT_NE(input, nullptr);
        // The tildes count towards the label's length, giving 6 and not the 4 visible letters, so
        // the line starts at column 10. It ends 3 columns short of the box's width of 60.
        EXPECT_EQ(input->GetBounds(), (TRect{6 + 4, 2, 57, 3}));  // Length("~W~ord") + 4
        delete d;
    }
    struct Case {
        const char* name;
        std::string typed;
        KeyCode last;
        Command result;
        std::string text;
    };
    const Case cases[] = {
        {"typed text replaces the selected start text, cut at the limit", "abcdefgh", kbEnter, cmOK, "abcde"},
        {"cancelled: the text stays", "xyz", kbEsc, cmCancel, "old"},
        {"OK at once keeps the start text", "", kbEnter, cmOK, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBackend screen;
        TestApp app(screen);
        screen.pushText(c.typed);
        screen.pushKey(c.last);
        // InputBox takes this string as the start text and overwrites it on OK. After a cancel it
        // must be unchanged, so it is set afresh for each case.
        std::string text = "old";
        EXPECT_EQ(InputBox(app, "Title", "~W~ord", text, 5), c.result);
        EXPECT_EQ(text, c.text);
    }
}

// Builds runs of a multi-byte character, which the fill constructor of std::string cannot do
// because it repeats a single char.
std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(InputBoxTest, ALongLabelIsCutSoTheLineKeepsItsRoom) {
    struct Case {
        std::string label;
        std::string shown;
    };
    const std::string word33(33, 'w');
    // The longest label shown whole is 33 cells. One more cell and it is cut to 30 characters plus
    // "...", again 33 cells. The line then starts at 33 + 4 = 37 and ends at 57, which leaves the
    // 20 columns checked below.
    const Case cases[] = {
        {word33, word33},
        {std::string(255, 'a'), std::string(30, 'a') + "..."},
        {word33 + "x", std::string(30, 'w') + "..."},
        // Cut by characters, never inside one; the line starts by cells.
        {Repeat("\xC3\xA9", 40), Repeat("\xC3\xA9", 30) + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.size());
        // The limit is the label's size in bytes, not characters, so the 40 two-byte letters need
        // 80 for the start text to fit.
        TDialog* d = MakeInputBox("Capitalize", c.label, c.label, static_cast<int>(c.label.size()));
        auto* input = dynamic_cast<TInputLine*>(d->Subviews()[1]);
        auto* label = dynamic_cast<TLabel*>(d->Subviews()[2]);
        ASSERT_TRUE(input && label);
        EXPECT_EQ(label->text, c.shown);
        EXPECT_EQ(input->GetBounds(), (TRect{TextWidth(c.shown) + 4, 2, 57, 3}));
        EXPECT_GE(input->size.x, 20);
        // The whole word stays editable.
        EXPECT_EQ(input->data, c.label);
        delete d;
    }
}

TEST(InputLineTest, EditingKeys) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* d = new TDialog({0, 0, 30, 6}, "Edit");
    auto* input = new TInputLine({2, 2, 20, 3}, 10);
    d->Insert(input);
    input->SetData({0, "hello"});
    // Home, Del, End, Backspace, Left, insert.
    screen.pushKey(kbHome);
    screen.pushKey(kbDel);
    screen.pushKey(kbEnd);
    screen.pushKey(kbBack);
    screen.pushKey(kbLeft);
    screen.pushKey('X');
    app.deskTop->ExecView(d);
    EXPECT_EQ(input->data, "elXl");
    // The text cursor stands after the X: the dialog at (0, 1), the line at (2, 2) in it.
    EXPECT_TRUE(screen.cursorVisible());
    // The column is the line's 2, plus 1 for the blank column before the text, plus the 3
    // characters up to and including X.
    EXPECT_EQ(screen.cursor(), (TPoint{2 + 1 + 3, 1 + 2}));
    delete d;
}

TEST(InputLineTest, APasteThatCannotGoInKeepsTheSelection) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* d = new TDialog({0, 0, 30, 6}, "Edit");
    auto* input = new TInputLine({2, 2, 20, 3}, 10);
    d->Insert(input);
    input->SetData({0, "hello"});
    // This is 11 bytes against a limit of 10. A refused paste must not delete the selected "hello"
    // either.
    screen.pushPaste("eleven long");  // longer than the line even without the selection
    screen.pushPaste("\x01\x02");     // nothing left once the control bytes are dropped
    app.deskTop->ExecView(d);
    EXPECT_EQ(input->data, "hello");
    // Ten characters fit only by replacing "hello", so this also proves that the selection
    // outlived both refused pastes. The same dialog is run a second time, with just this paste in
    // the script.
    screen.pushPaste("0123456789");  // exactly the room the selection leaves
    app.deskTop->ExecView(d);
    EXPECT_EQ(input->data, "0123456789");
    delete d;
}

TEST(InputLineTest, TypedCharactersAndPastesGoInWholeOrNotAtAll) {
    MemoryBackend screen;
    TestApp app(screen);
    auto* d = new TDialog({0, 0, 30, 6}, "Edit");
    auto* input = new TInputLine({2, 2, 20, 3}, 10);
    d->Insert(input);
    // The limit of 10 counts bytes. "é/" takes 3, and the first paste adds the 5 letters "abcde",
    // making 8. With 2 left, "too long" and the three-byte character are refused whole, and "x"
    // still goes in as the ninth byte.
    screen.pushText("é/");
    screen.pushPaste("a\tb\ncde");  // its control bytes are dropped
    screen.pushPaste("too long");  // does not fit: nothing of it goes in
    screen.pushText("日");  // three bytes: one too many
    screen.pushText("x");
    app.deskTop->ExecView(d);
    EXPECT_EQ(input->data, "\xC3\xA9/abcdex");
    delete d;
}

// The rows of a laid-out message.
std::vector<std::string> RowsOf(const MessageBoxLayout& layout) {
    // Empty rows are kept: an empty text gives one empty row, and a trailing newline gives an
    // empty last row.
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (true) {
        std::size_t end = layout.text.find('\n', at);
        rows.push_back(layout.text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return rows;
        at = end + 1;
    }
}

TEST(MessageBoxTest, GrowsToFitLongNamesAndBreaksAtCarriageReturns) {
    const std::string path60 = "/home/user/projects/pascal/sources/library/units/GRAPHICS.WRK";
    const std::string path100 = "/home/user/" + std::string(78, 'd') + "/src/PROG.PAS";
    const std::string wide = "/home/\xE6\x97\xA5\xE6\x9C\xAC/" + std::string(40, 'x') + ".pas";
    struct Case {
        const char* name;
        std::string text;
        TPoint room;
        TPoint size;
        std::vector<std::string> rows;
    };
    // The box is 5 columns wider than its longest row, so an 80-column screen leaves 75 for text.
    // The path in path100 has 102 characters and splits into 75 and 27 plus the "?". A blank
    // before a carriage return is kept, as in "Copy ", while the blank at a wrap is dropped. In
    // the last case the shortened paths still need 8 rows and 7 fit, so the last visible row ends
    // in "...".
    const Case cases[] = {
        {"short text keeps the standard box", "No file selected.", {80, 23}, {40, 9}, {"No file selected."}},
        {"CR is a line break", "Copy \r/a/P.WRK to /a/P.PAS ?", {80, 23}, {40, 9},
         {"Copy ", "/a/P.WRK to /a/P.PAS ?"}},
        {"CR LF is one line break", "one\r\ntwo", {80, 23}, {40, 9}, {"one", "two"}},
        {"a long path widens the box to fit it", "Original saved to " + path60, {80, 23},
         {static_cast<int>(path60.size()) + 5, 9}, {"Original saved to", path60}},
        {"wide characters count two cells", wide, {80, 23},
         {static_cast<int>(wide.size()) - 6 + 4 + 5, 9}, {wide}},
        {"a path wider than the screen runs on over rows", "Replace " + path100 + "?", {80, 23},
         {80, 9}, {"Replace", path100.substr(0, 75), path100.substr(75) + "?"}},
        {"rows beyond the screen's height: paths lose their middles",
         "A " + path100 + " B " + path100 + " C " + path100 + " D " + path100, {80, 12}, {80, 12},
         {"A", ShortenInMiddle(path100, 75), "B", ShortenInMiddle(path100, 75), "C",
          ShortenInMiddle(path100, 75), "D..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageBoxLayout layout = LayOutMessage(c.text, c.room);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(RowsOf(layout), c.rows);
    }
}

TEST(MessageBoxTest, ShortensInTheMiddleKeepingTheFileName) {
    // The result is exactly 30 cells: 9 from the front, 3 dots and 18 from the end. The larger
    // share goes to the end, which keeps the file name readable.
    EXPECT_EQ(ShortenInMiddle("/home/user/very/long/directory/name/PROG.PAS", 30),
              "/home/use...tory/name/PROG.PAS");
    EXPECT_EQ(ShortenInMiddle("short", 30), "short");
    // The width is measured in cells: the two wide characters take two each, so the input is 104
    // cells wide and must come out at exactly 20.
    EXPECT_EQ(TextWidth(ShortenInMiddle(std::string(100, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC", 20)), 20);
}

TEST(MessageBoxTest, BoxShowsTheWholePathOnTheScreen) {
    MemoryBackend screen;
    TestApp app(screen);
    const std::string path = "/home/user/projects/pascal/sources/library/units/GRAPHICS.PAS";
    screen.pushKey(kbEnter);
    EXPECT_EQ(MessageBox(app, "Copy \r" + path + " to " + path + " ?", mfConfirmation | mfYesButton | mfNoButton),
              cmYes);
    // The last screen before Enter closed the box: the path stands whole on its rows.
    int rowsWithPath = 0;
    // Looks at all 25 screen rows, including the menu and status lines. A path broken over two
    // rows would match on neither, so a count of 2 means that both copies are unbroken and on
    // separate rows.
    for (int y = 0; y < 25; ++y)
        if (Contains(screen.row(y), path)) ++rowsWithPath;
    EXPECT_EQ(rowsWithPath, 2);
}

}  // namespace
}  // namespace pellux
