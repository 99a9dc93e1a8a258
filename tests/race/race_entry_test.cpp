#include "race/race_entry.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using assets::PartCategory;

constexpr auto kEntryWheel = static_cast<std::size_t>(PartCategory::Wheel);

assets::PerformancePart entryPart(std::int32_t level) {
    assets::PerformancePart p;
    p.level = level;
    p.supplier = "maker" + std::to_string(level);
    return p;
}

assets::PartCatalogue entryCatalogue() {
    assets::PartCatalogue c;
    c.parts[static_cast<std::size_t>(PartCategory::Exhaust)] = {entryPart(1), entryPart(1), entryPart(3)};
    c.parts[kEntryWheel] = {entryPart(0), entryPart(1), entryPart(2), entryPart(3), entryPart(0)};
    return c;
}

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
    EXPECT_EQ(game::arcadeEntriesSeed(spec), 1401181144u + 2u * 40503u);
}

TEST(ArcadeEntries, DriversComeFromCrewLeadersAndPartsFromOneGenerator) {
    game::RaceSpec spec;
    spec.number = 7;
    spec.wheel = 3;
    spec.cars = {specCar(0, "Player", 2), specCar(4, "Rival", 1), specCar(9, "Stranger", 0),
                 specCar(5, "Preset", 9, 3), specCar(6, "Best", 4)};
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
    const std::vector<game::FittedParts> expected = {
        game::randomParts(catalogue, false, 2, engine, horn), game::randomParts(catalogue, false, 1, engine, horn),
        game::FittedParts{}, game::randomParts(catalogue, false, 3, engine, horn),
        game::randomParts(catalogue, true, -1, engine, horn)};
    for (std::size_t i = 1; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].parts.parts, expected[i].parts);
        EXPECT_EQ(entries[i].parts.horn, expected[i].horn);
    }
    EXPECT_EQ(entries[4].parts.horn, 4);
    EXPECT_EQ(entries[4].parts.parts[static_cast<std::size_t>(PartCategory::Exhaust)], 2);
    // The player's wheel is the spec's.
    EXPECT_EQ(entries[0].parts.parts[kEntryWheel], 3);
    EXPECT_EQ(entries[0].parts.parts[static_cast<std::size_t>(PartCategory::Exhaust)],
              expected[0].parts[static_cast<std::size_t>(PartCategory::Exhaust)]);
}

TEST(ArcadeEntries, WithoutACatalogueOnlyThePlayersWheelIsSet) {
    game::RaceSpec spec;
    spec.wheel = 2;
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

    looks.resize(4);
    looks[2].partChoices[3] = 1;
    game::markBodyKit(entries, looks);
    EXPECT_TRUE(entries[2].parts.spoilerKit);
}

TEST(BodyKitAndStickers, StickersNameTheMakersOfTheFittedParts) {
    const assets::PartCatalogue catalogue = entryCatalogue();
    assets::CarLook look;
    look.stickers[0] = "old";
    std::array<std::int32_t, 10> parts = {-1, 2, 0, -1, 9, -1, -1, -1, -1, 0};
    game::fitStickers(look, parts, catalogue);
    const std::array<std::string, 9> expected = {"", "maker3", "", "", "maker0", "", "", "", ""};
    EXPECT_EQ(look.stickers, expected);  // a nitro in an empty category and a wheel past the end
}

}  // namespace
