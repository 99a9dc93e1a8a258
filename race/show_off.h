// The show-off scorer: a timed run in which the player's stunts (high speed, donuts, handbrake
// U-turns, 360s, 180s, boomerangs, J-turns and drifts) earn points, combos, a multiplier, special
// combinations and zone bonuses, with popups for the HUD and the crowd's reactions at each zone.
#pragma once

#include "core/math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class ShowOff {
public:
    struct Input {
        core::Vec3 localVelocity;
        core::Vec3 velocity;
        core::Vec3 forward;
        float yawRate = 0.0f;
        float steering = 0.0f;
        float throttle = 0.0f;
        bool handbrake = false;
        bool nitro = false;
        std::int32_t gear = 2;
        bool topGear = false;
        float rpm = 0.0f;
        float topRpm = 0.0f;
        bool sliding = false;
        float raceTime = 0.0f;
        std::int32_t zone = -1;
        std::int32_t area = -1;
    };

    struct Zone {
        std::int32_t kind = 0;
        std::int32_t label = 0;
        bool grouped = false;
        bool done = false;
        bool groupDone = false;
        std::int32_t crowdState = 0;  // 0 idle, 1 watching, 2 disappointed, 3 cheering, 4 greeting, 5 shocked
        float crowdTimer = 0.0f;
        float crowdTime = 0.0f;
    };

    struct Popup {
        std::int32_t id = 0;  // the game text shown
        float value = 0.0f;
        std::int32_t count = 0;
        bool negative = false;
        float fade = 0.0f;
        bool live = true;
        // Names the popup for the move that writes into it, so that a move never writes into
        // another's popup after older ones were dropped or faded out.
        std::int32_t serial = 0;
    };

    struct HeldMove {
        float time = 0.0f;
        float offTime = 0.0f;
        bool running = false;
        std::int32_t popup = -1;  // the serial of its popup
        float points = 0.0f;
        float speed = 0.0f;
    };

    struct SpinMove {
        bool running = false;
        float time = 0.0f;
        core::Vec3 direction;
        float maxYaw = 0.0f;
        float minYaw = 0.0f;
        bool handbrakeUsed = false;
        bool reversed = false;
    };

    void start(float minutes, float valueFactor);
    void step(const Input& input, float dt);

    static std::int32_t zoneMove(const std::string& word);
    static std::int32_t zoneLabel(std::int32_t kind);

    bool active = false;
    bool started = false;
    float timeLeft = 0.0f;
    float valueFactor = 1.0f;
    std::int32_t multiplier = 1;
    float combo = 0.0f;
    float pending = 0.0f;
    float score = 0.0f;
    float comboTimer = 0.0f;
    float sinceMove = 0.0f;
    float decayTimer = 0.0f;
    float flash = 0.0f;
    float donutTime = 0.0f;
    float speedTime = 0.0f;
    float skidHold = 0.0f;
    float crashGrace = 0.0f;
    std::int32_t lastMove = 0;
    std::array<std::int32_t, 4> history{};
    std::array<float, 4> ages{};
    std::array<std::int32_t, 9> specialCounts{};
    std::int32_t lastSpecial = -1;
    HeldMove highSpeedMove;
    std::array<HeldMove, 4> donuts{};
    std::array<HeldMove, 2> drifts{};
    SpinMove bootlegMove;
    std::array<SpinMove, 2> turns360{};
    std::array<SpinMove, 2> turns180{};
    SpinMove boomerangMove;
    std::array<SpinMove, 2> jTurns{};
    core::Vec3 lastVelocity;
    bool hasLastVelocity = false;
    std::vector<Popup> popups;
    std::vector<Zone> zones;
    std::int32_t zone = -1;
    std::int32_t area = -1;

private:
    std::int32_t openPopup(std::int32_t id, float value);
    Popup* popupOf(std::int32_t serial);
    void release(std::int32_t serial, float fade);
    void releaseNew(std::int32_t id, float value, float fade, std::int32_t count = 0);
    void addPoints(float points);
    void award(std::int32_t kind, float base);
    void complete(std::int32_t kind, float points);
    void specials();
    void zoneCheck(std::int32_t kind);
    void crash(std::int32_t kind, std::int32_t loss);
    void openHeld(HeldMove& m, std::int32_t kind, float points);
    void grow(HeldMove& m, float points, bool costly);
    void endHeld(HeldMove& m, std::int32_t kind, bool counts);
    void arm(SpinMove& m, core::Vec3 direction);
    // Ends a running spin move: dropped when `lost` or past `timeLimit` seconds, awarded when `done`.
    void settle(SpinMove& m, bool lost, float timeLimit, bool done, std::int32_t kind, float points);
    void highSpeed(const Input& in, float dt);
    void donut(std::int32_t kind, const Input& in, float dt);
    void bootleg(const Input& in, float dt);
    void turn360(std::int32_t kind, const Input& in, float dt);
    void turn180(std::int32_t kind, const Input& in, float dt);
    void boomerang(const Input& in, float dt);
    void jTurn(std::int32_t kind, const Input& in, float dt);
    void drift(bool nitro, const Input& in, float dt);
    void clearMoves();
    void onArm();
    void crowd(std::int32_t state, float time);
    void onDisarm(bool late);
    Zone* crowdZone();

    std::int32_t nextSerial_ = 0;
};

}  // namespace game
