// One race HUD frame: the presenter's update and live respect for an 8-car race with every
// number changing, then a HUD window of about 60 elements drawn at 1920 x 1080 on a device that
// only counts draws (fonts and textures cached after the first frame). frame_share is the CPU
// time of one frame as a fraction of a 1/60 s frame (goal: 0.02 at most).
#include <benchmark/benchmark.h>

#include "bench/counting_device.h"
#include "bench/frame_meter.h"

#include "race/race_session.h"
#include "session/hud_window.h"
#include "session/race_hud.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/race_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/ui_screen.h"

namespace {

using bench_support::CountingDevice;

// Measures the CPU cost of one HUD frame with race fields written by hand rather than simulated. A
// layout of 58 elements is written to a temporary game folder, and a UI screen built from it draws
// to a device that counts draws. Each step changes the race, passes it through the HUD presenter
// into the window, feeds the respect display, then draws. The ids in the layout tie presenter and
// window together, and one unmeasured step must run before the meter is created.
assets::UiWindow hudLayout() {
    using testing_support::uiElement;
    assets::UiWindow window;
    const char* texts[] = {"POS1", "POSTH1", "POSNUM1", "LAP1", "LAPNUM1", "TIME1", "BEST", "LR_TIME1",
                           "LR_LAPTIME1", "SPEED1", "GEAR1", "MPH1", "MSG1", "SPLIT1", "CARAHEAD", "CARBEHIND",
                           "DRIVERAID1", "RESPECT", "RESPECT_TEXT", "SCORE", "POINTS", "COMBO", "TOPSCORE",
                           "REGIONMESSAGE", "WR_TIME1", "WR_LAPTIME1"};
    int i = 0;
    for (const char* id : texts) {
        const float x = static_cast<float>(i % 4) * 0.25f, y = static_cast<float>(i / 4) * 0.07f;
        window.elements.push_back(uiElement("Text", id, x, y, 0.2f, 0.05f, {"Font digits 255 255 255 255"}));
        ++i;
    }
    for (int b = 0; b < 26; ++b) {
        const float x = static_cast<float>(b % 6) * 0.16f, y = 0.55f + static_cast<float>(b / 6) * 0.08f;
        window.elements.push_back(uiElement("Box", "DIGITAL_BG_" + std::to_string(b), x, y, 0.15f, 0.07f,
                                            {"Texture panel", "Colour 200 255 255 255"}));
    }
    window.elements.push_back(uiElement("Dial", "REVS1", 0.8f, 0.7f, 0.15f, 0.2f,
                                        {"Texture panel", "NeedleData -2 2 0.5 0.5 0.4 0.05 0.1", "NeedleTexture needle"}));
    window.elements.push_back(uiElement("Box", "REVSBG1", 0.8f, 0.7f, 0.15f, 0.2f, {"Texture panel"}));
    for (const char* id : {"NOSMETER1", "TURBO1"})
        window.elements.push_back(uiElement("Meter", id, 0.6f, 0.9f, 0.3f, 0.03f, {"MeterTexture panel"}));
    window.elements.push_back(uiElement("Box", "COUNTDOWN1", 0.4f, 0.1f, 0.2f, 0.2f, {"Texture panel"}));
    window.elements.push_back(uiElement("Box", "WRONGWAY1", 0.4f, 0.3f, 0.2f, 0.1f, {"Texture panel"}));
    return window;
}

// Stands in for the live respect source with values derived from one frame counter, so each run
// repeats the same sequence.
class BenchFeed : public game::RespectFeed {
public:
    void start() override {}
    // Ignores its arguments, which is why the step can pass a null pointer for the vector.
    void update(const game::RaceSession&, const std::vector<int>*, float) override { ++frame; }
    bool numberShown() const override { return true; }
    // Changes every 7 frames and starts negative: frame 7 gives -39, frame 280 gives 0, so both
    // signs get formatted.
    int estimate() const override { return frame / 7 - 40; }
    std::vector<Message> takeMessages() override {
        // One message every 30 frames. The counter is not reset here, so a second call within the
        // same frame would return the message again.
        if (frame % 30 != 0)
            return {};
        return {{"Clean pass", true, false}};
    }
    bool shownAtFinish() const override { return true; }
    int bestCar() const override { return 0; }
    int collection() const override { return 0; }
    int frame = 0;
};

void HudFrame(benchmark::State& state) {
    // Declared first and so destroyed last, which keeps the written game files in place while the
    // screen exists.
    testing_support::TempDir dir;
    testing_support::UiGame game;
    game.window("hud_race", hudLayout());
    // The names panel, needle and digits must match those in the layout's property strings.
    game.texture("panel", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 64, 64, 1));
    game.texture("needle", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 8, 64, 1));
    game.font("digits", 1280, testing_support::upperCaseBlockFont());
    CountingDevice device;
    scene::UiScreen screen(device, game.write(dir).string(), "hud_race");
    play::HudWindow window(&screen);

    game::RaceSession race(testing_support::makeRaceSpline(), nullptr, 3, 0);
    for (int i = 0; i < 8; ++i)
        race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0,
                    {testing_support::roadCarHull(), testing_support::roadCarHull()}, 1, false, {});
    race.placeOnGrid(0);
    std::vector<std::string> lines;
    // Numbered strings give every index from 0 to 1999 a distinct text.
    for (int i = 0; i < 2000; ++i)
        lines.push_back("LINE " + std::to_string(i));
    game::RaceHud::Options options;
    options.recordTime = 80;
    game::RaceHud hud(window, lines, options);
    for (int i = 0; i < 8; ++i) {
        const float colour[3] = {0.1f * static_cast<float>(i), 0.5f, 1};
        hud.setCarColour(i, colour);
    }
    // Car 0 is the one followed, and each later update passes the same index.
    hud.open(race, 0);
    BenchFeed feed;

    const float dt = 1.0f / 60;
    float clock = 0;
    int frame = 0;
    // The session is never stepped; the fields the HUD reads are assigned directly, which keeps
    // physics out of the measured time.
    const auto step = [&] {
        ++frame;
        clock += dt;
        race.clock = clock;
        for (std::size_t i = 0; i < race.cars.size(); ++i) {
            auto& car = race.cars[i];
            // Laps advance every 600 frames, or ten seconds: frame 599 is lap 1, frame 600 is lap
            // 2.
            car.progress.lap = 1 + frame / 600;
            car.progress.lapTime = clock;
            // Car 0 gains 800 units a second and car 7 gains 100, so the gaps between neighbours
            // keep growing.
            car.progress.raceDistance = clock * 100 * static_cast<float>(8 - i);
            // Places rotate once every 60 frames and stay a permutation of 1 to 8: at frame 60 car
            // 0 is 2nd and car 7 is 1st.
            car.place = 1 + static_cast<int>((i + static_cast<std::size_t>(frame / 60)) % 8);
            // Cycles through gears 2 to 6, holding each for 20 frames.
            car.vehicle->gearbox.gear = 2 + (frame / 20) % 5;
            car.vehicle->state.engineSpeed = 200 + static_cast<float>(frame % 300);
            car.splitEvents = frame / 90;
            // Steps through 0.5, -0.5 and -1.5, so the sign of the split changes too.
            car.lastSplitDelta = 0.5f - static_cast<float>(frame % 3);
        }
        race.cornerWarning.shown = (frame / 45) % 7;
        race.advisorySpeed = 20 + static_cast<float>(frame % 40);
        hud.update(race, 0, dt);
        // The feed advances before the HUD reads it, so the estimate and messages belong to the
        // current frame.
        feed.update(race, nullptr, dt);
        hud.respect(feed, dt);
        screen.draw(device, 1920, 1080, clock);
    };
    step();  // fills the caches
    // Created after the warm-up step, so the first loading of fonts and textures comes before the
    // measured frames.
    const bench_support::FrameMeter meter(device);
    for (auto _ : state)
        step();
    meter.report(state);
}
BENCHMARK(HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
