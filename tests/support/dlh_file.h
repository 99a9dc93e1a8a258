// Builds ".dlh" placement files from their records, with helpers for a node of each type and
// for placements.
#pragma once

#include "gamedata/dlh_file.h"

#include <string>
#include <vector>

namespace testing_support {

// The file's bytes. A type 3 node's sub-kind follows from its data: 16 bytes sub-kind 1,
// 24 bytes sub-kind 2, no bytes sub-kind 7. Shapes are written whole.
std::vector<unsigned char> writeDlh(const assets::DlhFile& file);

// A node of the type with its name and property text and nothing else filled in.
assets::DlhNode makeDlhNode(std::uint32_t type, const std::string& name, const std::string& properties = {});

// A placement of the node translated to (x, y, z): the transform as core::Mat4 reads it, the
// translation in its last column (floats 3, 7 and 11 as stored).
assets::DlhPlacement makeDlhPlacement(std::uint32_t node, float x, float y, float z);

}  // namespace testing_support
