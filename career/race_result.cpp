/*
 * Judges a career race as soon as a RaceResult is constructed and pays it out in later calls. The
 * constructor puts wear on the garage cars, ranks the finishers, estimates the rest, then judges;
 * the steps share the list of crew places, so it must be complete before judging reads it. Judging
 * only gathers respect per crew as pending amounts. The caller then takes the prizes and the
 * challenge reward, and closes the event last, because closing compares stake winnings that the
 * payout adds up and turns the pending respect into applied respect.
 */
#include "career/race_result.h"

#include "career/car_rules.h"
#include "career/respect_rules.h"
#include "race/series_totals.h"

#include <algorithm>
#include <cmath>

namespace game::career {

namespace {

// Crews that complete after six places are filled still have their cars counted but get no place.
constexpr std::size_t kPlacesMost = 6;
// Stands in for the race time when the given one, cut to whole seconds, is below
// kShortestRaceTime: 9.9 becomes 9, so estimates start from 180.
constexpr std::int32_t kEstimateBase = 180;
constexpr std::int32_t kShortestRaceTime = 10;
constexpr float kEstimateSpacing = 3.2f;
// Multiplied by 0 to 19 this adds at most 1.9 s, less than the 3.2 s spacing, so the jitter cannot
// reverse two neighbouring estimates.
constexpr float kEstimateJitter = 0.1f;
constexpr float kShowOffMarkMost = 250000.0f;
constexpr float kEaseStep = 0.04f;
// Start of a block in the player's counters, indexed by crew number: crew 4 is counted at 21. The
// blocks share one array, so moving one start can make two of them overlap.
constexpr std::size_t kCrewsBeaten = 17;
constexpr std::size_t kRacesNotWon = 27;
constexpr std::size_t kWinsByKind = 1;
constexpr std::size_t kWinsByDistrict = 8;
constexpr float kLeastRivalStake = 2500.0f;
constexpr std::int32_t kShowOffChallenge = 3;  // a crew challenge raced as a show-off run
constexpr std::int32_t kSprintSeriesKind = 5;

// The cast brings the sum back to 16 bits; a counter at 65535 goes on to 0.
void bump(std::uint16_t& counter) {
    counter = static_cast<std::uint16_t>(counter + 1);
}

bool circuitKind(std::int32_t kind) {
    return kind == 3 || kind == 4;
}

}  // namespace

// The initialisers copy the outcome, so it need not outlive the constructor, while the career and
// meeting are held by reference and must. The order of the body matters: the challenge is judged
// before the winner is asked for, and the places are complete before judge() runs.
RaceResult::RaceResult(Career& owner, Meeting& race, const RaceOutcome& outcome)
    : career(owner), meeting(race), given(outcome.finishes), challengePassed(outcome.challengePassed),
      showOffPoints(outcome.showOffPoints), raceTime(outcome.raceTime), contacts(outcome.contacts), gap(outcome.gap) {
    // The race's own values stay untouched in given; finishes is the working copy that receives
    // estimated times. Resizing it to the grid lets one index serve both lists: a missing entry
    // becomes a default one with status 0, and surplus entries are dropped.
    finishes = given;
    finishes.resize(meeting.grid.size());
    // Damage and wear are carried over whether or not the car finished.
    for (std::size_t i = 0; i < meeting.grid.size(); ++i)
        if (CarRecord* car = playerCar(meeting.grid[i])) {
            addRaceDamage(*car, finishes[i].damage);
            keepRaceWear(*car, finishes[i].tyreWear, finishes[i].brakeWear, finishes[i].nitroLeft);
        }
    career.garageChanged();
    // Replaces the flag copied by the initialiser with the final verdict, which playerWon() relies
    // on.
    challengePassed = judgeChallenge(outcome.challengePassed);
    // A sprint is won over its series. When the race hands on the series' totals, every rival
    // car (one still on the road when the last heat was left carries the points of its place on
    // the road and the finish its pace predicted) and every car of the player's that finished is
    // placed by its series points, then its series time, then its place on the grid, as the
    // race's last results page shows them; each place carries the series time. A car of the
    // player's that did not finish is estimated behind them, as in any race.
    const bool series = meeting.meetingEvent().kind == kSprintSeriesKind &&
                        std::any_of(finishes.begin(), finishes.end(), [](const DriverFinish& f) { return f.seriesTime > 0.0f; });
    std::vector<std::size_t> placed;
    // Sized before either branch, so finishOthers() finds an entry for each grid position, all
    // false outside a series.
    placedBySeries.assign(finishes.size(), false);
    for (std::size_t i = 0; i < finishes.size(); ++i)
        if (finishes[i].status == 1 || (series && meeting.grid[i].crew != 0))
            placed.push_back(i);
    if (series) {
        // The race's cars are the grid's, in its order: the series is ranked by the results
        // page's own rule.
        SeriesTotals totals;
        for (const DriverFinish& finish : finishes) {
            totals.points.push_back(finish.seriesPoints);
            totals.times.push_back(finish.seriesTime);
        }
        std::sort(placed.begin(), placed.end(), [&totals](std::size_t a, std::size_t b) { return totals.ahead(a, b); });
        for (std::size_t i : placed) {
            // A rival may be ranked here with status 0; the mark keeps finishOthers() from adding
            // the same car a second time.
            placedBySeries[i] = true;
            addFinisher(static_cast<std::int32_t>(i), finishes[i].seriesTime);
        }
    } else {
        // Stable, so cars with equal times keep their grid order.
        std::stable_sort(placed.begin(), placed.end(),
                         [this](std::size_t a, std::size_t b) { return finishes[a].time < finishes[b].time; });
        for (std::size_t i : placed)
            addFinisher(static_cast<std::int32_t>(i), finishes[i].time);
    }
    finishOthers();
    judge();
}

// The pointer leads into the garage itself, so callers change the player's car in place. Rival
// entries give null, which is why the loops over the grid test the result.
CarRecord* RaceResult::playerCar(const Meeting::GridEntry& entry) {
    if (entry.crew != 0 || entry.car < 0 || static_cast<std::size_t>(entry.car) >= career.state.garage.size())
        return nullptr;
    return &career.state.garage[static_cast<std::size_t>(entry.car)];
}

// Without a crew challenge the race's flag is passed through unchanged, so a true result alone
// doesn't mean that a challenge was run; playerWon() checks the event's challenge field first.
bool RaceResult::judgeChallenge(bool challengeNotFailed) const {
    const Event& e = meeting.meetingEvent();
    if (e.challenge == 0)
        return challengeNotFailed;
    if (meeting.hosted() && e.challengeIndex <= 2) {
        const auto& challenge = career.data->crews[e.hostCrew].challenges[e.challengeIndex];
        // A show-off run has no end that fails it; its score only grows, so a run left after
        // passing the target keeps it.
        if (challenge.kind == kShowOffChallenge)
            return std::trunc(static_cast<double>(showOffPoints)) > std::trunc(static_cast<double>(challenge.target));
    }
    // One finished car of the player's crew is enough.
    bool finished = false;
    for (std::size_t i = 0; i < meeting.grid.size() && i < finishes.size(); ++i)
        if (meeting.grid[i].crew == 0 && finishes[i].status == 1)
            finished = true;
    return finished && challengeNotFailed;
}

bool RaceResult::playerWon() const {
    return !places.empty() && places.front().crew == 0 &&
           (meeting.meetingEvent().challenge == 0 || challengePassed);
}

// Must be called in finishing order, since the order of calls, not the time, decides the places. A
// crew is placed when its last required car comes in: with two cars per crew and arrivals 3, 0, 0,
// 3, crew 0 is first with the time of the third car and crew 3 second.
void RaceResult::addFinisher(std::int32_t gridPosition, float time) {
    if (gridPosition < 0 || static_cast<std::size_t>(gridPosition) >= meeting.grid.size())
        return;
    const std::int32_t crew = meeting.grid[static_cast<std::size_t>(gridPosition)].crew;
    // Set before the crew is checked, so a car whose crew number is out of range can still be the
    // first finisher.
    if (firstFinisher < 0)
        firstFinisher = gridPosition;
    if (crew < 0 || crew >= kCrewCount)
        return;
    // The test for equality places a crew only once; further cars raise the count past the
    // required number. A required number below 1 is taken as 1.
    const std::int32_t count = ++placedCars[static_cast<std::size_t>(crew)];
    if (count == std::max<std::int32_t>(meeting.meetingEvent().carsPerCrew, 1) && places.size() < kPlacesMost)
        places.push_back({crew, time});
}

// Orders the cars without a finish by chance, gives each an estimated time and passes them to
// addFinisher(), behind the cars already placed. An event of kind 2 is left without estimates, so
// its non-finishers add no place.
void RaceResult::finishOthers() {
    const Event& e = meeting.meetingEvent();
    if (e.kind == 2)
        return;
    std::vector<std::size_t> unfinished;
    // Only status 0 is estimated; a car with a status other than 0 or 1 is left out here.
    for (std::size_t i = 0; i < finishes.size(); ++i)
        if (finishes[i].status == 0 && !(i < placedBySeries.size() && placedBySeries[i]))
            unfinished.push_back(i);
    // With fewer than two cars there is nothing to swap, and the modulo by size minus one would
    // divide by zero for a single car.
    if (unfinished.size() >= 2) {
        // Two statements fix the order of the draws, which a single expression would leave open.
        // With 3 laps, draws of 8 and 11 give 2 * 2 + 5 = 9 swaps of neighbours, so longer races
        // can mix the order more.
        const int x = career.random.next();
        const int y = career.random.next();
        const int swaps = 2 * (x % std::max<int>(e.laps, 1)) + y % 6;
        for (int n = 0; n < swaps; ++n) {
            const auto j = static_cast<std::size_t>(career.random.next()) % (unfinished.size() - 1);
            std::swap(unfinished[j], unfinished[j + 1]);
        }
    }
    // Clamped before the cast, because converting a float outside the integer's range is
    // undefined.
    std::int64_t base = static_cast<std::int64_t>(std::clamp(std::trunc(raceTime), -1.0e9f, 1.0e9f));
    if (base < kShortestRaceTime)
        base = kEstimateBase;
    else
        base += career.random.next() % 15;
    // Lifts the base to the whole seconds of the slowest place: a base of 100 with a last place at
    // 121.7 becomes 121.
    for (const Place& place : places)
        base = std::max<std::int64_t>(base, static_cast<std::int64_t>(std::clamp(std::trunc(place.time), -1.0e9f, 1.0e9f)));
    // Rivals first, then the player's cars, so the player's non-finishers come last.
    for (const bool player : {false, true})
        for (std::size_t k = 0; k < unfinished.size(); ++k) {
            const std::size_t i = unfinished[k];
            // k also counts the cars skipped here, so both passes use a car's position in the
            // whole shuffled list for its time.
            if ((meeting.grid[i].crew == 0) != player)
                continue;
            // Base 121, k = 2 and a draw of 7 give 121 + 6.4 + 0.7 = 128.1 s.
            const float time = static_cast<float>(base) + kEstimateSpacing * static_cast<float>(k) +
                               kEstimateJitter * static_cast<float>(career.random.next() % 20);
            // The status stays 0, so an estimated time does not turn the car into a finisher.
            finishes[i].time = time;
            addFinisher(static_cast<std::int32_t>(i), time);
        }
}

// Counts from 0, so the winner's place is 0; -1 means that the player's crew has no place.
std::int32_t RaceResult::playerPlace() const {
    for (std::size_t k = 0; k < places.size(); ++k)
        if (places[k].crew == 0)
            return static_cast<std::int32_t>(k);
    return -1;
}

// Works from the finished places and adds to counters, crews and cars, so a second call would
// count the race twice. Respect goes into each crew's pending amounts and takes effect only in
// close().
void RaceResult::judge() {
    Event& e = meeting.meetingEvent();
    CareerState& state = career.state;
    PlayerState& player = state.player;
    const std::int32_t crews = e.crewCount;
    const std::int32_t host = meeting.hosted() ? e.hostCrew : 0;

    // Set first, since unlocks() and later close() depend on it.
    playerUnplaced = playerPlace() < 0;
    if (!playerUnplaced && !meeting.watching)
        ++career.meetingPlaced;

    if (e.kind == 2) {
        const float points = std::trunc(showOffPoints);
        for (std::int32_t c = 0; c < kCrewCount; ++c) {
            CrewState& crew = state.crews[static_cast<std::size_t>(c)];
            crew.pending[respect::kShowOff] += respect::showOff(career, c, points, e.hostCrew);
            // Reaching the mark doubles it up to the cap: 120000 points against 100000 make it
            // 200000, while a mark of 150000 that is reached stops at 250000.
            if (points >= crew.showOffMark)
                crew.showOffMark = std::min(2.0f * crew.showOffMark, kShowOffMarkMost);
        }
    }

    // Held back during the introduction. Best-car respect is pending for crew 5 alone and
    // collection respect for crew 6 alone.
    if (player.intro == 0) {
        const respect::BestCar best = respect::bestCar(career);
        state.crews[5].pending[respect::kBestCar] += best.respect;
        player.bestCarValue = best.value;
        state.crews[5].bestCarMark = best.weighted;
        const respect::Collection all = respect::collection(career);
        state.crews[6].pending[respect::kCollection] += all.respect;
        player.collectionValue = all.value;
        state.crews[6].collectionMark = static_cast<float>(all.value);
    }

    // Places run from the front, so a rival met after this turns true finished behind the player
    // and counts as beaten.
    bool playerSeen = false;
    // Places beyond the event's crew count are ignored, even if the list holds more.
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(places.size()) && k < crews; ++k) {
        const std::int32_t placed = places[static_cast<std::size_t>(k)].crew;
        if (placed != 0) {
            if (playerSeen && placed >= 1 && placed < kCrewCount)
                bump(player.counters[kCrewsBeaten + static_cast<std::size_t>(placed)]);
            continue;
        }
        playerSeen = true;
        bump(player.counters[0]);
        for (CrewState& crew : state.crews)
            ++crew.meetingsSeen;
        // A crew challenge not passed is a race not won, whatever the lone car's place.
        if (k > 0 || (e.challenge != 0 && !challengePassed)) {
            bump(player.counters[kRacesNotWon]);
        } else {
            // The range check keeps the index within 1 to 7, below the district counters that
            // start at 8.
            if (e.kind >= 0 && e.kind <= 6)
                bump(player.counters[kWinsByKind + static_cast<std::size_t>(e.kind)]);
            // Capping the district at 8 ends this block at 16, just before the beaten crews at 17.
            bump(player.counters[kWinsByDistrict + std::min<std::size_t>(e.district, 8)]);
            // Each win moves a negative ease towards 0 and no further: -0.06 becomes -0.02, then
            // 0.
            player.ease = std::min(player.ease + kEaseStep, 0.0f);
        }
        // Goes by the place alone, without the challenge verdict used for the win counters above.
        if (e.leaderRace != 0 && host != 0)
            (k == 0 ? state.crews[host].leaderRaceWon : state.crews[host].leaderRaceLost) = 1;
        for (std::int32_t c = 0; c < kCrewCount; ++c) {
            auto& pending = state.crews[static_cast<std::size_t>(c)].pending;
            if (e.pinkSlip != 0) {
                pending[respect::kPinkSlip] += respect::illegal(career, c, k, e.hostCrew);
                // A pink-slip race earns only its own respect category; crew-race, circuit and
                // sprint respect are skipped.
                continue;
            }
            if (e.teamRace != 0)
                pending[respect::kCrewRace] += respect::crewRace(career, c, k, crews);
            // Respect is chosen by raceKind, while the win counters and car statistics go by kind.
            // Team respect above can be earned together with this one.
            if (e.raceKind == 3 || e.raceKind == 4)
                pending[respect::kCircuit] +=
                    respect::circuit(career, c, k, crews, e.raceKind == 3, respect::circuitGapBonus(gap));
            else if (e.raceKind == 5)
                pending[respect::kSprint] += respect::sprint(career, c, k, crews, respect::sprintGapBonus(gap));
        }
    }

    if (!places.empty()) {
        const std::int32_t winner = places.front().crew;
        if (winner >= 0 && winner < kCrewCount) {
            // The stake on the winning crew pays whichever crew that is; if none was laid on it,
            // the winnings stay 0.
            const std::int32_t stake = meeting.stakes[static_cast<std::size_t>(winner)];
            const auto [against, on] = meeting.odds[static_cast<std::size_t>(winner)];
            // (against / on + 1) x stake, as one exact quotient: 8/13 on 1300 pays 2100.
            if (stake > 0 && on != 0)
                stakeWinnings = static_cast<float>((static_cast<double>(against) + on) * stake / on);
        }
        if (playerWon()) {
            ++career.meetingWins;
            if (host != 0)
                ++state.crews[host].hostWins;
        }
    }

    sideBet();
    crewMates();

    // Assigned rather than added, unlike the other categories. Crew 0 is the player's own and is
    // left out.
    for (std::int32_t c = 1; c < kCrewCount; ++c)
        state.crews[static_cast<std::size_t>(c)].pending[respect::kDamage] = respect::damage(career, c, contacts[static_cast<std::size_t>(c)]);

    const bool won = playerWon();
    if (e.sponsored != 0 && e.sponsorPrizeDue != 0 && won && e.sponsorSlot >= 0 && e.sponsorSlot < 10) {
        const auto slot = static_cast<std::size_t>(e.sponsorSlot);
        for (const Meeting::GridEntry& entry : meeting.grid)
            if (CarRecord* car = playerCar(entry)) {
                car->parts[slot] = static_cast<std::int8_t>(e.sponsorPart);
                // Power depends on the fitted parts, so it is worked out again once the slot has
                // changed.
                computePower(*car, *career.data);
                const std::int32_t model = recordCar(*car, *career.data);
                // The first value tells awards apart: 0 for a sponsor part, 1 for an unlock, 3 and
                // 4 for a crew mate's statistic going up or down.
                career.awards.push_back({0, e.sponsorPart, e.sponsorSlot, model});
                player.partLevels[static_cast<std::size_t>(std::clamp(model, 0, kCarModels - 1))][slot] = 3;
            }
        career.garageChanged();
    }

    // Each garage car the player has on the grid gets the race, and also the win, even if another
    // of them earned the place.
    for (const Meeting::GridEntry& entry : meeting.grid)
        if (CarRecord* car = playerCar(entry)) {
            auto& stats = car->statistics;
            if (e.kind == 2) {
                bump(stats[kShowOffs]);
            } else {
                bump(stats[kRaces]);
                if (circuitKind(e.kind))
                    bump(stats[kCircuitRaces]);
                else if (e.kind == 5)
                    bump(stats[kSprintRaces]);
            }
            if (e.pinkSlip != 0)
                bump(stats[kPinkSlipRaces]);
            if (won) {
                bump(stats[kWins]);
                if (circuitKind(e.kind))
                    bump(stats[kCircuitWins]);
                else if (e.kind == 5)
                    bump(stats[kSprintWins]);
            }
        }

    unlocks();
}

// The bet is decided by which of the two crews appears first among the places; if neither has one,
// the bet is lost. It needs the estimated finishers to be in the list already.
void RaceResult::sideBet() {
    SideBet& bet = meeting.bet;
    if (!bet.placed)
        return;
    bool won = false;
    for (const Place& place : places) {
        if (place.crew == 0) {
            won = true;
            break;
        }
        if (place.crew == bet.rivalCrew)
            break;
    }
    sideBetWon = won;
    bet.won = won;
    if (bet.rivalCrew >= 1 && bet.rivalCrew < kCrewCount) {
        CrewState& rival = career.state.crews[static_cast<std::size_t>(bet.rivalCrew)];
        rival.betLost = won ? 0 : 1;
        // A lost stake shrinks and a won one grows: 10000 becomes 8000 or 12000. The floor holds
        // small ones, as 3000 * 0.8 = 2400 is raised to 2500.
        rival.stake = std::max(kLeastRivalStake, rival.stake * (won ? 0.8f : 1.2f));
    }
    if (bet.pinkSlip) {
        // The car won is the one the rival's lead driver raced, as the bet's aftermath hands over.
        if (won) {
            const auto lead = std::find_if(meeting.grid.begin(), meeting.grid.end(), [&bet](const Meeting::GridEntry& e) {
                return e.crew == bet.rivalCrew && e.slot == 0;
            });
            // Only the grid index is recorded; without a lead car of the rival on the grid the
            // prize stays -1.
            if (lead != meeting.grid.end())
                pinkSlipPrize = static_cast<std::int32_t>(lead - meeting.grid.begin());
        }
        // A pink-slip bet ends here, so it adds no side-bet respect.
        return;
    }
    for (std::int32_t c = 0; c < kCrewCount; ++c)
        career.state.crews[static_cast<std::size_t>(c)].pending[respect::kSideBet] +=
            respect::sideBet(career, c, won, meeting.stakePercent);
}

// An entry's slot selects the member who drove it, and that mate gains a race, perhaps a win, and
// some ability. Entries without a valid member are passed over.
void RaceResult::crewMates() {
    const PlayerState& player = career.state.player;
    const bool won = playerWon();
    for (const Meeting::GridEntry& entry : meeting.grid) {
        if (entry.crew != 0 || entry.slot < 0 || entry.slot >= std::min(player.memberCount, 4))
            continue;
        const std::int32_t m = player.members[static_cast<std::size_t>(entry.slot)];
        if (m < 0 || m >= static_cast<std::int32_t>(kMateCount))
            continue;
        MateState& mate = career.state.mates[static_cast<std::size_t>(m)];
        auto& changes = career.mateChanges[static_cast<std::size_t>(m)];
        ++mate.races;
        if (won)
            ++mate.wins;
        mate.idleDays = 0;
        // The change is recorded only for a full step. With rate 0.01 and cap 0.505, a value of
        // 0.50 is set to 0.505 and no change is noted, so close() reports no award for it.
        const auto grow = [&](float& value, float cap, float& change) {
            const float raised = value + mate.learnRate;
            if (raised > cap) {
                value = cap;
            } else {
                value = raised;
                change += mate.learnRate;
            }
        };
        // The indexes into changes are the statistic numbers that close() puts in its awards.
        grow(mate.drivingAbility, mate.drivingAbilityMax, changes[0]);
        grow(mate.recover, mate.recoverMax, changes[2]);
    }
}

// Turns the result into unlock steps for the models the player's crew raced. From 11 races on, a
// win gives 10 steps and another place 8; before that both give 4. A failed challenge gives none.
void RaceResult::unlocks() {
    const Event& e = meeting.meetingEvent();
    const PlayerState& player = career.state.player;
    const bool many = player.raceCount() >= 11;
    const std::int32_t full = many ? 10 : 4;
    std::int32_t steps = 0;
    if (e.challenge != 0) {
        steps = challengePassed ? full : 0;
    } else if (e.kind == 2) {
        steps = showOffPoints > std::trunc(career.state.crews[3].showOffMark) ? full : 0;
    } else if (player.intro == 0 && !playerUnplaced) {
        steps = playerWon() ? full : (many ? 8 : 4);
    }
    if (steps == 0)
        return;
    // An award is noted only when giveUnlocks reports true.
    for (const Meeting::GridEntry& entry : meeting.grid)
        if (entry.crew == 0 && giveUnlocks(career.state.player, entry.model, steps, *career.data))
            career.awards.push_back({1, entry.model, 0, 0});
}

// Adds the prize for the player's place and any stake winnings, then books the sum; a first prize
// of 1000 with winnings of 2100 pays 3100. Nothing here remembers an earlier payment, so it must
// be called once per race, and before close().
std::int32_t RaceResult::payOut() {
    const Event& e = meeting.meetingEvent();
    PlayerState& player = career.state.player;
    const std::int32_t crews = e.crewCount;
    double amount = 0.0;
    const auto prize = [&](std::size_t k) {
        amount += e.prizes[k];
        // Added in 64 bits and clamped, so a large total stays at the limit instead of
        // overflowing.
        player.prizesWon = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(player.prizesWon) + e.prizes[k], INT32_MIN, INT32_MAX));
    };
    if (!places.empty() && crews > 0) {
        if (places[0].crew == 0)
            prize(0);
        if (stakeWinnings > 0.0f) {
            amount += stakeWinnings;
            career.meetingStakeWon += static_cast<std::int32_t>(std::lround(stakeWinnings));
            player.stakedPrizes += e.prizes[0];
        }
        if (places.size() >= 2 && crews > 1 && places[1].crew == 0)
            prize(1);
        if (places.size() >= 3 && crews > 2 && places[2].crew == 0)
            prize(2);
    }
    // Fractions are dropped, and the clamp keeps the cast within 32 bits.
    const auto paid = static_cast<std::int32_t>(std::clamp(std::trunc(amount), -2.0e9, 2.0e9));
    career.addMoney(paid);
    // When the player only watches, the money is still added above, but the cars' winnings and the
    // player's total stay as they were.
    if (!(meeting.watching && !meeting.playerDrives)) {
        for (const Meeting::GridEntry& entry : meeting.grid)
            if (CarRecord* car = playerCar(entry))
                car->won += static_cast<float>(paid);
        player.betWinnings += paid;
    }
    return paid;
}

// Pays a host crew's challenge reward once per career state: challengesWon is set before paying,
// and a later pass of the same challenge returns 0.
std::int32_t RaceResult::payChallenge() {
    const Event& e = meeting.meetingEvent();
    if (e.challenge == 0 || !meeting.hosted() || !challengePassed || e.challengeIndex > 2)
        return 0;
    std::int32_t& won = career.state.crews[e.hostCrew].challengesWon[e.challengeIndex];
    if (won != 0)
        return 0;
    won = 1;
    const std::int32_t reward = career.data->crews[e.hostCrew].challenges[e.challengeIndex].reward;
    career.addMoney(reward);
    for (const Meeting::GridEntry& entry : meeting.grid)
        if (CarRecord* car = playerCar(entry))
            car->won += static_cast<float>(reward);
    career.state.player.betWinnings += reward;
    return reward;
}

// Ends the event and applies what judging gathered. It belongs after payOut(), which adds the
// stake winnings compared here.
void RaceResult::close() {
    Event& e = meeting.meetingEvent();
    CareerState& state = career.state;
    e.finished = 1;
    if (career.meetingStakeWon > career.meetingStakeLost) {
        // The limits themselves fall in the lower step: 7.5 percent gives 25 and 3 percent gives
        // 10.
        const float base = meeting.stakePercent > 7.5f ? 50.0f : meeting.stakePercent > 3.0f ? 25.0f : 10.0f;
        for (std::int32_t c = 0; c < kCrewCount; ++c) {
            CrewState& crew = state.crews[static_cast<std::size_t>(c)];
            // Added before the loop that applies respect, so it counts in this same close.
            crew.pending[respect::kSideBet] += base * respect::level(crew) * respect::factor(*career.data, c, respect::kSideBet);
        }
    }
    // The introduction earns no respect: what its judging gathered is dropped here, or the next
    // race's close would apply it as its own.
    if (state.player.intro != 0) {
        career.awards.clear();
        career.notes.clear();
        for (CrewState& crew : state.crews) {
            crew.liveRespect = 0.0f;
            crew.pending.fill(0.0f);
        }
        return;
    }
    for (std::int32_t c = 1; c < kCrewCount; ++c)
        career.applyRespect(c);
    for (std::int32_t mate = 1; mate < static_cast<std::int32_t>(kMateCount); ++mate) {
        auto& changes = career.mateChanges[static_cast<std::size_t>(mate)];
        for (std::int32_t statistic = 0; statistic < 6; ++statistic) {
            const float change = changes[static_cast<std::size_t>(statistic)];
            // Without a place for the player's crew the growth stays in the mates but is not
            // announced.
            if (!playerUnplaced && change != 0.0f)
                career.awards.push_back({change > 0.0f ? 3 : 4, mate, statistic, 0});
        }
        // Cleared even when nothing was announced, or the next race would report these changes
        // again.
        changes.fill(0.0f);
    }
}

}  // namespace game::career
