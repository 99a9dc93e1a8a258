#include "gamedata/d8m_mesh.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace assets {

namespace {

constexpr std::uint32_t kMaxGroups = 1000;
constexpr std::uint32_t kMaxElements = 16;
constexpr std::uint16_t kEndOfDeclaration = 255;
constexpr unsigned long long kLayoutBVertexSize = 36;
constexpr unsigned long long kLayoutBSkippedPerGroup = 8;
constexpr std::uint8_t kUsagePosition = 0;
constexpr std::uint8_t kTypeFloat3 = 2;

// The little-endian value of four bytes.
std::uint32_t u32At(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Where a group's indices start in the index list and how many of them are there, both cut
// to the list: a group may claim more than the file holds.
std::pair<std::size_t, std::size_t> groupIndexRange(const D8mMesh& mesh, const D8mGroup& group) {
    const std::size_t size = mesh.indices.size();
    const std::size_t start = std::min<std::size_t>(group.firstIndex, size);
    return {start, std::min<std::size_t>(group.indexCount, size - start)};
}

std::array<float, 10> readHeaderValues(core::ByteReader& reader) {
    std::array<float, 10> values{};
    for (int i = 0; i < 3; ++i)
        values[i] = reader.f32();
    reader.skip(4);
    for (int i = 3; i < 10; ++i)
        values[i] = reader.f32();
    return values;
}

std::vector<std::uint16_t> readIndexList(core::ByteReader& reader) {
    const std::uint32_t count = reader.u32();
    if (2ull * count > reader.remaining())
        reader.fail("index count larger than the file");
    // One bulk read: meshes hold hundreds of thousands of indices and this is most of their
    // parse time.
    return reader.u16s(count);
}

std::uint32_t readGroupCount(core::ByteReader& reader) {
    return reader.count(kMaxGroups, "group");
}

// The 88 bytes both layouts open a group with; returns the stored primitive type.
std::uint32_t readGroupHeader(core::ByteReader& reader, D8mGroup& group) {
    const std::vector<unsigned char> field = reader.bytes(36);
    group.name = core::fixedText(reinterpret_cast<const char*>(field.data()), field.size());
    group.material = static_cast<std::int32_t>(u32At(field.data()));
    group.indexCount = reader.u32();
    const std::uint32_t primitive = reader.u32();
    group.header = readHeaderValues(reader);
    return primitive;
}

// The vertex converters trust every element to lie inside the stride, and a stride of 0 would
// let a vertex count promise vertices that no byte backs.
void checkDeclaration(const core::ByteReader& reader, const D8mGroup& group) {
    if (group.stride == 0 && group.vertexCount != 0)
        reader.fail("implausible vertex declaration");
    for (const auto& element : group.elements)
        if (element.offset + vertexElementSize(element.type) > group.stride)
            reader.fail("implausible vertex declaration");
}

std::uint32_t clampToU32(unsigned long long value) {
    return value > 0xffffffffull ? 0xffffffffu : static_cast<std::uint32_t>(value);
}

// Each group's indices, clipped to the index list, must name one of the group's own vertices;
// the GPU would otherwise read past the vertex buffer.
void checkIndices(const core::ByteReader& reader, const D8mMesh& mesh, std::uint32_t vertexCount,
                  const D8mGroup& group) {
    const auto [start, count] = groupIndexRange(mesh, group);
    const std::size_t end = start + count;
    // Only the largest index matters, found in a loop the compiler can vectorise.
    std::uint16_t largest = 0;
    for (std::size_t i = start; i < end; ++i)
        largest = std::max(largest, mesh.indices[i]);
    if (end > start && largest >= vertexCount)
        reader.fail("group '" + group.name + "' uses vertex " + std::to_string(largest) + " of only " +
                    std::to_string(vertexCount));
}

D8mMesh readLayoutB(core::ByteReader& reader) {
    D8mMesh mesh;
    mesh.header = readHeaderValues(reader);
    const std::uint32_t vertexCount = reader.u32();
    std::vector<unsigned char> vertices = reader.bytes(kLayoutBVertexSize * vertexCount);
    mesh.indices = readIndexList(reader);
    const std::uint32_t groupCount = readGroupCount(reader);
    mesh.groups.reserve(groupCount);
    unsigned long long nextIndex = 0;
    for (std::uint32_t i = 0; i < groupCount; ++i) {
        D8mGroup group;
        readGroupHeader(reader, group);  // the primitive type is stored but every group is a strip
        reader.skip(kLayoutBSkippedPerGroup);
        group.primitive = Primitive::strip;
        group.firstIndex = clampToU32(nextIndex);
        nextIndex += group.indexCount;
        group.stride = static_cast<std::uint32_t>(kLayoutBVertexSize);
        group.vertexCount = vertexCount;
        group.elements = {{0, 2, 0, 0}, {12, 2, 3, 0}, {24, 4, 10, 0}, {28, 1, 5, 0}};
        mesh.groups.push_back(std::move(group));
    }
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the mesh");
    for (const auto& group : mesh.groups)
        checkIndices(reader, mesh, vertexCount, group);
    // Every group gives its vertices as the whole shared block, handed out only once the whole
    // file has proved sound.
    const VertexBytes shared(std::move(vertices));
    for (auto& group : mesh.groups)
        group.vertices = shared;
    return mesh;
}

bool isLayoutB(const std::vector<unsigned char>& bytes) {
    const unsigned long long size = bytes.size();
    if (size < 48)
        return false;
    core::ByteReader probe(bytes, "");
    const unsigned long long first = probe.u32();
    probe.seek(12);
    // A first-layout file opens with its index count, whose indices must fit in the file.
    return probe.f32() == 1.0f && 2 * first + 4 > size;
}

}  // namespace

unsigned vertexElementSize(std::uint8_t type) {
    static constexpr unsigned kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < std::size(kSizes) ? kSizes[type] : 0;
}

std::vector<VertexElement> readVertexElements(core::ByteReader& reader, std::uint32_t count) {
    // The 8-byte records in one read: stream, offset (16 bits each), type, method, usage, index.
    const std::vector<unsigned char> records = reader.bytes(8ull * count);
    std::vector<VertexElement> elements;
    elements.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* record = records.data() + 8 * std::size_t{i};
        const auto stream = static_cast<std::uint16_t>(record[0] | record[1] << 8);
        if (stream == kEndOfDeclaration)
            continue;
        VertexElement element;
        element.offset = static_cast<std::uint16_t>(record[2] | record[3] << 8);
        element.type = record[4];
        element.usage = record[6];
        element.usageIndex = record[7];
        elements.push_back(element);
    }
    return elements;
}

D8mMesh readD8mLayoutA(core::ByteReader& reader) {
    D8mMesh mesh;
    mesh.indices = readIndexList(reader);
    const std::uint32_t groupCount = readGroupCount(reader);
    mesh.groups.reserve(groupCount);
    unsigned long long nextIndex = 0;
    for (std::uint32_t i = 0; i < groupCount; ++i) {
        D8mGroup group;
        const std::uint32_t primitive = readGroupHeader(reader, group);
        if (primitive >= 2)
            reader.fail("unknown primitive type " + std::to_string(primitive));
        group.primitive = static_cast<Primitive>(primitive);
        group.rangeStart = reader.f32();
        group.rangeEnd = reader.f32();
        group.hasRange = true;
        group.flags = reader.u32();
        const std::uint32_t elementCount = reader.u32();
        if (elementCount > kMaxElements)
            reader.fail("implausible vertex declaration");
        group.elements = readVertexElements(reader, elementCount);
        group.stride = reader.u32();
        group.vertexCount = reader.u32();
        checkDeclaration(reader, group);
        group.vertices = reader.bytes(static_cast<unsigned long long>(group.stride) * group.vertexCount);
        group.firstIndex = clampToU32(nextIndex);
        nextIndex += group.indexCount;
        mesh.groups.push_back(std::move(group));
    }
    if (nextIndex != mesh.indices.size())
        reader.fail("group index counts do not add up");
    for (const auto& group : mesh.groups)
        checkIndices(reader, mesh, group.vertexCount, group);
    mesh.header = readHeaderValues(reader);
    return mesh;
}

D8mMesh parseD8m(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    if (isLayoutB(bytes))
        return readLayoutB(reader);
    D8mMesh mesh = readD8mLayoutA(reader);
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the mesh");
    return mesh;
}

std::vector<std::uint16_t> triangleList(const std::uint16_t* indices, std::size_t count, Primitive primitive) {
    std::vector<std::uint16_t> out;
    if (primitive == Primitive::list) {
        out.assign(indices, indices + (count - count % 3));
        return out;
    }
    if (count < 3)
        return out;
    out.reserve(3 * (count - 2));
    for (std::size_t i = 0; i + 2 < count; ++i) {
        const std::uint16_t a = indices[i];
        const std::uint16_t b = indices[i + 1];
        const std::uint16_t c = indices[i + 2];
        if (a == b || b == c || a == c)
            continue;
        if (i % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
    return out;
}

std::vector<std::uint16_t> triangleList(const D8mMesh& mesh, const D8mGroup& group) {
    const auto [start, count] = groupIndexRange(mesh, group);
    return triangleList(mesh.indices.data() + start, count, group.primitive);
}

std::vector<float> groupPositions(const D8mGroup& group) {
    const VertexElement* position = nullptr;
    for (const auto& element : group.elements)
        if (element.usage == kUsagePosition && element.type == kTypeFloat3) {
            position = &element;
            break;
        }
    std::vector<float> out;
    if (!position)
        return out;
    out.reserve(3 * std::min<std::size_t>(group.vertexCount, group.vertices.size()));
    for (std::uint32_t j = 0; j < group.vertexCount; ++j) {
        const unsigned long long at = static_cast<unsigned long long>(j) * group.stride + position->offset;
        if (at + 12 > group.vertices.size())
            break;
        for (int k = 0; k < 3; ++k)
            out.push_back(std::bit_cast<float>(u32At(group.vertices.data() + at + 4 * k)));
    }
    return out;
}

}  // namespace assets
