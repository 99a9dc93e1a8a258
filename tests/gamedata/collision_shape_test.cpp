/*
 * Writes small collision shapes to bytes, reads them back with parseCollisionShape and compares
 * the result, then damages single fields to see each refusal. The bytes hold points, triangles,
 * triangle indices and nodes in that order, each behind a count. The indices refer to triangles,
 * and a node refers to a run of those indices and to other nodes. The parser therefore checks
 * ranges as well as sizes.
 */
#include "gamedata/collision_shape.h"

#include "tests/support/byte_writer.h"
#include "tests/support/collision_shape.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::overwriteU32;
using testing_support::parseErrorText;
using testing_support::writeCollisionShape;

// One triangle under one node. Offsets: points 4, triangle count 52, triangle 56, index count
// 88, index 92, node count 96, node 100 (next 132, firstChild 136, firstIndex 140, indexCount
// 144), end 148.
assets::CollisionShape oneTriangle() {
    // The refusal cases depend on these sizes. Three points of 16 bytes put the triangle count at
    // 4 + 48 = 52, and one triangle of 32 bytes puts the index count at 88. Adding a point or
    // triangle moves every offset after it.
    assets::CollisionShape shape;
    shape.points = {{0, 5, 0}, {1, -3, 0}, {0, 2, 1}};
    shape.triangles = {{0, 1, 2, {0, 1, 0}}};
    shape.triangleIndices = {0};
    assets::CollisionShapeNode node;
    node.centre = {0.5f, 1, 0.5f};
    node.radius = 4;
    node.indexCount = 1;
    shape.nodes = {node};
    return shape;
}

TEST(CollisionShape, ReadsPointsTrianglesAndSphereTree) {
    const auto box = testing_support::makeBoxCollisionShape(1, 2, 3);
    const auto read = assets::parseCollisionShape(writeCollisionShape(box), "car.col");
    EXPECT_EQ(read.points, box.points);
    ASSERT_EQ(read.triangles.size(), 12u);
    EXPECT_EQ(read.triangles[11].c, box.triangles[11].c);
    EXPECT_EQ(read.triangles[5].normal, box.triangles[5].normal);
    EXPECT_EQ(read.triangleIndices, box.triangleIndices);
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].radius, box.nodes[0].radius);
    EXPECT_EQ(read.nodes[0].next, -1);
    EXPECT_EQ(read.nodes[0].firstChild, -1);
    EXPECT_EQ(read.nodes[0].indexCount, 12);
    EXPECT_EQ(read.minY, -2.0f);

    // The lowest point is the middle one of 5, -3 and 2, so taking the first or last point would
    // not pass.
    EXPECT_EQ(assets::parseCollisionShape(writeCollisionShape(oneTriangle()), "c").minY, -3.0f);
}

TEST(CollisionShape, EmptyShapeAndShapeEndingAfterTriangles) {
    // Eight zero bytes are a point count and a triangle count, both 0. With no points to search,
    // minY must still come out as 0.
    const auto empty = assets::parseCollisionShape(std::vector<unsigned char>(8, 0), "c");
    EXPECT_TRUE(empty.points.empty());
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_EQ(empty.minY, 0.0f);

    // A file may end after its triangles; a shape inside a larger file may not.
    const auto bytes = writeCollisionShape(oneTriangle(), false);
    const auto read = assets::parseCollisionShape(bytes, "c");
    EXPECT_EQ(read.triangles.size(), 1u);
    EXPECT_TRUE(read.triangleIndices.empty());
    core::ByteReader reader(bytes, "c");
    // The shape without its index and node parts is 88 bytes long, so reading the index count
    // finds nothing left. The false argument makes that an error.
    EXPECT_EQ(parseErrorText([&] { assets::readCollisionShape(reader, false); }),
              "c at offset 88: needs 4 more bytes but only 0 remain");
}

TEST(CollisionShape, RefusalsNameTheFileAndPlace) {
    const auto good = writeCollisionShape(oneTriangle());
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::string expected;
    };
    // Each message gives the reader's position after the bad value, so a count patched at 52 is
    // reported at 56. Node faults are reported at 148, where the node ends. At 32 bytes each,
    // 0x08000000 triangles need 2^32 bytes, which is 0 in 32 bits, so a size check in 32 bits
    // would let them through.
    const Case cases[] = {
        {0, 1000, "c at offset 4: implausible point count"},
        {52, 0x08000000, "c at offset 56: implausible triangle count"},
        {64, 3, "c at offset 68: point index out of range"},
        {56, 7, "c at offset 60: point index out of range"},
        {88, 100, "c at offset 92: implausible index count"},
        {92, 1, "c at offset 96: triangle index out of range"},
        {96, 2, "c at offset 100: implausible node count"},
        {136, 1, "c at offset 148: node link out of range"},
        {132, static_cast<std::uint32_t>(-2), "c at offset 148: node link out of range"},
        {140, 1, "c at offset 148: node triangle range out of range"},
        {144, static_cast<std::uint32_t>(-1), "c at offset 148: node triangle range out of range"},
        // A start and a count that would wrap a 32-bit sum.
        {140, 0x7fffffff, "c at offset 148: node triangle range out of range"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        overwriteU32(bytes, c.offset, c.value);
        // This case needs both fields: 0x7fffffff twice sums to 0xfffffffe, which is -2 as a
        // signed number and would pass as below the index count.
        if (c.offset == 140 && c.value == 0x7fffffff)
            overwriteU32(bytes, 144, 0x7fffffff);
        EXPECT_EQ(parseErrorText([&] { assets::parseCollisionShape(bytes, "c"); }), c.expected) << c.offset;
    }
    // firstIndex + indexCount equal to the index count is the last accepted run.
    auto edge = good;
    overwriteU32(edge, 140, 1);
    overwriteU32(edge, 144, 0);
    EXPECT_NO_THROW(assets::parseCollisionShape(edge, "c"));
}

TEST(CollisionShape, DamagedCopiesThrowOrRead) {
    // Damage may still leave a readable shape, so a result and a parse error are both accepted.
    testing_support::expectCorruptCopiesParseOrThrow(
        writeCollisionShape(testing_support::makeBoxCollisionShape(1, 1, 1)),
        [](const auto& bytes) { assets::parseCollisionShape(bytes, "c"); });
}

}  // namespace
