/*
 * Checks the DLH reader, which loads a list of typed nodes followed by a tree of placements that
 * refer to those nodes by index. One test round-trips a file with each node type and compares the
 * parts. Others patch single numbers in a minimal file and expect an exact message and offset, or
 * nest placements up to the depth limit. Counts are checked against the bytes left before their
 * items are read, so a damaged count is refused early.
 */
#include "gamedata/dlh_file.h"

#include "tests/support/byte_writer.h"
#include "tests/support/collision_shape.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dlh_file.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/small_track.h"

#include <gtest/gtest.h>

namespace {

using testing_support::makeDlhNode;
using testing_support::makeDlhPlacement;
using testing_support::overwriteU32;
using testing_support::parseErrorText;
using testing_support::writeDlh;

assets::DlhFile everyNodeType() {
    assets::DlhFile file;
    // The order of the nodes matters, because the placements below and the checks in the reading
    // test use their positions, 0 to 8.
    auto mesh = makeDlhNode(1, "lamp", "flare = 1\n");
    assets::D8mMesh lamp;
    lamp.indices = {0, 1, 2};
    lamp.groups = {testing_support::makeD8mGroup("m", assets::Primitive::list, 3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})};
    mesh.mesh = lamp;
    mesh.collision = testing_support::makeBoxCollisionShape(1, 2, 1);
    file.nodes.push_back(mesh);
    file.nodes.push_back(makeDlhNode(2, "group"));
    auto sized = makeDlhNode(3, "sized");
    sized.data.assign(24, 5);
    file.nodes.push_back(sized);
    // Same type as the node before but without data, so its properties text shows whether the
    // reader goes straight on to the fields that follow.
    file.nodes.push_back(makeDlhNode(3, "no data", "after = data"));
    auto fixed = makeDlhNode(4, "fx");
    fixed.data.assign(32, 6);
    file.nodes.push_back(fixed);
    auto path = makeDlhNode(5, "tram");
    path.closed = true;
    path.knots = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}};
    file.nodes.push_back(path);
    auto box = makeDlhNode(6, "tunnel");
    box.volumeKind = 1;
    box.boxFirst = {-1, -2, -3};
    box.boxSecond = {1, 2, 3};
    file.nodes.push_back(box);
    auto sphere = makeDlhNode(6, "reverb");
    sphere.volumeKind = 2;
    sphere.sphereCentre = {4, 5, 6};
    sphere.sphereRadius = 7;
    file.nodes.push_back(sphere);
    // A third volume kind, which has neither box nor sphere but carries its shape in collision2
    // instead of collision.
    auto zone = makeDlhNode(6, "showoff", "points = 5");
    zone.volumeKind = 0;
    zone.collision2 = testing_support::makeBoxCollisionShape(3, 1, 3);
    file.nodes.push_back(zone);

    auto root = makeDlhPlacement(1, 1, 2, 3);
    // The tree is built from the inside out: file.roots receives a copy of root, so children added
    // to root after that would be lost. Node 1 holds nodes 0 and 8, and node 0 in turn holds node
    // 4.
    root.children = {makeDlhPlacement(0, 4, 5, 6), makeDlhPlacement(8, 0, 0, 0)};
    root.children[0].children = {makeDlhPlacement(4, 0, 1, 0)};
    file.roots = {root, makeDlhPlacement(5, 0, 0, 0)};
    return file;
}

// One plain node and one root placing it. Offsets: node 4 (type, name 8, flags 40, text length
// 44, text 48), root count 49, root 53 (node index 117, child count 121), end 125.
assets::DlhFile onePlainNode() {
    assets::DlhFile file;
    file.nodes.push_back(makeDlhNode(2, "n"));
    file.roots.push_back(makeDlhPlacement(0, 0, 0, 0));
    return file;
}

TEST(DlhFile, ReadsEveryNodeTypeAndThePlacementTree) {
    const auto read = assets::parseDlh(writeDlh(everyNodeType()), "props.dlh");
    ASSERT_EQ(read.nodes.size(), 9u);

    const auto& mesh = read.nodes[0];
    EXPECT_EQ(mesh.type, 1u);
    EXPECT_EQ(mesh.name, "lamp");
    ASSERT_TRUE(mesh.mesh.has_value());
    EXPECT_EQ(mesh.mesh->indices.size(), 3u);
    ASSERT_TRUE(mesh.collision.has_value());
    // A box has six sides of two triangles each. The middle argument 2 reaches from -2 up, so minY
    // is -2.
    EXPECT_EQ(mesh.collision->triangles.size(), 12u);
    EXPECT_EQ(mesh.collision->minY, -2.0f);
    EXPECT_FALSE(mesh.collision2.has_value());
    EXPECT_EQ(mesh.properties, "flare = 1\n");

    EXPECT_FALSE(read.nodes[1].mesh.has_value());
    EXPECT_TRUE(read.nodes[1].data.empty());
    EXPECT_EQ(read.nodes[2].data, std::vector<unsigned char>(24, 5));
    // Sub-kind 7 carries no data; the flags and the text follow at once.
    EXPECT_TRUE(read.nodes[3].data.empty());
    EXPECT_EQ(read.nodes[3].properties, "after = data");
    EXPECT_EQ(read.nodes[4].data, std::vector<unsigned char>(32, 6));

    const auto& path = read.nodes[5];
    EXPECT_TRUE(path.closed);
    ASSERT_EQ(path.knots.size(), 2u);
    EXPECT_EQ(path.knots[1], (std::array<float, 9>{9, 8, 7, 6, 5, 4, 3, 2, 1}));

    EXPECT_EQ(read.nodes[6].volumeKind, 1u);
    EXPECT_EQ(read.nodes[6].boxFirst, (std::array<float, 3>{-1, -2, -3}));
    EXPECT_EQ(read.nodes[6].boxSecond, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(read.nodes[7].sphereCentre, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(read.nodes[7].sphereRadius, 7.0f);
    EXPECT_EQ(read.nodes[8].volumeKind, 0u);
    EXPECT_FALSE(read.nodes[8].collision.has_value());
    ASSERT_TRUE(read.nodes[8].collision2.has_value());
    EXPECT_EQ(read.nodes[8].collision2->nodes.size(), 1u);
    EXPECT_EQ(read.nodes[8].properties, "points = 5");

    ASSERT_EQ(read.roots.size(), 2u);
    EXPECT_EQ(read.roots[0].node, 1u);
    // The placement's offset 1, 2, 3 lies in the last column of a row-major matrix, so x is at
    // index 3 and z at index 11.
    EXPECT_EQ(read.roots[0].transform.m[3], 1.0f);
    EXPECT_EQ(read.roots[0].transform.m[11], 3.0f);
    ASSERT_EQ(read.roots[0].children.size(), 2u);
    EXPECT_EQ(read.roots[0].children[1].node, 8u);
    ASSERT_EQ(read.roots[0].children[0].children.size(), 1u);
    EXPECT_EQ(read.roots[0].children[0].children[0].node, 4u);
    EXPECT_EQ(read.roots[1].node, 5u);
}

TEST(DlhFile, HierarchyDepthLimit) {
    const auto nested = [](int levels) {
        auto file = onePlainNode();
        // Points at the deepest placement so far. It stays valid because each children vector gets
        // a single element and is not touched again after the step down.
        assets::DlhPlacement* at = &file.roots[0];
        for (int i = 0; i < levels; ++i) {
            at->children.push_back(makeDlhPlacement(0, 0, 0, 0));
            at = &at->children[0];
        }
        return writeDlh(file);
    };
    // The root does not count as a level, so 64 levels below it are the most accepted. With 65,
    // the root and 64 descendants are read at 72 bytes each, and the next one is refused at 53 +
    // 72 * 65 before its own bytes are taken.
    EXPECT_NO_THROW(assets::parseDlh(nested(64), "d"));
    EXPECT_EQ(parseErrorText([&] { assets::parseDlh(nested(65), "d"); }),
              "d at offset " + std::to_string(53 + 72 * 65) + ": hierarchy too deep");
}

TEST(DlhFile, RefusalsNameTheFileAndPlace) {
    const auto good = writeDlh(onePlainNode());
    // The offsets below hold only for this exact size, so stop here if the written form changes.
    ASSERT_EQ(good.size(), 125u);
    // Each case overwrites one 32-bit number, and the message names the offset just after it. A
    // node takes at least 44 bytes, so a count of 3 asks for 132 when 121 remain. Two roots need
    // 144 bytes where 72 are left, and with a single node, index 1 is already out of range.
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::string expected;
    };
    const Case cases[] = {
        {0, 65537, "d at offset 4: implausible node count"},
        {0, 3, "d at offset 4: needs 132 more bytes but only 121 remain"},
        {4, 7, "d at offset 8: unknown node type 7"},
        {4, 0, "d at offset 8: unknown node type 0"},
        {44, 1000, "d at offset 48: needs 1000 more bytes but only 77 remain"},
        {49, 2, "d at offset 53: implausible root count"},
        {117, 1, "d at offset 121: node index out of range"},
        {121, 1, "d at offset 125: implausible child count"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        overwriteU32(bytes, c.offset, c.value);
        EXPECT_EQ(parseErrorText([&] { assets::parseDlh(bytes, "d"); }), c.expected) << c.offset;
    }
    auto trailing = good;
    trailing.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseDlh(trailing, "d"); }),
              "d at offset 125: unexpected data after the hierarchy");

    // A path whose knots cannot fit: its count is at 44, after the closed flag.
    assets::DlhFile path;
    auto node = makeDlhNode(5, "p");
    node.knots = {{}};
    path.nodes.push_back(node);
    auto bytes = writeDlh(path);
    // Three knots of nine floats need 108 bytes, more than the rest of the file holds, so the
    // count is refused before a knot is read.
    overwriteU32(bytes, 44, 3);
    EXPECT_EQ(parseErrorText([&] { assets::parseDlh(bytes, "d"); }), "d at offset 48: implausible knot count");
}

TEST(DlhFile, DamagedCopiesThrowOrRead) {
    // Starts from the props file of the small track rather than from everyNodeType, so the damage
    // falls on a file as the track helper writes it.
    const auto track = testing_support::makeSmallTrack();
    testing_support::expectCorruptCopiesParseOrThrow(track.looseFiles.at("tracks/docks/docks_props.dlh"),
                                                     [](const auto& b) { assets::parseDlh(b, "d"); }, 1000);
}

}  // namespace
