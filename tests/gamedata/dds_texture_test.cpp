/*
 * Checks the DDS reader by writing textures built in memory, changing single header fields in the
 * bytes where needed, and parsing the result. The tests cover level sizes, cube faces, the choice
 * of pixel format and the exact refusal texts. An unsupported pixel format is not an error: the
 * header is still returned, with no faces. Missing level data, by contrast, makes the whole parse
 * throw.
 */
#include "gamedata/dds_texture.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/dds_texture.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using assets::DdtFormat;
using testing_support::makeDdsTexture;
using testing_support::overwriteU32;
using testing_support::parseErrorText;
using testing_support::writeDds;

TEST(DdsTexture, ReadsOneFaceOfLevels) {
    const auto texture = makeDdsTexture(DdtFormat::dxt1, 16, 8, 3, 1);
    const auto read = assets::parseDds(writeDds(texture), "e.dds");
    EXPECT_EQ(read.format, DdtFormat::dxt1);
    EXPECT_EQ(read.width, 16u);
    EXPECT_EQ(read.height, 8u);
    ASSERT_EQ(read.faces.size(), 1u);
    ASSERT_EQ(read.faces[0].size(), 3u);
    // Width, height and byte count of each level. DXT1 stores 8 bytes for each 4 by 4 block, so 16
    // by 8 is 4 * 2 * 8 = 64, and 4 by 2 still takes one whole block.
    const std::uint32_t sizes[3][3] = {{16, 8, 64}, {8, 4, 16}, {4, 2, 8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.faces[0][i].width, sizes[i][0]);
        EXPECT_EQ(read.faces[0][i].height, sizes[i][1]);
        EXPECT_EQ(read.faces[0][i].bytes, texture.faces[0][i].bytes);
        EXPECT_EQ(read.faces[0][i].bytes.size(), sizes[i][2]);
    }
}

TEST(DdsTexture, CubeMapNeedsEveryFaceBit) {
    const auto cube = makeDdsTexture(DdtFormat::dxt5, 8, 8, 2, 6);
    const auto read = assets::parseDds(writeDds(cube), "sky.dds");
    ASSERT_EQ(read.faces.size(), 6u);
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(read.faces[face][1].bytes, cube.faces[face][1].bytes);

    auto someFaces = writeDds(cube);
    // This keeps the cube flag but only two of the six face bits, so the file is read as a plain
    // texture. The other five faces are still in the bytes, which shows that data after the last
    // level read is accepted.
    overwriteU32(someFaces, testing_support::kDdsCaps2Offset, 0x0e00);
    const auto plain = assets::parseDds(someFaces, "sky.dds");
    ASSERT_EQ(plain.faces.size(), 1u);
    EXPECT_EQ(plain.faces[0][0].bytes, cube.faces[0][0].bytes);
}

TEST(DdsTexture, MipCountZeroReadsOneLevel) {
    auto bytes = writeDds(makeDdsTexture(DdtFormat::argb32, 2, 2, 1, 1));
    // A count of 0 means the file does not state its mip levels; the full-size image must still be
    // read.
    overwriteU32(bytes, testing_support::kDdsMipCountOffset, 0);
    const auto read = assets::parseDds(bytes, "e.dds");
    ASSERT_EQ(read.faces.size(), 1u);
    EXPECT_EQ(read.faces[0].size(), 1u);
}

TEST(DdsTexture, PixelFormatsMapOrStayUnsupported) {
    // The four-character codes are little-endian, so 0x31545844 spells DXT1. DXT4 shares the block
    // layout of DXT5 and maps to it. The 4 by 4 image has 64 bytes of data, enough for each format
    // tried here.
    struct Case {
        std::uint32_t flags, fourCc, bitCount;
        DdtFormat format;
    } cases[] = {
        {0x4, 0x31545844, 0, DdtFormat::dxt1},         {0x4, 0x33545844, 0, DdtFormat::dxt3},
        {0x4, 0x34545844, 0, DdtFormat::dxt5},         {0x4, 0x35545844, 0, DdtFormat::dxt5},
        {0x4, 0x32545844, 0, DdtFormat::unsupported},  // DXT2
        {0x41, 0, 32, DdtFormat::argb32},              {0x40, 0, 32, DdtFormat::xrgb32},
        {0x40, 0, 24, DdtFormat::unsupported},         {0x0, 0, 32, DdtFormat::unsupported},
    };
    for (const auto& c : cases) {
        auto bytes = writeDds(makeDdsTexture(DdtFormat::argb32, 4, 4, 1, 1));
        overwriteU32(bytes, testing_support::kDdsPixelFlagsOffset, c.flags);
        overwriteU32(bytes, testing_support::kDdsFourCcOffset, c.fourCc);
        overwriteU32(bytes, testing_support::kDdsBitCountOffset, c.bitCount);
        const auto read = assets::parseDds(bytes, "e.dds");
        EXPECT_EQ(read.format, c.format) << std::hex << c.flags << " " << c.fourCc << " " << c.bitCount;
        EXPECT_EQ(read.width, 4u);
        // Faces are empty exactly when the format is unsupported, so callers can test either one.
        EXPECT_EQ(read.faces.empty(), c.format == DdtFormat::unsupported);
    }
}

TEST(DdsTexture, RefusalsNameTheFileAndPlace) {
    const auto good = writeDds(makeDdsTexture(DdtFormat::dxt1, 8, 8, 2, 1));
    auto badMagic = good;
    // The offset in each message is where the reader stands after taking the bad value: 4 after
    // the magic, 8 after the header size.
    badMagic[3] = 0;
    auto badSize = good;
    overwriteU32(badSize, 4, 100);
    auto shortLevel = good;
    // The 8 by 8 level fills 128 to 160 and the 4 by 4 level needs 8 more bytes, so dropping one
    // leaves 7.
    shortLevel.resize(good.size() - 1);
    auto shortHeader = good;
    shortHeader.resize(100);
    auto hugeMipCount = good;
    // The count is not refused as such. The two stored levels are read, and the third, 2 by 2 but
    // still one 8-byte block, finds nothing at 168.
    overwriteU32(hugeMipCount, testing_support::kDdsMipCountOffset, 0xffffffff);
    struct Case {
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {badMagic, "e.dds at offset 4: not a DDS file"},
        {badSize, "e.dds at offset 8: unexpected header size"},
        {shortLevel, "e.dds at offset 160: needs 8 more bytes but only 7 remain"},
        {shortHeader, "e.dds at offset 100: needs 4 more bytes but only 0 remain"},
        {hugeMipCount, "e.dds at offset 168: needs 8 more bytes but only 0 remain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorText([&] { assets::parseDds(c.bytes, "e.dds"); }), c.message);
}

TEST(DdsTexture, CorruptCopiesParseOrThrow) {
    testing_support::expectCorruptCopiesParseOrThrow(writeDds(makeDdsTexture(DdtFormat::dxt1, 8, 4, 2, 6)),
                                                     [](const auto& bytes) { assets::parseDds(bytes, "e.dds"); });
}

}  // namespace
