// The playable game that tests and people try the program on: it holds a window for every window
// of the program's shipped screen flow, the menus with the words the flow routes, a font for every
// size tier, and controls that drive the car from the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/menu_pass.h"
#include "career_screens/career_bet_scene.h"
#include "career_screens/career_text.h"
#include "career/advice.h"
#include "career/car_rules.h"
#include "career/career_race.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/crt_random.h"
#include "core/text.h"
#include "gamedata/part_catalogue.h"
#include "menus/arcade_progress.h"
#include "menus/custom_race.h"
#include "gamedata/ui_captions.h"
#include "gamedata/arcade_races.h"
#include "gamedata/car_defs.h"
#include "gamedata/car_groups.h"
#include "gamedata/career_crews.h"
#include "gamedata/d8f_font.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/game_text.h"
#include "gamedata/languages.h"
#include "gamedata/lap_records.h"
#include "gamedata/numbered_list.h"
#include "gamedata/ui_captions.h"
#include "gamedata/ui_window.h"
#include "platform/control_names.h"
#include "platform/controls_loading.h"
#include "race/race_parts.h"
#include "race/race_session.h"
#include "race/race_track.h"
#include "scene/car_model.h"
#include "scene/track_model.h"
#include "session/race_map.h"
#include "session/race_screen.h"
#include "session/race_time.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/career_files.h"
#include "tests/support/gpu_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/playable_career.h"
#include "tests/support/playable_track.h"
#include "tests/support/recording_device.h"
#include "tests/support/screen_text.h"
#include "tests/support/playable_game.h"
#include "tests/support/race_game.h"
#include "tests/support/playable_windows.h"
#include "tests/support/race_fixture.h"
#include "tests/support/temp_dir.h"
#include "ui/flow.h"
#include "ui/ui_screen.h"
#include "views/front_end_window.h"
#include "views/game_names.h"
#include "views/game_numbering.h"
#include "views/movie_player.h"
#include "views/turntable_view.h"

namespace {

namespace fs = std::filesystem;

frontend::Flow playableShippedFlow() {
    frontend::Flow flow;
    flow.add(testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/config/frontend.toml"),
             "frontend.toml");
    return flow;
}

class PlayableGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing_support::writePlayableGame(dir);
        files.emplace(folder);
        files->mount("ui.dat");
        files->mount("scripts.dat");
    }
    std::optional<assets::UiWindow> layout(const std::string& window) {
        const auto bytes = files->read("windows\\" + core::toLower(window) + ".ui");
        if (!bytes)
            return std::nullopt;
        return assets::parseUiWindow(std::string(bytes->begin(), bytes->end()), window);
    }
    // The actions of a menu element's items.
    static std::vector<std::string> menuWords(const assets::UiElement& menu) {
        std::vector<std::string> words;
        for (const assets::UiProperty& property : menu.properties)
            if (core::toLower(property.name) == "additem" && property.args.size() > 2)
                words.push_back(property.args[2]);
        return words;
    }

    // The routes as the program numbers them from the game's files, with its configuration as it
    // ships.
    std::vector<std::string> numberedRoutes() {
        core::setLayers({TARNVALE_SOURCE_TREE, {}});
        std::vector<std::string> list =
            play::findGameNames(folder, assets::readGameText(*files), playableShippedFlow()).routeList;
        core::setLayers({});
        return list;
    }

    testing_support::TempDir dir;
    std::string folder;
    std::optional<core::GameFiles> files;
};

TEST_F(PlayableGameTest, HoldsEveryWindowOfTheShippedFlowWithTheWordsItsMenusRoute) {
    const frontend::Flow flow = playableShippedFlow();
    ASSERT_GT(flow.windows.size(), 90u);
    std::set<std::array<int, 3>> papers;
    for (const auto& [name, entry] : flow.windows) {
        SCOPED_TRACE(name);
        const std::optional<assets::UiWindow> window = layout(entry.get("ui", name));
        ASSERT_TRUE(window) << "no window in ui.dat";
        ASSERT_FALSE(window->elements.empty());
        EXPECT_EQ(core::toLower(window->elements.front().id), "frame_paper");
        EXPECT_TRUE(papers.insert(testing_support::playableColour(name)).second) << "a paper of its own colour";
        const auto captions = files->read("windows\\english\\" + core::toLower(name) + ".eng");
        EXPECT_TRUE(captions) << "captions in English";

        // Every word of the options menu (as the game's menu words its items) goes somewhere.
        if (core::toLower(entry.get("kind", "")) == "optionsmenu") {
            const assets::UiElement* menu = window->find("MENU");
            ASSERT_TRUE(menu);
            for (const std::string& word : menuWords(*menu)) {
                EXPECT_TRUE(flow.route(name, word)) << word;
            }
        }
        // A plain menu window offers every word its flow entry routes, but the ways back.
        if (core::toLower(entry.get("kind", "")) != "menu")
            continue;
        const assets::UiElement* menu = window->find(entry.get("menu", "MENU"));
        ASSERT_TRUE(menu);
        const std::vector<std::string> words = menuWords(*menu);
        for (const auto& [word, route] : flow.routes.at(name)) {
            if (word != "back" && word != "left" && word.rfind("career_", 0) != 0) {
                EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
            }
        }
    }
    // The main menu reaches the career through its own word, whose outcome picks the route.
    const std::optional<assets::UiWindow> main = layout("mainmenu");
    ASSERT_TRUE(main && main->find("MENU"));
    const std::vector<std::string> words = menuWords(*main->find("MENU"));
    EXPECT_NE(std::find(words.begin(), words.end(), "cmshub"), words.end());
}

// The game text lines the program's pages read, by what reads them (first and last line of each
// run): a page shows a line's number where the game's text leaves it without words.
struct ReadLines {
    int first = 0;
    int last = 0;
    const char* readBy = "";
};
const ReadLines kProgramLines[] = {
    {21, 21, "options menu: controls"},
    {29, 33, "race display and results: continue, laps"},
    {35, 41, "race display and results: gaps, place endings"},
    {43, 43, "race display: target"},
    {45, 47, "race display: speed"},
    {65, 65, "custom race: opponents"},
    {67, 72, "custom race and arcade: time of day, weather"},
    {73, 77, "loading tips"},
    {78, 90, "race display, pause menu, questions, grid walk"},
    {96, 103, "parts shop, dyno"},
    {105, 108, "yes and no, the bet's menu, crew names"},
    {109, 145, "crews, months, race kinds"},
    {147, 152, "race kinds"},
    {155, 155, "grid walk: cash"},
    {164, 167, "none, fee, odds, name"},
    {169, 169, "crew name"},
    {171, 172, "winnings, respect"},
    {174, 177, "laps, score, time"},
    {179, 179, "difficulty"},
    {184, 186, "host restrictions"},
    {188, 190, "host countries"},
    {193, 210, "makes"},
    {212, 263, "car models"},
    {269, 307, "respect tally comments and kinds, awards"},
    {310, 310, "awards"},
    {313, 315, "phone"},
    {319, 319, "phone"},
    {321, 321, "phone"},
    {324, 324, "phone"},
    {327, 329, "phone"},
    {331, 331, "phone"},
    {333, 336, "phone"},
    {338, 338, "completed"},
    {340, 340, "show-off moves"},
    {342, 358, "show-off moves and crashes"},
    {360, 368, "show-off specials"},
    {370, 382, "show-off, challenges, results"},
    {422, 422, "bet menu"},
    {425, 428, "bet outcome"},
    {432, 433, "none yet, replay question"},
    {439, 449, "bet respect, dealer"},
    {459, 459, "buy"},
    {464, 466, "driver modes"},
    {471, 473, "contacts, name keyboard"},
    {476, 481, "host refusals"},
    {484, 484, "power unit"},
    {487, 490, "dealer news"},
    {492, 494, "drivers a crew"},
    {504, 507, "replay states"},
    {528, 541, "bet menu, city map, awards, respect tally"},
    {547, 550, "part levels"},
    {552, 552, "done"},
    {554, 554, "heat"},
    {575, 584, "districts"},
    {586, 593, "routes"},
    {599, 601, "long routes"},
    {604, 613, "classes, year"},
    {669, 669, "bet question"},
    {675, 676, "power, new class"},
    {724, 748, "remove part, crew biographies"},
    {761, 763, "mishaps"},
    {775, 778, "prototype, show-off start"},
    {1486, 1489, "reflections"},
    {1494, 1495, "speed units"},
    {1520, 1527, "flyer: no right with a crew"},
    {1542, 1543, "prototype"},
    {1549, 1549, "no cash"},
    {1558, 1558, "winnings"},
    {1562, 1569, "show-off zones"},
    {1593, 1593, "repair"},
    {1600, 1600, "dyno"},
    {1609, 1609, "reset"},
    {1623, 1623, "respect overview help"},
    {1633, 1633, "rival leads"},
    {1638, 1638, "phone calling"},
    {1649, 1656, "replay tooltips"},
    {1677, 1677, "options menu: wheel"},
    {1679, 1690, "advice"},
    {1692, 1692, "advice"},
    {1694, 1705, "advice titles"},
    {1707, 1707, "advice titles"},
    {1709, 1720, "advice tips"},
    {1722, 1722, "advice tips"},
    {1724, 1724, "back"},
    {1767, 1767, "crew mate skill"},
    {1769, 1769, "crew mate recovery"},
    {1771, 1771, "final lap"},
    {1773, 1786, "race display, respect feed, paint"},
    {1788, 1792, "awards, packs"},
    {1794, 1801, "flyer, packs"},
    {1814, 1819, "flyer, arcade race types"},
    {1821, 1823, "crew mate time, tip, progress lost"},
    {1829, 1832, "price, drive classes"},
    {1834, 1845, "car list, speed advice"},
    {1849, 1888, "loading tips, arcade series"},
    {1889, 1906, "arcade series and results titles"},
    {1910, 1910, "custom race: own cars"},
    {1912, 1912, "show-off zone"},
    {1914, 1920, "voice, combo, schemes, host"},
    {1922, 1925, "meeting: enter"},
    {1927, 1931, "meeting: watch, stake, paint shop"},
    {1935, 1937, "flyer, grid walk"},
    {1940, 1940, "custom race: one lap"},
    {1942, 1953, "bet question, arcade series, back"},
    {1955, 1958, "hub: cash given"},
    {1960, 1963, "hub: cars repaired"},
    {1965, 1966, "flyer"},
    {1969, 1970, "respect help, back to the hub"},
    {1972, 1972, "last route"},
    {1975, 1975, "difficulty"},
    {1996, 1996, "host refusal"},
    {1998, 1998, "bet question"},
};

TEST_F(PlayableGameTest, EveryTextLineThePagesReadHasWordsInBothLanguages) {
    const auto english = files->read(assets::englishLanguage().text);
    const auto second = files->read(std::string(testing_support::kPlayableLanguage) + ".txt");
    ASSERT_TRUE(english && second);
    const struct {
        const char* language;
        std::vector<std::string> lines;
        const char* numbered;
    } languages[] = {{"english", assets::parseGameText(*english), "L"},
                     {testing_support::kPlayableLanguage, assets::parseGameText(*second), "P"}};
    for (const auto& [language, lines, numbered] : languages)
        for (const ReadLines& run : kProgramLines)
            for (int line = run.first; line <= run.last; ++line) {
                SCOPED_TRACE(std::string(language) + " line " + std::to_string(line) + " (" + run.readBy + ")");
                ASSERT_LT(static_cast<std::size_t>(line), lines.size());
                const std::string& text = lines[static_cast<std::size_t>(line)];
                EXPECT_FALSE(text.empty());
                EXPECT_NE(text, numbered + std::to_string(line));
            }
    // The credits pages: words or spacing lines, never a line's number.
    for (const auto& [language, lines, numbered] : languages)
        for (int line = 780; line <= 1484; ++line) {
            EXPECT_NE(lines.at(static_cast<std::size_t>(line)), numbered + std::to_string(line)) << language;
        }
}

TEST_F(PlayableGameTest, EveryTextIsDrawnInAFontOfEverySizeTier) {
    // The windows' font, and the one the program's own layouts name (the controls page).
    for (const char* family : {testing_support::kPlayableFont, testing_support::kProgramLayoutFont})
        for (const int tier : {640, 800, 1024, 1280, 1600}) {
            const std::string name = std::string(family) + "_" + std::to_string(tier);
            SCOPED_TRACE(name);
            const auto bytes = files->read("fonts\\" + name + ".d8f");
            ASSERT_TRUE(bytes);
            const assets::D8fFont font = assets::parseD8f(*bytes, name);
            for (const char c : std::string("Arcade0123L1888km/h")) {
                EXPECT_TRUE(font.find(static_cast<unsigned char>(c))) << c;
            }
        }
    for (const std::string& name : testing_support::playableWindowNames()) {
        const std::optional<assets::UiWindow> window = layout(name);
        ASSERT_TRUE(window) << name;
        for (const assets::UiElement& element : window->elements) {
            const std::string kind = core::toLower(element.kind);
            if (kind == "text" || kind == "button" || kind == "menu") {
                EXPECT_TRUE(element.find("Font")) << name << " " << element.id;
            }
        }
    }
}

// A menu that shows fewer rows than it has items scrolls, and a row taller than its letters
// puts the next item at the window's edge: every menu whose items the layout fixes (the hub,
// the car menu, the shops, the race's pause and results menus, the questions) shows all of
// them at once, inside the window, at the smallest window as at a large one. The lists the
// program fills (a garage, the records, a meeting's races) grow and scroll, so they are left out.
TEST_F(PlayableGameTest, EveryMenuOfFixedItemsShowsThemAllAtOnce) {
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    settings.gameFolder = folder;
    play::MoviePlayer player(device, folder);
    std::vector<std::string> names = testing_support::playableWindowNames();
    names.insert(names.end(), {"hud_pause", "hud_race_results", "hud_cruise_results", "hud_challenge_results"});
    // The pause menus and the question each hold one menu of at least two items.
    const std::set<std::string> oneMenu = {"hud_pause", "opts_ingame_menu", "msgbox"};
    int checked = 0;
    for (const std::string& name : names)
        for (const auto& [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{640.0f, 360.0f}}) {
            play::FrontEndWindow window(device, settings, name, "");
            window.draw(device, player, width, height, 0, 0);
            int menus = 0;
            for (const assets::UiElement& element : window.screen->window.elements) {
                const frontend::Menu* menu = window.menus->find(element.id);
                if (core::toLower(element.kind) != "menu" || !menu || !menu->vertical || menu->items.empty())
                    continue;
                SCOPED_TRACE(name + " " + element.id + " at " + std::to_string(static_cast<int>(height)));
                ++menus;
                ++checked;
                EXPECT_GE(menu->rows, static_cast<int>(menu->items.size()));
                EXPECT_LE(element.y + element.h, 1.0f);
                if (oneMenu.count(name)) {
                    EXPECT_GE(menu->items.size(), 2u);
                }
            }
            if (oneMenu.count(name)) {
                EXPECT_EQ(menus, 1) << name;
            }
        }
    EXPECT_GE(checked, 40);
}

// Every race the game's files and the program's own tables name is driven on a route one of
// the game's tracks holds: the arcade's races, the career's meetings (the crews' route lines
// and the list that numbers them), the custom race's districts and the career's test drive.
TEST_F(PlayableGameTest, EveryRouteItsRacesNameIsOnOneOfItsTracks) {
    std::set<std::string> named;
    const auto text = [this](const std::string& entry) {
        const auto bytes = files->read(entry);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    };
    for (const assets::ArcadeRace& race : assets::parseArcadeRaces(text("arcaderaces.txt"), "arcaderaces.txt").races)
        named.insert(race.location);
    const std::string crewsText = text("cmscrews.txt");
    ASSERT_FALSE(crewsText.empty());
    // The routes as the program numbers them from the game's files, with its configuration as it
    // ships: by the districts the game's captions give its tracks.
    const std::vector<std::string> numbered = numberedRoutes();
    for (const assets::CrewFile& crew : assets::parseCareerCrews(crewsText))
        for (const auto* routes : {&crew.circuits, &crew.pointToPoints, &crew.cruises, &crew.sprints, &crew.illegals})
            for (const assets::CareerRoute& route : *routes) {
                named.insert(route.route);
                EXPECT_TRUE(std::any_of(numbered.begin(), numbered.end(), [&](const std::string& listed) {
                    return core::equalsIgnoringCase(listed, route.route);
                })) << route.route << " is numbered";
            }
    for (const std::string& route : numbered)
        if (!route.empty())
            named.insert(route);
    for (const testing_support::RingTrackLook& look : testing_support::playableTrackLooks())
        for (const std::string& route : game::trackRoutes(folder, look.track))
            named.insert(route);
    const testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({testing_support::kRaceGameCar});
    core::CrtRandom random{1};
    game::career::Career career{tables.data, random};
    career.state.garage = {game::career::newCarRecord(*tables.data, 1)};
    const std::string testDrive = game::career::testDriveRace(career, 0).spec.location;
    EXPECT_EQ(testDrive, "Speedway_R1");
    named.insert(testDrive);

    EXPECT_GE(named.size(), 3u);
    for (const std::string& route : named) {
        SCOPED_TRACE(route);
        EXPECT_NO_THROW(game::loadRaceTrack(folder, route));
    }
}

// The race kinds by their routes, which the program tells apart by their names, as the game's:
// the docks, the district a new player starts in and hosts races in, holds a route of every kind,
// open to the custom race, and the player's crew lists its sprint route there, so that a sprint
// may be hosted. Every district's show-off row (its ninth route) is a cruise route, whose record
// a fresh table keeps in points (0), where any other route keeps a time (300).
TEST_F(PlayableGameTest, TheDocksOfferEveryRaceKindAndEveryShowOffRowIsACruiseRoute) {
    const std::vector<std::string> numbered = numberedRoutes();
    constexpr std::size_t kRows = play::kRoutesPerDistrict;
    ASSERT_GT(numbered.size(), kRows);
    const std::vector<std::string> docks(numbered.begin() + 1, numbered.begin() + 1 + kRows);
    const auto bytes = files->read("arcaderaces.txt");
    ASSERT_TRUE(bytes);
    const assets::ArcadeRaces races = assets::parseArcadeRaces(assets::textOf(*bytes), "arcaderaces.txt");
    const game::ArcadeUnlocks unlocks(game::ArcadeProgress(races), races);
    const struct {
        const char* kind;
        game::RouteKind route;
        std::int32_t custom;
    } kinds[] = {{"circuit", 0, game::kCustomCircuit},
                 {"point to point", 1, game::kCustomCircuit},
                 {"sprint", 2, game::kCustomSprint},
                 {"show-off", 3, game::kCustomShowOff}};
    for (const auto& [kind, route, custom] : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(game::firstRouteOf(docks, route)) << "no route of the kind on the docks";
        EXPECT_TRUE(game::districtOffers(docks, custom, unlocks)) << "the custom race offers the docks";
    }
    const auto crews = files->read("cmscrews.txt");
    ASSERT_TRUE(crews);
    const assets::CrewFile own = assets::parseCareerCrews(assets::textOf(*crews))[0];
    EXPECT_FALSE(own.sprints.empty()) << "the player's crew hosts no sprint";
    for (const assets::CareerRoute& sprint : own.sprints) {
        EXPECT_EQ(game::routeKind(sprint.route), 2) << sprint.route;
        EXPECT_TRUE(std::any_of(docks.begin(), docks.end(), [&](const std::string& route) {
            return core::equalsIgnoringCase(route, sprint.route);
        })) << sprint.route << " is on the docks";
    }
    const std::vector<assets::LapRecord> fresh = assets::parseHighScores(assets::emptyHighScores(numbered));
    int districts = 0;
    for (std::size_t first = 1; first + kRows <= numbered.size(); first += kRows) {
        if (numbered[first].empty())
            continue;
        ++districts;
        const std::size_t slot = first + play::kScoreRow;
        SCOPED_TRACE(numbered[first]);
        EXPECT_EQ(game::routeKind(numbered[slot]), 3) << numbered[slot];
        ASSERT_LT(slot, fresh.size());
        EXPECT_EQ(fresh[slot].time, 0.0f);
    }
    EXPECT_EQ(districts, 2);
}

TEST_F(PlayableGameTest, TheKeyboardDrivesTheCar) {
    const std::vector<input::ActionMap> maps = input::loadControls(*files, "", "e");
    const auto driver = std::find_if(maps.begin(), maps.end(), [](const input::ActionMap& map) { return map.name == "DRIVER1"; });
    ASSERT_NE(driver, maps.end());
    std::set<std::string> bound;
    for (const input::Binding& binding : driver->bindings)
        bound.insert(binding.action);
    for (const char* action : {"STEERING", "THROTTLE", "BRAKE", "REVERSE", "HANDBRAKE", "GEAR_UP", "GEAR_DOWN", "PAUSE"}) {
        EXPECT_TRUE(bound.count(action)) << action;
    }
}

// The name keyboard takes both typed characters and menu keys: a menu key that also types would
// act twice there (a space typed into a crew name would toggle the keyboard's caps lock too).
TEST_F(PlayableGameTest, NoMenuKeyIsOneTheNameKeyboardTypes) {
    const std::vector<input::ActionMap> maps = input::loadControls(*files, "", "e");
    const auto ui = std::find_if(maps.begin(), maps.end(), [](const input::ActionMap& map) { return map.name == "UI"; });
    ASSERT_NE(ui, maps.end());
    int keys = 0;
    for (const input::Binding& binding : ui->bindings)
        for (const input::Control& control : {binding.control, binding.control2}) {
            if (control.kind != input::Control::Key || control.index < 0 || control.index >= platform::kKeyCount)
                continue;
            ++keys;
            std::array<bool, platform::kKeyCount> down{};
            down[static_cast<std::size_t>(control.index)] = true;
            play::Typing typing;
            EXPECT_EQ(typing.type(down), "") << binding.action << " on " << input::controlName(control);
        }
    EXPECT_GE(keys, 8) << "the menus are played from the keyboard";
}

}  // namespace

namespace {

TEST_F(PlayableGameTest, EveryTrackDrawsItsRoadWallsTreesAndSignsAndHasItsMiniMap) {
    for (const testing_support::RingTrackLook& look : testing_support::playableTrackLooks()) {
        SCOPED_TRACE(look.track);
        testing_support::LogCapture log;
        testing_support::RecordingDevice device;
        const scene::TrackModel model(device, folder, look.track, 0, "noon", false, "");
        for (const auto& [level, line] : log.lines())
            EXPECT_LT(level, 2) << line;
        EXPECT_GE(model.draws.size(), 9u);
        ASSERT_TRUE(game::findRoute(folder, look.route));
        // The race HUD's mini-map of the route, with the cars' marker.
        EXPECT_NO_THROW(scene::RaceMap(device, folder, look.route));
    }
}

}  // namespace

namespace {

// The workshop's wheels: the supplier page shows each street-wheel supplier's logo, and the
// wheels page of a supplier lists its street wheels but the fitted one, each row its wheel's
// picture beside its name, and puts the wheel looked at on the garage car. So each supplier has
// rows to move between with one of its wheels fitted, and every wheel on the list has a name, a
// picture and a mesh that gives the car its four wheels.
TEST_F(PlayableGameTest, EveryWheelTheWorkshopSellsHasItsPictureAndPutsFourWheelsOnTheCar) {
    const game::PartsData parts = game::loadPartsData(folder);
    const auto& wheels = parts.catalogue.parts[static_cast<std::size_t>(assets::PartCategory::Wheel)];
    std::map<std::string, int> streetWheels;
    for (const assets::PerformancePart& wheel : wheels)
        if (wheel.level == 0)
            ++streetWheels[core::toLower(wheel.supplier)];
    ASSERT_FALSE(streetWheels.empty());
    for (const auto& [supplier, count] : streetWheels) {
        EXPECT_GE(count, 3) << supplier;
        for (const char* state : {"_on", "_off"}) {
            EXPECT_TRUE(files->read("textures\\ui_" + supplier + state + ".ddt")) << supplier << state;
        }
    }
    testing_support::RecordingDevice device;
    for (const assets::PerformancePart& wheel : wheels) {
        SCOPED_TRACE(wheel.supplier + " " + wheel.shape);
        EXPECT_FALSE(wheel.text.empty()) << "the wheel's name";
        EXPECT_TRUE(!wheel.uiOnTex.empty() && files->read("textures\\" + core::toLower(wheel.uiOnTex) + ".ddt"))
            << "the wheel's picture";
        assets::CarLook look;
        look.wheelName = wheel.shape;
        const scene::CarModel car(device, folder, testing_support::kRaceGameCar, nullptr, &look, true, nullptr, nullptr);
        for (const scene::CarModel::Wheel& fitted : car.wheels) {
            EXPECT_GT(fitted.end, fitted.first) << "a wheel on the car";
        }
    }
}

// The advice popup's lines tell the advice; between them and its answers the popup asks whether
// to follow it, so that its yes and no answer a question.
TEST_F(PlayableGameTest, TheAdvicePopupAsksTheQuestionItsAnswersAnswer) {
    const std::optional<assets::UiWindow> window = layout("cmsadvice");
    const auto captionBytes = files->read("windows\\english\\cmsadvice.eng");
    ASSERT_TRUE(window && captionBytes);
    const std::vector<std::string> captions = assets::parseUiCaptions(*captionBytes);
    const assets::UiElement* tip = window->find("TIP");
    const assets::UiElement* yes = window->find("YES");
    ASSERT_TRUE(tip && yes);
    std::string question;
    for (const assets::UiElement& element : window->elements) {
        const assets::UiProperty* caption = element.find("Caption");
        if (core::toLower(element.kind) != "text" || !caption || caption->args.empty())
            continue;
        const std::size_t number = std::stoul(caption->args[0]);
        if (number < captions.size() && !captions[number].empty() && captions[number].back() == '?' &&
            element.y > tip->y && element.y + element.h <= yes->y)
            question = captions[number];
    }
    EXPECT_NE(question, "");
}

// Each kind of advice reads as what it advises: its title and its body name the kind's subject.
TEST_F(PlayableGameTest, EveryAdviceTellsWhatItAdvises) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    const std::pair<game::career::AdviceKind, const char*> kinds[] = {
        {0, "race"},     {1, "race"},      {2, "show-off"},  {3, "crew"},      {4, "best car"},
        {5, "collection"}, {6, "race"},    {7, "call"},      {8, "money"},     {9, "challenge"},
        {10, "prototype"}, {11, "car"},    {12, "host"}};
    for (const auto& [kind, subject] : kinds)
        for (const std::int32_t line : {game::career::advice::titleLine(kind), game::career::advice::bodyLine(kind)}) {
            ASSERT_LT(static_cast<std::size_t>(line), lines.size());
            EXPECT_NE(core::toLower(lines[static_cast<std::size_t>(line)]).find(subject), std::string::npos)
                << "advice " << kind << ", line " << line << ": " << lines[static_cast<std::size_t>(line)];
        }
}

}  // namespace

namespace {

// The race HUD's timer over a sky-blue picture, at the sizes whose text takes a font tier at
// half scale: the letters blend into the sky and no dark edge is left around them.
class PlayableHudGpu : public testing_support::GpuTest {};

TEST_F(PlayableHudGpu, TheTimerDigitsLeaveNoDarkEdgesAtAnySize) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writePlayableGame(dir);
    scene::UiScreen hud(*device, folder, "hud_race");
    hud.setText("TIME1", "00:41:37");
    // As the race HUD gives its timers.
    hud.setFixedWidth("TIME1", 12);
    const std::array<float, 4> sky = {0.4f, 0.55f, 0.8f, 1};
    const int skySum = static_cast<int>((sky[0] + sky[1] + sky[2]) * 255);
    for (const auto& [width, height] : {std::pair{1024u, 576u}, std::pair{640u, 360u}, std::pair{1280u, 720u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const gfx::Capture capture = drawInto(
            width, height, [&] { hud.draw(*device, static_cast<float>(width), static_cast<float>(height), 1); }, sky);
        const testing_support::PixelBox timer{0.02f * static_cast<float>(width), 0.14f * static_cast<float>(height),
                                              0.22f * static_cast<float>(width), 0.2f * static_cast<float>(height)};
        const auto sum = [](const unsigned char* rgb) { return rgb[0] + rgb[1] + rgb[2]; };
        const testing_support::PixelsAround lit = testing_support::countAround(
            capture, timer, [&](unsigned, unsigned, const unsigned char* rgb) { return sum(rgb) > skySum + 60; });
        const testing_support::PixelsAround dark = testing_support::countAround(
            capture, timer, [&](unsigned, unsigned, const unsigned char* rgb) { return sum(rgb) < skySum - 24; });
        EXPECT_GT(lit.inside, 50) << "the digits";
        EXPECT_EQ(dark.inside, 0) << "dark edges";
    }
}

}  // namespace

namespace {

// The turning car of the dealer, the workshop's car list and the custom race, drawn with the
// game's car on the turntable's floor props.
class PlayableTurntableGpu : public testing_support::GpuTest {};

// The turntable draws the car's mirrored copy below its floor: through the game's floor it shows
// only faintly, as a reflection, and not as a second, upside-down car touching the first.
TEST_F(PlayableTurntableGpu, TheCarsMirroredCopyShowsOnlyFaintlyThroughTheFloor) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writePlayableGame(dir);
    constexpr unsigned kWidth = 256, kHeight = 192;
    const std::array<float, 4> paper = {0.6f, 0.55f, 0.45f, 1};
    const auto shot = [&](bool reflection) {
        play::TurntableView::Style style;  // the custom race's; the dealer's differs only in spin and width
        style.spinRate = 0;
        style.reflection = reflection;
        play::TurntableView view(*device, folder, false, style);
        assets::CarLook look;
        look.paint.base = {0.1f, 0.2f, 0.9f};  // deep blue, as the dealer shows it
        view.show(testing_support::kRaceGameCar, look);
        for (int i = 0; i < 600 && view.wanted; ++i) {
            if (view.reading)
                view.reading->ticket.wait();
            view.step(1.0f / 60);
        }
        EXPECT_TRUE(view.car);
        const scene::UiScreen::ViewRect rect{0, 0, kWidth, kHeight, kWidth, kHeight, 1};
        return drawInto(kWidth, kHeight, [&] { view.draw(*device, rect); }, paper);
    };
    const gfx::Capture plain = shot(false);
    const gfx::Capture mirrored = shot(true);
    const testing_support::PixelBox all{0, 0, kWidth, kHeight};
    // The car's paint: a strong colour, which neither the paper nor the floor's greys are.
    const int paint = testing_support::countAround(plain, all, [](unsigned, unsigned, const unsigned char* rgb) {
                          const int strongest = std::max({rgb[0], rgb[1], rgb[2]});
                          return strongest >= 32 && 3 * std::min({rgb[0], rgb[1], rgb[2]}) <= strongest;
                      }).inside;
    ASSERT_GT(paint, static_cast<int>(kWidth * kHeight / 100)) << "the car";
    // What the mirrored copy changes: a faint shading of the floor, where only its bright lamps
    // show a little; a copy drawn plainly changes about a fifth of the view.
    EXPECT_LT(testing_support::changedAround(plain, mirrored, all, 48).inside, static_cast<int>(kWidth * kHeight / 100));
}

}  // namespace

namespace {

// A race's award of kind 1 is the unlocks it gave a model (parts, looks and paint the shops now
// offer for it), not a car: the summary's title and the words before the model's name say so,
// and nothing in them tells of a car won.
TEST_F(PlayableGameTest, TheSummaryTellsAnAwardOfUnlocksAsUnlocksNotAsACarWon) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    ASSERT_GT(lines.size(), 1789u);
    const std::string words = core::toLower(lines[1788] + " / " + lines[1789]);
    EXPECT_NE(words.find("unlock"), std::string::npos) << words;
    for (const char* claim : {"won", "win", "new car"}) {
        EXPECT_EQ(words.find(claim), std::string::npos) << words;
    }
}

// The race HUD's curve warning is a box the HUD tints by the bend's severity and shows at half
// alpha, mirrored for bends the other way: its two pictures are arrows, clear around their shape
// (a picture missing, or solid, shows a see-through box of the colour) and pointing one way.
TEST_F(PlayableGameTest, TheCurveWarningsPicturesAreArrowsThatPointOneWay) {
    for (const char* name : {"ui_arrow01", "ui_arrow02"}) {
        SCOPED_TRACE(name);
        const auto bytes = files->read(std::string("textures\\") + name + ".ddt");
        ASSERT_TRUE(bytes) << "no picture";
        const assets::DdtTexture texture = assets::parseDdt(*bytes, name);
        ASSERT_EQ(texture.format, assets::DdtFormat::argb32);
        const assets::DdtLevel& level = texture.levels.front();
        const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return level.bytes[(y * level.width + x) * 4 + 3]; };
        int shape = 0, clear = 0, unlikeMirror = 0;
        for (std::uint32_t y = 0; y < level.height; ++y)
            for (std::uint32_t x = 0; x < level.width; ++x) {
                const bool lit = alpha(x, y) >= 128;
                shape += lit;
                clear += alpha(x, y) == 0;
                unlikeMirror += lit != (alpha(level.width - 1 - x, y) >= 128);
            }
        const int texels = static_cast<int>(level.width * level.height);
        EXPECT_GT(shape, texels / 8) << "the arrow";
        EXPECT_GT(clear, texels / 3) << "clear around it";
        EXPECT_GT(unlikeMirror, texels / 8) << "points one way";
    }
}

// Whether the box a lies inside the box b (fractions of the window).
bool within(const assets::UiElement& a, const assets::UiElement& b) {
    constexpr float kSlack = 1e-4f;
    return a.x >= b.x - kSlack && a.y >= b.y - kSlack && a.x + a.w <= b.x + b.w + kSlack &&
           a.y + a.h <= b.y + b.h + kSlack;
}

bool overlaps(const assets::UiElement& a, const assets::UiElement& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::vector<assets::UiElement> papersOf(const assets::UiWindow& window) {
    std::vector<assets::UiElement> papers;
    for (const assets::UiElement& element : window.elements)
        if (element.id.rfind("FRAME_PAPER", 0) == 0)
            papers.push_back(element);
    return papers;
}

// The respect tally's counter counts what of a note is still to go into its crew's figure down
// to 0: it stands beside the respect icon the markers fly out of, not under the note's caption,
// where its 0 reads as the note's amount ("Respect lost 0" while the crew's figure falls).
TEST_F(PlayableGameTest, TheRespectTallysCounterStandsBesideTheIconAwayFromTheCaption) {
    const std::optional<assets::UiWindow> tally = layout("cmsrespect");
    ASSERT_TRUE(tally);
    const assets::UiElement* counter = tally->find("COUNTER");
    const assets::UiElement* caption = tally->find("TYPE");
    const assets::UiElement* icon = tally->find("RESPECT_ICON");
    ASSERT_TRUE(counter && caption && icon);
    EXPECT_GT(std::abs(counter->y - (caption->y + caption->h)), 0.1f) << "under the caption";
    EXPECT_TRUE(counter->y < icon->y + icon->h && icon->y < counter->y + counter->h) << "on the icon's row";
    EXPECT_LT(std::abs(counter->x - (icon->x + icon->w)), 0.05f) << "beside the icon";
}

// The car's spec sheet opens over the garage car's page: everything it shows lies on its own
// paper, and that paper leaves the car page's figures and its car in sight, so that no figure of
// the one is drawn across a figure of the other and the car is not half covered. The makers'
// logos, opened over the sheet, keep to a paper of their own clear of the car too. So do the
// paint shop's pages, whose work shows on the car beside them with its price and the cash, and
// whose own texts, sliders and chart stand apart.
TEST_F(PlayableGameTest, TheCarSpecSheetKeepsToItsPaperBesideTheCarPagesFiguresAndCar) {
    const std::optional<assets::UiWindow> carPage = layout("carsel");
    ASSERT_TRUE(carPage);
    std::vector<const assets::UiElement*> carPageShows;
    for (const char* id : {"INFOBOX", "FRAME_CASH", "PRICE", "FRAME_CLASS", "FRAME_BHP", "FRAME_CAR3D"}) {
        carPageShows.push_back(carPage->find(id));
        ASSERT_TRUE(carPageShows.back()) << id;
    }
    for (const char* name : {"cmscarspec", "car_statslogos", "cmspaint", "cmspaintchart", "cmspaintshine", "cmsrimcolour"}) {
        SCOPED_TRACE(name);
        const std::optional<assets::UiWindow> sheet = layout(name);
        ASSERT_TRUE(sheet);
        const std::vector<assets::UiElement> papers = papersOf(*sheet);
        ASSERT_FALSE(papers.empty());
        for (const assets::UiElement& element : sheet->elements) {
            if (element.id.rfind("FRAME_", 0) == 0)
                continue;
            EXPECT_TRUE(std::any_of(papers.begin(), papers.end(),
                                    [&](const assets::UiElement& paper) { return within(element, paper); }))
                << element.id << " off its paper";
        }
        for (const assets::UiElement& paper : papers)
            for (const assets::UiElement* shown : carPageShows) {
                EXPECT_FALSE(overlaps(paper, *shown)) << paper.id << " covers the car page's " << shown->id;
            }
        if (std::string(name).rfind("cmspaint", 0) != 0)
            continue;
        for (const assets::UiElement& a : sheet->elements)
            for (const assets::UiElement& b : sheet->elements)
                if (&a < &b && a.id.rfind("FRAME_", 0) != 0 && b.id.rfind("FRAME_", 0) != 0) {
                    EXPECT_FALSE(overlaps(a, b)) << a.id << " lies over " << b.id;
                }
    }
}

}  // namespace

namespace {

// The caption an element shows of its own, or nothing.
std::optional<std::string> captionOf(const assets::UiElement& element, const std::vector<std::string>& captions) {
    const assets::UiProperty* caption = element.find("Caption");
    if (!caption || caption->args.empty())
        return std::nullopt;
    const std::size_t line = std::stoul(caption->args[0]);
    return line < captions.size() ? std::optional<std::string>(captions[line]) : std::nullopt;
}

// Whether the element draws the picture the page gives it: a frame not of text (a box, or the
// paint shop's colour chart, which draws its picture under its cursor), in a colour that is not
// clear ("Colour" gives alpha first).
bool showsPicture(const assets::UiElement& element) {
    const assets::UiProperty* colour = element.find("Colour");
    const std::string kind = core::toLower(element.kind);
    return (kind == "box" || kind == "colourchart") && colour && !colour->args.empty() &&
           std::stoi(colour->args[0]) > 0;
}

// A key's prompt names the key the game's controls bind to its action, and beside it, on its row,
// a caption tells what the key does: the phone's face (with no contacts its list takes only the
// second select, a new phone, and back, which no arrow or Return reaches) and the respect tally
// (the second select skips its notes). At 1280 x 720 (the letter font's 800 tier, 18 pixels a
// letter) each caption fits its box, and no prompt lies over a picture of the page.
TEST_F(PlayableGameTest, ThePromptsNameTheKeysTheControlsBindToThemBesideWhatTheyDo) {
    const std::vector<input::ActionMap> maps = input::loadControls(*files, "", "e");
    const auto ui = std::find_if(maps.begin(), maps.end(), [](const input::ActionMap& map) { return map.name == "UI"; });
    ASSERT_NE(ui, maps.end());
    const struct {
        const char* window;
        const char* prompt;
        const char* action;
        const char* what;
        std::vector<const char*> pictures;
    } prompts[] = {
        {"cmsmobilephone", "SEL2_BUT", "SELECT2", "SEL2_TEXT", {"MOBILE", "PIC_BORDER", "PIC_PICTURE"}},
        {"cmsmobilephone", "BACK_BUT", "BACK", "BACK_TEXT", {"MOBILE", "PIC_BORDER", "PIC_PICTURE"}},
        {"cmsrespect", "SEL2_BUT", "SELECT2", "SEL2_TEXT", {"RESPECT_ICON"}},
    };
    constexpr float kLetterPixels = 18, kWidth = 1280;
    for (const auto& [window, prompt, action, what, pictures] : prompts) {
        SCOPED_TRACE(std::string(window) + " " + prompt);
        const std::optional<assets::UiWindow> page = layout(window);
        const auto bytes = files->read(std::string("windows\\english\\") + window + ".eng");
        ASSERT_TRUE(page && bytes);
        const std::vector<std::string> captions = assets::parseUiCaptions(*bytes);
        const auto binding = std::find_if(ui->bindings.begin(), ui->bindings.end(),
                                          [&](const input::Binding& b) { return b.action == action; });
        ASSERT_NE(binding, ui->bindings.end());
        const assets::UiElement* key = page->find(prompt);
        const assets::UiElement* told = page->find(what);
        ASSERT_TRUE(key && told);
        const std::optional<std::string> keyCaption = captionOf(*key, captions);
        const std::optional<std::string> toldCaption = captionOf(*told, captions);
        ASSERT_TRUE(keyCaption && toldCaption) << "no caption";
        EXPECT_EQ(core::toUpper(*keyCaption), input::displayName(binding->control, platform::GamepadFamily::Xbox, 0));
        EXPECT_FALSE(toldCaption->empty());
        EXPECT_TRUE(told->x >= key->x + key->w && std::abs(told->y - key->y) < 0.01f) << what << " not beside it";
        for (const auto& [element, caption] : {std::pair{key, *keyCaption}, std::pair{told, *toldCaption}}) {
            EXPECT_LE(static_cast<float>(caption.size()) * kLetterPixels, element->w * kWidth) << element->id;
            for (const char* picture : pictures) {
                const assets::UiElement* covered = page->find(picture);
                ASSERT_TRUE(covered) << picture;
                EXPECT_FALSE(overlaps(*element, *covered)) << element->id << " lies over " << picture;
            }
        }
    }
}

// The respect tally and the respect popup count respect into meters, the phone's mate page shows
// a crew mate's skill and recovery in meters, and the tally's page names no crew of its own: its
// meters are meters (a text drawn clear shows nothing), every crew mate who may join has figures
// for them to show, and each of the tally's eight rows carries its crew's name on the meter's row,
// before the meter.
TEST_F(PlayableGameTest, ThePagesMetersDrawTheirFiguresAndTheTallysRowsNameTheirCrews) {
    const std::pair<const char*, std::vector<std::string>> meters[] = {
        {"cmsrespect", {"METER1", "METER2", "METER3", "METER4", "METER5", "METER6", "METER7", "METER8"}},
        {"cmsrespectmsg", {"METER"}},
        {"cmsmobilephonemenu", {"METER1", "METER2", "METER3", "METER4"}}};
    for (const auto& [name, ids] : meters) {
        const std::optional<assets::UiWindow> window = layout(name);
        ASSERT_TRUE(window) << name;
        for (const std::string& id : ids) {
            const assets::UiElement* meter = window->find(id);
            ASSERT_TRUE(meter) << name << " " << id;
            EXPECT_EQ(core::toLower(meter->kind), "meter") << name << " " << id;
        }
    }
    // Mate 0 is the player's own place; the others join by their crews' respect.
    const auto mateText = files->read("cmscrewmates.txt");
    ASSERT_TRUE(mateText);
    const assets::CrewMates mates = assets::parseCrewMates(assets::textOf(*mateText));
    int joining = 0;
    for (std::size_t k = 1; k < mates.size(); ++k)
        if (!mates[k].name.empty()) {
            ++joining;
            for (const float figure : {mates[k].drivingAbility, mates[k].recover}) {
                EXPECT_TRUE(figure > 0 && figure <= 100) << mates[k].name << ": " << figure << " percent";
            }
        }
    EXPECT_GE(joining, 1);
    const std::optional<assets::UiWindow> tally = layout("cmsrespect");
    const auto bytes = files->read("windows\\english\\cmsrespect.eng");
    ASSERT_TRUE(tally && bytes);
    const std::vector<std::string> captions = assets::parseUiCaptions(*bytes);
    const std::vector<std::string>& crews = testing_support::playableCrewNames();
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const assets::UiElement* meter = tally->find("METER" + std::to_string(k));
        ASSERT_TRUE(meter);
        const std::string crew = core::toUpper(crews[static_cast<std::size_t>(k - 1)]);
        EXPECT_TRUE(std::any_of(tally->elements.begin(), tally->elements.end(), [&](const assets::UiElement& element) {
            const std::optional<std::string> caption = captionOf(element, captions);
            return caption && core::toUpper(*caption) == crew && element.x + element.w <= meter->x &&
                   element.y < meter->y + meter->h && meter->y < element.y + element.h;
        })) << "no " << crew << " before its meter";
    }
}

// The race summary shows an award's pictures: the part's picture, the maker's logo of a car
// ("ui_" and the maker's name in lower case), a crew's logo and leader, a crew mate; the advice
// shows the crew it is about by the crew's logo and leader; the grid walk marks the car the player
// is choosing to bet against by pulsing its "SELECT" box. Each is a picture in a colour that
// shows its texture (a text shows nothing of its own), and every maker of the car definitions has
// its logo among the game's pictures.
TEST_F(PlayableGameTest, ThePagesShowTheirPicturesAndEveryMakerHasItsLogo) {
    const std::pair<const char*, std::vector<const char*>> pictures[] = {
        {"cmssummary", {"SPONSORTYPE", "CARLOGO", "LOGO", "LEADER", "CREWPIC"}},
        {"cmspaintchart", {"SELCOLOUR"}},
        {"cmsadvice", {"LOGO", "LEADER"}},
        {"cmsgridwalk", {"SELECT1", "SELECT2", "SELECT3", "SELECT4", "SELECT5", "SELECT6"}}};
    for (const auto& [name, ids] : pictures) {
        const std::optional<assets::UiWindow> window = layout(name);
        ASSERT_TRUE(window) << name;
        for (const char* id : ids) {
            const assets::UiElement* picture = window->find(id);
            ASSERT_TRUE(picture) << name << " " << id;
            EXPECT_TRUE(showsPicture(*picture)) << name << " " << id << " is a " << picture->kind;
        }
    }
    const auto defs = files->read("cardefs.txt");
    ASSERT_TRUE(defs);
    const std::vector<assets::CarDef> cars = assets::parseCarDefs(*defs).cars;
    ASSERT_GE(cars.size(), 2u);
    for (const assets::CarDef& car : cars) {
        ASSERT_FALSE(car.make.empty()) << car.id;
        EXPECT_TRUE(files->read("textures\\ui_" + core::toLower(car.make) + ".ddt")) << car.make;
    }
    // The paint chart's picture and its cursor's frame are the game's.
    const std::optional<assets::UiWindow> chartPage = layout("cmspaintchart");
    ASSERT_TRUE(chartPage && chartPage->find("SELCOLOUR"));
    const assets::UiProperty* chart = chartPage->find("SELCOLOUR")->find("Texture");
    ASSERT_TRUE(chart && !chart->args.empty());
    for (const std::string& picture : {core::toLower(chart->args[0]), std::string("ui_colourselect")})
        EXPECT_TRUE(files->read("textures\\" + picture + ".ddt")) << picture;
}

// The pages that tell a respect change write the crew's or the rival leader's name and the
// comment's line straight after it ("<leader>" + line 442 + " respect +10"), so each comment line
// begins with a blank and then words: the respect tally's right notes (269 to 276) and category
// notes (277 to 296), and the wager talk's comments (439 to 444).
TEST_F(PlayableGameTest, RespectCommentsReadApartFromTheNameBeforeThem) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    const std::pair<int, int> ranges[] = {{269, 296}, {439, 444}};
    for (const auto& [first, last] : ranges)
        for (int line = first; line <= last; ++line) {
            ASSERT_LT(static_cast<std::size_t>(line), lines.size());
            const std::string& text = lines[static_cast<std::size_t>(line)];
            EXPECT_TRUE(text.size() > 1 && text[0] == ' ' && std::isalpha(static_cast<unsigned char>(text[1])))
                << line << ": \"" << text << "\"";
        }
}

// The respect lines name what the respect is for. The respect tally follows a crew's name with
// line 277 + category for a gain and 287 + category for a loss, and the pages that tell what a
// crew respects most (and the finish's bonuses for the best car and the collection) show line
// 297 + category, the categories in the career's order: a circuit's gain reads as circuit racing,
// not as pink slips. The wager talk's line 439 is the respect a rival takes off when the player
// declines its bet, not a double.
TEST_F(PlayableGameTest, TheRespectLinesNameWhatTheRespectIsFor) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    ASSERT_GT(lines.size(), 444u);
    const struct {
        int category;
        std::vector<const char*> words;  // a line names one of them
    } categories[] = {
        {0, {"collection"}}, {1, {"best car"}}, {2, {"crew race"}}, {3, {"clean driving", "crash"}},
        {4, {"circuit"}},    {5, {"sprint"}},   {6, {"side bet"}},  {7, {"show-off"}},
        {8, {"pink slip"}},
    };
    for (const auto& [category, words] : categories)
        for (const int first : {277, 287, 297}) {
            const std::string text = core::toLower(lines[static_cast<std::size_t>(first + category)]);
            EXPECT_TRUE(std::any_of(words.begin(), words.end(),
                                    [&text](const char* word) { return text.find(word) != std::string::npos; }))
                << "line " << first + category << " of category " << category << ": \"" << text << "\"";
        }
    const std::string declined = core::toLower(lines[439]);
    EXPECT_NE(declined.find("back out"), std::string::npos) << declined;
    EXPECT_EQ(declined.find("double"), std::string::npos) << declined;
}

// The tutorial page lists its tutorials beside their movie, each a movie the game holds (the
// menu word "what" plays "whatis", "boot" plays "bootleg"), and a way out.
TEST_F(PlayableGameTest, TheTutorialPageListsTutorialsWhoseMoviesTheGameHolds) {
    const std::optional<assets::UiWindow> window = layout("vid_tutorial");
    ASSERT_TRUE(window);
    const assets::UiElement* menu = window->find("MENU");
    ASSERT_TRUE(menu && window->find("MOVIE"));
    const std::vector<std::string> words = menuWords(*menu);
    EXPECT_NE(std::find(words.begin(), words.end(), "done"), words.end());
    ASSERT_GE(words.size(), 2u);
    for (const std::string& word : words)
        if (word != "done") {
            const std::string movie = word == "what" ? "whatis" : word == "boot" ? "bootleg" : word;
            EXPECT_TRUE(fs::exists(fs::path(folder) / "movies" / (movie + ".webm"))) << word;
        }
}

// The custom race's groups menu offers one group a level of the car list, none of them empty:
// an empty group's car page would show nothing.
TEST_F(PlayableGameTest, TheCustomRaceOffersOneCarGroupALevelOfItsCarList) {
    const std::optional<assets::UiWindow> window = layout("customgroups");
    const auto list = files->read("arcadeunlock.txt");
    ASSERT_TRUE(window && window->find("MENU") && list);
    const assets::CarGroups groups = assets::parseCarGroups(assets::textOf(*list), "arcadeunlock.txt");
    EXPECT_EQ(menuWords(*window->find("MENU")).size(), groups.size());
    for (const std::vector<std::string>& group : groups)
        EXPECT_FALSE(group.empty());
}

// The options pages' buttons read as what they set ("Track map", "Units"), not as their ids
// ("Map but").
TEST_F(PlayableGameTest, TheOptionsButtonsReadAsWhatTheySet) {
    for (const char* name : {"optionsgame", "optionsaudio", "optionsgraphics", "optionsdisplay", "optionswheel",
                             "optionsvoice"}) {
        const std::optional<assets::UiWindow> window = layout(name);
        const auto bytes = files->read(std::string("windows\\english\\") + name + ".eng");
        ASSERT_TRUE(window && bytes) << name;
        const std::vector<std::string> captions = assets::parseUiCaptions(*bytes);
        for (const assets::UiElement& element : window->elements)
            if (core::toLower(element.kind) == "button")
                if (const std::optional<std::string> caption = captionOf(element, captions)) {
                    const std::string words = " " + core::toLower(*caption) + " ";
                    EXPECT_EQ(words.find(" but "), std::string::npos) << name << " " << element.id << ": " << *caption;
                }
    }
}

// The dealer and the garage list show the car's maker by its logo, a picture; each maker's logo
// reads the maker's name in the letter font's white letters (cells of 2 texels).
TEST_F(PlayableGameTest, TheDealersMakerLogoShowsAndReadsTheMakersName) {
    for (const char* name : {"cmsdealer", "cmsworkshop"}) {
        const std::optional<assets::UiWindow> window = layout(name);
        ASSERT_TRUE(window && window->find("LOGO")) << name;
        EXPECT_TRUE(showsPicture(*window->find("LOGO"))) << name;
    }
    const auto defs = files->read("cardefs.txt");
    ASSERT_TRUE(defs);
    for (const assets::CarDef& car : assets::parseCarDefs(*defs).cars) {
        const std::string texture = "ui_" + core::toLower(car.make);
        const auto bytes = files->read("textures\\" + texture + ".ddt");
        ASSERT_TRUE(bytes) << texture;
        const assets::DdtTexture logo = assets::parseDdt(*bytes, texture);
        std::vector<unsigned char> rgb;
        const std::vector<unsigned char>& texels = logo.levels.front().bytes;
        for (std::size_t i = 0; i + 3 < texels.size(); i += 4)
            rgb.insert(rgb.end(), {texels[i + 2], texels[i + 1], texels[i]});
        EXPECT_TRUE(testing_support::findScreenText(rgb, static_cast<int>(logo.width), static_cast<int>(logo.height),
                                                    car.make, 2))
            << texture;
    }
}

// The flyer names a class by its number, as the reason it gives for a class the player's cars
// miss does ("Needs class " and the class + 1): class c's line names c + 1.
TEST_F(PlayableGameTest, TheFlyersClassNamesReadAsTheNumbersItsReasonsGive) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    ASSERT_GT(lines.size(), 1935u);
    for (int c = 0; c < 8; ++c) {
        const std::string& name = lines[static_cast<std::size_t>(604 + c)];
        const std::string number = std::to_string(c + 1);
        EXPECT_TRUE(name.size() > number.size() && name.ends_with(" " + number)) << c << ": " << name;
    }
}

// A prototype race's flyer tells under its title what the race asks of the player's cars: the
// line it shows there (1795) speaks of prototype parts. The flyer shows that line on no other
// race, and a prototype race is never sponsored, so it names no sponsor.
TEST_F(PlayableGameTest, ThePrototypeFlyerTellsWhatTheRaceAsksOfTheCars) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    ASSERT_GT(lines.size(), 1795u);
    const std::string needs = core::toLower(lines[1795]);
    EXPECT_NE(needs.find("prototype part"), std::string::npos) << needs;
    EXPECT_EQ(needs.find("sponsor"), std::string::npos) << needs;
}

// The calendar's flyer gives the reasons the player cannot or should not enter on two lines of
// their own: each holds its longest reason on one line at 1280 x 720 (the letter font's 800 tier,
// 18 pixels a letter), and no other text of the flyer lies over either.
TEST_F(PlayableGameTest, TheFlyersReasonsFitTheirLinesAndLieOverNoOtherText) {
    const auto english = files->read(assets::englishLanguage().text);
    const std::optional<assets::UiWindow> calendar = layout("cmscalendar");
    ASSERT_TRUE(english && calendar);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    ASSERT_GT(lines.size(), 1966u);
    const auto line = [&lines](int n) { return lines[static_cast<std::size_t>(n)]; };
    std::vector<std::string> first = {line(1884) + "  " + line(1880)}, second = {line(1935) + "8", line(1965), line(1966)};
    for (int n = 1880; n <= 1887; ++n)
        first.push_back(line(n));
    for (int crew = 1; crew <= 8; ++crew)
        second.push_back(line(1519 + crew));
    constexpr float kLetterPixels = 18, kWidth = 1280;
    for (const auto& [id, texts] : {std::pair{"FlyerNoEntryText", first}, std::pair{"FlyerNoEntryText2", second}}) {
        const assets::UiElement* reason = calendar->find(id);
        ASSERT_TRUE(reason) << id;
        for (const std::string& text : texts)
            EXPECT_LE(static_cast<float>(text.size()) * kLetterPixels, reason->w * kWidth) << id << ": " << text;
        for (const assets::UiElement& other : calendar->elements) {
            if (&other == reason || core::toLower(other.kind) != "text" || other.w <= 0)
                continue;
            const bool overlaps = other.x < reason->x + reason->w && reason->x < other.x + other.w &&
                                  other.y < reason->y + reason->h && reason->y < other.y + other.h;
            EXPECT_FALSE(overlaps) << id << " lies over " << other.id;
        }
    }
}

// The calendar hides and shows the event flyer by the letters "FLYER" in its elements' ids, in
// capitals: a flyer element named otherwise keeps the last event's text on a day with none.
TEST_F(PlayableGameTest, EveryElementOfTheCalendarsFlyerIsFoundByItsCapitals) {
    const std::optional<assets::UiWindow> calendar = layout("cmscalendar");
    ASSERT_TRUE(calendar);
    int flyer = 0;
    for (const assets::UiElement& element : calendar->elements)
        if (core::toLower(element.id).find("flyer") != std::string::npos) {
            ++flyer;
            EXPECT_NE(element.id.find("FLYER"), std::string::npos) << element.id;
        }
    EXPECT_GE(flyer, 17);
}

// A call the player dials shows whom by the caller's picture on the phone's face, and offers what
// the player asks: the crew's challenges and a pink-slip race (lines 331 and 327), a crew mate to
// join (line 319); the one who answers speaks, and the call shows no text of its own.
TEST_F(PlayableGameTest, ADialledCallShowsTheCallersPictureAndOffersThePlayersQuestions) {
    const std::optional<assets::UiWindow> face = layout("cmsmobilephone");
    ASSERT_TRUE(face && face->find("PIC_PICTURE"));
    EXPECT_TRUE(showsPicture(*face->find("PIC_PICTURE")));
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    for (const std::size_t line : {319u, 327u, 331u}) {
        ASSERT_LT(line, lines.size());
        EXPECT_TRUE(!lines[line].empty() && lines[line].back() == '?') << line << ": " << lines[line];
    }
}

}  // namespace

namespace {

// The generated game written once per test, its scripts and windows mounted, with its English
// lines and one window's layout read from it.
class PlayablePageGpu : public testing_support::GpuTest {
protected:
    void SetUp() override {
        testing_support::GpuTest::SetUp();
        if (IsSkipped())
            return;
        folder = testing_support::writePlayableGame(dir);
        files = std::make_unique<core::GameFiles>(folder);
        files->mount("scripts.dat");
        files->mount("ui.dat");
        const auto english = files->read(assets::englishLanguage().text);
        ASSERT_TRUE(english);
        lines = assets::parseGameText(*english);
    }

    std::optional<assets::UiWindow> layout(const std::string& name) const {
        const auto window = files->read("windows\\" + name + ".ui");
        if (!window)
            return std::nullopt;
        return assets::parseUiWindow(std::string(window->begin(), window->end()), name);
    }

    testing_support::TempDir dir;
    std::string folder;
    std::unique_ptr<core::GameFiles> files;
    std::vector<std::string> lines;
};

// The longest texts of pages, drawn by the program's window code at 1280 x 720, keep to the room
// their page gives them:
// - the respect popup's comment, a rival leader's name, a wager comment and the change on one
//   line, ends on the popup's paper, short of the window's right edge, where a longer line is cut
//   off;
// - the phone's challenge panel wraps its texts downwards, and its first, the challenge's kind
//   with "(completed)" after it once the challenge is won, ends above the second, the challenge's
//   car, and inside the window.
TEST_F(PlayablePageGpu, ThePagesLongestTextsKeepToTheirRoom) {
    const auto crewText = files->read("cmscrews.txt");
    ASSERT_TRUE(crewText);
    ASSERT_GT(lines.size(), 444u);
    const assets::CareerCrews crews = assets::parseCareerCrews(assets::textOf(*crewText));
    std::string comment;
    for (int crew = 1; crew <= 8; ++crew) {
        const auto& members = crews[static_cast<std::size_t>(crew)].members;
        ASSERT_FALSE(members.empty()) << "crew " << crew << " has no leader";
        for (int line = 439; line <= 444; ++line) {
            const std::string said = members.front().name + lines[static_cast<std::size_t>(line)] + " " + lines[172] + " -35";
            if (said.size() > comment.size())
                comment = said;
        }
    }
    // The challenges' kinds (lines 372 to 375) and the word for a won one (line 338).
    std::string challenge;
    for (int line = 372; line <= 375; ++line) {
        const std::string won = lines[static_cast<std::size_t>(line)] + " (" + lines[338] + ")";
        if (won.size() > challenge.size())
            challenge = won;
    }

    constexpr int kWidth = 1280, kHeight = 720;
    const struct {
        const char* window;
        const char* id;
        std::string text;
        bool wraps;         // as the page's code sets the element's text to wrap
        const char* above;  // the element whose top the text ends above, or none
        int right;          // the pixel column the text ends before
    } cases[] = {
        {"cmsrespectmsg", "COMMENT", comment, false, nullptr, kWidth - kWidth / 50},
        {"cmsmobilephonemenu", "DATA1", challenge, true, "DATA2", kWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.id + ": \"" + c.text + "\"");
        const std::optional<assets::UiWindow> layout = this->layout(c.window);
        ASSERT_TRUE(layout);
        ASSERT_TRUE(layout->find(c.id));
        scene::UiScreen page(*device, folder, c.window);
        page.state(c.id).wrap = c.wraps;
        const auto frameWith = [&](const std::string& text) {
            page.setText(c.id, text);
            return drawInto(kWidth, kHeight, [&] { page.draw(*device, kWidth, kHeight, 1); });
        };
        const gfx::Capture shown = frameWith(c.text);
        const gfx::Capture bare = frameWith("");
        int rightmost = -1, lowest = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (testing_support::pixelRgb(shown, x, y) != testing_support::pixelRgb(bare, x, y)) {
                    rightmost = std::max(rightmost, x);
                    lowest = std::max(lowest, y);
                }
        EXPECT_GE(rightmost, 0) << "the text is drawn";
        EXPECT_LT(rightmost, c.right) << "the text runs off its room";
        if (c.above) {
            const assets::UiElement* below = layout->find(c.above);
            ASSERT_TRUE(below) << c.above;
            EXPECT_LT(lowest, static_cast<int>(below->y * kHeight)) << "the text runs into " << c.above;
        }
    }
}

// The hosting pages' settings are buttons that the pages name by their captions. Drawn by the
// program's window code at 1280 x 720 with the focus on one setting at a time, the focused
// setting's name reads in the highlight's green on its button and no other's does; a button
// without a caption draws nothing, where the focus could not be seen.
TEST_F(PlayablePageGpu, TheHostPagesNameEachSettingAndShowWhichOneHasTheFocus) {
    constexpr int kWidth = 1280, kHeight = 720, kCell = 3;
    for (const char* name : {"cmshostsetup", "cmshostrace"}) {
        const std::optional<assets::UiWindow> page = layout(name);
        const auto bytes = files->read(std::string("windows\\english\\") + name + ".eng");
        ASSERT_TRUE(page && bytes) << name;
        const std::vector<std::string> captions = assets::parseUiCaptions(*bytes);
        std::vector<std::pair<const assets::UiElement*, std::string>> settings;
        for (const assets::UiElement& element : page->elements)
            if (core::toLower(element.kind) == "button")
                settings.emplace_back(&element, captionOf(element, captions).value_or(""));
        ASSERT_EQ(settings.size(), 5u) << name;
        scene::UiScreen screen(*device, folder, name);
        for (const auto& [focused, focusedName] : settings) {
            SCOPED_TRACE(std::string(name) + " " + focused->id + " \"" + focusedName + "\"");
            ASSERT_FALSE(focusedName.empty()) << "no caption";
            for (const auto& [button, caption] : settings)
                screen.setHighlighted(button->id, button == focused);
            const gfx::Capture capture = drawInto(kWidth, kHeight, [&] { screen.draw(*device, kWidth, kHeight, 1); });
            std::vector<unsigned char> rgb;
            for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4)
                rgb.insert(rgb.end(), {capture.pixels[i], capture.pixels[i + 1], capture.pixels[i + 2]});
            for (const auto& [button, caption] : settings) {
                const bool lit = testing_support::findScreenText(rgb, kWidth, kHeight, caption, kCell, button->x,
                                                                 button->y - 0.01f, button->x + button->w,
                                                                 button->y + button->h,
                                                                 testing_support::LetterColour::green)
                                     .has_value();
                EXPECT_EQ(lit, button == focused) << "\"" << caption << "\" in green";
            }
        }
    }
}

// The wager talk's choices stand in a menu left of the talk's column of figures (the cash, the
// stakes, the names): the longest choice, the offer to see crew 8's car at its price, drawn by the
// program's window code at 1280 x 720, ends before that column begins.
TEST_F(PlayablePageGpu, TheWagerTalksLongestChoiceEndsBeforeTheFiguresBesideIt) {
    const std::optional<assets::UiWindow> layout = this->layout("cmsbet");
    ASSERT_TRUE(layout);
    ASSERT_GT(lines.size(), 531u);
    const assets::UiElement* menu = layout->find("MENU");
    const assets::UiElement* cash = layout->find("CASH");
    ASSERT_TRUE(menu && cash);
    const std::vector<std::string> choices = {lines[530], lines[531], lines[529], lines[528],
                                              lines[107] + " (" + tarnvale::careerMoney(500 * 8 + 1000) + ")"};

    constexpr int kWidth = 1280, kHeight = 720;
    scene::UiScreen page(*device, folder, "cmsbet");
    page.setVisible("MENU", true);
    const auto frameWith = [&](const std::vector<std::string>& captions) {
        page.setMenuCaptions("MENU", captions);
        return drawInto(kWidth, kHeight, [&] { page.draw(*device, kWidth, kHeight, 1); });
    };
    const gfx::Capture shown = frameWith(choices);
    const gfx::Capture bare = frameWith(std::vector<std::string>(choices.size()));
    int rightmost = -1;
    for (int y = static_cast<int>(menu->y * kHeight); y < static_cast<int>((menu->y + menu->h) * kHeight); ++y)
        for (int x = 0; x < kWidth; ++x)
            if (testing_support::pixelRgb(shown, x, y) != testing_support::pixelRgb(bare, x, y))
                rightmost = std::max(rightmost, x);
    EXPECT_GE(rightmost, 0) << "the choices are drawn";
    EXPECT_LT(rightmost, static_cast<int>(cash->x * kWidth)) << "\"" << choices.back() << "\" runs into the figures";
}

}  // namespace

namespace {

// The bet scene's texts say what their choice does. The wager talk asks its yes/no questions with
// the lines the talk gives each (an agreement, a decline, accepting a pink slip, leaving): the
// question confirming an agreed bet reads as taking it, not as going without it; the pink slip's,
// whose yes stakes the player's car, as racing for the cars with the loser's car going to the
// winner, not as leaving the meeting. The grid walk blinks its "BET" marks beside the cars a bet
// may be struck on: each says so in a word of its own, as the program writes none into it.
TEST_F(PlayableGameTest, TheBetScenesQuestionsAndMarksSayWhatTheirChoiceDoes) {
    const auto english = files->read(assets::englishLanguage().text);
    ASSERT_TRUE(english);
    const std::vector<std::string> lines = assets::parseGameText(*english);
    testing_support::RecordingDevice device;
    tarnvale::CareerBetScene scene(device, folder, lines, false);
    const auto asked = [&](int question) {
        scene.question = question;
        std::string text;
        for (int line : scene.askLines())
            text += (text.empty() ? "" : " / ") + lines.at(static_cast<std::size_t>(line));
        return text;
    };
    const std::optional<assets::UiWindow> grid = layout("cmsgridwalk");
    const auto captionBytes = files->read("windows\\english\\cmsgridwalk.eng");
    ASSERT_TRUE(grid && captionBytes);
    const std::vector<std::string> captions = assets::parseUiCaptions(*captionBytes);
    const auto mark = [&](const char* id) {
        const assets::UiElement* element = grid->find(id);
        return element ? captionOf(*element, captions).value_or("") : std::string();
    };
    const struct {
        const char* what;
        std::string text;
        std::vector<const char*> names;  // every one of them
        std::vector<const char*> never;
    } texts[] = {
        {"the question to agree", asked(1), {"bet"}, {"without", "leave", "no bet", "decline"}},
        {"the pink slip's question", asked(3), {"car", "winner"}, {"leave", "meeting"}},
        {"BET1", mark("BET1"), {"bet"}, {}},
        {"BET2", mark("BET2"), {"bet"}, {}},
        {"BET3", mark("BET3"), {"bet"}, {}},
        {"BET4", mark("BET4"), {"bet"}, {}},
        {"BET5", mark("BET5"), {"bet"}, {}},
        {"BET6", mark("BET6"), {"bet"}, {}},
    };
    for (const auto& [what, text, names, never] : texts) {
        const std::string words = core::toLower(text);
        for (const char* word : names)
            EXPECT_NE(words.find(word), std::string::npos) << what << " without \"" << word << "\": \"" << text << "\"";
        for (const char* word : never)
            EXPECT_EQ(words.find(word), std::string::npos) << what << " with \"" << word << "\": \"" << text << "\"";
    }
}

// Every race kind's HUD (a circuit's, a sprint's, a show-off's, and the solo run's and test
// drive's) shows the place, lap, lap times, speed and gear in the game's letters, and its lower
// right corner is the speedometer: a dial picture of the game's with the speed and gear on it, in
// a colour no page's paper has. At the finish that corner shows the finish window's chequered flag.
TEST_F(PlayableGameTest, EveryRaceKindsHudShowsItsFiguresAndASpeedometerInItsCorner) {
    const auto pictureAtProbe = [&](const assets::UiWindow& window) -> const assets::UiElement* {
        for (const assets::UiElement& element : window.elements)
            if (element.x <= testing_support::kPaperProbeX && testing_support::kPaperProbeX < element.x + element.w &&
                element.y <= testing_support::kPaperProbeY && testing_support::kPaperProbeY < element.y + element.h)
                return &element;
        return nullptr;
    };
    const auto texture = [&](const assets::UiElement& element) {
        const assets::UiProperty* property = element.find("Texture");
        return property && !property->args.empty() ? core::toLower(property->args[0]) : std::string();
    };
    for (const char* name : {"hud_race", "hud_sprint", "hud_cruise", "hud_solo"}) {
        SCOPED_TRACE(name);
        const std::optional<assets::UiWindow> hud = layout(name);
        ASSERT_TRUE(hud);
        std::vector<const char*> figures = {"POS1", "LAP1", "TIME1", "BEST", "SPEED1", "MPH1", "GEAR1"};
        // A challenge's HUD (the solo run's) tells its target: the label and the time.
        if (std::string(name) == "hud_solo")
            figures.insert(figures.end(), {"LR_LAPTIME1", "LR_TIME1"});
        for (const char* id : figures) {
            const assets::UiElement* text = hud->find(id);
            ASSERT_TRUE(text) << id;
            EXPECT_TRUE(text->find("Font")) << id << " has no letters";
        }
        const assets::UiElement* dial = pictureAtProbe(*hud);
        ASSERT_TRUE(dial);
        ASSERT_FALSE(texture(*dial).empty()) << dial->id << " is a plain box";
        EXPECT_TRUE(files->read("textures\\" + texture(*dial) + ".ddt")) << texture(*dial);
        for (const char* id : {"SPEED1", "GEAR1"}) {
            const assets::UiElement* text = hud->find(id);
            EXPECT_TRUE(text->x >= dial->x && text->x + text->w <= dial->x + dial->w && text->y >= dial->y &&
                        text->y + text->h <= dial->y + dial->h)
                << id << " off the dial";
        }
    }
    // The play-throughs tell the HUD from every page by its dial's colour.
    for (const auto& [name, entry] : playableShippedFlow().windows) {
        const std::array<int, 3> paper = testing_support::playableColour(name);
        const std::array<int, 3> dial = testing_support::playableColour("hud_race");
        EXPECT_GT(std::max({std::abs(paper[0] - dial[0]), std::abs(paper[1] - dial[1]), std::abs(paper[2] - dial[2])}), 16)
            << name;
    }
    const std::optional<assets::UiWindow> complete = layout("hud_race_complete");
    ASSERT_TRUE(complete);
    const assets::UiElement* flag = pictureAtProbe(*complete);
    ASSERT_TRUE(flag);
    EXPECT_TRUE(files->read("textures\\" + texture(*flag) + ".ddt")) << flag->id << " is a plain box";
}

}  // namespace

namespace {

// A challenge's results are a page of their own, as the race's results are: a paper the
// play-throughs know them by, the outcome's two lines in the game's letters and the results' menu
// with a caption for each of its items.
TEST_F(PlayableGameTest, TheChallengesResultsShowTheOutcomeOnAPaperOverACaptionedMenu) {
    const std::optional<assets::UiWindow> results = layout("hud_challenge_results");
    ASSERT_TRUE(results);
    ASSERT_FALSE(results->elements.empty());
    const assets::UiElement& paper = results->elements.front();
    EXPECT_TRUE(paper.x <= testing_support::kPaperProbeX && testing_support::kPaperProbeX < paper.x + paper.w &&
                paper.y <= testing_support::kPaperProbeY && testing_support::kPaperProbeY < paper.y + paper.h)
        << "the paper lies under the probe";
    for (const std::string& other : testing_support::playableRaceScreens())
        if (other != "hud_challenge_results") {
            EXPECT_NE(testing_support::playableColour(other), testing_support::playableColour("hud_challenge_results"))
                << other;
        }
    for (const char* id : {"msg1", "msg2"}) {
        const assets::UiElement* text = results->find(id);
        ASSERT_TRUE(text) << id;
        EXPECT_TRUE(text->find("Font")) << id << " has no letters";
    }
    const assets::UiElement* menu = results->find("MENU");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->find("Font") && menu->find("HighFont"));
    EXPECT_EQ(menuWords(*menu), (std::vector<std::string>{"restart", "replay", "quit"}));
    const auto bytes = files->read("windows\\english\\hud_challenge_results.eng");
    ASSERT_TRUE(bytes);
    const std::vector<std::string> captions = assets::parseUiCaptions(*bytes);
    for (const assets::UiProperty& item : menu->properties)
        if (core::toLower(item.name) == "additem") {
            ASSERT_FALSE(item.args.empty());
            const std::size_t line = std::stoul(item.args[0]);
            ASSERT_LT(line, captions.size());
            EXPECT_FALSE(captions[line].empty()) << item.args[2];
        }
}

// The race's cars as a crew's lap-time challenge has them: the player's car alone on the ring, its
// lap to be done within the crew's 90 seconds.
class ChallengeRaceCars : public play::RaceScreenDriver {
public:
    ChallengeRaceCars() : race(testing_support::makeRaceSpline(), nullptr, 1, 0) {
        race.addCar(testing_support::kRaceGameCar, testing_support::roadCarDynamics(), true, {}, 1, false, {});
        race.challenge = game::RaceSession::challengeOf(kKind);
        race.challengeTarget = kTarget;
    }
    const game::RaceSession& session() const override { return race; }
    bool replaying() const override { return false; }
    bool recording() const override { return false; }
    int viewedIndex() const override { return 0; }
    std::array<float, 3> carColour(int) const override { return {1, 1, 0}; }
    std::vector<scene::RaceMap::Marker> mapMarkers() const override { return {}; }

    // The career's race kind of a lap-time challenge, and the generated crews' target.
    static constexpr const char* kKind = "TimedLap";
    static constexpr float kTarget = 90;
    game::RaceSession race;
};

// A crew's challenge raced on the generated game, as the program's race screen presents it on the
// game's windows at 1280 x 720 (the HUD's presenter filling the solo HUD, the finish filling the
// race-complete window and the challenge's results): the HUD tells the target under its label;
// after the lap the finish and the results say the challenge was won with the best lap, or lost
// and why, over the results' menu; no text line shows as its number.
TEST_F(PlayablePageGpu, TheChallengeRaceShowsItsTargetThenWonWithTheBestLapOrLost) {
    assets::setLanguage(assets::englishLanguage());
    constexpr unsigned kWidth = 1280, kHeight = 720;
    // The letter font at its own size, and the advance the HUD's fixed width for its times gives
    // every text of that font: 12 / 640 of the width, 24 pixels, 8 cells.
    constexpr int kCell = 3;
    constexpr int kHudAdvance = 8;
    constexpr std::array<float, 4> kRoad = {0.27f, 0.27f, 0.3f, 1};
    constexpr std::size_t kTargetLabel = 43, kTooSlow = 378, kWon = 381, kLost = 382;
    ASSERT_GT(lines.size(), kLost);
    // The crews' challenge is on their first circuit, the quarry's ring.
    const testing_support::RingTrackLook ring = testing_support::playableTrackLooks().back();
    scene::TrackModel track(*device, folder, ring.track, 0, "noon", false, "");
    play::ScreenSettings settings;
    settings.gameFolder = folder;
    game::RaceSpec spec;
    spec.type = ChallengeRaceCars::kKind;
    spec.challenge = ChallengeRaceCars::kTarget;
    const std::string target = game::formatRaceTime(ChallengeRaceCars::kTarget);
    ASSERT_EQ(target, "01:30:00");

    const struct {
        const char* what;
        int endCode;    // the race's challenge end code: 0 done, 2 the lap over the target
        float bestLap;  // the player's best lap, or 0 for none
        std::string outcome;  // the first line, won or lost
        std::string detail;   // the second: the best lap, or why the challenge was lost
    } cases[] = {
        {"won", 0, 75.5f, lines[kWon], game::formatRaceTime(75.5f)},
        {"lost", 2, 0, lines[kLost], lines[kTooSlow]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChallengeRaceCars cars;
        play::RaceScreen screen(*device, settings, &track, &cars, &spec, nullptr, nullptr);
        ASSERT_TRUE(screen.raceHud) << "the HUD's presenter";
        float clock = 0;
        // The race's next frame, `seconds` after the last, as drawn: red, green and blue bytes.
        const auto frame = [&](float seconds) {
            cars.race.steps += static_cast<std::uint64_t>(std::lround(seconds * 60));
            clock += seconds;
            const gfx::Capture capture =
                drawInto(kWidth, kHeight, [&] { screen.draw(*device, true, false, clock); }, kRoad);
            std::vector<unsigned char> rgb;
            rgb.reserve(capture.pixels.size() / 4 * 3);
            for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4)
                rgb.insert(rgb.end(), capture.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                           capture.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
            return rgb;
        };
        const auto reads = [&](const std::vector<unsigned char>& rgb, const std::string& text, float left, float top,
                               float right, float bottom, int advance = 6,
                               testing_support::LetterColour colour = testing_support::LetterColour::white) {
            return testing_support::findScreenText(rgb, static_cast<int>(kWidth), static_cast<int>(kHeight), text,
                                                   kCell, left, top, right, bottom, colour, advance)
                .has_value();
        };
        const auto noLineNumber = [&](const std::vector<unsigned char>& rgb, const char* page) {
            for (const char letter : {'L', 'P'}) {
                EXPECT_FALSE(testing_support::findLetterBeforeDigit(rgb, static_cast<int>(kWidth),
                                                                    static_cast<int>(kHeight), letter, kCell))
                    << page << " shows a text line's number";
            }
        };

        // Racing: the target under its label, left of the track, below the lap's times.
        const std::vector<unsigned char> hud = frame(0.5f);
        EXPECT_TRUE(reads(hud, lines[kTargetLabel], 0, 0.25f, 0.3f, 0.33f, kHudAdvance)) << "the target's label";
        EXPECT_TRUE(reads(hud, target, 0, 0.3f, 0.3f, 0.4f, kHudAdvance)) << "the target";
        noLineNumber(hud, "the HUD");

        // The lap done: the race-complete window over the race, then the challenge's results.
        cars.race.cars[0].progress.bestLapTime = c.bestLap;
        cars.race.finishCar(0, c.endCode);
        const std::vector<unsigned char> complete = frame(1.0f / 60);
        ASSERT_TRUE(screen.completeWindow);
        EXPECT_TRUE(reads(complete, c.outcome, 0, 0.3f, 1, 0.45f)) << "the finish's outcome";
        if (c.bestLap > 0) {
            EXPECT_TRUE(reads(complete, c.detail, 0, 0.4f, 1, 0.55f)) << "the finish's best lap";
        }
        noLineNumber(complete, "the race-complete window");
        // The race-complete window goes 5 s after the finish.
        const std::vector<unsigned char> results = frame(5.5f);
        ASSERT_TRUE(screen.resultsWindow);
        EXPECT_TRUE(reads(results, c.outcome, 0, 0.2f, 1, 0.35f)) << "the results' outcome";
        EXPECT_TRUE(reads(results, c.detail, 0, 0.3f, 1, 0.45f)) << "the results' best lap or reason";
        // The menu, its last item chosen: the way on.
        EXPECT_TRUE(reads(results, "Restart", 0, 0.55f, 0.5f, 1));
        EXPECT_TRUE(reads(results, "Quit", 0, 0.55f, 0.5f, 1, 6, testing_support::LetterColour::green));
        noLineNumber(results, "the challenge's results");
    }
}

}  // namespace
