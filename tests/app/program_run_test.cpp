// The program as a player starts it on a small game: start-up runs into the front end, the main
// loop shows the first window, and closing the window shuts everything down in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/dat_writer.h"
#include "tests/support/display.h"
#include "tests/support/program_run.h"
#include "tests/support/session_game.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A flow of one window, shown with one of the session game's layouts.
constexpr char kOneWindowFlow[] = R"([window.disclaimer]
ui = "hud_race_complete"
kind = "menu"
)";

TEST(ProgramRun, StartsIntoTheFrontEndAndShutsDownWhenTheWindowCloses) {
    SKIP_WITHOUT_DISPLAY();
    const testing_support::TempDir dir;
    const fs::path game = testing_support::writeSessionGame(dir);
    for (const char* archive : {"scripts.dat", "ui.dat", "textures.dat", "mesh.dat", "models.dat", "effects.dat",
                                "carmesh.dat", "cartextures.dat"})
        if (!fs::exists(game / archive))
            testing_support::DatWriter().write(dir, fs::relative(game / archive, dir.path()).string());
    for (const char* folder : {"cars", "tracks"})
        fs::create_directories(game / folder);
    const std::string before = testing_support::readFileText(game / "scripts.dat");

    const fs::path programFolder = dir.path() / "program";
    fs::create_directories(programFolder / "config");
    fs::copy_file(TARNVALE_PROGRAM, programFolder / "tarnvale");
    std::ofstream(programFolder / "config" / "frontend.toml") << kOneWindowFlow;
    const fs::path settings = dir.path() / "user";

    testing_support::ProgramRun run;
    run.program = (programFolder / "tarnvale").string();
    run.args = {"--game", game.string(), "--settings", settings.string(), "--window", "640x360"};
    run.environment = {{"SDL_AUDIO_DRIVER", "dummy"}};
    run.whileRunning = [](int pid) { testing_support::closeWindowsOf(pid); };
    const testing_support::ProgramResult result = testing_support::runProgram(run);

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(settings / "settings.toml"));
    const fs::path log = settings / "tarnvale.log";
    EXPECT_EQ(fs::exists(log) ? testing_support::readFileText(log) : std::string(), "");
    EXPECT_EQ(testing_support::readFileText(game / "scripts.dat"), before);
}

}  // namespace
