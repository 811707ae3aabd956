/*
 * Stores an abort code with its message and, for codes above 2, builds a report line for a message
 * box or the batch log. CheckIO turns nonzero system errors into such aborts through SetAbort.
 */
#include "report/abort.h"

#include <array>

#include "report/messages.h"

namespace pellux {

std::string_view ErrorName(AbortCode code) {
    static constexpr std::array<std::string_view, 10> names = {
        "No",          "SearchDone", "Silent",        "File_Err",      "Nest_Error",
        "EOFError",    "Unexpected_Token", "Unknown_Token", "Memory", "Parse failure"};
    // Names stand in the enum's numeric order, so a new code needs its name at the same index; 10
    // gives "Unknown".
    auto index = static_cast<std::size_t>(code);
    return index < names.size() ? names[index] : std::string_view("Unknown");
}

void AbortChannel::SetAbort(AbortCode code, std::string_view message) {
    code_ = code;
    message_ = message;
    if (code == AbortCode::No) {
        lastReport_.clear();
        return;
    }
    // An earlier abort's lastReport_ stays in place here.
    if (static_cast<int>(code) <= 2) return;  // SearchDone and Silent stop without a word
    // Line indices count from 0: 11 prints as 12, and the initial -1 as 0.
    lastReport_ = reportFileName_ + ":Abort at line " + std::to_string(reportLine() + 1) + ". " +
                  std::string(ErrorName(code)) + " -- " + std::string(message);
    report(lastReport_, mfError | mfOKButton);
    if (conditionalSeen_) {
        report(reportFileName_ + " uses conditional compilation, which is not supported." +
                   " See help for details.",
               mfInformation | mfOKButton);
    }
}

bool AbortChannel::CheckIO(std::string_view operation, int errorNumber) {
    if (errorNumber == 0) return false;
    SetAbort(AbortCode::FileErr,
             std::string(operation) + " -- IOResult = " + std::to_string(errorNumber));
    return true;
}

// When not interactive and without a log, the line is dropped; lastReport_ still holds the abort
// line.
void AbortChannel::report(std::string_view line, std::uint16_t options) {
    if (messages_.interactive()) {
        messages_.ShowMessage(line, options, cmOK);
    } else if (log_ != nullptr) {
        log_->writeLine(line);
    }
}

}  // namespace pellux
