/*
 * Decodes a DDS file in one forward pass: the magic and the header fields are read in stored
 * order, pixelFormat turns the pixel-format fields into a DdtFormat, and the rest is cut into
 * faces and mip levels sized by levelSize. A wrong magic or header size goes to the reader's fail,
 * whereas a pixel format it does not handle gives a record with only width and height set. Nothing
 * seeks, so each header field must be read or skipped in turn for the level data to start at the
 * right byte.
 */
#include "gamedata/dds_texture.h"

#include "core/byte_reader.h"

#include <algorithm>

namespace assets {

namespace {

constexpr std::uint32_t kDdsHeaderSize = 124;
constexpr std::uint32_t kPixelFlagAlpha = 0x1;
constexpr std::uint32_t kPixelFlagFourCc = 0x4;
constexpr std::uint32_t kPixelFlagRgb = 0x40;
constexpr std::uint32_t kCubeMapAllFaces = 0xfe00;  // the cube-map bit and one bit per face
constexpr std::uint32_t kFourCcDxt1 = 0x31545844;
constexpr std::uint32_t kFourCcDxt3 = 0x33545844;
constexpr std::uint32_t kFourCcDxt4 = 0x34545844;
constexpr std::uint32_t kFourCcDxt5 = 0x35545844;

DdtFormat pixelFormat(std::uint32_t flags, std::uint32_t fourCc, std::uint32_t bitCount, std::uint32_t red,
                      std::uint32_t green, std::uint32_t blue) {
    // The FourCC flag takes precedence: once it is set, the bit count and masks are not looked at.
    if (flags & kPixelFlagFourCc) {
        switch (fourCc) {
        case kFourCcDxt1: return DdtFormat::dxt1;
        case kFourCcDxt3: return DdtFormat::dxt3;
        // DXT4 and DXT5 share one block layout and differ only in whether the colours are
        // premultiplied by alpha, so both map to dxt5.
        case kFourCcDxt4:
        case kFourCcDxt5: return DdtFormat::dxt5;
        default: return DdtFormat::unsupported;
        }
    }
    // The masks apply to a little-endian 32-bit value, so red at 0x00ff0000 is the third byte in
    // memory, matching the blue, green, red order of argb32 and xrgb32.
    if ((flags & kPixelFlagRgb) && bitCount == 32 && red == 0x00ff0000 && green == 0x0000ff00 &&
        blue == 0x000000ff)
        return (flags & kPixelFlagAlpha) ? DdtFormat::argb32 : DdtFormat::xrgb32;
    return DdtFormat::unsupported;
}

}  // namespace

DdsTexture parseDds(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    const std::vector<unsigned char> magic = reader.bytes(4);
    if (magic != std::vector<unsigned char>{'D', 'D', 'S', ' '})
        reader.fail("not a DDS file");
    if (reader.u32() != kDdsHeaderSize)
        reader.fail("unexpected header size");
    reader.skip(4);  // flags
    DdsTexture texture;
    texture.height = reader.u32();
    texture.width = reader.u32();
    reader.skip(8);  // pitch or linear size, depth
    // A stored count of 0 still leaves the full-size image to read, so it counts as one level.
    const std::uint32_t mipCount = std::max<std::uint32_t>(1, reader.u32());
    reader.skip(44);  // reserved
    reader.skip(4);   // pixel format size
    const std::uint32_t pixelFlags = reader.u32();
    const std::uint32_t fourCc = reader.u32();
    const std::uint32_t bitCount = reader.u32();
    const std::uint32_t red = reader.u32();
    const std::uint32_t green = reader.u32();
    const std::uint32_t blue = reader.u32();
    reader.skip(4);  // alpha mask
    reader.skip(4);  // caps
    const std::uint32_t caps2 = reader.u32();
    // This skip ends the header at byte 128: 4 of magic plus 124 of header.
    reader.skip(12);  // caps 3, caps 4, reserved

    const DdtFormat format = pixelFormat(pixelFlags, fourCc, bitCount, red, green, blue);
    if (format == DdtFormat::unsupported)
        return texture;
    texture.format = format;
    // The cube-map bit and all six face bits must be set together; with any of them clear, one
    // face is read.
    const int faceCount = (caps2 & kCubeMapAllFaces) == kCubeMapAllFaces ? 6 : 1;
    texture.faces.resize(faceCount);
    // Each face stores its whole mip chain before the next face begins, so the sizes restart from
    // the full image here.
    for (auto& face : texture.faces) {
        // Every level takes at least four bytes, so a huge mip count runs out of data long
        // before the level list grows large.
        std::uint32_t width = texture.width;
        std::uint32_t height = texture.height;
        for (std::uint32_t i = 0; i < mipCount; ++i) {
            const unsigned long long size = levelSize(format, width, height);
            face.push_back({width, height, reader.bytes(size)});
            width = std::max<std::uint32_t>(1, width / 2);
            height = std::max<std::uint32_t>(1, height / 2);
        }
    }
    return texture;
}

}  // namespace assets
