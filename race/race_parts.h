// The performance parts of a race car: the fitted-parts record, the game's part lists with its
// car definitions (the parts data), applying fitted parts to a car's dynamics, the cornering
// class of a car, random parts for computer and career cars, and the colour tables of the car
// looks.
#pragma once

#include "gamedata/car_defs.h"
#include "gamedata/car_dynamics.h"
#include "gamedata/part_catalogue.h"
#include "race/vehicle.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace game {

struct FittedParts {
    // One part index per catalogue category, in the catalogue's order; -1 none fitted.
    std::array<std::int32_t, 10> parts = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float gearTuning = 0.5f;    // 0..1, 0.5 as delivered
    float torqueFactor = 1.0f;  // on the engine's maximum torque
    float nitroCharge = 0.0f;
    std::array<float, 2> wear = {};  // tyre, brake
    std::int32_t horn = 1;           // the car's horn sound number
    bool spoilerKit = false;         // a custom spoiler: a rear airfoil
    bool bumperKit = false;          // a custom front bumper: a front airfoil
};

struct PartsData {
    assets::PartCatalogue catalogue;
    assets::CarDefs cars;
};

// The game's ten part lists, the mods' "parts" files and "cardefs.txt" from "scripts.dat".
PartsData loadPartsData(const std::string& gameFolder);

void applyParts(const FittedParts& fitted, const assets::PartCatalogue& catalogue, bool stockTurbo,
                assets::CarDynamics& dynamics, physics::VehicleUpgrades& upgrades);

// The car's cornering factor: "car-classes.toml" when it names the car, else by its driven
// wheels (front and rear 1.1, rear 0.95, front or none 1.0).
float carCornering(const std::string& carName, const assets::CarDynamics& dynamics);

// Random parts: the best part of every category with `best`, else a part of `level` (any when
// negative) per category; then a uniform wheel. Each draw is one call of the generator, whose
// value is taken modulo the counts. The horn counter runs 1 to 6.
template <typename Generator>
FittedParts randomParts(const assets::PartCatalogue& catalogue, bool best, std::int32_t level, Generator& generator,
                        std::int32_t& hornCounter) {
    FittedParts fitted;
    for (std::size_t c = 0; c < catalogue.parts.size(); ++c) {
        const auto& parts = catalogue.parts[c];
        if (parts.empty())
            continue;
        if (best) {
            fitted.parts[c] = static_cast<std::int32_t>(parts.size() - 1);
            for (std::size_t i = 0; i < parts.size(); ++i)
                if (parts[i].level == 3) {
                    fitted.parts[c] = static_cast<std::int32_t>(i);
                    break;
                }
            continue;
        }
        std::uint32_t matching = 0;
        for (const auto& part : parts)
            if (level < 0 || part.level == level)
                ++matching;
        const auto draw = static_cast<std::uint32_t>(generator());
        if (matching > 0) {
            std::uint32_t wanted = draw % matching;
            for (std::size_t i = 0; i < parts.size(); ++i)
                if ((level < 0 || parts[i].level == level) && wanted-- == 0) {
                    fitted.parts[c] = static_cast<std::int32_t>(i);
                    break;
                }
        } else {
            fitted.parts[c] = static_cast<std::int32_t>(draw % parts.size());
        }
    }
    const auto& wheels = catalogue.parts[static_cast<std::size_t>(assets::PartCategory::Wheel)];
    if (!wheels.empty())
        fitted.parts[static_cast<std::size_t>(assets::PartCategory::Wheel)] =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(generator()) % wheels.size());
    fitted.nitroCharge = 15.0f;
    fitted.horn = hornCounter;
    hornCounter = hornCounter % 6 + 1;
    return fitted;
}

// Parts for an arcade car of a level: none at 0 or below (no draw), random parts of that level
// for 1 to 3, the best parts from 4 on.
FittedParts arcadeParts(const assets::PartCatalogue& catalogue, std::int32_t level, std::minstd_rand& generator,
                        std::int32_t& hornCounter);

// The colour lists of the car looks from "cardefs.txt", components 0 to 255.
struct LookTables {
    std::vector<assets::Rgb> neonColours;
    std::vector<assets::Rgb> decalColours;
    std::vector<assets::Rgb> wheelColours;
};

LookTables loadLookTables(const std::string& gameFolder);

}  // namespace game
