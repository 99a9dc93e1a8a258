// A two-car race session built on the real GPU device in a window: its frames run the race step
// on the job worker, and deleting the session gives every texture and mesh back to the device.
#include "session/track_session.h"

#include <gtest/gtest.h>

#include "core/jobs.h"
#include "gamedata/languages.h"
#include "tests/support/gpu_test.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"

namespace {

class TrackSessionOnGpu : public testing_support::GpuTest {};

TEST_F(TrackSessionOnGpu, ASprintRunsAndLeavesNothingOnTheDevice) {
    assets::setLanguage(assets::englishLanguage());
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeSessionGame(dir);
    game::RaceSpec spec;
    spec.type = "Sprint";
    spec.location = "loop2";
    spec.laps = 2;
    for (int driver : {0, 1}) {
        game::RaceSpecCar car;
        car.car = testing_support::kRaceGameCar;
        car.driver = driver;
        spec.cars.push_back(car);
    }
    play::TrackSession::Config config;
    config.gameFolder = folder;
    config.trackName = "Docks";
    config.route = 1;
    config.car = testing_support::kRaceGameCar;
    config.race = true;
    config.spec = &spec;
    config.autopilot = true;
    config.withSound = false;
    config.settingsFolder = (dir.path() / "user").string();
    config.screenSettings.gameFolder = folder;
    config.screenSettings.width = 320;
    config.screenSettings.height = 180;
    testing_support::TestWindow input;

    const gfx::Device::Held before = device->holding();
    {
        play::TrackSession session(*device, input, config);
        ASSERT_TRUE(session.driver);
        EXPECT_EQ(session.driver->session.cars.size(), 2u);
        session.driver->session.state = 1;
        session.driver->session.clock = 0;
        for (int i = 0; i < 10; ++i) {
            const physics::VehicleControls controls = session.driver->takeControls(*session.driverActions, 1.0f / 60);
            core::Jobs::Ticket step = core::jobs().start([&] { session.driver->simulate(controls, 1.0f / 60); });
            session.renderReflection();
            step.wait();
            session.driver->place();
        }
        EXPECT_EQ(session.driver->session.steps, 10u);
        EXPECT_GT(device->holding().textures, before.textures);
    }
    const gfx::Device::Held after = device->holding();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.meshes, before.meshes);
}

}  // namespace
