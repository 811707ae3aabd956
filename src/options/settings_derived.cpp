// The token-kind sets the engine consults instead of the individual options.
#include "options/settings.h"

namespace pellux {

namespace {

// Base members, before any option is applied. The joined "else if" takes a blank after it as
// "if" does ("else if (a)", not "else if(a)").
constexpr TokenSet kBaseSpaceBefore{kAnd, kDiv,  kDo, kDownto, kElse, kIn, kMod,
                                    kOf,  kOr,   kShl, kShr,   kThen, kTo, kXor};
// AddIf can put kinds into a set but not take them out, so a member listed here keeps its blank
// whatever the options say. Removing a word here hands the decision to the options that can add it
// again, such as a group row's spaceAfter.
constexpr TokenSet kBaseSpaceAfter{
    kAnd,     kArray,     kBegin,   kCase,           kConst,    kConstructor, kDestructor,
    kDiv,     kDo,        kDownto,  kElse,           kElseIf,   kExports,  kFor,  kFunction,
    kGoto,    kIf,        kImplementation, kIn,      kInherited, kInterface,  kLabel,
    kLibrary, kMod,       kNot,     kObject,         kOf,       kOr,          kPacked,
    kProcedure, kProgram, kRecord,  kShl,            kShr,      kThen,        kTo,
    kType,    kUnit,      kUntil,   kUses,           kVar,      kWhile,       kWith,
    kXor};
// The joined kElseIf is a member but kElse is not: a line break before a plain else depends on
// elseNewlineBefore, while the joined form has one in any case.
constexpr TokenSet kBaseNewlineBefore{
    kElseIf,   kBegin,     kCase,  kConst,     kConstructor, kDestructor,
    kEnd,      kExports,   kFor,   kFunction,  kImplementation, kInterface,
    kLabel,    kProcedure, kRepeat, kType,     kUntil,       kUses,
    kVar,      kWhile,     kPrivate, kPublic};
// kDo and kOf break the line after them by default here, whereas kThen and kElse get their break
// only from thenNewlineAfter and elseNewlineAfter.
constexpr TokenSet kBaseNewlineAfter{kBegin,     kConst,  kDo,   kExports, kImplementation,
                                     kInterface, kLabel,  kOf,   kRepeat,  kType,
                                     kUses,      kVar,    kPrivate, kPublic};
constexpr TokenSet kBaseIndent{kAsm, kObject, kRecord, kLParen};
constexpr TokenSet kBaseBlankLineBefore{kImplementation};
constexpr TokenSet kBaseBlankLineAfter{kImplementation};

constexpr TokenSet kArithmeticKinds{kPlus, kMinus, kStar, kSlash};
constexpr TokenSet kComparisonKinds{kEqual, kLess, kGreater, kNotEqual, kLessEqual,
                                    kGreaterEqual};
constexpr TokenSet kRangeKinds{kDotDot};

// The words of each Group Layout Row, indexed by GroupRow.
constexpr std::array<TokenSet, groupRowCount> kGroupWords{kLoopWords, kSubprogramWords,
                                                          kDeclarationWords, kCaseWords,
                                                          kBeginEndWords};

// A false option leaves the set as it was, so it means "adds nothing" and not "removes". Since
// each step is a union, the order of the calls in DeriveSets does not matter.
void AddIf(TokenSet& set, bool option, const TokenSet& kinds) {
    if (option) set |= kinds;
}

void AddIf(TokenSet& set, bool option, TokenKind kind) {
    if (option) set.insert(kind);
}

}  // namespace

// Works from the record alone, so equal settings give equal sets. The base sets must be copied in
// first: a later assignment would drop the members the options had added.
DerivedSets DeriveSets(const Settings& s) {
    DerivedSets d;
    d.spaceBefore = kBaseSpaceBefore;
    d.spaceAfter = kBaseSpaceAfter;
    d.newlineBefore = kBaseNewlineBefore;
    d.newlineAfter = kBaseNewlineAfter;
    d.indent = kBaseIndent;
    d.blankLineBefore = kBaseBlankLineBefore;
    d.blankLineAfter = kBaseBlankLineAfter;

    // Each "around" option covers both sides of its operators, so it goes into both sets. The
    // assignment, colon, semicolon and comma options below have separate before and after flags.
    for (TokenSet* both : {&d.spaceBefore, &d.spaceAfter}) {
        AddIf(*both, s.aroundArithmetic, kArithmeticKinds);
        AddIf(*both, s.aroundComparison, kComparisonKinds);
        AddIf(*both, s.aroundRange, kRangeKinds);
    }
    AddIf(d.spaceBefore, s.beforeAssignment, kAssign);
    AddIf(d.spaceBefore, s.beforeColon, kColon);
    AddIf(d.spaceBefore, s.beforeSemicolon, kSemicolon);
    AddIf(d.spaceBefore, s.beforeComma, kComma);
    AddIf(d.spaceAfter, s.afterAssignment, kAssign);
    AddIf(d.spaceAfter, s.afterColon, kColon);
    AddIf(d.spaceAfter, s.afterSemicolon, kSemicolon);
    AddIf(d.spaceAfter, s.afterComma, kComma);
    AddIf(d.blankLineBefore, s.blankLineBeforeWith, kWith);

    // The same index picks the flags and the words, so kGroupWords and the GroupRow values must
    // keep one order. For example, g = 2 pairs groupLayout[groupDeclarations] with
    // kDeclarationWords.
    for (int g = 0; g < groupRowCount; ++g) {
        const GroupLayoutRow& row = s.groupLayout[g];
        const TokenSet& words = kGroupWords[g];
        AddIf(d.spaceBefore, row.spaceBefore, words);
        AddIf(d.spaceAfter, row.spaceAfter, words);
        AddIf(d.newlineBefore, row.newlineBefore, words);
        AddIf(d.newlineAfter, row.newlineAfter, words);
        AddIf(d.blankLineBefore, row.blankLineBefore, words);
        AddIf(d.blankLineAfter, row.blankLineAfter, words);
        AddIf(d.indent, row.indent, words);
    }

    AddIf(d.blankLineBefore, s.ifBlankLineBefore, kIf);
    AddIf(d.blankLineAfter, s.ifBlankLineAfter, kIf);
    AddIf(d.indent, s.ifIndent, kIf);
    AddIf(d.newlineBefore, s.thenNewlineBefore, kThen);
    AddIf(d.newlineAfter, s.thenNewlineAfter, kThen);
    AddIf(d.indent, s.thenIndent, kThen);
    AddIf(d.newlineBefore, s.elseNewlineBefore, kElse);
    AddIf(d.newlineAfter, s.elseNewlineAfter, kElse);
    AddIf(d.indent, s.elseIndent, kElse);

    // The subtraction is done in int and narrowed back. In a record that passes
    // FirstValidationError the width is from 2 to 127; margins of 8 and 80 give 72.
    d.lineWidth = static_cast<std::int16_t>(s.rightMargin - s.leftMargin);
    return d;
}

}  // namespace pellux
