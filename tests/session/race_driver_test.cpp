// The race driver over the race game folder built in code: its cars, car models and race model,
// restarts, controls, the race report and the followed car.
#include "session/race_driver.h"

#include "race/race_track.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_game.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The game folder is built once for the whole suite, while the recording device is new for each
// test because GoogleTest makes a fresh fixture object every time. Each driver is handed the
// address of the shared mesh, so game_ has to outlive the drivers; it does, as they are locals of
// the test bodies.
class RaceDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new testing_support::RaceGameOnDisk;
    }
    static void TearDownTestSuite() {
        delete game_;
    }

    // Car 0 is the player's only when withPlayer is set, and a driver number equals the entry's
    // index either way. For entries(true, 3) the drivers are 0, 1 and 2; zero cars give an empty
    // list.
    static std::vector<game::RaceEntry> entries(bool withPlayer, int cars) {
        std::vector<game::RaceEntry> list;
        for (int i = 0; i < cars; ++i) {
            game::RaceEntry entry;
            entry.name = testing_support::kRaceGameCar;
            entry.player = withPlayer && i == 0;
            entry.driver = entry.player ? 0 : i;
            list.push_back(entry);
        }
        return list;
    }

    // The 2 is the lap count, which the report test reads back as "lap 1/2". With countdown false
    // the session starts in state 1 at clock 0 instead of state 0 at -6 seconds.
    std::unique_ptr<play::RaceDriver> makeDriver(bool withPlayer, int cars, bool countdown = true) {
        return std::make_unique<play::RaceDriver>(device, game_->folder, game_->track.spline, &game_->mesh, entries(withPlayer, cars), 2,
                                                  countdown, nullptr, nullptr);
    }

    testing_support::RecordingDevice device;
    static testing_support::RaceGameOnDisk* game_;
};

testing_support::RaceGameOnDisk* RaceDriverTest::game_ = nullptr;

TEST_F(RaceDriverTest, BuildsTheCarsModelsAndRaceModel) {
    auto driver = makeDriver(true, 3);
    ASSERT_EQ(driver->cars.size(), 3u);
    ASSERT_EQ(driver->session.cars.size(), 3u);
    ASSERT_EQ(driver->models.size(), 3u);
    EXPECT_FALSE(driver->models[0]) << "the player's car uses the display model";
    EXPECT_TRUE(driver->models[1] && driver->models[2]);
    EXPECT_EQ(driver->wheelSpin.size(), 3u);
    EXPECT_FLOAT_EQ(driver->session.clock, -6.0f);
    EXPECT_EQ(driver->session.state, 0);
    EXPECT_EQ(driver->viewedIndex(), 0);
    ASSERT_TRUE(driver->playerInput);
    // 1.625 lies midway between the two values the restart test checks: 2.45 at steering
    // sensitivity 0 and 0.8 at sensitivity 3.
    EXPECT_NEAR(driver->playerInput->exponent, 1.625f, 1e-5f);

    auto noCountdown = makeDriver(true, 1, false);
    EXPECT_EQ(noCountdown->session.state, 1);
    EXPECT_FLOAT_EQ(noCountdown->session.clock, 0.0f);
}

TEST_F(RaceDriverTest, WithoutAPlayerCarNoControlsNoReportAndTheWatchedCarWraps) {
    auto driver = makeDriver(false, 2, false);
    const input::Actions actions({}, "DRIVER1", input::Seat{});
    const physics::VehicleControls none = driver->takeControls(actions, 1.0f / 60);
    EXPECT_EQ(none.throttle, 0);
    EXPECT_FALSE(none.nitro);
    // The viewed number may lie outside the car list, and viewedIndex wraps it: with two cars both
    // -1 and 5 become 1. A plain C++ remainder would keep -1 negative.
    driver->viewed = -1;
    EXPECT_EQ(driver->viewedIndex(), 1);
    driver->viewed = 5;
    EXPECT_EQ(driver->viewedIndex(), 1);
    testing_support::LogCapture log;
    driver->report(3);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RaceDriverTest, ReportCountsDownOncePerSecondThenSaysGo) {
    auto driver = makeDriver(true, 2);
    testing_support::LogCapture log;
    // The number logged is the seconds left, rounded up: -2.9 and -2.5 both give 3, -1.9 gives 2,
    // -0.4 and -0.1 give 1. A number that comes up again adds no second line.
    for (float clock : {-4.0f, -2.9f, -2.5f, -1.9f, -0.4f, -0.1f}) {
        driver->session.clock = clock;
        driver->report(0.1f);
    }
    driver->session.state = 1;
    driver->session.clock = 0.1f;
    driver->report(0.1f);
    driver->report(0.1f);
    EXPECT_EQ(log.count("3...", 0), 1);
    EXPECT_EQ(log.count("2...", 0), 1);
    EXPECT_EQ(log.count("1...", 0), 1);
    EXPECT_EQ(log.count("GO!", 0), 1);
    driver->report(2.0f);
    EXPECT_TRUE(log.has("lap 1/2, position ", 1));

    auto freeDrive = makeDriver(true, 1, false);
    // Above 100 laps the drive counts as endless and gets no lap line; exactly 100 still does.
    freeDrive->session.laps = 101;
    log.clear();
    freeDrive->report(3);
    EXPECT_TRUE(log.lines().empty());
    freeDrive->session.laps = 100;
    freeDrive->report(3);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(RaceDriverTest, RestartMakesAFreshRaceModelWithTheKeptSettings) {
    auto driver = makeDriver(true, 2);
    // Moves the first session on, so that the clock and the step count checked below can only come
    // from a new one.
    driver->simulate({}, 0.5f);
    // These are set on the driver, not on its session: restart builds a new session and hands them
    // over, which is why the checks read them from the session.
    driver->wet = true;
    driver->challenge = 3;
    driver->challengeTarget = 60;
    driver->steeringSensitivity = 0;
    driver->showOffTime = 2;
    driver->restart(3, nullptr);
    EXPECT_EQ(driver->session.cars.size(), 2u);
    EXPECT_FLOAT_EQ(driver->session.clock, -3.0f);
    EXPECT_EQ(driver->session.state, 0);
    EXPECT_EQ(driver->session.steps, 0u);
    EXPECT_TRUE(driver->session.wet);
    EXPECT_EQ(driver->session.challenge, 3);
    EXPECT_FLOAT_EQ(driver->session.showOffTime, 2.0f);
    EXPECT_EQ(driver->session.laps, 9999) << "a show-off run on a route without a finish is endless";
    EXPECT_NEAR(driver->playerInput->exponent, 2.45f, 1e-5f);
    driver->steeringSensitivity = 3;
    // A countdown of 0 seconds goes straight to state 1, where 3 seconds gave state 0 at clock -3.
    driver->restart(0, nullptr);
    EXPECT_NEAR(driver->playerInput->exponent, 0.8f, 1e-5f);
    EXPECT_EQ(driver->session.state, 1);
    EXPECT_EQ(driver->countdownShown, -1);
}

TEST_F(RaceDriverTest, SimulateStepsTheRaceAndKeepsWheelAnglesInAHalfTurn) {
    auto driver = makeDriver(true, 2, false);
    physics::VehicleControls full;
    full.throttle = 1;
    for (int i = 0; i < 120; ++i) {
        driver->simulate(full, 1.0f / 60);
        driver->place();
    }
    EXPECT_EQ(driver->session.steps, 120u);
    // Two seconds of full throttle turn the wheels, and the stored angles must stay between minus
    // and plus pi instead of adding up.
    for (const auto& wheels : driver->wheelSpin)
        for (float angle : wheels) {
            EXPECT_GE(angle, -static_cast<float>(M_PI));
            EXPECT_LE(angle, static_cast<float>(M_PI));
        }
    EXPECT_GT(driver->session.cars[0].vehicle->forwardSpeed(), 1.0f);
    const game::FeedbackCar feedback = driver->feedbackCar();
    // The feedback speed is the length of the whole local velocity, so sideways sliding counts
    // too, unlike in forwardSpeed.
    EXPECT_NEAR(feedback.speed, physics::length(driver->session.cars[0].vehicle->localVelocity()), 1e-4f);
}

TEST(RaceDriverDamage, ReportNamesAreaDamageAndFaults) {
    game::CarDamage damage;
    EXPECT_EQ(play::RaceDriver::damageReport(damage), "");
    damage.turboBlown = true;
    EXPECT_EQ(play::RaceDriver::damageReport(damage), "") << "faults without area damage say nothing";
    // Each area is reported as a twentieth of its damage: 10 gives 0.50 and 4 gives 0.20. The
    // faults come out in the report's own order, with the leak before the turbo although the turbo
    // was set first.
    damage.groupDamage = {10, 0, 4};
    damage.nitrousLeak = true;
    damage.steeringDamaged = true;
    EXPECT_EQ(play::RaceDriver::damageReport(damage),
              ", damage front 0.50 rear 0.00 bonnet 0.20, nitrous leak, turbo blown, steering damaged");
}


TEST_F(RaceDriverTest, CarColoursAndMapMarkersComeFromTheModelsPaint) {
    auto driver = makeDriver(true, 3);
    const std::array<float, 3> blue{0, 0, 1};
    const std::array<float, 3> green{0, 1, 0};
    const std::array<float, 3> white{1, 1, 1};
    driver->models[1]->bodyColour = blue;
    driver->models[2]->bodyColour = green;
    // The screen view reads the live driver, so the model changes made further down show through
    // it without building another view.
    const play::RaceScreenCars screenCars(*driver);
    const play::RaceScreenDriver& screen = screenCars;
    EXPECT_EQ(screen.carColour(0), white) << "no own model and no display model";
    EXPECT_EQ(screen.carColour(1), blue);
    EXPECT_EQ(screen.carColour(2), green);

    auto markers = screen.mapMarkers();
    ASSERT_EQ(markers.size(), 3u);
    const int order[] = {1, 2, 0};
    for (int m = 0; m < 3; ++m) {
        const core::Vec3 at = driver->session.drawnPlacement(order[m]).translation();
        EXPECT_EQ(markers[static_cast<std::size_t>(m)].position.x, at.x) << m;
        EXPECT_EQ(markers[static_cast<std::size_t>(m)].position.z, at.z) << m;
    }
    EXPECT_EQ(markers[0].colour, blue);
    EXPECT_EQ(markers[1].colour, green);
    EXPECT_EQ(markers[2].colour, (std::array<float, 3>{1, 0, 0})) << "the player's car last, red without a model";

    // The display car model paints the cars without a model of their own.
    driver->playerModel = driver->models[2].get();
    // Car 1 now has no model of its own and takes the display model's green. The order is own
    // model, then display model, then a fixed colour: white from carColour, red for the player's
    // marker.
    driver->models[1].reset();
    EXPECT_EQ(screen.carColour(0), green);
    EXPECT_EQ(screen.carColour(1), green);
    markers = screen.mapMarkers();
    EXPECT_EQ(markers[0].colour, green);
    EXPECT_EQ(markers[2].colour, green);
    driver->playerModel = nullptr;  // the model is still owned by the driver

    EXPECT_EQ(&screen.session(), &driver->session);
    driver->replaying = true;
    EXPECT_TRUE(screen.replaying());
    EXPECT_FALSE(screen.recording());
    EXPECT_EQ(screen.viewedIndex(), 0);
}

}  // namespace
