// Small rules that rate a car or pick a text for the screens around a race: the power figure of
// a car's torque curve, and the tip a loading screen shows.
#pragma once

#include "gamedata/car_dynamics.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

// The car's power figure: the largest power along its torque curve, scaled to the game's units.
float carPower(const assets::CarDynamics& dynamics, float boost);
// The same as whole brake horsepower shown on the screens; 0 below 1.
std::int32_t carBhp(const assets::CarDynamics& dynamics, float boost);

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
