// The progress indicator: long engine runs and the printable manual show that they are alive.
//
// Batch mode writes a row of dots (one per hundred source lines) to the console; interactive
// mode shows the "WAIT" window through a hook that the desktop installs. Owned by the program,
// called by the engine around and during each run.
#pragma once

#include <string>
#include <string_view>

namespace pellux {

class Messages;

// What shows the interactive "WAIT" window (the desktop implements it).
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // Builds the window with the caption and inserts it into the desktop (not modal).
    virtual void open(std::string_view caption) = 0;
    // Shows the line counter text ("Line# 200") and redraws it.
    virtual void setCounter(std::string_view text) = 0;
    // Removes and disposes of the window.
    virtual void close() = 0;
};

class Progress {
public:
    explicit Progress(Messages& messages) : messages_(messages) {}

    // Batch only: false with the /S switch (no dots).
    void setShowProgress(bool on) { showProgress_ = on; }
    bool showProgress() const { return showProgress_; }

    // The desktop installs its window while it exists; null means none.
    void setWindow(ProgressWindow* window) { window_ = window; }
    ProgressWindow* window() const { return window_; }

    // Interactive: builds the "WAIT" window. Batch: nothing.
    void OpenProgress(std::string_view caption);
    // `lineIndex` is the source line the scanner has just reached (from 0; one past the last
    // line at the end). Interactive: the counter on every hundredth line. Batch: a dot for
    // indices 1, 101, 201, ... when progress is shown.
    void ReportProgress(int lineIndex);
    // Interactive: removes the window. Batch: nothing.
    void CloseProgress();

    // "Line# " and the index: the counter text for a line index.
    static std::string CounterText(int lineIndex);

private:
    bool windowShown() const;

    Messages& messages_;
    ProgressWindow* window_ = nullptr;
    bool showProgress_ = true;
    bool open_ = false;
};

}  // namespace pellux
