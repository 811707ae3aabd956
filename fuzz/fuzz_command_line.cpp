// The command-line reader over arbitrary arguments (the input split at NUL bytes; a first byte
// decides which paths exist): every argument is either a switch or a file pattern, kept in
// order; the switch letters are at most 26 capitals without "/". The Linux options' reader names
// only files among the arguments, in order.
#include <cstddef>
#include <cstdint>

#include "batch/command_line.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pellux;
    using namespace pellux::fuzzing;
    if (size == 0) return 0;
    const std::uint8_t existence = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\0') {
            if (i > start || i < bytes.size()) arguments.emplace_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    // A path exists by a hash of its text and the first byte, a directory when it also ends in "/"
    // or has no dot.
    const auto hash = [existence](const std::string& path) {
        unsigned h = existence;
        for (unsigned char c : path) h = h * 31 + c;
        return h;
    };
    PathTests paths{
        [&](const std::string& path) { return (hash(path) & 3) == 0; },
        [&](const std::string& path) {
            return (hash(path) & 3) == 0 &&
                   (path.ends_with("/") || path.find('.') == std::string::npos);
        },
    };

    // The Linux options: every file a run names is one of the arguments, in their order, and a
    // mode is never mixed with a DOS switch.
    const Invocation run = ReadInvocation(arguments, paths);
    if (run.error.empty() && run.kind != RunKind::Filter) {  // --stdout=FILE names its file inside
        const std::vector<std::string>& named =
            run.kind == RunKind::Classic ? run.classic.filePatterns : run.files;
        std::size_t at = 0;
        for (const std::string& name : named) {
            while (at < arguments.size() && arguments[at] != name) ++at;
            Require(at < arguments.size(), "a file name that is no argument, or out of order");
            ++at;
        }
        if (run.kind != RunKind::Classic) {
            Require(run.classic.switchLetters.empty(), "switch letters beside a Linux mode");
        }
    }

    const CommandLine line = ReadCommandLine(arguments, paths);
    if (!arguments.empty() && (arguments[0] == "/?" || arguments[0] == "--help")) {
        Require(line.usage, "\"/?\" first did not ask for the usage text");
        return 0;
    }
    Require(!line.usage, "the usage text for a first argument that is not \"/?\"");
    Require(line.switchLetters.size() <= 26, "more than 26 switch letters");
    for (char c : line.switchLetters) {
        Require(c != '/', "\"/\" among the switch letters");
        Require(!(c >= 'a' && c <= 'z'), "a small letter among the switch letters");
    }
    std::vector<std::string> filePatterns;
    for (const std::string& argument : arguments) {
        if (argument != "--help" && !IsSwitchArgument(argument, paths)) {
            filePatterns.push_back(argument);
        }
    }
    Require(line.filePatterns == filePatterns,
            "file patterns are not the arguments that are no switches, in order");
    return 0;
}
