/*
 * Shows progress as a window counter or console dots, with open_ pairing each window opening with
 * one close.
 */
#include "report/progress.h"

#include "report/messages.h"

namespace pellux {

std::string Progress::CounterText(int lineIndex) { return "Line# " + std::to_string(lineIndex); }

bool Progress::windowShown() const { return messages_.interactive() && window_ != nullptr; }

void Progress::OpenProgress(std::string_view caption) {
    // A second call while open keeps the first caption.
    if (!windowShown() || open_) return;
    window_->open(caption);
    open_ = true;
}

void Progress::ReportProgress(int lineIndex) {
    if (messages_.interactive()) {
        // Index 0 passes too, giving "Line# 0" at the start.
        if (open_ && window_ != nullptr && lineIndex % 100 == 0) {
            window_->setCounter(CounterText(lineIndex));
        }
        return;
    }
    if (showProgress_ && lineIndex % 100 == 1) messages_.consoleText(".");
}

void Progress::CloseProgress() {
    // Tests open_ rather than the mode, so a window opened earlier is still closed after a mode
    // change.
    if (!open_) return;
    open_ = false;
    if (window_ != nullptr) window_->close();
}

}  // namespace pellux
