// A computer driver's character: its own dice, revving on the grid, whether it holds back,
// drives normally or pushes (and lets a team mate through), the pace it dares, its mistakes and
// when it fires the nitro. Every chance comes from the car's dice, drawn in a fixed order within
// a step (nitro, then pace, then mistakes), so a race replays identically.
#pragma once

#include <cstdint>
#include <vector>

namespace physics {
class Vehicle;
}

namespace game {

struct CarNearby;
struct DriverDecision;

struct Dice {
    // Steps the minimal standard generator (Schrage's method) and returns the value
    // (state - 1) x 2^-31, 0 <= u < 1.
    float next();
    std::uint32_t state = 1;
};

// Steps a minimal standard generator state the same way and returns the new state.
std::uint32_t stepMinimalStandard(std::uint32_t& state);

struct GridRevs {
    void start(Dice& dice);
    // The throttle level for this step on the grid; the race squares it.
    float update(float timeToStart, float dt, Dice& dice);

    float levels[2] = {0, 0};  // 0 the high revving level, 1 the low one
    float holds[2] = {0, 0};
    int phase = 0;
    float timer = 0.0f;
    float switchChance = 0.0f;
};

struct DriverMode {
    struct Input {
        bool rival = false;
        float stamina = 0.0f;
        float gapAhead = -1.0f;  // metres, -1 for none
        float gapBehind = -1.0f;
        int place = 0;
        int playerPlace = 0;
        float speed = 0.0f;
        bool sprint = false;
        bool finished = false;
        bool teamMateCloseBehind = false;
    };

    void start(bool rival, Dice& dice);
    void update(const Input& input, float dt);
    float mistakeInterval() const;
    bool exhausted(bool rival) const;
    void afterMistake(bool rival, bool spin);
    // The crew panel's order: +1 up, -1 down.
    void order(int step, int highest);

    int override = 0;  // 2 while letting a team mate through
    float overrideTime = 0.0f;
    int mode = 2;  // 0 hold back, 1 normal, 2 push
    float effort = 0.0f;
    float effortHold = 0.0f;
    float decisionTimer = 1.0f;

private:
    void letThrough();
};

struct Pace {
    struct Input {
        float skill = 1.0f;
        bool rival = false;
        float raceTime = 0.0f;
        int place = 0;
        int playerPlace = 0;
        float aiLevel = 0.0f;
        float levelThrottle = 0.25f;
        float paceBonus = 0.0f;
        bool hard = false;
        int mode = 1;
        const std::vector<CarNearby>* nearby = nullptr;
    };

    void update(const Input& input, Dice& dice, float dt, float& throttle);

    float pace = 1.0f;
    int seenPlace = 0;
    float playerGap = 0.0f;  // metres; positive when the player is ahead
};

struct Mistakes {
    struct Input {
        float speed = 0.0f;
        float forwardSpeed = 0.0f;
        bool rival = false;
        int place = 0;
        int playerPlace = 0;
        bool hard = false;
        float interval = 0.0f;
        bool exhausted = false;
    };

    // 0 nothing new, 1 a slide began, 2 a spin began.
    int update(DriverDecision& decision, const Input& input, Dice& dice, float dt);

    float timer = 0.0f;
    bool spin = false;
    bool spunOut = false;
    float direction = 1.0f;
};

struct NitroPolicy {
    struct Input {
        bool extremeNitro = false;
        bool finished = false;
        bool sprint = false;
        bool rival = false;
        float bend = 0.0f;
        float throttle = 0.0f;
        float skid = 0.0f;
        int laps = 1;
        int lap = 0;
        bool onAttackLine = false;
        const CarNearby* firstNeighbour = nullptr;
        int mode = 1;
    };

    void update(physics::Vehicle& vehicle, const Input& input, Dice& dice, float dt);

    bool nitro = false;
    float timer = 0.0f;
};

}  // namespace game
