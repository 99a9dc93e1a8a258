// The program started in process on the playable game, as the start-up benchmark starts it: from
// its command line to the first presented front-end frame, where the run stops. A start that logs
// a problem takes another road than a player's, so this start must log none; a window the shipped
// flow gains, or a name or number start-up looks for, that the playable game lacks shows here
// rather than only as a benchmark that stops.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "gamedata/languages.h"
#include "tests/support/display.h"
#include "tests/support/log_capture.h"
#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(FirstFrame, ThePlayableGameStartsInProcessToItsFirstFrameWithNothingLogged) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writePlayableGame(dir);
    const fs::path user = dir.path() / "user";
    // The program's own config/ and data/ lie beside the test program, as beside the benchmark's.
    const std::vector<std::string> args = {"tarnvale", "--game", game.string(), "--settings", user.string(),
                                           "--window", "640x360"};
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    int frames = 0;
    play::RunHooks hooks;
    hooks.framePresented = [&frames] {
        ++frames;
        return false;
    };

    const testing_support::LogCapture log;
    core::forgetArchives();
    int exitCode = -1;
    EXPECT_NO_THROW(exitCode = play::run(static_cast<int>(argv.size()), argv.data(), hooks));
    // What the run made current for the process goes back for the tests after it.
    core::setLayers({});
    assets::setLanguage(assets::englishLanguage());

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(frames, 1) << "the run stops at its first presented frame";
    // Every error the run logged, those said before its log file opened included (the file
    // would also take errors other tests of this process logged before any file was open).
    for (const auto& [level, line] : log.lines())
        if (level >= 3)
            ADD_FAILURE() << line;
}

}  // namespace
