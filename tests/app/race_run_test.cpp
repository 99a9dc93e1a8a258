// The race the main loop runs, over the session game on the recording device: frames update and
// draw the session until the player's finish, and the results read back are the session's own.
#include "app/race_run.h"

#include <gtest/gtest.h>

#include "gamedata/languages.h"
#include "tests/support/recording_device.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"

namespace {

// Steps a race to its finish with fixed frames of a sixtieth of a second, so its pace does not
// hang on the machine's speed, then reads the results back through the same run object.
TEST(RaceRun, AnAutopilotRaceDrawsEachFrameAndHandsBackTheSessionsResults) {
    assets::setLanguage(assets::englishLanguage());
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeSessionGame(dir);
    testing_support::RecordingDevice device;
    testing_support::TestWindow window;

    const game::RaceSpec spec = testing_support::sessionRaceSpec("Circuit", 1, 1);
    play::TrackSession::Config config =
        testing_support::sessionRaceConfig(folder, (dir.path() / "user").string(), &spec);
    config.withSound = false;

    play::RaceRun run(device, window, config);
    EXPECT_TRUE(run.arcadeResults().empty()) << "no result before the finish";
    // Drops whatever building the run has drawn, so that the count below holds only frames from
    // the loop.
    device.frames.clear();
    constexpr float kFrame = 1.0f / 60;
    float clock = 0;
    int frames = 0;
    // The cap of 20000 passes is about 333 seconds of race time; a race that never finishes ends
    // here and is left to the checks on the results.
    for (; frames < 20000 && run.session->outcomes.empty(); ++frames) {
        platform::InputState state;
        window.pollEvents(state);
        ASSERT_EQ(run.update(kFrame), 0) << "the race is not over before its results are left";
        // The clock moves on before drawing, so the first draw gets 1/60, not 0.
        clock += kFrame;
        run.draw(kFrame, clock);
    }
    EXPECT_GE(device.frames.size(), static_cast<std::size_t>(frames)) << "at least one frame drawn per pass";

    const std::vector<game::ArcadeProgress::Result> results = run.arcadeResults();
    // Must stop the test on a mismatch, because the lines below index the first result.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].finished);
    EXPECT_EQ(results[0].place, 1);
    const std::vector<play::TrackSession::CarFinish> finishes = run.carFinishes();
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(finishes[0].finished);
    EXPECT_GT(finishes[0].finishTime, 0.0f);
}

}  // namespace
