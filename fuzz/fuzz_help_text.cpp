// The help text's reader and the printable manual's translation over arbitrary bytes: every
// display line is whole, the 50 empty lines follow the text, every link and topic points into
// the text with columns inside the line, and a code page 437 line keeps its length with none of
// the translated characters left.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "help/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    HelpText text;
    ParseHelpText(bytes, text);
    const int count = static_cast<int>(text.lines.size());
    const int shown = text.TextLineCount();
    Require(shown >= 2 && count == shown + kHelpTrailingLines, "the text is not followed by the 50 empty lines");
    for (int i = 0; i < shown; ++i) Require(text.lines[static_cast<std::size_t>(i)] != nullptr, "a null line in the text");
    for (const HelpEntry& link : text.links) {
        Require(link.line >= 2 && link.line <= shown, "a link outside the text");
        Require(link.firstColumn >= 1 && link.lastColumn <= kHelpLineWidth && link.lastColumn >= link.firstColumn - 1,
                "a link's columns outside its line");
        Require(link.name.size() <= static_cast<std::size_t>(kHelpLinkNameLength), "a link name over 30 characters");
    }
    for (const HelpEntry& topic : text.topics) {
        Require(topic.line >= 2 && topic.line <= shown, "a topic outside the text");
        Require(topic.firstColumn == -1 && topic.lastColumn == -1, "a topic with columns");
        Require(topic.name.size() <= static_cast<std::size_t>(kHelpLinkNameLength), "a topic name over 30 characters");
    }

    // The first line of the input, made printable both ways.
    const std::string_view line = bytes.substr(0, bytes.find('\n'));
    const std::string cp437 = PrintableLine(line, false);
    Require(cp437.size() == line.size(), "a code page 437 line changed its length");
    if (line.find_first_not_of(' ') != std::string_view::npos) {
        for (unsigned char c : cp437)
            Require(c != 0 && c != 7 && c != 201 && c != 205 && c != 186 && c != 179 && c != 196,
                    "a translated byte left in a printable line");
    }
    Require(PrintableLine(line, true).size() <= line.size(), "a UTF-8 line grew");
    return 0;
}
