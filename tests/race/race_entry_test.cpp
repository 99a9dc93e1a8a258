/*
 * Follows a race from its spec to cars in a session: the spec gives entries with drivers and
 * parts, the entries give looks, the looks mark body kits back on the entries, and each entry is
 * then added with its loaded car. Entries and looks draw from seeded generators, so several tests
 * repeat the draws by hand in the same order and compare. A draw added, dropped or moved in the
 * code under test shifts the later ones and shows up as a mismatch. The last test runs the whole
 * chain on a game folder and races to the finish.
 */
#include "race/race_entry.h"

#include "race/collision_mesh.h"
#include "race/race_session.h"
#include "race/race_track.h"
#include "tests/race/race_finish.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"
#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using assets::PartCategory;

constexpr auto kEntryWheel = static_cast<std::size_t>(PartCategory::Wheel);

// The supplier is built from the level, so parts of equal level share a maker name; a check on the
// maker tells levels apart, not indices.
assets::PerformancePart entryPart(std::int32_t level) {
    assets::PerformancePart p;
    p.level = level;
    p.supplier = "maker" + std::to_string(level);
    return p;
}

// Only two categories are filled. Exhaust has its single level 3 part at index 2, which makes the
// best choice easy to recognise, and the wheels end with a second level 0 part, so index and level
// differ there.
assets::PartCatalogue entryCatalogue() {
    assets::PartCatalogue c;
    c.parts[static_cast<std::size_t>(PartCategory::Exhaust)] = {entryPart(1), entryPart(1), entryPart(3)};
    c.parts[kEntryWheel] = {entryPart(0), entryPart(1), entryPart(2), entryPart(3), entryPart(0)};
    return c;
}

// Driver 0 stands for the player. A preset of -1 means that the parts level decides; any other
// preset used here replaces it, as with the car of level 9 and preset 3 below.
game::RaceSpecCar specCar(std::int32_t driver, const std::string& car, std::int32_t level,
                          std::int32_t preset = -1) {
    game::RaceSpecCar c;
    c.driver = driver;
    c.car = car;
    c.partsLevel = level;
    c.randomPartsLevel = preset;
    return c;
}

TEST(ArcadeEntries, SeedFollowsTheRaceNumberAndSeed) {
    game::RaceSpec spec;
    spec.number = 7;
    EXPECT_EQ(game::arcadeEntriesSeed(spec), 1401181144u);
    spec.seed = 2;
    // Each step of the spec's seed moves the result by 40503, so seed 2 adds 81006.
    EXPECT_EQ(game::arcadeEntriesSeed(spec), 1401181144u + 2u * 40503u);
}

TEST(ArcadeEntries, DriversComeFromCrewLeadersAndPartsFromOneGenerator) {
    game::RaceSpec spec;
    spec.number = 7;
    spec.wheel = 3;
    spec.cars = {specCar(0, "Player", 2), specCar(4, "Rival", 1), specCar(9, "Stranger", 0),
                 specCar(5, "Preset", 9, 3), specCar(6, "Best", 4)};
    // Only crew 4 exists, and its first member is the leader. The skill of 80 is read as a
    // percentage and becomes 0.8, while 62 is passed on unchanged.
    const std::vector<assets::Crew> crews = {{4, {{"Vex", 80.0f, 62.0f}, {"Other", 10.0f, 1.0f}}}};
    const assets::PartCatalogue catalogue = entryCatalogue();
    const auto entries = game::arcadeEntries(spec, crews, &catalogue);
    ASSERT_EQ(entries.size(), 5u);

    EXPECT_TRUE(entries[0].player);
    EXPECT_EQ(entries[0].driver, 0);
    EXPECT_EQ(entries[1].driverName, "Vex");
    EXPECT_FLOAT_EQ(entries[1].skill, 0.8f);
    EXPECT_FLOAT_EQ(entries[1].modeValue, 62.0f);
    EXPECT_FALSE(entries[1].player);
    // A crew without a leader keeps the default driver.
    EXPECT_EQ(entries[2].driverName, "");
    EXPECT_FLOAT_EQ(entries[2].skill, 1.0f);
    EXPECT_FLOAT_EQ(entries[2].modeValue, 50.0f);

    // The same draws made by hand: level 2 and level 1 random parts, nothing for level 0, the
    // preset level 3, then the best parts; horns count on over the cars that draw.
    std::minstd_rand engine(1401181144u);
    std::int32_t horn = 1;
    // A braced list evaluates its elements from left to right, so these calls use up the generator
    // in the order of the cars. Ordinary function arguments would give no such guarantee.
    const std::vector<game::FittedParts> expected = {
        game::randomParts(catalogue, false, 2, engine, horn), game::randomParts(catalogue, false, 1, engine, horn),
        game::FittedParts{}, game::randomParts(catalogue, false, 3, engine, horn),
        game::randomParts(catalogue, true, -1, engine, horn)};
    // The player is left out because its wheel is replaced afterwards. Its wheel draw still
    // happens, otherwise the cars behind it would get different parts.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].parts.parts, expected[i].parts);
        EXPECT_EQ(entries[i].parts.horn, expected[i].horn);
    }
    // Four of the five cars draw parts, with horns 1, 2, 3 and 4; the level 0 car takes none.
    EXPECT_EQ(entries[4].parts.horn, 4);
    // The best exhaust is the level 3 one, at index 2.
    EXPECT_EQ(entries[4].parts.parts[static_cast<std::size_t>(PartCategory::Exhaust)], 2);
    // The player's wheel is the spec's.
    EXPECT_EQ(entries[0].parts.parts[kEntryWheel], 3);
    EXPECT_EQ(entries[0].parts.parts[static_cast<std::size_t>(PartCategory::Exhaust)],
              expected[0].parts[static_cast<std::size_t>(PartCategory::Exhaust)]);
}

TEST(ArcadeEntries, WithoutACatalogueOnlyThePlayersWheelIsSet) {
    game::RaceSpec spec;
    spec.wheel = 2;
    // The player comes second here, which shows that it is recognised by driver 0 and not by its
    // position, and that entries keep the order of the spec.
    spec.cars = {specCar(3, "Rival", 3), specCar(0, "Player", 3)};
    const auto entries = game::arcadeEntries(spec, {}, nullptr);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].parts.parts, game::FittedParts{}.parts);
    game::FittedParts wheelOnly;
    wheelOnly.parts[kEntryWheel] = 2;
    EXPECT_EQ(entries[1].parts.parts, wheelOnly.parts);
}

}  // namespace

namespace {

TEST(BodyKitAndStickers, KitsFollowTheLooksUpToTheShorterList) {
    // There is one more entry than there are looks, and its spoiler kit is set beforehand so that
    // an unwanted reset would be noticed.
    std::vector<game::RaceEntry> entries(3);
    entries[2].parts.spoilerKit = true;
    std::vector<assets::CarLook> looks(2);
    looks[0].partChoices[3] = 2;  // a custom spoiler
    looks[0].partChoices[0] = 0;  // the standard bumper
    looks[1].partChoices[0] = 1;
    game::markBodyKit(entries, looks);
    EXPECT_TRUE(entries[0].parts.spoilerKit);
    EXPECT_FALSE(entries[0].parts.bumperKit);
    EXPECT_FALSE(entries[1].parts.spoilerKit);
    EXPECT_TRUE(entries[1].parts.bumperKit);
    EXPECT_TRUE(entries[2].parts.spoilerKit);  // no look: untouched

    // Now there are more looks than entries; the fourth look has no entry and must not be written
    // past the end of the list.
    looks.resize(4);
    looks[2].partChoices[3] = 1;
    game::markBodyKit(entries, looks);
    EXPECT_TRUE(entries[2].parts.spoilerKit);
}

TEST(BodyKitAndStickers, StickersNameTheMakersOfTheFittedParts) {
    const assets::PartCatalogue catalogue = entryCatalogue();
    assets::CarLook look;
    look.stickers[0] = "old";
    // Slot 1 takes exhaust 2, whose level 3 gives maker3. Slot 4 asks for wheel 9 of five and
    // still gets maker0, the name of the first wheel. Slot 0 has no part, so the old text is
    // cleared. There are ten parts but nine stickers, so the last part has no place to write to.
    std::array<std::int32_t, 10> parts = {-1, 2, 0, -1, 9, -1, -1, -1, -1, 0};
    game::fitStickers(look, parts, catalogue);
    const std::array<std::string, 9> expected = {"", "maker3", "", "", "maker0", "", "", "", ""};
    EXPECT_EQ(look.stickers, expected);  // a nitro in an empty category and a wheel past the end
}

}  // namespace

namespace {

// "Racer": three front bumpers, one rear bumper, three bonnets, a spoiler beside "None", no
// skirt and `decals` decals; twelve paints named p0 to p11; two neon and three decal colours.
assets::CarDefs lookDefs(int decals) {
    // Choices count from 0 in the order of these lines, so the standard part is choice 0 and the
    // custom ones start at 1. The spoiler named None takes up choice 0 as well, which makes sp1
    // choice 1.
    std::string text =
        "[BeginCar] Racer\n"
        "  STANDARD FBUMP fb\n  CUSTOM FBUMP fb1\n  CUSTOM FBUMP fb2\n"
        "  STANDARD RBUMP rb\n"
        "  STANDARD BONNET bn\n  CUSTOM BONNET bn1\n  CUSTOM BONNET bn2\n"
        "  STANDARD SPOILER None\n  CUSTOM SPOILER sp1\n";
    for (int i = 0; i < decals; ++i)
        text += "  CUSTOM DECAL decal" + std::to_string(i) + "\n";
    text += "[EndCar]\n";
    // The comment line above each colour block is where the paint gets its name, so the "; p"
    // lines must stay directly before their blocks.
    for (int i = 0; i < 12; ++i)
        text += "; p" + std::to_string(i) + "\n[BeginColour]\nBaseColour " + std::to_string(i) + " 0 0\n[EndColour]\n";
    return assets::parseCarDefs(text);
}

// The list lengths matter to the draws repeated by hand, which take the remainder by 2 for neon
// and by 3 for decals.
game::LookTables lookTables() {
    game::LookTables tables;
    tables.neonColours = {{255, 0, 0}, {0, 255, 0}};
    tables.decalColours = {{0, 0, 255}, {255, 255, 0}, {51, 102, 153}};
    return tables;
}

// Shapes are numbered by index while makers are numbered by level, so a wheel's name and its
// sticker check two different things.
assets::PartCatalogue shapedCatalogue() {
    assets::PartCatalogue c = entryCatalogue();
    for (auto& parts : c.parts)
        for (std::size_t i = 0; i < parts.size(); ++i)
            parts[i].shape = "shape" + std::to_string(i);
    return c;
}

// A channel with this value counts as not chosen. The cases below show that the first two channels
// decide: a colour is ignored when both hold it, whatever the third one says.
constexpr float kUnset = 1.0f / 255.0f;

TEST(ArcadeLooks, DrawsPartsAndColoursThenPaintsInTurn) {
    const assets::CarDefs defs = lookDefs(10);
    const assets::PartCatalogue catalogue = shapedCatalogue();
    game::RaceSpec spec;
    spec.number = 7;
    auto painted = specCar(2, "Racer", 3);
    painted.paintIndex = 1;
    auto ownColour = specCar(6, "Racer", 0);
    ownColour.hasPaint = true;
    ownColour.paint.name = "own";
    // The two level 3 cars come first, so their draws start from a fresh generator and can be
    // repeated without following the other cars.
    spec.cars = {specCar(3, "Racer", 3), painted, specCar(4, "Racer", 0), specCar(5, "Unknown", 3),
                 specCar(1, "Racer", 4), ownColour};
    const auto entries = game::arcadeEntries(spec, {}, &catalogue);
    const auto looks = game::arcadeLooks(spec, entries, defs, catalogue, lookTables());
    ASSERT_EQ(looks.size(), 6u);

    // The same draws by hand for the two level-3 cars: front bumper, bonnet, spoiler, decal,
    // neon colour and decal colour.
    std::minstd_rand engine(7u * 0x85EBCA77u + 7u);
    for (std::size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        const auto& look = looks[i];
        // Two custom bumpers give a remainder of 0 or 1, and adding 1 skips the standard one at
        // choice 0.
        EXPECT_EQ(look.partChoices[0], static_cast<std::int32_t>(engine() % 2 + 1));
        EXPECT_EQ(look.partChoices[1], 0);  // only the standard rear bumper
        EXPECT_EQ(look.partChoices[2], static_cast<std::int32_t>(engine() % 2 + 1));
        // With a single custom spoiler the result is already settled, but the draw is still taken
        // and has to be repeated here. The rear bumper and the missing skirt take none.
        engine();
        EXPECT_EQ(look.partChoices[3], 1);
        EXPECT_EQ(look.partChoices[4], -1);  // no skirt
        // The decal's draw is thrown away too, to keep the colours below in step.
        engine();
        EXPECT_EQ(look.partChoices[8], 1);
        EXPECT_TRUE(look.neonShown);
        // The colour is copied, since the table it comes from is a temporary that is gone after
        // this statement.
        const auto neon = lookTables().neonColours[engine() % 2];
        EXPECT_FLOAT_EQ(look.neonColour[0], neon[0] / 255.0f);
        EXPECT_FLOAT_EQ(look.neonColour[1], neon[1] / 255.0f);
        const auto decal = lookTables().decalColours[engine() % 3];
        // Blue alone identifies the colour, because the three entries have 255, 0 and 153 there.
        EXPECT_FLOAT_EQ(look.decalColour[2], decal[2] / 255.0f);
        EXPECT_FLOAT_EQ(look.windowTint, 0.5f);
        EXPECT_FLOAT_EQ(look.rideHeight, 0.8f);
        const auto wheel = entries[i].parts.parts[kEntryWheel];
        EXPECT_EQ(look.wheelName, "shape" + std::to_string(wheel));
        EXPECT_EQ(look.stickers[4], "maker" + std::to_string(catalogue.parts[kEntryWheel][wheel].level));
    }
    // Race 7: g = h = 1, so the cars without a paint of their own take schemes 6, 11, ...
    EXPECT_EQ(looks[0].paint.name, "p6");
    EXPECT_EQ(looks[1].paint.name, "p1");  // its own scheme
    // The rotation goes from 6 to 11 although a car stands between them: one with its own scheme
    // does not use up a turn. The undefined car further on does not either, so the next is 16, and
    // 16 mod 12 is 4.
    EXPECT_EQ(looks[2].paint.name, "p11");
    EXPECT_EQ(looks[2].partChoices, assets::CarLook{}.partChoices);  // level 0: nothing drawn
    EXPECT_FALSE(looks[2].neonShown);
    EXPECT_EQ(looks[3].paint.name, "record default");                 // no definition
    EXPECT_EQ(looks[4].paint.name, "p4");  // scheme 16 of twelve
    EXPECT_EQ(looks[4].partChoices[8], 0);                             // top level: the first decal
    EXPECT_FLOAT_EQ(looks[4].windowTint, 0.8f);
    EXPECT_FLOAT_EQ(looks[4].rideHeight, 1.0f);
    EXPECT_EQ(looks[5].paint.name, "own");
}

TEST(ArcadeLooks, DecalsNeedTenNamesBelowLevelFour) {
    for (const int decals : {9, 10}) {
        game::RaceSpec spec;
        spec.cars = {specCar(1, "Racer", 3)};
        const auto entries = game::arcadeEntries(spec, {}, nullptr);
        // The catalogue and the colour tables are empty, so a level 3 car must also get its look
        // with no colours to pick from.
        const auto looks = game::arcadeLooks(spec, entries, lookDefs(decals), {}, {});
        EXPECT_EQ(looks[0].partChoices[8], decals == 10 ? 1 : -1) << decals;
    }
}

TEST(ArcadeLooks, TheLastOfTwoEqualSpecCarsGivesBothLooks) {
    game::RaceSpec spec;
    spec.number = 1;
    auto first = specCar(2, "Racer", 3);
    first.paintIndex = 0;
    auto second = specCar(2, "Racer", 0);
    second.paintIndex = 2;
    spec.cars = {first, second};
    // Both cars have driver 2 and the name Racer. The second has level 0 and scheme 2, and these
    // settle the look of the first as well, whose level 3 would otherwise bring parts.
    const auto looks = game::arcadeLooks(spec, game::arcadeEntries(spec, {}, nullptr), lookDefs(0), {}, {});
    for (const auto& look : looks) {
        EXPECT_EQ(look.paint.name, "p2");
        EXPECT_EQ(look.partChoices, assets::CarLook{}.partChoices);
    }
}

TEST(ArcadeLooks, ThePlayersOptionsApplyOutsideCustomRaces) {
    const assets::CarDefs defs = lookDefs(10);
    const assets::PartCatalogue catalogue = shapedCatalogue();
    const struct {
        std::array<float, 3> neon;
        bool shown;
    } neonCases[] = {{{kUnset, kUnset, 0.3f}, false}, {{kUnset, 0.5f, 0.0f}, true}, {{0.2f, kUnset, kUnset}, true}};
    for (const auto& c : neonCases) {
        game::RaceSpec spec;
        spec.number = 7;
        spec.cars = {specCar(0, "Racer", 3)};
        spec.hasPaint = true;
        spec.paint.name = "mine";
        spec.decal = 4;
        spec.decalColour = {0.1f, 0.2f, 0.3f};
        spec.wheel = 1;
        spec.wheelColour = {kUnset, kUnset, 0.5f};
        spec.neonColour = c.neon;
        const auto entries = game::arcadeEntries(spec, {}, &catalogue);
        auto looks = game::arcadeLooks(spec, entries, defs, catalogue, lookTables());
        const auto& look = looks[0];
        EXPECT_EQ(look.neonShown, c.shown) << c.neon[0] << " " << c.neon[1];
        if (c.shown) {
            EXPECT_EQ(look.neonColour, c.neon);
        }
        EXPECT_EQ(look.paint.name, "mine");
        EXPECT_EQ(look.partChoices[8], 4);
        EXPECT_EQ(look.decalColour, spec.decalColour);
        EXPECT_EQ(look.wheelName, "shape1");
        EXPECT_FALSE(look.wheelColoured);
        EXPECT_EQ(look.partChoices[2], 1);  // bonnet (2 x 2) mod 3

        // In a custom race the options stay unused and the paint rotates.
        spec.custom = true;
        spec.wheelColour = {0.5f, kUnset, 0.0f};
        // The assignment replaces the elements that the reference above points into, so the checks
        // from here on go through the vector again.
        looks = game::arcadeLooks(spec, entries, defs, catalogue, lookTables());
        EXPECT_EQ(looks[0].paint.name, "p6");
        EXPECT_TRUE(looks[0].neonShown);
        EXPECT_FALSE(looks[0].wheelColoured);
    }
    game::RaceSpec coloured;
    // A level 0 car draws no parts, yet the chosen wheel colour still applies. One set channel
    // among the first two is enough.
    coloured.cars = {specCar(0, "Racer", 0)};
    coloured.wheelColour = {0.5f, kUnset, 0.0f};
    const auto looks = game::arcadeLooks(coloured, game::arcadeEntries(coloured, {}, nullptr), defs, catalogue, {});
    EXPECT_TRUE(looks[0].wheelColoured);
    EXPECT_EQ(looks[0].wheelColour, coloured.wheelColour);
}

}  // namespace

namespace {

TEST(AddRaceEntry, GivesTheCarItsDamageWearDriverAndValues) {
    // The session gets the mesh by address, so the mesh is declared first and destroyed last.
    const physics::CollisionMesh mesh(testing_support::makeRaceTrack(), 1000);
    game::RaceSession race(testing_support::makeRaceSpline(), &mesh, 1, 0);
    game::RaceEntry entry;
    entry.name = "Racer";
    entry.driver = 3;
    entry.skill = 0.7f;
    entry.parts.parts[2] = 1;
    // Wear and wear bases both hold the tyre first and the brake second; four different values
    // make a swap visible.
    entry.parts.wear = {0.25f, 0.5f};
    entry.driverName = "Cedar";
    entry.modeValue = 65.0f;
    entry.paceValue = 0.02f;
    entry.crewSlot = 1;
    entry.memberIndex = 2;
    entry.challenged = true;
    game::RaceCar car;
    car.dynamics = testing_support::roadCarDynamics();
    car.shapes.collider = testing_support::roadCarHull();
    car.damageShape.hasFront = true;
    car.damageShape.meshes.push_back({0, {{0, 0, 200}, {10, 0, 200}}});
    car.cornering = 0.95f;
    car.wearBases = {1.5f, 900.0f};

    // The return value is the car's index in the session. An empty name keeps the entry's own,
    // while "Shown" replaces it below.
    EXPECT_EQ(game::addRaceEntry(race, entry, car, false, ""), 0);
    EXPECT_EQ(game::addRaceEntry(race, entry, car, true, "Shown"), 1);
    const auto& added = race.cars[0];
    EXPECT_EQ(added.name, "Racer");
    EXPECT_FALSE(added.player);
    // The rival flag follows the entry's driver number: 3 sets it here and 0 leaves it off at the
    // end, though neither car is added as the player.
    EXPECT_TRUE(added.driver.rival);
    EXPECT_FLOAT_EQ(added.driver.skill, 0.7f);
    EXPECT_EQ(added.parts.parts, entry.parts.parts);
    EXPECT_TRUE(added.damage.hasFront);
    EXPECT_FALSE(added.damage.hasRear);
    EXPECT_FLOAT_EQ(added.wear.tyreBase, 1.5f);
    EXPECT_FLOAT_EQ(added.wear.brakeBase, 900.0f);
    EXPECT_FLOAT_EQ(added.wear.tyreWear, 0.25f);
    EXPECT_FLOAT_EQ(added.wear.brakeWear, 0.5f);
    EXPECT_EQ(added.crew, 3);
    EXPECT_EQ(added.driverName, "Cedar");
    EXPECT_EQ(added.crewSlot, 1);
    EXPECT_EQ(added.memberIndex, 2);
    EXPECT_TRUE(added.challenged);
    EXPECT_FLOAT_EQ(added.driver.stamina, 65.0f);
    EXPECT_FLOAT_EQ(added.driver.paceBonus, 0.02f);
    EXPECT_FLOAT_EQ(added.driver.cornerFactor, 0.95f);
    EXPECT_EQ(race.cars[1].name, "Shown");
    EXPECT_TRUE(race.cars[1].player);

    entry.driver = 0;
    game::addRaceEntry(race, entry, car, false, "");
    EXPECT_FALSE(race.cars[2].driver.rival);  // the player's own crew
}

// The race as the race presentation builds it from a game folder: the route, the collision
// mesh and session, the parts data, an arcade race's entries and looks, and one loaded car per
// entry; four computer cars then race three laps to the finish.
TEST(RaceFromGameFolder, FourComputerCarsRaceToTheFinish) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, testing_support::makeRaceGame());
    // The name is given in capitals here and in small letters for the track, and both must find
    // the same route.
    const auto location = game::findRoute(folder, "LOOP2");
    ASSERT_TRUE(location);
    EXPECT_EQ(game::routeFileName(*location, ".spl"), "docks_loop2.spl");
    game::RaceTrack track = game::loadRaceTrack(folder, "loop2");
    // Only the collision data is moved out of the track; the spline stays in place for the session
    // on the next line.
    const physics::CollisionMesh mesh(std::move(track.collision), 1000);
    game::RaceSession race(track.spline, &mesh, 3, 0);
    const game::PartsData data = game::loadPartsData(folder);

    game::RaceSpec spec;
    spec.number = 3;
    // The same number serves as driver and parts level, so the four cars cover levels 1 to 4 and
    // each of them draws parts and takes a horn.
    for (int kind = 1; kind <= 4; ++kind)
        spec.cars.push_back(specCar(kind, testing_support::kRaceGameCar, kind));
    auto entries = game::arcadeEntries(spec, game::loadCrews(folder), &data.catalogue);
    const auto looks = game::arcadeLooks(spec, entries, data.cars, data.catalogue, game::loadLookTables(folder));
    // The kits must be marked before the cars are loaded, because loading reads them from the
    // entry's parts and turns them into airfoils.
    game::markBodyKit(entries, looks);
    for (const game::RaceEntry& entry : entries)
        game::addRaceEntry(race, entry, game::loadRaceCar(folder, entry.name, entry.parts, &data), entry.player, "");
    // The grid is set up once all cars are in the session.
    race.placeOnGrid(0);
    EXPECT_EQ(race.cars[0].driverName, "Ash");
    EXPECT_EQ(race.cars[3].parts.horn, 4);

    // A failed ASSERT in the helper returns only from the helper, so the state is still checked
    // afterwards.
    race_testing::runToOrderedFinish(race, 4, 3);
    EXPECT_EQ(race.state, 1);
}

}  // namespace
