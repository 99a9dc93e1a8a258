// The cars entered in a race: the entry record, the game's crews, the entries and looks of an
// arcade race, the body kit and stickers a look gives its car, and adding an entry with its
// loaded car to a race session.
#pragma once

#include "gamedata/car_look.h"
#include "gamedata/crews.h"
#include "gamedata/part_catalogue.h"
#include "gamedata/race_spec.h"
#include "race/race_car.h"
#include "race/race_parts.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class RaceSession;

struct RaceEntry {
    std::string name;          // the car's name: its definition and its files
    bool player = false;       // the player drives this car
    std::int32_t driver = 0;   // the driver's crew number; 0 is the player's crew
    float skill = 1.0f;        // handed to the race with the car
    FittedParts parts;
    std::string driverName;
    float modeValue = 50.0f;   // the computer driver's stamina in its driving-mode rules
    float paceValue = 0.0f;    // added to the computer driver's pace
    std::int32_t careerValue = 0;     // carried for the career; the race does not read it
    std::int32_t challengeValue = 0;  // carried for the career; the race does not read it
    std::int32_t crewSlot = 0;
    std::int32_t memberIndex = 0;
    bool challenged = false;   // the leader of a crew the player challenged
};

// The crews of "cmscrews.txt" in "scripts.dat"; empty when the text is missing.
std::vector<assets::Crew> loadCrews(const std::string& gameFolder);

// The seed of an arcade race's entries generator: race number x 0x9E3779B1 + seed x 40503 + 1,
// wrapping in 32 bits.
std::uint32_t arcadeEntriesSeed(const RaceSpec& spec);

// One entry per car of the spec, in its order: drivers from the crews' leaders and, with a
// catalogue, parts drawn from one generator seeded from the race number and the spec's seed.
std::vector<RaceEntry> arcadeEntries(const RaceSpec& spec, const std::vector<assets::Crew>& crews,
                                     const assets::PartCatalogue* catalogue);

// One look per entry, in order: visual parts, decals and colours drawn for cars with a level or
// a preset level, wheels, exhaust and stickers from the fitted parts, the spec's paints and the
// player's own options, and the race's paints in turn for cars without a paint of their own.
std::vector<assets::CarLook> arcadeLooks(const RaceSpec& spec, const std::vector<RaceEntry>& entries,
                                         const assets::CarDefs& carDefs, const assets::PartCatalogue& catalogue,
                                         const LookTables& lookTables);

// Each entry's body kit from the look of the same index: a custom spoiler (SPOILER choice above
// 0) and a custom front bumper (FBUMP choice above 0). Stops at the shorter list.
void markBodyKit(std::vector<RaceEntry>& entries, const std::vector<assets::CarLook>& looks);

// Names the look's stickers after the makers of the fitted parts of categories 0 to 8 (the
// gearbox has no sticker); an index past a category's end names its first part, none leaves
// the sticker empty.
void fitStickers(assets::CarLook& look, const std::array<std::int32_t, 10>& partIndices,
                 const assets::PartCatalogue& catalogue);

// Adds the entry with its loaded car to the race (the car's shapes are moved in) and gives the
// new car its damage shape, wear, driver, challenged flag and computer-driver values; returns
// the car's index. `nameOverride`, when not empty, names the car in the race.
int addRaceEntry(RaceSession& race, const RaceEntry& entry, RaceCar raceCar, bool player,
                 const std::string& nameOverride);

}  // namespace game
