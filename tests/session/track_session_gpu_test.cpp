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
    const game::RaceSpec spec = testing_support::sessionRaceSpec("Sprint", 2, 2);
    play::TrackSession::Config config =
        testing_support::sessionRaceConfig(folder, (dir.path() / "user").string(), &spec);
    config.withSound = false;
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
