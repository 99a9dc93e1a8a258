// Builds ".boh" model trees: a whole tree from its record, or single node heads that tests
// chain into odd trees (deep chains, unknown types, repeated keys).
#pragma once

#include "gamedata/boh_node.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

constexpr std::array<float, 16> kIdentityTransform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A mesh node (mesh "none" makes an attachment point) or a property node, without children.
assets::BohNode makeBohMeshNode(const std::string& name, const std::string& mesh);
assets::BohNode makeBohPropertyNode(const std::string& name, const std::map<std::string, std::string>& properties);
// The node moved to (x, y, z): its transform's translation set.
assets::BohNode placed(assets::BohNode node, float x, float y, float z);

// One node up to and including its child count, the children not written: the name, the
// transform, the type, then for type 0 the 32-byte mesh name and for type 2 the length and
// bytes of the property text (payload), nothing for other types.
std::vector<unsigned char> writeBohHead(const std::string& name, const std::array<float, 16>& transform,
                                        std::uint32_t type, const std::string& payload, std::uint32_t childCount);

// The node and all its children depth first; properties are written as "key=value" lines.
std::vector<unsigned char> writeBoh(const assets::BohNode& root);

}  // namespace testing_support
