// The game's ".d8m" meshes in both of their layouts: a shared list of 16-bit indices and groups,
// each with a material, a primitive type, its own vertex declaration and vertex bytes; and the
// helpers that expand a group into a triangle list and pull out its positions.
#pragma once

#include "core/byte_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// A group's vertex bytes. The groups of a second-layout mesh all use the file's one vertex block:
// they share it instead of each holding a copy (a mesh has up to a thousand groups). Copies share
// the bytes; changing them gives the changed group bytes of its own.
class VertexBytes {
public:
    using value_type = unsigned char;
    using const_iterator = std::vector<unsigned char>::const_iterator;

    VertexBytes() = default;
    VertexBytes(std::vector<unsigned char> bytes)
        : bytes_(std::make_shared<const std::vector<unsigned char>>(std::move(bytes))) {}

    const std::vector<unsigned char>& bytes() const { return bytes_ ? *bytes_ : none(); }
    operator const std::vector<unsigned char>&() const { return bytes(); }
    const unsigned char* data() const { return bytes().data(); }
    std::size_t size() const { return bytes().size(); }
    bool empty() const { return bytes().empty(); }
    const_iterator begin() const { return bytes().begin(); }
    const_iterator end() const { return bytes().end(); }
    unsigned char operator[](std::size_t i) const { return bytes()[i]; }
    // True when both hold the very same block.
    bool shares(const VertexBytes& other) const { return bytes_ && bytes_ == other.bytes_; }

    void clear() { bytes_.reset(); }
    void resize(std::size_t size) {
        std::vector<unsigned char> own = bytes();
        own.resize(size);
        *this = VertexBytes(std::move(own));
    }

    friend bool operator==(const VertexBytes& a, const VertexBytes& b) { return a.bytes() == b.bytes(); }
    friend bool operator==(const VertexBytes& a, const std::vector<unsigned char>& b) { return a.bytes() == b; }

private:
    static const std::vector<unsigned char>& none() {
        static const std::vector<unsigned char> empty;
        return empty;
    }
    std::shared_ptr<const std::vector<unsigned char>> bytes_;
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
    VertexBytes vertices;  // stride x vertexCount bytes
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
// Bytes a Direct3D 9 declaration type takes in a vertex; 0 for codes it does not define.
unsigned vertexElementSize(std::uint8_t type);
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
