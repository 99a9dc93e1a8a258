// A car's dentable shape: the points of its body parts in model space, grouped as front bumper,
// rear bumper and bonnet, read from the car's stock model tree, its meshes and its standard
// parts in the car definitions.
#pragma once

#include "core/game_files.h"
#include "core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct DamageShape {
    struct Mesh {
        std::int32_t group = -1;  // 0 front bumper, 1 rear bumper, 2 bonnet, -1 none
        std::vector<core::Vec3> points;  // model units
    };

    std::vector<Mesh> meshes;
    bool hasFront = false;
    bool hasRear = false;
    bool hasBonnet = false;
};

// Never fails for a missing or unreadable model or mesh (the shape keeps what was found); a bad
// "cardefs.txt" throws its core::ParseError.
DamageShape loadDamageShape(core::GameFiles& files, const std::string& carName);

}  // namespace game
