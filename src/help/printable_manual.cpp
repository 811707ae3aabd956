// Make Printable Manual: Pellux.DOC copied to Pellux.PRN with its box-drawing characters and
// the control characters a printer would act on replaced by plain ASCII.
#include <string>

#include "help/help.h"
#include "platform/platform.h"
#include "report/messages.h"
#include "report/progress.h"
#include "text/text.h"
#include "tui/backend.h"  // the character cells

namespace pellux {

namespace {

// Code page 437 bytes and what they become. A UTF-8 manual is translated by the characters
// these bytes show (Cp437Glyph), so the same table serves both.
struct Translation {
    std::uint8_t byte;
    char plain;
};
constexpr Translation kPrintableTable[] = {
    {7, '*'},   {0, ' '},   {201, '+'}, {200, '+'}, {187, '+'}, {188, '+'}, {217, '+'},
    {218, '+'}, {191, '+'}, {192, '+'}, {254, '*'}, {205, '-'}, {193, '-'}, {208, '-'},
    {196, '-'}, {186, '|'}, {179, '|'}, {220, '='}, {223, '='},
};

bool PlainForByte(std::uint8_t byte, char& plain) {
    for (const Translation& t : kPrintableTable)
        if (t.byte == byte) {
            plain = t.plain;
            return true;
        }
    return false;
}

bool PlainForChar(char32_t c, char& plain) {
    for (const Translation& t : kPrintableTable) {
        // The two control characters are themselves in a UTF-8 text, not their PC glyphs.
        char32_t shown = t.byte < 32 ? char32_t(t.byte) : Cp437Glyph(t.byte);
        if (shown == c) {
            plain = t.plain;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string PrintableLine(std::string_view line, bool utf8) {
    if (Trim(line).empty()) return std::string(line);
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        char plain = 0;
        const auto byte = static_cast<std::uint8_t>(line[i]);
        if (!utf8 || byte < 0x80) {
            out += PlainForByte(byte, plain) ? plain : line[i];
            ++i;
            continue;
        }
        TextChar tc = ReadTextChar(line, i, TextEncoding::Utf8);
        const std::size_t length = static_cast<std::size_t>(tc.bytes);
        if (PlainForChar(tc.shown, plain))
            out += plain;
        else
            out.append(line.substr(i, length));
        i += length;
    }
    return out;
}

bool MakePrintableManual(FileSystem& files, Messages& messages, Progress& progress,
                         const std::string& manualName, const std::string& printName) {
    // Esc means the user did not say yes: nothing is written.
    if (messages.ShowMessage("Would you like to create a file containing a printable copy of the manual? ",
                             mfConfirmation | mfYesButton | mfNoButton, cmNo) != cmYes)
        return false;
    std::string manual;
    if (files.readWholeFile(manualName, manual) != 0) {
        messages.ShowMessage("Cannot find " + manualName, mfError | mfOKButton, cmOK);
        return false;
    }
    const bool utf8 = DecideEncoding(manual) == TextEncoding::Utf8;
    progress.OpenProgress("Filtering");
    std::string printable;
    printable.reserve(manual.size());
    int n = 0;
    for (const std::string& line : SplitTextLines(manual)) {
        ++n;
        progress.ReportProgress(n);
        printable += PrintableLine(line, utf8);
        printable += '\n';
    }
    progress.CloseProgress();
    if (files.replaceFileAtomically(printName, printable) != 0) {
        messages.ShowMessage("Cannot open " + printName, mfError | mfOKButton, cmOK);
        return false;
    }
    messages.ShowMessage("Printable version of manual placed in " + printName,
                         mfInformation | mfOKButton, cmOK);
    return true;
}

}  // namespace pellux
