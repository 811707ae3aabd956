/*
 * Sends messages and questions to the installed boxes when interactive, and otherwise answers at
 * once without waiting for input.
 */
#include "report/messages.h"

#include <ostream>

namespace pellux {

Messages::Messages(std::ostream& console) : console_(console) {}

Command Messages::ShowMessage(std::string_view text, MessageOptions options, Command batchAnswer) {
    if (interactive_ && boxes_ != nullptr) return boxes_->messageBox(text, options);
    // Also reached when interactive with no boxes installed, so batchAnswer must suit that case
    // too.
    consoleLine(text);
    return batchAnswer;
}

Command Messages::AskText(std::string_view title, std::string_view label, std::string& text,
                          int limit) {
    if (interactive_ && boxes_ != nullptr) return boxes_->inputBox(title, label, text, limit);
    return cmOK;
}

void Messages::consoleLine(std::string_view line) {
    console_ << line << '\n';
    console_.flush();
}

void Messages::consoleText(std::string_view text) {
    console_ << text;
    // Without a line end, a buffered stream could hold the text back.
    console_.flush();
}

}  // namespace pellux
