#include "gamedata/byte_map.h"

#include "core/byte_reader.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

constexpr std::int32_t kCellSide = 64;
// Entries below this are values; from it on they refer to a node or block.
constexpr std::uint32_t kFirstReference = 255;
constexpr unsigned kNodeLevels = 3;

// The sample index for a position already in samples, clamped to the grid; a position that is
// no number (a NaN from the caller) takes the first sample.
std::int32_t clampedIndex(float position, std::int32_t count) {
    if (!(position >= 0.0f))
        return 0;
    if (position >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<std::int32_t>(position);
}

bool finite(float value) { return std::isfinite(value); }

}  // namespace

ByteMap::ByteMap(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    width = reader.i32();
    height = reader.i32();
    offset = reader.i32();
    reader.skip(4);
    scale = reader.f32();
    minX = reader.f32();
    minY = reader.f32();
    minZ = reader.f32();
    reader.skip(4);
    maxX = reader.f32();
    maxY = reader.f32();
    maxZ = reader.f32();
    reader.skip(4);
    const std::int32_t nodeCount = reader.i32();
    const std::int32_t blockCount = reader.i32();

    // Sampling divides by the size of one sample in world units and turns the quotient into
    // an index, so a box without width or depth, or with bounds that are no finite numbers,
    // cannot be a byte map any more than a grid without samples can.
    const bool goodGrid = width > 0 && width % kCellSide == 0 && height > 0 && height % kCellSide == 0;
    const bool goodBounds = finite(minX) && finite(minY) && finite(minZ) && finite(maxX) && finite(maxY) &&
                            finite(maxZ);
    const bool goodSamples = goodGrid && goodBounds && std::isnormal((maxX - minX) / static_cast<float>(width)) &&
                             std::isnormal((maxZ - minZ) / static_cast<float>(height));
    if (!goodSamples || nodeCount < 0 || blockCount < 0 || !(scale > 0.0f))
        reader.fail("not a byte map");

    const unsigned long long cellCount =
        static_cast<unsigned long long>(width / kCellSide) * static_cast<unsigned long long>(height / kCellSide);
    reader.require(4 * cellCount + 8ull * static_cast<unsigned>(nodeCount) + 16ull * static_cast<unsigned>(blockCount));
    cells.reserve(cellCount);
    for (unsigned long long i = 0; i < cellCount; ++i)
        cells.push_back(reader.u32());
    nodes.resize(static_cast<std::size_t>(nodeCount));
    for (auto& node : nodes)
        for (auto& entry : node)
            entry = reader.u16();
    blocks.resize(static_cast<std::size_t>(blockCount));
    for (auto& block : blocks)
        for (auto& row : block)
            row = reader.u16();
}

std::int32_t ByteMap::code(std::int32_t column, std::int32_t row) const {
    if (column < 0 || row < 0 || column >= width || row >= height)
        return 0;
    const std::size_t cellIndex = static_cast<std::size_t>(row / kCellSide) * static_cast<std::size_t>(width / kCellSide) +
                                  static_cast<std::size_t>(column / kCellSide);
    if (cellIndex >= cells.size())
        return 0;
    std::uint32_t entry = cells[cellIndex];
    if (entry < kFirstReference)
        return static_cast<std::int32_t>(entry);

    std::int32_t cx = column % kCellSide;
    std::int32_t cy = row % kCellSide;
    std::int32_t half = kCellSide / 2;
    for (unsigned level = 0; level < kNodeLevels; ++level) {
        const std::uint32_t node = entry - kFirstReference;
        if (node >= nodes.size())
            return 0;
        entry = nodes[node][(cy >= half ? 2 : 0) + (cx >= half ? 1 : 0)];
        if (entry < kFirstReference)
            return static_cast<std::int32_t>(entry);
        cx %= half;
        cy %= half;
        half /= 2;
    }
    // cx and cy now lie within the 8 x 8 block.
    const std::uint32_t block = entry - kFirstReference;
    if (block >= blocks.size())
        return 0;
    return (blocks[block][static_cast<std::size_t>(cy)] >> (2 * cx)) & 3;
}

float ByteMap::sample(float x, float z) const {
    std::int32_t value = 0;
    if (width > 0 && height > 0) {
        const float column = (x - minX) / ((maxX - minX) / static_cast<float>(width)) + 0.5f;
        const float row = static_cast<float>(height) - (z - minZ) / ((maxZ - minZ) / static_cast<float>(height)) + 0.5f;
        value = code(clampedIndex(column, width), clampedIndex(row, height));
    }
    // Worked in double and clamped before any conversion, so a tiny scale cannot overflow.
    double scaled = std::round(static_cast<double>(static_cast<float>(value) / scale)) + offset;
    if (std::isnan(scaled))
        scaled = 0.0;  // only a map whose scale was set to 0 by hand
    return static_cast<float>(std::clamp(scaled, 0.0, 255.0) / 255.0);
}

}  // namespace assets
