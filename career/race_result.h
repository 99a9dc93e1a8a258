// The judging of a finished career race: the race's wear and dents carried into the player's
// cars, the crews' places with estimated times for cars that did not finish, respect per
// category, counters, stakes, the side bet, crew-mate growth, sponsor parts and unlocks; then
// the prizes, the challenge reward and the close of the event.
#pragma once

#include "career/car_record.h"
#include "career/meeting.h"

#include <array>
#include <cstdint>
#include <vector>

namespace game::career {

// One car's finish as the race gives it.
struct DriverFinish {
    std::uint8_t status = 0;  // 1 finished
    float time = 0.0f;        // seconds
    RaceDamage damage;
    float tyreWear = 0.0f;
    float brakeWear = 0.0f;
    float nitroLeft = 0.0f;
    // A sprint series' points and race time over its heats; 0 outside a sprint.
    std::int32_t seriesPoints = 0;
    float seriesTime = 0.0f;
};

// What the career screens hand to the race result.
struct RaceOutcome {
    std::vector<DriverFinish> finishes;  // by grid position
    // The race did not end through a challenge's failure; whether a crew challenge was passed
    // is the result's to judge.
    bool challengePassed = false;
    float showOffPoints = 0.0f;
    float raceTime = 0.0f;  // a reference time for cars that did not finish; 0 none
    std::array<float, kCrewCount> contacts = {};
    std::int32_t gap = 0;  // metres
};

class RaceResult {
public:
    struct Place {
        std::int32_t crew = 0;
        float time = 0.0f;
    };

    // Judges the race at once (the steps below, in order).
    RaceResult(Career& career, Meeting& meeting, const RaceOutcome& outcome);

    void addFinisher(std::int32_t gridPosition, float time);
    void finishOthers();
    void judge();
    void sideBet();
    void crewMates();
    void unlocks();
    std::int32_t playerPlace() const;
    std::int32_t payOut();
    std::int32_t payChallenge();
    void close();

    Career& career;
    Meeting& meeting;
    std::vector<DriverFinish> given;
    // A crew challenge was passed: its target reached by the player on the road.
    bool challengePassed = false;
    float showOffPoints = 0.0f;
    float raceTime = 0.0f;
    std::array<float, kCrewCount> contacts = {};
    std::int32_t gap = 0;
    std::vector<DriverFinish> finishes;
    std::vector<Place> places;
    std::array<std::int32_t, kCrewCount> placedCars = {};
    std::int32_t firstFinisher = -1;
    bool playerUnplaced = true;
    float stakeWinnings = 0.0f;
    bool sideBetWon = false;
    // The grid index of the car won on a pink slip; -1 none.
    std::int32_t pinkSlipPrize = -1;

private:
    // Per grid position: placed by a sprint's series totals, so not estimated.
    std::vector<bool> placedBySeries;
    // Whether a crew challenge was passed: a show-off by a score above its target, any other by
    // the player's car finishing without the challenge failing.
    bool judgeChallenge(bool challengeNotFailed) const;
    // The player's crew placed first, and in a crew challenge the challenge passed.
    bool playerWon() const;
    // The garage car of a crew-0 grid entry, or null when it is outside the garage.
    CarRecord* playerCar(const Meeting::GridEntry& entry);
};

}  // namespace game::career
