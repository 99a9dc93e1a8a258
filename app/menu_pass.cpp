/*
 * Turns raw device states and uneven frame times into what the menus can act on, and chooses which
 * pending race to start. Button presses are found by comparing each state with the one before, so
 * the objects here keep state between calls and need to be called on every pass. Presses gather
 * until enough time has passed for a fixed step; the first step receives them and any further
 * steps see only held directions. The race choice keeps no state and works purely on the values
 * handed to it.
 */
#include "app/menu_pass.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace play {

namespace {

// Typing relies on the key codes being consecutive, with the letters starting at 0 and the digits
// running from Digit0 to Digit9.
constexpr int kFirstDigit = static_cast<int>(platform::Key::Digit0);
constexpr int kLastDigit = static_cast<int>(platform::Key::Digit9);
constexpr int kLastLetter = static_cast<int>(platform::Key::Z);
constexpr int kSpace = static_cast<int>(platform::Key::Space);
constexpr int kBackspace = static_cast<int>(platform::Key::Backspace);

}  // namespace

float frameSeconds(std::chrono::steady_clock::duration elapsed) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // The cap keeps a long stall from turning into a burst of catch-up steps in the menus or one
    // huge step in a race.
    return std::min(static_cast<float>(nanoseconds) / 1e9f, kLongestFrame);
}

bool Typing::shiftHeld(const std::array<bool, platform::kKeyCount>& keys) {
    return keys[static_cast<int>(platform::Key::LeftShift)] || keys[static_cast<int>(platform::Key::RightShift)];
}

// A character is typed once, when its key goes down, and holding the key does not repeat it. Keys
// pressed in the same pass come out in key code order, not in the order they were struck.
std::string Typing::type(const std::array<bool, platform::kKeyCount>& keys) {
    const bool shift = shiftHeld(keys);
    std::string typed;
    for (int key = 0; key < platform::kKeyCount; ++key) {
        char ch = 0;
        // Key 2 gives 'c', or 'C' with shift. Shift does not change digits, and keys without a
        // character are skipped.
        if (key <= kLastLetter)
            ch = static_cast<char>((shift ? 'A' : 'a') + key);
        else if (key >= kFirstDigit && key <= kLastDigit)
            ch = static_cast<char>('0' + key - kFirstDigit);
        else if (key == kSpace)
            ch = ' ';
        else if (key == kBackspace)
            ch = 8;
        else
            continue;
        if (!keys[key]) {
            held_[key] = false;
        } else if (!held_[key]) {
            held_[key] = true;
            typed += ch;
        }
    }
    return typed;
}

// This reports buttons being held, not newly pressed; stick and trigger axes are not looked at.
bool anyInputDown(const platform::Devices& devices) {
    if (std::find(devices.keys.begin(), devices.keys.end(), true) != devices.keys.end())
        return true;
    for (const platform::Gamepad& pad : devices.gamepads)
        if (std::find(pad.buttons.begin(), pad.buttons.end(), true) != pad.buttons.end())
            return true;
    for (const platform::Joystick& stick : devices.joysticks)
        if (std::find(stick.buttons.begin(), stick.buttons.end(), true) != stick.buttons.end())
            return true;
    return false;
}

namespace {

// Whether a button is down in `now` that is not down at the same place in `before`, where a list
// shorter than `now` counts as up.
template <class Buttons>
bool buttonWentDown(const Buttons& now, const Buttons* before) {
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] && !(before && i < before->size() && (*before)[i]))
            return true;
    return false;
}

// Devices are matched by their place in the list. A pad that has just appeared has no earlier
// state, so a button already held on it counts as a new press.
template <class Device>
bool deviceButtonWentDown(const std::vector<Device>& now, const std::vector<Device>& before) {
    for (std::size_t i = 0; i < now.size(); ++i)
        if (buttonWentDown(now[i].buttons, i < before.size() ? &before[i].buttons : nullptr))
            return true;
    return false;
}

bool anyInputWentDown(const platform::Devices& now, const platform::Devices& before) {
    return buttonWentDown(now.keys, &before.keys) || deviceButtonWentDown(now.gamepads, before.gamepads) ||
           deviceButtonWentDown(now.joysticks, before.joysticks);
}

}  // namespace

int MenuSteps::pass(const frontend::UiKeys& keys, const platform::Devices& devices, float dt, const Step& step) {
    // Presses are added on every pass, even one too short for a step, so a quick tap between two
    // steps is not lost.
    frontend::addKeys(pendingKeys, keys);
    if (anyInputWentDown(devices, previous))
        pendingAnyEdge = true;
    previous = devices;
    const bool anyInput = anyInputDown(devices);

    // Time left over is carried on. If the sum comes to 2.5 steps, two steps run and half a step
    // remains for the next pass.
    stepTime += dt;
    if (stepTime < kMenuStep)
        return 0;
    int steps = 1;
    step(repeat.step(pendingKeys, kMenuStep), keys, pendingAnyEdge, anyInput, kMenuStep);
    stepTime -= kMenuStep;
    // Later steps in the same pass get only the directions, so one press of a button cannot act
    // twice, while a held direction can still repeat.
    const frontend::UiKeys held = frontend::directionsOf(keys);
    while (stepTime >= kMenuStep) {
        step(repeat.step(held, kMenuStep), keys, false, anyInput, kMenuStep);
        stepTime -= kMenuStep;
        ++steps;
    }
    pendingKeys = held;
    pendingAnyEdge = false;
    return steps;
}

bool PadWatch::lost(std::size_t padCount, bool promptPad) {
    const bool fewer = padCount < previousCount_;
    // The count is stored whatever the answer, so going from 2 pads to 1 is reported once and not
    // again on the next pass.
    previousCount_ = padCount;
    return fewer && promptPad;
}

// A test drive comes before a career event, then a custom race, and the arcade race is what
// remains.
PickedRace pickPendingRace(const PendingRaces& pending) {
    PickedRace picked;
    if (pending.testDrive || pending.careerEvent) {
        picked.source = pending.testDrive ? RaceSource::TestDrive : RaceSource::CareerEvent;
        picked.careerRace = pending.testDrive ? pending.testDriveRace : pending.careerRace;
        // A career race is built by the career screens some steps after they ask for it.
        if (!picked.careerRace) {
            picked.state = PickedRace::State::Wait;
            return picked;
        }
    } else if (pending.custom) {
        picked.source = RaceSource::Custom;
        picked.spec = pending.customSpec;
    } else {
        picked.source = RaceSource::Arcade;
        picked.spec = pending.arcadeSpec;
    }
    // The spec points into the career race rather than being a copy, so it is valid only as long
    // as that race is.
    if (picked.careerRace)
        picked.spec = &picked.careerRace->spec;
    // Without a spec the answer is Nothing rather than Wait, so the caller can give up instead of
    // waiting for a race that was never set.
    picked.state = picked.spec ? PickedRace::State::Start : PickedRace::State::Nothing;
    return picked;
}

}  // namespace play
