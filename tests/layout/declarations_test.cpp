// Declaration layout through the real engine: sections, types, records and objects, variant
// parts, typed constants and subprogram headings.
#include <gtest/gtest.h>

#include "layout/layout_harness.h"

namespace pellux {
namespace {

using layout_testing::Defaults;
using layout_testing::FormatText;
using layout_testing::Lines;

constexpr std::string_view kBreak =
    "(*----------------------------------------------------------------------------*)";

Settings Formatted() {
    Settings s = Defaults();
    s.doNotReformatInterface = false;
    return s;
}

TEST(DeclarationLayout, OneLinePerDeclarationGroup) {
    VERIFY_FORMAT(Lines({"program P;", "", "uses", "  Crt, Dos;", "", "var", "  a, b: Integer;",
                         "  w: Real;", "  index, name: Integer;", "", kBreak, "begin", "end."}),
                  "program P; uses Crt, Dos; var a, b: Integer; w: Real; index, name: Integer;\n"
                  "begin end.\n",
                  Defaults());
}

TEST(DeclarationLayout, RecordTypeIsFollowedByABlankLine) {
    VERIFY_FORMAT(Lines({"program P;", "", "type", "  TPoint = record", "    x, y: Integer;",
                         "  end;", "", "  PPoint = ^TPoint;", "", kBreak, "begin", "end."}),
                  "program P;\ntype TPoint = record x, y: Integer; end; PPoint = ^TPoint;\n"
                  "begin end.\n",
                  Defaults());
}

// private and public hang one level left with blank lines around; method headings have no
// body in a type section.
TEST(DeclarationLayout, ObjectWithSectionsAndVirtualMethods) {
    VERIFY_FORMAT(Lines({"program P;", "", "type", "  TObj = object (Base.TBase)", "    a: Integer;",
                         "    ", "  private", "  ", "    b: Integer;", "    ", "  public", "  ",
                         "    constructor Init(x: Integer);", "    function Get: Integer; virtual;",
                         "    destructor Done; virtual;", "  end;", "", kBreak, "begin", "end."}),
                  "program P;\ntype\nTObj = object(Base.TBase) a: Integer; private b: Integer;\n"
                  "public constructor Init(x: Integer); function Get: Integer; virtual;\n"
                  "destructor Done; virtual; end;\nbegin end.\n",
                  Defaults());
}

// An empty variant as the last one leaves the "end" to close the record.
TEST(DeclarationLayout, VariantRecordWithAnEmptyVariant) {
    VERIFY_FORMAT(Lines({"program P;", "", "type", "  TV = record", "    case k: Integer of",
                         "      0: (x: Integer;", "        y: Integer);", "      1: ()", "  end;",
                         "", kBreak, "begin", "end."}),
                  "program P;\ntype TV = record case k: Integer of 0: (x: Integer; y: Integer);\n"
                  "1: () end;\nbegin end.\n",
                  Defaults());
}

// Only a typed constant's bracket opens a structured value.
TEST(DeclarationLayout, TypedAndUntypedConstants) {
    VERIFY_FORMAT(Lines({"program P;", "", "const", "  Mask = (1 shl 4) - 1;",
                         "  Origin: TPoint =", "  (", "    X: 0;", "    Y: 0", "  );",
                         "  Grid: array [1 .. 2, 1 .. 2] of Integer =", "  (", "    (",
                         "      1, 2", "    ),", "    (", "      3, 4", "    )", "  );",
                         "  Pair: array [1 .. 2] of Integer =", "  (", "    1, 2", "  );",
                         "  Empty: TSet = ();", "", kBreak, "begin", "end."}),
                  "program P;\nconst Mask = (1 shl 4) - 1; Origin: TPoint = (X: 0; Y: 0);\n"
                  "Grid: array[1..2, 1..2] of Integer = ((1, 2), (3, 4));\n"
                  "Pair: array[1..2] of Integer = (1, 2); Empty: TSet = ();\nbegin end.\n",
                  Defaults());
}

TEST(DeclarationLayout, HeadingsWithDirectivesAndBodies) {
    VERIFY_FORMAT(
        Lines({"program P;", "", kBreak, "procedure Q; forward;", "", kBreak,
               "function F: Integer; far; external 'LIB' index 3;", "", kBreak,
               "procedure TFoo.Bar(const s: string; var n: Integer);", "  ", "  var",
               "    k: Integer;", "  ", "  begin", "    n := k;", "  end;", "", kBreak, "begin",
               "end."}),
        "program P;\nprocedure Q; forward;\nfunction F: Integer; far; external 'LIB' index 3;\n"
        "procedure TFoo.Bar(const s: string; var n: Integer); var k: Integer; begin n := k; end;\n"
        "begin end.\n",
        Defaults());
}

// In the interface part headings have no body and no break line; Pad 'function' lines the
// names up under the one after "constructor".
TEST(DeclarationLayout, InterfacePartPaddedHeadings) {
    Settings s = Formatted();
    s.padFunction = true;
    VERIFY_FORMAT(Lines({"unit U;", "interface", "procedure   P(x: Integer);",
                         "function    F: Integer;", "", kBreak, "implementation", "",
                         kBreak, "procedure P(x: Integer);", "  begin", "  end;", "", kBreak,
                         "function F: Integer;", "  begin", "    F := 0;", "  end;", "", "end."}),
                  "unit U;\ninterface\nprocedure P(x: Integer);\nfunction F: Integer;\n"
                  "implementation\nprocedure P(x: Integer);\nbegin end;\n"
                  "function F: Integer; begin F := 0; end;\nend.\n",
                  s);
}

// Each exported entry, with its index or name clause, is a line of its own; directive words
// serve as names.
TEST(DeclarationLayout, ExportsEntriesOnLinesOfTheirOwn) {
    VERIFY_FORMAT(Lines({"program P;", "", "exports", "  Alpha index 1,", "  Beta name 'B';", "",
                         "var", "  index: Integer;", "", kBreak, "begin", "end."}),
                  "program P;\nexports Alpha index 1, Beta name 'B';\nvar index: Integer;\n"
                  "begin\nend.\n",
                  Defaults());
}

// By default the heading and interface part are copied as they stand; a break line between
// declarations goes, but a line inside a comment keeps its place whatever it looks like
// (dropping it closed the comment at another "*)").
TEST(DeclarationLayout, InterfacePartCopiedUnchangedByDefault) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const std::string implementation =
        Lines({"", std::string(kBreak), "implementation", "", std::string(kBreak), "procedure P;",
               "  begin", "  end;", "", "end."});
    const Case cases[] = {
        {"as it stands",
         "unit U;\ninterface\n  uses Crt;\n     procedure   P;\nimplementation\n"
         "procedure P; begin end;\nend.\n",
         Lines({"unit U;", "interface", "  uses Crt;", "     procedure   P;"}) + implementation},
        {"break-like lines in comments",
         "unit U; (* notes\n(*-----*)\nend of notes *)\ninterface\n(*-----*)\nprocedure P;\n"
         "implementation\nprocedure P; begin end;\nend.\n",
         Lines({"unit U; (* notes", "(*-----*)", "end of notes *)", "interface", "procedure P;"}) +
             implementation},
        {"a string literal left open ends at its line",
         "unit U;\ninterface\nconst S = 'open\n  ;\nimplementation\nprocedure P; begin end;\nend.\n",
         Lines({"unit U;", "interface", "const S = 'open", "  ;"}) + implementation},
    };
    for (const Case& c : cases) {
        const auto r = FormatText(c.input, Defaults());
        EXPECT_EQ(r.code, AbortCode::No) << c.what << ": " << r.message;
        EXPECT_EQ(r.output, c.expected) << c.what;
    }
}

// Pointer types to one-letter names keep how a plain reading takes them (a control character
// before ";" or a blank, the pointer symbol before anything else; "^T^[" and "^D^^" run on as
// one literal, whatever follows).
TEST(DeclarationLayout, PointerTypesToOneLetterNames) {
    VERIFY_FORMAT(Lines({"program P;", "", "type", "  A = ^T;", "  B = ^T- ;", "  C = ^TRec;",
                         "  D = ^ T;", "  E = ^T^[ n;", "  F = ^D^^{c};", "", kBreak, "begin",
                         "end."}),
                  "program P; type A = ^T; B = ^T-; C = ^TRec; D = ^ T; E = ^T^[   n; F = "
                  "^D^^{c}; begin end.\n",
                  Formatted());
}

// In a type every caret is the pointer symbol to the engine, while the token check reads "^T"
// at a line's end as a control character; a caret after it then follows no value, and "^f="
// keeps "=" glued to the name, or the blank after "f" would make "^f" a control character too.
TEST(DeclarationLayout, CaretAfterAControlCharacterAtALineEnd) {
    VERIFY_FORMAT(Lines({"program P;", "", "type", "  G = ^T ^f=", "  n; H = ^T ^^^^zD;", "",
                         kBreak, "begin", "end."}),
                  "program P;\ntype\n  G = ^T\n  ^f= n;\n  H = ^T\n  ^^^^zD;\nbegin\nend.\n",
                  Formatted());
}

// A record field may be named private or public: the name keeps its spelling.
TEST(DeclarationLayout, FieldsNamedPrivateAndPublic) {
    VERIFY_FORMAT(Lines({"program P;", "", "type", "  R = record", "    Private: Integer;",
                         "    public: Char", "  end;", "", kBreak, "begin", "end."}),
                  "program P; type R = record Private: Integer; public: Char end; begin end.\n",
                  Formatted());
}

}  // namespace
}  // namespace pellux
