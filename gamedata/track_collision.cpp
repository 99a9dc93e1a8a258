/*
 * Reads a collision mesh in one forward pass: surfaces, vertices, triangles and edges, each group
 * led by its count. The reads must keep this order, since each one advances the shared reader.
 * Triangles and edges get their surface numbers from a separate run of bytes after their records.
 * Vertex and edge positions must be finite and triangle indices must name an existing vertex,
 * while the other floats are taken as they come.
 */
#include "gamedata/track_collision.h"

#include "core/byte_reader.h"

#include <cmath>

namespace assets {
namespace {

constexpr std::uint32_t kMaxSurfaces = 256;
constexpr unsigned long long kVertexBytes = 16;
// Three 4-byte indices, a normal of three floats and 4 skipped bytes.
constexpr unsigned long long kTriangleBytes = 28;
// Eight floats: the point, one unused value, the normal and the link.
constexpr unsigned long long kEdgeBytes = 32;
// Surface bytes keep only their low seven bits.
constexpr std::uint8_t kSurfaceMask = 0x7f;

// A run of surface bytes, one per record, padded to a multiple of four.
template <typename Record>
void readSurfaceBytes(core::ByteReader& reader, std::vector<Record>& records) {
    for (auto& record : records)
        record.surface = reader.u8() & kSurfaceMask;
    // Five records are followed by 3 bytes of padding; for eight the outer remainder turns 4 into
    // 0, so nothing is skipped.
    if (!records.empty())
        reader.skip((4 - records.size() % 4) % 4);
}

float finiteCoordinate(core::ByteReader& reader) {
    const float value = reader.f32();
    if (!std::isfinite(value))
        reader.fail("coordinate is not finite");
    return value;
}

}  // namespace

TrackCollision parseTrackCollision(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    TrackCollision out;

    const std::uint32_t surfaceCount = reader.count(kMaxSurfaces, "surface");
    out.surfaces.resize(surfaceCount);
    for (auto& surface : out.surfaces) {
        surface.kind = reader.u32();
        surface.friction = reader.f32();
        surface.restitution = reader.f32();
        surface.unused = reader.f32();
        surface.low = reader.f32();
        surface.high = reader.f32();
    }

    const std::uint32_t vertexCount = reader.recordCount(kVertexBytes, "vertex");
    out.vertices.resize(vertexCount);
    for (auto& vertex : out.vertices) {
        for (float& value : vertex)
            value = finiteCoordinate(reader);
        reader.skip(4);
    }

    // The extra byte is the triangle's entry in the surface run behind the records, so the size
    // covers all that one triangle takes up, apart from padding.
    const std::uint32_t triangleCount = reader.recordCount(kTriangleBytes + 1, "triangle");
    out.triangles.resize(triangleCount);
    for (auto& triangle : out.triangles) {
        for (std::uint32_t* index : {&triangle.a, &triangle.b, &triangle.c}) {
            *index = reader.u32();
            // The vertices are already read, so the limit is known here, and later code can index
            // them without checking again.
            if (*index >= vertexCount)
                reader.fail("vertex index out of range");
        }
        for (float& value : triangle.normal)
            value = reader.f32();
        reader.skip(4);
    }
    readSurfaceBytes(reader, out.triangles);

    const std::uint32_t edgeCount = reader.recordCount(kEdgeBytes + 1, "edge");
    out.edges.resize(edgeCount);
    for (auto& edge : out.edges) {
        for (float& value : edge.point)
            value = finiteCoordinate(reader);
        edge.unused = reader.f32();
        for (float& value : edge.normal)
            value = reader.f32();
        edge.link = reader.f32();
    }
    // The run starts only after the last edge record, so it cannot be read inside the loop above.
    readSurfaceBytes(reader, out.edges);
    return out;
}

}  // namespace assets
