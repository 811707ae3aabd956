// Screen cells hold characters: UTF-8 and code page 437 text come to the screen one character a
// cell (two for a wide one), control bytes as placeholders, never as themselves.
#include <gtest/gtest.h>

#include <string>

#include "tui/backend.h"
#include "tui/cells.h"
#include "tui/program.h"
#include "tui/views.h"

namespace pellux {
namespace {

struct TextCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string shown;  // the first cells of the buffer as UTF-8
    int cells;          // what moveText reports
};

TEST(CellsTest, TextIsShownOneCharacterACell) {
    const TextCase cases[] = {
        {"ascii", "begin", TextEncoding::Utf8, "begin", 5},
        {"utf-8 letters", "Gr\xC3\xBC\xC3\x9F" "e", TextEncoding::Utf8, "Grüße", 5},
        {"wide characters", "a\xE6\xBC\xA2\xE5\xAD\x97z", TextEncoding::Utf8, "a漢字z", 6},
        {"combining mark", "e\xCC\x81t", TextEncoding::Utf8, "e\xCC\x81t", 2},
        {"code page 437", "\xC9\xCD\x82", TextEncoding::Cp437, "╔═é", 3},
        {"control bytes", std::string("a\x01\x1B\x7F", 4), TextEncoding::Utf8, "a␁␛␡", 4},
        {"nul byte", std::string("x\0y", 3), TextEncoding::Cp437, "x␀y", 3},
        {"c1 control", "\xC2\x85!", TextEncoding::Utf8, "\xEF\xBF\xBD!", 2},
        {"bidi override", "\xE2\x80\xAEok", TextEncoding::Utf8, "\xEF\xBF\xBDok", 3},
        {"tab", "\tx", TextEncoding::Utf8, " x", 2},
        {"invalid utf-8 byte", "\xFF" "a", TextEncoding::Utf8, "\xC2\xA0" "a", 2},
    };
    for (const TextCase& c : cases) {
        TDrawBuffer b;
        EXPECT_EQ(b.moveText(0, c.bytes, c.encoding, 0x07), c.cells) << c.name;
        TScreenBuffer screen(c.cells, 1);
        for (int x = 0; x < c.cells; ++x) screen.put(x, 0, b.data()[x]);
        EXPECT_EQ(screen.row(0), c.shown) << c.name;
    }
}

TEST(CellsTest, EncodingIsDecidedOncePerText) {
    EXPECT_EQ(DecideEncoding("caf\xC3\xA9"), TextEncoding::Utf8);
    EXPECT_EQ(DecideEncoding("caf\x82"), TextEncoding::Cp437);
    EXPECT_EQ(DecideEncoding("\xED\xA0\x80"), TextEncoding::Cp437);  // a surrogate
    EXPECT_EQ(DecideEncoding("\xC0\xAF"), TextEncoding::Cp437);      // an overlong form
    const std::string word = "x\xE6\xBC\xA2y";
    EXPECT_EQ(CharLengthAt(word, 1, TextEncoding::Utf8), 3u);
    EXPECT_EQ(CharLengthBefore(word, 4, TextEncoding::Utf8), 3u);
    EXPECT_EQ(CharLengthBefore(word, 4, TextEncoding::Cp437), 1u);
}

// A wide character that a view's edge or another view's text cuts in half leaves a blank, so
// the terminal never sees half a character.
TEST(CellsTest, HalfAWideCharacterBecomesABlank) {
    MemoryBackend backend(12, 3);
    TProgram program(backend);
    auto* narrow = new TView({0, 0, 3, 1});
    program.Insert(narrow);
    TDrawBuffer b;
    b.moveText(0, "ab\xE6\xBC\xA2", TextEncoding::Utf8, 0x07);  // the wide one at cells 2-3
    narrow->WriteBuf(0, 0, 4, 1, b);
    EXPECT_EQ(program.Buffer().row(0).substr(0, 3), "ab ");

    TScreenBuffer screen(4, 1);
    TDrawBuffer wide;
    wide.moveText(0, "\xE6\xBC\xA2\xE5\xAD\x97", TextEncoding::Utf8, 0x07);
    for (int x = 0; x < 4; ++x) screen.put(x, 0, wide.data()[x]);
    screen.put(1, 0, TCell{U'x', 0, 0x07});  // over the tail of the first
    screen.put(2, 0, TCell{U'y', 0, 0x07});  // over the lead of the second
    EXPECT_EQ(screen.row(0), " xy ");
}

}  // namespace
}  // namespace pellux
