// The preference and style files through the SettingsStore, on real files in a temporary
// directory.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"
#include "options/settings.h"
#include "platform/platform.h"

namespace pellux {
namespace {

// Records every box shown and answers with a preset command.
class RecordingBoxes : public MessageBoxes {
public:
    // The text is stored as a string of its own because messageBox receives only a view, which
    // need not outlive the call.
    struct Shown {
        std::string text;
        MessageOptions options;
    };
    // The reply does not depend on which buttons were offered, so a test that expects a question
    // has to set answer beforehand.
    Command messageBox(std::string_view text, MessageOptions options) override {
        shown.push_back({std::string(text), options});
        return answer;
    }
    // Input boxes are not recorded; they behave as if the user had cancelled.
    Command inputBox(std::string_view, std::string_view, std::string&, int) override {
        return cmCancel;
    }
    std::vector<Shown> shown;
    Command answer = cmOK;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, hence the writable buffer; the finished name is
    // then kept in dir_. If it fails, the ASSERT leaves SetUp and the test body is not run.
    void SetUp() override {
        std::string pattern = testing::TempDir() + "/pellux-options-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir_ = pattern;
        messages_.setBoxes(&boxes_);
    }
    void TearDown() override {
        // boxes_ is declared after messages_ and so is destroyed before it; taking the pointer
        // back keeps messages_ from holding the address of a dead object.
        messages_.setBoxes(nullptr);
        std::vector<std::string> names;
        real_.listDirectory(dir_, names);
        // The files go first because a directory must be empty to be removed. The listing is not
        // followed into subdirectories, so tests should create plain files only. real_ is used so
        // that a fault still armed on files_ cannot disturb the cleanup.
        for (const std::string& n : names) real_.remove(dir_ + "/" + n);
        real_.remove(dir_);
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    std::string Ini() const { return PathOf("Pellux.INI"); }

    // Writing goes past files_, so an armed fault does not affect the preparation of a test. The
    // stream closes on return, which puts the bytes in the file before the store reads it.
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // A missing file gives an empty string, not an error; tests that care about existence ask
    // real_.exists.
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A valid record that differs from the defaults in many places.
    static Settings Custom() {
        // The record has to pass validation, since many tests expect it to be accepted: 2 + 30 is
        // below 100. The margins give a line width of 98, a number the tests use again.
        Settings s = DefaultSettings();
        s.indentSpaces = 4;
        s.rightMargin = 100;
        s.leftMargin = 2;
        s.keepBlankLines = true;
        s.filler = '=';
        s.scratchFileExtension = ".OUT";
        s.path = "/src/a;/src/b";
        s.groupLayout[groupBeginEnd].blankLineBefore = true;
        s.groupLayout[groupCase].spaceBefore = true;  // only a file can set this column
        s.reserved143 = 77;
        s.elseIndent = false;
        return s;
    }

    std::string dir_;
    RealFileSystem real_;
    // The store works through this wrapper, which passes calls on to real_ unless a test arms a
    // failure. Since it refers to real_, it must be declared after it, just as messages_ must come
    // after console_.
    FaultyFileSystem files_{real_};
    std::ostringstream console_;
    Messages messages_{console_};
    RecordingBoxes boxes_;
};

TEST_F(SettingsStoreTest, FirstStartWithoutPreferenceFileUsesTheDefaults) {
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    EXPECT_TRUE(store.working() == DefaultSettings());
    EXPECT_TRUE(store.accepted() == DefaultSettings());
    EXPECT_TRUE(store.derived() == DeriveSets(DefaultSettings()));
    EXPECT_TRUE(boxes_.shown.empty());
    // Reading the settings must not create the file; only a commit does.
    EXPECT_FALSE(real_.exists(Ini()));

    // The first commit creates the file: 279 bytes beginning with "4.00".
    EXPECT_EQ(CommitResult::Written, store.CommitSettings(Ini()));
    const std::string bytes = Read(Ini());
    EXPECT_EQ(kSettingsRecordSize, bytes.size());
    EXPECT_EQ("4.00", bytes.substr(0, 4));
    EXPECT_EQ(SerializeSettings(DefaultSettings()), bytes);
}

// The file is written after the store was constructed, so the values can only have been read by
// ApplySettings.
TEST_F(SettingsStoreTest, ApplySettingsReadsThePreferenceFileAgainEachTime) {
    SettingsStore store(Ini(), files_, messages_);
    Write(Ini(), SerializeSettings(Custom()));
    store.ApplySettings();
    EXPECT_TRUE(store.working() == Custom());
    EXPECT_TRUE(store.accepted() == Custom());
    // 100 - 2 is 98. The two memberships checked next come from groupLayout columns that are off
    // by default, so they show that the sets were derived from the file's values.
    EXPECT_EQ(98, store.derived().lineWidth);
    EXPECT_TRUE(store.derived().spaceBefore.contains(kCase));
    EXPECT_TRUE(store.derived().blankLineBefore.contains(kBegin));

    // A change in memory that never reached the file is gone after the next Apply Settings.
    store.working().indentSpaces = 7;
    Settings other = Custom();
    other.rightMargin = 120;
    Write(Ini(), SerializeSettings(other));
    store.ApplySettings();
    // The value is 4 from the file and not the 7 set in memory, and the new width is 120 - 2 =
    // 118.
    EXPECT_EQ(4, store.working().indentSpaces);
    EXPECT_EQ(118, store.derived().lineWidth);
}

TEST_F(SettingsStoreTest, BadPreferenceFilesGiveTheDefaultsSilently) {
    const std::string good = SerializeSettings(Custom());
    // Overwrites as many bytes as it is given, so the record keeps its length and stays good apart
    // from one field. Values containing zero bytes are passed as strings with an explicit length,
    // because a bare literal would end at the first zero.
    auto with = [&](std::size_t at, std::string_view bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Three kinds of bad file are covered: too short, wrong version, and a complete record with a
    // value that validation refuses. Numbers are written low byte first, so 2C 01 is 0x012C = 300,
    // 0B 00 is 11 and FF FF is -1.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"one byte short", good.substr(0, kSettingsRecordSize - 1)},
        {"only the version", "4.00"},
        {"version 3.00", with(0, "3.00")},
        {"version with a zero byte", with(0, std::string("4.0\0", 4))},
        {"version with a letter O", with(0, "4.0O")},
        {"text file", std::string(400, 'a')},
        {"left margin out of range", with(138, std::string("\xFF\xFF", 2))},
        {"indent spaces 11", with(132, std::string("\x0B\x00", 2))},
        {"right margin 300", with(136, std::string("\x2C\x01", 2))},
        {"minimum line length 0", with(140, std::string("\x00\x00", 2))},
        {"scratch extension .pas", with(161, std::string("\x04.pas"))},
        {"scratch extension without dot", with(161, std::string("\x03WRK"))},
        {"backup char underscore", with(172, "_")},
        {"backup char zero", with(172, std::string(1, '\0'))},
        {"filler zero", with(146, std::string(1, '\0'))},
        {"filler line feed", with(146, "\n")},
        {"reserved word mode 9", with(159, std::string("\x09\x00", 2))},
        {"identifier mode -1", with(154, std::string("\xFF\xFF", 2))},
    };
    for (const Case& c : cases) {
        Write(Ini(), c.bytes);
        SettingsStore store(Ini(), files_, messages_);
        // The working copy is filled with other values first, so that finding the defaults
        // afterwards proves ApplySettings put them there.
        store.working() = Custom();
        store.ApplySettings();
        EXPECT_TRUE(store.working() == DefaultSettings()) << c.what;
        EXPECT_TRUE(store.accepted() == DefaultSettings()) << c.what;
        EXPECT_TRUE(store.derived() == DeriveSets(DefaultSettings())) << c.what;
        EXPECT_TRUE(boxes_.shown.empty()) << c.what;
        // The file is not touched until the next commit.
        EXPECT_EQ(c.bytes, Read(Ini())) << c.what;
    }
}

// A size above that of a record is no reason to refuse the file; the 5000 extra bytes are simply
// not used.
TEST_F(SettingsStoreTest, ALongerFileCountsByItsFirstRecord) {
    Write(Ini(), SerializeSettings(Custom()) + std::string(5000, '\xEE'));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    EXPECT_TRUE(store.working() == Custom());
}

TEST_F(SettingsStoreTest, OverlongLengthBytesInTheFileAreClamped) {
    std::string bytes = SerializeSettings(DefaultSettings());
    bytes[161] = '\xFF';  // Scratch File Extension: ".WRK" then zeros up to the capacity
    bytes[207] = '\xFF';  // Exclude End Comment: the last string field
    Write(Ini(), bytes);
    SettingsStore store(Ini(), files_, messages_);
    EXPECT_TRUE(store.LoadSettingsFile(Ini()));
    // The length 255 is limited to 10, so the extension becomes ".WRK" followed by six zero bytes,
    // and the backup character behind it is still '~'.
    EXPECT_EQ(10u, store.working().scratchFileExtension.size());
    EXPECT_EQ(10u, store.working().excludeEndComment.size());
    EXPECT_EQ('~', store.working().backupExtensionChar);
    // Such an extension holds zero bytes: Apply Settings refuses it.
    store.ApplySettings();
    EXPECT_TRUE(store.working() == DefaultSettings());
}

// LoadSettingsFile checks only whether a record can be read, not whether its values are in range,
// and makes the result both working and accepted copy. When the file is missing it returns false
// and leaves the defaults. Neither case shows a box.
TEST_F(SettingsStoreTest, LoadSettingsFileTakesInvalidValuesButApplySettingsDoesNot) {
    Settings bad = Custom();
    bad.indentSpaces = 11;
    Write(Ini(), SerializeSettings(bad));
    SettingsStore store(Ini(), files_, messages_);
    EXPECT_TRUE(store.LoadSettingsFile(Ini()));
    EXPECT_TRUE(store.working() == bad);
    EXPECT_TRUE(store.accepted() == bad);
    EXPECT_FALSE(store.LoadSettingsFile(PathOf("missing.STY")));
    EXPECT_TRUE(store.working() == DefaultSettings());
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SettingsStoreTest, ARejectedCommitBringsBackTheAcceptedCopyAndWritesNothing) {
    Write(Ini(), SerializeSettings(Custom()));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    // Two changes, one of them invalid: both are undone.
    store.working().keepTabCharacters = true;
    // Either change alone would do for a test of the message; the valid one is there to show that
    // the rollback restores the whole record and not just the offending field.
    store.working().leftMargin = -1;
    EXPECT_EQ(CommitResult::Rejected, store.CommitSettings(Ini()));
    EXPECT_TRUE(store.working() == Custom());
    EXPECT_TRUE(store.accepted() == Custom());
    ASSERT_EQ(1u, boxes_.shown.size());
    // The upper bound in the text is the current right margin, 100 in this record.
    EXPECT_EQ("Left Margin out of range (0,100)", boxes_.shown[0].text);
    EXPECT_EQ(mfError | mfOKButton, boxes_.shown[0].options);
    EXPECT_EQ(SerializeSettings(Custom()), Read(Ini()));
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFileAndTheNewValuesInMemory) {
    Write(Ini(), SerializeSettings(Custom()));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    // Saving is made to fail at each of its stages in turn. The old file must survive every one of
    // them, including a failure of the final rename.
    for (FileOp op : {FileOp::Open, FileOp::Write, FileOp::Close, FileOp::Rename}) {
        boxes_.shown.clear();
        store.working().indentSpaces = 6;
        // The first call of this operation fails with EACCES, whose number then appears in the
        // message.
        files_.failNth(op, 1, EACCES);
        EXPECT_EQ(CommitResult::WriteFailed, store.CommitSettings(Ini()))
            << static_cast<int>(op);
        // The fault is switched off before ApplySettings, which has to open the file normally.
        files_.disarm();
        ASSERT_EQ(1u, boxes_.shown.size()) << static_cast<int>(op);
        EXPECT_EQ("Cannot change preference file, IOResult = " + std::to_string(EACCES),
                  boxes_.shown[0].text);
        EXPECT_EQ(mfWarning | mfOKButton, boxes_.shown[0].options);
        EXPECT_EQ(SerializeSettings(Custom()), Read(Ini())) << static_cast<int>(op);
        EXPECT_EQ(6, store.working().indentSpaces);
        // The accepted copy has the new value as well: the values passed validation, and a failed
        // write does not roll them back.
        EXPECT_EQ(6, store.accepted().indentSpaces);
        // The next run sees the old file again.
        store.ApplySettings();
        EXPECT_EQ(4, store.working().indentSpaces);
    }
    // After four failed saves only the preference file may be left, so each failure path has to
    // clean up its temporary file.
    std::vector<std::string> names;
    real_.listDirectory(dir_, names);
    EXPECT_EQ(std::vector<std::string>{"Pellux.INI"}, names) << "temporary files left behind";
}

TEST_F(SettingsStoreTest, ResetToDefaultsWritesTheDefaults) {
    Write(Ini(), SerializeSettings(Custom()));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    // No path is passed: the file written is the one given to the constructor.
    EXPECT_EQ(CommitResult::Written, store.ResetToDefaults());
    EXPECT_TRUE(store.working() == DefaultSettings());
    EXPECT_TRUE(store.accepted() == DefaultSettings());
    EXPECT_EQ(SerializeSettings(DefaultSettings()), Read(Ini()));
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SettingsStoreTest, ResetToDefaultsOnAFileThatCannotBeReplaced) {
    Write(Ini(), SerializeSettings(Custom()));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    // The rename is the step that puts the new content in place, so failing it leaves the old
    // record in the file. That is why ApplySettings finds the custom values again below.
    files_.failNth(FileOp::Rename, 1, EROFS);
    EXPECT_EQ(CommitResult::WriteFailed, store.ResetToDefaults());
    files_.disarm();
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ("Cannot change preference file, IOResult = " + std::to_string(EROFS),
              boxes_.shown[0].text);
    store.ApplySettings();
    EXPECT_TRUE(store.working() == Custom());
}

TEST_F(SettingsStoreTest, AStyleRoundTripsByteForByte) {
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    store.working() = Custom();
    const std::string style = PathOf("mine.STY");
    EXPECT_EQ(CommitResult::Written, store.SaveStyle(style));
    const std::string saved = Read(style);
    // A style file has the same layout as the preference file, down to the reserved bytes.
    EXPECT_EQ(SerializeSettings(Custom()), saved);
    EXPECT_FALSE(real_.exists(Ini())) << "Save Style must not touch the preference file";

    // Resetting first makes memory and the preference file differ from the style, so the checks
    // below can only pass if LoadStyle changed both.
    store.ResetToDefaults();
    EXPECT_EQ(CommitResult::Written, store.LoadStyle(style));
    EXPECT_TRUE(store.working() == Custom());
    EXPECT_TRUE(store.accepted() == Custom());
    // LoadStyle also commits: the style's bytes are now in the preference file.
    EXPECT_EQ(saved, Read(Ini()));
    // Saved again, the same bytes.
    EXPECT_EQ(CommitResult::Written, store.SaveStyle(PathOf("again.STY")));
    EXPECT_EQ(saved, Read(PathOf("again.STY")));
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SettingsStoreTest, LoadingAStyleOfAnotherVersionResetsToTheDefaults) {
    std::string old = SerializeSettings(Custom());
    // Only the four version characters change; the rest of the record stays valid.
    old.replace(0, 4, "3.00");
    Write(PathOf("old.STY"), old);
    Write(Ini(), SerializeSettings(Custom()));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    // The result is Written, not an error, because the defaults that replace the style pass
    // validation. The custom values the preference file held before are overwritten.
    EXPECT_EQ(CommitResult::Written, store.LoadStyle(PathOf("old.STY")));
    EXPECT_TRUE(store.working() == DefaultSettings());
    EXPECT_EQ(SerializeSettings(DefaultSettings()), Read(Ini()));
}

TEST_F(SettingsStoreTest, AStyleThatFailsValidationLeavesThePreferenceFile) {
    Settings bad = Custom();
    // 128 is one above the limit. The left margin and minimum length still fit, 2 + 30 < 128, so
    // the check of the right margin is the first to fail.
    bad.rightMargin = 128;
    Write(PathOf("bad.STY"), SerializeSettings(bad));
    Write(Ini(), SerializeSettings(DefaultSettings()));
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    EXPECT_EQ(CommitResult::Rejected, store.LoadStyle(PathOf("bad.STY")));
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ("Right margin < 128 -- condition failed", boxes_.shown[0].text);
    EXPECT_EQ(SerializeSettings(DefaultSettings()), Read(Ini()));
    // The style's values stay in memory (they became the accepted copy when loaded) until the
    // next run reads the preference file.
    EXPECT_EQ(128, store.working().rightMargin);
    store.ApplySettings();
    EXPECT_TRUE(store.working() == DefaultSettings());
}

TEST_F(SettingsStoreTest, SaveStyleAskingBeforeReplacingAnExistingStyle) {
    const std::string style = PathOf("old.STY");
    Write(style, "old content");
    SettingsStore store(Ini(), files_, messages_);
    store.ApplySettings();
    store.working() = Custom();

    // The existing file may be replaced only on cmYes. Any other answer must give Declined and
    // leave its content alone, which the next two attempts check.
    boxes_.answer = cmNo;
    EXPECT_EQ(CommitResult::Declined, store.SaveStyleAsking(style));
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ("Replace existing style? -- " + style, boxes_.shown[0].text);
    EXPECT_EQ(mfConfirmation | mfYesButton | mfNoButton, boxes_.shown[0].options);
    EXPECT_EQ("old content", Read(style));

    boxes_.answer = cmCancel;  // Esc counts as No
    EXPECT_EQ(CommitResult::Declined, store.SaveStyleAsking(style));
    EXPECT_EQ("old content", Read(style));

    boxes_.answer = cmYes;
    EXPECT_EQ(CommitResult::Written, store.SaveStyleAsking(style));
    EXPECT_EQ(SerializeSettings(Custom()), Read(style));

    // A new file is written without a question.
    boxes_.shown.clear();
    EXPECT_EQ(CommitResult::Written, store.SaveStyleAsking(PathOf("new.STY")));
    EXPECT_TRUE(boxes_.shown.empty());
    // None of the four attempts may have written the preference file, even though the working copy
    // was changed.
    EXPECT_FALSE(real_.exists(Ini()));
}

// The check answers through its return value and shows a box only on failure, with the same text
// that validation uses for a bad extension.
TEST_F(SettingsStoreTest, CheckExtensionShowsItsMessage) {
    SettingsStore store(Ini(), files_, messages_);
    EXPECT_TRUE(store.CheckExtension(".BAK"));
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_FALSE(store.CheckExtension(".B_K"));
    ASSERT_EQ(1u, boxes_.shown.size());
    EXPECT_EQ(".B_K -- bad file extension", boxes_.shown[0].text);
    EXPECT_EQ(mfError | mfOKButton, boxes_.shown[0].options);
}

TEST_F(SettingsStoreTest, ResetSettingsThenValidateAlwaysPasses) {
    SettingsStore store(Ini(), files_, messages_);
    store.working() = Custom();
    // A version other than "4.00" is put in so that the reset is seen to restore this field too.
    store.working().version = "9.99";
    store.ResetSettings();
    EXPECT_EQ("4.00", store.working().version);
    EXPECT_TRUE(store.ValidateSettings());
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(SettingsStoreTest, InBatchModeMessagesGoToTheConsole) {
    // Boxes are still connected here, so this switch alone sends the message to the console, where
    // it ends in a newline. The commit is rejected just as in interactive mode.
    messages_.setInteractive(false);
    SettingsStore store(Ini(), files_, messages_);
    store.working().indentSpaces = 11;
    EXPECT_EQ(CommitResult::Rejected, store.CommitSettings(Ini()));
    EXPECT_EQ("Indent spaces out of range (0,10)\n", console_.str());
    EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
}  // namespace pellux
