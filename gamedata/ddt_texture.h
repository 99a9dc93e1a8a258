// The game's own ".ddt" textures: a 44-byte header with sampler values, then the mip levels of a
// compressed or 32-bit image back to back. Also the pixel format and level records that the
// ".dds" reader shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

enum class DdtFormat : std::uint32_t {
    dxt1 = 0,         // 8 bytes per 4x4 block
    dxt5 = 1,         // 16 bytes per 4x4 block
    dxt3 = 2,         // 16 bytes per 4x4 block
    argb32 = 3,       // 4 bytes per pixel: blue, green, red, alpha
    xrgb32 = 4,       // 4 bytes per pixel: blue, green, red, unused
    unsupported = 5,  // no levels are read
};

// Direct3D 9 format codes as a ".ddt" header stores them.
constexpr std::uint32_t kDdtCodeDxt1 = 0x31545844;  // "DXT1"
constexpr std::uint32_t kDdtCodeDxt5 = 0x35545844;  // "DXT5"
constexpr std::uint32_t kDdtCodeArgb32 = 21;        // A8R8G8B8
constexpr std::uint32_t kDdtCodeXrgb32 = 22;        // X8R8G8B8

struct DdtLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> bytes;
};

struct DdtTexture {
    DdtFormat format = DdtFormat::unsupported;
    std::uint32_t code = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t minFilter = 0;  // 1 = nearest, else linear
    std::uint32_t magFilter = 0;
    std::uint32_t mipFilter = 0;
    std::uint32_t addressU = 0;   // 3 = clamp to edge, else repeat
    std::uint32_t addressV = 0;
    float lodBias = 0.0f;
    std::vector<DdtLevel> levels;  // largest first
};

// Bytes of one level of the given format and size: whole 4x4 blocks for the compressed formats,
// 4 per pixel for the 32-bit ones, 0 for `unsupported`. Saturates instead of wrapping, so an
// absurd size from a corrupt header simply never fits in the file.
unsigned long long levelSize(DdtFormat format, std::uint32_t width, std::uint32_t height);

// Reads a ".ddt"; an unknown format code or a zero side gives a record without levels.
DdtTexture parseDdt(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
