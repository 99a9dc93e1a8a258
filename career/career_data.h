// The career's read-only tables: the crews with their routes and challenges, the crew mates,
// the starting collection, the career car table, the colour tables, the values of
// "config/career.toml", the crews' flyer colours and logos, and the memoised power function.
// Built once and shared by pointer to const.
#pragma once

#include "gamedata/car_collection.h"
#include "gamedata/career_crews.h"
#include "views/game_names.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace assets {
struct CarDef;
}

namespace game {
struct PartsData;
}

namespace game::career {

inline constexpr int kCrewCount = 9;
inline constexpr int kCarModels = 53;  // model index 1..52; row 0 stays empty
inline constexpr int kClassCount = 7;
inline constexpr int kRightCount = 4;

// A route of a crew's list: its index in "record-routes.toml" (0 when not found) and its
// length as the crew file gives it.
struct RouteRef {
    std::int32_t route = 0;
    float length = 0.0f;
};

struct UnlockEntry {
    std::int32_t kind = 0;  // 0 part, 1 visual, 2 paint
    std::int32_t slot = 0;  // 0..9
    std::int32_t level = 0;
};

struct CrewData {
    assets::CrewFile file;
    std::vector<RouteRef> circuitRoutes;
    std::vector<RouteRef> p2pRoutes;
    std::vector<RouteRef> cruiseRoutes;
    std::vector<RouteRef> sprintRoutes;
    std::array<assets::CrewChallengeFile, 3> challenges = {};
    std::array<std::int32_t, 3> challengeCars = {};
    std::int32_t prefCountry = 0;
    std::int32_t prefMake = 0;
};

// One row of the car table.
struct CareerCar {
    std::string name;
    const assets::CarDef* def = nullptr;
    std::int32_t value = 0;
    bool used = false;  // sold only second-hand
    std::int32_t country = 0;
    std::int32_t make = 0;
    std::int32_t cornering = 0;  // 0 middle, 1 low, 2 high
    std::int32_t dealerTier = 0;
    std::array<std::int32_t, 9> partCounts = {};
};

// The power figure of a model with ten part indices fitted and a chip value.
using PowerFunction = std::function<float(std::int32_t model, const std::array<std::int8_t, 10>& parts, float chip)>;

struct CareerData {
    std::array<CrewData, kCrewCount> crews = {};
    assets::CrewMates mates = {};
    std::vector<std::pair<std::string, assets::Paint>> playerCollection;
    std::array<CareerCar, kCarModels> cars = {};
    std::shared_ptr<const game::PartsData> parts;
    std::vector<std::uint32_t> paintColours;
    std::vector<std::uint32_t> neonColours;
    std::vector<std::uint32_t> decalColours;
    std::vector<std::uint32_t> wheelColours;
    std::array<std::string, kCrewCount> crewNames = {};
    std::array<float, kCrewCount> sideBetStakes = {};
    std::array<std::int32_t, kCrewCount> classLimits = {};
    std::array<std::int32_t, kCrewCount> crewVinyls = {};
    std::array<float, kCrewCount> classPrizeFactors = {};
    std::array<std::int32_t, kClassCount> classBhp = {};
    std::array<std::int32_t, kRightCount> rightsRespect = {};
    std::vector<UnlockEntry> unlocks;
    std::vector<std::string> countries;
    std::vector<std::string> makes;
    std::vector<std::string> districts;
    std::vector<std::int32_t> hostTrackCosts;
    std::vector<std::int32_t> hostLaps;
    std::vector<std::int32_t> phonePrices;
    std::vector<std::array<std::int32_t, 3>> hostPrizeTiers;
    std::array<std::uint32_t, kCrewCount> crewFontColours = {};
    std::array<std::string, kCrewCount> crewLogos = {};
    std::map<std::string, std::int32_t> dealerTiers;
    std::int32_t challengeImproved = 5;
    std::int32_t prototypeMods = 4;
    std::int32_t noRaceRight = 4;
    std::int32_t noPinkRight = 3;
    std::int32_t vantzThirdAny = 0;
    PowerFunction power;
    std::map<std::string, std::int32_t> carIndexByName;
    // The names the game's files carry for the crews' leaders, posters and districts.
    play::GameNames names;

    // The model index of a car name, ignoring ASCII case; 0 when not in the table.
    std::int32_t carIndex(const std::string& name) const;
    // The number of a district word (wordNumber in `districts`); 0 when not found.
    std::int32_t districtOf(const std::string& name) const;
    // The car class 0..7 of a power figure: the first class whose floor the truncated power
    // reaches, 7 below every floor.
    std::int32_t classOf(float power) const;
};

// The number of a maker, country or district word in its list, entry 0 being none: the first entry
// from 1 on written with the same letters and digits, ignoring case, as the start-up compares the
// game's words when it numbers them (views/game_numbering.h), so that "Old_Town", "old-town" and
// "Old Town" are one district. 0 when no entry names it.
std::int32_t wordNumber(const std::vector<std::string>& list, const std::string& word);

// Builds the whole record for a game folder: the game's career files in "scripts.dat", the
// program's "career.toml", "car-table.toml" and "record-routes.toml", the parts data and car
// definitions. Throws std::runtime_error ("no <file> in scripts.dat", "no config/career.toml")
// or the readers' core::ParseError; nothing partial is returned. `names` are those found when the
// game folder was mounted.
std::shared_ptr<const CareerData> loadCareerData(const std::string& gameFolder, const play::GameNames& names = {});

// Fills the configuration fields from the text of "career.toml". Throws core::ParseError on a
// syntax error or a bad unlock, naming the source and line.
void readCareerConfig(CareerData& data, const std::string& text, const std::string& source);

// The crews' flyer colours and logos from the text of "cmsflyers.txt".
void readFlyers(CareerData& data, const std::string& text);

}  // namespace game::career
