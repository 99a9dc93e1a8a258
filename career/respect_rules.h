// The formulas that turn a race's outcome into respect for each crew: place values, the level
// factor, circuit, sprint, crew-race, pink-slip, show-off, damage and side-bet respect, the
// best car and the collection, a crew's place and the gap in a race's standings, and the gap
// bonuses. They read the career and change nothing.
#pragma once

#include "career/career.h"
#include "gamedata/career_crews.h"
#include "race/race_session.h"

#include <cstdint>

namespace game::career::respect {

// Respect categories of a crew's factors and pending respect.
inline constexpr assets::RespectCategory kCollection = 0;
inline constexpr assets::RespectCategory kBestCar = 1;
inline constexpr assets::RespectCategory kCrewRace = 2;
inline constexpr assets::RespectCategory kDamage = 3;
inline constexpr assets::RespectCategory kCircuit = 4;
inline constexpr assets::RespectCategory kSprint = 5;
inline constexpr assets::RespectCategory kSideBet = 6;
inline constexpr assets::RespectCategory kShowOff = 7;
inline constexpr assets::RespectCategory kPinkSlip = 8;

struct BestCar {
    float respect = 0.0f;
    float weighted = 0.0f;
    std::int32_t value = 0;
};

struct Collection {
    float respect = 0.0f;
    std::int32_t value = 0;
};

// Table 0 crew race, 1 circuit, any other sprint; 0 outside a field of 2 to 6 crews.
float placeValue(std::int32_t table, std::int32_t crews, std::int32_t place);
float level(const CrewState& crew);
float factor(const CareerData& data, std::int32_t crew, assets::RespectCategory category);
float circuit(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t crews, bool halvePositive,
              std::int32_t gapBonus);
float sprint(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t crews, std::int32_t gapBonus);
float crewRace(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t crews);
float illegal(const Career& career, std::int32_t crew, std::int32_t place, std::int32_t hostCrew);
float showOff(const Career& career, std::int32_t crew, float points, std::int32_t hostCrew);
float damage(const Career& career, std::int32_t crew, float contacts);
float sideBet(const Career& career, std::int32_t crew, bool won, float stakePercent);
BestCar bestCar(const Career& career);
Collection collection(const Career& career);
// The place (0 = first) of `crew` among the crews, a crew being placed when `carsPerCrew` of its
// cars are; -1 while a car has not started or the places 1..n are not all filled.
std::int32_t crewPlace(const std::vector<RaceSession::Standing>& standings, std::int32_t crew, std::int32_t carsPerCrew);
// Metres between the player's crew and the rivals, for a crew place of 0 (leading: negative
// while the player's rearmost car is ahead of every rival) or of `lastPlace` (trailing, at most
// 1000 m); 0 for any other place.
std::int32_t gap(const std::vector<RaceSession::Standing>& standings, std::int32_t place, std::int32_t lastPlace);
std::int32_t circuitGapBonus(std::int32_t gap);
std::int32_t sprintGapBonus(std::int32_t gap);

}  // namespace game::career::respect
