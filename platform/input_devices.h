// What the window learns from the player's devices: the keys the program reads, the gamepad and
// joystick records, the snapshot of every open device, and one poll's window input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The keys the program reads, in one fixed order (the controls files name them by this order).
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Up, Down, Left, Right,
    Space, Return, Escape, Tab, Backspace,
    Insert, Delete, Home, End, PageUp, PageDown,
    LeftCtrl, RightCtrl, LeftShift, RightShift, LeftAlt, RightAlt,
    Comma, Period, Minus, Equals,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
};
constexpr int kKeyCount = 83;

// SDL's gamepad buttons, in SDL's order.
enum class GamepadButton : std::uint8_t {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder,
    RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
};
constexpr int kGamepadButtonCount = 15;

// SDL's gamepad axes, in SDL's order.
enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
constexpr int kGamepadAxisCount = 6;

// Chooses button-prompt pictures and the menu button swap.
enum class GamepadFamily : std::uint8_t { Xbox, PlayStation, Nintendo, Other };

// One open gamepad. Axes are -1..1 (triggers 0..1); both Y axes are positive upwards.
struct Gamepad {
    std::string name;
    GamepadFamily family = GamepadFamily::Other;
    std::array<float, kGamepadAxisCount> axes{};
    std::array<bool, kGamepadButtonCount> buttons{};
};

// One open joystick that SDL does not recognise as a gamepad (wheels, pedals, sticks).
struct Joystick {
    std::string name;
    std::vector<float> axes;
    std::vector<bool> buttons;
};

// The snapshot the window refreshes in every poll.
struct Devices {
    bool keyboard = true;
    std::array<bool, kKeyCount> keys{};
    // The scripted pad first when it is connected, then the open gamepads by SDL instance id.
    std::vector<Gamepad> gamepads;
    std::vector<Joystick> joysticks;
};

// What happened at the window since the previous poll.
struct InputState {
    bool quit = false;
    bool escape = false;
    std::array<float, 2> leftDrag{};
    std::array<float, 2> rightDrag{};
    float wheel = 0;
    bool next = false;
    bool previous = false;
    bool keyR = false;
    bool keyP = false;
    bool keyF12 = false;
    bool keyH = false;
    bool keyC = false;
    // Key presses and releases taken from the window's events; a held key's repeats are not
    // counted.
    int keyEvents = 0;
};

}  // namespace platform
