/*
 * Decides the page order, limits and route choices of a custom race and turns the finished choices
 * into a RaceSpec. The page functions hold no state: the caller passes the current page and gets
 * the next or previous one for the race type. The route filters combine a route's kind with the
 * unlocks. buildCustomRace puts the player first and then draws opponents from the generator, so
 * equal choices, cars, power figures and generator state give an equal race.
 */
#include "menus/custom_race.h"

#include "core/text.h"

namespace game {

namespace {

const char* const kTimes[] = {"Morning", "Afternoon", "Evening", "Night"};
constexpr std::int32_t kRejectionBudget = 20;  // candidates turned away for their power, shared by all
constexpr std::int32_t kSoloLaps = 99999;

// Lowers the text but not the word, so callers must pass the word in lower case.
bool contains(const std::string& text, const std::string& word) {
    return core::toLower(text).find(word) != std::string::npos;
}

}  // namespace

bool routeReversed(const std::string& route) {
    return contains(route, "_rev");
}

CustomPage nextCustomPage(std::int32_t type, CustomPage page, bool pointToPoint) {
    switch (type) {
    case kCustomCircuit:
        // Point-to-point routes skip the laps page: route (1) leads to time (3).
        if (page == kPageRoute && pointToPoint)
            return kPageTime;
        // Other circuit pages follow in number order, and opponents (5) + 1 is kPageDone. A page
        // outside the range also ends the set-up.
        return page >= kPageDistrict && page < kPageDone ? page + 1 : kPageDone;
    // Sprints visit 0, 3, 4, 5 and then 6, without asking for a route or laps.
    case kCustomSprint:
        if (page == kPageDistrict)
            return kPageTime;
        if (page == kPageTime || page == kPageWeather)
            return page + 1;
        return kPageDone;
    // Solo races visit 0, 1, 3, 4 and then 6, without laps or opponents.
    case kCustomSolo:
        if (page == kPageDistrict)
            return kPageRoute;
        if (page == kPageRoute)
            return kPageTime;
        if (page == kPageTime)
            return kPageWeather;
        return kPageDone;
    default:
        return kPageDone;
    }
}

std::optional<CustomPage> previousCustomPage(std::int32_t type, CustomPage page) {
    switch (type) {
    case kCustomCircuit:
        if (page >= kPageRoute && page <= kPageOpponents)
            return page - 1;
        return std::nullopt;
    // Retraces the sprint's jump: time (3) returns straight to district (0), and the later pages
    // go back by one.
    case kCustomSprint:
        if (page == kPageTime)
            return kPageDistrict;
        if (page == kPageWeather || page == kPageOpponents)
            return page - 1;
        return std::nullopt;
    case kCustomSolo:
        if (page == kPageRoute)
            return kPageDistrict;
        if (page == kPageTime)
            return kPageRoute;
        if (page == kPageWeather)
            return kPageTime;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A sprint, night (time 4) or rain lowers the limit to 3. A dry circuit in the evening (time 3)
// still allows 5.
std::int32_t maxCustomOpponents(std::int32_t type, std::int32_t time, bool wet) {
    return type == kCustomSprint || time == 4 || wet ? 3 : 5;
}

// Laps are set for circuits alone, because buildCustomRace ignores the chosen laps for the other
// types.
void resetCustomSetup(CustomChoices& choices) {
    switch (choices.type) {
    case kCustomCircuit:
        choices.laps = 3;
        choices.opponents = 5;
        break;
    case kCustomSprint:
        choices.opponents = 3;
        break;
    case kCustomShowOff:
    case kCustomSolo:
        choices.opponents = 0;
        break;
    default:
        break;
    }
}

bool districtOffers(const std::vector<std::string>& routes, std::int32_t type, const ArcadeUnlocks& unlocks) {
    // One unlocked route of a fitting kind is enough. Sprints need kind 2 and show-off races kind
    // 3.
    for (const std::string& route : routes) {
        if (!unlocks.routeUnlocked(route))
            continue;
        const RouteKind kind = routeKind(route);
        if ((type == kCustomSprint && kind == 2) || (type == kCustomShowOff && kind == 3) ||
            ((type == kCustomCircuit || type == kCustomSolo) && (kind == 0 || kind == 1)))
            return true;
    }
    return false;
}

std::vector<std::string> customRoutes(const std::vector<std::string>& routes, std::int32_t type,
                                      const ArcadeUnlocks& unlocks) {
    std::vector<std::string> offered;
    for (const std::string& route : routes) {
        const RouteKind kind = routeKind(route);
        // Routes keep their order from the list. Kind 1 is withheld from solo races even when
        // unlocked.
        if ((kind == 0 || kind == 1) && unlocks.routeUnlocked(route) && !(type == kCustomSolo && kind == 1))
            offered.push_back(route);
    }
    return offered;
}

std::optional<std::string> firstRouteOf(const std::vector<std::string>& routes, RouteKind kind) {
    for (const std::string& route : routes)
        if (routeKind(route) == kind)
            return route;
    return std::nullopt;
}

RaceSpec buildCustomRace(const CustomChoices& choices, const std::vector<std::string>& groupCars, std::int32_t paints,
                         const CustomPower& power, std::minstd_rand& random) {
    RaceSpec spec;
    // The seed is the first draw. Adding or reordering draws anywhere in this function changes the
    // races a given generator state produces.
    spec.seed = static_cast<std::int32_t>(random());
    const std::int32_t type = choices.type;
    spec.type = type == kCustomSprint ? "Sprint" : type == kCustomShowOff ? "ShowOff" : type == kCustomSolo ? "Solo" : "Circuit";
    spec.location = choices.route;
    spec.laps = type == kCustomSprint || type == kCustomShowOff ? 1 : type == kCustomSolo ? kSoloLaps : choices.laps;
    // The range is tested before the lookup because time counts from 1: 4 reads kTimes[3], and 0
    // or 5 falls back to Morning.
    spec.time = type == kCustomShowOff || choices.time < 1 || choices.time > 4 ? "Morning" : kTimes[choices.time - 1];
    spec.weather = choices.wet && type != kCustomShowOff ? "Wet" : "Dry";
    spec.decal = -1;
    spec.wheel = -1;
    spec.custom = true;

    RaceSpecCar player;
    player.driver = 0;
    player.car = choices.car;
    player.partsLevel = choices.level;
    player.randomPartsLevel = -1;
    player.paintIndex = choices.paint;
    // The player's own paint applies just when the index is negative; a listed paint wins over the
    // flag.
    player.hasPaint = choices.paint < 0 && choices.customPaint;
    player.paint = choices.paintValues;
    player.paint.name = choices.paintName;
    spec.cars.push_back(player);

    // Besides leaving the player alone, this keeps the modulo by the number of cars below from
    // dividing by zero.
    if (groupCars.empty())
        return spec;
    const std::int32_t playerPower = power(choices.car, choices.level, -1);
    if ((type != kCustomCircuit && type != kCustomSprint) || choices.opponents <= 0)
        return spec;
    std::int32_t budget = kRejectionBudget;
    const auto cars = static_cast<std::uint32_t>(groupCars.size());
    for (std::int32_t n = 1; n <= choices.opponents; ++n) {
        // Repeats for the same n until a car is accepted, so driver numbers run from 1 without
        // gaps.
        while (true) {
            RaceSpecCar candidate;
            candidate.driver = n;
            candidate.car = groupCars[random() % cars];
            // Opponents follow the player's level: below 1 they are stock, 1 to 3 gives level 0
            // with a random part level of 0 to 2, and above 3 gives level 4.
            if (choices.level < 1) {
                candidate.partsLevel = 0;
                candidate.randomPartsLevel = -1;
            } else if (choices.level <= 3) {
                candidate.partsLevel = 0;
                candidate.randomPartsLevel = static_cast<std::int32_t>(random() % 3);
            } else {
                candidate.partsLevel = 4;
                candidate.randomPartsLevel = -1;
            }
            candidate.paintIndex = paints > 0 ? static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(paints)) : -1;
            // With a player power of 200, a car of 201 is accepted and one of 202 is turned away.
            // After 20 rejections in total any car is accepted, which guarantees that the loop
            // ends even if every car is too strong.
            if (budget > 0 && power(candidate.car, candidate.partsLevel, candidate.randomPartsLevel) > playerPower + 1) {
                --budget;
                continue;
            }
            spec.cars.push_back(candidate);
            break;
        }
    }
    return spec;
}

}  // namespace game
