// The traversal: definition search (strict and Relaxed), Inherited, the backtrack stack and Pascal
// block select. Everything is answered from Symbol Tables; windows are reached only through a
// TraversalPort, which the application implements with its editor windows (and tests with plain
// documents).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/symbol_table.h"

namespace pellux {

class Engine;
class FileSystem;

// ---- table searches --------------------------------------------------------------------------

// Level Limit: a search accepts an entry only when its Variant Depth is not above it.
constexpr int kStrictLevelLimit = 0;
constexpr int kRelaxedLevelLimit = 128;

// p is not before entry i's Position and not after its Scope End.
bool InScope(const SymbolTable& table, int i, SymbolPosition p);
// The innermost declaration of `name` visible at p (p in the token convention, column just past
// the name), following a routine heading to its body and a label to its statement; -1 if none.
int FindLocalSymbol(const SymbolTable& table, const std::string& name, SymbolPosition p,
                    int levelLimit);
// `name` among another unit's interface names that are not local to a subprogram; -1 if none.
int FindInterfaceSymbol(const SymbolTable& table, const std::string& name, int levelLimit);

struct EnclosingMethod {
    std::string objectName;  // the qualifier of the method implementation; empty: none
    std::string parentName;  // the object type's parent, upper case; empty: none or not known
    int typeIndex = -1;      // the object type's entry when it is declared in this table
};
EnclosingMethod FindEnclosingMethod(const SymbolTable& table, SymbolPosition p);
// A member of the enclosing method's object type (not a method's parameter); -1 if none.
int FindMember(const SymbolTable& table, const std::string& name, SymbolPosition p);
// A forward or interface heading's body, a method heading's implementation; else `a`.
int RoutineCounterpart(const SymbolTable& table, int a);
// The statement a declared label marks; else `a`.
int LabelPlacement(const SymbolTable& table, int a);
// The position is not after the unit's implementation marker (false without one).
bool BeforeImplementation(SymbolPosition p, const SymbolTable& table);

// ---- the cursor's expression -----------------------------------------------------------------

struct CursorExpression {
    SymbolPosition position;  // cursor line; column just past First Name (from 1)
    std::string firstName;
    std::string expressionText;
    std::string word;         // the identifier under the cursor; empty: none
    // "Cannot scan expression -- " + this character when the expression follows ")" or "]".
    char blockedBy = '\0';
};

// Takes the line apart at the document's cursor (after committing its Edit Buffer). With
// `relaxed` the expression is the identifier alone; otherwise it runs over "." and "^".
CursorExpression TakeCursorExpression(SourceDocument& document, bool relaxed);

// ---- the unit lookup ---------------------------------------------------------------------------

// Where a unit's source is looked for, in order: the current directory, the source's own
// directory, then each entry of `path` (";"-separated; "\" read as "/", "~/" the user's home, a
// relative entry taken from the source's directory). Missing folders are passed over.
std::vector<std::string> UnitSearchDirectories(FileSystem& files, const std::string& path,
                                               const std::string& sourceFile,
                                               const std::string& userHome);
// Finds units' sources in the directories of one search, each listed at most once.
class UnitFinder {
public:
    UnitFinder(FileSystem& files, std::vector<std::string> directories);
    // The absolute name of the unit's source: "<unit>.pas", then "<unit>.pp", matched without
    // regard to case (an exact spelling wins), in each directory in turn; then the same with the
    // unit name's first 8 characters. Empty when there is none.
    std::string Find(const std::string& unitName);

private:
    const std::vector<std::string>& Listing(std::size_t directory);

    FileSystem& files_;
    std::vector<std::string> directories_;
    std::vector<std::vector<std::string>> listings_;
    std::vector<bool> listed_;
};

inline std::string FindUnitFile(FileSystem& files, const std::vector<std::string>& directories,
                                const std::string& unitName) {
    return UnitFinder(files, directories).Find(unitName);
}

// ---- the backtrack stack ---------------------------------------------------------------------

struct BacktrackEntry {
    std::string fileName;  // empty: the entry is free
    TextPosition position;
};

class BacktrackStack {
public:
    static constexpr int kEntries = 8;
    // Every entry moves down one; the oldest of eight is dropped.
    void Push(std::string fileName, TextPosition position);
    // Entry 1, or null when the stack is empty.
    const BacktrackEntry* Top() const;
    void Pop();
    void Clear();
    int Depth() const;

private:
    std::array<BacktrackEntry, kEntries> entries_{};
};

// ---- what the traversal needs of the windows -------------------------------------------------

class TraversalPort {
public:
    virtual ~TraversalPort() = default;
    // The Current Editor's document; null when there is no Current Editor.
    virtual SourceDocument* CurrentDocument() = 0;
    // Find Editor: the document of the window that shows the file `fileName`, or null.
    virtual SourceDocument* FindEditorDocument(const std::string& fileName) = 0;
    // Selects the window of Find Editor(fileName); its view becomes the Current Editor. False
    // when no window shows the file.
    virtual bool SelectEditor(const std::string& fileName) = 0;
    // Open Document Window: a new window showing `document` as `fileName`, inserted and selected;
    // its view is the Current Editor at once. `load` tells what loading the file had to change:
    // a document that does not hold the file unchanged (a line cut, a NUL byte, text after a
    // Ctrl-Z) opens read-only. False when the window could not be made (the document is gone).
    virtual bool OpenDocumentWindow(const std::string& fileName,
                                    std::unique_ptr<SourceDocument> document,
                                    const LoadReport& load) = 0;
    // How the Current Editor reads its document's bytes (one character may be several bytes).
    virtual TextEncoding CurrentEncoding() = 0;
    // Move Cursor of the Current Editor (column and line from 0), scrolled into view.
    virtual void MoveCursor(int column, int line) = 0;
    // Sync View of the Current Editor: shows its cursor and its block.
    virtual void SyncView() = 0;
};

// ---- the commands ----------------------------------------------------------------------------

class Traversal {
public:
    // `userHome` is where a "~/" of the `Path` setting points.
    Traversal(Engine& engine, TraversalPort& port, std::string userHome = {});

    // Set by the Definition (false) and Relaxed (true) commands; kept between commands and read
    // by Pascal Block Select too.
    bool relaxedRules() const { return relaxedRules_; }
    void setRelaxedRules(bool on) { relaxedRules_ = on; }

    // Scan Cursor Expression with its message for an expression after ")" or "]".
    CursorExpression ScanCursorExpression(SourceDocument& document);
    // Shows why the word cannot be searched for and refuses it; directives used as names pass.
    bool CheckSearchable(const std::string& word);

    void DefinitionSearch();
    void Inherited();
    void Backtrack();
    void ClearBacktrack() { backtrack_.Clear(); }
    void PascalBlockSelect();

    const BacktrackStack& backtrack() const { return backtrack_; }

private:
    void FindDefinition(SourceDocument& document, const CursorExpression& e);
    // True when a unit held `target` (the cursor is there then); false to go on.
    enum class UnitResult : std::uint8_t { NotHere, Found, Stopped };
    UnitResult SearchUnit(const std::string& fileName, const std::string& target);
    void Warn(const std::string& text);
    void ShowError(const std::string& text);

    Engine& engine_;
    TraversalPort& port_;
    std::string userHome_;
    bool relaxedRules_ = false;
    int levelLimit_ = kStrictLevelLimit;
    BacktrackStack backtrack_;
};

}  // namespace pellux
