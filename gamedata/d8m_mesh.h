// The game's ".d8m" meshes in both of their layouts: a shared list of 16-bit indices and groups,
// each with a material, a primitive type, its own vertex declaration and vertex bytes; and the
// helpers that expand a group into a triangle list and pull out its positions.
#pragma once

#include "core/byte_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// One element of a Direct3D 9 vertex declaration as the game stores it.
struct VertexElement {
    std::uint16_t offset = 0;     // byte offset inside a vertex
    std::uint8_t type = 0;        // 1 = two f32, 2 = three f32, 4 = colour stored blue, green, red, alpha
    std::uint8_t usage = 0;       // 0 = position, 3 = normal, 5 = texture coordinates, 10 = colour
    std::uint8_t usageIndex = 0;  // which set of that usage
};

enum class Primitive : std::uint32_t { strip = 0, list = 1 };

struct D8mGroup {
    std::string name;       // the material name for props and cars
    std::int32_t material = 0;  // the name field's first 4 bytes: a track material number
    Primitive primitive = Primitive::list;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    std::array<float, 10> header{};
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;
    bool hasRange = false;
    std::uint32_t flags = 0;
    std::vector<VertexElement> elements;
    std::uint32_t stride = 0;
    std::uint32_t vertexCount = 0;
    std::vector<unsigned char> vertices;  // stride x vertexCount bytes
};

struct D8mMesh {
    std::vector<std::uint16_t> indices;  // shared by all groups
    std::vector<D8mGroup> groups;
    std::array<float, 10> header{};
};

// Reads either layout; the file must end where the mesh does.
D8mMesh parseD8m(const std::vector<unsigned char>& bytes, const std::string& name);
// Reads the first layout at the reader's position, leaving the reader after the mesh.
D8mMesh readD8mLayoutA(core::ByteReader& reader);
// Reads count 8-byte declaration elements, dropping the end markers (stream 255).
std::vector<VertexElement> readVertexElements(core::ByteReader& reader, std::uint32_t count);

// A plain triangle list: a list cut to whole triangles, a strip unrolled with every odd
// triangle's winding flipped and degenerate triangles dropped.
std::vector<std::uint16_t> triangleList(const std::uint16_t* indices, std::size_t count, Primitive primitive);
// The same over a group's range of the mesh's indices, clipped to the index list.
std::vector<std::uint16_t> triangleList(const D8mMesh& mesh, const D8mGroup& group);
// x, y, z of each vertex of the group, from its first three-float position element; empty
// without one.
std::vector<float> groupPositions(const D8mGroup& group);

}  // namespace assets
