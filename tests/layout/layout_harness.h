// Runs the real engine over a text: the settings go to a Pellux.INI in a fresh temporary
// directory (every run reads the preference file again), the text to a source file there, and
// the scratch output is read back. Shared by the layout tests and the golden-file runner.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "report/messages.h"
#include "capitalize/capitalize.h"
#include "document/document.h"
#include "report/abort.h"
#include "engine/engine.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "tokens/token_kinds.h"
#include "support/test_files.h"

namespace pellux::layout_testing {

struct FormatResult {
    std::string output;
    AbortCode code = AbortCode::No;
    std::string message;  // the abort message, empty after a clean run
};

using test_files::ReadFile;

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs the engine over `source` with `settings` in `mode`. A Reformat run recases through the
// capitalizer (the dictionary is an empty Pellux.CAP beside the source) and gives its output; a
// Scan run reports to `recorder` when there is one.
inline FormatResult RunText(std::string_view source, const Settings& settings, RunMode mode,
                            SymbolRecorder* recorder = nullptr) {
    std::string pattern = ::testing::TempDir() + "pellux_layout_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return FormatResult{"", AbortCode::FileErr, "mkdtemp"};
    const std::string dir = pattern;
    WriteBytes(dir + "/Pellux.INI", SerializeSettings(settings));
    WriteBytes(dir + "/SOURCE.PAS", source);

    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    RealFileSystem files;
    SettingsStore store(dir + "/Pellux.INI", files, messages);
    AbortChannel abort(messages);
    TokenNameTable names;
    Dictionary dictionary(files, messages, abort);
    dictionary.SetUpDictionary(dir + "/Pellux.CAP");
    Capitalizer capitalizer(store, names, dictionary, messages);
    FormatResult result;
    {
        SourceDocument document(messages);
        document.LoadDocument(files, dir + "/SOURCE.PAS");
        const bool reformat = mode == RunMode::Reformat;
        Engine engine(EngineServices{store, abort, names, files, reformat ? &capitalizer : nullptr});
        engine.setSymbolRecorder(recorder);
        engine.StartRun(document, reformat ? dir + "/SOURCE.WRK" : "who_cares", mode);
        if (!abort.aborted()) engine.RunAll();
        engine.FinishRun();
        result.code = abort.code();
        if (abort.aborted()) result.message = abort.message();
    }
    if (mode == RunMode::Reformat) result.output = ReadFile(dir + "/SOURCE.WRK");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

inline FormatResult FormatText(std::string_view source, const Settings& settings) {
    return RunText(source, settings, RunMode::Reformat);
}

// The symbol index's run (nothing is written): the abort code and message.
inline FormatResult ScanText(std::string_view source, const Settings& settings) {
    return RunText(source, settings, RunMode::Scan);
}

// Settings as the tests start from: the defaults.
inline Settings Defaults() { return DefaultSettings(); }

// Joins lines with "\n" and a final "\n".
inline std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text.append(line);
        text.push_back('\n');
    }
    return text;
}

// The line number (from 1) and both texts of the first line where `a` and `b` differ.
inline std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::string le, la;
    for (int n = 1;; ++n) {
        const bool me = static_cast<bool>(std::getline(e, le));
        const bool ma = static_cast<bool>(std::getline(a, la));
        if (!me && !ma) return "texts differ only in their line ends";
        if (!me || !ma || le != la) {
            return "first difference at line " + std::to_string(n) + "\n  expected: " +
                   (me ? "\"" + le + "\"" : "<end of text>") + "\n  actual:   " +
                   (ma ? "\"" + la + "\"" : "<end of text>");
        }
    }
}

// clang-format's verifyFormat: the input formats to `expected`, and `expected` formats to
// itself (the layout is stable).
inline void VerifyFormat(const char* file, int line, std::string_view expected,
                         std::string_view input, const Settings& settings) {
    ::testing::ScopedTrace trace(file, line, "VerifyFormat");
    const FormatResult first = FormatText(input, settings);
    EXPECT_EQ(first.code, AbortCode::No) << first.message;
    EXPECT_EQ(first.output, expected) << FirstDifference(std::string(expected), first.output)
                                      << "\n--- actual ---\n"
                                      << first.output;
    const FormatResult again = FormatText(expected, settings);
    EXPECT_EQ(again.code, AbortCode::No) << again.message;
    EXPECT_EQ(again.output, expected) << "not stable: "
                                      << FirstDifference(std::string(expected), again.output);
}

}  // namespace pellux::layout_testing

#define VERIFY_FORMAT(expected, input, settings) \
    ::pellux::layout_testing::VerifyFormat(__FILE__, __LINE__, expected, input, settings)
