// The settings dialogs run from the Control menu's commands on the in-memory screen, driven by
// keys and mouse clicks: what OK commits to Pellux.INI, what a refused value brings back, what
// Cancel leaves, and the Note buttons.
#include <cerrno>

#include "dialogs_test_support.h"
#include "platform/platform.h"

namespace pellux {
namespace {

// kGeneral and kCapitalization are the bounds the dialogs are built with, while kGeneralOK is
// counted from its dialog's corner, so a click needs both rectangles. Moving the dialog or the
// button means changing these too.
const TRect kGeneral{2, 1, 78, 19};
const TRect kGeneralOK{52, 15, 62, 17};
const TRect kCapitalization{14, 1, 58, 17};

// Tab stops of the General dialog's controls (the first has the focus).
constexpr int kIndentSpacesField = 2;
// These stops count focusable controls from zero, not record elements. Left Margin is stop 8 but
// record element 7, since the Note: button at stop 6 takes the focus and holds no data.
constexpr int kMinimumLineLengthField = 4;
constexpr int kLeftMarginField = 8;
constexpr int kRightMarginField = 9;

TEST_F(DialogsTest, GeneralOkCommitsTheTypedValuesToThePreferenceFile) {
    Tabs(kIndentSpacesField);
    // Input is queued before Run, which consumes it. Tabbing into a field selects its text, so the
    // typed 4 replaces the old value instead of being added to it.
    screen_.pushText("4");
    Tabs(kRightMarginField - kIndentSpacesField);
    screen_.pushText("100");
    Click(kGeneral, kGeneralOK);
    Run(cmGeneralOptions);
    EXPECT_EQ(working().indentSpaces, 4);
    EXPECT_EQ(working().rightMargin, 100);
    EXPECT_EQ(program_->settings.accepted(), working());
    EXPECT_TRUE(boxes_->shown.empty());
    const std::string ini = Ini();
    EXPECT_EQ(ini.size(), kSettingsRecordSize);
    EXPECT_EQ(ini, SerializeSettings(working()));
    EXPECT_EQ(console_.str(), "");
}

TEST_F(DialogsTest, CheckBoxesOfTheCrossedDialogsReachTheirOptions) {
    // 'if' Statements: the second box is `'if'` `Indent`. Indentation: the fourth is the
    // `case` row's Indent.
    Tabs(1);
    screen_.pushKey(static_cast<KeyCode>(' '));
    Tabs(8);  // to OK
    screen_.pushKey(kbEnter);
    Run(cmIfOptions);
    // Space turned Indent off, as it is on by default. Had the second box been tied to the option
    // for the blank line after, ifBlankLineAfter would now be true and ifIndent still on.
    EXPECT_FALSE(working().ifIndent);
    EXPECT_FALSE(working().ifBlankLineAfter);
    EXPECT_TRUE(working().thenIndent);

    Tabs(3);
    screen_.pushKey(static_cast<KeyCode>(' '));
    Tabs(18);  // to OK
    screen_.pushKey(kbEnter);
    Run(cmIndentationOptions);
    EXPECT_FALSE(working().groupLayout[groupCase].indent);
    EXPECT_TRUE(working().groupLayout[groupLoops].indent);
    EXPECT_EQ(Ini(), SerializeSettings(working()));
}

TEST_F(DialogsTest, LeftMarginMinusOneIsRefusedAfterTheDialogClosedAndEverythingComesBack) {
    // A change made elsewhere and not yet accepted goes back too.
    working().afterComma = false;
    Tabs(kIndentSpacesField);
    screen_.pushText("6");
    Tabs(kLeftMarginField - kIndentSpacesField);
    screen_.pushText("-1");
    Click(kGeneral, kGeneralOK);
    screen_.pushKey(kbEnter);  // the message box
    Run(cmGeneralOptions);
    EXPECT_EQ(boxes_->shown, std::vector<std::string>{"Left Margin out of range (0,80)"});
    const int message = FrameWith("Left Margin out of range (0,80)");
    ASSERT_GE(message, 0);
    EXPECT_FALSE(Contains(screen_.frames[static_cast<std::size_t>(message)], "Scratch File Extension"));
    EXPECT_GE(FrameWith(" Error ", message), message);
    // A refusal puts back the accepted settings as a whole: the valid 6 for Indent Spaces and the
    // outside change to afterComma are lost together with the -1.
    EXPECT_EQ(working(), program_->settings.accepted());
    EXPECT_EQ(working(), DefaultSettings());
    EXPECT_FALSE(IniExists());
}

TEST_F(DialogsTest, MinimumLineLengthAbIsStoredAsOne) {
    Tabs(kMinimumLineLengthField);
    screen_.pushText("ab");
    Click(kGeneral, kGeneralOK);
    Run(cmGeneralOptions);
    EXPECT_EQ(working().minimumLineLength, 1);
    EXPECT_EQ(Ini(), SerializeSettings(working()));
}

TEST_F(DialogsTest, EmptiedCharacterFieldsKeepTheirCharacters) {
    Tabs(1);  // Backup Extension Char, its text selected
    screen_.pushKey(kbBack);
    // From stop 1 this reaches stop 11. Backspace empties each field, and storing an empty text
    // keeps the old character, so OK still writes a file, equal to the defaults.
    Tabs(10);  // Filler
    screen_.pushKey(kbBack);
    Click(kGeneral, kGeneralOK);
    Run(cmGeneralOptions);
    EXPECT_EQ(working().backupExtensionChar, '~');
    EXPECT_EQ(working().filler, '-');
    EXPECT_EQ(working(), DefaultSettings());
    EXPECT_EQ(Ini(), SerializeSettings(DefaultSettings()));
}

TEST_F(DialogsTest, CancelChangesNothingAndWritesNothing) {
    struct Case {
        Command command;
        std::vector<KeyCode> keys;  // a change on the first control, then Cancel
    };
    // Each list edits something before Esc, otherwise an unchanged result would prove nothing.
    // General types into two fields, the extension and, two tabs on, Indent Spaces; Capitalization
    // Rules moves down in its first radio cluster.
    const Case cases[] = {
        {cmGeneralOptions, {'.', 'Z', kbTab, kbTab, '9', kbEsc}},
        {cmSpacesOptions, {' ', kbEsc}},
        {cmIfOptions, {' ', kbEsc}},
        {cmIndentationOptions, {' ', kbEsc}},
        {cmCapitalizationRules, {kbDown, kbEsc}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        for (KeyCode k : c.keys) screen_.pushKey(k);
        Run(c.command);
        // Keys left over would mean that the dialog closed before its Esc, and they would run into
        // the next case.
        EXPECT_TRUE(screen_.exhausted());
        EXPECT_EQ(working(), DefaultSettings());
        EXPECT_FALSE(IniExists());
    }
}

TEST_F(DialogsTest, StyleValuesSurviveABareOkInEveryDialog) {
    // Values a narrower field would cut: 10, 20, 100 and an extension of six characters.
    Settings style = DefaultSettings();
    style.indentSpaces = 10;
    style.lineWrapIndent = 20;
    style.minimumLineLength = 100;
    style.leftMargin = 12;
    style.rightMargin = 120;
    style.scratchFileExtension = ".ABCDE";
    style.identifier = 2;
    style.path = std::string(127, 'q');
    const std::string styleFile = (home_ / "wide.sty").string();
    working() = style;
    ASSERT_EQ(program_->settings.SaveStyle(styleFile), CommitResult::Written);
    std::ifstream in(styleFile, std::ios::binary);
    // The style file and the preference file hold the same bytes for the same settings, so this
    // content is what each OK below has to write.
    const std::string written(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(program_->settings.LoadStyle(styleFile), CommitResult::Written);
    // Removed here and after each dialog, so that the file read back is the one written by the OK
    // under test.
    fs::remove(iniPath());

    struct Case {
        Command command;
        int tabsToOk;
    };
    // A count is the number of focusable controls before OK, Note: buttons included:
    // Capitalization Rules has two radio clusters, three check boxes and two Note: buttons, so 7.
    // A control added before OK raises it.
    const Case cases[] = {{cmGeneralOptions, 23}, {cmSpacesOptions, 11}, {cmIfOptions, 9},
                          {cmIndentationOptions, 21}, {cmCapitalizationRules, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Tabs(c.tabsToOk);
        screen_.pushKey(kbEnter);
        Run(c.command);
        EXPECT_EQ(working(), style);
        EXPECT_EQ(Ini(), written);
        EXPECT_EQ(Ini().size(), 279u);
        fs::remove(iniPath());
    }
}

TEST_F(DialogsTest, APreferenceFileThatCannotBeWrittenGivesTheWarning) {
    RealFileSystem real;
    FaultyFileSystem faulty(real);
    RestartOn(&faulty);
    Tabs(kIndentSpacesField);
    screen_.pushText("5");
    Click(kGeneral, kGeneralOK);
    screen_.pushKey(kbEnter);  // the warning
    // Armed after the restart, so that no open during startup can use it up. The open made by OK
    // has to meet it, which failed() confirms.
    faulty.failNth(FileOp::Open, 1, EACCES);
    Run(cmGeneralOptions);
    EXPECT_TRUE(faulty.failed());
    EXPECT_EQ(boxes_->shown, std::vector<std::string>{"Cannot change preference file, IOResult = " +
                                                      std::to_string(EACCES)});
    const int warning = FrameWith("Cannot change preference file,");
    ASSERT_GE(warning, 0);
    EXPECT_TRUE(Contains(screen_.frames[static_cast<std::size_t>(warning)], " Warning "));
    // The new value stays in memory until the next run reads the file again.
    EXPECT_EQ(working().indentSpaces, 5);
    // Unlike a refused value, a failed write does not roll anything back: the accepted settings
    // hold the 5 as well.
    EXPECT_EQ(program_->settings.accepted().indentSpaces, 5);
    EXPECT_FALSE(IniExists());
    // faulty and real are locals of this test, so the program is restarted without them before
    // they are destroyed.
    RestartOn(nullptr);
}

// ---- Note buttons ----

struct NoteCase {
    Command dialogCommand;
    TRect dialog;
    TRect button;
    int tabs;  // from the first control to the button
    const char* title;
    // Marks the frames in which the note is visible, so it must be text that the dialog itself
    // does not show.
    const char* firstLine;
    TPoint size;
};

// Padding covers rows 7 and 8 of the dialog and Keep Blank Lines rows 8 and 9, so the two buttons
// overlap on row 8; the mouse runs check that each click opens its own note.
const NoteCase kNotes[] = {
    {cmGeneralOptions, kGeneral, {27, 9, 36, 11}, 6, "Continuation Lines", "Continuation line wrap will be to the", {45, 11}},
    {cmGeneralOptions, kGeneral, {65, 5, 74, 7}, 12, "Break Line", "These are highly visible comments", {39, 14}},
    {cmGeneralOptions, kGeneral, {65, 7, 74, 9}, 14, "Padding", "Blank pad 'function', 'procedure' and", {41, 12}},
    {cmGeneralOptions, kGeneral, {65, 8, 74, 10}, 16, "Keep Blank Lines", "Keep blank lines from the original", {40, 12}},
    {cmGeneralOptions, kGeneral, {65, 13, 74, 15}, 21, "Path", "Search path for source code for", {46, 12}},
    {cmCapitalizationRules, kCapitalization, {31, 9, 40, 11}, 3, "Dictionary", "Use the optional dictionary for", {36, 12}},
    {cmCapitalizationRules, kCapitalization, {31, 11, 40, 13}, 6, "Directives", "Treat directives (virtual, far, name, etc.) as", {50, 11}},
};

TEST_F(DialogsTest, EveryNoteButtonOpensItsNoteAndTheDialogStaysOpen) {
    for (const NoteCase& n : kNotes) {
        for (bool byMouse : {true, false}) {
            SCOPED_TRACE(testing::Message() << n.title << (byMouse ? " by mouse" : " by Tab, Enter"));
            // Frames from the previous round would otherwise satisfy the searches below.
            screen_.frames.clear();
            if (byMouse) {
                Click(n.dialog, n.button);
            } else {
                Tabs(n.tabs);
                screen_.pushKey(kbEnter);
            }
            screen_.pushKey(kbEnter);  // closes the note
            screen_.pushKey(kbEsc);    // closes the dialog, still open
            Run(n.dialogCommand);
            // Had the first Enter or the closing of the note ended the dialog too, the Esc would
            // still be in the queue.
            EXPECT_TRUE(screen_.exhausted());
            const int shown = FrameWith(n.firstLine);
            ASSERT_GE(shown, 0);
            const std::string& frame = screen_.frames[static_cast<std::size_t>(shown)];
            // The note box is centred on the 80 by 23 desktop below the menu bar, its frame as
            // large as the note needs, over the dialog.
            const int x = (80 - n.size.x) / 2;
            // For Continuation Lines, 45 by 11, x is (80 - 45) / 2 = 17 and y is 1 + (23 - 11) / 2
            // = 7, so the corners lie at columns 17 and 61 and rows 7 and 17.
            const int y = 1 + (23 - n.size.y) / 2;
            EXPECT_EQ(FrameCells(frame, y, x, 1), "╔");
            EXPECT_EQ(FrameCells(frame, y, x + n.size.x - 1, 1), "╗");
            EXPECT_EQ(FrameCells(frame, y + n.size.y - 1, x, 1), "╚");
            EXPECT_EQ(FrameCells(frame, y + n.size.y - 1, x + n.size.x - 1, 1), "╝");
            EXPECT_TRUE(Contains(FrameCells(frame, y, x, n.size.x), std::string(" ") + n.title + " "));
            const std::string dialogTitle = n.dialogCommand == cmGeneralOptions ? " General " : " Capitalization Rules ";
            EXPECT_TRUE(Contains(frame, dialogTitle));
            // Closed again, with the dialog still there until Esc.
            const std::string& last = screen_.frames.back();
            EXPECT_FALSE(Contains(last, n.firstLine));
            // The last frame may come after the dialog has closed, so an earlier one has to show
            // the dialog without the note. If there is none, after stays -1 and the comparison
            // fails.
            int after = -1;
            for (int i = shown + 1; i < static_cast<int>(screen_.frames.size()); ++i) {
                const std::string& f = screen_.frames[static_cast<std::size_t>(i)];
                if (!Contains(f, n.firstLine) && Contains(f, dialogTitle)) after = i;
            }
            EXPECT_GT(after, shown);
            EXPECT_FALSE(IniExists());
        }
    }
}

}  // namespace
}  // namespace pellux
