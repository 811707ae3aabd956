#include "engine/same_tokens.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "report/messages.h"
#include "report/abort.h"
#include "options/settings.h"
#include "scanner/scanner.h"
#include "text/text.h"

namespace pellux {
namespace {

// Words compare without regard to case; numbers, strings and symbols exactly.
bool IsWordKind(TokenKind kind) { return kind != kNumLit && kWordKinds.contains(kind); }

constexpr bool IsFoldedSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Runs of white space become one blank; the text between them is appended a run at a time.
void AppendFolded(std::string& out, std::string_view text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        if (IsFoldedSpace(text[i])) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && !IsFoldedSpace(text[j])) ++j;
        out.append(text.data() + i, j - i);
        i = j;
    }
}

// "^x" and "^X" are the same control character (and "p = ^x" in a type may be read either as
// a pointer type or as that character): letters after a "^" outside quotes compare without case.
void FoldControlCharacters(std::string& literal) {
    bool quoted = false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\'') quoted = !quoted;
        else if (!quoted && literal[i] == '^' && i + 1 < literal.size()) {
            literal[i + 1] = UpperChar(literal[i + 1]);
            ++i;
        }
    }
}

// Lines of a comment that look like break lines do not count: the interface copy removes them
// wherever they stand.
void FoldComment(const Comment& comment, char filler, std::string& out) {
    out.clear();
    for (const std::string& line : comment.lines) {
        if (Scanner::IsBreakLine(line, filler)) continue;
        AppendFolded(out, line);
        if (!out.empty() && out.back() != ' ') out.push_back(' ');
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
}

// One text's tokens as comparable items: a kind, a text to compare and the 1-based line.
struct Item {
    TokenKind kind = kEndFile;
    std::string_view text;  // the scanner's token text, or `owned`
    std::string owned;      // texts made for the comparison (comments, regions, literals)
    bool caseBlind = false;  // a word: compared without regard to case
    int line = 0;
    // A comment not folded yet (the scanner's, valid until its reader scans again): most
    // comments come out exactly as they went in, and then need no folded copies.
    const Comment* comment = nullptr;
};

// Folds a comment item's text (runs of white space as one blank, break-like lines dropped).
void FoldItem(Item& item, char filler) {
    if (item.comment == nullptr) return;
    FoldComment(*item.comment, filler, item.owned);
    item.text = item.owned;
    item.comment = nullptr;
}

bool SameItem(Item& x, Item& y, char filler) {
    if (x.kind != y.kind) return false;
    if (x.comment != nullptr || y.comment != nullptr) {
        if (x.comment != nullptr && y.comment != nullptr && x.comment->lines.size() == 1 &&
            y.comment->lines.size() == 1 && x.comment->lines.front() == y.comment->lines.front())
            return true;  // the same text: folded alike
        FoldItem(x, filler);
        FoldItem(y, filler);
    }
    if (x.text == y.text) return true;  // most words keep their spelling
    return x.caseBlind && EqualText(x.text, y.text);
}

class TokenReader {
public:
    TokenReader(const std::vector<std::string>& lines, const ScannerOptions& options)
        : messages_(silent_), abort_(messages_), scanner_(abort_), lines_(lines),
          filler_(options.filler) {
        messages_.setInteractive(false);
        scanner_.Configure(options, RunMode::Reformat);
        scanner_.StartScan(lines);
    }

    // The next comparable item; kind kEndFile at the end, for ever. The item is the reader's
    // own, refilled by the next call (its text keeps its buffer).
    Item& Next() {
        Item& item = item_;
        if (first_) {
            // Start Scan already read the first token into the window's lookahead slot.
            first_ = false;
            const Token& t = scanner_.lookahead();
            if (Fill(item, t.kind, t.text, t.comment.get(), t.line, 1, 1)) {
                regionPending_ = OpensRegion(t.kind, t.comment.get());
                return Seen(item);
            }
        }
        while (true) {
            const int startLine = scanner_.lineIndex();
            const int startColumn = scanner_.column();
            TokenKind kind = scanner_.ScanToken();
            if (kind == kNewLine) continue;  // the most frequent token that is not compared
            // An exclude region that runs to the end of the text ends the scan at once; it is
            // compared as a region all the same (the other text may have a line after it).
            if (kind == kEndFile && regionPending_) kind = kHTab;
            regionPending_ = false;
            if (Fill(item, kind, scanner_.tokenText(), scanner_.tokenComment().get(),
                     kind == kHTab && scanner_.endOfFile() ? static_cast<int>(lines_.size())
                                                          : scanner_.lineIndex(),
                     startLine, startColumn)) {
                regionPending_ = OpensRegion(kind, scanner_.tokenComment().get());
                return Seen(item);
            }
        }
    }

private:
    static bool OpensRegion(TokenKind kind, const Comment* comment) {
        return (kind == kPComment || kind == kBComment) && comment != nullptr &&
               comment->excludeStart;
    }

    // The text of an asm block or an inline clause is read as the engine reads it: raw, so that
    // a comment there is never an exclude start and any character is allowed.
    Item& Seen(Item& item) {
        const bool wasRaw = rawReading_.raw();
        rawReading_.Follow(item.kind);
        if (rawReading_.raw() != wasRaw) scanner_.setRawSkip(rawReading_.raw());
        return item;
    }

    // False for what is not compared (line ends, the empty token).
    bool Fill(Item& item, TokenKind kind, const std::string& text, const Comment* comment,
              int lineIndex, int startLine, int startColumn) const {
        if (kind == kNoToken || kind == kNewLine) return false;
        const int count = static_cast<int>(lines_.size());
        item.kind = kind;
        item.line = std::min(lineIndex, std::max(count - 1, 0)) + 1;
        item.text = {};
        item.caseBlind = false;
        item.comment = nullptr;
        if (kind == kEndFile) return true;
        if (kind == kHTab) {  // an exclude region: compare its raw text
            item.owned = RegionText(startLine, startColumn, lineIndex);
            item.text = item.owned;
        } else if (kind == kPComment || kind == kBComment) {
            // A break line is the formatter's own and is ignored wherever it stands, also
            // after code (written alone on its line, the next run would drop it).
            if (comment != nullptr && comment->lines.size() == 1 &&
                Scanner::IsBreakLine(comment->lines.front(), filler_))
                return false;
            item.comment = comment;
        } else if (kind == kStrLit) {
            item.owned.assign(text);
            FoldControlCharacters(item.owned);
            item.text = item.owned;
        } else {
            // Valid until this reader scans again: both items are compared before that.
            item.text = text;
            item.caseBlind = IsWordKind(kind);
        }
        return true;
    }

    // The text from just after the exclude start comment up to the line the scanner resumes at.
    // The region ends with its exclude end comment line: break lines the scanner skipped after
    // it are not part of it.
    std::string RegionText(int fromLine, int fromColumn, int toLine) const {
        std::string out;
        const int count = static_cast<int>(lines_.size());
        const std::string endComment = Trim(scanner_.options().excludeEndComment);
        for (int i = std::max(fromLine, 0); i < toLine && i < count; ++i) {
            std::string_view line = lines_[static_cast<std::size_t>(i)];
            const bool last = i > fromLine && EqualText(Trim(line), endComment);
            if (i == fromLine && fromColumn > 1)
                line = line.substr(std::min(line.size(), static_cast<std::size_t>(fromColumn - 1)));
            AppendFolded(out, line);
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
            if (last) break;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    }

    std::ostringstream silent_;
    Messages messages_;
    AbortChannel abort_;
    Scanner scanner_;
    const std::vector<std::string>& lines_;
    char filler_;
    bool first_ = true;
    RawTextReading rawReading_;
    bool regionPending_ = false;  // the last item was an exclude start comment
    Item item_;
};

std::string Describe(const Item& item) {
    if (item.kind == kEndFile) return "the end of the text";
    std::string shown =
        item.text.empty() ? std::string(InitialKindName(item.kind)) : std::string(item.text);
    if (item.caseBlind && !item.text.empty()) UpperCase(shown);  // identifiers, as compared
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    return "'" + shown + "'";
}

}  // namespace

TokenComparison CompareTokenSequences(const std::vector<std::string>& source,
                                      const std::vector<std::string>& output,
                                      const Settings& settings) {
    ScannerOptions options = ScannerOptions::FromSettings(settings);
    options.keepBlankLines = false;
    options.keepTabCharacters = false;
    options.joinElseIf = false;

    TokenReader a(source, options);
    TokenReader b(output, options);
    while (true) {
        Item& x = a.Next();
        Item& y = b.Next();
        if (!SameItem(x, y, options.filler)) {
            FoldItem(x, options.filler);  // a comment is reported by its folded text
            FoldItem(y, options.filler);
            TokenComparison result;
            result.same = false;
            result.sourceLine = x.line;
            result.outputLine = y.line;
            result.detail = Describe(x) + " against " + Describe(y);
            return result;
        }
        if (x.kind == kEndFile) return {};
    }
}

bool TextHoldsSameProgram(const std::vector<std::string>& source, const std::string& text,
                          const Settings& settings, AbortChannel& abort,
                          std::string_view consequence) {
    const TokenComparison check = CompareTokenSequences(source, SplitTextLines(text), settings);
    if (check.same) return true;
    abort.SetAbortAt(check.sourceLine - 1, AbortCode::ParseFailure,
                     "reformatted text differs at output line " + std::to_string(check.outputLine) +
                         " (" + check.detail + ")" + std::string(consequence));
    return false;
}

}  // namespace pellux
