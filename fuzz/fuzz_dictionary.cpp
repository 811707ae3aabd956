// The dictionary loader over arbitrary bytes as Pellux.CAP: every line becomes one entry kept
// whole (or the load stops with code 8 and nothing loaded for a file of too many lines), and a
// lookup of any word, in any order of the file, changes at most its letters' case.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "text/text.h"

namespace {

// Lines as the dictionary reads them: at LF, CR LF or CR; a final line end starts no further
// line; an empty file is one empty line.
std::vector<std::string> ExpectedEntries(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size() || lines.empty()) lines.emplace_back(text.substr(start));
    return lines;
}

bool OnlyCaseDiffers(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        const bool letters = ((x | 0x20) >= 'a' && (x | 0x20) <= 'z') && (x | 0x20) == (y | 0x20);
        if (!letters) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    EngineRig rig;
    rig.files.put(kCapPath, bytes);
    rig.dictionary.LoadDictionary(RunMode::Reformat);
    const std::vector<std::string> expected = ExpectedEntries(bytes);
    if (rig.abort.aborted()) {
        Require(rig.abort.code() == AbortCode::Memory &&
                    expected.size() > static_cast<std::size_t>(Dictionary::kMaxEntries),
                "the dictionary load aborted: " + rig.abort.message());
        Require(!rig.dictionary.loaded(), "an overflowing dictionary stayed loaded");
        return 0;
    }
    Require(rig.dictionary.entries() == expected, "the entries are not the file's lines");
    Require(!rig.dictionary.changed(), "a load marked the dictionary changed");

    // Lookups of each line and of some words cut from the file.
    std::vector<std::string> words(expected.begin(), expected.begin() +
                                                         std::min<std::size_t>(expected.size(), 64));
    for (std::size_t at = 0; at + 1 < size && words.size() < 96; at += 7) {
        words.emplace_back(bytes.substr(at, 1 + static_cast<std::size_t>(data[at]) % 12));
    }
    for (const std::string& original : words) {
        std::string word = original;
        const bool found = rig.dictionary.DictionaryLookup(word, false);
        Require(OnlyCaseDiffers(word, original),
                "a lookup changed \"" + Excerpt(original) + "\" to \"" + Excerpt(word) + "\"");
        if (!found) Require(word == original, "a missed lookup changed the word");
    }
    Require(!rig.dictionary.changed(), "a lookup without asking changed the dictionary");
    // Nothing changed, so a save writes nothing.
    rig.files.put(kCapPath, "replaced");
    rig.dictionary.SaveDictionary();
    Require(*rig.files.get(kCapPath) == "replaced", "an unchanged dictionary was saved");
    return 0;
}
