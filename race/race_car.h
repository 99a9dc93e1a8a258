// A race car loaded from the game's files: its dynamics with the fitted parts applied, its
// collision shapes, its upgrades, its damage shape, its cornering class and its wear bases.
#pragma once

#include "gamedata/car_dynamics.h"
#include "race/damage_shape.h"
#include "race/race_parts.h"
#include "race/vehicle.h"

#include <array>
#include <string>

namespace game {

// The fitted parts themselves are not kept: the race entry holds them.
struct RaceCar {
    assets::CarDynamics dynamics;
    physics::VehicleShapes shapes;  // either shape empty when its file is missing
    physics::VehicleUpgrades upgrades;
    DamageShape damageShape;
    float cornering = 1.0f;
    std::array<float, 2> wearBases{};  // tyre, brake
};

// The car from "scripts.dat", "mesh.dat", "carmesh.dat" and "cars/<car>.dat"; `partsData` may
// be null, then no part is applied. Throws std::runtime_error without the dynamics text and the
// readers' errors for bad data.
RaceCar loadRaceCar(const std::string& gameFolder, const std::string& carName, const FittedParts& fitted,
                    const PartsData* partsData);

// Only the dynamics, upgrades, cornering and wear bases, from "scripts.dat": enough to rate a
// car.
RaceCar loadCarDynamics(const std::string& gameFolder, const std::string& carName, const FittedParts& fitted,
                        const PartsData* partsData);

}  // namespace game
