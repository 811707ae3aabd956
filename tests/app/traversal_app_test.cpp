// The Traverse menu and Select Block in the application, on the in-memory screen: Alt-D into a
// unit's window and Alt-B back, the indicator, Relaxed kept for Alt-S, Inherited, a unit opened
// read-only.
#include "app/app_fixture.h"
#include "editor/editor.h"
#include "engine/engine_test_support.h"
#include "options/settings.h"

namespace pellux {
namespace {

// The numbers at the right are rows counted from 0, as MoveCursor and TextPosition use them. Both
// take the column first, so {3, 10} is column 3 of the Draw call's line. A line added here shifts
// the positions in the tests.
const char* const kMain =
    "program Main;\n"                        // 0
    "uses Shapes;\n"                         // 1
    "type\n"                                 // 2
    "  TRec = record\n"                      // 3
    "    Field: Integer;\n"                  // 4
    "  end;\n"                               // 5
    "var\n"                                  // 6
    "  R: TRec;\n"                           // 7
    "procedure Show;\n"                      // 8
    "begin\n"                                // 9
    "  Draw(R.Field);\n"                     // 10
    "end;\n"                                 // 11
    "begin\n"                                // 12
    "  Show;\n"                              // 13
    "end.\n";                                // 14

// Draw has its heading twice, in the interface on row 9 and with its body on row 18, so a test can
// tell which one a search finds. TBox inherits from TShape and TShape from nothing, which gives
// Inherited both outcomes.
const char* const kShapes =
    "unit Shapes;\n"                         // 0
    "interface\n"                            // 1
    "type\n"                                 // 2
    "  TShape = object\n"                    // 3
    "    procedure Paint;\n"                 // 4
    "  end;\n"                               // 5
    "  TBox = object(TShape)\n"              // 6
    "    procedure Paint;\n"                 // 7
    "  end;\n"                               // 8
    "procedure Draw(N: Integer);\n"          // 9
    "implementation\n"                       // 10
    "procedure TShape.Paint;\n"              // 11
    "begin\n"                                // 12
    "end;\n"                                 // 13
    "procedure TBox.Paint;\n"                // 14
    "begin\n"                                // 15
    "  inherited Paint;\n"                   // 16
    "end;\n"                                 // 17
    "procedure Draw(N: Integer);\n"          // 18
    "begin\n"                                // 19
    "end;\n"                                 // 20
    "end.\n";                                // 21

// The desktop fixture with a main program and a unit found along `Path`; messages are only
// remembered, so no box waits for a key.
class TraversalAppTest : public DesktopAppTest {
protected:
    // The search path "units" is relative, so the current directory is moved to the home first.
    // The settings are written to the file and then applied, so they must be on disk by that time.
    // The boxes are connected last.
    void SetUp() override {
        DesktopAppTest::SetUp();
        fs::create_directories(home_ / "units");
        fs::current_path(home_);
        Settings settings = DefaultSettings();
        settings.path = "units";
        Write(home_ / "Pellux.INI", SerializeSettings(settings));
        program_->settings.ApplySettings();
        Write(home_ / "main.pas", kMain);
        Write(home_ / "units" / "shapes.pas", kShapes);
        program_->messages.setBoxes(&remembered_);
    }
    // Binary mode keeps every byte, the Ctrl-Z of a later test included. The stream is a temporary
    // that closes at the end of the statement, so the file is complete when the application reads
    // it.
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    }
    // Goes straight to the application's handler, so the command is finished when this returns.
    // Inside the class this name hides the type Command, which is why the type is written with its
    // namespace.
    void Command(pellux::Command command) {
        TEvent event = TEvent::CommandEvent(command);
        app_->HandleEvent(event);
    }
    // Takes the line before the column, the reverse of MoveCursor, which it calls.
    TEditorView& Open(const std::string& name, int line, int column) {
        TEditorView* view = app_->OpenInWindow(name);
        EXPECT_NE(view, nullptr);
        view->MoveCursor(column, line);
        return *view;
    }
    TEditorView* Current() { return app_->CurrentEditor(); }
    std::string CurrentName() { return Current() != nullptr ? fs::path(Current()->fileName()).filename().string() : ""; }

    engine_testing::RecordingBoxes remembered_;
};

TEST_F(TraversalAppTest, DefinitionOpensTheUnitAndBacktrackReturns) {
    Open("main.pas", 10, 3);  // on Draw
    // Idle and then Repaint come before each look at the indicator, so that its state is brought
    // up to date and drawn before the cells are read.
    app_->Idle();
    app_->Repaint();
    EXPECT_EQ(screen_.cells(0, 66, 14), "              ") << "the indicator is blank at start";
    Command(cmDefinition);
    ASSERT_EQ(CurrentName(), "shapes.pas");
    EXPECT_EQ(Current()->fileName(), (home_ / "units" / "shapes.pas").string())
        << "the unit opens under its real, absolute name";
    // Row 9 is the interface heading, not the body on row 18. The cursor lands on the last letter
    // of the name: Draw covers columns 10 to 13.
    EXPECT_EQ(Current()->document().GetCursor(), (TextPosition{13, 9}));
    EXPECT_FALSE(Current()->readOnly());
    app_->Idle();
    app_->Repaint();
    EXPECT_EQ(screen_.cells(0, 66, 14), "Back <        ");
    // A second search in the unit's window, then back twice.
    Current()->MoveCursor(11, 18);  // the body's heading goes nowhere else: it stays
    // The search counts for backtracking although it stays in the same window, so one step back
    // still shows the unit and the second returns to main.pas.
    Command(cmDefinition);
    EXPECT_EQ(app_->traversal().backtrack().Depth(), 2);
    Command(cmBacktrack);
    EXPECT_EQ(CurrentName(), "shapes.pas");
    Command(cmBacktrack);
    EXPECT_EQ(CurrentName(), "main.pas");
    EXPECT_EQ(Current()->document().GetCursor(), (TextPosition{3, 10}));
    app_->Idle();
    app_->Repaint();
    EXPECT_EQ(screen_.cells(0, 66, 14), "              ");
    EXPECT_TRUE(remembered_.texts.empty()) << remembered_.texts.front();
    // The unit's window is found again by the next search: no second window.
    Command(cmDefinition);
    Command(cmBacktrack);
    int windows = 0;
    // The cast gives a null pointer for a desktop view that is not an editor window, so each
    // editor window adds one to the sum.
    for (TView* v : app_->deskTop->Subviews()) windows += dynamic_cast<TEditorWindow*>(v) != nullptr;
    EXPECT_EQ(windows, 2);
}

TEST_F(TraversalAppTest, RelaxedIsKeptAndTheOtherCommandsAnswer) {
    // Column 10 is the second letter of Field. Under the strict rules the search leads to the
    // variable R on row 7, under the relaxed ones to the field's declaration on row 4.
    Open("main.pas", 10, 10);  // on Field of R.Field
    Command(cmDefinition);
    EXPECT_EQ(Current()->document().GetCursor(), (TextPosition{2, 7})) << "strict: to R";
    Command(cmBacktrack);
    Command(cmRelaxed);
    EXPECT_EQ(Current()->document().GetCursor(), (TextPosition{8, 4})) << "relaxed: to the field";
    // The rule stays relaxed after the command, for searches that follow.
    EXPECT_TRUE(app_->traversal().relaxedRules());
    Command(cmBacktrack);
    Current()->MoveCursor(0, 8);  // on procedure
    Command(cmSelectBlock);
    EXPECT_EQ(Current()->document().blockStart(), (TextPosition{0, 8}));
    // The block runs from the heading of Show to column 3 of row 11, the place of the semicolon
    // after its end.
    EXPECT_EQ(Current()->document().blockEnd(), (TextPosition{3, 11}));
    // Row 13 is in the main block, outside any method, so there is nothing whose ancestor could be
    // looked up.
    Current()->MoveCursor(2, 13);
    Command(cmInherited);
    ASSERT_EQ(remembered_.texts.size(), 1u);
    EXPECT_EQ(remembered_.texts[0], "Cursor must be in method implementation");
    // Row 16 is inside TBox.Paint. The answer is the ancestor's name in upper case, although the
    // source writes TShape. The next step moves into TShape.Paint, whose type has no ancestor.
    Open("units/shapes.pas", 16, 4);
    Command(cmInherited);
    EXPECT_EQ(remembered_.texts.back(), "TSHAPE");
    Current()->MoveCursor(2, 12);
    Command(cmInherited);
    EXPECT_EQ(remembered_.texts.back(), "Object does not inherit anything");
}

TEST_F(TraversalAppTest, AUnitThatCannotBeHeldUnchangedOpensReadOnly) {
    // Replaces the unit from SetUp before it is opened. The text after the Ctrl-Z is what cannot
    // be held unchanged, while the declarations before it are intact, so the search still finds
    // Draw.
    Write(home_ / "units" / "shapes.pas",
          std::string(kShapes) + "{ after the end }\x1a" + "text after Ctrl-Z\n");
    Open("main.pas", 10, 3);
    Command(cmDefinition);
    ASSERT_EQ(CurrentName(), "shapes.pas");
    EXPECT_TRUE(Current()->readOnly());
    // The search itself succeeds silently; the one message is the notice about opening read-only.
    ASSERT_EQ(remembered_.texts.size(), 1u);
    EXPECT_NE(remembered_.texts[0].find("opened read-only"), std::string::npos) << remembered_.texts[0];
}

TEST_F(TraversalAppTest, NothingHappensWithoutAnEditor) {
    // No file was opened, so each command meets a null current editor and must return without even
    // a message.
    for (pellux::Command c : {cmDefinition, cmRelaxed, cmInherited, cmBacktrack, cmSelectBlock}) Command(c);
    EXPECT_TRUE(remembered_.texts.empty());
    EXPECT_EQ(Current(), nullptr);
}

}  // namespace
}  // namespace pellux
