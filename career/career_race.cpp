/*
 * Turns a career meeting, or one garage car for a test drive, into the description a race is
 * started from, without changing the career. careerRace settles the race-wide values first, then
 * walks the grid once and appends to the looks, the spec's cars, the entries and the grid slots
 * together, so one index means the same car in all four. Body kits are marked last, once those
 * lists are complete.
 */
#include "career/career_race.h"

#include "career/car_rules.h"

#include <algorithm>
#include <cmath>

namespace game::career {

namespace {

constexpr const char* kTimeWords[5] = {"Morning", "Morning", "Afternoon", "Evening", "Night"};
constexpr const char* kChallengeWords[3] = {"PerfectLap", "Speed", "ShowOff"};
constexpr std::int32_t kShowOffLaps = 9999;
constexpr float kIntroLevel = -20.0f;
constexpr float kIntroLevelWeight = 0.1f;
constexpr float kPinkSlipPressure = 0.25f;

// Chooses the race type from the event kind. Only a hosted event of kind 0 looks into the host
// crew's challenges, where kind 2 gives "Speed"; a challenge kind outside 1 to 3 stays "TimedLap".
std::string modeWord(const Career& career, const Meeting& meeting) {
    const Event& e = meeting.meetingEvent();
    switch (e.kind) {
    case 0:
        if (meeting.hosted() && e.challengeIndex <= 2) {
            const std::int32_t kind = career.data->crews[e.hostCrew].challenges[e.challengeIndex].kind;
            if (kind >= 1 && kind <= 3)
                return kChallengeWords[kind - 1];
        }
        return "TimedLap";
    case 2:
        return "ShowOff";
    case 3:
        return "P2P";
    case 5:
        return "Sprint";
    default:
        return "Circuit";
    }
}

// The bet's pressure on the rival crew's drivers: how the stake compares with the crew's own.
float betPressure(const SideBet& bet, float crewStake) {
    // A pink slip ignores the stake. Against a crew stake of 1000, a bet under 750 gives 0.066,
    // one from 750 to 1250 gives 0.125 and a higher one 0.2.
    if (bet.pinkSlip)
        return kPinkSlipPressure;
    if (bet.stake < 0.75f * crewStake)
        return 0.066f;
    return bet.stake > 1.25f * crewStake ? 0.2f : 0.125f;
}

// Clamps the model to the car table and returns a reference into the career's data, so the result
// lives only as long as that data.
const std::string& carName(const Career& career, std::int32_t model) {
    return career.data->cars[static_cast<std::size_t>(std::clamp(model, 0, kCarModels - 1))].name;
}

}  // namespace

CareerRace careerRace(const Career& career, const Meeting& meeting, const Meeting::RaceSettings& settings,
                      const std::vector<std::string>& routes) {
    const Event& e = meeting.meetingEvent();
    const CareerState& state = career.state;
    const CareerData& data = *career.data;
    CareerRace race;
    race.teamRace = e.carsPerCrew >= 2;
    game::RaceSpec& spec = race.spec;
    spec.type = modeWord(career, meeting);
    // Route 0 and routes beyond the list leave the location at its default.
    if (e.route >= 1 && static_cast<std::size_t>(e.route) < routes.size())
        spec.location = routes[static_cast<std::size_t>(e.route)];
    // ShowOff replaces the lap count of the settings, so the type must be set before this line.
    spec.laps = spec.type == "ShowOff" ? kShowOffLaps : settings.laps;
    spec.time = kTimeWords[std::clamp(settings.timeOfDay, 0, 4)];
    spec.weather = settings.weather == 2 ? "Wet" : "Dry";
    spec.challenge = static_cast<float>(settings.challengeTarget);
    spec.career = true;
    // Watching takes precedence over the intro. In an ordinary race the player's ease is scaled by
    // 100, so 0.5 becomes a level of 50.
    if (meeting.watching) {
        spec.aiLevel = 0.0f;
    } else if (state.player.intro != 0) {
        spec.aiLevel = kIntroLevel;
        spec.aiLevelWeight = kIntroLevelWeight;
    } else {
        spec.aiLevel = state.player.ease * 100.0f;
    }

    const SideBet& bet = meeting.bet;
    // The crew whose first car is marked as challenged: the bet's rival, else crew 1 during the
    // intro, else 0, which marks nobody.
    const std::int32_t leadCrew = bet.placed ? bet.rivalCrew : state.player.intro != 0 ? 1 : 0;
    for (std::size_t i = 0; i < meeting.grid.size(); ++i) {
        const Meeting::GridEntry& slot = meeting.grid[i];
        const bool own = slot.crew == 0;
        // The slot's car number counts in the garage for the own crew and in the pool for rivals.
        // A number outside that list gives a new record of the slot's model. The record is a copy,
        // so the crew look applied below does not reach the stored car.
        const std::vector<CarRecord>& source = own ? state.garage : career.poolRecords;
        CarRecord record = slot.car >= 0 && static_cast<std::size_t>(slot.car) < source.size()
                               ? source[static_cast<std::size_t>(slot.car)]
                               : newCarRecord(data, slot.model);
        applyCrewLook(record, slot.crew, data);

        game::RaceEntry entry;
        entry.name = carName(career, slot.model);
        entry.player = own && slot.slot == 0 && meeting.playerDrives;
        entry.driver = slot.crew;
        entry.driverName = slot.name;
        entry.crewSlot = slot.slot;
        if (own) {
            // A slot beyond the joined members falls back to mate 0.
            const bool member = slot.slot >= 0 && slot.slot < std::min(state.player.memberCount, 4);
            const std::int32_t mate = member ? state.player.members[static_cast<std::size_t>(slot.slot)] : 0;
            entry.memberIndex = mate;
            const MateState& mateState = state.mates[static_cast<std::size_t>(std::clamp(mate, 0, 3))];
            // Ability is a percentage: 80 becomes 0.8, while the player's entry gets 1.
            entry.skill = entry.player ? 1.0f : mateState.drivingAbility / 100.0f;
            entry.modeValue = mateState.recover;
        } else {
            const auto& members = career.crewData(slot.crew).file.members;
            // A rival slot with no member in the crew's file keeps the entry's default skill and
            // mode value.
            if (slot.slot >= 0 && static_cast<std::size_t>(slot.slot) < members.size()) {
                entry.skill = members[static_cast<std::size_t>(slot.slot)].skill / 100.0f;
                entry.modeValue = members[static_cast<std::size_t>(slot.slot)].rating;
            }
        }
        entry.challenged = slot.slot == 0 && leadCrew > 0 && slot.crew == leadCrew;
        if (meeting.watching && slot.crew >= 0 && slot.crew < kCrewCount)
            entry.careerValue = meeting.stakes[static_cast<std::size_t>(slot.crew)];
        if (bet.placed && slot.crew != 0 && slot.crew == bet.rivalCrew) {
            // Only the rival's first car carries the stake, while the pressure goes to all its
            // cars. The stake is truncated and clamped before the cast, because converting a float
            // outside the integer's range is undefined.
            if (slot.slot == 0)
                entry.challengeValue = static_cast<std::int32_t>(std::clamp(std::trunc(bet.stake), -1.0e9f, 1.0e9f));
            entry.paceValue = betPressure(bet, career.crewState(slot.crew).stake);
        }
        entry.parts = recordParts(record, own);
        race.looks.push_back(recordLook(record, data));

        game::RaceSpecCar car;
        // 0 marks the player and -1 the player's crew mates, which keeps them apart although both
        // belong to crew 0.
        car.driver = entry.player ? 0 : own ? -1 : slot.crew;
        car.car = entry.name;
        spec.cars.push_back(car);
        // Must come before the entry is moved into the list below.
        if (entry.player)
            race.playerDamage = bodyDamage(record);
        race.entries.push_back(std::move(entry));
        race.gridSlots.push_back(static_cast<std::int32_t>(i));
    }
    game::markBodyKit(race.entries, race.looks);
    return race;
}

// Builds a race with one car, the player's. An index outside the garage returns a race without
// cars or entries, which callers have to expect.
CareerRace testDriveRace(const Career& career, std::int32_t garageIndex) {
    CareerRace race;
    if (garageIndex < 0 || static_cast<std::size_t>(garageIndex) >= career.state.garage.size())
        return race;
    const CarRecord& record = career.state.garage[static_cast<std::size_t>(garageIndex)];
    game::RaceSpec& spec = race.spec;
    spec.type = "TestDrive";
    spec.location = "Speedway_R1";
    spec.laps = 99999;
    spec.time = "Morning";
    spec.weather = "Dry";
    spec.career = true;
    game::RaceEntry entry;
    // The name comes from the record itself, as there is no grid slot to supply a model.
    entry.name = carName(career, recordCar(record, *career.data));
    entry.player = true;
    entry.skill = 1.0f;
    entry.parts = recordParts(record, true);
    entry.modeValue = 50.0f;
    game::RaceSpecCar car;
    car.driver = 0;
    car.car = entry.name;
    spec.cars.push_back(car);
    race.entries.push_back(std::move(entry));
    race.looks.push_back(recordLook(record, *career.data));
    race.gridSlots = {0};
    game::markBodyKit(race.entries, race.looks);
    return race;
}

}  // namespace game::career
