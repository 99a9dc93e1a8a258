/*
 * Checks how textures are packed into shared atlas pages. Each test hands `build` a set of keyed
 * textures, then reads the results through `pages`, `places` and `find`, and where page contents
 * or sizes matter, through the textures held by the `RecordingDevice`. Expected positions follow
 * from a page 2048 texels wide and a 4-texel margin round each entry. The helpers at the top
 * decode single texels from block-compressed pages, so margins can be compared by colour rather
 * than by block bytes.
 */
#include "scene/shadow_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/ddt_texture.h"
#include "tests/support/recording_device.h"

namespace {

using assets::DdtFormat;
using testing_support::RecordingDevice;
using Rgba = std::array<int, 4>;

// A single-level texture of patterned blocks.
assets::DdtTexture shadow(DdtFormat format, std::uint32_t width, std::uint32_t height, unsigned levels = 1) {
    return testing_support::makeDdtTexture(format, width, height, levels);
}

Rgba colour565(unsigned c) { return {int((c >> 11) * 255 / 31), int(((c >> 5) & 63) * 255 / 63), int((c & 31) * 255 / 31), 255}; }

// The decoded texel (x, y) of a page of `blockBytes`-byte blocks, 512 blocks a row.
Rgba texel(const std::vector<unsigned char>& page, unsigned blockBytes, unsigned x, unsigned y) {
    // Blocks cover 4 by 4 texels, so 512 of them span 2048 texels. Texel (4, 4) lies in block 513,
    // one row down and one across.
    const unsigned char* block = page.data() + (std::size_t(y / 4) * 512 + x / 4) * blockBytes;
    const unsigned tx = x % 4, ty = y % 4;
    int alpha = 255;
    if (blockBytes == 16) {
        const int a0 = block[0], a1 = block[1];
        std::uint64_t bits = 0;
        // Gathers 48 bits, low byte first: a 3-bit index per texel, row by row. Texel (1, 2)
        // starts at bit 3 * (4 * 2 + 1) = 27.
        for (int i = 0; i < 6; ++i) bits |= std::uint64_t(block[2 + i]) << (8 * i);
        const int i = int(bits >> (3 * (4 * ty + tx))) & 7;
        int table[8] = {a0, a1};
        // The order of the endpoints picks the table: a0 > a1 gives six blends, otherwise four
        // blends plus 0 and 255. With a0 = 210 and a1 = 0, entry 2 is 6 * 210 / 7 = 180.
        for (int k = 2; k < 8; ++k)
            table[k] = a0 > a1 ? ((8 - k) * a0 + (k - 1) * a1) / 7 : k < 6 ? ((6 - k) * a0 + (k - 1) * a1) / 5 : k == 6 ? 0 : 255;
        alpha = table[i];
        // The colour half follows the 8 alpha bytes and is then read just like an 8-byte block.
        block += 8;
    }
    const unsigned c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    const Rgba e0 = colour565(c0), e1 = colour565(c1);
    const int i = (block[4 + ty] >> (2 * tx)) & 3;
    Rgba out = i == 0 ? e0 : e1;
    // The mode depends on the packed values c0 and c1, not the widened colours. For reds 255 and
    // 0, index 2 gives 170 when c0 > c1, otherwise 127.
    if (i >= 2) {
        for (int k = 0; k < 3; ++k)
            out[k] = c0 > c1 ? (i == 2 ? (2 * e0[k] + e1[k]) / 3 : (e0[k] + 2 * e1[k]) / 3) : i == 2 ? (e0[k] + e1[k]) / 2 : 0;
    }
    out[3] = alpha;
    return out;
}

TEST(ShadowAtlas, EmptyMapMakesNoPage) {
    RecordingDevice device;
    scene::ShadowAtlas atlas(device);
    atlas.build({});
    EXPECT_TRUE(atlas.pages.empty());
    EXPECT_TRUE(atlas.places.empty());
    EXPECT_EQ(atlas.find(0), nullptr);
}

TEST(ShadowAtlas, OneTextureSitsInsideItsMargin) {
    RecordingDevice device;
    scene::ShadowAtlas atlas(device);
    atlas.build({{7, shadow(DdtFormat::dxt1, 64, 32)}});
    ASSERT_EQ(atlas.pages.size(), 1u);
    const auto& page = device.textures.at(atlas.pages[0]);
    EXPECT_EQ(page.format, gfx::BC1);
    EXPECT_EQ(page.width, 2048u);
    // 32 rows plus 4 above and below need 40, yet the page is 64 high; `bytes` counts its 16 rows
    // of 512 blocks.
    EXPECT_EQ(page.height, 64u);
    EXPECT_EQ(atlas.bytes, 512u * 16 * 8);
    const auto* place = atlas.find(7);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->page, 0);
    EXPECT_FLOAT_EQ(place->scaleU, 64.0f / 2048);
    EXPECT_FLOAT_EQ(place->scaleV, 32.0f / 64);
    EXPECT_FLOAT_EQ(place->offsetU, 4.0f / 2048);
    EXPECT_FLOAT_EQ(place->offsetV, 4.0f / 64);
}

TEST(ShadowAtlas, ShelvesFillInKeyOrderAndFormatsKeepApart) {
    RecordingDevice device;
    scene::ShadowAtlas atlas(device);
    atlas.build({{5, shadow(DdtFormat::dxt5, 16, 16)},
                 {3, shadow(DdtFormat::dxt1, 32, 16)},
                 {2, shadow(DdtFormat::dxt1, 32, 16)},
                 {4, shadow(DdtFormat::dxt1, 16, 64)}});
    ASSERT_EQ(atlas.pages.size(), 2u);
    EXPECT_EQ(device.textures.at(atlas.pages[0]).format, gfx::BC1);
    EXPECT_EQ(device.textures.at(atlas.pages[1]).format, gfx::BC3);
    // The tallest first, then the two of one size in key order, 8 texels apart.
    EXPECT_FLOAT_EQ(atlas.find(4)->offsetU, 4.0f / 2048);
    // The 8 is the right margin of one entry plus the left margin of the next, so key 2 starts at
    // texel 28 and key 3 at 68.
    EXPECT_FLOAT_EQ(atlas.find(2)->offsetU, (4.0f + 16 + 8) / 2048);
    EXPECT_FLOAT_EQ(atlas.find(3)->offsetU, (4.0f + 16 + 8 + 32 + 8) / 2048);
    EXPECT_EQ(atlas.find(5)->page, 1);
}

TEST(ShadowAtlas, UnusableTexturesGetNoPlace) {
    RecordingDevice device;
    scene::ShadowAtlas atlas(device);
    auto shortData = shadow(DdtFormat::dxt1, 8, 8);
    // An 8 by 8 dxt1 level needs four 8-byte blocks, 32 bytes; this leaves one block.
    shortData.levels[0].bytes.resize(8);
    // One reason for refusal per key: 1 has two levels, 2 and 6 have other formats, 3 needs 2044 +
    // 8 = 2052 texels, 4 has a width that isn't whole blocks, and 5 is short of data.
    atlas.build({{1, shadow(DdtFormat::dxt1, 8, 8, 2)},
                 {2, shadow(DdtFormat::argb32, 8, 8)},
                 {3, shadow(DdtFormat::dxt1, 2044, 4)},
                 {4, shadow(DdtFormat::dxt1, 6, 8)},
                 {5, shortData},
                 {6, shadow(DdtFormat::dxt3, 8, 8)}});
    EXPECT_TRUE(atlas.places.empty());
    EXPECT_TRUE(atlas.pages.empty());
}

TEST(ShadowAtlas, LargestTexturesFillAPageEach) {
    RecordingDevice device;
    scene::ShadowAtlas atlas(device);
    // 2040 + 8 is exactly 2048, so one entry leaves no room for another.
    atlas.build({{1, shadow(DdtFormat::dxt1, 2040, 2040)}, {2, shadow(DdtFormat::dxt1, 2040, 2040)}});
    ASSERT_EQ(atlas.pages.size(), 2u);
    EXPECT_EQ(device.textures.at(atlas.pages[1]).height, 2048u);
    EXPECT_EQ(atlas.find(2)->page, 1);
}

TEST(ShadowAtlas, FrameRepeatsTheNearestEdgeTexel) {
    for (const auto& [format, blockBytes] : {std::pair{DdtFormat::dxt1, 8u}, std::pair{DdtFormat::dxt5, 16u}}) {
        RecordingDevice device;
        scene::ShadowAtlas atlas(device);
        const auto texture = shadow(format, 12, 8);
        atlas.build({{1, texture}});
        ASSERT_EQ(atlas.pages.size(), 1u);
        const auto& page = device.textures.at(atlas.pages[0]).faces[0][0];
        // The entry covers texels 4..15 by 4..11; its frame the texels around it.
        for (unsigned y = 0; y < 16; ++y)
            for (unsigned x = 0; x < 20; ++x) {
                // Clamping finds the nearest texel of the entry: (0, 0) maps to (4, 4), and (18,
                // 5) to (15, 5).
                const unsigned nx = std::clamp(x, 4u, 15u), ny = std::clamp(y, 4u, 11u);
                EXPECT_EQ(texel(page, blockBytes, x, y), texel(page, blockBytes, nx, ny)) << x << "," << y;
            }
        // The entry itself is its texture's blocks.
        EXPECT_EQ(0, std::memcmp(page.data() + (512 + 1) * blockBytes, texture.levels[0].bytes.data(), 3 * blockBytes));
    }
}

TEST(ShadowAtlas, DestroyingGivesThePagesBack) {
    RecordingDevice device;
    {
        // The inner scope ends the atlas before the device, leaving the device's textures to be
        // counted afterwards.
        scene::ShadowAtlas atlas(device);
        atlas.build({{1, shadow(DdtFormat::dxt1, 8, 8)}, {2, shadow(DdtFormat::dxt5, 8, 8)}});
        EXPECT_EQ(device.textures.size(), 2u);
    }
    EXPECT_TRUE(device.textures.empty());
}

}  // namespace
