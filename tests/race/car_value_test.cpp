/*
 * Checks the numbers and tip lines shown around a race: engine power from a torque curve, loading
 * tips, and what a car is worth with its look and parts. Most tests build small inputs in memory.
 * The last one writes a game folder, loads parts and looks from it, and repeats the steps behind
 * the arcade figures so that both routes must agree; entries and looks share the order of the
 * spec's cars.
 */
#include "race/car_value.h"

#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

namespace {

assets::CarDynamics curve(std::vector<float> rpm, std::vector<float> factor, float maxTorque) {
    assets::CarDynamics dynamics;
    dynamics.torqueCurveX = std::move(rpm);
    dynamics.torqueCurveY = std::move(factor);
    dynamics.maxTorque = maxTorque;
    return dynamics;
}

TEST(CarPower, LargestPowerAlongTheCurve) {
    const auto car = curve({1000, 1250}, {0.5f, 1.0f}, 300);
    // Torque 150 at 1000 rpm gives 150 * 104.71976 * 2.8 * 0.00048103448 = 21.157, less 0.5. The
    // end of the curve is left out: 1250 rpm would give about 52.4.
    EXPECT_EQ(game::carBhp(car, 1), 20);  // only 1000 rpm is sampled: 20.657
    EXPECT_NEAR(game::carPower(car, 1), 20.657f, 0.01f);
    EXPECT_EQ(game::carPower(curve({}, {}, 300), 1), 0);
    EXPECT_EQ(game::carBhp(curve({}, {}, 300), 1), 0);
    // A curve that runs backwards yields no sample, so the peak stays 0 and only the 0.5 taken off
    // remains; the whole-number figure stops at 0.
    EXPECT_EQ(game::carPower(curve({2000, 1000}, {1, 1}, 300), 1), -0.5f);
    EXPECT_EQ(game::carBhp(curve({2000, 1000}, {1, 1}, 300), 1), 0);
    // Figures below 1 show as 0.
    const float for09 = (0.9f + 0.5f) / 0.00048103448f / (1000 * 0.10471976f * 2.8f);
    const float for19 = (1.9f + 0.5f) / 0.00048103448f / (1000 * 0.10471976f * 2.8f);
    EXPECT_EQ(game::carBhp(curve({1000, 2000}, {1, 0}, for09), 1), 0);
    EXPECT_EQ(game::carBhp(curve({1000, 2000}, {1, 0}, for19), 1), 1);
}

TEST(CarPower, CurvesReachingBeyondAnyEngineAreDegenerate) {
    // Damaged or modded dynamics texts: each would otherwise be sampled every 250 rpm for ever.
    const float inf = std::numeric_limits<float>::infinity();
    // Adding 250 to a float of -1e30 leaves it unchanged, so a walk from there would never
    // advance.
    const std::vector<float> ends[] = {{1000, inf}, {1000, 1e30f}, {-inf, 1000}, {-1e30f, 1e30f}, {0, 3e7f}};
    for (const auto& x : ends) {
        EXPECT_EQ(game::carPower(curve(x, {1, 1}, 300), 1), -0.5f) << x[0] << ".." << x[1];
        EXPECT_EQ(game::carBhp(curve(x, {1, 1}, 300), 1), 0) << x[0] << ".." << x[1];
    }
    // Twenty million rpm is still walked.
    EXPECT_GT(game::carBhp(curve({0, 2e7f}, {1, 1}, 1), 1), 0);
}

TEST(LoadingTips, KindsPickTheirTipAndBothCyclesAdvance) {
    std::vector<int> draws = {5, 27};
    std::size_t next = 0;
    game::LoadingTips tips([&] { return draws.at(next++ % draws.size()); });
    EXPECT_EQ(tips.pick({"circuit", false, false}), 1850);
    EXPECT_EQ(tips.careerTip, 5);
    EXPECT_EQ(tips.pick({"circuit", false, false}), 1851);
    EXPECT_EQ(tips.careerTip, 6);
    const std::pair<const char*, int> kinds[] = {{"speed", 75}, {"Sprint", 73}, {"timedlap", 76}, {"perfectlap", 74}};
    for (const auto& [kind, line] : kinds)
        EXPECT_EQ(tips.pick({kind, false, false}), line);
    EXPECT_EQ(tips.generalTip, 6);
    const int showOff = tips.pick({"ShowOff", false, false});
    EXPECT_TRUE(showOff == 77 || showOff == 1878 || showOff == 1879);

    game::LoadingTips career([] { return 1; });  // odd draws
    EXPECT_EQ(career.pick({"circuit", true, true}), 1822);
    EXPECT_EQ(career.pick({"circuit", true, false}), 1862 + 2);

    // Building the object must not draw, since an empty function may be held until the first pick
    // calls it.
    game::LoadingTips none{std::function<int()>{}};
    EXPECT_THROW(none.pick({"circuit", false, false}), std::bad_function_call);
}

TEST(CarValue, LookAndPartsAddToTheBase) {
    assets::CarLook look;
    assets::PartCatalogue catalogue;
    EXPECT_EQ(game::carValue(0, look, {}, catalogue), 199);
    look.partChoices[3] = 2;
    // A choice of 2 adds 2 * 500 + 1500. The next case shows that 127 and a negative choice add
    // nothing, while 126 still counts.
    EXPECT_EQ(game::carValue(10000, look, {}, catalogue), 12500);
    look.partChoices[3] = 127;
    look.partChoices[0] = 126;
    look.partChoices[1] = -5;
    EXPECT_EQ(game::carValue(10000, look, {}, catalogue), 10000 + 126 * 500 + 1500);
    look = {};
    look.neonShown = true;
    catalogue.parts[static_cast<std::size_t>(assets::PartCategory::Turbo)].resize(2);
    catalogue.parts[static_cast<std::size_t>(assets::PartCategory::Turbo)][0].cost = 700;
    catalogue.parts[static_cast<std::size_t>(assets::PartCategory::Turbo)][1].cost = 900;
    game::FittedParts fitted;
    fitted.parts[static_cast<std::size_t>(assets::PartCategory::Turbo)] = 5;  // past the end: the first
    fitted.parts[static_cast<std::size_t>(assets::PartCategory::Nitro)] = 0;  // an empty category
    // The sum is 100 for the base, 2000 for the neon and 700 for the first turbo part; the empty
    // category adds nothing.
    EXPECT_EQ(game::carValue(100, look, fitted, catalogue), 2800);
}

TEST(CarValue, ArcadePlayerValueAndPreviewFromTheGameFolder) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, testing_support::makeRaceGame());
    const game::PartsData data = game::loadPartsData(folder);
    game::RaceSpec spec;
    spec.number = 2;
    game::RaceSpecCar rival;
    rival.driver = 1;
    rival.car = testing_support::kRaceGameCar;
    rival.partsLevel = 2;
    game::RaceSpecCar player = rival;
    player.driver = 0;
    // The rival comes first, so the player has to be found by driver 0 and not by position; hence
    // index 1 below.
    spec.cars = {rival, player};
    const auto entries = game::arcadeEntries(spec, {}, &data.catalogue);
    const auto looks =
        game::arcadeLooks(spec, entries, data.cars, data.catalogue, game::loadLookTables(folder));
    EXPECT_EQ(game::arcadePlayerValue(spec, entries, data, folder),
              game::carValue(20000, looks[1], entries[1].parts, data.catalogue));
    EXPECT_EQ(game::arcadePlayerValue(spec, {entries[0]}, data, folder), 0);

    // The preview draws the player's parts one level below the race, from a generator in state 1.
    std::minstd_rand engine(1);
    std::int32_t horn = 1;
    const game::FittedParts previewParts = game::randomParts(data.catalogue, false, 1, engine, horn);
    const game::RaceCar car = game::loadRaceCar(folder, testing_support::kRaceGameCar, previewParts, &data);
    const std::int32_t bhp = game::arcadePreviewBhp(spec, data, folder);
    EXPECT_GT(bhp, 0);
    EXPECT_EQ(bhp, game::carBhp(car.dynamics, car.upgrades.boost));
    spec.cars[1].car = "Nowhere";  // no files: no figure
    EXPECT_EQ(game::arcadePreviewBhp(spec, data, folder), 0);
    spec.cars = {rival};
    EXPECT_EQ(game::arcadePreviewBhp(spec, data, folder), 0);
}

}  // namespace
