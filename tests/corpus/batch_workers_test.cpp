// A batch run that lays out its files on worker threads must do exactly what a run one file at
// a time does: the same sources and backups, the same log and console lines (the memory figures
// aside, which are read afresh), the same exit status. And it must use the workers, or the
// comparison would prove nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "app/program.h"
#include "corpus/corpus_styles.h"
#include "document/document.h"
#include "engine/line_builder.h"
#include "options/settings.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace pellux {
namespace {

std::string Read(const fs::path& p) { return test_files::ReadFile(p.string()); }

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    test_files::WriteFile(p.string(), bytes);
}

struct Outcome {
    int status = -1;
    std::string console;
    std::string log;
    std::map<std::string, std::string> files;  // under d/: bytes, or where a link leads
    int fromWorkers = 0;
};

// What two runs in two trees may differ in: the trees' own names and the memory figures.
std::string Comparable(const std::string& text, const fs::path& tree) {
    std::string out = std::regex_replace(text, std::regex("MemAvail \\d+ MaxAvail \\d+"),
                                         "MemAvail - MaxAvail -");
    const std::string root = tree.string();
    for (std::size_t at; (at = out.find(root)) != std::string::npos;) out.replace(at, root.size(), "<tree>");
    return out;
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        files[name] = entry.is_symlink() ? "link to " + fs::read_symlink(entry.path()).string()
                                         : Read(entry.path());
    }
    return files;
}

// A home directory (with the style's Pellux.INI and Pellux.CAP) and the sources under d/.
using TreeSetup = std::function<void(const fs::path& tree)>;

class BatchWorkers : public ::testing::Test {
protected:
    void TearDown() override {
        for (const fs::path& tree : trees_) fs::remove_all(tree);
    }

    fs::path NewTree(const TreeSetup& setup) {
        const fs::path tree = fs::path(testing::TempDir()) /
                              ("pellux-workers-" + std::to_string(getpid()) + "-" +
                               std::to_string(trees_.size()));
        fs::remove_all(tree);
        fs::create_directories(tree / "home");
        fs::create_directories(tree / "d");
        trees_.push_back(tree);
        setup(tree);
        return tree;
    }

    // `switches` may begin with the file pattern under d/ (default "*").
    static Outcome RunBatch(const fs::path& tree, int workers,
                            std::vector<std::string> switches) {
        std::ostringstream console;
        Outcome o;
        {
            Program program(console, nullptr, (tree / "home").string());
            program.SetUpDictionary();
            BatchServices services = program.batchServices();
            services.formatWorkers = workers;
            BatchDriver driver(services);
            std::string pattern = "*";
            if (!switches.empty() && switches.front().front() != '/') {
                pattern = switches.front();
                switches.erase(switches.begin());
            }
            std::vector<std::string> arguments = {(tree / "d" / pattern).string(), "/B"};
            arguments.insert(arguments.end(), switches.begin(), switches.end());
            o.status = driver.Run(ReadCommandLine(arguments, FileSystemPathTests(program.files)));
            o.fromWorkers = driver.filesFromWorkers();
        }
        o.console = Comparable(console.str(), tree);
        o.log = Comparable(Read(tree / "home" / "Pellux.LOG"), tree);
        o.files = Snapshot(tree / "d");
        return o;
    }

    // Both runs on trees made alike; returns the run with workers.
    Outcome ExpectSameAsOneAtATime(const TreeSetup& setup, const std::vector<std::string>& switches) {
        const Outcome alone = RunBatch(NewTree(setup), 0, switches);
        const Outcome parallel = RunBatch(NewTree(setup), 4, switches);
        EXPECT_EQ(alone.fromWorkers, 0);
        EXPECT_EQ(parallel.status, alone.status);
        EXPECT_EQ(parallel.log, alone.log);
        EXPECT_EQ(parallel.console, alone.console);
        EXPECT_EQ(parallel.files.size(), alone.files.size());
        for (const auto& [name, bytes] : alone.files) {
            auto it = parallel.files.find(name);
            if (it == parallel.files.end()) {
                ADD_FAILURE() << name << " is missing after the run with workers";
            } else if (it->second != bytes) {
                ADD_FAILURE() << name << " differs after the run with workers";
            }
        }
        return parallel;
    }

    std::vector<fs::path> trees_;
};

void WriteStyle(const fs::path& tree, const Style& style) {
    Settings settings = DefaultSettings();
    style.change(settings);
    Write(tree / "home" / "Pellux.INI", SerializeSettings(settings));
    if (!style.dictionary.empty()) Write(tree / "home" / "Pellux.CAP", style.dictionary);
}

std::vector<fs::path> CorpusSources(const fs::path& corpus) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".pas" || ext == ".pp") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The corpus files the engine formats in this style (a batch run stops at the first abort).
std::vector<fs::path> FilesThatFormat(const Style& style, const std::vector<fs::path>& files,
                                      const fs::path& home) {
    fs::create_directories(home);
    Settings settings = DefaultSettings();
    style.change(settings);
    Write(home / "Pellux.INI", SerializeSettings(settings));
    if (!style.dictionary.empty()) Write(home / "Pellux.CAP", style.dictionary);
    std::ostringstream console;
    Program program(console, nullptr, home.string());
    program.SetUpDictionary();
    program.messages.setInteractive(false);
    std::vector<fs::path> formatted;
    for (const fs::path& file : files) {
        SourceDocument document(program.messages, 200, 100);
        if (document.LoadDocument(program.files, file.string()) != 0) continue;
        StringSink sink;
        program.engine.StartRun(document, sink);
        if (!program.abort.aborted()) program.engine.RunAll();
        program.engine.FinishRun();
        if (!program.abort.aborted()) formatted.push_back(file);
    }
    return formatted;
}

TEST_F(BatchWorkers, EveryStyleOverTheCorpusGivesWhatOneFileAtATimeGives) {
    PELLUX_CORPUS_OR_SKIP(corpusDirectory);
    const std::vector<fs::path> corpus = CorpusSources(corpusDirectory);
    for (const Style& style : Styles()) {
        SCOPED_TRACE(style.name);
        const std::vector<fs::path> formatting =
            FilesThatFormat(style, corpus, fs::path(testing::TempDir()) /
                                               ("pellux-workers-probe-" + std::to_string(getpid())));
        ASSERT_GT(formatting.size(), corpus.size() / 2);
        // Every file that formats; then the whole corpus, which stops at its first abort.
        for (const std::vector<fs::path>* files : {&formatting, &corpus}) {
            const Outcome parallel = ExpectSameAsOneAtATime(
                [&](const fs::path& tree) {
                    WriteStyle(tree, style);
                    for (const fs::path& f : *files) fs::copy_file(f, tree / "d" / f.filename());
                },
                {"/S"});
            EXPECT_GT(parallel.fromWorkers, 0);
        }
    }
    fs::remove_all(fs::path(testing::TempDir()) /
                   ("pellux-workers-probe-" + std::to_string(getpid())));
}

const std::string kPlain = "program p;\nvar i: integer;\nbegin for i := 1 to 2 do writeln(i) end.\n";

// The files around the one that matters are plain, so that the workers have work before and
// after it.
void Plain(const fs::path& tree, const std::vector<std::string>& names) {
    for (const std::string& name : names) Write(tree / "d" / name, kPlain);
}

struct EdgeCase {
    const char* name;
    TreeSetup setup;
    std::vector<std::string> switches;
};

TEST_F(BatchWorkers, RefusalsAbortsAndRenamedFilesGiveWhatOneFileAtATimeGives) {
    const std::vector<EdgeCase> cases = {
        {"a refused file and a protected file among others",
         [](const fs::path& t) {
             Plain(t, {"a.pas", "b.pas", "d.pas", "f.pas", "g.pas"});
             Write(t / "d/c.pas", "program c;\nbegin writeln('" + std::string(300, 'x') + "') end.\n");
             Write(t / "d/e.pas", "{+c} program e;\nbegin   end.\n");
         },
         {}},
        {"an abort in the middle stops the run there",
         [](const fs::path& t) {
             Plain(t, {"a.pas", "b.pas", "c.pas", "e.pas", "f.pas", "g.pas"});
             Write(t / "d/d.pas", "program d;\n{$IFDEF X}\nbegin\nend.\n{$ENDIF}\nbegin end.\n");
         },
         {}},
        {"an unreadable settings file",
         [](const fs::path& t) {
             Plain(t, {"a.pas", "b.pas"});
             fs::create_directories(t / "home/Pellux.INI");
         },
         {}},
        {"old backups kept without /R",
         [](const fs::path& t) {
             Plain(t, {"a.pas", "b.pas", "c.pas"});
             Write(t / "d/b.~as", "an old backup\n");
         },
         {}},
        // With /R the backup of a.pas takes the name b.pas leads to, after b.pas was read ahead.
        {"a later source that leads to a backup replaced with /R",
         [](const fs::path& t) {
             Plain(t, {"a.pas", "c.pas", "d.pas"});
             Write(t / "d/a.~as", "program old;\nbegin writeln('old backup') end.\n");
             fs::create_symlink("a.~as", t / "d/b.pas");
         },
         {"*.pas", "/R"}},
        {"echo first with directives written as identifiers",
         [](const fs::path& t) {
             Settings settings = DefaultSettings();
             settings.identifier = 4;  // Echo first
             settings.reserveDirectives = false;
             Write(t / "home/Pellux.INI", SerializeSettings(settings));
             // A directive's entry in the Token Name Table can carry a spelling from one file
             // to the next in this mode: the files are formatted one at a time.
             Write(t / "d/a.pas", "program a;\nprocedure Forward; forward;\nprocedure Forward; begin end;\nbegin end.\n");
             Plain(t, {"b.pas", "c.pas", "d.pas", "e.pas", "f.pas", "g.pas", "h.pas", "i.pas",
                       "j.pas", "k.pas", "l.pas", "m.pas", "n.pas", "o.pas", "p.pas", "q.pas"});
             Write(t / "d/z.pas", "program z;\nprocedure p; FORWARD;\nprocedure p; begin end;\nbegin end.\n");
         },
         {}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsOneAtATime(c.setup, c.switches);
    }
}

}  // namespace
}  // namespace pellux
