/*
 * Drives CustomScreens through its groups, car, type, set-up and loading pages on a small game
 * folder written by the fixture. A test opens a window, passes UiCode values to the matching step
 * method, then checks the returned choice, the window's texts and the object's own state. The
 * pages share that state: the group and car index lead to the car page, and choices_, unlocks_ and
 * lookSeed_ feed the race left in pending_. The files must be written before CustomScreens is
 * built, because its constructor reads them.
 */
#include "menus/custom_screens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "race/car_value.h"
#include "race/race_entry.h"
#include "race/race_parts.h"
#include "session/arcade_race_config.h"
#include "tests/menus/race_screens_fixture.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/log_capture.h"
#include "views/route_preview.h"
#include "views/turntable_view.h"

namespace {

using frontend::UiCode;
using tarnvale::CustomScreens;

// Eight groups: the first holds only a locked car, the second the fixture car "Racer" (open),
// "Ghost" (locked, no definition) and "Rival" (open, a maker without a logo, no dynamics).
const char* const kCarGroups =
    "Level 1\nCar Ghost\n"
    "Level 2\nCar Racer\nCar Ghost\nCar Rival\n"
    "Level 3\nLevel 4\nLevel 5\nLevel 6\nLevel 7\n"
    "Level 8\nCar Racer\n";

// Holds two circuits, their reversed forms and one route of each other kind, so every race type
// finds something here. The order matters, as tests pick routes by their place in the menu.
const char* const kHarbourRoutes[] = {"A", "B", "A_rev", "B_rev", "Harbour_p2p", "Harbour_sprint", "Harbour_cruise"};

// Adds the custom race's cars, districts, layouts and unlocks to the shared race screens fixture.
// It reaches into private members of CustomScreens, so tests can start on any page without walking
// through the ones before it.
class CustomScreensTest : public race_screens_testing::RaceScreensTest {
protected:
    void SetUp() override {
        RaceScreensTest::SetUp();
        // The first series is open: its first four races open their player cars; its unlock
        // block opens every route of the harbour.
        for (int n = 1; n <= 5; ++n) {
            assets::ArcadeRace arcade;
            arcade.number = n;
            arcade.type = "Circuit";
            arcade.location = "A";
            // Race 2 gives the rival and the others the racer. Ghost is no race's player car,
            // which is what keeps it locked in every test.
            arcade.cars = {{0, n == 2 ? "rival" : "racer", 0}};
            races.races.push_back(arcade);
        }
        races.unlocks.push_back({1, std::vector<std::string>(std::begin(kHarbourRoutes), std::end(kHarbourRoutes)), {}});
        progress = std::make_unique<game::ArcadeProgress>(races);

        // Docks comes first but has no routes in this game, so Harbour is district 1 although it
        // is the first one offered.
        config("custom-race.toml", "districts = ['Docks', 'Harbour']\n");
        // The empty entry for "vale" is deliberate: a country listed without a flag must fall back
        // to "other", just like one that is not listed.
        config("car-flags.toml", "vale = ''\njapan = 'flag_japan'\nother = 'flag_other'\n");
        script("arcadeunlock.txt", kCarGroups);
        script("arcadecollection.txt", "BeginCar Rival\nBaseColour 0 255 0\nEndCar\n");
        // Adds Rival to the definitions the base fixture already wrote, since Racer must stay
        // defined. Ghost gets no definition, so the screens have to cope with a car known by name
        // alone.
        const auto& defs = race.scripts["cardefs.txt"];
        script("cardefs.txt", std::string(defs.begin(), defs.end()) +
                                  "[BeginCar] Rival \"Rival Coupe\"\n  MANUFACTURER Nologo Japan\n[EndCar]\n");
        harbourRoutes(std::vector<std::string>(std::begin(kHarbourRoutes), std::end(kHarbourRoutes)));
        game.texture("ui_tarn", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));

        // The eight entries match the eight levels in kCarGroups, so a menu index is also a group
        // index. CARMENU starts empty and is filled from the selected group.
        layout("customgroups", {menu_testing::menuElement("MENU", {"g", "g", "g", "g", "g", "g", "g", "g"}),
                                menu_testing::menuElement("CARMENU", {})});
        std::vector<assets::UiElement> car;
        for (const char* id : {"CARNAME", "CARLOGO", "CARORIGIN", "DRIVE", "BHP", "LOCKED", "LOCKED_TEXT",
                               "FRAME_CAR3D", "CARFADE", "Prot_Level4", "MODDING_BOX"})
            car.push_back(menu_testing::textElement(id));
        layout("customcar", car);
        layout("customtype", {menu_testing::menuElement("MENU", {"race", "sprint", "cruise", "solo"})});
        // The set-up menu has no items of its own; every page of the set-up fills the same menu
        // with its captions.
        layout("customsetup", {menu_testing::menuElement("MENU", {}), menu_testing::textElement("MAP3D"),
                               menu_testing::textElement("LOCKED_TRACK")});
        layout("customloading", {menu_testing::textElement("TIP_MSG")});
    }

    // Call this after the test's own changes to scripts, layouts and configuration: it writes the
    // game folder, and the constructor then reads from it.
    void makeScreens() {
        writeGame();
        screens = std::make_unique<CustomScreens>(device, settings.gameFolder, lines, false, *progress, races);
    }
    std::string text(play::FrontEndWindow& window, const std::string& id) { return window.screen->state(id).text; }
    std::vector<std::string> items(play::FrontEndWindow& window, const std::string& id) {
        return window.screen->state(id).items;
    }
    // Opens the groups screen on group 1 and the car screen on its car at that index.
    std::unique_ptr<play::FrontEndWindow> openCarAt(std::size_t index) {
        // The groups page must open first, because its first opening chooses group 1. The index
        // then counts within that group: 0 is Racer, 1 Ghost and 2 Rival.
        auto groups = open("customgroups");
        screens->openGroups(*groups);
        screens->carIndex_ = index;
        auto car = open("customcar");
        screens->openCar(*car);
        return car;
    }
    // The set-up of a race type, opened on its district page.
    std::unique_ptr<play::FrontEndWindow> openSetupFor(int type) {
        // Stands in for the group, car and type pages. The type and the unlocks must be in place
        // before openSetup, which lists the districts that have an open route for that type.
        screens->choices_.type = type;
        screens->unlocks_ = screens->makeUnlocks();
        screens->choices_.car = "racer";
        auto setup = open("customsetup");
        screens->openSetup(*setup);
        return setup;
    }
    // The result of find is dereferenced at once, so the id must name a menu in the window's
    // layout.
    frontend::Menu& menu(play::FrontEndWindow& window, const std::string& id = "MENU") {
        return *window.menus->find(id);
    }

    // The order of these members matters: screens is built from the other two and, being declared
    // last, is destroyed before them.
    assets::ArcadeRaces races;
    std::unique_ptr<game::ArcadeProgress> progress;
    std::unique_ptr<CustomScreens> screens;
};

TEST_F(CustomScreensTest, GroupsOpenOnTheFirstGroupWithAnOpenCar) {
    makeScreens();
    auto groups = open("customgroups");
    screens->openGroups(*groups);
    // Group 0 holds nothing but the locked Ghost, so it is passed over for group 1.
    EXPECT_EQ(menu(*groups).selected, 1);
    // Ghost has no definition to take a title from and is listed under its plain name.
    EXPECT_EQ(items(*groups, "CARMENU"), (std::vector<std::string>{"Fixture Racer", "Ghost", "Rival Coupe"}));
    const frontend::Menu& cars = menu(*groups, "CARMENU");
    EXPECT_EQ(cars.selected, 1);
    EXPECT_FALSE(cars.pulse);
    EXPECT_TRUE(cars.items[0].enabled);
    EXPECT_FALSE(cars.items[1].enabled);  // listed, but locked

    menu(*groups).select(7);
    // Moving the selection does not refill the car list by itself; a step does, even one without a
    // key.
    EXPECT_EQ(screens->stepGroups(*groups, UiCode::None, sounds), CustomScreens::kStay);
    // The last group shows one general caption in place of its cars' names.
    EXPECT_EQ(items(*groups, "CARMENU"), std::vector<std::string>{"L1910"});
    EXPECT_EQ(screens->stepGroups(*groups, UiCode::Select, sounds), CustomScreens::kSelect);
    EXPECT_EQ(screens->stepGroups(*groups, UiCode::Back, sounds), CustomScreens::kBack);

    // Only the first opening chooses the group.
    screens->openGroups(*groups);
    EXPECT_EQ(menu(*groups).selected, 7);
}

// A group without cars (the groups menu may list more groups than the car list fills) is not
// entered: its car page would show nothing.
TEST_F(CustomScreensTest, AGroupWithoutCarsIsNotEntered) {
    makeScreens();
    auto groups = open("customgroups");
    screens->openGroups(*groups);
    // Groups 2 and 6 are "Level 3" and "Level 7", which have no car lines. Group 0 differs from
    // them: it has a car, though a locked one.
    const std::pair<int, CustomScreens::Choice> cases[] = {
        {0, CustomScreens::kSelect},  // a locked car is still shown
        {1, CustomScreens::kSelect},
        {2, CustomScreens::kNo},
        {6, CustomScreens::kNo},
        {7, CustomScreens::kSelect},  // the own cars' group, with a car
    };
    for (const auto& [group, choice] : cases) {
        SCOPED_TRACE(group);
        menu(*groups).select(group);
        // No step without a key comes in between, so the step that handles Select must itself
        // notice the new group before deciding.
        EXPECT_EQ(screens->stepGroups(*groups, UiCode::Select, sounds), choice);
        EXPECT_EQ(screens->stepGroups(*groups, UiCode::Back, sounds), CustomScreens::kBack);
    }
}

TEST_F(CustomScreensTest, CarScreenShowsTheCarsFiguresLogoAndLock) {
    config("car-classes.toml", "[cornering]\nracer = 1.1\n");
    makeScreens();
    auto car = openCarAt(0);
    scene::UiScreen& screen = *car->screen;
    EXPECT_EQ(text(*car, "CARNAME"), "Fixture Racer");
    EXPECT_TRUE(screen.visible("CARLOGO") && screen.visible("CARORIGIN"));
    EXPECT_EQ(screen.state("CARLOGO").texture, "ui_tarn");
    EXPECT_EQ(screen.state("CARORIGIN").texture, "flag_other");  // "vale" is listed empty
    EXPECT_EQ(text(*car, "DRIVE"), "L1832");
    const std::string bhp = text(*car, "BHP");
    EXPECT_GT(std::stoi(bhp), 0) << bhp;
    // The text is the power, a space and the unit's caption. The power comes from the car's data,
    // so it is checked for being above zero and not for an exact value.
    EXPECT_EQ(bhp.substr(bhp.find(' ')), " L484");
    EXPECT_FALSE(screen.visible("LOCKED") || screen.visible("Prot_Level4") || screen.visible("MODDING_BOX"));
    // Opening the page asks the turntable for the car. The request stays in wanted here, as
    // nothing steps the views.
    ASSERT_TRUE(screens->turntable_ && screens->turntable_->wanted);
    EXPECT_EQ(screens->turntable_->wanted->car, "Racer");

    // The next car is locked and has no definition; the one after has a maker without a logo
    // and no dynamics, so its figures fall back to 0 and the first class.
    EXPECT_EQ(screens->stepCar(*car, UiCode::Right, sounds), CustomScreens::kStay);
    EXPECT_EQ(text(*car, "CARNAME"), "Ghost");
    EXPECT_TRUE(screen.visible("LOCKED") && screen.visible("LOCKED_TEXT"));
    EXPECT_FALSE(screen.visible("CARLOGO"));
    // A locked car can be looked at but not taken.
    EXPECT_EQ(screens->stepCar(*car, UiCode::Select, sounds), CustomScreens::kNo);
    later();
    screens->stepCar(*car, UiCode::Right, sounds);
    EXPECT_EQ(text(*car, "CARNAME"), "Rival Coupe");
    EXPECT_FALSE(screen.visible("CARLOGO") || screen.visible("CARORIGIN"));
    EXPECT_EQ(text(*car, "BHP"), "0 L484");
    EXPECT_EQ(text(*car, "DRIVE"), "L1830");
    EXPECT_TRUE(screens->choices_.customPaint);  // from the collection
    // Countries are matched without regard to case, and an unknown one gets the "other" flag.
    EXPECT_EQ(screens->flagFor("JAPAN"), "flag_japan");
    EXPECT_EQ(screens->flagFor("mars"), "flag_other");
    EXPECT_EQ(timesPlayed("SELECT"), 2);

    // A locked car met again on the next opening gives way to the group's last open car.
    screens->carIndex_ = 1;
    screens->openCar(*car);
    EXPECT_EQ(screens->carIndex_, 2u);
}

TEST_F(CustomScreensTest, DriveClassFollowsTheCorneringFactor) {
    const std::pair<const char*, const char*> cases[] = {{"1.1", "L1832"}, {"0.95", "L1831"}, {"1.0", "L1830"}};
    bool written = false;
    for (const auto& [factor, line] : cases) {
        config("car-classes.toml", std::string("[cornering]\nracer = ") + factor + "\n");
        // The game folder is written once, in the first round and after its configuration. Later
        // rounds change nothing but the factor.
        if (!written) {
            makeScreens();
            written = true;
        }
        // A new object for each factor, so that no value read in an earlier round can be used
        // again.
        CustomScreens fresh(device, settings.gameFolder, lines, false, *progress, races);
        EXPECT_EQ(fresh.line(1830 + static_cast<std::size_t>(fresh.driveClass("Racer"))), line) << factor;
    }
}

TEST_F(CustomScreensTest, ModificationLevelsPaintsAndTheLookKey) {
    makeScreens();
    auto car = openCarAt(0);
    play::TurntableView& turntable = *screens->turntable_;
    const std::uint32_t seed = screens->lookSeed_;

    // A stock car asks whether to modify it; no takes it as it comes, yes fits level 2.
    EXPECT_EQ(screens->stepCar(*car, UiCode::Select, sounds), CustomScreens::kAskMod);
    EXPECT_EQ(screens->answerMod(*car, false), CustomScreens::kSelect);
    EXPECT_EQ(screens->choices_.level, 0);
    // Clearing wanted before a step makes a new request visible afterwards. The same is done
    // before later steps, both to prove a request and to prove that there was none.
    turntable.wanted.reset();
    EXPECT_EQ(screens->answerMod(*car, true), CustomScreens::kStay);
    EXPECT_EQ(screens->choices_.level, 2);
    // Fitting parts draws a new seed, so the modified car gets a new look.
    EXPECT_NE(screens->lookSeed_, seed);
    EXPECT_TRUE(turntable.wanted);
    // With level 2 fitted the question is not asked again, and Select goes straight on.
    EXPECT_EQ(screens->stepCar(*car, UiCode::Select, sounds), CustomScreens::kSelect);

    // The top level waits for every normal series.
    turntable.wanted.reset();
    EXPECT_EQ(screens->stepCar(*car, UiCode::Select4, sounds), CustomScreens::kStay);
    EXPECT_EQ(screens->choices_.level, 2);
    EXPECT_FALSE(turntable.wanted);  // nothing changed: the turntable is not asked
    // Select3 on a car that already has level 2 brings it back to stock.
    screens->stepCar(*car, UiCode::Select3, sounds);
    EXPECT_EQ(screens->choices_.level, 0);
    EXPECT_TRUE(turntable.wanted);

    // Three paints: Down wraps to the last; with fewer than two the paint stays 0.
    screens->stepCar(*car, UiCode::Down, sounds);
    // Down from paint 0 of three gives 2, the last one.
    EXPECT_EQ(screens->choices_.paint, 2);
    EXPECT_EQ(timesPlayed("CLICK"), 1);
    // With a single paint left, the 2 chosen before is out of range and must come back to 0. The
    // next Up changes nothing, so the turntable is not asked again.
    screens->carDefs_.paints.resize(1);
    screens->stepCar(*car, UiCode::Up, sounds);
    EXPECT_EQ(screens->choices_.paint, 0);
    turntable.wanted.reset();
    screens->stepCar(*car, UiCode::Up, sounds);
    EXPECT_FALSE(turntable.wanted);

    // Away and back to a car shown before asks again.
    screens->stepCar(*car, UiCode::Right, sounds);
    // Cleared after leaving Racer, so the request checked below can only come from the step back
    // to it.
    turntable.wanted.reset();
    screens->stepCar(*car, UiCode::Left, sounds);
    ASSERT_TRUE(turntable.wanted);
    EXPECT_EQ(turntable.wanted->car, "Racer");

    // The look on the turntable is the one the built race gives the player's car.
    screens->build();
    ASSERT_TRUE(screens->pending_);
    const game::RaceSpec& spec = *screens->pending_;
    // The race takes over the seed used for the turntable instead of drawing its own; otherwise
    // the player would start in a car that looks different from the one shown.
    EXPECT_EQ(static_cast<std::uint32_t>(spec.seed), screens->lookSeed_);
    game::PartsData parts = game::loadPartsData(settings.gameFolder);
    const auto entries = game::arcadeEntries(spec, {}, &parts.catalogue);
    // Works out the looks the way a race does, from the spec and its entries. Index 0 is the
    // player's car.
    const auto looks = game::arcadeLooks(spec, entries, parts.cars, parts.catalogue,
                                         game::loadLookTables(settings.gameFolder));
    EXPECT_EQ(turntable.wanted->look.paint.name, looks[0].paint.name);
    EXPECT_EQ(turntable.wanted->look.paint.base, looks[0].paint.base);
    EXPECT_EQ(turntable.wanted->look.partChoices, looks[0].partChoices);

    screens->stepViews(*car, 0.1f);
    // CARFADE covers the car, so it runs against the fade: at fade 0 the cover is opaque, at 1 it
    // is gone.
    EXPECT_FLOAT_EQ(car->screen->state("CARFADE").alpha, 1 - turntable.fade);
}

TEST_F(CustomScreensTest, TypeMenuFollowsTheChosenTypeAndArmsTheTutorial) {
    makeScreens();
    auto type = open("customtype");
    screens->choices_.type = game::kCustomSolo;
    screens->openType(*type);
    // The menu's order is circuit, sprint, show-off, solo, so solo is item 3. The page must open
    // on the type chosen before.
    EXPECT_EQ(menu(*type).selected, 3);
    menu(*type).select(2);
    EXPECT_EQ(screens->stepType(*type, UiCode::Select, sounds), CustomScreens::kSelect);
    EXPECT_EQ(screens->choices_.type, game::kCustomShowOff);
    // Choosing show-off arms the question, and asking uses it up, so the second call says no.
    EXPECT_TRUE(screens->askTutorial());
    EXPECT_FALSE(screens->askTutorial());
    screens->stepType(*type, UiCode::Select, sounds);
    EXPECT_TRUE(screens->askTutorial());  // chosen again: asked again
    menu(*type).select(0);
    screens->stepType(*type, UiCode::Select, sounds);
    EXPECT_EQ(screens->choices_.type, game::kCustomCircuit);
    // Choosing a circuit does not arm the question.
    EXPECT_FALSE(screens->askTutorial());
    EXPECT_EQ(screens->stepType(*type, UiCode::Up, sounds), CustomScreens::kStay);
    EXPECT_EQ(screens->stepType(*type, UiCode::Back, sounds), CustomScreens::kBack);
}

TEST_F(CustomScreensTest, SetUpPagesFollowEachTypeBothWays) {
    makeScreens();
    // One walk through the set-up for a race type. The page numbers are those of CustomPage, and 6
    // means that the race was built.
    struct Flow {
        int type;
        int routeItem;  // the route page's item to choose; -1: first
        std::vector<int> forward;  // pages after each Select; 6 when built
        std::vector<int> back;     // pages after each Back from the last page; -1 when left
    };
    // The second circuit picks route item 4, Harbour_p2p. Forward it goes from page 1 to 3, but on
    // the way back page 2 shows up, because going back does not take the route into account.
    const Flow flows[] = {
        {game::kCustomCircuit, -1, {1, 2, 3, 4, 5, 6}, {4, 3, 2, 1, 0, -1}},
        {game::kCustomCircuit, 4, {1, 3, 4, 5, 6}, {4, 3, 2, 1, 0, -1}},  // a point-to-point route skips laps
        {game::kCustomSolo, -1, {1, 3, 4, 6}, {3, 1, 0, -1}},
        {game::kCustomSprint, -1, {3, 4, 5, 6}, {4, 3, 0, -1}},
        {game::kCustomShowOff, -1, {6}, {-1}},
    };
    for (const Flow& flow : flows) {
        SCOPED_TRACE(testing::Message() << "type " << flow.type << " route item " << flow.routeItem);
        auto setup = openSetupFor(flow.type);
        EXPECT_EQ(items(*setup, "MENU"), std::vector<std::string>{"L577"});  // the docks offer nothing
        for (int page : flow.forward) {
            // The selection must be made before the step, as Select takes the item that is current
            // at that moment.
            if (screens->page_ == game::kPageRoute && flow.routeItem >= 0)
                menu(*setup).select(flow.routeItem);
            const int result = screens->stepSetup(*setup, UiCode::Select, sounds);
            EXPECT_EQ(result, page == 6 ? CustomScreens::kGo : CustomScreens::kStay);
            if (page != 6) {
                EXPECT_EQ(screens->page_, page);
            }
        }
        // Back from the last page shown.
        screens->pending_.reset();
        // Puts the walk back on the last real page: for {1, 2, 3, 4, 5, 6} that is entry 4, page
        // 5. Show-off has the single entry 6, so it stays on the district page, from where Back
        // leaves.
        if (flow.forward.size() > 1)
            screens->page_ = flow.forward[flow.forward.size() - 2];
        for (int page : flow.back) {
            const int result = screens->stepSetup(*setup, UiCode::Back, sounds);
            EXPECT_EQ(result, page < 0 ? CustomScreens::kBack : CustomScreens::kStay);
            if (page >= 0) {
                EXPECT_EQ(screens->page_, page);
            }
        }
    }
}

TEST_F(CustomScreensTest, PagesCaptionRoutesAndClampOpponents) {
    makeScreens();
    auto setup = openSetupFor(game::kCustomCircuit);
    // district_ counts in the full list, where Docks is 0, and not in the menu, which shows
    // Harbour as its first item.
    EXPECT_EQ(screens->district_, 1);
    EXPECT_EQ(screens->choices_.district, "Harbour");
    EXPECT_EQ(screens->routePreview_->selected, "a");  // the district's first route, at once
    screens->stepSetup(*setup, UiCode::Select, sounds);
    EXPECT_EQ(items(*setup, "MENU"),
              (std::vector<std::string>{"L126 1", "L126 2", "L126 1 L127", "L126 2 L127", "L150"}));
    menu(*setup).select(3);
    // A step without a key already takes over the highlighted route, so the preview follows the
    // selection before anything is confirmed.
    screens->stepSetup(*setup, UiCode::None, sounds);
    EXPECT_EQ(screens->choices_.route, "B_rev");
    EXPECT_EQ(screens->routePreview_->selected, "b_rev");

    screens->stepSetup(*setup, UiCode::Select, sounds);
    // One lap has a caption line of its own; the sixth item uses the one for several laps.
    EXPECT_EQ(items(*setup, "MENU")[0], "1 L1940");
    EXPECT_EQ(items(*setup, "MENU")[5], "6 L175");
    // The item index is the number of laps less one.
    EXPECT_EQ(menu(*setup).selected, 2);  // three laps
    screens->stepSetup(*setup, UiCode::Select, sounds);
    EXPECT_EQ(items(*setup, "MENU"), (std::vector<std::string>{"L67", "L68", "L69", "L70"}));
    menu(*setup).select(3);
    screens->stepSetup(*setup, UiCode::Select, sounds);  // night
    EXPECT_EQ(items(*setup, "MENU"), (std::vector<std::string>{"L71", "L72"}));
    screens->stepSetup(*setup, UiCode::Select, sounds);
    // The captions count all cars, the player's included: "4 L65" means three opponents. This
    // night race allows no more than that, so the five set before are cut to three and the last
    // item, index 2, is selected.
    EXPECT_EQ(items(*setup, "MENU"), (std::vector<std::string>{"2 L65", "3 L65", "4 L65"}));
    EXPECT_EQ(menu(*setup).selected, 2);  // five chosen before, shown as the last
    EXPECT_EQ(screens->choices_.opponents, 3);

    // Solo offers no point-to-point route.
    setup = openSetupFor(game::kCustomSolo);
    screens->stepSetup(*setup, UiCode::Select, sounds);
    EXPECT_EQ(items(*setup, "MENU").size(), 4u);
}

TEST_F(CustomScreensTest, BuiltRacesCarryTheChoicesAndStartAsRaces) {
    makeScreens();
    auto groups = open("customgroups");
    screens->openGroups(*groups);  // group 1 of racer, ghost and rival
    testing_support::LogCapture log;

    auto setup = openSetupFor(game::kCustomCircuit);
    // Six Selects confirm the first offer or preset on the district, route, laps, time, weather
    // and opponents pages; the last one builds the race.
    for (int i = 0; i < 6; ++i)
        screens->stepSetup(*setup, UiCode::Select, sounds);
    ASSERT_TRUE(screens->pending_);
    // A copy, because pending_ is replaced by the races built further down.
    const game::RaceSpec circuit = *screens->pending_;
    EXPECT_TRUE(circuit.custom);
    EXPECT_EQ(static_cast<std::uint32_t>(circuit.seed), screens->lookSeed_);
    EXPECT_EQ(circuit.location, "A");
    EXPECT_EQ(circuit.laps, 3);
    EXPECT_EQ(circuit.cars.size(), 6u);
    EXPECT_EQ(log.count("custom race: Circuit A, 3 laps, racer", 1), 1);
    play::TrackSession::Config config;
    EXPECT_TRUE(play::arcadeRaceConfig(settings.gameFolder, circuit, 0, config));
    // The race names its route, "A", and the configuration has to find the track that the route
    // belongs to.
    EXPECT_EQ(config.trackName, "harbour");
    EXPECT_EQ(config.car, "racer");

    setup = openSetupFor(game::kCustomShowOff);
    screens->choices_.time = 4;
    screens->choices_.wet = true;
    // Show-off has no pages after the district, so the first Select builds the race. The route is
    // picked without asking, and the night and rain set above must not reach the spec.
    EXPECT_EQ(screens->stepSetup(*setup, UiCode::Select, sounds), CustomScreens::kGo);
    // This refers into pending_, so it must be read before the next race is built.
    const game::RaceSpec& showOff = *screens->pending_;
    EXPECT_EQ(showOff.location, "Harbour_cruise");
    EXPECT_EQ(showOff.time, "Morning");
    EXPECT_EQ(showOff.weather, "Dry");
    EXPECT_EQ(showOff.laps, 1);
    EXPECT_EQ(showOff.cars.size(), 1u);

    setup = openSetupFor(game::kCustomSolo);
    // Solo has no laps or opponents page, which leaves four Selects: district, route, time and
    // weather.
    for (int i = 0; i < 4; ++i)
        screens->stepSetup(*setup, UiCode::Select, sounds);
    EXPECT_EQ(screens->pending_->laps, 99999);
    EXPECT_EQ(screens->pending_->cars.size(), 1u);

    // A sprint in a district without a sprint route builds nothing.
    setup = openSetupFor(game::kCustomSprint);
    // Three Selects lead through district, time and weather to the opponents page, one short of
    // building.
    for (int i = 0; i < 3; ++i)
        screens->stepSetup(*setup, UiCode::Select, sounds);
    // Moves the set-up to Docks, which has no routes. The menus would not offer it, so the index
    // is set directly to reach the refusal. pending_ is cleared so that a race left from before
    // cannot pass for a new one.
    screens->district_ = 0;
    screens->pending_.reset();
    EXPECT_EQ(screens->stepSetup(*setup, UiCode::Select, sounds), CustomScreens::kNo);
    EXPECT_FALSE(screens->pending_);

    auto loading = open("customloading");
    game::LoadingTips tips([] { return 0; });
    screens->openLoading(*loading, tips);
    EXPECT_EQ(text(*loading, "TIP_MSG"), "L73");
    EXPECT_TRUE(loading->screen->state("TIP_MSG").wrap);
}

TEST_F(CustomScreensTest, DamagedConfigurationIsLoggedAndNothingIsOffered) {
    // The list is never closed, and the flag entry below has no value, so neither file can be
    // parsed.
    config("custom-race.toml", "districts = [\n");
    config("car-flags.toml", "other = \n");
    testing_support::LogCapture log;
    makeScreens();
    EXPECT_EQ(log.count("config/custom-race.toml line ", 3), 1);
    EXPECT_EQ(screens->carGroups_.size(), 8u);  // read before the damaged file
    // The fallback flag comes from the same damaged file, so there is no flag at all, not even
    // "other".
    EXPECT_EQ(screens->flagFor("japan"), "");
    EXPECT_EQ(log.count("car-flags.toml", 3), 1);

    auto setup = openSetupFor(game::kCustomCircuit);
    EXPECT_TRUE(items(*setup, "MENU").empty());
    // With no district to confirm, Select stays on the page and builds nothing, and Back still
    // leads out.
    EXPECT_EQ(screens->stepSetup(*setup, UiCode::Select, sounds), CustomScreens::kStay);
    EXPECT_EQ(screens->stepSetup(*setup, UiCode::Back, sounds), CustomScreens::kBack);
}

TEST_F(CustomScreensTest, ShippedConfigurationReadsBack) {
    makeScreens();
    // Changed after makeScreens, so the fixture's files are in place and the object built next
    // reads the configuration from the source tree.
    core::setLayers({TARNVALE_SOURCE_TREE, {}});
    CustomScreens shipped(device, settings.gameFolder, lines, false, *progress, races);
    // The project's own file lists no districts, which leaves them to be found in the game.
    EXPECT_TRUE(shipped.districts_.empty());
    EXPECT_EQ(shipped.flagFor("usa"), "ui_flag_usa");
    EXPECT_EQ(shipped.flagFor("OZ"), "ui_flag_oz");
    EXPECT_EQ(shipped.flagFor("somewhere"), "ui_flag_japan");
}

// Without districts in "custom-race.toml" the custom race offers the districts found in the
// game's files; a list in the file wins.
TEST_F(CustomScreensTest, DistrictsFoundInTheGameFillAnEmptyList) {
    makeScreens();
    // Quay is passed in as a found district but must not appear, because the fixture's file has a
    // list.
    CustomScreens listed(device, settings.gameFolder, lines, false, *progress, races, {"Quay"});
    EXPECT_EQ(listed.districts_, (std::vector<std::string>{"Docks", "Harbour"}));

    core::setLayers({TARNVALE_SOURCE_TREE, {}});
    CustomScreens found(device, settings.gameFolder, lines, false, *progress, races, {"Harbour"});
    EXPECT_EQ(found.districts_, std::vector<std::string>{"Harbour"});
    // openSetupFor works on the screens member, so that object has to be replaced too.
    screens = std::make_unique<CustomScreens>(device, settings.gameFolder, lines, false, *progress, races,
                                              std::vector<std::string>{"Harbour"});
    auto setup = openSetupFor(game::kCustomCircuit);
    EXPECT_EQ(items(*setup, "MENU"), std::vector<std::string>{"L576"});
}

}  // namespace
