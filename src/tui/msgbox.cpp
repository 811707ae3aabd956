#include "tui/msgbox.h"

#include <algorithm>
#include <vector>

namespace pellux {

namespace {

const char* TitleFor(MessageOptions options) {
    switch (options & 0x3) {
        case mfError: return "Error";
        case mfInformation: return "Information";
        case mfConfirmation: return "Confirm";
        default: return "Warning";
    }
}

}  // namespace

namespace {

// A carriage return in a message is a line break, as a line feed is.
std::string WithLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The words of a text (runs between blanks and line breaks).
std::vector<std::string_view> WordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(" \n", at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > at) words.push_back(text.substr(at, stop - at));
        at = stop + 1;
    }
    return words;
}

int LongestWord(std::string_view text) {
    int longest = 0;
    for (std::string_view word : WordsOf(text))
        longest = std::max(longest, TextWidth(word));
    return longest;
}

// Every word wider than `cells` keeps its start and its end around "...": a path keeps its
// first directories and its file name.
std::string ShortenLongWords(const std::string& text, int cells) {
    std::string out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        if (TextWidth(word) > cells) word = ShortenInMiddle(word, cells);
        out += word;
        if (end < text.size()) out += text[end];
        at = end + 1;
    }
    return out;
}

}  // namespace

std::string ShortenInMiddle(const std::string& text, int cells) {
    if (TextWidth(text) <= cells) return text;
    if (cells <= 3) return std::string(static_cast<std::size_t>(std::max(cells, 0)), '.');
    // Character boundaries and widths, to cut between characters and count cells.
    std::vector<std::size_t> starts;
    std::vector<int> widths;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar tc = ReadTextChar(text, at, TextEncoding::Utf8);
        starts.push_back(at);
        widths.push_back(tc.width);
        at += static_cast<std::size_t>(tc.bytes);
    }
    const int room = cells - 3;
    const int headRoom = room / 3;
    std::size_t head = 0;
    for (int used = 0; head < starts.size() && used + widths[head] <= headRoom; ++head)
        used += widths[head];
    std::size_t tail = starts.size();
    for (int used = 0, tailRoom = room - headRoom; tail > head && used + widths[tail - 1] <= tailRoom;
         --tail)
        used += widths[tail - 1];
    const std::size_t headBytes = head < starts.size() ? starts[head] : text.size();
    const std::size_t tailBytes = tail < starts.size() ? starts[tail] : text.size();
    return text.substr(0, headBytes) + "..." + text.substr(tailBytes);
}

MessageBoxLayout LayOutMessage(std::string_view text, TPoint room) {
    constexpr int baseWidth = 35, baseRows = 4;  // the text area of the standard 40 by 9 box
    const int maxWidth = std::max(baseWidth, room.x - 5);
    const int maxRows = std::max(baseRows, room.y - 5);
    MessageBoxLayout layout;
    std::string body = WithLineBreaks(text);
    // As narrow as the longest word allows, wider while the rows do not fit the screen's height.
    int width = std::clamp(LongestWord(body), baseWidth, maxWidth);
    std::vector<std::string> rows = TStaticText::Wrap(body, width);
    while (static_cast<int>(rows.size()) > maxRows && width < maxWidth)
        rows = TStaticText::Wrap(body, ++width);
    if (static_cast<int>(rows.size()) > maxRows) {
        // Even the widest box holds too many rows: long words (paths) lose their middles.
        body = ShortenLongWords(body, maxWidth);
        rows = TStaticText::Wrap(body, width);
        if (static_cast<int>(rows.size()) > maxRows) {
            rows.resize(static_cast<std::size_t>(maxRows));
            rows.back() = rows.back().substr(0, CellPrefix(rows.back(), width - 3)) + "...";
        }
    }
    layout.size = {width + 5, std::max(baseRows, static_cast<int>(rows.size())) + 5};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) layout.text += '\n';
        layout.text += rows[i];
    }
    return layout;
}

TDialog* MakeMessageBox(std::string_view text, MessageOptions options, TPoint room) {
    const MessageBoxLayout layout = LayOutMessage(text, room);
    const int width = layout.size.x, height = layout.size.y;
    auto* dialog = new TDialog({0, 0, width, height}, TitleFor(options));
    dialog->options |= ofCentered;
    dialog->Insert(new TStaticText({3, 2, width - 2, height - 3}, layout.text));
    struct ButtonKind {
        MessageOptions flag;
        const char* title;
        Command command;
    };
    const ButtonKind kinds[] = {{mfYesButton, "~Y~es", cmYes},
                                {mfNoButton, "~N~o", cmNo},
                                {mfOKButton, "O~K~", cmOK},
                                {mfCancelButton, "Cancel", cmCancel}};
    int count = 0;
    for (const ButtonKind& k : kinds)
        if ((options & k.flag) != 0) ++count;
    constexpr int buttonWidth = 10, gap = 2;
    int total = count * buttonWidth + (count > 0 ? (count - 1) * gap : 0);
    int x = (width - total) / 2;
    const bool noFirst = (options & mfDefaultNo) != 0 && (options & mfNoButton) != 0;
    bool first = true;
    TButton* focused = nullptr;
    for (const ButtonKind& k : kinds) {
        if ((options & k.flag) == 0) continue;
        const bool isDefault = noFirst ? k.flag == mfNoButton : first;
        auto* button = new TButton({x, height - 3, x + buttonWidth, height - 1}, k.title, k.command,
                                   isDefault ? bfDefault : bfNormal);
        dialog->Insert(button);
        if (isDefault) focused = button;
        first = false;
        x += buttonWidth + gap;
    }
    if (focused != nullptr) dialog->SetCurrent(focused);
    return dialog;
}

Command MessageBox(TProgram& program, std::string_view text, MessageOptions options) {
    const TPoint room = program.deskTop != nullptr ? program.deskTop->size : program.size;
    return program.ExecuteDialog(MakeMessageBox(text, options, room));
}

namespace {

// The label as shown: one so long that the input line would lose its room (a prompt can be a
// word of 255 characters) is cut and ends in "...", so the line keeps kInputBoxMinLine columns.
std::string InputBoxLabel(std::string_view label) {
    constexpr int longest = 57 - kInputBoxMinLine - 4;
    const std::string text(label);
    if (TextWidth(text) <= longest) return text;
    return text.substr(0, CellPrefix(text, longest - 3)) + "...";  // by cells: a character is never split
}

}  // namespace

TDialog* MakeInputBox(std::string_view title, std::string_view label, const std::string& text,
                      int limit) {
    auto* dialog = new TDialog({0, 0, 60, 8}, std::string(title));
    dialog->options |= ofCentered;
    // The line starts 4 columns past the label's length as written (its "~" marks included),
    // counted in screen cells.
    const std::string shown = InputBoxLabel(label);
    const int labelLength = TextWidth(shown);
    auto* input = new TInputLine({labelLength + 4, 2, 57, 3}, limit);
    dialog->Insert(input);
    dialog->Insert(new TLabel({2, 2, labelLength + 3, 3}, shown, input));
    dialog->Insert(new TButton({36, 4, 46, 6}, "O~K~", cmOK, bfDefault));
    dialog->Insert(new TButton({48, 4, 58, 6}, "Cancel", cmCancel, bfNormal));
    TDataValue value;
    value.text = text;
    input->SetData(value);
    return dialog;
}

Command InputBox(TProgram& program, std::string_view title, std::string_view label,
                 std::string& text, int limit) {
    return program.ExecuteDialog(MakeInputBox(title, label, text, limit),
                                 [&](TDialog& dialog, Command result) {
                                     if (result == cmCancel) return;
                                     TDataRecord record;
                                     dialog.GetData(record);
                                     if (!record.empty()) text = record.front().text;
                                 });
}

}  // namespace pellux
