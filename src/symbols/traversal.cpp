// The traversal commands: the expression at the cursor, the definition search with its unit
// lookup, Inherited, the backtrack stack and Pascal Block Select.
#include "symbols/traversal.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "report/messages.h"
#include "scanner/scanner.h"
#include "symbols/symbols.h"
#include "text/text.h"
#include "tokens/token_kinds.h"

namespace pellux {

// ---- Cursor Expression -----------------------------------------------------------------------

CursorExpression TakeCursorExpression(SourceDocument& document, bool relaxed) {
    // Committed first so that the line read below includes text still held in the edit buffer.
    document.CommitEditBuffer();
    CursorExpression e;
    const TextPosition cursor = document.GetCursor();
    e.position = SymbolPosition{cursor.column, cursor.line};
    const std::string& s = document.GetLine(cursor.line);
    const int n = static_cast<int>(s.size());
    // 1-based indexes into s, as the characters are counted on the line.
    const auto at = [&](int k) { return s[static_cast<std::size_t>(k - 1)]; };
    // Strict mode takes in "." and "^". For "Rec^.Field" with the cursor in "Field" it gives word
    // "Field", firstName "Rec" and column 4; relaxed mode stops at the word, so firstName is
    // "Field" and the column 11.
    const auto inExpression = [&](char c) {
        return IsIdentifierChar(c) || (!relaxed && (c == '.' || c == '^'));
    };
    // The cursor column counts from 0, k from 1. At column 10, just behind "Rec^.Field", k is 11
    // and steps back to the "d". On an empty line k becomes 0 and the empty expression is
    // returned.
    int k = cursor.column + 1;
    if (k > n || (k >= 1 && IsBlank(at(k)))) --k;  // just after a word still points at it
    if (k < 1 || k > n || !IsIdentifierChar(at(k))) return e;

    int first = k, last = k;
    while (first > 1 && IsIdentifierChar(at(first - 1))) --first;
    while (last < n && IsIdentifierChar(at(last + 1))) ++last;
    // A number such as "12" leaves the word empty, since no name starts with a digit.
    if (!IsDigit(at(first))) e.word = s.substr(static_cast<std::size_t>(first - 1),
                                               static_cast<std::size_t>(last - first + 1));
    const int wordEnd = last;

    int j = k, i = k;
    while (j > 1 && inExpression(at(j - 1))) --j;
    while (i < n && inExpression(at(i + 1))) ++i;
    // In strict mode "A[1].X" runs back from X over the dot and meets "]". What stands before a
    // bracket is not resolved, so the word is cleared and the bracket reported in blockedBy.
    // Relaxed mode stops at X, whose neighbour is the dot, and is not blocked.
    if (j > 1 && (at(j - 1) == ')' || at(j - 1) == ']')) {
        e.blockedBy = at(j - 1);
        e.word.clear();
        return e;
    }
    const auto startsName = [](char c) { return IsLetter(c) || c == '_'; };
    if (startsName(at(j))) {
        e.expressionText = s.substr(static_cast<std::size_t>(j - 1), static_cast<std::size_t>(i - j + 1));
    }
    // Starts one before j so that the first character is tested too; if j stands on "^" or ".",
    // end stays below j and no first name is taken.
    int end = j - 1;
    while (end < n && IsIdentifierChar(at(end + 1))) ++end;
    if (end >= j && startsName(at(j))) {
        e.firstName = s.substr(static_cast<std::size_t>(j - 1), static_cast<std::size_t>(end - j + 1));
    }
    if (e.expressionText.empty()) e.expressionText = e.word;
    if (e.firstName.empty()) {
        // The expression starts with no name ("^x"): its name is the word, and the position
        // is that word's end, where a declaration of it would stand.
        e.firstName = e.word;
        end = wordEnd;
    }
    // One past the name's last character, the same convention as a token's column. FindLocalSymbol
    // relies on this to recognise a cursor standing on a declaration.
    e.position.column = static_cast<std::int16_t>(end + 1);
    return e;
}

// ---- the unit lookup ---------------------------------------------------------------------------

namespace {

std::string AbsoluteName(FileSystem& files, const std::string& name) {
    // A relative name is returned unchanged when the current directory cannot be read, so the
    // result is not guaranteed to be absolute.
    if (!name.empty() && name.front() == '/') return name;
    std::string current;
    if (files.currentDirectory(current) != 0) return name;
    return name.empty() || name == "." ? current : JoinPath(current, name);
}

}  // namespace

std::vector<std::string> UnitSearchDirectories(FileSystem& files, const std::string& path,
                                               const std::string& sourceFile,
                                               const std::string& userHome) {
    std::vector<std::string> directories;
    // The order of the calls is the search order: current directory, the source's directory, then
    // the path entries from left to right. A directory already in the list keeps its earlier
    // place.
    const auto add = [&](const std::string& directory) {
        if (!files.isDirectory(directory)) return;  // a missing folder is passed over
        if (std::find(directories.begin(), directories.end(), directory) == directories.end())
            directories.push_back(directory);
    };
    add(AbsoluteName(files, "."));
    const std::string sourceDirectory = AbsoluteName(files, DirectoryOf(sourceFile));
    add(sourceDirectory);
    std::size_t from = 0;
    // The last entry has no semicolon, so the end of the string stands in for one. For "a;b"
    // `from` goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
    while (from <= path.size()) {
        std::size_t semicolon = path.find(';', from);
        if (semicolon == std::string::npos) semicolon = path.size();
        std::string entry = Trim(std::string_view(path).substr(from, semicolon - from));
        from = semicolon + 1;
        // Backslashes and trailing slashes are normalised so that two spellings of a directory
        // compare equal in `add`; a lone "/" is kept, being the root.
        ReplaceChar(entry, '\\', '/');
        while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
        if (entry.empty()) continue;
        if (entry == "~" || entry.rfind("~/", 0) == 0) {
            if (userHome.empty()) continue;
            // The min keeps substr within range: "~" alone has size 1 and gives an empty rest,
            // while "~/lib" gives "lib".
            entry = JoinPath(userHome, entry.substr(std::min<std::size_t>(entry.size(), 2)));
        } else if (entry.front() != '/') {
            // Relative entries count from the source's directory, not from the current one.
            entry = JoinPath(sourceDirectory, entry);
        }
        add(entry);
    }
    return directories;
}

namespace {

// `wanted` in `names` without regard to case; an exact spelling wins, and among the others the
// first in byte order, so that the same file is taken whatever order the directory lists.
const std::string* MatchName(const std::vector<std::string>& names, const std::string& wanted) {
    const std::string* found = nullptr;
    for (const std::string& name : names) {
        // An exact match can return at once; a match that differs in case must wait for the whole
        // list, as an exact one may still follow.
        if (name == wanted) return &name;
        if (EqualText(name, wanted) && (found == nullptr || name < *found)) found = &name;
    }
    return found;
}

}  // namespace

UnitFinder::UnitFinder(FileSystem& files, std::vector<std::string> directories)
    : files_(files),
      directories_(std::move(directories)),
      listings_(directories_.size()),
      listed_(directories_.size(), false) {}

const std::vector<std::string>& UnitFinder::Listing(std::size_t directory) {
    if (!listed_[directory]) {
        // Marked before the read, so a directory that fails to list is not tried again. Each
        // directory is read at most once per finder, and files added later go unnoticed by it.
        listed_[directory] = true;
        files_.listDirectory(directories_[directory], listings_[directory]);
    }
    return listings_[directory];
}

std::string UnitFinder::Find(const std::string& unitName) {
    if (unitName.empty()) return {};
    std::vector<std::string> stems{unitName};
    if (unitName.size() > 8) stems.push_back(unitName.substr(0, 8));  // the DOS file name
    // The stem is the outer loop: "SymbolTable" is tried in all directories before "SymbolTa" is
    // tried in any. Within one directory ".pas" comes before ".pp".
    for (const std::string& stem : stems) {
        for (std::size_t d = 0; d < directories_.size(); ++d) {
            for (const char* extension : {".pas", ".pp"}) {
                const std::string* name = MatchName(Listing(d), stem + extension);
                if (name == nullptr) continue;
                const std::string full = JoinPath(directories_[d], *name);
                // A directory may bear a matching name; it is passed over and the search goes on.
                if (files_.isRegularFile(full)) return full;
            }
        }
    }
    return {};
}

// ---- the backtrack stack ---------------------------------------------------------------------

void BacktrackStack::Push(std::string fileName, TextPosition position) {
    // The array has a fixed size, so shifting each entry up by one drops the oldest. The ranges
    // overlap, hence move_backward.
    std::move_backward(entries_.begin(), entries_.end() - 1, entries_.end());
    entries_[0] = BacktrackEntry{std::move(fileName), position};
}

const BacktrackEntry* BacktrackStack::Top() const {
    // An empty file name marks an unused slot, which Depth relies on as well.
    return entries_[0].fileName.empty() ? nullptr : &entries_[0];
}

void BacktrackStack::Pop() {
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    // Without this the last slot would not be a free one after the shift.
    entries_.back() = BacktrackEntry{};
}

void BacktrackStack::Clear() { entries_.fill(BacktrackEntry{}); }

int BacktrackStack::Depth() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const BacktrackEntry& e) { return !e.fileName.empty(); }));
}

// ---- the commands ----------------------------------------------------------------------------

namespace {

constexpr TokenKind kBlockStartWords[] = {kAsm,    kBegin,     kCase,   kConst, kConstructor,
                                          kDestructor, kExports, kFor,  kFunction, kIf,
                                          kInline, kLabel,     kProcedure, kRepeat, kType,
                                          kUses,   kVar,       kWhile,  kWith};

bool IsBlockStartWord(TokenKind kind) {
    return std::find(std::begin(kBlockStartWords), std::end(kBlockStartWords), kind) !=
           std::end(kBlockStartWords);
}

}  // namespace

Traversal::Traversal(Engine& engine, TraversalPort& port, std::string userHome)
    : engine_(engine), port_(port), userHome_(std::move(userHome)) {}

void Traversal::Warn(const std::string& text) {
    engine_.abort().messages().ShowMessage(text, mfWarning | mfOKButton, cmOK);
}

void Traversal::ShowError(const std::string& text) {
    engine_.abort().messages().ShowMessage(text, mfError | mfOKButton, cmOK);
}

CursorExpression Traversal::ScanCursorExpression(SourceDocument& document) {
    CursorExpression e = TakeCursorExpression(document, relaxedRules_);
    if (e.blockedBy != '\0') ShowError(std::string("Cannot scan expression -- ") + e.blockedBy);
    return e;
}

bool Traversal::CheckSearchable(const std::string& word) {
    const TokenKind k = LookupWord(word);
    // These kinds are directives, which may also serve as names, so they stay searchable; other
    // known words are turned down with a warning.
    if (k >= kAbsolute && k <= kVirtual) return true;
    if (k != kUnknown) {
        Warn("No reason to search for '" + word + "'");
        return false;
    }
    if (word.empty()) {
        Warn("Cursor must point at identifier");
        return false;
    }
    return true;
}

void Traversal::DefinitionSearch() {
    SourceDocument* document = port_.CurrentDocument();
    if (document == nullptr) return;
    // Sets the code to No before anything else, so that the aborted() tests further on speak of
    // this search and not of an earlier command.
    engine_.abort().SetAbort(AbortCode::No, "definition");
    levelLimit_ = relaxedRules_ ? kRelaxedLevelLimit : kStrictLevelLimit;
    const CursorExpression e = ScanCursorExpression(*document);
    // Tested ahead of CheckSearchable because this word is a command of its own here and not a
    // name to look up.
    if (LookupWord(e.word) == kInherited) {
        Inherited();
        return;
    }
    if (!CheckSearchable(e.word)) return;
    BuildSymbols(engine_, engine_.services().files, *document);
    if (engine_.abort().aborted()) return;
    // Levels above 15 have one of the upper four bits set; the lower four are what FindLocalSymbol
    // tests for members. The level comes from the table, so BuildSymbols must have run.
    if (!relaxedRules_ && document->symbolTable().lineLevel(e.position.line) > 15) {
        Warn("In 'WITH' scope, point to record name or use Relaxed mode.");
        return;
    }
    FindDefinition(*document, e);
}

void Traversal::FindDefinition(SourceDocument& document, const CursorExpression& e) {
    // Pushed before the search, while the cursor is still at the starting point. The entry stays
    // when a definition is found or the search is stopped, and is taken off again by Backtrack at
    // the end when nothing is found.
    backtrack_.Push(document.fileName(), document.GetCursor());
    const SymbolTable& table = document.symbolTable();
    std::string target = e.firstName;
    const std::vector<std::string>& used = table.usedUnits();
    std::vector<std::string> named;  // Unit.Name: that unit alone
    const auto unit = std::find_if(used.begin(), used.end(), [&](const std::string& name) {
        return CompareText(name, e.firstName) == Comparison::equal;
    });
    // With the cursor on "Foo" in "UnitA.Foo", and UnitA among the used units, the local search is
    // skipped and "Foo" is sought in UnitA alone. With the cursor on "UnitA" the word equals the
    // first name, and the ordinary search is made.
    if (unit != used.end() && e.firstName != e.word) {
        named = {*unit};
        target = e.word;
    } else {
        // Looks for the first name, not the word: from "Field" in "Rec.Field" the jump goes to the
        // declaration of Rec.
        const int i = FindLocalSymbol(table, e.firstName, e.position, levelLimit_);
        if (i != -1) {
            const SymbolEntry& entry = table.entry(static_cast<std::size_t>(i));
            // The recorded column is one past the name, counted from 1, and the cursor counts from
            // 0. "Rec" at the start of a line has column 4, so the cursor goes to 2, on its last
            // letter.
            port_.MoveCursor(entry.position.column - 2, entry.position.line);
            return;
        }
    }
    FileSystem& files = engine_.services().files;
    // One finder serves all units of the loop, so its directory listings are shared between them.
    UnitFinder finder(files, UnitSearchDirectories(files, engine_.services().settings.working().path,
                                                   document.fileName(), userHome_));
    for (const std::string& name : named.empty() ? used : named) {
        const std::string fileName = finder.Find(name);
        if (fileName.empty()) continue;
        const UnitResult result = SearchUnit(fileName, target);
        if (result == UnitResult::Found || result == UnitResult::Stopped) return;
    }
    Warn("Cannot find '" + e.word + "'");
    Backtrack();
}

Traversal::UnitResult Traversal::SearchUnit(const std::string& fileName,
                                            const std::string& target) {
    // Open Unit Document: the document of a window that shows the unit (modified or not) is the
    // one searched; otherwise the file is loaded for the search.
    SourceDocument* document = port_.FindEditorDocument(fileName);
    std::unique_ptr<SourceDocument> loaded;
    LoadReport report;
    if (document == nullptr) {
        loaded = std::make_unique<SourceDocument>(engine_.abort().messages(), 50, 50);
        // A file that fails to load counts as not holding the name, and the caller goes on to the
        // next unit; an abort while building symbols ends the whole search.
        if (loaded->LoadDocument(engine_.services().files, fileName, &report) != 0)
            return UnitResult::NotHere;
        document = loaded.get();
    }
    BuildSymbols(engine_, engine_.services().files, *document);
    if (engine_.abort().aborted()) return UnitResult::Stopped;
    const int i = FindInterfaceSymbol(document->symbolTable(), target, levelLimit_);
    if (i == -1) return UnitResult::NotHere;  // a unit loaded for the search goes at once
    // Copied out because the document may be handed over to a window below, after which it is no
    // longer ours to read.
    const SymbolPosition at = document->symbolTable().entry(static_cast<std::size_t>(i)).position;
    if (loaded) {
        if (!port_.OpenDocumentWindow(fileName, std::move(loaded), report))
            return UnitResult::Stopped;
    } else if (!port_.SelectEditor(fileName)) {
        return UnitResult::Stopped;
    }
    // Comes after the window has been opened or selected, since the move names no document and
    // must act on that one.
    port_.MoveCursor(at.column - 2, at.line);
    return UnitResult::Found;
}

void Traversal::Inherited() {
    SourceDocument* document = port_.CurrentDocument();
    if (document == nullptr) return;
    BuildSymbols(engine_, engine_.services().files, *document);
    if (engine_.abort().aborted()) return;
    const TextPosition cursor = document->GetCursor();
    // Uses the cursor as it stands, not the end of a word, because any place inside the method
    // will do.
    const EnclosingMethod method =
        FindEnclosingMethod(document->symbolTable(), SymbolPosition{cursor.column, cursor.line});
    if (method.objectName.empty()) {
        Warn("Cursor must be in method implementation");
    } else if (method.parentName.empty()) {
        Warn("Object does not inherit anything");
    } else {
        engine_.abort().messages().ShowMessage(method.parentName, mfInformation | mfOKButton,
                                               cmOK);
    }
}

void Traversal::Backtrack() {
    const BacktrackEntry* top = backtrack_.Top();
    if (top == nullptr) return;
    // `top` points into the stack, so it must be used before Pop shifts the entries. The entry
    // goes even if its editor cannot be selected, which lets the next call reach an older one. The
    // position was saved as a cursor position and needs no conversion.
    if (port_.SelectEditor(top->fileName)) port_.MoveCursor(top->position.column, top->position.line);
    backtrack_.Pop();
}

void Traversal::PascalBlockSelect() {
    SourceDocument* document = port_.CurrentDocument();
    if (document == nullptr) return;
    const CursorExpression e = ScanCursorExpression(*document);
    const TokenKind k = LookupWord(e.word);
    if (!IsBlockStartWord(k)) {
        ShowError(e.word + " not selectable block");
        return;
    }
    // An abort here has been reported; the table is empty then and the block is still marked.
    BuildSymbols(engine_, engine_.services().files, *document);

    // Builds by hand the token that the scanner would deliver for this word, with the column one
    // past its end, so that LayOutBlock can start from it.
    Token t;
    t.kind = k;
    t.text = e.word;
    t.column = e.position.column;
    t.line = e.position.line;
    // Back from the end column to the word's first character, counted from 0: "begin" at the start
    // of a line has column 6, and 6 - (5 + 1) is 0.
    const auto startColumn =
        static_cast<std::int16_t>(e.position.column - (static_cast<int>(e.word.size()) + 1));
    // The cursor is placed first because MarkBlockStart is given only the document and no
    // position.
    document->SetCursor(startColumn, e.position.line);
    MarkBlockStart(*document);

    const Engine::TokenEnd last = engine_.LayOutBlock(
        *document, t,
        BeforeImplementation(SymbolPosition{startColumn, e.position.line}, document->symbolTable()));
    // Less 1 here, not the 2 of the definition jumps, so that the cursor stands behind the last
    // character and the marked block includes it.
    port_.MoveCursor(last.column - 1, last.line);
    MarkBlockEnd(*document, port_.CurrentEncoding());
    port_.SyncView();
}

}  // namespace pellux
