// The program's two files of the user's own making, the dictionary (Pellux.CAP) and the
// preferences (Pellux.INI), saved with every single I/O step failing in turn: the file on disk
// is always either its old content or the complete new one, a failure is shown, and nothing is
// lost from memory (a later save still has everything to write).
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "report/messages.h"
#include "capitalize/capitalize.h"
#include "report/abort.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "reliability/reliability_support.h"

namespace pellux {
namespace {

using namespace reliability;

// Answers every question: OK to messages, and an input box with the word capitalized.
struct AnsweringBoxes : MessageBoxes {
    Command messageBox(std::string_view text, MessageOptions) override {
        shown.emplace_back(text);
        return cmOK;
    }
    Command inputBox(std::string_view, std::string_view, std::string& text, int) override {
        if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return cmOK;
    }
    std::vector<std::string> shown;
};

const std::vector<std::pair<FileOp, const char*>> kKinds = {
    {FileOp::Open, "open"},     {FileOp::Read, "read"},   {FileOp::Write, "write"},
    {FileOp::Rename, "rename"}, {FileOp::Close, "close"},
};

const std::string kOldDictionary = "Count\r\nMaxLineCount\r\nWriteLn\r\n";

// Loads the dictionary, adds one asked-for word and saves, with the n-th step of `kind` failing.
// Returns the number of steps of that kind the save made.
int SaveDictionaryWithFault(FileOp kind, int n, std::string& onDisk, bool& shownFailure,
                            bool& keptInMemory) {
    TempTree root;
    const std::string path = root / "Pellux.CAP";
    WriteFile(path, kOldDictionary);
    RealFileSystem real;
    FaultyFileSystem files(real);
    std::ostringstream console;
    Messages messages(console);
    AnsweringBoxes boxes;
    messages.setBoxes(&boxes);
    AbortChannel abort(messages);
    Dictionary dictionary(files, messages, abort);
    dictionary.SetUpDictionary(path);
    dictionary.LoadDictionary(RunMode::Reformat);
    std::string word = "myVar";
    dictionary.DictionaryLookup(word, true);
    EXPECT_TRUE(dictionary.changed());

    files.failNth(kind, n, EIO);
    dictionary.SaveDictionary();
    const int steps = files.count(kind);
    onDisk = ReadFile(path);
    shownFailure = !boxes.shown.empty();
    keptInMemory = dictionary.changed() && dictionary.count() == 4;
    return steps;
}

TEST(SaveWalk, DictionaryIsOldOrNewAndAFailureKeepsTheWords) {
    std::string fresh;
    bool shown = false;
    bool kept = false;
    SaveDictionaryWithFault(FileOp::Any, 0, fresh, shown, kept);
    ASSERT_NE(fresh, kOldDictionary);
    ASSERT_NE(fresh.find("MyVar"), std::string::npos) << fresh;
    for (const auto& [kind, name] : kKinds) {
        std::string unused;
        const int steps = SaveDictionaryWithFault(kind, 0, unused, shown, kept);
        if (kind != FileOp::Read) {  // a save reads nothing
            EXPECT_GT(steps, 0) << name;
        }
        for (int n = 1; n <= steps; ++n) {
            std::string onDisk;
            SaveDictionaryWithFault(kind, n, onDisk, shown, kept);
            SCOPED_TRACE(std::string(name) + " step " + std::to_string(n) + " of " +
                         std::to_string(steps));
            EXPECT_TRUE(onDisk == kOldDictionary || onDisk == fresh)
                << "the dictionary is neither old nor new:\n"
                << onDisk;
            if (onDisk == kOldDictionary) {
                EXPECT_TRUE(shown) << "a failed save showed nothing";
                EXPECT_TRUE(kept) << "a failed save lost the new word from memory";
            }
        }
    }
}

// Commits a changed record to an existing Pellux.INI with the n-th step of `kind` failing.
int CommitSettingsWithFault(FileOp kind, int n, std::string& onDisk, CommitResult& result,
                            std::string& console) {
    TempTree root;
    const std::string path = root / "Pellux.INI";
    WriteFile(path, SerializeSettings(DefaultSettings()));
    RealFileSystem real;
    FaultyFileSystem files(real);
    std::ostringstream out;
    Messages messages(out);
    messages.setInteractive(false);
    SettingsStore store(path, files, messages);
    store.ApplySettings();
    store.working().indentSpaces = static_cast<std::int16_t>(store.working().indentSpaces == 4 ? 3 : 4);
    files.failNth(kind, n, EIO);
    result = store.CommitSettings(path);
    const int steps = files.count(kind);
    onDisk = ReadFile(path);
    console = out.str();
    return steps;
}

TEST(SaveWalk, PreferenceFileIsOldOrNewAndAFailureIsShown) {
    const std::string old = SerializeSettings(DefaultSettings());
    std::string fresh;
    std::string console;
    CommitResult result = CommitResult::Rejected;
    CommitSettingsWithFault(FileOp::Any, 0, fresh, result, console);
    ASSERT_EQ(result, CommitResult::Written) << console;
    ASSERT_EQ(fresh.size(), kSettingsRecordSize);
    ASSERT_NE(fresh, old);
    for (const auto& [kind, name] : kKinds) {
        std::string unused;
        const int steps = CommitSettingsWithFault(kind, 0, unused, result, console);
        if (kind != FileOp::Read) {
            EXPECT_GT(steps, 0) << name;
        }
        for (int n = 1; n <= steps; ++n) {
            std::string onDisk;
            CommitSettingsWithFault(kind, n, onDisk, result, console);
            SCOPED_TRACE(std::string(name) + " step " + std::to_string(n) + " of " +
                         std::to_string(steps));
            EXPECT_TRUE(onDisk == old || onDisk == fresh)
                << "the preference file is neither old nor new (" << onDisk.size() << " bytes)";
            if (onDisk == old) {
                EXPECT_EQ(result, CommitResult::WriteFailed);
                EXPECT_NE(console.find("Cannot change preference file, IOResult = 5"),
                          std::string::npos)
                    << console;
            }
        }
    }
}

}  // namespace
}  // namespace pellux
