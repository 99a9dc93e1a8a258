// Builds ".d8g" layer geometry: sections of layer objects, and objects with the standard 36-byte
// vertex over a list of positions.
#pragma once

#include "gamedata/layer_object.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

struct D8gSection {
    std::uint32_t kind = 1;  // 1 lists, 2 strips, 3 strips without indices
    std::vector<assets::LayerObject> objects;
};

// The file's bytes; kind 3 sections write no index count.
std::vector<unsigned char> writeD8g(const std::vector<D8gSection>& sections);

// An object of the section kind with the standard declaration and vertices (as packVertices
// makes them), the given indices (dropped for kind 3) and one instance at each offset, stored
// with the translation in floats 12 to 14, the fourth stored row.
assets::LayerObject makeLayerObject(std::uint32_t kind, std::uint32_t material,
                                    const std::vector<std::array<float, 3>>& positions,
                                    const std::vector<std::uint16_t>& indices,
                                    const std::vector<std::array<float, 3>>& instanceOffsets);

}  // namespace testing_support
