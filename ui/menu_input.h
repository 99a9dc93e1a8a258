// Menu input: the one code per 1/60 s menu step that the menus see, the key record it is made
// from, the reader that turns the "UI" action set into that record with press edges, the
// auto-repeat of held directions, and the player of named UI sounds that drops quick repeats.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace input {
class Actions;
}

namespace frontend {

enum class UiCode : std::int32_t {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    Select = 5,
    Select2 = 6,
    Select3 = 7,
    Select4 = 8,
    Select5 = 9,
    Select6 = 10,
    Select7 = 11,
    Back = 12,
};

// Directions are held states; the rest went down this frame.
struct UiKeys {
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    bool start = false;
    bool select = false;
    bool back = false;
    bool select2 = false;
    bool select3 = false;
    bool select4 = false;
    bool select5 = false;
    bool select6 = false;
    bool select7 = false;
};

// Adds the keys of a pass to those kept for the next menu step: a key down in either counts.
void addKeys(UiKeys& into, const UiKeys& keys);
// The held directions of a key record, without its press edges.
UiKeys directionsOf(const UiKeys& keys);

// A held direction gives its code at once, again after 0.25 s and then every 0.075 s.
class UiInput {
public:
    UiCode step(const UiKeys& keys, float dt);

    float repeatTimer = 0;
    UiCode lastDirection = UiCode::None;
};

// Plays UI sounds by name; the same name (ignoring case) is not played again within 0.05 s of
// `clock`, which the owner advances.
class UiSounds {
public:
    void play(const std::string& name);

    std::function<void(const std::string&)> sink;
    std::map<std::string, double> lastPlayed;
    double clock = 0;
};

}  // namespace frontend

namespace play {

// Turns the "UI" action set into key records, with a press only when an action goes down.
class UiKeyReader {
public:
    frontend::UiKeys read(const input::Actions& actions);
    // Counts every action down now as already held, so that a key still held from the previous
    // screen does not fire on this one.
    void holdAll(const input::Actions& actions);

private:
    std::array<bool, 10> held_{};
};

}  // namespace play
