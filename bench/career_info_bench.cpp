// The cash and respect graph with all nine series on: a select on a series button switches one
// series off or on again (the line list rebuilt), then the window is drawn at 1920 x 1080 on a
// device that only counts draws. frame_share is the CPU time of one step and frame as a
// fraction of a 1/60 s frame (goal: 0.02 at most).
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"
#include "bench/frame_meter.h"

#include "career/career.h"
#include "career_screens/career_info_screens.h"
#include "tests/support/career_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "views/front_end_window.h"

namespace {

void CareerGraphSwitchAndFrame(benchmark::State& state) {
    testing_support::TempDir dir;
    testing_support::UiGame game;
    assets::UiWindow layout;
    for (int n = 1; n <= 9; ++n)
        layout.elements.push_back(testing_support::uiElement(
            "Button", std::to_string(n), 0.05f + 0.1f * static_cast<float>(n - 1), 0.85f, 0.08f, 0.05f,
            {"Font body", n > 1 ? "LeftButton " + std::to_string(n - 1) : "Highlight"}));
    for (const char* text : {"CASH", "CASHTOP", "CASHMID", "RESPTXT1", "RESPTXT2", "RESPTXT3", "RESPTXT4"})
        layout.elements.push_back(testing_support::uiElement("Text", text, 0.02f, 0.1f, 0.1f, 0.04f, {"Font body"}));
    game.window("careerstats", layout);
    game.font("body", 1280, testing_support::upperCaseBlockFont());
    bench_support::CountingDevice device;
    play::ScreenSettings settings;
    settings.gameFolder = game.write(dir).string();
    play::FrontEndWindow window(device, settings, "careerstats", "");

    const auto tables = testing_support::careerTablesInCode({"alpha", "beta"});
    core::CrtRandom random;
    game::career::Career career(tables.data, random);
    career.startNew("Bench");
    for (std::size_t series = 0; series < game::career::kHistorySeries; ++series)
        for (std::size_t i = 0; i < game::career::kHistoryLength; ++i)
            career.state.history[series][i] = static_cast<float>((series * 137 + i * 71) % 1500) * 20.0f;
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back("LINE " + std::to_string(i));
    tarnvale::CareerInfoScreens pages(device, dir.path().string(), lines, false);
    pages.career = &career;
    pages.graphSeries.fill(true);
    pages.openGraph(window);
    frontend::UiSounds sounds;
    float clock = 0;
    window.screen->draw(device, 1920, 1080, clock);  // fills the caches
    const bench_support::FrameMeter meter(device);
    for (auto _ : state) {
        // The focused cash series goes off and on again on alternate steps.
        pages.stepGraph(window, frontend::UiCode::Select, sounds);
        clock += 1.0f / 60;
        sounds.clock += 1.0 / 60;
        window.screen->draw(device, 1920, 1080, clock);
    }
    meter.report(state);
}
BENCHMARK(CareerGraphSwitchAndFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
