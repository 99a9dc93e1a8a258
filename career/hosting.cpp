/*
 * Collects the choices for a hosted meeting, checks them against money, rights and the car pool,
 * and writes the result into a free calendar slot. The meeting's settings come first, then
 * startRace derives the race's settings from them, and create books both. meetRecord supplies the
 * same event to the attendance forecast and to the booking, so the two agree on the entry rules.
 * The settings are plain fields, so the readers check indexes again and fall back to zero, one lap
 * or an empty route.
 */
#include "career/hosting.h"

#include <algorithm>

namespace game::career {

namespace {

constexpr std::int32_t kHostFee = 5000;
constexpr std::int32_t kNoSprintModel = 40;
constexpr std::int32_t kHostRespect = 999;
constexpr int kShuffleSwaps = 50;

}  // namespace

Hosting::Hosting(Career& owner, Date day) : career(owner), date(day) {}

// Call this after the meeting's settings and before the race's: choices of route, laps, cars and
// prizes made earlier are lost. The prize tier starts at the district's number.
std::int32_t Hosting::startRace() {
    raceKind = meetKind;
    routeIndex = 0;
    lapsChoice = 0;
    carsPerCrew = 1;
    prizeTier = district;
    return raceKind;
}

std::int32_t Hosting::trackCost() const {
    const auto& costs = career.data->hostTrackCosts;
    return district >= 0 && static_cast<std::size_t>(district) < costs.size() ? costs[static_cast<std::size_t>(district)] : 0;
}

std::array<std::int32_t, 3> Hosting::prizes() const {
    const auto& tiers = career.data->hostPrizeTiers;
    if (prizeTier >= 0 && static_cast<std::size_t>(prizeTier) < tiers.size())
        return tiers[static_cast<std::size_t>(prizeTier)];
    return {0, 0, 0};
}

// routeIndex points into this list and into the file's lines in routeLine alike, so both must
// choose by raceKind in the same way.
const std::vector<RouteRef>& Hosting::routes() const {
    const CrewData& crew = career.crewData(district);
    return raceKind == 4 ? crew.circuitRoutes : raceKind == 5 ? crew.sprintRoutes : crew.p2pRoutes;
}

std::int32_t Hosting::routeCount() const {
    return static_cast<std::int32_t>(routes().size());
}

float Hosting::routeKm() const {
    return route().length;
}

bool Hosting::hasRoute() const {
    return routeIndex >= 0 && routeIndex < routeCount();
}

RouteRef Hosting::route() const {
    return hasRoute() ? routes()[static_cast<std::size_t>(routeIndex)] : RouteRef{};
}

std::string Hosting::routeLine() const {
    const assets::CrewFile& file = career.crewData(district).file;
    const std::vector<assets::CareerRoute>& lines =
        raceKind == 4 ? file.circuits : raceKind == 5 ? file.sprints : file.pointToPoints;
    return routeIndex >= 0 && static_cast<std::size_t>(routeIndex) < lines.size()
               ? lines[static_cast<std::size_t>(routeIndex)].route
               : std::string();
}

std::int32_t Hosting::laps() const {
    if (raceKind != 4)
        return 1;
    const auto& laps = career.data->hostLaps;
    return lapsChoice >= 0 && static_cast<std::size_t>(lapsChoice) < laps.size() ? laps[static_cast<std::size_t>(lapsChoice)] : 1;
}

void Hosting::change(Setting setting, std::int32_t step) {
    switch (setting) {
    case Setting::meetKind:
        meetKind = std::clamp(meetKind + step, 3, 5);
        break;
    case Setting::district:
        district = std::clamp(district + step, 0, 8);
        break;
    case Setting::restriction:
        restriction = std::clamp(restriction + step, 0, 2);
        break;
    case Setting::countryOrMake:
        if (restriction == 1)
            country = std::clamp(country + step, 1, 4);
        else if (restriction == 2)
            make = std::clamp(make + step, 1, 17);
        break;
    case Setting::carClass:
        // The step is subtracted, so a step of +1 takes class 7 to class 6.
        carClass = std::clamp(carClass - step, 0, 7);
        break;
    case Setting::raceKind:
        // Only a meeting of kind 5 may choose its race kind. The route goes back to 0 because
        // another kind has another list.
        if (meetKind == 5) {
            raceKind = std::clamp(raceKind + step, 3, 5);
            routeIndex = 0;
        }
        break;
    case Setting::routeIndex:
        // With no routes the upper bound would be -1, below the lower one, which std::clamp does
        // not allow.
        routeIndex = std::clamp(routeIndex + step, 0, std::max(routeCount() - 1, 0));
        break;
    case Setting::lapsChoice:
        lapsChoice = std::clamp(lapsChoice + step, 0, 10);
        break;
    case Setting::carsPerCrew:
        carsPerCrew = std::clamp(carsPerCrew + step, 1, 3);
        break;
    case Setting::prizeTier:
        prizeTier = std::clamp(prizeTier + step, 0, 6);
        break;
    }
}

// Later checks win: too little money (2) hides an entry rule no car fits (5), which hides a
// missing right (1). The pool is only searched when a country or make is set.
std::int32_t Hosting::meetError() const {
    const CrewState& crew = career.crewState(district);
    std::int32_t error = crew.rights[3] != 0 && crew.respect > kHostRespect ? 0 : 1;
    if (restriction == 1 || restriction == 2) {
        const bool fits = std::any_of(career.pool.begin(), career.pool.end(), [&](const CrewCar& row) {
            const CareerCar& car = career.data->cars[static_cast<std::size_t>(std::clamp(row.model, 0, kCarModels - 1))];
            const bool rule = restriction == 2 ? car.make == make : car.country == country;
            return rule && row.carClass == carClass && !(meetKind == 5 && row.model == kNoSprintModel);
        });
        if (!fits)
            error = 5;
    }
    return career.state.player.money < trackCost() ? 2 : error;
}

std::int32_t Hosting::raceError() const {
    return career.state.player.money < trackCost() ? 2 : 0;
}

std::int32_t Hosting::finalError() const {
    return raceError();
}

// Builds the part of the event that the crews' answers depend on, so attendance can be asked
// before anything is booked or paid.
Event Hosting::meetRecord() const {
    Event e;
    e.date = date;
    e.hostCrew = 0;
    e.district = static_cast<std::uint8_t>(std::clamp(district, 0, 8));
    e.kind = meetKind;
    e.fee = kHostFee;
    e.carClass = carClass;
    if (restriction == 1)
        e.country = country;
    else if (restriction == 2)
        e.make = make;
    return e;
}

bool Hosting::comes(std::int32_t crew, const Event& e) const {
    if (crew <= 0 || crew >= kCrewCount)
        return false;
    // Crews 1 and 2 come to any meeting. Crews 3 to 8 need rights[1] and a file entry for the
    // district, and crews 5 to 8 also refuse the kind hosted last.
    if (crew <= 2)
        return true;
    const CrewState& saved = career.state.crews[static_cast<std::size_t>(crew)];
    if (saved.rights[1] == 0 || e.district >= kCrewCount || !career.crewData(crew).file.attends[e.district])
        return false;
    if (crew >= 5 && career.state.player.lastHostedKind == e.kind)
        return false;
    // In the event, 0 stands for no country or make and 8 for any class. Otherwise one matching
    // pool car is enough for a yes.
    if (e.country == 0 && e.make == 0 && e.carClass == 8)
        return true;
    return std::any_of(career.pool.begin(), career.pool.end(), [&](const CrewCar& row) {
        const CareerCar& car = career.data->cars[static_cast<std::size_t>(std::clamp(row.model, 0, kCarModels - 1))];
        bool rule = true;
        if (e.country != 0)
            rule = car.country == e.country && (e.make == 0 || car.make == e.make);
        else if (e.make != 0)
            rule = car.make == e.make;
        return rule && (e.carClass == 8 || row.carClass == e.carClass);
    });
}

std::int32_t Hosting::attendance(std::array<bool, kCrewCount>* answers) const {
    const Event e = meetRecord();
    std::int32_t count = 0;
    for (std::int32_t crew = 0; crew < kCrewCount; ++crew) {
        const bool yes = comes(crew, e);
        if (answers)
            (*answers)[static_cast<std::size_t>(crew)] = yes;
        count += yes ? 1 : 0;
    }
    return count;
}

std::int32_t Hosting::create() {
    // The free slot is found first: a full calendar books nothing and costs nothing.
    const auto free = std::find_if(career.state.events.begin(), career.state.events.end(),
                                   [](const Event& e) { return e.listed == 0; });
    if (free == career.state.events.end())
        return -1;
    // The error checks are not called here, so the caller has to ask them before booking.
    Event e = meetRecord();
    career.addMoney(-trackCost());
    e.prepared = 1;
    e.raceKind = raceKind;
    e.prizes = prizes();
    e.prizeTotal = e.prizes[0] + e.prizes[1] + e.prizes[2];
    e.routeIndex = routeIndex;
    const RouteRef route = this->route();
    e.route = route.route;
    if (raceKind == 5) {
        e.distance = route.length;
        e.maxCrews = 3;
        e.carsPerCrew = 1;
        e.laps = 1;
    } else if (raceKind == 4) {
        e.carsPerCrew = static_cast<std::uint8_t>(carsPerCrew);
        e.laps = static_cast<std::uint8_t>(laps());
        // Three laps of a route of length 2.5 make a distance of 7.5.
        e.distance = static_cast<float>(e.laps) * route.length;
        e.maxCrews = 6;
    } else {
        e.carsPerCrew = static_cast<std::uint8_t>(carsPerCrew);
        e.distance = route.length;
        e.maxCrews = 6;
        e.laps = 1;
    }
    e.teamRace = e.carsPerCrew >= 2 ? 1 : 0;

    std::array<bool, kCrewCount> answers = {};
    // This must run before lastHostedKind is set below, or comes would compare the meeting with
    // itself and crews 5 to 8 would refuse.
    attendance(&answers);
    std::array<std::int32_t, kCrewCount> order = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Swapping keeps each crew in the list exactly once. The order decides who gets a place when
    // more crews are willing than fit.
    for (int n = 0; n < kShuffleSwaps; ++n) {
        const auto a = static_cast<std::size_t>(career.random.next() % kCrewCount);
        const auto b = static_cast<std::size_t>(career.random.next() % kCrewCount);
        std::swap(order[a], order[b]);
    }
    for (std::int32_t crew : order) {
        const auto c = static_cast<std::size_t>(crew);
        e.willing[c] = answers[c] ? 1 : 0;
        // Places end at six cars: with 3 cars per crew two crews fill the race, with 2 three do.
        // The answers of crews after the break are not recorded in the event.
        if (e.carCount > 5 || e.crewCount >= e.maxCrews)
            break;
        if (answers[c]) {
            e.attending[c] = 1;
            ++e.crewCount;
            e.carCount = static_cast<std::uint8_t>(e.carCount + e.carsPerCrew);
        }
    }
    e.fillCount = 1;
    e.weather = oddDraw(career.random.next()) ? 1 : 2;
    career.random.next();
    // Two bits of the generator's state, 0 to 3, give 1 to 4; the draw before it only moves the
    // state on.
    e.timeOfDay = static_cast<std::int32_t>((career.random.state >> 16) & 3u) + 1;
    career.state.player.lastHostedKind = meetKind;

    Event& slot = *free;
    slot = e;
    // These two follow the copy, which would overwrite them. Setting listed keeps later calls from
    // finding the slot free.
    slot.stored.fill(0);
    slot.listed = 1;
    career.awards.clear();
    career.notes.clear();
    for (CrewState& crew : career.state.crews)
        crew.liveRespect = 0.0f;
    // travelTo is given only the slot's index, so the event must be complete in the calendar by
    // now.
    career.travelTo(static_cast<std::int32_t>(free - career.state.events.begin()));
    return static_cast<std::int32_t>(free - career.state.events.begin());
}

}  // namespace game::career
