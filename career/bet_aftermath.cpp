/*
 * Settles a side bet once its race is over. Construction pays a won cash bet at once, each call
 * for a clip moves the scene on, and closing hands over the pink-slip car and resets the bet for
 * the next race. Closing wipes the result and the rival, so the outcome line, the folder and the
 * clips must be fetched before it.
 */
#include "career/bet_aftermath.h"

#include "career/bet_talk.h"
#include "career/car_rules.h"

#include <algorithm>
#include <cmath>

namespace game::career {

namespace {

constexpr std::int32_t kLeastBill = 10;
constexpr std::int32_t kMostBill = 5000;

std::int32_t truncatedStake(const SideBet& bet) {
    // The clamp keeps the conversion in range and lets the doubled stake fit in 32 bits.
    return static_cast<std::int32_t>(std::clamp(std::trunc(bet.stake), -1.0e9f, 1.0e9f));
}

}  // namespace

BetAftermath::BetAftermath(Career& owner, Meeting& race) : career(owner), meeting(race) {
    cashBefore = career.state.player.money;
    const std::int32_t stake = truncatedStake(meeting.bet);
    // The stake left the player's cash when the bet was agreed, so the pot returns it along with
    // the rival's: a stake of 2000 pays 4000, a gain of 2000. The pot is set for lost bets too,
    // but not paid.
    pot = stake * 2;
    if (!meeting.bet.won || meeting.bet.pinkSlip)
        return;
    career.addMoney(pot);
    for (const Meeting::GridEntry& entry : meeting.grid)
        if (entry.crew == 0 && entry.car >= 0 && static_cast<std::size_t>(entry.car) < career.state.garage.size())
            career.state.garage[static_cast<std::size_t>(entry.car)].won += static_cast<float>(stake);
    career.state.player.betWinnings += stake;
}

bool BetAftermath::won() const {
    return meeting.bet.won;
}

std::string BetAftermath::folder() const {
    return leaderFolder(*career.data, meeting.bet.rivalCrew);
}

std::int32_t BetAftermath::outcomeLine() const {
    return 426 + (meeting.bet.pinkSlip ? 2 : 0) - (meeting.bet.won ? 1 : 0);
}

std::string BetAftermath::advance() {
    // The greeting plays once, then the outro once during the introduction, and from then on every
    // call gives a waiting clip.
    if (!greeted) {
        greeted = true;
        if (meeting.bet.pinkSlip)
            return meeting.bet.won ? "_LOSES_PINKSLIP1" : "_WIN_PINKSLIP1";
        const std::string clip = meeting.bet.won ? "_LOSES_CASH" : "_WINS_CASH";
        return clip + static_cast<char>('1' + career.random.next() % 3);
    }
    if (career.state.player.intro != 0 && !outroDone) {
        outroDone = true;
        return "_CHALLENGE_OUTRO1";
    }
    return waitingClip(career);
}

std::int32_t introRepairBillFor(float cost) {
    const auto bill = static_cast<std::int32_t>(std::clamp(std::trunc(cost), -1.0e9f, 1.0e9f));
    // A cost of 9.9 truncates to 9 and bills nothing; 7000 bills 5000.
    return bill < kLeastBill ? 0 : std::min(bill, kMostBill);
}

std::int32_t BetAftermath::introRepairBill() {
    if (career.state.player.intro == 0 || career.introRepairBilled != 0 || career.state.garage.empty())
        return 0;
    const CarRecord& car = career.state.garage.front();
    const std::int32_t bill = introRepairBillFor(repairCost(car, *career.data, bodyDamage(car)));
    // A bill of 0 leaves the once-only flag unset, so a later call can still charge.
    if (bill == 0)
        return 0;
    career.addMoney(-bill);
    career.introRepairBilled = 1;
    return bill;
}

void BetAftermath::close() {
    SideBet& bet = meeting.bet;
    const std::int32_t crew = bet.rivalCrew;
    if (bet.pinkSlip) {
        auto& garage = career.state.garage;
        CrewState* rival = crew >= 0 && crew < kCrewCount ? &career.state.crews[static_cast<std::size_t>(crew)] : nullptr;
        if (!bet.won) {
            // The staked car is the last one, because BetTalk::saved puts it back at the end of
            // the garage.
            if (!garage.empty())
                garage.pop_back();
            if (rival)
                rival->grudge = 0;
            career.pinkSlipLost = 1;
        } else if (garage.size() < kGarageMost) {
            const auto lead = std::find_if(meeting.grid.begin(), meeting.grid.end(), [crew](const Meeting::GridEntry& entry) {
                return entry.crew == crew && entry.slot == 0;
            });
            // A crew 0 entry indexes the garage, any other crew's the pool. The car is copied, so
            // its source record stays.
            const std::vector<CarRecord>& source = crew == 0 ? garage : career.poolRecords;
            if (lead != meeting.grid.end() && lead->car >= 0 && static_cast<std::size_t>(lead->car) < source.size()) {
                CarRecord car = source[static_cast<std::size_t>(lead->car)];
                applyCrewLook(car, crew, *career.data);
                car.damageMap.fill(0);
                garage.push_back(car);
                unlockFitted(career.state.player, car, *career.data);
                if (rival)
                    ++rival->grudge;
            }
        }
        career.garageChanged();
    }
    // SideBet::begin only raises flags in `asked`, so they have to be cleared here or they would
    // carry over to the next bet.
    bet.placed = false;
    bet.rivalCrew = 0;
    bet.stake = 0.0f;
    bet.by = SideBet::By::rivalChallenge;
    bet.pinkSlip = false;
    bet.baseStake = 0.0f;
    std::vector<SideBet::Offer>().swap(bet.offers);
    bet.asked.fill(false);
    bet.won = false;
}

}  // namespace game::career
