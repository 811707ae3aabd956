// The Nesting Stack on its own: kinds in the Indent Set raise the Indent Level while they are
// open; a full or empty stack stops the run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/engine_state.h"
#include "layout/layout_harness.h"

namespace pellux {
namespace {

// Works the parser's nesting stack by hand inside a started run. SetUp writes default settings and
// a tiny source to a temporary directory, loads them and calls StartRun, but no test calls RunAll,
// so the pushes and pops come from the test bodies alone. Results are read from the engine's state
// and the abort channel.
class NestingStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        messages.setInteractive(false);
        dir = ::testing::TempDir() + "pellux_nesting_XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        layout_testing::WriteBytes(dir + "/Pellux.INI", SerializeSettings(DefaultSettings()));
        layout_testing::WriteBytes(dir + "/S.PAS", "begin end.\n");
        store = std::make_unique<SettingsStore>(dir + "/Pellux.INI", files, messages);
        ASSERT_EQ(document.LoadDocument(files, dir + "/S.PAS"), 0);
        engine = std::make_unique<Engine>(EngineServices{*store, abort, names, files});
        engine->StartRun(document, dir + "/S.WRK", RunMode::Reformat);
        ASSERT_FALSE(abort.aborted()) << abort.message();
    }
    void TearDown() override {
        // The run's output path lies in the directory removed below, so the run is finished first.
        engine->FinishRun();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    Parser& parser() { return engine->state().parser; }
    int level() { return engine->state().lines.indentLevel; }

    std::ostringstream console;
    Messages messages{console};
    RealFileSystem files;
    AbortChannel abort{messages};
    TokenNameTable names;
    std::string dir;
    std::unique_ptr<SettingsStore> store;
    SourceDocument document{messages};
    // Declared last and so destroyed first, while the store, channel and files it was built from
    // still exist.
    std::unique_ptr<Engine> engine;
};

TEST_F(NestingStackTest, IndentSetKindsRaiseTheLevelWhileOpen) {
    parser().PushConstruct(kBegin);  // begin .. end group indents by default
    EXPECT_EQ(level(), 1);
    parser().PushConstruct(kWith);  // with is in no set by default
    EXPECT_EQ(level(), 1);
    parser().PushConstruct(kRecord);  // record is a base member of the Indent Set
    EXPECT_EQ(level(), 2);
    EXPECT_TRUE(parser().StackHolds(kWith));
    EXPECT_FALSE(parser().StackHolds(kObject));
    // These two pops take off the record and then the with. Only the record had raised the level,
    // so it falls from 2 to 1, which the begin still holds.
    parser().PopConstruct();
    parser().PopConstruct();
    EXPECT_EQ(level(), 1);
    parser().PopConstruct();
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(parser().NestingDepth(), 0);
    EXPECT_FALSE(abort.aborted());
}

TEST_F(NestingStackTest, PopOnAnEmptyStackIsAnUnderflow) {
    parser().PopConstruct();
    EXPECT_EQ(abort.code(), AbortCode::NestError);
    EXPECT_EQ(abort.message(), "Stack underflow");
    // The failed pop must not take the level below zero.
    EXPECT_EQ(level(), 0);
}

TEST_F(NestingStackTest, TheHundredAndFirstEntryOverflows) {
    for (int i = 0; i < Parser::kMaxNesting; ++i) parser().PushConstruct(kWith);
    EXPECT_FALSE(abort.aborted());
    parser().PushConstruct(kWith);
    EXPECT_EQ(abort.code(), AbortCode::NestError);
    EXPECT_EQ(abort.message(), "Stack overflow");
    // The refused push adds no entry: the depth stays at the limit.
    EXPECT_EQ(parser().NestingDepth(), Parser::kMaxNesting);
}

}  // namespace
}  // namespace pellux
