/*
 * Runs a dynamometer and a test-drive scene step by step and checks the values they hold after
 * each stretch of time. Both gather the time given to step() in carry and work it off in frames of
 * 1/60 s, so the tests reckon in whole frames plus a remainder. The dynamometer passes through
 * states 0 to 4 while it appends to its torque and power curves. The scene passes through camera
 * shots 0 to 4 while its cars go through phases of their own. The random generators have fixed
 * seeds, which makes the noise in the samples repeatable.
 */
#include "career/dynamometer.h"
#include "career/test_drive_scene.h"

#include "tests/support/car_dynamics_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::career::Dynamometer;
using game::career::TestDriveScene;

constexpr float kWorkshopFrame = 1.0f / 60.0f;

game::RaceCar workshopCar() {
    game::RaceCar car;
    car.dynamics = testing_support::workshopCarDynamics();
    return car;
}

TEST(Dynamometer, StartsOnceAndKeepsTimeBelowAFrame) {
    core::CrtRandom random{3};
    Dynamometer dyno(workshopCar(), false, random);
    EXPECT_EQ(dyno.state, 0);
    dyno.step(0.01f);
    EXPECT_FLOAT_EQ(dyno.carry, 0.01f);
    dyno.start();
    dyno.step(0.01f);  // 0.02 s in all: one frame
    EXPECT_NEAR(dyno.carry, 0.02f - kWorkshopFrame, 1e-6f);
    EXPECT_FLOAT_EQ(dyno.leadIn, 4.0f - kWorkshopFrame);
    dyno.start();
    EXPECT_EQ(dyno.state, 1);
    EXPECT_FLOAT_EQ(dyno.leadIn, 4.0f - kWorkshopFrame);
}

TEST(Dynamometer, NamesReverseNeutralAndForwardGears) {
    core::CrtRandom random{3};
    Dynamometer dyno(workshopCar(), false, random);
    // A forward gear n is stored as n + 1, because 0 is reverse and 1 is neutral; number 5
    // therefore reads "4".
    const std::pair<int, const char*> cases[] = {{0, "R"}, {1, "N"}, {2, "1"}, {5, "4"}};
    for (const auto& [gear, text] : cases) {
        dyno.vehicle->setGear(gear);
        EXPECT_EQ(dyno.gear(), text) << gear;
    }
    // Halves go to the even neighbour: 2.5 gives 2 while 3.5 gives 4.
    EXPECT_EQ(Dynamometer::whole(2.5f), 2);
    EXPECT_EQ(Dynamometer::whole(3.5f), 4);
    EXPECT_EQ(Dynamometer::whole(-2.6f), -3);
}

// Runs a started dynamometer until it stops, at most two minutes; the states entered and the
// state at each warning.
struct DynoRun {
    std::vector<int> states;
    std::vector<int> warnedIn;
    std::vector<int> sampledInGear;
};

DynoRun runToStop(Dynamometer& dyno) {
    DynoRun run;
    run.states.push_back(dyno.state);
    dyno.start();
    // The cap of 7200 frames makes a dynamometer that never reaches state 4 fail the caller's
    // checks instead of hanging the test.
    for (int i = 0; i < 120 * 60 && dyno.state != 4; ++i) {
        // The size before the step shows whether this frame appended a sample; state, warning and
        // gear are read after it.
        const std::size_t samples = dyno.torqueCurve.size();
        dyno.step(kWorkshopFrame);
        if (dyno.state != run.states.back())
            run.states.push_back(dyno.state);
        if (dyno.takeWarning())
            run.warnedIn.push_back(dyno.state);
        if (dyno.torqueCurve.size() != samples)
            run.sampledInGear.push_back(dyno.vehicle->gearbox.gear);
    }
    return run;
}

TEST(Dynamometer, AFullRunSamplesThirdGearAndWarnsAtStartEndAndStop) {
    core::CrtRandom random{11};
    Dynamometer dyno(workshopCar(), false, random);
    EXPECT_EQ(dyno.sampleSpan, 80 + 10);  // 6000 / 74.62 = 80.4
    // Zero columns for 0, 74.62, ... 970.06 rpm, below the curve's 1000.
    ASSERT_EQ(dyno.torqueCurve.size(), 14u);
    EXPECT_EQ(dyno.powerCurve.size(), 14u);
    // Sampling begins at the curve's own first speed and not at the next multiple of the spacing,
    // which would be 14 x 74.62 = 1044.68.
    EXPECT_FLOAT_EQ(dyno.nextSampleRpm, 1000.0f);

    const DynoRun run = runToStop(dyno);
    EXPECT_EQ(run.states, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(run.warnedIn, (std::vector<int>{2, 3, 4}));
    ASSERT_FALSE(run.sampledInGear.empty());
    for (int gear : run.sampledInGear)
        EXPECT_EQ(gear, 4);
    const std::size_t taken = dyno.torqueCurve.size() - 14;
    // runToStop() notes one gear for a frame in which the curve grew, so equal counts mean that no
    // frame appended two samples.
    EXPECT_EQ(run.sampledInGear.size(), taken);
    EXPECT_EQ(dyno.powerCurve.size(), dyno.torqueCurve.size());
    EXPECT_NEAR(dyno.nextSampleRpm, 1000.0f + 74.62f * static_cast<float>(taken), 0.01f);
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(dyno.torqueCurve[i], 0.0f);
    EXPECT_GT(dyno.peakTorque, 10.0f);
    EXPECT_GT(dyno.peakPower, 1.0f);
    EXPECT_GT(dyno.peakSpeed, 36.0f);
    EXPECT_GT(dyno.peakRpm, 0.97f * 6000.0f);
    EXPECT_EQ(dyno.peakRpmShown, Dynamometer::whole(dyno.peakRpm));
}

TEST(Dynamometer, ACarWithoutATorqueCurveHasNoEmptyColumns) {
    game::RaceCar car = workshopCar();
    car.dynamics.torqueCurveX.clear();
    car.dynamics.torqueCurveY.clear();
    core::CrtRandom random{3};
    Dynamometer dyno(car, false, random);
    // With no curve the part that depends on its top speed is 0, and the constant 10 remains.
    EXPECT_EQ(dyno.sampleSpan, 10);
    EXPECT_TRUE(dyno.torqueCurve.empty());
    EXPECT_TRUE(dyno.powerCurve.empty());
    dyno.start();
    dyno.step(1.0f);
    EXPECT_EQ(dyno.state, 1);
}

TEST(Dynamometer, ImperialFiguresDifferOnlyByTheirUnits) {
    // Equal seeds give both runs the same noise; without that the samples could not be compared
    // pair by pair.
    core::CrtRandom metricRandom{29};
    core::CrtRandom imperialRandom{29};
    Dynamometer metric(workshopCar(), false, metricRandom);
    Dynamometer imperial(workshopCar(), true, imperialRandom);
    runToStop(metric);
    runToStop(imperial);
    EXPECT_NEAR(metric.peakSpeed / imperial.peakSpeed, 3.6f / 2.235f, 1e-4f);
    ASSERT_EQ(metric.torqueCurve.size(), imperial.torqueCurve.size());
    EXPECT_EQ(metric.powerCurve, imperial.powerCurve);
    // Each sample is figure + n with the same whole noise n in both runs: metric - 1.355818 x
    // imperial = n x (1 - 1.355818).
    constexpr float kRatio = 1.355818f;
    for (std::size_t i = 14; i < metric.torqueCurve.size(); ++i) {
        // For a figure of 100 and noise 2, metric is 137.5818 and imperial 102; 137.5818 -
        // 138.2934 = -0.7116, and divided by -0.355818 that gives 2 again.
        const float n = (metric.torqueCurve[i] - kRatio * imperial.torqueCurve[i]) / (1.0f - kRatio);
        EXPECT_NEAR(n, std::round(n), 0.01f) << i;
        EXPECT_GE(std::round(n), -5.0f) << i;
        EXPECT_LE(std::round(n), 3.0f) << i;
    }
}

TEST(TestDriveScene, WithoutCarsTheCameraRunsItsShotsToTheEnd) {
    TestDriveScene scene({});
    EXPECT_EQ(scene.engineLevel(), 1.0f);
    scene.step(0.01f);
    EXPECT_EQ(scene.shot, 0);
    // The frame that enters a shot does not count against it, so shot 1 still has its full 5 s.
    scene.step(0.02f);  // 0.03 s: one frame, with a frame's remainder kept
    EXPECT_EQ(scene.shot, 1);
    EXPECT_FLOAT_EQ(scene.shotTime, 5.0f);
    EXPECT_NEAR(scene.carry, 0.03f - kWorkshopFrame, 1e-6f);

    TestDriveScene show({});
    // Doubling a float is exact, so 1/30 s is two frames with nothing carried: the first enters
    // shot 1, the second takes 1/60 s off it.
    show.step(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(show.shotTime, 5.0f - kWorkshopFrame);  // two frames
    std::vector<int> shots = {show.shot};
    int frames = 2;
    // 18 s is 1080 frames; the cap of 1140 leaves one second to spare.
    for (; frames < 19 * 60 && show.shot != 4; ++frames) {
        show.step(kWorkshopFrame);
        EXPECT_GE(show.fadeShown, 0.0f);
        EXPECT_LE(show.fadeShown, 1.0f);
        if (show.shot != shots.back())
            shots.push_back(show.shot);
    }
    EXPECT_EQ(shots, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_NEAR(static_cast<float>(frames) * kWorkshopFrame, 18.0f, 0.1f);
    EXPECT_EQ(show.engineLevel(), 1.0f);
}

TEST(TestDriveScene, FewCarsStandNearerAndAFifthTakesTheFirstPlace) {
    const game::RaceCar car = workshopCar();
    // The expected point also goes through Vehicle::place(), so anything place() does to a
    // position affects both sides of the comparison alike.
    const auto placed = [&](core::Vec3 at) {
        physics::Vehicle v(car.dynamics, car.upgrades, car.shapes);
        v.place(at, 0.0f);
        return v.placedPosition;
    };
    const auto expectAt = [](const physics::Vec3& got, const physics::Vec3& want) {
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.z, want.z);
    };
    const TestDriveScene two({&car, &car});
    expectAt(two.cars[0].vehicle->placedPosition, placed({0, 1, 100}));
    expectAt(two.cars[1].vehicle->placedPosition, placed({824, 1, 100}));
    const TestDriveScene five({&car, &car, &car, &car, &car});
    expectAt(five.cars[2].vehicle->placedPosition, placed({824, 1, -200}));
    expectAt(five.cars[4].vehicle->placedPosition, placed({0, 1, 400}));
    EXPECT_EQ(five.cars[4].phaseTime, 11.0f);
}

TEST(TestDriveScene, SelectCutsToTheNextShotAndMovesEveryCarOn) {
    const game::RaceCar car = workshopCar();
    TestDriveScene scene({&car, &car});
    scene.step(kWorkshopFrame);
    ASSERT_EQ(scene.shot, 1);
    scene.select();
    scene.step(kWorkshopFrame);
    EXPECT_EQ(scene.shot, 2);
    EXPECT_FLOAT_EQ(scene.shotTime, 5.0f);
    for (const TestDriveScene::Car& c : scene.cars) {
        EXPECT_EQ(c.phase, 1);
        EXPECT_FLOAT_EQ(c.phaseTime, 1.0f);
    }
    scene.select();
    scene.step(kWorkshopFrame);
    EXPECT_EQ(scene.shot, 3);
    EXPECT_EQ(scene.fadeShown, 1.0f);
    // Leaving shot 3 takes effect inside select() itself: shot 4 is expected without a further
    // step().
    scene.select();
    EXPECT_EQ(scene.shot, 4);
}

TEST(TestDriveScene, TheCarRevsRollsAndDrivesAway) {
    const game::RaceCar car = workshopCar();
    TestDriveScene scene({&car});
    const float startZ = scene.cars[0].vehicle->placedPosition.z;
    bool revved = false;
    for (int i = 0; i < 22 * 60; ++i) {
        scene.step(kWorkshopFrame);
        // The phase is part of the test so that high revs while driving off later do not pass for
        // the revving of phase 1.
        if (scene.cars[0].phase == 1 && scene.cars[0].vehicle->rpm() > 3000.0f)
            revved = true;
    }
    EXPECT_TRUE(revved);
    EXPECT_GE(scene.cars[0].phase, 7);
    EXPECT_EQ(scene.engineLevel(), 0.3f);
    EXPECT_GT(scene.cars[0].vehicle->forwardSpeed(), 5.0f);
    // state.position is compared with the starting place without regard to sign, so driving off
    // either way along z will do.
    EXPECT_GT(std::abs(scene.cars[0].vehicle->state.position.z - startZ), 5.0f);
}

}  // namespace
