// The scanner over real code (the test programs of the repository, and every file of the shared
// corpus where it is there): it ends, never aborts, and its tokens hold every character of the
// source (blanks aside) in order, so nothing is lost between the lines.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "report/messages.h"
#include "document/document.h"
#include "platform/platform.h"
#include "scanner/scanner.h"
#include "support/test_files.h"

namespace pellux {
namespace {

std::vector<std::string> CorpusFiles(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 3 && (name.ends_with(".pas") || name.ends_with(".pp")))
                files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Upper case without blanks and tabs: what the scanner must account for.
void AppendSignificant(std::string& out, std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t') out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// What the tokens of one run spell, and what the source (without its break lines) holds.
struct Spelled {
    std::string fromTokens;
    std::string fromSource;
    int tokens = 0;
};

Spelled SpellOut(Scanner& scanner, const std::vector<std::string>& lines) {
    Spelled s;
    // asm blocks may hold characters that start no Pascal token; the parser skips them raw
    scanner.setRawSkip(true);
    scanner.StartScan(lines);
    while (true) {
        scanner.Advance();
        const Token& t = scanner.current();
        if (t.kind == kEndFile) break;
        ++s.tokens;
        if (t.comment) {
            for (const std::string& l : t.comment->lines) AppendSignificant(s.fromTokens, l);
        } else if (!t.text.empty()) {
            AppendSignificant(s.fromTokens, t.text);
        } else if (t.kind == kUnknown) {
            AppendSignificant(s.fromTokens, lines[t.line].substr(t.column - 2, 1));
        } else {
            AppendSignificant(s.fromTokens, InitialKindName(t.kind));
        }
    }
    for (const std::string& l : lines)
        if (!Scanner::IsBreakLine(l, '-')) AppendSignificant(s.fromSource, l);
    return s;
}

// `unknownFree` counts the files that hold no character outside Pascal at all.
void CheckTokensSpellTheWholeSource(const std::vector<std::string>& files, int& unknownFree) {
    unknownFree = 0;
    ASSERT_FALSE(files.empty());
    std::ostringstream console;
    Messages messages(console);
    messages.setInteractive(false);
    RealFileSystem fs;
    for (const std::string& file : files) {
        SourceDocument document(messages);
        ASSERT_EQ(document.LoadDocument(fs, file), 0) << file;
        AbortChannel abort(messages);
        Scanner scanner(abort);
        ScannerOptions options;
        options.filler = '-';
        scanner.Configure(options, RunMode::Reformat);
        const Spelled s = SpellOut(scanner, document.lines());
        EXPECT_EQ(abort.code(), AbortCode::No) << file;
        if (s.fromTokens != s.fromSource) {
            const auto m = std::mismatch(s.fromTokens.begin(), s.fromTokens.end(),
                                         s.fromSource.begin(), s.fromSource.end());
            const std::size_t at = m.first - s.fromTokens.begin();
            ADD_FAILURE() << file << ": tokens and source differ at significant character " << at
                          << "\n tokens: " << s.fromTokens.substr(at > 20 ? at - 20 : 0, 60)
                          << "\n source: " << s.fromSource.substr(at > 20 ? at - 20 : 0, 60);
        }
        // Without Raw Skip only real Unknown_Token faults may stop the run.
        AbortChannel strict(messages);
        Scanner plain(strict);
        plain.Configure(options, RunMode::Scan);
        plain.StartScan(document.lines());
        int guard = 0;
        while (plain.current().kind != kEndFile && guard++ < 10000000) plain.Advance();
        EXPECT_EQ(plain.current().kind, kEndFile) << file;
        if (strict.code() == AbortCode::No) ++unknownFree;
    }
}

TEST(ScannerPrograms, TokensSpellTheWholeSourceAndTheScanEnds) {
    const std::vector<std::string> files = test_files::FixturePrograms();
    int unknownFree = 0;
    CheckTokensSpellTheWholeSource(files, unknownFree);
    EXPECT_EQ(unknownFree, static_cast<int>(files.size()));  // plain Pascal, no asm
}

TEST(ScannerCorpus, TokensSpellTheWholeSourceAndTheScanEnds) {
    PELLUX_CORPUS_OR_SKIP(corpus);
    const std::vector<std::string> files = CorpusFiles(corpus);
    int unknownFree = 0;
    CheckTokensSpellTheWholeSource(files, unknownFree);
    // Most files hold no character outside Pascal at all (asm blocks aside).
    EXPECT_GT(unknownFree, static_cast<int>(files.size()) * 9 / 10);
}

}  // namespace
}  // namespace pellux
