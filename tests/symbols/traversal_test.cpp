// The traversal on documents in memory: the cursor's expression, the definition search with its
// scope rules and unit lookup, Inherited, the backtrack stack and Pascal Block Select.
#include <string>
#include <utility>
#include <vector>

#include "symbols/traversal_support.h"

namespace pellux {
namespace {

using namespace symbols_testing;

// ---- Cursor Expression -----------------------------------------------------------------------

TEST(CursorExpression, TakesTheLineApart) {
    // One cursor place and the parts expected from it. Rows that expect no word carry a filler 0
    // in position, because the loop compares the column only when word is not empty.
    struct Case {
        std::string line;
        int column;  // the cursor, from 0
        bool relaxed;
        std::string word, firstName, expression;
        int position;  // column just past First Name, from 1
        char blockedBy;
    };
    // Strict rules keep the chain of names and measure position from its first name; relaxed rules
    // keep just the word under the cursor. In "  x := Rec.Field^.Sub;" Rec fills columns 8 to 10
    // counted from 1, so strict gives 11, while Field fills 12 to 16, so relaxed gives 17. A
    // closing bracket before the dot stops the strict reading, which then yields the bracket in
    // blockedBy and no word, while relaxed still yields Field.
    const std::vector<Case> cases = {
        {"  Count := 1;", 3, false, "Count", "Count", "Count", 8, '\0'},
        {"  Count := 1;", 7, false, "Count", "Count", "Count", 8, '\0'},    // the blank after it
        {"  Count", 7, false, "Count", "Count", "Count", 8, '\0'},          // past the line's end
        {"  Count := 1;", 9, false, "", "", "", 0, '\0'},                   // on ":="
        {"  x := Rec.Field^.Sub;", 13, false, "Field", "Rec", "Rec.Field^.Sub", 11, '\0'},
        {"  x := Rec.Field^.Sub;", 13, true, "Field", "Field", "Field", 17, '\0'},
        {"  x := Rec.Field^.Sub;", 20, false, "Sub", "Rec", "Rec.Field^.Sub", 11, '\0'},
        {"  x := F(y).Field;", 13, false, "", "", "", 0, ')'},
        {"  x := A[1].Field;", 13, false, "", "", "", 0, ']'},
        {"  x := F(y).Field;", 13, true, "Field", "Field", "Field", 18, '\0'},
        {"  x := 12;", 7, false, "", "", "", 0, '\0'},                     // a number is no word
        {"", 0, false, "", "", "", 0, '\0'},
    };
    std::ostringstream console;
    Messages messages(console);
    for (const Case& c : cases) {
        SourceDocument document(messages);
        // A load that works returns 0. This is an ASSERT because none of the checks below mean
        // anything without the text.
        ASSERT_EQ(document.LoadText("t.pas", c.line + "\n", nullptr), 0);
        document.SetCursor(static_cast<std::int16_t>(c.column), 0);
        const CursorExpression e = TakeCursorExpression(document, c.relaxed);
        SCOPED_TRACE("line \"" + c.line + "\" column " + std::to_string(c.column) +
                     (c.relaxed ? " relaxed" : " strict"));
        EXPECT_EQ(e.word, c.word);
        EXPECT_EQ(e.firstName, c.firstName);
        EXPECT_EQ(e.expressionText, c.expression);
        EXPECT_EQ(e.blockedBy, c.blockedBy);
        if (!c.word.empty()) {
            EXPECT_EQ(e.position.column, c.position);
        }
        // The line is checked for rows without a word too: it stays the cursor's line even when no
        // expression was taken.
        EXPECT_EQ(e.position.line, 0);
    }
}

// ---- definition search in one file -----------------------------------------------------------

const char* const kDemo =
    "program Demo;\n"                       //  0
    "label Done;\n"                         //  1
    "type\n"                                //  2
    "  TBase = object\n"                    //  3
    "    Size: Integer;\n"                  //  4
    "    procedure Grow(By: Integer);\n"    //  5
    "  end;\n"                              //  6
    "  TChild = object(TBase)\n"            //  7
    "    Count: Integer;\n"                 //  8
    "    procedure Grow(By: Integer);\n"    //  9
    "  end;\n"                              // 10
    "  TRec = record\n"                     // 11
    "    Field: Integer;\n"                 // 12
    "  end;\n"                              // 13
    "var\n"                                 // 14
    "  Child: TChild;\n"                    // 15
    "  Rec: TRec;\n"                        // 16
    "  Total, Index: Integer;\n"            // 17
    "procedure Later(X: Integer); forward;\n"  // 18
    "procedure TBase.Grow(By: Integer);\n"  // 19
    "begin\n"                               // 20
    "  Size := Size + By;\n"                // 21
    "end;\n"                                // 22
    "procedure TChild.Grow(By: Integer);\n" // 23
    "begin\n"                               // 24
    "  inherited Grow(By);\n"               // 25
    "  Count := Count + Field;\n"           // 26
    "end;\n"                                // 27
    "procedure Later(X: Integer);\n"        // 28
    "begin\n"                               // 29
    "  Total := X;\n"                       // 30
    "end;\n"                                // 31
    "begin\n"                               // 32
    "  Later(Index);\n"                     // 33
    "  with Rec do\n"                       // 34
    "  begin\n"                             // 35
    "    Field := 2;\n"                     // 36
    "  end;\n"                              // 37
    "  Rec.Field := 3;\n"                   // 38
    "  goto Done;\n"                        // 39
    "Done:\n"                               // 40
    "  Total := Rec.Field;\n"               // 41
    "end.\n";                               // 42

// Starts each test with demo.pas open and current. The line numbers in the tests' tables are the
// ones written beside kDemo, so a line added to or removed from that text shifts every case below
// it.
class DefinitionSearch : public TraversalFixture {
protected:
    void SetUp() override {
        TraversalFixture::SetUp();
        // The port owns the document through a unique_ptr, so this pointer stays good when more
        // windows are opened and the vector moves its elements. It ends when the window is closed.
        demo_ = &Open("demo.pas", kDemo);
    }
    // Definition (or Relaxed) from `from`; the cursor where the search left it.
    TextPosition Search(TextPosition from, bool relaxed = false) {
        // The cursor is set in demo_, but the search and Cursor() work on the Current Editor, so
        // demo.pas has to be the current window when this is called. Tests that open another file
        // set the cursor and start the search themselves.
        Put(*demo_, from);
        // The rule setting stays in traversal_ between searches, so it is set again here;
        // otherwise a strict case after a relaxed one would run relaxed.
        traversal_->setRelaxedRules(relaxed);
        traversal_->DefinitionSearch();
        return Cursor();
    }
    SourceDocument* demo_ = nullptr;
};

// Runs the searches that must succeed. All cases share one traversal and one document, and each
// sets its own cursor and rules, so their order does not matter to the result.
TEST_F(DefinitionSearch, JumpsToTheDeclarationTheScopeRulesChoose) {
    SourceDocument& d = *demo_;
    struct Case {
        const char* what;
        TextPosition from;
        bool relaxed;
        TextPosition to;
    };
    const std::vector<Case> cases = {
        {"a variable's use", Where(d, 30, "Total"), false, LastOf(d, 17, "Total")},
        {"the blank after an identifier", Where(d, 30, "Total", 5), false, LastOf(d, 17, "Total")},
        {"a parameter in its routine", Where(d, 30, "X"), false, LastOf(d, 28, "X")},
        {"the name of a declaration stays", Where(d, 16, "Rec", 1), false, LastOf(d, 16, "Rec")},
        {"a directive word used as a name", Where(d, 33, "Index", 2), false,
         LastOf(d, 17, "Index")},
        {"a forward heading goes to its body", Where(d, 18, "Later"), false,
         LastOf(d, 28, "Later")},
        {"a call goes to the last visible heading", Where(d, 33, "Later"), false,
         LastOf(d, 28, "Later")},
        {"a method heading goes to Obj.Method", Where(d, 9, "Grow"), false,
         LastOf(d, 23, "Grow")},
        {"the other object's heading to its own", Where(d, 5, "Grow"), false,
         LastOf(d, 19, "Grow")},
        {"a label declaration goes to its statement", Where(d, 1, "Done"), false,
         LastOf(d, 40, "Done")},
        {"a goto goes to the declaration", Where(d, 39, "Done"), false, LastOf(d, 1, "Done")},
        {"a field of the method's object, strict", Where(d, 26, "Count", 0, 1), false,
         LastOf(d, 8, "Count")},
        {"a field of the object, in its own method", Where(d, 21, "Size"), false,
         LastOf(d, 4, "Size")},
        {"another record's field with Relaxed", Where(d, 26, "Field"), true,
         LastOf(d, 12, "Field")},
        {"Rec.Field strict goes to Rec", Where(d, 38, "Field"), false, LastOf(d, 16, "Rec")},
        {"Rec.Field relaxed goes to the field", Where(d, 38, "Field"), true,
         LastOf(d, 12, "Field")},
        {"a type name", Where(d, 16, "TRec"), false, LastOf(d, 11, "TRec")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up in boxes_ over the loop, so without this a box from one case would make
        // the later ones fail as well.
        ClearBoxes();
        EXPECT_EQ(Search(c.from, c.relaxed), c.to);
        ExpectNoBox();
    }
}

// Runs the searches that must refuse. Each has to show exactly one message, leave the cursor where
// it was and leave nothing on the backtrack stack.
TEST_F(DefinitionSearch, RefusesWithTheMessageOfEachCase) {
    SourceDocument& d = *demo_;
    struct Case {
        const char* what;
        TextPosition from;
        bool relaxed;
        std::string message;
        MessageOptions options;
    };
    const std::vector<Case> cases = {
        {"begin", Where(d, 32, "begin", 2), false, "No reason to search for 'begin'",
         mfWarning | mfOKButton},
        {"on no identifier", Where(d, 30, ":="), false, "Cursor must point at identifier",
         mfWarning | mfOKButton},
        {"inside with, strict", Where(d, 36, "Field"), false,
         "In 'WITH' scope, point to record name or use Relaxed mode.", mfWarning | mfOKButton},
        {"another record's field, strict", Where(d, 26, "Field"), false,
         "Cannot find 'Field'", mfWarning | mfOKButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        EXPECT_EQ(Search(c.from, c.relaxed), c.from) << "the cursor stays, or is put back";
        ExpectOneBox(c.message, c.options);
        // The depth can be compared with 0 in every round because no earlier case may leave an
        // entry behind either.
        EXPECT_EQ(traversal_->backtrack().Depth(), 0) << "a failed search pops its entry";
    }
}

// Here two messages appear for one search. The strict reading stops at the closing bracket and
// reports it, and as that leaves no word, the search goes on to complain that there is no
// identifier.
TEST_F(DefinitionSearch, AnExpressionAfterABracketCannotBeScanned) {
    SourceDocument& d = Open("calls.pas",
                             "program Calls;\n"
                             "begin\n"
                             "  x := F(y).Field + A[1].Item;\n"
                             "end.\n");
    for (const auto& [needle, message] :
         std::vector<std::pair<std::string, std::string>>{{"Field", "Cannot scan expression -- )"},
                                                          {"Item", "Cannot scan expression -- ]"}}) {
        ClearBoxes();
        // The offset 1 puts the cursor on the second letter, inside the name, so the bracket is
        // met while reading leftwards from the word and not under the cursor itself.
        Put(d, Where(d, 2, needle, 1));
        traversal_->setRelaxedRules(false);
        traversal_->DefinitionSearch();
        // The count is asserted before the texts are indexed, because a missing message would
        // otherwise be read past the end of the vector.
        ASSERT_EQ(boxes_.texts.size(), 2u) << needle;
        EXPECT_EQ(boxes_.texts[0], message);
        EXPECT_EQ(boxes_.options[0], mfError | mfOKButton);
        EXPECT_EQ(boxes_.texts[1], "Cursor must point at identifier");
    }
}

// The parent's name is only shown in a box, in capitals; no jump is made, so the backtrack stack
// must stay empty. Definition gives the same answer as the Inherited command when the cursor is on
// the word inherited.
TEST_F(DefinitionSearch, InheritedNamesTheParentOrSaysWhyNot) {
    SourceDocument& d = *demo_;
    struct Case {
        const char* what;
        TextPosition from;
        bool command;  // the Inherited command; otherwise Definition on the word inherited
        std::string message;
        MessageOptions options;
    };
    const std::vector<Case> cases = {
        {"Definition on inherited", Where(d, 25, "inherited", 3), false, "TBASE",
         mfInformation | mfOKButton},
        {"the command in a child's method", Where(d, 26, "Count"), true, "TBASE",
         mfInformation | mfOKButton},
        {"a method of an object without parent", Where(d, 21, "Size"), true,
         "Object does not inherit anything", mfWarning | mfOKButton},
        {"before any method", Where(d, 16, "Rec"), true,
         "Cursor must be in method implementation", mfWarning | mfOKButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        Put(d, c.from);
        // Both routes start from the cursor just set and must end in the same kind of single
        // message, so one table serves them.
        if (c.command) {
            traversal_->Inherited();
        } else {
            traversal_->DefinitionSearch();
        }
        ExpectOneBox(c.message, c.options);
        EXPECT_EQ(traversal_->backtrack().Depth(), 0);
    }
}

// TOther is declared nowhere in this unit, so its parent cannot be known. The answer is then the
// same message as for an object declared without a parent.
TEST_F(DefinitionSearch, AMethodOfATypeDeclaredElsewhereInheritsNothingKnown) {
    SourceDocument& d = Open("impl.pas",
                             "unit Impl;\n"
                             "interface\n"
                             "implementation\n"
                             "procedure TOther.Run;\n"
                             "begin\n"
                             "  Run;\n"
                             "end;\n"
                             "end.\n");
    Put(d, Where(d, 5, "Run"));
    traversal_->Inherited();
    EXPECT_EQ(LastText(boxes_), "Object does not inherit anything");
}

// ---- the backtrack stack ---------------------------------------------------------------------

TEST_F(DefinitionSearch, BacktrackReturnsAlongTheJumpsAndHoldsEight) {
    // Total has five letters, so the offsets i % 5 run from 0 to 4 and stay on the word. Over nine
    // searches they are 0 1 2 3 4 0 1 2 3, which makes neighbouring entries differ, and each still
    // jumps to the same declaration.
    SourceDocument& d = *demo_;
    const TextPosition use = Where(d, 30, "Total");
    for (int i = 0; i < 9; ++i) {
        // Each search starts from a place of its own, so the stack shows which were dropped.
        const TextPosition from{static_cast<std::int16_t>(use.column + (i % 5)), use.line};
        EXPECT_EQ(Search(from), LastOf(d, 17, "Total"));
        // The depth grows from 1 to 8 and then stays: for i = 8 the minimum of 9 and 8 is 8,
        // because the ninth push costs the oldest entry.
        EXPECT_EQ(traversal_->backtrack().Depth(), std::min(i + 1, 8));
    }
    // The ninth push dropped the first entry: the oldest left is the second search's.
    for (int i = 8; i >= 1; --i) {
        // Each Backtrack takes the newest entry off and puts the cursor on it, so the starting
        // places come back in reverse: offsets 3, 2, 1, 0, 4, 3, 2, 1. The entry of search 0 is
        // the one that is missing.
        ASSERT_NE(traversal_->backtrack().Top(), nullptr);
        traversal_->Backtrack();
        EXPECT_EQ(Cursor(), (TextPosition{static_cast<std::int16_t>(use.column + (i % 5)), use.line}))
            << "entry of search " << i;
    }
    EXPECT_EQ(traversal_->backtrack().Depth(), 0);
    const TextPosition before = Cursor();
    traversal_->Backtrack();  // an empty stack does nothing
    EXPECT_EQ(Cursor(), before);
}

// An entry refers to a window that may be gone by the time it is used. Such an entry is removed
// without moving the cursor or changing the current window.
TEST_F(DefinitionSearch, BacktrackToAClosedWindowOnlyDropsTheEntry) {
    SourceDocument& other = Open("other.pas",
                                 "program Other;\n"
                                 "var A: Integer;\n"
                                 "begin\n"
                                 "  A := 1;\n"
                                 "end.\n");
    Put(other, Where(other, 3, "A"));
    traversal_->DefinitionSearch();
    EXPECT_EQ(traversal_->backtrack().Depth(), 1);
    // Closing destroys the document, so the reference `other` must not be used from here on.
    port_.Close(Path("other.pas"));
    // Close already falls back to the first window, which is demo.pas. Selecting it by name keeps
    // the checks below independent of that detail.
    port_.SelectEditor(Path("demo.pas"));
    const TextPosition before = Cursor();
    traversal_->Backtrack();
    EXPECT_EQ(traversal_->backtrack().Depth(), 0);
    EXPECT_EQ(Current(), Path("demo.pas"));
    EXPECT_EQ(Cursor(), before);
}

// ---- the unit lookup ---------------------------------------------------------------------------

const char* const kShapes =
    "unit Shapes;\n"                     //  0
    "interface\n"                        //  1
    "uses Helpers, UnitA, UnitB, LongUnitName, Missing;\n"  //  2
    "procedure Draw(N: Integer);\n"      //  3
    "function Area: Integer;\n"          //  4
    "var Shown: Integer;\n"              //  5
    "implementation\n"                   //  6
    "procedure Draw(N: Integer);\n"      //  7
    "var Local: Integer;\n"              //  8
    "begin\n"                            //  9
    "  Local := N + Area + Deep;\n"      // 10
    "  Shown := Helper + UnitB.Shared + Shared + Nowhere;\n"  // 11
    "end;\n"                             // 12
    "function Area: Integer;\n"          // 13
    "begin\n"                            // 14
    "  Area := 1;\n"                     // 15
    "end;\n"                             // 16
    "end.\n";                            // 17

std::string UnitText(const std::string& name, const std::string& declarations) {
    return "unit " + name + ";\ninterface\n" + declarations +
           "implementation\nprocedure Hidden;\nbegin\nend;\nend.\n";
}

// Lays out a small library around shapes.pas. Its uses clause names five units: four have files,
// spread over two folders and spelled differently in case, extension or length, and Missing has
// none.
class UnitLookup : public TraversalFixture {
protected:
    void SetUp() override {
        TraversalFixture::SetUp();
        std::filesystem::create_directories(dir_ + "/lib");
        std::filesystem::create_directories(dir_ + "/home/units");
        // The files must exist before a search runs, as they are looked up on disk. UnitA and
        // UnitB both declare Shared, so the order of the uses clause and a unit prefix can be told
        // apart by the window that opens. The eight letters of longunit are all that LongUnitName
        // has to match.
        WriteSource("lib/Helpers.pp", UnitText("Helpers", "function Helper: Integer;\n"));
        WriteSource("lib/unita.pas", UnitText("UnitA", "const Shared = 1;\n"));
        WriteSource("home/units/UNITB.PAS", UnitText("UnitB", "const Shared = 2;\n"));
        WriteSource("lib/longunit.pas", UnitText("LongUnit", "var Deep: Integer;\n"));
        // Open makes shapes.pas the first window, so it counts as 1 in port_.opened; the tests'
        // totals include it.
        shapes_ = &Open("shapes.pas", kShapes);
        // A relative entry from the source's directory, "\" for "/", "~/" the home directory,
        // a folder that does not exist.
        SetPath("lib\\;~/units;/no/such/folder");
    }
    // Definition from `from` in shapes.pas; the window and cursor where it left.
    TextPosition Search(TextPosition from) {
        // A search that succeeds leaves the unit's window current, so shapes.pas is selected again
        // before its cursor is set. Without this, a second search would start in the unit found by
        // the first.
        port_.SelectEditor(Path("shapes.pas"));
        Put(*shapes_, from);
        traversal_->setRelaxedRules(false);
        traversal_->DefinitionSearch();
        return Cursor();
    }
    SourceDocument* shapes_ = nullptr;
};

// Each case is a round trip: the search must open or select the unit's window with the cursor on
// the name, and Backtrack must bring back both shapes.pas and the exact starting column.
TEST_F(UnitLookup, FindsTheUnitThatDeclaresTheName) {
    SourceDocument& s = *shapes_;
    struct Case {
        const char* what;
        TextPosition from;
        std::string unit;
        int line;
        std::string name;
    };
    const std::vector<Case> cases = {
        {".pp in a relative Path entry, any case", Where(s, 11, "Helper"), "lib/Helpers.pp", 2,
         "Helper"},
        {"the first unit that declares it", Where(s, 11, "Shared", 0, 1), "lib/unita.pas", 2,
         "Shared"},
        {"Unit.Name searches only that unit", Where(s, 11, "Shared"), "home/units/UNITB.PAS",
         2, "Shared"},
        {"the first 8 characters of a long name", Where(s, 10, "Deep"), "lib/longunit.pas", 2,
         "Deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        const TextPosition to = Search(c.from);
        ExpectNoBox();
        EXPECT_EQ(Current(), Path(c.unit)) << "the unit's window is the Current Editor";
        SourceDocument& unit = *port_.CurrentDocument();
        EXPECT_EQ(to, LastOf(unit, c.line, c.name));
        // Going back also empties the stack for the next case, and it proves that an entry
        // remembers the window as well as the position.
        traversal_->Backtrack();
        EXPECT_EQ(Current(), Path("shapes.pas"));
        EXPECT_EQ(Cursor(), c.from);
    }
    // Each unit opened once: the second search in UnitA (and B) used the open window.
    EXPECT_EQ(port_.opened, 1 + 4);
}

// The name is in none of the units, so the search runs through the whole uses clause, past
// Missing, which has no file, and still ends with the plain message. The cursor, the window and
// the stack must be as before.
TEST_F(UnitLookup, ANameNoUnitDeclaresIsNotFound) {
    SourceDocument& s = *shapes_;
    const TextPosition from = Where(s, 11, "Nowhere", 2);
    EXPECT_EQ(Search(from), from);
    EXPECT_EQ(LastText(boxes_), "Cannot find 'Nowhere'");
    EXPECT_EQ(Current(), Path("shapes.pas"));
    EXPECT_EQ(port_.opened, 1) << "the units loaded for the search are gone";
    EXPECT_EQ(traversal_->backtrack().Depth(), 0);
    // An interface name that is local to nothing is found; the implementation's are not.
    Put(s, {0, 0});
    s.PutLine(11, "  Hidden;");
    s.MarkModified();
    const TextPosition hidden = Where(s, 11, "Hidden");
    EXPECT_EQ(Search(hidden), hidden);
    EXPECT_EQ(LastText(boxes_), "Cannot find 'Hidden'");
}

// A unit already in a window must be read from there, not from disk, since its text may have been
// changed and not saved.
TEST_F(UnitLookup, AnOpenUnitIsSearchedAsItStandsInMemory) {
    const std::string helpers = Path("lib/Helpers.pp");
    SourceDocument& open = Open("lib/Helpers.pp", UnitText("Helpers", "function Helper: Integer;\n"));
    // Edited, not saved: the declaration moved down two lines.
    open.InsertLine(2, "{ edited }");
    open.InsertLine(2, "{ in memory }");
    open.MarkModified();
    // Counted after Open, so the window of Helpers is already in it and any growth would be a
    // second window for the same unit.
    const int windows = static_cast<int>(port_.windows.size());
    const TextPosition to = Search(Where(*shapes_, 11, "Helper"));
    EXPECT_EQ(Current(), helpers);
    EXPECT_EQ(static_cast<int>(port_.windows.size()), windows) << "no second window";
    EXPECT_EQ(to, LastOf(open, 4, "Helper"));
}

// Helpers comes first in the uses clause, so its error is met before any other unit could be
// tried. The abort message is the only one: no "Cannot find" follows it.
TEST_F(UnitLookup, AUnitThatCannotBeScannedStopsTheSearchAndKeepsItsEntry) {
    // Overwrites the unit written by SetUp. The reserved word begin cannot be a variable's name,
    // so the scan aborts inside the interface part.
    WriteSource("lib/Helpers.pp", "unit Helpers;\ninterface\nvar begin: Integer;\nimplementation\nend.\n");
    const TextPosition from = Where(*shapes_, 11, "Helper");
    EXPECT_EQ(Search(from), from);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    // Only the file name and the start of the message are compared, which leaves the reported line
    // number open.
    EXPECT_NE(boxes_.texts[0].find("Helpers.pp:Abort at line "), std::string::npos) << boxes_.texts[0];
    EXPECT_EQ(traversal_->backtrack().Depth(), 1) << "a search stopped by an abort keeps its entry";
    EXPECT_EQ(port_.opened, 1);
}

TEST_F(UnitLookup, AUnitThatWasCutOnLoadingOpensReadOnly) {
    // The comment line is 302 characters long, more than a document line holds, so loading cuts
    // it. The port marks a window read-only when its load report is not clean, and the search has
    // to pass that report on.
    WriteSource("lib/Helpers.pp", UnitText("Helpers", "function Helper: Integer;\n//" +
                                                          std::string(300, 'x') + "\n"));
    Search(Where(*shapes_, 11, "Helper"));
    ASSERT_EQ(Current(), Path("lib/Helpers.pp"));
    // The back window is the unit just opened. The front one is shapes.pas, which was opened with
    // an empty report and must stay writable.
    EXPECT_TRUE(port_.windows.back().readOnly);
    EXPECT_FALSE(port_.windows.front().readOnly);
}

// Checks the two lookup steps on their own: first the Path text becomes a list of folders, then a
// unit name is matched against the files in them.
TEST_F(UnitLookup, TheCurrentDirectoryComesFirstThenTheSourcesOwn) {
    FileSystem& files = program_->files;
    std::filesystem::create_directories(dir_ + "/src");
    // The entries are worked through in order. "lib\" is taken from the source's folder src and
    // not from the current directory, although a lib exists there. "~/units" becomes home/units,
    // the empty entry and /no/such vanish, and the last entry loses its trailing slash.
    const std::vector<std::string> directories =
        UnitSearchDirectories(files, "lib\\;~/units;;/no/such;" + dir_ + "/lib/", dir_ + "/src/x.pas",
                              dir_ + "/home");
    // The current directory is the fixture's; src has no lib of its own, so that entry is gone.
    EXPECT_EQ(directories, (std::vector<std::string>{dir_, dir_ + "/src", dir_ + "/home/units",
                                                     dir_ + "/lib"}));
    // These are two separate files only where the file system tells upper from lower case, which
    // the next checks rely on. In byte order "U" (55 hex) sorts before "u" (75 hex), so UnitC.pas
    // wins for UNITC.
    WriteSource("unitc.pas", "unit UnitC;\n");
    WriteSource("UnitC.pas", "unit UnitC;\n");
    EXPECT_EQ(FindUnitFile(files, directories, "UnitC"), dir_ + "/UnitC.pas") << "exact case wins";
    // Without one, the same spelling every time: the first in byte order.
    EXPECT_EQ(FindUnitFile(files, directories, "UNITC"), dir_ + "/UnitC.pas");
    // No file carries the full name, so the first eight letters, LongUnit, are tried and match
    // longunit.pas in the last folder, again without regard to case.
    EXPECT_EQ(FindUnitFile(files, directories, "LongUnitName"), dir_ + "/lib/longunit.pas");
    EXPECT_EQ(FindUnitFile(files, directories, "Missing"), "");
}

TEST_F(UnitLookup, ACacheThatCannotBeWrittenIsSkippedSilently) {
    // A library folder the program may not write: every cache write fails.
    FaultyFileSystem faulty(program_->realFiles);
    // A second program runs on the failing file system but in the same folder, where the fixture
    // has already written the sources and the Path setting. It reports to the same boxes_, so
    // ExpectNoBox covers it too.
    Program program(console_, &faulty, dir_);
    program.messages.setBoxes(&boxes_);
    program.progress.setShowProgress(false);
    DocumentPort port;
    Traversal traversal(program.engine, port, dir_ + "/home");
    SourceDocument* shapes = nullptr;
    {
        auto document = std::make_unique<SourceDocument>(program.messages);
        ASSERT_EQ(document->LoadDocument(faulty, Path("shapes.pas")), 0);
        // The plain pointer is taken before the document is moved into the port, which owns it
        // from then on.
        shapes = document.get();
        port.OpenDocumentWindow(Path("shapes.pas"), std::move(document), LoadReport{});
    }
    // The first rename puts shapes.sym in place, the second would be the unit's cache.
    faulty.failNth(FileOp::Rename, 2, EACCES);
    shapes->SetCursor(Where(*shapes, 11, "Helper").column, 11);
    traversal.DefinitionSearch();
    // Proves that the second rename was really attempted. Without it the test would also pass if
    // no cache had been written at all.
    EXPECT_TRUE(faulty.failed());
    ExpectNoBox();
    EXPECT_EQ(port.CurrentName(), Path("lib/Helpers.pp"));
    // The first cache is there and the second is not, while the jump to Helpers still happened:
    // losing a cache costs nothing but the file itself.
    EXPECT_TRUE(Exists(Path("shapes.sym")));
    EXPECT_FALSE(Exists(Path("lib/Helpers.sym")));
}

// ---- the scratch file gets no cache ----------------------------------------------------------

TEST_F(TraversalFixture, AReformatResultWritesAndReadsNoCache) {
    const std::string source = WriteSource("prog.pas", "program P;\nvar A: Integer;\nbegin\nend.\n");
    const std::string result = WriteSource("prog.WRK", "program P;\n\nvar\n  A: Integer;\nbegin\nend.\n");
    auto document = Load(result);
    EXPECT_EQ(Build(*document).source, SymbolSource::Scan);
    EXPECT_FALSE(Exists(Path("prog.sym")));
    // The source's cache is never taken for the result either.
    auto original = Load(source);
    Build(*original);
    // An ASSERT, because the last scan proves something only if a cache that could be wrongly
    // taken does exist.
    ASSERT_TRUE(Exists(Path("prog.sym")));
    auto again = Load(result);
    EXPECT_EQ(Build(*again).source, SymbolSource::Scan);
    EXPECT_EQ(again->symbolTable().entry(0).position.line, 3);
    // The extension is compared without regard to case and only at the end of the file name, so a
    // folder called x.WRK does not count.
    EXPECT_TRUE(IsScratchFile("/x/prog.wrk", ".WRK"));
    EXPECT_FALSE(IsScratchFile("/x.WRK/prog", ".WRK"));
    EXPECT_FALSE(IsScratchFile("/x/prog.pas", ".WRK"));
}

// ---- Pascal Block Select ---------------------------------------------------------------------

const char* const kBlocks =
    "unit Blocks;\n"                     //  0
    "interface\n"                        //  1
    "procedure Draw(N: Integer);\n"      //  2
    "implementation\n"                   //  3
    "procedure Draw(N: Integer);\n"      //  4
    "var Local: Integer;\n"              //  5
    "begin\n"                            //  6
    "  if N > 0 then\n"                  //  7
    "  begin\n"                          //  8
    "    Local := N;\n"                  //  9
    "  end;\n"                           // 10
    "  F(Local).X;\n"                    // 11
    "  asm\n"                            // 12
    "    nop\n"                          // 13
    "  end\n"                            // 14
    "end;\n"                             // 15
    "end.\n";                            // 16

// Opens blocks.pas, whose line numbers stand beside kBlocks and are used by the tables below.
class BlockSelect : public TraversalFixture {
protected:
    void SetUp() override {
        TraversalFixture::SetUp();
        blocks_ = &Open("blocks.pas", kBlocks);
    }
    SourceDocument* blocks_ = nullptr;
};

TEST_F(BlockSelect, MarksTheWholeConstruct) {
    SourceDocument& b = *blocks_;
    struct Case {
        const char* what;
        TextPosition cursor;
        TextPosition start, end;
    };
    const std::vector<Case> cases = {
        {"begin followed by \";\"", Where(b, 8, "begin", 2), Where(b, 8, "begin"),
         Where(b, 10, ";")},
        {"the blank after begin", Where(b, 8, "begin", 5), Where(b, 8, "begin"), Where(b, 10, ";")},
        {"a procedure with a body", Where(b, 4, "procedure"), Where(b, 4, "procedure"),
         Where(b, 15, ";")},
        {"an asm statement without \";\"", Where(b, 12, "asm"), Where(b, 12, "asm"),
         Where(b, 14, "end", 2)},
        {"an interface heading", Where(b, 2, "procedure", 4), Where(b, 2, "procedure"),
         Where(b, 2, ";")},
        {"an if statement", Where(b, 7, "if"), Where(b, 7, "if"), Where(b, 10, ";")},
        {"a var section", Where(b, 5, "var"), Where(b, 5, "var"), Where(b, 5, ";")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearBoxes();
        Put(b, c.cursor);
        // The counter runs on over the cases, so the value before the call is kept and exactly one
        // more SyncView is expected from each selection.
        const int syncs = port_.syncs;
        traversal_->PascalBlockSelect();
        ExpectNoBox();
        EXPECT_EQ(b.blockStart(), c.start);
        EXPECT_EQ(b.blockEnd(), c.end);
        EXPECT_EQ(port_.syncs, syncs + 1);
    }
}

// The block's last character is a whole character of the editor's encoding: a string left open
// at the end of the text ends the block, and its last letter is two bytes in UTF-8.
TEST_F(BlockSelect, EndsOnAWholeCharacter) {
    const char* const text = "program P;\nbegin\n  x := 'caf\xC3\xA9\n";  // "é" is C3 A9
    for (const auto& [encoding, column] : {std::pair{TextEncoding::Utf8, 11},
                                           std::pair{TextEncoding::Cp437, 12}}) {
        // Each encoding gets a file name of its own, so the second round works on a fresh document
        // in its own window.
        SourceDocument& d = Open(encoding == TextEncoding::Utf8 ? "utf8.pas" : "cp437.pas", text);
        port_.encoding = encoding;
        Put(d, Where(d, 1, "begin"));
        traversal_->PascalBlockSelect();  // the text ends inside the statement: an abort is shown
        EXPECT_EQ(d.blockStart(), (TextPosition{0, 1}));
        EXPECT_EQ(d.blockEnd(), (TextPosition{static_cast<std::int16_t>(column), 2}));
    }
}

// The refusal is the word followed by a fixed text, so without a word it begins with the blank.
// After a bracket the scan error comes first, as in the definition search, and the refusal
// follows.
TEST_F(BlockSelect, RefusesAWordThatStartsNoBlock) {
    SourceDocument& b = *blocks_;
    struct Case {
        TextPosition cursor;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {Where(b, 9, "Local"), {"Local not selectable block"}},
        {Where(b, 10, "end"), {"end not selectable block"}},
        {Where(b, 9, ":="), {" not selectable block"}},
        {Where(b, 11, "X"), {"Cannot scan expression -- )", " not selectable block"}},
    };
    for (const Case& c : cases) {
        ClearBoxes();
        // Removes any block beforehand, so that the check at the end speaks for this case alone.
        b.ClearBlock();
        Put(b, c.cursor);
        traversal_->PascalBlockSelect();
        EXPECT_EQ(boxes_.texts, c.messages);
        // Only the last message's options are compared, as the bracket case shows two.
        EXPECT_EQ(boxes_.options.back(), mfError | mfOKButton);
        EXPECT_FALSE(b.HasBlock());
    }
}

TEST_F(BlockSelect, ReadsTheRelaxedRulesLastSet) {
    SourceDocument& d = Open("rel.pas",
                             "program Rel;\n"
                             "begin\n"
                             "  x.begin;\n"
                             "end.\n");
    // Strict rules read "x.begin" as one expression whose first name is x: the word stays begin.
    traversal_->setRelaxedRules(true);
    Put(d, Where(d, 2, "begin"));
    traversal_->PascalBlockSelect();
    ExpectNoBox();
    EXPECT_EQ(d.blockStart(), Where(d, 2, "begin"));
    EXPECT_EQ(d.blockEnd(), Where(d, 3, "."));
}

}  // namespace
}  // namespace pellux
