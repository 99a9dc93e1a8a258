// The main loop's pass logic that needs no window: the capped frame time, typed characters from
// the keyboard, the fixed 1/60 s menu steps with press edges kept until a step consumes them, the
// pulled-out pad, and the choice of the race the front end asks for.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "career/career_race.h"
#include "gamedata/race_spec.h"
#include "platform/input_devices.h"
#include "ui/menu_input.h"

namespace play {

// One menu step, as the float the menus have always stepped by.
inline constexpr float kMenuStep = 0.016666668f;
// A pass never accounts for more than this, so a stall runs at most six menu steps.
inline constexpr float kLongestFrame = 0.1f;

// Seconds of a pass from the steady clock's nanoseconds, at most kLongestFrame.
float frameSeconds(std::chrono::steady_clock::duration elapsed);

// Turns keys going down into characters for the front end's text fields: each letter, digit,
// space or backspace types once until it is released.
class Typing {
public:
    // The characters of the keys that went down, in key order: letters in capitals while a Shift
    // key is held, digits alike either way, ' ' for space and the byte 8 for backspace.
    std::string type(const std::array<bool, platform::kKeyCount>& keys);

    static bool shiftHeld(const std::array<bool, platform::kKeyCount>& keys);

private:
    std::array<bool, platform::kKeyCount> held_{};
};

// Any key, gamepad button or joystick button down.
bool anyInputDown(const platform::Devices& devices);

// The menus' fixed steps. The pass's keys and whether anything went down are kept until a step
// takes them, so a press between two steps is seen once however fast passes come.
class MenuSteps {
public:
    using Step = std::function<void(frontend::UiCode code, const frontend::UiKeys& keys, bool pressed, bool held,
                                    float dt)>;

    // Accumulates `keys` and whether anything on `devices` went down since the previous pass (a
    // key, gamepad button or joystick button down now that was up then, pads and sticks matched
    // by their place in the lists; a key that goes down while another is still held went down
    // too), then runs every whole step that `dt` completes; only the first sees the press edges.
    // Returns the number of steps run.
    int pass(const frontend::UiKeys& keys, const platform::Devices& devices, float dt, const Step& step);

    float stepTime = 0;
    frontend::UiKeys pendingKeys = {};
    bool pendingAnyEdge = false;
    // The devices as the previous pass read them.
    platform::Devices previous = {};
    frontend::UiInput repeat = {};
};

// Notices a gamepad pulled out while the prompts show a pad.
class PadWatch {
public:
    // True when fewer pads are connected than at the previous call and the prompts show a pad.
    bool lost(std::size_t padCount, bool promptPad);

private:
    std::size_t previousCount_ = 0;
};

// Where the front end's pending race comes from.
enum class RaceSource { TestDrive, CareerEvent, Custom, Arcade };

// What the front end holds when it asks for a race; pointers are null when absent.
struct PendingRaces {
    bool testDrive = false;
    const game::career::CareerRace* testDriveRace = nullptr;  // once it is built
    bool careerEvent = false;
    const game::career::CareerRace* careerRace = nullptr;  // the event's race once it is built
    bool custom = false;
    const game::RaceSpec* customSpec = nullptr;
    const game::RaceSpec* arcadeSpec = nullptr;
};

struct PickedRace {
    enum class State { Start, Wait, Nothing };
    // Start: `spec` is the race; Wait: a career race that is not built yet; Nothing: the
    // deciding rule has no race, which the shell treats as a failed set-up.
    State state = State::Nothing;
    RaceSource source = RaceSource::Arcade;
    const game::RaceSpec* spec = nullptr;
    const game::career::CareerRace* careerRace = nullptr;
};

// The first of test drive, career event, custom race and arcade race that is asked for decides.
PickedRace pickPendingRace(const PendingRaces& pending);

}  // namespace play
