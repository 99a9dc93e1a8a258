/*
 * Checks the DDT reader by round trips through bytes, with the header's level count overridden in
 * some tests. A chain that ends early keeps its complete levels, and the parse is refused when a
 * known format with real sides has not even one. An unknown format or a zero side gives no levels
 * and no error. The size calculation is also tested directly, since these decisions depend on it.
 */
#include "gamedata/ddt_texture.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using assets::DdtFormat;
using testing_support::makeDdtTexture;
using testing_support::parseErrorText;
using testing_support::writeDdt;

TEST(DdtTexture, ReadsHeaderAndLevelsHalvingDownToOne) {
    auto texture = makeDdtTexture(DdtFormat::argb32, 4, 2, 3);
    texture.minFilter = 1;
    texture.magFilter = 2;
    texture.mipFilter = 1;
    texture.addressU = 3;
    texture.addressV = 0;
    texture.lodBias = -0.5f;
    const auto read = assets::parseDdt(writeDdt(texture), "t.ddt");
    EXPECT_EQ(read.format, DdtFormat::argb32);
    EXPECT_EQ(read.code, 21u);
    EXPECT_EQ(read.width, 4u);
    EXPECT_EQ(read.height, 2u);
    EXPECT_EQ(read.minFilter, 1u);
    EXPECT_EQ(read.magFilter, 2u);
    EXPECT_EQ(read.mipFilter, 1u);
    EXPECT_EQ(read.addressU, 3u);
    EXPECT_EQ(read.addressV, 0u);
    EXPECT_EQ(read.lodBias, -0.5f);
    ASSERT_EQ(read.levels.size(), 3u);
    // Each side halves but stops at 1, so the 2 by 1 level is followed by 1 by 1 and not by one of
    // zero height. At four bytes a pixel the sizes are 32, 8 and 4.
    const std::uint32_t sizes[3][3] = {{4, 2, 32}, {2, 1, 8}, {1, 1, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.levels[i].width, sizes[i][0]);
        EXPECT_EQ(read.levels[i].height, sizes[i][1]);
        EXPECT_EQ(read.levels[i].bytes.size(), sizes[i][2]);
        EXPECT_EQ(read.levels[i].bytes, texture.levels[i].bytes);
    }
}

TEST(DdtTexture, LevelSizesFollowTheFormat) {
    // Block formats round each side up to whole 4 by 4 blocks: 5 by 5 in DXT5 is 2 * 2 blocks of
    // 16 bytes, or 64. For the largest sides, DXT5 would need 2^30 * 2^30 * 16 = 2^64 bytes, which
    // wraps to exactly 0 in 64 bits and would then seem to fit in any file.
    struct Case {
        DdtFormat format;
        std::uint32_t width, height;
        unsigned long long size;
    } cases[] = {
        {DdtFormat::dxt1, 1, 1, 8},      {DdtFormat::dxt1, 8, 4, 16},    {DdtFormat::dxt5, 5, 5, 64},
        {DdtFormat::dxt3, 4, 1, 16},     {DdtFormat::argb32, 4, 2, 32},  {DdtFormat::xrgb32, 3, 3, 36},
        {DdtFormat::unsupported, 8, 8, 0},
        // Absurd sides saturate instead of wrapping to a small size.
        {DdtFormat::argb32, 0xffffffff, 0xffffffff, ~0ull}, {DdtFormat::dxt5, 0xffffffff, 0xffffffff, ~0ull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assets::levelSize(c.format, c.width, c.height), c.size) << c.width << "x" << c.height;
}

TEST(DdtTexture, KeepsTheCompleteLevelsOfAShortChain) {
    // The header promises 8 levels; the data holds 5 whole ones and part of the sixth.
    auto texture = makeDdtTexture(DdtFormat::dxt1, 64, 64, 6);
    auto bytes = writeDdt(texture, 8);
    // The sixth level is 2 by 2, one block of 8 bytes. Removing three leaves it incomplete, so it
    // is dropped whole and the 4 by 4 level is the last one kept.
    bytes.resize(bytes.size() - 3);
    const auto read = assets::parseDdt(bytes, "t.ddt");
    ASSERT_EQ(read.levels.size(), 5u);
    EXPECT_EQ(read.levels[4].width, 4u);
    EXPECT_EQ(read.levels[4].bytes, texture.levels[4].bytes);
}

TEST(DdtTexture, UnknownFormatOrZeroSideGivesNoLevels) {
    auto dxt3 = makeDdtTexture(DdtFormat::dxt3, 4, 4, 1);
    auto zeroWide = makeDdtTexture(DdtFormat::dxt1, 4, 4, 1);
    zeroWide.width = 0;
    auto zeroHigh = makeDdtTexture(DdtFormat::dxt5, 4, 4, 1);
    zeroHigh.height = 0;
    for (const auto* texture : {&dxt3, &zeroWide, &zeroHigh}) {
        // The header says 0 levels, which is refused for a usable texture. Here the format or side
        // is checked first, so the parse succeeds and the stored format code is kept for the
        // caller.
        const auto read = assets::parseDdt(writeDdt(*texture, 0), "t.ddt");
        EXPECT_TRUE(read.levels.empty());
        EXPECT_EQ(read.code, texture->code);
    }
    // With its level count and data in place, DXT3 is still unsupported in this container,
    // although levelSize knows the format.
    EXPECT_EQ(assets::parseDdt(writeDdt(dxt3), "t.ddt").format, DdtFormat::unsupported);
}

TEST(DdtTexture, XrgbKeepsTheStoredFourthByte) {
    auto texture = makeDdtTexture(DdtFormat::xrgb32, 1, 1, 1);
    // The fourth byte is 7 rather than 255, so a reader that filled in full alpha would fail here.
    texture.levels[0].bytes = {10, 20, 30, 7};
    const auto read = assets::parseDdt(writeDdt(texture), "t.ddt");
    EXPECT_EQ(read.format, DdtFormat::xrgb32);
    EXPECT_EQ(read.levels[0].bytes, (std::vector<unsigned char>{10, 20, 30, 7}));
}

TEST(DdtTexture, RefusalsNameTheFileAndPlace) {
    const auto good = makeDdtTexture(DdtFormat::dxt5, 8, 8, 2);
    auto noLevels = writeDdt(good, 0);
    auto shortFirst = writeDdt(good);
    // The header is 44 bytes and the first 8 by 8 DXT5 level needs 64, so this is one byte short
    // of a complete level.
    shortFirst.resize(44 + 63);
    auto hugeSides = writeDdt(makeDdtTexture(DdtFormat::argb32, 1, 1, 1));
    // Offsets 4 and 8 hold width and height. The level size saturates at the largest 64-bit value,
    // so it cannot pass as fitting in the remaining data.
    testing_support::overwriteU32(hugeSides, 4, 0xffffffff);
    testing_support::overwriteU32(hugeSides, 8, 0xffffffff);
    auto shortHeader = writeDdt(good);
    // Stops before the last four-byte header field, so the header read itself fails and no level
    // is considered.
    shortHeader.resize(40);
    struct Case {
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {noLevels, "t.ddt at offset 44: no complete mip level"},
        {shortFirst, "t.ddt at offset 44: no complete mip level"},
        {hugeSides, "t.ddt at offset 44: no complete mip level"},
        {shortHeader, "t.ddt at offset 40: needs 4 more bytes but only 0 remain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorText([&] { assets::parseDdt(c.bytes, "t.ddt"); }), c.message);
}

TEST(DdtTexture, CorruptCopiesParseOrThrow) {
    // One block format and one plain format, since their level sizes are worked out differently.
    for (auto format : {DdtFormat::dxt1, DdtFormat::argb32})
        testing_support::expectCorruptCopiesParseOrThrow(writeDdt(makeDdtTexture(format, 8, 4, 4)),
                                                         [](const auto& bytes) { assets::parseDdt(bytes, "t.ddt"); });
}

}  // namespace
