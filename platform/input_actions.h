// Named input actions: the records every controls file and screen shares (controls, bindings,
// action maps, seats) and the action set that turns the devices' state into action values once
// per frame; beside it the tracker of the device that button prompts show.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/input_devices.h"

namespace input {

// One physical control. For a key the index is a platform::Key, for a pad axis or button a
// platform::GamepadAxis or GamepadButton, for a joystick axis or button its place in the
// joystick's own list.
struct Control {
    enum Kind : std::int32_t { None = 0, Key = 1, PadAxis = 2, PadButton = 3, JoyAxis = 4, JoyButton = 5 };
    Kind kind = None;
    std::int32_t index = 0;

    bool operator==(const Control&) const = default;
};

// One action bound to a control. With a second control the value is the second's reading minus
// the first's (two keys or two triggers make one axis).
struct Binding {
    std::string action;
    bool analogue = false;  // kept and written back; does not change the value
    Control control;
    Control control2;
    // 0 keeps both directions; positive keeps only positive values; negative keeps only negative
    // values and turns them positive.
    std::int32_t sign = 0;
    float deadzone = 0;  // 0 or less: the default dead zone
    bool oneShot = false;
    // Value units per second toward the target: away from rest (attack), back or across (decay).
    float attack = 0;
    float decay = 0;
};

struct ActionMap {
    std::string name;
    std::vector<Binding> bindings;
    // Actions the map names without a binding; layered over another map they lose its bindings.
    std::vector<std::string> unbound;
};

// The devices that feed one action set.
struct Seat {
    bool keyboard = true;
    std::int32_t gamepad = 0;  // index into Devices::gamepads; out of range means no pad
    bool joysticks = true;
};

class Actions {
public:
    struct Bound : Binding {
        float value = 0;  // the binding's output after the last update
    };
    struct State {
        float value = 0;
        bool on = false;
        bool wasOn = false;
        bool oneShot = false;
    };

    // The set of every map named `mapName`; "UI" also swaps south and east on Nintendo pads.
    Actions(const std::vector<ActionMap>& maps, const std::string& mapName, Seat seat);

    void update(const platform::Devices& devices, double seconds);
    float value(const std::string& action) const;
    bool active(const std::string& action) const;
    std::vector<std::string> names() const;

    Seat seat;
    bool menuSwap = false;
    std::vector<Bound> bound;
    std::map<std::string, State> states;
};

// The button a menu reads for `button`: Nintendo pads trade south and east.
platform::GamepadButton menuButton(platform::GamepadButton button, platform::GamepadFamily family);

// The device that button prompts show.
struct PromptDevice {
    bool pad = false;
    platform::GamepadFamily family = platform::GamepadFamily::Xbox;
};

// Follows the device the player touched last.
class PromptDeviceTracker {
public:
    // True when the device changed (keyboard to pad or back, or to a pad of another family).
    bool update(const platform::Devices& devices);

    PromptDevice device;
    bool firstUpdate = true;
    std::array<bool, platform::kKeyCount> keys{};
    std::vector<std::array<bool, platform::kGamepadButtonCount>> buttons;
    std::vector<std::array<bool, platform::kGamepadAxisCount>> axes;
};

}  // namespace input
