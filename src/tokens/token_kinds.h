// Token kinds 0..109, their printable names, the reserved-word lookup and the constant classes
// of kinds that the scanner, the token window, the line builder and the parser test.
//
// Everything about a kind comes from one table (PELLUX_TOKEN_KINDS below): its constant, its
// initial printable name and the classes it belongs to, so a kind can never lack a name.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pellux {

// Class flags of a kind. Ranges (Symbol Kinds, Word Kinds) are flags too, so that every class
// is read off the one table.
namespace token_flags {
inline constexpr std::uint32_t kSymbol = 1u << 0;             // Symbol Kinds
inline constexpr std::uint32_t kWord = 1u << 1;               // Word Kinds
inline constexpr std::uint32_t kStructure = 1u << 2;          // Structure Words
inline constexpr std::uint32_t kStatementOnly = 1u << 3;      // Statement-Only Words
inline constexpr std::uint32_t kDeclarationOnly = 1u << 4;    // Declaration-Only Words
inline constexpr std::uint32_t kPrologue = 1u << 5;           // Prologue Words
inline constexpr std::uint32_t kPrologueForbidden = 1u << 6;  // Prologue-Forbidden Words
inline constexpr std::uint32_t kUnaryContext = 1u << 7;       // Unary Sign Context
inline constexpr std::uint32_t kContinuationTarget = 1u << 8; // Continuation Target Kinds
inline constexpr std::uint32_t kTypeStartForbidden = 1u << 9; // Type-Start Forbidden Kinds
inline constexpr std::uint32_t kLoopGroup = 1u << 10;         // group: for, repeat, while
inline constexpr std::uint32_t kSubprogramGroup = 1u << 11;   // group: constructor .. procedure
inline constexpr std::uint32_t kDeclarationGroup = 1u << 12;  // group: const .. var
inline constexpr std::uint32_t kCaseGroup = 1u << 13;         // group: case
inline constexpr std::uint32_t kBeginGroup = 1u << 14;        // group: begin .. end
}  // namespace token_flags

// X(constant, number, initial name, class flags). Short flag names keep the rows readable.
#define PELLUX_TF_S ::pellux::token_flags::kStructure
#define PELLUX_TF_T ::pellux::token_flags::kStatementOnly
#define PELLUX_TF_D ::pellux::token_flags::kDeclarationOnly
#define PELLUX_TF_P ::pellux::token_flags::kPrologue
#define PELLUX_TF_F ::pellux::token_flags::kPrologueForbidden
#define PELLUX_TF_W ::pellux::token_flags::kWord
#define PELLUX_TF_Y ::pellux::token_flags::kSymbol
#define PELLUX_TF_U ::pellux::token_flags::kUnaryContext
#define PELLUX_TF_C ::pellux::token_flags::kContinuationTarget
#define PELLUX_TF_X ::pellux::token_flags::kTypeStartForbidden
#define PELLUX_TF_SYM (PELLUX_TF_Y | PELLUX_TF_X)

#define PELLUX_TOKEN_KINDS(X)                                                                  \
    X(kNoToken, 0, "", 0)                                                                      \
    X(kBlankToken, 1, " ", 0)                                                                  \
    X(kUnknown, 2, ".Unknown.", 0)                                                             \
    X(kIdentifier, 3, ".Identifier.", PELLUX_TF_W)                                             \
    X(kStrLit, 4, ".StrLit.", 0)                                                               \
    X(kNumLit, 5, ".NumLit.", PELLUX_TF_W)                                                     \
    X(kEnumerated, 6, "Enumerated", 0)                                                         \
    X(kMethod, 7, "Method", 0)                                                                 \
    X(kParameter, 8, "Parameter", 0)                                                           \
    X(kUnaryPlus, 9, "+", 0)                                                                   \
    X(kUnaryMinus, 10, "-", 0)                                                                 \
    X(kPComment, 11, ".PComment.", 0)                                                          \
    X(kBComment, 12, ".BComment.", 0)                                                          \
    X(kEndFile, 13, ".EndFile.", 0)                                                            \
    X(kNewLine, 14, ".NewLine.", 0)                                                            \
    X(kHTab, 15, ".hTab.", 0)                                                                  \
    X(kEndDot, 16, "end.", 0)                                                                  \
    X(kElseIf, 17, "else if", PELLUX_TF_W)                                                     \
    X(kAnd, 18, "and", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kAsm, 19, "asm", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_F)                                \
    X(kArray, 20, "array", PELLUX_TF_W | PELLUX_TF_D | PELLUX_TF_F)                            \
    X(kBegin, 21, "begin", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_P | ::pellux::token_flags::kBeginGroup) \
    X(kCase, 22, "case", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_F | ::pellux::token_flags::kCaseGroup) \
    X(kConst, 23, "const", PELLUX_TF_W | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kDeclarationGroup) \
    X(kConstructor, 24, "constructor", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_F | ::pellux::token_flags::kSubprogramGroup) \
    X(kDestructor, 25, "destructor", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_F | ::pellux::token_flags::kSubprogramGroup) \
    X(kDiv, 26, "div", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kDo, 27, "do", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)                    \
    X(kDownto, 28, "downto", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                          \
    X(kElse, 29, "else", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)                \
    X(kEnd, 30, "end", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_F)                                \
    X(kExports, 31, "exports", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_F | ::pellux::token_flags::kDeclarationGroup) \
    X(kFile, 32, "file", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                              \
    X(kFor, 33, "for", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F | ::pellux::token_flags::kLoopGroup) \
    X(kFunction, 34, "function", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kSubprogramGroup) \
    X(kGoto, 35, "goto", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)                \
    X(kIf, 36, "if", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)                    \
    X(kImplementation, 37, "implementation", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_F) \
    X(kIn, 38, "in", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                  \
    X(kInherited, 39, "inherited", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                    \
    X(kInline, 40, "inline", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_F)                          \
    X(kInterface, 41, "interface", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_F)      \
    X(kLabel, 42, "label", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kDeclarationGroup) \
    X(kLibrary, 43, "library", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P)          \
    X(kMod, 44, "mod", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kNil, 45, "nil", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kNot, 46, "not", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kObject, 47, "object", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_F)            \
    X(kOf, 48, "of", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                  \
    X(kOr, 49, "or", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                  \
    X(kPacked, 50, "packed", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)            \
    X(kProcedure, 51, "procedure", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kSubprogramGroup) \
    X(kProgram, 52, "program", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P)          \
    X(kRecord, 53, "record", PELLUX_TF_W | PELLUX_TF_D | PELLUX_TF_F)                          \
    X(kRepeat, 54, "repeat", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F | ::pellux::token_flags::kLoopGroup) \
    X(kSet, 55, "set", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kShl, 56, "shl", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kShr, 57, "shr", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kString, 58, "string", PELLUX_TF_W | PELLUX_TF_F)                                        \
    X(kThen, 59, "then", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)                \
    X(kTo, 60, "to", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                  \
    X(kType, 61, "type", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kDeclarationGroup) \
    X(kUnit, 62, "unit", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P)                \
    X(kUntil, 63, "until", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)              \
    X(kUses, 64, "uses", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kDeclarationGroup) \
    X(kVar, 65, "var", PELLUX_TF_W | PELLUX_TF_D | PELLUX_TF_P | ::pellux::token_flags::kDeclarationGroup) \
    X(kWhile, 66, "while", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F | ::pellux::token_flags::kLoopGroup) \
    X(kWith, 67, "with", PELLUX_TF_W | PELLUX_TF_S | PELLUX_TF_T | PELLUX_TF_F)                \
    X(kXor, 68, "xor", PELLUX_TF_W | PELLUX_TF_T | PELLUX_TF_F)                                \
    X(kAbsolute, 69, "absolute", PELLUX_TF_W)                                                  \
    X(kAssembler, 70, "assembler", PELLUX_TF_W)                                                \
    X(kExport, 71, "export", PELLUX_TF_W)                                                      \
    X(kExternal, 72, "external", PELLUX_TF_W)                                                  \
    X(kFar, 73, "far", PELLUX_TF_W)                                                            \
    X(kForward, 74, "forward", PELLUX_TF_W)                                                    \
    X(kIndex, 75, "index", PELLUX_TF_W)                                                        \
    X(kInterrupt, 76, "interrupt", PELLUX_TF_W)                                                \
    X(kName, 77, "name", PELLUX_TF_W)                                                          \
    X(kNear, 78, "near", PELLUX_TF_W)                                                          \
    X(kPrivate, 79, "private", PELLUX_TF_W)                                                    \
    X(kPublic, 80, "public", PELLUX_TF_W)                                                      \
    X(kResident, 81, "resident", PELLUX_TF_W)                                                  \
    X(kVirtual, 82, "virtual", PELLUX_TF_W)                                                    \
    X(kLParen, 83, "(", PELLUX_TF_Y | PELLUX_TF_U | PELLUX_TF_C)                               \
    X(kRParen, 84, ")", PELLUX_TF_SYM)                                                         \
    X(kLBracket, 85, "[", PELLUX_TF_SYM | PELLUX_TF_U)                                         \
    X(kRBracket, 86, "]", PELLUX_TF_SYM)                                                       \
    X(kColon, 87, ":", PELLUX_TF_SYM | PELLUX_TF_U | PELLUX_TF_C)                              \
    X(kSemicolon, 88, ";", PELLUX_TF_SYM | PELLUX_TF_U)                                        \
    X(kComma, 89, ",", PELLUX_TF_SYM | PELLUX_TF_U)                                            \
    X(kPeriod, 90, ".", PELLUX_TF_SYM | PELLUX_TF_U)                                           \
    X(kPlus, 91, "+", PELLUX_TF_SYM | PELLUX_TF_U)                                             \
    X(kMinus, 92, "-", PELLUX_TF_SYM | PELLUX_TF_U)                                            \
    X(kStar, 93, "*", PELLUX_TF_SYM | PELLUX_TF_U)                                             \
    X(kSlash, 94, "/", PELLUX_TF_SYM | PELLUX_TF_U)                                            \
    X(kCaret, 95, "^", PELLUX_TF_Y | PELLUX_TF_U)                                              \
    X(kAt, 96, "@", PELLUX_TF_SYM | PELLUX_TF_U)                                               \
    X(kDollar, 97, "$", PELLUX_TF_SYM | PELLUX_TF_U)                                           \
    X(kHash, 98, "#", PELLUX_TF_SYM | PELLUX_TF_U)                                             \
    X(kEqual, 99, "=", PELLUX_TF_SYM | PELLUX_TF_U | PELLUX_TF_C)                              \
    X(kLess, 100, "<", PELLUX_TF_SYM | PELLUX_TF_U)                                            \
    X(kGreater, 101, ">", PELLUX_TF_SYM | PELLUX_TF_U)                                         \
    X(kQuote, 102, "'", PELLUX_TF_SYM | PELLUX_TF_U)                                           \
    X(kNotEqual, 103, "<>", PELLUX_TF_SYM | PELLUX_TF_U)                                       \
    X(kLessEqual, 104, "<=", PELLUX_TF_SYM | PELLUX_TF_U)                                      \
    X(kGreaterEqual, 105, ">=", PELLUX_TF_SYM | PELLUX_TF_U)                                   \
    X(kAssign, 106, ":=", PELLUX_TF_SYM | PELLUX_TF_U | PELLUX_TF_C)                           \
    X(kLParenDot, 107, "(.", PELLUX_TF_SYM | PELLUX_TF_U)                                      \
    X(kDotRParen, 108, ".)", PELLUX_TF_SYM)                                                    \
    X(kDotDot, 109, "..", PELLUX_TF_SYM | PELLUX_TF_U)

#define PELLUX_TOKEN_KIND_ENUM(constant, number, name, flags) constant = number,
enum TokenKind : std::uint8_t { PELLUX_TOKEN_KINDS(PELLUX_TOKEN_KIND_ENUM) };
#undef PELLUX_TOKEN_KIND_ENUM

inline constexpr int kTokenKindCount = 110;
inline constexpr int kTokenNameMax = 20;  // characters per Token Name Table entry

// One row of the kind table.
struct TokenKindInfo {
    TokenKind kind;
    std::string_view initialName;
    std::uint32_t flags;
};

#define PELLUX_TOKEN_KIND_INFO(constant, number, name, flags) \
    TokenKindInfo{TokenKind::constant, std::string_view(name), std::uint32_t(flags)},
inline constexpr std::array<TokenKindInfo, kTokenKindCount> kTokenKindTable{
    {PELLUX_TOKEN_KINDS(PELLUX_TOKEN_KIND_INFO)}};
#undef PELLUX_TOKEN_KIND_INFO

// The rows stand in kind order with no gap, so kTokenKindTable[k] describes kind k.
constexpr bool TokenKindTableIsDense() {
    for (int k = 0; k < kTokenKindCount; ++k) {
        if (kTokenKindTable[k].kind != k) return false;
        if (kTokenKindTable[k].initialName.size() > std::size_t(kTokenNameMax)) return false;
    }
    return true;
}
static_assert(TokenKindTableIsDense(), "token kind table must list kinds 0..109 in order");

// The name a kind has before any recasing ("" for numbers outside 0..109).
constexpr std::string_view InitialKindName(int kind) {
    return kind >= 0 && kind < kTokenKindCount ? kTokenKindTable[kind].initialName
                                               : std::string_view();
}

// A set of token kinds: 112 members, stored in the Settings record as 14 bytes with bit k of
// byte k div 8 standing for kind k.
class TokenSet {
public:
    static constexpr int kMembers = 112;
    static constexpr int kBytes = 14;
    using Bytes = std::array<std::uint8_t, kBytes>;

    constexpr TokenSet() = default;
    constexpr TokenSet(std::initializer_list<int> kinds) {
        for (int k : kinds) insert(k);
    }
    // Kinds first..last inclusive.
    static constexpr TokenSet Range(int first, int last) {
        TokenSet s;
        for (int k = first; k <= last; ++k) s.insert(k);
        return s;
    }
    // Every kind whose table row carries all of `flags`.
    static constexpr TokenSet WithFlags(std::uint32_t flags) {
        TokenSet s;
        for (const TokenKindInfo& info : kTokenKindTable)
            if ((info.flags & flags) == flags) s.insert(info.kind);
        return s;
    }

    constexpr bool contains(int kind) const {
        // one unsigned comparison covers both ends of the range
        return static_cast<unsigned>(kind) < static_cast<unsigned>(kMembers) &&
               ((bits_[kind >> 6] >> (kind & 63)) & 1u) != 0;
    }
    constexpr void insert(int kind) {
        if (kind >= 0 && kind < kMembers) bits_[kind >> 6] |= std::uint64_t(1) << (kind & 63);
    }
    constexpr void erase(int kind) {
        if (kind >= 0 && kind < kMembers) bits_[kind >> 6] &= ~(std::uint64_t(1) << (kind & 63));
    }
    constexpr bool empty() const { return bits_[0] == 0 && bits_[1] == 0; }
    constexpr int size() const {
        int n = 0;
        for (int k = 0; k < kMembers; ++k) n += contains(k) ? 1 : 0;
        return n;
    }

    constexpr TokenSet& operator|=(const TokenSet& o) {
        bits_[0] |= o.bits_[0];
        bits_[1] |= o.bits_[1];
        return *this;
    }
    constexpr TokenSet& operator&=(const TokenSet& o) {
        bits_[0] &= o.bits_[0];
        bits_[1] &= o.bits_[1];
        return *this;
    }
    constexpr TokenSet& operator-=(const TokenSet& o) {
        bits_[0] &= ~o.bits_[0];
        bits_[1] &= ~o.bits_[1];
        return *this;
    }
    friend constexpr TokenSet operator|(TokenSet a, const TokenSet& b) { return a |= b; }
    friend constexpr TokenSet operator&(TokenSet a, const TokenSet& b) { return a &= b; }
    friend constexpr TokenSet operator-(TokenSet a, const TokenSet& b) { return a -= b; }
    friend constexpr bool operator==(const TokenSet& a, const TokenSet& b) {
        return a.bits_[0] == b.bits_[0] && a.bits_[1] == b.bits_[1];
    }

    // The 14-byte stored form.
    constexpr Bytes toBytes() const {
        Bytes out{};
        for (int k = 0; k < kMembers; ++k)
            if (contains(k)) out[k >> 3] = std::uint8_t(out[k >> 3] | (1u << (k & 7)));
        return out;
    }
    static constexpr TokenSet FromBytes(const std::uint8_t* bytes) {
        TokenSet s;
        for (int k = 0; k < kMembers; ++k)
            if ((bytes[k >> 3] >> (k & 7)) & 1u) s.insert(k);
        return s;
    }
    static constexpr TokenSet FromBytes(const Bytes& bytes) { return FromBytes(bytes.data()); }

private:
    std::uint64_t bits_[2] = {0, 0};
};

// The constant classes of kinds.
inline constexpr TokenSet kSymbolKinds = TokenSet::WithFlags(token_flags::kSymbol);
inline constexpr TokenSet kWordKinds = TokenSet::WithFlags(token_flags::kWord);
inline constexpr TokenSet kStructureWords = TokenSet::WithFlags(token_flags::kStructure);
inline constexpr TokenSet kStatementOnlyWords = TokenSet::WithFlags(token_flags::kStatementOnly);
inline constexpr TokenSet kDeclarationOnlyWords =
    TokenSet::WithFlags(token_flags::kDeclarationOnly);
inline constexpr TokenSet kPrologueWords = TokenSet::WithFlags(token_flags::kPrologue);
inline constexpr TokenSet kPrologueForbiddenWords =
    TokenSet::WithFlags(token_flags::kPrologueForbidden);
inline constexpr TokenSet kUnarySignContext = TokenSet::WithFlags(token_flags::kUnaryContext);
inline constexpr TokenSet kContinuationTargetKinds =
    TokenSet::WithFlags(token_flags::kContinuationTarget);
inline constexpr TokenSet kTypeStartForbiddenKinds =
    TokenSet::WithFlags(token_flags::kTypeStartForbidden);
inline constexpr TokenSet kLoopWords = TokenSet::WithFlags(token_flags::kLoopGroup);
inline constexpr TokenSet kSubprogramWords = TokenSet::WithFlags(token_flags::kSubprogramGroup);
inline constexpr TokenSet kDeclarationWords = TokenSet::WithFlags(token_flags::kDeclarationGroup);
inline constexpr TokenSet kCaseWords = TokenSet::WithFlags(token_flags::kCaseGroup);
inline constexpr TokenSet kBeginEndWords = TokenSet::WithFlags(token_flags::kBeginGroup);
// Comments and tabs: what Peek Kind and the comment-blind modes skip.
inline constexpr TokenSet kCommentKinds{kPComment, kBComment, kHTab};

// The Token Name Table: the printable name of every kind, writable program state. Capitalization
// recases entries in place at the start of each run; the line builder prints what stands there.
class TokenNameTable {
public:
    TokenNameTable() { Reset(); }

    // Back to the initial names.
    void Reset();
    // The current entry ("" for numbers outside 0..109).
    std::string_view KindName(int kind) const {
        return kind >= 0 && kind < kTokenKindCount ? std::string_view(names_[kind])
                                                   : std::string_view();
    }
    // Replaces an entry; text beyond 20 characters is cut, so an entry never outgrows its slot.
    void SetName(int kind, std::string_view name);
    // Counts the changes of entries (Reset and every SetName that changes one), so a user of
    // the table can tell that it still holds what it left there.
    std::uint64_t changes() const { return changes_; }

private:
    std::array<std::string, kTokenKindCount> names_;
    std::uint64_t changes_ = 0;
};

// The Reserved Word Table: one entry per kind 18..109, its initial name in upper case, sorted
// byte-wise. Built at compile time from the initial names, so recasing never affects lookup.
struct ReservedWord {
    std::array<char, kTokenNameMax + 1> name{};  // upper case, NUL-padded
    std::uint8_t length = 0;
    TokenKind kind = kNoToken;
    constexpr std::string_view text() const { return std::string_view(name.data(), length); }
};
inline constexpr int kReservedWordCount = 92;
const std::array<ReservedWord, kReservedWordCount>& ReservedWordTable();

// Word lookup runs once per word of the source, so it is inline and reads one slot of a perfect
// hash built at compile time from the kind table: the key packs the length and the first, middle
// and last characters (case folded), no two of kinds 18..109 share a slot, and a word that is
// none mostly fails on an empty slot or on the length. LookupWordBySearch gives the same answers
// (the tests compare both).
namespace word_lookup {
inline constexpr unsigned kSlotBits = 9;
inline constexpr unsigned kSlots = 1u << kSlotBits;
// Chosen by search so that the reserved words and symbols never collide (checked below).
inline constexpr std::uint32_t kFactor = 0xb6c2a717u;

constexpr unsigned HashOf(std::string_view word) {
    const std::size_t n = word.size();
    const auto at = [&](std::size_t j) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(word[j]));
    };
    // | 0x20 folds the letters' case in all three characters at once
    const std::uint32_t key = (at(0) | at(n / 2) << 8 | at(n - 1) << 16 | 0x202020u) |
                              static_cast<std::uint32_t>(n) << 24;
    return (key * kFactor) >> (32 - kSlotBits);
}

// The kind of the one candidate that hashes to each slot; kNoToken for an empty slot.
struct Slots {
    std::array<TokenKind, kSlots> kind{};
    std::size_t longest = 0;
    bool perfect = true;
    bool lettersOnly = true;  // the names of kinds before the symbols are lower-case letters
};

constexpr Slots BuildSlots() {
    Slots t{};
    for (int k = 18; k < kTokenKindCount; ++k) {
        const std::string_view name = kTokenKindTable[k].initialName;
        TokenKind& slot = t.kind[HashOf(name)];
        if (slot != kNoToken) t.perfect = false;
        slot = static_cast<TokenKind>(k);
        if (name.size() > t.longest) t.longest = name.size();
        for (char c : name)
            if (k < kLParen && !(c >= 'a' && c <= 'z')) t.lettersOnly = false;
    }
    return t;
}

inline constexpr Slots kSlotTable = BuildSlots();
static_assert(kSlotTable.perfect, "two reserved words share a hash slot: choose another factor");
static_assert(kSlotTable.lettersOnly, "the comparison below expects lower-case letters in words");

}  // namespace word_lookup

// The kind of the reserved word, directive or symbol `word` spells, in any letter case, or
// kUnknown when it spells none. No allocation.
constexpr TokenKind LookupWord(std::string_view word) {
    const std::size_t n = word.size();
    if (n == 0 || n > word_lookup::kSlotTable.longest) return kUnknown;
    const TokenKind kind = word_lookup::kSlotTable.kind[word_lookup::HashOf(word)];
    if (kind == kNoToken) return kUnknown;
    const std::string_view name = kTokenKindTable[kind].initialName;
    if (name.size() != n) return kUnknown;
    // A word's name is lower-case letters: c | 0x20 equals such a letter only for the letter in
    // either case. Symbols compare as they are.
    const char fold = kind < kLParen ? 0x20 : 0;
    for (std::size_t j = 0; j < n; ++j)
        if (static_cast<char>(word[j] | fold) != name[j]) return kUnknown;
    return kind;
}

// The same answer by binary search over ReservedWordTable(), as the table is defined to be used.
TokenKind LookupWordBySearch(std::string_view word);

}  // namespace pellux
