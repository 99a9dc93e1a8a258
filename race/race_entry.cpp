#include "race/race_entry.h"

#include "core/game_files.h"
#include "gamedata/car_defs.h"

#include <random>

namespace game {

namespace {

constexpr std::uint32_t kEntriesRaceFactor = 0x9E3779B1u;
constexpr std::uint32_t kSeedFactor = 40503u;

}  // namespace

std::vector<assets::Crew> loadCrews(const std::string& gameFolder) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    if (const auto bytes = files.read("cmscrews.txt"))
        return assets::parseCrews(assets::textOf(*bytes));
    return {};
}

std::uint32_t arcadeEntriesSeed(const RaceSpec& spec) {
    return static_cast<std::uint32_t>(spec.number) * kEntriesRaceFactor +
           static_cast<std::uint32_t>(spec.seed) * kSeedFactor + 1u;
}

std::vector<RaceEntry> arcadeEntries(const RaceSpec& spec, const std::vector<assets::Crew>& crews,
                                     const assets::PartCatalogue* catalogue) {
    std::minstd_rand engine(arcadeEntriesSeed(spec));
    std::int32_t horn = 1;
    std::vector<RaceEntry> entries;
    entries.reserve(spec.cars.size());
    for (const RaceSpecCar& car : spec.cars) {
        RaceEntry entry;
        entry.name = car.car;
        entry.driver = car.driver;
        entry.player = car.driver == 0;
        if (car.driver > 0)
            if (const assets::CrewDriver* leader = assets::crewLeader(crews, car.driver)) {
                entry.skill = leader->skill / 100.0f;
                entry.modeValue = leader->rating;
                entry.driverName = leader->name;
            }
        // One generator and one horn counter serve the cars in order, so the draws follow the
        // order of the spec's cars.
        if (catalogue != nullptr)
            entry.parts = car.randomPartsLevel >= 0
                              ? randomParts(*catalogue, false, car.randomPartsLevel, engine, horn)
                              : arcadeParts(*catalogue, car.partsLevel, engine, horn);
        if (entry.player && spec.wheel >= 0)
            entry.parts.parts[static_cast<std::size_t>(assets::PartCategory::Wheel)] = spec.wheel;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace game
