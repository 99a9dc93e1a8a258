/*
 * Copies an arcade race into the common race description and finds the player's car in such a
 * description.
 */
#include "gamedata/race_spec.h"

namespace game {

// The pointer leads into cars, so it lasts only until that vector is changed or the spec is gone.
const RaceSpecCar* RaceSpec::player() const {
    for (const RaceSpecCar& car : cars)
        if (car.driver == 0)
            return &car;
    return nullptr;
}

// Fields not assigned here keep the defaults of a new RaceSpec, such as randomPartsLevel and
// paintIndex at -1, aiLevelWeight at 0.25, and custom and career at false.
RaceSpec raceSpec(const assets::ArcadeRace& race) {
    RaceSpec spec;
    spec.number = race.number;
    spec.type = race.type;
    spec.location = race.location;
    spec.laps = race.laps;
    for (const assets::ArcadeRaceCar& car : race.cars) {
        RaceSpecCar specCar;
        specCar.driver = car.driver;
        specCar.car = car.car;
        specCar.partsLevel = car.partsLevel;
        spec.cars.push_back(std::move(specCar));
    }
    spec.time = race.time;
    spec.weather = race.weather;
    spec.challenge = race.challenge;
    spec.aiLevel = race.aiLevel;
    spec.extremeNitro = race.extremeNitro;
    spec.hasPaint = race.hasPaint;
    spec.paint = race.paint;
    spec.decal = race.decal;
    spec.wheel = race.wheel;
    spec.decalColour = race.decalColour;
    spec.wheelColour = race.wheelColour;
    spec.neonColour = race.neonColour;
    return spec;
}

}  // namespace game
