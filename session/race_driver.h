// The cars of one race around the deterministic race model: the entries with their loaded race
// cars and car models, the player's input, the settings a restart keeps, the step of the race
// model, the posing of the car models, the race report in the log and the followed car's
// force-feedback state.
#pragma once

#include "gamedata/car_look.h"
#include "gamedata/route_spline.h"
#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "race/collision_mesh.h"
#include "race/player_input.h"
#include "race/race_car.h"
#include "race/race_entry.h"
#include "race/race_session.h"
#include "race/replay.h"
#include "scene/car_model.h"
#include "session/race_opening.h"
#include "session/race_screen.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace play {

class RaceDriver {
public:
    struct Car {
        game::RaceEntry entry;
        game::RaceCar car;
    };

    // Loads every entry's race car and a car model for each computer car, adds the cars to a new
    // race model and places them on the grid. Load failures leave the constructor.
    RaceDriver(gfx::Device& device, const std::string& gameFolder, const assets::RouteSpline& route,
               const physics::CollisionMesh* collision, const std::vector<game::RaceEntry>& entries, int laps,
               bool countdown, scene::CarModel* playerModel, const std::vector<assets::CarLook>* looks);

    void addCars();
    // Copies the settings a restart keeps (kind flags, wetness, challenge, show-off, computer
    // drivers, gears) into the race model.
    void applySettings();
    // A fresh race model with `seconds` of countdown left; with a replay, one that plays it back.
    void restart(float seconds, const game::Replay* replay);
    physics::VehicleControls takeControls(const input::Actions& actions, float dt);
    void simulate(const physics::VehicleControls& controls, float dt);
    void place();
    void report(float dt);
    static std::string damageReport(const game::CarDamage& damage);
    game::FeedbackCar feedbackCar() const;
    int viewedIndex() const;
    // The paint colour of car `car`'s own car model, else of the display car model, else white.
    std::array<float, 3> carColour(int car) const;
    // The mini-map's markers: every car but the player's in car order, then the player's; each in
    // its model's paint colour as carColour finds it, red without a model.
    std::vector<scene::RaceMap::Marker> mapMarkers() const;

    const assets::RouteSpline& route;
    const physics::CollisionMesh* collision = nullptr;
    int laps = 1;
    bool countdown = true;
    std::vector<Car> cars;
    float steeringFactor = 1.0f;
    float suspensionLevel = 0;
    float nitroLevel = 0;
    float steeringSensitivity = 0.5f;
    bool autopilot = false;
    bool sprint = false;
    bool wet = false;
    bool extremeNitro = false;
    bool testDrive = false;
    float devChallenge = 0;
    float aiLevel = 0.25f;
    bool crewRace = false;
    bool autoGears = true;
    bool hardAi = false;
    int grid = 0;
    bool useWheel = false;
    bool speedSteering = true;
    int challenge = 0;
    float challengeTarget = 0;
    float showOffTime = 0;
    float showOffScale = 1.0f;
    std::vector<game::RaceSession::ShowOffArea> showOffAreas;
    game::RaceSession session;
    bool replaying = false;
    bool recording = false;
    bool lightsOn = false;
    std::unique_ptr<game::PlayerInput> playerInput;
    scene::CarModel* playerModel = nullptr;
    std::vector<std::unique_ptr<scene::CarModel>> models;
    std::vector<std::array<float, 4>> wheelSpin;
    int viewed = 0;
    int countdownShown = -1;
    bool finishReported = false;
    float reportTimer = 0;

private:
    // The car model whose paint colours car `car`: its own, else the display car model; may be null.
    const scene::CarModel* paintedModel(int car) const;
};

// The race driver as the race screen reads it. The driver keeps its race model and replay flags
// as plain fields, so the screen's interface is answered here rather than by the driver itself.
class RaceScreenCars final : public RaceScreenDriver {
public:
    explicit RaceScreenCars(const RaceDriver& raceDriver) : driver(raceDriver) {}

    const game::RaceSession& session() const override { return driver.session; }
    bool replaying() const override { return driver.replaying; }
    bool recording() const override { return driver.recording; }
    int viewedIndex() const override { return driver.viewedIndex(); }
    std::array<float, 3> carColour(int car) const override { return driver.carColour(car); }
    std::vector<scene::RaceMap::Marker> mapMarkers() const override { return driver.mapMarkers(); }

private:
    const RaceDriver& driver;
};

// The race driver as the opening flyby reads it: the followed car's drawn position, and the
// release into the countdown.
class OpeningCars final : public RaceOpening::Driver {
public:
    explicit OpeningCars(RaceDriver& raceDriver) : driver(raceDriver) {}

    core::Vec3 followedPosition() const override;
    void releaseStart(float raceClock) override;

private:
    RaceDriver& driver;
};

}  // namespace play
