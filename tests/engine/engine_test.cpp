// The processing driver: whole runs of the engine on documents held in memory, the output file
// read back from a temporary directory.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "report/progress.h"
#include "capitalize/capitalize.h"
#include "document/document.h"
#include "engine/engine_state.h"
#include "engine/line_builder.h"
#include "engine_test_support.h"

namespace pellux {
namespace {

using engine_testing::EngineWorld;
using test_files::ReadFile;

// Runs the whole engine over small documents in memory and compares the abort code, the report
// lines and the text written. A run goes StartRun, RunAll, FinishRun; StartRun can abort by
// itself, in which case RunAll is left out. Settings, abort channel and log live in the shared
// EngineWorld and outlast a single engine, as does the document, so several runs in one test also
// check that nothing harmful is carried over. Scan runs take the same path but report to a
// recorder instead of writing a file.
struct RunResult {
    AbortCode code = AbortCode::No;
    std::string output;
};

class EngineRunTest : public ::testing::Test {
protected:
    // Appends at the current line count, so the text goes behind lines already stored. The file
    // name set here is the one that reports begin with.
    SourceDocument& Document(const std::vector<std::string>& text, LineEnd lineEnd = LineEnd::LF) {
        for (const std::string& line : text) document.PutLine(document.LineCount(), line);
        document.setFileName("X.PAS");
        document.setLineEnd(lineEnd);
        return document;
    }

    // Builds a new engine for each call, so state that survives between two calls sits in world
    // and document. A file system passed in replaces the real one for the engine alone; the result
    // is read back directly from disk, after FinishRun has closed the output.
    RunResult Run(FileSystem* files = nullptr) {
        Engine engine(EngineServices{world.store, world.abort, world.names,
                                     files != nullptr ? *files : world.files});
        engine.StartRun(document, outputName, RunMode::Reformat);
        if (!world.abort.aborted()) engine.RunAll();
        engine.FinishRun();
        return RunResult{world.abort.code(), ReadFile(outputName)};
    }

    // Must stay the first member: document is built from its messages and outputName from its
    // directory.
    EngineWorld world;
    SourceDocument document{world.messages};
    std::string outputName = world.dir + "/X.WRK";
};

// Puts the line end after the last line too, and gives an empty string for an empty list.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// 2 + 76 + 2 = 80 characters, the width of a break line under the default settings.
const std::string kBreak = "(*" + std::string(76, '-') + "*)";

TEST_F(EngineRunTest, FormatsAProgram) {
    Document({"{ header }", "program P;", "begin", "x:=1", "end."});
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    EXPECT_EQ(r.output, Lines({"{ header }", "program P;", kBreak, "begin", "  x := 1", "end."}));
    EXPECT_TRUE(world.log.lines.empty());
    // The run itself attaches the line map to the document; nothing in the test sets one.
    ASSERT_NE(document.lineMap(), nullptr);
    EXPECT_FALSE(document.lineMap()->empty());
}

TEST_F(EngineRunTest, OutputKeepsTheSourceLineEnds) {
    Document({"program P;", "begin", "end."}, LineEnd::CRLF);
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    // The break line has no counterpart in the source, yet it must end in CRLF like the copied
    // lines.
    EXPECT_EQ(r.output, Lines({"program P;", kBreak, "begin", "end."}, "\r\n"));
}

TEST_F(EngineRunTest, OutputThatCannotBeOpened) {
    Document({"program P;", "begin", "end."});
    outputName = world.dir + "/missing/X.WRK";
    Engine engine(EngineServices{world.store, world.abort, world.names, world.files});
    engine.StartRun(document, outputName, RunMode::Reformat);
    EXPECT_EQ(world.abort.code(), AbortCode::FileErr);
    EXPECT_EQ(world.abort.message(), "Open " + outputName + " -- IOResult = " + std::to_string(ENOENT));
    const std::vector<std::string> expected = {"X.PAS:Abort at line 0. File_Err -- Open " +
                                               outputName + " -- IOResult = " +
                                               std::to_string(ENOENT)};
    EXPECT_EQ(world.log.lines, expected);
    engine.FinishRun();  // harmless after a failed start
    // FinishRun must leave the code standing, since callers read it after the run.
    EXPECT_EQ(world.abort.code(), AbortCode::FileErr);
}

TEST_F(EngineRunTest, UnknownCharacterIsReportedWithItsLine) {
    // Two lines here and nine from the loop make eleven, which puts the bad line at 12. In it two
    // blanks, "x", a blank, ":=" and a blank fill columns 1 to 7, so '!' stands in column 8 and
    // the message names 9, the position behind it.
    std::vector<std::string> text = {"program P;", "begin"};
    while (text.size() < 11) text.push_back("  x := 1;");
    text.push_back("  x := !;");  // line 12
    text.push_back("end.");
    Document(text);
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::UnknownToken);
    const std::vector<std::string> expected = {
        "X.PAS:Abort at line 12. Unknown_Token -- before character position 9"};
    EXPECT_EQ(world.log.lines, expected);
    // What was laid out before the error stays in the output.
    EXPECT_NE(r.output.find("program P;"), std::string::npos);
}

TEST_F(EngineRunTest, ConditionalCompilationNote) {
    // The directive does not abort the run. It is the '?' that raises an error, and the note then
    // follows as the second report line.
    Document({"program P;", "{$IFDEF X}", "begin", "  x := ?;", "end."});
    EXPECT_EQ(Run().code, AbortCode::UnknownToken);
    ASSERT_EQ(world.log.lines.size(), 2u);
    EXPECT_EQ(world.log.lines[1],
              "X.PAS uses conditional compilation, which is not supported. See help for details.");
}

TEST_F(EngineRunTest, ConditionalCompilationInACleanRunSaysNothing) {
    // Same directive, no error: the note depends on an abort and is not printed for its own sake.
    Document({"program P;", "{$IFDEF X}", "{$ENDIF}", "begin", "end."});
    EXPECT_EQ(Run().code, AbortCode::No);
    EXPECT_TRUE(world.log.lines.empty());
}

TEST_F(EngineRunTest, ForbiddenWordBeforeTheProgram) {
    Document({"{ c }", "if", "program P;", "begin", "end."});
    // The engine is driven by hand to look at the file before FinishRun. StartRun already works
    // through what precedes "program", so it meets "if" without any call of RunAll.
    Engine engine(EngineServices{world.store, world.abort, world.names, world.files});
    engine.StartRun(document, outputName, RunMode::Reformat);
    EXPECT_EQ(world.abort.code(), AbortCode::UnexpectedToken);
    EXPECT_EQ(world.abort.message(), "if");
    // The failed start closed the output: what came before the error is in the file.
    EXPECT_EQ(ReadFile(outputName), "{ c }\n");
}

TEST_F(EngineRunTest, InterfacePartCopiedAsItStands) {
    world.ChangeSettings([](Settings& s) { s.doNotReformatInterface = true; });
    // The block moves left by the two blanks in front of "unit": four blanks before "procedure"
    // become two, and the two before the comment become none. Blanks inside a line, as in
    // "procedure   P", are untouched.
    Document({"  unit U;", "  interface", "", kBreak, "    procedure   P (x:Integer);",
              "  {  keep   this }", "implementation", "procedure P(x:Integer);", "begin",
              "end;", "end."});
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    // Heading and interface as they stand, shifted as a block; the break line is gone and the
    // empty line stays empty. Formatting starts at "implementation".
    const std::string copied = Lines({"unit U;", "interface", "", "  procedure   P (x:Integer);",
                                      "{  keep   this }", "", kBreak, "implementation", "", kBreak,
                                      "procedure P(x: Integer);"});
    // Compares the beginning alone; the layout of the procedure body is left open here.
    EXPECT_EQ(r.output.substr(0, copied.size()), copied);
}

TEST_F(EngineRunTest, InterfaceCopyWithoutImplementation) {
    world.ChangeSettings([](Settings& s) { s.doNotReformatInterface = true; });
    // "end." does not stop the copying. It looks for "implementation" and runs into the end of the
    // document, which counts as an error and is reported once.
    Document({"unit U;", "interface", "procedure P;", "end."});
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::EOFError);
    EXPECT_EQ(world.abort.message(), "End of file in interface part");
    ASSERT_EQ(world.log.lines.size(), 1u);
}

TEST_F(EngineRunTest, WriteFailureIsFileErr) {
    FaultyFileSystem faulty(world.files);
    // The first write fails. Run reads the code after FinishRun, so the test holds whether the
    // write takes place during RunAll or when the remaining output is flushed at the end.
    faulty.failNth(FileOp::Write, 1, ENOSPC);
    Document({"program P;", "begin", "end."});
    const RunResult r = Run(&faulty);
    EXPECT_EQ(r.code, AbortCode::FileErr);
    EXPECT_EQ(world.abort.message(), "Writeln -- IOResult = " + std::to_string(ENOSPC));
}

TEST_F(EngineRunTest, ScanRunWritesNothing) {
    Document({"program P;", "var a: Integer;", "begin", "end."});
    Engine engine(EngineServices{world.store, world.abort, world.names, world.files});
    // The name is passed but must not be opened in Scan mode. It is a relative path, so a file
    // created by mistake would appear in the working directory.
    engine.StartRun(document, "who_cares", RunMode::Scan);
    EXPECT_EQ(engine.RunAll(), AbortCode::No);
    engine.FinishRun();
    EXPECT_FALSE(world.files.exists("who_cares"));
    EXPECT_EQ(engine.state().lines.outputLineCount(), 0);
}

TEST_F(EngineRunTest, ExcludeRegionIsCopiedExactlyWithItsEmptyLines) {
    // The '!' would abort the run as an unknown token if the lines between the two markers were
    // scanned. They have to pass through as raw text, inner blanks and empty line included.
    Document({"program P;", "begin", "{+e}", "  not  Pascal !", "", "    at all", "{-e}", "x:=1",
              "end."});
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    const std::string region = Lines({"{+e}", "  not  Pascal !", "", "    at all", "{-e}"});
    EXPECT_NE(r.output.find(region), std::string::npos) << r.output;
}

TEST_F(EngineRunTest, MultiLineCommentKeepsItsEmptyLine) {
    Document({"program P;", "begin", "  x := 1; { one", "", "  two }", "end."});
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    // Searches for the three lines as a block, which leaves open what stands in front of "{ one".
    EXPECT_NE(r.output.find(Lines({"{ one", "", "  two }"})), std::string::npos) << r.output;
}

// Records what a Scan run reports.
struct Recorder : SymbolRecorder {
    // Starts all lines at level 0, so a line for which no level is reported reads as 0 later.
    void CreateLineLevels(SourceDocument&, int lineCount) override { levels.assign(lineCount, 0); }
    void SetLineLevel(int line, std::uint8_t level) override {
        // Indexes outside the created range are ignored rather than written past the vector.
        if (line >= 0 && line < static_cast<int>(levels.size())) levels[line] = level;
    }
    void AddSymbol(const Token& token, int kind, std::int16_t, std::int16_t) override {
        // Joins name and kind number, so one string comparison checks both.
        names.push_back(token.text + ":" + std::to_string(kind));
    }
    int SymbolCount() const override { return static_cast<int>(names.size()); }
    void CloseScope(int, std::int16_t, std::int16_t) override {}
    void AddUsedUnit(std::string_view) override {}
    std::vector<int> levels;
    std::vector<std::string> names;
};

TEST_F(EngineRunTest, ScanRunReportsToTheRecorder) {
    Document({"program P;", "procedure Q;", "var a: Integer;", "begin", "end;", "begin", "end."});
    Recorder recorder;
    Engine engine(EngineServices{world.store, world.abort, world.names, world.files});
    engine.setSymbolRecorder(&recorder);
    engine.StartRun(document, "who_cares", RunMode::Scan);
    EXPECT_EQ(engine.RunAll(), AbortCode::No);
    engine.FinishRun();
    // The program name P is not among the reported symbols; the procedure and the variable arrive
    // in source order.
    const std::vector<std::string> names = {"Q:51", "a:65"};
    EXPECT_EQ(recorder.names, names);
    // One level for each of the seven source lines. Index 2 is the "var" line, which belongs to
    // the body of Q.
    ASSERT_EQ(recorder.levels.size(), 7u);
    EXPECT_EQ(recorder.levels[0], 0);
    EXPECT_EQ(recorder.levels[2], 1);  // inside Q
}

TEST_F(EngineRunTest, EmptyDocumentGivesAnEmptyOutput) {
    // No lines at all is not an error: there is no complaint about a missing heading, and neither
    // a break line nor a line end is written.
    Document({});
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    EXPECT_EQ(r.output, "");
}

TEST_F(EngineRunTest, WordsAreRecasedThroughTheCapitalizer) {
    world.ChangeSettings([](Settings& s) {
        s.reservedWord = 0;  // upper case
        s.identifier = 1;  // lower case
        // With the dictionary off, the two case settings above decide alone.
        s.useDictionary = false;
    });
    Document({"Program Foo;", "Begin", "  X:=Ord('A')", "End."});
    Dictionary dictionary(world.files, world.messages, world.abort);
    dictionary.SetUpDictionary(world.dir + "/Pellux.CAP");
    // Holds on to the dictionary, and the engine in turn to the capitalizer, so each must be
    // declared before its user.
    Capitalizer capitalizer(world.store, world.names, dictionary, world.messages);
    Engine engine(EngineServices{world.store, world.abort, world.names, world.files, &capitalizer});
    engine.StartRun(document, outputName, RunMode::Reformat);
    engine.RunAll();
    engine.FinishRun();
    EXPECT_EQ(world.abort.code(), AbortCode::No);
    // "Ord" is lowered like Foo and X, hence treated as an identifier, while the 'A' inside the
    // literal keeps its case.
    EXPECT_EQ(ReadFile(outputName),
              Lines({"PROGRAM foo;", kBreak, "BEGIN", "  x := ord('A')", "END."}));
}

struct CountingWindow : ProgressWindow {
    void open(std::string_view caption) override { captions.emplace_back(caption); }
    void setCounter(std::string_view text) override { counters.emplace_back(text); }
    // Counts instead of setting a flag, so that a second close in the same run would show.
    void close() override { ++closed; }
    std::vector<std::string> captions;
    std::vector<std::string> counters;
    int closed = 0;
};

TEST_F(EngineRunTest, ProgressIsOpenedAndClosedOncePerRun) {
    engine_testing::RecordingBoxes boxes;
    world.messages.setInteractive(true);
    world.messages.setBoxes(&boxes);
    CountingWindow window;
    Progress progress(world.messages);
    progress.setWindow(&window);
    EngineServices services{world.store, world.abort, world.names, world.files, nullptr, &progress};

    Document({"if", "program P;", "begin", "end."});
    {
        Engine engine(services);
        engine.StartRun(document, outputName, RunMode::Reformat);  // fails before "program"
        EXPECT_EQ(world.abort.code(), AbortCode::UnexpectedToken);
        // The start has failed already; this call must not close the window a second time.
        engine.FinishRun();
    }
    EXPECT_EQ(window.captions, std::vector<std::string>{"Processing..."});
    EXPECT_EQ(window.closed, 1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "X.PAS:Abort at line 2. Unexpected_Token -- if");

    // Index 0 exists, so this replaces the "if" line with an empty one and makes the document
    // valid.
    document.PutLine(0, "");
    {
        Engine engine(services);
        engine.StartRun(document, outputName, RunMode::Reformat);
        engine.RunAll();
        engine.FinishRun();
    }
    // Both engines share one abort channel, so the second start has to clear the code left by the
    // first.
    EXPECT_EQ(world.abort.code(), AbortCode::No);
    EXPECT_EQ(window.captions.size(), 2u);
    EXPECT_EQ(window.closed, 2);
}

TEST_F(EngineRunTest, RunsFollowEachOther) {
    Document({"program P;", "begin", "  x := !", "end."});
    EXPECT_EQ(Run().code, AbortCode::UnknownToken);
    // Replaces the faulty statement. The next run must clear the old abort code and overwrite the
    // partial file of the first.
    document.PutLine(2, "  x := 1");
    world.log.lines.clear();
    const RunResult r = Run();
    EXPECT_EQ(r.code, AbortCode::No);
    EXPECT_EQ(r.output, Lines({"program P;", kBreak, "begin", "  x := 1", "end."}));
}

// A run into memory writes the same text as a run into a file, also after a file run (the
// engine leaves no file open and no sink behind between them).
TEST_F(EngineRunTest, RunIntoMemoryMatchesRunIntoAFile) {
    Document({"unit U; interface procedure P; implementation", "procedure P; begin x:=1 end;",
              "end."}, LineEnd::CRLF);
    const RunResult toFile = Run();
    ASSERT_EQ(toFile.code, AbortCode::No);
    // One engine serves all four runs below. The order memory, file, memory, file makes the second
    // round start from what a file run left behind.
    Engine engine(EngineServices{world.store, world.abort, world.names, world.files});
    for (int round = 0; round < 2; ++round) {
        // A new sink in each round starts with empty text, and it has to stay alive until
        // FinishRun is through.
        StringSink memory;
        engine.StartRun(document, memory);
        if (!world.abort.aborted()) engine.RunAll();
        engine.FinishRun();
        EXPECT_EQ(world.abort.code(), AbortCode::No);
        EXPECT_EQ(memory.text, toFile.output) << "round " << round;
        engine.StartRun(document, outputName, RunMode::Reformat);
        engine.RunAll();
        engine.FinishRun();
        EXPECT_EQ(ReadFile(outputName), toFile.output) << "round " << round;
    }
}

}  // namespace
}  // namespace pellux
