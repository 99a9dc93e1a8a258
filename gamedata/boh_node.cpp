#include "gamedata/boh_node.h"

#include "core/byte_reader.h"
#include "core/text.h"

namespace assets {

namespace {

constexpr unsigned kMaxDepth = 64;  // below the root, so 65 levels in all
constexpr std::uint32_t kMaxChildren = 1000;
constexpr unsigned long long kNameSize = 32;
constexpr std::uint32_t kMeshNode = 0;
constexpr std::uint32_t kPropertyNode = 2;

BohNode readNode(core::ByteReader& reader, unsigned depth) {
    if (depth > kMaxDepth)
        reader.fail("hierarchy deeper than 64 levels");
    BohNode node;
    node.name = reader.fixedString(kNameSize);
    for (auto& value : node.transform)
        value = reader.f32();
    node.type = reader.u32();
    if (node.type == kPropertyNode) {
        const std::uint32_t length = reader.u32();
        // The text may carry the zero byte that ended it in the game's memory; it stops there.
        const std::string text = reader.fixedString(length);
        core::forEachKeyValue(text, [&](const std::string& key, const std::string& value) {
            node.properties[key] = value;
        });
    } else if (node.type == kMeshNode) {
        node.mesh = reader.fixedString(kNameSize);
    } else {
        reader.fail("unknown node type " + std::to_string(node.type) + " at node '" + node.name + "'");
    }
    const std::uint32_t childCount = reader.count(kMaxChildren, "child");
    // Children are added as they are read, so a count that the file cannot back allocates
    // nothing ahead of the failing read.
    for (std::uint32_t i = 0; i < childCount; ++i)
        node.children.push_back(readNode(reader, depth + 1));
    return node;
}

}  // namespace

bool BohNode::isAttachmentPoint() const { return type == kMeshNode && core::toLower(mesh) == "none"; }

BohNode parseBoh(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    BohNode root = readNode(reader, 0);
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the hierarchy");
    return root;
}

}  // namespace assets
