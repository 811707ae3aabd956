#include <algorithm>
#include <cstring>

#include "report/messages.h"
#include "capitalize/capitalize.h"
#include "options/settings.h"
#include "tokens/token_kinds.h"
#include "text/text.h"

namespace pellux {

namespace {

constexpr int kFirstReservedKind = kEndDot;   // "end.", "else if", then "and" .. "xor"
constexpr int kLastReservedKind = kXor;
constexpr int kFirstDirectiveKind = kAbsolute;
constexpr int kLastDirectiveKind = kVirtual;

CaseMode ModeOf(std::int16_t value, std::int16_t highest) {
    if (value < 0 || value > highest) return CaseMode::AsIs;
    return static_cast<CaseMode>(value);
}

void ApplyMode(std::string& word, CaseMode mode) {
    switch (mode) {
        case CaseMode::Upper: UpperCase(word); break;
        case CaseMode::Lower: LowerCase(word); break;
        case CaseMode::Cap: CapWords(word); break;
        case CaseMode::AsIs:
        case CaseMode::EchoFirst: break;
    }
}

// "exit", "break", "continue" and "halt" in any case: the words `UpCase GOTO, EXIT, etc.`
// writes in capitals. The first letter rules out nearly every identifier at once.
bool IsUpcasedRoutineWord(std::string_view word) {
    if (word.empty()) return false;
    switch (word[0]) {
        case 'b': case 'B': return EqualText(word, "break");
        case 'c': case 'C': return EqualText(word, "continue");
        case 'e': case 'E': return EqualText(word, "exit");
        case 'h': case 'H': return EqualText(word, "halt");
        default: return false;
    }
}

constexpr std::size_t kFirstEchoSlots = 1024;

// Compare Text pads the shorter text with blanks, so trailing blanks never tell two words apart.
std::size_t KeyLength(std::string_view word) {
    std::size_t n = word.size();
    while (n > 0 && word[n - 1] == ' ') --n;
    return n;
}

// Upper case without a branch: identifiers are mostly lower-case letters.
inline unsigned UpperByte(char c) {
    const unsigned u = static_cast<unsigned char>(c);
    return u - ((u - 'a' < 26u) ? 32u : 0u);
}

// FNV-1a over the length and the upper-case letters of the first and the last four characters
// (all of a word up to eight long): words equal without regard to case hash alike, and a long
// word costs no more than a short one. The comparison of the whole word decides.
std::uint32_t CaseBlindHash(const char* p, std::size_t n) {
    std::uint32_t h = (2166136261u ^ static_cast<std::uint32_t>(n)) * 16777619u;
    const std::size_t head = n < 8 ? n : 4;
    for (std::size_t i = 0; i < head; ++i) {
        h ^= UpperByte(p[i]);
        h *= 16777619u;
    }
    for (std::size_t i = n < 8 ? n : n - 4; i < n; ++i) {
        h ^= UpperByte(p[i]);
        h *= 16777619u;
    }
    return h;
}

bool SameUpper(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (UpperByte(a[i]) != UpperByte(b[i])) return false;
    }
    return true;
}

}  // namespace

CapitalizationOptions CapitalizationOptions::From(const Settings& settings) {
    CapitalizationOptions options;
    options.reservedWord = ModeOf(settings.reservedWord, kMaxReservedWordMode);
    options.identifier = ModeOf(settings.identifier, kMaxIdentifierMode);
    options.reserveDirectives = settings.reserveDirectives;
    options.upcaseGotoExit = settings.upCaseGotoExit;
    options.useDictionary = settings.useDictionary;
    options.promptForNewWords = settings.promptForNewWords;
    return options;
}

Capitalizer::Capitalizer(SettingsStore& settings, TokenNameTable& tokenNames,
                         Dictionary& dictionary, Messages& messages)
    : settings_(settings), tokenNames_(tokenNames), dictionary_(dictionary), messages_(messages) {}

void Capitalizer::PrepareCapitalization(RunMode mode) {
    PrepareCapitalization(CapitalizationOptions::From(settings_.working()), mode);
}

void Capitalizer::PrepareCapitalization(const CapitalizationOptions& options, RunMode mode) {
    options_ = options;
    mode_ = mode;
    ClearEcho();
    // The table keeps what it is given here from run to run, so As is means "as last recased".
    const bool same = tableRecased_ && tableMode_ == options_.reservedWord &&
                      tableDirectives_ == options_.reserveDirectives &&
                      tableGotoUpper_ == options_.upcaseGotoExit &&
                      tableChanges_ == tokenNames_.changes();
    if (!same) {
        for (int kind = kFirstReservedKind; kind <= kLastReservedKind; ++kind) {
            // spelled "GOTO" below whatever the mode makes of it
            if (kind == kGoto && options_.upcaseGotoExit) continue;
            RecaseTableEntry(kind, options_.reservedWord);
        }
        if (options_.reserveDirectives) {
            for (int kind = kFirstDirectiveKind; kind <= kLastDirectiveKind; ++kind) {
                RecaseTableEntry(kind, options_.reservedWord);
            }
        }
        if (options_.upcaseGotoExit) tokenNames_.SetName(kGoto, "GOTO");
        tableRecased_ = true;
        tableMode_ = options_.reservedWord;
        tableDirectives_ = options_.reserveDirectives;
        tableGotoUpper_ = options_.upcaseGotoExit;
        tableChanges_ = tokenNames_.changes();
    }
    if (options_.useDictionary) dictionary_.LoadDictionary(mode);
}

void Capitalizer::RecaseTableEntry(int kind, CaseMode mode) {
    if (mode == CaseMode::AsIs || mode == CaseMode::EchoFirst) return;
    scratch_.assign(tokenNames_.KindName(kind));
    ApplyMode(scratch_, mode);
    tokenNames_.SetName(kind, scratch_);
}

void Capitalizer::RecaseIdentifier(std::string& word) {
    if (mode_ != RunMode::Reformat) return;
    bool dealtWith = false;
    if (options_.useDictionary) {
        const bool askAllowed = options_.promptForNewWords && messages_.interactive();
        dealtWith = dictionary_.DictionaryLookup(word, askAllowed);
    }
    if (!dealtWith) {
        if (options_.identifier == CaseMode::EchoFirst) {
            EchoFirst(word);
        } else {
            ApplyMode(word, options_.identifier);
        }
    }
    // Last, so it wins over the dictionary and the mode.
    if (options_.upcaseGotoExit && IsUpcasedRoutineWord(word)) UpperCase(word);
}

void Capitalizer::ClearEcho() {
    if (echoSlots_.empty()) {
        echoSlots_.resize(kFirstEchoSlots);
    } else if (echoEntries_.size() * 8 < echoSlots_.size()) {
        // A table grown by a large file stays large: free only the slots in use.
        const std::size_t mask = echoSlots_.size() - 1;
        for (std::size_t i = 0; i < echoEntries_.size(); ++i) {
            std::size_t at = echoEntries_[i].hash & mask;
            while (echoSlots_[at] != i + 1) at = (at + 1) & mask;
            echoSlots_[at] = 0;
        }
    } else {
        std::fill(echoSlots_.begin(), echoSlots_.end(), 0u);
    }
    echoEntries_.clear();
    echoText_.clear();
}

void Capitalizer::GrowEchoTable() {
    echoSlots_.assign(echoSlots_.size() * 2, 0u);
    const std::size_t mask = echoSlots_.size() - 1;
    for (std::size_t i = 0; i < echoEntries_.size(); ++i) {
        std::size_t at = echoEntries_[i].hash & mask;
        while (echoSlots_[at] != 0) at = (at + 1) & mask;
        echoSlots_[at] = static_cast<std::uint32_t>(i + 1);
    }
}

void Capitalizer::EchoFirst(std::string& word) {
    if (echoSlots_.empty()) ClearEcho();
    const std::size_t length = KeyLength(word);
    const std::uint32_t hash = CaseBlindHash(word.data(), length);
    const std::size_t mask = echoSlots_.size() - 1;
    std::size_t at = hash & mask;
    while (const std::uint32_t slot = echoSlots_[at]) {
        const EchoEntry& e = echoEntries_[slot - 1];
        if (e.hash == hash && e.length == length) {
            const char* first = echoText_.data() + e.offset;
            // Mostly spelled as the first time: then there is nothing to copy.
            if (std::memcmp(first, word.data(), length) == 0) return;
            if (SameUpper(first, word.data(), length)) {
                // Equal without regard to case: copy the first spelling in place.
                std::memcpy(word.data(), first, length);
                return;
            }
        }
        at = (at + 1) & mask;
    }
    echoSlots_[at] = static_cast<std::uint32_t>(echoEntries_.size() + 1);
    echoEntries_.push_back(EchoEntry{hash, static_cast<std::uint32_t>(echoText_.size()),
                                     static_cast<std::uint32_t>(length)});
    echoText_.append(word.data(), length);
    if (echoEntries_.size() * 2 > echoSlots_.size()) GrowEchoTable();
}

void Capitalizer::RecaseDirective(int kind) {
    if (options_.reserveDirectives) return;
    if (kind < kFirstDirectiveKind || kind > kLastDirectiveKind) return;
    if (mode_ != RunMode::Reformat) return;
    scratch_.assign(tokenNames_.KindName(kind));
    RecaseIdentifier(scratch_);
    tokenNames_.SetName(kind, scratch_);
}

void Capitalizer::FinishCapitalization(bool abortHappened) {
    // The table keeps its memory for the next run.
    ClearEcho();
    if (options_.useDictionary && options_.promptForNewWords && !abortHappened) {
        dictionary_.SaveDictionary();
    }
}

}  // namespace pellux
