// Load Help File: the mark-up of Pellux.TPC turned into display lines, topics and links.
#include <cerrno>
#include <new>
#include <ostream>

#include "help/help.h"
#include "platform/platform.h"
#include "report/messages.h"
#include "text/text.h"
#include "tui/backend.h"  // the character cells

namespace pellux {

std::ostream& operator<<(std::ostream& os, const HelpEntry& e) {
    return os << "{line " << e.line << ", " << e.firstColumn << ".." << e.lastColumn << ", \""
              << e.name << "\"}";
}

HelpEntry MakeTopic(std::string_view name, int line) { return MakeLink(name, line, -1, -1); }

HelpEntry MakeLink(std::string_view name, int line, int firstColumn, int lastColumn) {
    return {line, firstColumn, lastColumn,
            UpperTrimmed(std::string(name.substr(0, kHelpLinkNameLength)))};
}

int HelpText::TextLineCount() const {
    int n = static_cast<int>(lines.size());
    while (n > 0 && lines[static_cast<std::size_t>(n - 1)] == nullptr) --n;
    return n;
}

std::string HelpText::LineText(int i) const {
    if (i < 0 || i >= static_cast<int>(lines.size()) || lines[static_cast<std::size_t>(i)] == nullptr)
        return {};
    std::string s;
    for (const HelpCell& c : *lines[static_cast<std::size_t>(i)]) AppendUtf8(s, c.ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

const HelpEntry* HelpText::FindTopic(std::string_view name) const {
    for (const HelpEntry& t : topics)
        if (t.name == name) return &t;
    return nullptr;
}

namespace {

constexpr std::string_view kInstructionLines[] = {
    "     Left click or Enter on HighLite to see subject.",
    "          Right click or Esc to backtrack.",
};

constexpr std::string_view kDroppedLineStarts[] = {"-----", "=====", "\\keyword", "\\title",
                                                   "\\browse", "\\bm", "\\f3", "\\doc"};
constexpr std::string_view kHeadingStart = "\\b\\fs24";
constexpr std::string_view kTopicStart = "\\topic";

// The parse of one help file: the position in its bytes, the colour, the line being built.
class HelpParser {
public:
    HelpParser(std::string_view bytes, HelpText& text)
        : bytes_(bytes), encoding_(DecideEncoding(bytes)), text_(text) {}

    void Run() {
        for (std::string_view s : kInstructionLines) AddInstructionLine(s);
        while (p_ < bytes_.size()) {
            HelpLine line;
            for (HelpCell& c : line) c = HelpCell{};
            if (!BuildLine(line)) break;
            ClassifyLine(line);
        }
        for (int i = 0; i < kHelpTrailingLines; ++i) text_.lines.push_back(nullptr);
    }

private:
    bool At(std::size_t i, char c) const { return i < bytes_.size() && bytes_[i] == c; }
    bool IsLowerLetter(std::size_t i) const {
        return i < bytes_.size() && bytes_[i] >= 'a' && bytes_[i] <= 'z';
    }

    void AddInstructionLine(std::string_view s) {
        auto line = std::make_unique<HelpLine>();
        for (int i = 0; i < kHelpLineWidth; ++i)
            (*line)[static_cast<std::size_t>(i)] = {i < static_cast<int>(s.size()) ? char32_t(s[static_cast<std::size_t>(i)]) : U' ',
                                                    kHelpInstruction};
        text_.lines.push_back(std::move(line));
    }

    // A line end at p_ (LF, CR LF or CR): skipped, true.
    bool SkipLineEnd() {
        if (At(p_, '\r')) {
            ++p_;
            if (At(p_, '\n')) ++p_;
            return true;
        }
        if (At(p_, '\n')) {
            ++p_;
            return true;
        }
        return false;
    }

    // The character at p_ into cell col (1-based) in colour attr; p_ moves past it.
    void StoreChar(HelpLine& line, int col, std::uint8_t attr) {
        const auto byte = static_cast<unsigned char>(bytes_[p_]);
        char32_t ch = U' ';
        std::size_t length = 1;
        // A tab or another control byte shows as a blank, as the text around it expects.
        if (byte >= 0x20 && byte != 0x7F) {
            TextChar tc = ReadTextChar(bytes_, p_, encoding_);
            ch = IsControlCharacter(tc.shown) ? U' ' : tc.shown;
            length = static_cast<std::size_t>(tc.bytes);
        }
        if (col >= 1 && col <= kHelpLineWidth) line[static_cast<std::size_t>(col - 1)] = {ch, attr};
        p_ += length;
    }

    // "{\b", "{\i" (each with the character after it) and "}" at p_: skipped, the colour set.
    bool SkipGroupMarks() {
        if (At(p_, '{') && At(p_ + 1, '\\') && (At(p_ + 2, 'b') || At(p_ + 2, 'i'))) {
            attr_ = At(p_ + 2, 'b') ? kHelpBold : kHelpItalic;
            p_ += 4;
            return true;
        }
        if (At(p_, '}')) {
            attr_ = kHelpNormal;
            ++p_;
            return true;
        }
        return false;
    }

    // Fills one display line; false when the file ended before any of its bytes was read.
    bool BuildLine(HelpLine& line) {
        const std::size_t start = p_;
        int col = 1;
        while (col <= kHelpLineWidth) {
            if (p_ >= bytes_.size()) return p_ > start;
            if (SkipGroupMarks()) continue;
            if (At(p_, '[')) {
                // The link's text is laid; what follows it is read afresh (it may be a group's
                // end or another link).
                ReadLink(line, col);
                continue;
            }
            if (At(p_, '\\') && p_ + 1 < bytes_.size() && !IsLowerLetter(p_ + 1)) ++p_;
            if (At(p_, '`')) attr_ = kHelpNormal;
            if (SkipLineEnd()) return true;
            if (p_ >= bytes_.size()) return p_ > start;
            StoreChar(line, col, attr_);
            ++col;
        }
        // A line that fills the 76 cells exactly ends here, not in an empty line after it.
        SkipLineEnd();
        return true;
    }

    // "[text:name]" or "[[text:name]]" at p_: the text in link colour from column col on (cut
    // at the line's end), the link recorded; col and p_ move past it.
    void ReadLink(HelpLine& line, int& col) {
        ++p_;
        if (At(p_, '[')) ++p_;
        const int first = col;
        while (p_ < bytes_.size() && !At(p_, ':')) {
            if (col <= kHelpLineWidth) {
                StoreChar(line, col, kHelpLink);
                ++col;
            } else {
                p_ += CharLengthAt(bytes_, p_, encoding_);
            }
        }
        const int last = col - 1;
        if (p_ < bytes_.size()) ++p_;
        // Decoded as the topics' names are, so that a name with letters beyond ASCII in a code
        // page 437 file finds its topic.
        std::string name;
        int nameLength = 0;
        while (p_ < bytes_.size() && !At(p_, ']')) {
            const TextChar tc = ReadTextChar(bytes_, p_, encoding_);
            if (nameLength++ < kHelpLinkNameLength) AppendUtf8(name, tc.shown);
            p_ += static_cast<std::size_t>(tc.bytes);
        }
        if (p_ < bytes_.size()) ++p_;
        if (At(p_, ']')) ++p_;
        text_.links.push_back(MakeLink(name, static_cast<int>(text_.lines.size()), first, last));
    }

    static bool StartsWith(const HelpLine& line, std::string_view pattern) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            if (line[i].ch != static_cast<unsigned char>(pattern[i])) return false;
        return true;
    }

    static std::u32string CellText(const HelpLine& line, std::size_t count) {
        std::u32string s;
        for (std::size_t i = 0; i < count; ++i) s += line[i].ch;
        while (!s.empty() && s.back() == U' ') s.pop_back();
        return s;
    }

    static std::string Utf8Of(std::u32string_view s) {
        std::string out;
        for (char32_t c : s) AppendUtf8(out, c);
        return out;
    }

    void ClassifyLine(HelpLine& line) {
        for (std::string_view start : kDroppedLineStarts)
            if (StartsWith(line, start)) return;
        if (StartsWith(line, kHeadingStart)) {
            // "\b\fs24 Overview`": the heading's words in bold, the mark-up and the last
            // character gone.
            std::u32string t = CellText(line, kHelpLineWidth);
            t = t.size() > 8 ? t.substr(8) : std::u32string();
            if (!t.empty()) t.pop_back();
            for (HelpCell& c : line) c = HelpCell{};
            for (std::size_t i = 0; i < t.size(); ++i) line[i] = {t[i], kHelpBold};
        }
        if (StartsWith(line, kTopicStart)) {
            // "\topic Definition`": the name between "\topic" and the last character, from the
            // first 30 characters only.
            std::u32string t = CellText(line, 30);
            t = t.size() > 6 ? t.substr(6) : std::u32string();
            if (!t.empty()) t.pop_back();
            text_.topics.push_back(MakeTopic(Utf8Of(t), static_cast<int>(text_.lines.size())));
            return;
        }
        for (HelpCell& c : line)
            if (c.ch == U'`') c.ch = U' ';
        text_.lines.push_back(std::make_unique<HelpLine>(line));
    }

    std::string_view bytes_;
    TextEncoding encoding_;
    HelpText& text_;
    std::size_t p_ = 0;
    std::uint8_t attr_ = kHelpNormal;
};

}  // namespace

void ParseHelpText(std::string_view bytes, HelpText& text) { HelpParser(bytes, text).Run(); }

IoError LoadHelpFile(FileSystem& files, Messages& messages, const std::string& name,
                     HelpText& text) {
    // The file is read whole and parsed in place; only memory sets a limit on its size.
    try {
        std::string bytes;
        if (const IoError error = files.readWholeFile(name, bytes); error != 0) return error;
        ParseHelpText(bytes, text);
        return 0;
    } catch (const std::bad_alloc&) {
        text = HelpText{};
        messages.ShowMessage("Not enough memory for help file.", mfError | mfOKButton, cmOK);
        return ENOMEM;
    }
}

}  // namespace pellux
