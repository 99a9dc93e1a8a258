// A route's byte map (".sqh", "_0.pqh"): a compressed grid of small values over the route's
// ground plane, in cells of 64 x 64 samples that hold one value or a tree of 2 x 2 splits ending
// in 8 x 8 blocks of 2-bit values, sampled at a world position as a fraction from 0 to 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct ByteMap {
    ByteMap() = default;
    // Throws core::ParseError.
    ByteMap(const std::vector<unsigned char>& bytes, const std::string& name);

    // The value of one sample; 0 outside the grid.
    std::int32_t code(std::int32_t column, std::int32_t row) const;
    // The value at a world position, 0 to 1; outside the box the nearest edge sample.
    float sample(float x, float z) const;

    std::int32_t width = 0;   // samples across, a multiple of 64
    std::int32_t height = 0;  // samples along, a multiple of 64
    std::int32_t offset = 0;  // added to every value after scaling
    float scale = 1.0f;       // every value is divided by it
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f;
    float maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;  // x runs across the columns, z along the rows
    std::vector<std::uint32_t> cells;  // (width / 64) x (height / 64), row by row
    std::vector<std::array<std::uint16_t, 4>> nodes;
    std::vector<std::array<std::uint16_t, 8>> blocks;  // one u16 per block row
};

}  // namespace assets
