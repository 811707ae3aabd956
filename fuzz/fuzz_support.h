// Shared pieces of the fuzz targets: a file system held in memory (so an iteration never touches
// the disk), the program-wide objects an engine run needs, and a way to stop with a readable
// message when a property that must always hold does not.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "report/messages.h"
#include "report/progress.h"
#include "capitalize/capitalize.h"
#include "document/document.h"
#include "report/abort.h"
#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/same_tokens.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "tokens/token_kinds.h"

namespace pellux::fuzzing {

// A broken property is a finding: print it and abort, so libFuzzer saves the input.
[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "\n*** property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void Require(bool holds, const std::string& what) {
    if (!holds) Broken(what);
}

// Files in memory under one directory, "/mem". Handles read or write the stored bytes directly.
class MemoryFileSystem : public FileSystem {
public:
    static constexpr const char* kRoot = "/mem";

    std::map<std::string, std::string> files;

    void put(const std::string& path, std::string_view bytes) { files[path] = std::string(bytes); }
    const std::string* get(const std::string& path) const {
        auto it = files.find(path);
        return it == files.end() ? nullptr : &it->second;
    }
    bool openHandles() const { return !handles_.empty(); }

    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned = 0666) override {
        handle = NoHandle;
        if (path == kRoot) return EISDIR;
        if (DirectoryOf(path) != kRoot) return ENOENT;
        auto it = files.find(path);
        switch (mode) {
            case OpenMode::Read:
                if (it == files.end()) return ENOENT;
                break;
            case OpenMode::Write: files[path].clear(); break;
            case OpenMode::CreateNew:
                if (it != files.end()) return EEXIST;
                files[path].clear();
                break;
            case OpenMode::LockFile:
            case OpenMode::Update: files[path]; break;
        }
        handle = nextHandle_++;
        handles_[handle] = Open{path, 0};
        return 0;
    }
    IoError read(FileHandle handle, char* buffer, std::size_t size, std::size_t& got) override {
        got = 0;
        auto h = handles_.find(handle);
        if (h == handles_.end()) return EBADF;
        const std::string& bytes = files[h->second.path];
        if (h->second.position < bytes.size()) {
            got = std::min(size, bytes.size() - h->second.position);
            bytes.copy(buffer, got, h->second.position);
            h->second.position += got;
        }
        return 0;
    }
    IoError write(FileHandle handle, const char* data, std::size_t size) override {
        auto h = handles_.find(handle);
        if (h == handles_.end()) return EBADF;
        files[h->second.path].append(data, size);
        return 0;
    }
    IoError readAt(FileHandle handle, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override {
        got = 0;
        auto h = handles_.find(handle);
        if (h == handles_.end()) return EBADF;
        const std::string& bytes = files[h->second.path];
        if (offset < bytes.size()) {
            got = std::min<std::size_t>(size, bytes.size() - offset);
            bytes.copy(buffer, got, offset);
        }
        return 0;
    }
    IoError writeAt(FileHandle handle, std::uint64_t offset, const char* data,
                    std::size_t size) override {
        auto h = handles_.find(handle);
        if (h == handles_.end()) return EBADF;
        std::string& bytes = files[h->second.path];
        if (bytes.size() < offset + size) bytes.resize(offset + size);
        bytes.replace(offset, size, data, size);
        return 0;
    }
    IoError truncate(FileHandle handle, std::uint64_t size) override {
        auto h = handles_.find(handle);
        if (h == handles_.end()) return EBADF;
        files[h->second.path].resize(size);
        return 0;
    }
    IoError sync(FileHandle handle) override { return handles_.count(handle) ? 0 : EBADF; }
    IoError setPermissions(FileHandle handle, unsigned) override { return sync(handle); }
    IoError close(FileHandle handle) override { return handles_.erase(handle) ? 0 : EBADF; }
    IoError rename(const std::string& from, const std::string& to) override {
        auto it = files.find(from);
        if (it == files.end()) return ENOENT;
        if (DirectoryOf(to) != kRoot) return ENOENT;
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[to] = std::move(bytes);
        return 0;
    }
    IoError remove(const std::string& path) override { return files.erase(path) ? 0 : ENOENT; }
    IoError status(const std::string& path, FileStatus& status, bool) override {
        status = FileStatus{};
        if (path == kRoot) {
            status.type = FileType::Directory;
            status.permissions = 0755;
            return 0;
        }
        auto it = files.find(path);
        if (it == files.end()) return ENOENT;
        status.type = FileType::Regular;
        status.size = it->second.size();
        status.permissions = 0644;
        status.modified = FileTime{1, 0};
        return 0;
    }
    IoError readLink(const std::string&, std::string&) override { return EINVAL; }
    IoError listDirectory(const std::string& directory, std::vector<std::string>& names) override {
        names.clear();
        if (directory != kRoot) return ENOENT;
        for (const auto& [path, bytes] : files) names.push_back(NameOf(path));
        return 0;
    }
    IoError checkWritable(const std::string&) override { return 0; }
    IoError currentDirectory(std::string& directory) override {
        directory = kRoot;
        return 0;
    }
    IoError setCurrentDirectory(const std::string& directory) override {
        return directory == kRoot ? 0 : ENOENT;
    }
    IoError executablePath(std::string& path) override {
        path = std::string(kRoot) + "/pellux";
        return 0;
    }
    IoError memoryFigures(MemoryFigures& figures) override {
        figures.memAvail = 1u << 30;
        figures.maxAvail = 1u << 30;
        return 0;
    }
    IoError lockExclusive(FileHandle handle) override { return sync(handle); }

private:
    struct Open {
        std::string path;
        std::size_t position = 0;
    };
    std::map<FileHandle, Open> handles_;
    FileHandle nextHandle_ = 3;
};

// Swallows the reports a batch log would get.
struct NullLog : LineSink {
    void writeLine(std::string_view) override {}
};

inline const std::string kIniPath = "/mem/Pellux.INI";
inline const std::string kCapPath = "/mem/Pellux.CAP";
inline const std::string kSourcePath = "/mem/SOURCE.PAS";
inline const std::string kOutputPath = "/mem/SOURCE.WRK";

// Everything one engine run needs, in the program's start-up order, in batch mode.
struct EngineRig {
    EngineRig() {
        messages.setInteractive(false);
        abort.setLog(&log);
        progress.setShowProgress(false);
        dictionary.SetUpDictionary(kCapPath);
    }

    std::ostringstream console;
    Messages messages{console};
    NullLog log;
    MemoryFileSystem files;
    SettingsStore store{kIniPath, files, messages};
    AbortChannel abort{messages};
    TokenNameTable names;
    Dictionary dictionary{files, messages, abort};
    Capitalizer capitalizer{store, names, dictionary, messages};
    Progress progress{messages};
    Engine engine{EngineServices{store, abort, names, files, &capitalizer, &progress}};
};

struct RunOutcome {
    AbortCode code = AbortCode::No;
    std::string message;
    bool halted = false;  // the Halt Guard was reached: a loop went on after an abort
    bool ran = false;     // false for a document refused as too long
    std::string problem;  // a broken property of the run itself ("" when none)
};

// Loads `source` as the Source document and runs the engine over it in `mode`, the way the
// batch driver and the traversal call it: Start Run, Run All unless it aborted, Finish Run.
inline RunOutcome RunEngine(EngineRig& rig, SourceDocument& document, std::string_view source,
                            RunMode mode) {
    rig.files.put(kSourcePath, source);
    const IoError loaded = document.LoadDocument(rig.files, kSourcePath);
    RunOutcome outcome;
    if (loaded != 0) {
        // Only a document of more lines than it holds is refused; nothing to run.
        if (loaded != EFBIG) outcome.problem = "LoadDocument failed with " + std::to_string(loaded);
        if (document.LineCount() != 0) outcome.problem = "a refused document keeps lines";
        return outcome;
    }
    outcome.ran = true;
    rig.engine.StartRun(document, kOutputPath, mode);
    if (!rig.abort.aborted()) rig.engine.RunAll();
    rig.engine.FinishRun();
    outcome.code = rig.abort.code();
    outcome.message = rig.abort.message();
    outcome.halted = rig.engine.state().scanner.halted();
    if (rig.files.openHandles()) outcome.problem = "a file is still open after Finish Run";
    if (outcome.halted) {
        outcome.problem = "the Halt Guard was reached: the engine advanced after the abort \"" +
                          std::string(ErrorName(outcome.code)) + " -- " + outcome.message + "\"";
    }
    return outcome;
}

// The first `limit` characters of a text, for messages.
inline std::string Excerpt(std::string_view text, std::size_t limit = 200) {
    std::string shown(text.substr(0, limit));
    if (text.size() > limit) shown += "...";
    return shown;
}

// The properties of every Reformat run: it ends, closes its files, never needs the Halt Guard,
// and an output of a run that did not abort holds the same program as its input. Returns the
// first broken one ("" when all hold).
inline std::string ReformatProblem(EngineRig& rig, std::string_view source) {
    SourceDocument document(rig.messages, 200, 100);
    const RunOutcome outcome = RunEngine(rig, document, source, RunMode::Reformat);
    if (!outcome.problem.empty()) return outcome.problem;
    if (!outcome.ran || outcome.code != AbortCode::No) return {};
    const std::string* output = rig.files.get(kOutputPath);
    if (output == nullptr) return "a Reformat run without an abort wrote no output file";
    const TokenComparison same = CompareTokenSequences(document.lines(), SplitTextLines(*output),
                                                       rig.store.working());
    if (same.same) return {};
    return "reformatted text differs from its source: " + same.detail + " (source line " +
           std::to_string(same.sourceLine) + ", output line " + std::to_string(same.outputLine) +
           ")\n--- output ---\n" + Excerpt(*output, 2000);
}

// A Symbol Recorder that checks what the parser hands the symbol index: line levels only for
// lines the document has, scopes closed only over entries that exist, and reserved words and
// symbols refused as names through the abort channel, as the symbol index does.
class CheckingRecorder : public SymbolRecorder {
public:
    explicit CheckingRecorder(AbortChannel& abort) : abort_(abort) {}
    const std::string& problem() const { return problem_; }

    void CreateLineLevels(SourceDocument& document, int lineCount) override {
        Note(lineCount == document.LineCount(), "line levels for a different line count");
        lineCount_ = lineCount;
        levels_ = true;
    }
    void SetLineLevel(int line, std::uint8_t) override {
        Note(levels_, "a line level before the levels were created");
        Note(line >= 0 && line < lineCount_, "line level for line " + std::to_string(line) +
                                                 " of " + std::to_string(lineCount_));
    }
    void AddSymbol(const Token& token, int declarationKind, std::int16_t variantDepth,
                   std::int16_t) override {
        Note(declarationKind >= 0 && declarationKind < kTokenKindCount,
             "declaration kind " + std::to_string(declarationKind));
        Note(variantDepth >= 0, "negative variant depth");
        const int kind = static_cast<int>(token.kind);
        const bool reserved = (kind >= 18 && kind <= 36) || (kind >= 38 && kind <= 68);
        if (reserved || kind >= 83) {
            abort_.SetAbort(AbortCode::UnexpectedToken, "name");
            return;
        }
        ++count_;
    }
    int SymbolCount() const override { return count_; }
    void CloseScope(int first, std::int16_t, std::int16_t) override {
        Note(first >= 0 && first <= count_, "scope closed from entry " + std::to_string(first) +
                                                " of " + std::to_string(count_));
    }
    // The parser hands the name over before Add Symbol refuses a token that is none (a ","
    // where a unit name should be): the aborted run's table is thrown away.
    void AddUsedUnit(std::string_view) override {}

private:
    void Note(bool holds, const std::string& what) {
        if (!holds && problem_.empty()) problem_ = what;
    }

    AbortChannel& abort_;
    std::string problem_;
    int lineCount_ = 0;
    int count_ = 0;
    bool levels_ = false;
};

// Scan and Block runs: they end, need no Halt Guard and write no output file; a Scan run hands
// the symbol index only sound positions.
inline std::string NoOutputRunProblem(EngineRig& rig, std::string_view source, RunMode mode) {
    CheckingRecorder recorder(rig.abort);
    rig.engine.setSymbolRecorder(mode == RunMode::Scan ? &recorder : nullptr);
    SourceDocument document(rig.messages, 200, 100);
    const RunOutcome outcome = RunEngine(rig, document, source, mode);
    rig.engine.setSymbolRecorder(nullptr);
    if (!outcome.problem.empty()) return outcome.problem;
    if (!recorder.problem().empty()) return recorder.problem();
    if (rig.files.get(kOutputPath) != nullptr) return "a run without output wrote an output file";
    if (document.lineMap() != nullptr) return "a run without output made a Line Map";
    return {};
}

// The settings record of an input for the settings variant of the Reformat target: its first
// 279 bytes with the version text "4.00", so every input reaches the engine with its own options.
inline std::string SettingsPrefix(std::string_view bytes) {
    std::string record(bytes.substr(0, kSettingsRecordSize));
    record.replace(0, kSettingsVersion.size(), kSettingsVersion);
    return record;
}

// A small dictionary, so the recasing rules are reachable when a record turns it on.
inline const char* const kSmallDictionary = "Count\r\nMaxLineCount\r\nWriteLn\r\n";

}  // namespace pellux::fuzzing
