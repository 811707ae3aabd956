// Definition search over real code: from every identifier of app.pas, views.pas and histlist.pas
// of the visible corpus, with `Path` set to the folder that holds them. Every jump lands on a
// declaration of the searched name; a sample of targets is checked by hand; the names that are
// not found are accounted for.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scanner/scanner.h"
#include "symbols/traversal_support.h"
#include "text/text.h"

namespace pellux {
namespace {

using namespace symbols_testing;

// All three are needed together, since they refer to each other's declarations. If one is absent,
// the tests are skipped.
const char* const kCorpusUnits[] = {"app.pas", "views.pas", "histlist.pas"};

// Line and column both count from 0, as the cursor does. The messages add 1 to each.
struct Occurrence {
    std::string file;
    int line = 0;
    int column = 0;  // first character, from 0
    std::string name;
};

// The identifiers of a document as the scanner reads them: comments, strings and exclude
// regions are no names.
std::vector<Occurrence> Identifiers(AbortChannel& abort, const SourceDocument& document) {
    // A scanner of its own walks the text, so the list of names does not depend on the symbol
    // tables being tested.
    Scanner scanner(abort);
    scanner.Configure(ScannerOptions{}, RunMode::Scan);
    scanner.StartScan(document);
    std::vector<Occurrence> found;
    // The first Advance makes the first token current. An abort ends the loop too, and the list is
    // then short, which the caller notices by its size.
    for (scanner.Advance(); scanner.current().kind != kEndFile && !abort.aborted();
         scanner.Advance()) {
        const Token& t = scanner.current();
        // Words such as Index and Name have token kinds of their own and are left out, even where
        // they serve as names.
        if (t.kind != kIdentifier || t.text.empty()) continue;
        // A token's column counts from 1 and lies just past its last character. For "  TFoo" it is
        // 7, and 7 - 1 - 4 = 2 is the first character counted from 0.
        found.push_back(Occurrence{document.fileName(), t.line,
                                   t.column - 1 - static_cast<int>(t.text.size()), t.text});
    }
    return found;
}

// Works on copies of the three units in a folder of the test's own. Each test first checks
// `missing_`, then calls OpenAll, and after that may call SearchFrom as often as it likes.
class CorpusTraversal : public TraversalFixture {
protected:
    // When a unit is absent this returns before anything is copied and leaves its name in
    // `missing_`. The test body then does the skipping, so the message can name the file.
    void SetUp() override {
        TraversalFixture::SetUp();
        corpus_ = PELLUX_CORPUS_DIR;
        for (const char* name : kCorpusUnits) {
            if (!std::filesystem::exists(corpus_ + "/" + name)) {
                missing_ = name;
                return;
            }
        }
        // Copies, so that the caches are written beside them and not into the corpus.
        std::filesystem::create_directories(Path("units"));
        for (const char* name : kCorpusUnits) {
            std::filesystem::copy_file(corpus_ + "/" + name, Path(std::string("units/") + name));
            // An hour old, so that caches written during the test are strictly newer than their
            // sources and can be read instead of scanning again.
            SetModificationTime(Path(std::string("units/") + name), ::time(nullptr) - 3600);
        }
        // The search follows used units through this path, so it must lead to the copies and not
        // to the corpus.
        SetPath(Path("units"));
    }

    // This full path is also the name under which the editor windows are selected and found.
    std::string Unit(const char* name) const { return Path(std::string("units/") + name); }

    // The tests use the result of FindEditorDocument without checking it, so all the windows must
    // be open before the first search.
    void OpenAll() {
        for (const char* name : kCorpusUnits) {
            const std::string path = Unit(name);
            port_.OpenDocumentWindow(path, Load(path), LoadReport{});
        }
    }

    // `file` and `at` are filled in even when nothing was found, but they name a target only when
    // `found` is true.
    struct Landing {
        bool found = false;
        std::string file;
        TextPosition at;
        std::vector<std::string> messages;
    };

    // Runs one search and then goes back, so that thousands of searches in a row each start with
    // an empty backtrack stack. The result is copied out before the step back moves the cursor.
    Landing SearchFrom(const std::string& file, int line, int column, bool relaxed = false) {
        Landing landing;
        // Messages left from an earlier search would make this one look failed.
        ClearBoxes();
        port_.SelectEditor(file);
        SourceDocument& document = *port_.CurrentDocument();
        document.SetCursor(static_cast<std::int16_t>(column), static_cast<std::int16_t>(line));
        // Set on every call, so a relaxed retry does not affect the strict search after it.
        traversal_->setRelaxedRules(relaxed);
        traversal_->DefinitionSearch();
        landing.messages = boxes_.texts;
        // A jump pushes one position to return to. The depth is exactly 1 only because each
        // earlier call has emptied the stack, and a message box means failure even if something
        // was pushed.
        landing.found = traversal_->backtrack().Depth() == 1 && boxes_.texts.empty();
        landing.file = Current();
        landing.at = Cursor();
        traversal_->Backtrack();
        return landing;
    }

    std::string corpus_;
    std::string missing_;
};

// The name the search looks for: the unit's name after "Unit.", otherwise the first name.
std::string SearchedName(SourceDocument& document, const CursorExpression& e) {
    // With the cursor on TView in "Views.TView" the first name is a used unit, so TView is
    // searched. In "ShadowSize.X" the first name is no unit, so the strict search goes to
    // ShadowSize. The list of units is filled in by Build Symbols, which must have run for this
    // document.
    for (const std::string& unit : document.symbolTable().usedUnits())
        if (EqualText(unit, e.firstName) && unit.size() == e.firstName.size() &&
            e.firstName != e.word)
            return e.word;
    return e.firstName;
}

// A miss is acceptable only if the declarations of all three units explain it. The tables are
// therefore built first, then every identifier is searched, and each miss is sorted into a named
// outcome or listed as unexplained.
TEST_F(CorpusTraversal, EveryIdentifierLandsOnADeclarationOrIsAccountedFor) {
    if (!missing_.empty()) GTEST_SKIP() << "no " << missing_ << " in " << corpus_;
    OpenAll();
    // How each name is declared anywhere in the three units: at the outer level with an open
    // scope, as a member of a record or object, or only locally in subprograms.
    std::set<std::string> outer, member, local;
    for (const auto& window : port_.windows) {
        BuildSymbols(program_->engine, program_->files, *window.document);
        ASSERT_FALSE(program_->abort.aborted()) << window.fileName;
        for (const SymbolEntry& entry : window.document->symbolTable().entries()) {
            // A method qualifier and an object's parent mention a type without declaring it, and
            // the parent's name is stored with a changed first character.
            if (entry.declarationKind == kMethod || entry.declarationKind == kInherited) continue;
            // Depth is tested before scope: a parameter in a method heading inside an object has a
            // closed scope but depth 1, and counts as a member.
            if (entry.variantDepth > 0) {
                member.insert(entry.name);
            } else if (entry.scopeEnd.column == OpenScopeValue) {
                outer.insert(entry.name);
            } else {
                local.insert(entry.name);
            }
        }
    }
    // A top-level declaration of `name` later in the same file than (line, column).
    const auto declaredLater = [](const SourceDocument& document, const std::string& name,
                                  int line) {
        // Fields and parent types have a depth above 0 and are passed over. The line must be
        // strictly greater, so a declaration on the same line does not count as later.
        for (const SymbolEntry& entry : document.symbolTable().entries())
            if (entry.variantDepth == 0 && entry.position.line > line && EqualText(entry.name, name))
                return true;
        return false;
    };

    std::map<std::string, int> outcomes;
    std::vector<std::string> unexplained;
    int landed = 0;
    for (const char* unitName : kCorpusUnits) {
        const std::string file = Unit(unitName);
        SourceDocument& document = *port_.FindEditorDocument(file);
        const std::vector<Occurrence> names = Identifiers(program_->abort, document);
        // A scan that stopped early would leave few names to check, and the loop below would then
        // pass without testing much.
        ASSERT_GT(names.size(), 100u) << file;
        for (const Occurrence& o : names) {
            const std::string where = std::string(unitName) + ":" + std::to_string(o.line + 1) +
                                      ":" + std::to_string(o.column + 1) + " " + o.name;
            document.SetCursor(static_cast<std::int16_t>(o.column), static_cast<std::int16_t>(o.line));
            // Taken before the search, which moves the cursor and may switch to another document.
            const CursorExpression e = TakeCursorExpression(document, false);
            const std::string searched = SearchedName(document, e);
            const Landing landing = SearchFrom(file, o.line, o.column);
            if (landing.found) {
                ++landed;
                // The cursor stands on the last character of the searched name, where an entry
                // of that name declares it.
                SourceDocument& target = *port_.FindEditorDocument(landing.file);
                const std::string& text = target.GetLine(landing.at.line);
                // `end` is one past the name's last character, counted from 0. For
                // CommandSetChanged the cursor lands at 19, so `end` is 20 and, with 17 letters,
                // `start` is 3.
                const int end = landing.at.column + 1;
                const int start = end - static_cast<int>(searched.size());
                // The range is checked first because substr needs a valid start. The character
                // before the name must not belong to an identifier, or "Size" would pass at the
                // end of "ShadowSize".
                const bool spelled =
                    start >= 0 && end <= static_cast<int>(text.size()) &&
                    EqualText(text.substr(static_cast<std::size_t>(start), searched.size()), searched) &&
                    (start == 0 || !IsIdentifierChar(text[static_cast<std::size_t>(start - 1)]));
                bool declared = false;
                // Entry columns count from 1 and lie just past the name, hence `end` + 1: the
                // cursor at 19 belongs to an entry at 21.
                for (const SymbolEntry& entry : target.symbolTable().entries())
                    declared |= entry.position == SymbolPosition{static_cast<std::int16_t>(end + 1),
                                                                 landing.at.line} &&
                                EqualText(entry.name, searched);
                EXPECT_TRUE(spelled && declared)
                    << where << " -> " << landing.file << ":" << landing.at.line + 1 << ":"
                    << landing.at.column + 1 << " (" << searched << ")";
                continue;
            }
            // A search that neither lands nor shows a message cannot be accounted for, and the
            // line below reads the first message.
            ASSERT_FALSE(landing.messages.empty()) << where;
            const std::string& message = landing.messages.front();
            std::string outcome;
            // The order of these tests matters. The relaxed retry comes first; then names declared
            // nowhere, names known as members and names known only as locals are taken out in
            // turn, so the last branches deal with names that some unit declares at its outer
            // level.
            if (message == "Cannot find '" + e.word + "'") {
                // The three sets hold upper-case names as the tables do, so the searched name is
                // folded before it is looked up.
                const std::string upper = UpperCopy(searched);
                const std::string heading = UpperTrimmed(document.GetLine(static_cast<std::int16_t>(o.line)));
                if (SearchFrom(file, o.line, o.column, true).found) {
                    outcome = "Cannot find: a field or method reached only with Relaxed";
                } else if (!outer.count(upper) && !member.count(upper) && !local.count(upper)) {
                    outcome = "Cannot find: declared in no unit of the corpus";
                } else if (!outer.count(upper) && member.count(upper)) {
                    outcome = "Cannot find: a field of an ancestor or of a type from a unit outside "
                              "the corpus";
                } else if (!outer.count(upper)) {
                    outcome = "Cannot find: a routine of a unit outside the corpus whose name is a "
                              "local elsewhere";
                } else if (heading.rfind("UNIT ", 0) == 0) {
                    outcome = "Cannot find: the unit's own name in its heading";
                } else if (declaredLater(document, searched, o.line)) {
                    outcome = "Cannot find: a type named before its declaration (^T)";
                } else {
                    outcome = "unexplained";
                    unexplained.push_back(where + " (" + searched + ")");
                }
            } else if (message == "In 'WITH' scope, point to record name or use Relaxed mode.") {
                outcome = "inside a with statement";
            } else if (message.rfind("Cannot scan expression -- ", 0) == 0) {
                // Grouped by the last character of the message, so that these misses are counted
                // for each such character.
                outcome = "after " + message.substr(message.size() - 1);
            } else {
                outcome = "other: " + message;
                unexplained.push_back(where + ": " + message);
            }
            ++outcomes[outcome];
        }
    }
    // Printed on success as well, so that a shift between the outcomes can be seen even while the
    // test passes.
    std::ostringstream summary;
    summary << landed << " landed on a declaration";
    for (const auto& [outcome, count] : outcomes) summary << "; " << count << " " << outcome;
    std::cout << summary.str() << '\n';
    // The text after EXPECT_TRUE is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " misses unexplained, the first: "
                                     << unexplained.front();
    // Guards against a search that finds much less than before while each of its misses still fits
    // one of the accepted outcomes.
    EXPECT_GT(landed, 7000);
}

TEST_F(CorpusTraversal, ASampleLandsWhereItShould) {
    if (!missing_.empty()) GTEST_SKIP() << "no " << missing_ << " in " << corpus_;
    OpenAll();
    struct Case {
        const char* file;
        int line, column;  // the identifier's first character, from 1
        const char* name;
        const char* targetFile;
        int targetLine, targetColumn;  // the declared name's last character, from 1
        const char* what;
    };
    // A jump ends on the last character of the declared name, even when it starts at the
    // declaration: Size begins in column 5 and lands in column 8 of the same line. Qualified names
    // searched strictly go to the part before the dot, so TView.Store has the same target as
    // TView.
    const std::vector<Case> cases = {
        {"app.pas", 789, 7, "CommandSetChanged", "views.pas", 681, 20, "a typed constant of Views"},
        {"app.pas", 1034, 4, "DoneHistory", "histlist.pas", 98, 21, "an interface heading of HistList"},
        {"app.pas", 1020, 4, "InitHistory", "histlist.pas", 92, 21, "another of HistList"},
        {"app.pas", 200, 28, "PPalette", "views.pas", 278, 11, "a pointer type of Views"},
        {"app.pas", 196, 26, "TView", "views.pas", 320, 8, "the parent type in an object heading"},
        {"app.pas", 1117, 8, "cmCascade", "views.pas", 235, 12, "a case label constant"},
        {"app.pas", 813, 5, "ShadowSize", "views.pas", 687, 13, "ShadowSize.X goes to ShadowSize"},
        {"app.pas", 467, 10, "Store", "views.pas", 320, 8, "TView.Store, strict: to TView"},
        {"app.pas", 456, 8, "TDrawBuffer", "views.pas", 284, 14, "an array type of Views"},
        {"app.pas", 1148, 32, "cmClose", "views.pas", 218, 10, "a constant in nested calls"},
        {"app.pas", 201, 17, "Draw", "app.pas", 455, 26, "a method heading to TBackground.Draw"},
        {"app.pas", 202, 17, "Store", "app.pas", 465, 27, "a method heading to its body"},
        {"app.pas", 282, 10, "StdStatusKeys", "app.pas", 1143, 22, "an interface heading to its body"},
        {"app.pas", 407, 9, "ISqr", "app.pas", 391, 13, "a call to a function of the unit"},
        {"app.pas", 407, 14, "N", "app.pas", 404, 30, "a value parameter"},
        {"app.pas", 412, 6, "X", "app.pas", 404, 46, "a var parameter"},
        {"app.pas", 405, 5, "I", "app.pas", 405, 5, "a local's declaration stays"},
        {"app.pas", 458, 16, "Pattern", "app.pas", 197, 16, "a field of the method's object"},
        {"views.pas", 339, 19, "Init", "views.pas", 940, 22, "a constructor heading to TView.Init"},
        {"views.pas", 334, 21, "PComplexArea", "views.pas", 298, 15, "a field's pointer type"},
        {"histlist.pas", 120, 11, "ClearHistory", "histlist.pas", 344, 22, "interface to body"},
        {"histlist.pas", 98, 11, "DoneHistory", "histlist.pas", 295, 21, "interface to body"},
        {"histlist.pas", 395, 6, "Read", "histlist.pas", 392, 28, "S.Read, strict: to the parameter S"},
        {"histlist.pas", 393, 5, "Size", "histlist.pas", 393, 8, "a local's declaration"},
        {"histlist.pas", 78, 6, "FVCommon", "histlist.pas", 78, 13, "a used unit's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ":" + std::to_string(c.line) + " " + c.name + ": " + c.what);
        SourceDocument& document = *port_.FindEditorDocument(Unit(c.file));
        const std::string& text = document.GetLine(static_cast<std::int16_t>(c.line - 1));
        // Confirms that the unit has the expected name at this place, so a corpus with shifted
        // lines fails here and not as a wrong jump.
        ASSERT_EQ(text.substr(static_cast<std::size_t>(c.column - 1), std::string(c.name).size()), c.name);
        const Landing landing = SearchFrom(Unit(c.file), c.line - 1, c.column - 1);
        EXPECT_TRUE(landing.found) << (landing.messages.empty() ? "" : landing.messages.front());
        EXPECT_EQ(landing.file, Unit(c.targetFile));
        EXPECT_EQ(landing.at, (TextPosition{static_cast<std::int16_t>(c.targetColumn - 1),
                                            static_cast<std::int16_t>(c.targetLine - 1)}));
    }
}

}  // namespace
}  // namespace pellux
