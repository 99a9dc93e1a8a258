// The rules of the custom race set-up apart from its screens: route kinds read from names, the
// order of the set-up pages per race type, opponent limits, the districts and routes a type
// offers, and the race specification built from the player's choices, with computer opponents
// drawn among cars of similar power.
#pragma once

#include "gamedata/car_defs.h"
#include "gamedata/race_spec.h"
#include "menus/arcade_progress.h"
#include "race/race_track.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace game {

enum CustomType : std::int32_t { kCustomCircuit = 0, kCustomSprint = 1, kCustomShowOff = 2, kCustomSolo = 3 };
using CustomPage = std::int32_t;  // 0 district, 1 route, 2 laps, 3 time of day, 4 weather, 5 opponents, 6 done

inline constexpr CustomPage kPageDistrict = 0;
inline constexpr CustomPage kPageRoute = 1;
inline constexpr CustomPage kPageLaps = 2;
inline constexpr CustomPage kPageTime = 3;
inline constexpr CustomPage kPageWeather = 4;
inline constexpr CustomPage kPageOpponents = 5;
inline constexpr CustomPage kPageDone = 6;

struct CustomChoices {
    std::int32_t group = 0;  // the car group the opponents are drawn from
    std::string car;
    std::int32_t paint = 0;  // an index among the car's paints; negative for the player's own
    bool customPaint = false;
    std::string paintName;
    assets::Paint paintValues;  // the values after the paint's name
    std::int32_t level = 0;     // 0 stock .. 4
    std::int32_t type = kCustomCircuit;
    std::string district;
    std::string route;
    std::int32_t laps = 0;
    std::int32_t time = 0;  // 1 Morning .. 4 Night
    bool wet = false;
    std::int32_t opponents = 0;
};

// The power figure of a car with a level and a part level, as the screens compute it.
using CustomPower = std::function<std::int32_t(const std::string& car, std::int32_t level, std::int32_t partLevel)>;

bool routeReversed(const std::string& route);
CustomPage nextCustomPage(std::int32_t type, CustomPage page, bool pointToPoint);
// Nothing when the set-up is to be left.
std::optional<CustomPage> previousCustomPage(std::int32_t type, CustomPage page);
std::int32_t maxCustomOpponents(std::int32_t type, std::int32_t time, bool wet);
void resetCustomSetup(CustomChoices& choices);
bool districtOffers(const std::vector<std::string>& routes, std::int32_t type, const ArcadeUnlocks& unlocks);
std::vector<std::string> customRoutes(const std::vector<std::string>& routes, std::int32_t type,
                                      const ArcadeUnlocks& unlocks);
std::optional<std::string> firstRouteOf(const std::vector<std::string>& routes, RouteKind kind);

// The race to start; the generator (the minimal standard one) advances.
RaceSpec buildCustomRace(const CustomChoices& choices, const std::vector<std::string>& groupCars, std::int32_t paints,
                         const CustomPower& power, std::minstd_rand& random);

}  // namespace game
