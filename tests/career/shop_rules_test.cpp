/*
 * Checks what the shop charges, which parts and tuning packs it offers, and what fitting them does
 * to a car and to the player's records. A small hand-made catalogue feeds the rules, and the
 * player's unlocked levels limit which of its parts can go into a pack. The random generator's
 * state is compared as well as the results, because an extra or missing draw would shift whatever
 * is drawn afterwards. Fitting and removing work directly on the car record and bring its power up
 * to date.
 */
#include "career/shop_rules.h"

#include "career/car_rules.h"
#include "race/race_parts.h"
#include "tests/support/career_files.h"

#include <gtest/gtest.h>

namespace {

using namespace game::career;

assets::PerformancePart part(std::int32_t level, const char* maker, std::int32_t cost) {
    assets::PerformancePart p;
    p.level = level;
    p.supplier = maker;
    p.cost = cost;
    p.physics = {0.5f, 0.4f, 0.3f, 0.2f};
    return p;
}

// The power function adds the part indices, so an exhaust of index 1 is one more horsepower
// than index 0: class floors 600, 500, ... 100, 0.
struct ShopTest : ::testing::Test {
    testing_support::CareerDataFixture fixture = [] {
        auto f = testing_support::careerDataInCode({"alpha"});
        auto parts = std::make_shared<game::PartsData>();
        auto& c = parts->catalogue.parts;
        c[1] = {part(0, "Acme", 1000), part(1, "Acme", 2000), part(1, "Bolt", 2500)};  // exhausts
        c[2] = {part(0, "Zip", 500), part(1, "Zip", 900)};                               // nitros
        c[8] = {part(0, "Air", 700)};                                                    // induction
        f.data->parts = parts;
        return f;
    }();
    // A reference to the fixture's own object, so parts swapped in during a test are seen through
    // it. It must stay below the fixture, which is initialised first.
    const CareerData& data = *fixture.data;
    core::CrtRandom random{1};
    PlayerState player = [] {
        PlayerState p;
        for (auto& levels : p.partLevels)
            levels.fill(-1);
        return p;
    }();

    CarRecord alpha() {
        CarRecord record = newCarRecord(data, 1);
        // The class follows from the power, so the power is computed before the record is handed
        // to the pack rules.
        computePower(record, data);
        return record;
    }
};

TEST_F(ShopTest, PricesOfShapesAndDecals) {
    struct Case {
        std::int32_t chosen;
        std::int32_t fitted;
        std::int32_t price;
    };
    // Keeping the fitted kit is free, except for 127, which costs 500 even when it is unchanged.
    for (const Case c : {Case{3, 3, 0}, Case{3, 1, 3500}, Case{0, 2, 500}, Case{-1, 2, 500}, Case{127, 127, 500}})
        EXPECT_EQ(bodyKitPrice(c.chosen, c.fitted), c.price) << c.chosen;
    // Prices change between neighbours: 14 is the last at 1000, 15 to 22 cost 5000, and 23 starts
    // the 9000 band. 0 and 127 have prices of their own.
    for (const auto& [decal, price] : std::vector<std::pair<int, int>>{
             {14, 1000}, {15, 5000}, {22, 5000}, {23, 9000}, {126, 9000}, {0, 12000}, {127, 0}})
        EXPECT_EQ(decalPrice(decal), price) << decal;
}

TEST_F(ShopTest, PartsArePickedByMakerWithOneDraw) {
    EXPECT_EQ(partMakers(data, 1, 1), (std::vector<std::string>{"Acme", "Bolt"}));
    // The maker is matched without regard to case, and the result is the index in the whole part
    // list, not among the makers.
    EXPECT_EQ(makersPart(data, 1, 1, "BOLT"), 2);
    EXPECT_EQ(partLevel(data, 1, 7), 0);  // past the end: the first part
    EXPECT_EQ(partLevel(data, 1, -1), -1);

    // With no part of the wanted level, nothing is drawn. With two, a single draw modulo 2 picks
    // index 1 or 2; a second generator set to the saved state repeats it and must end in the same
    // state.
    const std::uint32_t before = random.state;
    EXPECT_EQ(pickPart(data, 1, 3, random), -1);
    EXPECT_EQ(random.state, before);
    const std::int32_t picked = pickPart(data, 1, 1, random);
    core::CrtRandom expected{before};
    EXPECT_EQ(picked, expected.next() % 2 == 0 ? 1 : 2);
    EXPECT_EQ(random.state, expected.state);
}

TEST_F(ShopTest, TuningPacksFollowTheUnlocks) {
    EXPECT_TRUE(tuningPacks(alpha(), data, player, random).empty());

    player.partLevels[1][2] = 1;  // nitro only
    const auto nitroOnly = tuningPacks(alpha(), data, player, random);
    ASSERT_EQ(nitroOnly.size(), 1u);
    EXPECT_EQ(nitroOnly[0].parts[2], 1);
    EXPECT_EQ(nitroOnly[0].price, 900.0f);
    EXPECT_FLOAT_EQ(nitroOnly[0].speed, 0.25f);
    EXPECT_EQ(nitroOnly[0].carClass, 6);  // the car's own class index 5, plus 1

    player.partLevels[1][1] = 1;  // exhausts up to sports
    const auto packs = tuningPacks(alpha(), data, player, random);
    // Both unlocked kinds still give one pack, because there is one per class. Going from no
    // exhaust to index 1 adds 1 + 1 = 2 power. Induction stays at -1 since it was never unlocked.
    ASSERT_EQ(packs.size(), 1u);
    // The strongest exhaust combination replaced the weaker ones of the same class whole.
    EXPECT_GE(packs[0].parts[1], 1);
    EXPECT_EQ(packs[0].parts[8], -1);
    EXPECT_FLOAT_EQ(packs[0].power, alpha().power + static_cast<float>(packs[0].parts[1]) + 1.0f);
}

TEST_F(ShopTest, FittingAndRemovingPartsHaveTheirSideEffects) {
    CarRecord record = alpha();
    record.nitro = 3.0f;
    record.rideHeight = 0.7f;
    // Fitting a nitro part refills the bottle from 3 to 15, and fitting kind 6 clears the tyre
    // wear. Ride height goes back to 0 only when kind 0 is removed, not kind 1.
    fitPart(record, 2, 0, data);
    EXPECT_EQ(record.nitro, 15.0f);
    record.tyreWear = 0.5f;
    fitPart(record, 6, 0, data);
    EXPECT_EQ(record.tyreWear, 0.0f);
    removePart(record, 1, data);
    EXPECT_EQ(record.rideHeight, 0.7f);
    removePart(record, 0, data);
    EXPECT_EQ(record.rideHeight, 0.0f);
    EXPECT_NE(record.power, 0.0f);
    EXPECT_TRUE(anyPerformancePart(record));

    TuningPack pack;
    pack.parts[1] = 2;
    // The fraction shows the rounding: 2500.5 is counted as 2500 in the player's spending.
    pack.price = 2500.5f;
    record.faultA = 1;
    fitPack(record, player, pack, data);
    EXPECT_EQ(record.parts[1], 2);
    EXPECT_EQ(record.faultA, 0u);
    EXPECT_EQ(player.spentOnCars, 2500);
}

TEST_F(ShopTest, BrandsAreTheSameOnEveryRun) {
    // A copy is changed and swapped in, so the catalogue built by the fixture itself stays as it
    // was.
    auto parts = std::make_shared<game::PartsData>(*data.parts);
    assets::CarDef car;
    car.id = "alpha";
    car.standardParts["SPOILER"] = "sp";
    car.customParts = {{"SPOILER", "sp_1", ""}, {"SPOILER", "sp_2", "Acme"}, {"SPOILER", "sp_3", ""}, {"FBUMP", "fb", ""}};
    parts->cars.cars = {car};
    fixture.data->parts = parts;
    const auto first = slotBrands(data, car, 3);
    // The standard spoiler comes first, followed by the three custom ones; the bumper belongs to
    // another slot. A part with a maker keeps it, as sp_2 does at index 2.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0], "");
    EXPECT_EQ(first[2], "Acme");
    // A second data object with the same contents must give the same brands, so they may not
    // depend on addresses or on earlier calls.
    auto again = std::make_shared<CareerData>(data);
    EXPECT_EQ(slotBrands(*again, car, 3), first);
    EXPECT_TRUE(slotOffered(car, 3));
    EXPECT_TRUE(slotBrands(data, car, 9).empty());
}

}  // namespace
