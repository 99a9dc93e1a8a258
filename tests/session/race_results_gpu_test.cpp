// The race results window drawn on the real GPU device and read back: a virtual SDL gamepad's DOWN
// moves the results menu's high colour one row.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "gamedata/languages.h"
#include "platform/window.h"
#include "race/race_session.h"
#include "scene/track_model.h"
#include "session/race_screen.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/display.h"
#include "tests/support/game_text.h"
#include "tests/support/green_menu_rows.h"
#include "tests/support/gpu_test.h"
#include "tests/support/race_fixture.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"

namespace {

using testing_support::uiElement;

// One player's car that the test finishes.
class FinishingDriver : public play::RaceScreenDriver {
public:
    FinishingDriver() : race(testing_support::makeRaceSpline(), nullptr, 1, 0) {
        race.addCar("car0", testing_support::roadCarDynamics(), true, {}, 1, false, {});
    }
    const game::RaceSession& session() const override { return race; }
    bool replaying() const override { return false; }
    bool recording() const override { return false; }
    int viewedIndex() const override { return 0; }
    std::array<float, 3> carColour(int) const override { return {1, 1, 1}; }
    std::vector<scene::RaceMap::Marker> mapMarkers() const override { return {}; }

    // Public, so that the test can write the finish straight into the session instead of driving a
    // lap.
    game::RaceSession race;
};

TEST(RaceResultsOnSdl, PadDownMovesTheHighColourOneRow) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // SDL drops gamepad events while no window of the program has the focus, and a test window may
    // not get it. The hint lets the virtual pad's press through all the same.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    assets::setLanguage(assets::englishLanguage());
    testing_support::TempDir dir;
    testing_support::SmallTrack smallTrack = testing_support::makeSmallTrack();
    // Each of the 400 lines reads "T", so any text the screen looks up below 400 exists and the
    // menu rows differ by colour and place, not by wording.
    smallTrack.gameArchives["scripts.dat"][assets::englishLanguage().text] =
        testing_support::gameTextFile(std::vector<std::string>(400, "T"));
    testing_support::writeSmallTrack(dir, smallTrack);

    testing_support::UiGame game;
    testing_support::addGreenMenuWindow(game, "hud_race_results", {"restart", "replay", "quit"});
    assets::UiWindow plain;
    // A box of no size: the HUD and completion windows load but cover none of the pixels that are
    // read back.
    plain.elements = {uiElement("Box", "PICTURE", 0, 0, 0, 0)};
    game.window("hud_race", plain);
    game.window("hud_race_complete", plain);
    play::ScreenSettings settings;
    settings.gameFolder = game.write(dir).string();

    auto window = platform::createWindow("race results test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        scene::TrackModel track(*device, settings.gameFolder, smallTrack.name, 0, "noon", false, "");
        FinishingDriver driver;
        play::RaceScreen screen(*device, settings, &track, &driver, nullptr, nullptr, nullptr);
        ui_testing::UiPath path;
        platform::InputState state;
        float clock = 0;
        // One frame without drawing. Events are polled before the actions are updated, so that a
        // press reaches the menu in the same step. The race's step count and the screen's clock
        // then advance together, and the menu's choice is returned, 0 for none.
        const auto step = [&] {
            window->pollEvents(state);
            path.actions.update(window->devices(), ui_testing::UiPath::kStep);
            ++driver.race.steps;
            clock += ui_testing::UiPath::kStep;
            screen.finish(*device, clock);
            return screen.menu(path.actions);
        };
        // A finish made by hand: the one car is first after 1 s, and the finisher count has to
        // agree with its place.
        driver.race.cars[0].finished = true;
        driver.race.cars[0].place = 1;
        driver.race.cars[0].finishTime = 1;
        driver.race.finishers = 1;
        // The bound of 600 steps turns a results window that doesn't open into a failed assertion
        // rather than an endless loop.
        for (int i = 0; i < 600 && !screen.resultsWindow; ++i)
            step();
        ASSERT_TRUE(screen.resultsWindow);
        // The menu need not open on its first row, so the selection is put there to make one DOWN
        // lead to row 1.
        screen.resultsWindow->setSelected("MENU", 0);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(step(), 0);

        // The high row shows the menu's green, the others white.
        const auto expectRow = [&](int high) {
            // Draws into a 1280x720 target, so the 64x48 window's own size has no part in the rows
            // compared.
            testing_support::expectGreenMenuRows(testing_support::drawInto(*device, 1280, 720, [&] {
                                                     screen.draw(*device, true, false, clock);
                                                 }),
                                                 high);
        };
        expectRow(0);

        testing_support::VirtualPad pad(*window, state);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        // The tap ends as soon as the selection leaves row 0, not when it reaches row 1. A press
        // that jumped two rows would therefore end it too and fail the next check.
        testing_support::tapPadButton(pad, *window, SDL_GAMEPAD_BUTTON_DPAD_DOWN, step,
                                      [&] { return screen.resultsWindow->state("MENU").selected != 0; });
        EXPECT_EQ(screen.resultsWindow->state("MENU").selected, 1);
        expectRow(1);

        window->pollEvents(state);
    }
    // The block has ended, so the screen and track built on the device are gone before it, and the
    // device goes before the window it was created for.
    device.reset();
    window.reset();
}

}  // namespace
