// A virtual gamepad attached to SDL's joystick layer, arriving as a player's pad does: tests
// press its buttons and read the results through the window's devices.
#pragma once

#include <SDL3/SDL.h>

#include "platform/window.h"
#include "tests/support/wait_until.h"

namespace testing_support {

// Attaches a virtual gamepad with every standard axis and button; 0 on failure (SDL_GetError
// says why). The test opens it with SDL_OpenJoystick and detaches it at the end.
inline SDL_JoystickID attachVirtualGamepad() {
    // Test windows share one X server without a window manager, so the test's own window may
    // not hold the keyboard focus; SDL drops pad events of an unfocused program unless told.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    desc.name = "virtual pad";
    return SDL_AttachVirtualJoystick(&desc);
}

// A virtual gamepad attached, opened and polled for until `window` lists it among its pads;
// closed and detached again when it goes. `ready()` is false when any step failed
// (SDL_GetError says why, unless the window never saw the pad).
class VirtualPad {
public:
    VirtualPad(platform::Window& window, platform::InputState& input) : id(attachVirtualGamepad()) {
        if (id == 0)
            return;
        joystick = SDL_OpenJoystick(id);
        if (!joystick)
            return;
        seen = waitUntil([&] {
            window.pollEvents(input);
            return !window.devices().gamepads.empty();
        });
    }
    ~VirtualPad() {
        if (joystick)
            SDL_CloseJoystick(joystick);
        if (id != 0)
            SDL_DetachVirtualJoystick(id);
    }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool ready() const { return seen; }

    SDL_JoystickID id = 0;
    SDL_Joystick* joystick = nullptr;

private:
    bool seen = false;
};

// Holds `button` of the pad down, calling `step` until `done()` holds, then lets it go and calls
// `step` until the window's first pad shows it up again (at most 400 steps each).
template <class Step, class Done>
void tapPadButton(VirtualPad& pad, platform::Window& window, SDL_GamepadButton button, Step step, Done done) {
    SDL_SetJoystickVirtualButton(pad.joystick, button, true);
    for (int i = 0; i < 400 && !done(); ++i)
        step();
    SDL_SetJoystickVirtualButton(pad.joystick, button, false);
    for (int i = 0; i < 400 && window.devices().gamepads.front().buttons[button]; ++i)
        step();
}

}  // namespace testing_support
