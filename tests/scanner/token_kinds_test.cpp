/*
 * Checks the numbering of token kinds, the names attached to the numbers, the word lookups and the
 * sets of kinds. InitialKindName supplies the spellings from which the probe words are built, so
 * the loops over kinds follow the table as it changes. LookupWordBySearch acts as the reference
 * for the hashed LookupWord: the two are compared on near misses where no expected kind is written
 * down. Kind numbers themselves are under test, since the symbol ranges, the order of names in the
 * set listings and the stored set bits depend on them.
 */
#include "tokens/token_kinds.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace pellux {
namespace {

TEST(TokenKinds, EveryKindHasItsTableName) {
    EXPECT_EQ(InitialKindName(kEndFile), ".EndFile.");
    EXPECT_EQ(InitialKindName(kElseIf), "else if");
    EXPECT_EQ(InitialKindName(kUnaryPlus), "+");
    EXPECT_EQ(InitialKindName(kAnd), "and");
    EXPECT_EQ(InitialKindName(kXor), "xor");
    EXPECT_EQ(InitialKindName(kAbsolute), "absolute");
    EXPECT_EQ(InitialKindName(kVirtual), "virtual");
    EXPECT_EQ(InitialKindName(kLParen), "(");
    EXPECT_EQ(InitialKindName(kQuote), "'");
    EXPECT_EQ(InitialKindName(kNotEqual), "<>");
    EXPECT_EQ(InitialKindName(kDotDot), "..");
    // 110 lies one past kDotDot (109), so a number just beyond the symbols must give an empty
    // name.
    EXPECT_EQ(InitialKindName(110), "");
    // one-character symbols 83..102, two-character symbols 103..109: the scanner relies on it
    for (int k = kLParen; k <= kQuote; ++k) EXPECT_EQ(InitialKindName(k).size(), 1u) << k;
    for (int k = kNotEqual; k <= kDotDot; ++k) EXPECT_EQ(InitialKindName(k).size(), 2u) << k;
}

TEST(TokenKinds, LookupWordIgnoresCase) {
    struct Case {
        const char* word;
        int kind;
    } cases[] = {
        {"BEGIN", kBegin},   {"Begin", kBegin},   {"begin", kBegin}, {"beginning", kUnknown},
        {"string", kString}, {"index", kIndex},   {"NEAR", kNear},   {"and", kAnd},
        {"xor", kXor},       {"absolute", kAbsolute}, {"virtual", kVirtual},
        {"implementation", kImplementation}, {"x", kUnknown}, {"", kUnknown},
        {"a_very_long_identifier_beyond", kUnknown}, {"end", kEnd}, {"else", kElse},
        {"endx", kUnknown}, {"e", kUnknown},
    };
    // The table mixes exact words with near misses: "beginning" and "endx" start with a reserved
    // word, and "e" is the start of several, yet none may match. Both lookups must also take an
    // empty word.
    for (const Case& c : cases) {
        EXPECT_EQ(int(LookupWord(c.word)), c.kind) << c.word;
        EXPECT_EQ(int(LookupWordBySearch(c.word)), c.kind) << c.word;
    }
}

TEST(TokenKinds, HashLookupAgreesWithBinarySearch) {
    // every reserved word in three casings, its prefixes and one-letter extensions
    for (int k = 18; k < kTokenKindCount; ++k) {
        std::string w(InitialKindName(k));
        std::string upper = w, mixed = w;
        // toupper is undefined for negative values other than EOF, and char may be signed, hence
        // the cast.
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!mixed.empty()) mixed[0] = char(std::toupper(static_cast<unsigned char>(mixed[0])));
        // For "end" the probes are end, END, End, endx, end_ and xend, followed by the prefixes e
        // and en.
        std::vector<std::string> probes = {w, upper, mixed, w + "x", w + "_", "x" + w};
        // A prefix can itself be reserved, as "do" is in "downto" and "const" in "constructor", so
        // the expected result comes from the search and is not fixed at kUnknown.
        for (std::size_t n = 1; n < w.size(); ++n) probes.push_back(w.substr(0, n));
        for (const std::string& p : probes)
            EXPECT_EQ(int(LookupWord(p)), int(LookupWordBySearch(p))) << p;
    }
}

// The hash reads only the length and three characters, and folds case with | 0x20: a word that
// differs from a reserved word in any one character must still be told apart, and characters
// that fold onto each other without being letters ('[' and '{', '@' and '`') are no match.
TEST(TokenKinds, HashLookupTellsOneCharacterChangesApart) {
    // Several entries differ just in bit 0x20 and so fold together: '_' (0x5F) with 0x7F, '^' with
    // '~', and 0xC1 with 0xE1. A hex escape takes in any hex digits that follow it, so the
    // character after \xff must not be one; '(' ends it.
    const std::string replacements = "aAzZeE_09[{@`^~ \x7f\x80\xc1\xe1\xff()*.:=<>";
    for (int k = 18; k < kTokenKindCount; ++k) {
        const std::string w(InitialKindName(k));
        for (std::size_t i = 0; i < w.size(); ++i) {
            for (char r : replacements) {
                // A fresh copy keeps the change to one position. The replacement may equal the old
                // character or its other case, in which case the word still matches.
                std::string probe = w;
                probe[i] = r;
                EXPECT_EQ(int(LookupWord(probe)), int(LookupWordBySearch(probe))) << probe;
            }
            std::string flipped = w;
            // Flipping bit 0x20 changes the case of a letter ('b' 0x62 becomes 'B' 0x42) but turns
            // a symbol into another character ('(' 0x28 becomes 0x08), which must not match.
            flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
            EXPECT_EQ(int(LookupWord(flipped)), int(LookupWordBySearch(flipped))) << flipped;
        }
    }
}

TEST(TokenKinds, EveryReservedWordAndSymbolLooksUpAsItself) {
    // The round trip from kind to name and back can succeed only if no two kinds in this range
    // share a name.
    for (int k = 18; k < kTokenKindCount; ++k)
        EXPECT_EQ(int(LookupWord(InitialKindName(k))), k) << InitialKindName(k);
    // Binary search needs ascending order. The strict comparison also rejects duplicates.
    const auto& table = ReservedWordTable();
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].text(), table[i].text()) << i;
}

TEST(TokenNameTable, RecasingDoesNotAffectLookupAndResetRestores) {
    TokenNameTable names;
    names.SetName(kBegin, "BEGIN");
    names.SetName(kElseIf, "ELSE IF");
    EXPECT_EQ(names.KindName(kBegin), "BEGIN");
    EXPECT_EQ(names.KindName(kElseIf), "ELSE IF");
    // Lookup goes by the reserved spelling, not by the display names held in this object, so
    // "begin" is still found after the renaming.
    EXPECT_EQ(LookupWord("begin"), kBegin);
    // A name is cut to its first 20 characters: of these 26 letters, a to t remain.
    names.SetName(kEnd, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(names.KindName(kEnd), "abcdefghijklmnopqrst");
    names.Reset();
    EXPECT_EQ(names.KindName(kBegin), "begin");
    EXPECT_EQ(names.KindName(kEnd), "end");
    EXPECT_EQ(names.KindName(kUnaryMinus), "-");
}

// Lists the members in ascending kind number, whatever order the set was built in, so the expected
// strings below must follow that order. An empty set gives an empty string.
std::string Names(const TokenSet& s) {
    std::string out;
    for (int k = 0; k < TokenSet::kMembers; ++k)
        if (s.contains(k)) {
            if (!out.empty()) out += ' ';
            out += std::string(InitialKindName(k));
        }
    return out;
}

TEST(TokenClasses, MembersAsListed) {
    EXPECT_EQ(Names(kStructureWords),
              "asm begin case constructor destructor do else end exports for function goto if "
              "implementation inline interface label library object packed procedure program "
              "repeat then type unit until uses while with");
    EXPECT_EQ(Names(kStatementOnlyWords),
              "and div do downto else file for goto if in inherited mod nil not of or packed "
              "repeat set shl shr then to until while with xor");
    EXPECT_EQ(Names(kDeclarationOnlyWords),
              "array const constructor destructor exports function implementation interface "
              "label library object procedure program record type unit uses var");
    EXPECT_EQ(Names(kPrologueWords),
              "begin const function label library procedure program type unit uses var");
    // The two prologue sets are tied together: a word in this range that joins kPrologueWords must
    // leave the forbidden set.
    EXPECT_EQ(kPrologueForbiddenWords, TokenSet::Range(kAnd, kXor) - kPrologueWords);
    EXPECT_EQ(kSymbolKinds, TokenSet::Range(kLParen, kDotDot));
    EXPECT_EQ(kWordKinds, TokenSet({kIdentifier, kNumLit}) | TokenSet::Range(kElseIf, kVirtual));
    EXPECT_EQ(kUnarySignContext,
              TokenSet({kLParen, kLBracket, kDotDot}) | TokenSet::Range(kColon, kLParenDot));
    EXPECT_EQ(kContinuationTargetKinds, TokenSet({kLParen, kColon, kEqual, kAssign}));
    EXPECT_EQ(kTypeStartForbiddenKinds, kSymbolKinds - TokenSet({kLParen, kCaret}));
    EXPECT_EQ(Names(kLoopWords), "for repeat while");
    EXPECT_EQ(Names(kSubprogramWords), "constructor destructor function procedure");
    EXPECT_EQ(Names(kDeclarationWords), "const exports label type uses var");
    EXPECT_EQ(Names(kCaseWords), "case");
    EXPECT_EQ(Names(kBeginEndWords), "begin");
}

TEST(TokenSet, StoredLayoutIsBitKOfByteKDiv8) {
    TokenSet s{0, 7, 8, 13, 109, 111};
    // Bits count from the low end: 0 and 7 give 0x01 + 0x80 = 0x81 in byte 0, while 8 and 13 are
    // bits 0 and 5 of byte 1, giving 0x01 + 0x20 = 0x21.
    const TokenSet::Bytes b = s.toBytes();
    EXPECT_EQ(b[0], 0x81);
    EXPECT_EQ(b[1], 0x21);
    EXPECT_EQ(b[13], 0xA0);  // 109 = 13*8+5, 111 = 13*8+7
    for (int i = 2; i < 13; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(TokenSet::FromBytes(b), s);
    // 112 would be bit 0 of byte 14, just after the highest member used here; asking for it must
    // answer false.
    EXPECT_FALSE(s.contains(112));
    s.insert(200);  // outside the set: ignored
    // Still the six initial members, so this has to run before the erase.
    EXPECT_EQ(s.size(), 6);
    s.erase(7);
    EXPECT_FALSE(s.contains(7));
    EXPECT_TRUE((s & TokenSet{8, 9}) == TokenSet{8});
    EXPECT_TRUE(TokenSet().empty());
}

}  // namespace
}  // namespace pellux
