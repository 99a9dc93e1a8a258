/*
 * Carries one calendar event through its day. Money, events and crews live in the Career and are
 * changed there directly, while the Meeting holds the choices made for the day. An entering player
 * goes through enter, setDrivers and chooseCars before buildGrid, which copies drivers and cars
 * from those lists; after watch, buildGrid leaves crew 0 out. buildGrid draws the rivals, sorts
 * the entries and ends in computeOdds, which depends on the sorted positions. startRace then
 * settles the conditions, and either leave closes the event or giveBack returns what was paid.
 */
#include "career/meeting.h"

#include "career/car_rules.h"
#include "core/byte_reader.h"

#include <algorithm>
#include <cmath>

namespace game::career {

namespace {

constexpr std::size_t kGridMost = 6;
constexpr std::int32_t kPrototypeCar = 4;
constexpr std::int32_t kIntroRivalModel = 50;
constexpr std::int32_t kMeetingNoSprintModel = 40;
constexpr int kPasses = 3;
constexpr int kAttempts = 1000;
// Attempts 1 to 700 draw a row at random. Attempts 701 to 1000 use their own number instead, and
// 300 consecutive numbers reach every row of a list of up to 300.
constexpr int kDrawnAttempts = 700;
// Counted within the third pass: attempts 201 to 1000 lower the power floor by 0.1 each, so it
// ends about 80 below its start.
constexpr int kFloorDropFrom = 201;
constexpr float kFloorDrop = 0.1f;
constexpr float kFloorBelowCar = 50.0f;
constexpr std::int32_t kLeaderRaceRespect = 980;
constexpr std::int32_t kLeftSpecialRespect = -35;
// The chances implied by the odds of the listed crews must add up to at least 105 percent.
constexpr double kBookFull = 1.05;
constexpr int kBalanceRounds = 1000;

// Fractional odds, shortest first.
constexpr std::pair<std::int32_t, std::int32_t> kOddsTable[33] = {
    {8, 13}, {8, 11}, {4, 5},  {1, 1},  {6, 5},  {13, 10}, {6, 4},  {8, 5},  {13, 8}, {7, 4},  {15, 8},
    {2, 1},  {9, 4},  {5, 2},  {11, 4}, {3, 1},  {7, 2},   {4, 1},  {9, 2},  {5, 1},  {11, 2}, {6, 1},
    {13, 2}, {7, 1},  {8, 1},  {9, 1},  {10, 1}, {12, 1},  {14, 1}, {15, 1}, {25, 1}, {33, 1}, {100, 1}};
// Subtracted from the lap-based figure by grid position, so the first entry gets the shortest
// odds. Positions past the sixth use the last value.
constexpr float kSlotHandicap[6] = {10.0f, 9.0f, 4.0f, 3.0f, 0.1f, 0.05f};
constexpr std::pair<std::int32_t, std::int32_t> kNoOdds = {0, 1};

// Against divided by on: 13/8 gives 1.625, and a lower value is a shorter price.
double oddsValue(std::pair<std::int32_t, std::int32_t> odds) {
    return static_cast<double>(odds.first) / static_cast<double>(odds.second);
}

// The smallest index from `from` to 31 whose threshold is at least the value, 32 when none.
std::size_t oddsStep(double value, std::size_t from) {
    // The last entry, 100/1, is not compared. A value above 33 falls through the loop to index 32.
    for (std::size_t i = from; i < 32; ++i)
        if (oddsValue(kOddsTable[i]) >= value)
            return i;
    return 32;
}

// Both -1 and 8 stand for an event without a class limit.
bool anyClass(std::int32_t carClass) {
    return carClass == -1 || carClass == 8;
}

}  // namespace

// The career's meeting figures are shared by all meetings, so they start from zero here.
// findEligible comes last because it reads the event through the career and the slot set above.
Meeting::Meeting(Career& owner, std::int32_t slot) : career(owner), event(slot) {
    odds.fill(kNoOdds);
    for (auto& picked : pickedCars)
        picked.fill(-1);
    career.meetingSpent = 0;
    career.meetingEarned = 0;
    career.meetingStakeLost = 0;
    career.meetingStakeWon = 0;
    career.meetingPlaced = 0;
    career.meetingWins = 0;
    for (auto& changes : career.mateChanges)
        changes.fill(0.0f);
    findEligible();
}

// The slot is clamped on every access, so an out-of-range number reaches the nearest event and not
// memory outside the array.
Event& Meeting::meetingEvent() {
    return career.state.events[static_cast<std::size_t>(std::clamp<std::int32_t>(event, 0, kEventSlots - 1))];
}

const Event& Meeting::meetingEvent() const {
    return career.state.events[static_cast<std::size_t>(std::clamp<std::int32_t>(event, 0, kEventSlots - 1))];
}

// Crew 0 is the player's own and does not count as a host. Code that indexes the crews by hostCrew
// relies on this check for the range.
bool Meeting::hosted() const {
    const std::uint8_t host = meetingEvent().hostCrew;
    return host >= 1 && host < kCrewCount;
}

// Lists garage indices, not cars, so the result is out of date as soon as the garage changes order
// or size. It relies on garageRows matching the garage index by index and stops at the shorter of
// the two.
void Meeting::findEligible() {
    const Event& e = meetingEvent();
    const std::int32_t reason = entryReason(career.entry(e));
    // With these three reasons every garage car is listed, even one that breaks the event's rules.
    // With the others a car must pass the country, make, model and prototype rules and also the
    // class.
    const bool openListing = reason == 0 || reason == 1 || reason == 7;
    eligible.clear();
    for (std::size_t i = 0; i < career.state.garage.size() && i < career.garageRows.size(); ++i) {
        const CrewCar& row = career.garageRows[i];
        const CareerCar& car = career.data->cars[static_cast<std::size_t>(std::clamp(row.model, 0, kCarModels - 1))];
        const bool failsRule = (e.country != 0 && car.country != e.country) || (e.make != 0 && car.make != e.make) ||
                               (e.model != 0 && row.model != e.model) || (e.prototype != 0 && row.protoParts < kPrototypeCar);
        const bool listed = failsRule ? openListing : anyClass(e.carClass) || e.carClass == row.carClass || openListing;
        if (listed)
            eligible.push_back(static_cast<std::int32_t>(i));
    }
    // Strongest first; the stable sort keeps cars of equal power in garage order.
    std::stable_sort(eligible.begin(), eligible.end(), [this](std::int32_t a, std::int32_t b) {
        return career.state.garage[static_cast<std::size_t>(a)].power > career.state.garage[static_cast<std::size_t>(b)].power;
    });
    career.testDriveCars = eligible;
}

// Needs enough eligible cars and enough crew members, the host's right unless the event is of kind
// 2 or a challenge, and a verdict with reason 4 or 6. The fee counts only at a hosted event,
// matching enter, which charges nothing elsewhere.
bool Meeting::canEnter() const {
    const Event& e = meetingEvent();
    const std::int32_t need = e.carsPerCrew;
    if (static_cast<std::int64_t>(eligible.size()) < need || career.state.player.memberCount < need)
        return false;
    if (career.crewState(e.hostCrew).rights[1] == 0 && e.kind != 2 && e.challenge == 0)
        return false;
    const EntryVerdict v = career.entry(e);
    if (!mayGo(v) || (entryReason(v) != 4 && entryReason(v) != 6))
        return false;
    return career.state.player.money >= e.fee || !hosted();
}

bool Meeting::canWatch() const {
    const Event& e = meetingEvent();
    return e.leaderRace == 0 && e.pinkSlip == 0 && e.kind != 0 && e.kind != 2;
}

// Takes the fee and settles whether drivers have to be chosen. When it returns false, the player
// alone has already been set as driver.
bool Meeting::enter() {
    Event& e = meetingEvent();
    playerDrives = false;
    entered = true;
    watching = false;
    e.willing[0] = 1;
    const EntryVerdict v = career.entry(e);
    if (hosted() && mayGo(v) && (entryReason(v) == 4 || entryReason(v) == 6)) {
        const std::int32_t before = career.state.player.money;
        // A negative fee counts as zero, and the money stops at zero. With 300 in hand and a fee
        // of 500, the player pays 300 and feePaid grows by 300, so giveBack cannot return more
        // than was taken.
        career.state.player.money = std::max(0, before - std::max(0, e.fee));
        feePaid += before - career.state.player.money;
    }
    // An event without a host falls back to crew 0, which keeps the index in range.
    CrewState& host = career.state.crews[hosted() ? e.hostCrew : 0];
    // A draw above 0.75, about one entry in four, lowers the grudge by one. The test for zero
    // keeps it from going below.
    if (host.grudge != 0 && career.random.unit() > 0.75f)
        --host.grudge;
    // A choice is needed only with more than one member, outside race kinds 0 and 2 and without a
    // pink slip.
    if (career.state.player.memberCount != 1 && e.raceKind != 0 && e.raceKind != 2 && e.pinkSlip == 0)
        return true;
    setDrivers({0});
    return false;
}

// Clearing entered and playerDrives is what lets computeOdds give odds, and watching keeps crew 0
// off the grid.
void Meeting::watch() {
    playerDrives = false;
    entered = false;
    watching = true;
}

// Slot 0 is the player, so playerDrives follows from the list and should not be set apart from it.
void Meeting::setDrivers(const std::vector<std::int32_t>& slots) {
    drivers = slots;
    playerDrives = std::find(slots.begin(), slots.end(), 0) != slots.end();
}

// An index outside the garage needs no repair. The qualified name is required because this method
// hides the free function of the same name.
bool Meeting::needsRepair(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= career.state.garage.size())
        return false;
    return game::career::needsRepair(career.state.garage[static_cast<std::size_t>(index)], *career.data);
}

float Meeting::repairCostOf(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= career.state.garage.size())
        return 0.0f;
    const CarRecord& car = career.state.garage[static_cast<std::size_t>(index)];
    return repairCost(car, *career.data, bodyDamage(car));
}

bool Meeting::repair(std::int32_t index) {
    return career.repairCar(index) == 0;
}

// Puts the player's crew into the event. The event's counts change on the first call only, since
// attending[0] is set afterwards; a later call just replaces the cars.
bool Meeting::chooseCars(const std::vector<std::int32_t>& garageIndices) {
    Event& e = meetingEvent();
    if (static_cast<std::int64_t>(garageIndices.size()) != e.carsPerCrew)
        return false;
    cars = garageIndices;
    if (e.attending[0] == 0) {
        const std::int32_t limit = e.raceKind == 5 ? 4 : 6;
        // Room is left while the cars stay under the limit: two crews with two cars each make 4,
        // below 6, so the player's crew comes as a third and carCount grows by 2. Race kinds 0 and
        // 2 do not grow.
        if (e.raceKind != 0 && e.raceKind != 2 && e.crewCount * e.carsPerCrew < limit) {
            ++e.crewCount;
            e.carCount = static_cast<std::uint8_t>(e.carCount + garageIndices.size());
        } else {
            // With no room, the attending rival with the lowest number gives up its place, and the
            // crew and car counts stay as they are.
            for (std::size_t crew = 1; crew < e.attending.size(); ++crew)
                if (e.attending[crew] != 0) {
                    e.attending[crew] = 0;
                    break;
                }
        }
    }
    e.attending[0] = 1;
    return true;
}

// Returns an index into the garage rows for crew 0 and into the pool for a rival. It is a search
// by trial: three passes with looser and looser rules, and the first row that meets them wins.
// Index 0 is also the answer for an empty list or a failed search, so callers must check it
// against the list size.
std::int32_t Meeting::pickRivalCar(std::int32_t crew) {
    const Event& e = meetingEvent();
    const std::vector<CrewCar>& rows = crew == 0 ? career.garageRows : career.pool;
    if (rows.empty())
        return 0;
    const auto carOf = [this](std::int32_t model) -> const CareerCar& {
        return career.data->cars[static_cast<std::size_t>(std::clamp(model, 0, kCarModels - 1))];
    };
    float floor = 0.0f;
    std::int32_t wanted = -1;
    if (playerDrives) {
        for (std::int32_t index : cars) {
            if (index < 0 || static_cast<std::size_t>(index) >= career.garageRows.size())
                continue;
            const CrewCar& row = career.garageRows[static_cast<std::size_t>(index)];
            if (row.power > floor) {
                // One player car of power 600 puts the floor at 550, so rivals may be a little
                // weaker. Its cornering value is what an event of kind 5 asks of the rival.
                floor = row.power - kFloorBelowCar;
                wanted = carOf(row.model).cornering;
            }
        }
    } else if (e.carClass >= 1 && e.carClass <= 6) {
        // Class 1 gives 750 and class 6 gives 250.
        floor = static_cast<float>(850 - 100 * e.carClass);
    } else if (e.carClass == 7 || e.carClass == 8) {
        floor = 50.0f;
    } else {
        floor = 850.0f;
    }
    const CrewData& tables = career.crewData(crew);
    for (int pass = 1; pass <= kPasses; ++pass) {
        for (int n = 1; n <= kAttempts; ++n) {
            // The floor is not restored between attempts, so the drop adds up until a row fits.
            if (pass == 3 && n >= kFloorDropFrom)
                floor -= kFloorDrop;
            const int v = n <= kDrawnAttempts ? career.random.next() : n;
            const auto index = static_cast<std::size_t>(v) % rows.size();
            const CrewCar& row = rows[index];
            const CareerCar& car = carOf(row.model);
            // The crew's preferred country and make bind the first pass only.
            if (pass == 1 && ((tables.prefCountry != 0 && tables.prefCountry != car.country) ||
                              (tables.prefMake != 0 && tables.prefMake != car.make)))
                continue;
            if ((e.country != 0 && car.country != e.country) || (e.make != 0 && car.make != e.make) ||
                (e.model != 0 && row.model != e.model))
                continue;
            const bool prototype = row.protoParts >= kPrototypeCar;
            // Passes 1 and 2 want prototypes exactly when the event does. Pass 3 still demands
            // them for a prototype event but also lets them into other events.
            if (pass < 3 ? prototype != (e.prototype != 0) : (e.prototype != 0 && !prototype))
                continue;
            if (!anyClass(e.carClass) && e.carClass != row.carClass)
                continue;
            if (row.power < floor)
                continue;
            // wanted stays at -1 when the player does not drive, and then any cornering value
            // passes.
            if (e.kind == 5 && (row.model == kMeetingNoSprintModel || (wanted >= 0 && wanted != car.cornering)))
                continue;
            if (crew >= 0 && crew < kCrewCount) {
                auto& picked = pickedCars[static_cast<std::size_t>(crew)];
                // Up to three picks per crew are noted, -1 marking a free place. Further picks are
                // returned but not noted.
                const auto free = std::find(picked.begin(), picked.end(), -1);
                if (free != picked.end())
                    *free = static_cast<std::int32_t>(index);
            }
            return static_cast<std::int32_t>(index);
        }
    }
    return 0;
}

// Draws a member slot that the crew does not yet use among the first count grid entries. The count
// is cut to the grid's size, so a larger one cannot read past the end.
std::int32_t Meeting::pickMember(std::int32_t crew, std::int32_t count) {
    const std::size_t looked = std::min(static_cast<std::size_t>(std::max(count, 0)), grid.size());
    const auto taken = [&](std::int32_t slot) {
        for (std::size_t i = 0; i < looked; ++i)
            if (grid[i].crew == crew && grid[i].slot == slot)
                return true;
        return false;
    };
    std::int32_t slot = career.random.next() & 3;
    // Four taken slots would never free one: the first draw stands.
    if (taken(0) && taken(1) && taken(2) && taken(3))
        return slot;
    while (taken(slot))
        slot = career.random.next() & 3;
    return slot;
}

// Makes a new grid on every call: rival cars and members are drawn again, and the stakes on the
// crews are cleared because they belonged to the old odds.
void Meeting::buildGrid() {
    const Event& e = meetingEvent();
    grid.clear();
    for (auto& picked : pickedCars)
        picked.fill(-1);
    // Three crews with three cars each would make 9, but 6 are placed. Crews are taken in rising
    // number, so the highest numbers are the ones cut off.
    const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(e.crewCount) * e.carsPerCrew, kGridMost);
    const CrewState& own = career.state.crews[0];
    for (std::int32_t crew = 0; crew < kCrewCount && grid.size() < size; ++crew) {
        if (e.attending[static_cast<std::size_t>(crew)] == 0)
            continue;
        // The player's crew keeps its attending flag from an earlier entry that was never raced;
        // a watching player has no drivers or cars on the grid, and an empty garage would put a
        // car that does not exist there.
        if (crew == 0 && watching)
            continue;
        for (std::size_t j = 0; j < e.carsPerCrew && grid.size() < size; ++j) {
            GridEntry entry;
            entry.crew = crew;
            if (crew == 0) {
                entry.slot = j < drivers.size() ? drivers[j] : 0;
                entry.car = j < cars.size() ? cars[j] : 0;
                if (entry.car >= 0 && static_cast<std::size_t>(entry.car) < career.garageRows.size())
                    entry.model = career.garageRows[static_cast<std::size_t>(entry.car)].model;
                const auto& name = own.gridNames[static_cast<std::size_t>(std::clamp(entry.slot, 0, 3))];
                entry.name = core::fixedText(name.data(), name.size());
            } else {
                // During the introduction every rival drives the first pool car of one fixed
                // model, or pool row 0 when the pool has none.
                if (career.state.player.intro != 0) {
                    const auto intro = std::find_if(career.pool.begin(), career.pool.end(),
                                                    [](const CrewCar& row) { return row.model == kIntroRivalModel; });
                    entry.car = intro == career.pool.end() ? 0 : static_cast<std::int32_t>(intro - career.pool.begin());
                } else {
                    entry.car = pickRivalCar(crew);
                }
                if (static_cast<std::size_t>(entry.car) < career.pool.size())
                    entry.model = career.pool[static_cast<std::size_t>(entry.car)].model;
                // A crew's first car goes to member 0, the entry computeOdds prices. The other
                // cars get free members, found by reading the entries already placed, so the sort
                // must wait until all are in.
                entry.slot = j == 0 ? 0 : pickMember(crew, static_cast<std::int32_t>(grid.size()));
                const auto& members = career.data->crews[static_cast<std::size_t>(crew)].file.members;
                if (static_cast<std::size_t>(entry.slot) < members.size())
                    entry.name = members[static_cast<std::size_t>(entry.slot)].name;
            }
            grid.push_back(entry);
        }
    }
    const auto key = [this](const GridEntry& entry) {
        const std::vector<CrewCar>& rows = entry.crew == 0 ? career.garageRows : career.pool;
        const std::int64_t value =
            entry.car >= 0 && static_cast<std::size_t>(entry.car) < rows.size() ? rows[static_cast<std::size_t>(entry.car)].value : 0;
        // Crew number weighs first while values stay below 1000: crew 3 with value 200 has key
        // 3200 and stands before crew 2 with 900 at 2900.
        return static_cast<std::int64_t>(entry.crew) * 1000 + value;
    };
    std::stable_sort(grid.begin(), grid.end(), [&](const GridEntry& a, const GridEntry& b) { return key(a) > key(b); });
    stakes.fill(0);
    computeOdds();
}

// Sets first odds from the laps and grid positions, then shortens them until the book is full. An
// entered meeting or a single car keeps the "none" value everywhere.
void Meeting::computeOdds() {
    odds.fill(kNoOdds);
    if (grid.size() < 2 || playerDrives || entered)
        return;
    const std::int32_t laps = meetingEvent().laps;
    float base = 0.0f;
    bool hasBase = true;
    if (laps < 2)
        base = 6.0f;
    else if (laps < 4)
        base = 10.0f;
    else if (laps < 6)
        base = 12.0f;
    else if (laps < 8)
        base = 15.0f;
    else if (laps < 11)
        base = 20.0f;
    else if (laps < 26)
        base = 30.0f;
    else
        hasBase = false;
    std::vector<std::int32_t> listed;
    for (std::size_t k = 0; k < grid.size(); ++k) {
        const GridEntry& entry = grid[k];
        if (entry.slot != 0 || entry.crew < 0 || entry.crew >= kCrewCount)
            continue;
        // With 3 laps the base is 10. The first position gets 0 and so the shortest odds, 8/13;
        // the second gets 1 and so 1/1; the third gets 6 and so 6/1. From 26 laps on there is no
        // base and all crews start at 8/13.
        const float x = base - kSlotHandicap[std::min<std::size_t>(k, 5)];
        std::size_t b = 0;
        if (hasBase && x > oddsValue(kOddsTable[0]))
            b = oddsStep(x, 0);
        odds[static_cast<std::size_t>(entry.crew)] = kOddsTable[b];
        listed.push_back(entry.crew);
    }
    if (listed.empty())
        return;
    const std::size_t shift = listed.size() >= 2 ? 1 : 0;
    // Crews are shortened in turn, starting with the second one listed. Two crews at 8/13 already
    // make 1.24, so two or more reach the target; one crew alone stops at 0.62, and the round
    // limit ends its loop.
    for (int round = 0; round < kBalanceRounds; ++round) {
        double book = 0.0;
        for (std::int32_t crew : listed) {
            const auto& [against, on] = odds[static_cast<std::size_t>(crew)];
            book += static_cast<double>(on) / static_cast<double>(against + on);
        }
        if (book >= kBookFull)
            return;
        auto& shortened = odds[static_cast<std::size_t>(listed[(static_cast<std::size_t>(round) + shift) % listed.size()])];
        // The search from index 1 finds the present odds, and one step back is the next shorter
        // price: 25/1 becomes 15/1. The shortest price stays where it is, since index 1 steps back
        // to 0.
        shortened = kOddsTable[oddsStep(oddsValue(shortened), 1) - 1];
    }
}

// Call after the stakes and the side bet are settled, since stakePercent is worked out here and
// respect for the side bet uses it later.
Meeting::RaceSettings Meeting::startRace() {
    Event& e = meetingEvent();
    RaceSettings settings;
    settings.route = e.route;
    settings.laps = e.laps;
    settings.kind = e.raceKind;
    // 255 marks an event without a numbered challenge. The settings then keep their default kind
    // of -1.
    if (e.challengeIndex != 255 && hosted()) {
        const auto& challenge = career.data->crews[e.hostCrew].challenges[std::min<std::size_t>(e.challengeIndex, 2)];
        settings.challengeKind = challenge.kind;
        settings.challengeTarget = challenge.target;
    }
    if (e.carCount >= 5) {
        // Redraws until the time is 1, 2 or 3. The result is written to the event itself, so event
        // and race settings agree.
        while (e.timeOfDay == 0 || e.timeOfDay == 4)
            e.timeOfDay = career.random.next() % 5;
        if (e.weather == 2)
            e.weather = 1;
    } else if (e.carCount >= 3 && e.timeOfDay == 4 && e.weather == 2) {
        e.weather = 1;
    }
    settings.timeOfDay = e.timeOfDay;
    settings.weather = e.weather;
    for (CrewState& crew : career.state.crews)
        crew.liveRespect = 0.0f;
    std::int64_t atStake = 0;
    for (std::int32_t stake : stakes)
        atStake += stake;
    if (bet.placed)
        atStake += static_cast<std::int64_t>(std::trunc(bet.stake));
    const std::int32_t money = career.state.player.money;
    // Stakes of 500 against 2000 in hand give 25. Without money or stakes it is 0, which also
    // avoids dividing by zero.
    stakePercent = money > 0 && atStake > 0 ? static_cast<float>(atStake) / static_cast<float>(money) * 100.0f : 0.0f;
    return settings;
}

// Keeps the player's car right when its garage index changes. The first chosen car counts as the
// player's, along with the grid entry of crew 0, slot 0.
void Meeting::playerCarMoved(std::int32_t garageIndex) {
    if (!cars.empty())
        cars.front() = garageIndex;
    for (GridEntry& entry : grid)
        if (entry.crew == 0 && entry.slot == 0)
            entry.car = garageIndex;
}

void Meeting::leave() {
    Event& e = meetingEvent();
    if ((e.leaderRace != 0 || e.pinkSlip != 0 || e.challenge != 0) && hosted()) {
        const std::int64_t respect = career.state.crews[e.hostCrew].respect;
        // A leader race asks for the difference to 980: from 600 that is +380, from 1000 it is
        // -20. Pink slip and challenge events cost a flat 35.
        const std::int64_t change = e.leaderRace != 0 ? kLeaderRaceRespect - respect : kLeftSpecialRespect;
        career.changeRespect(e.hostCrew, static_cast<std::int32_t>(std::clamp<std::int64_t>(change, INT32_MIN, INT32_MAX)));
    }
    e.finished = 1;
    // Sampled last, after the respect change has been requested and the event marked finished.
    career.sampleHistory();
}

Meeting::Paid Meeting::paid() const {
    Paid paid;
    paid.fee = feePaid;
    std::int64_t slips = 0;
    for (std::int32_t stake : stakes)
        slips += std::max(stake, 0);
    paid.slipStakes = static_cast<std::int32_t>(std::min<std::int64_t>(slips, INT32_MAX));
    if (bet.placed) {
        paid.pinkSlip = bet.pinkSlip;
        // The fraction is dropped, and the cap of 2.0e9 keeps the value within 32 bits.
        paid.stake = static_cast<std::int32_t>(std::clamp(std::trunc(bet.stake), 0.0f, 2.0e9f));
    }
    return paid;
}

Meeting::Paid Meeting::giveBack() {
    const Paid back = paid();
    // Added up in 64 bits and then capped, so a large refund cannot wrap into a negative sum.
    const std::int64_t money =
        static_cast<std::int64_t>(career.state.player.money) + back.fee + back.stake + back.slipStakes;
    career.state.player.money = static_cast<std::int32_t>(std::min<std::int64_t>(money, INT32_MAX));
    // The stakes counted as the meeting's spending; given back, they were never spent.
    const std::int64_t spent = static_cast<std::int64_t>(career.meetingSpent) - back.stake - back.slipStakes;
    career.meetingSpent = static_cast<std::int32_t>(std::max<std::int64_t>(spent, 0));
    // Clearing all three makes a second call return nothing. The new SideBet also forgets which
    // crews were already asked.
    feePaid = 0;
    stakes.fill(0);
    bet = SideBet{};
    return back;
}

}  // namespace game::career
