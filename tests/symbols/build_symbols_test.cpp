// Build Symbols: what a Scan run records, the cache's freshness rules, modified documents and
// aborted scans; Symbol Cache Name.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "symbols/symbols_test_support.h"

namespace pellux {
namespace {

using namespace symbols_testing;

// The parent named in an object heading is recorded with its first character complemented.
// Complementing is its own inverse, so doing it once more restores the spelling: 'T' is 0x54,
// stored as 0xAB, and ~0xAB cut to a char is 0x54 again.
std::string Uninverted(const SymbolEntry& entry) {
    std::string name = entry.name;
    // An empty name has no first character to flip and comes back as it is.
    if (!name.empty()) name[0] = static_cast<char>(~name[0]);
    return name;
}

// The index of the first entry named `name` with declaration kind `kind`, or -1.
int Find(const SymbolTable& table, const std::string& name, int kind) {
    // The comparison is case-sensitive and entries hold upper-case names, so callers pass "TFOO"
    // for a source that says TFoo. The kind is needed as well because one name can have several
    // entries, such as TFOO as a type (61) and as a method qualifier (7).
    for (std::size_t i = 0; i < table.count(); ++i) {
        if (table.entry(i).name == name && table.entry(i).declarationKind == kind) {
            return static_cast<int>(i);
        }
    }
    // Callers check for a result of at least 0 before casting it to std::size_t, where -1 would
    // become a huge index.
    return -1;
}

// A valid cache for a document of `lines` lines holding one entry named `name`.
std::string FakeCache(const std::string& name, std::size_t lines) {
    // The tests pass a name their source does not declare, so the name found in the table
    // afterwards tells whether it came from this cache or from a scan.
    SymbolTable table;
    SymbolEntry entry;
    entry.name = name;
    entry.declarationKind = 65;
    entry.position = {4, 0};
    table.addEntry(entry);
    // The count must equal the document's number of lines. A cache with another count is taken for
    // another file's and rescanned, which would defeat tests that expect this one to be read.
    table.createLineLevels(lines);
    std::string bytes;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in
    // a function that returns a string.
    EXPECT_TRUE(EncodeSymbolCache(table, bytes));
    return bytes;
}

// Declares one variable and nothing else that is recorded (the program's own name gets no entry),
// so a scan gives a table of exactly one entry, COUNT.
const char* const kSmallProgram =
    "program P;\n"
    "var\n"
    "  Count: Integer;\n"
    "begin\n"
    "end.\n";
// Must follow the text above. The newline after "end." closes the fifth line and does not start a
// sixth.
constexpr std::size_t kSmallProgramLines = 5;

// ---- Symbol Cache Name -----------------------------------------------------------------------

TEST(SymbolCacheName, Table) {
    // An empty `cache` means that the source gets no cache file at all.
    struct Case {
        std::string fileName;
        std::string cache;
    };
    // Makes a path of well over 120 characters, so that a result cut to a short fixed length would
    // fail the last row.
    const std::string longDirectory(120, 'd');
    const std::vector<Case> cases = {
        {"/src/MAIN.PAS", "/src/MAIN.sym"},
        {"MAIN.PAS", "MAIN.sym"},
        {"unit.pp", "unit.sym"},
        {"a.b.pas", "a.b.sym"},          // only the last dot starts the extension
        {"prog.", "prog.sym"},
        {"/work/MY.DIR/PROG", "/work/MY.DIR/PROG.sym"},  // a dot in a directory does not count
        {"PROG", "PROG.sym"},
        {"/src/.profile", "/src/.profile.sym"},  // nor a leading dot
        {"/src/.hidden.pas", "/src/.hidden.sym"},
        {"X.sym", ""},                   // would be the source itself
        {"/src/X.sym", ""},
        {"X.SYM", "X.sym"},              // names are case-sensitive: another file
        {"", ""},
        {"/src/", ""},
        {"/" + longDirectory + "/name.pas", "/" + longDirectory + "/name.sym"},  // never cut
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolCacheName(c.fileName), c.cache) << "file name \"" << c.fileName << '"';
    }
}

// ---- what a Scan run records -----------------------------------------------------------------

class BuildSymbolsTest : public SymbolsFixture {};

// The parent has no list of its own in the table: it is the entry right after its type, one
// variant depth deeper, as the fields are. Its kind is 39, and the changed first character keeps
// it from answering a search for the type TBar itself.
TEST_F(BuildSymbolsTest, ObjectParentFollowsTheTypeInverted) {
    auto document = Load(WriteSource("FOO.PAS",
                                     "program P;\n"
                                     "type\n"
                                     "  TFoo = object(TBar)\n"
                                     "    A: Integer;\n"
                                     "  end;\n"
                                     "begin\n"
                                     "end.\n"));
    ASSERT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
    const SymbolTable& table = document->symbolTable();
    const int foo = Find(table, "TFOO", 61);
    ASSERT_GE(foo, 0);
    // The parent is read at foo + 1, so the table must reach that far before the index is used.
    ASSERT_LT(static_cast<std::size_t>(foo + 1), table.count());
    const SymbolEntry& parent = table.entry(static_cast<std::size_t>(foo + 1));
    EXPECT_EQ(table.entry(static_cast<std::size_t>(foo)).variantDepth, 0);
    EXPECT_EQ(parent.declarationKind, 39);
    EXPECT_EQ(parent.variantDepth, 1);
    EXPECT_NE(parent.name, "TBAR");  // no name search can match it
    // Both sides are cast because ~'T' is a negative int and a plain char may be signed. As
    // unsigned char both are 0xAB.
    EXPECT_EQ(static_cast<unsigned char>(parent.name[0]), static_cast<unsigned char>(~'T'));
    EXPECT_EQ(Uninverted(parent), "TBAR");
    // Columns count from 1 and point just past the token, while lines count from 0. TBar fills
    // columns 17 to 20 of the third line, which gives (21, 2).
    EXPECT_EQ(parent.position, (SymbolPosition{21, 2}));
}

// Parameters and locals are recorded while their routine is still open, so their scope end can be
// filled in only once the routine's last ";" is reached. The test reads the entries by their
// distance from the qualifier TFOO and therefore depends on the order of recording.
TEST_F(BuildSymbolsTest, MethodQualifierThenNameAndScopesClosedAtTheLastToken) {
    auto document = Load(WriteSource("FOO.PAS",
                                     "unit Foo;\n"
                                     "interface\n"
                                     "type\n"
                                     "  TFoo = object\n"
                                     "    procedure Bar(A: Integer);\n"
                                     "  end;\n"
                                     "implementation\n"
                                     "procedure TFoo.Bar(A: Integer);\n"  // 7
                                     "var\n"
                                     "  L: Integer;\n"
                                     "  procedure Inner(B: Integer);\n"   // 10
                                     "  begin\n"
                                     "  end;\n"                           // 12
                                     "begin\n"
                                     "end;\n"                             // 14
                                     "end.\n"));
    ASSERT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
    const SymbolTable& table = document->symbolTable();
    // Kind 7 selects the qualifier in "procedure TFoo.Bar". The type declaration TFOO comes
    // earlier in the table, with kind 61.
    const int method = Find(table, "TFOO", 7);
    ASSERT_GE(method, 0);
    // The explicit return type makes the lambda hand out a reference into the table instead of a
    // copy of the entry.
    const auto at = [&](int i) -> const SymbolEntry& {
        return table.entry(static_cast<std::size_t>(i));
    };
    // The qualifier does not declare TFoo, so it has neither a token kind nor a position. The
    // place of the heading is kept by BAR, the entry after it.
    EXPECT_EQ(at(method).tokenKind, 0);
    EXPECT_EQ(at(method).position, NoSymbolPosition);
    // The highest index read below is method + 5, the parameter B of Inner.
    ASSERT_LT(static_cast<std::size_t>(method + 5), table.count());
    EXPECT_EQ(at(method + 1).name, "BAR");
    EXPECT_EQ(at(method + 1).declarationKind, 51);
    EXPECT_EQ(at(method + 1).position, (SymbolPosition{19, 7}));
    EXPECT_EQ(at(method + 1).scopeEnd, OpenScope);  // BAR itself is visible to the end
    EXPECT_EQ(at(method + 1).routineLevel, 0);

    // In "end;" the semicolon is in column 4 counted from 1, so just past it is 5. Inner's "end;"
    // is indented by two, which gives 7.
    const SymbolPosition barEnd{5, 14};    // just past the ";" after Bar's "end"
    const SymbolPosition innerEnd{7, 12};  // just past the ";" after Inner's "end"
    struct Expected {
        const char* name;
        int kind;
        SymbolPosition scopeEnd;
        int level;
    };
    // Listed in source order, as the entries follow BAR. A routine's name has the level outside it
    // and its parameters the level inside: BAR 0 and A 1, then INNER 1 and B 2.
    const std::vector<Expected> locals = {
        {"A", 8, barEnd, 1},
        {"L", 65, barEnd, 1},
        {"INNER", 51, barEnd, 1},   // a nested routine is local to Bar
        {"B", 8, innerEnd, 2},
    };
    for (std::size_t k = 0; k < locals.size(); ++k) {
        const SymbolEntry& e = at(method + 2 + static_cast<int>(k));
        EXPECT_EQ(e.name, locals[k].name) << e;
        EXPECT_EQ(e.declarationKind, locals[k].kind) << e;
        EXPECT_EQ(e.scopeEnd, locals[k].scopeEnd) << e;
        EXPECT_EQ(e.routineLevel, locals[k].level) << e;
    }
    // The heading in the object type: its parameter's scope is the heading.
    const int heading = Find(table, "BAR", 51);
    // Two entries are named BAR with kind 51. The search returns the first, which is the heading
    // inside the object type because it stands earlier in the source.
    ASSERT_GE(heading, 0);
    EXPECT_EQ(at(heading).variantDepth, 1);
    EXPECT_EQ(at(heading + 1).name, "A");
    EXPECT_EQ(at(heading + 1).scopeEnd, (SymbolPosition{31, 4}));
    // From the qualifier on there are exactly six entries: TFOO, BAR, A, L, INNER and B. Ending a
    // routine adds none.
    EXPECT_EQ(table.count(), static_cast<std::size_t>(method + 6));
}

// Index and Name are scanned with token kinds of their own instead of the identifier kind 3, yet
// they are legal variable names. The entry must then take its name from the token's text.
TEST_F(BuildSymbolsTest, DirectiveWordsAndTheImplementationMarkerAreNamedByTheirText) {
    auto document = Load(WriteSource("D.PAS",
                                     "unit D;\n"
                                     "interface\n"
                                     "implementation\n"
                                     "var\n"
                                     "  Index, Name: Integer;\n"
                                     "end.\n"));
    ASSERT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
    const SymbolTable& table = document->symbolTable();
    // The marker and the two variables make three. The unit's own name, D, gets no entry.
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(table.entry(0).name, "IMPLEMENTATION");
    EXPECT_EQ(table.entry(0).tokenKind, 37);
    EXPECT_EQ(table.entry(0).declarationKind, 37);
    EXPECT_EQ(table.entry(0).position, (SymbolPosition{15, 2}));
    EXPECT_EQ(table.entry(1).name, "INDEX");
    EXPECT_EQ(table.entry(1).tokenKind, 75);  // the directive's own kind
    EXPECT_EQ(table.entry(2).name, "NAME");
    EXPECT_EQ(table.entry(2).tokenKind, 77);
}

// In a record these two words are ordinary field names, in whatever case they are written. The
// three entries are TREC and its two fields, and the table holds both field names in upper case.
TEST_F(BuildSymbolsTest, FieldsNamedPrivateAndPublicAreNamed) {
    auto document = Load(WriteSource("R.PAS",
                                     "program P;\n"
                                     "type\n"
                                     "  TRec = record\n"
                                     "    Private: Integer;\n"
                                     "    public: Integer;\n"
                                     "  end;\n"
                                     "begin\n"
                                     "end.\n"));
    ASSERT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
    const SymbolTable& table = document->symbolTable();
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(table.entry(1).name, "PRIVATE") << table.entry(1);
    EXPECT_EQ(table.entry(1).position, (SymbolPosition{12, 3}));
    EXPECT_EQ(table.entry(2).name, "PUBLIC") << table.entry(2);
    EXPECT_EQ(table.entry(2).declarationKind, 65);
}

// Used units are kept twice: as written in the list of units, and in upper case as entries of kind
// 64, which searches compare with. The clause runs over two lines to show that each unit gets the
// line it stands on.
TEST_F(BuildSymbolsTest, UsedUnitsKeepTheirSpelling) {
    auto document = Load(WriteSource("U.PAS", "program P;\nuses Crt, myUnit,\n  Dos;\nbegin\nend.\n"));
    ASSERT_EQ(Build(*document).code, AbortCode::No) << program_->abort.lastReport();
    const SymbolTable& table = document->symbolTable();
    EXPECT_EQ(table.usedUnits(), (std::vector<std::string>{"Crt", "myUnit", "Dos"}));
    ASSERT_EQ(table.count(), 3u);
    EXPECT_EQ(table.entry(1).name, "MYUNIT");
    EXPECT_EQ(table.entry(1).declarationKind, 64);
    EXPECT_EQ(table.entry(2).position, (SymbolPosition{6, 2}));
}

// The scan fails at different depths: at the name of a type, and inside an enumeration after T and
// Red have been read. Whatever was collected up to then must be dropped, so that no half-filled
// table is left for searches.
TEST_F(BuildSymbolsTest, ReservedWordOrSymbolAsANameAbortsWithAnEmptyTable) {
    struct Case {
        const char* text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"program P;\ntype\n  begin = Integer;\nbegin\nend.\n", "begin"},
        {"program P;\ntype\n  T = (Red, end);\nbegin\nend.\n", "end"},
        {"program P;\ntype\n  T = (Red, , Blue);\nbegin\nend.\n", ","},
    };
    for (const Case& c : cases) {
        const std::string source = WriteSource("BAD.PAS", c.text);
        // A cache left by an earlier good version of the file goes too.
        WriteBytes(Path("BAD.sym"), FakeCache("OLD", kSmallProgramLines));
        // Makes the cache older than the source, which forces a scan. The first text has five
        // lines like the fake cache, so a newer cache would be accepted and the bad token would
        // not be met.
        SetModificationTime(Path("BAD.sym"), 1000);
        auto document = Load(source);
        const BuildSymbolsResult result = Build(*document);
        EXPECT_EQ(result.code, AbortCode::UnexpectedToken) << c.text;
        EXPECT_EQ(program_->abort.code(), AbortCode::UnexpectedToken) << c.text;
        // The message is the offending token as the source spells it, not the upper-case form that
        // names take in the table.
        EXPECT_EQ(program_->abort.message(), c.message) << c.text;
        EXPECT_TRUE(document->symbolTable().empty()) << c.text;
        EXPECT_TRUE(document->symbolTable().usedUnits().empty()) << c.text;
        EXPECT_EQ(document->symbolTable().lineLevels(), nullptr) << c.text;
        EXPECT_FALSE(Exists(Path("BAD.sym"))) << c.text;
    }
}

// ---- freshness -------------------------------------------------------------------------------

TEST_F(BuildSymbolsTest, OnlyAStrictlyNewerCacheIsRead) {
    // Each row sets only the cache's time and the source's time stays fixed, so the outcome
    // depends on the difference alone.
    struct Case {
        std::int64_t cacheSeconds;
        std::int64_t cacheNanoseconds;
        SymbolSource source;
    };
    // A fixed time instead of the clock lets equality be set exactly. The 500 nanoseconds leave
    // room for one less and one more within the same second; comparing whole seconds would make
    // the first three rows equal.
    const std::int64_t sourceSeconds = 1'700'000'000;
    const std::int64_t sourceNanoseconds = 500;
    const std::vector<Case> cases = {
        {sourceSeconds, sourceNanoseconds, SymbolSource::Scan},       // equal: rescanned
        {sourceSeconds, sourceNanoseconds + 1, SymbolSource::Cache},  // a nanosecond newer
        {sourceSeconds, sourceNanoseconds - 1, SymbolSource::Scan},
        {sourceSeconds - 10, 0, SymbolSource::Scan},
        {sourceSeconds + 10, 0, SymbolSource::Cache},
    };
    for (const Case& c : cases) {
        const std::string source = Path("P.PAS");
        WriteBytes(source, kSmallProgram);
        // Writing a file sets its time to now, so each time is set after the bytes are written.
        SetModificationTime(source, sourceSeconds, sourceNanoseconds);
        WriteBytes(Path("P.sym"), FakeCache("FAKE", kSmallProgramLines));
        SetModificationTime(Path("P.sym"), c.cacheSeconds, c.cacheNanoseconds);
        auto document = Load(source);
        const BuildSymbolsResult result = Build(*document);
        const std::string when = std::to_string(c.cacheSeconds) + "." + std::to_string(c.cacheNanoseconds);
        EXPECT_EQ(result.code, AbortCode::No) << when;
        EXPECT_EQ(result.source, c.source) << when;
        const SymbolTable& table = document->symbolTable();
        // Either way there is one entry, so the count cannot tell the two ways apart. The name
        // does: FAKE is only in the cache and COUNT only in the source.
        ASSERT_EQ(table.count(), 1u) << when;
        if (c.source == SymbolSource::Cache) {
            EXPECT_EQ(table.entry(0).name, "FAKE") << when;
        } else {
            EXPECT_EQ(table.entry(0).name, "COUNT") << when;
            // The cache was rewritten from the scan.
            std::string expected;
            // Encoding the table in memory gives the bytes the file should now hold, without
            // repeating the format here.
            ASSERT_TRUE(EncodeSymbolCache(table, expected));
            EXPECT_EQ(ReadFile(Path("P.sym")), expected) << when;
        }
        EXPECT_FALSE(document->symbolsStale());
    }
}

TEST_F(BuildSymbolsTest, ACurrentTableIsKeptWithoutLookingAtFiles) {
    const std::string source = WriteSource("P.PAS", kSmallProgram);
    auto document = Load(source);
    ASSERT_EQ(Build(*document).source, SymbolSource::Scan);
    // Any look at the files by the second build would now find no cache, scan the source and write
    // P.sym again.
    std::remove(Path("P.sym").c_str());
    const BuildSymbolsResult again = Build(*document);
    EXPECT_EQ(again.source, SymbolSource::Current);
    EXPECT_EQ(document->symbolTable().count(), 1u);
    EXPECT_FALSE(Exists(Path("P.sym")));  // nothing was scanned or written
}

// The document is loaded first and so keeps its text after the file is gone. The missing source
// counts as having time 0, and the age test then passes for a cache of any later time.
TEST_F(BuildSymbolsTest, ASourceThatCannotBeExaminedReadsAnyCache) {
    const std::string source = WriteSource("P.PAS", kSmallProgram);
    auto document = Load(source);
    std::remove(source.c_str());
    WriteBytes(Path("P.sym"), FakeCache("FAKE", kSmallProgramLines));
    SetModificationTime(Path("P.sym"), 1);  // old, but newer than time 0
    const BuildSymbolsResult result = Build(*document);
    EXPECT_EQ(result.source, SymbolSource::Cache);
    ASSERT_EQ(document->symbolTable().count(), 1u);
    EXPECT_EQ(document->symbolTable().entry(0).name, "FAKE");
}

// The second source is chosen to have three lines where the first has five, since the number of
// line levels in the cache is what gives the mismatch away.
TEST_F(BuildSymbolsTest, AnotherSourcesCacheOfTheSameNameIsNotTaken) {
    // U.pp and U.pas both have the cache U.sym: a table with another line count is not this
    // file's, so it is rescanned rather than read.
    const std::string pp = WriteSource("U.pp", "program A;\nvar\n  FromPp: Integer;\nbegin\nend.\n");
    auto first = Load(pp);
    ASSERT_EQ(Build(*first).source, SymbolSource::Scan);
    const std::string pas = WriteSource("U.pas", "program B;\nvar FromPas: Integer;\nbegin end.\n");
    auto second = Load(pas);
    const BuildSymbolsResult result = Build(*second);
    EXPECT_EQ(result.source, SymbolSource::Scan);
    // Tells this scan from one made because there was no cache: here U.sym was opened and turned
    // down.
    EXPECT_TRUE(result.cacheDiscarded);
    ASSERT_EQ(second->symbolTable().count(), 1u);
    EXPECT_EQ(second->symbolTable().entry(0).name, "FROMPAS");
}

// The cache name worked out for X.sym would be X.sym, so SymbolCacheName gives an empty name and
// nothing is written. Otherwise the table would overwrite the program text.
TEST_F(BuildSymbolsTest, ASourceNamedLikeACacheIsIndexedInMemoryOnly) {
    const std::string source = WriteSource("X.sym", kSmallProgram);
    auto document = Load(source);
    const BuildSymbolsResult result = Build(*document);
    EXPECT_EQ(result.code, AbortCode::No);
    EXPECT_EQ(result.source, SymbolSource::Scan);
    EXPECT_EQ(document->symbolTable().count(), 1u);
    EXPECT_EQ(ReadFile(source), kSmallProgram);  // the source is untouched
}

TEST_F(BuildSymbolsTest, ADotInTheDirectoryKeepsTheCacheInTheSourcesDirectory) {
    // The directory must exist before a source can be written into it.
    ASSERT_EQ(::mkdir(Path("MY.DIR").c_str(), 0755), 0);
    const std::string source = WriteSource("MY.DIR/PROG", kSmallProgram);
    auto document = Load(source);
    ASSERT_EQ(Build(*document).code, AbortCode::No);
    EXPECT_TRUE(Exists(Path("MY.DIR/PROG.sym")));
    // This is the name that results when the last dot of the whole path, here the one in MY.DIR,
    // is taken for the start of an extension.
    EXPECT_FALSE(Exists(Path("MY.sym")));
}

// ---- modified documents ----------------------------------------------------------------------

TEST_F(BuildSymbolsTest, AModifiedDocumentIsScannedFromMemoryAndLeavesAnEmptyCache) {
    const std::string source = WriteSource("P.PAS", kSmallProgram);
    auto document = Load(source);
    ASSERT_EQ(Build(*document).source, SymbolSource::Scan);
    // The cache must have content at this point, or its size of 0 further down would prove
    // nothing.
    ASSERT_GT(ReadFile(Path("P.sym")).size(), 0u);

    document->PutLine(2, "  Total: Integer;");
    document->MarkModified();
    const BuildSymbolsResult rebuilt = Build(*document);
    EXPECT_EQ(rebuilt.source, SymbolSource::Scan);
    ASSERT_EQ(document->symbolTable().count(), 1u);
    EXPECT_EQ(document->symbolTable().entry(0).name, "TOTAL");  // the text in memory
    EXPECT_FALSE(document->symbolsStale());
    ASSERT_TRUE(Exists(Path("P.sym")));
    EXPECT_EQ(ReadFile(Path("P.sym")).size(), 0u);  // the text on disk differs

    // The next build removes the empty cache; the table itself is current.
    EXPECT_EQ(Build(*document).source, SymbolSource::Current);
    EXPECT_FALSE(Exists(Path("P.sym")));
    EXPECT_EQ(document->symbolTable().entry(0).name, "TOTAL");

    // A fresh document of the unchanged file is scanned again and cached again.
    auto fresh = Load(source);
    // COUNT shows that the text came from the disk, where the change to Total was not saved.
    EXPECT_EQ(Build(*fresh).source, SymbolSource::Scan);
    EXPECT_EQ(fresh->symbolTable().entry(0).name, "COUNT");
    EXPECT_GT(ReadFile(Path("P.sym")).size(), 0u);
}

TEST_F(BuildSymbolsTest, AnEmptyCacheIsRemovedBeforeTheFreshnessTest) {
    const std::string source = WriteSource("P.PAS", kSmallProgram);
    WriteBytes(Path("P.sym"), "");
    SetModificationTime(Path("P.sym"), static_cast<std::int64_t>(::time(nullptr)));
    auto document = Load(source);
    const BuildSymbolsResult result = Build(*document);
    EXPECT_EQ(result.source, SymbolSource::Scan);
    // An empty file counts as no cache at all, not as one that was opened and turned down, so the
    // flag stays false. A cache with the wrong line count sets it.
    EXPECT_FALSE(result.cacheDiscarded);
    EXPECT_EQ(document->symbolTable().count(), 1u);
    EXPECT_GT(ReadFile(Path("P.sym")).size(), 0u);
}

}  // namespace
}  // namespace pellux

namespace pellux {
namespace {

using namespace symbols_testing;

// Adds nothing to the fixture and serves to give these tests a suite name of their own.
class CacheWriteFailure : public SymbolsFixture {};

// The cache only saves a later scan, so failing to write it must not fail the build: the code
// stays No, the table can be used, and the error is reported apart in cacheError.
TEST_F(CacheWriteFailure, TheTableStaysCurrentAndNoPartFileIsLeft) {
    struct Case {
        FileOp op;
        const char* what;
    };
    // The three steps of writing a cache: a part file is opened, filled and then renamed to P.sym.
    // Each needs its own cleanup when it fails.
    const std::vector<Case> cases = {
        {FileOp::Open, "open"}, {FileOp::Write, "write"}, {FileOp::Rename, "rename"}};
    for (const Case& c : cases) {
        const std::string source = WriteSource("P.PAS", kSmallProgram);
        FaultyFileSystem faulty(program_->files);
        // The first operation of this kind fails with "no space left on device". The wrapper is
        // made anew in each round, so the count starts again.
        faulty.failNth(c.op, 1, ENOSPC);
        auto document = Load(source);
        // Called directly instead of through Build, because the faulty file system has to be
        // passed in.
        const BuildSymbolsResult result = BuildSymbols(program_->engine, faulty, *document);
        // Proves that the planned failure took place. Without it the checks below could pass on a
        // build that met no error.
        EXPECT_TRUE(faulty.failed()) << c.what;
        EXPECT_EQ(result.code, AbortCode::No) << c.what;
        EXPECT_EQ(result.cacheError, ENOSPC) << c.what;
        EXPECT_EQ(document->symbolTable().count(), 1u) << c.what;
        EXPECT_FALSE(document->symbolsStale()) << c.what;
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(dir_)) {
            names.push_back(item.path().filename().string());
        }
        // A directory is listed in no particular order. After sorting, "P.PAS" comes before
        // "Pellux.INI" because '.' is less than 'e'.
        std::sort(names.begin(), names.end());
        // The full listing is compared, so neither P.sym nor a part file under whatever name can
        // go unnoticed.
        EXPECT_EQ(names, (std::vector<std::string>{"P.PAS", "Pellux.INI"})) << c.what;
    }
}

}  // namespace
}  // namespace pellux
