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

// Bytes a Direct3D 9 declaration type takes in a vertex; 0 for codes it does not define.
unsigned elementSize(std::uint8_t type) {
    static constexpr unsigned kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

// Layers hold hundreds of thousands of indices and many instances: one bulk copy each, byte by
// byte only where the host is not little-endian.
std::vector<std::uint16_t> readU16s(core::ByteReader& reader, std::uint32_t count) {
    const std::vector<unsigned char> raw = reader.bytes(2ull * count);
    std::vector<std::uint16_t> out(count);
    if constexpr (std::endian::native == std::endian::little) {
        if (count != 0)
            std::memcpy(out.data(), raw.data(), raw.size());
    } else {
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<std::uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
    }
    return out;
}

void copyFloats(const unsigned char* from, float* to, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, from, 4 * count);
    } else {
        for (std::size_t i = 0; i < count; ++i, from += 4)
            to[i] = std::bit_cast<float>(std::uint32_t(from[0]) | (std::uint32_t(from[1]) << 8) |
                                         (std::uint32_t(from[2]) << 16) | (std::uint32_t(from[3]) << 24));
    }
}

LayerObject readObject(core::ByteReader& reader, std::uint32_t kind) {
    LayerObject object;
    object.material = reader.u32();
    for (float& value : object.header)
        value = reader.f32();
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
        if (element.offset + elementSize(element.type) > object.stride)
            reader.fail("implausible vertex declaration");
    object.vertices = reader.bytes(static_cast<unsigned long long>(object.stride) * object.vertexCount);

    if (object.hasIndices) {
        const std::uint32_t indexCount = reader.u32();
        object.indices = readU16s(reader, indexCount);
        // An index past the object's vertices would make the GPU read outside its buffer.
        std::uint16_t largest = 0;
        for (const std::uint16_t index : object.indices)
            largest = std::max(largest, index);
        if (indexCount != 0 && largest >= object.vertexCount)
            reader.fail("layer object uses vertex " + std::to_string(largest) + " of only " +
                        std::to_string(object.vertexCount));
    }

    const std::uint32_t instanceCount = reader.u32();
    const std::vector<unsigned char> raw = reader.bytes(kInstanceSize * instanceCount);
    object.instances.resize(instanceCount);
    for (std::uint32_t i = 0; i < instanceCount; ++i)
        copyFloats(raw.data() + kInstanceSize * i, object.instances[i].m.data(), 16);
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
