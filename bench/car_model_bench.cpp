// One race frame's draw list built on a device that only counts: the generated large track
// (update, its spinners and movers, view set-up, drawing, sun) and eight generated cars (placement, four wheel poses,
// lights, drawing). Reports the CPU time per frame and its share of a 1/60 s frame; the goal is a
// share of at most 0.1.
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "scene/car_model.h"
#include "scene/track_model.h"
#include "tests/support/small_car.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

namespace {

using bench_support::CountingDevice;

// A game folder with the large track and a car of realistic size: 40 groups of 600 vertices.
struct RaceScene {
    RaceScene() {
        track = testing_support::makeLargeTrack(20, 40, 10);
        testing_support::writeSmallTrack(dir, track);
        car = testing_support::makeLargeCar(40, 600);
        testing_support::writeSmallCar(dir, car);
    }
    testing_support::TempDir dir;
    testing_support::SmallTrack track;
    testing_support::SmallCar car;
};

void CarsAndTrackFrameDrawList(benchmark::State& state) {
    const RaceScene scene;
    CountingDevice device;
    scene::TrackModel track(device, scene.dir.path().string(), scene.track.name, 0, "noon", false, "");
    std::vector<std::unique_ptr<scene::CarModel>> cars;
    for (int i = 0; i < 8; ++i)
        cars.push_back(std::make_unique<scene::CarModel>(device, scene.dir.path().string(), scene.car.name, nullptr,
                                                         nullptr, false, nullptr, nullptr));

    using Clock = std::chrono::steady_clock;
    double seconds = 0;
    double clock = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        clock += 1.0 / 60;
        track.update(clock);
        track.animate(1.0f / 60);
        gfx::FrameParams params;
        params.eye = {0, 20, -50};
        params.view = core::Mat4::translated({0, -20, 50});
        track.setupFrame(params);
        device.beginFrame(params);
        track.draw(device);
        track.drawSun(device);
        for (std::size_t i = 0; i < cars.size(); ++i) {
            scene::CarModel& car = *cars[i];
            car.setPlacement(core::Mat4::translated({static_cast<float>(i) * 30, 0, static_cast<float>(clock)}));
            for (int w = 0; w < 4; ++w)
                car.setWheelPose(w, 0.1f, w < 2 ? 0.2f : 0, static_cast<float>(clock) * 10);
            car.setLights(i % 2 == 0, false, true);
            car.draw(device);
        }
        device.endFrame();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = perFrame * 1000;
    state.counters["ratio_to_60hz"] = perFrame * 60;
    state.counters["draws"] = static_cast<double>(device.drawsSoFar()) / static_cast<double>(state.iterations());
}
BENCHMARK(CarsAndTrackFrameDrawList)->Unit(benchmark::kMillisecond);

}  // namespace
