#include "scene/track_batches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/jobs.h"

namespace scene {

namespace {

constexpr std::size_t kBatchVertices = 65536;
constexpr float kCellSize = 3200;
constexpr double kCellOrigin = 32768;

// A cell column or row: floor(v / 3200) + 32768 clamped in floating point before it becomes an
// integer; a coordinate that is not finite counts as 0.
std::uint32_t cellOf(float v) {
    if (!std::isfinite(v)) v = 0;
    // Quotients beyond the cell range clamp the same either way, so they are cut to it first and
    // the floor is taken by truncating, one less below zero when something was cut off.
    const double quotient = std::clamp(double(v) / kCellSize, -kCellOrigin - 1, kCellOrigin + 1);
    auto whole = static_cast<std::int64_t>(quotient);
    if (double(whole) > quotient) --whole;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(whole + std::int64_t(kCellOrigin), 0, 65535));
}

// The 16 bits of a cell number moved to the even bits of the result.
std::uint32_t spreadBits(std::uint32_t v) {
    v &= 0xFFFFu;
    v = (v | v << 8) & 0x00FF00FFu;
    v = (v | v << 4) & 0x0F0F0F0Fu;
    v = (v | v << 2) & 0x33333333u;
    v = (v | v << 1) & 0x55555555u;
    return v;
}

// Four floats worked on at once; the compiler turns the arithmetic into single SSE/NEON
// instructions. Each lane does the same operations in the same order as the plain sums
// t00 * x + t01 * y + t02 * z + t03, so the results are the same to the bit.
typedef float Lanes __attribute__((vector_size(16)));

void storeLanes(unsigned char* bytes, const Lanes& lanes) { std::memcpy(bytes, &lanes, sizeof lanes); }

// Whether a matrix only moves: its upper 3x3 part the identity (zeros of either sign) and no
// translation a negative zero. Such a matrix moves a finite position to position + translation
// exactly as the whole sums would; a normal keeps its numbers, only a zero in it may keep a sign
// the sums would have changed.
bool movesOnly(const core::Mat4& t) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            if (t.at(r, c) != (r == c ? 1.0f : 0.0f)) return false;
        if (t.at(r, 3) == 0 && std::signbit(t.at(r, 3))) return false;
    }
    return true;
}

// A member's vertices moved by its matrix: the position by the whole matrix, the normal by its
// upper 3x3 part (not renormalised), the colour and first texture coordinates as they are, the
// shadow coordinates scaled and offset into the member's atlas place. Position and normal are
// written as 16 bytes each, in order, so that each spare lane lands on bytes written next.
void placeVertices(const TrackBatches::Member& m, const gfx::Vertex* from, gfx::Vertex* to, std::size_t n) {
    static_assert(sizeof(gfx::Vertex) == 44 && offsetof(gfx::Vertex, normal) == 12 &&
                  offsetof(gfx::Vertex, colour) == 24 && offsetof(gfx::Vertex, uv) == 28 &&
                  offsetof(gfx::Vertex, uv2) == 36);
    const core::Mat4& t = m.transform;
    const float scaleU = m.shadowScale[0], scaleV = m.shadowScale[1];
    const float offsetU = m.shadowOffset[0], offsetV = m.shadowOffset[1];
    if (movesOnly(t)) {
        // Most instances are only moved: the translation is added to the position and the first
        // normal number read with it (its lane adds -0, which leaves every number as it is), and
        // the rest of the vertex is copied as it is.
        const Lanes move{t.at(0, 3), t.at(1, 3), t.at(2, 3), -0.0f};
        for (std::size_t k = 0; k < n; ++k) {
            const auto* in = reinterpret_cast<const unsigned char*>(&from[k]);
            auto* out = reinterpret_cast<unsigned char*>(&to[k]);
            Lanes position;
            std::memcpy(&position, in, sizeof position);
            storeLanes(out, position + move);
            std::memcpy(out + 16, in + 16, offsetof(gfx::Vertex, uv2) - 16);
            to[k].uv2 = {offsetU + scaleU * from[k].uv2[0], offsetV + scaleV * from[k].uv2[1]};
        }
        return;
    }
    const Lanes c0{t.at(0, 0), t.at(1, 0), t.at(2, 0), 0};
    const Lanes c1{t.at(0, 1), t.at(1, 1), t.at(2, 1), 0};
    const Lanes c2{t.at(0, 2), t.at(1, 2), t.at(2, 2), 0};
    const Lanes c3{t.at(0, 3), t.at(1, 3), t.at(2, 3), 0};
    for (std::size_t k = 0; k < n; ++k) {
        const gfx::Vertex& v = from[k];
        gfx::Vertex& o = to[k];
        auto* out = reinterpret_cast<unsigned char*>(&o);
        const auto& p = v.position;
        const auto& d = v.normal;
        storeLanes(out, c0 * p[0] + c1 * p[1] + c2 * p[2] + c3);
        storeLanes(out + offsetof(gfx::Vertex, normal), c0 * d[0] + c1 * d[1] + c2 * d[2]);
        std::memcpy(out + offsetof(gfx::Vertex, colour), &v.colour, sizeof v.colour + sizeof v.uv);
        o.uv2 = {offsetU + scaleU * v.uv2[0], offsetV + scaleV * v.uv2[1]};
    }
}

// Sorts (key, index) pairs by key, equal keys keeping their order: a radix sort a byte at a
// time from the lowest, passing over the bytes every key shares (most of a key's bits are
// the same for the members of one track).
void sortByKey(std::vector<std::pair<std::uint64_t, std::size_t>>& items) {
    if (items.size() < 2) return;
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const auto& item : items)
        for (int b = 0; b < 8; ++b) ++counts[b][(item.first >> (8 * b)) & 0xFF];
    std::vector<std::pair<std::uint64_t, std::size_t>> scratch(items.size());
    for (int b = 0; b < 8; ++b) {
        auto& starts = counts[b];
        if (starts[(items.front().first >> (8 * b)) & 0xFF] == items.size()) continue;
        std::size_t sum = 0;
        for (auto& start : starts) sum += std::exchange(start, sum);
        for (const auto& item : items) scratch[starts[(item.first >> (8 * b)) & 0xFF]++] = item;
        items.swap(scratch);
    }
}

}  // namespace

std::uint32_t cellOrder(const core::Vec3& position) {
    return spreadBits(cellOf(position.x)) | spreadBits(cellOf(position.z)) << 1;
}

TrackBatches::~TrackBatches() {
    if (!device) return;
    for (const auto& batch : list)
        if (batch.call.mesh) device->destroyMesh(batch.call.mesh);
}

void TrackBatches::build(std::vector<Member> members, const std::vector<gfx::DrawCall>& prototypes,
                         std::size_t drawCount) {
    batchOf.assign(drawCount, -1);
    // Sorted by prototype, then in cell order; the cell orders are worked out once, and the
    // members are visited through the sorted keys rather than copied into their new order.
    std::vector<std::pair<std::uint64_t, std::size_t>> order(members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        order[i] = {std::uint64_t(members[i].prototype) << 32 | cellOrder(members[i].centre), i};
    sortByKey(order);

    // Which members go together is worked out first from their sizes alone: a batch is a run
    // of the sorted members (skipped ones left out) of one prototype and at most 65536
    // vertices, and only a run of two members or more becomes a batch.
    struct Planned {
        std::size_t prototype = 0;
        std::vector<std::size_t> members;
        std::size_t vertices = 0;
        std::size_t indices = 0;
    };
    std::vector<Planned> planned;
    Planned current;
    const auto close = [&] {
        if (current.members.size() >= 2) planned.push_back(std::move(current));
        current = Planned{};
    };
    const Member* previous = nullptr;
    for (const auto& [key, at] : order) {
        const Member& m = members[at];
        const std::size_t n = m.source->vertices.size();
        if (n == 0 || n > kBatchVertices) continue;
        if (!current.members.empty() &&
            (previous->prototype != m.prototype || current.vertices + n > kBatchVertices))
            close();
        previous = &m;
        if (current.members.empty()) current.prototype = m.prototype;
        current.members.push_back(at);
        current.vertices += n;
        current.indices += m.source->indices.size();
    }
    close();

    // Then each batch's mesh is filled in one pass over its members, the batches shared with
    // the job pool's worker a group at a time, and the meshes are made here in batch order:
    // every member's vertices moved by its matrix into the batch's space, its shadow
    // coordinates into its atlas place, its indices past the vertices before it.
    constexpr std::size_t kBatchesAtOnce = 4;
    std::vector<Source> meshes(kBatchesAtOnce);
    std::vector<std::vector<Placed>> placed(kBatchesAtOnce);
    for (std::size_t begin = 0; begin < planned.size(); begin += kBatchesAtOnce) {
        const std::size_t count = std::min(kBatchesAtOnce, planned.size() - begin);
        // The buffers are emptied but keep their memory from group to group.
        for (auto& mesh : meshes) {
            mesh.vertices.clear();
            mesh.indices.clear();
        }
        core::shareWork(core::jobs(), count, [&](std::size_t b) {
            const Planned& plan = planned[begin + b];
            auto& [vertices, indices] = meshes[b];
            // A member's vertices and indices are appended as they are and then changed where
            // they lie, still in the nearest cache, rather than written twice over the batch.
            vertices.reserve(plan.vertices);
            indices.reserve(plan.indices);
            placed[b].reserve(plan.members.size());
            std::size_t base = 0, first = 0;
            for (std::size_t at : plan.members) {
                const Member& m = members[at];
                const std::size_t n = m.source->vertices.size();
                vertices.insert(vertices.end(), m.source->vertices.begin(), m.source->vertices.end());
                placeVertices(m, m.source->vertices.data(), vertices.data() + base, n);
                const std::size_t indexCount = m.source->indices.size();
                indices.insert(indices.end(), m.source->indices.begin(), m.source->indices.end());
                std::uint16_t* index = indices.data() + first;
                const auto offset = static_cast<std::uint16_t>(base);
                for (std::size_t k = 0; k < indexCount; ++k) index[k] = static_cast<std::uint16_t>(index[k] + offset);
                placed[b].push_back({m.draw, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(indexCount)});
                base += n;
                first += indexCount;
            }
        });
        for (std::size_t b = 0; b < count; ++b) {
            Batch batch;
            batch.call = prototypes.at(planned[begin + b].prototype);
            batch.call.mesh = device->createMesh(meshes[b].vertices, meshes[b].indices);
            batch.call.model = core::Mat4{};
            batch.call.firstIndex = 0;
            batch.call.indexCount = static_cast<std::uint32_t>(meshes[b].indices.size());
            batch.placed = std::move(placed[b]);
            for (const auto& p : batch.placed) batchOf.at(p.draw) = static_cast<int>(list.size());
            mergedDraws += batch.placed.size();
            mergedVertices += meshes[b].vertices.size();
            list.push_back(std::move(batch));
        }
    }
}

void TrackBatches::beginPass() const { drawn.assign(list.size(), 0); }

Frustum::Frustum(const core::Mat4& m) {
    const auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    const auto r0 = row(0), r1 = row(1), r3 = row(3);
    for (int k = 0; k < 4; ++k) {
        planes[0][k] = r3[k] + r0[k];
        planes[1][k] = r3[k] - r0[k];
        planes[2][k] = r3[k] + r1[k];
        planes[3][k] = r3[k] - r1[k];
    }
    for (auto& p : planes) {
        const float square = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        if (square > 0) {
            const float length = std::sqrt(square);
            for (float& v : p) v /= length;
        } else {
            p = {0, 0, 0, 0};
        }
    }
    valid = true;
}

bool Frustum::outside(const core::Vec3& c, float radius) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return true;
    return false;
}

}  // namespace scene
