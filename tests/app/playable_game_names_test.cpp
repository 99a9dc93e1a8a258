// The generated playable game carries every name the program looks for in the game's files: each
// is found as at start-up with nothing logged, and one taken away is logged once by its key. Its
// career runs on the names found, with the program's numbered lists of cars and routes as they
// ship: their numbers found in the game's own files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "career/career.h"
#include "career/career_data.h"
#include "career/hosting.h"
#include "career_screens/career_route.h"
#include "core/crt_random.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/text.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "gamedata/ui_window.h"
#include "race/race_track.h"
#include "tests/support/log_capture.h"
#include "tests/support/playable_career.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_text.h"
#include "tests/support/temp_dir.h"
#include "ui/flow.h"
#include "views/game_names.h"
#include "views/game_numbering.h"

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
    // Every leader's portrait is a picture of its own.
    core::GameFiles files(folder);
    files.mount("ui.dat");
    std::set<std::vector<unsigned char>> portraits;
    for (int crew = 1; crew < play::kNamedCrews; ++crew) {
        const auto portrait = files.read("textures\\" + names.leaderPortraits[static_cast<std::size_t>(crew)] + ".ddt");
        ASSERT_TRUE(portrait) << crew;
        portraits.insert(*portrait);
    }
    EXPECT_EQ(portraits.size(), static_cast<std::size_t>(play::kNamedCrews - 1)) << "the leaders' portraits differ";
    EXPECT_EQ(names.crewNames[0], "Your crew");
    for (std::size_t crew = 1; crew < names.crewNames.size(); ++crew)
        EXPECT_EQ(names.crewNames[crew], testing_support::playableCrewNames()[crew - 1]) << crew;
    EXPECT_EQ(errors(log), 0);
    for (const auto& [level, text] : log.lines())
        EXPECT_NE(level, 3) << text;
}

// The respect help's leader caption is the full name of the leader whose portrait the page shows
// beside it, on the caption's row: the name reads as that leader's.
TEST_F(PlayableGameNames, TheRespectHelpShowsThePortraitOfTheLeaderItsCaptionNames) {
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    ASSERT_FALSE(names.leaderCaption.empty());
    const std::string first = core::toLower(names.leaderCaption.substr(0, names.leaderCaption.find(' ')));
    core::GameFiles files(folder);
    files.mount("ui.dat");
    const auto bytes = files.read("windows\\cmsrespecthelp.ui");
    ASSERT_TRUE(bytes);
    const assets::UiWindow help = assets::parseUiWindow(std::string(bytes->begin(), bytes->end()), "cmsrespecthelp");
    const assets::UiElement* caption = help.find("LEADERTXT3");
    ASSERT_TRUE(caption);
    EXPECT_TRUE(std::any_of(help.elements.begin(), help.elements.end(), [&](const assets::UiElement& element) {
        const assets::UiProperty* texture = element.find("Texture");
        const assets::UiProperty* colour = element.find("Colour");
        return texture && !texture->args.empty() && core::toLower(texture->args[0]) == "ui_leader_" + first && colour &&
               !colour->args.empty() && std::stoi(colour->args[0]) > 0 && element.y < caption->y + caption->h &&
               caption->y < element.y + element.h;
    })) << "no portrait of " << names.leaderCaption << " beside it";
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

// The generated game writes no car or route list, no custom race districts and no makes,
// countries or districts: with the program's configuration as it ships the program numbers them
// from the game's files as at start. Its tracks lie in the districts their captions name, in
// another order than the crews' homes give, and the career loads with every car named and defined,
// every crew route numbered (the docks', no rival crew's first circuit, too), the makes, countries and
// districts of its files, and no error of either list in the log.
TEST_F(PlayableGameNames, ItsCareerRunsOnTheNumberingFoundInItsFiles) {
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    play::useFoundNumbering(names, lines);
    EXPECT_EQ(names.customDistricts, (std::vector<std::string>{"Docks", "Quarry", "", "", "", "", "", "", ""}));
    EXPECT_EQ(play::districtTracks(names.customDistricts), names.customDistricts);
    ASSERT_EQ(names.routeList.size(), 109u);
    EXPECT_EQ(names.routeList[1], "Loop2");
    EXPECT_EQ(names.routeList[13], "Ring");
    const auto data = game::career::loadCareerData(folder, names);
    for (std::size_t crew = 1; crew < data->crews.size(); ++crew)
        for (std::size_t other = 1; other < data->crews.size(); ++other)
            EXPECT_TRUE(data->crews[crew].file.attends[other]) << crew << " attends " << other;
    for (std::size_t car = 1; car < data->cars.size(); ++car) {
        EXPECT_EQ(data->cars[car].name, testing_support::kRaceGameCar) << car;
        EXPECT_NE(data->cars[car].def, nullptr) << car;
        EXPECT_EQ(data->cars[car].make, 1) << car;
        EXPECT_EQ(data->cars[car].country, 3) << car;
        EXPECT_GT(data->cars[car].value, 0) << car;
    }
    EXPECT_EQ(data->makes.at(1), "Tarn");
    EXPECT_EQ(data->makes.at(2), "Quill");
    EXPECT_EQ(data->countries.at(3), "Vale");
    EXPECT_EQ(data->districtOf("wharf"), 1);
    EXPECT_EQ(data->districtOf("Pit"), 2);
    EXPECT_EQ(data->crewNames[1], testing_support::playableCrewNames()[0]);
    for (const game::career::CrewData& crew : data->crews)
        for (const auto& route : crew.circuitRoutes)
            EXPECT_GT(route.route, 0);
    EXPECT_EQ(data->crews[1].circuitRoutes.at(1).route, 1) << "the docks' loop, crew 1's second circuit";
    EXPECT_EQ(log.count("custom-race.toml"), 0);
    EXPECT_EQ(log.count("districts.toml"), 0);
    EXPECT_EQ(log.count("car-table.toml"), 0);
    EXPECT_EQ(log.count("record-routes.toml"), 0);
    EXPECT_EQ(log.count("config/career.toml"), 0);
    EXPECT_EQ(log.count("numbered from the game's files: 52 cars and 20 routes; by the configuration: 0 cars and 0 routes", 1), 1);

    core::CrtRandom random{7};
    game::career::Career career{data, random};
    career.startNew("Ann");
    for (int day = 0; day < 20; ++day)
        career.advanceDay();
    EXPECT_GT(career.openEventCount(), 0);
}

// The game's files hold what a real game's do for the career's flyers and the player's own turf:
// every crew's flyer, the player's included, has a colour its letters show in and a logo the game
// holds; the player's crew has circuits and a point-to-point route, its turf the docks, where the
// host set-up opens on a point-to-point meeting whose route a track runs as a point to point, a
// sprint may be set up on a sprint route a track runs, and a new player hosts a circuit race that
// is booked on a route a track holds, its track cost paid.
TEST_F(PlayableGameNames, EveryCrewHasAFlyerAndThePlayersTurfHostsARace) {
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    play::useFoundNumbering(names, lines);
    const auto data = game::career::loadCareerData(folder, names);
    core::GameFiles files(folder);
    files.mount("ui.dat");
    std::set<std::vector<unsigned char>> logos;
    for (std::size_t crew = 0; crew < data->crews.size(); ++crew) {
        SCOPED_TRACE("crew " + std::to_string(crew));
        const std::array<int, 3>& colour = testing_support::kPlayableFlyerColours.at(crew);
        const std::uint32_t rgb = static_cast<std::uint32_t>(colour[0]) << 16 |
                                  static_cast<std::uint32_t>(colour[1]) << 8 | static_cast<std::uint32_t>(colour[2]);
        EXPECT_EQ(data->crewFontColours[crew], 0xFF000000u | rgb) << "an opaque colour";
        EXPECT_EQ(data->crewLogos[crew], testing_support::playableCrewLogo(static_cast<int>(crew)));
        const auto logo = files.read("textures\\" + data->crewLogos[crew] + ".ddt");
        ASSERT_TRUE(logo) << data->crewLogos[crew];
        logos.insert(*logo);
    }
    EXPECT_EQ(logos.size(), data->crews.size()) << "every crew's logo is a picture of its own";

    // The player's turf: the docks' loop, then the quarry's ring, each numbered and on a track.
    const game::career::CrewData& own = data->crews[0];
    ASSERT_EQ(own.circuitRoutes.size(), 2u);
    EXPECT_EQ(data->districtOf(own.file.circuits.front().label), 1) << "the docks";
    EXPECT_EQ(own.circuitRoutes[0].route, 1);
    EXPECT_EQ(own.circuitRoutes[1].route, 13);
    for (const game::career::RouteRef& route : own.circuitRoutes)
        EXPECT_EQ(tarnvale::careerRouteFault(folder, route.route, ""), "") << route.route;

    core::CrtRandom random{11};
    game::career::Career career{data, random};
    career.startNew("Ann");
    // The set-up as it opens: a point-to-point meeting, whose race the host pages book only on a
    // route they can run.
    {
        game::career::Hosting opening(career, career.nextFreeDay());
        EXPECT_EQ(opening.startRace(), 3) << "a point-to-point race";
        ASSERT_TRUE(opening.hasRoute()) << "the turf lists no point-to-point route";
        EXPECT_EQ(tarnvale::careerRouteFault(folder, opening.route().route, opening.routeLine()), "");
        const std::string route = tarnvale::careerRouteName(opening.route().route);
        EXPECT_EQ(game::routeKind(route), 1) << route << " is named as a point-to-point route";
        EXPECT_GE(game::loadRaceTrack(folder, route).spline.finishIndex, 1) << route << " finishes within its lap";
    }
    // A sprint: its heats are booked on the turf's sprint route, which a track runs.
    {
        game::career::Hosting sprint(career, career.nextFreeDay());
        sprint.change(game::career::Hosting::Setting::meetKind, 2);
        EXPECT_EQ(sprint.meetError(), 0) << "a new player may host a sprint there";
        EXPECT_EQ(sprint.startRace(), 5) << "a sprint";
        ASSERT_TRUE(sprint.hasRoute()) << "the turf lists no sprint route";
        EXPECT_EQ(tarnvale::careerRouteFault(folder, sprint.route().route, sprint.routeLine()), "");
        const std::string route = tarnvale::careerRouteName(sprint.route().route);
        EXPECT_EQ(game::routeKind(route), 2) << route << " is named as a sprint route";
        EXPECT_GE(game::loadRaceTrack(folder, route).spline.finishIndex, 1) << route << " finishes within its lap";
    }
    game::career::Hosting host(career, career.nextFreeDay());
    host.change(game::career::Hosting::Setting::meetKind, 1);  // a circuit
    EXPECT_EQ(host.district, 0) << "the player's own turf";
    EXPECT_EQ(host.meetError(), 0) << "a new player may host there";
    EXPECT_EQ(host.startRace(), 4);
    ASSERT_TRUE(host.hasRoute());
    EXPECT_EQ(host.route().route, 1);
    EXPECT_GE(host.attendance(), 2);
    EXPECT_EQ(host.finalError(), 0);
    const std::int32_t money = career.state.player.money;
    const std::int32_t cost = host.trackCost();
    EXPECT_EQ(cost, 1000);
    const std::int32_t slot = host.create();
    ASSERT_GE(slot, 0);
    const game::career::Event& booked = career.state.events.at(static_cast<std::size_t>(slot));
    EXPECT_EQ(booked.hostCrew, 0);
    EXPECT_EQ(booked.route, 1);
    EXPECT_GE(booked.crewCount, 2);
    EXPECT_EQ(career.state.player.money, money - cost);
    EXPECT_EQ(career.state.date, booked.date) << "the career travelled to the meeting";
    for (const auto& [level, text] : log.lines())
        EXPECT_LT(level, 3) << text;
}

// A car line or a maker's line that names nothing of the car definitions is logged with what the
// player can set; a list "career.toml" sets wins over the found one and is not logged.
TEST_F(PlayableGameNames, AWordOrCarNoLineNamesIsLoggedAndAConfiguredListWins) {
    lines[195] = "Make 2";
    lines[211 + 7] = "Fixture Nothing";
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(folder, lines, flow);
    play::useFoundNumbering(names, lines);
    EXPECT_EQ(names.makes.at(18), "Quill");
    EXPECT_EQ(log.count("config/career.toml: makes: no text line 194 to 210 names the maker \"Quill\" of the game's "
                        "files; it is numbered 18 after them",
                        3),
              1);
    EXPECT_EQ(log.count("config/car-table.toml: no number for car 7: no one car definition shows the name of text "
                        "line 218 \"Fixture Nothing\"; the career has no car 7",
                        3),
              1);
    EXPECT_EQ(log.count("config/car-table.toml", 3), 1);

    core::Layers layers{TARNVALE_SOURCE_TREE, {}};
    layers.mods.emplace_back().id = "makes";
    layers.mods.back().folder = (dir.path() / "makes").string();
    dir.write("makes/config/career.toml", std::string("makes = ['none', 'Quill', 'Tarn']\n"));
    dir.write("makes/config/car-table.toml", std::string("7 = 'Racer'\n"));
    core::setLayers(layers);
    log.clear();
    const play::GameNames again = play::findGameNames(folder, lines, flow);
    play::useFoundNumbering(again, lines);
    EXPECT_EQ(log.count("config/career.toml"), 0);
    EXPECT_EQ(log.count("config/car-table.toml"), 0);
    EXPECT_EQ(log.count("numbered from the game's files: 51 cars and 20 routes; by the configuration: 1 cars and 0 routes", 1), 1);
    const auto data = game::career::loadCareerData(folder, again);
    EXPECT_EQ(data->makes, (std::vector<std::string>{"none", "Quill", "Tarn"}));
    EXPECT_EQ(data->cars[7].make, 2);
    EXPECT_EQ(data->cars[7].name, "Racer");
}

}  // namespace
