// One frame of an 8-car race after the start on the fixture route: the session's update (with
// the race step on the job worker) and its draw (with the race sound job), on a device that only
// counts draws. frame_share is the real time of one frame as a fraction of a 1/60 s frame
// (goal: 0.15 at most).
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"

#include <chrono>

#include "gamedata/languages.h"
#include "session/track_session.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"

namespace {

void RaceSessionFrame(benchmark::State& state) {
    assets::setLanguage(assets::englishLanguage());
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeSessionGame(dir);
    const game::RaceSpec spec = testing_support::sessionRaceSpec("Circuit", 8, 1000);
    play::TrackSession::Config config =
        testing_support::sessionRaceConfig(folder, (dir.path() / "user").string(), &spec);
    config.screenSettings.width = 1920;
    config.screenSettings.height = 1080;

    bench_support::CountingDevice device;
    testing_support::TestWindow window;
    play::TrackSession session(device, window, config);
    session.opening.reset();
    session.driver->session.clock = 0;
    session.driver->session.state = 1;
    constexpr float kFrame = 1.0f / 60;
    float clock = 0;
    const auto frame = [&] {
        session.update(kFrame);
        clock += kFrame;
        session.draw(play::TrackSession::View{}, kFrame, clock, true);
    };
    // The cars get going before the measured frames.
    for (int i = 0; i < 120; ++i)
        frame();

    const unsigned before = device.drawsSoFar();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        frame();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    state.counters["draws"] =
        benchmark::Counter(static_cast<double>(device.drawsSoFar() - before), benchmark::Counter::kAvgIterations);
    state.counters["frame_share"] = seconds.count() / static_cast<double>(state.iterations()) * 60;
}

BENCHMARK(RaceSessionFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
