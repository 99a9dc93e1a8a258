/*
 * Turns an arcade race spec into race entries and their looks, and puts an entry with its loaded
 * car into a session. The entries come first, since the looks read the parts fitted to them;
 * markBodyKit then carries the kit choices from the looks back into the entries' parts. That has
 * to happen before a car is loaded with those parts, because applyParts turns the kit flags into
 * airfoils. Draws come from generators seeded from the spec, so adding, dropping or reordering a
 * draw changes what later cars get.
 */
#include "race/race_entry.h"

#include "core/game_files.h"
#include "gamedata/car_defs.h"
#include "race/race_session.h"

#include <cmath>
#include <random>

namespace game {

namespace {

constexpr std::uint32_t kEntriesRaceFactor = 0x9E3779B1u;
constexpr std::uint32_t kSeedFactor = 40503u;

// Visual slots of a look's part choices.
constexpr std::size_t kFrontBumperSlot = 0;
constexpr std::size_t kSpoilerSlot = 3;
constexpr std::size_t kWheelSlot = static_cast<std::size_t>(assets::PartCategory::Wheel);
constexpr std::size_t kExhaustSlot = static_cast<std::size_t>(assets::PartCategory::Exhaust);


constexpr std::uint32_t kLooksRaceFactor = 0x85EBCA77u;
constexpr std::size_t kBonnetSlot = 2;
constexpr std::size_t kDecalSlot = 8;
constexpr std::int32_t kRotatedPaints = 30;

// A colour of the spec given as 1/255 marks "none" in the game's option records.
bool isUnsetColour(float value) { return std::abs(value * 255.0f - 1.0f) <= 0.01f; }

assets::Rgb scaled(const assets::Rgb& colour) { return {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f}; }

std::string shapeOf(const assets::PartCatalogue& catalogue, assets::PartCategory category, std::int32_t index) {
    // A negative index means no part is fitted, which gives an empty name.
    if (index < 0)
        return {};
    const assets::PerformancePart* part = catalogue.find(category, index);
    return part ? part->shape : std::string();
}

}  // namespace

std::vector<assets::Crew> loadCrews(const std::string& gameFolder) {
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    if (const auto bytes = files.read("cmscrews.txt"))
        return assets::parseCrews(assets::textOf(*bytes));
    return {};
}

std::uint32_t arcadeEntriesSeed(const RaceSpec& spec) {
    // The casts keep the arithmetic unsigned, where overflow is defined. Race 2 with seed 0 gives
    // 0x13C6EF362, which wraps to 0x3C6EF362, plus 1.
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
        // A driver whose crew has no leader in the list keeps the entry's defaults: skill 1.0,
        // mode value 50 and no name.
        if (car.driver > 0)
            if (const assets::CrewDriver* leader = assets::crewLeader(crews, car.driver)) {
                // The crew text holds skill in hundredths: 85 becomes 0.85.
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
        // The player's chosen wheel replaces the drawn one after the draws, so choosing a wheel
        // does not shift the parts of the cars that follow.
        if (entry.player && spec.wheel >= 0)
            entry.parts.parts[static_cast<std::size_t>(assets::PartCategory::Wheel)] = spec.wheel;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<assets::CarLook> arcadeLooks(const RaceSpec& spec, const std::vector<RaceEntry>& entries,
                                         const assets::CarDefs& carDefs, const assets::PartCatalogue& catalogue,
                                         const LookTables& lookTables) {
    // The race number is split into blocks of five: race 7 gives g = 1 and h = 1, race 5 gives g =
    // 0 and h = 4. Both feed the player's bonnet and the paint rotation below.
    const std::int32_t g = (spec.number - 1) / 5;
    const std::int32_t h = (spec.number - 1) % 5;
    // The looks have a generator of their own, with another factor and offset than the entries, so
    // the number of part draws has no effect on them.
    std::minstd_rand engine(static_cast<std::uint32_t>(spec.number) * kLooksRaceFactor +
                            static_cast<std::uint32_t>(spec.seed) * kSeedFactor + 7u);
    const auto draw = [&engine] { return static_cast<std::uint32_t>(engine()); };
    std::int32_t rotated = 0;
    std::vector<assets::CarLook> looks;
    looks.reserve(entries.size());
    for (const RaceEntry& entry : entries) {
        assets::CarLook look;
        const assets::CarDef* definition = carDefs.find(entry.name);
        // An unknown car still gets a default look, because looks and entries are matched by
        // index.
        if (definition == nullptr) {
            looks.push_back(look);
            continue;
        }
        // Of two spec cars with the same driver and car, the last one gives the look.
        const RaceSpecCar* specCar = nullptr;
        for (const RaceSpecCar& car : spec.cars)
            if (car.driver == entry.driver && car.car == entry.name)
                specCar = &car;

        if (specCar != nullptr && (specCar->partsLevel > 0 || specCar->randomPartsLevel >= 0)) {
            const bool top = specCar->partsLevel >= 4;
            for (std::size_t slot = 0; slot < kDecalSlot; ++slot) {
                // With several names, choice 0 is left out: 4 names give draw % 3 + 1, so 1 to 3.
                // A single name is taken without a draw, and an empty list leaves the choice
                // alone.
                const std::size_t n = assets::partList(*definition, static_cast<std::int32_t>(slot)).names.size();
                if (n == 1)
                    look.partChoices[slot] = 0;
                else if (n > 1)
                    look.partChoices[slot] = static_cast<std::int32_t>(draw() % (n - 1) + 1);
            }
            const std::size_t decals = assets::partList(*definition, kDecalSlot).names.size();
            // The last nine decals are kept out of the draw: 12 decals give 1 to 3, and 10 give 1
            // but still use up a draw. With fewer than 10 there is no draw.
            if (!top && decals >= 10)
                look.partChoices[kDecalSlot] = static_cast<std::int32_t>(draw() % (decals - 9) + 1);
            else if (top && decals > 0)
                look.partChoices[kDecalSlot] = 0;
            look.neonShown = true;
            if (!lookTables.neonColours.empty())
                look.neonColour = scaled(lookTables.neonColours[draw() % lookTables.neonColours.size()]);
            if (!lookTables.decalColours.empty())
                look.decalColour = scaled(lookTables.decalColours[draw() % lookTables.decalColours.size()]);
            look.windowTint = top ? 0.8f : 0.5f;
            look.rideHeight = top ? 1.0f : 0.8f;
        }

        look.wheelName = shapeOf(catalogue, assets::PartCategory::Wheel, entry.parts.parts[kWheelSlot]);
        look.exhaustName = shapeOf(catalogue, assets::PartCategory::Exhaust, entry.parts.parts[kExhaustSlot]);
        fitStickers(look, entry.parts.parts, catalogue);

        bool painted = false;
        if (specCar != nullptr) {
            // An index outside the paint list falls through to the spec car's own colour, if it
            // has one.
            if (specCar->paintIndex >= 0 && static_cast<std::size_t>(specCar->paintIndex) < carDefs.paints.size()) {
                look.paint = carDefs.paints[specCar->paintIndex];
                painted = true;
            } else if (specCar->hasPaint) {
                look.paint = specCar->paint;
            }
        }

        // The player's options come after the draws and the spec car's paint so that they win. A
        // player without a paint in the spec does not take one of the race's paints here; only a
        // custom player car can reach that branch.
        if (entry.player && !spec.custom) {
            if (spec.hasPaint)
                look.paint = spec.paint;
            if (spec.decal >= 0) {
                look.partChoices[kDecalSlot] = spec.decal;
                look.decalColour = spec.decalColour;
            }
            if (const std::string wheel = shapeOf(catalogue, assets::PartCategory::Wheel, spec.wheel); !wheel.empty())
                look.wheelName = wheel;
            // The colour counts as unset only when both of its first two components carry the
            // 1/255 mark; one real component is enough to colour the wheels.
            if (!(isUnsetColour(spec.wheelColour[0]) && isUnsetColour(spec.wheelColour[1]))) {
                look.wheelColoured = true;
                look.wheelColour = spec.wheelColour;
            }
            // This also switches off neon that the level block above turned on, when the player
            // has no neon colour.
            look.neonShown = !isUnsetColour(spec.neonColour[0]) || !isUnsetColour(spec.neonColour[1]);
            if (look.neonShown)
                look.neonColour = spec.neonColour;
            // The bonnet follows from the race number without a draw: race 7 gives 2 * 2 = 4,
            // which with 3 bonnets picks choice 1.
            if (const std::size_t n = assets::partList(*definition, kBonnetSlot).names.size(); n > 0)
                look.partChoices[kBonnetSlot] = static_cast<std::int32_t>(((g + 1) * (h + 1)) % static_cast<std::int32_t>(n));
        } else if (!painted && (specCar == nullptr || !specCar->hasPaint) && !carDefs.paints.empty()) {
            // Cars without a paint of their own take the race's paints in turn.
            std::int32_t scheme = ((g + rotated) * 5 + h) % kRotatedPaints;
            // The remainder keeps the sign of its left side, so a race number below 1 can give a
            // negative scheme: race 0 starts at -1, which becomes 29.
            if (scheme < 0)
                scheme += kRotatedPaints;
            // Each further car steps five schemes on: race 7 gives 6, then 11, then 16. A list
            // shorter than the rotation wraps again, so with 20 paints scheme 26 takes paint 6.
            look.paint = carDefs.paints[static_cast<std::size_t>(scheme) % carDefs.paints.size()];
            // Only cars that took a race paint advance the rotation; cars with their own leave no
            // gap in it.
            ++rotated;
        }
        looks.push_back(std::move(look));
    }
    return looks;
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
        // Every sticker is written, so one left from an earlier set of parts is cleared when its
        // category has no part.
        look.stickers[i] = part ? part->supplier : std::string();
    }
}

int addRaceEntry(RaceSession& race, const RaceEntry& entry, RaceCar raceCar, bool player,
                 const std::string& nameOverride) {
    // The car was passed by value, so its shapes can be moved out; the other members are still
    // read below and must stay in place.
    physics::VehicleShapes shapes = std::move(raceCar.shapes);
    // The session is told who plays through the `player` argument, not through entry.player, so
    // the caller has to keep the two in step.
    const int index = race.addCar(nameOverride.empty() ? entry.name : nameOverride, raceCar.dynamics, player,
                                  std::move(shapes), entry.skill, entry.driver != 0, raceCar.upgrades, entry.parts);
    RaceSession::Car& car = race.cars[static_cast<std::size_t>(index)];
    car.damage.setShape(raceCar.damageShape);
    // The bases belong to the loaded car and its parts, while the wear so far travels with the
    // entry.
    car.wear.tyreBase = raceCar.wearBases[0];
    car.wear.brakeBase = raceCar.wearBases[1];
    car.wear.tyreWear = entry.parts.wear[0];
    car.wear.brakeWear = entry.parts.wear[1];
    race.setDriver(index, entry.driver, entry.driverName, entry.crewSlot, entry.memberIndex);
    car.challenged = entry.challenged;
    car.driver.stamina = entry.modeValue;
    car.driver.paceBonus = entry.paceValue;
    car.driver.cornerFactor = raceCar.cornering;
    return index;
}

}  // namespace game
