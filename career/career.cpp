#include "career/career.h"

#include "career/car_rules.h"

#include <algorithm>
#include <cstring>

namespace game::career {

namespace {

constexpr int kPoolTiers = 5;
constexpr std::size_t kPoolRows = kPoolTiers * 52;
constexpr std::int32_t kStartingUnlocks = 9;
constexpr std::size_t kMemberNameLength = kMemberNameSize - 1;  // 24 characters and a zero

}  // namespace

Career::Career(std::shared_ptr<const CareerData> tables, core::CrtRandom& generator)
    : data(std::move(tables)), random(generator) {}

void Career::buildPool() {
    pool.clear();
    poolRecords.clear();
    pool.reserve(kPoolRows);
    poolRecords.reserve(kPoolRows);
    for (int tier = 0; tier < kPoolTiers; ++tier)
        for (std::int32_t model = 1; model <= 52; ++model) {
            CarRecord record = newCarRecord(*data, model);
            if (tier == 0)
                record.parts[2] = 1;
            else
                randomiseRecord(record, *data, tier == 4, tier == 4 ? -1 : tier - 1, random);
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
        field.fill(0);
        std::memcpy(field.data(), shown.data(), std::min(shown.size(), kMemberNameLength));
    }
    ++player.memberCount;
    return true;
}

}  // namespace game::career
