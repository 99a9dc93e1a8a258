// The race a career meeting runs, built from its start grid and race settings, and the solo
// test drive of one garage car: the race description, one entry and look per car, and the grid
// position each entry came from.
#pragma once

#include "career/meeting.h"
#include "gamedata/car_look.h"
#include "gamedata/race_spec.h"
#include "race/race_entry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game::career {

struct CareerRace {
    game::RaceSpec spec;
    std::vector<game::RaceEntry> entries;  // in grid order
    std::vector<assets::CarLook> looks;
    std::vector<std::int32_t> gridSlots;  // the meeting grid position of each entry
    float playerDamage = 0.0f;            // the body damage of the player's car
    bool teamRace = false;
};

// `routes` is the numbered route list of "record-routes.toml"; route 0 names no route.
CareerRace careerRace(const Career& career, const Meeting& meeting, const Meeting::RaceSettings& settings,
                      const std::vector<std::string>& routes);
// No cars for an index outside the garage.
CareerRace testDriveRace(const Career& career, std::int32_t garageIndex);

}  // namespace game::career
