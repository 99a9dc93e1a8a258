// The generated playable game carries every name the program looks for in the game's files: each
// is found as at start-up with nothing logged, and one taken away is logged once by its key. Its
// career runs on the names found, with the program's numbered lists of cars and routes as they
// ship (empty).
#include <gtest/gtest.h>

#include <filesystem>

#include "career/career.h"
#include "career/career_data.h"
#include "core/crt_random.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "tests/support/log_capture.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_text.h"
#include "tests/support/temp_dir.h"
#include "ui/flow.h"
#include "views/game_names.h"

namespace {

namespace fs = std::filesystem;

class PlayableGameNames : public ::testing::Test {
protected:
    PlayableGameNames() {
        assets::setLanguage(assets::englishLanguage());
        folder = testing_support::writePlayableGame(dir);
        // The program's own configuration as shipped: the flow and the names' settings.
        core::setLayers({TARNVALE_SOURCE_TREE, {}});
        for (const core::GameFiles::ConfigText& text : core::GameFiles::readConfigLayers("frontend.toml"))
            flow.add(text.text, text.source);
        core::GameFiles files(folder);
        files.mount("scripts.dat");
        lines = assets::readGameText(files);
    }
    ~PlayableGameNames() override { core::setLayers({}); }

    static int errors(const testing_support::LogCapture& log) {
        int count = 0;
        for (const auto& [level, text] : log.lines())
            count += level == 3;
        return count;
    }

    testing_support::TempDir dir;
    std::string folder;
    frontend::Flow flow;
    std::vector<std::string> lines;
};

TEST_F(PlayableGameNames, TheProgramFindsEveryNameInTheGeneratedGame) {
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    for (int crew = 1; crew < play::kNamedCrews; ++crew) {
        const auto c = static_cast<std::size_t>(crew);
        EXPECT_EQ(names.leaderPortraits[c].rfind("ui_leader_", 0), 0u) << crew;
        EXPECT_EQ(names.crewPosters[c].rfind("ui_flyer_", 0), 0u) << crew;
        EXPECT_TRUE(fs::is_directory(fs::path(folder) / "movies" / names.leaderFolders[c]) && !names.leaderFolders[c].empty())
            << crew;
    }
    EXPECT_EQ(names.leaderFolders[1].size(), 2u) << "the first leader's folder is two capitals";
    for (const std::string& clip : names.narration)
        EXPECT_EQ(clip.rfind("narr", 0), 0u) << clip;
    EXPECT_FALSE(names.leaderCaption.empty());
    EXPECT_NE(names.garageScene.find("_garage1"), std::string::npos);
    EXPECT_FALSE(names.customDistricts.empty());
    EXPECT_FALSE(names.trackDistricts.empty());
    EXPECT_EQ(names.crewNames[0], "Your crew");
    for (std::size_t crew = 1; crew < names.crewNames.size(); ++crew)
        EXPECT_EQ(names.crewNames[crew], testing_support::playableCrewNames()[crew - 1]) << crew;
    EXPECT_EQ(errors(log), 0);
    for (const auto& [level, text] : log.lines())
        EXPECT_NE(level, 3) << text;
}

TEST_F(PlayableGameNames, ANameTakenAwayIsLoggedOnceByItsKey) {
    const play::GameNames found = play::findGameNames(folder, lines, flow);
    fs::remove_all(fs::path(folder) / "movies" / found.leaderFolders[2]);
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    EXPECT_TRUE(names.leaderFolders[2].empty());
    EXPECT_EQ(names.leaderFolders[3], found.leaderFolders[3]);
    EXPECT_EQ(errors(log), 1);
    EXPECT_EQ(log.count("config/game-names.toml: leader-folders (crew 2): not found in the game's files: movies/", 3), 1);
}

// The crews attend each other's meetings by the names the game's text gives them; without car
// and route numbers the career still starts and its calendar fills, and the log names both lists.
TEST_F(PlayableGameNames, ItsCareerStartsWithItsCrewsAttendingAndTheNumberedListsEmpty) {
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    testing_support::LogCapture log;
    const auto data = game::career::loadCareerData(folder, names);
    for (std::size_t crew = 1; crew < data->crews.size(); ++crew)
        for (std::size_t other = 1; other < data->crews.size(); ++other)
            EXPECT_TRUE(data->crews[crew].file.attends[other]) << crew << " attends " << other;
    EXPECT_EQ(log.count("config/car-table.toml: no number for any car: ", 3), 1);
    EXPECT_GE(log.count("config/record-routes.toml: no number for the route \"", 3), 1);

    core::CrtRandom random{7};
    game::career::Career career{data, random};
    career.startNew("Ann");
    for (int day = 0; day < 20; ++day)
        career.advanceDay();
    EXPECT_GT(career.openEventCount(), 0);
}

}  // namespace
