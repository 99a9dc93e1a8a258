// Small rules that rate a car or pick a text for the screens around a race: the money value of a
// car from its look and parts, the power figure of a car's torque curve, and the tip a loading
// screen shows.
#pragma once

#include "gamedata/car_dynamics.h"
#include "gamedata/car_look.h"
#include "gamedata/race_spec.h"
#include "race/race_entry.h"
#include "race/race_parts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

// The car's value: the base value, each visual part choice 1 to 126 at choice x 500 + 1500, a
// neon at 2000 and the cost of every fitted part; at least 199.
std::int32_t carValue(std::int32_t baseValue, const assets::CarLook& look, const FittedParts& fitted,
                      const assets::PartCatalogue& catalogue);
// The value of the player's car of an arcade race with the look the race gives it; 0 without a
// player entry.
std::int32_t arcadePlayerValue(const RaceSpec& spec, const std::vector<RaceEntry>& entries, const PartsData& partsData,
                               const std::string& gameFolder);

// The car's power figure: the largest power along its torque curve, scaled to the game's units.
float carPower(const assets::CarDynamics& dynamics, float boost);
// The same as whole brake horsepower shown on the screens; 0 below 1.
std::int32_t carBhp(const assets::CarDynamics& dynamics, float boost);

// The power figure the arcade screens show for the player's car before the race; 0 when it
// cannot be loaded.
std::int32_t arcadePreviewBhp(const RaceSpec& spec, const PartsData& partsData, const std::string& gameFolder);

class LoadingTips {
public:
    struct Race {
        std::string kind;
        bool career = false;
        bool extraTip = false;
    };

    explicit LoadingTips(std::function<int()> randomSource) : random(std::move(randomSource)) {}

    // The game text line of the tip for this loading screen; both tip cycles advance.
    std::int32_t pick(const Race& race);

    std::function<int()> random;
    std::int32_t generalTip = -1;
    std::int32_t careerTip = -1;
};

}  // namespace game
