/*
 * Turns a DlhFile into file bytes: a node count and the nodes, then a root count and the placement
 * trees. Everything is appended to one buffer, so the order of the append calls is the file layout
 * and must not change on its own. Fields whose presence or size varies are announced by a type,
 * kind, flag or count written before them.
 */
#include "tests/support/dlh_file.h"

#include "tests/support/byte_writer.h"
#include "tests/support/collision_shape.h"
#include "tests/support/d8m_mesh.h"

#include <stdexcept>

namespace testing_support {

namespace {

void appendTriple(Bytes& out, const std::array<float, 3>& values) {
    for (float v : values)
        appendF32(out, v);
}

// No length is written beside the block, so the sub-kind alone tells its size. A size without a
// sub-kind throws instead of producing bytes that cannot be read back.
std::uint32_t sizedDataKind(const std::vector<unsigned char>& data) {
    switch (data.size()) {
    case 0: return 7;
    case 16: return 1;
    case 24: return 2;
    default: throw std::invalid_argument("a sized data block holds 0, 16 or 24 bytes");
    }
}

void appendNode(Bytes& out, const assets::DlhNode& node) {
    appendU32(out, node.type);
    appendFixedText(out, node.name, 32);
    switch (node.type) {
    // A type 1 node has a mesh block in any case; a node without a mesh gets a default one.
    case 1: appendBytes(out, writeD8mLayoutA(node.mesh.value_or(assets::D8mMesh{}))); break;
    case 3:
        appendU32(out, sizedDataKind(node.data));
        appendBytes(out, node.data);
        break;
    // This block has a fixed 32 bytes and no size field: shorter data is filled with zeros, longer
    // data is cut. The resize works on a copy because the node is const.
    case 4: {
        Bytes data = node.data;
        data.resize(32, 0);
        appendBytes(out, data);
        break;
    }
    case 5:
        appendU32(out, node.closed ? 1 : 0);
        appendU32(out, static_cast<std::uint32_t>(node.knots.size()));
        // A knot's nine floats go out as three triples (0 to 2, 3 to 5, 6 to 8), each followed by
        // a zero float, so a knot takes 3 x 16 = 48 bytes.
        for (const auto& knot : node.knots)
            for (int t = 0; t < 3; ++t) {
                appendTriple(out, {knot[3 * t], knot[3 * t + 1], knot[3 * t + 2]});
                appendF32(out, 0.0f);
            }
        break;
    case 6:
        // Kind 1 is followed by two padded corners (32 bytes), kind 2 by a padded centre and a
        // radius (20 bytes), and other kinds by nothing.
        appendU32(out, node.volumeKind);
        if (node.volumeKind == 1) {
            appendTriple(out, node.boxFirst);
            appendF32(out, 0.0f);
            appendTriple(out, node.boxSecond);
            appendF32(out, 0.0f);
        } else if (node.volumeKind == 2) {
            appendTriple(out, node.sphereCentre);
            appendF32(out, 0.0f);
            appendF32(out, node.sphereRadius);
        }
        break;
    // Other types have no block of their own; the flags follow the name directly.
    default: break;
    }
    // The bits announce which shapes follow, in this order: both give 3, the second alone gives 2,
    // none gives 0.
    appendU32(out, (node.collision ? 1u : 0u) | (node.collision2 ? 2u : 0u));
    if (node.collision)
        appendBytes(out, writeCollisionShape(*node.collision));
    if (node.collision2)
        appendBytes(out, writeCollisionShape(*node.collision2));
    // The game stores the text with its closing zero byte.
    appendU32(out, static_cast<std::uint32_t>(node.properties.size() + 1));
    // The size passed here must equal the length just written. An empty text has length 1 and is a
    // single zero byte.
    appendFixedText(out, node.properties, node.properties.size() + 1);
}

// Writes the tree depth first. Each child is written whole, with its own descendants, before the
// next one, and the counts alone mark where a subtree ends: a root with two leaves writes count 2,
// then two placements with count 0.
void appendPlacement(Bytes& out, const assets::DlhPlacement& placement) {
    for (float v : placement.transform.m)
        appendF32(out, v);
    appendU32(out, placement.node);
    appendU32(out, static_cast<std::uint32_t>(placement.children.size()));
    for (const auto& child : placement.children)
        appendPlacement(out, child);
}

}  // namespace

std::vector<unsigned char> writeDlh(const assets::DlhFile& file) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(file.nodes.size()));
    for (const auto& node : file.nodes)
        appendNode(out, node);
    appendU32(out, static_cast<std::uint32_t>(file.roots.size()));
    for (const auto& root : file.roots)
        appendPlacement(out, root);
    return out;
}

assets::DlhNode makeDlhNode(std::uint32_t type, const std::string& name, const std::string& properties) {
    assets::DlhNode node;
    node.type = type;
    node.name = name;
    node.properties = properties;
    return node;
}

// The placement starts without children; a caller adds them to build a tree.
assets::DlhPlacement makeDlhPlacement(std::uint32_t node, float x, float y, float z) {
    assets::DlhPlacement placement;
    placement.transform = core::Mat4::translated({x, y, z});
    placement.node = node;
    return placement;
}

}  // namespace testing_support
