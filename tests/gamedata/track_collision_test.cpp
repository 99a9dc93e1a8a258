/*
 * Pins down the binary layout that parseTrackCollision accepts and the errors it gives for damaged
 * input. oneTrackTriangle builds a minimal route, withEdges adds edges to it, and
 * writeTrackCollision turns either into bytes that the tests read back or alter at a fixed offset.
 * Those offsets hold only for the counts in the builder: one more surface, vertex or triangle
 * there shifts them and the sizes. An error names the position after the four bytes just read, so
 * a bad field at 28 is reported at 32.
 */
#include "gamedata/track_collision.h"

#include "core/byte_reader.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/track_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_support::overwriteF32;
using testing_support::overwriteU32;
using testing_support::parseErrorText;
using testing_support::writeTrackCollision;

// One surface, three vertices, one triangle, no edges: the smallest route with ground.
assets::TrackCollision oneTrackTriangle() {
    assets::TrackCollision c;
    c.surfaces = {{7, 0.8f, 0.5f, 3.0f, -5.0f, 250.0f}};
    c.vertices = {{0, 0, 0}, {100, 0, 0}, {0, 0, 100}};
    // The order 0, 2, 1 agrees with the upward normal: (0, 0, 100) cross (100, 0, 0) points along
    // +y. 0x85 has its high bit set, which the reader must drop to give surface 5.
    c.triangles = {{0, 2, 1, {0, 1, 0}, 0x85}};
    return c;
}

assets::TrackCollision withEdges(int count, float link) {
    auto c = oneTrackTriangle();
    // The loop index goes into both the point's x and the surface byte, so the last edge alone
    // shows that the whole run was read in step.
    for (int i = 0; i < count; ++i)
        c.edges.push_back({{float(i), 1, 2}, 9, {0, 0, 1}, link, static_cast<std::uint8_t>(0x80 | i)});
    return c;
}

TEST(TrackCollision, ReadsTheSmallestRouteWithSurfaceBytesMasked) {
    const auto bytes = writeTrackCollision(oneTrackTriangle());
    ASSERT_EQ(bytes.size(), 120u);
    const auto c = assets::parseTrackCollision(bytes, "cld");
    ASSERT_EQ(c.surfaces.size(), 1u);
    EXPECT_EQ(c.surfaces[0].kind, 7u);
    EXPECT_EQ(c.surfaces[0].friction, 0.8f);
    EXPECT_EQ(c.surfaces[0].unused, 3.0f);
    EXPECT_EQ(c.surfaces[0].high, 250.0f);
    EXPECT_EQ(c.vertices[2][2], 100.0f);
    ASSERT_EQ(c.triangles.size(), 1u);
    EXPECT_EQ(c.triangles[0].b, 2u);
    EXPECT_EQ(c.triangles[0].normal[1], 1.0f);
    EXPECT_EQ(c.triangles[0].surface, 5u);
    EXPECT_TRUE(c.edges.empty());
}

TEST(TrackCollision, SurfaceAndEdgeRunsArePaddedToFourBytes) {
    for (int count : {1, 3, 4, 5}) {
        const auto bytes = writeTrackCollision(withEdges(count, 1.0f));
        // An edge takes 33 bytes and the run is filled up to a multiple of four: one edge gives
        // 120 + 33 + 3 = 156, four give 120 + 132 + 0 = 252.
        EXPECT_EQ(bytes.size(), 120u + 33u * count + (4 - count % 4) % 4) << count;
        const auto c = assets::parseTrackCollision(bytes, "cld");
        ASSERT_EQ(c.edges.size(), std::size_t(count));
        EXPECT_EQ(c.edges.back().point[0], float(count - 1));
        EXPECT_EQ(c.edges.back().unused, 9.0f);
        EXPECT_EQ(c.edges.back().surface, count - 1);
        // A file that ends before the padding it owes is cut short.
        if (count % 4 != 0) {
            const std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 1);
            EXPECT_THROW(assets::parseTrackCollision(cut, "cld"), core::ParseError);
        }
    }
    // No surfaces is valid; every index then falls back to the default row.
    auto none = oneTrackTriangle();
    none.surfaces.clear();
    EXPECT_TRUE(assets::parseTrackCollision(writeTrackCollision(none), "cld").surfaces.empty());
}

TEST(TrackCollision, RefusesImplausibleCountsAndBadIndices) {
    const auto good = writeTrackCollision(oneTrackTriangle());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::size_t offset;
        bool isFloat;
        std::uint32_t value;
        float floatValue;
        std::string message;
    };
    // The edge count at 116 is refused at just 1 because the file ends at 120, although the same
    // count is read when an edge follows. Offsets 32 and 72 are the x of vertex 0 and the z of
    // vertex 2, with vertices 16 bytes apart.
    const Case cases[] = {
        {0, false, 257, 0, "cld at offset 4: implausible surface count"},
        {28, false, 0x10000000, 0, "cld at offset 32: implausible vertex count"},
        {80, false, 2, 0, "cld at offset 84: implausible triangle count"},
        {84, false, 3, 0, "cld at offset 88: vertex index out of range"},
        {88, false, 0xffffffff, 0, "cld at offset 92: vertex index out of range"},
        {116, false, 1, 0, "cld at offset 120: implausible edge count"},
        {32, true, 0, nan, "cld at offset 36: coordinate is not finite"},
        {72, true, 0, std::numeric_limits<float>::infinity(), "cld at offset 76: coordinate is not finite"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        if (c.isFloat)
            overwriteF32(bytes, c.offset, c.floatValue);
        else
            overwriteU32(bytes, c.offset, c.value);
        EXPECT_EQ(parseErrorText([&] { assets::parseTrackCollision(bytes, "cld"); }), c.message) << c.offset;
    }
    // 256 surfaces are still plausible.
    auto many = oneTrackTriangle();
    many.surfaces.resize(256);
    EXPECT_EQ(assets::parseTrackCollision(writeTrackCollision(many), "cld").surfaces.size(), 256u);
    // An edge point must be finite too.
    auto edge = writeTrackCollision(withEdges(1, 1.0f));
    // Edges start at 120, so 124 is the y of the first edge's point.
    overwriteF32(edge, 124, nan);
    EXPECT_EQ(parseErrorText([&] { assets::parseTrackCollision(edge, "cld"); }),
              "cld at offset 128: coordinate is not finite");
    // Without vertices any triangle's first index is out of range.
    auto empty = oneTrackTriangle();
    // The vertex count stays at 28, the triangle count moves up to 32 and the first index to 36,
    // so the error comes at 40.
    empty.vertices.clear();
    EXPECT_EQ(parseErrorText([&] { assets::parseTrackCollision(writeTrackCollision(empty), "cld"); }),
              "cld at offset 40: vertex index out of range");
}

TEST(TrackCollision, DamagedCopiesReadOrThrow) {
    testing_support::expectCorruptCopiesParseOrThrow(
        writeTrackCollision(withEdges(3, 1.0f)), [](const auto& bytes) { assets::parseTrackCollision(bytes, "cld"); });
}

}  // namespace
