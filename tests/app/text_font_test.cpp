/*
 * Bakes TextFont on a recording device and compares the texture, mesh and draw calls it left there
 * with the font's own metrics. A test that needs a font begins a frame first, then constructs the
 * font, which creates one atlas texture and one quad mesh. Drawing then adds one entry to
 * device.draws for a visible glyph. Decoding is tested without a device, since codepoints is
 * called on the class. Width and drawing tests read advances and rectangles from the font, so they
 * check the arithmetic and not the shape of the letters; fixed metrics are pinned in the first
 * test.
 */
#include "app/text_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tests/support/recording_device.h"

namespace {

using play::TextFont;
using testing_support::RecordingDevice;

// Used for the draw whose tint is not checked.
constexpr float kWhiteText[4] = {1, 1, 1, 1};

TEST(TextFont, BakesFourRangesWithTheFontsLineMetrics) {
    RecordingDevice device;
    device.beginFrame({});
    const TextFont font(device, 24);
    // The ascent is the distance from the top of a line to its baseline; the drawing test below
    // relies on this 26 to find its baseline at 32.
    EXPECT_EQ(font.ascent, 26);
    EXPECT_EQ(font.lineHeight, 33);
    EXPECT_EQ(font.atlasSize, 1024);
    ASSERT_EQ(font.ranges.size(), 4u);
    // First code point and count, so the ranges end at 0x7E, 0x17F, 0x45F and 0x2026: 0x20 + 95 is
    // 0x7F, one past the last.
    const std::pair<char32_t, std::size_t> expected[] = {{0x20, 95}, {0xA0, 224}, {0x400, 96}, {0x2010, 23}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(font.ranges[i].first, expected[i].first);
        EXPECT_EQ(font.ranges[i].second.size(), expected[i].second);
    }
    // Several of these sit on the edges: U+007E and U+017F end the first two ranges, U+2010 and
    // U+2026 are both ends of the fourth.
    for (char32_t c : {U'A', U'é', U'Ł', U'Ж', U'я', U'•', U'…', U'\u2010', U'\u2026', U'~', U'ſ'})
        EXPECT_NE(font.glyph(c), nullptr) << static_cast<unsigned>(c);
    // U+001F, U+007F, U+0460 and U+2027 are one step outside a range, and the other two lie in
    // none. The answer is a null pointer, so a caller must test it before reading a glyph.
    for (char32_t c : {U'\x1F', U'\x7F', U'\u20AC', U'\u0460', U'\u2027', U'\u3042'})
        EXPECT_EQ(font.glyph(c), nullptr) << static_cast<unsigned>(c);

    // The atlas is white with the glyph coverage as alpha; a letter's rectangle holds coverage.
    ASSERT_EQ(device.textures.size(), 1u);
    const RecordingDevice::Texture& atlas = device.textures.begin()->second;
    EXPECT_EQ(atlas.format, gfx::RGBA8);
    ASSERT_EQ(atlas.width, 1024u);
    ASSERT_EQ(atlas.height, 1024u);
    ASSERT_EQ(atlas.faces[0][0].size(), 1024u * 1024u * 4u);
    // Samples one pixel in 997, about a thousand in all. As 997 does not divide the 1024 of a row,
    // the samples wander over the columns. The AND of red, green and blue is 255 only when all
    // three are.
    for (std::size_t i = 0; i < atlas.faces[0][0].size(); i += 4 * 997)
        ASSERT_EQ(atlas.faces[0][0][i] & atlas.faces[0][0][i + 1] & atlas.faces[0][0][i + 2], 255) << "pixel " << i / 4;
    for (char32_t c : {U'A', U'Ж', U'•'}) {
        const TextFont::Glyph& g = *font.glyph(c);
        EXPECT_GT(g.x1, g.x0);
        EXPECT_LT(g.y0, 0);  // above the baseline
        EXPECT_GT(g.advance, 0);
        int covered = 0;
        // s and t are fractions of the atlas, so times 1024 they give pixel edges, with the far
        // edge excluded. Byte 3 of a pixel is its alpha, the coverage.
        for (auto y = static_cast<unsigned>(std::lround(g.t0 * 1024)); y < std::lround(g.t1 * 1024); ++y)
            for (auto x = static_cast<unsigned>(std::lround(g.s0 * 1024)); x < std::lround(g.s1 * 1024); ++x)
                covered += atlas.faces[0][0][(y * 1024 + x) * 4 + 3] > 128;
        EXPECT_GT(covered, 10) << static_cast<unsigned>(c);
    }
    // The space has no pixels but moves the pen.
    const TextFont::Glyph& space = *font.glyph(U' ');
    // An empty rectangle is what lets draw skip the glyph while width still counts its advance.
    EXPECT_EQ(space.x1, space.x0);
    EXPECT_GT(space.advance, 0);

    ASSERT_EQ(device.meshes.size(), 1u);
    EXPECT_EQ(device.meshes.begin()->second.vertices.size(), 4u);
    // Two triangles sharing the diagonal from 0 to 2; the six indices match the indexCount that
    // draws use.
    EXPECT_EQ(device.meshes.begin()->second.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST(TextFont, AtlasSideStepsUpWithTheSize) {
    // The side doubles just above 40 and again just above 80; both limits still belong to the
    // smaller atlas.
    const std::pair<float, int> cases[] = {{10, 1024}, {38.4f, 1024}, {40, 1024}, {40.5f, 2048}, {80, 2048},
                                           {80.5f, 4096}};
    for (const auto& [size, side] : cases) {
        RecordingDevice device;
        device.beginFrame({});
        const TextFont font(device, size);
        EXPECT_EQ(font.atlasSize, side) << "size " << size;
        // The device is new for each size, so the first texture is the one this font made.
        EXPECT_EQ(device.textures.begin()->second.width, static_cast<unsigned>(side)) << "size " << size;
    }
}

TEST(TextFont, GlyphsThatDoNotFitThrowBeforeTheDeviceIsTouched) {
    RecordingDevice device;
    device.beginFrame({});
    try {
        // When a constructor throws, the object's destructor does not run, so a texture or mesh
        // created before the throw would have no owner to give it back. The fit must therefore be
        // known before the first device call.
        const TextFont font(device, 400);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tarnvale's font does not fit its atlas");
    }
    EXPECT_TRUE(device.textures.empty());
    EXPECT_TRUE(device.meshes.empty());
}

TEST(TextFont, DecodesUtf8WithReplacementForMalformedSequences) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<char32_t> expected;
    };
    // Literals such as "\x80" "A" are split because a hex escape takes all the hex digits that
    // follow, and A is one. In "interrupted", E2 announces three bytes but meets A in third place:
    // E2 gives one replacement, 82 is then read again as a lone continuation and gives another,
    // and A survives. The overlong C0 AF is decoded by its bits to 0x2F.
    const Case cases[] = {
        {"empty", "", {}},
        {"ASCII", "Az", {U'A', U'z'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"lone continuation", "\x80" "A", {0xFFFD, U'A'}},
        {"truncated at the end", "A\xC3", {U'A', 0xFFFD}},
        {"interrupted", "\xE2\x82" "A", {0xFFFD, 0xFFFD, U'A'}},
        {"lead of five", "\xF8" "A", {0xFFFD, U'A'}},
        {"0xFF", "\xFF\xC3\xA9", {0xFFFD, 0xE9}},
        {"overlong kept", "\xC0\xAF", {0x2F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFont::codepoints(c.text), c.expected) << c.what;
}

TEST(TextFont, WidthAddsAdvancesWithQuestionMarksForTheRest) {
    RecordingDevice device;
    device.beginFrame({});
    const TextFont font(device, 24);
    const float a = font.glyph(U'A')->advance;
    const float v = font.glyph(U'V')->advance;
    const float question = font.glyph(U'?')->advance;
    EXPECT_EQ(font.width(""), 0);
    EXPECT_FLOAT_EQ(font.width("AV"), a + v);  // no kerning
    // The euro sign decodes correctly but lies in no baked range.
    EXPECT_FLOAT_EQ(font.width("\xE2\x82\xAC"), question);
    // The stray 0x80 becomes U+FFFD, which is not baked either, so it also ends as a question
    // mark. V is no hex digit, so this literal needs no split.
    EXPECT_FLOAT_EQ(font.width("A\x80V"), a + question + v);
    EXPECT_FLOAT_EQ(font.width("\xD0\x96"), font.glyph(U'Ж')->advance);
}

TEST(TextFont, DrawsVisibleGlyphsFromARoundedPen) {
    RecordingDevice device;
    device.beginFrame({});
    const TextFont font(device, 24);
    const unsigned atlas = device.textures.begin()->first;
    const unsigned quad = device.meshes.begin()->first;
    const float colour[4] = {0.2f, 0.4f, 0.6f, 0.8f};

    // Neither an empty text nor one of spaces may cost a draw call.
    font.draw(device, "", 0, 0, colour, 800, 600);
    font.draw(device, "  ", 0, 0, colour, 800, 600);
    EXPECT_TRUE(device.draws.empty());

    // "A €" : the euro sign is not baked and draws as a question mark after the space.
    font.draw(device, "A \xE2\x82\xAC", 10.4f, 5.6f, colour, 800, 600);
    ASSERT_EQ(device.draws.size(), 2u);
    const TextFont::Glyph& a = *font.glyph(U'A');
    const TextFont::Glyph& q = *font.glyph(U'?');
    const float baseline = 32;  // round(5.6 + 26)
    // The pen starts at round(10.4) = 10. The space adds its advance but no draw, so the question
    // mark is the second call and not the third.
    const struct {
        const TextFont::Glyph* glyph;
        float pen;
    } expected[] = {{&a, 10}, {&q, 10 + a.advance + font.glyph(U' ')->advance}};
    for (std::size_t i = 0; i < 2; ++i) {
        const gfx::DrawCall& call = device.draws[i];
        const TextFont::Glyph& g = *expected[i].glyph;
        EXPECT_EQ(call.mesh, quad);
        EXPECT_EQ(call.indexCount, 6u);
        EXPECT_EQ(call.albedo, atlas);
        EXPECT_EQ(call.albedoSampler, (gfx::Sampler{gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0}));
        EXPECT_EQ(call.blend, gfx::Blend);
        EXPECT_EQ(call.shading, gfx::Unlit);
        EXPECT_TRUE(call.screenSpace);
        EXPECT_EQ(call.tint, (std::array<float, 4>{0.2f, 0.4f, 0.6f, 0.8f}));
        // The first two values are the size of the glyph's atlas rectangle, the last two its
        // origin.
        EXPECT_FLOAT_EQ(call.uvTransform[0], g.s1 - g.s0);
        EXPECT_FLOAT_EQ(call.uvTransform[1], g.t1 - g.t0);
        EXPECT_FLOAT_EQ(call.uvTransform[2], g.s0);
        EXPECT_FLOAT_EQ(call.uvTransform[3], g.t0);
        // Pixels become clip space, which is 2 units wide over 800 pixels and 2 high over 600.
        // Pixel x 0 maps to -1 and 800 to 1. Screen y grows downwards and clip y upwards, hence
        // the negative height and the 1 - in the vertical offset.
        EXPECT_FLOAT_EQ(call.model.at(0, 0), (g.x1 - g.x0) * 2 / 800);
        EXPECT_FLOAT_EQ(call.model.at(1, 1), -(g.y1 - g.y0) * 2 / 600);
        EXPECT_FLOAT_EQ(call.model.at(0, 3), (expected[i].pen + g.x0) * 2 / 800 - 1);
        EXPECT_FLOAT_EQ(call.model.at(1, 3), 1 - (baseline + g.y0) * 2 / 600);
        EXPECT_EQ(call.model.at(2, 2), 1);
        EXPECT_EQ(call.model.at(0, 1), 0);
    }

    // A multi-byte letter is one glyph; a broken byte is one question mark.
    device.draws.clear();
    font.draw(device, "\xD0\x96\xFF", 0, 0, kWhiteText, 800, 600);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_FLOAT_EQ(device.draws[0].uvTransform[2], font.glyph(U'Ж')->s0);
    EXPECT_FLOAT_EQ(device.draws[1].uvTransform[2], q.s0);
}

TEST(TextFont, GivesItsMeshThenItsTextureBack) {
    RecordingDevice device;
    device.beginFrame({});
    { const TextFont font(device, 12); }
    // Ids follow the order of creation, the texture as 1 and the mesh as 2. One id in each list
    // means that neither is kept or released twice.
    EXPECT_EQ(device.destroyedMeshes, (std::vector<unsigned>{2}));
    EXPECT_EQ(device.destroyedTextures, (std::vector<unsigned>{1}));
}

}  // namespace
