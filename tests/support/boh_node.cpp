/*
 * Turns a node tree into bytes by recursion: appendNode writes one head through writeBohHead, then
 * each child straight after it. The format has no end marker here, so the child count in the head
 * is what tells a reader where a subtree stops. The make functions and placed build the records
 * that writeBoh takes.
 */
#include "tests/support/boh_node.h"

#include "tests/support/byte_writer.h"

namespace testing_support {

namespace {

void appendNode(Bytes& out, const assets::BohNode& node) {
    std::string payload = node.mesh;
    // A property node's payload is its text, so the mesh name is discarded.
    if (node.type == 2) {
        payload.clear();
        for (const auto& [key, value] : node.properties)
            payload += key + "=" + value + "\r\n";
    }
    appendBytes(out, writeBohHead(node.name, node.transform, node.type, payload,
                                  static_cast<std::uint32_t>(node.children.size())));
    for (const auto& child : node.children)
        appendNode(out, child);
}

}  // namespace

assets::BohNode makeBohMeshNode(const std::string& name, const std::string& mesh) {
    assets::BohNode node;
    node.name = name;
    node.transform = kIdentityTransform;
    node.type = 0;
    node.mesh = mesh;
    return node;
}

assets::BohNode makeBohPropertyNode(const std::string& name, const std::map<std::string, std::string>& properties) {
    assets::BohNode node;
    node.name = name;
    node.transform = kIdentityTransform;
    node.type = 2;
    node.properties = properties;
    return node;
}

// Works on its own copy. The translation sits in the last column of the row-major matrix, hence
// elements 3, 7 and 11.
assets::BohNode placed(assets::BohNode node, float x, float y, float z) {
    node.transform[3] = x;
    node.transform[7] = y;
    node.transform[11] = z;
    return node;
}

// Nothing checks childCount against what follows, so the caller must append that many nodes. A
// type 0 head takes 136 bytes and a type 2 head 108 plus its text.
std::vector<unsigned char> writeBohHead(const std::string& name, const std::array<float, 16>& transform,
                                        std::uint32_t type, const std::string& payload, std::uint32_t childCount) {
    Bytes out;
    appendFixedText(out, name, 32);
    for (float value : transform)
        appendF32(out, value);
    appendU32(out, type);
    if (type == 0) {
        appendFixedText(out, payload, 32);
    } else if (type == 2) {
        appendU32(out, static_cast<std::uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    appendU32(out, childCount);
    return out;
}

std::vector<unsigned char> writeBoh(const assets::BohNode& root) {
    Bytes out;
    appendNode(out, root);
    return out;
}

}  // namespace testing_support
