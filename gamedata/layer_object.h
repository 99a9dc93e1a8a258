// A layer's geometry (".d8g"): sections of layer objects, each a vertex buffer with its own
// vertex declaration, optional 16-bit indices and the transforms of its instances.
#pragma once

#include "core/math.h"
#include "gamedata/d8m_mesh.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct LayerObject {
    std::uint32_t material = 0;       // a track material number, through the remap table
    std::array<float, 11> header{};   // as stored
    Primitive primitive = Primitive::list;  // list for section kind 1, strip for kinds 2 and 3
    bool hasIndices = true;           // false for section kind 3
    std::vector<VertexElement> elements;
    std::uint32_t stride = 0;
    std::uint32_t vertexCount = 0;
    std::vector<unsigned char> vertices;  // stride x vertexCount bytes
    std::vector<std::uint16_t> indices;   // empty without indices
    std::vector<core::Mat4> instances;  // each the 16 stored floats in stored order
};

// The objects of all sections in file order.
std::vector<LayerObject> parseD8g(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
