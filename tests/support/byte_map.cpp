/*
 * Writes a map record field by field in file order, and makes simple uniform maps to feed it. The
 * header carries counts for nodes and blocks but none for cells, so a reader has to derive that
 * number from width and height, as makeByteMap does.
 */
#include "tests/support/byte_map.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

std::vector<unsigned char> writeByteMap(const assets::ByteMap& map) {
    Bytes out;
    appendI32(out, map.width);
    appendI32(out, map.height);
    appendI32(out, map.offset);
    // This zero and the two after the minimum and maximum corners hold places in the 15-field
    // header; dropping one would shift what follows.
    appendU32(out, 0);
    appendF32(out, map.scale);
    appendF32(out, map.minX);
    appendF32(out, map.minY);
    appendF32(out, map.minZ);
    appendU32(out, 0);
    appendF32(out, map.maxX);
    appendF32(out, map.maxY);
    appendF32(out, map.maxZ);
    appendU32(out, 0);
    appendI32(out, static_cast<std::int32_t>(map.nodes.size()));
    appendI32(out, static_cast<std::int32_t>(map.blocks.size()));
    for (auto cell : map.cells)
        appendU32(out, cell);
    for (const auto& node : map.nodes)
        for (auto entry : node)
            appendU16(out, entry);
    for (const auto& block : map.blocks)
        for (auto row : block)
            appendU16(out, row);
    return out;
}

assets::ByteMap makeByteMap(std::int32_t width, std::int32_t height, float minX, float minZ, float maxX, float maxZ,
                            std::uint32_t value) {
    assets::ByteMap map;
    map.width = width;
    map.height = height;
    map.minX = minX;
    map.minZ = minZ;
    map.maxX = maxX;
    map.maxY = 10.0f;
    map.maxZ = maxZ;
    // One cell covers 64 x 64 samples: 256 x 128 gives 4 * 2 = 8 cells. The division drops
    // remainders.
    map.cells.assign(static_cast<std::size_t>(width / 64) * static_cast<std::size_t>(height / 64), value);
    return map;
}

}  // namespace testing_support
