// The working record, the accepted copy and the derived sets; the preference and style files.
#include <cerrno>

#include "report/messages.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "text/text.h"

namespace pellux {

namespace {

// The first kSettingsRecordSize bytes of the file (fewer when it is shorter): a longer file
// counts only by its first record, and is never read whole.
IoError ReadRecordBytes(FileSystem& files, const std::string& fileName, std::string& bytes) {
    bytes.clear();
    FileHandle handle = NoHandle;
    IoError error = files.open(fileName, OpenMode::Read, handle);
    if (error != 0) return error;
    char buffer[kSettingsRecordSize];
    while (bytes.size() < kSettingsRecordSize) {
        std::size_t got = 0;
        error = files.read(handle, buffer, kSettingsRecordSize - bytes.size(), got);
        if (error != 0 || got == 0) break;
        bytes.append(buffer, got);
    }
    const IoError closeError = files.close(handle);
    return error != 0 ? error : closeError;
}

}  // namespace

std::string StyleFileProblem(FileSystem& files, const std::string& fileName) {
    std::string bytes;
    if (const IoError error = ReadRecordBytes(files, fileName, bytes); error != 0) {
        return "cannot be read (IOResult = " + std::to_string(error) + ")";
    }
    if (bytes.size() < kSettingsRecordSize) {
        return "shorter than a settings record (" + std::to_string(bytes.size()) + " of " +
               std::to_string(kSettingsRecordSize) + " bytes)";
    }
    const std::optional<Settings> settings = ParseSettings(bytes);
    if (!settings || settings->version != kSettingsVersion) {
        return "not a style of version " + std::string(kSettingsVersion);
    }
    return FirstValidationError(*settings);
}

SettingsStore::SettingsStore(std::string preferencePath, FileSystem& files, Messages& messages)
    : preferencePath_(std::move(preferencePath)), files_(files), messages_(messages) {
    ResetSettings();
    accepted_ = working_;
    derived_ = DeriveSets(working_);
}

void SettingsStore::ApplySettings() {
    LoadSettingsFile(preferencePath_);
    // A missing file is the first start (the defaults); one that is there but cannot be read is
    // an error the run must report, not a reason to format in a style the user did not choose.
    applyError_ = lastReadError_ == ENOENT ? 0 : lastReadError_;
    // The engine must not run on values a dialog would refuse; such a file counts as damaged.
    if (!FirstValidationError(working_).empty()) {
        ResetSettings();
        accepted_ = working_;
    }
    derived_ = DeriveSets(working_);
}

void SettingsStore::AdoptAppliedSettings(const SettingsStore& other) {
    working_ = other.working_;
    accepted_ = other.accepted_;
    derived_ = other.derived_;
    applyError_ = other.applyError_;
}

void SettingsStore::ResetSettings() {
    working_ = DefaultSettings();
    working_.version = std::string(kSettingsVersion);
}

bool SettingsStore::ValidateSettings() {
    const std::string error = FirstValidationError(working_);
    if (error.empty()) return true;
    messages_.ShowMessage(error, mfError | mfOKButton, cmOK);
    return false;
}

bool SettingsStore::CheckExtension(std::string_view extension) {
    if (IsAcceptableExtension(extension)) return true;
    messages_.ShowMessage(std::string(extension) + " -- bad file extension", mfError | mfOKButton,
                          cmOK);
    return false;
}

bool SettingsStore::LoadSettingsFile(const std::string& fileName) {
    ResetSettings();
    std::string bytes;
    bool taken = false;
    // A short file is treated as unreadable: the bytes it lacks would be undefined.
    lastReadError_ = ReadRecordBytes(files_, fileName, bytes);
    if (lastReadError_ == 0) {
        if (std::optional<Settings> loaded = ParseSettings(bytes)) {
            if (loaded->version == kSettingsVersion) {
                working_ = std::move(*loaded);
                taken = true;
            }
        }
    }
    accepted_ = working_;
    return taken;
}

CommitResult SettingsStore::CommitSettings(const std::string& fileName) {
    if (!ValidateSettings()) {
        working_ = accepted_;
        return CommitResult::Rejected;
    }
    accepted_ = working_;
    const IoError error = files_.replaceFileAtomically(fileName, SerializeSettings(working_));
    if (error != 0) {
        messages_.ShowMessage("Cannot change preference file, IOResult = " + NumberToText(error),
                              mfWarning | mfOKButton, cmOK);
        return CommitResult::WriteFailed;
    }
    return CommitResult::Written;
}

CommitResult SettingsStore::ResetToDefaults() {
    ResetSettings();
    return CommitSettings(preferencePath_);
}

CommitResult SettingsStore::LoadStyle(const std::string& styleFileName) {
    LoadSettingsFile(styleFileName);
    return CommitSettings(preferencePath_);
}

CommitResult SettingsStore::SaveStyle(const std::string& styleFileName) {
    return CommitSettings(styleFileName);
}

CommitResult SettingsStore::SaveStyleAsking(const std::string& styleFileName) {
    if (StyleExists(styleFileName)) {
        const Command answer =
            messages_.ShowMessage(ReplaceStyleQuestion(styleFileName),
                                  mfConfirmation | mfYesButton | mfNoButton, cmNo);
        if (answer != cmYes) return CommitResult::Declined;
    }
    return SaveStyle(styleFileName);
}

bool SettingsStore::StyleExists(const std::string& styleFileName) const {
    return files_.exists(styleFileName);
}

std::string SettingsStore::ReplaceStyleQuestion(std::string_view styleFileName) {
    return "Replace existing style? -- " + std::string(styleFileName);
}

}  // namespace pellux
