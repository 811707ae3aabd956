// The cache file of a small unit, byte for byte. The expected bytes are written out by hand from
// the file format (one row per record, its fields in the comment), not produced by the code
// under test; reading them back must give the table the scan made.
#include <cstdint>
#include <string>
#include <vector>

#include "symbols/symbols_test_support.h"

namespace pellux {
namespace {

using namespace symbols_testing;

// Line numbers from 0 at the left; a position is (column just past the token, line).
const char* const kUnit =
    "unit Shapes;\n"                           // 0
    "interface\n"                              // 1
    "uses Crt;\n"                              // 2
    "type\n"                                   // 3
    "  TColor = (Red, Blue);\n"                // 4
    "  TBase = object\n"                       // 5
    "    Id: Integer;\n"                       // 6
    "  end;\n"                                 // 7
    "  TShape = object(TBase)\n"               // 8
    "    X: Integer;\n"                        // 9
    "    procedure Move(DX: Integer);\n"       // 10
    "  end;\n"                                 // 11
    "implementation\n"                         // 12
    "procedure TShape.Move(DX: Integer);\n"    // 13
    "label 1;\n"                               // 14
    "var\n"                                    // 15
    "  C: TColor;\n"                           // 16
    "begin\n"                                  // 17
    "1: with Self do\n"                        // 18
    "  begin\n"                                // 19
    "    X := DX;\n"                           // 20
    "  end;\n"                                 // 21
    "end;\n"                                   // 22
    "const\n"                                  // 23
    "  Zero = 0;\n"                            // 24
    "begin\n"                                  // 25
    "end.\n";                                  // 26

#define OPEN 0xFF, 0x7F, 0xFF, 0x7F  // Scope End (32767, 32767)
#define RESERVED 0xFF, 0xFF          // Reserved -1
#define ENTRY 0x66, 0x00             // type number 102

const std::vector<std::uint8_t> kExpectedCache = {
    // Symbol Table: type 103; 19 entries, capacity 20, growth step 10
    0x67, 0x00, 0x13, 0x00, 0x14, 0x00, 0x0A, 0x00,
    // entry: type, length, name, token kind, declaration kind, position column and line,
    //        scope end column and line, variant depth, routine level, reserved
    // CRT: identifier (3), uses (64), at (9, 2), open, depth 0, level 0
    ENTRY, 3, 'C', 'R', 'T', 3, 64, 9, 0, 2, 0, OPEN, 0, 0, 0, RESERVED,
    // TCOLOR: type (61) at (9, 4)
    ENTRY, 6, 'T', 'C', 'O', 'L', 'O', 'R', 3, 61, 9, 0, 4, 0, OPEN, 0, 0, 0, RESERVED,
    // RED, BLUE: Enumerated (6) at (16, 4) and (22, 4)
    ENTRY, 3, 'R', 'E', 'D', 3, 6, 16, 0, 4, 0, OPEN, 0, 0, 0, RESERVED,
    ENTRY, 4, 'B', 'L', 'U', 'E', 3, 6, 22, 0, 4, 0, OPEN, 0, 0, 0, RESERVED,
    // TBASE: type at (8, 5)
    ENTRY, 5, 'T', 'B', 'A', 'S', 'E', 3, 61, 8, 0, 5, 0, OPEN, 0, 0, 0, RESERVED,
    // ID: var (65) at (7, 6), a field: variant depth 1
    ENTRY, 2, 'I', 'D', 3, 65, 7, 0, 6, 0, OPEN, 1, 0, 0, RESERVED,
    // TSHAPE: type at (9, 8)
    ENTRY, 6, 'T', 'S', 'H', 'A', 'P', 'E', 3, 61, 9, 0, 8, 0, OPEN, 0, 0, 0, RESERVED,
    // the parent TBASE, first character inverted ('T' 0x54 -> 0xAB): inherited (39) at (24, 8),
    // variant depth 1
    ENTRY, 5, 0xAB, 'B', 'A', 'S', 'E', 3, 39, 24, 0, 8, 0, OPEN, 1, 0, 0, RESERVED,
    // X: field at (6, 9), depth 1
    ENTRY, 1, 'X', 3, 65, 6, 0, 9, 0, OPEN, 1, 0, 0, RESERVED,
    // MOVE: procedure (51) heading in the object at (19, 10), depth 1, level 0
    ENTRY, 4, 'M', 'O', 'V', 'E', 3, 51, 19, 0, 10, 0, OPEN, 1, 0, 0, RESERVED,
    // DX: Parameter (8) at (22, 10), scope ends at the heading's ";" (33, 10), depth 1, level 1
    ENTRY, 2, 'D', 'X', 3, 8, 22, 0, 10, 0, 33, 0, 10, 0, 1, 0, 1, RESERVED,
    // IMPLEMENTATION: token kind 37, declaration kind 37, at (15, 12)
    ENTRY, 14, 'I', 'M', 'P', 'L', 'E', 'M', 'E', 'N', 'T', 'A', 'T', 'I', 'O', 'N', 37, 37,
    15, 0, 12, 0, OPEN, 0, 0, 0, RESERVED,
    // TSHAPE: the qualifier, Method (7), token kind 0, at (-1, -1)
    ENTRY, 6, 'T', 'S', 'H', 'A', 'P', 'E', 0, 7, 0xFF, 0xFF, 0xFF, 0xFF, OPEN, 0, 0, 0, RESERVED,
    // MOVE: procedure at (22, 13); its own scope stays open
    ENTRY, 4, 'M', 'O', 'V', 'E', 3, 51, 22, 0, 13, 0, OPEN, 0, 0, 0, RESERVED,
    // DX: Parameter at (25, 13), level 1; scope ends at the body's final ";" (5, 22)
    ENTRY, 2, 'D', 'X', 3, 8, 25, 0, 13, 0, 5, 0, 22, 0, 0, 0, 1, RESERVED,
    // 1: number (5), label (42) at (8, 14), level 1, scope (5, 22)
    ENTRY, 1, '1', 5, 42, 8, 0, 14, 0, 5, 0, 22, 0, 0, 0, 1, RESERVED,
    // C: var at (4, 16), level 1, scope (5, 22)
    ENTRY, 1, 'C', 3, 65, 4, 0, 16, 0, 5, 0, 22, 0, 0, 0, 1, RESERVED,
    // 1: number, statement label (35) at (2, 18), level 1, scope (5, 22)
    ENTRY, 1, '1', 5, 35, 2, 0, 18, 0, 5, 0, 22, 0, 0, 0, 1, RESERVED,
    // ZERO: const (23) at (7, 24), open
    ENTRY, 4, 'Z', 'E', 'R', 'O', 3, 23, 7, 0, 24, 0, OPEN, 0, 0, 0, RESERVED,
    // Line Levels: 27 bytes, no type number. Entry i is the Routine Level when the scanner left
    // line i, which it does as the last token of line i becomes current: 1 for the method
    // heading in the object (10) and the implementation's heading and declarations (13 to 18),
    // 1 + 16 inside the with (19 to 21: the "begin" after "do" is current once the with is
    // counted), 1 for the body's last line (22) and the "const" read while its ";" was current.
    0x1B, 0x00,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // lines 0 to 9
    1, 0, 0, 1, 1, 1, 1, 1, 1,      // lines 10 to 18
    17, 17, 17,                     // lines 19 to 21
    1, 1, 0, 0, 0,                  // lines 22 to 26 (the last stays 0)
    // Used Units: 1 item, capacity 10, growth step 10; type 100, "Crt" as written
    0x01, 0x00, 0x0A, 0x00, 0x0A, 0x00,
    0x64, 0x00, 3, 'C', 'r', 't',
};

#undef OPEN
#undef RESERVED
#undef ENTRY

std::string ExpectedBytes() { return std::string(kExpectedCache.begin(), kExpectedCache.end()); }

class CacheGolden : public SymbolsFixture {};

TEST_F(CacheGolden, ScanWritesTheExpectedBytes) {
    const std::string source = WriteSource("SHAPES.PAS", kUnit);
    auto document = Load(source);
    const BuildSymbolsResult result = Build(*document);
    ASSERT_EQ(result.code, AbortCode::No) << program_->abort.lastReport();
    EXPECT_EQ(result.source, SymbolSource::Scan);
    const std::string written = ReadFile(Path("SHAPES.sym"));
    const std::string expected = ExpectedBytes();
    EXPECT_EQ(written, expected) << "written:" << HexDump(written) << "\nexpected:"
                                 << HexDump(expected);
    if (written != expected) {
        for (std::size_t i = 0; i < document->symbolTable().count(); ++i) {
            ADD_FAILURE() << "entry " << i << ": " << document->symbolTable().entry(i);
        }
    }
}

TEST_F(CacheGolden, ReadingTheExpectedBytesGivesTheScannedTable) {
    SymbolTable read;
    ASSERT_TRUE(DecodeSymbolCache(ExpectedBytes(), read));

    const std::string source = WriteSource("SHAPES.PAS", kUnit);
    auto scanned = Load(source);
    ASSERT_EQ(Build(*scanned).code, AbortCode::No);
    const SymbolTable& table = scanned->symbolTable();
    ASSERT_EQ(read.count(), table.count());
    for (std::size_t i = 0; i < table.count(); ++i) {
        EXPECT_EQ(read.entry(i), table.entry(i)) << "entry " << i;
    }
    EXPECT_EQ(read.usedUnits(), table.usedUnits());
    ASSERT_NE(read.lineLevels(), nullptr);
    ASSERT_NE(table.lineLevels(), nullptr);
    EXPECT_EQ(*read.lineLevels(), *table.lineLevels());

    // A second document on the same file reads the cache, which is newer than the source.
    auto cached = Load(source);
    const BuildSymbolsResult result = Build(*cached);
    EXPECT_EQ(result.source, SymbolSource::Cache);
    EXPECT_EQ(cached->symbolTable().entries(), table.entries());
    EXPECT_EQ(cached->symbolTable().usedUnits(), table.usedUnits());

    // And writing the table read back gives the same bytes again.
    std::string again;
    ASSERT_TRUE(EncodeSymbolCache(read, again));
    EXPECT_EQ(again, ExpectedBytes());
}

}  // namespace
}  // namespace pellux
