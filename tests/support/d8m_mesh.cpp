/*
 * Builds mesh bytes in two arrangements from the same mesh record. Layout A keeps a declaration
 * and vertices inside each group and ends with the mesh header; layout B starts with that header
 * and has one vertex block for all groups. Small helpers write the parts common to both, so a
 * change to one of them alters both formats. The shape functions go through makeD8mGroup and then
 * layout A, with their own vertices put in place of the default ones.
 */
#include "tests/support/d8m_mesh.h"

#include "tests/support/byte_writer.h"

#include <utility>

namespace testing_support {

namespace {

// Turns ten values into eleven floats, 44 bytes, by placing the extra one after the third value.
// Layout B passes 1.0 there for the mesh header; the other callers pass 0.
void appendHeaderValues(Bytes& out, const std::array<float, 10>& values, float unread) {
    for (int i = 0; i < 3; ++i)
        appendF32(out, values[i]);
    appendF32(out, unread);
    for (int i = 3; i < 10; ++i)
        appendF32(out, values[i]);
}

void appendIndexList(Bytes& out, const std::vector<std::uint16_t>& indices) {
    appendU32(out, static_cast<std::uint32_t>(indices.size()));
    for (auto index : indices)
        appendU16(out, index);
}

// The name takes a fixed 36 bytes. The group's firstIndex is not written, so groups have to follow
// the order of their runs in the index list.
void appendGroupHeader(Bytes& out, const assets::D8mGroup& group) {
    appendFixedText(out, group.name, 36);
    appendU32(out, group.indexCount);
    appendU32(out, static_cast<std::uint32_t>(group.primitive));
    appendHeaderValues(out, group.header, 0.0f);
}

}  // namespace

void appendVertexElement(std::vector<unsigned char>& out, const assets::VertexElement& element) {
    appendU16(out, 0);
    appendU16(out, element.offset);
    appendU8(out, element.type);
    appendU8(out, 0);
    appendU8(out, element.usage);
    appendU8(out, element.usageIndex);
}

std::vector<unsigned char> packVertices(const std::vector<std::array<float, 3>>& positions) {
    return packVertices(positions, std::vector<std::array<float, 3>>(positions.size(), {0.0f, 1.0f, 0.0f}));
}

// Needs at least one normal per position, since normals are read by the position's index without a
// check.
std::vector<unsigned char> packVertices(const std::vector<std::array<float, 3>>& positions,
                                        const std::vector<std::array<float, 3>>& normals, std::uint32_t colour) {
    Bytes out;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto& p = positions[i];
        for (float v : p)
            appendF32(out, v);
        for (float v : normals[i])
            appendF32(out, v);
        appendU32(out, colour);
        // The texture coordinates reuse the position's x and z, so a vertex at (1, 2, 3) gets (1,
        // 3).
        appendF32(out, p[0]);
        appendF32(out, p[2]);
    }
    return out;
}

assets::D8mGroup makeD8mGroup(const std::string& name, assets::Primitive primitive, std::uint32_t indexCount,
                              const std::vector<std::array<float, 3>>& positions) {
    assets::D8mGroup group;
    group.name = name;
    group.primitive = primitive;
    group.indexCount = indexCount;
    // The offsets 0, 12, 24 and 28 must match the order in which packVertices writes its fields;
    // with two floats at the end the vertex is 36 bytes, the stride set below.
    group.elements = {{0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}, {28, 1, 5, 0}};
    group.stride = 36;
    group.vertexCount = static_cast<std::uint32_t>(positions.size());
    group.vertices = packVertices(positions);
    return group;
}

std::vector<unsigned char> writeD8mLayoutA(const assets::D8mMesh& mesh, bool endMarker) {
    Bytes out;
    appendIndexList(out, mesh.indices);
    appendU32(out, static_cast<std::uint32_t>(mesh.groups.size()));
    for (const auto& group : mesh.groups) {
        appendGroupHeader(out, group);
        appendF32(out, group.rangeStart);
        appendF32(out, group.rangeEnd);
        appendU32(out, group.flags);
        // The stored count includes the end marker, so the four standard elements are announced as
        // five when it is on.
        appendU32(out, static_cast<std::uint32_t>(group.elements.size() + (endMarker ? 1 : 0)));
        for (const auto& element : group.elements)
            appendVertexElement(out, element);
        if (endMarker) {
            // The marker fills the same eight bytes as an ordinary element, which lets a reader
            // step over it with the same record size.
            appendU16(out, 255);
            appendU16(out, 0);
            appendU8(out, 17);
            appendU8(out, 0);
            appendU8(out, 0);
            appendU8(out, 0);
        }
        appendU32(out, group.stride);
        appendU32(out, group.vertexCount);
        appendBytes(out, group.vertices);
    }
    appendHeaderValues(out, mesh.header, 0.0f);
    return out;
}

std::vector<unsigned char> writeD8mLayoutB(const assets::D8mMesh& mesh, const std::vector<unsigned char>& vertices) {
    Bytes out;
    appendHeaderValues(out, mesh.header, 1.0f);
    // The byte length should be a multiple of 36: the count rounds down, while the whole buffer is
    // written.
    appendU32(out, static_cast<std::uint32_t>(vertices.size() / 36));
    appendBytes(out, vertices);
    appendIndexList(out, mesh.indices);
    appendU32(out, static_cast<std::uint32_t>(mesh.groups.size()));
    for (const auto& group : mesh.groups) {
        appendGroupHeader(out, group);
        appendU32(out, 0);
        appendU32(out, 0);
    }
    return out;
}

std::vector<unsigned char> writeShapeMesh(const std::string& material, const Shape& shape, std::uint32_t colour) {
    return writeShapeMesh(material, shape, packVertices(shape.positions, shape.normals, colour));
}

std::vector<unsigned char> writeShapeMesh(const std::string& material, const Shape& shape,
                                          std::vector<unsigned char> vertices) {
    assets::D8mMesh mesh;
    mesh.indices = shape.indices;
    // This call also sets vertexCount from the shape's positions. Replacing the vertices
    // afterwards leaves that count alone, so the given buffer must hold 36 bytes for each
    // position.
    assets::D8mGroup group = makeD8mGroup(material, assets::Primitive::list,
                                          static_cast<std::uint32_t>(shape.indices.size()), shape.positions);
    group.vertices = std::move(vertices);
    mesh.groups = {group};
    return writeD8mLayoutA(mesh);
}

}  // namespace testing_support
