/*
 * Turns the stored bytes of a hull into points, triangles, index runs and sphere nodes, in that
 * fixed order. Each later part is checked against counts already read: triangle corners against
 * the points, run entries against the triangles, node runs against the entries. One reader carries
 * the position through them all, so the same code serves a whole file and a shape embedded in a
 * larger one.
 */
#include "gamedata/collision_shape.h"

#include <limits>

namespace assets {

namespace {

// Bytes per stored record, which must match what the loops below consume: a node takes 12 + 4 + 4
// + 12 + 16 = 48.
constexpr unsigned long long kPointSize = 16;
constexpr unsigned long long kTriangleSize = 32;
constexpr unsigned long long kIndexSize = 4;
constexpr unsigned long long kNodeSize = 48;

std::array<float, 3> readTriple(core::ByteReader& reader) {
    std::array<float, 3> out{};
    for (float& value : out)
        value = reader.f32();
    return out;
}

bool isNodeLink(std::int32_t link, std::uint32_t nodeCount) {
    return link == -1 || (link >= 0 && static_cast<std::uint32_t>(link) < nodeCount);
}

}  // namespace

CollisionShape readCollisionShape(core::ByteReader& reader, bool mayEndAfterTriangles) {
    CollisionShape shape;

    // Every count is weighed against the bytes left before anything is reserved, so a damaged
    // count cannot ask for more memory than the file could fill.
    const std::uint32_t pointCount = reader.recordCount(kPointSize, "point");
    shape.points.reserve(pointCount);
    // Starting at the largest float lets the first ordinary point set the minimum; without points
    // the loop never runs and 0 stays.
    shape.minY = pointCount == 0 ? 0.0f : std::numeric_limits<float>::max();
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        shape.points.push_back(readTriple(reader));
        reader.skip(4);
        if (shape.points.back()[1] < shape.minY)
            shape.minY = shape.points.back()[1];
    }

    const std::uint32_t triangleCount = reader.recordCount(kTriangleSize, "triangle");
    shape.triangles.reserve(triangleCount);
    for (std::uint32_t i = 0; i < triangleCount; ++i) {
        CollisionShapeTriangle triangle;
        for (std::uint32_t* corner : {&triangle.a, &triangle.b, &triangle.c}) {
            *corner = reader.u32();
            if (*corner >= pointCount)
                reader.fail("point index out of range");
        }
        reader.skip(4);
        triangle.normal = readTriple(reader);
        reader.skip(4);
        shape.triangles.push_back(triangle);
    }

    // Only an exact end counts: with even one byte left, the index part is read.
    if (mayEndAfterTriangles && reader.remaining() == 0)
        return shape;

    const std::uint32_t indexCount = reader.recordCount(kIndexSize, "index");
    shape.triangleIndices.reserve(indexCount);
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        const std::uint32_t index = reader.u32();
        if (index >= triangleCount)
            reader.fail("triangle index out of range");
        shape.triangleIndices.push_back(index);
    }

    const std::uint32_t nodeCount = reader.recordCount(kNodeSize, "node");
    shape.nodes.reserve(nodeCount);
    for (std::uint32_t i = 0; i < nodeCount; ++i) {
        CollisionShapeNode node;
        node.centre = readTriple(reader);
        reader.skip(4);
        node.radius = reader.f32();
        reader.skip(12);
        node.next = reader.i32();
        node.firstChild = reader.i32();
        // With 10 indices, a run of 2 from 8 passes and a run of 3 from 8 fails; an empty run may
        // start at 10.
        node.firstIndex = reader.i32();
        node.indexCount = reader.i32();
        // Links may name nodes not read yet, so they are held against the stored count, not
        // shape.nodes.size().
        if (!isNodeLink(node.next, nodeCount) || !isNodeLink(node.firstChild, nodeCount))
            reader.fail("node link out of range");
        // Summed in 64 bits: two large counts must not wrap into an accepted range.
        if (node.firstIndex < 0 || node.indexCount < 0 ||
            static_cast<long long>(node.firstIndex) + node.indexCount > static_cast<long long>(indexCount))
            reader.fail("node triangle range out of range");
        shape.nodes.push_back(node);
    }
    return shape;
}

CollisionShape parseCollisionShape(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    return readCollisionShape(reader, true);
}

}  // namespace assets
