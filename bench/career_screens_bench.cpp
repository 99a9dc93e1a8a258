// A calendar step that moves the focus (35 cells against 30 event slots, the flyer and the
// crew panel) plus the calendar window drawn at 1920 x 1080 on a device that only counts draws.
// frame_share is the CPU time of one step and frame as a fraction of a 1/60 s frame (goal: 0.02
// at most).
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"
#include "bench/frame_meter.h"

#include "career/career.h"
#include "career_screens/career_calendar.h"
#include "tests/support/career_files.h"
#include "tests/support/career_windows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "views/front_end_window.h"

namespace {

void CareerCalendarStepAndFrame(benchmark::State& state) {
    testing_support::TempDir dir;
    testing_support::UiGame game;
    game.window("careercalendar", testing_support::calendarLayout());
    game.font("body", 1280, testing_support::upperCaseBlockFont());
    bench_support::CountingDevice device;
    play::ScreenSettings settings;
    settings.gameFolder = game.write(dir).string();
    play::FrontEndWindow window(device, settings, "careercalendar", "");

    const auto tables = testing_support::careerTablesInCode({"alpha", "beta"});
    core::CrtRandom random;
    game::career::Career career(tables.data, random);
    career.startNew("Bench");
    // Every slot holds an event on the shown days, one a day from today.
    for (std::size_t slot = 0; slot < game::career::kEventSlots; ++slot) {
        game::career::Event& e = career.state.events[slot];
        e = {};
        e.listed = 1;
        e.date = game::career::addDays(career.state.date, static_cast<std::int32_t>(slot));
        e.hostCrew = static_cast<std::uint8_t>(1 + slot % 8);
        e.kind = 4;
        e.crewCount = 3;
        e.carsPerCrew = 1;
        e.laps = 3;
        e.distance = 7.5f;
        e.carClass = static_cast<std::int32_t>(slot % 9);
    }
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back("LINE " + std::to_string(i));
    tarnvale::CareerCalendar calendar(career, lines);
    calendar.open(window, true);
    frontend::UiSounds sounds;
    float clock = 0;
    window.screen->draw(device, 1920, 1080, clock);  // fills the caches
    bool right = true;
    const bench_support::FrameMeter meter(device);
    for (auto _ : state) {
        // Along the first week and back, so every step moves the focus.
        if (calendar.focus->current == "D6-0")
            right = false;
        else if (calendar.focus->current == "D0-0")
            right = true;
        calendar.step(window, right ? frontend::UiCode::Right : frontend::UiCode::Left, sounds);
        calendar.animate(window, 1.0f / 60);
        clock += 1.0f / 60;
        sounds.clock += 1.0 / 60;
        window.screen->draw(device, 1920, 1080, clock);
    }
    meter.report(state);
}
BENCHMARK(CareerCalendarStepAndFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
