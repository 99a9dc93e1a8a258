/*
 * Reads a ".dlh" in one forward pass: the node table first, then the trees of placements that
 * refer to it by index. For each node, readNode takes the common fields and leaves the part that
 * depends on the type to readPayload; readPlacement then recurses through the hierarchy. The table
 * has to be complete before the trees, because every placement's index is checked against its
 * size. Nothing seeks, so a record that consumes too few or too many bytes shifts everything after
 * it, and bytes left over at the end are an error.
 */
#include "gamedata/dlh_file.h"

namespace assets {

namespace {

constexpr std::uint32_t kMaxNodes = 65536;
constexpr unsigned long long kNameSize = 32;
// A node with an empty payload, no shapes and an empty property text: type, name, flags,
// text length.
constexpr unsigned long long kSmallestNode = 4 + kNameSize + 4 + 4;
// Three triples, each 12 bytes of floats and 4 skipped: 3 x 16 = 48. It has to match what the path
// case of readPayload consumes.
constexpr unsigned long long kKnotSize = 48;
// A placement without children: transform, node index, child count.
constexpr unsigned long long kSmallestPlacement = 64 + 4 + 4;
constexpr unsigned kMaxDepth = 64;
constexpr std::uint32_t kFlagCollision = 1;
constexpr std::uint32_t kFlagCollision2 = 2;

// The values run from 1 to 6 without gaps, and readNode's range check relies on kMesh and kMarker
// being the two ends.
enum NodeType : std::uint32_t {
    kMesh = 1,
    kPlain = 2,
    kSizedData = 3,
    kFixedData = 4,
    kPath = 5,
    kMarker = 6,
};

std::array<float, 3> readTriple(core::ByteReader& reader) {
    std::array<float, 3> out{};
    for (float& value : out)
        value = reader.f32();
    return out;
}

// The sub-kind only selects the length and is not kept in the node; a value other than 1, 2 or 3
// has no bytes after it.
unsigned long long sizedDataLength(std::uint32_t subKind) {
    switch (subKind) {
    case 1:
    case 3: return 16;
    case 2: return 24;
    default: return 0;
    }
}

void readPayload(core::ByteReader& reader, DlhNode& node) {
    switch (node.type) {
    case kMesh: node.mesh = readD8mLayoutA(reader); break;
    case kPlain: break;
    case kSizedData: node.data = reader.bytes(sizedDataLength(reader.u32())); break;
    case kFixedData: node.data = reader.bytes(32); break;
    case kPath: {
        node.closed = reader.u32() != 0;
        const std::uint32_t knotCount = reader.recordCount(kKnotSize, "knot");
        node.knots.reserve(knotCount);
        for (std::uint32_t k = 0; k < knotCount; ++k) {
            std::array<float, 9> knot{};
            for (int t = 0; t < 3; ++t) {
                // Triple t fills knot[3t] to knot[3t + 2], so the second triple, stored 16 bytes
                // into the knot, lands in elements 3 to 5.
                for (int i = 0; i < 3; ++i)
                    knot[3 * t + i] = reader.f32();
                reader.skip(4);
            }
            node.knots.push_back(knot);
        }
        break;
    }
    // The kind is stored for every marker, and for values other than 1 and 2 it is the whole
    // payload. A box adds 32 bytes and a sphere 20, including the 4 skipped after each triple.
    case kMarker:
        node.volumeKind = reader.u32();
        if (node.volumeKind == 1) {
            node.boxFirst = readTriple(reader);
            reader.skip(4);
            node.boxSecond = readTriple(reader);
            reader.skip(4);
        } else if (node.volumeKind == 2) {
            node.sphereCentre = readTriple(reader);
            reader.skip(4);
            node.sphereRadius = reader.f32();
        }
        break;
    default: break;  // refused by readNode before the payload
    }
}

DlhNode readNode(core::ByteReader& reader) {
    DlhNode node;
    node.type = reader.u32();
    if (node.type < kMesh || node.type > kMarker)
        reader.fail("unknown node type " + std::to_string(node.type));
    node.name = reader.fixedString(kNameSize);
    readPayload(reader, node);
    // The flags say which shapes follow. With both bits set, the shape for bit 1 comes first and
    // the one for bit 2 directly after it, both ahead of the property text.
    const std::uint32_t flags = reader.u32();
    if (flags & kFlagCollision)
        node.collision = readCollisionShape(reader, false);
    if (flags & kFlagCollision2)
        node.collision2 = readCollisionShape(reader, false);
    const std::uint32_t textLength = reader.u32();
    node.properties = reader.fixedString(textLength);
    return node;
}

// Depth first; the depth limit keeps a corrupt file from recursing without end.
DlhPlacement readPlacement(core::ByteReader& reader, unsigned depth, std::size_t nodeCount) {
    // Roots start at depth 0, so a placement at depth 64 is still read and one at depth 65 fails
    // before any of its fields.
    if (depth > kMaxDepth)
        reader.fail("hierarchy too deep");
    DlhPlacement placement;
    for (float& value : placement.transform.m)
        value = reader.f32();
    placement.node = reader.u32();
    // Checked here so that every placement in a returned file can index the node table directly.
    // Several placements may name the same node.
    if (placement.node >= nodeCount)
        reader.fail("node index out of range");
    const std::uint32_t childCount = reader.recordCount(kSmallestPlacement, "child");
    placement.children.reserve(childCount);
    for (std::uint32_t i = 0; i < childCount; ++i)
        placement.children.push_back(readPlacement(reader, depth + 1, nodeCount));
    return placement;
}

}  // namespace

DlhFile parseDlh(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    DlhFile file;
    const std::uint32_t nodeCount = reader.count(kMaxNodes, "node");
    // Asks for at least 44 bytes per node, 132 for three nodes, before memory is reserved for the
    // table.
    reader.require(kSmallestNode * nodeCount);
    file.nodes.reserve(nodeCount);
    for (std::uint32_t i = 0; i < nodeCount; ++i)
        file.nodes.push_back(readNode(reader));

    const std::uint32_t rootCount = reader.recordCount(kSmallestPlacement, "root");
    file.roots.reserve(rootCount);
    for (std::uint32_t i = 0; i < rootCount; ++i)
        file.roots.push_back(readPlacement(reader, 0, file.nodes.size()));
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the hierarchy");
    return file;
}

}  // namespace assets
