// Formatting on worker threads while the batch driver does the file operations in file order.
//
// A worker owns a whole engine (settings store, Token Name Table, capitalizer, progress, abort
// channel and console of its own), lays out a document already loaded into memory and checks
// that the output holds the source's tokens. Workers touch no file and no object of the
// program's but the dictionary, which they only read: the driver hands a file to a worker only
// while the dictionary is loaded (or not used), and nothing changes it during a batch run.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "document/document.h"

namespace pellux {

class Dictionary;
class FileSystem;
class SettingsStore;
class TokenNameTable;

// One file's formatting. The driver fills in the inputs, submits it, and reads the results
// once Wait has returned; a job stays where it is until then.
struct FormatJob {
    SourceDocument* document = nullptr;
    const SettingsStore* settings = nullptr;  // applied for this file by the driver
    // When given, the file's bytes, which the worker first makes the document's text (named
    // `name`; `loadError` and `load` then tell how that went). The engine runs only on a text
    // that loaded cleanly and is not protected.
    const std::string* bytes = nullptr;
    std::string name;
    IoError* loadError = nullptr;
    LoadReport* load = nullptr;

    // The run ended without an abort and its output holds the source's tokens; anything else
    // (an abort, a failed check, a failure of the worker itself) is false, and the driver then
    // formats the file itself, so that what is reported is what a run one file at a time says.
    bool formatted = false;
    std::string output;   // the laid-out text, in the source's line-end style
    std::string console;  // what the run wrote to the console (progress dots)
    int lastLine = -1;    // the line the run's scanner ended on, for reports after it

private:
    friend class FormatWorkers;
    bool done_ = false;
};

class FormatWorkers {
public:
    // `count` threads, each with an engine like the one `settings` and `tokenNames` serve as
    // they stand now. `files` is only held by the engines, never used: their output goes to
    // memory and their settings come with each job.
    FormatWorkers(int count, const SettingsStore& settings, const TokenNameTable& tokenNames,
                  Dictionary& dictionary, FileSystem& files, bool showProgress);
    // Jobs not yet started are dropped; the threads finish the job in hand and end.
    ~FormatWorkers();
    FormatWorkers(const FormatWorkers&) = delete;
    FormatWorkers& operator=(const FormatWorkers&) = delete;

    // The jobs are queued in order and one sleeping worker is woken for them.
    void Submit(const std::vector<FormatJob*>& jobs);
    void Wait(FormatJob& job);
    int count() const { return static_cast<int>(workers_.size()); }

private:
    struct Worker;
    void Work(Worker& worker);

    std::mutex mutex_;
    std::condition_variable workWaiting_;
    std::condition_variable jobDone_;
    std::deque<FormatJob*> queue_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
};

// The number of workers a batch run uses: PELLUX_WORKERS when it is set to 0..64; otherwise one
// fewer than the machine's cores, at most eight (one core stays with the driver's file
// operations; a single core gets none, and files are then formatted one at a time).
int DefaultFormatWorkers();

}  // namespace pellux
