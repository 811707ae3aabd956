// The shipped help, manual and man page: the help's links and topics hold together and cover
// every menu command, dialog and option; every before/after example of the manual is what the
// formatter makes of it; the man page renders and names every option of --help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/application.h"
#include "app/program.h"
#include "dialogs/dialogs.h"
#include "help/help.h"
#include "layout/layout_harness.h"
#include "layout/options_text.h"
#include "support/test_files.h"
#include "tui/filedialog.h"

namespace pellux {
namespace {

using test_files::ReadFile;

// PELLUX_SOURCE_DIR comes from the build, so the tests read the data files of the source tree.
std::string DataFile(const std::string& name) { return std::string(PELLUX_SOURCE_DIR) + "/data/" + name; }

HelpText ShippedHelp() {
    HelpText text;
    ParseHelpText(ReadFile(DataFile("Pellux.TPC")), text);
    return text;
}

// Removes the hot key marks of a menu label: "~F~ile" becomes "File", the form in which the topic
// lookups are given labels.
std::string Plain(std::string_view label) {
    std::string s;
    for (char c : label)
        if (c != '~') s += c;
    return s;
}

TEST(ShippedFiles, AreAsciiText) {
    for (const char* name : {"Pellux.TPC", "Pellux.DOC", "pellux.1"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadFile(DataFile(name));
        ASSERT_FALSE(bytes.empty());
        int line = 1;
        for (char c : bytes) {
            // Plain char may be signed, and a byte above 127 would then be negative; the cast
            // makes the range test and the printed number right.
            const auto b = static_cast<unsigned char>(c);
            // Newline and 32 to 126 are allowed, so tabs and carriage returns fail too. A newline
            // is counted after its check and so belongs to the line it ends.
            EXPECT_TRUE(b == '\n' || (b >= 32 && b < 127)) << "byte " << int(b) << " on line " << line;
            if (c == '\n') ++line;
        }
    }
}

TEST(ShippedHelp, EveryLinkLeadsToATopic) {
    const HelpText help = ShippedHelp();
    // Without this, a help file that parsed to nothing would pass the loops below.
    ASSERT_FALSE(help.links.empty());
    for (const HelpEntry& link : help.links)
        EXPECT_NE(help.FindTopic(link.name), nullptr) << link << ": " << help.LineText(link.line);
    std::set<std::string> names;
    // insert reports false for a name already in the set, which is how a topic defined twice is
    // found.
    for (const HelpEntry& topic : help.topics) EXPECT_TRUE(names.insert(topic.name).second) << topic;
}

TEST(ShippedHelp, EveryTopicCanBeReachedFromTheIndex) {
    const HelpText help = ShippedHelp();
    // A topic's text runs to the next topic that starts on a later line.
    std::vector<int> starts;
    for (const HelpEntry& t : help.topics) starts.push_back(t.line);
    std::sort(starts.begin(), starts.end());
    auto sectionEnd = [&](int line) {
        auto next = std::upper_bound(starts.begin(), starts.end(), line);
        return next == starts.end() ? help.TextLineCount() : *next;
    };
    // Names go in when they are visited, which also ends the walk where topics link to each other
    // in a circle.
    std::set<std::string> reached;
    std::vector<std::string> toVisit = {std::string(kHelpIndexTopic)};
    while (!toVisit.empty()) {
        const std::string name = toVisit.back();
        toVisit.pop_back();
        if (!reached.insert(name).second) continue;
        const HelpEntry* topic = help.FindTopic(name);
        // A link without a topic is passed over here, since EveryLinkLeadsToATopic reports it.
        if (topic == nullptr) continue;
        const int end = sectionEnd(topic->line);
        for (const HelpEntry& link : help.links)
            if (link.line >= topic->line && link.line < end) toVisit.push_back(link.name);
    }
    for (const HelpEntry& topic : help.topics) EXPECT_TRUE(reached.count(topic.name)) << topic;
    // The window opens at the contents, which lead to the index.
    ASSERT_NE(help.FindTopic(kHelpContentsTopic), nullptr);
    EXPECT_EQ(help.FindTopic(kHelpContentsTopic)->line, 2);
}

TEST(ShippedHelp, EveryRowOfTheTopicTableHasItsTopic) {
    const HelpText help = ShippedHelp();
    for (const HelpTopicRow& row : HelpTopicTable()) {
        SCOPED_TRACE(std::string(row.menu) + " " + std::string(row.label));
        // A topic name in the table must fit the length limit the help sets for names.
        EXPECT_LE(row.topic.size(), static_cast<std::size_t>(kHelpTopicNameLength));
        EXPECT_NE(help.FindTopic(row.topic), nullptr) << row.topic;
    }
}

class ShippedHelpApp : public testing::Test {
protected:
    void SetUp() override {
        home_ = test_files::FreshTestDirectory("pellux_help");
        program_ = std::make_unique<Program>(console_, nullptr, home_ + "/");
        app_ = std::make_unique<PelluxApp>(screen_, *program_);
    }
    // The application was built on *program_, so it goes first; the folder goes last, when nothing
    // that was given its path is left.
    void TearDown() override {
        app_.reset();
        program_.reset();
        std::filesystem::remove_all(home_);
    }
    std::string home_;
    std::ostringstream console_;
    MemoryBackend screen_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<PelluxApp> app_;
};

TEST_F(ShippedHelpApp, EveryMenuCommandHasATopic) {
    int items = 0;
    for (const TMenuItem& menu : app_->menuBar->menu->items) {
        const std::string title = Plain(menu.name);
        EXPECT_FALSE(HelpTopicFor(HelpSubject::Menu, title).empty()) << title;
        // The submenu is used unchecked, so each entry of the menu bar must have one.
        for (const TMenuItem& item : menu.subMenu->items) {
            if (item.IsSeparator()) continue;
            ++items;
            EXPECT_FALSE(HelpTopicFor(HelpSubject::Command, Plain(item.name), title).empty())
                << title << " > " << Plain(item.name);
        }
    }
    // Guards against a menu bar that came up empty, for which the loops would check nothing.
    EXPECT_GT(items, 0);
}

TEST_F(ShippedHelpApp, EveryDialogHasATopic) {
    // The dialogs are built only to read their titles and are never run; the vector owns them.
    std::vector<std::unique_ptr<TDialog>> dialogs;
    dialogs.emplace_back(MakeProductSupportDialog());
    dialogs.emplace_back(MakeCopyrightDialog());
    dialogs.emplace_back(new TChDirDialog(0, kHistoryChangeDirectory));
    // The settings dialogs are listed by hand, so a new one is covered only once it is added here.
    for (SettingsDialog which : {SettingsDialog::General, SettingsDialog::Spaces, SettingsDialog::IfStatements,
                                 SettingsDialog::Indentation, SettingsDialog::CapitalizationRules})
        dialogs.emplace_back(MakeSettingsDialog(which));
    // The file dialogs' titles, as the application gives them.
    std::vector<std::string> titles = {"Open Source File", "Load A Style", "Save A Style"};
    for (const auto& d : dialogs) titles.push_back(d->title);
    for (const std::string& title : titles)
        EXPECT_FALSE(HelpTopicFor(HelpSubject::Dialog, title).empty()) << title;
}

TEST(ShippedHelp, EveryOptionHasATopic) {
    // These fields are named by hand; the switches and numbers come from the option tables of the
    // layout tests, so an option added there is demanded of the help as well.
    std::vector<std::string> fields = {"path", "scratchFileExtension", "backupExtensionChar", "filler",
                                       "excludeStartComment", "excludeEndComment"};
    for (const auto& o : layout_testing::detail::kBoolOptions) fields.emplace_back(o.name);
    for (const auto& o : layout_testing::detail::kIntOptions) fields.emplace_back(o.name);
    // The Indentation dialog edits these three flags of each group row.
    for (std::string_view group : layout_testing::detail::kGroupNames)
        for (const char* flag : {"indent", "blankLineBefore", "blankLineAfter"})
            fields.push_back(std::string(group) + "." + flag);
    const HelpText help = ShippedHelp();
    for (const std::string& field : fields) {
        // begin() and end() come from separate calls, which works only because HelpTopicTable()
        // refers to the same table each time.
        auto row = std::find_if(HelpTopicTable().begin(), HelpTopicTable().end(),
                                [&](const HelpTopicRow& r) { return r.field == field; });
        // Has to be an ASSERT: the lines below dereference `row`.
        ASSERT_NE(row, HelpTopicTable().end()) << field;
        EXPECT_EQ(row->subject, HelpSubject::Option) << field;
        EXPECT_NE(help.FindTopic(row->topic), nullptr) << field;
    }
}

// ---- The manual's examples ----

// One example of the manual:
//     Example: Indent Spaces = 4; then Newline After = off
//     Before:
//       | program Demo;
//     After:
//       | ...
//     End of example.
struct ManualExample {
    int line = 0;  // of "Example:" in the manual
    // The text after "Example:", trimmed, in the form ExampleSettings reads.
    std::string settings;
    // Code without the bar and the one blank after it, each line ended by "\n"; `after` has the
    // same form.
    std::string before;
    std::string after;
};

// Collects the examples in one pass over the manual. `error` is written only on failure, so the
// caller passes it in empty and checks it before using the result; a stray line inside an example
// also discards what was collected.
std::vector<ManualExample> ManualExamples(const std::string& manual, std::string& error) {
    std::vector<ManualExample> examples;
    std::istringstream in(manual);
    std::string line;
    int number = 0;
    // The state of the pass: `current` is null outside an example, and `code` is null until
    // "Before:" or "After:" says which text the bar lines belong to.
    ManualExample* current = nullptr;
    std::string* code = nullptr;
    while (std::getline(in, line)) {
        ++number;
        const std::string t = layout_testing::detail::Trimmed(line);
        if (t.starts_with("Example:")) {
            examples.push_back({number, layout_testing::detail::Trimmed(t.substr(8)), "", ""});
            // Points into the vector, so it holds only until the next push_back, which is followed
            // by this same assignment.
            current = &examples.back();
            code = nullptr;
        } else if (current == nullptr) {
            continue;
        } else if (t == "Before:") {
            code = &current->before;
        } else if (t == "After:") {
            code = &current->after;
        } else if (t == "End of example.") {
            current = nullptr;
            code = nullptr;
        } else if (code != nullptr && !t.empty() && t[0] == '|') {
            // Works on `line`, not the trimmed `t`, and drops just one blank after the bar, so
            // indentation survives: "|   begin" gives "  begin".
            const std::size_t bar = line.find('|');
            std::string text = line.substr(bar + 1);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            *code += text + "\n";
        } else if (code != nullptr && t == "|") {
            *code += "\n";
        } else if (!t.empty()) {
            // Blank lines are skipped, but other text inside an example is an error, so a mistyped
            // "After:" cannot silently join or lose code.
            error = "line " + std::to_string(number) + " inside an example: " + t;
            return {};
        }
    }
    if (current != nullptr) error = "example of line " + std::to_string(current->line) + " has no end";
    return examples;
}

// "Indent Spaces = 4; then Newline After = off" as Settings, the labels found in the help's
// topic table.
bool ExampleSettings(const std::string& text, Settings& settings, std::string& error) {
    // An example names only what differs from the defaults; the word "defaults" alone changes
    // nothing.
    settings = DefaultSettings();
    if (text == "defaults") return true;
    // The manual shows these choices as words, while the options text takes their numbers.
    const std::map<std::string, std::string> modes = {{"Upper", "0"}, {"Lower", "1"}, {"Cap", "2"},
                                                      {"As is", "3"}, {"Echo first", "4"}};
    std::string options;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ';')) {
        const auto eq = part.find('=');
        if (eq == std::string::npos) {
            error = "no \"=\" in " + part;
            return false;
        }
        // For " then Newline After = off" the label is "then Newline After", with "then" as part
        // of it. It must equal a label of the topic table exactly.
        const std::string label = layout_testing::detail::Trimmed(part.substr(0, eq));
        std::string value = layout_testing::detail::Trimmed(part.substr(eq + 1));
        auto row = std::find_if(HelpTopicTable().begin(), HelpTopicTable().end(), [&](const HelpTopicRow& r) {
            // Only option rows count, so a menu or dialog row with the same label is not taken.
            return r.subject == HelpSubject::Option && r.label == label;
        });
        if (row == HelpTopicTable().end()) {
            error = "no option labelled " + label;
            return false;
        }
        if (value == "on") value = "true";
        if (value == "off") value = "false";
        if (modes.count(value)) value = modes.at(value);
        // Each part becomes one line under the row's field name, with "off" already turned into
        // "false"; ApplyOptionsText then reads all the lines together.
        options += std::string(row->field) + " = " + value + "\n";
    }
    return layout_testing::ApplyOptionsText(options, settings, error);
}

// Only blanks are removed, not tabs. A last line without an end gets one, so "a  \nb" becomes
// "a\nb\n", matching the example texts, whose lines all end in "\n".
std::string WithoutTrailingBlanks(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

// The reverse of reading an example: "x" becomes "    | x" and an empty line a bare bar. It serves
// the failure message, whose text can be compared with the manual line by line.
std::string AsManualLines(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out += "    |" + (line.empty() ? "" : " " + line) + "\n";
    return out;
}

TEST(ShippedManual, EveryExampleFormattedWithItsSettingsGivesItsAfterText) {
    std::string error;
    const std::vector<ManualExample> examples = ManualExamples(ReadFile(DataFile("Pellux.DOC")), error);
    // Comes before the check for examples, because a parse error returns an empty list and its
    // message says more.
    ASSERT_EQ(error, "");
    ASSERT_FALSE(examples.empty());
    for (const ManualExample& example : examples) {
        SCOPED_TRACE("Pellux.DOC line " + std::to_string(example.line) + ": " + example.settings);
        Settings settings;
        // Stops at the first bad settings line, since formatting with half-read settings would
        // only give misleading differences.
        ASSERT_TRUE(ExampleSettings(example.settings, settings, error)) << error;
        ASSERT_FALSE(example.before.empty());
        const layout_testing::FormatResult result = layout_testing::FormatText(example.before, settings);
        EXPECT_EQ(result.message, "");
        // Blanks at a line's end are invisible in the manual and not kept there.
        EXPECT_EQ(WithoutTrailingBlanks(result.output), example.after)
            << "the formatter gives:\n" << AsManualLines(result.output);
    }
}

// ---- The man page ----

std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    // popen runs the command through the shell, so pipes and redirections work. Only standard
    // output is captured; a command that wants its errors in the text adds 2>&1.
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // This is a wait status, not the exit code: on Linux an exit code of 1 arrives as 256. Compare
    // it with 0 only.
    status = pclose(p);
    return out;
}

// The options --help names: the first word of each row that starts with a blank and a "-" or
// "/" ("-j N, --jobs N" names both).
std::vector<std::string> HelpOptions(const std::string& help) {
    std::vector<std::string> options;
    std::istringstream in(help);
    std::string line;
    while (std::getline(in, line)) {
        // The length test comes first because line[1] is read after it.
        if (line.size() < 2 || line[0] != ' ' || (line[1] != '-' && line[1] != '/')) continue;
        std::istringstream words(line);
        std::string word;
        bool more = true;
        // For " -j N, --jobs N": "-j" is kept, "N," goes on because of its comma, "--jobs" is
        // kept, and the last "N" has no comma and ends the row. The description is therefore never
        // searched for options.
        while (more && words >> word && word != "--") {
            // A value ("N," in "-j N, --jobs N") says by its comma whether an option follows.
            more = word.back() == ',';
            if (more) word.pop_back();
            if (word[0] == '-' || word[0] == '/') {
                options.push_back(word);
                // An option may be followed by its value, so the next word is looked at even
                // without a comma.
                more = true;
            }
        }
    }
    return options;
}

TEST(ShippedManPage, RendersAndNamesEveryOptionOfHelp) {
    int status = 0;
    // The shell's command -v fails when there is no man, and the test is then skipped rather than
    // failed.
    RunCommand("command -v man >/dev/null 2>&1", status);
    if (status != 0) GTEST_SKIP() << "no man command on this machine";
    // The fixed width keeps the layout independent of the terminal. col -b removes the backspace
    // overstrikes used for bold, which would break up the words searched for. The status is that
    // of col, the last command of the pipe, so man's complaints are looked for in the text, where
    // 2>&1 puts them.
    const std::string page =
        RunCommand("MANWIDTH=100 man -l '" + DataFile("pellux.1") + "' 2>&1 | col -b", status);
    ASSERT_EQ(status, 0) << page;
    EXPECT_NE(page.find("PELLUX"), std::string::npos);
    EXPECT_EQ(page.find("warning"), std::string::npos) << page;
    const std::string help = RunCommand("'" + test_files::PelluxExecutable() + "' --help", status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> options = HelpOptions(help);
    // Guards HelpOptions: if the layout of --help changed and its rows were no longer recognised,
    // the loop would pass with little or nothing to check.
    ASSERT_GE(options.size(), 10u);
    for (const std::string& option : options) EXPECT_NE(page.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace pellux
