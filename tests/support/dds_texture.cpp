/*
 * Makes DDS textures by borrowing the patterned levels of the DDT builder, and writes them behind
 * a header filled in from the record. The writer first turns the format into pixel flags, a FourCC
 * or channel masks, then emits the header in fixed order, then the pixel data. Since tests patch
 * header fields by offset, adding or dropping a word here would shift them all.
 */
#include "tests/support/dds_texture.h"

#include "tests/support/byte_writer.h"
#include "tests/support/ddt_texture.h"

namespace testing_support {

assets::DdsTexture makeDdsTexture(assets::DdtFormat format, std::uint32_t width, std::uint32_t height,
                                  unsigned levelCount, unsigned faceCount) {
    assets::DdsTexture texture;
    texture.format = format;
    texture.width = width;
    texture.height = height;
    for (unsigned face = 0; face < faceCount; ++face) {
        auto levels = makeDdtTexture(format, width, height, levelCount).levels;
        // Shifts every byte by 50 per face, modulo 256, so that mixed-up faces can be told apart:
        // the first bytes of faces 0, 1 and 2 are 1, 51 and 101.
        for (auto& level : levels)
            for (auto& byte : level.bytes)
                byte = static_cast<unsigned char>(byte + face * 50);
        texture.faces.push_back(std::move(levels));
    }
    return texture;
}

std::vector<unsigned char> writeDds(const assets::DdsTexture& texture) {
    // Starts as the FourCC flag, which the block formats keep; the other cases replace it.
    std::uint32_t pixelFlags = 0x4;
    std::uint32_t fourCc = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    switch (texture.format) {
    case assets::DdtFormat::dxt1: fourCc = 0x31545844; break;
    case assets::DdtFormat::dxt3: fourCc = 0x33545844; break;
    case assets::DdtFormat::dxt5: fourCc = 0x35545844; break;
    case assets::DdtFormat::argb32:
    case assets::DdtFormat::xrgb32:
        pixelFlags = texture.format == assets::DdtFormat::argb32 ? 0x41 : 0x40;
        bitCount = 32;
        red = 0x00ff0000;
        green = 0x0000ff00;
        blue = 0x000000ff;
        alpha = texture.format == assets::DdtFormat::argb32 ? 0xff000000 : 0;
        break;
    case assets::DdtFormat::unsupported: pixelFlags = 0; break;
    }
    Bytes out{'D', 'D', 'S', ' '};
    appendU32(out, 124);
    appendU32(out, 0x1007);  // caps, height, width, pixel format
    appendU32(out, texture.height);
    appendU32(out, texture.width);
    appendU32(out, 0);
    appendU32(out, 0);
    // Only the first face is counted, so all faces need the same number of levels for the header
    // to be true.
    appendU32(out, texture.faces.empty() ? 0 : static_cast<std::uint32_t>(texture.faces.front().size()));
    // Eleven reserved words bring the pixel format block to offset 76 and its flags to 80.
    for (int i = 0; i < 11; ++i)
        appendU32(out, 0);
    appendU32(out, 32);
    appendU32(out, pixelFlags);
    appendU32(out, fourCc);
    appendU32(out, bitCount);
    appendU32(out, red);
    appendU32(out, green);
    appendU32(out, blue);
    appendU32(out, alpha);
    appendU32(out, 0x1000);
    // The cube-map bit 0x200 together with the six face bits 0xfc00.
    appendU32(out, texture.faces.size() == 6 ? 0xfe00 : 0);
    for (int i = 0; i < 3; ++i)
        appendU32(out, 0);
    // All levels of one face come before the next face, as DDS cube maps store them.
    for (const auto& face : texture.faces)
        for (const auto& level : face)
            appendBytes(out, level.bytes);
    return out;
}

}  // namespace testing_support
