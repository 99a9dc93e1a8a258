// The names found in a game folder when it is mounted: leader portraits, clip folders, posters,
// the leader caption, districts, narration clips, the garage scene and the wager window's
// rival-name element; what matched nothing logged once, and the configuration's names used.
#include "views/game_names.h"

#include <gtest/gtest.h>

#include "core/game_files.h"
#include "core/layers.h"
#include "core/text.h"
#include "gamedata/career_crews.h"
#include "gamedata/languages.h"
#include "gamedata/ui_window.h"
#include "tests/support/audio_bank.h"
#include "tests/support/career_files.h"
#include "tests/support/career_windows.h"
#include "tests/support/dat_writer.h"
#include "tests/support/game_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_definition.h"
#include "tests/support/ui_game.h"
#include "tests/support/ui_window.h"
#include "ui/flow.h"
#include "views/game_numbering.h"

namespace {

using testing_support::uiElement;

const std::string kNamesFlow = R"(
[window.cmsbet]
kind = "careerbet"

[window.lostpage]
kind = "menu"

[window.renamed]
kind = "menu"
ui = "gonewindow"
)";

class GameNamesTest : public ::testing::Test {
protected:
    GameNamesTest() {
        assets::setLanguage(assets::englishLanguage());
        lines.assign(600, "");
        lines[109] = "The Salt Herons";
        lines[110] = "Quay Ravens";
        lines[111] = "Fen Lot";
        // The captions of districts 0 and 1, in another order than the crews' and spelt otherwise
        // than their route lines.
        lines[576] = "Quay End";
        lines[577] = "Salt-Marsh";
        // Cars 1 and 2, each the name of two definitions.
        lines[212] = "Twin";
        lines[213] = "Dune";
        flow.add(kNamesFlow, "frontend.toml");
        core::setLayers({(dir.path() / "program").string(), {}});
    }
    ~GameNamesTest() override { core::setLayers({}); }

    // Three rival crews: the first two with a district, a poster, a portrait and a clip folder;
    // the third with a leader whose portrait, poster and folder the game lacks. Cars 1 and 2 each
    // share their name with a second definition: the career's car collection names one of car
    // 1's, and only the arcade's (which names car 1's other) one of car 2's.
    // `attends` gives each crew's attendance lines, crew 1's first.
    std::string writeGame(const std::vector<std::vector<std::string>>& attends = {}) {
        std::vector<testing_support::CareerCrewFixture> crews(3);
        const struct {
            const char* route;
            const char* district;
            std::pair<std::string, std::string> leader;
        } rivals[] = {{"marsh_a", "Saltmarsh", {"Tamsin Orly", "TO"}},
                      {"quay_b", "QuayEnd", {"Brannoc Vey", "Vey"}},
                      {"", "", {"Oda Fen", "Oda"}}};
        for (std::size_t i = 0; i < crews.size(); ++i) {
            crews[i].number = static_cast<std::int32_t>(i + 1);
            if (*rivals[i].route)
                crews[i].circuits = {rivals[i].route};
            crews[i].district = rivals[i].district;
            crews[i].drivers = {rivals[i].leader};
            if (i < attends.size())
                crews[i].attends = attends[i];
        }
        testing_support::DatWriter scripts;
        scripts.stored(assets::englishLanguage().text, testing_support::gameTextFile(lines));
        scripts.stored("cmscrews.txt", testing_support::careerCrewsText(crews));
        scripts.stored("cmscrewmates.txt", std::string("[BeginCrewMate] 0\nName \"Wren Hale\"\n[EndCrewMate]\n"));
        scripts.stored("cardefs.txt", std::string("[BeginCar] twin_traffic \"Twin\"\n[EndCar]\n"
                                                  "[BeginCar] twin \"Twin\"\n[EndCar]\n"
                                                  "[BeginCar] dune \"Dune\"\n[EndCar]\n"
                                                  "[BeginCar] dune_police \"Dune\"\n[EndCar]\n"));
        scripts.stored("cmsplayerscrewcollection.txt", std::string("BeginCar twin\nEndCar\n"));
        scripts.stored("arcadecollection.txt", std::string("BeginCar twin_traffic\nEndCar\nBeginCar dune\nEndCar\n"));
        scripts.write(dir, "game/scripts.dat");

        testing_support::DatWriter ui;
        for (const char* texture : {"ui_leader_tamsin", "ui_leader_brannoc", "ui_flyer_saltherons", "ui_flyer_ravens"})
            ui.stored("textures\\" + std::string(texture) + ".ddt", std::string("texture"));
        ui.stored("windows\\cmsbet.ui", testing_support::writeUiWindow(testing_support::betTalkLayout("BOSSNAME")));
        ui.write(dir, "game/ui.dat");

        testing_support::DatWriter models;
        models.stored("models\\wren_garage1.boh", std::string("model"));
        models.write(dir, "game/models.dat");

        for (const char* folder : {"TO", "Brannoc", "Orly"})
            dir.write("game/movies/" + std::string(folder) + "/_greet1.bik", std::string("clip"));
        dir.write("game/audio/speech/uie/uie.dat",
                  testing_support::writeStreamedBank({{"narrSAL", 0, 1}, {"narrQE", 1, 1}, {"narrCTY", 2, 1}, {"intro", 3, 1}}));

        for (const auto& [track, route] : {std::pair{"Marshes", "marsh_a.wld"}, std::pair{"Quays", "quay_b.wld"}}) {
            testing_support::DatWriter archive;
            archive.stored(core::toLower(track) + ".tdf", testing_support::writeTdf({track, {{route, {}}}}));
            archive.write(dir, "game/tracks/" + std::string(track) + ".dat");
        }
        return (dir.path() / "game").string();
    }

    testing_support::TempDir dir;
    std::vector<std::string> lines;
    frontend::Flow flow;
};

TEST_F(GameNamesTest, FindsEveryNameTheGameHolds) {
    const std::string game = writeGame();
    const play::GameNames names = play::findGameNames(game, lines, flow);

    EXPECT_EQ(names.leaderPortraits[1], "ui_leader_tamsin");
    EXPECT_EQ(names.leaderPortraits[2], "ui_leader_brannoc");
    EXPECT_EQ(names.leaderPortraits[3], "");
    // Crew 1's folder has two capitals (its leader's short name), the others the first name.
    EXPECT_EQ(names.leaderFolders[1], "TO");
    EXPECT_EQ(names.leaderFolders[2], "Brannoc");
    EXPECT_EQ(names.leaderFolders[3], "");
    EXPECT_EQ(names.crewPosters[1], "ui_flyer_saltherons");
    EXPECT_EQ(names.crewPosters[2], "ui_flyer_ravens");
    EXPECT_EQ(names.crewPosters[3], "");
    EXPECT_EQ(names.leaderCaption, "ODA FEN");
    EXPECT_EQ(names.narration[0], "narrCTY");
    EXPECT_EQ(names.narration[1], "narrSAL");
    EXPECT_EQ(names.narration[2], "narrQE");
    EXPECT_EQ(names.narration[3], "");
    EXPECT_EQ(names.garageScene, "wren_garage1");
    EXPECT_EQ(names.trackDistricts, (std::map<std::string, std::string>{{"marshes", "Saltmarsh"}, {"quays", "QuayEnd"}}));
    EXPECT_EQ(names.customDistricts, (std::vector<std::string>{"Quays", "Marshes", "", "", "", "", "", "", ""}));
    ASSERT_EQ(names.routeList.size(), 109u);
    EXPECT_EQ(names.routeList[1], "quay_b");
    EXPECT_EQ(names.routeList[13], "marsh_a");
    // The car collections choose among definitions that share a name, the career's first.
    ASSERT_EQ(names.carTable.size(), static_cast<std::size_t>(play::kNumberedCars + 1));
    EXPECT_EQ(names.carTable[1], "twin");
    EXPECT_EQ(names.carTable[2], "dune");
}

// A district list "custom-race.toml" sets wins over the captions and numbers the routes; the
// found list's faults are then no fault.
TEST_F(GameNamesTest, AConfiguredDistrictListWinsOverTheCaptions) {
    lines[577] = "Moor";
    dir.write("program/config/custom-race.toml", "districts = ['', 'marshes']\n");
    const std::string game = writeGame();
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(game, lines, flow);
    ASSERT_EQ(names.routeList.size(), 109u);
    EXPECT_EQ(names.routeList[1], "");
    EXPECT_EQ(names.routeList[13], "marsh_a");
    EXPECT_EQ(log.count("config/custom-race.toml", 3), 0);
    EXPECT_EQ(log.count("config/record-routes.toml", 3), 0);

    dir.write("program/config/custom-race.toml", "");
    log.clear();
    const play::GameNames found = play::findGameNames(game, lines, flow);
    ASSERT_EQ(found.routeList.size(), 109u);
    EXPECT_EQ(found.routeList[1], "quay_b");
    EXPECT_EQ(found.routeList[13], "");
    EXPECT_EQ(log.count("config/custom-race.toml: districts: no caption, text lines 576 to 584, names the district "
                        "\"Saltmarsh\" of the track \"Marshes\"",
                        3),
              1);
    EXPECT_EQ(log.count("config/custom-race.toml", 3), 1);
}

// What start-up logs of the custom race's districts says what happened, once: a caption that
// repeats one whose district a track already took is told as a repeat, by the district that took
// it, not as a word no track carries; a faulty "custom-race.toml", read at start and again by the
// custom race, is told once with its path and line, as the other configuration files' faults.
TEST_F(GameNamesTest, TheCustomRacesDistrictFaultsAreLoggedOnceAsWhatHappened) {
    const struct {
        const char* name;
        const char* caption578;
        const char* customRace;  // none when empty
        std::string logged;
        const char* notLogged;
    } cases[] = {
        {"a caption repeating a taken one", "QUAY_END", "",
         "config/custom-race.toml: districts: district 2's caption, text line 578, repeats the district \"QuayEnd\" "
         "that district 0's caption, text line 576, already gives the track \"Quays\"; district 2 has no track and "
         "its slots 25 to 36 no route",
         "which no readable track carries"},
        {"a faulty custom-race.toml", "", "# the custom race's districts\ndistricts = ['Quays' 'Marshes']\n",
         "config/custom-race.toml line 2: ", "custom race: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines[578] = c.caption578;
        dir.write("program/config/custom-race.toml", std::string(c.customRace));
        // Each case a start of its own: the configuration set and the game's archives read anew.
        core::setLayers({(dir.path() / "program").string(), {}});
        const std::string game = writeGame();
        core::forgetArchives();
        testing_support::LogCapture log;
        const play::GameNames names = play::findGameNames(game, lines, flow);
        // The custom race reads the districts again.
        EXPECT_EQ(play::districtTracks(names.customDistricts), names.customDistricts);
        EXPECT_EQ(log.count(c.logged, 3), 1) << c.logged;
        EXPECT_EQ(log.count(c.notLogged, 3), 0);
        EXPECT_EQ(names.customDistricts, (std::vector<std::string>{"Quays", "Marshes", "", "", "", "", "", "", ""}));
    }
}

TEST_F(GameNamesTest, EachNameThatMatchedNothingIsLoggedOnceAsAnError) {
    const std::string game = writeGame();
    testing_support::LogCapture log;
    play::findGameNames(game, lines, flow);

    const std::string notFound = ": not found in the game's files: ";
    for (const std::string& line : {
             "config/game-names.toml: leader-portraits (crew 3)" + notFound + "ui_leader_oda",
             "config/game-names.toml: leader-folders (crew 3)" + notFound + "movies/Oda",
             "config/game-names.toml: crew-posters (crew 3)" + notFound + "ui_flyer_fenlot",
             "config/game-names.toml: narration (3)" + notFound + "narr + the code of crew 3's district",
             "config/frontend.toml: window.lostpage" + notFound + "windows\\lostpage.ui",
             "config/frontend.toml: window.renamed.ui" + notFound + "windows\\gonewindow.ui",
         })
        EXPECT_EQ(log.count(line, 3), 1) << line;
    // What was found is not reported.
    for (const char* found : {"(crew 1)", "(crew 2)", "narration (0)", "narration (1)", "narration (2)",
                              "leader-caption", "garage-scene", "bet-rival-name", "window.cmsbet",
                              "config/custom-race.toml: districts"})
        for (const auto& [level, text] : log.lines())
            EXPECT_FALSE(level == 3 && text.find(found) != std::string::npos) << text;
}

TEST_F(GameNamesTest, TheConfigurationGivesWhatTheGameLacksAndSilencesItsLine) {
    dir.write("program/config/game-names.toml", "leader-portraits = ['', '', 'ui_leader_fenna']\n"
                                                "leader-folders = ['', 'Vey', 'Fenna']\n"
                                                "crew-posters = ['', '', 'ui_flyer_lot']\n"
                                                "narration = ['', '', '', 'narrFL']\n"
                                                "garage-scene = 'orly_garage1'\n");
    const std::string game = writeGame();
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames(game, lines, flow);

    EXPECT_EQ(names.leaderPortraits[3], "ui_leader_fenna");
    EXPECT_EQ(names.leaderPortraits[1], "ui_leader_tamsin");
    EXPECT_EQ(names.leaderFolders[2], "Vey");
    EXPECT_EQ(names.leaderFolders[3], "Fenna");
    EXPECT_EQ(names.crewPosters[3], "ui_flyer_lot");
    EXPECT_EQ(names.narration[3], "narrFL");
    EXPECT_EQ(names.garageScene, "orly_garage1");
    for (const char* configured : {"(crew 3)", "narration (3)", "garage-scene"})
        for (const auto& [level, text] : log.lines())
            EXPECT_FALSE(level == 3 && text.find(configured) != std::string::npos) << text;
}

// In another language the crews' names are translated and the language has no speech bank of its
// own: the posters keep the English names' words and the narration the English bank's clips.
TEST_F(GameNamesTest, ATranslationKeepsThePostersAndNarrationOfTheEnglishGame) {
    const std::string game = writeGame();
    assets::Language pseudo;
    pseudo.id = "pseudo";
    pseudo.letter = "p";
    pseudo.text = "pseudo.txt";
    assets::setLanguage(pseudo);
    std::vector<std::string> translated = lines;
    translated[109] = "Les Herons du Sel";
    const play::GameNames names = play::findGameNames(game, translated, flow);
    EXPECT_EQ(names.crewPosters[1], "ui_flyer_saltherons");
    EXPECT_EQ(names.narration[1], "narrSAL");
    EXPECT_EQ(names.narration[0], "narrCTY");
    assets::setLanguage(assets::englishLanguage());
}

// The crew file's attendance lines name the crews as the game's text does (crew c on line 108 + c),
// in English whatever the language; a name the configuration gives wins. A name that still names
// no crew is logged once by the key that gives it, however many crews write it.
TEST_F(GameNamesTest, AttendanceNamesAreTheCrewsTextLinesOrTheirConfiguredNames) {
    lines[108] = "Your Crew";
    const std::string game = writeGame({{"the salt herons", "Quay Ravens", "YOUR CREW"}, {"Fen Lot", "Drowned Men"},
                                        {"drowned men"}});
    const std::string unmatched = "config/game-names.toml: attendance-names: the \"willattendat\" name \"";
    struct Case {
        const char* what;
        std::string configured;       // "game-names.toml", empty for none
        bool translated;              // crew 1's line in another language
        std::vector<std::pair<std::string, std::int32_t>> numbers;
        std::vector<std::string> logged;  // names logged as naming no crew
    } cases[] = {
        {"the text lines", "", false,
         {{"the salt herons", 1}, {"Quay Ravens", 2}, {"YOUR CREW", 0}, {"Fen Lot", 3}, {"drowned men", -1}},
         {"Drowned Men"}},
        {"a translation", "", true, {{"the salt herons", 1}, {"Les Herons du Sel", -1}}, {"Drowned Men"}},
        {"the configuration", "attendance-names = ['', 'Herons', '', '', 'Drowned Men']\n", false,
         {{"Drowned Men", 4}, {"herons", 1}, {"the salt herons", -1}, {"Quay Ravens", 2}},
         {"the salt herons"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("program/config/game-names.toml", c.configured);
        assets::Language pseudo;
        pseudo.id = "pseudo";
        pseudo.letter = "p";
        pseudo.text = "pseudo.txt";
        assets::setLanguage(c.translated ? pseudo : assets::englishLanguage());
        std::vector<std::string> shown = lines;
        if (c.translated)
            shown[109] = "Les Herons du Sel";
        testing_support::LogCapture log;
        const play::GameNames names = play::findGameNames(game, shown, flow);
        assets::setLanguage(assets::englishLanguage());
        for (const auto& [name, number] : c.numbers)
            EXPECT_EQ(assets::crewNumber(name, names.crewNames), number) << name;
        std::size_t count = 0;
        for (const auto& [level, text] : log.lines())
            count += level == 3 && text.rfind(unmatched, 0) == 0;
        EXPECT_EQ(count, c.logged.size());
        for (const std::string& name : c.logged)
            EXPECT_EQ(log.count(unmatched + name + "\"", 3), 1) << name;
    }
}

TEST_F(GameNamesTest, AGameWithoutCrewsOrArchivesLogsEveryNameAndGivesNone) {
    dir.write("game/scripts.dat", std::string("not an archive"));
    testing_support::LogCapture log;
    const play::GameNames names = play::findGameNames((dir.path() / "game").string(), lines, flow);

    EXPECT_EQ(names.leaderPortraits, play::GameNames{}.leaderPortraits);
    EXPECT_TRUE(names.garageScene.empty());
    // Every district keeps its place, with no track and not its caption; no car, route, make,
    // country or district is numbered.
    EXPECT_EQ(names.customDistricts, (std::vector<std::string>{"", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(names.carTable, std::vector<std::string>(play::kNumberedCars + 1, ""));
    EXPECT_TRUE(names.routeList.empty());
    EXPECT_TRUE(names.makes.empty());
    EXPECT_TRUE(names.countries.empty());
    EXPECT_TRUE(names.districts.empty());
    EXPECT_TRUE(names.trackDistricts.empty());
    EXPECT_EQ(log.count("leader-portraits (crew 8)", 3), 1);
    EXPECT_EQ(log.count("config/custom-race.toml: districts", 3), 1);
    EXPECT_EQ(log.count("config/frontend.toml: window.cmsbet", 3), 1);
}

TEST(GameNamesLayout, TheRivalNameIsTheCounterpartOfYourNameBesideBossCar) {
    const auto text = [](const std::string& id, float x, float y) { return uiElement("Text", id, x, y, 0.2f, 0.04f); };
    struct Case {
        std::vector<assets::UiElement> elements;
        std::string expected;
    } cases[] = {
        // Named as a name: taken wherever it lies.
        {{text("YOURNAME", 0.1f, 0.8f), text("YOURCAR", 0.1f, 0.85f), text("BOSSCAR", 0.6f, 0.85f),
          text("DRIVERNAME2", 0.9f, 0.1f), text("CAPTION", 0.6f, 0.8f)},
         "DRIVERNAME2"},
        // Otherwise the text where "YOURNAME" stands from "YOURCAR", moved to "BOSSCAR".
        {{text("YOURNAME", 0.1f, 0.8f), text("YOURCAR", 0.1f, 0.85f), text("BOSSCAR", 0.6f, 0.85f),
          text("LABEL_A", 0.6f, 0.9f), text("LABEL_B", 0.6f, 0.8f)},
         "LABEL_B"},
        // Without "YOURNAME", the text nearest "BOSSCAR"; known texts, arrows and bet boxes never.
        {{text("BOSSCAR", 0.6f, 0.85f), text("CASH", 0.6f, 0.85f), text("BETBOX", 0.6f, 0.85f),
          text("LABEL_C", 0.5f, 0.5f), text("LABEL_D", 0.1f, 0.1f)},
         "LABEL_C"},
        // Not a text element, or no "BOSSCAR": nothing.
        {{text("BOSSCAR", 0.6f, 0.85f), uiElement("Box", "RIVALNAME", 0.6f, 0.8f, 0.1f, 0.1f)}, ""},
        {{text("RIVALNAME", 0.6f, 0.8f)}, ""},
    };
    for (const Case& c : cases) {
        assets::UiWindow layout;
        layout.elements = c.elements;
        EXPECT_EQ(play::findRivalNameElement(layout), c.expected) << c.expected;
    }
}

}  // namespace
