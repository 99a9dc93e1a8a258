// Benchmarks of the route's collision mesh: downward ground rays and 500 x 500 gathers on
// height fields whose triangles keep one size while the area grows. With cells of 1000 units a
// query should cost the same on a small route and on a large one.
#include "race/collision_mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr float kSpacing = 100.0f;

// A bumpy square grid of quads kSpacing wide, two up-facing triangles each.
const physics::CollisionMesh& heightField(int triangleCount) {
    static std::map<int, std::unique_ptr<physics::CollisionMesh>> meshes;
    auto& mesh = meshes[triangleCount];
    if (!mesh) {
        const int quads = static_cast<int>(std::ceil(std::sqrt(triangleCount / 2.0)));
        assets::TrackCollision c;
        c.surfaces.resize(1);
        for (int z = 0; z <= quads; ++z)
            for (int x = 0; x <= quads; ++x)
                c.vertices.push_back({x * kSpacing, 20.0f * std::sin(0.37f * x) * std::cos(0.23f * z), z * kSpacing});
        const auto at = [quads](int x, int z) { return static_cast<std::uint32_t>(z * (quads + 1) + x); };
        for (int z = 0; z < quads; ++z)
            for (int x = 0; x < quads; ++x) {
                c.triangles.push_back({at(x, z), at(x + 1, z + 1), at(x + 1, z), {0, 1, 0}, 0});
                c.triangles.push_back({at(x, z), at(x, z + 1), at(x + 1, z + 1), {0, 1, 0}, 0});
            }
        mesh = std::make_unique<physics::CollisionMesh>(std::move(c), 1000.0f);
    }
    return *mesh;
}

// Query points walk the whole field in a fixed pseudo-random order.
struct Walk {
    explicit Walk(const physics::CollisionMesh& mesh) : extent(float(mesh.columns) * mesh.cellSize) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * extent;
    }
    float extent;
    std::uint32_t state = 12345;
};

void BM_GroundRay(benchmark::State& state) {
    const auto& mesh = heightField(static_cast<int>(state.range(0)));
    Walk walk(mesh);
    const float down[3] = {0, -1, 0};
    physics::RayHit hit;
    for (auto _ : state) {
        const float origin[3] = {walk.next(), 200.0f, walk.next()};
        benchmark::DoNotOptimize(mesh.raycast(origin, down, 1000.0f, hit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundRay)->Arg(20000)->Arg(200000)->Arg(1000000);

// Rays as a race casts them: eight cars crossing the field on straight lines at 30 m/s (50 units a
// 1/60 s step), each casting its four tyre rays every step. Nearby queries follow one another, as
// they do in a race, so this measures the lookup rather than the memory misses of random points.
void BM_GroundRayAlongCars(benchmark::State& state) {
    const auto& mesh = heightField(static_cast<int>(state.range(0)));
    const float extent = float(mesh.columns) * mesh.cellSize;
    constexpr int kCars = 8;
    constexpr float kStepLength = 50.0f;
    constexpr float kTyres[4][2] = {{-80, 130}, {80, 130}, {-80, -130}, {80, -130}};
    float x[kCars], z[kCars], dx[kCars], dz[kCars];
    for (int car = 0; car < kCars; ++car) {
        const float heading = 0.7f * static_cast<float>(car) + 0.3f;
        x[car] = extent * (0.1f + 0.1f * static_cast<float>(car));
        z[car] = extent * (0.9f - 0.1f * static_cast<float>(car));
        dx[car] = kStepLength * std::cos(heading);
        dz[car] = kStepLength * std::sin(heading);
    }
    const auto wrap = [extent](float v) { return v < 200 ? v + extent - 400 : v > extent - 200 ? v - extent + 400 : v; };
    const float down[3] = {0, -1, 0};
    physics::RayHit hit;
    int car = 0, tyre = 0;
    for (auto _ : state) {
        const float origin[3] = {x[car] + kTyres[tyre][0], 200.0f, z[car] + kTyres[tyre][1]};
        benchmark::DoNotOptimize(mesh.raycast(origin, down, 1000.0f, hit));
        if (++tyre == 4) {
            tyre = 0;
            if (++car == kCars) {
                car = 0;
                for (int c = 0; c < kCars; ++c) {
                    x[c] = wrap(x[c] + dx[c]);
                    z[c] = wrap(z[c] + dz[c]);
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundRayAlongCars)->Arg(20000)->Arg(200000)->Arg(1000000);

void BM_Gather500(benchmark::State& state) {
    const auto& mesh = heightField(static_cast<int>(state.range(0)));
    Walk walk(mesh);
    std::vector<std::uint32_t> triangles, walls;
    for (auto _ : state) {
        const float x = walk.next(), z = walk.next();
        mesh.gather(x, z, x + 500.0f, z + 500.0f, triangles, walls);
        benchmark::DoNotOptimize(triangles.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Gather500)->Arg(20000)->Arg(200000)->Arg(1000000);

}  // namespace
