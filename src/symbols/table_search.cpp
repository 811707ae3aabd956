// The searches over a Symbol Table: scope, the visible declaration of a name, members of a
// method's object type, a routine's counterpart and a label's statement.
#include <string_view>

#include "symbols/traversal.h"
#include "text/text.h"
#include "tokens/token_kinds.h"

namespace pellux {

namespace {

// Line decides first, then column. The order is strict, so InScope, which negates it twice, counts
// both ends of a scope as inside.
bool Before(SymbolPosition a, SymbolPosition b) {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

bool SameName(std::string_view a, std::string_view b) {
    return CompareText(a, b) == Comparison::equal;
}

// Routine Counterpart and Label Placement compare names exactly, on 63 characters.
bool SameName63(std::string_view a, std::string_view b) {
    // Case counts here; that works on recorded names because AddSymbol stores them in upper case.
    return a.substr(0, 63) == b.substr(0, 63);
}

bool IsRoutineKind(int kind) {
    return kind == kConstructor || kind == kDestructor || kind == kFunction || kind == kProcedure;
}

int Count(const SymbolTable& table) { return static_cast<int>(table.count()); }

const SymbolEntry& At(const SymbolTable& table, int i) {
    return table.entry(static_cast<std::size_t>(i));
}

// The name entry of a method implementation follows its qualifier: it declares nothing.
bool AfterQualifier(const SymbolTable& table, int i) {
    // Entry 0 has no predecessor, hence the test on i before At is called.
    return i > 0 && At(table, i - 1).declarationKind == kMethod;
}

}  // namespace

bool InScope(const SymbolTable& table, int i, SymbolPosition p) {
    const SymbolEntry& e = At(table, i);
    return !Before(p, e.position) && !Before(e.scopeEnd, p);
}

int RoutineCounterpart(const SymbolTable& table, int a) {
    // Walks back to the nearest entry of variantDepth 0, taken as the owning object type. If `a`
    // has depth 0 itself, `outer` stays empty and a plain routine is looked for.
    int j = a;
    while (j > 0 && At(table, j).variantDepth > 0) --j;
    const std::string outer = j != a ? At(table, j).name : std::string();
    const std::string& name = At(table, a).name;
    for (int k = a + 1; k < Count(table); ++k) {
        const SymbolEntry& e = At(table, k);
        if (outer.empty()) {
            if (SameName63(e.name, name) && IsRoutineKind(e.declarationKind) &&
                e.routineLevel == 0)
                return k;
        } else if (e.declarationKind == kMethod && SameName63(e.name, outer) &&
                   k + 1 < Count(table) && SameName63(At(table, k + 1).name, name)) {
            // The match is on the qualifier entry; the result is the entry after it, the method's
            // own name.
            return k + 1;
        }
    }
    // With no counterpart the declaration itself is the answer, so the caller still gets a valid
    // index.
    return a;
}

int LabelPlacement(const SymbolTable& table, int a) {
    const SymbolEntry& label = At(table, a);
    for (int k = a + 1; k < Count(table); ++k) {
        const SymbolEntry& e = At(table, k);
        if (e.declarationKind == kGoto && SameName63(e.name, label.name) &&
            e.routineLevel == label.routineLevel && InScope(table, a, e.position))
            return k;
    }
    return a;
}

EnclosingMethod FindEnclosingMethod(const SymbolTable& table, SymbolPosition p) {
    EnclosingMethod found;
    int m = Count(table) - 1;
    // Runs from the last entry back. A routine nested in a method has no qualifier before it and
    // is passed over, so a position inside it still yields the method around it.
    for (; m >= 1; --m) {
        const SymbolEntry& e = At(table, m);
        if (e.variantDepth == 0 && IsRoutineKind(e.declarationKind) && InScope(table, m, p) &&
            AfterQualifier(table, m))
            break;
    }
    if (m < 1) return found;
    found.objectName = At(table, m - 1).name;
    int t = 0;
    while (t < Count(table) && !SameName(At(table, t).name, found.objectName)) ++t;
    // When t is m - 1, the first entry of that name is the qualifier itself. objectName is set by
    // then, but typeIndex and parentName keep their defaults.
    if (t == m - 1 || t >= Count(table)) return found;  // the type is declared elsewhere
    found.typeIndex = t;
    if (t + 1 < Count(table) && At(table, t + 1).declarationKind == kInherited) {
        std::string parent = At(table, t + 1).name;
        // Undoes AddSymbol's inversion: "T" (0x54) is stored as 0xAB, and inverting that gives
        // 0x54 again.
        if (!parent.empty()) parent[0] = static_cast<char>(~static_cast<unsigned char>(parent[0]));
        found.parentName = parent;
    }
    return found;
}

int FindMember(const SymbolTable& table, const std::string& name, SymbolPosition p) {
    const EnclosingMethod method = FindEnclosingMethod(table, p);
    if (method.typeIndex < 0) return -1;
    // The members are the unbroken run of entries with depth 1 or more behind the type; the first
    // entry of depth 0 ends it. Parameters of method headings lie in the same run and must not
    // pass for fields.
    for (int k = method.typeIndex + 1; k < Count(table) && At(table, k).variantDepth >= 1; ++k) {
        const SymbolEntry& e = At(table, k);
        if (SameName(e.name, name) && e.declarationKind != kParameter) return k;
    }
    return -1;
}

int FindLocalSymbol(const SymbolTable& table, const std::string& name, SymbolPosition p,
                    int levelLimit) {
    // The cursor on a declaration itself.
    for (int i = Count(table) - 1; i >= 0; --i) {
        const SymbolEntry& e = At(table, i);
        // Positions are compared exactly, so `p` must be the column just past the name, as the
        // scan records it and TakeCursorExpression returns it.
        if (!SameName(e.name, name) || !(e.position == p) || e.declarationKind == kMethod)
            continue;
        if (IsRoutineKind(e.declarationKind)) return RoutineCounterpart(table, i);
        if (e.declarationKind == kLabel) return LabelPlacement(table, i);
        return i;
    }
    // Members come before the scope search, so a field hides an outer declaration of the same
    // name.
    if ((table.lineLevel(p.line) & 0x0F) != 0) {
        const int member = FindMember(table, name, p);
        if (member != -1) return member;
    }
    // Going backwards finds the latest declaration in scope first, so an inner one shadows an
    // outer one.
    for (int i = Count(table) - 1; i >= 0; --i) {
        const SymbolEntry& e = At(table, i);
        if (e.variantDepth <= levelLimit && SameName(e.name, name) && InScope(table, i, p) &&
            e.declarationKind != kMethod && !AfterQualifier(table, i))
            return i;
    }
    return -1;
}

int FindInterfaceSymbol(const SymbolTable& table, const std::string& name, int levelLimit) {
    for (int i = 0; i < Count(table); ++i) {
        const SymbolEntry& e = At(table, i);
        if (e.tokenKind == kImplementation) break;
        // Entries that CloseScope has ended are not visible from another unit; only those still
        // open can match.
        if (e.variantDepth <= levelLimit && SameName(e.name, name) &&
            e.scopeEnd.column == OpenScopeValue)
            return i;
    }
    return -1;
}

bool BeforeImplementation(SymbolPosition p, const SymbolTable& table) {
    for (const SymbolEntry& e : table.entries()) {
        // The marker's own position counts as before it; a table without a marker gives false.
        if (e.tokenKind == kImplementation) return !Before(e.position, p);
    }
    return false;
}

}  // namespace pellux
