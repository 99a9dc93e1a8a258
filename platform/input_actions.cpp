/*
 * Turns a snapshot of the devices into named action values once per frame. Building an action set
 * copies the bindings of the matching maps and gives each bound action one state. Each update then
 * reads a binding's controls and passes the reading through sign, dead zone and ramp, and the
 * action's bindings merge into its state. The queries only look at what the last update left
 * there. The prompt tracker works apart from this, comparing each snapshot with the one before to
 * see which device was used last.
 */
#include "platform/input_actions.h"

#include <algorithm>
#include <cmath>

namespace input {
namespace {

using platform::GamepadFamily;

// The default dead zones of the sticks, in SDL's raw units over its full scale.
constexpr float kLeftStickDeadzone = 7849.0f / 32767.0f;
constexpr float kRightStickDeadzone = 8689.0f / 32767.0f;
// Half of full travel counts as on, so a ramped key turns its action on only once its value has
// climbed to 0.5.
constexpr float kOnThreshold = 0.5f;
constexpr float kPromptAxisThreshold = 0.5f;

// One control's reading. Indexes come from files, so any index outside a device's arrays reads
// 0 instead of reaching past them.
float read(const Control& control, const platform::Devices& devices, const Seat& seat, bool swap) {
    const platform::Gamepad* pad = nullptr;
    if (seat.gamepad >= 0 && static_cast<std::size_t>(seat.gamepad) < devices.gamepads.size())
        pad = &devices.gamepads[static_cast<std::size_t>(seat.gamepad)];
    const std::int32_t i = control.index;
    switch (control.kind) {
    case Control::Key:
        return seat.keyboard && i >= 0 && i < platform::kKeyCount && devices.keys[i] ? 1.0f : 0.0f;
    case Control::PadAxis:
        return pad && i >= 0 && i < platform::kGamepadAxisCount ? pad->axes[i] : 0.0f;
    case Control::PadButton: {
        if (!pad || i < 0 || i >= platform::kGamepadButtonCount)
            return 0;
        // The range check above must come before this cast, as the index may come from a file.
        auto button = static_cast<platform::GamepadButton>(i);
        if (swap)
            button = menuButton(button, pad->family);
        return pad->buttons[static_cast<int>(button)] ? 1.0f : 0.0f;
    }
    case Control::JoyAxis:
        if (!seat.joysticks || i < 0)
            return 0;
        // The first joystick long enough to have this axis answers, even when it rests at 0. With
        // joysticks of 2 and 6 axes, index 3 reads the second and index 1 the first.
        for (const platform::Joystick& joystick : devices.joysticks)
            if (joystick.axes.size() > static_cast<std::size_t>(i))
                return joystick.axes[i];
        return 0;
    case Control::JoyButton:
        if (!seat.joysticks || i < 0)
            return 0;
        for (const platform::Joystick& joystick : devices.joysticks)
            if (joystick.buttons.size() > static_cast<std::size_t>(i))
                return joystick.buttons[i] ? 1.0f : 0.0f;
        return 0;
    default:
        return 0;
    }
}

// Only the stick axes get a default dead zone. Triggers, keys and buttons get 0, so their smallest
// reading counts.
float defaultDeadzone(const Control& control) {
    if (control.kind != Control::PadAxis)
        return 0;
    if (control.index == 0 || control.index == 1)
        return kLeftStickDeadzone;
    if (control.index == 2 || control.index == 3)
        return kRightStickDeadzone;
    return 0;
}

}  // namespace

// Several maps of the same name all contribute, and bindings of one action share one state. An
// action without a binding gets no state and so reads 0 and inactive.
Actions::Actions(const std::vector<ActionMap>& maps, const std::string& mapName, Seat seatIn)
    : seat(seatIn), menuSwap(mapName == "UI") {
    for (const ActionMap& map : maps) {
        if (map.name != mapName)
            continue;
        for (const Binding& binding : map.bindings) {
            Bound entry;
            // Copies only the binding part, so the ramp starts from an output of 0.
            static_cast<Binding&>(entry) = binding;
            bound.push_back(entry);
            states.try_emplace(binding.action);
        }
    }
}

// Call it once per frame: each call moves the current on flag into wasOn, so a second call would
// end a one-shot press early.
void Actions::update(const platform::Devices& devices, double seconds) {
    for (auto& [name, state] : states) {
        state.wasOn = state.on;
        state.value = 0;
        state.on = false;
        state.oneShot = false;
    }
    for (Bound& b : bound) {
        float v = read(b.control, devices, seat, menuSwap);
        // With two keys, the first alone gives -1, the second alone 1, and both together cancel to
        // 0.
        if (b.control2.kind != Control::None)
            v = read(b.control2, devices, seat, menuSwap) - v;
        if (b.sign > 0)
            v = std::max(v, 0.0f);
        else if (b.sign < 0)
            v = std::max(-v, 0.0f);

        // The first control picks the default, and the dead zone is applied to the combined
        // reading of both controls.
        float d = b.deadzone > 0 ? b.deadzone : defaultDeadzone(b.control);
        float target = 0;
        if (std::fabs(v) > d) {
            // Rescales what lies beyond the dead zone so the value starts from 0 at its edge: with
            // 0.2, a reading of 0.6 becomes 0.5. A dead zone of 1 would divide by zero.
            if (d > 0 && d < 1)
                v = std::copysign((std::fabs(v) - d) / (1 - d), v);
            target = std::clamp(v, -1.0f, 1.0f);
        }

        float p = b.value;
        float next = target;
        if (b.attack > 0 || b.decay > 0) {
            // Attack applies when the value grows on its own side or starts from rest. Going from
            // 0.5 to -1 uses decay until the value has changed sign, then attack.
            bool away = std::fabs(p) < std::fabs(target) && p * target >= 0;
            float rate = away ? b.attack : b.decay;
            if (rate > 0) {
                // An attack of 2 over 0.1 seconds moves the value by 0.2, and the min and max
                // below keep it from overshooting. A rate of 0 jumps straight to the target.
                auto step = static_cast<float>(static_cast<double>(rate) * seconds);
                next = target > p ? std::min(p + step, target) : std::max(p - step, target);
            }
        }
        b.value = next;

        State& state = states[b.action];
        // The binding with the largest magnitude wins, and on a tie the earlier one stays.
        if (std::fabs(next) > std::fabs(state.value))
            state.value = next;
        if (std::fabs(next) >= kOnThreshold)
            state.on = true;
        // One one-shot binding makes the whole action one-shot, whichever binding turned it on.
        if (b.oneShot)
            state.oneShot = true;
    }
}

float Actions::value(const std::string& action) const {
    auto it = states.find(action);
    return it == states.end() ? 0.0f : it->second.value;
}

bool Actions::active(const std::string& action) const {
    auto it = states.find(action);
    if (it == states.end())
        return false;
    const State& state = it->second;
    // A one-shot action is active only for the update in which it turns on; it must read off once
    // before it can fire again.
    return state.oneShot ? state.on && !state.wasOn : state.on;
}

std::vector<std::string> Actions::names() const {
    std::vector<std::string> out;
    out.reserve(states.size());
    for (const auto& [name, state] : states)
        out.push_back(name);
    return out;
}

platform::GamepadButton menuButton(platform::GamepadButton button, platform::GamepadFamily family) {
    using platform::GamepadButton;
    if (family != GamepadFamily::Nintendo)
        return button;
    if (button == GamepadButton::South)
        return GamepadButton::East;
    if (button == GamepadButton::East)
        return GamepadButton::South;
    return button;
}

bool PromptDeviceTracker::update(const platform::Devices& devices) {
    const PromptDevice old = device;
    // Without a keyboard, the first pad is shown before anything is touched.
    if (firstUpdate) {
        firstUpdate = false;
        if (!devices.keyboard && !devices.gamepads.empty())
            device = PromptDevice{true, devices.gamepads[0].family};
    }

    // Only a key that was up in the last snapshot counts, so a held key does not take the prompts
    // back from a pad.
    bool keyPressed = false;
    for (int i = 0; i < platform::kKeyCount; ++i)
        if (devices.keys[i] && !keys[i])
            keyPressed = true;
    if (keyPressed)
        device = PromptDevice{};
    keys = devices.keys;

    // New entries start as all false, so a button already held on a newly added pad counts as a
    // press.
    buttons.resize(devices.gamepads.size());
    axes.resize(devices.gamepads.size());
    for (std::size_t p = 0; p < devices.gamepads.size(); ++p) {
        const platform::Gamepad& pad = devices.gamepads[p];
        bool used = false;
        for (int b = 0; b < platform::kGamepadButtonCount; ++b)
            if (pad.buttons[b] && !buttons[p][b])
                used = true;
        std::array<bool, platform::kGamepadAxisCount> pushed{};
        for (int a = 0; a < platform::kGamepadAxisCount; ++a) {
            pushed[a] = std::fabs(pad.axes[a]) > kPromptAxisThreshold;
            if (pushed[a] && !axes[p][a])
                used = true;
        }
        buttons[p] = pad.buttons;
        axes[p] = pushed;
        // Pads are checked after the keys and in order, so a pad beats a key pressed in the same
        // update, and the last pad used beats the earlier ones.
        if (used)
            device = PromptDevice{true, pad.family};
    }
    return device.pad != old.pad || (device.pad && old.pad && device.family != old.family);
}

}  // namespace input
