// Benchmark of whole race steps: eight computer cars with hulls of 300 triangles, starting as a
// pack on a walled loop of about 200,000 triangles with cells of 1000 units. It reports the mean
// and the 99th percentile of one step as a fraction of the 1/60 s the step stands for, the heap
// blocks one step takes (the budget: one neighbour list per car and one list of the vehicles, 9
// with eight cars), and the replay's bytes per minute in memory and in its file when the
// player's input is analogue.
#include "race/collision_mesh.h"
#include "race/race_session.h"
#include "race/replay.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_collision.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numeric>

namespace {

constexpr float kRaceStep = 1.0f / 60.0f;
constexpr int kMeasuredSteps = 3000;

// The race loop's walls with its road cut into `around` x `across` quads.
const physics::CollisionMesh& denseLoop() {
    static const physics::CollisionMesh mesh = [] {
        constexpr int around = 4000;
        constexpr int across = 25;
        assets::TrackCollision loop =
            testing_support::makeWalledLoop(testing_support::kRaceLoopRadius, testing_support::kRaceLoopWidth, around);
        loop.vertices.clear();
        loop.triangles.clear();
        const float inner = testing_support::kRaceLoopRadius - testing_support::kRaceLoopWidth / 2;
        for (int i = 0; i < around; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / around;
            for (int j = 0; j <= across; ++j) {
                const float r = inner + testing_support::kRaceLoopWidth * static_cast<float>(j) / across;
                loop.vertices.push_back({r * std::cos(angle), 0.0f, r * std::sin(angle)});
            }
        }
        const auto at = [](int i, int j) { return static_cast<std::uint32_t>((i % around) * (across + 1) + j); };
        for (int i = 0; i < around; ++i)
            for (int j = 0; j < across; ++j) {
                loop.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), {0, 1, 0}, 0});
                loop.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j), {0, 1, 0}, 0});
            }
        return physics::CollisionMesh(std::move(loop), 1000.0f);
    }();
    return mesh;
}

void BM_RaceSteps(benchmark::State& state) {
    const physics::CollisionMesh& mesh = denseLoop();
    std::vector<double> seconds;
    seconds.reserve(kMeasuredSteps);
    std::size_t allocations = 0;
    for (auto _ : state) {
        game::RaceSession race(testing_support::makeRaceSpline(), &mesh, 100, 0);
        for (int i = 0; i < 8; ++i)
            race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), false,
                        {testing_support::roadCarHull(5), testing_support::roadCarHull(5)}, 0.8f + 0.03f * i, true,
                        {}, {});
        race.placeOnGrid(0);
        allocations += testing_support::allocationsDuring([&] {
            for (int step = 0; step < kMeasuredSteps; ++step) {
                const auto start = std::chrono::steady_clock::now();
                race.update(kRaceStep, {});
                seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
        });
    }
    std::sort(seconds.begin(), seconds.end());
    const double mean = std::accumulate(seconds.begin(), seconds.end(), 0.0) / static_cast<double>(seconds.size());
    state.counters["mean_of_step"] = mean / kRaceStep;
    state.counters["p99_of_step"] = seconds[seconds.size() * 99 / 100] / kRaceStep;
    state.counters["allocations_per_step"] = static_cast<double>(allocations) / static_cast<double>(seconds.size());
}
BENCHMARK(BM_RaceSteps)->Iterations(1)->Unit(benchmark::kMillisecond);

// A player car fed the controls a computer driver chose for the car beside it, recorded for a
// minute: the replay's size in memory and in its file.
void BM_ReplayBytesPerMinute(benchmark::State& state) {
    const physics::CollisionMesh& mesh = denseLoop();
    std::uintmax_t fileBytes = 0;
    std::size_t memoryBytes = 0;
    for (auto _ : state) {
        game::RaceSession race(testing_support::makeRaceSpline(), &mesh, 100, 0);
        game::Replay replay;
        race.recording = &replay;
        race.addCar("player", testing_support::roadCarDynamics(), true,
                    {testing_support::roadCarHull(), testing_support::roadCarHull()}, 1.0f, false, {}, {});
        race.addCar("guide", testing_support::roadCarDynamics(), false,
                    {testing_support::roadCarHull(), testing_support::roadCarHull()}, 1.0f, true, {}, {});
        race.placeOnGrid(0);
        physics::VehicleControls controls;
        for (int step = 0; step < 60 * 60; ++step) {
            race.update(kRaceStep, controls);
            const auto& decided = race.cars[1].driver.decision;
            controls.throttle = decided.throttle;
            controls.brake = decided.brake;
            controls.steering = decided.steering;
            controls.handbrake = decided.handbrake;
        }
        testing_support::TempDir dir;
        const auto path = dir.path() / "minute.rpl";
        if (!replay.save(path.string()))
            state.SkipWithError("the replay was not saved");
        fileBytes = std::filesystem::file_size(path);
        memoryBytes = replay.steps.size() * sizeof(game::ReplayStep);
    }
    state.counters["memory_bytes"] = static_cast<double>(memoryBytes);
    state.counters["file_bytes"] = static_cast<double>(fileBytes);
}
BENCHMARK(BM_ReplayBytesPerMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
