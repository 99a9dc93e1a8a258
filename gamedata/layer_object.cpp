#include "gamedata/layer_object.h"

#include "core/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace assets {

namespace {

constexpr std::uint32_t kMaxElements = 32;
constexpr unsigned long long kSectionHeadSize = 8;
constexpr unsigned long long kInstanceSize = 64;
// An object without elements, vertices, indices or instances: material, header, element
// count, stride, vertex count, instance count, and the index count where the kind has one.
constexpr unsigned long long kSmallestObject = 4 + 44 + 4 + 4 + 4 + 4;

enum SectionKind : std::uint32_t { kList = 1, kStrip = 2, kStripWithoutIndices = 3 };

LayerObject readObject(core::ByteReader& reader, std::uint32_t kind) {
    LayerObject object;
    object.material = reader.u32();
    reader.f32s(object.header.data(), object.header.size());
    object.primitive = kind == kList ? Primitive::list : Primitive::strip;
    object.hasIndices = kind != kStripWithoutIndices;

    const std::uint32_t elementCount = reader.u32();
    if (elementCount > kMaxElements)
        reader.fail("implausible vertex declaration");
    object.elements = readVertexElements(reader, elementCount);
    object.stride = reader.u32();
    object.vertexCount = reader.u32();
    // The draw code trusts every element to lie inside a vertex.
    for (const auto& element : object.elements)
        if (element.offset + vertexElementSize(element.type) > object.stride)
            reader.fail("implausible vertex declaration");
    object.vertices = reader.bytes(static_cast<unsigned long long>(object.stride) * object.vertexCount);

    if (object.hasIndices) {
        const std::uint32_t indexCount = reader.u32();
        object.indices = reader.u16s(indexCount);
        // An index past the object's vertices would make the GPU read outside its buffer.
        std::uint16_t largest = 0;
        for (const std::uint16_t index : object.indices)
            largest = std::max(largest, index);
        if (indexCount != 0 && largest >= object.vertexCount)
            reader.fail("layer object uses vertex " + std::to_string(largest) + " of only " +
                        std::to_string(object.vertexCount));
    }

    const std::uint32_t instanceCount = reader.u32();
    // Layers hold many instances: their matrices, 16 floats each with nothing between them, are
    // checked and read straight into place in one bulk read.
    static_assert(sizeof(core::Mat4) == kInstanceSize);
    reader.requireCount(instanceCount, kInstanceSize);
    object.instances.resize(instanceCount);
    if (instanceCount != 0)
        reader.f32s(reinterpret_cast<float*>(object.instances.data()), kInstanceSize / 4 * instanceCount);
    return object;
}

}  // namespace

std::vector<LayerObject> parseD8g(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    std::vector<LayerObject> objects;
    // Neither count has a limit in the format; each is weighed against the bytes left.
    const std::uint32_t sectionCount = reader.u32();
    reader.require(kSectionHeadSize * sectionCount);
    for (std::uint32_t s = 0; s < sectionCount; ++s) {
        const std::uint32_t kind = reader.u32();
        if (kind < kList || kind > kStripWithoutIndices)
            reader.fail("unknown section kind " + std::to_string(kind));
        const std::uint32_t objectCount = reader.u32();
        const unsigned long long smallest = kSmallestObject + (kind == kStripWithoutIndices ? 0 : 4);
        reader.require(smallest * objectCount);
        for (std::uint32_t i = 0; i < objectCount; ++i)
            objects.push_back(readObject(reader, kind));
    }
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the last section");
    return objects;
}

}  // namespace assets
