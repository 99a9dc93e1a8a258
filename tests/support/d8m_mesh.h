// Builds ".d8m" meshes in either layout, and groups with the standard 36-byte vertex
// (position, normal, colour, texture coordinates) from a list of positions.
#pragma once

#include "gamedata/d8m_mesh.h"
#include "tests/support/shape_builder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// One vertex declaration element as .d8m and .d8g files store it: stream 0, offset, type,
// method 0, usage, usage index.
void appendVertexElement(std::vector<unsigned char>& out, const assets::VertexElement& element);

// The 36-byte vertices of the given positions: normal (0, 1, 0), colour white, texture
// coordinates (x, z).
std::vector<unsigned char> packVertices(const std::vector<std::array<float, 3>>& positions);
// The same with a normal for each position and the colour word of every vertex (cars read its
// top byte as damage).
std::vector<unsigned char> packVertices(const std::vector<std::array<float, 3>>& positions,
                                        const std::vector<std::array<float, 3>>& normals,
                                        std::uint32_t colour = 0xffffffff);

// A group with the standard declaration and vertices made by packVertices; firstIndex is left
// 0 (the writers store only counts).
assets::D8mGroup makeD8mGroup(const std::string& name, assets::Primitive primitive, std::uint32_t indexCount,
                              const std::vector<std::array<float, 3>>& positions);

// A mesh of one list group of the material holding the shape, in the first layout: its vertices
// packed with their normals and the colour word, or the 36-byte vertices given.
std::vector<unsigned char> writeShapeMesh(const std::string& material, const Shape& shape,
                                          std::uint32_t colour = 0xffffffff);
std::vector<unsigned char> writeShapeMesh(const std::string& material, const Shape& shape,
                                          std::vector<unsigned char> vertices);

// The first layout: index list, groups with their own declarations and vertices, mesh header.
// Each group's declaration is followed by an end marker (stream 255) when endMarker is set.
std::vector<unsigned char> writeD8mLayoutA(const assets::D8mMesh& mesh, bool endMarker = true);

// The second layout: the mesh header (with 1.0 in its unread slot, which tells the layout),
// the shared 36-byte vertices, the index list and the group headers. The groups' own vertex
// data is not written. mesh.header[0] must be an ordinary non-zero float (for example 2.5):
// the reader takes the layout by its bits being too large for an index count.
std::vector<unsigned char> writeD8mLayoutB(const assets::D8mMesh& mesh, const std::vector<unsigned char>& vertices);

}  // namespace testing_support
