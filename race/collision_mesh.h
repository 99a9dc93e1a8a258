// The route's collision geometry made queryable: triangles and walls binned into a uniform grid
// over x/z, with ray casts, wall segment casts, area gathers, surface lookups and ground
// heights. Read-only after construction, so the race step and the main thread share one mesh.
#pragma once

#include "core/huge_page_allocator.h"
#include "core/math.h"
#include "gamedata/track_collision.h"

#include <cstdint>
#include <string>
#include <vector>

namespace physics {

struct Wall {
    core::Vec3 a;  // the two ends of the bottom edge
    core::Vec3 b;
    core::Vec3 normal;  // facing direction
    std::uint32_t surface = 0;
};

struct RayHit {
    float distance = 0.0f;  // raycast: the ray parameter; raycastWalls: world units from the start
    core::Vec3 point;
    core::Vec3 normal;  // raycast: turned to face the ray's origin
    std::uint32_t surface = 0;
    std::uint32_t index = 0;  // triangle or wall index
};

class CollisionMesh {
public:
    // Builds the grid at `cellSize`, or with wider cells where that many cells, or their lists,
    // would take more memory than the file's triangles and walls warrant.
    CollisionMesh(assets::TrackCollision collision, float cellSize);

    // The clamped grid cells of a rectangle; values outside the grid fall into border cells.
    void cellRange(float minX, float minZ, float maxX, float maxZ, int& firstColumn, int& firstRow, int& lastColumn,
                   int& lastRow) const;
    // The surface row, or the default row for an index the table does not have.
    const assets::CollisionSurface& surface(unsigned index) const;
    // Every triangle and wall whose x/z bounding rectangle overlaps (or touches) the rectangle,
    // each list sorted and without repeats.
    void gather(float minX, float minZ, float maxX, float maxZ, std::vector<std::uint32_t>& triangleIndices,
                std::vector<std::uint32_t>& wallIndices) const;
    // The nearest triangle crossed by origin + t * direction for 0 <= t <= length.
    bool raycast(const float* origin, const float* direction, float length, RayHit& hit) const;
    // The first wall the segment meets from the wall's front side.
    bool raycastWalls(const float* start, const float* end, RayHit& hit) const;
    // Casts straight down from (x, top, z); on a hit writes its height.
    bool groundHeight(float x, float z, float top, float& height, float length) const;

    std::vector<assets::CollisionSurface> surfaces;
    std::vector<std::array<float, 3>> vertices;
    std::vector<assets::CollisionTriangle> triangles;
    std::vector<assets::CollisionEdge> edges;
    float cellSize = 0.0f;
    float originX = 0.0f;
    float originZ = 0.0f;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<std::vector<std::uint32_t>> triangleCells;
    std::vector<Wall> walls;
    std::vector<std::vector<std::uint32_t>> wallCells;

private:
    // Each cell's triangles again, laid out one after another with what the queries read:
    // corner and edges for the ray test, the x/z rectangle for gathers. Large routes then cost
    // a query no more than small ones, whose data stays in the cache anyway.
    // A triangle as rays test it: a corner, two edges, and what a hit reports (the file's normal
    // and the surface), so that a hit reads nothing beyond the entries it scanned.
    struct RayEntry {
        float p[3];
        float e1[3];
        float e2[3];
        std::uint32_t index;
        float normal[3];
        std::uint32_t surface;
    };
    struct RectEntry {
        float minX, minZ, maxX, maxZ;
        std::uint32_t index;
    };

    int column(float x) const;
    int row(float z) const;
    // The sub-cell of a coordinate inside the cell starting at cellOrigin, clamped to the cell.
    // Entries and queries both use it, so an entry overlapping a query shares a sub-cell with it.
    int subCell(float value, float cellOrigin) const;
    // How many (cell, triangle) and (cell, wall) entries the grid's lists would hold.
    std::uint64_t cellEntries() const;
    void buildSubCells();
    // True when the ray meets the entry's triangle no farther than limit (and, at the same
    // distance as the best hit so far, with a higher index); writes the distance.
    static bool nearerHit(const RayEntry& entry, core::Vec3 origin, core::Vec3 direction, float limit, bool found,
                          std::uint32_t best, float& distance);

    std::vector<std::uint32_t> cellStarts_;  // columns x rows + 1 offsets into the entries
    std::vector<RayEntry> rayEntries_;
    std::vector<RectEntry> rectEntries_;
    // Each cell split into subCells_ x subCells_ squares holding copies of the entries that
    // overlap them: a short ray (a ground probe) reads one short run of triangles instead of
    // its whole cell, so a far corner of a large route costs little more than a small route.
    int subCells_ = 1;
    std::vector<std::uint32_t, core::HugePageAllocator<std::uint32_t>> subStarts_;  // cells x subCells_^2 + 1 offsets into subRays_
    std::vector<RayEntry, core::HugePageAllocator<RayEntry>> subRays_;
};

// One flat square of the given half size at height 0, in a 3 x 3 grid: the ground of scenes
// without a track.
CollisionMesh flatGround(float halfSize);

}  // namespace physics
