// The one description of a race to be started, shared by arcade races, custom races, career
// events and test drives, and its making from an arcade race.
#pragma once

#include "gamedata/arcade_races.h"
#include "gamedata/car_defs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct RaceSpecCar {
    std::int32_t driver = 0;  // 0 the player, above 0 the crew whose leader drives, -1 no crew
    std::string car;
    std::int32_t partsLevel = 0;
    std::int32_t randomPartsLevel = -1;  // 0 or more: parts drawn at random at this level
    std::int32_t paintIndex = -1;        // one of the car's own paints, -1 none
    bool hasPaint = false;
    assets::Paint paint;
};

struct RaceSpec {
    std::int32_t number = 0;
    std::string type;
    std::string location;
    std::int32_t laps = 1;
    std::vector<RaceSpecCar> cars;
    std::string time;
    std::string weather;
    float challenge = 0.0f;
    float aiLevel = 0.0f;  // hundredths added to the computer drivers' pace
    float aiLevelWeight = 0.25f;
    bool extremeNitro = false;
    bool hasPaint = false;
    assets::Paint paint;
    std::int32_t decal = 0;  // below 0: no decal
    std::int32_t wheel = 0;  // a wheel part number; below 0: no wheel
    std::array<float, 3> decalColour{};
    std::array<float, 3> wheelColour{};
    std::array<float, 3> neonColour{};
    std::int32_t seed = 0;
    bool custom = false;
    bool career = false;

    // The first car the player drives, or null.
    const RaceSpecCar* player() const;
};

// The specification of an arcade race; its developer-challenge values are not carried over.
RaceSpec raceSpec(const assets::ArcadeRace& race);

}  // namespace game
