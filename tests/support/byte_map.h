// Builds byte map files (".sqh", "_0.pqh") from their records.
#pragma once

#include "gamedata/byte_map.h"

#include <vector>

namespace testing_support {

// The 60-byte header with the record's values, then its cells, nodes and blocks.
std::vector<unsigned char> writeByteMap(const assets::ByteMap& map);

// A map of width x height samples over the box (minX, minZ)-(maxX, maxZ), y from 0 to 10, with
// every cell holding `value`.
assets::ByteMap makeByteMap(std::int32_t width, std::int32_t height, float minX, float minZ, float maxX, float maxZ,
                            std::uint32_t value);

}  // namespace testing_support
