// Batch runs whose replacements are committed in groups, watched through the failing test
// double's record of every file operation, with the syncs running concurrently:
// - the order: for every file, its original (through the backup's temporary name), its new
//   text and the journal are synced before the renames that rely on them, the backup takes its
//   name before the source, and the directory is synced before the file's lines come out;
// - a failed step: no file after the failing one is renamed, and the console, the log, the
//   scratch file and the files end as in a run one file at a time that meets the same failure;
// - a power loss: for every prefix of the record, and the renames the syncs do not hold lost
//   or kept, every source is old or new with all of its text, and every backup exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>

#include "app/program.h"
#include "reliability/reliability_support.h"

namespace pellux {
namespace {

using namespace reliability;

const std::vector<std::pair<std::string, std::string>> kSources = {
    {"a.pas", "program a;\nvar i: integer;\nbegin\n  for i := 1 to 3 do writeln(i)\nend.\n"},
    {"b.pas", "program b;\r\nbegin\r\n  if true then\r\n    writeln('b')\r\nend.\r\n"},
    {"c.pas", "program c;\rbegin\r  repeat until true\rend.\r"},
    {"d.pas", "program d;\nbegin\n  writeln('d')\nend.\n"},
    {"e.pas", "program e;\nbegin\n  while false do ;\nend.\n"},
};
const std::string kOldBackupName = "c.~as";
const std::string kOldBackup = "an old backup of c\n";

// The memory figures differ from run to run. Built piece by piece: GCC 12 warns falsely
// (-Wrestrict) on a replace here.
std::string WithoutFigures(const std::string& text) {
    std::string result;
    std::size_t from = 0;
    for (;;) {
        const std::size_t mem = text.find("MemAvail ", from);
        const std::size_t max = text.find("MaxAvail ", from);
        const std::size_t at = std::min(mem, max);
        if (at == std::string::npos) break;
        std::size_t end = at + 9;
        result.append(text, from, end - from);
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        result.push_back('-');
        from = end;
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string BackupOf(const std::string& name) { return name.substr(0, name.size() - 4) + ".~as"; }

// The console, each line with the number of file operations recorded when it came out.
class ConsoleProbe : public std::streambuf {
public:
    explicit ConsoleProbe(const FaultyFileSystem& files) : files_(files) {}
    std::string text;
    std::vector<std::pair<std::string, std::size_t>> lines;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) Put(static_cast<char>(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        for (std::streamsize i = 0; i < size; ++i) Put(data[i]);
        return size;
    }

private:
    void Put(char c) {
        text.push_back(c);
        if (c != '\n') return;
        const std::size_t start = text.rfind('\n', text.size() - 2);
        lines.emplace_back(text.substr(start == std::string::npos ? 0 : start + 1),
                           files_.record().size());
    }
    const FaultyFileSystem& files_;
};

struct BatchRun {
    int status = -1;
    std::string console;
    std::vector<std::pair<std::string, std::size_t>> consoleLines;
    std::string log;
    std::string scratch;
    std::map<std::string, std::string> files;
    std::vector<FileOpRecord> record;
    bool failed = false;
};

class CommitOrder : public ::testing::Test {
protected:
    void SetUp() override {
        MakeDirectory(root_ / "home");
        MakeDirectory(root_ / "d");
    }

    // One run over fresh copies of the sources (`refused` gets a NUL byte: it is refused),
    // `groupFiles` to a group, syncs on `syncThreads` threads, failing as armed by `arm`.
    BatchRun RunBatch(std::size_t groupFiles, int syncThreads, bool replaceBackups,
                 const std::function<void(FaultyFileSystem&)>& arm = {},
                 const std::string& refused = {}, FileSystem* under = nullptr) {
        for (const auto& [name, bytes] : kSources) {
            WriteFile(root_ / ("d/" + name), name == refused ? bytes + '\0' : bytes);
            ::unlink((root_ / ("d/" + BackupOf(name))).c_str());
        }
        WriteFile(root_ / ("d/" + kOldBackupName), kOldBackup);
        ::unlink((root_ / "home/Pellux.TMP").c_str());

        RealFileSystem real;
        FaultyFileSystem files(under != nullptr ? *under : real);
        if (arm) arm(files);
        files.setRecording(true);
        ConsoleProbe probe(files);
        std::ostream console(&probe);
        BatchRun run;
        {
            Program program(console, &files, root_ / "home");
            program.SetUpDictionary();
            BatchServices services = program.batchServices();
            services.formatWorkers = 2;
            services.commitLimits.files = groupFiles;
            services.commitLimits.milliseconds = 0;
            services.commitLimits.syncThreads = syncThreads;
            std::vector<std::string> arguments = {root_ / "d/*.pas", "/B"};
            if (replaceBackups) arguments.push_back("/R");
            EXPECT_TRUE(HandleCommandLine(arguments, services, run.status));
        }
        run.failed = files.failed();
        run.record = files.record();
        run.console = probe.text;
        run.consoleLines = probe.lines;
        run.log = ReadFile(root_ / "home/Pellux.LOG");
        run.scratch = ReadFile(root_ / "home/Pellux.TMP");
        run.files = Snapshot(root_ / "d");
        return run;
    }

    std::string Path(const std::string& name) const { return root_ / ("d/" + name); }

    // The index of the first operation matching, at or after `from`; npos when none.
    static std::size_t Find(const std::vector<FileOpRecord>& record,
                            const std::function<bool(const FileOpRecord&)>& match,
                            std::size_t from = 0) {
        for (std::size_t i = from; i < record.size(); ++i) {
            if (match(record[i])) return i;
        }
        return std::string::npos;
    }
    static std::size_t RenameTo(const std::vector<FileOpRecord>& record, const std::string& to) {
        return Find(record, [&](const FileOpRecord& op) {
            return op.operation == "rename" && op.to == to && op.result == 0;
        });
    }
    static bool IsSyncOf(const FileOpRecord& op, const std::string& path) {
        return op.kind == FileOp::Sync && op.operation != "syncDirectory" && op.path == path &&
               op.result == 0;
    }

    TempTree root_;
};

TEST_F(CommitOrder, SyncsComeBeforeTheRenamesAndTheDirectoryBeforeTheLines) {
    for (const bool replaceBackups : {false, true}) {
        SCOPED_TRACE(replaceBackups ? "/R" : "no /R");
        const BatchRun run = RunBatch(2, 4, replaceBackups);
        ASSERT_EQ(run.status, 0) << run.console;
        const std::vector<FileOpRecord>& record = run.record;
        const std::string journal = root_ / "home/Pellux.JNL";
        for (const auto& [name, original] : kSources) {
            SCOPED_TRACE(name);
            const std::size_t source = RenameTo(record, Path(name));
            ASSERT_NE(source, std::string::npos) << "the source was not renamed into place";
            const std::string& newText = record[source].path;
            const std::size_t synced =
                Find(record, [&](const FileOpRecord& op) { return IsSyncOf(op, newText); });
            EXPECT_LT(synced, source) << "the new text was not synced before its rename";

            // The backup takes its name by a rename of its staged second name, or, where there
            // was no file of that name, by the link itself.
            const bool backedUp = replaceBackups || BackupOf(name) != kOldBackupName;
            const bool oldBackup = BackupOf(name) == kOldBackupName;
            std::size_t backup = RenameTo(record, Path(BackupOf(name)));
            if (!oldBackup) {
                EXPECT_EQ(backup, std::string::npos) << "a backup without an old one was renamed";
                backup = Find(record, [&](const FileOpRecord& op) {
                    return op.operation == "link" && op.to == Path(BackupOf(name)) && op.result == 0;
                });
            }
            ASSERT_EQ(backup != std::string::npos, backedUp);
            if (backedUp) {
                EXPECT_LT(backup, source) << "the source took its name before its backup";
                const std::string& staged = oldBackup ? record[backup].path : record[backup].to;
                // A second name of the original, synced in full: its data and its names.
                const std::size_t linked = Find(record, [&](const FileOpRecord& op) {
                    return op.operation == "link" && op.to == staged && op.result == 0;
                });
                ASSERT_NE(linked, std::string::npos);
                const std::size_t originalSynced = Find(record, [&](const FileOpRecord& op) {
                    return op.operation == "sync" && op.path == staged && op.result == 0;
                });
                EXPECT_LT(originalSynced, source) << "the original was not synced";
                if (oldBackup) {
                    EXPECT_LT(originalSynced, backup) << "the original was not synced";
                }
                const std::size_t nameSynced = Find(
                    record,
                    [&](const FileOpRecord& op) {
                        return op.operation == "syncDirectory" && op.path == root_ / "d";
                    },
                    linked);
                EXPECT_LT(nameSynced, source) << "the staged backup's name was not synced";
            }
            // The journal names the temporaries before the first rename that relies on it (a
            // backup linked as itself is named there before the link, and its directory is
            // synced with the journal).
            std::size_t lastEntry = std::string::npos;
            for (std::size_t i = 0; i < source; ++i) {
                if (record[i].path == journal && record[i].operation == "writeAt") lastEntry = i;
            }
            ASSERT_NE(lastEntry, std::string::npos);
            const std::size_t journalSynced = Find(
                record, [&](const FileOpRecord& op) { return IsSyncOf(op, journal); }, lastEntry);
            const std::size_t firstRename =
                BackupOf(name) == kOldBackupName && backedUp ? std::min(source, backup) : source;
            EXPECT_LT(journalSynced, firstRename) << "the journal was not synced";

            // The directory is synced after the renames, before the file's lines come out.
            const std::size_t directorySynced = Find(
                record,
                [&](const FileOpRecord& op) {
                    return op.operation == "syncDirectory" && op.path == root_ / "d";
                },
                source);
            ASSERT_NE(directorySynced, std::string::npos);
            const std::string line = Path(name) + " ";  // "<name> <n> lines"
            auto shown = std::find_if(run.consoleLines.begin(), run.consoleLines.end(),
                                      [&](const auto& l) { return l.first.starts_with(line); });
            ASSERT_NE(shown, run.consoleLines.end()) << run.console;
            EXPECT_GT(shown->second, directorySynced) << "the lines came out before the sync";
        }
    }
}

// Where syncs cost (so that they wait for the commit, each staged file holding its handles
// until then), a group ends before its files would hold more handles than the limit of open
// files leaves room for.
TEST_F(CommitOrder, AGroupHoldsNoMoreHandlesThanTheLimitLeaves) {
    class FewHandles : public RealFileSystem {
    public:
        std::size_t reserveHandles(std::size_t wanted) override { return std::min<std::size_t>(wanted, 4); }
        IoError sync(FileHandle handle) override { return Slowly(RealFileSystem::sync(handle)); }
        IoError syncData(FileHandle handle) override { return Slowly(RealFileSystem::syncData(handle)); }

    private:
        static IoError Slowly(IoError error) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            return error;
        }
    };
    FewHandles files;
    const BatchRun run = RunBatch(10, 4, true, {}, {}, &files);
    ASSERT_EQ(run.status, 0) << run.console;
    std::set<std::string> open;
    std::size_t most = 0, renamed = 0;
    for (const FileOpRecord& op : run.record) {
        if (op.result != 0 || !NameOf(op.path).starts_with(".")) continue;
        if (op.operation == "open") open.insert(op.path);
        if (op.operation == "close") open.erase(op.path);
        if (op.operation == "rename") ++renamed;
        most = std::max(most, open.size());
    }
    EXPECT_EQ(renamed, kSources.size() + 1);  // the sources, and c's old backup replaced
    EXPECT_LE(most, 4u);
    EXPECT_GE(most, 3u) << "the syncs did not wait for the commit";
}

// The folder's sync after the renames fails, in one group of all the files: every source was
// replaced by then, so every file's lines come out, and the failure is the last file's.
TEST_F(CommitOrder, AFailedFolderSyncAfterTheRenamesKeepsTheReportsOfTheFilesReplaced) {
    const BatchRun clean = RunBatch(kSources.size(), 0, true);
    ASSERT_EQ(clean.status, 0) << clean.console;
    // The place of that sync among the run's syncs: the last one of the folder.
    int syncs = 0, last = 0;
    for (const FileOpRecord& op : clean.record) {
        if (op.kind != FileOp::Sync) continue;
        ++syncs;
        if (op.operation == "syncDirectory" && op.path == root_ / "d") last = syncs;
    }
    ASSERT_GT(last, 0);
    const BatchRun run = RunBatch(kSources.size(), 0, true,
                                  [&](FaultyFileSystem& files) { files.failNth(FileOp::Sync, last, EIO); });
    ASSERT_TRUE(run.failed);
    EXPECT_EQ(run.status, 1);
    for (const auto& [name, original] : kSources) {
        EXPECT_EQ(run.files.at(name), clean.files.at(name)) << name;
        EXPECT_NE(run.console.find(Path(name) + " saved as "), std::string::npos)
            << name << "'s lines were dropped:\n" << run.console;
    }
    const std::string lastSource = Path(kSources.back().first);
    EXPECT_NE(run.log.find("File_Err -- Write " + lastSource), std::string::npos) << run.log;
}

// The same failure, met by the grouped run and by a run one file at a time, ends the same way.
TEST_F(CommitOrder, AFailedStepEndsAsInARunOneFileAtATime) {
    struct Failure {
        const char* what;
        FileOp kind;
        std::string pathPart;
        std::string refused;         // a file after the failing one that is refused
        bool onlyReplacing = false;  // the step is only taken with /R
    };
    const std::vector<Failure> failures = {
        {"b's new text cannot be synced", FileOp::Sync, "/.b.pas.", ""},
        {"b's original cannot be synced (through its backup's name)", FileOp::Sync, "/b.~as", ""},
        {"b's source cannot be renamed", FileOp::Rename, "/.b.pas.", ""},
        {"c's old backup cannot be replaced", FileOp::Rename, "/.c.~as.", "", true},
        {"b's new text cannot be made", FileOp::Open, "/.b.pas.", ""},
        {"d's new text cannot be synced, in the second group", FileOp::Sync, "/.d.pas.", ""},
        {"a's new text cannot be synced, b refused after it", FileOp::Sync, "/.a.pas.", "b.pas"},
        {"c's source cannot be renamed (its old backup kept)", FileOp::Rename, "/.c.pas.", ""},
    };
    for (const Failure& failure : failures) {
        for (const bool replaceBackups : {false, true}) {
            if (failure.onlyReplacing && !replaceBackups) continue;
            SCOPED_TRACE(std::string(failure.what) + (replaceBackups ? " (/R)" : ""));
            auto arm = [&](FaultyFileSystem& files) {
                files.failFirstOn(failure.kind, failure.pathPart, EIO);
            };
            const BatchRun alone = RunBatch(1, 0, replaceBackups, arm, failure.refused);
            const BatchRun grouped = RunBatch(3, 4, replaceBackups, arm, failure.refused);
            ASSERT_TRUE(alone.failed);
            ASSERT_TRUE(grouped.failed);
            EXPECT_EQ(alone.status, 1);
            EXPECT_EQ(grouped.status, alone.status);
            EXPECT_EQ(WithoutFigures(grouped.console), WithoutFigures(alone.console));
            EXPECT_EQ(WithoutFigures(grouped.log), WithoutFigures(alone.log));
            EXPECT_EQ(grouped.scratch, alone.scratch);
            EXPECT_EQ(grouped.files, alone.files);

            // After the failed step, nothing of a later file takes a name.
            const std::size_t failed = Find(grouped.record, [](const FileOpRecord& op) {
                return op.result != 0 && op.path.find("/d/") != std::string::npos;
            });
            ASSERT_NE(failed, std::string::npos);
            const std::string part = failure.pathPart.substr(failure.pathPart[1] == '.' ? 2 : 1);
            const std::string failing = part.substr(0, 1);
            for (std::size_t i = failed + 1; i < grouped.record.size(); ++i) {
                const FileOpRecord& op = grouped.record[i];
                if (op.operation != "rename") continue;
                const std::string file = NameOf(op.to).substr(0, 1);
                EXPECT_LE(file, failing) << op.path << " renamed after the failure";
            }
        }
    }
}

// What a power loss may keep of a run: the operations up to some point, where the renames and
// links that no later directory sync (before that point) holds may each be kept or lost, and a
// file's data only lasts when a sync of it came before that point. The originals themselves are
// taken as never synced (an editor saved them a moment ago).
class CrashModel {
public:
    CrashModel(const std::vector<FileOpRecord>& record, const std::string& directory,
               const std::map<std::string, std::string>& initial)
        : record_(record), directory_(directory) {
        for (const auto& [name, tag] : initial) {
            initialNames_[directory + "/" + name] = static_cast<int>(tags_.size());
            tags_.push_back(tag);
            dataSyncedAt_.push_back(tag.starts_with("old backup") ? -1 : kNever);
        }
        // Which file each operation on a name or a handle reached, in the run as it happened.
        std::map<std::string, int> names = initialNames_;
        for (std::size_t i = 0; i < record.size(); ++i) {
            const FileOpRecord& op = record[i];
            if (op.result != 0 || DirectoryOf(op.path) != directory_) continue;
            if (op.operation == "open" && !names.count(op.path)) {
                madeBy_[i] = static_cast<int>(tags_.size());
                const std::string name = NameOf(op.path);  // ".a.pas.<pid>.<n>.tmp"
                tags_.push_back("new " + name.substr(1, name.find('.', 1) + 3));
                dataSyncedAt_.push_back(kNever);
            } else if ((op.operation == "sync" || op.operation == "syncData") &&
                       names.count(op.path)) {
                int& at = dataSyncedAt_[names[op.path]];
                at = std::min(at, static_cast<int>(i));
            }
            if (IsNameOperation(i)) {
                Apply(i, names);
                nameOperations_.push_back(i);
            }
        }
    }

    // Calls `check` with the names and what each leads to, for every crash state modelled.
    template <typename Check>
    void ForEachState(Check check) const {
        for (std::size_t end = 0; end <= record_.size(); ++end) {
            std::vector<std::size_t> free;  // name operations before `end` no sync holds
            for (std::size_t index : nameOperations_) {
                if (index < end && !Held(index, end)) free.push_back(index);
            }
            // All the free ones kept, all lost, and each one alone kept or alone lost.
            std::vector<std::set<std::size_t>> choices = {{}, {free.begin(), free.end()}};
            for (std::size_t f : free) {
                choices.push_back({f});
                std::set<std::size_t> others(free.begin(), free.end());
                others.erase(f);
                choices.push_back(others);
            }
            for (const std::set<std::size_t>& kept : choices) {
                std::map<std::string, int> names = initialNames_;
                for (std::size_t index : nameOperations_) {
                    if (index >= end) break;
                    if (Held(index, end) || kept.count(index)) Apply(index, names);
                }
                check(end, names, [&](int file) {
                    return dataSyncedAt_[file] < static_cast<int>(end) ? tags_[file]
                                                                       : "lost " + tags_[file];
                });
            }
        }
    }

private:
    static constexpr int kNever = 1 << 30;
    bool IsNameOperation(std::size_t index) const {
        const FileOpRecord& op = record_[index];
        if (op.result != 0) return false;
        if (op.operation == "open") return madeBy_.count(index) != 0;
        return op.operation == "rename" || op.operation == "link" || op.operation == "remove";
    }
    void Apply(std::size_t index, std::map<std::string, int>& names) const {
        const FileOpRecord& op = record_[index];
        if (op.operation == "open") {
            names[op.path] = madeBy_.at(index);
        } else if (op.operation == "link" && names.count(op.path)) {
            names[op.to] = names.at(op.path);
        } else if (op.operation == "rename" && names.count(op.path)) {
            names[op.to] = names.at(op.path);
            names.erase(op.path);
        } else if (op.operation == "remove") {
            names.erase(op.path);
        }
    }
    // A directory sync of the operation's directory between it and `end`.
    bool Held(std::size_t index, std::size_t end) const {
        const FileOpRecord& op = record_[index];
        const std::string directory = DirectoryOf(op.to.empty() ? op.path : op.to);
        for (std::size_t i = index + 1; i < end; ++i) {
            if (record_[i].operation == "syncDirectory" && record_[i].path == directory &&
                record_[i].result == 0)
                return true;
        }
        return false;
    }

    const std::vector<FileOpRecord>& record_;
    std::string directory_;
    std::map<std::string, int> initialNames_;
    std::map<std::size_t, int> madeBy_;  // the opens that made a file, and which
    std::vector<std::string> tags_;
    std::vector<int> dataSyncedAt_;
    std::vector<std::size_t> nameOperations_;
};

TEST_F(CommitOrder, APowerLossKeepsEverySourceOldOrNewAndEveryBackupExact) {
    for (const bool replaceBackups : {false, true}) {
        SCOPED_TRACE(replaceBackups ? "/R" : "no /R");
        const BatchRun run = RunBatch(2, 4, replaceBackups);
        ASSERT_EQ(run.status, 0) << run.console;
        std::map<std::string, std::string> initial;
        for (const auto& [name, bytes] : kSources) initial[name] = "original " + name;
        initial[kOldBackupName] = "old backup";
        const CrashModel model(run.record, root_ / "d", initial);
        int states = 0;
        model.ForEachState([&](std::size_t end, const std::map<std::string, int>& names,
                               const auto& contents) {
            ++states;
            for (const auto& [name, bytes] : kSources) {
                const auto source = names.find(Path(name));
                if (source == names.end()) {
                    ADD_FAILURE() << name << " is gone after " << end << " operations";
                    continue;
                }
                const std::string text = contents(source->second);
                const bool old = text.ends_with("original " + name);  // as unsafe as before
                if (!old && text != "new " + name) {
                    ADD_FAILURE() << name << " holds " << text << " after " << end
                                  << " operations";
                }
                // A replaced source's original lasts: under its backup's name, or under the
                // staged name that the next run puts in place (the journal has it).
                const bool backedUp = replaceBackups || BackupOf(name) != kOldBackupName;
                if (!old && backedUp) {
                    const bool kept = std::any_of(names.begin(), names.end(), [&](const auto& n) {
                        return contents(n.second) == "original " + name &&
                               (n.first == Path(BackupOf(name)) ||
                                NameOf(n.first).starts_with("." + BackupOf(name) + "."));
                    });
                    if (!kept) {
                        ADD_FAILURE() << "the original of " << name << " is lost after " << end
                                      << " operations";
                    }
                }
                const auto backup = names.find(Path(BackupOf(name)));
                if (backup == names.end()) continue;
                const std::string kept = contents(backup->second);
                const bool exact = kept == "original " + name ||
                                   (old && kept.ends_with("original " + name)) ||
                                   (BackupOf(name) == kOldBackupName && kept == "old backup");
                if (!exact) {
                    ADD_FAILURE() << BackupOf(name) << " holds " << kept << " while " << name
                                  << " holds " << text << " after " << end << " operations";
                }
            }
        });
        EXPECT_GT(states, static_cast<int>(run.record.size()));
    }
}

}  // namespace
}  // namespace pellux
