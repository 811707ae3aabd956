// The whole visible corpus through the engine with several styles. Every file that does not
// abort must come out with the same tokens (letter case of words aside), formatted again its
// output must stay as it is, and where Free Pascal is installed, every such file must compile to
// the same assembler as its original. Prints how many files aborted and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/program.h"
#include "corpus/corpus_styles.h"
#include "support/test_files.h"
#include "document/document.h"
#include "engine/same_tokens.h"
#include "options/settings.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace pellux {
namespace {

// ReadManifest builds these entries once. The worker threads then share the list read-only and
// pick entries by index, using name both as the path under the corpus directory and as the name of
// per-file work directories.
struct CorpusFile {
    std::string name;
    bool caseSensitiveCode = false;  // identifiers' letter case shows in the generated code
};

// Skips the header row and keeps only Pascal sources that have enough columns. A manifest that
// cannot be opened gives an empty list, which the file count check in the test turns into a
// failure.
std::vector<CorpusFile> ReadManifest(const fs::path& dir) {
    std::vector<CorpusFile> files;
    std::ifstream in(dir / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t')) cells.push_back(cell);
        // Columns 0, 1 and 11 are read below, so a row needs at least twelve cells before it can
        // be indexed.
        if (cells.size() < 12) continue;
        const std::string& ext = cells[1];
        if (ext != "pp" && ext != "pas") continue;
        files.push_back({cells[0], cells[11].find("asm-case") != std::string::npos});
    }
    return files;
}

using pellux::test_files::ReadFile;

// Binary mode keeps the line ends as given, and the stream closes on return, so the engine or
// compiler can read the whole file at once. The parent directory must already exist.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// One engine per thread: a Program on a home directory that holds the style's Pellux.INI.
class Formatter {
public:
    // Both files must be in the home directory before SetUpDictionary runs. Turning interactive
    // mode off matters because the workers have nobody to answer a question.
    Formatter(const fs::path& home, const Settings& settings, const std::string& dictionary)
        : program_(console_, nullptr, home.string()) {
        WriteFile(home / "Pellux.INI", SerializeSettings(settings));
        if (!dictionary.empty()) WriteFile(home / "Pellux.CAP", dictionary);
        program_.SetUpDictionary();
        program_.messages.setInteractive(false);
        output_ = (home / "out.tmp").string();
    }

    struct Result {
        AbortCode code = AbortCode::No;
        std::string report;
        std::string text;
    };

    // Loads the file, runs the engine into output_ and reads that file back. The text is filled
    // only when the run did not abort; otherwise code and report tell why. Each call reuses the
    // same output file, so the result is copied into memory before returning.
    Result Format(const std::string& path) {
        Result r;
        SourceDocument doc(program_.messages, 200, 100);
        if (doc.LoadDocument(program_.files, path) != 0) {
            r.code = AbortCode::FileErr;
            r.report = "cannot load";
            return r;
        }
        CaptureLog log;
        program_.abort.setLog(&log);
        program_.engine.StartRun(doc, output_, RunMode::Reformat);
        if (!program_.abort.aborted()) program_.engine.RunAll();
        // Called after an abort as well, so that each StartRun is paired with a FinishRun before
        // the next file.
        program_.engine.FinishRun();
        // The log is a local of this call, so it must be detached before it goes out of scope.
        program_.abort.setLog(nullptr);
        r.code = program_.abort.code();
        r.report = log.lines;
        if (r.code == AbortCode::No) r.text = ReadFile(output_);
        return r;
    }

    const Settings& settings() { return program_.settings.working(); }

private:
    struct CaptureLog : LineSink {
        void writeLine(std::string_view line) override {
            lines += std::string(line) + "\n";
        }
        std::string lines;
    };
    // Declared before program_, because members are constructed in declaration order and program_
    // is built on this stream.
    std::ostringstream console_;
    Program program_;
    std::string output_;
};

// Files whose code Free Pascal changes for a comment placed between tokens (a compiler quirk,
// not a change of the program): checked for tokens only.
bool CompilerQuirk(const std::string& name) {
    // A {$calling} directive followed by a comment reaches the forward declaration before it.
    return name == "tw12985.pp";
}

// "line N: 'first' / 'second'" for the first line two texts differ in.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = SplitTextLines(a), y = SplitTextLines(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const std::string l = i < x.size() ? x[i] : "<end>";
        const std::string r = i < y.size() ? y[i] : "<end>";
        if (l != r) return "line " + std::to_string(i + 1) + ": '" + l + "' / '" + r + "'";
    }
    return "only the line ends differ";
}

bool HaveFpc() { return std::system("command -v fpc >/dev/null 2>&1") == 0; }

// Compiles `dir/name` and returns the generated assembler of every .s file, or "" on failure.
std::string Assemble(const fs::path& dir, const std::string& name, const fs::path& includeDir) {
    // The cd makes the compiler leave its output in dir. -a keeps the assembler files, -s stops
    // before assembling and linking, and -g- leaves out debug information, whose line numbers
    // would change with the layout. -Fi finds include files that were not copied along with the
    // source.
    const std::string cmd = "cd '" + dir.string() + "' && fpc -Mtp -a -s -g- -Fi'" +
                            includeDir.string() + "' '" + name + "' >compile.log 2>&1";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<fs::path> asmFiles;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".s") asmFiles.push_back(e.path());
    // Directory order is unspecified, so the files are sorted to make two compilations comparable
    // as one string.
    std::sort(asmFiles.begin(), asmFiles.end());
    std::string all;
    for (const auto& p : asmFiles) all += p.filename().string() + "\n" + ReadFile(p);
    return all;
}

TEST(Corpus, EveryStyleKeepsTokensAndCode) {
    PELLUX_CORPUS_OR_SKIP(corpusDirectory, "MANIFEST.tsv");
    const fs::path corpus = corpusDirectory;
    const std::vector<CorpusFile> files = ReadManifest(corpus);
    // Guards against a missing or cut manifest, with which the loops below would pass without
    // checking much.
    ASSERT_GT(files.size(), 100u);
    const bool fpc = HaveFpc();
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path work = fs::path(testing::TempDir()) / ("pellux-corpus-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    // Between 2 and 16 threads: 8 cores give 8, 64 give 16, and an unknown count, reported as 0,
    // gives 2.
    const unsigned threads = std::max(2u, std::min(16u, std::thread::hardware_concurrency()));
    // Guards originalAsm and the per-style counters and lists while workers run. It is not
    // recursive, so a worker must release it before locking again.
    std::mutex mu;
    // Outlives the style loop, so later styles reuse the original's assembler. The value "-"
    // records an original that did not compile, which keeps it apart from one not tried yet.
    std::map<std::string, std::string> originalAsm;  // file -> assembler (compiled once)

    for (const Style& style : Styles()) {
        Settings settings = DefaultSettings();
        style.change(settings);
        ASSERT_EQ(FirstValidationError(settings), "") << style.name;

        std::atomic<std::size_t> next{0};
        std::map<std::string, int> abortsByCode;
        std::vector<std::string> tokenFailures, codeFailures, unstable, abortLines, notCompiled;
        int formatted = 0, compared = 0;

        auto worker = [&](unsigned id) {
            // A home of its own for each worker, since the settings, out.tmp and the second-pass
            // input are written there.
            const fs::path home = work / style.name / ("home" + std::to_string(id));
            fs::create_directories(home);
            Formatter formatter(home, settings, style.dictionary);
            while (true) {
                // The atomic increment hands each index to one worker. With 3 files and 2 workers
                // the counter ends at 5, as each worker draws one index past the end before it
                // stops.
                const std::size_t i = next++;
                if (i >= files.size()) break;
                const CorpusFile& f = files[i];
                const fs::path src = corpus / f.name;
                Formatter::Result r = formatter.Format(src.string());
                if (r.code != AbortCode::No) {
                    std::lock_guard<std::mutex> lock(mu);
                    abortsByCode[std::string(ErrorName(r.code))]++;
                    abortLines.push_back(r.report);
                    continue;
                }
                const std::string original = ReadFile(src);
                TokenComparison same = CompareTokenSequences(
                    SplitTextLines(original), SplitTextLines(r.text), formatter.settings());

                // Formatted again, the output should not change.
                const fs::path again = home / f.name;
                // The copy keeps the source's file name. The second Format overwrites out.tmp, but
                // r.text already holds the first result.
                WriteFile(again, r.text);
                Formatter::Result r2 = formatter.Format(again.string());
                const bool stable = r2.code == AbortCode::No && r2.text == r.text;

                std::string codeProblem;
                // Code is compared only when the tokens agree; a token difference is reported by
                // itself.
                if (fpc && same.same && !CompilerQuirk(f.name)) {
                    std::string before;
                    {
                        // Held for the lookup only, so that the slow compilations run in parallel.
                        std::lock_guard<std::mutex> lock(mu);
                        auto it = originalAsm.find(f.name);
                        if (it != originalAsm.end()) before = it->second;
                    }
                    if (before.empty()) {
                        const fs::path d = work / "original" / f.name;
                        fs::create_directories(d);
                        fs::copy_file(src, d / f.name, fs::copy_options::overwrite_existing);
                        before = Assemble(d, f.name, corpus);
                        if (before.empty()) before = "-";
                        std::lock_guard<std::mutex> lock(mu);
                        originalAsm[f.name] = before;
                    }
                    if (before == "-") {
                        std::lock_guard<std::mutex> lock(mu);
                        notCompiled.push_back(f.name);
                    } else {
                        // A directory per style and file, because Assemble gathers all .s files it
                        // finds there.
                        const fs::path d = work / style.name / "compiled" / f.name;
                        fs::create_directories(d);
                        WriteFile(d / f.name, r.text);
                        std::string after = Assemble(d, f.name, corpus);
                        // A recased identifier shows in type names and unit checksums: compare
                        // the code without regard to letter case then.
                        std::string expected = before;
                        // Both sides are lowered, on copies, so the cached original keeps its
                        // letter case for styles that compare exactly.
                        if (style.recasesIdentifiers) {
                            LowerCase(after);
                            LowerCase(expected);
                        }
                        // expected is not empty here, so a failed compilation, which gives an
                        // empty string, always counts as a difference.
                        if (after != expected)
                            codeProblem = after.empty() ? "does not compile" : "different code";
                        std::lock_guard<std::mutex> lock(mu);
                        ++compared;
                    }
                }
                // Taken after the compilation block has released its own lock. The token, code and
                // stability results are recorded separately, so one file can appear in more than
                // one list.
                std::lock_guard<std::mutex> lock(mu);
                ++formatted;
                if (!same.same)
                    tokenFailures.push_back(f.name + ": source line " + std::to_string(same.sourceLine) +
                                            ", output line " + std::to_string(same.outputLine) + ": " +
                                            same.detail);
                if (!codeProblem.empty()) codeFailures.push_back(f.name + ": " + codeProblem);
                if (!stable) {
                    unstable.push_back(f.name + ": " +
                                       (r2.code != AbortCode::No
                                            ? "formatted again it aborts: " + r2.report
                                            : "formatted again, first change at " +
                                                  FirstDifference(r.text, r2.text)));
                }
            }
        };
        std::vector<std::thread> pool;
        // Each thread gets a copy of the lambda, but its captures refer to this iteration's
        // locals, so the threads must be joined before the iteration ends.
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker, t);
        for (auto& t : pool) t.join();

        // Threads finish in varying order; sorting keeps these reports alike from run to run. No
        // lock is needed after the joins.
        std::sort(tokenFailures.begin(), tokenFailures.end());
        std::sort(codeFailures.begin(), codeFailures.end());
        std::sort(unstable.begin(), unstable.end());
        std::sort(abortLines.begin(), abortLines.end());
        std::cout << "[corpus] style " << style.name << ": " << files.size() << " files, "
                  << formatted << " formatted, " << (files.size() - formatted) << " aborted";
        for (const auto& [code, n] : abortsByCode) std::cout << " (" << code << ": " << n << ")";
        std::cout << "; " << compared << " compiled and compared\n";
        for (const auto& l : abortLines) std::cout << "[corpus]   abort: " << l;
        for (const auto& n : notCompiled)
            std::cout << "[corpus]   original does not compile alone: " << n << "\n";
        // ADD_FAILURE does not end the test, so all differences are listed and the remaining
        // styles still run.
        for (const auto& t : tokenFailures) ADD_FAILURE() << style.name << ": tokens differ: " << t;
        for (const auto& c : codeFailures) ADD_FAILURE() << style.name << ": " << c;
        for (const auto& u : unstable) ADD_FAILURE() << style.name << ": " << u;
    }
    fs::remove_all(work);
}

}  // namespace
}  // namespace pellux
