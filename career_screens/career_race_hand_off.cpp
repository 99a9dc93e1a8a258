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
    std::vector<game::career::DriverFinish> finishes;
    finishes.reserve(cars.size());
    for (const play::TrackSession::CarFinish& car : cars) {
        game::career::DriverFinish finish;
        finish.status = car.finished ? 1 : 0;
        finish.time = car.finishTime;
        std::copy_n(car.dents.begin(), std::min(car.dents.size(), finish.damage.dents.size()),
                    finish.damage.dents.begin());
        // The neon flags are the garage's own: a race never sets them.
        finish.damage.flags = {car.steeringDamaged, car.turboBlown, car.nitrousLeak, 0, 0};
        finish.tyreWear = car.tyreWear;
        finish.brakeWear = car.brakeWear;
        finish.nitroLeft = car.nitroLeft;
        finishes.push_back(finish);
    }
    return finishes;
}

void careerRaceEnded(CareerEventScreens& events, const play::TrackSession& session) {
    const float raceTime = session.driver ? session.driver->session.clock : 0.0f;
    events.raceEnded(careerFinishes(session.carFinishes()), session.crewContacts(), raceTime,
                     !session.outcome().challengeFailed, session.standingsBeforeFinish(),
                     session.standingsBeforeFinishTime());
}

}  // namespace tarnvale
