// How one car looks: the fitted visual parts, wheels and exhaust, the paint and the colours,
// the stickers and the ride height. The front end and the career fill it; the car model draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gamedata/car_defs.h"

namespace assets {

// Fields in the order the game keeps them in a look.
struct CarLook {
    // One choice per visual category (FBUMP, RBUMP, BONNET, SPOILER, SKIRT, HEADLIGHTS,
    // REARLIGHTS, WMIRROR, DECAL): 0 the car's standard part, 1 and above its custom parts,
    // -1 nothing chosen (the car keeps its stock part).
    std::array<std::int32_t, 9> partChoices{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::string wheelName;    // fitted wheel mesh; empty for the car's standard wheels
    std::string exhaustName;  // fitted exhaust mesh; empty for the standard exhaust
    bool wheelColoured = false;  // the rims take `wheelColour`
    std::array<float, 3> wheelColour{0.5f, 0.5f, 0.5f};
    Paint paint{"record default"};
    std::array<float, 3> decalColour{};
    bool neonShown = false;
    std::array<float, 3> neonColour{};
    float windowTint = 0.0f;  // 0 clear to 1 dark
    bool hasDialColours = false;  // the two dial colours below apply to the race's gauges
    std::array<float, 3> dialColour{};
    std::array<float, 3> dialLightColour{};
    std::array<std::string, 9> stickers;  // maker names of the fitted parts; empty for none
    std::array<float, 3> stickerColour{1.0f, 1.0f, 1.0f};
    float rideHeight = 0.0f;  // how far the body is lowered
};

}  // namespace assets
