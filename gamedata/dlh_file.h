// A route's placement hierarchy (".dlh"): a flat table of typed nodes (meshes, data blocks,
// paths, marker volumes, each with optional collision shapes and a property text) and a tree of
// placements that put nodes into the world by index.
#pragma once

#include "core/math.h"
#include "gamedata/collision_shape.h"
#include "gamedata/d8m_mesh.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace assets {

struct DlhNode {
    // 1 mesh, 2 plain node, 3 sized data block, 4 32-byte data block, 5 path, 6 marker volume.
    std::uint32_t type = 0;
    std::string name;
    std::optional<D8mMesh> mesh;       // type 1 only
    std::vector<unsigned char> data;   // type 3 and 4 payloads, as stored
    std::uint32_t volumeKind = 0;      // type 6: 1 box, 2 sphere, other values no shape
    std::array<float, 3> boxFirst{};
    std::array<float, 3> boxSecond{};
    std::array<float, 3> sphereCentre{};
    float sphereRadius = 0.0f;
    std::optional<CollisionShape> collision;
    std::optional<CollisionShape> collision2;
    bool closed = false;                        // type 5: the path closes on itself
    std::vector<std::array<float, 9>> knots;    // type 5: each knot's three triples
    std::string properties;                     // "key = value" lines as stored
};

// A marker node's volume as the reader gives it: kind 1 a box given by two corner points, kind 2
// a sphere given by its centre and radius, any other kind no shape.
struct DlhMarker {
    std::uint32_t kind = 0;
    std::array<float, 3> boxFirst{};
    std::array<float, 3> boxSecond{};
    std::array<float, 3> sphereCentre{};
    float sphereRadius = 0.0f;
};

inline DlhMarker markerOf(const DlhNode& node) {
    return {node.volumeKind, node.boxFirst, node.boxSecond, node.sphereCentre, node.sphereRadius};
}

struct DlhPlacement {
    core::Mat4 transform;  // the 16 stored floats in stored order
    std::uint32_t node = 0;             // below the node count
    std::vector<DlhPlacement> children;
};

struct DlhFile {
    std::vector<DlhNode> nodes;
    std::vector<DlhPlacement> roots;
};

DlhFile parseDlh(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
