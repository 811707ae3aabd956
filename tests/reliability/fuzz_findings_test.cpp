// Every input a fuzz target found a fault with, replayed through the same checks the targets
// make (fuzz/fuzz_support.h), so that each stays fixed. A fixture's name says which runs it
// needs: "reformat--", "scan--", "block--", "engine--" (all three modes) or "settings--" (a
// Reformat run with the settings record in the first 279 bytes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../../fuzz/fuzz_support.h"
#include "reliability/reliability_support.h"

namespace pellux {
namespace {

using namespace fuzzing;

std::vector<std::string> FixtureNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(PELLUX_SOURCE_DIR) + "/tests/reliability/fixtures")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ProblemsOf(const std::string& name, const std::string& bytes) {
    const std::string kind = name.substr(0, name.find("--"));
    std::vector<std::string> problems;
    const auto note = [&problems](const std::string& mode, const std::string& problem) {
        if (!problem.empty()) problems.push_back(mode + ": " + problem);
    };
    if (kind == "reformat" || kind == "engine") {
        EngineRig rig;
        note("Reformat", ReformatProblem(rig, bytes));
    }
    if (kind == "scan" || kind == "engine") {
        EngineRig rig;
        note("Scan", NoOutputRunProblem(rig, bytes, RunMode::Scan));
    }
    if (kind == "block" || kind == "engine") {
        EngineRig rig;
        note("Block", NoOutputRunProblem(rig, bytes, RunMode::Block));
    }
    if (kind == "settings") {
        EngineRig rig;
        rig.files.put(kIniPath, SettingsPrefix(bytes));
        rig.files.put(kCapPath, kSmallDictionary);
        note("Reformat with its settings",
             ReformatProblem(rig, std::string_view(bytes).substr(
                                      std::min(bytes.size(), kSettingsRecordSize))));
    }
    if (kind != "reformat" && kind != "scan" && kind != "block" && kind != "engine" &&
        kind != "settings") {
        problems.push_back("fixture name does not say which runs it needs");
    }
    return problems;
}

TEST(FuzzFindings, EveryFixtureRunsCleanly) {
    const std::vector<std::string> names = FixtureNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string bytes = reliability::ReadFile(std::string(PELLUX_SOURCE_DIR) +
                                                        "/tests/reliability/fixtures/" + name);
        for (const std::string& problem : ProblemsOf(name, bytes)) {
            ADD_FAILURE() << name << "\n  " << problem;
        }
    }
}

}  // namespace
}  // namespace pellux
