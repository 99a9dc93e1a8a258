// A race's replay: the player's inputs, 8 bytes a fixed step, with the few set-up values they do
// not carry; and its file form, a small header followed by runs of equal steps in one zlib
// stream.
#pragma once

#include "race/vehicle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct ReplayStep {
    enum Flag : std::uint8_t {
        Handbrake = 1,
        Nitro = 2,
        Automatic = 4,
        Recover = 8,  // the car was put back on the road before this step
        Hard = 16,    // hard computer drivers
    };

    // Throttle, brake and steering rounded to the stored steps; gear 2; the handbrake and nitro
    // flags. The player step sets the gear and the other flags itself.
    static ReplayStep from(const physics::VehicleControls& controls);
    physics::VehicleControls controls() const;
    bool operator==(const ReplayStep& other) const = default;

    std::uint16_t throttle = 0;
    std::uint16_t brake = 0;
    std::int16_t steering = 0;
    std::int8_t gear = 2;
    std::uint8_t flags = 0;
};

// An order the player gave one of the crew mates between two steps: the index of the replay step
// it came before, the car, and the order (raise or lower its driving mode, or calm it down).
struct CrewOrder {
    enum Kind : std::int32_t {
        Lower = -1,
        Calm = 0,  // holds the mate back for a while, as after its spin
        Raise = 1,
    };

    std::uint64_t step = 0;
    std::int32_t car = -1;
    std::int32_t kind = Raise;

    bool operator==(const CrewOrder& other) const = default;
};

struct Replay {
    float seconds() const;
    // True when every byte was written; a failure leaves any file there untouched.
    bool save(const std::string& path) const;
    // Nothing for a file that is not a whole replay; the error then reads the path, ": " and why.
    static std::optional<Replay> load(const std::string& path, std::string* error);

    std::uint32_t raceNumber = 0;
    float countdown = 6.0f;
    bool aiDrove = false;
    std::int32_t gridOffset = 0;
    std::vector<ReplayStep> steps;
    // The crew orders of the race in step order. They change how the mates drive, so a replay needs
    // them, but they live in memory only: the file holds the steps alone.
    std::vector<CrewOrder> orders;
};

}  // namespace game
