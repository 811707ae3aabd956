// Whole batch runs over a small tree held in memory, with arbitrary command-line arguments (the
// input split at NUL bytes): the run ends, each source is either untouched or its complete
// reformatted text, every backup is a byte-exact copy of its source (an old backup stays without
// /R), the dictionary is never touched and no temporary file is left behind; with worker threads
// or without.
#include <cstddef>
#include <cstdint>

#include "app/program.h"
#include "fuzz_support.h"

namespace {

using namespace pellux;
using namespace pellux::fuzzing;

const std::map<std::string, std::string>& Sources() {
    static const std::map<std::string, std::string> sources = {
        {"/mem/A.PAS", "program a;\nbegin\n  if x then y else z\nend.\n"},
        {"/mem/b.pas", "program b;\r\nvar i: integer;\r\nbegin\r\n  for i := 1 to 2 do f(i)\r\nend.\r\n"},
        {"/mem/c.pp", "unit c;\ninterface\nprocedure p;\nimplementation\nprocedure p;\nbegin\nend;\nend.\n"},
    };
    return sources;
}
const std::string kOldBackupPath = "/mem/c.~p";
const std::string kOldBackup = "an old backup\n";

void PutTree(MemoryFileSystem& files) {
    files.files.clear();
    for (const auto& [path, bytes] : Sources()) files.put(path, bytes);
    files.put(kIniPath, SerializeSettings(DefaultSettings()));
    files.put(kCapPath, kSmallDictionary);
    files.put(kOldBackupPath, kOldBackup);
}

int RunBatch(MemoryFileSystem& files, const std::vector<std::string>& arguments, int workers) {
    std::ostringstream console;
    Program program(console, &files, MemoryFileSystem::kRoot);
    program.SetUpDictionary();
    BatchServices services = program.batchServices();
    services.formatWorkers = workers;
    int status = 0;
    HandleCommandLine(arguments, services, status);
    return status;
}

// What a run over every source makes of each.
const std::map<std::string, std::string>& Reformatted() {
    static const std::map<std::string, std::string> result = [] {
        MemoryFileSystem files;
        PutTree(files);
        RunBatch(files, {"/mem/*.p*", "/B", "/S"}, 0);
        std::map<std::string, std::string> texts;
        for (const auto& [path, bytes] : Sources()) {
            const std::string* now = files.get(path);
            Require(now != nullptr && *now != bytes, "the clean run did not reformat " + path);
            texts[path] = *now;
        }
        return texts;
    }();
    return result;
}

std::string BackupPath(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return path.substr(0, dot) + ".~" + path.substr(dot + 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::map<std::string, std::string>& reformatted = Reformatted();
    std::vector<std::string> arguments;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size() && arguments.size() < 8; ++i) {
        if (i == bytes.size() || bytes[i] == '\0') {
            arguments.emplace_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    MemoryFileSystem files;
    PutTree(files);
    // Whether /R is among the switches, as the program reads the arguments.
    const bool replaceBackups =
        ReadCommandLine(arguments, FileSystemPathTests(files)).replaceBackups();
    // One file at a time or with one or two worker threads, as the input's length says.
    const int status = RunBatch(files, arguments, static_cast<int>(size % 3));
    Require(status == 0 || status == 1, "exit status " + std::to_string(status));
    for (const auto& [path, original] : Sources()) {
        const std::string* now = files.get(path);
        Require(now != nullptr, path + " is gone");
        Require(*now == original || *now == reformatted.at(path),
                path + " is neither its original nor its reformatted text:\n" + Excerpt(*now));
        const std::string* backup = files.get(BackupPath(path));
        if (BackupPath(path) == kOldBackupPath) {
            Require(backup != nullptr &&
                        (*backup == kOldBackup || (replaceBackups && *backup == original)),
                    "the old backup " + kOldBackupPath + " was changed");
        } else if (backup != nullptr) {
            Require(*backup == original, "backup of " + path + " is not exact");
        }
    }
    Require(*files.get(kCapPath) == kSmallDictionary, "the dictionary was changed");
    for (const auto& [path, contents] : files.files) {
        Require(NameOf(path).front() != '.', "a temporary was left: " + path);
    }
    Require(!files.openHandles(), "a file is still open after the run");
    return 0;
}
