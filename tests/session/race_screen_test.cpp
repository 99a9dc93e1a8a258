/*
 * Checks how the race screen picks its HUD, scores heats, reads lap records and moves from the
 * finish to the results page and its menu. The fixture writes one game folder for the suite; each
 * test then adjusts the settings, opens a screen on a recording device and sets the race's state
 * by hand through a fake driver. Drawing frames at chosen simulated times makes the screen open
 * its windows, whose element states are read back. Settings and record files must be in place
 * before a screen is opened, and race steps must advance with the clock.
 */
#include "session/race_screen.h"

#include "core/layers.h"
#include "core/text.h"
#include "gamedata/languages.h"
#include "platform/input_actions.h"
#include "race/race_session.h"
#include "scene/track_model.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/game_text.h"
#include "tests/support/lap_records_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>

namespace {

using testing_support::uiElement;

// The kind is matched exactly: "Sprint" has its own window, while "sprint" falls back to hud_race
// like a race without a specification.
TEST(RaceScreenWindow, ChosenBySettingsThenByKind) {
    struct Case {
        const char* kind;  // null: no race specification
        const char* name;
    };
    const Case cases[] = {{nullptr, "hud_race"},    {"Sprint", "hud_sprint"}, {"ShowOff", "hud_cruise"},
                          {"TimedLap", "hud_solo"}, {"Speed", "hud_solo"},    {"Solo", "hud_solo"},
                          {"TestDrive", "hud_solo"}, {"Circuit", "hud_race"}, {"P2P", "hud_race"},
                          {"sprint", "hud_race"}};
    play::ScreenSettings settings;
    for (const Case& c : cases) {
        game::RaceSpec spec;
        if (c.kind)
            spec.type = c.kind;
        EXPECT_EQ(play::hudWindowName(settings, true, c.kind ? &spec : nullptr), c.name) << (c.kind ? c.kind : "-");
    }
    // With the second argument false there is no window at all, whatever the kind.
    EXPECT_EQ(play::hudWindowName(settings, false, nullptr), "");
    settings.pixelHud = true;
    EXPECT_EQ(play::hudWindowName(settings, true, nullptr), "");
    // A window named in the settings wins over the pixel flag, which by itself leaves the name
    // empty.
    settings.hudWindow = "hud_mine";
    EXPECT_EQ(play::hudWindowName(settings, true, nullptr), "hud_mine");
}

// Line n of the game's text reads "T<n>".
std::vector<std::string> screenLines() {
    // As each line carries its own number, an expected text such as "T382" tells which line the
    // screen looked up. The 400 lines reach past the highest number the tests expect.
    std::vector<std::string> lines;
    for (int i = 0; i < 400; ++i)
        lines.push_back("T" + std::to_string(i));
    return lines;
}

// The element names of a results table, row by row from 0: two rows give twelve names, POSBAR0 to
// TIME1.
std::vector<std::string> resultRows(int rows) {
    std::vector<std::string> out;
    for (int k = 0; k < rows; ++k)
        for (const char* prefix : {"POSBAR", "POS", "NAME", "TEAM", "CAR", "TIME"})
            out.push_back(prefix + std::to_string(k));
    return out;
}

// Builds a window whose texts share one place and size, since the tests read element states and
// not the layout. The last word of each menu item is its action, which the screen later turns into
// the number that its menu call returns.
assets::UiWindow screenWindow(const std::vector<std::string>& texts, const std::vector<std::string>& menu = {}) {
    assets::UiWindow layout;
    for (const std::string& id : texts)
        layout.elements.push_back(uiElement("Text", id, 0.1f, 0.1f, 0.2f, 0.05f, {"Font f"}));
    // Without actions the window gets no MENU element, rather than an empty one.
    if (!menu.empty()) {
        std::vector<std::string> items;
        for (const std::string& action : menu)
            items.push_back("additem 0 0 " + action);
        layout.elements.push_back(uiElement("Menu", "MENU", 0.1f, 0.5f, 0.3f, 0.3f, items));
    }
    return layout;
}

class FakeRaceDriver : public play::RaceScreenDriver {
public:
    // Car 0 is the player. The numbered names let a results row be traced to its car, and the crew
    // number picks the team's text: car 1 of crew 1 shows as T109.
    explicit FakeRaceDriver(int cars) : race(testing_support::makeRaceSpline(), nullptr, 3, 0) {
        for (int i = 0; i < cars; ++i) {
            race.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
            race.cars[i].driverName = "Driver" + std::to_string(i);
            race.cars[i].crew = i;
        }
    }
    const game::RaceSession& session() const override { return race; }
    bool replaying() const override { return false; }
    bool recording() const override { return false; }
    // The player's index is negative when no car is the player's, as when spectating; car 0 is
    // viewed then, so the index stays valid for a race with cars.
    int viewedIndex() const override { return race.playerIndex() >= 0 ? race.playerIndex() : 0; }
    std::array<float, 3> carColour(int) const override { return {1, 1, 1}; }
    std::vector<scene::RaceMap::Marker> mapMarkers() const override { return {}; }

    // Marks a car finished without moving the race's time. The finisher count is the highest place
    // given so far, so cars may be finished in any order, but places must leave no gaps: place 4
    // on its own would count as four finishers.
    void finishCar(int car, int place, float time) {
        race.cars[car].finished = true;
        race.cars[car].place = place;
        race.cars[car].finishTime = time;
        race.finishers = std::max(race.finishers, place);
    }
    // Jumps to a time without drawing the frames between, at 60 steps a second: 5.1 s is step 306.
    // Compare runTo, which draws each step.
    void at(float seconds) { race.steps = static_cast<std::uint64_t>(std::llround(seconds * 60)); }

    game::RaceSession race;
};

// Respect with fixed amounts and no messages: the estimate of 10, the best-car bonus of 6 and the
// collection bonus of 3 add up to the "+19" that the count-up must end on.
class ScriptedRespect : public game::RespectFeed {
public:
    // Counted so that a test can check that opening a screen starts the feed once.
    void start() override { ++starts; }
    void update(const game::RaceSession&, const std::vector<int>*, float) override {}
    bool numberShown() const override { return false; }
    int estimate() const override { return 10; }
    std::vector<Message> takeMessages() override { return {}; }
    bool shownAtFinish() const override { return true; }
    int bestCar() const override { return 6; }
    int collection() const override { return 3; }
    int starts = 0;
};

// The small track with the race's windows, game texts and car definitions, shared by the tests.
class RaceScreenTest : public ::testing::Test {
protected:
    // Writing the game is done once for the suite, so tests leave this folder alone. One that
    // needs other windows writes its own folder and points the settings there.
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempDir;
        trackName_ = writeScreenGame(*folder_);
    }
    // Writes the track, its texts and the race's windows but those named in `without`; the
    // track's name.
    static std::string writeScreenGame(const testing_support::TempDir& folder,
                                       const std::vector<std::string>& without = {}) {
        testing_support::SmallTrack track = testing_support::makeSmallTrack();
        auto& scripts = track.gameArchives["scripts.dat"];
        scripts[assets::englishLanguage().text] = testing_support::gameTextFile(screenLines());
        // Names car1 alone, so the results show both cases: car 1 as "Swift One" and car 0, which
        // has no entry, by its id "car0". The first dial colour's 10 is what the HUD options test
        // looks for.
        const std::string defs = "[BeginCar] car1 \"Swift One\"\n[EndCar]\n[DialColour] 10 20 30 40 50 60\n";
        scripts["cardefs.txt"] = std::vector<unsigned char>(defs.begin(), defs.end());
        testing_support::writeSmallTrack(folder, track);

        testing_support::UiGame ui;
        // Three of these elements belong to the map, with names in different letter case, beside
        // two that must stay visible when the map is turned off.
        auto race = screenWindow({"SPEED1", "MSG1", "MapFrame", "minimap_glow"});
        race.elements.push_back(uiElement("3d", "MAP3D", 0.7f, 0.7f, 0.2f, 0.2f));
        ui.window("hud_race", race);
        for (const char* name : {"hud_sprint", "hud_cruise", "hud_solo"})
            ui.window(name, screenWindow({"SPEED1", "MSG1"}));
        ui.window("hud_race_complete", screenWindow({"MSG", "POS", "COUNTER", "RESPMSG", "RESPCOUNTER", "RESPECT_ICON"}));
        // Six rows for a race of eight cars. The "credits" action is one the screen has no meaning
        // for, which the menu test relies on.
        auto results = screenWindow(resultRows(6), {"restart", "replay", "quit", "credits"});
        ui.window("hud_race_results", results);
        ui.window("hud_sprint_results", screenWindow(resultRows(4), {"next"}));
        ui.window("hud_cruise_results", screenWindow({"SCORE", "COUNTER"}, {"a", "b", "quit"}));
        ui.window("hud_challenge_results", screenWindow({"msg1", "msg2"}, {"a", "b", "quit"}));
        // The texts above name font f, which is written at both tiers.
        for (int tier : {800, 1280})
            ui.font("f", tier, testing_support::blockFont("0123456789", 4, 6, 6, 5));
        for (const std::string& window : without)
            ui.without(window);
        ui.write(folder);
        return track.name;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // The language is set before the track and screens are made, as the texts are stored under its
    // file name. Tests change the settings after this and before they open a screen.
    void SetUp() override {
        assets::setLanguage(assets::englishLanguage());
        settings.gameFolder = folder_->path().string();
        track = std::make_unique<scene::TrackModel>(device, settings.gameFolder, trackName_, 0, "noon", false, "");
        // The tests draw without beginning a frame of their own, so their draws go into this one.
        device.beginFrame({});
    }
    // The layers are global. Clearing them here keeps a test that stops at a failed assertion from
    // passing its layers on to the next.
    void TearDown() override { core::setLayers({}); }

    // A null kind gives the screen no specification at all, which differs from an empty type. The
    // specification and the driver belong to the fixture, so screens opened in one test share the
    // same race, and each call rewrites the type that earlier screens were given.
    std::unique_ptr<play::RaceScreen> open(const char* kind, const play::SprintSeries* series = nullptr,
                                           game::RespectFeed* feed = nullptr) {
        spec.type = kind ? kind : "";
        return std::make_unique<play::RaceScreen>(device, settings, track.get(), &driver, kind ? &spec : nullptr,
                                                  series, feed);
    }
    // Draws frames at the simulated time `seconds`, one frame a step of 1/60 s from the last.
    void runTo(play::RaceScreen& screen, float seconds) {
        // The time is absolute, not a duration: after 10 s, running to 10.1 s draws the six frames
        // 601 to 606, and a time already reached draws none.
        while (driver.race.steps < static_cast<std::uint64_t>(std::llround(seconds * 60))) {
            // Step and clock advance before the draw, so that a screen sees both at the same
            // moment. A test that sets the steps back to 0 has to reset the clock as well.
            ++driver.race.steps;
            clock += 1.0f / 60;
            screen.draw(device, true, false, clock);
        }
    }

    static testing_support::TempDir* folder_;
    static std::string trackName_;
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::TrackModel> track;
    play::ScreenSettings settings;
    game::RaceSpec spec;
    FakeRaceDriver driver{8};
    testing_support::LogCapture log;
    float clock = 0;
};

testing_support::TempDir* RaceScreenTest::folder_ = nullptr;
std::string RaceScreenTest::trackName_;

// Covers the options of the window HUD for three kinds of race, then which of the two HUDs exists
// under the pixel flag.
TEST_F(RaceScreenTest, HudOptionsFollowTheKind) {
    auto none = open(nullptr);
    ASSERT_TRUE(none->raceHud);
    EXPECT_FALSE(none->pixelHud);
    const auto& o = none->raceHud->options();
    EXPECT_TRUE(o.splits && o.events && o.recordFade && o.curveWarnings && o.aidTexts);
    EXPECT_TRUE(o.mph);
    // The dial colours of the car definitions' index, when it picks one.
    EXPECT_NEAR(o.panelColour[0], 38 / 255.0f, 1e-6);
    // Index 0 picks the first colour set of the car definitions, whose first value is 10. Left
    // unset, the index gave the default 38 above.
    settings.dialColour = 0;
    EXPECT_NEAR(open(nullptr)->raceHud->options().panelColour[0], 10 / 255.0f, 1e-6);

    // A sprint drops the curve warnings, splits, events and record fade but keeps the aid texts; a
    // speed race below does the reverse for warnings and aid texts.
    auto sprint = open("Sprint");
    const auto& s = sprint->raceHud->options();
    EXPECT_FALSE(s.curveWarnings || s.splits || s.events || s.recordFade);
    EXPECT_TRUE(s.aidTexts);
    auto speed = open("Speed");
    EXPECT_TRUE(speed->raceHud->options().curveWarnings);
    EXPECT_FALSE(speed->raceHud->options().aidTexts);

    // The pixel flag alone gives only the pixel HUD; with a window's name, both.
    settings.pixelHud = true;
    auto pixel = open(nullptr);
    EXPECT_FALSE(pixel->hudWindow);
    EXPECT_TRUE(pixel->pixelHud);
    settings.hudWindow = "hud_solo";
    auto both = open(nullptr);
    EXPECT_TRUE(both->raceHud);
    EXPECT_TRUE(both->pixelHud);
}

// The folder holds a completion window but no hud_race. A default window that is missing falls
// back to the pixel HUD with a log line, whereas one named in the settings makes the opening
// throw.
TEST_F(RaceScreenTest, AGameWithoutTheKindsHudWindowRacesWithTheBuiltInHud) {
    testing_support::TempDir bare;
    testing_support::UiGame ui;
    ui.window("hud_race_complete", screenWindow({"MSG"}));
    ui.write(bare);
    settings.gameFolder = bare.path().string();
    auto screen = open("Circuit");
    EXPECT_FALSE(screen->hudWindow);
    EXPECT_FALSE(screen->raceHud);
    ASSERT_TRUE(screen->pixelHud);
    EXPECT_TRUE(log.has("no HUD window hud_race: the built-in HUD shows instead", 1));
    // Counted just before the draw, so that draws made while the screen was being opened don't
    // pass for the HUD's.
    const std::size_t before = device.draws.size();
    screen->draw(device, true, false, 0.5f);
    EXPECT_GT(device.draws.size(), before) << "the built-in HUD is drawn";

    // A window the settings name must be there.
    settings.hudWindow = "hud_mine";
    EXPECT_THROW(open("Circuit"), std::runtime_error);
}

TEST_F(RaceScreenTest, LapRecordFromTheRoutesSlotLastMatchWins) {
    testing_support::TempDir layer;
    const std::string route = track->routeName;
    // Slots 1, 2 and 3 all name this route, slot 2 in capitals, which must match too. Slot 0
    // belongs to another route, so its record of 50 must not turn up in any result.
    layer.write("program/config/record-routes.toml",
                "0 = 'elsewhere'\n1 = '" + route + "'\n2 = '" + core::toUpper(route) + "'\n3 = '" + route + "'\n");
    core::setLayers({(layer.path() / "program").string(), {}});
    // Writes the four records in slot order and points the settings at them. A screen reads them
    // when it is opened, so each set is written before its screen.
    const auto file = [&](std::vector<testing_support::LapRecordFixture> records) {
        layer.write("records", testing_support::lapRecordsFile(records));
        settings.recordsFile = (layer.path() / "records").string();
    };
    // Slot 3 is the last match, but a time of 300 counts as no record, so slot 2 gives 65 s,
    // logged as 01:05:00. It wins over slot 1 for being later, not for being faster.
    file({{u"a", 50}, {u"b", 70}, {u"c", 65}, {u"d", 300}});
    EXPECT_FLOAT_EQ(open(nullptr)->raceHud->options().recordTime, 65);
    EXPECT_TRUE(log.has("lap record for " + route + ": 01:05:00", 1));
    // Neither 0 nor 300 is a record time, so no matching slot has one and the display keeps 300.
    file({{u"a", 50}, {u"b", 0}, {u"c", 300}, {u"d", 300}});
    EXPECT_FLOAT_EQ(open(nullptr)->raceHud->options().recordTime, 300);
    EXPECT_TRUE(log.has("lap record for " + route + ": none", 1));
    // For this kind the slots hold scores, where 300 is a score like any other: the last match
    // gives 300, although slot 1 holds 25000.7. The record time stays at its default.
    file({{u"a", 50}, {u"b", 25000.7f}, {u"c", 1234.9f}, {u"d", 300}});
    const auto showOff = open("ShowOff");
    EXPECT_EQ(showOff->raceHud->options().recordScore, 300);
    EXPECT_FLOAT_EQ(showOff->raceHud->options().recordTime, 300);
    // A score that is not a number or beyond an int is no record: the slot before it stands.
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), 3.0e9f, -3.0e9f,
                            std::numeric_limits<float>::infinity()}) {
        // Slots 2 and 3 both hold the bad value, so the search has to go back to slot 1, whose
        // 1234.9 is cut down to 1234.
        file({{u"a", 50}, {u"b", 1234.9f}, {u"c", bad}, {u"d", bad}});
        EXPECT_EQ(open("ShowOff")->raceHud->options().recordScore, 1234) << bad;
    }

    // A records file that can't be opened is logged once, and the screen still opens.
    settings.recordsFile = (layer.path() / "no such file").string();
    open(nullptr);
    EXPECT_EQ(log.count("lap records: ", 2), 1);
    // With the layers gone, the table of route numbers is too. The records file below is readable,
    // but no slot can be tied to the route, so the time stays at 300.
    core::setLayers({});
    file({{u"a", 50}});
    EXPECT_FLOAT_EQ(open(nullptr)->raceHud->options().recordTime, 300);
    // Without a number for the route the log names the file and the route.
    EXPECT_EQ(log.count("config/record-routes.toml: no number for the route \"" + route +
                            "\": the race display shows no lap record for it", 3),
              1);
}

TEST_F(RaceScreenTest, TrackMapOffHidesEveryMapElementAndOnShowsThemAgain) {
    auto screen = open(nullptr);
    EXPECT_TRUE(log.has("no race map: ", 2));  // the small track has no map model
    EXPECT_TRUE(screen->raceHud);
    // The second argument is the track map's switch. The elements it hides are remembered by name,
    // so that turning it on again can show them.
    screen->setOptions(false, false, true);
    EXPECT_EQ(screen->hiddenMapElements, (std::vector<std::string>{"MapFrame", "minimap_glow", "MAP3D"}));
    // Asked for in lower case although the window calls it MAP3D: elements are found whatever the
    // case.
    EXPECT_FALSE(screen->hudWindow->state("map3d").visible);
    EXPECT_TRUE(screen->hudWindow->state("SPEED1").visible);
    screen->setOptions(false, true, true);
    EXPECT_TRUE(screen->hiddenMapElements.empty());
    EXPECT_TRUE(screen->hudWindow->state("mapframe").visible);
}

// The points go 6, 4, 2 to the first three places and 0 to the rest, listed by car and not by
// place: car 2 won, so index 2 holds the 6.
TEST_F(RaceScreenTest, HeatPointsAndTimes) {
    auto screen = open("Circuit");
    driver.finishCar(2, 1, 60);
    driver.finishCar(0, 2, 61);
    driver.finishCar(5, 3, 62);
    driver.finishCar(1, 4, 63);
    EXPECT_EQ(screen->heatPoints(), (std::vector<int>{4, 0, 6, 0, 0, 2, 0, 0}));
    const std::vector<float> all = screen->heatTimes();
    // The cars that haven't finished get estimated times, so the comparison keeps to the four that
    // have.
    EXPECT_EQ(std::vector<float>(all.begin(), all.begin() + 3), (std::vector<float>{61, 63, 60}));
    EXPECT_FLOAT_EQ(all[5], 62);
}

// One rule ranks a series for the results page, the player's series place and the career: more
// points, then less time, then the car first in the race's order.
TEST(SeriesTotals, RankOnPointsThenTimeThenTheRacesOrder) {
    // Each row gives points and times by car, then the expected order. In the second, cars 0 and 1
    // tie on 6 points and 90 s beats 95 s; in the third they tie on time as well, so car 1 stays
    // before car 2; the last has no times at all.
    const struct {
        game::SeriesTotals totals;
        std::vector<int> order;
    } rows[] = {
        {{{4, 6, 2}, {90, 95, 80}}, {1, 0, 2}},
        {{{6, 6, 2}, {95, 90, 80}}, {1, 0, 2}},
        {{{2, 6, 6}, {80, 90, 90}}, {1, 2, 0}},
        {{{6, 6}, {}}, {0, 1}},
    };
    // The pairwise test must agree with the sorted order for each pair, including a car with
    // itself, which is not ahead.
    for (const auto& row : rows) {
        EXPECT_EQ(row.totals.order(), row.order);
        for (std::size_t a = 0; a < row.order.size(); ++a)
            for (std::size_t b = 0; b < row.order.size(); ++b)
                EXPECT_EQ(row.totals.ahead(static_cast<std::size_t>(row.order[a]), static_cast<std::size_t>(row.order[b])), a < b);
    }
}

TEST_F(RaceScreenTest, AHeatLeftWithCarsOnTheRoadScoresThemByTheirPlaceThere) {
    auto screen = open("Circuit");
    driver.finishCar(2, 1, 60);
    // The cars still on the road, by the places the race gives them there: car 0 second, car 6
    // third, the others behind.
    const int roadPlaces[8] = {2, 4, 0, 6, 5, 8, 3, 7};
    // The winner keeps place 1; its 0 in the table is not used.
    for (int car = 0; car < 8; ++car)
        if (!driver.race.cars[car].finished)
            driver.race.cars[car].place = roadPlaces[car];
    const std::vector<int> points = screen->heatPoints();
    EXPECT_EQ(points, (std::vector<int>{4, 0, 6, 0, 0, 0, 2, 0}));
    const std::vector<float> times = screen->heatTimes();
    EXPECT_FLOAT_EQ(times[2], 60);
    // The unfinished cars sorted by the places above: car 0 is second, car 6 third, down to car 5
    // in eighth.
    const int roadOrder[] = {0, 6, 1, 4, 3, 7, 5};
    // Starts from the winner's time, so the first car on the road must also be slower than the one
    // that finished.
    float before = 60;
    for (const int car : roadOrder) {
        EXPECT_GT(times[car], before) << "car " << car << " is slower than every car ahead of it on the road";
        before = times[car];
    }
}

// A car left on the road takes the finish its own pace predicts, not the clock when the page was
// left: half a race covered in 60 s finishes at 120 s.
TEST_F(RaceScreenTest, AHeatLeftWithACarHalfARaceBehindGivesItThePacesFinish) {
    auto screen = open("Circuit");
    game::RaceSession& race = driver.race;
    race.clock = 61;
    driver.finishCar(0, 1, 60);
    // The 500 is distance driven before the race's start line and must not count towards the pace.
    // Past it, car 1 has covered 61/122 of the race and car 2 61/123, which at 61 s predict
    // finishes at 122 s and 123 s.
    for (std::size_t car = 1; car < race.cars.size(); ++car) {
        race.cars[car].place = static_cast<int>(car) + 1;
        race.cars[car].progress.lineLength = 500;
        race.cars[car].progress.raceDistance = 500 + race.raceLength * 61 / (121 + static_cast<float>(car));
    }
    const std::vector<float> times = screen->heatTimes();
    // 61 s in with 61/122 of the race behind it: 61 + 61 = 122 s.
    EXPECT_NEAR(times[1], 122, 0.01f);
    EXPECT_NEAR(times[2], 123, 0.01f);
}

TEST_F(RaceScreenTest, RaceCompleteThenResultsWithRowsAndMenu) {
    settings.crewName = "Night Owls";
    // An arcade race names the rivals only: the player's row takes the profile's name.
    settings.playerName = "Kit7";
    // With the name cleared, the results have to fall back to the profile's name for this row.
    driver.race.cars[0].driverName.clear();
    auto screen = open("Circuit");
    runTo(*screen, 10);
    EXPECT_FALSE(screen->completeWindow);
    driver.finishCar(1, 1, 9);
    driver.finishCar(0, 2, 10);
    runTo(*screen, 10.1f);
    ASSERT_TRUE(screen->completeWindow);
    EXPECT_EQ(screen->completeWindow->state("MSG").text, "T82");
    EXPECT_EQ(screen->completeWindow->state("POS").text, "2T38T41");
    // The screen's own finish time, from which the steps below are measured: the place is half
    // faded 3.5 s later and gone at 4 s, and the results replace the completion window at 5 s.
    const float finished = screen->finishTime;
    runTo(*screen, finished + 3.5f);
    EXPECT_NEAR(screen->completeWindow->state("POS").alpha, 0.5f, 0.02f);
    runTo(*screen, finished + 4.0f);
    EXPECT_FLOAT_EQ(screen->completeWindow->state("POS").alpha, 0);
    runTo(*screen, finished + 4.95f);
    EXPECT_FALSE(screen->resultsWindow);
    runTo(*screen, finished + 5.05f);
    ASSERT_TRUE(screen->resultsWindow);
    EXPECT_FALSE(screen->completeWindow);
    EXPECT_EQ(screen->resultsOpened, 1);

    // Refers into the current screen's window, so it may not be used once another screen is opened
    // further down.
    scene::UiScreen& results = *screen->resultsWindow;
    EXPECT_EQ(results.state("NAME0").text, "Driver1");
    EXPECT_EQ(results.state("TEAM0").text, "T109");
    EXPECT_EQ(results.state("CAR0").text, "Swift One");
    EXPECT_EQ(results.state("TIME0").text, "00:09:00");
    EXPECT_EQ(results.state("NAME1").text, "Kit7");
    EXPECT_EQ(results.state("TEAM1").text, "Night Owls");
    EXPECT_EQ(results.state("CAR1").text, "car0");
    // The cars still on the road are not listed: row 2 is empty, yet the rows stay visible down to
    // the last.
    EXPECT_EQ(results.state("NAME2").text, "");
    EXPECT_TRUE(results.state("NAME5").visible);
    // The menu opens on its last item, here "credits" at index 3, so one UP leads to "quit" and
    // the next to "replay".
    EXPECT_EQ(results.state("MENU").selected, 3);

    // Keys held when the screen was made act only once released.
    input::Actions ui({}, "UI", {});
    // SELECT is already down at the first call and must not choose anything.
    ui.states["SELECT"].on = true;
    EXPECT_EQ(screen->menu(ui), 0);
    ui.states["SELECT"].on = false;
    ui.states["UP"].on = true;
    EXPECT_EQ(screen->menu(ui), 0);
    ui.states["UP"].on = false;
    ui.states["SELECT"].on = true;
    EXPECT_EQ(screen->menu(ui), 3);  // "quit"
    ui.states["SELECT"].on = false;
    // A call with the keys up is needed between presses, as a key that stays on counts as one
    // press.
    screen->menu(ui);
    ui.states["UP"].on = true;
    screen->menu(ui);
    ui.states["UP"].on = false;
    ui.states["SELECT"].on = true;
    EXPECT_EQ(screen->menu(ui), 2);  // "replay"

    // A career event has no "restart" and selects its last item; an unknown action is logged.
    driver.race.steps = 0;
    screen = open("Circuit");
    screen->careerEvent = true;
    // Reset together with the race's steps. The cars are still finished, so the new screen starts
    // its completion at once and 6 s is enough to reach the results.
    clock = 0;
    runTo(*screen, 6);
    EXPECT_EQ(screen->resultsWindow->menuActions("MENU"),
              (std::vector<std::string>{"replay", "quit", "credits"}));
    EXPECT_EQ(screen->resultsWindow->state("MENU").selected, 2);
    ui.states["SELECT"].on = false;
    screen->menu(ui);
    ui.states["SELECT"].on = true;
    EXPECT_EQ(screen->menu(ui), 0);
    EXPECT_TRUE(log.has("results menu: no action for \"credits\"", 2));
}

TEST_F(RaceScreenTest, WithoutTheCompleteAndResultsWindowsTheRaceEndsOnAConfirmation) {
    const testing_support::TempDir lacking;
    // A game of its own lacks both windows, and the track is loaded again from it so that screen
    // and track read the same folder.
    const std::string name = writeScreenGame(lacking, {"hud_race_complete", "hud_race_results"});
    settings.gameFolder = lacking.path().string();
    track = std::make_unique<scene::TrackModel>(device, settings.gameFolder, name, 0, "noon", false, "");
    auto screen = open("Circuit");
    driver.finishCar(0, 1, 9);
    runTo(*screen, 10);
    ASSERT_TRUE(screen->resultsWindow);
    // An empty window takes the results page's place, so the menu still has something to act on:
    // SELECT returns 3, the same number as "quit".
    EXPECT_TRUE(screen->resultsWindow->window.elements.empty());
    runTo(*screen, 11);
    input::Actions ui({}, "UI", {});
    EXPECT_EQ(screen->menu(ui), 0);
    ui.states["SELECT"].on = true;
    EXPECT_EQ(screen->menu(ui), 3) << "a confirmation leaves the race";
    // One log line for each window, however many frames were drawn since.
    for (const char* window : {"hud_race_complete", "hud_race_results"})
        EXPECT_EQ(log.count(std::string("race screen: cannot show window ") + window, 3), 1) << window;
}

TEST_F(RaceScreenTest, SpectatingAndChallengeTexts) {
    // No car is the player's now, so the completion window shows its message but no place.
    driver.race.cars[0].player = false;
    auto screen = open("Circuit");
    for (int i = 0; i < 8; ++i)
        driver.finishCar(i, i + 1, 50.0f + i);
    runTo(*screen, 1);
    ASSERT_TRUE(screen->completeWindow);
    EXPECT_EQ(screen->completeWindow->state("MSG").text, "T82");
    EXPECT_EQ(screen->completeWindow->state("POS").text, "");

    // The fixture's driver has eight cars, so the challenge gets a driver of its own, and the
    // screen is built directly because open would hand over the fixture's.
    FakeRaceDriver challenger(1);
    challenger.race.challenge = 2;
    challenger.race.finishKind = 3;
    challenger.finishCar(0, 1, 30);
    spec.type = "PerfectLap";
    play::RaceScreen lost(device, settings, track.get(), &challenger, &spec, nullptr, nullptr);
    lost.draw(device, true, false, 0);
    EXPECT_EQ(lost.completeWindow->state("MSG").text, "T382");
    // A jump past the 5 s wait: the first draw opened the completion window, and this single one
    // must bring up the results.
    challenger.at(5.1f);
    lost.draw(device, true, false, 5.1f);
    ASSERT_TRUE(lost.resultsWindow);
    EXPECT_EQ(lost.resultsWindow->state("msg1").text, "T382");
    EXPECT_EQ(lost.resultsWindow->state("msg2").text, "T377");
    EXPECT_EQ(lost.resultsOpened, 4) << "a challenge's results page is an event for the owner, as a race's is";
}

TEST_F(RaceScreenTest, SprintHeatsAskForTheNextHeatThenGoOn) {
    // Points and times from the earlier heats, by car. The heat's result is added to them for the
    // page: car 3 brings 4 points and wins 6, which shows as 10 beside its time for this heat
    // alone.
    play::SprintSeries series;
    series.heat = 0;
    series.points = {2, 6, 0, 4, 0, 0, 0, 0};
    series.times = {70, 60, 0, 65, 0, 0, 0, 0};
    auto screen = open("Sprint", &series);
    driver.finishCar(3, 1, 50);
    driver.finishCar(0, 2, 52);
    // One second is enough, as a sprint's results don't wait out the 5 s of a completion window.
    runTo(*screen, 1);
    ASSERT_TRUE(screen->resultsWindow);
    EXPECT_EQ(screen->resultsOpened, 2);
    EXPECT_EQ(screen->resultsWindow->state("NAME0").text, "Driver3");
    EXPECT_EQ(screen->resultsWindow->state("TIME0").text, "10 - (00:50:00)");

    input::Actions ui({}, "UI", {});
    screen->menu(ui);
    ui.states["SELECT"].on = true;
    // The first SELECT brings up the question about the next heat and returns nothing; after a
    // release, the second confirms it with 4.
    EXPECT_EQ(screen->menu(ui), 0);
    EXPECT_TRUE(screen->resultsWindow->state("NEXTHEAT").visible);
    ui.states["SELECT"].on = false;
    screen->menu(ui);
    ui.states["SELECT"].on = true;
    EXPECT_EQ(screen->menu(ui), 4);

    // The last heat: totals, equal points ordered by time; a car still on the road is ranked by
    // the place it holds there, behind the finishers.
    series.heat = 2;
    series.points = {2, 6, 0, 4, 0, 0, 0, 0};
    // Car 3 now brings 80 s, so its total is 80 + 50 = 130 s. It still leads, because points count
    // before time.
    series.times = {70, 60, 0, 80, 0, 0, 0, 0};
    auto last = open("Sprint", &series);
    // Cars 0 and 3 finished under the first screen and keep their places, so their zeros are
    // skipped. Car 4 is third on the road and earns the 2 points; car 1 is fourth and adds none to
    // its 6.
    const int roadPlaces[8] = {0, 4, 5, 0, 3, 6, 7, 8};
    for (int car = 0; car < 8; ++car)
        if (!driver.race.cars[car].finished)
            driver.race.cars[car].place = roadPlaces[car];
    // The race already stands at 1 s from the first screen, so this draws one more second.
    runTo(*last, 2);
    scene::UiScreen& rows = *last->resultsWindow;
    EXPECT_EQ(rows.state("NAME0").text, "Driver3");  // 10 points in 130 s
    EXPECT_EQ(rows.state("NAME1").text, "Driver1");  // 6 points, fourth in the heat on the road, in 112 s
    EXPECT_EQ(rows.state("NAME2").text, "Driver0");  // 6 points in 122 s
    EXPECT_EQ(rows.state("NAME3").text, "Driver4");  // 2 points, ahead of car 1 on the road
    // The rest of the text is a time estimated for a car still on the road, so the points alone
    // are compared.
    EXPECT_EQ(rows.state("TIME3").text.substr(0, 4), "2 - ");
    ui.states["SELECT"].on = false;
    last->menu(ui);
    ui.states["SELECT"].on = true;
    // After the last heat one SELECT is enough, and it returns 3 with no question first.
    EXPECT_EQ(last->menu(ui), 3);
}

// The completion window counts up the respect in stages and delays the results until it is done.
// Each check sits inside a stage, away from its ends, so it holds however the frames round.
TEST_F(RaceScreenTest, CareerRespectCountsUpBeforeTheResults) {
    ScriptedRespect feed;
    std::vector<std::string> sounds;
    auto screen = open("Circuit", nullptr, &feed);
    EXPECT_EQ(feed.starts, 1);
    screen->uiSound = [&](const std::string& name) { sounds.push_back(name); };
    runTo(*screen, 10);
    driver.finishCar(0, 1, 10);
    runTo(*screen, 10.0f + 1.0f / 60);
    ASSERT_TRUE(screen->completeWindow);
    EXPECT_EQ(sounds, (std::vector<std::string>{"CLICK"}));
    scene::UiScreen& complete = *screen->completeWindow;
    runTo(*screen, 11.4f);  // still waiting
    EXPECT_EQ(complete.state("RESPMSG").text, "");
    runTo(*screen, 12.0f);  // holding the best-car bonus, blinking
    EXPECT_EQ(complete.state("RESPMSG").text, "T298");
    // The best-car bonus of 6 is held first and joins the counter with the SWOOSH; the collection
    // bonus of 3 follows under its own message.
    EXPECT_EQ(complete.state("RESPCOUNTER").text, "+6");
    EXPECT_EQ(sounds.size(), 1u);
    runTo(*screen, 12.6f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"CLICK", "SWOOSH"}));
    runTo(*screen, 14.5f);
    EXPECT_EQ(complete.state("RESPMSG").text, "T297");
    runTo(*screen, 16);
    // 10 + 6 + 3, with the bonus counter hidden once nothing is left to add.
    EXPECT_EQ(complete.state("COUNTER").text, "+19");
    EXPECT_FALSE(complete.state("RESPCOUNTER").visible);
    // The window closes 5 s after the count-up ended.
    const float ended = screen->finishTime;
    // The finish time has moved on from the car's finish at 10 s to the end of the count-up, so it
    // must be read here and not when the window opened.
    EXPECT_GT(ended, 14.5f);
    runTo(*screen, ended + 4.9f);
    EXPECT_TRUE(screen->completeWindow);
    runTo(*screen, ended + 5.1f);
    ASSERT_TRUE(screen->resultsWindow);
    // The total is carried over to the results page, although the window that counted it is gone.
    EXPECT_EQ(screen->resultsWindow->state("COUNTER").text, "+19");
}

}  // namespace
