/*
 * Reads ".ddt" textures and provides the level size calculation that the ".dds" reader also relies
 * on. parseDdt takes the header, maps its code to a format, then walks down the mip chain, asking
 * levelSize how many bytes each level needs, until the promised count is reached or the data runs
 * short. An unknown code or a zero side returns early without levels, while a usable header
 * without one complete level is an error.
 */
#include "gamedata/ddt_texture.h"

#include "core/byte_reader.h"

#include <algorithm>
#include <limits>

namespace assets {

namespace {

constexpr unsigned long long kDdtHeaderSize = 44;
// More levels than this cannot halve a 32-bit side any further; used only to bound a reservation.
constexpr std::uint32_t kMostUsefulLevels = 33;

// There is no code for dxt3 here, so a ".ddt" never yields that format; it comes from the ".dds"
// reader.
DdtFormat formatFromCode(std::uint32_t code) {
    switch (code) {
    case kDdtCodeDxt1: return DdtFormat::dxt1;
    case kDdtCodeDxt5: return DdtFormat::dxt5;
    case kDdtCodeArgb32: return DdtFormat::argb32;
    case kDdtCodeXrgb32: return DdtFormat::xrgb32;
    default: return DdtFormat::unsupported;
    }
}

// Even 64 bits can overflow: two sides of 4294967295 give 2^30 blocks each way, and 2^60 blocks of
// 16 bytes make 2^64.
unsigned long long saturatingProduct(unsigned long long a, unsigned long long b, unsigned long long c) {
    unsigned long long ab = 0;
    unsigned long long abc = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc))
        return std::numeric_limits<unsigned long long>::max();
    return abc;
}

}  // namespace

unsigned long long levelSize(DdtFormat format, std::uint32_t width, std::uint32_t height) {
    // Sides round up to whole blocks, so a 5x4 dxt1 level is 2x1 blocks, or 16 bytes. The 3ull
    // widens the sum to 64 bits, so a side near the 32-bit limit does not wrap to a tiny block
    // count.
    const unsigned long long blocksWide = std::max<unsigned long long>(1, (width + 3ull) / 4);
    const unsigned long long blocksHigh = std::max<unsigned long long>(1, (height + 3ull) / 4);
    switch (format) {
    case DdtFormat::dxt1: return saturatingProduct(blocksWide, blocksHigh, 8);
    case DdtFormat::dxt5:
    case DdtFormat::dxt3: return saturatingProduct(blocksWide, blocksHigh, 16);
    case DdtFormat::argb32:
    case DdtFormat::xrgb32: return saturatingProduct(width, height, 4);
    case DdtFormat::unsupported: break;
    }
    return 0;
}

DdtTexture parseDdt(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    DdtTexture texture;
    texture.code = reader.u32();
    texture.width = reader.u32();
    texture.height = reader.u32();
    const std::uint32_t levelCount = reader.u32();
    texture.minFilter = reader.u32();
    texture.magFilter = reader.u32();
    texture.mipFilter = reader.u32();
    texture.addressU = reader.u32();
    texture.addressV = reader.u32();
    texture.lodBias = reader.f32();
    // The ten fields above take 40 bytes, so this skips the last 4 of the header.
    reader.skip(kDdtHeaderSize - reader.offset());
    texture.format = formatFromCode(texture.code);

    if (texture.format == DdtFormat::unsupported || texture.width == 0 || texture.height == 0)
        return texture;
    if (levelCount == 0)
        reader.fail("no complete mip level");

    // The game's files often promise more levels than they hold: the levels that are
    // complete are kept and the rest of the chain is dropped without complaint.
    texture.levels.reserve(std::min(levelCount, kMostUsefulLevels));
    std::uint32_t width = texture.width;
    std::uint32_t height = texture.height;
    for (std::uint32_t i = 0; i < levelCount; ++i) {
        const unsigned long long size = levelSize(texture.format, width, height);
        // Checking before the read lets a short file end the chain quietly. The first level that
        // does not fit stops the loop, so the kept levels have no gaps.
        if (size > reader.remaining())
            break;
        texture.levels.push_back({width, height, reader.bytes(size)});
        width = std::max<std::uint32_t>(1, width / 2);
        height = std::max<std::uint32_t>(1, height / 2);
    }
    if (texture.levels.empty()) {
        reader.seek(kDdtHeaderSize);
        reader.fail("no complete mip level");
    }
    return texture;
}

}  // namespace assets
