// The merged draws of a track: small static layer meshes that share one drawing state baked
// into batches in spatial order, and the view frustum the drawing passes cull against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math.h"
#include "platform/gfx_device.h"

namespace scene {

struct TrackBatches {
    // A CPU copy of one small layer mesh, kept while the track loads for merging.
    struct Source {
        std::vector<gfx::Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    // One draw offered for merging.
    struct Member {
        std::size_t draw = 0;
        std::size_t prototype = 0;
        core::Vec3 centre;
        core::Mat4 transform;
        const Source* source = nullptr;
        std::array<float, 2> shadowScale{1, 1};
        std::array<float, 2> shadowOffset{0, 0};
    };
    // One member inside a batch: its range of the batch's indices.
    struct Placed {
        std::size_t draw = 0;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    struct Batch {
        gfx::DrawCall call;
        std::vector<Placed> placed;  // consecutive entries have consecutive index ranges
    };

    TrackBatches() = default;
    explicit TrackBatches(gfx::Device& device) : device(&device) {}
    ~TrackBatches();
    TrackBatches(const TrackBatches&) = delete;
    TrackBatches& operator=(const TrackBatches&) = delete;

    // Bakes the members, grouped by prototype and then in cell order, into batches of up to
    // 65536 vertices; a member alone in its batch stays a draw of its own.
    void build(std::vector<Member> members, const std::vector<gfx::DrawCall>& prototypes, std::size_t drawCount);
    // Starts a drawing pass: no batch drawn yet.
    void beginPass() const;

    gfx::Device* device = nullptr;
    std::vector<Batch> list;
    std::vector<int> batchOf;  // per draw of the model: its batch, or -1
    std::size_t mergedDraws = 0;
    std::size_t mergedVertices = 0;
    mutable std::vector<std::uint8_t> drawn;
};

// Z order of the 3200-unit ground cell holding a position; the height plays no part.
std::uint32_t cellOrder(const core::Vec3& position);

// The four side planes of a view, each (a, b, c, d) with (a, b, c) of unit length, in the order
// left, right, bottom, top; no near or far plane.
struct Frustum {
    Frustum() = default;
    // From projection times view, applied to column vectors.
    explicit Frustum(const core::Mat4& viewProjection);
    // Whether a sphere lies wholly outside one of the planes.
    bool outside(const core::Vec3& centre, float radius) const;

    std::array<std::array<float, 4>, 4> planes{};
    bool valid = false;
};

}  // namespace scene
