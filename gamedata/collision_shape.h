// A solid hull for collisions: corner points, triangles with their normals, and a tree of
// bounding spheres over runs of the triangles. Cars keep one in a file of its own; the track's
// ".dlh" placement files embed the same layout in their nodes.
#pragma once

#include "core/byte_reader.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct CollisionShapeTriangle {
    std::uint32_t a = 0;  // indices into CollisionShape::points
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::array<float, 3> normal{};
};

struct CollisionShapeNode {
    std::array<float, 3> centre{};
    float radius = 0.0f;
    std::int32_t next = -1;        // next sibling, -1 for none
    std::int32_t firstChild = -1;  // -1 for none
    std::int32_t firstIndex = 0;   // the node's run of CollisionShape::triangleIndices
    std::int32_t indexCount = 0;
};

struct CollisionShape {
    std::vector<std::array<float, 3>> points;
    std::vector<CollisionShapeTriangle> triangles;
    std::vector<std::uint32_t> triangleIndices;  // indices into triangles
    std::vector<CollisionShapeNode> nodes;       // node 0 is the root
    float minY = 0.0f;                           // the smallest y of all points; 0 without points
};

// Reads a whole shape file; a file may end right after its triangles.
CollisionShape parseCollisionShape(const std::vector<unsigned char>& bytes, const std::string& name);
// Reads one shape at the reader's position and leaves the reader after it. Without
// mayEndAfterTriangles the index and node parts must follow the triangles.
CollisionShape readCollisionShape(core::ByteReader& reader, bool mayEndAfterTriangles);

}  // namespace assets
