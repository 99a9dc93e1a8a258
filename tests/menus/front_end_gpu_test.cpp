// The front end end to end on the real GPU device, driven by a virtual SDL gamepad through the
// "UI" actions, the key reader and the menu input as the shell drives it: each window is told
// apart in the read-back frame by the colour of its own box, and the test plays the shell's part
// of an arcade race.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "gamedata/languages.h"
#include "menus/front_end.h"
#include "platform/window.h"
#include "session/arcade_race_config.h"
#include "tests/menus/front_end_fixture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/game_text.h"
#include "tests/support/gpu_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_definition.h"
#include "tests/support/ui_game.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"

namespace {

using testing_support::uiElement;

// The size of the frame that is drawn and read back. It does not depend on the 64 by 48 window
// made below, but the sample points in pixels further down only fit this size.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Ten circuits on the route "Circuit": two normal series.
std::string tenCircuits() {
    std::string text;
    // Numbers the races from 1 as the script does, while the progress counts them from 0: "[Race]
    // 3" here is races[2] of series 0 there.
    for (int i = 1; i <= 10; ++i)
        text += "[Race] " + std::to_string(i) + "\n Type Circuit\n Location Circuit\n Car PLAYER Racer 0\n[EndRace]\n";
    return text;
}

// The route the test walks from top to bottom. The loading window has two ways out, "news" and
// "done", and the win reported further down has to take the first; the timed news window then
// leads on to the results by itself.
const char* const kFlow = R"(
[window.disclaimer]
kind = "timed"
time = 0.2
next = "intro"
[window.intro]
kind = "movie"
skip = "fresh"
next = "press"
[window.press]
kind = "pressstart"
next = "main"
[window.main]
kind = "menu"
on.arcade = "goto series"
on.quit = "quit"
[window.series]
kind = "arcadeseries"
on.select = "goto races"
[window.races]
kind = "arcaderaces"
on.select = "goto loading"
[window.loading]
kind = "arcadeloading"
on.news = "goto news"
on.done = "goto races"
[window.news]
kind = "timed"
time = 0.2
next = "results"
[window.results]
kind = "arcaderesults"
on.ok = "goto races"
on.complete = "goto races"
)";

// A window filling the output with one colour (alpha, red, green, blue words), under a green menu
// of the given id whose items are the given actions.
assets::UiWindow colourPage(const std::string& colour, const std::string& menu,
                            const std::vector<std::string>& actions) {
    assets::UiWindow window;
    assets::UiElement items = testing_support::greenMenu(actions);
    items.id = menu;
    window.elements = {uiElement("Box", "PAPER", 0, 0, 1, 1, {"Colour " + colour}), items};
    return window;
}

std::array<int, 3> pixelAt(const gfx::Capture& capture, int x, int y) {
    // Pixels lie row after row, four bytes each, so (1200, 700) in a frame 1280 wide starts at
    // (700 * 1280 + 1200) * 4 = 3588800. The fourth byte, alpha, is left out of the result, and
    // at() throws for a point outside the frame instead of reading past it.
    const std::size_t i = (static_cast<std::size_t>(y) * capture.width + static_cast<std::size_t>(x)) * 4;
    return {capture.pixels.at(i), capture.pixels.at(i + 1), capture.pixels.at(i + 2)};
}

// The menu row whose first glyph shows the high colour (rows of 39 pixels from y 72), or -1.
int greenRow(const gfx::Capture& capture) {
    // Samples one point per row, at y 87, 126, 165, 204 and 243. The colour is tested by limits,
    // not for equality, so a row that has nearly reached the high colour counts too; the paper of
    // the race list (0, 0, 128) fails on its green.
    for (int row = 0; row < 5; ++row) {
        const auto colour = pixelAt(capture, 146, 72 + 39 * row + 15);
        if (colour[1] > 120 && colour[0] < 40 && colour[2] < 40)
            return row;
    }
    return -1;
}

TEST(FrontEndOnSdl, APadPlaysFromTheDisclaimerThroughAnArcadeRaceAndQuits) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // SDL drops joystick events while the program has no focused window unless this hint is on,
    // and the virtual pad's presses must arrive whoever has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The override priority beats a driver named in the environment, so the test makes no sound
    // and needs no sound card.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    assets::setLanguage(assets::englishLanguage());

    testing_support::TempDir dir;
    testing_support::UiGame game;
    const std::vector<std::string> none;
    // The colour words start with alpha, which the read-back triple leaves out: "255 255 0 0" is
    // read as {255, 0, 0}. No two windows of this test share a colour, so one pixel tells which of
    // them was drawn.
    game.window("disclaimer", colourPage("255 255 0 0", "MENU", none));
    assets::UiWindow intro = colourPage("255 0 0 255", "MENU", none);
    // The movie covers only a tenth of the frame each way, from 0.7 on, so the sample point at
    // (1200, 700) still shows the box.
    intro.elements.push_back(uiElement("Movie", "MOVIE", 0.7f, 0.7f, 0.1f, 0.1f, {"Movie intro"}));
    game.window("intro", intro);
    game.window("press", colourPage("255 255 255 0", "MENU", none));
    game.window("main", colourPage("255 0 255 255", "MENU", {"arcade", "quit"}));
    game.captions("english", "main", "eng", {"aaaa"});
    game.window("series", colourPage("255 255 0 255", "CHAMPIONSHIP_MENU", none));
    game.window("races", colourPage("255 0 0 128", "RACE_MENU", {"race", "race", "race", "race", "race"}));
    game.window("loading", colourPage("255 128 0 0", "MENU", none));
    game.window("news", colourPage("255 128 128 0", "MENU", none));
    game.window("results", colourPage("255 0 128 128", "MENU", none));
    game.font("body", 800, testing_support::blockFont("a0123456789", 16, 20, 20, 24));
    const std::string folder = game.write(dir).string();
    testing_support::DatWriter()
        .stored("english.txt", testing_support::gameTextFile(std::vector<std::string>(2000, "aaaa")))
        .stored("arcaderaces.txt", tenCircuits())
        .write(dir, "scripts.dat");
    for (const char* archive : {"cartextures.dat", "models.dat", "textures.dat", "mesh.dat"})
        testing_support::DatWriter().write(dir, archive);
    assets::TrackDefinition tdf;
    tdf.name = "Docks";
    // The races name only "Circuit". The track's own name, "Docks", appears nowhere in their
    // script, so finding it in the race's configuration later proves that the route was looked up
    // in the track files.
    tdf.routes.push_back({"Circuit.wld", {}});
    testing_support::DatWriter().stored("docks.tdf", testing_support::writeTdf(tdf)).write(dir, "tracks/Docks.dat");

    auto window = platform::createWindow("front end test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        play::ScreenSettings settings;
        settings.gameFolder = folder;
        frontend::Flow flow;
        flow.add(kFlow, "frontend.toml");
        game::Options options;
        front_end_testing::OpenFrontEnd frontEnd(*device, settings, flow, std::vector<std::string>(2000, "aaaa"),
                                                 "disclaimer", options, [] {});
        // Races 1 and 4 are won already: the first to play is the second, and a third win in
        // the series opens the next one.
        frontEnd.arcade_.progress_->series[0].races[0].completed = true;
        frontEnd.arcade_.progress_->series[0].races[3].completed = true;

        ui_testing::UiPath path;
        platform::InputState state;
        float clock = 0;
        // One frame of the shell: input, one menu step, drawing into a frame read back.
        const auto frame = [&] {
            // The order matters: the pad's events are taken in first, then the actions are updated
            // from the devices, the keys are read from the actions and the menu code is made from
            // the keys. Any other order would step the menus on the input of the frame before.
            window->pollEvents(state);
            path.actions.update(window->devices(), ui_testing::UiPath::kStep);
            const frontend::UiKeys keys = path.reader.read(path.actions);
            const frontend::UiCode code = path.input.step(keys, ui_testing::UiPath::kStep);
            // Directions do not count as a press, only as something held.
            const bool pressed = keys.start || keys.select || keys.back;
            const bool held = pressed || keys.up || keys.down || keys.left || keys.right;
            frontEnd.step(code, keys, pressed, held, ui_testing::UiPath::kStep);
            clock += ui_testing::UiPath::kStep;
        };
        const auto capture = [&] {
            return testing_support::drawInto(*device, kWidth, kHeight, [&] {
                frontEnd.draw(*device, kWidth, kHeight, clock, ui_testing::UiPath::kStep);
            });
        };
        const auto until = [&](const std::function<bool()>& done) {
            // The condition is checked before each frame, so one that already holds costs no
            // frame. The limit of 600 frames turns a window that never comes into a failure
            // instead of a hang, and the last call of done() also sees what the 600th frame
            // changed.
            for (int i = 0; i < 600 && !done(); ++i)
                frame();
            return done();
        };
        const auto on = [&](const char* name) {
            // A window counts as reached only once no move is pending, so the next press cannot
            // fall into a change of windows.
            return until([&] { return frontEnd.navigator_.top() == name && !frontEnd.navigator_.pending(); });
        };
        const auto paper = [&] { return pixelAt(capture(), 1200, 700); };
        testing_support::VirtualPad pad(*window, state);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        const auto press = [&](SDL_GamepadButton button) {
            // The button stays down for two frames, and after its release frames run until the
            // device state shows it up. Without that wait a second press of the same button could
            // merge with the first and go unnoticed.
            SDL_SetJoystickVirtualButton(pad.joystick, button, true);
            frame();
            frame();
            SDL_SetJoystickVirtualButton(pad.joystick, button, false);
            until([&] { return !window->devices().gamepads.front().buttons[button]; });
        };

        ASSERT_TRUE(on("disclaimer"));
        EXPECT_EQ(paper(), (std::array<int, 3>{255, 0, 0}));
        ASSERT_TRUE(on("intro")) << "the timed window leaves by itself";
        EXPECT_EQ(paper(), (std::array<int, 3>{0, 0, 255}));
        for (int i = 0; i < 30; ++i)
            frame();
        EXPECT_EQ(frontEnd.navigator_.top(), "intro") << "its movie never plays, so only a press ends it";
        press(SDL_GAMEPAD_BUTTON_SOUTH);
        ASSERT_TRUE(on("press"));
        EXPECT_EQ(paper(), (std::array<int, 3>{255, 255, 0}));
        press(SDL_GAMEPAD_BUTTON_START);
        ASSERT_TRUE(on("main"));
        EXPECT_EQ(paper(), (std::array<int, 3>{0, 255, 255}));
        press(SDL_GAMEPAD_BUTTON_SOUTH);
        ASSERT_TRUE(on("series"));
        EXPECT_EQ(paper(), (std::array<int, 3>{255, 0, 255}));
        press(SDL_GAMEPAD_BUTTON_SOUTH);
        ASSERT_TRUE(on("races"));
        for (int i = 0; i < 90; ++i)  // the rows slide in one after another
            frame();
        gfx::Capture list = capture();
        EXPECT_EQ(pixelAt(list, 1200, 700), (std::array<int, 3>{0, 0, 128}));
        EXPECT_EQ(greenRow(list), 1);
        press(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
        for (int i = 0; i < 30; ++i)  // the high colour eases to the new row
            frame();
        list = capture();
        EXPECT_EQ(greenRow(list), 2);
        press(SDL_GAMEPAD_BUTTON_SOUTH);
        ASSERT_TRUE(on("loading"));
        EXPECT_EQ(paper(), (std::array<int, 3>{128, 0, 0}));
        ASSERT_TRUE(until([&] { return frontEnd.raceRequested_; }));
        ASSERT_TRUE(frontEnd.arcadeRace_);
        // The high colour was on row 2 counted from 0, which is race number 3. The progress is
        // asked for the same race as (0, 2) after the results.
        EXPECT_EQ(frontEnd.arcadeRace_->number, 3);

        // The shell's part: the race's set-up from the pending race, then its result.
        play::TrackSession::Config config;
        EXPECT_TRUE(play::arcadeRaceConfig(folder, *frontEnd.arcadeRace_, frontEnd.arcadeRace_->number, config));
        EXPECT_EQ(config.trackName, "Docks");
        frontEnd.audio_.stopMusic();
        frontEnd.releaseForRace();
        game::ArcadeProgress::Result won;
        won.finished = true;
        won.place = 1;
        frontEnd.raceEnded({won});
        // With races 1 and 4 won beforehand, this is the third win of the series. It opens the
        // next one, and that is the news which sends the loading window to "news" and not straight
        // to "done".
        EXPECT_TRUE(frontEnd.news_);
        ASSERT_TRUE(on("news"));
        EXPECT_EQ(paper(), (std::array<int, 3>{128, 128, 0}));
        ASSERT_TRUE(on("results"));
        EXPECT_EQ(paper(), (std::array<int, 3>{0, 128, 128}));
        press(SDL_GAMEPAD_BUTTON_SOUTH);
        ASSERT_TRUE(on("races"));
        EXPECT_TRUE(frontEnd.arcade_.progress_->completed(0, 2));

        // Goes to the main menu directly, as the flow has no route from the race list back to it.
        // One step down from "arcade" is "quit".
        frontEnd.navigator_.request(frontend::Navigator::Move::Goto, "main");
        ASSERT_TRUE(on("main"));
        press(SDL_GAMEPAD_BUTTON_DPAD_DOWN);
        press(SDL_GAMEPAD_BUTTON_SOUTH);
        EXPECT_TRUE(frontEnd.quit_);
        window->pollEvents(state);
    }
    // The inner block has ended by now, so the pad and the front end, which were given the window
    // and the device, are gone before either is destroyed. The device goes before the window it
    // was made on.
    device.reset();
    window.reset();
}

}  // namespace
