// The whole menu input path through the real window: pushed key events and a virtual SDL gamepad
// become "UI" actions, key records and repeated menu codes.
#include "ui/menu_input.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/ui/ui_input_path.h"

namespace {

using frontend::UiCode;

TEST(UiInputOnSdl, PadDirectionRepeatsAndPushedKeysSelect) {
    SKIP_WITHOUT_DISPLAY();
    // Other tests' windows may hold the display's focus; pads must still reach this one.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto window = platform::createWindow("menu input", 64, 48, false);
    platform::InputState state;
    window->pollEvents(state);
    ui_testing::UiPath path;
    const auto step = [&] {
        return path.step(*window, state);
    };

    testing_support::VirtualPad pad(*window, state);
    ASSERT_TRUE(pad.ready()) << SDL_GetError();
    SDL_Joystick* joystick = pad.joystick;

    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
    std::vector<int> fired;
    for (int i = 0; i < 40; ++i)
        if (step() == UiCode::Down)
            fired.push_back(i);
    // At once, after 0.25 s and then every 0.075 s, in whole 1/60 s steps.
    ASSERT_GE(fired.size(), 4u);
    EXPECT_EQ(fired[0], 0);
    EXPECT_TRUE(fired[1] == 16 || fired[1] == 17) << fired[1];
    EXPECT_TRUE(fired[2] - fired[1] == 5 || fired[2] - fired[1] == 6) << fired[2];
    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
    EXPECT_EQ(step(), UiCode::None);

    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
    EXPECT_EQ(step(), UiCode::Select);
    EXPECT_EQ(step(), UiCode::None);
    SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_SOUTH, false);
    step();

    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.scancode = SDL_SCANCODE_ESCAPE;
    event.key.key = SDLK_ESCAPE;
    event.key.down = true;
    ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    EXPECT_EQ(step(), UiCode::Back);
    event.type = SDL_EVENT_KEY_UP;
    event.key.down = false;
    ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError();
    EXPECT_EQ(step(), UiCode::None);

    window->pollEvents(state);
}

}  // namespace
