/*
 * Checks the bitmap font by inspecting what a recording device was given. Building a font uploads
 * one glyph atlas and one unit quad; drawing text or a rectangle then issues screen-space calls on
 * that quad, and the tests compare their matrices, atlas offsets and tints with values worked out
 * by hand. Positions are in a virtual screen 720 units high whose width follows the device's
 * aspect, so a test sets the aspect before it draws. Wherever a device is used, a frame is begun
 * before the font is built, and the font is destroyed before the device.
 */
#include "views/pixel_font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/recording_device.h"

namespace {

using testing_support::RecordingDevice;

constexpr float kWhite[4] = {1, 1, 1, 1};

// The alpha of atlas pixel (x, y).
int alphaAt(const RecordingDevice::Texture& atlas, int x, int y) {
    // Pixels are row-major RGBA, so alpha is the fourth byte of each.
    return atlas.faces[0][0].at((static_cast<std::size_t>(y) * atlas.width + x) * 4 + 3);
}

// The top-left pixel of the cell of character code c.
int cellX(int c) { return (c - 32) % 16 * 8; }
// Cells are 8 x 8 pixels, 16 to a row, starting at code 32. 'A' is 65, which is cell 33, so its
// corner is x = 33 % 16 * 8 = 8 and y = 33 / 16 * 8 = 16. Codes below 32 have no cell.
int cellY(int c) { return (c - 32) / 16 * 8; }

// The atlas row of a glyph as a 5-bit number, leftmost cell 16.
int rowBits(const RecordingDevice::Texture& atlas, char c, int row) {
    int bits = 0;
    // Shifting in the leftmost pixel first makes it the highest bit: row 0 of 'A' is 0x0E, or
    // 01110, with the three middle columns set. Only a fully opaque pixel counts as set.
    for (int k = 0; k < 5; ++k)
        bits = bits * 2 + (alphaAt(atlas, cellX(c) + k, cellY(c) + row) == 255 ? 1 : 0);
    return bits;
}

TEST(PixelFont, BakesTheGlyphTableIntoA128By48Atlas) {
    RecordingDevice device;
    device.beginFrame({});
    const play::PixelFont font(device);
    ASSERT_EQ(device.textures.size(), 1u);
    const RecordingDevice::Texture& atlas = device.textures.begin()->second;
    EXPECT_EQ(atlas.format, gfx::RGBA8);
    ASSERT_EQ(atlas.width, 128u);
    ASSERT_EQ(atlas.height, 48u);
    // These checks are fatal because the code below indexes the pixel data without bounds checks.
    ASSERT_FALSE(atlas.faces.empty());
    ASSERT_FALSE(atlas.faces[0].empty());
    ASSERT_EQ(atlas.faces[0][0].size(), 128u * 48u * 4u);

    // Rows from the glyph table: 'A', '%', 'g' with its eighth row, ',' reaching below.
    const int a[] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0x00};
    const int percent[] = {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0x00};
    const int g[] = {0x00, 0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(rowBits(atlas, 'A', r), a[r]) << "A row " << r;
        EXPECT_EQ(rowBits(atlas, '%', r), percent[r]) << "% row " << r;
        EXPECT_EQ(rowBits(atlas, 'g', r), g[r]) << "g row " << r;
    }
    EXPECT_EQ(rowBits(atlas, ',', 7), 0x08);

    // Set cells are opaque white; the three right columns of every cell, and the cells of the
    // space and of 0x7F, stay transparent black.
    const std::size_t at = (static_cast<std::size_t>(cellY('A')) * 128 + cellX('A') + 1) * 4;
    // The offset points at column 1 of the top row of 'A', because 0x0E leaves column 0 empty.
    EXPECT_EQ(atlas.faces[0][0][at], 255);
    EXPECT_EQ(atlas.faces[0][0][at + 1], 255);
    EXPECT_EQ(atlas.faces[0][0][at + 2], 255);
    for (int c = 0x20; c <= 0x7F; ++c)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Codes 0x20 to 0x7F fill all 16 x 6 cells, so the loops visit every atlas pixel.
                // Those that may belong to a glyph are skipped here, and the rest must be clear.
                const bool mayBeSet = c != 0x20 && c != 0x7F && x < 5;
                if (!mayBeSet) {
                    const std::size_t p = (static_cast<std::size_t>(cellY(c) + y) * 128 + cellX(c) + x) * 4;
                    // The OR of the four channels is zero only when each of them is zero.
                    ASSERT_EQ(atlas.faces[0][0][p] | atlas.faces[0][0][p + 1] | atlas.faces[0][0][p + 2] | atlas.faces[0][0][p + 3], 0)
                        << "cell " << c << " pixel " << x << "," << y;
                }
            }
    // Every printable character has a glyph.
    for (int c = 0x21; c <= 0x7E; ++c) {
        // This adds up row values and does not count pixels; all that matters is that a blank
        // glyph gives 0.
        int set = 0;
        for (int r = 0; r < 8; ++r)
            set += rowBits(atlas, static_cast<char>(c), r);
        EXPECT_GT(set, 0) << "no glyph for " << static_cast<char>(c);
    }

    ASSERT_EQ(device.meshes.size(), 1u);
    const RecordingDevice::Mesh& quad = device.meshes.begin()->second;
    ASSERT_EQ(quad.vertices.size(), 4u);
    // Two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(quad.indices, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.vertices[i].position, (std::array<float, 3>{corners[i][0], corners[i][1], 0}));
        // Texture coordinates equal positions, so a draw call can pick any cell by scale and
        // offset alone, without a mesh per glyph.
        EXPECT_EQ(quad.vertices[i].uv, (std::array<float, 2>{corners[i][0], corners[i][1]}));
        EXPECT_EQ(quad.vertices[i].colour, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    }
}

TEST(PixelFont, WidthCountsBytesLessTheLastEmptyColumn) {
    struct Case {
        std::string text;
        float size;
        float expected;
    };
    // One unit is size / 7. Each byte takes six units, five of glyph and one of gap, and the last
    // gap is dropped. "Hello" at size 21 is (5 * 6 - 1) * 3 = 87, and empty text is 0 rather than
    // minus one unit.
    const Case cases[] = {
        {"", 7, 0},
        {"A", 7, 5},
        {"AB", 7, 11},
        {"ab", 7, 11},
        {" ", 14, 10},
        {"\xC3\xA9", 7, 11},  // a two-byte character counts twice
        {"Hello", 21, 87},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(play::PixelFont::width(c.text, c.size), c.expected) << '"' << c.text << '"';
}

TEST(PixelFont, DrawsOneScreenQuadPerVisibleByte) {
    RecordingDevice device;
    device.beginFrame({});
    device.aspect = 16.0f / 9.0f;  // a 1920 x 1080 window: the virtual screen is 1280 x 720
    const play::PixelFont font(device);
    const unsigned atlas = device.textures.begin()->first;
    const unsigned quad = device.meshes.begin()->first;
    const float colour[4] = {0.25f, 0.5f, 0.75f, 0.5f};

    // u = 2: every byte advances 12 units; spaces and both bytes of "é" draw nothing.
    font.draw(device, "Ab \xC3\xA9!", 10, 20, 14, colour, play::PixelFont::asIs);
    ASSERT_EQ(device.draws.size(), 3u);
    // The six bytes start at x = 10, 22, 34, 46, 58 and 70. The space and the two bytes of the
    // accented letter still advance the position, which puts '!' at 70.
    const struct {
        int code;
        float x;
    } expected[] = {{'A', 10}, {'b', 22}, {'!', 70}};
    for (std::size_t i = 0; i < 3; ++i) {
        const gfx::DrawCall& call = device.draws[i];
        const int c = expected[i].code;
        EXPECT_EQ(call.mesh, quad);
        EXPECT_EQ(call.firstIndex, 0u);
        EXPECT_EQ(call.indexCount, 6u);
        EXPECT_EQ(call.albedo, atlas);
        // Nearest filtering keeps the pixels hard-edged and does not blend in texels from
        // neighbouring cells.
        EXPECT_EQ(call.albedoSampler, (gfx::Sampler{gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 0}));
        EXPECT_EQ(call.blend, gfx::Blend);
        EXPECT_EQ(call.shading, gfx::Unlit);
        EXPECT_TRUE(call.screenSpace);
        EXPECT_EQ(call.tint, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.5f}));
        EXPECT_FLOAT_EQ(call.uvTransform[0], 1.0f / 16);
        EXPECT_FLOAT_EQ(call.uvTransform[1], 1.0f / 6);
        // c % 16 equals (c - 32) % 16, since 32 is a multiple of 16. For 'A' the offsets are 1/16
        // across and 2/6 down.
        EXPECT_FLOAT_EQ(call.uvTransform[2], static_cast<float>(c % 16) / 16);
        EXPECT_FLOAT_EQ(call.uvTransform[3], static_cast<float>((c - 32) / 16) / 6);
        // The quad covers the whole 8-pixel cell, empty columns included, so it is 8 * 2 = 16
        // units wide. Clip space is 2 wide over 1280 units.
        EXPECT_FLOAT_EQ(call.model.at(0, 0), 16.0f * 2 / 1280);
        // The height is negative because virtual y grows downwards while clip-space y grows
        // upwards.
        EXPECT_FLOAT_EQ(call.model.at(1, 1), -16.0f * 2 / 720);
        EXPECT_FLOAT_EQ(call.model.at(0, 3), expected[i].x * 2 / 1280 - 1);
        EXPECT_FLOAT_EQ(call.model.at(1, 3), 1 - 20.0f * 2 / 720);
        EXPECT_EQ(call.model.at(2, 2), 1);
        EXPECT_EQ(call.model.at(3, 3), 1);
        EXPECT_EQ(call.model.at(0, 1), 0);
        EXPECT_EQ(call.model.at(2, 3), 0);
    }

    // Upper case draws lower-case letters with the capitals' cells.
    device.draws.clear();
    font.draw(device, "b", 0, 0, 7, kWhite, play::PixelFont::upper);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_FLOAT_EQ(device.draws[0].uvTransform[2], static_cast<float>('B' % 16) / 16);
    // 'b' and 'B' both sit in column 2, so only the row tells them apart: 2 for the capital, 4 for
    // the small letter.
    EXPECT_FLOAT_EQ(device.draws[0].uvTransform[3], static_cast<float>(('B' - 32) / 16) / 6);
}

TEST(PixelFont, VirtualScreenSpansTheWindow) {
    RecordingDevice device;
    device.beginFrame({});
    device.aspect = 1920.0f / 1080.0f;
    const play::PixelFont font(device);
    // A 7-row letter at y = 720 - size ends at the bottom edge; x = 0 is the left edge.
    const float size = 21;
    font.draw(device, "H", 0, 720 - size, size, kWhite, play::PixelFont::asIs);
    ASSERT_EQ(device.draws.size(), 1u);
    const core::Mat4& m = device.draws[0].model;
    EXPECT_FLOAT_EQ(m.at(0, 3), -1);
    // The cell is 24 units high, but the letter fills only 7 of its 8 rows, or 21 units. Starting
    // at y = 699, it ends at 720, which is -1 in clip space.
    EXPECT_NEAR(m.at(1, 3) + m.at(1, 1) * 7 / 8, -1, 1e-6);
    // The right edge of the virtual screen is 1280 units away.
    device.draws.clear();
    font.rect(device, 0, 0, 1280, 720, kWhite);
    ASSERT_EQ(device.draws.size(), 1u);
    // Offset plus scale gives the far edge: -1 + 2 = 1 on the right, and 1 - 2 = -1 at the bottom.
    EXPECT_NEAR(device.draws[0].model.at(0, 3) + device.draws[0].model.at(0, 0), 1, 1e-6);
    EXPECT_NEAR(device.draws[0].model.at(1, 3) + device.draws[0].model.at(1, 1), -1, 1e-6);
}

TEST(PixelFont, RectIsAnUntexturedQuad) {
    RecordingDevice device;
    device.beginFrame({});
    device.aspect = 1;
    const play::PixelFont font(device);
    const float colour[4] = {1, 0, 0, 0.5f};
    // At aspect 1 the virtual screen is 720 x 720, so x = 360 maps to 0, y = 180 to 0.5, and a
    // width of 72 to 72 * 2 / 720 = 0.2.
    font.rect(device, 360, 180, 72, 0, colour);
    ASSERT_EQ(device.draws.size(), 1u);
    const gfx::DrawCall& call = device.draws[0];
    EXPECT_EQ(call.albedo, 0u);
    EXPECT_EQ(call.uvTransform, (std::array<float, 4>{1, 1, 0, 0}));
    EXPECT_EQ(call.blend, gfx::Blend);
    EXPECT_TRUE(call.screenSpace);
    EXPECT_FLOAT_EQ(call.model.at(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(call.model.at(1, 1), 0);  // no height: a degenerate quad
    EXPECT_FLOAT_EQ(call.model.at(0, 3), 0);
    EXPECT_FLOAT_EQ(call.model.at(1, 3), 0.5f);
    EXPECT_EQ(call.tint, (std::array<float, 4>{1, 0, 0, 0.5f}));
}

TEST(PixelFont, GivesItsMeshThenItsTextureBack) {
    RecordingDevice device;
    device.beginFrame({});
    { const play::PixelFont font(device); }
    // The font releases its resources through the device when its block ends, so the device has to
    // outlive it. The expected handles are 1 for the atlas and 2 for the quad.
    EXPECT_EQ(device.destroyedMeshes, (std::vector<unsigned>{2}));
    EXPECT_EQ(device.destroyedTextures, (std::vector<unsigned>{1}));
    EXPECT_TRUE(device.textures.empty());
    EXPECT_TRUE(device.meshes.empty());
}

}  // namespace
