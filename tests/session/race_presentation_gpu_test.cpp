// The pause menu and the opening's caption drawn on the real GPU device and read back: a virtual
// SDL gamepad's DOWN moves the pause menu's high colour one row, and the caption's letters stand
// at (60, height - 90) with the district's line below.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "core/layers.h"
#include "gamedata/languages.h"
#include "platform/window.h"
#include "race/replay.h"
#include "session/pause_menu.h"
#include "session/race_opening.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/game_text.h"
#include "tests/support/green_menu_rows.h"
#include "tests/support/gpu_test.h"
#include "tests/support/intro_camera.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"

namespace {

using testing_support::uiElement;
bool lit(const gfx::Capture& capture, int x, int y) { return testing_support::pixelRgb(capture, x, y)[0] > 128; }

TEST(PauseMenuOnSdl, PadDownMovesTheHighColourOneRow) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    testing_support::TempDir dir;
    testing_support::UiGame game;
    testing_support::addGreenMenuWindow(game, "hud_pause", {"continue", "restart", "quit"});
    assets::UiWindow plain;
    plain.elements = {uiElement("Box", "PICTURE", 0, 0, 1, 1)};
    game.window("restart_race", plain);
    game.window("closedown", plain);
    play::ScreenSettings settings;
    settings.gameFolder = game.write(dir).string();

    auto window = platform::createWindow("pause menu test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        play::PauseMenu menu(*device, settings, {}, {}, "", {});
        ui_testing::UiPath path;
        platform::InputState state;
        float clock = 0;
        const auto frame = [&] {
            return testing_support::drawInto(*device, 1280, 720, [&] {
                menu.draw(*device, 1280, 720, clock, ui_testing::UiPath::kStep);
            });
        };
        const auto step = [&] {
            window->pollEvents(state);
            path.actions.update(window->devices(), ui_testing::UiPath::kStep);
            clock += ui_testing::UiPath::kStep;
            return menu.update(path.actions, ui_testing::UiPath::kStep);
        };

        menu.open(path.actions);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(step(), 0);
        testing_support::expectGreenMenuRows(frame(), 0);
        // The high row's captions pulse down to a quarter of the green and back: through one
        // whole pulse (two thirds of a second) the row reads as the high one at every step.
        for (int i = 0; i < 40; ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + " of the pulse");
            EXPECT_EQ(step(), 0);
            testing_support::expectGreenMenuRows(frame(), 0);
        }

        testing_support::VirtualPad pad(*window, state);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        testing_support::tapPadButton(pad, *window, SDL_GAMEPAD_BUTTON_DPAD_DOWN, step,
                                      [&] { return menu.pauseWindow->menus->find("MENU")->selected != 0; });
        EXPECT_EQ(menu.state, play::PauseMenu::kMenu);
        testing_support::expectGreenMenuRows(frame(), 1);

        window->pollEvents(state);
    }
    device.reset();
    window.reset();
}

// The race driver as the opening sees it, standing still.
class StillDriver : public play::RaceOpening::Driver {
public:
    core::Vec3 followedPosition() const override { return {}; }
    void releaseStart(float) override {}
};

class RaceOpeningOnSdl : public testing_support::GpuTest {
protected:
    void TearDown() override {
        core::setLayers({});
        GpuTest::TearDown();
    }
};

TEST_F(RaceOpeningOnSdl, TheCaptionStandsAtTheLowerLeftWithTheDistrictBelow) {
    assets::setLanguage(assets::englishLanguage());
    testing_support::TempDir dir;
    std::vector<std::string> lines(1799);
    lines[1798] = "AAA";
    testing_support::DatWriter scripts;
    scripts.stored(assets::englishLanguage().text, testing_support::gameTextFile(lines));
    scripts.stored("loop_intro.cam", testing_support::writeIntroCamera(
                                         {{30, {testing_support::makeIntroKey(1, 0, 0, 0)}}}));
    testing_support::UiGame ui;
    assets::UiWindow hud;
    hud.elements = {uiElement("Box", "HUD", 0, 0, 0, 0)};
    ui.window("hud_race", hud);
    ui.font("concielian12", 800, testing_support::blockFont("A'B", 10, 20, 20, 12));
    ui.font("concielian12", 1280, testing_support::blockFont("A'B", 10, 20, 20, 12));
    const std::string folder = ui.write(dir).string();
    scripts.write(dir, "scripts.dat");
    dir.write("program/config/districts.toml", "docks = \"B\"\n");
    core::setLayers({(dir.path() / "program").string(), {}});

    StillDriver driver;
    game::Replay replay;
    play::RaceOpening opening(folder, "docks", "loop", {}, nullptr, driver, replay);
    ASSERT_EQ(opening.state, 1);
    ui_testing::UiPath path;
    opening.update(5, path.actions, path.actions);
    scene::UiScreen screen(*device, folder, "hud_race");
    const gfx::Capture capture = drawInto(1280, 720, [&] { opening.drawCaption(*device, screen, 1280, 720); });

    int left = 1280;
    int firstLineBottom = -1;
    int lowest = -1;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            if (lit(capture, x, y)) {
                left = std::min(left, x);
                lowest = y;
                if (y < 630)
                    firstLineBottom = y;
            }
    EXPECT_EQ(left, 60);
    EXPECT_EQ(firstLineBottom, 629);  // the first line's letters end on the line at 720 - 90
    EXPECT_GT(lowest, 640);           // the district's line lies below it
    // Letter blocks along a row: "AAA", then "'B'" with its quotes.
    const auto blocks = [&](int y) {
        int count = 0;
        for (int x = 1; x < 1280; ++x)
            count += lit(capture, x, y) && !lit(capture, x - 1, y) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(blocks(firstLineBottom - 2), 3);
    EXPECT_EQ(blocks(lowest - 2), 3);
}

}  // namespace
