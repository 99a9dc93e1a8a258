/*
 * Builds collision meshes in code (a flat square, a ring road between two walls and a wavy height
 * field) and writes such a mesh as bytes. The builders add vertices first and then triangles
 * through addQuad, which reads the vertices to compute normals, so that order must be kept. The
 * writer puts out surfaces, vertices, triangles and edges in turn, each section led by its count.
 */
#include "tests/support/track_collision.h"

#include "tests/support/byte_writer.h"

#include <cmath>

namespace testing_support {
namespace {

// Fills a run of count single bytes up to a multiple of four: 5 bytes get 3 zeros, and the outer
// modulo makes 8 get none.
void appendPadding(Bytes& out, std::size_t count) {
    if (count > 0)
        for (std::size_t i = 0; i < (4 - count % 4) % 4; ++i)
            appendU8(out, 0);
}

// The unit normal of a triangle from its corners, as (b - a) x (c - a).
std::array<float, 3> normalOf(const std::array<float, 3>& a, const std::array<float, 3>& b,
                              const std::array<float, 3>& c) {
    const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const float vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // The corners must not lie on one line, as the length would then be 0 and the division
    // meaningless.
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {nx / length, ny / length, nz / length};
}

// Two up-facing triangles over the quad a, b, c, d (counter-clockwise seen from above).
void addQuad(assets::TrackCollision& out, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
             std::uint8_t surface) {
    // This corner order makes the cross product point to +y. For makeFlatSquare(1, 0) the first
    // triangle has edges (2, 0, 2) and (2, 0, 0), so ny is 2 * 2 - 2 * 0 = 4 and the normal (0, 1,
    // 0).
    for (const auto& [p, q, r] : {std::array<std::uint32_t, 3>{a, c, b}, std::array<std::uint32_t, 3>{a, d, c}})
        out.triangles.push_back({p, q, r, normalOf(out.vertices[p], out.vertices[q], out.vertices[r]), surface});
}

}  // namespace

std::vector<unsigned char> writeTrackCollision(const assets::TrackCollision& collision) {
    Bytes out;
    appendU32(out, static_cast<std::uint32_t>(collision.surfaces.size()));
    for (const auto& s : collision.surfaces) {
        appendU32(out, s.kind);
        appendF32(out, s.friction);
        appendF32(out, s.restitution);
        appendF32(out, s.unused);
        appendF32(out, s.low);
        appendF32(out, s.high);
    }
    appendU32(out, static_cast<std::uint32_t>(collision.vertices.size()));
    for (const auto& v : collision.vertices) {
        for (float value : v)
            appendF32(out, value);
        // A zero fills the three coordinates up to four floats, as it does after each triangle's
        // normal below.
        appendF32(out, 0.0f);
    }
    appendU32(out, static_cast<std::uint32_t>(collision.triangles.size()));
    for (const auto& t : collision.triangles) {
        appendU32(out, t.a);
        appendU32(out, t.b);
        appendU32(out, t.c);
        for (float value : t.normal)
            appendF32(out, value);
        appendF32(out, 0.0f);
    }
    // Surface indices follow as one byte per triangle in the same order as the records, not inside
    // them; the padding then realigns the next count. Edges are laid out the same way.
    for (const auto& t : collision.triangles)
        appendU8(out, t.surface);
    appendPadding(out, collision.triangles.size());
    appendU32(out, static_cast<std::uint32_t>(collision.edges.size()));
    for (const auto& e : collision.edges) {
        for (float value : e.point)
            appendF32(out, value);
        appendF32(out, e.unused);
        for (float value : e.normal)
            appendF32(out, value);
        appendF32(out, e.link);
    }
    for (const auto& e : collision.edges)
        appendU8(out, e.surface);
    appendPadding(out, collision.edges.size());
    return out;
}

assets::TrackCollision makeFlatSquare(float halfSize, float y) {
    const float h = halfSize;
    assets::TrackCollision out;
    out.surfaces.resize(1);
    out.vertices = {{-h, y, -h}, {h, y, -h}, {h, y, h}, {-h, y, h}};
    addQuad(out, 0, 1, 2, 3, 0);
    return out;
}

// Needs at least 3 segments and a radius above width / 2, so that the inner ring keeps a positive
// radius. Surface 0 is the road's, surface 1 the walls', which alone gets the low and high values.
assets::TrackCollision makeWalledLoop(float radius, float width, int segments, float wallLow, float wallHigh) {
    assets::TrackCollision out;
    out.surfaces.resize(2);
    out.surfaces[1].low = wallLow;
    out.surfaces[1].high = wallHigh;
    const float inner = radius - width / 2;
    const float outer = radius + width / 2;
    const float step = 6.2831853f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float c = std::cos(step * static_cast<float>(i));
        const float s = std::sin(step * static_cast<float>(i));
        // Vertices go in pairs, so segment i has its inner point at 2 * i and its outer one at 2 *
        // i + 1.
        out.vertices.push_back({inner * c, 0.0f, inner * s});
        out.vertices.push_back({outer * c, 0.0f, outer * s});
    }
    for (int i = 0; i < segments; ++i) {
        // The modulo closes the ring: with 8 segments the last quad joins pair 7 to pair 0, using
        // vertices 14, 15, 1 and 0.
        const auto j = static_cast<std::uint32_t>((i + 1) % segments);
        const auto k = static_cast<std::uint32_t>(i);
        addQuad(out, 2 * k, 2 * k + 1, 2 * j + 1, 2 * j, 0);
    }
    // Each side is one closed run: the first point repeated at the end, the last link 0.
    for (float side : {-1.0f, 1.0f}) {
        const float r = side < 0 ? inner : outer;
        // Runs one step past the segments, and i % segments makes the repeated point exactly equal
        // to the first. With 8 segments each wall has 9 edge records.
        for (int i = 0; i <= segments; ++i) {
            const float c = std::cos(step * static_cast<float>(i % segments));
            const float s = std::sin(step * static_cast<float>(i % segments));
            assets::CollisionEdge edge;
            edge.point = {r * c, 0.0f, r * s};
            // The inner wall faces outwards, the outer wall inwards: both face the road.
            edge.normal = {-side * c, 0.0f, -side * s};
            // The 0 on the last point also separates the inner wall's run from the outer's, which
            // follows it in the same list.
            edge.link = i < segments ? 1.0f : 0.0f;
            edge.surface = 1;
            out.edges.push_back(edge);
        }
    }
    return out;
}

assets::TrackCollision makeHeightField(int triangleCount, float spacing) {
    int quads = 1;
    // Finds the smallest square grid with at least the requested triangles, so the result may hold
    // more: 1000 gives 23 quads a side and 1058 triangles.
    while (2 * quads * quads < triangleCount)
        ++quads;
    assets::TrackCollision out;
    out.surfaces.resize(1);
    for (int z = 0; z <= quads; ++z)
        for (int x = 0; x <= quads; ++x) {
            // The height depends on the grid indices, not the position, so spacing changes the
            // slopes while heights stay within 20 of zero.
            const float height = 20.0f * std::sin(0.37f * static_cast<float>(x)) * std::cos(0.23f * static_cast<float>(z));
            out.vertices.push_back({static_cast<float>(x) * spacing, height, static_cast<float>(z) * spacing});
        }
    // Vertices lie row by row with quads + 1 in each row, so for 23 quads at(0, 1) is 24.
    const auto at = [quads](int x, int z) { return static_cast<std::uint32_t>(z * (quads + 1) + x); };
    for (int z = 0; z < quads; ++z)
        for (int x = 0; x < quads; ++x)
            addQuad(out, at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1), 0);
    return out;
}

}  // namespace testing_support
