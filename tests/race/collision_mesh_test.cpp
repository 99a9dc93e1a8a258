#include "race/collision_mesh.h"

#include "gamedata/track_collision.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/track_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_support::makeFlatSquare;
using testing_support::makeHeightField;

const float kDown[3] = {0, -1, 0};
const float kUp[3] = {0, 1, 0};

// A single vertical wall along x from (0, 0, 0) to (1000, 0, 0), facing +z, on `surface`.
assets::TrackCollision oneWall(float low, float high) {
    auto c = makeFlatSquare(2000);
    c.surfaces.resize(2);
    c.surfaces[1].low = low;
    c.surfaces[1].high = high;
    c.edges = {{{0, 0, 0}, 0, {0, 0, 1}, 1.0f, 1}, {{1000, 0, 0}, 0, {0, 0, 1}, 0.0f, 1}};
    return c;
}

TEST(CollisionMesh, FlatGroundAnswersHeightsAboveItAndNothingBeside) {
    const auto ground = physics::flatGround(20000);
    EXPECT_EQ(ground.columns, 3);
    EXPECT_EQ(ground.rows, 3);
    EXPECT_EQ(ground.originX, -20000.0f);
    float height = 99;
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {19999.0f, -19999.0f}, {-12345.0f, 500.0f}}) {
        height = 99;
        EXPECT_TRUE(ground.groundHeight(x, z, 500, height, 1000)) << x << " " << z;
        EXPECT_EQ(height, 0.0f);
    }
    height = 99;
    EXPECT_FALSE(ground.groundHeight(20100, 0, 500, height, 1000));
    EXPECT_FALSE(ground.groundHeight(0, 0, 500, height, 400));  // too short to reach
    EXPECT_EQ(height, 99.0f);
    // A far-off point falls into the border cells and still finds nothing there.
    EXPECT_FALSE(ground.groundHeight(1e30f, -1e30f, 500, height, 1000));
}

TEST(CollisionMesh, RaysFaceTheirOriginAndCountTheFullLength) {
    const auto ground = physics::flatGround(1000);
    physics::RayHit hit;
    const float below[3] = {10, -50, 20};
    ASSERT_TRUE(ground.raycast(below, kUp, 50, hit));  // exactly t = length
    EXPECT_EQ(hit.distance, 50.0f);
    EXPECT_EQ(hit.normal.y, -1.0f);
    EXPECT_EQ(hit.point.x, 10.0f);
    EXPECT_EQ(hit.point.y, 0.0f);
    const float above[3] = {10, 50, 20};
    ASSERT_TRUE(ground.raycast(above, kDown, 60, hit));
    EXPECT_EQ(hit.normal.y, 1.0f);
    EXPECT_FALSE(ground.raycast(above, kDown, 49.9f, hit));
    EXPECT_FALSE(ground.raycast(above, kUp, 1000, hit));

    // Of two layers the nearer one answers, whichever triangle comes first.
    auto twoFloors = makeFlatSquare(1000, -100);
    const auto upper = makeFlatSquare(1000, 0);
    for (const auto& v : upper.vertices)
        twoFloors.vertices.push_back(v);
    for (auto t : upper.triangles) {
        t.a += 4, t.b += 4, t.c += 4, t.surface = 3;
        twoFloors.triangles.push_back(t);
    }
    const physics::CollisionMesh floors(twoFloors, 500);
    ASSERT_TRUE(floors.raycast(above, kDown, 1000, hit));
    EXPECT_EQ(hit.point.y, 0.0f);
    EXPECT_EQ(hit.surface, 3u);
    EXPECT_GE(hit.index, 2u);
    // A surface the table does not have resolves to the default row.
    EXPECT_EQ(floors.surface(hit.surface).friction, 1.0f);
    EXPECT_EQ(floors.surface(hit.surface).low, -10000.0f);
}

// Every ray, short or crossing many cells, must find what testing every triangle finds: the
// nearest hit, and at equal distance the higher triangle index.
TEST(CollisionMesh, RaysFindTheNearestTriangleOfTheWholeMesh) {
    assets::TrackCollision field;
    field.surfaces.resize(1);
    constexpr int kQuads = 24;
    for (int z = 0; z <= kQuads; ++z)
        for (int x = 0; x <= kQuads; ++x)
            field.vertices.push_back({x * 90.0f, 30.0f * std::sin(0.7f * x) * std::cos(0.4f * z), z * 90.0f});
    const auto at = [](int x, int z) { return static_cast<std::uint32_t>(z * (kQuads + 1) + x); };
    for (int z = 0; z < kQuads; ++z)
        for (int x = 0; x < kQuads; ++x) {
            field.triangles.push_back({at(x, z), at(x + 1, z + 1), at(x + 1, z), {0, 1, 0}, 0});
            field.triangles.push_back({at(x, z), at(x, z + 1), at(x + 1, z + 1), {0, 1, 0}, 0});
        }
    const physics::CollisionMesh grid(field, 500);
    const physics::CollisionMesh whole(field, 1e6f);  // one cell: every triangle is read
    ASSERT_EQ(whole.columns, 1);
    std::uint32_t state = 7;
    const auto next = [&state](float range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * range;
    };
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // Half straight down on grid corners and edges (ties between neighbours), half slanted
        // and long enough to cross several cells.
        const bool down = i % 2 == 0;
        const float origin[3] = {down ? 45.0f * std::floor(next(48)) : next(2160), 100.0f,
                                 down ? 45.0f * std::floor(next(48)) : next(2160)};
        const float dx = down ? 0.0f : next(2) - 1, dz = down ? 0.0f : next(2) - 1;
        const float len = std::sqrt(dx * dx + 1 + dz * dz);
        const float direction[3] = {dx / len, -1.0f / len, dz / len};
        physics::RayHit a, b;
        const bool foundA = grid.raycast(origin, direction, 3000, a);
        ASSERT_EQ(foundA, whole.raycast(origin, direction, 3000, b)) << i;
        if (!foundA)
            continue;
        ++hits;
        EXPECT_EQ(a.index, b.index) << i;
        EXPECT_EQ(a.distance, b.distance) << i;
    }
    EXPECT_GT(hits, 300);
}

TEST(CollisionMesh, WallsStopSegmentsFromTheFrontWithinTheirHeight) {
    struct Case {
        float low, high;
        float startY, endY;
        float startZ, endZ;
        float startX;
        bool hits;
    };
    const Case cases[] = {
        {-10000, 10000, 50, 50, 100, -100, 500, true},   // straight through from the front
        {-10000, 10000, 50, 50, -100, 100, 500, false},  // from behind
        {-10000, 10000, 50, 50, 100, 50, 500, false},    // stops short
        {-10000, 10000, 50, 50, 100, 100, 500, false},   // parallel
        {-10000, 10000, 50, 50, 100, -100, 1500, false}, // beside the wall's end
        {0, 100, 50, 50, 100, -100, 500, true},          // within 100 above the edge
        {0, 100, 150, 150, 100, -100, 500, false},       // above its top
        {0, 100, -10, -10, 100, -100, 500, false},       // below its bottom
        {0, 100, 250, -50, 100, -100, 500, true},        // crosses at height 100
    };
    for (const auto& c : cases) {
        const physics::CollisionMesh mesh(oneWall(c.low, c.high), 1000);
        ASSERT_EQ(mesh.walls.size(), 1u);
        const float start[3] = {c.startX, c.startY, c.startZ};
        const float end[3] = {c.startX, c.endY, c.endZ};
        physics::RayHit hit;
        ASSERT_EQ(mesh.raycastWalls(start, end, hit), c.hits) << c.startY << " " << c.startZ << " " << c.startX;
        if (c.hits) {
            EXPECT_FLOAT_EQ(hit.distance, std::hypot(c.endY - c.startY, c.endZ - c.startZ) / 2);
            EXPECT_EQ(hit.point.z, 0.0f);
            EXPECT_EQ(hit.normal.z, 1.0f);
            EXPECT_EQ(hit.surface, 1u);
        }
    }
}

TEST(CollisionMesh, EdgeLinksJoinRunsOfWalls) {
    struct Case {
        std::vector<float> links;
        std::size_t walls;
    };
    const Case cases[] = {
        {{1, 1, 0}, 2}, {{1.00005f, 0.5f, 1}, 1}, {{2, 1, 1}, 1}, {{0.5f, 2, 0}, 0}, {{1}, 0},
    };
    for (const auto& c : cases) {
        auto collision = makeFlatSquare(1000);
        for (std::size_t i = 0; i < c.links.size(); ++i)
            collision.edges.push_back({{float(i) * 100, 0, 0}, 0, {0, 0, 1}, c.links[i], 0});
        const physics::CollisionMesh mesh(collision, 1000);
        EXPECT_EQ(mesh.walls.size(), c.walls) << c.links.size();
    }
    const physics::CollisionMesh mesh(oneWall(0, 1), 1000);
    EXPECT_EQ(mesh.walls[0].b.x, 1000.0f);
}

TEST(CollisionMesh, GatherFindsOverlapsSortedWithoutRepeats) {
    // Quads of 100 units in cells of 150: most triangles sit in several cells.
    const physics::CollisionMesh field(makeHeightField(200, 100), 150);
    std::vector<std::uint32_t> triangles{77}, walls{5};
    field.gather(250, 250, 450, 350, triangles, walls);
    EXPECT_TRUE(walls.empty());
    ASSERT_FALSE(triangles.empty());
    EXPECT_TRUE(std::is_sorted(triangles.begin(), triangles.end()));
    EXPECT_EQ(std::adjacent_find(triangles.begin(), triangles.end()), triangles.end());
    // Exactly the triangles whose rectangles touch: columns 2..4, rows 2..3, two per quad.
    EXPECT_EQ(triangles.size(), 3u * 2u * 2u);
    for (std::uint32_t i : triangles) {
        const auto& t = field.triangles[i];
        float minX = 1e9f, maxX = -1e9f;
        for (auto v : {t.a, t.b, t.c})
            minX = std::min(minX, field.vertices[v][0]), maxX = std::max(maxX, field.vertices[v][0]);
        EXPECT_LE(minX, 450.0f);
        EXPECT_GE(maxX, 250.0f);
    }

    const physics::CollisionMesh walled(oneWall(0, 1), 300);
    walled.gather(1000, -10, 1200, 10, triangles, walls);  // touching the wall's end
    EXPECT_EQ(walls, std::vector<std::uint32_t>{0});
}

TEST(CollisionMesh, MeshesWithoutVerticesAnswerNothing) {
    assets::TrackCollision empty;
    empty.edges = {{{0, 0, 0}, 0, {0, 0, 1}, 1.0f, 0}, {{10, 0, 0}, 0, {0, 0, 1}, 0.0f, 0}};
    const physics::CollisionMesh mesh(empty, 1000);
    const float origin[3] = {0, 10, 0};
    const float end[3] = {0, 10, -10};
    physics::RayHit hit;
    float height = 0;
    std::vector<std::uint32_t> triangles{1}, walls{2};
    EXPECT_FALSE(mesh.raycast(origin, kDown, 100, hit));
    EXPECT_FALSE(mesh.raycastWalls(origin, end, hit));
    EXPECT_FALSE(mesh.groundHeight(0, 0, 10, height, 100));
    mesh.gather(-100, -100, 100, 100, triangles, walls);
    EXPECT_TRUE(triangles.empty());
    EXPECT_TRUE(walls.empty());
}

TEST(CollisionMesh, HugeExtentsAndBadCellSizesGetLargerCells) {
    // Two far-apart squares: a fine grid would need billions of columns.
    auto spread = makeFlatSquare(100);
    const auto far = makeFlatSquare(100);
    for (auto v : far.vertices)
        spread.vertices.push_back({v[0] + 1e9f, 5, v[2]});
    for (auto t : far.triangles) {
        t.a += 4, t.b += 4, t.c += 4;
        spread.triangles.push_back(t);
    }
    for (float cellSize : {1.0f, 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const physics::CollisionMesh mesh(spread, cellSize);
        EXPECT_LE(mesh.columns, 4096) << cellSize;
        EXPECT_LE(mesh.rows, 4096);
        float height = 0;
        ASSERT_TRUE(mesh.groundHeight(1e9f, 0, 100, height, 1000)) << cellSize;
        EXPECT_EQ(height, 5.0f);
        ASSERT_TRUE(mesh.groundHeight(50, -50, 100, height, 1000));
        EXPECT_EQ(height, 0.0f);
    }
}

// `count` copies of one triangle whose corners lie `span` units apart, read back from a file.
assets::TrackCollision wideTriangles(int count, float span) {
    assets::TrackCollision c;
    c.surfaces.resize(1);
    c.vertices = {{0, 0, 0}, {span, 0, 0}, {0, 0, span}};
    c.triangles.assign(static_cast<std::size_t>(count), {0, 2, 1, {0, 1, 0}, 0});
    return assets::parseTrackCollision(testing_support::writeTrackCollision(c), "wide.cld");
}

TEST(CollisionMesh, OneWideTriangleGetsAGridOfItsOwnSize) {
    // A million units at 1000 a cell would be a million cells, each listing the triangle.
    std::unique_ptr<physics::CollisionMesh> mesh;
    const std::size_t largest = testing_support::largestAllocationDuring(
        [&] { mesh = std::make_unique<physics::CollisionMesh>(wideTriangles(1, 1e6f), 1000.0f); });
    if (testing_support::allocationsVisible()) {
        EXPECT_LT(largest, 8u << 20);
    }
    EXPECT_LE(static_cast<std::size_t>(mesh->columns) * mesh->rows, 65536u);
    float height = 1;
    ASSERT_TRUE(mesh->groundHeight(250000, 250000, 100, height, 1000));
    EXPECT_EQ(height, 0.0f);
    EXPECT_FALSE(mesh->groundHeight(900000, 900000, 100, height, 1000));
}

TEST(CollisionMesh, AStrayVertexDoesNotStretchTheGrid) {
    // A point no triangle uses, a thousand kilometres off: the grid keeps its cells of 1000.
    auto square = makeFlatSquare(5000);
    square.vertices.push_back({1e8f, 0, -1e8f});
    const physics::CollisionMesh mesh(square, 1000);
    EXPECT_EQ(mesh.cellSize, 1000.0f);
    EXPECT_EQ(mesh.originX, -5000.0f);
    EXPECT_EQ(mesh.originZ, -5000.0f);
    EXPECT_EQ(mesh.columns, 11);
    EXPECT_EQ(mesh.rows, 11);
    float height = 1;
    ASSERT_TRUE(mesh.groundHeight(100, 100, 100, height, 1000));
    EXPECT_EQ(height, 0.0f);
}

// A route of `count` x `count` small squares of road (two triangles each, 200 units wide, at
// height 10, one every 3000 units) over five plates as wide as the route, at heights 0 down to
// -40 (ten triangles): a sea and a ground plate under the road.
assets::TrackCollision roadOverPlates(int count) {
    assets::TrackCollision c;
    c.surfaces.resize(2);
    const auto square = [&c](float x0, float z0, float size, float y, std::uint8_t surface) {
        const auto first = static_cast<std::uint32_t>(c.vertices.size());
        c.vertices.push_back({x0, y, z0});
        c.vertices.push_back({x0 + size, y, z0});
        c.vertices.push_back({x0 + size, y, z0 + size});
        c.vertices.push_back({x0, y, z0 + size});
        c.triangles.push_back({first, first + 2, first + 1, {0, 1, 0}, surface});
        c.triangles.push_back({first, first + 3, first + 2, {0, 1, 0}, surface});
    };
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            square(3000.0f * float(i), 3000.0f * float(j), 200, 10, 0);
    const float span = 3000.0f * float(count) + 2000;
    for (int plate = 0; plate < 5; ++plate)
        square(-1000, -1000, span, -10.0f * float(plate), 1);
    return assets::parseTrackCollision(testing_support::writeTrackCollision(c), "plates.cld");
}

TEST(CollisionMesh, RouteWideTrianglesWidenTheCellsAndKeepEveryHit) {
    // 20,000 triangles of road and 10 route-wide ones at the race's cell size: the plates alone
    // would fill every one of 90,000 cells of 1000.
    const assets::TrackCollision route = roadOverPlates(100);
    ASSERT_EQ(route.triangles.size(), 20010u);
    std::unique_ptr<physics::CollisionMesh> mesh;
    const std::size_t largest = testing_support::largestAllocationDuring(
        [&] { mesh = std::make_unique<physics::CollisionMesh>(route, 1000.0f); });
    if (testing_support::allocationsVisible()) {
        EXPECT_LT(largest, 64u << 20) << "the lists stay within what 20,010 triangles warrant";
    }
    EXPECT_GT(mesh->cellSize, 1000.0f);
    // The road where there is road, the top plate between; rays across the route and gathers
    // find both.
    for (int i = 0; i < 100; i += 9)
        for (int j = 0; j < 100; j += 11) {
            const float x = 3000.0f * float(i), z = 3000.0f * float(j);
            float height = -1;
            ASSERT_TRUE(mesh->groundHeight(x + 100, z + 100, 1000, height, 5000)) << i << " " << j;
            EXPECT_EQ(height, 10.0f);
            ASSERT_TRUE(mesh->groundHeight(x + 1500, z + 1500, 1000, height, 5000)) << i << " " << j;
            EXPECT_EQ(height, 0.0f);
            physics::RayHit hit;
            const float origin[3] = {x + 100, 1000, z + 100};
            ASSERT_TRUE(mesh->raycast(origin, kDown, 5000, hit));
            EXPECT_EQ(hit.surface, 0u);
            EXPECT_EQ(hit.index / 2, static_cast<std::uint32_t>(i * 100 + j));
        }
    const float slanted[3] = {0.6f, -0.8f, 0};
    const float high[3] = {0, 1000, 1000};
    physics::RayHit hit;
    ASSERT_TRUE(mesh->raycast(high, slanted, 1e6f, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    EXPECT_GE(hit.index, 20000u) << "a plate";
    std::vector<std::uint32_t> triangles, walls;
    mesh->gather(2900, 2900, 3100, 3100, triangles, walls);
    EXPECT_EQ(triangles, (std::vector<std::uint32_t>{202, 203, 20000, 20001, 20002, 20003, 20004, 20005, 20006, 20007,
                                                     20008, 20009}));

    // Forty copies of one triangle over 200 x 200 cells: one list of forty.
    const physics::CollisionMesh wide(wideTriangles(40, 2e5f), 1000.0f);
    float height = 1;
    ASSERT_TRUE(wide.groundHeight(50000, 50000, 100, height, 1000));
    EXPECT_EQ(height, 0.0f);
}

}  // namespace
