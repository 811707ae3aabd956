// A batch run of the real program over a copy of the test corpus (its replacements committed in
// groups), killed with SIGKILL at moments drawn from a seed that each kill prints. Whenever the
// kill lands, every source is byte-identical to its original or to the text a clean run makes of
// it, a replaced source has its backup, and every backup is absent or byte-identical to its
// original. The program's own scratch and log files, and the hidden temporaries of a group that
// was cut off, may be left behind; the next run clears those temporaries away.
// PELLUX_KILL_SEED=N repeats the kills of a run that printed seed N first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "../../fuzz/fuzz_support.h"
#include "reliability/reliability_support.h"

namespace pellux {
namespace {

using namespace reliability;

constexpr std::size_t kFiles = 150;
// Copies of each test program: enough files for a run that lasts while the kills land.
constexpr int kFixtureCopies = 40;

// A file of the tree: where its text comes from and its name in the tree's src/.
struct Source {
    std::string path;
    std::string name;
};

// The corpus programs that reformat without an abort, so that a clean run goes through all of
// them: an abort would end the run at the first one that fails.
std::vector<Source> CleanCorpusSources(const std::string& corpus) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".pas") || name.ends_with(".pp")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<Source> chosen;
    for (const std::string& name : names) {
        if (chosen.size() == kFiles) break;
        const std::string bytes = ReadFile(corpus + "/" + name);
        fuzzing::EngineRig rig;
        SourceDocument document(rig.messages, 200, 100);
        const fuzzing::RunOutcome outcome =
            fuzzing::RunEngine(rig, document, bytes, RunMode::Reformat);
        if (outcome.ran && outcome.code == AbortCode::No) chosen.push_back({corpus + "/" + name, name});
    }
    return chosen;
}

// The test programs of the repository, each under several names ("primes-07.pas").
std::vector<Source> FixtureSources() {
    std::vector<Source> sources;
    for (const std::string& path : test_files::FixturePrograms()) {
        const std::string stem = std::filesystem::path(path).stem().string();
        for (int copy = 0; copy < kFixtureCopies; ++copy) {
            sources.push_back({path, stem + "-" + std::to_string(copy) + ".pas"});
        }
    }
    return sources;
}

std::string BackupOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + ".~" + name.substr(dot + 2);
}

struct Tree {
    std::string home;
    std::string executable;
};

Tree MakeTree(const std::string& root, const std::vector<Source>& sources) {
    MakeDirectory(root + "/home");
    MakeDirectory(root + "/src");
    for (const Source& source : sources) {
        std::filesystem::copy_file(source.path, root + "/src/" + source.name);
    }
    return Tree{root + "/home", InstallPellux(root + "/home")};
}

// Whenever the kill lands, every source is its original or its reformatted text and every
// backup is exact.
void CheckKilledRuns(const std::vector<Source>& sources) {
    ASSERT_GE(sources.size(), 20u) << "too few files reformat cleanly";
    std::vector<std::string> names;
    std::map<std::string, std::string> originals;
    for (const Source& source : sources) {
        names.push_back(source.name);
        originals[source.name] = ReadFile(source.path);
    }

    // The clean run: what each source becomes, and how long the whole run takes. The machine's
    // load changes while the tests run: the fastest of three runs is the run's length, so that
    // the kills below fall inside the runs they cut off.
    TempTree clean;
    const Tree cleanTree = MakeTree(clean.path(), sources);
    auto timedRun = [](const Tree& tree, const std::string& root, int& ms) {
        const auto start = std::chrono::steady_clock::now();
        RunResult result = RunBinary(tree.executable, {"src/*", "/B", "/S"}, RunOptions{root});
        ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
        return result;
    };
    int cleanMs = 0;
    const RunResult done = timedRun(cleanTree, clean.path(), cleanMs);
    ASSERT_EQ(done.status, 0) << done.out << ReadFile(cleanTree.home + "/Pellux.LOG");
    for (int again = 0; again < 2; ++again) {
        TempTree timing;
        int ms = 0;
        ASSERT_EQ(timedRun(MakeTree(timing.path(), sources), timing.path(), ms).status, 0);
        cleanMs = std::min(cleanMs, ms);
    }
    const std::map<std::string, std::string> reformatted = Snapshot(clean / "src");
    for (const std::string& name : names) {
        ASSERT_TRUE(reformatted.count(name)) << name;
        ASSERT_EQ(reformatted.at(BackupOf(name)), originals[name]) << BackupOf(name);
    }

    int killedRuns = 0;
    const char* seedText = std::getenv("PELLUX_KILL_SEED");
    const unsigned firstSeed =
        seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                            : std::random_device{}();
    for (unsigned kill = 0; kill < 7; ++kill) {
        const unsigned seed = firstSeed + kill;
        std::mt19937 draw(seed);
        const double fraction = std::uniform_real_distribution<double>(0.03, 0.97)(draw);
        const int delay = std::max(1, static_cast<int>(cleanMs * fraction));
        const std::string kill_ = "kill with seed " + std::to_string(seed) + ": after " +
                                  std::to_string(delay) + " ms of a " + std::to_string(cleanMs) +
                                  " ms run";
        std::cout << kill_ << std::endl;
        SCOPED_TRACE(kill_);
        TempTree root;
        const Tree tree = MakeTree(root.path(), sources);
        RunOptions options{root.path()};
        options.killAfterMs = delay;
        const RunResult killed = RunBinary(tree.executable, {"src/*", "/B", "/S"}, options);
        if (killed.killed) ++killedRuns;

        int replaced = 0;
        for (const auto& [name, bytes] : Snapshot(root / "src")) {
            if (originals.count(name)) {
                if (bytes == reformatted.at(name) && bytes != originals[name]) {
                    ++replaced;
                } else {
                    EXPECT_EQ(bytes, originals[name])
                        << name << " is neither its original nor its reformatted text";
                }
                continue;
            }
            const auto source = std::find_if(names.begin(), names.end(), [&](const auto& n) {
                return BackupOf(n) == name;
            });
            if (source != names.end()) {
                EXPECT_EQ(bytes, originals[*source]) << "backup " << name << " is not exact";
            } else {
                // Only the hidden temporaries of a group the kill cut off may stay.
                EXPECT_TRUE(name.starts_with(".") && name.ends_with(".tmp"))
                    << "unexpected file " << name;
            }
        }
        for (const std::string& name : names) {
            EXPECT_TRUE(Exists(root / ("src/" + name))) << name << " is gone";
        }
        ::testing::Test::RecordProperty("replaced_after_" + std::to_string(delay) + "ms", replaced);

        // The next run (over no file at all) clears away what the cut-off one left.
        const RunResult next =
            RunBinary(tree.executable, {"src/none*.pas", "/B", "/S"}, RunOptions{root.path()});
        EXPECT_EQ(next.status, 0) << next.out;
        const std::map<std::string, std::string> after = Snapshot(root / "src");
        for (const auto& [name, bytes] : after) {
            EXPECT_FALSE(name.starts_with("."))
                << "temporary " << name << " left after the next run";
        }
        for (const std::string& name : names) {
            const bool isNew = after.count(name) && after.at(name) == reformatted.at(name) &&
                               after.at(name) != originals[name];
            if (!isNew) {
                // There was none before the run: one made for a source left as it was is gone.
                EXPECT_FALSE(after.count(BackupOf(name)))
                    << BackupOf(name) << " left for a source that was not replaced";
                continue;
            }
            ASSERT_TRUE(after.count(BackupOf(name))) << name << " was replaced without a backup";
            EXPECT_EQ(after.at(BackupOf(name)), originals[name]) << BackupOf(name);
        }
    }
    // The moments must fall inside runs, or the test proves nothing.
    EXPECT_GE(killedRuns, 3) << "the runs ended before the kill; the clean run took " << cleanMs
                             << " ms";
}

TEST(InterruptedRun, KilledAnywhereOverTheTestProgramsLeavesEverySourceWhole) {
    CheckKilledRuns(FixtureSources());
}

TEST(InterruptedRun, KilledAnywhereOverTheCorpusLeavesEverySourceWhole) {
    PELLUX_CORPUS_OR_SKIP(corpus);
    CheckKilledRuns(CleanCorpusSources(corpus));
}

}  // namespace
}  // namespace pellux
