// Shared pieces of the engine tests: a temporary home with a Pellux.INI, the program-wide
// objects the engine needs, and a log that collects report lines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "report/messages.h"
#include "report/abort.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "tokens/token_kinds.h"
#include "support/test_files.h"

namespace pellux::engine_testing {

inline std::string MakeTempDir() {
    std::string pattern = ::testing::TempDir() + "pellux_engine_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    return pattern;
}

using test_files::ReadFile;

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects report lines as the batch log would.
struct CollectingLog : LineSink {
    void writeLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Records the boxes an interactive report shows.
struct RecordingBoxes : MessageBoxes {
    Command messageBox(std::string_view text, MessageOptions options) override {
        texts.emplace_back(text);
        this->options.push_back(options);
        return cmOK;
    }
    Command inputBox(std::string_view, std::string_view, std::string&, int) override {
        return cmCancel;
    }
    std::vector<std::string> texts;
    std::vector<MessageOptions> options;
};

// The objects a run needs, in a fresh temporary home whose Pellux.INI holds `settings`.
struct EngineWorld {
    EngineWorld() : store(dir + "/Pellux.INI", files, messages), abort(messages) {
        messages.setInteractive(false);
        abort.setLog(&log);
        UseSettings(DefaultSettings());
    }
    ~EngineWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // Writes the preference file and applies it, as every run does.
    void UseSettings(const Settings& settings) {
        WriteBytes(dir + "/Pellux.INI", SerializeSettings(settings));
        store.ApplySettings();
    }
    void ChangeSettings(const std::function<void(Settings&)>& change) {
        Settings settings = DefaultSettings();
        change(settings);
        UseSettings(settings);
    }

    std::string dir = MakeTempDir();
    std::ostringstream console;
    Messages messages{console};
    RealFileSystem files;
    SettingsStore store;
    AbortChannel abort;
    TokenNameTable names;
    CollectingLog log;
};

}  // namespace pellux::engine_testing
