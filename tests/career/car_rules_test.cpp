/*
 * Tests the rules that work on a single CarRecord: its value, repair bill, damage, power and look,
 * along with garage order and unlocks. Each test builds its own small catalogue through tables(),
 * makes a record with car(), changes a few fields and checks the result against figures worked out
 * by hand. Fitted parts are stored as indexes into a category's list in that catalogue, so the
 * same record can give other results with other parts data.
 */
#include "career/car_rules.h"

#include "tests/support/career_files.h"

#include <gtest/gtest.h>

namespace {

using namespace game::career;
using assets::PartCategory;

constexpr std::size_t kNitro = static_cast<std::size_t>(PartCategory::Nitro);
constexpr std::size_t kTyre = static_cast<std::size_t>(PartCategory::Tyre);

// Sets just level and cost; the other fields keep their defaults, such as the shape and supplier
// that the look test fills in later.
assets::PerformancePart part(std::int32_t level, std::int32_t cost) {
    assets::PerformancePart p;
    p.level = level;
    p.cost = cost;
    return p;
}

// Models "alpha" (1000) and "beta" (2000); a nitro of 40000, a tyre of 100, prototype exhausts.
testing_support::CareerDataFixture tables() {
    auto fixture = testing_support::careerDataInCode({"alpha", "beta"});
    auto parts = std::make_shared<game::PartsData>();
    parts->catalogue.parts[kNitro] = {part(0, 40000)};
    parts->catalogue.parts[kTyre] = {part(0, 100)};
    parts->catalogue.parts[static_cast<std::size_t>(PartCategory::Exhaust)] = {part(3, 0)};
    fixture.data->parts = parts;
    return fixture;
}

CarRecord car(const CareerData& data, std::int32_t model) {
    return newCarRecord(data, model);
}

// The value grows in steps: 2000 for the model, 2000 for a visual piece and 40000 for the nitro
// make 44000. The capped value of 19000 leaves 15000 beyond the first 4000. Selling starts at 70
// percent, 44000 x 0.7 = 30800, and a large last argument brings it down to 20 percent, 8800.
TEST(CarRules, ValueAddsExtrasWithTheirCaps) {
    const auto fixture = tables();
    const CareerData& data = *fixture.data;
    CarRecord record = car(data, 2);
    EXPECT_EQ(record.id(), "beta");
    EXPECT_EQ(carValue(record, data), 2000);
    EXPECT_EQ(carValue(car(data, 0), data), 199);  // no model: the least value
    record.visual[0] = 127;
    EXPECT_EQ(carValue(record, data), 2000);
    record.visual[1] = 1;
    EXPECT_EQ(carValue(record, data), 4000);
    record.parts[kNitro] = 0;
    EXPECT_EQ(carValue(record, data), 44000);
    EXPECT_EQ(cappedCarValue(record, data), 19000);
    EXPECT_EQ(sellValue(record, data, 0.0f), 30800);
    EXPECT_EQ(sellValue(record, data, 100000.0f), 8800);
}

// A nitro amount of 15.0 counts as full. Tyre wear of exactly 0.1 is still accepted and only more
// than that calls for a repair. Any bill that is due is at least 500, and even a fully damaged
// body keeps it within 25000.
TEST(CarRules, WearAndNitroMakeTheRepairBill) {
    const auto fixture = tables();
    const CareerData& data = *fixture.data;
    CarRecord record = car(data, 1);
    record.nitro = 15.0f;
    EXPECT_FALSE(needsRepair(record, data));
    EXPECT_EQ(repairCost(record, data, 0.0f), 0.0f);

    record.parts[kNitro] = 0;
    record.nitro = 14.9f;
    EXPECT_TRUE(needsRepair(record, data));
    EXPECT_EQ(repairCost(record, data, 0.0f), 1500.0f);  // 15000 x 0.1

    CarRecord tyres = car(data, 1);
    tyres.nitro = 15.0f;
    tyres.tyreWear = 0.1f;
    EXPECT_FALSE(needsRepair(tyres, data));
    tyres.tyreWear = 0.11f;
    EXPECT_TRUE(needsRepair(tyres, data));
    EXPECT_EQ(repairCost(tyres, data, 0.0f), 500.0f);  // 200, raised to the least bill
    tyres.parts[kTyre] = 0;
    EXPECT_EQ(repairCost(tyres, data, 0.0f), 500.0f);  // 30, raised likewise

    // Every cell at its highest byte value is what makes bodyDamage 1.0.
    tyres.damageMap.fill(255);
    EXPECT_FLOAT_EQ(bodyDamage(tyres), 1.0f);
    EXPECT_LE(repairCost(tyres, data, 1.0f), 25000.0f);
}

// Damage adds to what the map already holds and stops at 255 instead of wrapping round the byte,
// while a negative dent changes nothing. The flags knock out the neon and set both faults. Repair
// clears the dents and faultA and fills the nitro, but faultB and the missing neon stay.
TEST(CarRules, DentsAddUpToTheFullDepthAndRepairKeepsABrokenNeonMissing) {
    const auto fixture = tables();
    CarRecord record = car(*fixture.data, 1);
    record.damageMap[0] = 128;
    record.damageMap[1] = 255;
    record.visual[9] = 0;
    RaceDamage damage;
    damage.dents[0] = 15.0f;
    damage.dents[1] = 3.0f;
    damage.dents[2] = -4.0f;
    damage.flags = {1, 1, 0, 0, 1};
    addRaceDamage(record, damage);
    EXPECT_EQ(record.damageMap[0], 255);
    EXPECT_EQ(record.damageMap[1], 255);
    EXPECT_EQ(record.damageMap[2], 0);
    EXPECT_EQ(record.visual[9], -1);
    EXPECT_EQ(record.faultA, 1u);
    EXPECT_EQ(record.faultB, 1u);
    repairCar(record);
    EXPECT_EQ(record.visual[9], -1);
    EXPECT_EQ(record.faultA, 0u);
    EXPECT_EQ(record.faultB, 1u);
    EXPECT_EQ(bodyDamage(record), 0.0f);
    EXPECT_EQ(record.nitro, 15.0f);

    // A negative last argument means the wear is not kept, so the 0.5 for the tyres is dropped. In
    // the second call the brake wear of 2.0 is held at 1.0.
    keepRaceWear(record, 0.5f, 2.0f, -1.0f);
    EXPECT_EQ(record.tyreWear, 0.0f);
    keepRaceWear(record, 0.5f, 2.0f, 3.0f);
    EXPECT_EQ(record.brakeWear, 1.0f);
    EXPECT_EQ(record.nitro, 15.0f);  // no nitro part
}

// The number of draws is part of the rule, because everything drawn later from the same generator
// depends on it. Kinds 1 and 3 take 75, kind 2 takes 51, and kinds 0 and 4 take none and leave the
// car undented.
TEST(CarRules, UsedCarDamageDrawsByItsKind) {
    struct Case {
        std::int32_t kind;
        std::uint32_t draws;
    };
    for (const Case c : {Case{1, 75}, Case{3, 75}, Case{2, 51}, Case{0, 0}, Case{4, 0}}) {
        core::CrtRandom random{7};
        const RaceDamage damage = poorCarDamage(c.kind, random);
        // A second generator with the same seed is stepped by hand; equal states mean that the
        // same number of draws was made.
        core::CrtRandom expected{7};
        for (std::uint32_t i = 0; i < c.draws; ++i)
            expected.next();
        EXPECT_EQ(random.state, expected.state) << c.kind;
        float most = 0.0f;
        for (float dent : damage.dents)
            most = std::max(most, dent);
        EXPECT_LE(most, 20.0f);
        EXPECT_EQ(most > 0.0f, c.draws > 0) << c.kind;
    }
}

// Slot 2 comes first although it has the least power, because it is damaged. Then 500 precedes the
// two cars of 300, which keep their slot order, 0 before 3. Each row carries its garage slot,
// since its place in the list no longer tells it.
TEST(CarRules, GarageListsDamagedCarsFirstThenByFallingPower) {
    const auto fixture = tables();
    const CareerData& data = *fixture.data;
    std::vector<CarRecord> garage(4, car(data, 1));
    const float powers[] = {300.0f, 500.0f, 100.0f, 300.0f};
    for (std::size_t i = 0; i < garage.size(); ++i)
        garage[i].power = powers[i];
    garage[2].damageMap[5] = 10;
    const auto rows = garageRows(garage, data);
    std::vector<std::int32_t> slots;
    for (const GarageRow& row : rows)
        slots.push_back(row.slot);
    EXPECT_EQ(slots, (std::vector<std::int32_t>{2, 1, 0, 3}));
    EXPECT_TRUE(rows[0].damaged);
}

// Each step is kind, slot and level, and the count covers only steps that raise something. Asked
// for two, the call takes step 0, passes over its repeat and takes step 2, which leaves the ladder
// position at 3. One step then remains, and after it the call returns false, as it does for model
// 53.
TEST(CarRules, UnlocksRaiseLevelsAndSkipStepsThatRaiseNothing) {
    const auto fixture = tables();
    CareerData& data = *fixture.data;
    data.unlocks = {{0, 1, 1}, {0, 1, 1}, {1, 0, 2}, {2, 0, 1}};
    PlayerState player;
    // Levels start at -1, below every step, so that the first step on a slot counts as a raise.
    for (auto& levels : player.partLevels)
        levels.fill(-1);
    for (auto& levels : player.lookLevels)
        levels.fill(-1);
    player.paintLevels.fill(-1);
    EXPECT_TRUE(giveUnlocks(player, 1, 2, data));
    EXPECT_EQ(player.unlockSteps[1], 3);  // the repeated step was skipped without using the count
    EXPECT_EQ(player.lookLevels[1][4], 2);
    EXPECT_TRUE(giveUnlocks(player, 1, 1, data));
    EXPECT_FALSE(giveUnlocks(player, 1, 1, data));  // at the end of the ladder
    EXPECT_FALSE(giveUnlocks(player, 53, 1, data));

    CarRecord spoiler = car(data, 2);
    spoiler.visual[3] = 2;
    spoiler.parts[static_cast<std::size_t>(PartCategory::Exhaust)] = 0;
    // Unlocks what the car already carries. The exhaust is stored as index 0, but its level in the
    // catalogue, 3, is what gets recorded; the fitted visual piece records 100 and not its own
    // number.
    unlockFitted(player, spoiler, data);
    EXPECT_EQ(player.lookLevels[2][3], 100);
    EXPECT_EQ(player.partLevels[2][1], 3);
}

// computePower stores its result in the record instead of returning it. An unfitted category reads
// -1, and the chip value is passed on as the torque factor.
TEST(CarRules, PowerAndPartsComeFromTheRecord) {
    const auto fixture = tables();
    CarRecord record = car(*fixture.data, 2);
    record.parts[0] = 3;
    record.chip = 1.2f;
    computePower(record, *fixture.data);
    EXPECT_EQ(record.power, 100.0f + 20.0f + 3.0f - 9.0f);
    const game::FittedParts parts = recordParts(record, false);
    EXPECT_EQ(parts.parts[0], 3);
    EXPECT_EQ(parts.parts[1], -1);
    EXPECT_FLOAT_EQ(parts.torqueFactor, 1.2f);
    EXPECT_EQ(parts.horn, 1);
}

// The first nine visual entries become the part choices, and the tenth decides the neon: 0 shows
// it and -1 hides it. Colours are packed as alpha, red, green, blue, so 0xFF336699 gives a red of
// 0x33 / 255. A tint level of 40 becomes 0.4.
TEST(CarRules, RecordLookTakesTheRecordsColoursPartsAndStickers) {
    auto fixture = tables();
    // Works on a copy of the parts data, which then replaces the fixture's.
    auto parts = std::make_shared<game::PartsData>(*fixture.data->parts);
    auto& wheels = parts->catalogue.parts[static_cast<std::size_t>(PartCategory::Wheel)];
    wheels = {part(0, 10), part(1, 20)};
    wheels[0].shape = "rim_a";
    wheels[1].shape = "rim_b";
    parts->catalogue.parts[kNitro][0].supplier = "Blast";
    fixture.data->parts = parts;
    const CareerData& data = *fixture.data;
    CarRecord record = car(data, 1);
    record.visual = {1, -1, 2, 0, -1, -1, -1, -1, 3, 0};
    record.baseColour = 0xFF336699;
    record.metalShine = 0.4f;
    record.neonColour = 0x80FF0000;
    record.tintLevel = 40;
    record.wheelColoured = 1;
    record.wheelColour = 0xFF000000;
    record.rideHeight = 0.65f;
    record.stickerColour = 0xFF00FF00;
    record.parts[static_cast<std::size_t>(PartCategory::Wheel)] = 9;  // past the end: the first wheel
    record.parts[kNitro] = 0;
    // An index into an empty category must give an empty sticker name; the wheel index above has a
    // first entry to fall back on.
    record.parts[static_cast<std::size_t>(PartCategory::Brake)] = 2;  // an empty category
    assets::CarLook look = recordLook(record, data);
    EXPECT_EQ(look.partChoices, (std::array<std::int32_t, 9>{1, -1, 2, 0, -1, -1, -1, -1, 3}));
    EXPECT_TRUE(look.neonShown);
    EXPECT_FLOAT_EQ(look.paint.base[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(look.paint.base[2], 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(look.paint.metallicPower, 0.4f);
    EXPECT_EQ(look.paint.name, "record default");
    EXPECT_EQ(look.neonColour, (std::array<float, 3>{1.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(look.windowTint, 0.4f);
    EXPECT_TRUE(look.hasDialColours);
    EXPECT_TRUE(look.wheelColoured);
    EXPECT_FLOAT_EQ(look.rideHeight, 0.65f);
    EXPECT_EQ(look.wheelName, "rim_a");
    EXPECT_EQ(look.exhaustName, "");
    EXPECT_EQ(look.stickers[kNitro], "Blast");
    EXPECT_EQ(look.stickers[static_cast<std::size_t>(PartCategory::Brake)], "");
    EXPECT_EQ(look.stickerColour, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));

    // Hiding the stickers resets their colour as well as their names to the defaults.
    record.visual[9] = -1;
    record.showStickers = 0;
    look = recordLook(record, data);
    EXPECT_FALSE(look.neonShown);
    EXPECT_EQ(look.stickers, assets::CarLook{}.stickers);
    EXPECT_EQ(look.stickerColour, assets::CarLook{}.stickerColour);
}

}  // namespace
