/*
 * Translates between the career's race records and the track session's. Before the race it points
 * the set-up at the built entries and looks; afterwards it converts the session's result car by
 * car and gives it to the event screens. It keeps no state of its own.
 */
#include "career_screens/career_race_hand_off.h"

#include <algorithm>

namespace tarnvale {

void careerRaceConfig(const game::career::CareerRace& race, const CareerEventScreens* events,
                      play::TrackSession::Config& config) {
    config.entries = &race.entries;
    config.looks = &race.looks;
    if (!events)
        return;
    config.spectateCar = events->spectated();
    config.respect = events->respect;
    config.showOffDiscount = race.playerDamage;
    config.career = true;
}

std::vector<game::career::DriverFinish> careerFinishes(const std::vector<play::TrackSession::CarFinish>& cars) {
    // Filled in the order of `cars`, with unfinished cars included, so an index means the same car
    // in both lists.
    std::vector<game::career::DriverFinish> finishes;
    finishes.reserve(cars.size());
    for (const play::TrackSession::CarFinish& car : cars) {
        game::career::DriverFinish finish;
        finish.status = car.finished ? 1 : 0;
        finish.time = car.finishTime;
        // Copies only as many dents as both sides hold; any left over keep their initial value.
        std::copy_n(car.dents.begin(), std::min(car.dents.size(), finish.damage.dents.size()),
                    finish.damage.dents.begin());
        // The neon flags are the garage's own: a race never sets them.
        finish.damage.flags = {car.steeringDamaged, car.turboBlown, car.nitrousLeak, 0, 0};
        finish.tyreWear = car.tyreWear;
        finish.brakeWear = car.brakeWear;
        finish.nitroLeft = car.nitroLeft;
        finish.seriesPoints = car.seriesPoints;
        finish.seriesTime = car.seriesTime;
        finishes.push_back(finish);
    }
    return finishes;
}

game::career::RaceOutcome careerOutcome(const play::TrackSession::LiveResult& result) {
    game::career::RaceOutcome outcome;
    outcome.finishes = careerFinishes(result.finishes);
    // Only a failed challenge clears this, so a race without one also reports true.
    outcome.challengePassed = !result.player.challengeFailed;
    outcome.showOffPoints = result.player.showOffScore;
    outcome.raceTime = result.clock;
    // Stops at the shorter of the two lists.
    for (std::size_t k = 0; k < outcome.contacts.size() && k < result.contacts.size(); ++k)
        outcome.contacts[k] = static_cast<float>(result.contacts[k]);
    return outcome;
}

void careerRaceEnded(CareerEventScreens& events, const play::TrackSession& session) {
    // A copy held for the whole call, so the standings passed on stay valid throughout.
    const play::TrackSession::LiveResult result = session.result();
    events.raceEnded(careerOutcome(result), result.standings, result.standingsTime);
}

}  // namespace tarnvale
