// The program-wide abort channel: one code with a message that stops processing, reported once
// when it is set, in a fixed form ("X.PAS:Abort at line 12. Unknown_Token -- ...").
//
// The engine sets it, and so do the work files, the dictionary and the batch driver; callers
// read the code after a run or after CheckIO. Owned by the program, passed by reference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace pellux {

class Messages;

enum class AbortCode : std::uint8_t {
    No = 0,
    SearchDone = 1,
    Silent = 2,
    FileErr = 3,
    NestError = 4,
    EOFError = 5,
    UnexpectedToken = 6,
    UnknownToken = 7,
    Memory = 8,
    ParseFailure = 9,
};

// "No", "SearchDone", "Silent", "File_Err", ... as reports print them.
std::string_view ErrorName(AbortCode code);

// Where batch-mode reports go: the batch log, while a batch run has it open.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void writeLine(std::string_view line) = 0;
};

class AbortChannel {
public:
    explicit AbortChannel(Messages& messages) : messages_(messages) {}

    // Records the code and message; codes above 2 are reported at once (a box when interactive,
    // a log line otherwise), followed by the conditional-compilation note when the scanner saw
    // "{$if" / "(*$if" in this run. Code 0 resets without a report.
    void SetAbort(AbortCode code, std::string_view message);

    // SetAbort reporting line `lineIndex` (0-based) instead of the scanner's, for a check made
    // outside a run that knows where the fault is.
    void SetAbortAt(int lineIndex, AbortCode code, std::string_view message) {
        const int saved = lineOverride_;
        lineOverride_ = lineIndex;
        SetAbort(code, message);
        lineOverride_ = saved;
    }
    // Until cleared (-1), reports name line `lineIndex` (0-based), whatever the line source
    // says: a run finished elsewhere is reported at the line its own scanner ended on.
    void setFixedReportLine(int lineIndex) { lineOverride_ = lineIndex; }

    // If `errorNumber` is not 0 (the operating system's error of the last file operation):
    // SetAbort(FileErr, operation + " -- IOResult = " + number) and true; otherwise false.
    bool CheckIO(std::string_view operation, int errorNumber);

    AbortCode code() const { return code_; }
    bool aborted() const { return code_ != AbortCode::No; }
    const std::string& message() const { return message_; }
    // The last report line built by SetAbort (empty if none since the last reset).
    const std::string& lastReport() const { return lastReport_; }

    // The file name reports begin with: the document of the most recent Start Run.
    void setReportFileName(std::string_view name) { reportFileName_ = name; }
    const std::string& reportFileName() const { return reportFileName_; }
    // The scanner's line index (0-based); reports print it plus one. While a line source is
    // installed (the engine installs its scanner's), reports ask it instead, so the line is the
    // one the scanner stands on when the abort happens.
    void setReportLine(int lineIndex) { reportLine_ = lineIndex; }
    int reportLine() const {
        return lineOverride_ >= 0 ? lineOverride_ : lineSource_ ? lineSource_() : reportLine_;
    }
    void setLineSource(std::function<int()> source) { lineSource_ = std::move(source); }
    void setConditionalCompilationSeen(bool seen) { conditionalSeen_ = seen; }
    bool conditionalCompilationSeen() const { return conditionalSeen_; }

    // The batch driver points this at its log for the length of a batch run.
    void setLog(LineSink* log) { log_ = log; }
    LineSink* log() const { return log_; }

    Messages& messages() { return messages_; }

private:
    void report(std::string_view line, std::uint16_t options);

    Messages& messages_;
    LineSink* log_ = nullptr;
    AbortCode code_ = AbortCode::No;
    std::string message_;
    std::string lastReport_;
    std::string reportFileName_;
    int reportLine_ = -1;
    std::function<int()> lineSource_;
    int lineOverride_ = -1;
    bool conditionalSeen_ = false;
};

}  // namespace pellux
