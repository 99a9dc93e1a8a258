/*
 * Writes a small game folder to a temporary directory, loads cars and part lists from it and
 * compares them with the stock dynamics from the test support code. The same fitted set is loaded
 * with the parts data and without it, so the difference shows what the catalogue contributes.
 * Further cases spoil or leave out single files to pin down which faults raise an error and which
 * only leave a shape or a category empty. The mod case also sets the global layers and has to
 * clear them again.
 */
#include "race/race_car.h"

#include "core/layers.h"
#include "gamedata/car_dynamics.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using assets::PartCategory;
using testing_support::kRaceGameCar;

// Fitted parts and the catalogue's part lists are both indexed by the category's numeric value, so
// one helper serves both.
constexpr auto slotOf(PartCategory category) { return static_cast<std::size_t>(category); }

// Exhaust, brake and tyre of the sports level (value 1.05), the street nitro, the gearbox
// tuned down and both kits.
game::FittedParts tunedParts() {
    // Slots not set here keep their default, which is why the first test still sees the stock
    // turbo's boost of 1.01.
    game::FittedParts fitted;
    fitted.parts[slotOf(PartCategory::Exhaust)] = 1;
    fitted.parts[slotOf(PartCategory::Brake)] = 1;
    fitted.parts[slotOf(PartCategory::Tyre)] = 7;  // past the end: the street part
    fitted.parts[slotOf(PartCategory::Nitro)] = 0;
    fitted.nitroCharge = 15.0f;
    // Tuning 0 multiplies the first gear ratio by 0.9 in the test below.
    fitted.gearTuning = 0.0f;
    fitted.spoilerKit = true;
    fitted.bumperKit = true;
    return fitted;
}

TEST(RaceCar, LoadsTheCarWithItsShapesDamageAndFittedParts) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, testing_support::makeRaceGame());
    const game::PartsData data = game::loadPartsData(folder);
    // Three parts per category make index 1 valid and index 7 out of range for the fitted set
    // above.
    for (const auto& parts : data.catalogue.parts)
        EXPECT_EQ(parts.size(), 3u);
    ASSERT_NE(data.cars.find("RACER"), nullptr);

    const game::RaceCar car = game::loadRaceCar(folder, kRaceGameCar, tunedParts(), &data);
    const assets::CarDynamics stock = testing_support::roadCarDynamics();
    EXPECT_FALSE(car.shapes.collider.points.empty());
    EXPECT_FALSE(car.shapes.collidee.points.empty());
    EXPECT_TRUE(car.damageShape.hasFront && car.damageShape.hasRear && car.damageShape.hasBonnet);
    EXPECT_FLOAT_EQ(car.cornering, 1.0f);  // front-wheel drive
    EXPECT_FLOAT_EQ(car.upgrades.nitroFactor, 1.2f);
    EXPECT_FLOAT_EQ(car.upgrades.nitroAmount, 15.0f);
    EXPECT_FLOAT_EQ(car.upgrades.boost, 1.01f);  // a stock turbo
    EXPECT_FLOAT_EQ(car.dynamics.maxTorque, stock.maxTorque * 1.05f);
    ASSERT_EQ(car.dynamics.gearRatios.size(), stock.gearRatios.size());
    EXPECT_FLOAT_EQ(car.dynamics.gearRatios[0], stock.gearRatios[0] * 0.9f);
    // One airfoil comes from the spoiler kit and one from the bumper kit.
    EXPECT_EQ(car.dynamics.airfoils.size(), stock.airfoils.size() + 2);
    // The tyre base comes from the dynamics as read, the brake base from the fitted ones.
    float stockTyreMu = 0.0f;
    // There is no break, so with several contacts of kind 2 the last one's value counts.
    for (const auto& contact : stock.contacts)
        if (contact.kind == 2)
            stockTyreMu = contact.lateralMu;
    EXPECT_FLOAT_EQ(car.wearBases[0], stockTyreMu);
    EXPECT_FLOAT_EQ(car.wearBases[1], stock.wheels.back().brakeMu * 1.05f);

    // This loader must give the same dynamics and wear bases while leaving the shapes and damage
    // meshes empty. Comparing the written text checks everything the writer puts out at once.
    const game::RaceCar rated = game::loadCarDynamics(folder, kRaceGameCar, tunedParts(), &data);
    EXPECT_EQ(testing_support::writeCarDynamicsText(rated.dynamics), testing_support::writeCarDynamicsText(car.dynamics));
    EXPECT_TRUE(rated.shapes.collider.points.empty());
    EXPECT_TRUE(rated.damageShape.meshes.empty());
    EXPECT_FLOAT_EQ(rated.wearBases[1], car.wearBases[1]);
}

TEST(RaceCar, WithoutPartsDataNothingIsFitted) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, testing_support::makeRaceGame());
    // The fitted set has no catalogue to be looked up in, so even the kits and the nitro charge
    // have no effect, and the boost is 1.0 instead of 1.01.
    const game::RaceCar car = game::loadRaceCar(folder, kRaceGameCar, tunedParts(), nullptr);
    const assets::CarDynamics stock = testing_support::roadCarDynamics();
    EXPECT_FLOAT_EQ(car.upgrades.boost, 1.0f);
    EXPECT_FLOAT_EQ(car.upgrades.nitroFactor, 1.0f);
    EXPECT_FLOAT_EQ(car.upgrades.nitroAmount, 0.0f);
    EXPECT_EQ(car.dynamics.airfoils.size(), stock.airfoils.size());
    EXPECT_FLOAT_EQ(car.wearBases[1], stock.wheels.back().brakeMu);
}

TEST(RaceCar, MissingAndBadFilesRaiseTheirErrors) {
    // The local variable does not hide the namespace of the same name, because a name before :: is
    // looked up only among namespaces and types.
    auto game = testing_support::makeRaceGame();
    game.scripts["dynamic_Broken.txt"] = testing_support::toBytes("Mass\n");
    // Dented gets the racer's script, so its load passes the dynamics and stops at the junk hull.
    game.scripts["dynamic_Dented.txt"] = game.scripts["dynamic_Racer.txt"];
    game.car.erase("hull.col");  // the racer keeps its wheels but has no hull
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, game);
    testing_support::DatWriter().stored("hull.col", std::string("junk")).write(dir, "cars/Dented.dat");
    // Ghost has an archive but no dynamics script, so both loaders stop with the same message.
    testing_support::DatWriter().write(dir, "cars/Ghost.dat");

    EXPECT_EQ(testing_support::errorText([&] { game::loadRaceCar(folder, "Ghost", {}, nullptr); }),
              "no dynamic_Ghost.txt in scripts.dat");
    EXPECT_EQ(testing_support::errorText([&] { game::loadCarDynamics(folder, "Ghost", {}, nullptr); }),
              "no dynamic_Ghost.txt in scripts.dat");
    EXPECT_NE(testing_support::parseErrorText([&] { game::loadCarDynamics(folder, "Broken", {}, nullptr); })
                  .find("dynamic_Broken.txt"),
              std::string::npos);
    EXPECT_NE(testing_support::parseErrorText([&] { game::loadRaceCar(folder, "Dented", {}, nullptr); }).find("hull.col"),
              std::string::npos);
    // A missing hull is no error, unlike an unreadable one: the car loads with both shapes empty.
    const game::RaceCar bare = game::loadRaceCar(folder, kRaceGameCar, {}, nullptr);
    EXPECT_TRUE(bare.shapes.collider.points.empty());
    EXPECT_TRUE(bare.shapes.collidee.points.empty());
}

TEST(PartsData, ModPartListsJoinAndBadOnesArePassedOver) {
    auto game = testing_support::makeRaceGame();
    game.scripts.erase("ice.txt");
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, game);
    const std::string modFolder = (dir.path() / "mods" / "fast").string();
    // An end marker without its opening one makes this list bad; the good list beside it must
    // still be joined.
    dir.write("mods/fast/parts/a_bad.txt", std::string("[EndMod]\n"));
    dir.write("mods/fast/parts/b_turbo.txt", std::string("[BeginMod] TURBO\nSUPPLIER Mod\nDATAVAL 1.5\n[EndMod]\n"));
    core::Mod mod;
    mod.id = "fast";
    mod.folder = modFolder;
    core::setLayers({dir.path().string(), {mod}});
    const game::PartsData data = game::loadPartsData(folder);
    // The layers are cleared before the checks, so a failing ASSERT cannot leave them set for
    // later tests.
    core::setLayers({});
    EXPECT_TRUE(data.catalogue.parts[slotOf(PartCategory::Ice)].empty());
    const auto& turbos = data.catalogue.parts[slotOf(PartCategory::Turbo)];
    ASSERT_EQ(turbos.size(), 4u);
    EXPECT_EQ(turbos.back().origin, "fast");
    EXPECT_EQ(turbos.back().supplier, "Mod");
}

}  // namespace
