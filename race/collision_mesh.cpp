/*
 * Sorts a track's triangles and wall segments into a uniform grid over the x/z plane, so that a
 * query tests just the items listed in the cells it reaches. The constructor settles the grid size
 * first, fills a list per cell, flattens the triangle lists into arrays with start offsets and
 * then splits those into sub-cells for short rays; each stage reads what the one before it left.
 * The queries afterwards are const and read these arrays: rays return the nearest hit, an area
 * query returns candidate indices. Filling and lookup share the same clamped coordinate-to-cell
 * functions, which is why a lookup finds what was stored.
 */
#include "race/collision_mesh.h"

#include "race/vec_math.h"

#include <algorithm>
#include <cmath>

namespace physics {
namespace {

// A corrupt or huge route must not allocate without bound: the grid keeps at most this many
// cells along each axis and widens its cells instead. Hits stay the same, only cells hold more.
constexpr int kMaxCellsPerAxis = 4096;
// Nor may a few far-flung triangles ask for a grid, or a cell list, out of all proportion to
// the file: the cells are widened until their number fits what the triangles and walls can use,
// and then until the (cell, item) entries of their lists fit too. Real routes fill a few entries
// per triangle; a route with a few triangles as wide as itself (a sea, a ground plate) gets
// wider cells. Widening always ends: a single cell lists each item once.
constexpr std::size_t kMinCells = 16384;
// The limit is the larger of the floor above and 16 per item, so the floor rules up to 1024 items;
// 2000 items allow 32000 cells.
constexpr std::size_t kCellsPerItem = 16;
// The floor and the rate for list entries work the same way: up to 2048 items the limit is 65536,
// beyond that 32 per item.
constexpr std::uint64_t kMinCellEntries = 65536;
constexpr std::uint64_t kCellEntriesPerItem = 32;
// The sub-cells copy each entry into every sub-cell it overlaps: they are made coarser while the
// copies would be more than this many per triangle and wall point (and more than twice the
// entries), so that triangles spanning whole cells do not cost a copy in each of their sub-cells.
// A route's own triangles, a few cells wide at most, take far fewer.
constexpr std::uint64_t kSubCopiesPerItem = 64;
// A determinant this near zero means the ray runs almost parallel to the triangle's plane, or the
// triangle has almost no area; dividing by it would give meaningless coordinates.
constexpr float kDeterminantEpsilon = 1e-9f;
// An edge point starts a wall to the next point only when its link lies in this narrow band around
// 1; other values break the chain.
constexpr float kLinkMin = 0.9999f;
constexpr float kLinkMax = 1.0001f;
// Relative to the largest coordinate of the ray, because float spacing grows with distance: at a
// coordinate of 999 the margin is about 0.01.
constexpr float kRectMargin = 1e-5f;
// Per axis and per cell. It is halved from here, so the division is 8, 4, 2 or 1.
constexpr int kMaxSubCells = 8;
// A ray crossing more sub-cells of a cell than this reads the cell's whole list instead.
constexpr int kMaxSubCellsRead = 4;

// Has static lifetime because surface() hands out a reference to it.
const assets::CollisionSurface kFallbackSurface{};

core::Vec3 toVec(const std::array<float, 3>& v) { return {v[0], v[1], v[2]}; }
core::Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

// The cell size actually used: the asked size, widened until the extent fits the cell limit.
float usableCellSize(float asked, double extentX, double extentZ) {
    const double extent = std::max(extentX, extentZ);
    double size = asked;
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes. An
    // extent of 8190 starts at 8190 / 4095 = 2, which the loop below doubles to 4 because the
    // quotient must stay under 4095.
    if (!(size > 0.0) || !std::isfinite(size))
        size = extent > 0.0 ? extent / (kMaxCellsPerAxis - 1) : 1.0;
    // Staying below the limit less one leaves room for the extra cell that cellCount adds. An
    // extent of 100000 asked at 10 goes through 20 (5000 cells) to 40 (2500 cells).
    while (extent / size >= kMaxCellsPerAxis - 1 || !std::isfinite(static_cast<float>(size)))
        size *= 2.0;
    return static_cast<float>(size);
}

// One more than the number of whole cells, so that the far border has a cell of its own: an extent
// of 100 at size 30 gives 3 + 1 = 4. A flat or NaN extent gives one cell, and the clamp happens in
// float before the cast so that the integer cannot overflow.
int cellCount(float extent, float size) {
    const float cells = extent / size;
    if (!(cells > 0.0f))
        return 1;
    return std::min(static_cast<int>(std::min(cells, float(kMaxCellsPerAxis - 1))) + 1, kMaxCellsPerAxis);
}

// An item is listed once in each cell it overlaps, so a query over several cells collects it
// repeatedly. Sorting brings the repeats together and also makes the result order independent of
// the grid.
void sortUnique(std::vector<std::uint32_t>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

// Takes over the arrays of the collision data by moving them. Triangle corners index the vertices
// without a check, so they must be in range on entry.
CollisionMesh::CollisionMesh(assets::TrackCollision collision, float cellSizeAsked)
    : surfaces(std::move(collision.surfaces)),
      vertices(std::move(collision.vertices)),
      triangles(std::move(collision.triangles)),
      edges(std::move(collision.edges)) {
    // Leaves the cell lists empty, which is the state each query tests for before it touches the
    // grid.
    if (vertices.empty())
        return;
    // The grid spans the triangles' corners: a vertex no triangle uses (a stray point of a
    // damaged or modded file) must not stretch the cells over empty space. Without triangles it
    // spans every vertex.
    const auto& start = triangles.empty() ? vertices[0] : vertices[triangles[0].a];
    // The bounds start at a real point rather than at zero, which would stretch the grid to the
    // world origin for a track that lies far from it.
    float maxX = start[0];
    float maxZ = start[2];
    originX = maxX;
    originZ = maxZ;
    const auto span = [&](const std::array<float, 3>& v) {
        originX = std::min(originX, v[0]);
        originZ = std::min(originZ, v[2]);
        maxX = std::max(maxX, v[0]);
        maxZ = std::max(maxZ, v[2]);
    };
    if (triangles.empty()) {
        for (const auto& v : vertices)
            span(v);
    } else {
        for (const auto& t : triangles) {
            span(vertices[t.a]);
            span(vertices[t.b]);
            span(vertices[t.c]);
        }
    }
    // Subtracted as doubles because the difference of two large floats of opposite sign can exceed
    // the float range.
    const double extentX = double(maxX) - double(originX);
    const double extentZ = double(maxZ) - double(originZ);
    cellSize = usableCellSize(cellSizeAsked, extentX, extentZ);
    columns = cellCount(float(extentX), cellSize);
    rows = cellCount(float(extentZ), cellSize);
    const std::size_t items = triangles.size() + edges.size();
    const std::size_t cellLimit = std::max(kMinCells, kCellsPerItem * items);
    // Each doubling cuts the cell count to roughly a quarter. With 1000 items and a 4000 x 4000
    // extent, size 10 gives 401 x 401 = 160801 cells, 20 gives 40401 and 40 gives 10201, which
    // fits the limit of 16384.
    while (static_cast<std::size_t>(columns) * rows > cellLimit) {
        cellSize *= 2.0f;
        columns = cellCount(float(extentX), cellSize);
        rows = cellCount(float(extentZ), cellSize);
    }
    const std::uint64_t entryLimit = std::max<std::uint64_t>(kMinCellEntries, kCellEntriesPerItem * items);
    // cellEntries() works from the current size, columns and rows, so all three must be updated
    // together before it is asked again.
    while ((columns > 1 || rows > 1) && cellEntries() > entryLimit) {
        cellSize *= 2.0f;
        columns = cellCount(float(extentX), cellSize);
        rows = cellCount(float(extentZ), cellSize);
    }
    triangleCells.resize(static_cast<std::size_t>(columns) * rows);

    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        const auto& t = triangles[i];
        const auto& p = vertices[t.a];
        const auto& q = vertices[t.b];
        const auto& r = vertices[t.c];
        int c0, r0, c1, r1;
        // A triangle goes into every cell its bounding rectangle touches, even where its area
        // misses the cell. This may list too much but does not lose a triangle, and the later
        // tests sort out the rest.
        cellRange(std::min({p[0], q[0], r[0]}), std::min({p[2], q[2], r[2]}), std::max({p[0], q[0], r[0]}),
                  std::max({p[2], q[2], r[2]}), c0, r0, c1, r1);
        for (int rz = r0; rz <= r1; ++rz)
            for (int cx = c0; cx <= c1; ++cx)
                triangleCells[static_cast<std::size_t>(rz) * columns + cx].push_back(i);
    }

    // The lists are flattened into contiguous arrays: cell c owns the entries from cellStarts_[c]
    // up to, but not including, cellStarts_[c + 1]. The ray and rectangle arrays are filled in
    // step, so the same position describes the same triangle in both; raycast relies on that.
    cellStarts_.reserve(triangleCells.size() + 1);
    std::size_t entries = 0;
    for (const auto& cell : triangleCells)
        entries += cell.size();
    rayEntries_.reserve(entries);
    rectEntries_.reserve(entries);
    for (const auto& cell : triangleCells) {
        cellStarts_.push_back(static_cast<std::uint32_t>(rayEntries_.size()));
        for (std::uint32_t i : cell) {
            const auto& t = triangles[i];
            const auto& p = vertices[t.a];
            const auto& q = vertices[t.b];
            const auto& r = vertices[t.c];
            // Stores a corner and the two edges leaving it, the form nearerHit works with, so that
            // a ray test does not have to look up vertices.
            rayEntries_.push_back({{p[0], p[1], p[2]},
                                   {q[0] - p[0], q[1] - p[1], q[2] - p[2]},
                                   {r[0] - p[0], r[1] - p[1], r[2] - p[2]},
                                   i,
                                   {t.normal[0], t.normal[1], t.normal[2]},
                                   t.surface});
            rectEntries_.push_back({std::min({p[0], q[0], r[0]}), std::min({p[2], q[2], r[2]}),
                                    std::max({p[0], q[0], r[0]}), std::max({p[2], q[2], r[2]}), i});
        }
    }
    // A closing offset gives the last cell an end too. buildSubCells walks these ranges, so it can
    // run only after this.
    cellStarts_.push_back(static_cast<std::uint32_t>(rayEntries_.size()));
    buildSubCells();

    wallCells.resize(triangleCells.size());
    // The edge points form a chain: each wall runs from one point to the next and takes its normal
    // and surface from the first of the two. The last point therefore starts no wall.
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const auto& from = edges[i - 1];
        if (!(from.link >= kLinkMin && from.link <= kLinkMax))
            continue;
        const auto index = static_cast<std::uint32_t>(walls.size());
        walls.push_back({toVec(from.point), toVec(edges[i].point), toVec(from.normal), from.surface});
        const Wall& w = walls.back();
        int c0, r0, c1, r1;
        cellRange(std::min(w.a.x, w.b.x), std::min(w.a.z, w.b.z), std::max(w.a.x, w.b.x), std::max(w.a.z, w.b.z), c0,
                  r0, c1, r1);
        for (int rz = r0; rz <= r1; ++rz)
            for (int cx = c0; cx <= c1; ++cx)
                wallCells[static_cast<std::size_t>(rz) * columns + cx].push_back(index);
    }
}

// Counts the list entries the current grid would need without building them. Its rectangles and
// link test must match those of the constructor, or the limit would be checked against the wrong
// number. A rectangle over columns 2 to 4 and rows 1 to 2 adds 3 x 2 = 6.
std::uint64_t CollisionMesh::cellEntries() const {
    std::uint64_t entries = 0;
    const auto add = [&](float minX, float minZ, float maxX, float maxZ) {
        int c0, r0, c1, r1;
        cellRange(minX, minZ, maxX, maxZ, c0, r0, c1, r1);
        entries += static_cast<std::uint64_t>(c1 - c0 + 1) * static_cast<std::uint64_t>(r1 - r0 + 1);
    };
    for (const auto& t : triangles) {
        const auto& p = vertices[t.a];
        const auto& q = vertices[t.b];
        const auto& r = vertices[t.c];
        add(std::min({p[0], q[0], r[0]}), std::min({p[2], q[2], r[2]}), std::max({p[0], q[0], r[0]}),
            std::max({p[2], q[2], r[2]}));
    }
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const auto& a = edges[i - 1];
        const auto& b = edges[i].point;
        if (a.link >= kLinkMin && a.link <= kLinkMax)
            add(std::min(a.point[0], b[0]), std::min(a.point[2], b[2]), std::max(a.point[0], b[0]),
                std::max(a.point[2], b[2]));
    }
    return entries;
}

// Builds the sub-cell lists as a counting sort in two passes over the same entries: the first
// counts how many land in each sub-cell, the second copies them into place. Both use one visitor,
// so the counts and the copies cannot disagree.
void CollisionMesh::buildSubCells() {
    // As fine as 8 x 8 per cell while the lists stay near the entries' own size and the copies
    // of triangles that cover many sub-cells stay within what the file's triangles warrant.
    const std::size_t cells = triangleCells.size();
    const auto copies = [&] {
        std::uint64_t total = 0;
        for (std::size_t cell = 0; cell < cells; ++cell) {
            // Undoes the row * columns + column numbering to find the cell's corner.
            const float x0 = originX + float(cell % columns) * cellSize;
            const float z0 = originZ + float(cell / columns) * cellSize;
            for (std::uint32_t e = cellStarts_[cell]; e < cellStarts_[cell + 1]; ++e) {
                const RectEntry& r = rectEntries_[e];
                total += static_cast<std::uint64_t>(subCell(r.maxX, x0) - subCell(r.minX, x0) + 1) *
                         static_cast<std::uint64_t>(subCell(r.maxZ, z0) - subCell(r.minZ, z0) + 1);
            }
        }
        return total;
    };
    const std::uint64_t copyLimit =
        std::max<std::uint64_t>(2 * rayEntries_.size(), kSubCopiesPerItem * (triangles.size() + edges.size()));
    // The member itself is set before testing, since subCell(), which copies() calls, reads it.
    subCells_ = kMaxSubCells;
    // The cheap list-size test comes first and spares the walk over all entries when it already
    // fails. With 1000 cells and 20000 entries, 8 x 8 needs 64000 lists against 40000 allowed,
    // while 4 x 4 needs 16000 and goes on to the copy test.
    while (subCells_ > 1 &&
           (cells * subCells_ * subCells_ > std::max(cells, 2 * rayEntries_.size()) || copies() > copyLimit))
        subCells_ /= 2;
    const std::size_t perCell = static_cast<std::size_t>(subCells_) * subCells_;
    std::vector<std::uint32_t> counts(cells * perCell + 1, 0);
    const auto forEachSubCell = [&](auto&& visit) {
        for (std::size_t cell = 0; cell < cells; ++cell) {
            const float x0 = originX + float(cell % columns) * cellSize;
            const float z0 = originZ + float(cell / columns) * cellSize;
            for (std::uint32_t e = cellStarts_[cell]; e < cellStarts_[cell + 1]; ++e) {
                const RectEntry& r = rectEntries_[e];
                const int s0 = subCell(r.minX, x0), s1 = subCell(r.maxX, x0);
                const int t0 = subCell(r.minZ, z0), t1 = subCell(r.maxZ, z0);
                for (int t = t0; t <= t1; ++t)
                    for (int sc = s0; sc <= s1; ++sc)
                        visit(cell * perCell + static_cast<std::size_t>(t) * subCells_ + sc, e);
            }
        }
    };
    // Each count is stored one slot late so that the running sum turns into start offsets: counts
    // of 2, 0 and 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
    forEachSubCell([&](std::size_t sub, std::uint32_t) { ++counts[sub + 1]; });
    for (std::size_t i = 1; i < counts.size(); ++i)
        counts[i] += counts[i - 1];
    // The offsets are saved before the second pass, which advances counts as write positions and
    // so destroys them.
    subStarts_.assign(counts.begin(), counts.end());
    subRays_.resize(subStarts_.back());
    forEachSubCell([&](std::size_t sub, std::uint32_t e) { subRays_[counts[sub]++] = rayEntries_[e]; });
}

// Clamped to the cell: a triangle reaching past it lands in the border sub-cell, and NaN lands in
// the first. With a cell size of 40 and 8 sub-cells, a value 13 past the cell's origin gives 13 x
// 0.2 = 2.6, sub-cell 2.
int CollisionMesh::subCell(float value, float cellOrigin) const {
    const float f = (value - cellOrigin) * (float(subCells_) / cellSize);
    if (!(f > 0.0f))
        return 0;
    if (f >= float(subCells_ - 1))
        return subCells_ - 1;
    return static_cast<int>(f);
}

int CollisionMesh::column(float x) const {
    // Clamped as a float first so that a far or non-finite value never overflows the integer.
    const float f = (x - originX) / cellSize;
    if (!(f > 0.0f))
        return 0;
    if (f >= float(columns - 1))
        return columns - 1;
    return static_cast<int>(f);
}

int CollisionMesh::row(float z) const {
    const float f = (z - originZ) / cellSize;
    if (!(f > 0.0f))
        return 0;
    if (f >= float(rows - 1))
        return rows - 1;
    return static_cast<int>(f);
}

// Both ends are inclusive, and clamping means a rectangle wholly outside the grid still yields
// border cells. Callers must pass minimum and maximum in order, or their loops run over nothing.
void CollisionMesh::cellRange(float minX, float minZ, float maxX, float maxZ, int& firstColumn, int& firstRow,
                              int& lastColumn, int& lastRow) const {
    firstColumn = column(minX);
    firstRow = row(minZ);
    lastColumn = column(maxX);
    lastRow = row(maxZ);
}

const assets::CollisionSurface& CollisionMesh::surface(unsigned index) const {
    return index < surfaces.size() ? surfaces[index] : kFallbackSurface;
}

// Collects candidates whose x/z rectangles meet the given one; height is ignored, so the caller
// still has to test the exact shapes. Both outputs are cleared first, even for an empty mesh.
void CollisionMesh::gather(float minX, float minZ, float maxX, float maxZ,
                           std::vector<std::uint32_t>& triangleIndices,
                           std::vector<std::uint32_t>& wallIndices) const {
    triangleIndices.clear();
    wallIndices.clear();
    if (triangleCells.empty())
        return;
    int c0, r0, c1, r1;
    cellRange(minX, minZ, maxX, maxZ, c0, r0, c1, r1);
    for (int rz = r0; rz <= r1; ++rz)
        for (int cx = c0; cx <= c1; ++cx) {
            const std::size_t cell = static_cast<std::size_t>(rz) * columns + cx;
            for (std::uint32_t e = cellStarts_[cell]; e < cellStarts_[cell + 1]; ++e) {
                const RectEntry& t = rectEntries_[e];
                // Sharing a cell does not mean overlapping, so the rectangles are compared as
                // well; touching borders count.
                if (t.minX <= maxX && t.maxX >= minX && t.minZ <= maxZ && t.maxZ >= minZ)
                    triangleIndices.push_back(t.index);
            }
            for (std::uint32_t i : wallCells[cell]) {
                const Wall& w = walls[i];
                if (std::min(w.a.x, w.b.x) <= maxX && std::max(w.a.x, w.b.x) >= minX &&
                    std::min(w.a.z, w.b.z) <= maxZ && std::max(w.a.z, w.b.z) >= minZ)
                    wallIndices.push_back(i);
            }
        }
    sortUnique(triangleIndices);
    sortUnique(wallIndices);
}

// The Möller-Trumbore test: u and v are the hit's weights along the two edges, and t is its
// distance in multiples of the direction's length. Triangles are hit from both sides, as the
// determinant's sign is not checked. The distance is written only on success, which lets raycast
// pass its own limit as both input and output.
bool CollisionMesh::nearerHit(const RayEntry& entry, core::Vec3 origin, core::Vec3 direction, float limit, bool found,
                              std::uint32_t best, float& distance) {
    const core::Vec3 p = toVec(entry.p);
    const core::Vec3 e1 = toVec(entry.e1);
    const core::Vec3 e2 = toVec(entry.e2);
    const core::Vec3 h = cross(direction, e2);
    const float det = dot(e1, h);
    if (std::fabs(det) < kDeterminantEpsilon)
        return false;
    const core::Vec3 w = origin - p;
    const core::Vec3 q = cross(w, e1);
    const float u = dot(w, h) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    const float v = dot(direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = dot(e2, q) / det;
    // At equal distance the higher triangle index wins, whatever order the cells were read in.
    if (t < 0.0f || !(t <= limit) || (found && t == limit && best > entry.index))
        return false;
    distance = t;
    return true;
}

// Finds the nearest triangle hit within the length. Distances are multiples of the direction
// vector, so they are world lengths only for a unit direction. Cells are read in grid order rather
// than along the ray, so the search cannot stop at the first hit.
bool CollisionMesh::raycast(const float* originIn, const float* directionIn, float length, RayHit& hit) const {
    if (triangleCells.empty())
        return false;
    const core::Vec3 origin = toVec(originIn);
    const core::Vec3 direction = toVec(directionIn);
    const core::Vec3 end = origin + direction * length;
    int c0, r0, c1, r1;
    cellRange(std::min(origin.x, end.x), std::min(origin.z, end.z), std::max(origin.x, end.x),
              std::max(origin.z, end.z), c0, r0, c1, r1);
    float limit = length;
    bool found = false;
    // Only triangles whose x/z rectangle meets the ray's can be hit; the margin keeps hits that
    // rounding puts a hair outside a triangle's corners.
    const float margin = kRectMargin * (1.0f + std::max({std::fabs(origin.x), std::fabs(origin.z), std::fabs(end.x),
                                                          std::fabs(end.z)}));
    const float rayMinX = std::min(origin.x, end.x) - margin, rayMaxX = std::max(origin.x, end.x) + margin;
    const float rayMinZ = std::min(origin.z, end.z) - margin, rayMaxZ = std::max(origin.z, end.z) + margin;
    std::uint32_t best = 0;
    const RayEntry* bestEntry = nullptr;
    // Each accepted hit shortens the limit, so later triangles must be at least as near to replace
    // it.
    const auto consider = [&](const RayEntry& entry) {
        if (nearerHit(entry, origin, direction, limit, found, best, limit)) {
            found = true;
            best = entry.index;
            bestEntry = &entry;
        }
    };
    const std::size_t perCell = static_cast<std::size_t>(subCells_) * subCells_;
    for (int rz = r0; rz <= r1; ++rz)
        for (int cx = c0; cx <= c1; ++cx) {
            const std::size_t cell = static_cast<std::size_t>(rz) * columns + cx;
            const float x0 = originX + float(cx) * cellSize;
            const float z0 = originZ + float(rz) * cellSize;
            // The widened rectangle is used here too, so that a hit on a sub-cell border is not
            // lost to rounding.
            const int s0 = subCell(rayMinX, x0), s1 = subCell(rayMaxX, x0);
            const int t0 = subCell(rayMinZ, z0), t1 = subCell(rayMaxZ, z0);
            if (subCells_ > 1 && (s1 - s0 + 1) * (t1 - t0 + 1) <= kMaxSubCellsRead) {
                // A short ray: only the lists of the sub-cells it crosses, each read in one run
                // (a triangle in two of them is tested twice, which changes nothing).
                for (int t = t0; t <= t1; ++t)
                    for (int sc = s0; sc <= s1; ++sc) {
                        const std::size_t sub = cell * perCell + static_cast<std::size_t>(t) * subCells_ + sc;
                        for (std::uint32_t k = subStarts_[sub]; k < subStarts_[sub + 1]; ++k)
                            consider(subRays_[k]);
                    }
                continue;
            }
            // A longer ray reads the whole cell instead, comparing the small rectangles first and
            // turning to the larger ray entry at the same position only when they overlap.
            for (std::uint32_t e = cellStarts_[cell]; e < cellStarts_[cell + 1]; ++e) {
                const RectEntry& rect = rectEntries_[e];
                if (rect.minX > rayMaxX || rect.maxX < rayMinX || rect.minZ > rayMaxZ || rect.maxZ < rayMinZ)
                    continue;
                consider(rayEntries_[e]);
            }
        }
    if (!found)
        return false;
    hit.distance = limit;
    hit.point = origin + direction * limit;
    hit.surface = bestEntry->surface;
    hit.index = best;
    hit.normal = toVec(bestEntry->normal);
    // The stored normal is turned against the ray, so a hit from behind still reports a normal on
    // the side the ray came from.
    if (dot(direction, hit.normal) > 0.0f)
        hit.normal = -hit.normal;
    return true;
}

// Tests the segment from start to end against the walls, which stop it from their front side only.
// The hit is written only when a wall is accepted, so a miss leaves it untouched.
bool CollisionMesh::raycastWalls(const float* startIn, const float* endIn, RayHit& hit) const {
    if (wallCells.empty())
        return false;
    const core::Vec3 start = toVec(startIn);
    const core::Vec3 d = toVec(endIn) - start;
    int c0, r0, c1, r1;
    cellRange(std::min(startIn[0], endIn[0]), std::min(startIn[2], endIn[2]), std::max(startIn[0], endIn[0]),
              std::max(startIn[2], endIn[2]), c0, r0, c1, r1);
    // Here t is a fraction of the segment, so starting at 1 rules out walls beyond its end.
    float best = 1.0f;
    bool found = false;
    for (int rz = r0; rz <= r1; ++rz)
        for (int cx = c0; cx <= c1; ++cx)
            for (std::uint32_t i : wallCells[static_cast<std::size_t>(rz) * columns + cx]) {
                const Wall& w = walls[i];
                // L is how far the start lies in front of the wall's plane and K how much the
                // whole segment moves along the normal. A start behind the plane, or a move along
                // it or away from it, is skipped. With L = 3 and K = -12 the crossing is at t =
                // 0.25, whatever the normal's length.
                const float L = dot(start - w.a, w.normal);
                if (L < 0.0f)
                    continue;
                const float K = dot(d, w.normal);
                if (K >= 0.0f)
                    continue;
                const float t = -L / K;
                if (t > best)
                    continue;
                const float bx = w.b.x - w.a.x;
                const float bz = w.b.z - w.a.z;
                // A wall whose ends coincide in x/z has no direction to project on and would
                // divide by zero below.
                const float M = bx * bx + bz * bz;
                if (M <= 0.0f)
                    continue;
                const float x = start.x + d.x * t;
                const float z = start.z + d.z * t;
                // The position along the wall as a fraction, measured in x/z: on a wall from x = 0
                // to x = 10, a crossing at x = 4 gives 4 x 10 / 100 = 0.4.
                const float s = ((x - w.a.x) * bx + (z - w.a.z) * bz) / M;
                if (s < 0.0f || s > 1.0f)
                    continue;
                // The wall's foot follows the slope between its two ends, and the surface's low
                // and high are offsets from it. With ends at heights 2 and 4, s = 0.4 puts the
                // foot at 2.8.
                const float base = w.a.y + (w.b.y - w.a.y) * s;
                const float y = start.y + d.y * t;
                const auto& wallSurface = surface(w.surface);
                if (y < base + wallSurface.low || y > base + wallSurface.high)
                    continue;
                found = true;
                best = t;
                // Scaled back from the fraction to a world length.
                hit.distance = length(d) * t;
                hit.point = {x, y, z};
                hit.normal = w.normal;
                hit.surface = w.surface;
                hit.index = i;
            }
    return found;
}

// Casts straight down from the given top, so ground above it is not seen. The direction has unit
// length, which makes the length a depth in world units; on a miss the height keeps its old value.
bool CollisionMesh::groundHeight(float x, float z, float top, float& height, float length) const {
    const float origin[3] = {x, top, z};
    const float down[3] = {0.0f, -1.0f, 0.0f};
    RayHit hit;
    if (!raycast(origin, down, length, hit))
        return false;
    height = hit.point.y;
    return true;
}

// Makes a square at height 0, centred on the origin, from two triangles sharing a diagonal, with
// one surface and no walls. A half size of 100 gives an extent of 200 at cell size 100, hence 3 x
// 3 cells.
CollisionMesh flatGround(float halfSize) {
    const float h = halfSize;
    assets::TrackCollision ground;
    ground.surfaces.resize(1);
    ground.vertices = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    ground.triangles = {{0, 2, 1, {0, 1, 0}, 0}, {0, 3, 2, {0, 1, 0}, 0}};
    return CollisionMesh(std::move(ground), halfSize);
}

}  // namespace physics
