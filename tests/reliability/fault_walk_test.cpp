// A batch run over a few files with every single I/O step failing in turn: for each kind of
// step (open, read, write, sync, rename, close) and every n up to the number of such steps a
// clean run makes, the n-th one fails; once with the files replaced one at a time, once with all
// of them committed as one group (syncs in file order, so that the n-th step is always the
// same). Whatever fails, each source is either untouched or completely reformatted, every backup
// the run wrote is a byte-exact copy of its source's original, an old backup kept without /R
// stays as it was, no temporary file is left beside the sources, and the run says that it
// failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <sstream>

#include "app/program.h"
#include "options/settings.h"
#include "reliability/reliability_support.h"

namespace pellux {
namespace {

using namespace reliability;

// Three line-end styles, and one file with an old backup beside it.
const std::map<std::string, std::string> kSources = {
    {"a.pas", "program a;\nvar i: integer;\nbegin\n  for i := 1 to 3 do writeln(i)\nend.\n"},
    {"b.pas", "program b;\r\nbegin\r\n  if true then\r\n    writeln('b')\r\nend.\r\n"},
    {"c.pas", "program c;\rbegin\r  repeat until true\rend.\r"},
};
const std::string kOldBackupName = "c.~as";
// The user's own settings, so that a run that silently fell back to the defaults shows.
std::string UserSettings() {
    Settings settings = DefaultSettings();
    settings.indentSpaces = static_cast<std::int16_t>(settings.indentSpaces == 5 ? 3 : 5);
    return SerializeSettings(settings);
}
const std::string kOldBackup = "an old backup of c, kept without /R\n";

// Forwards every step to another file system and writes down the steps of one kind with their
// file names, so that a failure message can say which step it was.
class StepRecorder : public FileSystem {
public:
    StepRecorder(FileSystem& inner, FileOp kind) : inner_(inner), kind_(kind) {}
    const std::vector<std::string>& steps() const { return steps_; }

    IoError open(const std::string& path, OpenMode mode, FileHandle& handle,
                 unsigned permissions = 0666) override {
        const IoError e = inner_.open(path, mode, handle, permissions);
        if (e == 0) {
            names_[handle] = path + (mode == OpenMode::Read     ? " (read)"
                                     : mode == OpenMode::Update ? " (kept)"
                                                                : " (written)");
        }
        Note(FileOp::Open, "open " + path + (mode == OpenMode::Read     ? " to read"
                                             : mode == OpenMode::Update ? " to keep"
                                                                        : " to write"));
        return e;
    }
    IoError read(FileHandle h, char* buffer, std::size_t size, std::size_t& got) override {
        Note(FileOp::Read, "read " + names_[h]);
        return inner_.read(h, buffer, size, got);
    }
    IoError write(FileHandle h, const char* data, std::size_t size) override {
        Note(FileOp::Write, "write " + names_[h]);
        return inner_.write(h, data, size);
    }
    IoError sync(FileHandle h) override {
        Note(FileOp::Sync, "sync " + names_[h]);
        return inner_.sync(h);
    }
    IoError syncData(FileHandle h) override {
        Note(FileOp::Sync, "sync data of " + names_[h]);
        return inner_.syncData(h);
    }
    IoError syncDirectory(const std::string& d) override {
        Note(FileOp::Sync, "sync directory " + d);
        return inner_.syncDirectory(d);
    }
    IoError readAt(FileHandle h, std::uint64_t offset, char* buffer, std::size_t size,
                   std::size_t& got) override {
        Note(FileOp::Read, "read " + names_[h]);
        return inner_.readAt(h, offset, buffer, size, got);
    }
    IoError writeAt(FileHandle h, std::uint64_t offset, const char* data,
                    std::size_t size) override {
        Note(FileOp::Write, "write " + names_[h]);
        return inner_.writeAt(h, offset, data, size);
    }
    IoError truncate(FileHandle h, std::uint64_t size) override {
        Note(FileOp::Write, "truncate " + names_[h]);
        return inner_.truncate(h, size);
    }
    IoError setPermissions(FileHandle h, unsigned permissions) override {
        return inner_.setPermissions(h, permissions);
    }
    IoError close(FileHandle h) override {
        Note(FileOp::Close, "close " + names_[h]);
        return inner_.close(h);
    }
    IoError rename(const std::string& from, const std::string& to) override {
        Note(FileOp::Rename, "rename " + from + " to " + to);
        return inner_.rename(from, to);
    }
    IoError link(const std::string& from, const std::string& to) override {
        return inner_.link(from, to);
    }
    IoError remove(const std::string& path) override { return inner_.remove(path); }
    IoError status(const std::string& path, FileStatus& st, bool follow) override {
        return inner_.status(path, st, follow);
    }
    IoError handleStatus(FileHandle h, FileStatus& st) override {
        return inner_.handleStatus(h, st);
    }
    IoError readLink(const std::string& path, std::string& target) override {
        return inner_.readLink(path, target);
    }
    IoError listDirectory(const std::string& d, std::vector<std::string>& names) override {
        return inner_.listDirectory(d, names);
    }
    IoError checkWritable(const std::string& path) override { return inner_.checkWritable(path); }
    IoError currentDirectory(std::string& d) override { return inner_.currentDirectory(d); }
    IoError setCurrentDirectory(const std::string& d) override {
        return inner_.setCurrentDirectory(d);
    }
    IoError executablePath(std::string& path) override { return inner_.executablePath(path); }
    IoError memoryFigures(MemoryFigures& figures) override {
        return inner_.memoryFigures(figures);
    }
    IoError lockExclusive(FileHandle h) override { return inner_.lockExclusive(h); }

private:
    void Note(FileOp kind, std::string step) {
        if (kind == kind_) steps_.push_back(std::move(step));
    }

    FileSystem& inner_;
    FileOp kind_;
    std::vector<std::string> steps_;
    std::map<FileHandle, std::string> names_;
};

struct Outcome {
    int status = -1;
    std::string console;
    std::string log;
    std::map<std::string, std::string> files;  // name -> bytes in the source directory
    bool failed = false;                       // the armed step did fail
    std::vector<std::string> steps;            // the steps of the failing kind, in order
};

class FaultWalk : public ::testing::Test {
protected:
    // One batch run in a fresh tree, with the n-th step of `kind` failing (n = 0: none).
    Outcome RunWithFault(FileOp kind, int n, bool replaceBackups, int* counted = nullptr,
                         std::size_t groupFiles = 1) {
        TempTree root;
        MakeDirectory(root / "home");
        WriteFile(root / "home/Pellux.INI", UserSettings());
        MakeDirectory(root / "d");
        for (const auto& [name, bytes] : kSources) WriteFile(root / ("d/" + name), bytes);
        WriteFile(root / ("d/" + kOldBackupName), kOldBackup);

        RealFileSystem real;
        FaultyFileSystem faulty(real);
        faulty.failNth(kind, n, EIO);
        StepRecorder files(faulty, kind);
        std::ostringstream console;
        Outcome outcome;
        {
            Program program(console, &files, root / "home");
            program.SetUpDictionary();
            std::vector<std::string> arguments = {root / "d/*.pas", "/B", "/S"};
            if (replaceBackups) arguments.push_back("/R");
            int status = -1;
            BatchServices services = program.batchServices();
            services.commitLimits.files = groupFiles;
            services.commitLimits.milliseconds = 0;
            services.commitLimits.syncThreads = 0;
            EXPECT_TRUE(HandleCommandLine(arguments, services, status));
            outcome.status = status;
        }
        if (counted != nullptr) *counted = faulty.count(kind);
        outcome.failed = faulty.failed();
        outcome.steps = files.steps();
        outcome.console = console.str();
        outcome.log = ReadFile(root / "home/Pellux.LOG");
        outcome.files = Snapshot(root / "d");
        return outcome;
    }

    // What a run without faults makes of each source.
    void SetUp() override {
        const Outcome clean = RunWithFault(FileOp::Any, 0, false);
        ASSERT_EQ(clean.status, 0) << clean.console << clean.log;
        for (const auto& [name, original] : kSources) {
            ASSERT_TRUE(clean.files.count(name));
            reformatted_[name] = clean.files.at(name);
            ASSERT_NE(reformatted_[name], original) << name << " is not changed by a clean run";
        }
    }

    // A failed step that cannot change the outcome may pass unreported: the batch lock (the run
    // goes on without it), the start-up read of the settings, closing a file that was only read,
    // and looking for a file that is not there anyway (the failure reads as "no such file"). The
    // run must then end exactly as a run without the fault.
    static bool Harmless(const std::string& step) {
        if (step.find("/home/Pellux.LCK") != std::string::npos) return true;
        // The journal of temporaries serves only the clean-up after a crash: without it the run
        // goes on.
        if (step.find("/home/Pellux.JNL") != std::string::npos) return true;
        // The start-up read of the user's settings: every run reads them again, and a run that
        // used other settings would not end as the clean one did.
        if (step.find("/home/Pellux.INI") != std::string::npos) return true;
        // Keeping the scratch file open for the run: without it every text goes through the
        // scratch file opened afresh, as in a run one file at a time.
        if (step.starts_with("open ") && step.ends_with(" to keep")) return true;
        // Closing a file that was only read, or the scratch file kept open for the whole run
        // (every text it held was read back before its source was replaced).
        return step.starts_with("close ") && (step.ends_with(" (read)") || step.ends_with(" (kept)"));
    }
    bool SameAsClean(const Outcome& o) const {
        for (const auto& [name, original] : kSources) {
            if (!o.files.count(name) || o.files.at(name) != reformatted_.at(name)) return false;
            const std::string backup = name.substr(0, name.size() - 4) + ".~as";
            if (backup != kOldBackupName &&
                (!o.files.count(backup) || o.files.at(backup) != original)) {
                return false;
            }
        }
        return o.status == 0;
    }

    // Every property of a run with one failed step; returns the broken ones.
    std::vector<std::string> Check(const Outcome& o, bool replaceBackups, const std::string& step,
                                   bool absentBefore) {
        std::vector<std::string> broken;
        for (const auto& [name, original] : kSources) {
            auto it = o.files.find(name);
            if (it == o.files.end()) {
                broken.push_back(name + " is gone");
            } else if (it->second != original && it->second != reformatted_.at(name)) {
                broken.push_back(name + " is neither its original nor its reformatted text:\n" +
                                 it->second);
            }
            const std::string backup = name.substr(0, name.size() - 4) + ".~as";
            auto b = o.files.find(backup);
            if (backup == kOldBackupName) {
                const bool kept = b != o.files.end() && b->second == kOldBackup;
                const bool fresh = b != o.files.end() && b->second == original;
                if (!(kept || (replaceBackups && fresh))) {
                    broken.push_back("the old backup " + backup + " was changed or lost");
                }
            } else if (b != o.files.end() && b->second != original) {
                broken.push_back("backup " + backup + " is not a copy of the original:\n" +
                                 b->second);
            }
        }
        for (const auto& [name, bytes] : o.files) {
            const bool known = kSources.count(name) || name.ends_with(".~as");
            if (!known) broken.push_back("stray file beside the sources: " + name);
        }
        const bool probe = step.ends_with(" to read") && absentBefore;
        if (o.status == 0 && SameAsClean(o) && (Harmless(step) || probe)) return broken;
        if (o.status != 1) broken.push_back("exit status " + std::to_string(o.status));
        const bool frame = o.console.find("Error in processing, see LogFile.") != std::string::npos;
        const bool consoleLine = o.console.find("IOResult = ") != std::string::npos;
        if (!frame && !consoleLine) broken.push_back("no error frame and no console line");
        // The log names the failure whenever the log itself could be written.
        const bool logFailed = o.console.find("Cannot open Log File") != std::string::npos ||
                               o.console.find("Pellux.LOG -- IOResult") != std::string::npos;
        if (frame && !logFailed && o.log.find("IOResult = ") == std::string::npos &&
            o.log.find("Cannot open") == std::string::npos) {
            broken.push_back("the log does not say what failed");
        }
        return broken;
    }

    void Walk(bool replaceBackups) {
        for (const std::size_t groupFiles : {std::size_t{1}, kSources.size()}) {
            Walk(replaceBackups, groupFiles);
        }
    }
    void Walk(bool replaceBackups, std::size_t groupFiles) {
        SCOPED_TRACE("groups of " + std::to_string(groupFiles) + " files");
        const std::vector<std::pair<FileOp, const char*>> kinds = {
            {FileOp::Open, "open"},     {FileOp::Read, "read"},   {FileOp::Write, "write"},
            {FileOp::Sync, "sync"},     {FileOp::Rename, "rename"}, {FileOp::Close, "close"},
        };
        for (const auto& [kind, kindName] : kinds) {
            int steps = 0;
            RunWithFault(kind, 0, replaceBackups, &steps, groupFiles);
            EXPECT_GT(steps, 0) << kindName;
            for (int n = 1; n <= steps; ++n) {
                const Outcome o = RunWithFault(kind, n, replaceBackups, nullptr, groupFiles);
                ASSERT_TRUE(o.failed) << kindName << " " << n << " of " << steps;
                const std::string step =
                    n <= static_cast<int>(o.steps.size()) ? o.steps[n - 1] : "?";
                for (const std::string& problem :
                     Check(o, replaceBackups, step, AbsentBefore(step))) {
                    ADD_FAILURE() << kindName << " step " << n << " of " << steps
                                  << (replaceBackups ? " (/R)" : "") << " failed (" << step
                                  << "): " << problem
                                  << "\n--- console ---\n"
                                  << o.console << "--- log ---\n"
                                  << o.log;
                }
            }
        }
    }

    // The step opens a file that does not exist before the run (and the run does not make it
    // before that step: only backups of sources without one are looked for).
    static bool AbsentBefore(const std::string& step) {
        if (!step.starts_with("open ")) return false;
        const std::string path = step.substr(5, step.size() - 5 - std::string(" to read").size());
        const std::string name = NameOf(path);
        if (name == "Pellux.CAP") return true;
        return name.ends_with(".~as") && name != kOldBackupName;
    }

    std::map<std::string, std::string> reformatted_;
};

TEST_F(FaultWalk, EveryFailedStepKeepsTheTextAndIsReported) { Walk(false); }

TEST_F(FaultWalk, EveryFailedStepKeepsTheTextAndIsReportedWithReplacedBackups) { Walk(true); }

}  // namespace
}  // namespace pellux
