/*
 * Checks how small draws are merged into shared meshes, how ground positions map to cell orders
 * and how a frustum rejects spheres. The batch tests describe members that point at source
 * geometry, pass them to build with one prototype call per group, and read the merged mesh back
 * from a recording device. A member's draw number links it to batchOf, which gives its batch or -1
 * when it stays unmerged. Sources must stay in place until build has read them, and the batches
 * own their meshes until they are destroyed.
 */
#include "scene/track_batches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

#include "tests/support/recording_device.h"

namespace {

using scene::TrackBatches;
using testing_support::RecordingDevice;

// The column (even bits) and row (odd bits) of a cell order.
std::pair<unsigned, unsigned> cellOf(std::uint32_t order) {
    // Undoes the interleaving one bit pair at a time: order 6 is binary 110, whose bit 2 gives
    // column 2 and bit 1 gives row 1.
    unsigned x = 0, z = 0;
    for (int i = 0; i < 16; ++i) {
        x |= ((order >> (2 * i)) & 1u) << i;
        z |= ((order >> (2 * i + 1)) & 1u) << i;
    }
    return {x, z};
}

// Cell 32768 starts at coordinate 0 and the division rounds down, so -0.1 falls in 32767 and
// -3200.5 in 32766; rounding towards zero would fold the cells on both sides of 0 together. Height
// plays no part, far positions clamp to 0 or 65535, and NaN or infinity counts as coordinate 0.
TEST(CellOrder, GroundCellsOf3200UnitsInZOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        core::Vec3 position;
        unsigned column, row;
    } cases[] = {
        {{3199.9f, 0, 0}, 32768, 32768},
        {{3200, 5000, 0}, 32769, 32768},
        {{-0.1f, 0, -3200.5f}, 32767, 32766},
        {{1e12f, 0, -1e12f}, 65535, 0},
        {{std::numeric_limits<float>::quiet_NaN(), 0, inf}, 32768, 32768},
    };
    for (const auto& c : cases) {
        const auto [x, z] = cellOf(scene::cellOrder(c.position));
        EXPECT_EQ(x, c.column) << c.position.x;
        EXPECT_EQ(z, c.row) << c.position.z;
    }
}

struct Members {
    // n members of `vertices` vertices each under the given prototypes, spread along x.
    void add(std::size_t n, std::size_t vertices, std::size_t prototype) {
        for (std::size_t i = 0; i < n; ++i) {
            auto& source = sources.emplace_back();
            source.vertices.resize(vertices);
            source.indices = {0, 1, 2};
        }
        for (std::size_t i = 0; i < n; ++i) {
            TrackBatches::Member m;
            // Numbers run on across calls, so a member's draw is also its index in members.
            m.draw = members.size();
            m.prototype = prototype;
            m.centre = {float(members.size()), 0, 0};
            // Picks the i-th of the n sources just added: after 33 earlier ones, a call with n = 2
            // takes 33 and 34.
            m.source = &sources[sources.size() - n + i];
            members.push_back(m);
        }
    }
    // A deque keeps its elements in place when it grows at the end, so the pointers held by
    // members survive later calls to add; a vector could move them.
    std::deque<TrackBatches::Source> sources;
    std::vector<TrackBatches::Member> members;
};

TEST(TrackBatches, BatchesHoldUpTo65536VerticesAndOnePrototype) {
    RecordingDevice device;
    Members m;
    // 32 members of 2048 vertices make exactly 65536, the most that 16-bit indices can reach, so
    // the 33rd has to go elsewhere. The 36 centres, at x 0 to 35, share one 3200-unit cell.
    m.add(33, 2048, 0);
    m.add(2, 10, 1);
    m.add(1, 10, 2);
    std::vector<gfx::DrawCall> prototypes(3);
    for (std::size_t i = 0; i < 3; ++i) prototypes[i].albedo = static_cast<unsigned>(100 + i);
    {
        TrackBatches batches(device);
        // The last argument is the number of draws, not of members: batchOf gets entries up to 39
        // although the members end at draw 35.
        batches.build(m.members, prototypes, 40);
        ASSERT_EQ(batches.list.size(), 2u);
        EXPECT_EQ(batches.list[0].placed.size(), 32u);
        EXPECT_EQ(device.meshes.at(batches.list[0].call.mesh).vertices.size(), 65536u);
        EXPECT_EQ(batches.list[1].call.albedo, 101u);
        EXPECT_EQ(batches.batchOf[32], -1);  // alone in its batch
        EXPECT_EQ(batches.batchOf[33], 1);
        EXPECT_EQ(batches.batchOf[35], -1);  // the only member of its prototype
        EXPECT_EQ(batches.batchOf[39], -1);
        // The 32 members of the full batch plus the two of prototype 1; members left alone count
        // neither here nor in the vertices.
        EXPECT_EQ(batches.mergedDraws, 34u);
        EXPECT_EQ(batches.mergedVertices, 65536u + 20);
        // The second member's indices follow the first's vertices and index range.
        const auto& placed = batches.list[1].placed;
        EXPECT_EQ(placed[1].first, 3u);
        EXPECT_EQ(placed[1].count, 3u);
        EXPECT_EQ(device.meshes.at(batches.list[1].call.mesh).indices,
                  (std::vector<std::uint16_t>{0, 1, 2, 10, 11, 12}));
        // Starting a pass leaves one cleared flag per batch.
        batches.beginPass();
        EXPECT_EQ(batches.drawn, (std::vector<std::uint8_t>{0, 0}));
    }
    // Destroying the batches gives their meshes back to the device.
    EXPECT_TRUE(device.meshes.empty());
}

TEST(TrackBatches, MembersAreMovedIntoTheWorldAndTheirShadowPlace) {
    RecordingDevice device;
    TrackBatches::Source source;
    gfx::Vertex v;
    v.position = {1, 2, 3};
    v.normal = {0, 1, 0};
    v.uv2 = {0.5f, 1};
    source.vertices = {v};
    source.indices = {0, 0, 0};
    TrackBatches::Member a;
    a.source = &source;
    a.transform.at(0, 3) = 10;
    a.transform.at(1, 1) = 2;  // stretched along y
    a.shadowScale = {0.5f, 0.25f};
    a.shadowOffset = {0.1f, 0.2f};
    // A second member is needed because one alone would not be merged; both may share the same
    // source.
    TrackBatches::Member b = a;
    b.draw = 1;
    TrackBatches batches(device);
    batches.build({a, b}, {gfx::DrawCall{}}, 2);
    ASSERT_EQ(batches.list.size(), 1u);
    const auto& out = device.meshes.at(batches.list[0].call.mesh).vertices[0];
    EXPECT_EQ(out.position, (std::array<float, 3>{11, 4, 3}));
    EXPECT_EQ(out.normal, (std::array<float, 3>{0, 2, 0}));  // not renormalised
    // Offset plus scale times coordinate: 0.1 + 0.5 * 0.5 = 0.35, and below 0.2 + 0.25 * 1 = 0.45.
    EXPECT_FLOAT_EQ(out.uv2[0], 0.35f);
    EXPECT_FLOAT_EQ(out.uv2[1], 0.45f);
    EXPECT_EQ(batches.list[0].call.indexCount, 6u);
}

// Members whose matrices only move them, or nearly do, against the whole matrix sums: the
// positions to the bit, the normals to their values.
TEST(TrackBatches, MovedMembersMatchTheWholeSums) {
    // Negative zero equals zero in a comparison but differs in its bits, and adding positive zero
    // turns it positive, so skipping a zero term of the sum can change the result.
    const float negativeZero = -0.0f;
    std::vector<gfx::Vertex> vertices(4);
    vertices[0].position = {1.5f, -2.25f, 1e-7f};
    vertices[1].position = {negativeZero, 3e5f, -7.125f};
    vertices[2].position = {negativeZero, negativeZero, negativeZero};
    vertices[3].position = {-1e-30f, 0.1f, 123456.7f};
    vertices[0].normal = {0, 1, 0};
    vertices[1].normal = {negativeZero, 0.6f, -0.8f};
    vertices[2].normal = {0.5f, negativeZero, 0.5f};
    vertices[3].normal = {-1, 0, negativeZero};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].colour = {static_cast<std::uint8_t>(i), 2, 3, 4};
        vertices[i].uv = {0.25f * float(i), 3};
        vertices[i].uv2 = {0.1f * float(i), 0.9f};
    }
    const auto moved = [](float x, float y, float z) { return core::Mat4::translated({x, y, z}); };
    core::Mat4 signedZeros = moved(4, 5, 6);
    // These entries compare equal to 0, so the matrix still passes for a pure move.
    signedZeros.at(0, 1) = signedZeros.at(2, 0) = negativeZero;
    core::Mat4 nearly = moved(4, 5, 6);
    // The next float above 1. It must not be taken for a pure move: it turns a y of 3e5 into
    // 300000.03 before the 5 is added.
    nearly.at(1, 1) = 1.0000001f;
    const core::Mat4 matrices[] = {core::Mat4{}, moved(10, -2.5f, 1e-3f), moved(0, negativeZero, 0),
                                   moved(negativeZero, 1, negativeZero), signedZeros, nearly};
    for (const core::Mat4& t : matrices) {
        RecordingDevice device;
        TrackBatches::Source source;
        source.vertices = vertices;
        source.indices = {0, 1, 2, 1, 2, 3};
        TrackBatches::Member a;
        a.source = &source;
        a.transform = t;
        a.shadowScale = {0.5f, 0.25f};
        a.shadowOffset = {0.125f, 0.3f};
        TrackBatches::Member b = a;
        b.draw = 1;
        TrackBatches batches(device);
        batches.build({a, b}, {gfx::DrawCall{}}, 2);
        ASSERT_EQ(batches.list.size(), 1u);
        const auto& out = device.meshes.at(batches.list[0].call.mesh).vertices;
        ASSERT_EQ(out.size(), 8u);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // The two members follow each other with four vertices each, so output vertex 5 comes
            // from source vertex 1.
            const gfx::Vertex& v = vertices[i % 4];
            const core::Vec3 p = t.transformPoint({v.position[0], v.position[1], v.position[2]});
            const core::Vec3 n = t.transformDirection({v.normal[0], v.normal[1], v.normal[2]});
            const std::array<float, 3> position = {p.x, p.y, p.z};
            const std::array<float, 3> normal = {n.x, n.y, n.z};
            // Comparing bytes tells -0 from 0, which the float comparison of the normals below
            // does not.
            EXPECT_EQ(std::memcmp(out[i].position.data(), position.data(), sizeof position), 0) << i;
            EXPECT_EQ(out[i].normal, normal) << i;
            EXPECT_EQ(out[i].colour, v.colour) << i;
            EXPECT_EQ(out[i].uv, v.uv) << i;
            EXPECT_EQ(out[i].uv2, (std::array<float, 2>{0.125f + 0.5f * v.uv2[0], 0.3f + 0.25f * v.uv2[1]})) << i;
        }
    }
}

TEST(Frustum, SidePlanesCullSpheresOutsideThem) {
    // An orthographic view of -1..1 on x and y.
    const scene::Frustum box(core::Mat4{});
    EXPECT_TRUE(box.valid);
    // Depth 100 passes because only the four sides are tested, not near or far.
    EXPECT_FALSE(box.outside({0.5f, 0.5f, 100}, 0));
    EXPECT_TRUE(box.outside({3, 0, 0}, 1));
    // A sphere is rejected only when it lies wholly beyond a plane: from 1.5 with radius 1 this
    // one reaches back to 0.5, while the one at 3 stops at 2.
    EXPECT_FALSE(box.outside({1.5f, 0, 0}, 1));
    EXPECT_TRUE(box.outside({0, -2.5f, 0}, 1));
    // A first row equal to the fourth leaves a zero right plane that never rejects.
    core::Mat4 m;
    m.at(0, 0) = 0;
    m.at(0, 3) = 1;
    const scene::Frustum open(m);
    // The right plane is the fourth row minus the first. Scaling it by its zero length would give
    // NaN, which would fail this comparison.
    EXPECT_EQ(open.planes[1], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(open.outside({1e9f, 0, 0}, 0));
}

}  // namespace
