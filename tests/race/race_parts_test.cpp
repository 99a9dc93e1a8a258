/*
 * Checks the rules for parts on small hand-made data, without a game folder. One catalogue and one
 * set of dynamics supply the tests: parts are applied to the dynamics and upgrades, random sets
 * are drawn while the draws are counted, and the cornering value is taken from the driven wheels
 * or a configuration file. The cornering test sets the global layers and clears them at the end.
 */
#include "race/race_parts.h"

#include "core/crt_random.h"
#include "core/layers.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using assets::PartCategory;

assets::PerformancePart part(std::int32_t level, float dataVal) {
    assets::PerformancePart p;
    p.level = level;
    p.dataVal = dataVal;
    return p;
}

// Turbo stays empty on purpose, and Brake has no level 3 part, so both fallbacks can be tested.
assets::PartCatalogue catalogue() {
    assets::PartCatalogue c;
    c.parts[static_cast<std::size_t>(PartCategory::Exhaust)] = {part(0, 1.1f), part(3, 1.3f)};
    c.parts[static_cast<std::size_t>(PartCategory::Induction)] = {part(1, 1.2f)};
    c.parts[static_cast<std::size_t>(PartCategory::Brake)] = {part(0, 2.0f)};
    c.parts[static_cast<std::size_t>(PartCategory::Nitro)] = {part(0, 1.5f)};
    c.parts[static_cast<std::size_t>(PartCategory::Wheel)] = {part(0, 1.0f), part(1, 1.0f), part(2, 1.0f)};
    return c;
}

// Only the second wheel is driven, and its wheelId of 2 makes the car rear-driven for the
// cornering test.
assets::CarDynamics dynamics() {
    assets::CarDynamics d;
    d.maxTorque = 100.0f;
    d.gearRatios = {3.0f, 2.0f};
    d.wheels.resize(2);
    d.wheels[0].brakeMu = 1.0f;
    d.wheels[1].brakeMu = 1.0f;
    d.wheels[1].wheelId = 2;
    d.wheels[1].drive = 1;
    return d;
}

TEST(RaceParts, FittedPartsChangeTheDynamicsAndUpgrades) {
    game::FittedParts fitted;
    fitted.parts[static_cast<std::size_t>(PartCategory::Exhaust)] = 7;  // past the end: the first part
    fitted.parts[static_cast<std::size_t>(PartCategory::Induction)] = 0;
    fitted.parts[static_cast<std::size_t>(PartCategory::Brake)] = 0;
    fitted.parts[static_cast<std::size_t>(PartCategory::Nitro)] = 0;
    fitted.parts[static_cast<std::size_t>(PartCategory::Turbo)] = 0;  // an empty category
    fitted.nitroCharge = 15.0f;
    fitted.gearTuning = 1.0f;
    fitted.spoilerKit = true;
    assets::CarDynamics d = dynamics();
    physics::VehicleUpgrades upgrades;
    game::applyParts(fitted, catalogue(), true, d, upgrades);
    // The factors multiply: 100 x 1.1 x 1.2 gives 132, with the exhaust falling back to its first
    // part.
    EXPECT_FLOAT_EQ(d.maxTorque, 100.0f * 1.1f * 1.2f);
    EXPECT_FLOAT_EQ(d.wheels[0].brakeMu, 2.0f);
    // Full tuning raises the ratio by a tenth, from 3.0 to 3.3.
    EXPECT_FLOAT_EQ(d.gearRatios[0], 3.3f);
    EXPECT_FLOAT_EQ(upgrades.nitroFactor, 1.7f);
    EXPECT_FLOAT_EQ(upgrades.nitroAmount, 15.0f);
    // A slot set in an empty category adds no boost, and it does not count as the stock turbo
    // either, which gives 1.01 below.
    EXPECT_FLOAT_EQ(upgrades.boost, 1.0f);
    ASSERT_EQ(d.airfoils.size(), 1u);
    EXPECT_FLOAT_EQ(d.airfoils[0].force.y, -0.25f);

    physics::VehicleUpgrades stock;
    assets::CarDynamics plain = dynamics();
    game::applyParts({}, catalogue(), true, plain, stock);
    EXPECT_FLOAT_EQ(stock.boost, 1.01f);
    EXPECT_FLOAT_EQ(plain.maxTorque, 100.0f);
}

TEST(RaceParts, RandomPartsDrawPerCategoryThenAWheel) {
    const assets::PartCatalogue parts = catalogue();
    core::CrtRandom random{1};
    std::int32_t horn = 6;
    int draws = 0;
    // Any callable can serve as the generator; this one counts the calls on the way through.
    auto counting = [&] {
        ++draws;
        return random.next();
    };
    const game::FittedParts any = game::randomParts(parts, false, 5, counting, horn);
    // Wheel is itself one of the five filled categories, which is how the count reaches six.
    EXPECT_EQ(draws, 6);  // five non-empty categories and the wheel
    EXPECT_EQ(any.horn, 6);
    // Horns run from 1 to 6, so after 6 the counter goes back to 1.
    EXPECT_EQ(horn, 1);
    EXPECT_FLOAT_EQ(any.nitroCharge, 15.0f);
    EXPECT_EQ(any.parts[static_cast<std::size_t>(PartCategory::Turbo)], -1);

    draws = 0;
    const game::FittedParts best = game::randomParts(parts, true, -1, counting, horn);
    EXPECT_EQ(draws, 1);  // only the wheel
    EXPECT_EQ(best.parts[static_cast<std::size_t>(PartCategory::Exhaust)], 1);
    EXPECT_EQ(best.parts[static_cast<std::size_t>(PartCategory::Brake)], 0);  // no level 3: the last
    EXPECT_EQ(best.horn, 1);
}

TEST(RaceParts, CorneringComesFromTheDrivenWheelsUnlessConfigured) {
    testing_support::TempDir dir;
    // The two keys differ only in case. The lookup for "Abc" must end up with the number and not
    // with the text.
    dir.write("config/car-classes.toml", std::string("[cornering]\nABC = \"x\"\nabc = 1.2\n"));
    core::setLayers({dir.path().string(), {}});
    assets::CarDynamics d = dynamics();
    EXPECT_FLOAT_EQ(game::carCornering("Abc", d), 1.2f);
    // This name has no entry in the file, so the driven wheels decide.
    EXPECT_FLOAT_EQ(game::carCornering("rear", d), 0.95f);
    d.wheels[0].drive = 1;
    EXPECT_FLOAT_EQ(game::carCornering("both", d), 1.1f);
    d.wheels[1].drive = 0;
    EXPECT_FLOAT_EQ(game::carCornering("front", d), 1.0f);

    // A file that does not parse gives every car the class of its driven wheels.
    dir.write("config/car-classes.toml", std::string("[cornering\nabc = 1.2\n"));
    // The car is front-driven by now, so 1.0 shows the fallback, and the result changes without
    // setting the layers again.
    EXPECT_FLOAT_EQ(game::carCornering("abc", d), 1.0f);
    core::setLayers({});
}

}  // namespace
