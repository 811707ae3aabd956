// The derived token-kind sets and Line Width.
#include <gtest/gtest.h>

#include <string>

#include "options/settings.h"

namespace pellux {
namespace {

// "and div ..." for a failure message.
std::string Names(const TokenSet& set) {
    // Every kind number below TokenSet::kMembers is tried in ascending order, so the names come
    // out in kind order and not in the order a set was written. An empty set gives "{}", which is
    // how a failure message shows that one side of a difference has no members.
    std::string out;
    for (int k = 0; k < TokenSet::kMembers; ++k) {
        if (!set.contains(k)) continue;
        if (!out.empty()) out += ' ';
        // kElseIf gets its text here and every other kind gets it from InitialKindName.
        out += k == kElseIf ? std::string("else_if") : std::string(InitialKindName(k));
    }
    return "{" + out + "}";
}

// The two differences split a mismatch by direction: expected - actual lists what is missing,
// actual - expected what is there too much. Swapping the first two arguments would leave the
// verdict alone but exchange the two lists. EXPECT_TRUE lets the caller go on, so one run can
// report several sets.
void ExpectSet(const TokenSet& expected, const TokenSet& actual, const char* what) {
    EXPECT_TRUE(expected == actual) << what << "\n  missing: " << Names(expected - actual)
                                    << "\n  extra:   " << Names(actual - expected);
}

// These are the members Space Before keeps when every adding option is off. The list holds kElse
// but not kElseIf, unlike the base of Space After, which holds both.
const TokenSet kSpaceBeforeBase{kAnd, kDiv, kDo, kDownto, kElse, kIn, kMod,
                                kOf,  kOr,  kShl, kShr,   kThen, kTo, kXor};
// The table of base members plus the joined "else if", which takes a blank after it as "if" does.
const TokenSet kSpaceAfterBase{
    kAnd,   kArray,  kBegin,     kCase,      kConst,   kConstructor, kDestructor, kDiv,
    kDo,    kDownto, kElse,      kElseIf,    kExports,   kFor,     kFunction,    kGoto,       kIf,
    kImplementation, kIn,        kInherited, kInterface, kLabel,     kLibrary,    kMod,
    kNot,   kObject, kOf,        kOr,        kPacked,  kProcedure,   kProgram,    kRecord,
    kShl,   kShr,    kThen,      kTo,        kType,    kUnit,        kUntil,      kUses,
    kVar,   kWhile,  kWith,      kXor};
// The loop, subprogram and declaration keywords, kCase and kBegin are already members here. With
// the default options the unions in the Defaults test therefore bring in only kThen and kElse.
const TokenSet kNewlineBeforeBase{
    kElseIf, kBegin, kCase,  kConst, kConstructor, kDestructor, kEnd,  kExports,
    kFor,    kFunction, kImplementation, kInterface, kLabel, kProcedure, kRepeat, kType,
    kUntil,  kUses,  kVar,   kWhile, kPrivate,     kPublic};
// The whole of kDeclarations and kBegin are in this base already, so kThen and kElse are the only
// members the defaults add.
const TokenSet kNewlineAfterBase{kBegin, kConst,  kDo,   kExports, kImplementation,
                                 kInterface, kLabel, kOf, kRepeat, kType,
                                 kUses,  kVar,    kPrivate, kPublic};
// This base shares no member with the keyword groups below, so a group's presence in Indent comes
// from its option alone.
const TokenSet kIndentBase{kAsm, kObject, kRecord, kLParen};

// These are the operators of three separate options taken together: four arithmetic, six
// comparison and the range operator. The defaults switch all three on; the option table further
// down tests them one by one.
const TokenSet kOperators{kPlus,    kMinus,     kStar,         kSlash, kEqual, kLess,
                          kGreater, kNotEqual,  kLessEqual,    kGreaterEqual, kDotDot};
// This group and the two after it are the members that a whole row of groupLayout switches at
// once. A keyword added to a row in DeriveSets has to be added here as well, or the tests report
// it as extra.
const TokenSet kLoops{kFor, kRepeat, kWhile};
const TokenSet kSubprograms{kConstructor, kDestructor, kFunction, kProcedure};
const TokenSet kDeclarations{kConst, kExports, kLabel, kType, kUses, kVar};

// Every option that adds members switched off.
Settings NothingAdded() {
    // Starting from the defaults keeps margins and the other values as they are; only the flags
    // that feed a set are cleared. The labels, private and Keep Blank Lines settings are left
    // alone, because the table test shows they do not change a set.
    Settings s = DefaultSettings();
    s.aroundArithmetic = s.aroundComparison = s.aroundRange = false;
    s.beforeAssignment = s.beforeColon = s.beforeSemicolon = s.beforeComma = false;
    s.afterAssignment = s.afterColon = s.afterSemicolon = s.afterComma = false;
    s.blankLineBeforeWith = false;
    // This relies on a value-initialised row having all seven columns off.
    for (GroupLayoutRow& row : s.groupLayout) row = GroupLayoutRow{};
    s.ifBlankLineBefore = s.ifBlankLineAfter = s.ifIndent = false;
    s.thenNewlineBefore = s.thenNewlineAfter = s.thenIndent = false;
    s.elseNewlineBefore = s.elseNewlineAfter = s.elseIndent = false;
    return s;
}

// By default only assignment has a blank before it, while assignment, colon, semicolon and comma
// all have one after. That is why the two space sets end in different lists.
TEST(DerivedSets, Defaults) {
    const DerivedSets d = DeriveSets(DefaultSettings());
    ExpectSet(kSpaceBeforeBase | kOperators | TokenSet{kAssign}, d.spaceBefore, "Space Before");
    ExpectSet(kSpaceAfterBase | kOperators | TokenSet{kAssign, kColon, kSemicolon, kComma},
              d.spaceAfter, "Space After");
    ExpectSet(kNewlineBeforeBase | kLoops | kSubprograms | kDeclarations |
                  TokenSet{kCase, kBegin, kThen, kElse},
              d.newlineBefore, "Newline Before");
    ExpectSet(kNewlineAfterBase | kDeclarations | TokenSet{kBegin, kThen, kElse},
              d.newlineAfter, "Newline After");
    ExpectSet(kIndentBase | kLoops | kSubprograms | kDeclarations |
                  TokenSet{kCase, kBegin, kIf, kThen, kElse},
              d.indent, "Indent");
    // kBegin is left out because both blank line columns of its row are off by default, and kIf
    // because its two blank line options are off. kImplementation comes from the base and needs no
    // option.
    const TokenSet blank =
        TokenSet{kImplementation} | kLoops | kSubprograms | kDeclarations | TokenSet{kCase};
    ExpectSet(blank, d.blankLineBefore, "Blank Line Before");
    ExpectSet(blank, d.blankLineAfter, "Blank Line After");
    EXPECT_EQ(80, d.lineWidth);
}

// This ties the literal base lists to DeriveSets. The next test takes its baseline from DeriveSets
// itself, so a wrong base member would show up here and not there.
TEST(DerivedSets, WithNothingAddedOnlyTheBaseMembersRemain) {
    const DerivedSets d = DeriveSets(NothingAdded());
    ExpectSet(kSpaceBeforeBase, d.spaceBefore, "Space Before");
    ExpectSet(kSpaceAfterBase, d.spaceAfter, "Space After");
    ExpectSet(kNewlineBeforeBase, d.newlineBefore, "Newline Before");
    ExpectSet(kNewlineAfterBase, d.newlineAfter, "Newline After");
    ExpectSet(kIndentBase, d.indent, "Indent");
    ExpectSet(TokenSet{kImplementation}, d.blankLineBefore, "Blank Line Before");
    ExpectSet(TokenSet{kImplementation}, d.blankLineAfter, "Blank Line After");
}

// Each option alone, on top of NothingAdded: exactly its members join exactly its sets.
TEST(DerivedSets, EachOptionAddsItsMembersToItsSetsOnly) {
    // Each set has its own bit, so one int can name several: SB | SA is 3 and means both space
    // sets.
    enum Which { SB = 1, SA = 2, NB = 4, NA = 8, IN = 16, BB = 32, BA = 64 };
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; one with a
        // capture would not convert.
        void (*change)(Settings&);
        // Zero means that the option must leave all seven sets as they were.
        int sets;
        TokenSet members;
    };
    // The groupLayout entries use each of the seven columns once, spread over the five rows, so a
    // mixed-up column or row puts members into the wrong set.
    const Case cases[] = {
        {"Around Arithmetic", [](Settings& s) { s.aroundArithmetic = true; }, SB | SA,
         TokenSet{kPlus, kMinus, kStar, kSlash}},
        {"Around Comparison", [](Settings& s) { s.aroundComparison = true; }, SB | SA,
         TokenSet{kEqual, kLess, kGreater, kNotEqual, kLessEqual, kGreaterEqual}},
        {"Around Range", [](Settings& s) { s.aroundRange = true; }, SB | SA, TokenSet{kDotDot}},
        {"Before Assignment", [](Settings& s) { s.beforeAssignment = true; }, SB,
         TokenSet{kAssign}},
        {"Before Colon", [](Settings& s) { s.beforeColon = true; }, SB, TokenSet{kColon}},
        {"Before Semicolon", [](Settings& s) { s.beforeSemicolon = true; }, SB,
         TokenSet{kSemicolon}},
        {"Before Comma", [](Settings& s) { s.beforeComma = true; }, SB, TokenSet{kComma}},
        {"After Assignment", [](Settings& s) { s.afterAssignment = true; }, SA,
         TokenSet{kAssign}},
        {"After Colon", [](Settings& s) { s.afterColon = true; }, SA, TokenSet{kColon}},
        {"After Semicolon", [](Settings& s) { s.afterSemicolon = true; }, SA,
         TokenSet{kSemicolon}},
        {"After Comma", [](Settings& s) { s.afterComma = true; }, SA, TokenSet{kComma}},
        {"Blank line before 'with'", [](Settings& s) { s.blankLineBeforeWith = true; }, BB,
         TokenSet{kWith}},
        {"loops Space Before", [](Settings& s) { s.groupLayout[groupLoops].spaceBefore = true; },
         SB, kLoops},
        {"subprograms Space After",
         [](Settings& s) { s.groupLayout[groupSubprograms].spaceAfter = true; }, SA,
         kSubprograms},
        {"declarations Newline Before",
         [](Settings& s) { s.groupLayout[groupDeclarations].newlineBefore = true; }, NB,
         kDeclarations},
        {"case Newline After", [](Settings& s) { s.groupLayout[groupCase].newlineAfter = true; },
         NA, TokenSet{kCase}},
        {"begin .. end Blank Line Before",
         [](Settings& s) { s.groupLayout[groupBeginEnd].blankLineBefore = true; }, BB,
         TokenSet{kBegin}},
        {"loops Blank Line After",
         [](Settings& s) { s.groupLayout[groupLoops].blankLineAfter = true; }, BA, kLoops},
        {"case Indent", [](Settings& s) { s.groupLayout[groupCase].indent = true; }, IN,
         TokenSet{kCase}},
        {"'if' Blank Line Before", [](Settings& s) { s.ifBlankLineBefore = true; }, BB,
         TokenSet{kIf}},
        {"'if' Blank Line After", [](Settings& s) { s.ifBlankLineAfter = true; }, BA,
         TokenSet{kIf}},
        {"'if' Indent", [](Settings& s) { s.ifIndent = true; }, IN, TokenSet{kIf}},
        {"then Newline Before", [](Settings& s) { s.thenNewlineBefore = true; }, NB,
         TokenSet{kThen}},
        {"then Newline After", [](Settings& s) { s.thenNewlineAfter = true; }, NA,
         TokenSet{kThen}},
        {"then Indent", [](Settings& s) { s.thenIndent = true; }, IN, TokenSet{kThen}},
        {"else Newline Before", [](Settings& s) { s.elseNewlineBefore = true; }, NB,
         TokenSet{kElse}},
        {"else Newline After", [](Settings& s) { s.elseNewlineAfter = true; }, NA,
         TokenSet{kElse}},
        {"else Indent", [](Settings& s) { s.elseIndent = true; }, IN, TokenSet{kElse}},
        // Read by the parser directly, never through the sets.
        {"labels and private flags",
         [](Settings& s) {
             s.labelsIndent = s.labelsBlankLineBefore = s.labelsBlankLineAfter = true;
             s.privateIndent = s.privateBlankLineBefore = s.privateBlankLineAfter = true;
         },
         0, TokenSet{}},
        {"Keep Blank Lines", [](Settings& s) { s.keepBlankLines = true; }, 0, TokenSet{}},
    };
    const DerivedSets base = DeriveSets(NothingAdded());
    for (const Case& c : cases) {
        // Each case starts from fresh settings, so no option carries over into the next one.
        Settings s = NothingAdded();
        c.change(s);
        const DerivedSets d = DeriveSets(s);
        // For Around Range, c.sets is 3: testing it against SB (1) gives a non-zero result and
        // kDotDot is expected, while against IN (16) it gives 0 and the base set must come back
        // unchanged.
        auto expect = [&](int which, const TokenSet& baseSet, const TokenSet& actual,
                          const char* name) {
            const TokenSet expected = (c.sets & which) ? baseSet | c.members : baseSet;
            // The joined string is a temporary that lives until the call returns, which is long
            // enough for the pointer from c_str().
            ExpectSet(expected, actual, (std::string(c.what) + ": " + name).c_str());
        };
        // All seven sets are compared for every case, including those the option should not touch;
        // that is what catches a member joining one set too many.
        expect(SB, base.spaceBefore, d.spaceBefore, "Space Before");
        expect(SA, base.spaceAfter, d.spaceAfter, "Space After");
        expect(NB, base.newlineBefore, d.newlineBefore, "Newline Before");
        expect(NA, base.newlineAfter, d.newlineAfter, "Newline After");
        expect(IN, base.indent, d.indent, "Indent");
        expect(BB, base.blankLineBefore, d.blankLineBefore, "Blank Line Before");
        expect(BA, base.blankLineAfter, d.blankLineAfter, "Blank Line After");
    }
}

// Both margins are set each time so that the width depends on the pair: 100 - 10 gives 90, and 127
// - 0 gives 127.
TEST(DerivedSets, LineWidthIsRightMarginMinusLeftMargin) {
    Settings s = DefaultSettings();
    s.leftMargin = 10;
    s.rightMargin = 100;
    EXPECT_EQ(90, DeriveSets(s).lineWidth);
    s.leftMargin = 0;
    s.rightMargin = 127;
    EXPECT_EQ(127, DeriveSets(s).lineWidth);
}

}  // namespace
}  // namespace pellux
