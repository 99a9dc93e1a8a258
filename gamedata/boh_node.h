// The game's model trees (".boh"): named nodes with a transform relative to their parent and
// either a mesh reference or a block of key = value properties.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assets {

struct BohNode {
    std::string name;
    std::array<float, 16> transform{};  // row by row, applied to column vectors
    std::uint32_t type = 0;             // 0 = mesh node, 2 = property node
    std::string mesh;                   // mesh nodes only; "none" (any case) means no mesh
    std::map<std::string, std::string> properties;  // property nodes only
    std::vector<BohNode> children;

    // A mesh node without a mesh: a named place that carries only its transform.
    bool isAttachmentPoint() const;
};

// Reads the root node and its whole tree; nothing may follow it.
BohNode parseBoh(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
