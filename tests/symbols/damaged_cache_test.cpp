// Cache files that cannot be read back are thrown away and the source rescanned: every truncation
// of a real cache, random bytes, and headers whose counts or lengths do not fit the file.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "symbols/symbols_test_support.h"

namespace pellux {
namespace {

using namespace symbols_testing;

const char* const kUnit =
    "unit Geo;\n"
    "interface\n"
    "uses Crt, Dos;\n"
    "type\n"
    "  TKind = (Point, Line);\n"
    "  TShape = object(TBase)\n"
    "    Kind: TKind;\n"
    "    procedure Draw(Color: Integer);\n"
    "  end;\n"
    "implementation\n"
    "procedure TShape.Draw(Color: Integer);\n"
    "var\n"
    "  I: Integer;\n"
    "begin\n"
    "  with Self do\n"
    "    I := Color;\n"
    "end;\n"
    "end.\n";

void PutWord(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

class DamagedCache : public SymbolsFixture {
protected:
    void SetUp() override {
        SymbolsFixture::SetUp();
        source_ = WriteSource("GEO.PAS", kUnit);
        auto document = Load(source_);
        ASSERT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
        good_ = ReadFile(Path("GEO.sym"));
        ASSERT_GT(good_.size(), 100u);
        expected_ = document->symbolTable().entries();
        levels_ = *document->symbolTable().lineLevels();
    }

    // Puts `bytes` in place of the cache, newer than the source, and builds a fresh document.
    // The damage must be noticed: the table is the scanned one and the cache is whole again.
    void ExpectRescan(const std::string& bytes, const std::string& what) {
        WriteBytes(Path("GEO.sym"), bytes);
        SetModificationTime(Path("GEO.sym"), static_cast<std::int64_t>(::time(nullptr)));
        auto document = Load(source_);
        const BuildSymbolsResult result = Build(*document);
        EXPECT_EQ(result.code, AbortCode::No) << what;
        EXPECT_EQ(result.source, SymbolSource::Scan) << what;
        EXPECT_EQ(result.cacheDiscarded, !bytes.empty()) << what;
        EXPECT_EQ(document->symbolTable().entries(), expected_) << what;
        ASSERT_NE(document->symbolTable().lineLevels(), nullptr) << what;
        EXPECT_EQ(*document->symbolTable().lineLevels(), levels_) << what;
        EXPECT_EQ(ReadFile(Path("GEO.sym")), good_) << what;
    }

    std::string source_;
    std::string good_;
    std::vector<SymbolEntry> expected_;
    std::vector<std::uint8_t> levels_;
};

TEST_F(DamagedCache, TheGoodCacheIsRead) {
    auto document = Load(source_);
    EXPECT_EQ(Build(*document).source, SymbolSource::Cache);
    EXPECT_EQ(document->symbolTable().entries(), expected_);
}

TEST_F(DamagedCache, EveryTruncationIsRescanned) {
    for (std::size_t length = 0; length < good_.size(); ++length) {
        ExpectRescan(good_.substr(0, length), "cut to " + std::to_string(length) + " bytes");
        if (HasFatalFailure()) return;
    }
}

TEST_F(DamagedCache, AByteTooManyIsRescanned) { ExpectRescan(good_ + '\0', "one byte added"); }

TEST_F(DamagedCache, RandomBytesAreRescanned) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(2 + random() % 600, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        // Half the rounds keep a right first type number, so the damage is met further in.
        if (round % 2 == 0) PutWord(bytes, 0, kSymbolTableStreamType);
        ExpectRescan(bytes, "random round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

TEST_F(DamagedCache, HeadersThatDoNotFitAreRescanned) {
    // Offsets in the good cache: the table header, the first entry and its name length.
    const std::size_t firstEntry = 8;
    const std::size_t firstNameLength = firstEntry + 2;
    const std::uint8_t firstLength = static_cast<std::uint8_t>(good_[firstNameLength]);
    const std::size_t secondEntry = firstEntry + 18 + firstLength;
    // The Line Levels size follows the last entry; the used units' header follows the levels.
    std::size_t levelsAt = firstEntry;
    for (const SymbolEntry& e : expected_) levelsAt += 18 + e.name.size();
    const std::size_t unitsAt = levelsAt + 2 + levels_.size();

    struct Case {
        const char* what;
        std::size_t at;
        std::uint16_t value;
    };
    const std::vector<Case> cases = {
        {"type number 102 for the table", 0, kSymbolEntryStreamType},
        {"type number 0 for the table", 0, 0},
        {"entry count 65535", 2, 0xFFFF},
        {"entry count and capacity 65535", 2, 0xFFFF},  // capacity set below as well
        {"entry count above the capacity", 2, 21},
        {"entry count one less", 2, static_cast<std::uint16_t>(expected_.size() - 1)},
        {"first entry's type number 103", firstEntry, kSymbolTableStreamType},
        {"second entry's type number 100", secondEntry, kUsedUnitStreamType},
        {"Line Levels size 32768 (negative)", levelsAt, 0x8000},
        {"Line Levels size past the end", levelsAt, 0x7FFF},
        {"Line Levels size one short", levelsAt, static_cast<std::uint16_t>(levels_.size() - 1)},
        {"used unit count 65535", unitsAt, 0xFFFF},
        {"used unit count 3", unitsAt, 3},
        {"used unit type number 102", unitsAt + 6, kSymbolEntryStreamType},
        {"reserved field 0", firstEntry + 3 + firstLength + 13, 0},
        {"declaration kind 0", firstEntry + 3 + firstLength, 0x0003},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        std::string bytes = good_;
        ASSERT_LT(c.at + 1, bytes.size()) << c.what;
        PutWord(bytes, c.at, c.value);
        if (k == 3) PutWord(bytes, 4, 0xFFFF);
        ExpectRescan(bytes, c.what);
        if (HasFatalFailure()) return;
    }

    // A name length that runs past the end of the file.
    std::string longName = good_.substr(0, firstNameLength + 1);
    longName[firstNameLength] = static_cast<char>(0xFF);
    ExpectRescan(longName + "AB", "name length past the end");
}

TEST_F(DamagedCache, FlippedBitsNeverReadPastTheData) {
    // A flipped bit in a name or a position still reads as a table (the format has no checksum);
    // anywhere else it is refused. Either way decoding stays inside the bytes.
    int refused = 0;
    for (std::size_t at = 0; at < good_.size(); ++at) {
        for (unsigned mask : {0x01u, 0x80u, 0xFFu}) {
            std::string bytes = good_;
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            SymbolTable table;
            if (!DecodeSymbolCache(bytes, table)) {
                ++refused;
                EXPECT_TRUE(table.empty());
            } else {
                EXPECT_EQ(table.count(), expected_.size()) << "byte " << at;
            }
        }
    }
    EXPECT_GT(refused, 0);
}

TEST_F(DamagedCache, DecodingLeavesTheTableAsItWas) {
    SymbolTable table;
    SymbolEntry keep;
    keep.name = "KEEP";
    table.addEntry(keep);
    for (std::size_t length = 0; length < good_.size(); ++length) {
        EXPECT_FALSE(DecodeSymbolCache(std::string_view(good_).substr(0, length), table)) << length;
    }
    ASSERT_EQ(table.count(), 1u);
    EXPECT_EQ(table.entry(0).name, "KEEP");
}

}  // namespace
}  // namespace pellux
