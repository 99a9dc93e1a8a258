/*
 * Drives ArcadeScreens through its windows: choosing a series, choosing a race with its car and
 * route preview, loading, and the results. The fixture writes a small game folder, opens the
 * windows and reads back the texts, textures and visibility the screens set on them. Control goes
 * through open calls, which fill a window, and step calls, which take one menu code and answer
 * with a result such as kSelect, kLocked or kBack. The tests also set state such as
 * selectedSeries_ and selectedRace_ directly, to reach a case without walking the menus to it.
 */
#include "menus/arcade_screens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "race/car_value.h"
#include "tests/menus/race_screens_fixture.h"
#include "tests/support/boh_node.h"
#include "tests/support/dat_writer.h"
#include "tests/support/small_prop.h"
#include "tests/views/menu_view_game.h"
#include "tests/support/log_capture.h"
#include "views/route_preview.h"
#include "views/turntable_view.h"

namespace {

using frontend::UiCode;
using tarnvale::ArcadeScreens;

// Twelve races: two normal series and an extreme one of two races. The first series has one race
// of each solo kind and two circuits; its locations sit at lap-record slots 14, 20, 21, 24 and at
// both 2 and 15. Race 6 has no player car.
const char* const kArcadeRaces =
    "[Race] 1\n Type Speed\n Location Sp14\n Car PLAYER Racer 0\n Time Night\n Weather Wet\n"
    " Challenge 180.7\n[EndRace]\n"
    "[Race] 2\n Type ShowOff\n Location Sh20\n Car PLAYER Racer 1\n Weather Dry\n Challenge 25000\n[EndRace]\n"
    "[Race] 3\n Type TimedLap\n Location Tl21\n Car PLAYER Racer 0\n Time Evening\n Challenge 75.5\n[EndRace]\n"
    "[Race] 4\n Type Circuit\n Location Ci24\n NumLaps 3\n Car PLAYER Racer 0\n Car 1 Racer 0\n Car 2 Racer 0\n"
    " Time Afternoon\n Weather Dry\n[EndRace]\n"
    "[Race] 5\n Type Circuit\n Location Twice\n NumLaps 4\n Car PLAYER Racer 0\n Car 1 Racer 0\n[EndRace]\n"
    "[Race] 6\n Type Circuit\n Location Nowhere\n Car 1 Racer 0\n[EndRace]\n"
    "[Race] 7\n Type Sprint\n Location Sp14\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 8\n Type Circuit\n Location Sp14\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 9\n Type Circuit\n Location Sp14\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 10\n Type Circuit\n Location Sp14\n Car PLAYER Racer 0\n[EndRace]\n"
    "[Race] 11\n Type Circuit\n Location Sp14\n Car PLAYER Racer 0\n ExtremeNitro yes\n[EndRace]\n"
    "[Race] 12\n Type Circuit\n Location Sp14\n Car PLAYER Racer 0\n[EndRace]\n";

// Lays out the four arcade windows as plain text elements, with one menu for each list, and holds
// the screens together with the two list windows they fill. A test calls makeScreens first; the
// pointers are null until then.
class ArcadeScreensTest : public race_screens_testing::RaceScreensTest {
protected:
    void SetUp() override {
        RaceScreensTest::SetUp();
        // Twice is listed at 2 and 15, in different capitals, so the lookup has to ignore case and
        // settle on one slot; the race list test expects 15.
        config("record-routes.toml", "2 = 'Twice'\n14 = 'sp14'\n15 = 'TWICE'\n20 = 'Sh20'\n21 = 'Tl21'\n24 = 'Ci24'\n");
        std::vector<assets::UiElement> series = {menu_testing::menuElement("CHAMPIONSHIP_MENU", {})};
        for (const char* id : {"IMAGEBOX1", "LOCKED", "LOCKEDBOX", "COMPLETED"})
            series.push_back(menu_testing::textElement(id));
        layout("arcadeseries", series);
        std::vector<assets::UiElement> list = {menu_testing::menuElement("RACE_MENU", {})};
        for (const char* id : {"CAR3D", "MAP3D", "FADEBOX", "TICK1", "TICK2", "TICK5", "CROSS", "CHALLENGE", "LAP",
                               "TIME", "WEATHER", "OPPONENTS", "OPPONENTSTEXT", "WORLD_NAME", "ROUTE", "CAR",
                               "TARGET", "TARGETVAL"})
            list.push_back(menu_testing::textElement(id));
        layout("arcaderaces", list);
        layout("arcadeloading", {menu_testing::textElement("IMAGEBOX1"), menu_testing::textElement("TIP_MSG")});
        std::vector<assets::UiElement> results;
        for (const char* id : {"TITLE2", "COMMENT", "IMAGEBOX1", "IMAGEBOX2"})
            results.push_back(menu_testing::textElement(id));
        layout("arcaderesults", results);
    }

    // The race script is in place before writeGame and the constructor run, so the screens start
    // with the given races. The windows are opened here but not filled; that takes openSeries and
    // openRaces.
    void makeScreens(const std::string& races = kArcadeRaces) {
        script("arcaderaces.txt", races);
        writeGame();
        screens = std::make_unique<ArcadeScreens>(device, settings.gameFolder, lines, false);
        seriesWindow = open("arcadeseries");
        racesWindow = open("arcaderaces");
    }
    scene::UiScreen& racesScreen() { return *racesWindow->screen; }
    std::string racesText(const std::string& id) { return racesWindow->screen->state(id).text; }
    // Shows the race at that menu position as the menu's own movement would.
    void showRaceAt(int position) {
        // select only moves the menu. The texts and the preview follow in stepRaces, which gets no
        // code and so only refreshes.
        racesWindow->menus->find("RACE_MENU")->select(position);
        screens->stepRaces(*racesWindow, UiCode::None);
    }
    void openSeriesAt(int series) {
        // openSeries starts the list at lastSeries, and openRaces then shows the series chosen
        // there, so the order matters. The series has to be shown in the list; a hidden one falls
        // back to the first.
        screens->progress_->lastSeries = series;
        screens->openSeries(*seriesWindow);
        screens->openRaces(*racesWindow);
    }

    std::unique_ptr<ArcadeScreens> screens;
    std::unique_ptr<play::FrontEndWindow> seriesWindow;
    std::unique_ptr<play::FrontEndWindow> racesWindow;
};

TEST_F(ArcadeScreensTest, SeriesListShowsOpenSeriesWithTheirCompletion) {
    makeScreens();
    game::ArcadeProgress& progress = *screens->progress_;
    progress.lastSeries = 2;  // the extreme series, not shown yet
    screens->openSeries(*seriesWindow);
    scene::UiScreen& screen = *seriesWindow->screen;
    // The locked second series is listed but disabled, while the hidden extreme one is missing.
    EXPECT_EQ(screen.state("CHAMPIONSHIP_MENU").items, (std::vector<std::string>{"L1888", "L1889"}));
    const frontend::Menu& menu = *seriesWindow->menus->find("CHAMPIONSHIP_MENU");
    EXPECT_EQ(menu.selected, 0);
    EXPECT_TRUE(menu.items[0].enabled);
    EXPECT_FALSE(menu.items[1].enabled);
    EXPECT_EQ(progress.lastSeries, 0);
    EXPECT_EQ(screen.state("IMAGEBOX1").texture, "UI_ARCADE_IMAGE1");
    EXPECT_EQ(screen.state("COMPLETED").text, "0 / 5 L338");
    EXPECT_EQ(screen.state("COMPLETED").textColour, (scene::UiScreen::Colour{1, 1, 1, 1}));
    EXPECT_FALSE(screen.visible("LOCKED"));
    EXPECT_EQ(screens->stepSeries(*seriesWindow, UiCode::Select), ArcadeScreens::kSelect);

    // A locked series answers Select with 3.
    seriesWindow->menus->find("CHAMPIONSHIP_MENU")->select(1);
    EXPECT_EQ(screens->stepSeries(*seriesWindow, UiCode::Select), ArcadeScreens::kLocked);
    // The selection moves to the locked series even though the answer refuses it.
    EXPECT_EQ(screens->selectedSeries_, 1);
    EXPECT_TRUE(screen.visible("LOCKED") && screen.visible("LOCKEDBOX"));
    EXPECT_FALSE(screen.visible("COMPLETED"));

    seriesWindow->menus->find("CHAMPIONSHIP_MENU")->select(0);
    for (int race : {0, 1, 2})
        progress.won(0, race);
    // The wins went straight into the progress; a step without a code is enough to bring the count
    // up to date.
    screens->stepSeries(*seriesWindow, UiCode::None);
    EXPECT_EQ(screen.state("COMPLETED").text, "3 / 5 L338");
    progress.won(0, 3);
    progress.won(0, 4);
    // Back still refreshes the window. With all five won the count gives way to the bare line, in
    // green.
    EXPECT_EQ(screens->stepSeries(*seriesWindow, UiCode::Back), ArcadeScreens::kBack);
    EXPECT_EQ(screen.state("COMPLETED").text, "L338");
    EXPECT_EQ(screen.state("COMPLETED").textColour, (scene::UiScreen::Colour{50.0f / 255, 1, 50.0f / 255, 1}));

    // Once opened, the extreme series is named by its own kind's line.
    progress.openExtreme();
    // The menu is built by openSeries, so the window must be opened again to gain the third item.
    screens->openSeries(*seriesWindow);
    EXPECT_EQ(screen.state("CHAMPIONSHIP_MENU").items, (std::vector<std::string>{"L1888", "L1889", "L1948"}));
    EXPECT_EQ(seriesWindow->menus->find("CHAMPIONSHIP_MENU")->selected, 0);
}

TEST_F(ArcadeScreensTest, RaceListNamesEachRaceByItsKindAndRouteSlot) {
    makeScreens();
    openSeriesAt(0);
    // Solo races are named by their type. The two circuits differ by the slot of their route: Ci24
    // at 24 reads L150 and Twice at 15 reads L151.
    EXPECT_EQ(racesScreen().state("RACE_MENU").items,
              (std::vector<std::string>{"1 L1817", "2 L1818", "3 L1815", "4 L150", "5 L151"}));
    const frontend::Menu& menu = *racesWindow->menus->find("RACE_MENU");
    EXPECT_EQ(menu.selected, 0);
    EXPECT_FALSE(menu.items[4].enabled);
    EXPECT_TRUE(racesScreen().visible("CROSS"));
    EXPECT_FALSE(racesScreen().visible("TICK1"));
    EXPECT_EQ(racesText("CHALLENGE"), "L1888");

    struct Row {
        int position;
        const char* lap;
        const char* route;
        const char* world;
        const char* time;
        const char* weather;
        const char* target;  // null: not a solo race
        const char* opponents;
    };
    // A speed target drops its fraction, so 180.7 reads 180. Missing values have a default:
    // without a Time the text is L67, and without a Weather it is L72, the same as for Wet. In
    // these rows the lap count shows only for the circuit at slot 15. Opponents leave out the
    // player, so race 4 with three cars reads 2.
    const Row rows[] = {
        {0, "L432", "ROUTE 2", "L577", "L70", "L72", "180 L1494", nullptr},
        {1, "L432", "ROUTE 4 L127", "L577", "L67", "L71", "25,000", nullptr},
        {2, "L432", "L599", "L577", "L69", "L72", "01:15:49", nullptr},
        {3, "L432", "L1972", "L577", "L68", "L71", nullptr, "2"},  // a circuit on a point-to-point slot
        {4, "4", "ROUTE 3", "L577", "L67", "L72", nullptr, "1"},    // at slots 2 and 15: 15 counts
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        showRaceAt(row.position);
        EXPECT_EQ(racesText("LAP"), row.lap);
        EXPECT_EQ(racesText("ROUTE"), row.route);
        EXPECT_EQ(racesText("WORLD_NAME"), row.world);
        EXPECT_EQ(racesText("TIME"), row.time);
        EXPECT_EQ(racesText("WEATHER"), row.weather);
        const bool solo = row.target != nullptr;
        EXPECT_EQ(racesScreen().visible("TARGETVAL"), solo);
        EXPECT_EQ(racesScreen().visible("OPPONENTS"), !solo);
        if (solo) {
            EXPECT_EQ(racesText("TARGETVAL"), row.target);
        } else {
            EXPECT_EQ(racesText("OPPONENTS"), row.opponents);
        }
    }
    // The loop ended on position 4, the final, which is still locked.
    EXPECT_EQ(screens->stepRaces(*racesWindow, UiCode::Select), ArcadeScreens::kLocked);
    showRaceAt(3);
    EXPECT_EQ(screens->stepRaces(*racesWindow, UiCode::Select), ArcadeScreens::kSelect);
    EXPECT_EQ(screens->stepRaces(*racesWindow, UiCode::Back), ArcadeScreens::kBack);

    // The extreme series has two races: the other positions read their number alone and lock.
    screens->progress_->unlockAll();
    screens->selectedSeries_ = 2;
    screens->openRaces(*racesWindow);
    EXPECT_EQ(racesScreen().state("RACE_MENU").items,
              (std::vector<std::string>{"1 L151", "2 L151", "3 ", "4 ", "5 "}));
    EXPECT_FALSE(racesWindow->menus->find("RACE_MENU")->items[4].enabled);
    showRaceAt(4);
    EXPECT_EQ(screens->stepRaces(*racesWindow, UiCode::Select), ArcadeScreens::kLocked);
}

TEST_F(ArcadeScreensTest, PreviewShowsThePlayersCarOncePerRace) {
    makeScreens();
    openSeriesAt(0);
    ASSERT_TRUE(screens->turntable_ && screens->routePreview_);
    ASSERT_TRUE(screens->turntable_->wanted);
    EXPECT_EQ(screens->turntable_->wanted->car, "racer");
    EXPECT_EQ(screens->routePreview_->selected, "sp14");
    const std::string car = racesText("CAR");
    // Only the start and the end of the text are compared; the power is checked apart, as a figure
    // above zero.
    EXPECT_EQ(car.rfind("Fixture Racer (", 0), 0u) << car;
    EXPECT_EQ(car.substr(car.size() - 6), " L484)") << car;
    EXPECT_GT(screens->previewBhp(*screens->progress_->race(0, 0)), 0);

    // The look is the one the race gives the player: the same functions from the same seed.
    const game::RaceSpec spec = game::raceSpec(*screens->progress_->race(0, 1));
    const auto entries = game::arcadeEntries(spec, game::loadCrews(settings.gameFolder), &screens->partsData_->catalogue);
    const auto looks = game::arcadeLooks(spec, entries, screens->partsData_->cars, screens->partsData_->catalogue,
                                         game::loadLookTables(settings.gameFolder));
    showRaceAt(1);
    EXPECT_EQ(screens->routePreview_->selected, "sh20");
    EXPECT_EQ(screens->turntable_->wanted->look.paint.name, looks[0].paint.name);
    EXPECT_EQ(screens->turntable_->wanted->look.partChoices, looks[0].partChoices);

    // Back and forth: nothing is worked out again and the turntable is asked only on a change.
    showRaceAt(0);
    // Emptying the request makes a new one visible: going to the same position again must leave it
    // empty.
    screens->turntable_->wanted.reset();
    showRaceAt(0);
    EXPECT_FALSE(screens->turntable_->wanted);
    EXPECT_EQ(screens->bhpCache_.size(), 2u);
    EXPECT_EQ(screens->lookCache_.size(), 2u);

    screens->stepRaceViews(*racesWindow, 0.1f);
    EXPECT_FLOAT_EQ(racesScreen().state("FADEBOX").alpha, 1 - screens->turntable_->fade);

    // No player car: no car name, and both views keep what they showed.
    showRaceAt(3);
    screens->progress_->unlockAll();
    openSeriesAt(1);
    EXPECT_EQ(racesText("CAR"), "");
    // Nowhere has no slot in record-routes.toml, so the world name falls back to the location and
    // the route stays blank.
    EXPECT_EQ(racesText("WORLD_NAME"), "Nowhere");
    EXPECT_EQ(racesText("ROUTE"), "");
    EXPECT_EQ(screens->turntable_->wanted->car, "racer");
    EXPECT_EQ(screens->routePreview_->selected, "ci24");

    screens->releaseViews();
    EXPECT_FALSE(screens->turntable_ || screens->routePreview_);
}

TEST_F(ArcadeScreensTest, TheRoutePreviewHoldsTheRoutesOfEverySeriesShownInOneVisit) {
    makeScreens();
    // Route models for a location of each of the first two series.
    testing_support::DatWriter models;
    // Models from the small prop are left out, so the only ones in the new archive are the two
    // route models below.
    for (const auto& [name, bytes] : testing_support::makeSmallProp().entries)
        if (name.rfind("models\\", 0) != 0)
            models.stored(name, bytes);
    for (const std::string route : {"sp14", "nowhere"})
        models.stored("models\\ui_" + route + "_gui.boh",
                      testing_support::writeBoh(menu_view_testing::propTree(
                          "ui_" + route + "_gui", {menu_view_testing::panelNode("outline")})));
    // Written before the race list is opened, so that the preview finds the models when it looks
    // for its routes.
    models.write(dir, "models.dat");

    openSeriesAt(0);
    ASSERT_TRUE(screens->routePreview_);
    EXPECT_TRUE(screens->routePreview_->routes.count("sp14"));
    // Race 6 at Nowhere belongs to the second series, so its route is not held yet.
    EXPECT_FALSE(screens->routePreview_->routes.count("nowhere"));
    screens->progress_->unlockAll();
    // No releaseViews comes in between, so the preview in use has to take in the routes of the
    // next series.
    openSeriesAt(1);
    EXPECT_TRUE(screens->routePreview_->routes.count("nowhere")) << "the second series' route is shown too";
}

TEST_F(ArcadeScreensTest, LoadingShowsTheTipAndResultsAnnounceWhatTheRaceOpened) {
    makeScreens();
    openSeriesAt(0);
    auto loading = open("arcadeloading");
    // A chooser that returns 0 picks a fixed tip, which makes the text predictable.
    game::LoadingTips tips([] { return 0; });
    screens->openLoading(*loading, false, tips);
    EXPECT_EQ(loading->screen->state("TIP_MSG").text, "L75");
    EXPECT_TRUE(loading->screen->state("TIP_MSG").wrap);
    EXPECT_EQ(loading->screen->state("IMAGEBOX1").texture, "UI_ARCADE_IMAGE1");
    // The same window again: the image from the first call must be cleared.
    screens->openLoading(*loading, true, tips);
    EXPECT_EQ(loading->screen->state("IMAGEBOX1").texture, "");

    // A failed run counts for nothing.
    game::ArcadeProgress::Result failed;
    game::ArcadeProgress::Result passed;
    passed.finished = true;
    EXPECT_FALSE(screens->finishRace({failed}).nextSeriesOpened);
    EXPECT_FALSE(screens->progress_->completed(0, 0));

    // With the win-all cheat an empty result list still wins.
    screens->winAll_ = true;
    // Positions 1 and 2 only, which leaves the third win to the check that follows.
    for (int race : {1, 2}) {
        screens->selectedRace_ = race;
        screens->finishRace({});
        EXPECT_TRUE(screens->progress_->completed(0, race));
    }

    // The third win opens the next series, also when a failed run comes first in the list.
    screens->winAll_ = false;
    screens->selectedRace_ = 0;
    // One passed run in the list is enough, here the second.
    const ArcadeScreens::News news = screens->finishRace({failed, passed});
    EXPECT_TRUE(news.nextSeriesOpened);
    EXPECT_FALSE(news.finalRaceWon || news.finalRaceUnlocked || news.allSeriesDone);
    EXPECT_TRUE(screens->progress_->completed(0, 0));

    auto results = open("arcaderesults");
    struct Case {
        ArcadeScreens::News news;
        int series;
        const char* title;
        const char* comment;
    };
    // Several flags may be set, but one announcement is shown. Each of the first four rows clears
    // one flag more, and the title changes with it: L1905, L1899, L1903, L1901.
    const Case cases[] = {
        {{true, true, true, true}, 0, "L1905", "L1906"},
        {{true, true, true, false}, 0, "L1899", "L1900"},
        {{true, false, true, false}, 0, "L1903", "L1904"},
        {{true, false, false, false}, 0, "L1901", "L1902"},
        {{true, false, false, false}, 2, "L1901", ""},  // no comment outside the normal series
        {{}, 0, "", ""},
    };
    for (const Case& c : cases) {
        // The news and the series are set by hand and the window is reused, so the last row also
        // shows that the texts are cleared.
        screens->unlockNews_ = c.news;
        screens->selectedSeries_ = c.series;
        screens->openResults(*results);
        EXPECT_EQ(results->screen->state("TITLE2").text, c.title);
        EXPECT_EQ(results->screen->state("COMMENT").text, c.comment);
        EXPECT_EQ(results->screen->state("IMAGEBOX2").texture, "UI_ARCADE_IMAGE" + std::to_string(c.series + 1));
    }
}

TEST_F(ArcadeScreensTest, DamagedRacesAreLoggedAndLeaveNoSeries) {
    // The capture starts before makeScreens, because the races are read and refused while the
    // screens are built.
    testing_support::LogCapture log;
    makeScreens("[Race] 1\n Track Docks\n[EndRace]\n");
    EXPECT_EQ(log.count("arcade: ", 3), 1);
    EXPECT_TRUE(screens->progress_->series.empty());
    screens->openSeries(*seriesWindow);
    EXPECT_TRUE(seriesWindow->screen->state("CHAMPIONSHIP_MENU").items.empty());
    // With an empty menu there is nothing to choose, and Select is answered as for a locked
    // series.
    EXPECT_EQ(screens->stepSeries(*seriesWindow, UiCode::Select), ArcadeScreens::kLocked);
}

}  // namespace
