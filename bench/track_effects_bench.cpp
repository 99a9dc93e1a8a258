// One frame of a race's effect scene on a device that draws nothing: eight cars laying skid marks
// and wheel smoke, rain and screen drops around the camera, a smoking track placement and leaves
// along the racing line. The CPU time is reported as a fraction of a 1/60 s frame.
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"

#include "core/layers.h"
#include "effects/track_effects.h"
#include "race/collision_mesh.h"
#include "race/race_session.h"
#include "scene/car_model.h"
#include "scene/track_model.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/effect_race.h"
#include "tests/support/race_fixture.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <ctime>
#include <memory>

namespace {

using bench_support::CountingDevice;
using testing_support::EffectText;

constexpr int kCars = 8;
constexpr float kFrame = 1.0f / 60.0f;

// The scene the benchmark draws, built once and then moved by hand: the session is never updated,
// so no race step enters the measured time. `cars` holds the address of `session`, so a scene has
// to stay where it was constructed.
struct EffectScene {
    EffectScene() {
        testing_support::EffectRace race;
        race.common = {
            {"fountain", {"BASE_TYPE SMOKE", "NUM_POINTS 60", "EMIT_INTERVAL 0.02"}},
            {"hum", {"BASE_TYPE SMOKE", "NUM_POINTS 30"}},
            {"rain", {"BASE_TYPE RAIN", "NUM_POINTS 600"}},
            {"splash", {"BASE_TYPE SPLASH", "NUM_POINTS 100"}},
            {"drops", {"BASE_TYPE SMEAR", "NUM_POINTS 40"}},
            {"leaves", {"BASE_TYPE LEAVES", "NUM_POINTS 4"}},
            {"tracks_tarmac", {"BASE_TYPE TRACKS"}},
            {"tyre_smoke", {"BASE_TYPE SMOKE", "NUM_POINTS 40", "EMIT_INTERVAL 0.03", "TRIGGER_LEVEL 0.2"}},
            {"chassis_sparks", {"BASE_TYPE SPARKS", "NUM_POINTS 20", "AGE_RANGE 1"}},
            {"wheel_sand", {"BASE_TYPE SPARKS", "NUM_POINTS 10"}},
            {"nitro", {"BASE_TYPE SPARKS", "NUM_POINTS 10"}},
        };
        // Both surfaces name the same two effects, so skid marks and smoke do not depend on which
        // of them a wheel is on.
        race.surfaceEffects =
            "[BeginSurfaceEffect] Road\nSKID tyre_smoke\nTRACKS tracks_tarmac\n[EndSurfaceEffect]\n"
            "[BeginSurfaceEffect] Verge\nSKID tyre_smoke\nTRACKS tracks_tarmac\n[EndSurfaceEffect]\n";
        race.effectTextures = {"gen_shadow", "gen_neon", "lamp_glow", "cable_glow", "car_flare01", "car_flare02",
                               "rainsmear"};
        // The files have to be on disk before the track and car models below load from this
        // folder.
        testing_support::writeEffectRace(game, race);
        program.write("config/scattered-effects.toml", "docks = \"leaves\"\n");
        // The layer makes the scattered-effects file visible while the effects for "docks" are
        // built; the constructor's last line takes it away again, so the process-wide setting does
        // not outlast the set-up.
        core::setLayers({program.path().string(), {}});

        const std::string folder = game.path().string();
        track = std::make_unique<scene::TrackModel>(device, folder, race.track.name, 0, "noon", false, "");
        // A longer racing line through the scene, so that leaves lie along it.
        auto& fast = track->spline.lines["FAST"];
        // The fixture's own points are dropped. The 64 new ones lie 0.1 radians, about 200 units,
        // apart and end at 6.3 radians, just past a full turn. This has to happen before
        // TrackEffects receives the track.
        fast.clear();
        for (int i = 0; i < 64; ++i) {
            const float a = static_cast<float>(i) * 0.1f;
            fast.push_back({2000 * std::cos(a), 0, 2000 * std::sin(a), 8, 1});
        }
        // One model serves all eight cars: the effects get a list that repeats this pointer, so
        // loading and memory do not grow with kCars.
        model = std::make_unique<scene::CarModel>(device, folder, race.car.name, nullptr, nullptr, false, nullptr,
                                                  nullptr);
        for (int i = 0; i < kCars; ++i)
            session.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        // Called once all the cars have been added, so that the whole field is placed.
        session.placeOnGrid(0);
        cars.session = &session;
        cars.models.assign(kCars, nullptr);
        cars.playerModel = model.get();

        // These names have to match effects defined in race.common above.
        game::WeatherPreset preset;
        preset.name = "Rain";
        preset.cameraEffects = {"rain", "splash", "drops"};
        // Built last because it is handed the track, the ground, the cars and the model, which
        // must all be filled in by then.
        effects = std::make_unique<play::TrackEffects>(device, folder, "docks", *track, preset, &ground, &cars,
                                                       std::vector<scene::CarModel*>(kCars, model.get()), 1, false);
        core::setLayers({});
    }

    // Every car skids round a circle, its wheels smoking on the road.
    void driveCars(float time) {
        // Writes straight into the wheel state that a race step would otherwise produce. Cars sit
        // 0.7 radians apart and turn at half a radian per second, so the innermost wheel covers
        // 750 units a second, or 12.5 per frame.
        for (int i = 0; i < kCars; ++i) {
            auto& car = session.cars[static_cast<std::size_t>(i)];
            const float a = time * 0.5f + static_cast<float>(i) * 0.7f;
            for (std::size_t w = 0; w < 4; ++w) {
                auto& wheel = car.effects.wheels[w];
                // Radii of 1500, 1560, 1620 and 1680 give each wheel of a car a track of its own,
                // inside the racing line at 2000.
                const float r = 1500.0f + static_cast<float>(w) * 60.0f;
                wheel.onGround = true;
                wheel.surface = 0;
                // 0.5 lies above the 0.2 that tyre_smoke sets as its TRIGGER_LEVEL.
                wheel.smoke = 0.5f;
                wheel.skid = 0.5f;
                wheel.position = {r * std::cos(a), 0, r * std::sin(a)};
            }
        }
    }

    // Members are destroyed in reverse order, so the order here matters: `effects` goes first,
    // while the track, model, ground and cars it was given still exist, and the device and folders
    // outlive the models made from them.
    testing_support::TempDir game, program;
    CountingDevice device;
    std::unique_ptr<scene::TrackModel> track;
    std::unique_ptr<scene::CarModel> model;
    physics::CollisionMesh ground = physics::flatGround(100000);
    game::RaceSession session{testing_support::makeRaceSpline(), nullptr, 1, 0};
    play::RaceCars cars;
    std::unique_ptr<play::TrackEffects> effects;
};

void TrackEffectsFrame(benchmark::State& state) {
    EffectScene scene;
    play::TrackEffects::View view;
    view.eye = {0, 300, 0};
    view.fovX = 1.2f;
    view.width = 1280;
    view.height = 720;
    // Runs on from the warm-up into the measured frames without a reset, so the cars do not jump
    // when timing starts.
    float time = 0;
    // Half a minute of frames first, so that every effect runs at its steady size.
    for (int i = 0; i < 1800; ++i, time += kFrame) {
        scene.driveCars(time);
        scene.effects->draw(scene.device, view, kFrame, time, 1, 0);
    }
    // Taken after the warm-up, so its 1,800 frames are left out of the draws per frame.
    const unsigned drawsBefore = scene.device.drawsSoFar();
    // std::clock counts the processor time of the whole process, so time spent waiting is left out
    // and work on other threads is included.
    const std::clock_t start = std::clock();
    for (auto _ : state) {
        // The wheels move before the draw, as in the warm-up, so each frame lays marks and smoke
        // at new positions. This small cost is part of the measured time.
        scene.driveCars(time);
        scene.effects->draw(scene.device, view, kFrame, time, 1, 0);
        time += kFrame;
    }
    const double frames = static_cast<double>(state.iterations());
    // For example, 1,000 frames in 2 s of processor time are 0.002 s each, which gives a
    // frame_fraction of 0.12.
    const double cpuSeconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    // The share of a 1/60 s frame that one frame of effects takes on the CPU.
    state.counters["frame_fraction"] = cpuSeconds / frames / kFrame;
    state.counters["draws"] = static_cast<double>(scene.device.drawsSoFar() - drawsBefore) / frames;
}
BENCHMARK(TrackEffectsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
