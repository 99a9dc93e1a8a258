// A virtual gamepad attached to SDL's joystick layer, arriving as a player's pad does: tests
// press its buttons and read the results through the window's devices.
#pragma once

#include <SDL3/SDL.h>

namespace testing_support {

// Attaches a virtual gamepad with every standard axis and button; 0 on failure (SDL_GetError
// says why). The test opens it with SDL_OpenJoystick and detaches it at the end.
inline SDL_JoystickID attachVirtualGamepad() {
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

}  // namespace testing_support
