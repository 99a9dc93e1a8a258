// One race without drawing, run in fixed steps of 1/60 s: the route's lines, the cars with their
// vehicles, computer drivers, progress, damage, wear and effects, the race clock and state,
// places and finishing, and the player's recorded or replayed inputs.
#pragma once

#include "core/math.h"
#include "gamedata/car_dynamics.h"
#include "gamedata/route_spline.h"
#include "race/ai_driver.h"
#include "race/car_damage.h"
#include "race/car_effects.h"
#include "race/collision_mesh.h"
#include "race/marker_shape.h"
#include "race/race_parts.h"
#include "race/race_progress.h"
#include "race/replay.h"
#include "race/route_line.h"
#include "race/show_off.h"
#include "race/vehicle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

// The player's car as the pad rumble rules see it.
struct PadCar {
    float speed = 0.0f;
    float smokeMean = 0.0f;
    float skidMean = 0.0f;
    float lateralMean = 0.0f;
    bool knocking = false;
    float knockLevel = 0.0f;
    bool landed = false;
    bool shifted = false;
    bool autoGears = false;
    bool damagePull = false;
    bool nitro = false;
    bool extremeNitro = false;
    float shake = 0.0f;
    bool kicked = false;
};

struct PadRumbleRules {
    // The low- and high-frequency rumble strengths of one step, each 0..1.
    std::array<float, 2> step(const PadCar& car, float dt);

    float timer = 0.0f;  // the phase of the damage shudder
};

class RaceSession {
public:
    struct SectorStamp {
        float time = 0.0f;
        std::int32_t car = -1;
    };

    struct Standing {
        std::int32_t crew = 0;
        std::int32_t place = 0;
        bool started = false;
        float raceDistance = 0.0f;
    };

    // One bonus zone of a show-off route: its volume, the scorer's record, where its marker
    // stands and how many crowd markers stand under it.
    struct ShowOffArea {
        MarkerShape shape;
        ShowOff::Zone zone;
        core::Vec3 position;
        std::int32_t crowdCount = 0;
    };

    struct Car {
        std::string name;
        bool player = false;
        std::unique_ptr<physics::Vehicle> vehicle;
        RaceProgress progress;
        float startDistance = 0.0f;
        RouteProgress routeProgress;
        AiDriver driver;
        std::int32_t lapsDone = 0;
        bool finished = false;
        float finishTime = 0.0f;
        std::int32_t place = 1;
        bool horn = false;
        std::int32_t splitEvents = 0;
        float lastSplitDelta = 0.0f;
        bool setBestLap = false;
        std::int32_t crew = 0;
        std::string driverName;
        std::int32_t crewSlot = 0;
        std::int32_t memberIndex = 0;
        bool challenged = false;
        std::int32_t rivalKnock = 0;
        std::int32_t sceneryKnock = 0;
        FittedParts parts;  // the car's fitted parts as added
        CarEffects effects;
        CarDamage damage;
        CarWear wear;
        float topRpm = 0.0f;
        OffroadDrag offroad;
        std::int32_t slipstreamCar = -1;
        float slipstreamGap = 0.0f;
        core::Mat4 lastPlacement;
        std::array<float, 4> lastLift{};
        std::array<float, 4> lastSteer{};
        float knockLevel = 0.0f;
        core::Vec3 knockDirection;
        bool knocking = false;
        std::int32_t gapAheadCount = 0;
        std::int32_t gapBehindCount = 0;
        float gapAhead = 0.0f;
        float gapBehind = 0.0f;
        std::int32_t wheelsDown = 0;
        std::int32_t lastGear = 0;
        std::int32_t shiftPulse = 0;
        float pressure = 0.0f;  // a computer driver's pressure, 0 to 2
    };

    RaceSession(const assets::RouteSpline& spline, const physics::CollisionMesh* mesh, int laps, float countdown);

    int addCar(const std::string& name, const assets::CarDynamics& dynamics, bool player, physics::VehicleShapes shapes,
               float skill, bool rival, const physics::VehicleUpgrades& upgrades, const FittedParts& parts = {});
    void setDriver(int car, int crew, const std::string& driverName, int crewSlot, int memberIndex);
    void placeAt(int car, std::size_t slot);
    void placeOnGrid(int offset);
    // The scorer's zones become the areas' zone records, in order; the session keeps the areas.
    void setShowOffZones(std::vector<ShowOffArea> areas);
    // Gives crew mate `car` an order between steps; a recorded race keeps it beside its steps and a
    // replay gives it again before the same step.
    void orderMate(int car, CrewOrder::Kind kind);

    void update(float frameTime, const physics::VehicleControls& controls);

    int playerIndex() const;
    core::Mat4 drawnPlacement(int car) const;
    float drawnLift(int car, int wheel) const;
    float drawnSteer(int car, int wheel) const;

    std::vector<CarNearby> neighbours(int car) const;
    void recover(int car);
    void stampSplit(int car);
    void challengeStep(int car);
    void showOffStep(int car, const physics::VehicleControls& controls);
    void padStep(int car, bool playerControlled);
    void places();
    void trackLeader();
    std::vector<int> order() const;
    std::vector<Standing> standings() const;
    int finishCar(int car, int kind);
    void finishNow();
    // The finish time a car's pace so far predicts: the clock plus its remaining distance at its
    // average speed since the start (the distance taken as at least 100 units, the time as at
    // least one step).
    float predictedFinish(int car) const;
    int lastFinisher() const;
    static int challengeOf(const std::string& kind);

    RouteLine route;
    ProgressLine fastLine;
    ProgressLine attackLine;
    ProgressLine centreLine;
    std::vector<Bend> bends;
    std::array<SectorStamp, 5> sectorStamps{};
    CornerWarning cornerWarning;
    float advisorySpeed = 500.0f;
    bool sprint = false;
    bool wet = false;
    bool extremeNitro = false;
    bool testDrive = false;
    std::int32_t challenge = 0;
    float showOffTime = 0.0f;
    float showOffFactor = 1.0f;
    ShowOff showOff;
    std::vector<ShowOffArea> showOffAreas;
    float challengeTarget = 0.0f;
    std::int32_t finishKind = 0;
    bool speedReached = false;
    float recoveryCooldown = 0.0f;
    std::array<float, 2> paceValues{0.0f, 0.25f};
    bool careerRace = false;
    std::array<std::int32_t, 9> crewContacts{};
    std::vector<Standing> earlyStandings;
    float earlyStandingsTime = 0.0f;
    bool autoGears = true;
    bool hardDrivers = false;
    std::vector<assets::GridPoint> gridPoints;
    const physics::CollisionMesh* mesh = nullptr;
    std::int32_t laps = 1;
    float raceLength = 0.0f;
    std::int32_t finishers = 0;
    bool aiDrivesPlayer = false;
    float bestLap = 0.0f;
    std::int32_t leaderCandidate = -1;
    std::int32_t leader = -1;
    std::int32_t leaderChanges = 0;
    std::int32_t troubleCar = -1;
    std::int32_t troubleEvents = 0;
    float leaderTimer = 0.0f;
    float announceCooldown = 0.0f;
    bool leaderPending = false;
    std::vector<Car> cars;
    std::int32_t state = 0;  // 0 countdown, 1 racing, 2 the player's car has finished
    float clock = 0.0f;
    PadRumbleRules padRumble;
    std::array<float, 2> rumble{};  // the strongest {low, high} since the owner last took it
    float accumulator = 0.0f;
    physics::VehicleControls playerControls;
    bool recoverRequest = false;
    bool startGearsDone = false;
    Replay* recording = nullptr;
    const Replay* playback = nullptr;
    std::uint64_t replayPosition = 0;
    std::size_t playbackOrder = 0;  // the next of the played replay's crew orders
    std::uint64_t steps = 0;  // fixed steps taken since the session began

private:
    void step();
    void playerStep();
    void applyOrder(int car, CrewOrder::Kind kind);
    void replayOrders();
    void slipstreams();
    void knock(int car, bool playerControlled);
    float lapDistanceOf(const Car& car) const;
    // The same as order and standings, written over a list the caller keeps.
    void orderInto(std::vector<int>& out) const;
    void standingsInto(std::vector<Standing>& out) const;

    // The cars' ranking, reused by every step so that places and the leader allocate nothing.
    std::vector<int> ranking_;
};

}  // namespace game
