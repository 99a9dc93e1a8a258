/*
 * Turns the state of the UI actions into at most one menu code per step. The reader remembers
 * which non-direction actions were down, so each press shows up in a single record, while
 * directions pass through as held. The stepper then applies the auto-repeat and picks one code;
 * its timer and last direction carry over between calls. The sound player works on its own, with a
 * time stamp per name.
 */
#include "ui/menu_input.h"

#include <algorithm>

#include "core/text.h"
#include "platform/input_actions.h"

namespace frontend {
namespace {

constexpr float kFirstRepeat = 0.25f;
constexpr float kNextRepeat = 0.075f;
constexpr double kSoundGap = 0.05;

}  // namespace

// A press shows in one read only, so merging keeps it when several reads fall between two menu
// steps.
void addKeys(UiKeys& into, const UiKeys& keys) {
    into.left |= keys.left;
    into.right |= keys.right;
    into.up |= keys.up;
    into.down |= keys.down;
    into.start |= keys.start;
    into.select |= keys.select;
    into.back |= keys.back;
    into.select2 |= keys.select2;
    into.select3 |= keys.select3;
    into.select4 |= keys.select4;
    into.select5 |= keys.select5;
    into.select6 |= keys.select6;
    into.select7 |= keys.select7;
}

UiKeys directionsOf(const UiKeys& keys) {
    UiKeys held;
    held.left = keys.left;
    held.right = keys.right;
    held.up = keys.up;
    held.down = keys.down;
    return held;
}

UiCode UiInput::step(const UiKeys& keys, float dt) {
    // With several directions held, the first in the order left, right, up, down wins.
    UiCode direction = keys.left    ? UiCode::Left
                       : keys.right ? UiCode::Right
                       : keys.up    ? UiCode::Up
                       : keys.down  ? UiCode::Down
                                    : UiCode::None;
    UiCode code = UiCode::None;
    if (direction == UiCode::None) {
        repeatTimer = 0;
        lastDirection = UiCode::None;
    } else if (repeatTimer > 0) {
        // The step that brings the timer to 0 still gives no code. With dt 0.1 the first code sets
        // 0.25, three steps lower it to 0.15, 0.05 and 0, and the fourth gives the code again.
        repeatTimer = std::clamp(repeatTimer - dt, 0.0f, 1.0f);
    } else {
        repeatTimer = direction == lastDirection ? kNextRepeat : kFirstRepeat;
        lastDirection = direction;
        code = direction;
    }
    // Each test from here on overwrites the code: a press beats a direction, Back beats Select,
    // and the highest of Select2 to Select7 beats them all.
    if (keys.select || keys.start)
        code = UiCode::Select;
    if (keys.back)
        code = UiCode::Back;
    const std::pair<bool, UiCode> later[] = {{keys.select2, UiCode::Select2}, {keys.select3, UiCode::Select3},
                                             {keys.select4, UiCode::Select4}, {keys.select5, UiCode::Select5},
                                             {keys.select6, UiCode::Select6}, {keys.select7, UiCode::Select7}};
    for (const auto& [pressed, pressedCode] : later)
        if (pressed)
            code = pressedCode;
    return code;
}

void UiSounds::play(const std::string& name) {
    const std::string key = core::toLower(name);
    const auto found = lastPlayed.find(key);
    // A dropped call leaves the stamp alone, so calls at 0, 0.03 and 0.06 s play the first and the
    // third.
    if (found != lastPlayed.end() && clock - found->second < kSoundGap)
        return;
    lastPlayed[key] = clock;
    if (sink)
        sink(name);
}

}  // namespace frontend

namespace play {
namespace {

// read picks presses by position, so this order and its indexes must change together.
const char* const kEdgeActions[] = {"START",   "SELECT",  "BACK",    "BACK2",   "SELECT2",
                                    "SELECT3", "SELECT4", "SELECT5", "SELECT6", "SELECT7"};

bool down(const input::Actions& actions, const char* name) { return actions.value(name) >= 0.5f; }

}  // namespace

frontend::UiKeys UiKeyReader::read(const input::Actions& actions) {
    std::array<bool, 10> pressed{};
    for (std::size_t i = 0; i < held_.size(); ++i) {
        const bool now = down(actions, kEdgeActions[i]);
        pressed[i] = now && !held_[i];
        held_[i] = now;
    }
    frontend::UiKeys keys;
    keys.left = down(actions, "LEFT");
    keys.right = down(actions, "RIGHT");
    keys.up = down(actions, "UP");
    keys.down = down(actions, "DOWN");
    keys.start = pressed[0];
    keys.select = pressed[1];
    keys.back = pressed[2] || pressed[3];
    keys.select2 = pressed[4];
    keys.select3 = pressed[5];
    keys.select4 = pressed[6];
    keys.select5 = pressed[7];
    keys.select6 = pressed[8];
    keys.select7 = pressed[9];
    return keys;
}

// Only sets flags; read clears one once it finds the action up, so a fresh press is needed.
void UiKeyReader::holdAll(const input::Actions& actions) {
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (down(actions, kEdgeActions[i]))
            held_[i] = true;
}

}  // namespace play
