/*
 * Drives the career's meeting, driver, car and results pages without a real race, and checks the
 * texts, menus, sounds, money and return codes they give. A hub loads a career from a written game
 * folder, the event in slot 5 is rewritten in place, and begin() or beginIntro() turns that event
 * into the meeting the later calls work on. From there the order is enter(), the choice of drivers
 * and cars, the grid, buildRace(), raceEnded() and the results page, and each test joins this path
 * where it needs to. The event, the career and the meeting are shared live, so a test can change
 * them between two calls.
 */
#include "career_screens/career_event_screens.h"

#include <gtest/gtest.h>

#include "tests/career_screens/career_screen_fixture.h"
#include "session/race_time.h"
#include "ui/menu.h"

namespace {

using frontend::UiCode;

// A career with one class-5 garage car and a rival crew's circuit in event slot 5, on the
// meeting, driver and car pages of the career windows.
class CareerEventTest : public career_testing::CareerScreenTest {
public:
    static constexpr int kSlot = 5;

    // The order matters. The layouts and archives are written before the hub reads the folder, and
    // the hub is entered before the first career() call because career() dereferences hub->career.
    // The event is then filled in field by field, and the screens under test are built last, still
    // without a meeting.
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("careermeeting", testing_support::meetingLayout().elements);
        layout("careerdrivers", testing_support::driversLayout().elements);
        layout("careercars", testing_support::carsLayout().elements);
        layout("careercarsbare", testing_support::carsLayout(false).elements);
        writeViewArchives();  // before the career files, whose "scripts.dat" replaces the car's
        folder = careerGame();
        hub = std::make_unique<tarnvale::CareerScreens>(careerRun(folder));
        hub->enter();
        game::career::Career& c = career();
        career_testing::arrangeClassFiveEntrant(c);
        // This is a reference into the career state, so the assignments below change the career's
        // own event. Clearing it first drops whatever the career file held in the slot, and a
        // field not set here, such as pinkSlip, challenge or routeIndex, starts at its default.
        game::career::Event& e = event();
        e = {};
        e.listed = 1;
        e.hostCrew = 2;
        e.district = 2;
        // Two fields carry the kind. The race menu and tutorial tests change both together, while
        // the route text test changes only the first.
        e.kind = e.raceKind = 4;
        e.fee = 1500;
        e.carsPerCrew = 1;
        e.crewCount = 2;
        e.laps = 3;
        e.carClass = 5;
        e.prizes = {3000, 1000, 500};
        e.date = c.state.date;
        screens = std::make_unique<tarnvale::CareerEventScreens>(device, folder, lines, false);
    }

    game::career::Career& career() { return *hub->career; }
    game::career::Event& event(int slot = kSlot) { return career().state.events[static_cast<std::size_t>(slot)]; }
    std::string text(play::FrontEndWindow& window, const std::string& id) { return window.screen->state(id).text; }
    bool shown(play::FrontEndWindow& window, const std::string& id) { return window.screen->state(id).visible; }
    // Joins each menu item's action and caption as "enter:L1923", so one comparison covers content
    // and order. The result of find() is dereferenced unchecked, so the window's layout must have
    // the menu.
    std::vector<std::string> actions(play::FrontEndWindow& window, const std::string& menu) {
        std::vector<std::string> result;
        for (const auto& item : window.menus->find(menu)->items)
            result.push_back(item.action + ":" + item.caption);
        return result;
    }

    // Two more garage cars of the first one's model, the last with worn brakes.
    void threeCars() {
        // The copies share one model and therefore one caption, which is why the tests tell them
        // apart by index, by power (340 for car 1, 330 for car 2) or by the damage mark.
        // garageChanged() follows because the garage was edited directly, behind the career's
        // back.
        game::career::Career& c = career();
        c.state.garage.push_back(c.state.garage[0]);
        c.state.garage.push_back(c.state.garage[0]);
        c.state.garage[1].power = 340.0f;
        c.state.garage[2].power = 330.0f;
        c.state.garage[2].brakeWear = 1.0f;
        c.garageChanged();
    }

    std::string folder;
    // Members are destroyed in reverse order, so the screens go before the hub through which their
    // career is reached.
    std::unique_ptr<tarnvale::CareerScreens> hub;
    std::unique_ptr<tarnvale::CareerEventScreens> screens;
};

TEST_F(CareerEventTest, IntroMeetingTakesTheLastMatchingSlotEnteredWithTheFirstCar) {
    game::career::Career& c = career();
    c.state.player.intro = 1;
    event().route = 1;
    writeDocksTrack();
    // Slots 3 and 7 become copies of slot 5's event hosted by crew 1, while slot 5 keeps crew 2
    // and so does not match although it lies between them. Of the two matches the later one, 7, is
    // expected.
    for (const int slot : {3, 7}) {
        event(slot) = event();
        event(slot).hostCrew = 1;
    }
    ASSERT_TRUE(screens->beginIntro(c));
    EXPECT_EQ(screens->eventIndex, 7);
    ASSERT_TRUE(screens->meeting);
    // beginIntro() does the work of the driver and car pages as well: the meeting is already
    // entered, with driver 0 in car 0 and a grid built, and no call to enter() or to a page was
    // made.
    EXPECT_TRUE(screens->meeting->entered);
    EXPECT_EQ(screens->meeting->drivers, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(screens->meeting->cars, (std::vector<std::int32_t>{0}));
    EXPECT_FALSE(screens->meeting->grid.empty());
    EXPECT_EQ(screens->meeting->bet.rivalCrew, 1);
}

TEST_F(CareerEventTest, IntroMeetingNeedsTheIntroAndAGarageCar) {
    game::career::Career& c = career();
    // Slot 5 gets the host crew that the intro looks for. The first call is then refused with a
    // car in the garage but the intro flag off, the second with the flag on but the garage empty,
    // and neither leaves a meeting behind.
    event().hostCrew = 1;
    c.state.player.intro = 0;
    EXPECT_FALSE(screens->beginIntro(c));
    c.state.player.intro = 1;
    c.state.garage.clear();
    c.garageChanged();
    EXPECT_FALSE(screens->beginIntro(c));
    EXPECT_FALSE(screens->meeting);
}

TEST_F(CareerEventTest, RaceMenuCaptionsFollowTheRaceKind) {
    // Captions are text lines shown as "L" and the line's number. Kinds 1, 4 and 9 share one pair
    // of lines, kind 5 has a pair of its own, and kinds 0 and 2 offer entering without watching.
    const struct {
        int kind;
        std::vector<std::string> items;
    } cases[] = {
        {0, {"enter:L1923"}},
        {1, {"enter:L1925", "watch:L1928"}},
        {2, {"enter:L1922"}},
        {4, {"enter:L1925", "watch:L1928"}},
        {5, {"enter:L1924", "watch:L1927"}},
        {9, {"enter:L1925", "watch:L1928"}},
    };
    for (const auto& test : cases) {
        event().kind = event().raceKind = test.kind;
        // The meeting is begun again for each case after the event has changed, and the window is
        // opened anew, so no item from the previous case can remain in the menu.
        screens->begin(career(), kSlot);
        auto window = open("careermeeting");
        screens->openMeeting(*window);
        EXPECT_EQ(actions(*window, "RACEMENU"), test.items) << test.kind;
        // The menu object holds actions and captions, but the screen element is given the captions
        // alone. The part after the colon is cut out to compare the drawn list with the same
        // expectation.
        std::vector<std::string> captions;
        for (const std::string& item : test.items)
            captions.push_back(item.substr(item.find(':') + 1));
        EXPECT_TRUE(window->screen->state("RACEMENU").itemsSet);
        EXPECT_EQ(window->screen->state("RACEMENU").items, captions) << test.kind;
    }
    // Too little money for a rival's pink slip: neither entering nor watching.
    event().pinkSlip = 1;
    career().state.player.money = 100;
    screens->begin(career(), kSlot);
    auto window = open("careermeeting");
    screens->openMeeting(*window);
    // The event still has kind 9 from the last case, which offered both items, so the empty menu
    // comes from the pink slip and the 100 in cash.
    EXPECT_TRUE(window->menus->find("RACEMENU")->items.empty());
}

TEST_F(CareerEventTest, EventPanelShowsCrewRouteAndPrize) {
    const struct {
        int kind;
        int index;
        std::string route;
    } routes[] = {
        {4, 3, " 4"}, {0, 4, " 1 L127"}, {3, 0, " L601"}, {3, 2, " L601 L127"}, {5, 0, " L600"}, {2, 0, " L599"}, {1, 0, " "},
    };
    for (const auto& test : routes) {
        event().kind = test.kind;
        event().routeIndex = test.index;
        screens->begin(career(), kSlot);
        auto window = open("careermeeting");
        screens->openMeeting(*window);
        EXPECT_EQ(text(*window, "ROUTETXT"), test.route) << test.kind << " " << test.index;
        EXPECT_EQ(text(*window, "CREW"), "L119");
        EXPECT_EQ(text(*window, "PRIZE"), " $3,000");
        EXPECT_EQ(text(*window, "LOCATION"), "L576");
        EXPECT_EQ(text(*window, "CASH"), "$5,000");
    }
    event().hostCrew = 0;
    event().prizes[0] = 0;
    career().crewName.clear();
    screens->begin(career(), kSlot);
    auto window = open("careermeeting");
    screens->openMeeting(*window);
    EXPECT_EQ(text(*window, "CREW"), "L117");
    EXPECT_EQ(text(*window, "PRIZE"), " L432");

    // A district word that no text line names shows as the game's files write it.
    career().data = career_testing::areaNamedByNoLine(*career().data);
    // The page is opened again without a new begin(), which shows that the district name is looked
    // up in the career's current data at each opening.
    screens->openMeeting(*window);
    EXPECT_EQ(text(*window, "LOCATION"), "Area");
}

TEST_F(CareerEventTest, EnteringPaysTheFeeAndLeavingEndsTheEvent) {
    screens->begin(career(), kSlot);
    EXPECT_EQ(screens->feeText(), "$1,500");
    EXPECT_FALSE(screens->leaveCostsRespect());
    // The false return is not a refusal, since the fee is taken: 5000 - 1500 = 3500. With four
    // crew members, as in the driver page test, the same call returns true and the choice of
    // drivers follows.
    EXPECT_FALSE(screens->enter());
    EXPECT_EQ(career().state.player.money, 3500);
    event().pinkSlip = 1;
    // Only the event changed since the last call, so the answer is read from the live event and
    // not fixed when the meeting began. Leaving then marks the event finished, even though it was
    // never raced.
    EXPECT_TRUE(screens->leaveCostsRespect());
    screens->leave();
    EXPECT_NE(event().finished, 0);
}

TEST_F(CareerEventTest, ShowOffTutorialIsAskedOncePerVisitOfTheMeetingPage) {
    screens->begin(career(), kSlot);
    auto window = open("careermeeting");
    screens->openMeeting(*window);
    EXPECT_FALSE(screens->askTutorial());
    // Kind 4 never asks. Kind 2 asks on the first call after openMeeting() and then stays silent,
    // so it is the opening of the page that arms the question again.
    event().kind = event().raceKind = 2;
    screens->openMeeting(*window);
    EXPECT_TRUE(screens->askTutorial());
    EXPECT_FALSE(screens->askTutorial());
    screens->openMeeting(*window);
    EXPECT_TRUE(screens->askTutorial());
}

TEST_F(CareerEventTest, WithoutAMeetingNothingHappens) {
    // The pages are opened and stepped with no begin() before them. Each call must return its
    // neutral value, and Back gives 0 here where it gives 1 once a meeting exists, so a caller
    // sees no page change. The last leave() has no event to finish and only has to return.
    auto meetingPage = open("careermeeting");
    auto cars = open("careercars");
    screens->openMeeting(*meetingPage);
    screens->openDrivers(*meetingPage);
    screens->openCars(*cars);
    EXPECT_TRUE(meetingPage->menus->find("RACEMENU")->items.empty());
    EXPECT_EQ(screens->feeText(), "");
    EXPECT_FALSE(screens->enter());
    EXPECT_FALSE(screens->askTutorial());
    EXPECT_EQ(screens->stepDrivers(*meetingPage, UiCode::Back, sounds), 0);
    EXPECT_EQ(screens->stepCars(*cars, UiCode::Back, sounds), 0);
    EXPECT_EQ(screens->repairCost(), 0);
    EXPECT_FALSE(screens->closeResults());
    screens->leave();
}

TEST_F(CareerEventTest, DriverPagePicksAsManyDriversAsTheEventHasCars) {
    // Four members for one car per crew make a choice necessary, which is what the true return of
    // enter() reports. stepDrivers() returns 0 to stay on the page, 1 for going back and 2 once
    // the drivers are accepted.
    career().state.player.memberCount = 4;
    screens->begin(career(), kSlot);
    ASSERT_TRUE(screens->enter());
    auto window = open("careerdrivers");
    screens->openDrivers(*window);
    // The text ends in the number of drivers still to be picked: 1 here, and 0 after the pick
    // below.
    EXPECT_EQ(text(*window, "CHOOSE"), "L17901");
    EXPECT_FALSE(shown(*window, "FINISHED"));
    EXPECT_TRUE(shown(*window, "1"));

    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Down, sounds), 0);  // DRIVER2VALUE
    EXPECT_TRUE(shown(*window, "2"));
    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Select, sounds), 0);
    // Drivers are kept by index from zero, so DRIVER2VALUE adds 1. This pick completes the choice,
    // so the page reveals "FINISHED" and moves the focus to it. The marker shown follows the
    // focus: "1" and "2" for the first two drivers, "0" for the button.
    EXPECT_EQ(screens->chosenDrivers, (std::vector<int>{1}));
    EXPECT_EQ(text(*window, "CHOOSE"), "L17900");
    EXPECT_TRUE(shown(*window, "FINISHED"));
    EXPECT_TRUE(screens->focus->focused("FINISHED"));
    EXPECT_TRUE(shown(*window, "0"));

    // One more pick is refused; picking the chosen one again removes it.
    screens->stepDrivers(*window, UiCode::Up, sounds);  // DRIVER4VALUE
    later();
    // The list is emptied right before the step, so that comparing it with a single "NO" also
    // proves that no other sound was played.
    played.clear();
    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Select, sounds), 0);
    EXPECT_EQ(played, (std::vector<std::string>{"NO"}));
    screens->stepDrivers(*window, UiCode::Up, sounds);
    screens->stepDrivers(*window, UiCode::Up, sounds);  // DRIVER2VALUE
    screens->stepDrivers(*window, UiCode::Select, sounds);
    EXPECT_TRUE(screens->chosenDrivers.empty());

    // "FINISHED" with too few plays "NO".
    screens->focus->setHidden("FINISHED", false);
    // The page has shown this button only with a complete pick, so it is unhidden and focused by
    // hand to reach the refusal.
    screens->focus->focus("FINISHED");
    later();
    played.clear();
    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Select, sounds), 0);
    EXPECT_EQ(played, (std::vector<std::string>{"NO"}));

    // A button that is no crew slot's picks nobody.
    screens->focus->focus("BACKBUTTON");
    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Select, sounds), 0);
    EXPECT_TRUE(screens->chosenDrivers.empty());

    screens->focus->focus("DRIVER3VALUE");
    // The pick moves the focus to "FINISHED", so the next Select confirms without any movement in
    // between. Only that confirmation copies the chosen drivers into the meeting.
    screens->stepDrivers(*window, UiCode::Select, sounds);
    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Select, sounds), 2);
    EXPECT_EQ(screens->meeting->drivers, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(screens->stepDrivers(*window, UiCode::Back, sounds), 1);
}

TEST_F(CareerEventTest, CarPageMarksChosenAndDamagedCarsAndAsksForRepairs) {
    threeCars();
    // Two cars per crew leave one of the three garage cars over. The drivers are set directly on
    // the meeting, which skips the driver page. stepCars() returns 0 to stay, 1 for back, 2 or 3
    // for a repair, 4 for accepted cars, 5 for "ok" with too few and 6 for the spec sheet.
    event().carsPerCrew = 2;
    career().state.player.memberCount = 2;
    screens->begin(career(), kSlot);
    screens->enter();
    screens->meeting->setDrivers({0, 1});
    auto window = open("careercars");
    screens->openCars(*window);
    EXPECT_EQ(text(*window, "BACK_TEXT"), "L1953");
    frontend::Menu& menu = *window->menus->find("CARMENU");
    // Three cars and the closing "ok", so an item's index is also the garage index and "ok" is
    // item 3. The check is fatal because the items are indexed below.
    ASSERT_EQ(menu.items.size(), 4u);
    const std::string name = menu.items[0].caption;
    EXPECT_EQ(menu.items[2].caption, name + " (D)");
    EXPECT_EQ(menu.items[3].action, "ok");
    EXPECT_FALSE(menu.items[3].enabled);

    // The damaged car asks for its repair: 2 when the money covers it exactly, 3 above.
    const int cost = static_cast<int>(screens->meeting->repairCostOf(2));
    // A cost of zero would make the amounts below -1 and 0 and leave nothing to repair, so the
    // boundary would not be tested.
    ASSERT_GT(cost, 0);
    menu.select(2);
    career().state.player.money = cost - 1;
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select, sounds), 3);
    career().state.player.money = cost;
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select, sounds), 2);
    EXPECT_EQ(screens->repairCost(), cost);
    // The repair takes the whole price, which empties the purse, and removes the damage mark from
    // the caption. It does not choose the car; that needs another Select.
    screens->repair(*window);
    EXPECT_EQ(career().state.player.money, 0);
    EXPECT_EQ(menu.items[2].caption, name);
    EXPECT_TRUE(screens->chosenCars.empty());

    menu.select(0);
    screens->stepCars(*window, UiCode::Select, sounds);
    // A chosen car is marked in the menu, while the crew's list beside it shows the plain name.
    EXPECT_EQ(menu.items[0].caption, "* " + name);
    EXPECT_EQ(text(*window, "CAR1"), name);
    menu.select(2);
    screens->stepCars(*window, UiCode::Select, sounds);
    EXPECT_TRUE(menu.items[3].enabled);
    // Picks 0 and 2 fill both places, so "ok" is enabled and the selection jumps to it.
    EXPECT_EQ(menu.selected, 3);
    // A third pick over the need adds nothing.
    menu.select(1);
    screens->stepCars(*window, UiCode::Select, sounds);
    EXPECT_EQ(screens->chosenCars, (std::vector<int>{0, 2}));
    // Removing one disables "ok" and keeps the selection.
    menu.select(2);
    screens->stepCars(*window, UiCode::Select, sounds);
    EXPECT_FALSE(menu.items[3].enabled);
    EXPECT_EQ(menu.selected, 2);
    menu.select(3);
    // Car 0 alone is chosen at this point, one short of two, so "ok" answers 5. After car 1 is
    // added the same item answers 4, and the meeting receives the cars in the order they were
    // picked.
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select, sounds), 5);
    menu.select(1);
    screens->stepCars(*window, UiCode::Select, sounds);
    menu.select(3);
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select, sounds), 4);
    EXPECT_EQ(screens->meeting->cars, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(text(*window, "BHP"), "340");  // the last car highlighted before "ok"
}

TEST_F(CareerEventTest, CarPageWithoutItsMenuOnlyGoesBack) {
    screens->begin(career(), kSlot);
    screens->enter();
    // This layout has no "CARMENU", so Select finds nothing to act on, yet the player can still
    // leave the page.
    auto window = open("careercarsbare");
    screens->openCars(*window);
    EXPECT_EQ(text(*window, "BACK_TEXT"), "L1724");
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select, sounds), 0);
    EXPECT_EQ(screens->stepCars(*window, UiCode::Back, sounds), 1);
}

// A raced meeting of the player against crew 2 with its judged result and the places shown.
class CareerResultsTest : public CareerEventTest {
public:
    void SetUp() override {
        CareerEventTest::SetUp();
        event().prizes = {1000, 400, 200};
        screens->begin(career(), kSlot);
        // Entering costs the fee, so the results tests start with 3500 in cash. The car is chosen
        // before buildGrid(), and the rival is added after it so that the grid gets exactly the
        // opponent the tests expect.
        screens->enter();
        ASSERT_TRUE(screens->meeting->chooseCars({0}));
        screens->meeting->buildGrid();
        // Crew 2's leader in a car of the rival pool.
        career().poolRecords.push_back(game::career::newCarRecord(*career().data, 1));
        career().poolRecords.back().baseColour = 0xff123456u;
        // The entry belongs to crew 2, and its car is the index of the record just pushed to the
        // pool, hence size() - 1.
        screens->meeting->grid.push_back(
            {2, 0, static_cast<std::int32_t>(career().poolRecords.size() - 1), 1, "Leader 2"});
        ASSERT_GE(screens->meeting->grid.size(), 2u);
        window = open("careermeeting");
    }
    // Judges the race with every car finished, then sets the places shown.
    void judge(std::vector<game::career::RaceResult::Place> places) {
        // Each grid entry gets a finish with times of 60, 61 and so on. The result is built from
        // these, but its places are then replaced, so a test decides who won and by how much
        // without deriving it from the finishes.
        game::career::RaceOutcome outcome;
        for (std::size_t i = 0; i < screens->meeting->grid.size(); ++i)
            outcome.finishes.push_back({1, 60.0f + static_cast<float>(i), {}, 0, 0, 0});
        screens->result = std::make_unique<game::career::RaceResult>(career(), *screens->meeting, outcome);
        screens->result->places = std::move(places);
    }
    // Finds the first grid entry that is not the player's crew 0, or gives -1 when there is none.
    int rivalEntry() const {
        for (std::size_t i = 0; i < screens->meeting->grid.size(); ++i)
            if (screens->meeting->grid[i].crew != 0)
                return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerResultsTest, TwoCrewsShowTwoRowsWithTimesBehindTheWinner) {
    auto& grid = screens->meeting->grid;
    // Three more entries are copied in behind the first, so the player's crew fills grid places 0
    // to 3 and the rival moves back. The names are set afterwards, because the copies carry the
    // original's name.
    grid.insert(grid.begin() + 1, 3, grid[0]);
    for (int i = 0; i < 4; ++i)
        grid[static_cast<std::size_t>(i)].name = "Mate " + std::to_string(i);
    judge({{0, 61.5f}, {2, 64.0f}});
    screens->openResults(*window);
    for (const char* id : {"CREW1", "TIME2", "BOX02", "BET2", "POS2"})
        EXPECT_TRUE(shown(*window, id)) << id;
    for (const char* id : {"CREW3", "TIME3", "BOX03", "BET3", "POS3", "DRIVERS3"})
        EXPECT_FALSE(shown(*window, id)) << id;
    EXPECT_EQ(text(*window, "POS1"), "1L37");
    EXPECT_EQ(text(*window, "POS2"), "2L38");
    EXPECT_EQ(text(*window, "TIME1"), game::formatRaceTime(61.5f));
    // The winner's row shows its full time and the next one the gap to it: 64.0 - 61.5 = 2.5
    // seconds.
    EXPECT_EQ(text(*window, "TIME2"), "+" + game::formatRaceTime(2.5f));
    EXPECT_EQ(text(*window, "DRIVER11"), "Mate 0");
    EXPECT_EQ(text(*window, "DRIVER13"), "Mate 2");
    // The first digit is the row and the second the driver within it, so this is the first driver
    // of a third crew that did not take part.
    EXPECT_EQ(text(*window, "DRIVER31"), "");
    EXPECT_EQ(text(*window, "BET1"), "$1,000");
    EXPECT_EQ(window->screen->state("CREW2").texture, career().crewLogo(2));
    EXPECT_TRUE(log.has("career results: crew 0 " + game::formatRaceTime(61.5f) + "; crew 2 " +
                            game::formatRaceTime(64.0f) + "; " +
                            std::to_string(event().crewCount) + " crews",
                        1));
}

TEST_F(CareerResultsTest, WinningsArePaidOnceAndCountedAfterAPause) {
    judge({{0, 60.0f}, {2, 62.0f}});
    screens->openResults(*window);
    // The prize is credited as soon as the page opens, while the cash shown still lags behind at
    // the amount before it. The counting below is display only.
    EXPECT_EQ(career().state.player.money, 4500);  // 5000, less the fee of 1500, and the prize
    EXPECT_EQ(text(*window, "CASH"), "$3,500");
    EXPECT_EQ(text(*window, "TOTALWINNINGS"), "L171 $1,000");

    std::vector<std::string> cash;
    // 400 steps of a sixtieth of a second cover about 6.7 seconds. The first change is expected
    // near step 180, three seconds in, with one step of tolerance for summed float times. Only
    // changes of the text are recorded.
    for (int step = 0; step < 400; ++step) {
        screens->stepResults(*window, 1.0f / 60.0f, sounds);
        if (cash.empty() || cash.back() != text(*window, "CASH")) {
            if (!cash.empty() && cash.size() == 1) {
                EXPECT_NEAR(step, 180, 1);
            }
            cash.push_back(text(*window, "CASH"));
        }
        later();
    }
    // The 1000 is counted in twenty steps of $50, which with the starting figure makes 21
    // different texts and one sound per step.
    ASSERT_EQ(cash.size(), 21u);
    EXPECT_EQ(cash[1], "$3,550");
    EXPECT_EQ(cash.back(), "$4,500");
    EXPECT_EQ(timesPlayed("SWOOSH"), 20);
    EXPECT_EQ(text(*window, "TOTALWINNINGS"), "L171 $0");

    // Back from the won car's sheet: the same figures, nothing paid again.
    screens->openResults(*window);
    EXPECT_EQ(career().state.player.money, 4500);
    EXPECT_EQ(text(*window, "TOTALWINNINGS"), "L171 $0");

    screens->closeResults();
    EXPECT_FALSE(screens->result);
    EXPECT_NE(event().finished, 0);
}

TEST_F(CareerResultsTest, APaidChallengePaysNothingAgain) {
    event().challenge = 1;
    event().challengeIndex = 0;
    // The challenge at this index is already marked as won against crew 2. The result is set to
    // passed below, so the missing prize comes from this mark and not from a failed challenge.
    career().state.crews[2].challengesWon[0] = 1;
    judge({{0, 60.0f}, {2, 62.0f}});
    screens->result->challengePassed = true;
    screens->openResults(*window);
    EXPECT_EQ(career().state.player.money, 3500);
    EXPECT_EQ(text(*window, "TOTALWINNINGS"), "L171 $0");
    // Each step is longer than the three second pause, so any winnings left to count would have
    // made a sound by the second one.
    screens->stepResults(*window, 5.0f, sounds);
    screens->stepResults(*window, 5.0f, sounds);
    EXPECT_EQ(timesPlayed("SWOOSH"), 0);
}

TEST_F(CareerResultsTest, PinkSlipOffersTheRivalsCarUnlessTheWinAllCheatIsOn) {
    judge({{0, 60.0f}, {2, 62.0f}});
    game::career::CarRecord won;
    // -1 means no prize, and 99 lies far outside the grid. Both must be turned down before the
    // value is used as an index.
    for (const int prize : {-1, 99}) {
        screens->result->pinkSlipPrize = prize;
        EXPECT_FALSE(screens->winningCar(won)) << prize;
    }
    const int rival = rivalEntry();
    ASSERT_GE(rival, 0);
    screens->result->pinkSlipPrize = rival;
    ASSERT_TRUE(screens->winningCar(won));
    // The offered car is the rival's pool record wearing its crew's look, not the bare record, so
    // the expected value is built the same way.
    game::career::CarRecord expected =
        career().poolRecords[static_cast<std::size_t>(screens->meeting->grid[static_cast<std::size_t>(rival)].car)];
    game::career::applyCrewLook(expected, screens->meeting->grid[static_cast<std::size_t>(rival)].crew, *career().data);
    EXPECT_EQ(won, expected);
    screens->openResults(*window);
    EXPECT_TRUE(shown(*window, "SEL2_BUT"));
    // The screens keep a pointer to the flag and read it at each call, so it needs storage that
    // outlives this block, which static gives it.
    static constexpr bool kEveryRaceWon = true;
    screens->winAll = &kEveryRaceWon;
    EXPECT_FALSE(screens->winningCar(won));
    screens->openResults(*window);
    EXPECT_FALSE(shown(*window, "SEL2_BUT"));
    EXPECT_FALSE(shown(*window, "SEL2_TEXT"));
}

TEST_F(CareerEventTest, MeetingPagePreviewsTheEventsRouteUntilTheViewsAreReleased) {
    screens->begin(career(), kSlot);
    auto window = open("careermeeting");
    const struct {
        int route;
        std::string model;
    } cases[] = {{1, "ui_docks_gui"}, {0, ""}, {2, ""}};  // "record-routes.toml" names route 1 only
    for (const auto& test : cases) {
        event().route = test.route;
        // Cleared for each route, so a message from the route before cannot satisfy or spoil the
        // check.
        log.clear();
        screens->openMeeting(*window);
        // A route without a name has no model to look for.
        if (test.model.empty())
            EXPECT_FALSE(log.has("no model ui_")) << test.route;
        else
            EXPECT_TRUE(log.has(test.model)) << test.route;
    }
    // The raw pointer is kept to compare identity: opening the page again must reuse the preview,
    // not build an equal one. After releaseViews() it no longer points to a live object, and
    // stepMap() has to cope without a preview until the next opening.
    play::RoutePreview* preview = screens->routePreview.get();
    ASSERT_NE(preview, nullptr);
    screens->openMeeting(*window);
    EXPECT_EQ(screens->routePreview.get(), preview);  // kept from the earlier opening
    screens->stepMap(1.0f / 60);
    screens->releaseViews();
    EXPECT_FALSE(screens->routePreview);
    screens->stepMap(1.0f / 60);
    screens->openMeeting(*window);
    EXPECT_TRUE(screens->routePreview);
}

TEST_F(CareerEventTest, TurntableTakesEachHighlightedGarageCarOnceAndTheSpecSheetWaitsForIt) {
    threeCars();
    screens->begin(career(), kSlot);
    screens->enter();
    auto window = open("careercars");
    screens->openCars(*window);
    ASSERT_TRUE(screens->turntable);
    frontend::Menu& menu = *window->menus->find("CARMENU");
    const std::string model = career().state.garage[0].id();
    EXPECT_EQ(screens->stepCars(*window, UiCode::None, sounds), 0);
    // The key joins model and garage index, since the model alone could not tell these three cars
    // apart.
    EXPECT_EQ(screens->shownCar, model + "/0");
    ASSERT_TRUE(screens->turntable->wanted);
    EXPECT_EQ(screens->turntable->wanted->car, model);
    EXPECT_EQ(text(*window, "DRIVE"), "L1830");
    // While the turntable changes cars the spec sheet is not opened.
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select2, sounds), 0);
    EXPECT_EQ(timesPlayed("CLICK"), 0);

    // The same car again is not handed over; another car of the same model is.
    screens->turntable->wanted.reset();
    // The pending request was cleared by hand, as if the turntable had taken the car. An empty
    // request after this step shows that the unchanged key kept the car from being handed over
    // twice.
    screens->stepCars(*window, UiCode::None, sounds);
    EXPECT_FALSE(screens->turntable->wanted);
    menu.select(1);
    screens->stepCars(*window, UiCode::None, sounds);
    EXPECT_EQ(screens->shownCar, model + "/1");
    EXPECT_TRUE(screens->turntable->wanted);
    screens->turntable->wanted.reset();
    // With no change pending the spec sheet opens: code 6, the highlighted garage index in specCar
    // and the first click.
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select2, sounds), 6);
    EXPECT_EQ(screens->specCar, 1);
    EXPECT_EQ(timesPlayed("CLICK"), 1);

    // The fade box covers the view by what the turntable has faded out.
    screens->stepViews(*window, 0.1f);
    EXPECT_FLOAT_EQ(window->screen->state("FADEBOX").alpha, 1.0f - screens->turntable->fade);
    // Reopening keeps the turntable and hands the highlighted car over again.
    play::TurntableView* turntable = screens->turntable.get();
    screens->openCars(*window);
    EXPECT_EQ(screens->turntable.get(), turntable);
    // The emptied key makes the next step treat the highlighted car as new. Once the views are
    // released there is no turntable, and asking for the spec sheet returns 0.
    EXPECT_TRUE(screens->shownCar.empty());
    screens->releaseViews();
    EXPECT_FALSE(screens->turntable);
    screens->stepViews(*window, 0.1f);
    EXPECT_EQ(screens->stepCars(*window, UiCode::Select2, sounds), 0);
}

TEST_F(CareerResultsTest, RaceIsBuiltFollowedAndJudgedFromItsFinishes) {
    EXPECT_EQ(screens->spectated(), 0);  // no race yet
    career().playerName = "Ann";
    career().crewName = "Night Owls";
    screens->buildRace();
    ASSERT_TRUE(screens->race);
    ASSERT_TRUE(screens->respect);
    EXPECT_EQ(screens->respect->playerName, "Ann") << "the live remarks name the player, not the crew";
    // A reference into the race, which raceEnded() destroys. It and entryOf() below may be used
    // only until then.
    const auto& slots = screens->race->gridSlots;
    ASSERT_EQ(screens->race->entries.size(), screens->meeting->grid.size());
    EXPECT_TRUE(log.has("career race: " + screens->race->spec.type + " " + screens->race->spec.location + ", " +
                            std::to_string(screens->race->entries.size()) + " cars",
                        1));
    EXPECT_TRUE(screens->respect);

    // The camera follows the pole car, or the first car of a crew the player staked on.
    const int rival = rivalEntry();
    const auto entryOf = [&](int gridIndex) {
        // gridSlots gives the grid index for each race entry, so finding a grid index in it yields
        // the entry, the reverse of what is stored.
        return static_cast<int>(std::find(slots.begin(), slots.end(), gridIndex) - slots.begin());
    };
    EXPECT_EQ(screens->spectated(), entryOf(0));
    // Stakes are indexed by crew. Money on crew 2 moves the camera to that crew's first car, and
    // clearing it restores the default for the rest of the test.
    screens->meeting->stakes[2] = 100;
    EXPECT_EQ(screens->spectated(), entryOf(rival));
    screens->meeting->stakes[2] = 0;

    // Finishes come back per race entry; extra ones are cut off.
    std::vector<game::career::DriverFinish> finishes(slots.size() + 2, {1, 70.0f, {}, 0.25f, 0.5f, 0.75f});
    finishes[static_cast<std::size_t>(entryOf(0))].time = 61.0f;
    screens->paid = true;
    screens->raceEnded({.finishes = finishes, .raceTime = 70.0f, .contacts = {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {}, 0.0f);
    ASSERT_TRUE(screens->result);
    EXPECT_FALSE(screens->paid);
    EXPECT_FALSE(screens->race);
    EXPECT_FALSE(screens->respect);
    // The result is ordered by grid place, so the player's time must arrive at index 0 whichever
    // race entry it came from.
    EXPECT_FLOAT_EQ(screens->result->given.at(0).time, 61.0f);
    EXPECT_TRUE(log.has("career race: place 1, respect gap ", 1));
    EXPECT_TRUE(log.has("  crew car 0 left with wear: tyres 0.250000, brakes 0.500000, nitro 0.750000", 1));
    EXPECT_EQ(screens->spectated(), 0);

    // Fewer finishes than cars: the rest keep default records.
    screens->buildRace();
    screens->raceEnded({}, {}, 0.0f);
    ASSERT_TRUE(screens->result);
    EXPECT_EQ(screens->result->given.size(), screens->meeting->grid.size());
    EXPECT_EQ(screens->result->given.at(0).status, 0);
    // Without a race nothing is judged again.
    game::career::RaceResult* judged = screens->result.get();
    // The race is gone after the previous call, so this one must leave the result alone. The same
    // pointer proves that it was not built again.
    screens->raceEnded({.finishes = finishes}, {}, 0.0f);
    EXPECT_EQ(screens->result.get(), judged);
}

TEST_F(CareerResultsTest, ANewMeetingDropsTheRaceBuiltForOneNeverRaced) {
    screens->buildRace();
    ASSERT_TRUE(screens->race);
    // No raceEnded() came in between, so begin() itself has to drop the race.
    screens->begin(career(), kSlot);
    EXPECT_FALSE(screens->race) << "the loading window would start the old meeting's race";
}

}  // namespace
