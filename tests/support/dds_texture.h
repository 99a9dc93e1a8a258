// Builds DirectDraw Surface (".dds") files: records with patterned faces, and their file bytes.
#pragma once

#include "gamedata/dds_texture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// Offsets of the header fields that tests change to make odd files.
constexpr std::size_t kDdsMipCountOffset = 28;
constexpr std::size_t kDdsPixelFlagsOffset = 80;
constexpr std::size_t kDdsFourCcOffset = 84;
constexpr std::size_t kDdsBitCountOffset = 88;
constexpr std::size_t kDdsCaps2Offset = 112;

// A texture of faceCount faces, each with levelCount patterned levels.
assets::DdsTexture makeDdsTexture(assets::DdtFormat format, std::uint32_t width, std::uint32_t height,
                                  unsigned levelCount, unsigned faceCount);

// The 128-byte header for the record's format (a FourCC for the block formats, 32-bit masks for
// argb32 and xrgb32), the mip count of its first face, the cube-map caps for six faces, then
// the faces' levels in order.
std::vector<unsigned char> writeDds(const assets::DdsTexture& texture);

}  // namespace testing_support
