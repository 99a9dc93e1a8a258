/*
 * Builds a RaceCar out of the game's archives: the dynamics text is parsed first, then the fitted
 * parts are worked into it and the values that depend on both are derived. Both loaders run the
 * same reading and fitting helpers in that order and differ in how much else they read. The full
 * loader adds the collision shapes the dynamics name and the damage shape, so it mounts the mesh
 * archives too.
 */
#include "race/race_car.h"

#include "core/game_files.h"
#include "core/text.h"
#include "gamedata/collision_shape.h"
#include "race/car_effects.h"

#include <stdexcept>

namespace game {

namespace {

assets::CarDynamics readDynamics(const core::GameFiles& files, const std::string& carName) {
    const std::string name = "dynamic_" + carName + ".txt";
    const auto bytes = files.read(name);
    if (!bytes)
        throw std::runtime_error("no " + name + " in scripts.dat");
    return assets::parseCarDynamics(assets::textOf(*bytes), name);
}

// The cornering class, the parts and the wear bases, shared by both loaders.
void fitParts(RaceCar& car, const std::string& carName, const FittedParts& fitted, const PartsData* partsData) {
    car.cornering = carCornering(carName, car.dynamics);
    // applyParts scales the dynamics in place, so the values as read are kept here: the wear bases
    // need both states. Without parts data the two are equal.
    const assets::CarDynamics asRead = car.dynamics;
    if (partsData != nullptr) {
        const assets::CarDef* definition = partsData->cars.find(carName);
        // A car with no definition counts as having no stock turbo.
        applyParts(fitted, partsData->catalogue, definition != nullptr && definition->stockTurbo, car.dynamics,
                   car.upgrades);
    }
    const auto [tyre, brake] = CarWear::bases(asRead, car.dynamics);
    car.wearBases = {tyre, brake};
}

}  // namespace

RaceCar loadRaceCar(const std::string& gameFolder, const std::string& carName, const FittedParts& fitted,
                    const PartsData* partsData) {
    core::GameFiles files(gameFolder);
    for (const std::string archive : {"scripts.dat", "mesh.dat", "carmesh.dat"})
        files.mount(archive);
    files.mount("cars/" + carName + ".dat");
    RaceCar car;
    car.dynamics = readDynamics(files, carName);
    using Kind = assets::DynamicsCollider::Kind;
    for (const assets::DynamicsCollider& collider : car.dynamics.colliders) {
        if (collider.kind != Kind::MeshCollider && collider.kind != Kind::MeshCollidee)
            continue;
        // A mesh collider without a file name has nothing to read and leaves its shape as it is.
        if (collider.file.empty())
            continue;
        // A missing shape file leaves the shape empty; the car still races on its wheels.
        if (const auto bytes = files.read(core::toLower(collider.file)))
            (collider.kind == Kind::MeshCollider ? car.shapes.collider : car.shapes.collidee) =
                assets::parseCollisionShape(*bytes, collider.file);
    }
    car.damageShape = loadDamageShape(files, carName);
    fitParts(car, carName, fitted, partsData);
    return car;
}

RaceCar loadCarDynamics(const std::string& gameFolder, const std::string& carName, const FittedParts& fitted,
                        const PartsData* partsData) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    RaceCar car;
    car.dynamics = readDynamics(files, carName);
    fitParts(car, carName, fitted, partsData);
    return car;
}

}  // namespace game
