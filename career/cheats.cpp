/*
 * Gives a career money, respect, unlocks, cars and crew-mates by writing straight into its state
 * and then letting the career's own methods catch up. The public functions share a few helpers,
 * and data derived from the state is refreshed last: garageChanged runs after the cars are added,
 * restock after the race count is raised. cheatAll chains the money, respect and car cheats before
 * it fills the crew.
 */
#include "career/cheats.h"

#include "career/car_rules.h"

#include <algorithm>
#include <cstdint>

namespace game::career {

namespace {

constexpr std::int32_t kCheatMoney = 10000000;
constexpr std::int32_t kCheatRespect = 2000;
constexpr std::int32_t kAllUnlocks = 100;
constexpr std::int8_t kTopLookLevel = 10;
constexpr std::int8_t kPrototypeLevel = 3;

void countMeetings(PlayerState& player, std::array<CrewState, 9>& crews, int count) {
    player.raceCount() = static_cast<std::uint16_t>(player.raceCount() + count);
    for (CrewState& crew : crews)
        crew.meetingsSeen += count;
}

// Every unlock of every model, then every part at the prototype level.
void unlockEverything(Career& career) {
    PlayerState& player = career.state.player;
    for (std::int32_t model = 0; model < kCarModels; ++model) {
        giveUnlocks(player, model, kAllUnlocks, *career.data);
        player.lookLevels[static_cast<std::size_t>(model)].fill(kTopLookLevel);
        player.paintLevels[static_cast<std::size_t>(model)] = kTopLookLevel;
    }
    for (auto& levels : player.partLevels)
        levels.fill(kPrototypeLevel);
}

void fillCrew(Career& career, const std::string& playerName) {
    // A mate whose member is 0 counts as an empty place; the others are left as they are.
    for (std::int32_t mate = 0; mate < static_cast<std::int32_t>(kMateCount); ++mate)
        if (career.state.mates[static_cast<std::size_t>(mate)].member == 0)
            career.addMate(mate, playerName);
}

}  // namespace

void cheatMoney(Career& career) {
    career.state.player.money = kCheatMoney;
}

void cheatRespect(Career& career) {
    CareerState& state = career.state;
    for (std::int32_t c = 1; c < kCrewCount; ++c) {
        // This sits inside the crew loop: with 9 crews it runs for crews 1 to 8 and adds 8 x 2 =
        // 16 meetings, to crew 0 as well.
        countMeetings(state.player, state.crews, 2);
        CrewState& crew = state.crews[static_cast<std::size_t>(c)];
        crew.respect = kCheatRespect;
        crew.rightsQuiet = {0, 0};
        // rights[3] and a respect above 999 are what Hosting::meetError asks for.
        crew.rights[3] = 1;
        const auto& members = career.data->crews[static_cast<std::size_t>(c)].file.members;
        const std::string driver = members.empty() ? std::string() : members.front().shortName;
        addPhoneContact(state, 0, driver + " (" + career.data->crewNames[static_cast<std::size_t>(c)] + ")", c);
    }
    for (std::int32_t c = 1; c < kCrewCount; ++c)
        career.applyRespect(c);
    // The 2000 written above does not stay as such: the respect kept is pendingRespect, read once
    // applyRespect has run for crews 1 to 8.
    for (std::size_t c = 1; c < state.crews.size(); ++c)
        state.crews[c].respect = career.pendingRespect[c];
    career.awards.clear();
    career.notes.clear();
}

void cheatAllCars(Career& career) {
    CareerState& state = career.state;
    countMeetings(state.player, state.crews, 53);
    unlockEverything(career);
    career.awards.clear();
    career.notes.clear();
    const auto& colours = career.data->paintColours;
    // Stops early at a full garage: with 10 places left, models 1 to 10 are added. Models already
    // owned are not skipped.
    for (std::int32_t model = 1; state.garage.size() < kGarageMost && model <= 52; ++model) {
        CarRecord record = newCarRecord(*career.data, model);
        if (!colours.empty()) {
            const std::uint32_t colour = colours[static_cast<std::size_t>(career.random.next()) % colours.size()];
            record.baseColour = record.metalColour = record.pearlColour = colour;
        }
        // The garage stores a copy of the record, so its power must be worked out first.
        computePower(record, *career.data);
        state.garage.push_back(record);
    }
    career.garageChanged();
}

void cheatFullCrew(Career& career, const std::string& playerName) {
    fillCrew(career, playerName);
}

void cheatShowroom(Career& career) {
    PlayerState& player = career.state.player;
    player.money = kCheatMoney;
    unlockEverything(career);
    std::int32_t tier = 0;
    for (std::size_t model = 1; model < kCarModels; ++model)
        tier = std::max(tier, career.data->cars[model].dealerTier);
    // restock offers a tier once raceCount reaches three times its number, so a top tier of 10
    // needs 30: a count of 12 rises to 30, while 40 stays.
    const std::int32_t reach = std::min<std::int32_t>(3 * tier, UINT16_MAX);
    player.raceCount() = static_cast<std::uint16_t>(std::max<std::int32_t>(player.raceCount(), reach));
    career.restock();
}

void cheatAll(Career& career, const std::string& playerName) {
    cheatMoney(career);
    cheatRespect(career);
    cheatAllCars(career);
    fillCrew(career, playerName);
    career.state.player.ease = 0.0f;
}

}  // namespace game::career
