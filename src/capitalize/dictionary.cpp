#include <cerrno>
#include <new>
#include <utility>

#include "report/messages.h"
#include "capitalize/capitalize.h"
#include "platform/platform.h"
#include "text/text.h"

namespace pellux {

namespace {

// Every allocation must leave this much free memory behind.
constexpr std::size_t kMemoryReserve = 2000;
// What loading the table needs free before the first line is read.
constexpr std::size_t kLoadRoom = 65520;

const char* const kOverflowMessage =
    "Dictionary overflow.  Maximum size is 16380 entries.  Delete some unused words and try "
    "again.";

// Case-blind order of the dictionary: letters folded to capitals, a shorter word compared as
// if padded with blanks.
int CompareWords(std::string_view a, std::string_view b) {
    switch (CompareText(a, b)) {
        case Comparison::less: return -1;
        case Comparison::equal: return 0;
        case Comparison::greater: return 1;
    }
    return 0;
}

bool SameLettersIgnoringCase(std::string_view a, std::string_view b) {
    return EqualText(a, b);
}

// The word takes the entry's letter case. Entries equal to the word by Compare Text differ from
// it only in letter case and trailing blanks, so copying position by position keeps the word's
// letters and length (a trailing blank of an entry never reaches the output).
void TakeSpelling(std::string& word, std::string_view entry) {
    const std::size_t n = word.size() < entry.size() ? word.size() : entry.size();
    for (std::size_t i = 0; i < n; ++i) word[i] = entry[i];
}

// Splits a file into lines at LF, CR LF or CR. A line end at the very end does not start a
// further line; an empty file is one empty line.
void SplitLines(std::string_view text, std::vector<std::string_view>& lines) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
}

}  // namespace

Dictionary::Dictionary(FileSystem& files, Messages& messages, AbortChannel& abort)
    : files_(files), messages_(messages), abort_(abort) {}

void Dictionary::SetUpDictionary(std::string path) {
    path_ = std::move(path);
    entries_.clear();
    changed_ = false;
    entries_.reserve(kMaxEntries);
}

bool Dictionary::RoomFor(std::size_t bytes) const {
    MemoryFigures figures;
    if (files_.memoryFigures(figures) != 0) return true;  // cannot tell: let allocation decide
    std::uint64_t free = figures.memAvail;
    if (figures.maxAvail != 0 && figures.maxAvail < free) free = figures.maxAvail;
    if (free == 0) return true;  // no figure available
    return free > bytes + kMemoryReserve;
}

void Dictionary::LoadDictionary(RunMode mode) {
    if (mode != RunMode::Reformat || loaded()) return;
    changed_ = false;
    if (!RoomFor(kLoadRoom)) {
        messages_.ShowMessage("Not enough memory for dictionary.", mfError | mfOKButton, cmOK);
        abort_.SetAbort(AbortCode::Memory, "dictionary");
        return;
    }
    std::string text;
    const int error = files_.readWholeFile(path_, text);
    if (error == ENOENT) return;  // no dictionary yet: empty
    if (abort_.CheckIO("Read " + path_, error)) return;

    std::vector<std::string_view> lines;
    try {
        SplitLines(text, lines);
    } catch (const std::bad_alloc&) {
        NoRoomForEntries();
        return;
    }
    if (lines.size() > static_cast<std::size_t>(kMaxEntries)) {
        // Loading part of the file would let a later save cut it short: stop the run instead.
        messages_.ShowMessage(kOverflowMessage, mfError | mfOKButton, cmOK);
        abort_.SetAbort(AbortCode::Memory, "16380 max words in dictionary");
        return;
    }
    entries_.clear();
    try {
        for (std::string_view line : lines) entries_.emplace_back(line);
    } catch (const std::bad_alloc&) {
        NoRoomForEntries();
    }
}

void Dictionary::NoRoomForEntries() {
    // A part of the file must not stay loaded: a later save would cut the file short.
    entries_.clear();
    messages_.ShowMessage("Not enough memory for dictionary entry.", mfError | mfOKButton, cmOK);
    abort_.SetAbort(AbortCode::Memory, "dictionary");
}

bool Dictionary::DictionaryLookup(std::string& word, bool askAllowed) {
    // Entries 0 .. count-1; low and high are never examined.
    int low = -1;
    int high = count();
    while (high != low + 1) {
        const int middle = (low + high) / 2;
        const int order = CompareWords(word, entries_[static_cast<std::size_t>(middle)]);
        if (order < 0) {
            high = middle;
        } else if (order > 0) {
            low = middle;
        } else {
            TakeSpelling(word, entries_[static_cast<std::size_t>(middle)]);
            return true;
        }
    }
    if (!askAllowed) return false;
    AskCapitalization(word);
    return true;
}

void Dictionary::AskCapitalization(std::string& word) {
    const int limit = static_cast<int>(word.size());
    for (;;) {
        std::string reply = word;
        const Command answer = messages_.AskText("Capitalize", word, reply, limit);
        // An empty reply asks for no spelling: the word keeps the source's.
        const bool differs = !reply.empty() && !SameLettersIgnoringCase(reply, word);
        if (answer != cmOK) {  // cancelled or closed
            const Command stop = messages_.ShowMessage(
                "Stop processing?", mfConfirmation | mfYesButton | mfNoButton, cmNo);
            if (stop != cmYes) continue;
            if (changed_) {
                const Command save = messages_.ShowMessage(
                    "Save changes to dictionary?", mfConfirmation | mfYesButton | mfNoButton,
                    cmNo);
                if (save == cmYes) {
                    SaveDictionary();
                } else {
                    DiscardDictionary();
                }
            }
            abort_.SetAbort(AbortCode::Silent, "revert dictionary");
            return;
        }
        if (differs) {
            messages_.ShowMessage("Cannot change spelling, only capitalization. ",
                                  mfError | mfOKButton, cmOK);
            continue;
        }
        if (!reply.empty()) TakeSpelling(word, reply);
        AddEntry(word);
        return;
    }
}

bool Dictionary::AddEntry(const std::string& word) {
    if (!RoomFor(word.size() + 1)) {
        messages_.ShowMessage("Not enough memory for new entry.", mfError | mfOKButton, cmOK);
        abort_.SetAbort(AbortCode::Memory, "new dictionary entry");
        return false;
    }
    if (count() >= kMaxEntries) {
        messages_.ShowMessage(kOverflowMessage, mfError | mfOKButton, cmOK);
        abort_.SetAbort(AbortCode::Memory, "16380 max words in dictionary");
        return false;
    }
    // Walk back from the end past every entry the word is not greater than: where swapping it
    // towards the front would leave it. In a sorted table that is its place in the order.
    std::size_t at = entries_.size();
    while (at > 0 && CompareWords(word, entries_[at - 1]) <= 0) --at;
    try {
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), word);
    } catch (const std::bad_alloc&) {
        messages_.ShowMessage("Not enough memory for new entry.", mfError | mfOKButton, cmOK);
        abort_.SetAbort(AbortCode::Memory, "new dictionary entry");
        return false;
    }
    changed_ = true;
    return true;
}

void Dictionary::SaveDictionary() {
    if (abort_.aborted() || !changed_) return;
    std::string text;
    std::size_t size = 0;
    for (const std::string& entry : entries_) size += entry.size() + 1;
    text.reserve(size);
    for (const std::string& entry : entries_) {
        text += entry;
        text += '\n';
    }
    const int error = files_.replaceFileAtomically(path_, text);
    if (error != 0) {
        messages_.ShowMessage("Cannot open dictionary file to write.", mfError | mfOKButton, cmOK);
        return;
    }
    changed_ = false;
}

void Dictionary::DiscardDictionary() {
    entries_.clear();
    changed_ = false;
}

void Dictionary::ReleaseDictionary() {
    DiscardDictionary();
    std::vector<std::string>().swap(entries_);
}

}  // namespace pellux
