/*
 * Builds the cars of a race from its entries, steps the race model with the player's controls, and
 * carries the result over to the car models and the log. Controls read from the input feed the
 * step; posing and reporting then read the state that step left. One index means the same car in
 * the entry list, the model list, the race model and the wheel angles, so all four must be filled
 * in the same order. A restart throws the race model away and builds a new one, which is why the
 * settings live outside it and are copied in again.
 */
#include "session/race_driver.h"

#include "core/log.h"
#include "race/car_damage.h"
#include "session/map_markers.h"

#include <cmath>
#include <cstdio>

namespace play {
namespace {

constexpr float kCountdownSeconds = 6.0f;
constexpr float kReportInterval = 2.0f;
// Stands for a race without a lap limit. It is also above the 100 laps past which report() stays
// silent for a lone car.
constexpr int kEndlessLaps = 9999;

std::string decimal(float value) {
    char text[64];
    // The largest float prints 39 digits before the point and six after it, so 64 bytes hold any
    // value.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

}  // namespace

// The route is kept by reference and the collision mesh and display model by plain pointer, so all
// three must outlive the driver.
RaceDriver::RaceDriver(gfx::Device& device, const std::string& gameFolder, const assets::RouteSpline& raceRoute,
                       const physics::CollisionMesh* raceCollision, const std::vector<game::RaceEntry>& entries,
                       int raceLaps, bool withCountdown, scene::CarModel* displayModel,
                       const std::vector<assets::CarLook>* looks)
    : route(raceRoute),
      collision(raceCollision),
      laps(raceLaps),
      countdown(withCountdown),
      session(raceRoute, raceCollision, raceLaps, withCountdown ? kCountdownSeconds : 0.0f),
      playerModel(displayModel) {
    // Loaded once and shared by the loading of each car below.
    const game::PartsData partsData = game::loadPartsData(gameFolder);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const game::RaceEntry& entry = entries[i];
        cars.push_back({entry, game::loadRaceCar(gameFolder, entry.name, entry.parts, &partsData)});
        if (entry.player) {
            steeringFactor = cars.back().car.dynamics.steeringFactor;
            // Finds the part the entry has fitted in a category and gives its data value, or 0
            // when the catalogue has no such part.
            const auto value = [&](assets::PartCategory category) {
                const assets::PerformancePart* part =
                    partsData.catalogue.find(category, entry.parts.parts[static_cast<std::size_t>(category)]);
                return part ? part->dataVal : 0.0f;
            };
            suspensionLevel = value(assets::PartCategory::Suspension);
            nitroLevel = value(assets::PartCategory::Nitro);
            // The player's car is drawn with the display model, which is not owned here. The null
            // entry keeps the models in step with the cars.
            models.push_back(nullptr);
        } else {
            // The looks may be absent or fewer than the entries; a car without one gets a null
            // look.
            const assets::CarLook* look = looks && looks->size() > i ? &(*looks)[i] : nullptr;
            models.push_back(
                std::make_unique<scene::CarModel>(device, gameFolder, entry.name, nullptr, look, false, nullptr, nullptr));
        }
    }
    // The cars must be in the race model before the grid can place them. The grid offset still has
    // its initial 0 here.
    addCars();
    session.placeOnGrid(grid);
    // Hands the models the race's own mapping from a point to a dent cell, as place() later passes
    // dents on by cell number.
    const auto cell = [](core::Vec3 v) { return static_cast<int>(game::dentCell(v)); };
    for (std::size_t i = 0; i < models.size(); ++i) {
        scene::CarModel* model = models[i] ? models[i].get() : cars[i].entry.player ? playerModel : nullptr;
        if (model)
            model->enableDents(cell);
    }
    // These are the values the settings fields start with; restart() builds the input again from
    // whatever they hold by then. A steering factor of zero or less falls back to 1.
    playerInput = std::make_unique<game::PlayerInput>(steeringFactor > 0 ? steeringFactor : 1.0f, 0.5f, false, true);
    place();
}

// Expects a race model without cars: the wheel angles are emptied but the race model is appended
// to, so a second call on the same model would leave the two lists out of step.
void RaceDriver::addCars() {
    wheelSpin.clear();
    for (const Car& car : cars) {
        const int index = game::addRaceEntry(session, car.entry, car.car, car.entry.player, std::string());
        // A computer driver starts under the pressure of the player's side bet on its crew.
        session.cars[static_cast<std::size_t>(index)].pressure = car.entry.paceValue;
        wheelSpin.push_back({0, 0, 0, 0});
    }
}

void RaceDriver::restart(float seconds, const game::Replay* replay) {
    for (std::size_t i = 0; i < models.size(); ++i) {
        // Dents live in the car models, which outlast the race model, so they have to be undone
        // separately.
        scene::CarModel* model = models[i] ? models[i].get() : cars[i].entry.player ? playerModel : nullptr;
        if (model)
            model->repairDents();
    }
    // Everything set on the old race model is lost here, so the cars, settings, grid, clock and
    // playback are all set again below.
    session = game::RaceSession(route, collision, laps, countdown ? kCountdownSeconds : 0.0f);
    int offset = grid;
    // Every start, a replay's or a restart's, takes each car's wear from its entry: the wear the
    // car came to the race with.
    addCars();
    session.sprint = sprint;
    // A replay starts from the grid offset stored with it, not from the current setting.
    if (replay)
        offset = replay->gridOffset;
    // The grid order depends on the career flag, which applySettings copies.
    applySettings();
    session.placeOnGrid(offset);
    // A negative clock is countdown time left: 3 seconds give clock -3 and state 0, while 0
    // seconds start in state 1 with no countdown. This replaces the countdown length given to the
    // new race model above.
    session.clock = -seconds;
    session.state = seconds > 0 ? 0 : 1;
    replaying = replay != nullptr;
    recording = false;
    // Not owned: the replay must stay alive for as long as this race model plays it.
    session.playback = replay;
    session.aiDrivesPlayer = autopilot || (replay && replay->aiDrove);
    const float s = std::clamp(steeringSensitivity, 0.0f, 1.0f);
    playerInput =
        std::make_unique<game::PlayerInput>(steeringFactor > 0 ? steeringFactor : 1.0f, s, useWheel, speedSteering);
    // -1 means nothing was announced yet, so a start without countdown still logs GO! on its first
    // report.
    countdownShown = -1;
    finishReported = false;
    reportTimer = 0;
    place();
}

void RaceDriver::applySettings() {
    session.wet = wet;
    session.extremeNitro = extremeNitro;
    session.testDrive = testDrive;
    session.challenge = challenge;
    session.challengeTarget = challengeTarget;
    // Without a show-off time these fields are left as they are, not reset; a restart clears them
    // by starting from a new race model.
    if (showOffTime > 0) {
        session.showOffTime = showOffTime;
        session.showOffFactor = showOffScale;
        // A negative finish index marks a circuit, where the laps are raised out of reach. The
        // race length must follow the laps: a fast line of 3000 gives 29,997,000.
        if (route.finishIndex < 0) {
            session.laps = kEndlessLaps;
            session.raceLength = session.fastLine.length * kEndlessLaps;
        }
        session.setShowOffZones(showOffAreas);
    }
    session.paceValues = {devChallenge, aiLevel};
    session.careerRace = crewRace;
    session.autoGears = autoGears;
    session.hardDrivers = hardAi;
}

physics::VehicleControls RaceDriver::takeControls(const input::Actions& actions, float dt) {
    const int player = session.playerIndex();
    // A race without a player car, or a replay, gets default controls, and a reset request is
    // ignored there too.
    if (player < 0 || replaying)
        return {};
    if (actions.active("RESET"))
        session.recoverRequest = true;
    game::PlayerInput::Raw raw;
    raw.throttle = actions.value("THROTTLE");
    raw.brake = actions.value("BRAKE");
    raw.reverse = actions.value("REVERSE");
    raw.handbrake = actions.value("HANDBRAKE");
    raw.steering = actions.value("STEERING");
    // The analogue value becomes a switch; exactly 0.5 is still off.
    raw.nitro = actions.value("NITRO") > 0.5f;
    raw.gearUp = actions.active("GEAR_UP");
    raw.gearDown = actions.active("GEAR_DOWN");
    // Reads the vehicle as the last step left it, so this belongs before simulate().
    return playerInput->update(raw, *session.cars[static_cast<std::size_t>(player)].vehicle, dt);
}

void RaceDriver::simulate(const physics::VehicleControls& controls, float dt) {
    session.update(dt, controls);
    for (std::size_t i = 0; i < session.cars.size() && i < wheelSpin.size(); ++i) {
        const physics::Vehicle& vehicle = *session.cars[i].vehicle;
        // The angle advances by wheel speed times dt and is wrapped to between -pi and pi, so it
        // keeps its float precision in a long race: 3.0 plus 10 * 0.05 is 3.5, which becomes about
        // -2.78.
        for (std::size_t w = 0; w < 4 && w < vehicle.wheels.size(); ++w)
            wheelSpin[i][w] = std::remainder(wheelSpin[i][w] + vehicle.wheels[w].speed * dt, 2 * static_cast<float>(M_PI));
    }
}

void RaceDriver::place() {
    for (std::size_t i = 0; i < session.cars.size() && i < models.size(); ++i) {
        scene::CarModel* model = models[i] ? models[i].get() : session.cars[i].player ? playerModel : nullptr;
        if (!model)
            continue;
        game::RaceSession::Car& car = session.cars[i];
        model->setPlacement(session.drawnPlacement(static_cast<int>(i)));
        std::vector<game::Dent> dents;
        // Taking the list out of the race model applies each dent once; left there, the next call
        // would dent the model again.
        dents.swap(car.damage.dents);
        for (const game::Dent& d : dents)
            model->dent(d.cell, d.direction, d.amount, d.total);
        model->flushDents();
        const physics::Vehicle& vehicle = *car.vehicle;
        // Gear 0 is reverse. A broken lamp stays dark whatever the pedal, the gear or the light
        // switch says.
        model->setLights(vehicle.brake != 0 && !car.damage.brakeLightsBroken,
                         vehicle.gearbox.gear == 0 && !car.damage.reverseLightsBroken,
                         lightsOn && !car.damage.headlightsBroken);
        for (int w = 0; w < 4 && w < static_cast<int>(vehicle.wheels.size()); ++w)
            model->setWheelPose(w, session.drawnLift(static_cast<int>(i), w), session.drawnSteer(static_cast<int>(i), w),
                                i < wheelSpin.size() ? wheelSpin[i][static_cast<std::size_t>(w)] : 0.0f);
    }
}

void RaceDriver::report(float dt) {
    const int player = session.playerIndex();
    // A lone car with more than 100 laps to drive, such as a show-off run on a circuit, logs
    // nothing.
    if (player < 0 || (session.cars.size() == 1 && session.laps > 100))
        return;
    const game::RaceSession::Car& me = session.cars[static_cast<std::size_t>(player)];
    if (session.state == 0) {
        if (session.clock < 0 && -session.clock < 3.0f) {
            // Rounding up names the second being counted: with 2.4 s left this gives 3, and
            // countdownShown keeps it from being logged again before it changes to 2.
            const int c = static_cast<int>(std::ceil(-session.clock));
            if (c > 0 && c != countdownShown)
                core::log(0, std::to_string(c) + "...");
            countdownShown = c;
        } else if (-session.clock >= 3.0f) {
            // 0 equals none of the numbers 3 to 1, so the first of them is logged when it comes
            // due.
            countdownShown = 0;
        }
        return;
    }
    // Holds the last number shown, or -1 after a restart; setting it to 0 makes this a single
    // announcement.
    if (countdownShown != 0) {
        core::log(0, "GO!");
        countdownShown = 0;
    }
    const int count = static_cast<int>(session.cars.size());
    if (session.state == 2 && !finishReported) {
        finishReported = true;
        core::log(1, "finished: position " + std::to_string(me.place) + " of " + std::to_string(count) + ", " +
                         decimal(me.finishTime) + " s; wear: tyres " + decimal(me.wear.tyreWear) + ", brakes " +
                         decimal(me.wear.brakeWear));
        for (int i : session.order()) {
            const game::RaceSession::Car& car = session.cars[static_cast<std::size_t>(i)];
            core::log(1, "  " + std::to_string(car.place) + ". " + car.name + (car.player ? " (you)" : "") +
                             (car.finished ? " " + decimal(car.finishTime) + " s" : " -"));
        }
    }
    reportTimer += dt;
    if (session.state == 1 && reportTimer >= kReportInterval) {
        // Starting again from 0 drops the overshoot, so these lines come at least two seconds
        // apart.
        reportTimer = 0;
        const int lap = std::min(me.progress.lap + 1, session.laps);
        // Converts from metres per second and drops the sign, so reversing at 5 m/s reads 18 km/h.
        const auto kph = static_cast<int>(std::fabs(me.vehicle->forwardSpeed()) * 3.6f);
        const int clock = session.clock < 0 ? 0 : static_cast<int>(session.clock);
        core::log(1, "lap " + std::to_string(lap) + "/" + std::to_string(session.laps) + ", position " +
                         std::to_string(me.place) + "/" + std::to_string(count) + ", " + std::to_string(kph) +
                         " km/h, " + std::to_string(clock) + " s" + damageReport(me.damage));
    }
}

std::string RaceDriver::damageReport(const game::CarDamage& damage) {
    // Scales the raw group damage for the text: 10 becomes 0.50.
    const float front = damage.groupDamage[0] * 0.05f;
    const float rear = damage.groupDamage[1] * 0.05f;
    const float bonnet = damage.groupDamage[2] * 0.05f;
    // When the three groups sum to 0 the text is empty, and the flags below are not looked at.
    if (front + rear + bonnet == 0)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, ", damage front %.2f rear %.2f bonnet %.2f", static_cast<double>(front),
                  static_cast<double>(rear), static_cast<double>(bonnet));
    std::string out = text;
    if (damage.nitrousLeak)
        out += ", nitrous leak";
    if (damage.turboBlown)
        out += ", turbo blown";
    if (damage.steeringDamaged)
        out += ", steering damaged";
    return out;
}

game::FeedbackCar RaceDriver::feedbackCar() const {
    game::FeedbackCar f;
    if (session.cars.empty())
        return f;
    // viewedIndex() gives 0 for an empty race too, hence the return above.
    const game::RaceSession::Car& car = session.cars[static_cast<std::size_t>(viewedIndex())];
    const physics::Vehicle& vehicle = *car.vehicle;
    f.speed = physics::length(vehicle.localVelocity());
    for (std::size_t w = 0; w < 4; ++w) {
        const game::CarEffects::Wheel& wheel = car.effects.wheels[w];
        f.smoke[w] = wheel.smoke;
        f.skid[w] = wheel.skid;
        f.onGround[w] = wheel.onGround;
        f.surface[w] = std::max(0, wheel.surface);
        f.lift[w] = w < vehicle.wheels.size() ? vehicle.wheels[w].lift : 0.0f;
    }
    f.smokeMean = car.effects.smokeMean;
    f.skidMean = car.effects.skidMean;
    f.lateralMean = car.effects.lateralMean;
    // Both levels were read from the player's entry when the driver was built, and stay 0 in a
    // race without one.
    f.suspensionValue = suspensionLevel;
    f.nitroValue = nitroLevel;
    f.nitroRumble = vehicle.nitroActive && vehicle.rpm() > 0;
    f.knockLevel = car.knockLevel;
    f.knockDirection = car.knockDirection;
    return f;
}

core::Vec3 OpeningCars::followedPosition() const {
    if (driver.session.cars.empty())
        return {};
    return driver.session.drawnPlacement(driver.viewedIndex()).translation();
}

// Puts the race model into its countdown: state 0, with a clock that is negative while time is
// left.
void OpeningCars::releaseStart(float raceClock) {
    driver.session.clock = raceClock;
    driver.session.state = 0;
}

int RaceDriver::viewedIndex() const {
    const int player = session.playerIndex();
    if (player >= 0)
        return player;
    const int n = static_cast<int>(session.cars.size());
    // The player's car wins when there is one. Otherwise viewed may run past either end and wraps:
    // with 4 cars, -1 % 4 is -1, plus 4 is 3, which selects the last car.
    return n == 0 ? 0 : (viewed % n + n) % n;
}

const scene::CarModel* RaceDriver::paintedModel(int car) const {
    // The player's entry holds null and so falls through to the display model, as does an index
    // outside the list.
    if (car >= 0 && static_cast<std::size_t>(car) < models.size() && models[static_cast<std::size_t>(car)])
        return models[static_cast<std::size_t>(car)].get();
    return playerModel;
}

std::array<float, 3> RaceDriver::carColour(int car) const {
    const scene::CarModel* model = paintedModel(car);
    return model ? model->bodyColour : std::array<float, 3>{1, 1, 1};
}

std::vector<scene::RaceMap::Marker> RaceDriver::mapMarkers() const {
    return raceMapMarkers(session, [this](int car) -> std::optional<std::array<float, 3>> {
        const scene::CarModel* model = paintedModel(car);
        // Unlike carColour(), this passes on that there is no model instead of giving white, which
        // leaves the fallback colour to the marker code.
        if (!model)
            return std::nullopt;
        return model->bodyColour;
    });
}

}  // namespace play
