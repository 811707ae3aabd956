/*
 * Runs format jobs on a fixed set of threads, each with its own engine. Submit puts jobs in a
 * queue, Work takes them out one by one and lets its Worker fill in the results, and Wait blocks
 * until a job is marked done. The queue, the stop flag and the done marks are guarded by one
 * mutex, which is not held while a job is formatted. A job that fails in any way is still marked
 * done, with `formatted` false.
 */
#include "batch/format_workers.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <thread>

#include "report/messages.h"
#include "report/progress.h"
#include "capitalize/capitalize.h"
#include "document/document.h"
#include "engine/engine.h"
#include "engine/line_builder.h"
#include "engine/same_tokens.h"
#include "options/settings.h"
#include "tokens/token_kinds.h"

namespace pellux {

struct FormatWorkers::Worker {
    Worker(const SettingsStore& model, const TokenNameTable& names, Dictionary& dictionary,
           FileSystem& files, bool showProgress)
        : messages(console),
          abort(messages),
          settings(model.preferencePath(), files, messages),
          tokenNames(names),
          capitalizer(settings, tokenNames, dictionary, messages),
          progress(messages),
          engine(EngineServices{settings, abort, tokenNames, files, &capitalizer, &progress,
                                /*applySettings=*/false}) {
        messages.setInteractive(false);
        progress.setShowProgress(showProgress);
    }

    // Runs the engine as the driver would, into memory, then the token check.
    void Format(FormatJob& job) {
        settings.AdoptAppliedSettings(*job.settings);
        settings.working().promptForNewWords = false;  // nothing is ever asked in batch mode
        // `loadError` and `load` must be set whenever `bytes` is. An early return here leaves
        // `formatted` false, as Submit set it.
        if (job.bytes != nullptr) {
            *job.loadError = job.document->LoadText(job.name, *job.bytes, job.load);
            if (*job.loadError != 0 || !job.load->clean() ||
                job.document->IsProtected(settings.working().excludeStartComment))
                return;
        }
        // The stream lives as long as the worker, so the previous job's text has to go before this
        // run writes.
        console.str({});
        StringSink sink;
        engine.StartRun(*job.document, sink);
        if (!abort.aborted()) engine.RunAll();
        engine.FinishRun();
        job.lastLine = abort.reportLine();
        job.console = console.str();
        if (abort.aborted()) return;
        // The comparison reads sink.text, so the move comes after it. `output` is filled even when
        // the tokens differ, which makes `formatted` the field to test.
        const TokenComparison check = CompareTokenSequences(
            job.document->lines(), SplitTextLines(sink.text), settings.working());
        job.output = std::move(sink.text);
        job.formatted = check.same;
    }

    // Members are built in this order and destroyed in reverse: the messages need the console, the
    // abort channel needs the messages, and the engine needs nearly all of them.
    std::ostringstream console;
    Messages messages;
    AbortChannel abort;
    SettingsStore settings;
    TokenNameTable tokenNames;
    Capitalizer capitalizer;
    Progress progress;
    Engine engine;
    std::thread thread;
};

FormatWorkers::FormatWorkers(int count, const SettingsStore& settings,
                             const TokenNameTable& tokenNames, Dictionary& dictionary,
                             FileSystem& files, bool showProgress) {
    // A count of 0 starts no thread, and a submitted job would then never be done.
    for (int i = 0; i < count; ++i) {
        workers_.push_back(
            std::make_unique<Worker>(settings, tokenNames, dictionary, files, showProgress));
    }
    // Threads start only once workers_ is complete, and each gets a pointer to a heap object that
    // does not move.
    for (auto& worker : workers_) {
        worker->thread = std::thread([this, w = worker.get()] { Work(*w); });
    }
}

FormatWorkers::~FormatWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that no worker can miss it between testing its condition and
        // going to sleep. Dropped jobs are never marked done, so no Wait on them may be
        // outstanding.
        stopping_ = true;
        queue_.clear();
    }
    workWaiting_.notify_all();
    for (auto& worker : workers_) worker->thread.join();
}

void FormatWorkers::Submit(const std::vector<FormatJob*>& jobs) {
    {
        std::lock_guard lock(mutex_);
        for (FormatJob* job : jobs) {
            job->formatted = false;
            job->done_ = false;
            queue_.push_back(job);
        }
    }
    // The woken worker goes on taking jobs until the queue is empty, so one notification is enough
    // to get them all done.
    workWaiting_.notify_one();
}

void FormatWorkers::Wait(FormatJob& job) {
    std::unique_lock lock(mutex_);
    jobDone_.wait(lock, [&] { return job.done_; });
}

void FormatWorkers::Work(Worker& worker) {
    for (;;) {
        FormatJob* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            workWaiting_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Tested before the queue, so a stopping worker takes no further job.
            if (stopping_) return;
            job = queue_.front();
            queue_.pop_front();
        }
        try {
            worker.Format(*job);
        } catch (const std::exception&) {
            // Out of memory in a worker: the driver formats the file itself and meets the
            // failure where the program handles it.
            job->formatted = false;
            job->output.clear();
        }
        {
            std::lock_guard lock(mutex_);
            // Reached after an exception too, or Wait would block forever. Taking the mutex also
            // makes the job's results visible to the thread that waits.
            job->done_ = true;
        }
        // Waiters may want different jobs, and waking just one could pick a thread whose job is
        // not done yet.
        jobDone_.notify_all();
    }
}

int DefaultFormatWorkers() {
    // PELLUX_WORKERS, a number from 0 to 64, overrides the choice (0: one file at a time).
    if (const char* setting = std::getenv("PELLUX_WORKERS"); setting != nullptr && *setting) {
        char* end = nullptr;
        const long n = std::strtol(setting, &end, 10);
        // "4x" stops at the x and "65" is out of range; both fall through to the choice by cores.
        if (*end == '\0' && n >= 0 && n <= 64) return static_cast<int>(n);
    }
    // Beyond eight the driver's own file operations are the limit.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may return 0 when the number is unknown, which gives -1 and is raised
    // to 0. Four cores give 3 workers, sixteen give 8.
    return std::clamp(cores - 1, 0, 8);
}

}  // namespace pellux
