// Load Help File: the mark-up, the display lines with their colours, topics and links.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "help/help.h"
#include "platform/platform.h"
#include "report/messages.h"
#include "support/test_files.h"

namespace pellux {
namespace {

using test_files::WriteFile;

// The text's own display lines (after the two instruction lines), trailing blanks removed.
std::vector<std::string> ShownLines(const HelpText& text) {
    std::vector<std::string> lines;
    // The bound is TextLineCount() and not lines.size(), because the null entries at the end of
    // lines have no text to read.
    for (int i = 2; i < text.TextLineCount(); ++i) lines.push_back(text.LineText(i));
    return lines;
}

HelpText Parse(std::string_view bytes) {
    HelpText text;
    ParseHelpText(bytes, text);
    return text;
}

// One letter per cell of a line's first `count` cells: n normal, b bold, i italic, l link.
std::string Colours(const HelpText& text, int line, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The entry is dereferenced without a check, so the line must lie below TextLineCount().
        // An instruction cell gives 'c', and an unknown attribute gives '?', which shows up in the
        // compared string.
        switch ((*text.lines[static_cast<std::size_t>(line)])[static_cast<std::size_t>(i)].attr) {
            case kHelpNormal: s += 'n'; break;
            case kHelpBold: s += 'b'; break;
            case kHelpItalic: s += 'i'; break;
            case kHelpLink: s += 'l'; break;
            case kHelpInstruction: s += 'c'; break;
            default: s += '?';
        }
    }
    return s;
}

TEST(HelpFile, InstructionLinesComeFirstAndFiftyNullLinesLast) {
    HelpText text = Parse("one\r\ntwo\r\n");
    // Two instruction lines, two text lines and fifty null entries make 54, so the nulls start at
    // index 4.
    ASSERT_EQ(text.lines.size(), 2u + 2u + 50u);
    EXPECT_EQ(text.LineText(0), "     Left click or Enter on HighLite to see subject.");
    EXPECT_EQ(text.LineText(1), "          Right click or Esc to backtrack.");
    // The colour is checked over the full line width, so the blank cells after the text must carry
    // it too.
    EXPECT_EQ(Colours(text, 0, kHelpLineWidth), std::string(kHelpLineWidth, 'c'));
    EXPECT_EQ(Colours(text, 1, kHelpLineWidth), std::string(kHelpLineWidth, 'c'));
    EXPECT_EQ(ShownLines(text), (std::vector<std::string>{"one", "two"}));
    for (std::size_t i = 4; i < text.lines.size(); ++i) EXPECT_EQ(text.lines[i], nullptr) << i;
}

TEST(HelpFile, MarkupShowsAsTheTextItStandsFor) {
    struct Case {
        const char* input;
        const char* shown;
        const char* colours;  // of the shown text's cells
    };
    // An inner group replaces the outer style rather than adding to it: "both" is italic only. A
    // link inside bold text has the link colour, and bold resumes after it. A back quote shows as
    // a blank and ends the bold, so "{\b bold`plain" gives four bold cells and six normal ones.
    // Surplus closing braces vanish, while an unknown word such as "\par" stays in the text.
    const Case cases[] = {
        {"{\\b Important} rest", "Important rest", "bbbbbbbbbnnnnn"},
        {"{\\b {\\i both}} after", "both after", "iiiinnnnnn"},
        {"{\\i slanted}x", "slantedx", "iiiiiiin"},
        {"\\{not a group\\}", "{not a group}", "nnnnnnnnnnnnn"},
        {"a\\\\b \\[c", "a\\b [c", "nnnnnn"},
        {"back`quote", "back quote", "nnnnnnnnnn"},
        {"{\\b bold`plain", "bold plain", "bbbbnnnnnn"},
        {"\\par stays", "\\par stays", "nnnnnnnnnn"},
        {"See [Definition:DEFINITION] for more", "See Definition for more",
         "nnnnllllllllllnnnnnnnnn"},
        {"{\\b a [link:X] b}", "a link b", "bbllllbb"},
        {"[[Tab:tab]] key", "Tab key", "lllnnnn"},
        {"{\\b [a:A]}{\\i [b:B]}", "ab", "ll"},
        {"{\\b x}}}y", "xy", "bn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        HelpText text = Parse(std::string(c.input) + "\r\n");
        // This must be fatal: if the text gave no display line, index 2 would hold a null entry
        // and Colours would dereference it.
        ASSERT_EQ(ShownLines(text), std::vector<std::string>{c.shown});
        EXPECT_EQ(Colours(text, 2, static_cast<int>(std::string(c.colours).size())), c.colours);
    }
}

TEST(HelpFile, LinksRecordTheirLineColumnsAndTopicName) {
    HelpText text = Parse("first line\r\nSee [Definition:DEFINITION] for more\r\n"
                          "[[Tab:tab]] and [A very long link:abcdefghijklmnopqrstuvwxyz0123456789]\r\n");
    // An entry holds the line, the first and last column, and the name. Columns count from 1 and
    // include both ends: "See " fills 1 to 4, so the ten letters of "Definition" fill 5 to 14.
    // Brackets and names take no columns, so "Tab and " puts the third link at 9. Names are put in
    // upper case and cut to 30 characters, here 26 letters and four digits.
    EXPECT_EQ(text.links, (std::vector<HelpEntry>{
                              {3, 5, 14, "DEFINITION"},
                              {4, 1, 3, "TAB"},
                              {4, 9, 24, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
                          }));
}

// In a code page 437 file a link's name is read as the topics' names are, letters beyond ASCII
// included, so that it finds its topic.
TEST(HelpFile, ACodePage437LinkFindsItsTopic) {
    HelpText text = Parse("\\topic Caf\x82`\r\nSee [the caf\x82:caf\x82] here\r\n");
    ASSERT_EQ(text.links.size(), 1u);
    ASSERT_EQ(text.topics.size(), 1u);
    // The topic is written "Caf" and the link "caf", so the names are equal only if both went
    // through the same case folding.
    EXPECT_EQ(text.links[0].name, text.topics[0].name);
    EXPECT_NE(text.FindTopic(text.links[0].name), nullptr);
}

TEST(HelpFile, TopicsHeadingsAndDroppedLines) {
    HelpText text = Parse("\\title Pellux help\r\n"
                          "-----\r\n"
                          "=====\r\n"
                          "\\keyword a\r\n\\browse b\r\n\\bm c\r\n\\f3 d\r\n\\doc e\r\n"
                          "\\topic Definition`\r\n"
                          "\\b\\fs24 Overview`\r\n"
                          "text\r\n"
                          "\\topic   spaced name  `\r\n"
                          "\\topic 123456789012345678901234`\r\n"
                          "more\r\n");
    EXPECT_EQ(ShownLines(text), (std::vector<std::string>{"Overview", "text", "more"}));
    EXPECT_EQ(Colours(text, 2, 9), "bbbbbbbbn");
    EXPECT_EQ(text.topics, (std::vector<HelpEntry>{
                               {2, -1, -1, "DEFINITION"},
                               {4, -1, -1, "SPACED NAME"},
                               // Only the first 30 characters of a topic line count.
                               {4, -1, -1, "1234567890123456789012"},
                           }));
    ASSERT_NE(text.FindTopic("DEFINITION"), nullptr);
    // The lookup compares case exactly, so a caller must pass the name in upper case, as links and
    // topics store it.
    EXPECT_EQ(text.FindTopic("definition"), nullptr);
}

TEST(HelpFile, LongLinesWrapHardAt76) {
    const std::string hundred(100, 'x');
    HelpText text = Parse(hundred + "\r\n");
    // The break falls after 76 characters even inside a word: 100 characters give 76 and 24.
    EXPECT_EQ(ShownLines(text), (std::vector<std::string>{std::string(76, 'x'), std::string(24, 'x')}));
    // A line of exactly 76 characters is one display line.
    EXPECT_EQ(ShownLines(Parse(std::string(76, 'y') + "\r\nnext\r\n")),
              (std::vector<std::string>{std::string(76, 'y'), "next"}));
    // A link that would reach past the line's end is cut there, its text not carried over.
    HelpText link = Parse(std::string(70, '-') + "ab[0123456789:T] z\r\n");
    ASSERT_EQ(link.links.size(), 1u);
    // The 70 dashes and "ab" fill columns 1 to 72, so the link starts at 73. Its ten characters
    // would reach 82, but the entry ends at 76.
    EXPECT_EQ(link.links[0], (HelpEntry{2, 73, 76, "T"}));
}

TEST(HelpFile, EveryLineEndEndsALineAndTheLastLineIsShown) {
    const std::vector<std::string> lines = {"alpha", "beta", "", "gamma"};
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        // The doubled line end makes the empty third line. "\r\n" must count as one end, or extra
        // empty lines would appear. The std::string is needed because two plain character pointers
        // cannot be added.
        std::string bytes = "alpha" + std::string(end) + "beta" + end + end + "gamma";
        EXPECT_EQ(ShownLines(Parse(bytes)), lines);
        // A line end after the last line adds no empty line, so the result is the same with and
        // without it.
        EXPECT_EQ(ShownLines(Parse(bytes + end)), lines);
    }
    EXPECT_EQ(ShownLines(Parse("x")), std::vector<std::string>{"x"});
}

TEST(HelpFile, AFileOfAnySizeLoadsWhole) {
    // Well past the 65,520 bytes of one block that the format once allowed.
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + " of a long help text\r\n";
    bytes += "the end";
    ASSERT_GT(bytes.size(), 65520u);
    HelpText text = Parse(bytes);
    // The loop writes 3000 lines and "the end" is one more; with the two instruction lines before
    // them, its index is 3002.
    EXPECT_EQ(text.TextLineCount(), 2 + 3001);
    EXPECT_EQ(text.LineText(2 + 3000), "the end");
}

TEST(HelpFile, ControlLinesOnlyLeaveTheInstructionsAndTheNullLines) {
    HelpText text = Parse("\\title T\r\n-----\r\n\\topic A`\r\n=====\r\n");
    EXPECT_EQ(text.TextLineCount(), 2);
    EXPECT_EQ(text.lines.size(), 52u);
    EXPECT_EQ(text.topics, (std::vector<HelpEntry>{{2, -1, -1, "A"}}));
    HelpText empty = Parse("");
    EXPECT_EQ(empty.lines.size(), 52u);
}

TEST(HelpFile, UnfinishedMarkupEndsWithTheFile) {
    for (const char* bytes : {"[text", "[text:NAME", "{\\", "{\\b", "\\", "[", "[[", "x{"}) {
        SCOPED_TRACE(bytes);
        HelpText text = Parse(bytes);
        // Each input stops in the middle of its mark-up, and the parser must return with at most
        // one text line after the two instruction lines.
        EXPECT_LE(text.TextLineCount(), 3);
    }
}

TEST(HelpFile, Utf8TextTakesOneCellACharacter) {
    HelpText text = Parse("caf\xc3\xa9 [na\xc3\xafve:N] x\n");
    EXPECT_EQ(ShownLines(text), std::vector<std::string>{"caf\xc3\xa9 na\xc3\xafve x"});
    // Columns count characters and not bytes: "café " takes five cells but six bytes, so the link
    // starts at 6, and the five letters of "naïve" end at 10.
    EXPECT_EQ(text.links, (std::vector<HelpEntry>{{2, 6, 10, "N"}}));
}

TEST(HelpFile, LoadReadsTheFileAndAMissingFileLeavesTheTablesEmpty) {
    const std::string dir = test_files::FreshTestDirectory("pellux_help");
    const std::string name = dir + "/Pellux.TPC";
    WriteFile(name, "\\topic A`\nline\n");
    std::ostringstream console;
    Messages messages(console);
    RealFileSystem files;
    HelpText text;
    LoadHelpFile(files, messages, name, text);
    EXPECT_EQ(ShownLines(text), std::vector<std::string>{"line"});
    HelpText missing;
    LoadHelpFile(files, messages, dir + "/none.TPC", missing);
    // A missing file leaves even the instruction lines out, whereas an empty text has 52 entries,
    // so empty lines tell the two apart. The loader prints nothing about it.
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_EQ(console.str(), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pellux
