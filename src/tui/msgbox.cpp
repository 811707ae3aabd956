#include "tui/msgbox.h"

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

TDialog* MakeMessageBox(std::string_view text, MessageOptions options) {
    constexpr int width = 40, height = 9;
    auto* dialog = new TDialog({0, 0, width, height}, TitleFor(options));
    dialog->options |= ofCentered;
    dialog->Insert(new TStaticText({3, 2, width - 2, height - 3}, std::string(text)));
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
    bool first = true;
    for (const ButtonKind& k : kinds) {
        if ((options & k.flag) == 0) continue;
        dialog->Insert(new TButton({x, height - 3, x + buttonWidth, height - 1}, k.title, k.command,
                                   first ? bfDefault : bfNormal));
        first = false;
        x += buttonWidth + gap;
    }
    return dialog;
}

Command MessageBox(TProgram& program, std::string_view text, MessageOptions options) {
    return program.ExecuteDialog(MakeMessageBox(text, options));
}

namespace {

// The label as shown: one so long that the input line would lose its room (a prompt can be a
// word of 255 characters) is cut and ends in "...", so the line keeps kInputBoxMinLine columns.
std::string InputBoxLabel(std::string_view label) {
    constexpr std::size_t longest = 57 - kInputBoxMinLine - 4;
    if (label.size() <= longest) return std::string(label);
    return std::string(label.substr(0, longest - 3)) + "...";
}

}  // namespace

TDialog* MakeInputBox(std::string_view title, std::string_view label, const std::string& text,
                      int limit) {
    auto* dialog = new TDialog({0, 0, 60, 8}, std::string(title));
    dialog->options |= ofCentered;
    // The line starts 4 columns past the label's length as written (its "~" marks included).
    const std::string shown = InputBoxLabel(label);
    int labelLength = static_cast<int>(shown.size());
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
