/*
 * Writes node trees as bytes and checks that parseBoh rebuilds them, or refuses them with the
 * right file name and offset. Nodes are stored parent first, each with its child count, and the
 * children follow directly. A mesh node takes 136 bytes: name 32, transform 64, type 4, mesh name
 * 32 and child count 4. A property node instead stores a text length at 100 and the text after it.
 * The offsets in the tests come from these sizes.
 */
#include "gamedata/boh_node.h"

#include "tests/support/boh_node.h"
#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::kIdentityTransform;
using testing_support::makeBohMeshNode;
using testing_support::makeBohPropertyNode;
using testing_support::parseErrorText;
using testing_support::writeBoh;
using testing_support::writeBohHead;

// A small tree with the kinds of node the tests need: meshes, an attachment point, and a property
// node two levels down.
assets::BohNode carTree() {
    auto root = makeBohMeshNode("car", "body_mesh");
    root.transform[3] = 12.5f;
    auto wheel = makeBohMeshNode("wheel_fl", "NONE");
    wheel.children.push_back(makeBohPropertyNode("light", {{"Type", "Flare"}, {"Size", "2"}}));
    // The list copies wheel, so the light has to be added to it before this line or it would be
    // missing from the tree.
    root.children = {wheel, makeBohMeshNode("seat", "seat_mesh")};
    return root;
}

// A chain of nodes, each the only child of the one before.
std::vector<unsigned char> chain(int levels) {
    // Each head but the last announces one child, so appending the heads in order already makes a
    // valid nested file.
    std::vector<unsigned char> out;
    for (int i = 0; i < levels; ++i)
        testing_support::appendBytes(out, writeBohHead("n" + std::to_string(i), kIdentityTransform, 0, "m",
                                                       i + 1 < levels ? 1 : 0));
    return out;
}

TEST(BohNode, ReadsTheTreeInOrder) {
    const auto root = assets::parseBoh(writeBoh(carTree()), "car.boh");
    EXPECT_EQ(root.name, "car");
    EXPECT_EQ(root.type, 0u);
    EXPECT_EQ(root.mesh, "body_mesh");
    EXPECT_EQ(root.transform[3], 12.5f);
    // The last cell of the matrix shows that all sixteen floats were taken, and cell 3 above shows
    // that they are in stored order.
    EXPECT_EQ(root.transform[15], 1.0f);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[1].name, "seat");
    const auto& light = root.children[0].children.at(0);
    EXPECT_EQ(light.type, 2u);
    EXPECT_TRUE(light.mesh.empty());
    EXPECT_EQ(light.properties, (std::map<std::string, std::string>{{"Size", "2"}, {"Type", "Flare"}}));
}

TEST(BohNode, AttachmentPointsAreMeshNodesNamedNone) {
    const auto root = assets::parseBoh(writeBoh(carTree()), "car.boh");
    EXPECT_FALSE(root.isAttachmentPoint());
    EXPECT_TRUE(root.children[0].isAttachmentPoint());
    // This node has "none" both as a property and as its mesh, and is still no attachment point,
    // because the node type is tested as well.
    auto property = makeBohPropertyNode("p", {{"mesh", "none"}});
    property.mesh = "none";
    EXPECT_FALSE(property.isAttachmentPoint());
}

TEST(BohNode, PropertyTextsAndNamesAsStored) {
    // A later key replaces an earlier one; the text stops at a zero byte.
    const std::string text = std::string("A = 1\r\nB=2\nA = 3\n") + '\0' + "C=4";
    // Spaces around the equals sign and the carriage return are trimmed. C=4 lies behind the zero
    // byte and never becomes a property.
    const auto node = assets::parseBoh(writeBohHead("props", kIdentityTransform, 2, text, 0), "p.boh");
    EXPECT_EQ(node.properties, (std::map<std::string, std::string>{{"A", "3"}, {"B", "2"}}));

    // A name of 32 characters fills its field and leaves no room for a closing zero, so the reader
    // must stop at the field's end.
    const std::string fullName(32, 'x');
    EXPECT_EQ(assets::parseBoh(writeBohHead(fullName + "ignored", kIdentityTransform, 0, "m", 0), "p.boh").name, fullName);
}

TEST(BohNode, DepthAndChildLimits) {
    // The root is level 0, so 65 nodes reach level 64, the deepest allowed. The 66th node starts
    // at 65 * 136, and that is where the refusal is placed.
    EXPECT_NO_THROW(assets::parseBoh(chain(65), "deep.boh"));
    EXPECT_EQ(parseErrorText([] { assets::parseBoh(chain(66), "deep.boh"); }),
              "deep.boh at offset " + std::to_string(65 * 136) + ": hierarchy deeper than 64 levels");

    auto wide = writeBohHead("root", kIdentityTransform, 0, "m", 1000);
    for (int i = 0; i < 1000; ++i)
        testing_support::appendBytes(wide, writeBohHead("c", kIdentityTransform, 2, "", 0));
    EXPECT_EQ(assets::parseBoh(wide, "wide.boh").children.size(), 1000u);
    // Raises the root's child count at 132 by one past the limit. The error comes at 136, right
    // after the count, before any child is read.
    testing_support::overwriteU32(wide, 132, 1001);
    EXPECT_EQ(parseErrorText([&] { assets::parseBoh(wide, "wide.boh"); }),
              "wide.boh at offset 136: implausible child count");
}

TEST(BohNode, RefusalsNameTheFileAndPlace) {
    auto trailing = writeBoh(carTree());
    trailing.push_back(0);
    auto hugeText = writeBohHead("p", kIdentityTransform, 2, "", 0);
    // Replaces the length of an empty property text. Only the four bytes of the child count follow
    // it, hence "only 4 remain", and a length near 2^32 must fail without wrapping round.
    testing_support::overwriteU32(hugeText, 100, 0xfffffff0);
    struct Case {
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {writeBohHead("odd", kIdentityTransform, 1, "", 0), "t.boh at offset 100: unknown node type 1 at node 'odd'"},
        {trailing, "t.boh at offset " + std::to_string(trailing.size() - 1) + ": unexpected data after the hierarchy"},
        {hugeText, "t.boh at offset 104: needs 4294967280 more bytes but only 4 remain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorText([&] { assets::parseBoh(c.bytes, "t.boh"); }), c.message);
}

// Damaged copies have no fixed outcome: a tree and a parse error are both fine, but nothing else
// is.
TEST(BohNode, CorruptCopiesParseOrThrow) {
    testing_support::expectCorruptCopiesParseOrThrow(writeBoh(carTree()),
                                                     [](const auto& bytes) { assets::parseBoh(bytes, "t.boh"); });
}

}  // namespace
