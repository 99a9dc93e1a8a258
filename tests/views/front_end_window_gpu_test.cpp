// A front-end window drawn on the real GPU device and read back while codes from a virtual SDL
// gamepad step it through the "UI" actions, the key reader and the auto-repeat; with a movie
// element fed by the movie player.
#include "views/front_end_window.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/green_menu_rows.h"
#include "tests/support/media_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tests/support/ui_game.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"
#include "views/movie_player.h"

namespace {

using testing_support::uiElement;
using Rgb = std::array<int, 3>;

void expectColour(const Rgb& actual, const Rgb& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 40) << what << " channel " << i;
}

TEST(FrontEndWindowOnSdl, PadPressesMoveTheHighlightedRowAndTheMovieShowsEachSecond) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "movies");
    testing_support::makeMedia(dir.path() / "movies", "intro.webm",
                               "-f lavfi -i color=c=red:s=32x16:r=10:d=1 -f lavfi -i color=c=blue:s=32x16:r=10:d=1 "
                               "-filter_complex \"[0:v][1:v]concat=n=2:v=1:a=0\" -c:v libvpx -b:v 1M");
    testing_support::UiGame game;
    assets::UiWindow layout;
    layout.elements = {
        uiElement("Menu", "list", 0.1f, 0.1f, 0.5f, 0.5f,
                  {"Colour 0", "ItemHeight 0.05", "Font body", "HighFont body 255 0 255 0", "Align left",
                   "Transition fade 5", "additem 0 0 a 0", "additem 0 0 b 0", "additem 0 0 c 0"}),
        uiElement("Movie", "clip", 0.7f, 0.1f, 0.2f, 0.2f, {"Movie intro"}),
    };
    game.window("menu", layout);
    game.captions("english", "menu", "eng", {"aaaa"});
    game.font("body", 800, testing_support::blockFont("a", 16, 20, 20, 24));
    play::ScreenSettings settings;
    settings.gameFolder = game.write(dir).string();

    auto window = platform::createWindow("front end test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        play::FrontEndWindow menu(*device, settings, "menu", "");
        play::MoviePlayer player(*device, dir.path().string());
        frontend::Navigator navigator;
        menu.opened(navigator);
        ui_testing::UiPath path;
        platform::InputState state;
        float clock = 0;
        const auto frame = [&] {
            return testing_support::drawInto(*device, 1280, 720, [&] {
                menu.draw(*device, player, 1280, 720, clock, 1.0f / 60);
            });
        };
        // One menu step from the window's devices; the code the step made.
        const auto step = [&] {
            const frontend::UiCode code = path.step(*window, state);
            menu.step(code, ui_testing::UiPath::kStep);
            clock += ui_testing::UiPath::kStep;
            return code;
        };

        // A frame once the movie's element shows its picture with much of `channel`: the decoder
        // thread delivers pictures in its own time.
        gfx::Capture capture;
        const auto frameWithMovie = [&](int channel) {
            testing_support::waitUntil([&] {
                capture = frame();
                if (testing_support::pixelRgb(capture, 1024, 108)[channel] > 200)
                    return true;
                player.advance(0);
                return false;
            });
        };

        // Half a second of menu steps: the items slide in while the menu still fades in.
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ(step(), frontend::UiCode::None);
        frameWithMovie(0);
        expectColour(testing_support::greenMenuGlyph(capture, 0), {0, 0, 0}, "menu still faded out");
        expectColour(testing_support::pixelRgb(capture, 1024, 108), {255, 0, 0}, "movie's first second");

        testing_support::VirtualPad pad(*window, state);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        SDL_Joystick* joystick = pad.joystick;

        // Each press moves the high colour one row down, the first also ending the fade-in.
        for (int expected : {1, 2, 2}) {
            SCOPED_TRACE(expected);
            SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
            frontend::UiCode code = frontend::UiCode::None;
            for (int i = 0; i < 400 && code == frontend::UiCode::None; ++i)
                code = step();
            EXPECT_EQ(code, frontend::UiCode::Down);
            SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
            for (int i = 0; i < 400 && path.input.lastDirection != frontend::UiCode::None; ++i)
                step();
            EXPECT_FALSE(menu.transitions->running());
            capture = frame();
            for (int row = 0; row < 3; ++row)
                expectColour(testing_support::greenMenuGlyph(capture, row),
                             row == expected ? Rgb{0, 255, 0} : Rgb{255, 255, 255}, "row");
        }
        window->pollEvents(state);

        // The movie's next second reaches the element once the decoder thread delivers it.
        player.advance(1.2);
        frameWithMovie(2);
        expectColour(testing_support::pixelRgb(capture, 1024, 108), {0, 0, 255}, "movie's second second");
    }
    device.reset();
    window.reset();
}

}  // namespace
