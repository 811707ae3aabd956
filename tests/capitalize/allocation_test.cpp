// RecaseIdentifier runs for every identifier of every file: in the common modes it must not
// allocate. This binary counts every operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "report/messages.h"
#include "capitalize/capitalize.h"
#include "options/settings.h"
#include "platform/platform.h"
#include "tokens/token_kinds.h"

namespace {
// Initialized as a constant, so it is ready even for allocations made while other static objects
// are being constructed.
std::atomic<long> allocations{0};
}

// Asks for at least one byte, because malloc(0) may return null and that would be taken for
// exhausted memory.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Goes through the single form, so an array is counted exactly once. The deletes below must all
// use free, as the memory comes from malloc.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace pellux {
namespace {

TEST(RecaseAllocation, CommonModesDoNotAllocate) {
    std::string dir = testing::TempDir() + "capitalize_alloc_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    RealFileSystem files;
    ASSERT_EQ(files.replaceFileAtomically(
                  dir + "/Pellux.CAP", "Count\nMaxLineCount\nSomeVeryLongDictionaryWord\nWriteLn\n"),
              0);

    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    AbortChannel abort(messages);
    SettingsStore store(dir + "/Pellux.INI", files, messages);
    TokenNameTable names;
    Dictionary dictionary(files, messages, abort);
    dictionary.SetUpDictionary(dir + "/Pellux.CAP");
    Capitalizer capitalizer(store, names, dictionary, messages);

    struct Case {
        CaseMode identifier;
        bool useDictionary;
    };
    const Case cases[] = {{CaseMode::Upper, false}, {CaseMode::Lower, false},
                          {CaseMode::Cap, false},   {CaseMode::AsIs, false},
                          {CaseMode::Upper, true},  {CaseMode::EchoFirst, false}};
    for (const Case& c : cases) {
        CapitalizationOptions options;
        options.identifier = c.identifier;
        options.useDictionary = c.useDictionary;
        options.promptForNewWords = true;  // batch mode: never asks
        options.upcaseGotoExit = true;
        options.reserveDirectives = false;
        capitalizer.PrepareCapitalization(options, RunMode::Reformat);
        // The longest names have 26 and 29 characters, too many for the usual small-string buffer,
        // so a temporary std::string copy of them would show up in the count.
        std::string words[] = {"writeln", "my_long_name", "Exit", "COUNT", "halting", "x1_y",
                               "SOMEVERYLONGDICTIONARYWORD", "a_rather_long_identifier_name"};
        // This pass runs before the count is taken, so what is allocated on first sight of a word
        // is left out.
        for (std::string& word : words) capitalizer.RecaseIdentifier(word);  // Echo first learns
        capitalizer.RecaseDirective(kVirtual);

        const long before = allocations.load();
        // Makes 900 calls, eight words and one directive in each round, so a single allocation in
        // any of them fails the test. The words are recased in place, so these rounds see the
        // spelling left by the first pass.
        for (int round = 0; round < 100; ++round) {
            for (std::string& word : words) capitalizer.RecaseIdentifier(word);
            capitalizer.RecaseDirective(kVirtual);
        }
        EXPECT_EQ(allocations.load() - before, 0)
            << "mode " << static_cast<int>(c.identifier) << ", dictionary " << c.useDictionary;
        // The same Capitalizer serves every case, so each run is finished before the next one is
        // prepared.
        capitalizer.FinishCapitalization(false);
    }
}

}  // namespace
}  // namespace pellux
