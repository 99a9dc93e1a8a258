// A route's collision file (".cld"): its surface table, vertices, triangles with a surface each,
// and the wall edge points from which vertical walls are made. The race builds its collision
// mesh from this record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// One row of the surface table; the same 24 bytes in memory and in the file.
struct CollisionSurface {
    std::uint32_t kind = 0;
    float friction = 1.0f;
    float restitution = 1.0f;
    float unused = 0.0f;
    // On a triangle, the offset of the effective surface along its normal (below -100 counts
    // as 0); on a wall, its bottom measured from the edge's height.
    float low = -10000.0f;
    float high = 10000.0f;  // on a wall, its top measured from the edge's height
};

struct CollisionTriangle {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    std::array<float, 3> normal{};
    std::uint8_t surface = 0;  // 0..127
};

struct CollisionEdge {
    std::array<float, 3> point{};
    float unused = 0.0f;
    std::array<float, 3> normal{};  // the wall's horizontal facing direction
    float link = 0.0f;              // about 1: a wall runs from this point to the next
    std::uint8_t surface = 0;
};

struct TrackCollision {
    std::vector<CollisionSurface> surfaces;
    std::vector<std::array<float, 3>> vertices;
    std::vector<CollisionTriangle> triangles;
    std::vector<CollisionEdge> edges;
};

// Reads a whole collision file; throws core::ParseError naming the reader, offset and fault.
TrackCollision parseTrackCollision(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
