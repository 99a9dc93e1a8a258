// The game's arcade races ("arcaderaces.txt"): every race of the arcade mode with its route,
// type, laps, cars and drivers, time, weather, targets and the player's paint, and the tracks
// each series unlocks.
#pragma once

#include "gamedata/car_defs.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

struct ArcadeRaceCar {
    std::int32_t driver = 0;  // 0 the player, else the crew whose leader drives
    std::string car;          // lower case
    std::int32_t partsLevel = 0;
};

struct ArcadeRace {
    std::int32_t number = 0;
    std::string type;
    std::string location;
    std::int32_t laps = 1;
    std::vector<ArcadeRaceCar> cars;
    std::string time;
    std::string weather;
    float challenge = 0.0f;
    float devChallenge = 0.0f;
    float aiLevel = 0.0f;
    bool extremeNitro = false;
    bool isDevChallenge = false;
    bool hasPaint = false;
    Paint paint;
    std::int32_t decal = 0;
    std::int32_t wheel = 0;
    std::array<float, 3> decalColour{};
    std::array<float, 3> wheelColour{};
    std::array<float, 3> neonColour{};

    // The first car the player drives, or null.
    const ArcadeRaceCar* player() const;
};

// One [UnlockTracks] block.
struct ArcadeUnlock {
    std::int32_t series = 0;  // counted from 1
    std::vector<std::string> tracks;
    std::vector<std::string> bonusTracks;
};

struct ArcadeRaces {
    std::vector<ArcadeRace> races;
    std::vector<ArcadeUnlock> unlocks;

    // The first race with the number, or null.
    const ArcadeRace* find(std::int32_t number) const;
};

// Reads "arcaderaces.txt"; throws core::ParseError naming the source, the line and its keyword.
ArcadeRaces parseArcadeRaces(std::string_view text, const std::string& sourceName);

}  // namespace assets
