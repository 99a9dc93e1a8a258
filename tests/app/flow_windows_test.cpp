// Every window of the program's shipped screen flow opened once on the playable game, by the
// flow file's own list: the real front end with the career's screens over a profile with a
// career begun, each window gone to, stepped and drawn, with no error in the log but those a
// window without its race or its context is expected to give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "core/layers.h"
#include "gamedata/game_text.h"
#include "tests/app/career_walk_fixture.h"
#include "tests/support/playable_game.h"
#include "views/game_names.h"
#include "views/game_numbering.h"

namespace {

namespace fs = std::filesystem;

class FlowWindowsTest : public career_walk::CareerWalkTest {
protected:
    void SetUp() override {
        CareerWalkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The playable game and the configuration it comes with, in place of the walk's.
        settings.gameFolder = testing_support::writePlayableGame(playableDir);
        const fs::path program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, programDir.path());
        core::setLayers({program.parent_path().string(), {}});
        // The names the game's files carry, found as the program finds them at start.
        core::GameFiles files(settings.gameFolder);
        files.mount("scripts.dat");
        const std::vector<std::string> lines = assets::readGameText(files);
        settings.names = play::findGameNames(settings.gameFolder, lines, career_walk::shippedFlow());
        play::useFoundNumbering(settings.names, lines);
        onRace = nullptr;
    }

    testing_support::TempDir playableDir;
    testing_support::TempDir programDir;
};

TEST_F(FlowWindowsTest, EveryWindowOfTheShippedFlowOpensAndDrawsOnThePlayableGame) {
    const frontend::Flow flow = career_walk::shippedFlow();
    startFrontEnd("mainmenu");
    // The career begun from the main menu's third item, its fly-by skipped.
    press(kDown, 2, 2);
    press(kSelect);
    ASSERT_TRUE(glue->career()) << "the career opened";
    ASSERT_TRUE(reach("cmsflyby"));
    press(kSelect);
    ASSERT_TRUE(reach("cmsmainmenu"));

    log.clear();
    std::vector<std::string> unopened;
    for (const auto& [name, entry] : flow.windows) {
        SCOPED_TRACE(name);
        frontEnd->requestMove(frontend::Navigator::Move::Goto, name);
        passes(12);
        // A window may move on by itself (a timed page, a loading page without its race, a shop
        // page without a car chosen): it must have opened, as the front end's log says.
        if (!log.has("front end: " + name + " ("))
            unopened.push_back(name);
        // A message the window asked is answered by its first choice ("no" for a question).
        for (int i = 0; i < 3 && !shownMessage().empty(); ++i)
            press(kSelect);
    }
    EXPECT_EQ(unopened, std::vector<std::string>());
    for (const auto& [level, line] : log.lines())
        if (level >= 3)
            ADD_FAILURE() << line;
}

}  // namespace
