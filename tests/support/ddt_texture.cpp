/*
 * Builds a texture with a full set of patterned levels and writes it as eleven header words, 44
 * bytes, followed by the level data. The format decides both the stored code and, through
 * levelSize, how many bytes each level gets. The code is copied from the record when writing, so a
 * test can change it without touching the pixels.
 */
#include "tests/support/ddt_texture.h"

#include "tests/support/byte_writer.h"

#include <algorithm>

namespace testing_support {

namespace {

// An unsupported format gets code 0.
std::uint32_t codeOf(assets::DdtFormat format) {
    switch (format) {
    case assets::DdtFormat::dxt1: return assets::kDdtCodeDxt1;
    case assets::DdtFormat::dxt5: return assets::kDdtCodeDxt5;
    case assets::DdtFormat::dxt3: return 0x33545844;  // "DXT3"
    case assets::DdtFormat::argb32: return assets::kDdtCodeArgb32;
    case assets::DdtFormat::xrgb32: return assets::kDdtCodeXrgb32;
    case assets::DdtFormat::unsupported: break;
    }
    return 0;
}

}  // namespace

assets::DdtTexture makeDdtTexture(assets::DdtFormat format, std::uint32_t width, std::uint32_t height,
                                  unsigned levelCount) {
    assets::DdtTexture texture;
    texture.format = format;
    texture.code = codeOf(format);
    texture.width = width;
    texture.height = height;
    for (unsigned level = 0; level < levelCount; ++level) {
        assets::DdtLevel out{width, height, {}};
        out.bytes.resize(assets::levelSize(format, width, height));
        // The pattern depends on place and level and wraps at 256: byte 0 is 1 in level 0 and 32
        // in level 1, so a reader that takes a level from the wrong offset gets different values.
        for (std::size_t i = 0; i < out.bytes.size(); ++i)
            out.bytes[i] = static_cast<unsigned char>(i * 7 + level * 31 + 1);
        texture.levels.push_back(std::move(out));
        // Halves for the next level but stops at 1, so 8 x 2 goes on to 4 x 1, 2 x 1 and 1 x 1.
        // Further levels stay 1 x 1.
        width = std::max<std::uint32_t>(1, width / 2);
        height = std::max<std::uint32_t>(1, height / 2);
    }
    return texture;
}

std::vector<unsigned char> writeDdt(const assets::DdtTexture& texture, std::optional<std::uint32_t> storedLevelCount) {
    Bytes out;
    appendU32(out, texture.code);
    appendU32(out, texture.width);
    appendU32(out, texture.height);
    // A given count replaces only this header word. All levels are still written, so the header
    // can be made to disagree with the data.
    appendU32(out, storedLevelCount.value_or(static_cast<std::uint32_t>(texture.levels.size())));
    appendU32(out, texture.minFilter);
    appendU32(out, texture.magFilter);
    appendU32(out, texture.mipFilter);
    appendU32(out, texture.addressU);
    appendU32(out, texture.addressV);
    appendF32(out, texture.lodBias);
    appendU32(out, 0);
    for (const auto& level : texture.levels)
        appendBytes(out, level.bytes);
    return out;
}

}  // namespace testing_support
