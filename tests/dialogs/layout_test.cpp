// The five settings dialogs as built: every control at its rectangle in tab order, the focus on
// the first control, and Tab walking the controls in that order.
#include <vector>

#include "dialogs_test_support.h"

namespace pellux {
namespace {

// A note is kept apart from a button although both are TButton objects, because their flags
// differ; text means static text that is not a label.
enum class K { check, radio, input, button, note, text };

struct Row {
    K kind;
    TRect bounds;
    std::string text;  // item, "|"-joined radio items, title or static text
    // Kept apart from the width in bounds, as Path takes 127 characters in 55 columns. The other
    // kinds leave it at 0, and it is not compared for them.
    int length = 0;    // input line characters
};

// Names the expected row in a failure trace. The kind is cast to its number because a scoped enum
// does not convert by itself: a Note: button shows as 4.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << static_cast<int>(r.kind) << " " << r.text << " (" << r.bounds.a.x << "," << r.bounds.a.y << ","
              << r.bounds.b.x << "," << r.bounds.b.y << ")";
}

// One dialog as it should be built. rows follows insertion order without the frame, and leaving
// out its text rows gives the tab order, so a single list serves both tests; notes tells whether
// the dialog must be a TNoteDialog.
struct DialogCase {
    SettingsDialog which;
    TRect bounds;
    std::string title;
    bool notes;
    std::vector<Row> rows;
};

std::vector<Row> IndentationRows() {
    std::vector<Row> rows;
    // Row by row, three boxes each, in the order of the data record: y 6 and x 28 make the second
    // box of the second row, 1 * 3 + 1 = 4, the Before box of case. The jump from 9 to 13 leaves
    // space for the Hanging Indent heading.
    for (int y : {5, 6, 7, 8, 9, 13, 14})
        for (int x : {18, 28, 36}) rows.push_back({K::check, {x, y, x + 5, y + 1}, " "});
    rows.push_back({K::button, {20, 16, 30, 18}, "OK"});
    rows.push_back({K::button, {33, 16, 43, 18}, "Cancel"});
    const Row texts[] = {{K::text, {17, 3, 23, 4}, "Indent"},         {K::text, {29, 2, 39, 3}, "Blank Line"},
                         {K::text, {28, 3, 34, 4}, "Before"},         {K::text, {36, 3, 41, 4}, "After"},
                         {K::text, {3, 5, 15, 6}, "begin .. end"},    {K::text, {3, 6, 7, 7}, "case"},
                         {K::text, {3, 7, 8, 8}, "loops"},            {K::text, {3, 8, 14, 9}, "subprograms"},
                         {K::text, {3, 9, 15, 10}, "declarations"},   {K::text, {13, 11, 27, 12}, "Hanging Indent"},
                         {K::text, {3, 13, 9, 14}, "labels"},         {K::text, {3, 14, 16, 15}, "private, etc."}};
    // In this dialog the static texts are inserted last, behind the buttons, while Capitalization
    // Rules has each text directly before its radio cluster. Controls are compared by position, so
    // the order counts for texts as well.
    rows.insert(rows.end(), std::begin(texts), std::end(texts));
    return rows;
}

// Control rectangles count from the dialog's corner, and the end point lies just outside: Indent
// Spaces from 25 to 29 is four columns, two more than its two characters.
std::vector<DialogCase> Dialogs() {
    return {
        {SettingsDialog::General, {2, 1, 78, 19}, "General", true,
         {
             // Every input line is as wide as its option's values (two columns more than its
             // characters): a bare OK never cuts a valid value.
             {K::input, {25, 2, 37, 3}, "", 10},
             {K::input, {25, 3, 28, 4}, "", 1},
             {K::input, {25, 5, 29, 6}, "", 2},
             {K::input, {25, 6, 29, 7}, "", 2},
             {K::input, {25, 7, 30, 8}, "", 3},
             {K::check, {1, 9, 26, 10}, "Wrap to Punctuation"},
             {K::note, {27, 9, 36, 11}, "Note:"},
             {K::check, {1, 10, 32, 11}, "Blank Line After Wrap"},
             {K::input, {57, 2, 62, 3}, "", 3},
             {K::input, {57, 3, 62, 4}, "", 3},
             {K::check, {38, 5, 54, 6}, "Break Line"},
             {K::input, {61, 5, 64, 6}, "", 1},
             {K::note, {65, 5, 74, 7}, "Note:"},
             {K::check, {38, 7, 64, 8}, "Pad 'function', etc."},
             {K::note, {65, 7, 74, 9}, "Note:"},
             {K::check, {38, 8, 60, 9}, "Keep Blank Lines"},
             {K::note, {65, 8, 74, 10}, "Note:"},
             {K::check, {38, 9, 63, 10}, "Keep Tab Characters"},
             {K::check, {38, 10, 67, 11}, "UpCase GOTO, EXIT, etc."},
             {K::check, {38, 11, 68, 12}, "Blank line before 'with'"},
             {K::input, {7, 13, 62, 14}, "", 127},
             {K::note, {65, 13, 74, 15}, "Note:"},
             {K::check, {1, 15, 46, 16}, "Do not reformat interface part of unit"},
             {K::button, {52, 15, 62, 17}, "OK"},
             {K::button, {62, 15, 72, 17}, "Cancel"},
             {K::text, {2, 2, 24, 3}, "Scratch File Extension"},
             {K::text, {2, 3, 23, 4}, "Backup Extension Char"},
             {K::text, {2, 5, 15, 6}, "Indent Spaces"},
             {K::text, {2, 6, 18, 7}, "Line Wrap Indent"},
             {K::text, {2, 7, 21, 8}, "Minimum Line Length"},
             {K::text, {38, 2, 49, 3}, "Left Margin"},
             {K::text, {38, 3, 50, 4}, "Right Margin"},
             {K::text, {55, 5, 61, 6}, "Filler"},
             {K::text, {2, 13, 6, 14}, "Path"},
         }},
        {SettingsDialog::Spaces, {17, 2, 64, 16}, "Spaces", false,
         {
             {K::check, {2, 2, 25, 3}, "Around Arithmetic"},
             {K::check, {2, 3, 25, 4}, "Around Comparison"},
             {K::check, {2, 4, 25, 5}, "Around Range"},
             {K::check, {2, 6, 14, 7}, "Before"},
             {K::check, {14, 6, 36, 7}, "After Assignment"},
             {K::check, {2, 7, 14, 8}, "Before"},
             {K::check, {14, 7, 36, 8}, "After Comma"},
             {K::check, {2, 8, 14, 9}, "Before"},
             {K::check, {14, 8, 36, 9}, "After Semicolon"},
             {K::check, {2, 9, 14, 10}, "Before"},
             {K::check, {14, 9, 36, 10}, "After Colon"},
             {K::button, {23, 11, 33, 13}, "OK"},
             {K::button, {34, 11, 44, 13}, "Cancel"},
             {K::text, {25, 2, 36, 3}, "( + - * / )"},
             {K::text, {25, 3, 43, 4}, "( = <> > < >= <= )"},
             {K::text, {25, 4, 31, 5}, "( .. )"},
         }},
        {SettingsDialog::IfStatements, {8, 2, 72, 14}, "'if' Statements", false,
         {
             {K::check, {2, 2, 25, 3}, "Blank Line Before"},
             {K::check, {26, 2, 38, 3}, "Indent"},
             {K::check, {39, 2, 61, 3}, "Blank Line After"},
             {K::check, {4, 5, 24, 6}, "Newline Before"},
             {K::check, {4, 6, 24, 7}, "Indent"},
             {K::check, {4, 7, 24, 8}, "Newline After"},
             {K::check, {38, 5, 58, 6}, "Newline Before"},
             {K::check, {38, 6, 58, 7}, "Indent"},
             {K::check, {38, 7, 58, 8}, "Newline After"},
             {K::button, {38, 9, 48, 11}, "OK"},
             {K::button, {49, 9, 59, 11}, "Cancel"},
             {K::text, {4, 4, 8, 5}, "then"},
             {K::text, {38, 4, 42, 5}, "else"},
         }},
        {SettingsDialog::Indentation, {15, 1, 61, 20}, "Indentation", false, IndentationRows()},
        {SettingsDialog::CapitalizationRules, {14, 1, 58, 17}, "Capitalization Rules", true,
         {
             {K::text, {5, 2, 18, 3}, "Reserved Word"},
             {K::radio, {5, 3, 16, 7}, "Upper|Lower|Cap|As is"},
             {K::text, {25, 2, 35, 3}, "Identifier"},
             {K::radio, {25, 3, 41, 8}, "Upper|Lower|Cap|As is|Echo first"},
             {K::check, {5, 9, 31, 10}, "Use Dictionary"},
             {K::note, {31, 9, 40, 11}, "Note:"},
             {K::check, {5, 10, 31, 11}, "Prompt for new words"},
             {K::check, {5, 11, 31, 12}, "Reserve Directives"},
             {K::note, {31, 11, 40, 13}, "Note:"},
             {K::button, {21, 13, 31, 15}, "OK"},
             {K::button, {31, 13, 41, 15}, "Cancel"},
         }},
    };
}

// Puts the bar between items only, so Upper and Lower give Upper|Lower and an empty list gives an
// empty string. Comparing the joined text checks number, order and wording of the items at once.
std::string Joined(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& item : items) s += (s.empty() ? "" : "|") + item;
    return s;
}

// The controls after the frame, in insertion order.
std::vector<TView*> Controls(TDialog& dialog) {
    std::vector<TView*> views;
    // Only the frame is dropped; buttons and static texts stay, because they have rows to match
    // too.
    for (TView* v : dialog.Subviews())
        if (dynamic_cast<TFrame*>(v) == nullptr) views.push_back(v);
    return views;
}

// ASSERT_NE returns from this function only, so a control of the wrong class ends its own checks
// and the caller goes on to the next one. Bounds are compared first, so both failures can show.
void ExpectControl(TView* v, const Row& row) {
    EXPECT_EQ(v->GetBounds(), row.bounds);
    switch (row.kind) {
        case K::check: {
            auto* c = dynamic_cast<TCheckBoxes*>(v);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(Joined(c->strings), row.text);
            break;
        }
        case K::radio: {
            auto* c = dynamic_cast<TRadioButtons*>(v);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(Joined(c->strings), row.text);
            break;
        }
        case K::input: {
            auto* c = dynamic_cast<TInputLine*>(v);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->maxLen, row.length);
            break;
        }
        case K::button:
        case K::note: {
            auto* c = dynamic_cast<TButton*>(v);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->title, row.text);
            // OK and Cancel are ordinary buttons; a Note: button broadcasts to its dialog.
            EXPECT_EQ(c->flags, row.kind == K::note ? bfBroadcast : bfNormal);
            // The command is compared for these two titles alone; a Note: button is checked by its
            // bounds, title and flag.
            if (row.text == "OK") {
                EXPECT_EQ(c->command, cmOK);
            } else if (row.text == "Cancel") {
                EXPECT_EQ(c->command, cmCancel);
            }
            break;
        }
        case K::text: {
            auto* c = dynamic_cast<TStaticText*>(v);
            ASSERT_NE(c, nullptr);
            // TLabel derives from TStaticText, so the cast above would accept a label too; this
            // rules it out.
            EXPECT_EQ(dynamic_cast<TLabel*>(v), nullptr);
            EXPECT_EQ(c->text, row.text);
            // A selectable text would become a tab stop and shift the stops behind it.
            EXPECT_EQ(c->options & ofSelectable, 0);
            break;
        }
    }
}

TEST_F(DialogsTest, EveryControlAtItsRectangleInTabOrder) {
    for (const DialogCase& d : Dialogs()) {
        SCOPED_TRACE(d.title);
        TDialog* dialog = MakeSettingsDialog(d.which);
        EXPECT_EQ(dialog->GetBounds(), d.bounds);
        EXPECT_EQ(dialog->title, d.title);
        EXPECT_EQ(dynamic_cast<TNoteDialog*>(dialog) != nullptr, d.notes);
        std::vector<TView*> views = Controls(*dialog);
        // Both lists are indexed together below, so a missing or extra control ends the test here.
        ASSERT_EQ(views.size(), d.rows.size());
        for (std::size_t i = 0; i < views.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "control " << i + 1 << ": " << d.rows[i]);
            ExpectControl(views[i], d.rows[i]);
        }
        delete dialog;
    }
}

TEST_F(DialogsTest, FocusStartsOnTheFirstControlAndTabFollowsTheTable) {
    for (const DialogCase& d : Dialogs()) {
        SCOPED_TRACE(d.title);
        TDialog* dialog = MakeSettingsDialog(d.which);
        app_->deskTop->Insert(dialog);
        dialog->Select();
        std::vector<TView*> views = Controls(*dialog);
        std::vector<TView*> focusable;
        // views and rows run in parallel, so the kind in the table decides which views Tab should
        // visit. For Capitalization Rules that skips the text at position 0, and the focus has to
        // start on the radio cluster at position 1.
        for (std::size_t i = 0; i < views.size(); ++i)
            if (d.rows[i].kind != K::text) focusable.push_back(views[i]);
        ASSERT_FALSE(focusable.empty());
        EXPECT_EQ(dialog->current, focusable.front());
        // The last step proves the wrap-around: the 'if' dialog has 11 stops, so step 11 gives 11
        // % 11 = 0, the first control again.
        for (std::size_t step = 1; step <= focusable.size(); ++step) {
            // Each step gets a fresh event, because handling an event clears it.
            TEvent tab = TEvent::Key(kbTab);
            dialog->HandleEvent(tab);
            EXPECT_EQ(dialog->current, focusable[step % focusable.size()]) << "after " << step << " tabs";
        }
        // This dialog was inserted into the desktop, so it goes through TView::Destroy; one that
        // was never inserted, as in the test above, is simply deleted.
        TView::Destroy(dialog);
    }
}

TEST_F(DialogsTest, DialogsOpenFromTheControlMenu) {
    struct Case {
        // Typed while the menu is open. Indentation answers to n, since i belongs to the 'if'
        // dialog.
        char letter;
        const char* title;
    };
    const Case cases[] = {{'g', " General "},
                          {'s', " Spaces "},
                          {'i', " 'if' Statements "},
                          {'n', " Indentation "},
                          {'c', " Capitalization Rules "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        screen_.frames.clear();
        // All three keys are queued in advance: Alt-C opens the menu, the letter picks the command
        // and Esc is left for the dialog.
        screen_.pushKey(kbAltC);
        screen_.pushKey(static_cast<KeyCode>(c.letter));
        screen_.pushKey(kbEsc);
        // Two rounds are needed because the menu only posts its command. The second GetEvent has
        // to return that command ahead of the queued Esc, or the dialog would not open.
        TEvent e;
        app_->GetEvent(e);
        app_->HandleEvent(e);  // the menu, which posts the command
        app_->GetEvent(e);
        app_->HandleEvent(e);  // the dialog, closed by Esc
        EXPECT_GE(FrameWith(c.title), 0);
        EXPECT_FALSE(IniExists());
    }
}

}  // namespace
}  // namespace pellux
