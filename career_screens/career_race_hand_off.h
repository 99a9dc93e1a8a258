// The career's side of a race the shell runs: what a built career race adds to the race's set-up,
// and how the finished race's results go back to the meeting's screens.
#pragma once

#include <vector>

#include "career/career_race.h"
#include "career/race_result.h"
#include "career_screens/career_event_screens.h"
#include "session/track_session.h"

namespace tarnvale {

// Completes the set-up of a built career race on top of play::arcadeRaceConfig: its entries and
// car looks, which `race` must keep for as long as the race runs. With `events` (a meeting's
// race, not a test drive) also the car the camera watches, the meeting's respect feed, the
// player's body damage as the show-off discount, and the career flag.
void careerRaceConfig(const game::career::CareerRace& race, const CareerEventScreens* events,
                      play::TrackSession::Config& config);

// One career finish per car of the race, in entry order.
std::vector<game::career::DriverFinish> careerFinishes(const std::vector<play::TrackSession::CarFinish>& cars);

// The career's outcome of a race's result: one finish per car in entry order (with a sprint's
// series totals), whether the race ended through a challenge's failure, the player's show-off
// points, the race clock as the reference time and the crews' contacts. The career's result
// judges from these whether a challenge was passed and how a sprint's crews are placed; the gap
// is left to the meeting's screens, which know the crews.
game::career::RaceOutcome careerOutcome(const play::TrackSession::LiveResult& result);

// Hands a finished meeting race to its screens: the outcome of the session's result (the live
// race's, also after a replay was watched) with the standings before the finish.
void careerRaceEnded(CareerEventScreens& events, const play::TrackSession& session);

}  // namespace tarnvale
