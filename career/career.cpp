/*
 * Fills the pool of cars, sets crews, mates and player to their starting state, and keeps money,
 * respect and rights in bounds as the career goes on. Respect moves in two steps: applyRespect
 * works a crew's pending amounts into pendingRespect and leaves notes and messages, then
 * commitRespect copies the results into the state, drops the notes and takes a history sample.
 * changeRespect writes both places, so a later commit doesn't undo it.
 */
#include "career/career.h"

#include "career/car_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace game::career {

namespace {

constexpr int kPoolTiers = 5;
constexpr std::size_t kPoolRows = kPoolTiers * 52;
constexpr std::int32_t kStartingUnlocks = 9;
constexpr std::size_t kMemberNameLength = kMemberNameSize - 1;  // 24 characters and a zero

constexpr std::int32_t kLeaderCall = 321;  // the game's text of a leader's call
constexpr std::int32_t kMateCall = 315;
constexpr std::int32_t kFirstCrewFloor = 310;
constexpr std::int32_t kFloorPerChallenge = 50;
constexpr std::int32_t kProgressRespect = 1000;
constexpr std::int32_t kProgressPerChallenge = 40;
constexpr float kProgressWhole = 8960.0f;  // 8 x 1000 + 24 x 40
constexpr std::int32_t kMateOfferDays[4] = {30, 35, 40, 45};

bool validCrew(std::int32_t crew) {
    return crew >= 0 && crew < kCrewCount;
}

}  // namespace

Career::Career(std::shared_ptr<const CareerData> tables, core::CrtRandom& generator)
    : data(std::move(tables)), random(generator) {
    resetAdvice();
}

void Career::buildPool() {
    pool.clear();
    poolRecords.clear();
    pool.reserve(kPoolRows);
    poolRecords.reserve(kPoolRows);
    // Tier 0 is a stock car with part slot 2 set to 1, tiers 1..3 are random with part levels
    // 0..2, and tier 4 is a top car. Both lists grow together, so model m of tier t is at t x 52 +
    // m - 1 in each: tier 2, model 10 at 113.
    for (int tier = 0; tier < kPoolTiers; ++tier)
        for (std::int32_t model = 1; model <= 52; ++model) {
            CarRecord record = newCarRecord(*data, model);
            if (tier == 0)
                record.parts[2] = 1;
            else
                randomiseRecord(record, *data, tier == 4, tier == 4 ? -1 : tier - 1, random);
            // Has to come before the row is built, since the class is worked out from the power.
            computePower(record, *data);
            pool.push_back({model, data->classOf(record.power), prototypeParts(record.parts, *data), record.power,
                            carValue(record, *data)});
            poolRecords.push_back(record);
        }
}

void Career::resetCrews() {
    for (std::size_t crew = 0; crew < state.crews.size(); ++crew) {
        state.crews[crew] = CrewState{};
        state.crews[crew].stake = data->sideBetStakes[crew];
    }
}

void Career::resetMates() {
    for (std::size_t k = 0; k < state.mates.size(); ++k) {
        const assets::CrewMateFile& file = data->mates[k];
        MateState mate;
        mate.joinCrew = file.joinCrewIndex;
        mate.drivingAbility = file.drivingAbility;
        mate.recover = file.recover;
        mate.learnRate = file.learnRate;
        mate.forgetRate = file.forgetRate;
        state.mates[k] = mate;
    }
}

void Career::resetPlayer() {
    state.player = PlayerState{};
    // The -1 levels must be in place before giveUnlocks, which only raises levels and counts the
    // raises.
    for (auto& levels : state.player.partLevels)
        levels.fill(-1);
    for (auto& levels : state.player.lookLevels)
        levels.fill(-1);
    state.player.paintLevels.fill(-1);
    for (std::int32_t model = 0; model <= 52; ++model)
        giveUnlocks(state.player, model, kStartingUnlocks, *data);
}

bool Career::addMate(std::int32_t mate, const std::string& name) {
    PlayerState& player = state.player;
    if (player.memberCount < 0 || player.memberCount >= 4 || mate < 0 || mate > 3)
        return false;
    const auto slot = static_cast<std::size_t>(player.memberCount);
    player.members[slot] = mate;
    MateState& record = state.mates[static_cast<std::size_t>(mate)];
    record.member = 1;
    record.races = 0;
    record.wins = 0;
    record.idleDays = 0;
    record.slot = player.memberCount;
    record.joinedMonth = state.date.month;
    const std::string& shown = mate == 0 ? name : data->mates[static_cast<std::size_t>(mate)].name;
    for (auto* names : {&state.crews[0].memberNames, &state.crews[0].gridNames}) {
        auto& field = (*names)[slot];
        // Zeroing first and copying at most 24 characters leaves each name closed by a zero.
        field.fill(0);
        std::memcpy(field.data(), shown.data(), std::min(shown.size(), kMemberNameLength));
    }
    ++player.memberCount;
    return true;
}

void Career::addMoney(std::int32_t amount) {
    // The totals take the whole amount even where the balance stops at 0: with 300 in hand, -500
    // adds 500 to meetingSpent and leaves 0.
    if (amount <= 0)
        meetingSpent = static_cast<std::int32_t>(static_cast<std::int64_t>(meetingSpent) - amount);
    else
        meetingEarned = static_cast<std::int32_t>(static_cast<std::int64_t>(meetingEarned) + amount);
    const std::int64_t money = static_cast<std::int64_t>(state.player.money) + amount;
    state.player.money = money > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(money, INT32_MAX)) : 0;
}

void Career::changeRespect(std::int32_t crew, std::int32_t change) {
    if (!validCrew(crew))
        return;
    CrewState& c = state.crews[static_cast<std::size_t>(crew)];
    const std::int64_t respect = static_cast<std::int64_t>(c.respect) + change;
    c.respect = respect > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(respect, INT32_MAX)) : 0;
    pendingRespect[static_cast<std::size_t>(crew)] = c.respect;
}

void Career::applyRespect(std::int32_t crew) {
    if (crew < 1 || crew >= kCrewCount)
        return;
    CrewState& c = state.crews[static_cast<std::size_t>(crew)];
    float v = static_cast<float>(c.respect);
    for (std::size_t i = 0; i < c.pending.size(); ++i) {
        const float x = c.pending[i];
        if (x == 0.0f)
            continue;
        if (std::fabs(x) >= 1.0f)
            notes.push_back({x > 0.0f ? 0 : 1, static_cast<std::int32_t>(i), crew, x, c.respect});
        // Truncated after each amount, not once at the end: 100 with 2.6 and then -0.5 goes to 102
        // and then 101.
        v = std::trunc(v + x);
        c.pending[i] = 0.0f;
    }
    // The floor is 310 for crew 1 and 50 per challenge won for the others, so 100 after two. Only
    // a lost leader race, handled further down, can go under it.
    std::int32_t floor = kFirstCrewFloor;
    if (crew != 1)
        floor = kFloorPerChallenge * static_cast<std::int32_t>(std::count_if(
                                         c.challengesWon.begin(), c.challengesWon.end(), [](std::int32_t won) { return won != 0; }));
    // A respect beyond the 32-bit range is held at its end.
    std::int32_t respect = static_cast<std::int32_t>(std::clamp(v, -2.0e9f, 2.0e9f));
    respect = std::max(respect, floor);

    const auto& thresholds = data->rightsRespect;
    for (std::size_t j = 0; j < 3; ++j) {
        const bool held = c.rights[j] != 0;
        // Equal means the right already matches the respect, so only real changes reset
        // rightsQuiet and leave a note.
        if (held == (respect >= thresholds[j]))
            continue;
        c.rights[j] = held ? 0 : 1;
        c.rightsQuiet = {0, 0};
        notes.push_back({held ? 3 : 2, static_cast<std::int32_t>(j), crew, 0.0f, c.respect});
    }
    // The fourth right isn't given for respect alone: enough respect brings the leader's call, and
    // winning the leader's race brings the right.
    if (c.rights[3] == 0) {
        if (respect >= thresholds[3] && c.leaderRaceBooked == 0)
            messages.push_back({2, kLeaderCall, crew});
        if (c.leaderRaceWon != 0) {
            c.rights[3] = 1;
            c.rightsQuiet = {0, 0};
            notes.push_back({2, 3, crew, 0.0f, c.respect});
        }
    }
    if (c.leaderRaceLost != 0) {
        if (c.rights[3] != 0) {
            c.rights[3] = 0;
            c.rightsQuiet = {0, 0};
            notes.push_back({3, 3, crew, 0.0f, c.respect});
        }
        // Comes after the floor, so it has the last word. The result goes into the state at once
        // as well as into pendingRespect.
        respect = std::min(respect, thresholds[3] - 50);
        c.respect = respect;
    }
    // Cleared so that one leader race is counted once.
    c.leaderRaceBooked = 0;
    c.leaderRaceWon = 0;
    c.leaderRaceLost = 0;
    pendingRespect[static_cast<std::size_t>(crew)] = respect;
}

void Career::commitRespect() {
    for (std::size_t crew = 1; crew < state.crews.size(); ++crew)
        state.crews[crew].respect = pendingRespect[crew];
    awards.clear();
    notes.clear();
    // Comes last so that the sample holds the respect just committed.
    sampleHistory();
}

// Brings the first three rights into line with the respect already held, without notes; the fourth
// depends on the leader's race and is left alone.
void Career::applyRights(std::int32_t crew) {
    if (!validCrew(crew))
        return;
    CrewState& c = state.crews[static_cast<std::size_t>(crew)];
    pendingRespect[static_cast<std::size_t>(crew)] = c.respect;
    for (std::size_t j = 0; j < 3; ++j) {
        const std::int32_t right = c.respect >= data->rightsRespect[j] ? 1 : 0;
        if (c.rights[j] != right) {
            c.rights[j] = right;
            c.rightsQuiet = {0, 0};
        }
    }
}

void Career::sampleHistory() {
    // A damaged save's index is brought back into the ring.
    const auto at = static_cast<std::size_t>(((state.historyIndex % 50) + 50) % 50);
    state.history[0][at] = static_cast<float>(state.player.money);
    for (std::size_t crew = 1; crew < kHistorySeries; ++crew)
        state.history[crew][at] = static_cast<float>(state.crews[crew].respect);
    state.historyIndex = static_cast<std::int32_t>((at + 1) % 50);
}

float Career::progress() const {
    // 1.0 is kept for a career where each rival crew has at least 1000 respect and three
    // challenges won; anything less stops at 0.99. A crew with 600 respect and two wins adds 680
    // of the 8960.
    bool complete = true;
    std::int64_t sum = 0;
    for (std::size_t crew = 1; crew < state.crews.size(); ++crew) {
        const CrewState& c = state.crews[crew];
        const auto won = std::count_if(c.challengesWon.begin(), c.challengesWon.end(), [](std::int32_t w) { return w != 0; });
        complete = complete && c.respect > 999 && won == 3;
        sum += std::min(c.respect, kProgressRespect) + kProgressPerChallenge * won;
    }
    if (complete)
        return 1.0f;
    return std::min(std::clamp(static_cast<float>(sum) / kProgressWhole, 0.0f, 1.0f), 0.99f);
}

void Career::dailyMateCheck() {
    for (std::size_t k = 0; k < state.mates.size(); ++k) {
        MateState& mate = state.mates[k];
        if (mate.member != 0) {
            ++mate.idleDays;
            continue;
        }
        if (state.player.memberCount > 3 || !validCrew(mate.joinCrew) ||
            state.crews[static_cast<std::size_t>(mate.joinCrew)].respect <= data->mates[k].joinThreshold)
            continue;
        // Days count only while a place is free and respect is above the threshold; other days
        // pause the count without clearing it. The old count is tested, so mate 0, with a limit of
        // 30, calls on the 31st such day.
        const std::int32_t before = mate.offerDays++;
        if (before >= kMateOfferDays[k]) {
            messages.push_back({1, kMateCall, static_cast<std::int32_t>(k)});
            for (MateState& other : state.mates)
                other.offerDays = 0;
        }
    }
}

}  // namespace game::career
