/*
 * Checks the D8F font reader by writing a font built in memory to bytes, parsing them back and
 * comparing the fields. Glyph lookup, advances and page colours are tried on a parsed font, line
 * height and accent folding on fonts filled in by hand. The last two tests feed in bad data: one
 * pins the exact refusal texts, the other runs corrupted copies through the parser. Many expected
 * values come straight from smallFont, so changing a glyph or page there shifts several tests.
 */
#include "gamedata/d8f_font.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/d8f_font.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::makeD8fGlyph;
using testing_support::makeD8fPage;
using testing_support::parseErrorText;
using testing_support::writeD8f;

// Glyphs for "e", space, "_" and a box; the default glyph is the box.
assets::D8fFont smallFont() {
    assets::D8fFont font;
    for (int i = 0; i < 256; ++i)
        font.palette[i] = {static_cast<unsigned char>(i), 2, 3, 255};
    font.spaceWidth = 5;
    // The space glyph carries an advance of 99 while spaceWidth is 5, so a reader that used the
    // glyph's own advance for a space would show up as 99.
    font.glyphs = {makeD8fGlyph('e', 6, 7, -7, 8), makeD8fGlyph(' ', 0, 0, 0, 99), makeD8fGlyph('_', 6, 1, 1, 7),
                   makeD8fGlyph(0x25A1, 8, 10, -9, 11)};
    font.glyphs[0].xOffset = -1;
    font.glyphs[0].texture = {0.25f, 0.5f, 0.75f, 1.0f};
    // The box sits on page 1, so the font needs at least two pages or the parser refuses it.
    font.glyphs[3].page = 1;
    font.defaultGlyph = 3;
    font.pages = {makeD8fPage(4, 2), makeD8fPage(2, 2)};
    return font;
}

TEST(D8fFont, ReadsPaletteGlyphsAndPages) {
    const auto font = smallFont();
    const auto read = assets::parseD8f(writeD8f(font), "f_12");
    EXPECT_EQ(read.palette, font.palette);
    EXPECT_EQ(read.spaceWidth, 5);
    EXPECT_EQ(read.defaultGlyph, 3u);
    ASSERT_EQ(read.glyphs.size(), 4u);
    const auto& e = read.glyphs[0];
    EXPECT_EQ(e.code, unsigned('e'));
    EXPECT_EQ(e.width, 6);
    EXPECT_EQ(e.height, 7);
    EXPECT_EQ(e.xOffset, -1);
    EXPECT_EQ(e.yOffset, -7);
    EXPECT_EQ(e.advance, 8);
    EXPECT_EQ(e.texture, font.glyphs[0].texture);
    EXPECT_EQ(read.glyphs[3].page, 1u);
    ASSERT_EQ(read.pages.size(), 2u);
    EXPECT_EQ(read.pages[0].width, 4u);
    EXPECT_EQ(read.pages[0].pixels, font.pages[0].pixels);

    // Pixel i of page 0 is palette index i: (i, 2, 3, 255).
    const auto rgba = read.rgba(0);
    // Page 0 is 4 by 2 pixels at four bytes each, which makes 32 bytes; bytes 20 to 23 are pixel
    // 5.
    ASSERT_EQ(rgba.size(), 32u);
    EXPECT_EQ(std::vector<unsigned char>(rgba.begin() + 20, rgba.begin() + 24), (std::vector<unsigned char>{5, 2, 3, 255}));
    // With two pages, index 2 is the first one out of range and gives an empty buffer instead of
    // an error.
    EXPECT_TRUE(read.rgba(2).empty());
}

TEST(D8fFont, FindFoldsAccentsThenFallsToTheDefault) {
    const auto font = assets::parseD8f(writeD8f(smallFont()), "f_12");
    // é and ě have no glyph here and fold to e with its advance of 8, while ×, x and a code above
    // 16 bits land on the box at index 3. The underscore is found but advances by 0 although its
    // glyph says 7.
    struct Case {
        std::uint32_t code;
        int glyph;  // index into glyphs, -1 for none
        std::int32_t advance;
    } cases[] = {
        {'e', 0, 8},   {0xE9, 0, 8} /* é */, {0x11B, 0, 8} /* ě */, {0xD7, 3, 11} /* × */,
        {'x', 3, 11},  {' ', 1, 5},          {'_', 2, 0},           {0x10000, 3, 11},
    };
    for (const auto& c : cases) {
        const auto* glyph = font.find(c.code);
        // find returns a pointer into the font's own glyph vector, so subtracting data() gives the
        // index.
        EXPECT_EQ(glyph ? glyph - font.glyphs.data() : -1, c.glyph) << c.code;
        EXPECT_EQ(font.advance(c.code), c.advance) << c.code;
    }

    auto noDefault = font;
    // Four glyphs make 4 the first invalid default, which turns the fallback off: an unmatched
    // code gives null and an advance of 0, while the space still uses spaceWidth.
    noDefault.defaultGlyph = 4;
    EXPECT_EQ(noDefault.find('x'), nullptr);
    EXPECT_EQ(noDefault.advance('x'), 0);
    EXPECT_EQ(noDefault.advance(' '), 5);
}

TEST(D8fFont, FoldsEveryAccentedLetterToItsBase) {
    assets::D8fFont font;
    // Each glyph's advance is its own character code, so the advance returned below tells which
    // letter was chosen: 65 for 0xC0 means it folded to A.
    for (char c = 'A'; c <= 'Z'; ++c)
        font.glyphs.push_back(makeD8fGlyph(static_cast<unsigned char>(c), 1, 1, 0, c));
    for (char c = 'a'; c <= 'z'; ++c)
        font.glyphs.push_back(makeD8fGlyph(static_cast<unsigned char>(c), 1, 1, 0, c));
    // There are 52 glyphs, so this default is out of range and a code without a base letter
    // advances by 0, matching the 0 in the table.
    font.defaultGlyph = 1000;
    struct Case {
        std::uint32_t code;
        char base;  // 0: no fallback
    } cases[] = {
        {0xC0, 'A'}, {0xC6, 'A'}, {0xC7, 'C'}, {0xD0, 'D'}, {0xD7, 0},   {0xD8, 'O'}, {0xDE, 0},   {0xDF, 's'},
        {0xE6, 'a'}, {0xF0, 'd'}, {0xF7, 0},   {0xF8, 'o'}, {0xFE, 0},   {0xFF, 'y'}, {0x100, 'A'}, {0x110, 'D'},
        {0x111, 'd'}, {0x126, 'H'}, {0x127, 'h'}, {0x130, 'I'}, {0x131, 'i'}, {0x132, 'I'}, {0x133, 'i'},
        {0x138, 'k'}, {0x13F, 'L'}, {0x140, 'l'}, {0x141, 'L'}, {0x142, 'l'}, {0x149, 'n'}, {0x14A, 'N'},
        {0x14B, 'n'}, {0x152, 'O'}, {0x153, 'o'}, {0x15A, 'S'}, {0x166, 'T'}, {0x167, 't'}, {0x178, 'Y'},
        {0x17D, 'Z'}, {0x17E, 'z'}, {0x17F, 's'}, {0xBF, 0},   {0x180, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.advance(c.code), c.base) << std::hex << c.code;
}

TEST(D8fFont, LineHeightIsRisePlusReach) {
    assets::D8fFont font;
    EXPECT_EQ(font.lineHeight(), 0);
    // All on or above the base line: the tallest rise alone.
    font.glyphs = {makeD8fGlyph('a', 5, 9, -9, 0), makeD8fGlyph('b', 5, 4, -6, 0)};
    // Glyph a ends at -9 + 9 = 0 and b at -6 + 4 = -2, so neither reaches below the base line.
    EXPECT_EQ(font.lineHeight(), 9);
    // This glyph ends at -5 + 9 = 4 below the base line, and 9 + 4 = 13.
    font.glyphs.push_back(makeD8fGlyph('g', 5, 9, -5, 0));
    EXPECT_EQ(font.lineHeight(), 13);
    // The rise for INT32_MIN is one more than a signed 32-bit number can hold, so the height must
    // clamp to INT32_MAX rather than wrap negative.
    font.glyphs.push_back(makeD8fGlyph('x', 1, 1, INT32_MIN, 0));
    EXPECT_EQ(font.lineHeight(), INT32_MAX);
}

TEST(D8fFont, CountsAtTheirLimitsAreAccepted) {
    assets::D8fFont font;
    // Repeated codes are accepted: the limit is on the number of glyphs, not on distinct codes.
    font.glyphs.assign(4096, makeD8fGlyph('a', 1, 1, 0, 1));
    font.pages.assign(256, makeD8fPage(1, 1));
    font.pages[0] = makeD8fPage(4096, 1);
    font.pages[1] = makeD8fPage(1, 4096);
    const auto read = assets::parseD8f(writeD8f(font), "f_12");
    EXPECT_EQ(read.glyphs.size(), 4096u);
    EXPECT_EQ(read.pages.size(), 256u);
}

TEST(D8fFont, RefusalsNameTheFont) {
    auto glyphs = smallFont();
    glyphs.glyphs.assign(4097, makeD8fGlyph('a', 1, 1, 0, 1));
    auto pages = smallFont();
    pages.pages.assign(257, makeD8fPage(1, 1));
    auto wide = smallFont();
    wide.pages[1] = makeD8fPage(4097, 1);
    auto high = smallFont();
    high.pages[1] = makeD8fPage(1, 4097);
    auto pastLast = smallFont();
    // Pages are numbered 0 and 1 here, so 2 is the first bad index.
    pastLast.glyphs[2].page = 2;
    auto leftOver = writeD8f(smallFont());
    leftOver.push_back(0);
    auto truncated = writeD8f(smallFont());
    // Cutting at 1030 leaves two bytes of the four-byte value that starts at 1028.
    truncated.resize(1030);
    struct Case {
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {writeD8f(glyphs), "f_12: 4097 glyphs"},
        {writeD8f(pages), "f_12: 257 pages"},
        {writeD8f(wide), "f_12: page size"},
        {writeD8f(high), "f_12: page size"},
        {writeD8f(pastLast), "f_12: a glyph on a page past the last"},
        {leftOver, "f_12: 1 bytes left over"},
        {truncated, "f_12 at offset 1028: needs 4 more bytes but only 2 remain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorText([&] { assets::parseD8f(c.bytes, "f_12"); }), c.message);
}

TEST(D8fFont, CorruptCopiesParseOrThrow) {
    testing_support::expectCorruptCopiesParseOrThrow(writeD8f(smallFont()),
                                                     [](const auto& bytes) { assets::parseD8f(bytes, "f_12"); });
}

}  // namespace
