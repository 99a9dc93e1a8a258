// Benchmark of one vehicle step: the fixture car with a 300-triangle hull and its sphere tree on
// a generated track of 200,000 triangles. Also counts the heap allocations per step after the
// warm-up, which must be none: contact and scratch lists are cleared, not freed.
#include "race/collision_mesh.h"
#include "race/vehicle.h"

#include "tests/support/allocation_watch.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/track_collision.h"

#include <benchmark/benchmark.h>

namespace {

void BM_VehicleStep(benchmark::State& state) {
    const physics::CollisionMesh track(testing_support::makeHeightField(200000, 100), 1000);
    physics::Vehicle car(testing_support::roadCarDynamics(), {},
                         {testing_support::roadCarHull(5), testing_support::roadCarHull(5)});
    const core::Vec3 middle{track.columns * track.cellSize / 2, 100, track.rows * track.cellSize / 2};
    physics::VehicleControls controls;
    controls.throttle = 0.7f;
    controls.steering = 0.3f;
    const std::vector<physics::Vehicle*> cars{&car};
    car.place(middle, 0);
    for (int i = 0; i < 600; ++i)
        car.step(1.0f / 60, controls, &track, cars);
    car.place(middle, 0);
    long long steps = 0;
    const std::size_t allocations = testing_support::allocationsDuring([&] {
        for (auto _ : state) {
            car.step(1.0f / 60, controls, &track, cars);
            // Back to the middle every ten seconds of driving, so the car stays on the track.
            if (++steps % 600 == 0)
                car.place(middle, 0);
        }
    });
    state.counters["allocations_per_step"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(steps));
    state.counters["body_contacts"] = static_cast<double>(car.bodyContactCount());
}
BENCHMARK(BM_VehicleStep)->Unit(benchmark::kMicrosecond);

}  // namespace
