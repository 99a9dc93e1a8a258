// The CONTROLS page drawn on the real GPU device and read back, stepped by a virtual SDL gamepad
// through the window's devices: the high colour follows the focus, and a pad button pressed after
// the select button's release is captured into the focused cell.
#include "views/controls_screen.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/ui_game.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"
#include "tests/views/controls_game.h"
#include "views/movie_player.h"

namespace {

// The drawn pixels of one band of the frame: how many show the page's high colour (0, 180, 255)
// and how many its white.
struct ControlsBand {
    int high = 0;
    int white = 0;
};

ControlsBand controlsBand(const gfx::Capture& capture, int x0, int y0, int x1, int y1) {
    ControlsBand band;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * capture.width + static_cast<std::size_t>(x)) * 4;
            const int r = capture.pixels.at(i), g = capture.pixels.at(i + 1), b = capture.pixels.at(i + 2);
            if (b > 80 && r < b / 3 && g > b / 3)
                ++band.high;
            else if (r > 150 && g > 150 && b > 150)
                ++band.white;
        }
    return band;
}

using ControlsScreenOnSdl = controls_testing::ControlsGame;

TEST_F(ControlsScreenOnSdl, PadMovesTheHighColourAndItsButtonIsCaptured) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    config("controls.toml", "[[presets]]\nname = 'classic'\nlabel = 'CLASSIC'\n"
                            "[[rows]]\naction = 'THROTTLE'\n[[rows]]\naction = 'NITRO'\n");
    testing_support::TempDir uiDir;
    testing_support::UiGame game;
    assets::UiWindow layout;
    layout.elements = {testing_support::uiElement("Text", "TITLE", 0, 0, 0.1f, 0.05f)};
    game.window("optionscontrols", layout);
    game.font("concielian12", 800,
              testing_support::blockFont("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.", 16, 20, 20, 24));
    play::ScreenSettings settings;
    settings.gameFolder = game.write(uiDir).string();

    auto window = platform::createWindow("controls page test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        std::string optionsPreset = "classic";
        play::ControlsScreen page(*files, userFolder(), window->devices(), {}, optionsPreset);
        play::FrontEndWindow menu(*device, settings, "optionscontrols", "");
        play::MoviePlayer player(*device, uiDir.path().string());
        page.open(menu);
        ui_testing::UiPath path;
        platform::InputState state;
        frontend::UiSounds sounds;
        float clock = 0;
        const auto frame = [&] {
            return testing_support::drawInto(*device, 1280, 720, [&] {
                menu.draw(*device, player, 1280, 720, clock, ui_testing::UiPath::kStep);
            });
        };
        // One menu step from the window's devices; the code the step made.
        const auto step = [&] {
            window->pollEvents(state);
            path.actions.update(window->devices(), ui_testing::UiPath::kStep);
            const frontend::UiCode code = path.input.step(path.reader.read(path.actions), ui_testing::UiPath::kStep);
            menu.step(code, ui_testing::UiPath::kStep);
            page.step(menu, code, sounds, ui_testing::UiPath::kStep);
            clock += ui_testing::UiPath::kStep;
            sounds.clock = clock;
            return code;
        };
        // The preset line's value and the first row's key cell, in output pixels.
        const auto presetLine = [](const gfx::Capture& c) { return controlsBand(c, 560, 150, 840, 184); };
        const auto keyCell = [](const gfx::Capture& c) { return controlsBand(c, 560, 205, 840, 240); };

        gfx::Capture capture = frame();
        EXPECT_GT(presetLine(capture).high, 0);
        EXPECT_EQ(keyCell(capture).high, 0);
        EXPECT_GT(keyCell(capture).white, 0);

        testing_support::VirtualPad pad(*window, state);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        SDL_Joystick* joystick = pad.joystick;

        // Presses one pad button until its code arrives, then releases it.
        const auto tap = [&](SDL_GamepadButton button, frontend::UiCode expected) {
            SDL_SetJoystickVirtualButton(joystick, button, true);
            frontend::UiCode code = frontend::UiCode::None;
            for (int i = 0; i < 400 && code == frontend::UiCode::None; ++i)
                code = step();
            EXPECT_EQ(code, expected);
            SDL_SetJoystickVirtualButton(joystick, button, false);
            for (int i = 0; i < 400 && window->devices().gamepads.front().buttons[button]; ++i)
                step();
        };

        tap(SDL_GAMEPAD_BUTTON_DPAD_DOWN, frontend::UiCode::Down);
        EXPECT_EQ(page.focusRow, 0);
        capture = frame();
        EXPECT_EQ(presetLine(capture).high, 0);
        EXPECT_GT(presetLine(capture).white, 0);
        EXPECT_GT(keyCell(capture).high, 0);

        // Select with the south button starts a capture on the pad cell; that button, held at
        // the start, is not taken, the west button pressed next is.
        tap(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, frontend::UiCode::Right);
        tap(SDL_GAMEPAD_BUTTON_SOUTH, frontend::UiCode::Select);
        EXPECT_TRUE(page.capturing);
        SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_WEST, true);
        for (int i = 0; i < 400 && page.capturing; ++i)
            step();
        SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_WEST, false);
        EXPECT_FALSE(page.capturing);
        ASSERT_FALSE(page.rows.empty());
        EXPECT_EQ(page.cellText(page.rows[0], play::ControlsScreen::Column::Pad), "X");
        EXPECT_EQ(page.preset, "custom");

        window->pollEvents(state);
    }
    device.reset();
    window.reset();
}

}  // namespace
