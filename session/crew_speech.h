// What the player's crew mates and the rival crew leader say during a race: given a snapshot of
// each speaker's car whenever the race speech is free, picks one line of the race speech bank
// (or none). The mapping from events to bank lines comes from "speech.toml" over built-in
// defaults.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace game {

class CrewSpeech {
public:
    // Line numbers within one speaker's block of the bank, and where the blocks lie.
    struct Lines {
        std::int32_t leaderLines = 16;
        std::int32_t mateBase = 128;
        std::int32_t mateLines = 35;
        std::array<std::int32_t, 5> placeGained = {0, 3, 5, 7, 9};
        std::array<std::int32_t, 4> placeLost = {2, 4, 6, 8};
        std::int32_t placeOther = 1;
        std::int32_t placeLast = 1;
        std::int32_t passedPlayer = 32;
        std::int32_t attacking = 17;
        std::int32_t easingOff = 19;
        std::array<std::int32_t, 3> steady = {18, 34, 33};
        std::int32_t newLap = 22;
        std::int32_t finishedFirst = 24;
        std::int32_t finished = 23;
        std::int32_t nitro = 15;
        std::int32_t outOfNitro = 16;
        std::int32_t spun = 10;
        std::int32_t blocked = 30;
        std::int32_t tailgated = 29;
        std::int32_t playerSpun = 31;
        std::int32_t steering = 13;
        std::array<std::int32_t, 2> carKnock = {25, 26};
        std::array<std::int32_t, 2> wallKnock = {14, 12};
        std::array<std::int32_t, 4> rivalPassedPlayer = {1, 3, 7, 9};
        std::array<std::int32_t, 4> rivalPassedByPlayer = {0, 0, 6, 6};
        std::array<std::int32_t, 2> finishedAhead = {4, 10};
        std::array<std::int32_t, 2> finishedBehind = {5, 11};
    };

    struct Mate {
        std::int32_t voice = 0;   // 0 to 2
        std::int32_t tactic = 1;  // 0 easing off, 1 steady, 2 attacking
    };

    // One car as the session saw it this call; the speech writes back the marked fields.
    struct Car {
        std::int32_t place = 1;
        std::int32_t lap = 0;  // 0 before the start, 1 on the first lap
        bool finished = false;
        bool nitroOn = false;
        bool hasNitro = false;
        float nitroLeft = 0;
        bool spun = false;
        float blocked = 0;
        std::array<float, 2> tailgating = {0, 0};
        std::int32_t tactic = 1;
        std::int32_t carKnock = 0;   // 0 none, 1 light, 2 heavy; reset when its line is said
        std::int32_t wallKnock = 0;  // likewise
        bool steeringDamaged = false;
        bool aheadOfPlayer = false;   // the player's place is this car's place + 1
        bool behindPlayer = false;    // this car's place is the player's place + 1
        bool spinSaid = false;        // written back
        bool talked = false;          // written back
    };

    struct Player {
        bool hasCar = false;
        bool spun = false;
        std::int32_t place = 1;
    };

    struct Speaker {
        std::int32_t lastPlace = -1;
        std::int32_t lastLap = 0;
        bool done = false;
        std::int32_t tactic = 1;
        bool outOfNitroSaid = false;
        float nitroTimer = 0;
        float spinTimer = 0;
        float blockedTimer = 0;
        float tailgatedTimer = 0;
        float playerSpunTimer = 0;
        bool placeAnnounced = true;
        bool steeringSaid = false;
        float cooldown = 5;
        bool firstChange = true;
        std::int32_t voice = 0;
    };

    // The defaults overwritten by whatever "speech.toml" of the configuration layers sets.
    static Lines loadLines();

    CrewSpeech(const std::vector<Mate>& mates, int rivalCrew, unsigned seed);
    CrewSpeech(const std::vector<Mate>& mates, int rivalCrew, unsigned seed, const Lines& lines);

    void setCarCount(int count) { carCount = count; }
    // The bank line to say now, or -1.
    int tick(float dt, std::vector<Car>& mates, const Car& rival, const Player& player);
    int pickRival(Speaker& speaker, const Car& car, const Player& player, float dt);
    int pickMate(Speaker& speaker, Car& car, const Player& player, float dt);

    std::int32_t carCount = 6;
    Lines lines;
    std::vector<Speaker> mates;
    Speaker rival;
    std::int32_t rivalCrew = 0;  // 0: no rival
    std::uint32_t random = 1;
};

}  // namespace game
