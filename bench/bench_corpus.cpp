// Reformats the whole visible corpus in one process and prints input MB per second: the engine
// alone (documents already in memory, the output written to memory, and again to a scratch file
// opened and closed every run), and a batch run as a whole (load, protect test, engine, token
// check, backup and replace, over a copy of the corpus). Engine figures are of the best round:
// on a shared machine the others measure the neighbours.
//
//   bench_corpus [CORPUS_DIR] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/program.h"
#include "batch/batch.h"
#include "batch/command_line.h"
#include "document/document.h"
#include "engine/line_builder.h"

namespace fs = std::filesystem;
using namespace pellux;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The process's user and system CPU time so far, in seconds: on a busy machine they vary far
// less than the wall clock.
struct CpuTimes {
    double user = 0;
    double system = 0;
};
CpuTimes CpuNow() {
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return CpuTimes{seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

std::vector<fs::path> CorpusFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".pp" || ext == ".pas") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The timed engine runs, in a function of their own so that a profiler can be limited to them
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*EngineRounds*').
[[gnu::noinline]] double EngineRounds(Program& program,
                                      std::vector<std::unique_ptr<SourceDocument>>& docs,
                                      const std::string& out, StringSink* memory, int rounds,
                                      std::vector<bool>& aborts) {
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < docs.size(); ++i) {
            if (memory != nullptr) {
                memory->text.clear();  // keeps its buffer
                program.engine.StartRun(*docs[i], *memory);
            } else {
                program.engine.StartRun(*docs[i], out, RunMode::Reformat);
            }
            if (!program.abort.aborted()) program.engine.RunAll();
            program.engine.FinishRun();
            if (r == 0 && program.abort.aborted()) aborts[i] = true;
        }
        const double seconds = Seconds(start);
        if (best == 0 || seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path("../shared/corpus/visible");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::vector<fs::path> files = CorpusFiles(corpus);
    if (files.empty()) {
        std::cerr << "no corpus files in " << corpus << "\n";
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("pellux-bench-" + std::to_string(getpid()));
    fs::create_directories(work / "home");

    std::ostringstream console;
    Program program(console, nullptr, (work / "home").string());
    program.messages.setInteractive(false);

    // The engine alone.
    std::vector<std::unique_ptr<SourceDocument>> docs;
    std::uintmax_t bytes = 0;
    for (const auto& f : files) {
        auto doc = std::make_unique<SourceDocument>(program.messages, 200, 100);
        if (doc->LoadDocument(program.files, f.string()) != 0) continue;
        bytes += fs::file_size(f);
        docs.push_back(std::move(doc));
    }
    const std::string out = (work / "out.tmp").string();
    std::vector<bool> aborts(docs.size(), false);
    StringSink memory;
    const double memorySeconds = EngineRounds(program, docs, out, &memory, rounds, aborts);
    const double fileSeconds = EngineRounds(program, docs, out, nullptr, rounds, aborts);
    const int aborted = static_cast<int>(std::count(aborts.begin(), aborts.end(), true));
    const double mb = static_cast<double>(bytes) / 1e6;
    std::cout << "corpus: " << docs.size() << " files, " << mb << " MB, " << aborted
              << " abort\n";
    std::cout << "engine alone, output in memory: " << (mb / memorySeconds) << " MB/s (best of "
              << rounds << " rounds, " << memorySeconds << " s)\n";
    std::cout << "engine alone, output to a scratch file: " << (mb / fileSeconds)
              << " MB/s (best of " << rounds << " rounds, " << fileSeconds << " s)\n";

    // A batch run as a whole, over a fresh copy each round, in one process and one run. A file
    // that aborts ends a batch run, so the run takes the files that format cleanly.
    std::vector<fs::path> clean;
    std::uintmax_t cleanBytes = 0;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        if (aborts[i]) continue;
        clean.emplace_back(docs[i]->fileName());
        cleanBytes += fs::file_size(clean.back());
    }
    double batchSeconds = 0;
    CpuTimes batchCpu;
    for (int r = 0; r < rounds; ++r) {
        const fs::path copy = work / ("copy" + std::to_string(r));
        fs::create_directories(copy);
        CommandLine cl;
        cl.switchLetters = "BSR";
        for (const auto& f : clean) {
            fs::copy_file(f, copy / f.filename());
            cl.filePatterns.push_back((copy / f.filename()).string());
        }
        const auto start = std::chrono::steady_clock::now();
        const CpuTimes cpuStart = CpuNow();
        BatchDriver driver(program.batchServices());
        const int status = driver.Run(cl);
        batchSeconds += Seconds(start);
        const CpuTimes cpuEnd = CpuNow();
        batchCpu.user += cpuEnd.user - cpuStart.user;
        batchCpu.system += cpuEnd.system - cpuStart.system;
        if (status != 0) std::cerr << "batch run ended with status " << status << "\n";
        fs::remove_all(copy);
    }
    const double cleanMb = static_cast<double>(cleanBytes) / 1e6;
    std::cout << "batch run: " << clean.size() << " files, " << (cleanMb * rounds / batchSeconds) << " MB/s (" << rounds
              << " rounds, " << batchSeconds / rounds << " s a round)\n";
    std::cout << "batch run CPU: " << batchCpu.user / rounds << " s user, "
              << batchCpu.system / rounds << " s system a round\n";
    fs::remove_all(work);
    return 0;
}
