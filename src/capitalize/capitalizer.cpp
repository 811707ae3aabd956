#include "app/messages.h"
#include "capitalize/capitalize.h"
#include "options/settings.h"
#include "scanner/token_kinds.h"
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

int CompareWords(std::string_view a, std::string_view b) {
    switch (CompareText(a, b)) {
        case Comparison::less: return -1;
        case Comparison::equal: return 0;
        case Comparison::greater: return 1;
    }
    return 0;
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
    echo_.clear();
    echo_.reserve(50);
    // The table keeps what it is given here from run to run, so As is means "as last recased".
    for (int kind = kFirstReservedKind; kind <= kLastReservedKind; ++kind) {
        RecaseTableEntry(kind, options_.reservedWord);
    }
    if (options_.reserveDirectives) {
        for (int kind = kFirstDirectiveKind; kind <= kLastDirectiveKind; ++kind) {
            RecaseTableEntry(kind, options_.reservedWord);
        }
    }
    if (options_.useDictionary) dictionary_.LoadDictionary(mode);
    if (options_.upcaseGotoExit) tokenNames_.SetName(kGoto, "GOTO");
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

void Capitalizer::EchoFirst(std::string& word) {
    // Sorted without regard to case: binary search for the first entry not below the word.
    std::size_t low = 0;
    std::size_t high = echo_.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (CompareWords(echo_[middle], word) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < echo_.size() && CompareWords(echo_[low], word) == 0) {
        // Equal without regard to case: same length and letters, so copy the spelling in place.
        const std::string& first = echo_[low];
        for (std::size_t i = 0; i < word.size() && i < first.size(); ++i) word[i] = first[i];
        return;
    }
    echo_.insert(echo_.begin() + static_cast<std::ptrdiff_t>(low), word);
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
    std::vector<std::string>().swap(echo_);
    if (options_.useDictionary && options_.promptForNewWords && !abortHappened) {
        dictionary_.SaveDictionary();
    }
}

}  // namespace pellux
