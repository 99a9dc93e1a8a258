/*
 * Serialises a collision shape field by field and makes a box shape to feed it. Every list goes
 * out as a count followed by its records, and each coordinate triple gets a fourth zero float. The
 * box maker fills corners first, then triangles that index them, then an index list over the
 * triangles, and last a node that covers that list, so each step relies on the one before.
 */
#include "tests/support/collision_shape.h"

#include "tests/support/byte_writer.h"

#include <cmath>

namespace testing_support {

// The shape's minY is not among the fields written, so a test cannot expect to find it in the
// bytes.
std::vector<unsigned char> writeCollisionShape(const assets::CollisionShape& shape, bool withTree) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(shape.points.size()));
    for (const auto& point : shape.points) {
        for (float v : point)
            appendF32(out, v);
        appendF32(out, 0.0f);
    }
    appendU32(out, static_cast<std::uint32_t>(shape.triangles.size()));
    for (const auto& triangle : shape.triangles) {
        appendU32(out, triangle.a);
        appendU32(out, triangle.b);
        appendU32(out, triangle.c);
        appendU32(out, 0);
        for (float v : triangle.normal)
            appendF32(out, v);
        appendF32(out, 0.0f);
    }
    if (!withTree)
        return out;
    appendU32(out, static_cast<std::uint32_t>(shape.triangleIndices.size()));
    for (auto index : shape.triangleIndices)
        appendU32(out, index);
    appendU32(out, static_cast<std::uint32_t>(shape.nodes.size()));
    for (const auto& node : shape.nodes) {
        for (float v : node.centre)
            appendF32(out, v);
        appendF32(out, 0.0f);
        appendF32(out, node.radius);
        // Three zero words after the radius bring the links to offset 32 of a 48-byte node.
        for (int i = 0; i < 3; ++i)
            appendU32(out, 0);
        appendI32(out, node.next);
        appendI32(out, node.firstChild);
        appendI32(out, node.firstIndex);
        appendI32(out, node.indexCount);
    }
    return out;
}

assets::CollisionShape makeBoxCollisionShape(float halfX, float halfY, float halfZ) {
    assets::CollisionShape shape;
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    for (int i = 0; i < 8; ++i)
        shape.points.push_back({i & 1 ? halfX : -halfX, i & 2 ? halfY : -halfY, i & 4 ? halfZ : -halfZ});
    struct Face {
        std::uint32_t a, b, c, d;
        std::array<float, 3> normal;
    };
    // Each face's corners run anticlockwise seen from outside.
    const Face faces[] = {
        {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}, {0, 1, 5, 4, {0, -1, 0}},
        {2, 6, 7, 3, {0, 1, 0}},  {0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},
    };
    // Both halves start at corner a and keep the winding: face 0, 4, 6, 2 becomes 0, 4, 6 and 0,
    // 6, 2.
    for (const auto& face : faces) {
        shape.triangles.push_back({face.a, face.b, face.c, face.normal});
        shape.triangles.push_back({face.a, face.c, face.d, face.normal});
    }
    for (std::uint32_t i = 0; i < shape.triangles.size(); ++i)
        shape.triangleIndices.push_back(i);
    assets::CollisionShapeNode root;
    // Half the box diagonal, so the sphere reaches every corner; half sizes 1, 2, 2 give radius 3.
    // The centre, links and firstIndex keep the node type's defaults.
    root.radius = std::sqrt(halfX * halfX + halfY * halfY + halfZ * halfZ);
    root.indexCount = static_cast<std::int32_t>(shape.triangleIndices.size());
    shape.nodes.push_back(root);
    shape.minY = -halfY;
    return shape;
}

}  // namespace testing_support
