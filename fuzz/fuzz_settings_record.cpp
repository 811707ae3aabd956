// The Settings record reader over arbitrary bytes: a parsed record written again is 279 bytes
// that read back to the same record, and a preference file of any content, read by a run and
// committed again, becomes 279 bytes that pass validation or are the defaults.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const std::optional<Settings> parsed = ParseSettings(bytes)) {
        Require(size >= kSettingsRecordSize, "a record parsed from fewer than 279 bytes");
        const std::string written = SerializeSettings(*parsed);
        Require(written.size() == kSettingsRecordSize,
                "a record serialized to " + std::to_string(written.size()) + " bytes");
        const std::optional<Settings> again = ParseSettings(written);
        Require(again.has_value() && *again == *parsed, "a record changed when written and read");
        Require(SerializeSettings(*again) == written, "a record's bytes changed on a second write");
        (void)FirstValidationError(*parsed);
        (void)DeriveSets(*parsed);
    } else {
        Require(size < kSettingsRecordSize, "279 bytes or more that did not parse");
    }

    // The file as every run reads it.
    EngineRig rig;
    rig.files.put(kIniPath, bytes);
    rig.store.ApplySettings();
    const Settings applied = rig.store.working();
    const bool valid = FirstValidationError(applied).empty();
    Require(valid, "a run uses settings that fail validation: " + FirstValidationError(applied));
    if (!(applied == DefaultSettings())) {
        Require(size >= kSettingsRecordSize && bytes.substr(0, 4) == kSettingsVersion,
                "settings other than the defaults from a short file or another version");
    }

    // Committed again: 279 bytes, the same record when read back.
    const std::string copy = "/mem/COPY.STY";
    const CommitResult result = rig.store.CommitSettings(copy);
    Require(result == CommitResult::Written, "a valid record was not written");
    const std::string* file = rig.files.get(copy);
    Require(file != nullptr && file->size() == kSettingsRecordSize,
            "a committed settings file is not 279 bytes");
    Require(rig.store.LoadSettingsFile(copy), "a committed settings file does not load");
    Require(rig.store.working() == applied, "a committed record reads back differently");
    return 0;
}
