// The career's calendar: dates, passing days, keeping the list of meetings full, special
// meetings, filling a meeting's race and conditions, the class of a new meeting, and whether
// the player may enter and a crew would come. Every draw is made in a fixed order so a seeded
// career replays the same calendar.
#include "career/career.h"

#include "career/car_rules.h"
#include "core/log.h"
#include "race/race_parts.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game::career {

namespace {

// Keeps the career's list of meetings filled. advanceDay closes the current day's event, moves the
// date and calls topUp, which offers later dates to tryAddEvent until enough events are open;
// openCalendar offers nearby dates to the same method. tryAddEvent builds a candidate outside the
// list, settles its kind and class, asks comesTo who would come, has fillRace and setConditions
// complete it, judges it with entry and only then stores it through listEvent. The methods share
// state.events, the two car lists pool and garageRows, and one random source, so a refused
// candidate still uses up draws and shifts what follows.
constexpr std::int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::int64_t kYearDays = 365;
constexpr int kMostOpen = 19;  // the list is full with more than this many open events
constexpr int kTopUpTries = 100000;
constexpr int kTravelMost = 10000;
constexpr int kCalendarAttempts = 102;
constexpr int kCalendarEnterable = 5;
constexpr int kSponsorTries = 51;
constexpr int kAttendDraws = 1000;
constexpr int kClassPasses = 100;
constexpr std::int32_t kPrototypeRow = 4;  // prototype parts that make a prototype car
constexpr std::int32_t kAnyClass = 8;
// Marks an event without laps in the byte that holds the lap count, so real counts must stay at
// 126 or below.
constexpr std::uint8_t kNotLapped = 127;

const CrewData kNoCrewData = {};
const CrewState kNoCrewState = {};

bool openEvent(const Event& e) {
    return e.listed != 0 && e.finished == 0;
}

// Both 8 and -1 as the wanted class match every row; any other value must equal the row's class.
bool ofClass(const CrewCar& row, std::int32_t carClass) {
    return carClass == kAnyClass || carClass == -1 || row.carClass == carClass;
}

std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::int32_t daysInMonth(std::int32_t month) {
    // The double remainder keeps the index within 0 to 11 for negative months too: -1 becomes 11,
    // giving 31 days.
    return kMonthDays[((month % 12) + 12) % 12];
}

// Days and months count from zero, and the month runs on past 11 instead of wrapping, so it also
// carries the year. Day 30 of month 0 plus one day is day 0 of month 1. Negative day counts are
// treated as zero.
Date addDays(Date date, std::int32_t days) {
    std::int64_t day = static_cast<std::int64_t>(date.day) + std::max(days, 0);
    std::int64_t month = date.month;
    // Twelve months in a row always hold a year's days, so whole years go at once.
    if (day >= kYearDays) {
        // Example: day 400 in month 0 becomes month 12 and day 35, and the loop below then turns
        // that into month 13, day 4.
        month += day / kYearDays * 12;
        day %= kYearDays;
    }
    while (day >= daysInMonth(static_cast<std::int32_t>(month % 12))) {
        day -= daysInMonth(static_cast<std::int32_t>(month % 12));
        ++month;
    }
    return {saturate(day), saturate(month)};
}

// An index outside the table gives an empty record instead of reading out of bounds, so callers
// can pass a crew number unchecked.
const CrewData& Career::crewData(std::int32_t crew) const {
    return crew >= 0 && crew < kCrewCount ? data->crews[static_cast<std::size_t>(crew)] : kNoCrewData;
}

const CrewState& Career::crewState(std::int32_t crew) const {
    return crew >= 0 && crew < kCrewCount ? state.crews[static_cast<std::size_t>(crew)] : kNoCrewState;
}

void Career::advanceDay() {
    state.dayCount = saturate(static_cast<std::int64_t>(state.dayCount) + 1);
    for (Event& e : state.events)
        if (e.listed != 0 && e.date == state.date) {
            // The day's event is closed before the date moves on, which also frees its slot for
            // topUp below. Stopping at the first match relies on one event per date, which
            // tryAddEvent and addSpecialEvent keep by refusing a taken day.
            e.listed = 0;
            e.finished = 1;
            break;
        }
    // Kept from before the move, so that restock runs only on the step that crosses into another
    // month.
    const std::int32_t month = state.date.month;
    state.date = addDays(state.date, 1);
    state.monthSeen = state.date.month;
    if (state.date.month != month)
        restock();
    dailyMateCheck();
    topUp();
}

// Lives through the days one at a time, so daily work such as topUp and restock happens on the
// way. It stops on the target day itself, before that day's event is closed. A bad slot or a date
// already reached changes nothing.
std::int32_t Career::travelTo(std::int32_t slot) {
    if (slot < 0 || slot >= static_cast<std::int32_t>(kEventSlots))
        return state.date.day;
    // The date is copied, because advanceDay rewrites the event list while the loop runs.
    const Date target = state.events[static_cast<std::size_t>(slot)].date;
    for (int n = 0; n < kTravelMost && state.date < target; ++n)
        advanceDay();
    return state.date.day;
}

std::int32_t Career::openEventCount() const {
    return static_cast<std::int32_t>(std::count_if(state.events.begin(), state.events.end(), openEvent));
}

// Tests listed alone, not openEvent: a finished event that is still listed keeps its day taken.
// Returns the slot, or -1 for a free day.
std::int32_t Career::eventOn(Date date) const {
    for (std::size_t i = 0; i < state.events.size(); ++i)
        if (state.events[i].listed != 0 && state.events[i].date == date)
            return static_cast<std::int32_t>(i);
    return -1;
}

Date Career::nextFreeDay() const {
    Date day = addDays(state.date, 1);
    // The events can cover at most kEventSlots different days, so trying one day more than that is
    // sure to reach a free one.
    for (std::size_t n = 0; n <= kEventSlots && eventOn(day) >= 0; ++n)
        day = addDays(day, 1);
    return day;
}

// Appends candidates after the last listed event until at least 20 are open. The count is tested
// before the try limit, so a success on the last try returns without the log line.
void Career::topUp() {
    for (int tries = 0;; ++tries) {
        if (openEventCount() > kMostOpen)
            return;
        if (tries == kTopUpTries)
            break;
        // Looked up again on every try, since each accepted event moves the end of the list; the
        // next candidate falls one to four days after it.
        Date latest = {};
        for (const Event& e : state.events)
            if (e.listed != 0 && e.date > latest)
                latest = e.date;
        const int r = random.next();
        tryAddEvent(addDays(latest, r % 4 + 1), false);
    }
    core::log(2, "career: the event list could not be filled");
}

// Adds events within reach of the player when too few are on offer, then handles the unlocking of
// parts. The result is true only on the call that does the unlocking, because the flag set there
// bars a second time.
bool Career::openCalendar() {
    if (!state.garage.empty()) {
        const auto enterable = [this] {
            int count = 0;
            for (const Event& e : state.events) {
                if (!openEvent(e) || e.kind == 2)
                    continue;
                const EntryVerdict v = entry(e);
                // Reason 6 means entry found no obstacle, and 4 that only the fee is out of reach;
                // such an event counts as enterable because money can still be earned.
                count += mayGo(v) && (entryReason(v) == 4 || entryReason(v) == 6) ? 1 : 0;
            }
            return count;
        };
        // This count runs across all attempts and is not reset. Once 102 dates have been drawn,
        // each further attempt draws a single date, and tryAddEvent turns it down if the day is
        // taken, so a crowded calendar cannot hold the loop.
        int dateDraws = 0;
        for (int attempts = 0; enterable() <= kCalendarEnterable && attempts <= kCalendarAttempts; ++attempts) {
            Date day;
            do {
                day = addDays(state.date, 2 + random.next() % 20);
                ++dateDraws;
            } while (dateDraws < kCalendarAttempts && eventOn(day) >= 0);
            tryAddEvent(day, true);
        }
    }
    if (state.player.allPartsUnlocked == 0 && progress() >= 1.0f) {
        state.player.allPartsUnlocked = 1;
        // Level 3 also ends sponsored events for as long as it stands, since tryAddEvent looks for
        // a part slot at level 2.
        for (auto& levels : state.player.partLevels)
            levels.fill(3);
        return true;
    }
    return false;
}

// Returns true only if the event was stored; a refusal leaves the list as it was. fromCalendar
// makes the final entry checks stricter.
bool Career::tryAddEvent(Date date, bool fromCalendar) {
    if (eventOn(date) >= 0)
        return false;
    Event e;
    e.date = date;
    // Hosts are crews 1 to 8; crew 0 is not drawn.
    const auto host = static_cast<std::uint8_t>(random.next() % 8 + 1);
    e.hostCrew = host;
    e.district = host;
    const CrewData& tables = crewData(host);
    const PlayerState& player = state.player;

    bool sponsor = false;
    // With an empty garage the test stops before the draw, so the sequence of random numbers
    // depends on whether the player owns a car.
    if (!state.garage.empty() && random.next() % 8 == 1) {
        const auto sponsoredOpen =
            std::count_if(state.events.begin(), state.events.end(), [](const Event& o) { return openEvent(o) && o.sponsored != 0; });
        const std::int32_t races = player.raceCount();
        // A sponsored event needs at least 6 races behind the player. From 6 to 12 races up to
        // four may be open at once, from 13 on up to six.
        if ((races >= 13 && sponsoredOpen < 6) || (races >= 6 && races <= 12 && sponsoredOpen <= 3)) {
            const CarRecord& first = state.garage.front();
            const auto model = static_cast<std::size_t>(std::clamp(recordCar(first, *data), 0, kCarModels - 1));
            // Looks for a slot that has parts and stands at level 2 for the first garage car's
            // model. If 51 draws find none, the event goes on as an ordinary one.
            for (int t = 0; t < kSponsorTries; ++t) {
                const int slot = random.next() % 10;
                const std::size_t parts = data->parts ? data->parts->catalogue.parts[static_cast<std::size_t>(slot)].size() : 0;
                if (parts == 0 || player.partLevels[model][static_cast<std::size_t>(slot)] != 2)
                    continue;
                e.sponsored = 1;
                e.sponsorSlot = slot;
                e.sponsorPart = static_cast<std::int32_t>(static_cast<std::size_t>(random.next()) % parts);
                e.carClass = data->classOf(first.power);
                sponsor = true;
                break;
            }
        }
    }
    // Sponsored and prototype exclude each other here. The one-in-five draw is made only when the
    // pool holds a car with at least four prototype parts.
    if (!sponsor && std::any_of(pool.begin(), pool.end(), [](const CrewCar& row) { return row.protoParts >= kPrototypeRow; }))
        if (random.unit() > 0.8f)
            e.prototype = 1;

    // Kind 4 races on circuit routes, 3 on point-to-point, 5 on sprint and 2 on cruise routes.
    // Later choices override earlier ones: a sprint beats a cruise, and both beat the first two.
    e.kind = 4;
    if (tables.file.probP2p > random.unit())
        e.kind = 3;
    // The draw stands first in the condition, so it is spent even when a sponsored or prototype
    // event rules the cruise out.
    const bool showOff = tables.file.probCruising > random.unit() && e.sponsored == 0 && e.prototype == 0;
    if (tables.file.probSprint > random.unit()) {
        e.kind = 5;
    } else if (showOff) {
        e.kind = 2;
        e.sponsored = 0;
        e.carClass = kAnyClass;
    }
    if (e.kind != 2 && e.sponsored == 0) {
        const int r = random.next();
        // The class must be known before comesTo is asked, which looks only at cars of that class.
        // Hosts 1 to 3 take it from the player's own cars three times in four, the others from the
        // pool.
        e.carClass = host <= 3 && r % 4 != 0 ? pickClass(0) : pickClass(host);
    }

    int coming = 0;
    for (std::int32_t k = 0; k < kCrewCount; ++k) {
        const bool comes = comesTo(k, e);
        e.willing[static_cast<std::size_t>(k)] = comes ? 1 : 0;
        coming += comes ? 1 : 0;
    }
    // The host is made willing whatever comesTo said, but is not added to the count; the event
    // still needs three crews that agreed by themselves.
    e.willing[host] = 1;
    if (coming < 3)
        return false;

    if (e.kind == 2) {
        e.fee = 0;
    } else {
        // Worked in 64 bits so the multiplication cannot overflow. A base fee of 500 becomes 1000
        // when sponsored or 1500 for a prototype race.
        std::int64_t fee = tables.file.entranceFee;
        if (e.sponsored != 0)
            fee *= 2;
        if (e.prototype != 0)
            fee *= 3;
        e.fee = saturate(fee);
        if (e.sponsored == 0 && e.prototype == 0 && !pool.empty()) {
            // A territory or make race: the country or make of a random pool car, and the class
            // of the first pool car that shares it.
            const auto countryOf = [this](std::int32_t model) { return data->cars[static_cast<std::size_t>(std::clamp(model, 0, kCarModels - 1))].country; };
            const auto makeOf = [this](std::int32_t model) { return data->cars[static_cast<std::size_t>(std::clamp(model, 0, kCarModels - 1))].make; };
            std::int32_t* field = nullptr;
            bool chosen = false;
            std::int32_t wanted = 0;
            bool byCountry = false;
            // The make is drawn only if the country was not, so an event carries at most one of
            // the two limits.
            if (tables.file.probTerritory > random.unit()) {
                wanted = countryOf(pool[static_cast<std::size_t>(random.next()) % pool.size()].model);
                field = &e.country;
                byCountry = true;
                chosen = true;
            } else if (tables.file.probMake > random.unit()) {
                wanted = makeOf(pool[static_cast<std::size_t>(random.next()) % pool.size()].model);
                field = &e.make;
                chosen = true;
            }
            if (chosen) {
                const auto match = std::find_if(pool.begin(), pool.end(), [&](const CrewCar& c) {
                    return (byCountry ? countryOf(c.model) : makeOf(c.model)) == wanted;
                });
                if (match == pool.end()) {
                    e.carClass = 7;
                    e.country = 0;
                    e.make = 0;
                } else {
                    *field = wanted;
                    e.carClass = match->carClass;
                }
            }
        }
    }

    // Reads the kind, class and willing crews, so it must follow their choice, and it clears
    // sponsorPrizeDue, so that flag is set afterwards.
    fillRace(e);
    if (e.sponsored != 0)
        e.sponsorPrizeDue = 1;
    e.madeReserved = 0;
    setConditions(e);

    if (!state.garage.empty()) {
        // At most two cruises are open at once for a player with a car; a third is refused.
        if (e.kind == 2 &&
            std::count_if(state.events.begin(), state.events.end(), [](const Event& o) { return openEvent(o) && o.kind == 2; }) >= 2)
            return false;
        const EntryVerdict v = entry(e);
        const std::int32_t races = player.raceCount();
        if (!mayGo(v)) {
            // An event the player may not go to is accepted only from topUp, after at least 6
            // races, and only while no other open event is closed to the player.
            if (fromCalendar || races < 6)
                return false;
            for (const Event& o : state.events)
                if (openEvent(o) && !mayGo(entry(o)))
                    return false;
        }
        // Reasons the player could go but not race: no right to race there (0), too few fitting
        // cars (1) or too few crew members (7).
        const auto blocking = [](EntryVerdict verdict) {
            const std::int32_t reason = entryReason(verdict);
            return reason == 0 || reason == 1 || reason == 7;
        };
        bool blocked = blocking(v);
        // From 4 races on, topUp may leave up to two such events open, so the third is blocked.
        // openCalendar gets no such allowance, and the introduction waives the block altogether.
        if (blocked && races >= 4 && !fromCalendar) {
            int others = 0;
            for (const Event& o : state.events)
                if (openEvent(o)) {
                    const EntryVerdict ov = entry(o);
                    others += mayGo(ov) && blocking(ov) ? 1 : 0;
                }
            blocked = others >= 2;
        }
        if (blocked && player.intro == 0)
            return false;
    }
    return addToList(e);
}

// Copies the event into the first unlisted slot, so slots of past events are reused and a slot
// number is not a lasting identity. Returns -1 when the list is full; the date is not checked
// here.
std::int32_t Career::listEvent(const Event& event) {
    for (std::size_t i = 0; i < state.events.size(); ++i) {
        Event& slot = state.events[i];
        if (slot.listed != 0)
            continue;
        slot = event;
        slot.stored.fill(0);
        slot.listed = 1;
        return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool Career::addToList(const Event& event) {
    return listEvent(event) >= 0;
}

std::int32_t Career::addSpecialEvent(Special special, std::int32_t crew, Date date, std::int32_t challengeIndex) {
    // A full calendar is refused before anything is drawn or booked, so a refusal changes nothing.
    const bool full = std::all_of(state.events.begin(), state.events.end(), [](const Event& e) { return e.listed != 0; });
    if (eventOn(date) >= 0 || crew < 1 || crew > 8 || full)
        return -1;
    const CrewData& tables = crewData(crew);
    CrewState& crewSaved = state.crews[static_cast<std::size_t>(crew)];
    Event e;
    e.date = date;
    e.hostCrew = static_cast<std::uint8_t>(crew);
    e.district = static_cast<std::uint8_t>(crew);
    // Only crew 0 and the named crew are willing, so the draw in fillRace cannot bring in anyone
    // else.
    e.willing[0] = 1;
    e.willing[static_cast<std::size_t>(crew)] = 1;
    if (special == Special::challenge) {
        const auto index = static_cast<std::size_t>(std::clamp(challengeIndex, 0, 2));
        e.challenge = 1;
        e.kind = 0;
        e.challengeIndex = static_cast<std::uint8_t>(index);
        e.model = tables.challengeCars[index];
        e.carClass = kAnyClass;
        fillRace(e);
        // Set after fillRace, which zeroes the prizes of a challenge. One already won pays nothing
        // when repeated.
        e.prizes = {crewSaved.challengesWon[index] != 0 ? 0 : tables.challenges[index].reward, 0, 0};
    } else {
        if (special == Special::leaderRace) {
            e.leaderRace = 1;
            crewSaved.leaderRaceBooked = 1;
        } else {
            e.pinkSlip = 1;
        }
        // The strongest car in the garage sets the class; an empty garage leaves the power at
        // zero.
        float best = 0.0f;
        for (const CarRecord& car : state.garage)
            best = std::max(best, car.power);
        e.carClass = data->classOf(best);
        e.kind = 4;
        if (tables.file.probP2p > random.unit())
            e.kind = 3;
        if (tables.file.probSprint > random.unit())
            e.kind = 5;
        fillRace(e);
    }
    e.madeReserved = 0;
    setConditions(e);
    return listEvent(e);
}

// Completes an event whose kind, class, host and willing crews are already set: route, laps, cars
// per crew, who attends and the prizes.
void Career::fillRace(Event& e) {
    const CrewData& tables = crewData(e.hostCrew);
    e.prepared = 1;
    e.sponsorPrizeDue = 0;
    e.raceKind = e.kind;
    std::int32_t c = 1;
    // Stores the chosen route in the event and returns its table entry, so the caller can read the
    // length. An empty list makes no draw, changes nothing and returns null.
    const auto drawRoute = [this, &e](const std::vector<RouteRef>& list) -> const RouteRef* {
        if (list.empty())
            return nullptr;
        const auto index = static_cast<std::size_t>(random.next()) % list.size();
        e.routeIndex = static_cast<std::int32_t>(index);
        e.route = list[index].route;
        return &list[index];
    };
    const bool oneCar = e.leaderRace != 0 || e.pinkSlip != 0;
    switch (e.kind) {
    case 0: {
        e.carsPerCrew = 1;
        e.maxCrews = 1;
        e.laps = 1;
        const auto& challenge = tables.challenges[std::min<std::size_t>(e.challengeIndex, 2)];
        // This sort of challenge leaves with one lap and no route or distance set.
        if (challenge.kind == 4)
            break;
        if (challenge.kind == 3) {
            e.laps = kNotLapped;
            if (!tables.cruiseRoutes.empty())
                e.route = tables.cruiseRoutes.front().route;
            e.distance = 1.0f;
        } else if (challenge.extra >= 0 && static_cast<std::size_t>(challenge.extra) < tables.circuitRoutes.size()) {
            const RouteRef& route = tables.circuitRoutes[static_cast<std::size_t>(challenge.extra)];
            e.routeIndex = challenge.extra;
            e.route = route.route;
            e.distance = route.length;
        }
        break;
    }
    case 2:
        e.carsPerCrew = 1;
        e.maxCrews = 1;
        e.laps = kNotLapped;
        drawRoute(tables.cruiseRoutes);
        e.distance = 1.0f;
        break;
    case 3: {
        // Leader races and pink slips are one car each and skip the draw; otherwise a crew brings
        // one to three cars.
        c = oneCar ? 1 : random.next() % 3 + 1;
        e.carsPerCrew = static_cast<std::uint8_t>(c);
        e.maxCrews = 6;
        e.laps = 1;
        const RouteRef* route = drawRoute(tables.p2pRoutes);
        e.distance = route ? route->length : 0.0f;
        break;
    }
    case 4: {
        c = oneCar || state.player.intro != 0 ? 1 : random.next() % 3 + 1;
        e.carsPerCrew = static_cast<std::uint8_t>(c);
        e.maxCrews = 6;
        const RouteRef* route = drawRoute(tables.circuitRoutes);
        const float length = route ? route->length : 0.0f;
        // The target is a total distance, longer for lower class numbers: 16 for class 0, 9 for
        // class 7. With class 4 and a lap of 2.5, 12 / 2.5 rounds to 5 laps and the distance
        // becomes 12.5. Results under 3 give two laps, as does a missing length.
        const float target = e.prototype != 0 ? (oddDraw(random.next()) ? 15.0f : 10.0f) : 16.0f - static_cast<float>(e.carClass);
        std::int32_t laps = 2;
        if (length > 0.0f) {
            // A very short lap would ask for more laps than the byte holds; it stops below the
            // "not lapped" mark.
            const float n = std::clamp(std::nearbyint(target / length), 0.0f, static_cast<float>(kNotLapped - 1));
            laps = static_cast<std::int32_t>(n) >= 3 ? static_cast<std::int32_t>(n) : 2;
        }
        e.laps = static_cast<std::uint8_t>(laps);
        e.distance = length * static_cast<float>(laps);
        break;
    }
    case 5: {
        e.carsPerCrew = 1;
        e.maxCrews = 4;
        e.laps = 1;
        const RouteRef* route = drawRoute(tables.sprintRoutes);
        e.distance = route ? route->length : 0.0f;
        break;
    }
    default:
        c = std::min<std::int32_t>(e.carsPerCrew, 3);
        break;
    }
    const std::int32_t members = std::clamp(state.player.memberCount, 0, 4);
    // entry reports reason 7 when the player has fewer members than cars per crew. In half of
    // those cases the size is cut to fit: with two members, a three-car event becomes a two-car
    // one.
    if (members < c && random.unit() < 0.5f) {
        c = members;
        e.carsPerCrew = static_cast<std::uint8_t>(c);
    }
    if (random.unit() < 0.25f) {
        c = 1;
        e.carsPerCrew = 1;
    }
    e.teamRace = c > 1 ? 1 : 0;
    e.attending.fill(0);
    e.crewCount = 0;
    e.carCount = 0;
    // Draws crews at random and skips the unwilling and those already in. The limits are tested
    // before a crew joins: at two cars each, the third crew brings the count from 4 to 6 and the
    // next one ends the loop. The draw limit ends it when too few crews are willing.
    for (int n = 0; n < kAttendDraws; ++n) {
        const auto k = static_cast<std::size_t>(random.next() % 9);
        if (e.willing[k] == 0 || e.attending[k] != 0)
            continue;
        if (e.carCount > 5 || e.crewCount >= e.maxCrews)
            break;
        e.attending[k] = 1;
        ++e.crewCount;
        e.carCount = static_cast<std::uint8_t>(e.carCount + c);
    }
    const auto& money = tables.file.prizeMoney;
    // Two or three crews pay one place, four pay two, five or six pay three. With fewer than two
    // crews the prizes stay as they were.
    if (e.crewCount == 2 || e.crewCount == 3)
        e.prizes = {money[0], 0, 0};
    else if (e.crewCount == 4)
        e.prizes = {money[0], money[2], 0};
    else if (e.crewCount == 5 || e.crewCount == 6)
        e.prizes = {money[0], money[1], money[2]};
    if (e.pinkSlip != 0 || e.challenge != 0)
        e.prizes = {0, 0, 0};
    const float factor = data->classPrizeFactors[static_cast<std::size_t>(std::clamp(e.carClass, 0, 8))];
    const std::int32_t times = e.prototype != 0 ? (e.sponsored != 0 ? 6 : 3) : (e.sponsored != 0 ? 2 : 1);
    std::int64_t total = 0;
    for (std::int32_t& prize : e.prizes) {
        // The fraction is dropped before the multiplier is applied: 333 at a factor of 1.5 gives
        // 499, and doubled for a sponsor 998 rather than 999.
        const float scaled = std::clamp(std::trunc(static_cast<float>(prize) * factor), -2.0e9f, 2.0e9f);
        prize = saturate(static_cast<std::int64_t>(scaled) * times);
        total += prize;
    }
    // Adds to the earlier total instead of replacing it, so filling the same event again raises it
    // further.
    e.prizeTotal = saturate(e.prizeTotal + total);
    ++e.fillCount;
}

void Career::setConditions(Event& e) {
    if (e.pinkSlip != 0) {
        // The draws go into named values to fix their order. In this branch the first decides the
        // time of day and the second the weather; in the next branch it is the other way round, so
        // the two cannot be merged without changing seeded results.
        const int r1 = random.next();
        const int r2 = random.next();
        e.timeOfDay = oddDraw(r1) ? 4 : 3;
        e.weather = r2 % 5 == 2 ? 2 : 1;
    } else if (e.kind != 0 && e.kind != 2) {
        const int r1 = random.next();
        const int r2 = random.next();
        e.timeOfDay = r2 % 4 + 1;
        e.weather = oddDraw(r1) ? 1 : 2;
    } else {
        // Challenges and cruises keep weather 1 and use only times 1 to 3.
        e.timeOfDay = random.next() % 3 + 1;
        e.weather = 1;
    }
}

// Crew 0 stands for the player's garage rows, any other number for the shared pool; the number
// also selects the class limit.
std::int32_t Career::pickClass(std::int32_t crew) {
    const std::vector<CrewCar>& rows = crew == 0 ? garageRows : pool;
    if (rows.empty())
        return random.next() % 7;
    if (state.player.intro != 0)
        return random.unit() > 0.25f ? 7 : 6;
    std::array<bool, 9> present = {};
    for (const CrewCar& row : rows)
        if (row.carClass >= 0 && row.carClass <= 7)
            present[static_cast<std::size_t>(row.carClass)] = true;
    // Without this test the redraw loop below could not end, since it waits for a class that is
    // present.
    if (std::none_of(present.begin(), present.end(), [](bool p) { return p; }))
        return random.next() % 7;
    const std::int32_t limit = data->classLimits[static_cast<std::size_t>(std::clamp(crew, 0, kCrewCount - 1))];
    std::int32_t chosen = 0;
    for (int pass = 1;; ++pass) {
        // Redrawing until a present class turns up gives each of them the same chance. Class 8 can
        // be drawn but is not marked present, so it is drawn again.
        do
            chosen = random.next() % 9;
        while (!present[static_cast<std::size_t>(chosen)]);
        // One time in five the class drops by one, possibly to a class that no row has.
        if (chosen >= 1 && random.next() % 5 == 1)
            --chosen;
        // A class above the limit is rejected. If class 5 is the only one present and the limit is
        // 3, neither 5 nor 4 passes, so the hundredth pass accepts what it has.
        if (limit >= chosen || pass == kClassPasses)
            return chosen;
    }
}

// Whether a crew would come. The car tests look at the whole pool, not at cars of that crew, and
// the random draw is reached only when every fixed condition holds, so a refusal on other grounds
// costs no draw.
bool Career::comesTo(std::int32_t crew, const Event& e) {
    if (crew <= 0 || crew >= kCrewCount)
        return false;
    if (crew == 3 && e.kind == 2)
        return true;
    // The class and the extra test must hold for the same row; a right make in another class does
    // not count.
    const auto rowHas = [&](auto test) {
        return std::any_of(pool.begin(), pool.end(), [&](const CrewCar& row) { return ofClass(row, e.carClass) && test(row); });
    };
    const auto car = [this](const CrewCar& row) -> const CareerCar& {
        return data->cars[static_cast<std::size_t>(std::clamp(row.model, 0, kCarModels - 1))];
    };
    if (e.country != 0 && !rowHas([&](const CrewCar& row) { return car(row).country == e.country; }))
        return false;
    if (e.make != 0 && !rowHas([&](const CrewCar& row) { return car(row).make == e.make; }))
        return false;
    if (e.model != 0 && !rowHas([&](const CrewCar& row) { return row.model == e.model; }))
        return false;
    if (!rowHas([](const CrewCar&) { return true; }))
        return false;
    if (e.prototype != 0 && !rowHas([](const CrewCar& row) { return row.protoParts >= kPrototypeRow; }))
        return false;
    const bool attends = e.hostCrew < kCrewCount && crewData(crew).file.attends[e.hostCrew];
    // A sponsored event follows the attendance table alone; for others a crew listed there still
    // stays away a quarter of the time.
    if (e.sponsored != 0)
        return attends;
    if (!attends)
        return false;
    return random.unit() > 0.25f;
}

std::int32_t Career::countCars(bool fromPool, const Event& e, std::int32_t country, std::int32_t make,
                               std::int32_t model) const {
    // No limit was asked for, so the answer is simply larger than the cars per crew it is compared
    // with in entry.
    if (country == 0 && make == 0 && model == 0)
        return 100;
    const std::vector<CrewCar>& rows = fromPool ? pool : garageRows;
    return static_cast<std::int32_t>(std::count_if(rows.begin(), rows.end(), [&](const CrewCar& row) {
        const CareerCar& car = data->cars[static_cast<std::size_t>(std::clamp(row.model, 0, kCarModels - 1))];
        return ofClass(row, e.carClass) && (country == 0 || car.country == country) && (make == 0 || car.make == make) &&
               (model == 0 || row.model == model);
    }));
}

std::int32_t Career::countProto(bool fromPool, std::int32_t carClass) const {
    const std::vector<CrewCar>& rows = fromPool ? pool : garageRows;
    return static_cast<std::int32_t>(std::count_if(rows.begin(), rows.end(), [&](const CrewCar& row) {
        return ofClass(row, carClass) && row.protoParts >= kPrototypeRow;
    }));
}

std::int32_t Career::countOfClass(bool fromPool, std::int32_t carClass) const {
    const std::vector<CrewCar>& rows = fromPool ? pool : garageRows;
    return static_cast<std::int32_t>(std::count_if(rows.begin(), rows.end(), [&](const CrewCar& row) { return ofClass(row, carClass); }));
}

// The first obstacle found decides the verdict, so the order of the tests is their priority: too
// few members hides a lack of money, which hides a missing right or car. Codes 0, 1, 4 and 7 still
// come with true, while 2, 3 and 5 come with false.
EntryVerdict Career::entry(const Event& e) const {
    const std::int32_t d = e.carsPerCrew;
    const CrewState& host = crewState(e.hostCrew);
    const bool goRight = host.rights[0] != 0;
    const bool raceRight = host.rights[1] != 0;
    const bool challenge = e.challenge != 0;
    if (e.finished != 0)
        return entryVerdict(5, false);
    if (e.kind == 2 && state.garage.empty())
        return entryVerdict(2, false);
    // Challenges need no right to go, nor do cruises hosted by crews 1 to 4.
    if (!goRight && !challenge && !(e.kind == 2 && e.hostCrew >= 1 && e.hostCrew <= 4))
        return entryVerdict(3, false);
    if (state.player.memberCount < d)
        return entryVerdict(7, true);
    if (state.player.money < e.fee)
        return entryVerdict(4, true);
    // Only a cruise can get this far without the right to go, apart from challenges. Without the
    // right to race, a cruise still gives 6, while a race gives 0.
    if (!raceRight && !challenge)
        return entryVerdict(e.kind == 2 || !goRight ? 6 : 0, true);
    // Each limit must be met by as many garage cars of the event's class as a crew brings. With
    // two cars per crew and a required make, a single matching car gives reason 1.
    if ((e.country != 0 && countCars(false, e, e.country, 0, 0) < d) || countCars(false, e, 0, e.make, 0) < d ||
        countCars(false, e, 0, 0, e.model) < d || (e.prototype != 0 && countProto(false, e.carClass) < d) ||
        countOfClass(false, e.carClass) < d)
        return entryVerdict(1, true);
    return entryVerdict(6, true);
}

}  // namespace game::career
