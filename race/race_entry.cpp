#include "race/race_entry.h"

#include "core/game_files.h"
#include "gamedata/car_defs.h"

#include <random>

namespace game {

namespace {

constexpr std::uint32_t kEntriesRaceFactor = 0x9E3779B1u;
constexpr std::uint32_t kSeedFactor = 40503u;

// Visual slots of a look's part choices.
constexpr std::size_t kFrontBumperSlot = 0;
constexpr std::size_t kSpoilerSlot = 3;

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

void markBodyKit(std::vector<RaceEntry>& entries, const std::vector<assets::CarLook>& looks) {
    for (std::size_t i = 0; i < entries.size() && i < looks.size(); ++i) {
        entries[i].parts.spoilerKit = looks[i].partChoices[kSpoilerSlot] > 0;
        entries[i].parts.bumperKit = looks[i].partChoices[kFrontBumperSlot] > 0;
    }
}

void fitStickers(assets::CarLook& look, const std::array<std::int32_t, 10>& partIndices,
                 const assets::PartCatalogue& catalogue) {
    for (std::size_t i = 0; i < look.stickers.size(); ++i) {
        const assets::PerformancePart* part =
            catalogue.find(static_cast<assets::PartCategory>(i), partIndices[i]);
        look.stickers[i] = part ? part->supplier : std::string();
    }
}

}  // namespace game
