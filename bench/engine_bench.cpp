// Throughput of the formatter engine alone: every file of a directory (default: the visible
// corpus) is loaded once, then reformatted repeatedly in memory-held documents, the output
// written to memory. Prints MB/s of source text per run, and the files that aborted.
//
//   engine_bench [directory] [rounds] [scan|file]
// With "scan" the runs are Scan runs (no output): the difference is the cost of the layout.
// With "tokens" only the scanner's token window runs over each text (the scanner's share).
// With "file" each run writes its output to one scratch file (opened, truncated and closed
// every run), as a batch run does.
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"
#include "document/document.h"
#include "report/abort.h"
#include "engine/engine.h"
#include "engine/line_builder.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "scanner/scanner.h"
#include "tokens/token_kinds.h"

using namespace pellux;

int main(int argc, char** argv) {
    const std::string directory =
        argc > 1 ? argv[1]
                 : (std::filesystem::path(__FILE__).parent_path() / "../../shared/corpus/visible")
                       .string();
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string variant = argc > 3 ? argv[3] : "";
    const RunMode mode = variant == "scan" ? RunMode::Scan : RunMode::Reformat;
    const bool toFile = variant == "file";
    const bool tokensOnly = variant == "tokens";

    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    RealFileSystem files;
    // Memory-backed when there is one, so the file system's cost stays out of the figure.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                  : std::filesystem::temp_directory_path();
    const std::string home = base / "pellux_engine_bench";
    std::filesystem::create_directories(home);
    SettingsStore store(home + "/Pellux.INI", files, messages);
    AbortChannel abort(messages);
    TokenNameTable names;
    Engine engine(EngineServices{store, abort, names, files});

    std::vector<std::unique_ptr<SourceDocument>> documents;
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".pas" && ext != ".pp") continue;
        auto document = std::make_unique<SourceDocument>(messages, 200, 100);
        if (document->LoadDocument(files, entry.path().string()) != 0) continue;
        bytes += entry.file_size();
        documents.push_back(std::move(document));
    }
    const std::string output = std::getenv("BENCH_OUT") ? std::getenv("BENCH_OUT") : home + "/OUT.WRK";

    StringSink memory;
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        int aborted = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto& document : documents) {
            if (tokensOnly) {
                Scanner scanner(abort);
                scanner.Configure(ScannerOptions::FromSettings(store.working()), RunMode::Reformat);
                abort.SetAbort(AbortCode::No, "Startup");
                scanner.StartScan(*document);
                while (scanner.current().kind != kEndFile && !abort.aborted()) scanner.Advance();
                if (abort.aborted()) ++aborted;
                continue;
            }
            if (mode == RunMode::Reformat && !toFile) {
                memory.text.clear();  // keeps its buffer: no allocation in the timed loop
                engine.StartRun(*document, memory);
            } else {
                engine.StartRun(*document, output, mode);
            }
            if (!abort.aborted()) engine.RunAll();
            engine.FinishRun();
            if (abort.aborted()) {
                ++aborted;
                if (round == 0) std::cout << "aborted: " << document->fileName() << ": "
                                          << abort.message() << "\n";
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = static_cast<double>(bytes) / 1e6 / seconds;
        best = std::max(best, rate);
        std::printf("round %d: %zu files, %.2f MB in %.3f s: %.1f MB/s (%d aborted)\n", round + 1,
                    documents.size(), static_cast<double>(bytes) / 1e6, seconds, rate, aborted);
    }
    std::printf("best: %.1f MB/s\n", best);
    std::filesystem::remove_all(home);
    return 0;
}
