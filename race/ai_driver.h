// The computer driver every car of a race carries: it drives the rivals, drives the player's
// car once the player has finished, and gives the player's advisory speed. It follows the fast
// or the attack line, keeps a speed for the bends ahead, deals with the cars around it, backs
// out when stuck and asks to be put back on the road when it makes no progress.
#pragma once

#include "core/math.h"
#include "race/driver_behaviour.h"
#include "race/race_progress.h"
#include "race/route_line.h"
#include "race/vehicle.h"

#include <vector>

namespace game {

struct DriverDecision {
    float throttle = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;
    float handbrake = 0.0f;
};

// Another car as one driver sees it; the race fills one per other car each step.
struct CarNearby {
    float side = 0.0f;  // along this car's own axes, world units
    float up = 0.0f;
    float forward = 0.0f;
    float along = 0.0f;  // race distance ahead of this car, within half a lap
    float timeToMeet = 100000.0f;
    float speed = 0.0f;
    bool aheadInRace = false;
    int line = 0;
    bool isPlayer = false;
    bool teamMate = false;
    int index = 0;
};

struct LineChoice {
    bool takeNearest(const ProgressLine* const lines[2], const RaceProgress& progress, core::Vec3 position);
    bool pass(const CarNearby* first);
    void elapse(float dt);

    int line = 0;  // 0 "FAST", 1 "ATTACK"
    float holdTime = 0.0f;
};

struct LineKeeper {
    struct Input {
        float headingError = 0.0f;
        float forwardSpeed = 0.0f;
        float bend = 0.0f;
        float raceTime = 0.0f;
    };

    // Nudges the car towards the line and returns the extra steering towards it.
    float correct(physics::Vehicle& vehicle, const LineOffset& offset, const Input& input, float dt);

    float previousLateral = 0.0f;
    float ramp = 0.0f;
};

struct Traffic {
    struct Pedals {
        float throttle = 0.0f;
        float brake = 0.0f;
    };
    struct Road {
        float forwardSpeed = 0.0f;
        float bend = 0.0f;
        float raceTime = 0.0f;
        float lateral = 0.0f;
        bool touchingCar = false;
        bool sprint = false;
    };

    float steerAround(float s, const std::vector<CarNearby>& nearby, bool sprint) const;
    void yield(Pedals& pedals, const std::vector<CarNearby>* nearby, const Road& road, float dt);
    void elapse(float dt);
    bool horn(float dt);

    float yieldTimer = 0.0f;
    float yieldSide = 1.0f;
    float hornPressure = 0.0f;
    float hornTimer = 0.0f;
    std::uint32_t seed = 1;
};

struct Recovery {
    float steerOut(float s, float dt);
    // True asks for the car to be put back on the road.
    bool update(const physics::Vehicle& vehicle, float raceDistance, bool finishedSprint, bool below, float dt);

    float reverseTimer = 0.0f;
    float contactTime = 0.0f;
    float checkTimer = 10.0f;
    float lastDistance = 0.0f;
    float progressMade = 0.0f;
};

class AiDriver {
public:
    struct Situation {
        const ProgressLine* lines[2] = {nullptr, nullptr};  // "FAST", "ATTACK"
        const RaceProgress* progress = nullptr;
        const std::vector<CarNearby>* nearby = nullptr;
        bool started = false;
        bool sprint = false;
        float slowestCorner = 13.41f;
        int place = 1;
        int playerPlace = 0;
        bool finishedSprint = false;
        float aiLevel = 0.0f;
        float levelThrottle = 0.25f;
        bool hard = false;
        float skid = 0.0f;
        int laps = 1;
        bool extremeNitro = false;
        bool isPlayer = false;
        int carCount = 1;
    };

    void chooseLine(physics::Vehicle& vehicle, const Situation& situation, bool atOnce);
    float advisorySpeed(const physics::Vehicle& vehicle, const Situation& situation) const;
    physics::VehicleControls drive(physics::Vehicle& vehicle, const Situation& situation, float dt);
    bool tick(physics::Vehicle& vehicle, const Situation& situation, float dt);
    const ProgressLine& drivenLine(const Situation& situation) const;

    float skill = 1.0f;
    float paceBonus = 0.0f;
    bool rival = false;
    float stamina = 50.0f;
    float cornerFactor = 1.0f;
    float steerGain = 1.0f;
    DriverDecision decision;
    float bend = 0.0f;
    float headingError = 0.0f;
    float overrun = 0.0f;
    bool struggling = false;
    Dice dice;
    LineChoice lineChoice;
    LineKeeper keeper;
    Traffic traffic;
    Pace pace;
    Mistakes mistakes;
    DriverMode mode;
    bool modeStarted = false;
    GridRevs gridRevs;
    bool revsStarted = false;
    NitroPolicy nitro;
    Recovery recovery;

private:
    float steer(physics::Vehicle& vehicle, const Situation& situation, float dt);
    void setSpeed(const physics::Vehicle& vehicle, const Situation& situation, float dt);
};

float headingError(core::Vec3 a, core::Vec3 b);
float steeringShape(float x);
float cornerSpeed(float bend, float pace, float slowest);
Traffic::Pedals speedControl(float speed, float target);

}  // namespace game
