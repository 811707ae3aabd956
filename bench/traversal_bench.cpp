// Definition search across units: a unit of 10,000 lines uses three units, and the name under the
// cursor is declared in the interface of the last of them, so the search reads the source's
// table and each unit's in turn. Three cases, each on a freshly loaded document (its table empty):
//   cached   every table read from its cache file
//   scanned  no cache files: every table built by a Scan run (and its cache written)
//   touched  the source newer than its cache: the source rescanned, the units from their caches
// Prints the median and the slowest time of one Definition command for each.
//
//   traversal_bench [rounds]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/document.h"
#include "engine/engine.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "report/abort.h"
#include "report/messages.h"
#include "symbols/symbols.h"
#include "tokens/token_kinds.h"

using namespace pellux;

namespace {

// One window per document; the Current Editor is the last one selected.
class BenchPort : public TraversalPort {
public:
    SourceDocument* CurrentDocument() override { return current_; }
    SourceDocument* FindEditorDocument(const std::string& name) override {
        for (auto& [fileName, document] : windows_)
            if (fileName == name) return document.get();
        return nullptr;
    }
    bool SelectEditor(const std::string& name) override {
        current_ = FindEditorDocument(name);
        return current_ != nullptr;
    }
    bool OpenDocumentWindow(const std::string& name, std::unique_ptr<SourceDocument> document,
                            const LoadReport&) override {
        windows_.emplace_back(name, std::move(document));
        current_ = windows_.back().second.get();
        return true;
    }
    void MoveCursor(int column, int line) override {
        if (current_ != nullptr)
            current_->SetCursor(static_cast<std::int16_t>(column), static_cast<std::int16_t>(line));
    }
    void SyncView() override {}
    TextEncoding CurrentEncoding() override { return TextEncoding::Utf8; }
    void CloseAll() {
        windows_.clear();
        current_ = nullptr;
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<SourceDocument>>> windows_;
    SourceDocument* current_ = nullptr;
};

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void SetTime(const std::string& path, std::time_t seconds) {
    timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A unit of `groups` constants, routine headings and routine bodies with locals, and a record
// type for every fourth group.
std::string MakeUnitOf(const std::string& name, const std::string& uses, int groups,
                       const std::string& extra) {
    std::ostringstream s;
    s << "unit " << name << ";\ninterface\n";
    if (!uses.empty()) s << "uses " << uses << ";\n";
    s << "const\n";
    for (int i = 0; i < groups; ++i) s << "  " << name << "Limit" << i << " = " << i << ";\n";
    s << "type\n";
    for (int i = 0; i < groups / 4; ++i)
        s << "  T" << name << i << " = record\n    Left, Right: Integer;\n  end;\n";
    s << extra;
    for (int i = 0; i < groups; ++i) s << "procedure " << name << "Step" << i << "(N: Integer);\n";
    s << "implementation\n";
    for (int i = 0; i < groups; ++i) {
        s << "procedure " << name << "Step" << i << "(N: Integer);\nvar\n  K, M: Integer;\nbegin\n"
          << "  K := N + " << name << "Limit" << i << ";\n  M := K * 2;\n"
          << "  if M > K then\n    K := M\n  else\n    M := K;\n"
          << "  while K > 0 do\n    K := K - 1;\nend;\n\n";
    }
    s << "end.\n";
    return s.str();
}

// The same with at least `lines` lines.
std::string MakeUnit(const std::string& name, const std::string& uses, int lines,
                     const std::string& extra) {
    for (int groups = lines / 20;; groups += 5) {
        std::string text = MakeUnitOf(name, uses, groups, extra);
        if (std::count(text.begin(), text.end(), '\n') >= lines) return text;
    }
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("pellux_traversal_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "units");
    const std::string dir = base.string();

    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    RealFileSystem files;
    Settings settings = DefaultSettings();
    settings.path = dir + "/units";
    Write(dir + "/Pellux.INI", SerializeSettings(settings));
    SettingsStore store(dir + "/Pellux.INI", files, messages);
    store.ApplySettings();
    AbortChannel abort(messages);
    TokenNameTable names;
    Engine engine(EngineServices{store, abort, names, files});

    const std::string source = dir + "/Big.pas";
    std::string big = MakeUnit("Big", "First, Second, Third", 10000, "");
    // The line the search starts from: a call of a routine that only Third declares.
    const std::string call = "  TargetRoutine(1);";
    big.insert(big.rfind("end;\n\nend."), call + "\n");
    Write(source, big);
    const std::vector<std::string> units = {"First", "Second", "Third"};
    for (const std::string& unit : units) {
        Write(dir + "/units/" + unit + ".pas",
              MakeUnit(unit, "", 3000,
                       unit == "Third" ? "procedure TargetRoutine(N: Integer);\n" : ""));
    }
    const std::time_t past = std::time(nullptr) - 3600;
    const auto dateSources = [&](std::time_t when) {
        SetTime(source, when);
        for (const std::string& unit : units) SetTime(dir + "/units/" + unit + ".pas", when);
    };
    const auto removeCaches = [&] {
        std::filesystem::remove(dir + "/Big.sym");
        for (const std::string& unit : units) std::filesystem::remove(dir + "/units/" + unit + ".sym");
    };

    BenchPort port;
    Traversal traversal(engine, port);
    std::int16_t callLine = 0;
    {
        SourceDocument probe(messages);
        probe.LoadDocument(files, source);
        for (std::int16_t i = 0; i < probe.LineCount(); ++i)
            if (probe.GetLine(i) == call) callLine = i;
        std::printf("source: %d lines; units: 3 of at least 3000 lines each\n", probe.LineCount());
    }

    // One Definition command on a freshly opened source; true when it reached Third.
    const auto searchOnce = [&](std::chrono::steady_clock::duration& took) {
        port.CloseAll();
        auto document = std::make_unique<SourceDocument>(messages);
        document->LoadDocument(files, source);
        document->SetCursor(3, callLine);
        port.OpenDocumentWindow(source, std::move(document), LoadReport{});
        const auto start = std::chrono::steady_clock::now();
        traversal.setRelaxedRules(false);
        traversal.DefinitionSearch();
        took = std::chrono::steady_clock::now() - start;
        traversal.Backtrack();
        return port.FindEditorDocument(dir + "/units/Third.pas") != nullptr;
    };

    const auto run = [&](const char* name, const auto& prepare) {
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            prepare();
            std::chrono::steady_clock::duration took{};
            if (!searchOnce(took)) {
                std::printf("%s: the search did not reach the unit\n", name);
                return;
            }
            times.push_back(Milliseconds(took));
        }
        std::sort(times.begin(), times.end());
        std::printf("%-8s median %8.2f ms   slowest %8.2f ms   (%d runs)\n", name,
                    times[times.size() / 2], times.back(), rounds);
    };

    dateSources(past);
    removeCaches();
    std::chrono::steady_clock::duration ignored{};
    searchOnce(ignored);  // writes every cache
    run("cached", [] {});
    run("scanned", [&] { removeCaches(); });
    run("touched", [&] {
        // The source edited on disk after its cache was written: its cache is stale.
        SetTime(source, std::time(nullptr) + 3600);
        SetTime(dir + "/Big.sym", std::time(nullptr));
    });
    std::error_code error;
    std::filesystem::remove_all(base, error);
    return 0;
}
