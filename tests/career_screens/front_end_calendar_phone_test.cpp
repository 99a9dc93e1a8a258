// More of the career's pages inside the front end, over the real families on careers built in
// code: the phone's answer list, the calendar refusing to pass a special event and offering to
// go to the focused one, the advice popup, the key and respect-help pages, the crew, graph, city
// map and respect overview pages, the car statistics list opening a garage car's page that leads
// back to it, the driver and car pages, and the results page showing the car won on a pink slip
// unless every race counts as won.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/advice.h"
#include "career/career_phone.h"
#include "career/career_state.h"
#include "career/car_rules.h"
#include "career_screens/career_text.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "tests/career_screens/info_screens_fixture.h"
#include "tests/career_screens/race_day_fixture.h"
#include "views/city_map_view.h"

namespace {

using frontend::UiCode;
using game::career::CareerPhone;
using menu_testing::menuElement;
using menu_testing::textElement;

// Shared ground for the page tests. A round lays its pages out, calls startOn with a flow, moves
// with go, openOver and step, and then compares the page on top, the sounds in `played` and the
// message shown. The career is passed back and forth by moving one pointer, so startOn and endCase
// have to come in pairs, and whatever a round changes in the career is still there in the next.
class FrontEndCareerPagesTest : public career_testing::FrontEndCareerFixture<career_testing::GarageScreenTest> {
protected:
    // The front end on `first` with the fixture's career handed to the career's screens.
    game::career::Career& startOn(const char* flow, const std::string& first) {
        start(flow, first);
        // Moved, not copied: the fixture's own pointer is empty from here until endCase, so a
        // second startOn without an endCase between would hand over nothing.
        glue->hub.career = std::move(career);
        return open();
    }
    // Gives the career back to the fixture, so that the next case starts on it.
    void endCase() {
        // The career leaves the hub before the front end is dropped, so its life does not depend
        // on what goes with the front end.
        career = std::move(glue->hub.career);
        frontEnd.reset();
    }
    // A page opened over the page on top (its "close" returns to that page; a "goto" to the
    // bottom page would change nothing).
    void openOver(const std::string& page) {
        // The move is only requested here. The two steps after it let it take effect before the
        // caller looks at the top page.
        frontEnd->requestMove(frontend::Navigator::Move::Open, page);
        steps(2);
    }
    // The career's phone made now and kept from ringing by itself.
    void quietPhone(game::career::Career& bound) {
        // Has to come first, because the next line reaches into the phone that this call makes for
        // the career. The wait of a million is the opposite of the 0 which the answer list test
        // sets to let its call ring at once.
        glue->phone.use(&bound, glue->run().careerSerial);
        glue->phone.phone->wait = 1.0e6f;
    }
};

// No window here has a road of its own, so every page change after the phone is opened comes from
// the career's code. The window names must therefore be the ones that code asks for.
const char* const kAnswerListFlow = R"(
[window.hub]
kind = "menu"
[window.cmsmobilephone]
kind = "careerphone"
[window.cmsmobilephonemenu]
kind = "careerphonemenu"
[window.cmsatmeeting]
kind = "menu"
[window.cmsrespectmsg]
kind = "menu"
)";

// Follows one call from ringing to the phone being put away, once for each answer. The list is
// seen twice: first with the two answers, then with the single goodbye under the leader's reply.
TEST_F(FrontEndCareerPagesTest, TheAnswerListClosesOnEachAnswerUntilTheCallEnds) {
    struct Case {
        const char* name;
        int row;
        const char* top;  // once the phone is put away
        bool booked;      // the leader's race is on the calendar and its meeting begun
    };
    // Row 0 is "yes": the race is booked and its meeting page ends on top. Row 1 is "no": nothing
    // is booked and the respect message ends on top instead.
    const Case cases[] = {
        {"accepting", 0, "cmsatmeeting", true},
        {"declining", 1, "cmsrespectmsg", false},
    };
    layout("cmsmobilephone", testing_support::phoneFaceLayout().elements);
    layout("cmsmobilephonemenu", testing_support::phoneAnswersLayout().elements);
    for (const char* page : {"hub", "cmsatmeeting", "cmsrespectmsg"})
        layout(page, {menuElement("MENU", {"back"})});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startOn(kAnswerListFlow, "hub");
        // Set anew in each round, because the second round gets the same career back with what the
        // first one did to it.
        bound.state.crews[2].respect = 100;
        glue->phone.use(&bound, glue->run().careerSerial);
        // Leader 2 offers a race against him.
        game::career::PhoneCall call;
        call.caller = "Leader 2";
        call.topic = 2;
        call.contactValue = 2;
        call.text = "race me";
        // The order fixes the rows used by the cases: "yes" is row 0 and "no" is row 1.
        call.answers = {"yes", "no"};
        glue->phone.phone->post(call);
        glue->phone.phone->wait = 0;
        // The work is done in the condition: each pass gives the phone one menu step until it
        // reports the call delivered. The limit of 600 turns a call that never comes into a
        // failure of the next assertion rather than an endless loop.
        for (int i = 0; i < 600 && !glue->phone.deliver(front_end_testing::kMenuStep, "careerhub"); ++i) {
        }
        ASSERT_EQ(glue->phone.phone->state, CareerPhone::ringingIn);
        openOver("cmsmobilephone");
        step(UiCode::Select);
        steps(2);
        ASSERT_EQ(top(), "cmsmobilephonemenu") << "answering the call lists its answers";
        frontend::Menu& answers = *frontEnd->window("cmsmobilephonemenu").menus->find("MENU");
        ASSERT_EQ(answers.items.size(), 2u);

        // Moving through the answers chooses none.
        played.clear();
        // The highlight goes from row 0 to row 1. A move plays SELECT and a choice plays CLICK, so
        // the sounds alone tell that no answer was given.
        step(UiCode::Down);
        steps(2);
        EXPECT_EQ(played, std::vector<std::string>{"SELECT"});
        EXPECT_EQ(top(), "cmsmobilephonemenu");
        EXPECT_EQ(answers.selected, 1);
        // Puts the highlight on the row of the case. The move above left it on row 1, which would
        // be the wrong answer for the accepting case.
        answers.select(c.row);

        // An answer closes the list; the leader's reply comes back on it with a goodbye.
        played.clear();
        step(UiCode::Select);
        EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
        // Single steps on purpose: after this one the phone's face is on top, and after the next
        // the list is open again with the reply. Running both together would hide that the list
        // closed in between.
        step();
        EXPECT_EQ(top(), "cmsmobilephone");
        // `booked` is an index that is negative while no race is booked, so 0 counts as booked. In
        // these two cases exactly one of the booking and the pending respect change holds.
        EXPECT_EQ(glue->phone.phone->booked >= 0, c.booked);
        EXPECT_EQ(glue->phone.phone->respectPending, !c.booked);
        step();
        ASSERT_EQ(top(), "cmsmobilephonemenu");
        // The menu is looked up again here, since the list was closed and reopened after `answers`
        // was taken.
        ASSERT_EQ(frontEnd->window("cmsmobilephonemenu").menus->find("MENU")->items.size(), 1u);

        // The goodbye ends the call and the phone is put away, the menu music back in full.
        step(UiCode::Select);
        steps(4);
        EXPECT_EQ(top(), c.top);
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1);
        EXPECT_EQ(frontEnd->careerPlace().eventIndex >= 0, c.booked);
        EXPECT_EQ(glue->events.meeting != nullptr, c.booked);
        if (!c.booked) {
            EXPECT_EQ(glue->afterRace.changeCrew, 2) << "the declined leader's respect change pops up";
        }
        endCase();
    }
}

// Only the question has choices, and only its yes has a road, so a no leaves the calendar on top.
// The refusal is plain text and needs no more than a Select to close it.
const char* const kCalendarChoiceFlow = R"(
[window.hub]
kind = "menu"
[window.calendar]
kind = "careercalendar"
[window.meeting]
kind = "menu"
[message.career_special_ahead]
text = "ahead"
[message.career_go_to_event]
choices = "yesno"
text = "go?"
on.yes = "goto meeting"
)";

// Each round enters a new career through the glue instead of using the fixture's, sets up its
// calendar by hand and presses Select on the focused event. The message, the page reached and the
// day afterwards tell whether the player travelled.
TEST_F(FrontEndCareerPagesTest, TheCalendarRefusesToPassASpecialEventAndOffersToGoToTheFocusedOne) {
    constexpr int kFocused = 3;
    struct Case {
        const char* name;
        bool pinkSlipFirst;  // an open pink slip lies between today and the focused event
        bool yes;
        const char* message;
        // The sounds of the Select that raises the message, taken before the message is answered.
        // The refusal makes none.
        std::vector<std::string> sounds;
        const char* top;
    };
    // Today is day 10 and the focused event is on day 15. In the first case a pink slip on day 11
    // lies between them, so the calendar refuses; without it the calendar asks, and the answer
    // decides.
    const Case cases[] = {
        {"a pink slip first", true, false, "career_special_ahead", {}, "calendar"},
        {"going", false, true, "career_go_to_event", {"CLICK"}, "meeting"},
        {"staying", false, false, "career_go_to_event", {"CLICK"}, "calendar"},
    };
    layout("hub", {menuElement("MENU", {"back"})});
    layout("meeting", {menuElement("MENU", {"back"})});
    layout("calendar", career_testing::calendarLayout().elements);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kCalendarChoiceFlow, "hub");
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        game::career::Career& bound = open();
        career_testing::arrangeClassFiveEntrant(bound);
        // A new career begins with `intro` at 1; 0 takes it past its introduction.
        bound.state.player.intro = 0;
        // The day count and the date are two records of the same day and are set together: the
        // date is the default one moved on by the same 10 days.
        bound.state.dayCount = 10;
        bound.state.date = game::career::addDays({}, 10);
        // Enterable events far ahead fill the list, so that neither opening the calendar nor
        // travelling adds any.
        bound.state.events = {};
        // Slots 10 to 29 get the days 310 to 329, all far behind day 15, so none of them can come
        // between today and the focused event.
        for (int slot = 10; slot < 30; ++slot)
            career_testing::rivalCircuit(bound, slot, 300 + slot);
        career_testing::rivalCircuit(bound, kFocused, 15);
        if (c.pinkSlipFirst)
            career_testing::rivalCircuit(bound, 2, 11).pinkSlip = 1;
        // A call that rang by itself could put another page or sound in the way of the ones
        // compared below.
        quietPhone(bound);
        go("calendar");
        ASSERT_EQ(top(), "calendar");
        glue->hub.calendar->focusEvent(frontEnd->window("calendar"), kFocused);
        played.clear();
        step(UiCode::Select);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(played, c.sounds);
        // The question takes a yes or a no, while the refusal has no choices and is closed with
        // Select.
        if (std::string(c.message) == "career_go_to_event")
            answer(c.yes);
        else
            step(UiCode::Select);
        steps(2);
        EXPECT_EQ(shownMessage(), "");
        EXPECT_EQ(top(), c.top);
        // Going travels to the event's day and begins its meeting.
        EXPECT_EQ(frontEnd->careerPlace().eventIndex, c.yes ? kFocused : -1);
        // The meeting is tested for null as well as the index, so that an index without a meeting
        // does not count as having travelled.
        EXPECT_EQ(glue->events.meeting != nullptr && glue->events.eventIndex == kFocused, c.yes);
        EXPECT_EQ(bound.state.dayCount, c.yes ? 15 : 10);
        // There is no endCase here because the fixture's career was never handed over; the one
        // entered may go with the front end. Removing the profile keeps anything saved in this
        // round from being continued by the next enter.
        frontEnd.reset();
        store->remove("Ann");
    }
}

// One race on day 12 and one pink slip on day 13 give each key a single right target: slot 3 for
// the race key and slot 4 for the pink slip key.
TEST_F(FrontEndCareerPagesTest, TheCalendarsKeysFocusTheNextRaceOrPinkSlip) {
    layout("hub", {menuElement("MENU", {"back"})});
    layout("calendar", career_testing::calendarLayout().elements);
    start(R"(
[window.hub]
kind = "menu"
[window.calendar]
kind = "careercalendar"
commands = ["select4:event", "select5:pinkslip"]
)",
          "hub");
    ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
    game::career::Career& bound = open();
    career_testing::arrangeClassFiveEntrant(bound);
    bound.state.player.intro = 0;
    bound.state.dayCount = 10;
    bound.state.date = game::career::addDays({}, 10);
    bound.state.events = {};
    career_testing::rivalCircuit(bound, 3, 12);
    career_testing::rivalCircuit(bound, 4, 13).pinkSlip = 1;
    quietPhone(bound);
    go("calendar");
    ASSERT_EQ(top(), "calendar");
    // Gives the front end the key state and the code in one step. The parameter is a plain
    // function pointer, so the lambdas passed in cannot capture anything.
    const auto press = [this](void (*down)(frontend::UiKeys&), UiCode code) {
        frontend::UiKeys keys;
        down(keys);
        frontEnd->sounds().clock += 1;
        frontEnd->step(code, keys, true, true, front_end_testing::kMenuStep);
    };
    press([](frontend::UiKeys& keys) { keys.select5 = true; }, UiCode::Select5);
    EXPECT_EQ(glue->hub.calendar->focusedEvent, 4);
    // The focus has to go from slot 4 on day 13 to slot 3 on day 12. Whatever was focused when the
    // calendar opened, a pair of keys that did nothing would fail one of these two checks.
    press([](frontend::UiKeys& keys) { keys.select4 = true; }, UiCode::Select4);
    EXPECT_EQ(glue->hub.calendar->focusedEvent, 3);
    // The keys only move the focus: no page is left and no question is asked.
    EXPECT_EQ(top(), "calendar");
    EXPECT_EQ(shownMessage(), "");
}

// The hub stays open underneath while its career changes, so texts filled in when it was first
// opened would be out of date once the upper page closes.
TEST_F(FrontEndCareerPagesTest, APageClosedOverAnotherLeavesItsCashAndDateCurrent) {
    layout("hub", {menuElement("MENU", {"back"}), textElement("CASH"), textElement("DATE")});
    layout("over", {menuElement("MENU", {"back"})});
    game::career::Career& bound = startOn(R"(
[window.hub]
kind = "menu"
[window.over]
kind = "menu"
on.back = "close"
)",
                                          "hub");
    openOver("over");
    // Changed straight in the state while the hub is covered, so that only a refresh on the way
    // back can bring the new figures to its texts.
    bound.state.player.money = 12345;
    bound.state.date = game::career::addDays(bound.state.date, 3);
    step(UiCode::Back);
    steps(2);
    ASSERT_EQ(top(), "hub");
    EXPECT_EQ(frontEnd->window("hub").screen->state("CASH").text, tarnvale::careerMoney(12345));
    EXPECT_EQ(frontEnd->window("hub").screen->state("DATE").text, tarnvale::careerDate(bound.state.date, lines));
    endCase();
}

// The advice and the key have no roads and close themselves onto the page beneath. The respect
// help leaves by its own road to the overview, so it does not matter how it was reached.
const char* const kPopupPagesFlow = R"(
[window.hub]
kind = "menu"
[window.cmsadvice]
kind = "careeradvice"
[window.cmskey]
kind = "careerkey"
[window.overview]
kind = "menu"
[window.help]
kind = "careerrespecthelp"
on.back = "goto overview"
)";

// The player's answer ends up in two places: `dealerYes`, which a yes sets, and `adviceKind`,
// which a no resets to kNoAdvice. Moving the highlight touches neither and leaves the page open.
TEST_F(FrontEndCareerPagesTest, TheAdviceClosesOnAnAnswerAndRecordsIt) {
    struct Case {
        const char* name;
        std::vector<UiCode> codes;
        const char* top;
        bool dealer;       // the dealer is to be visited from the hub
        bool adviceKept;
        std::vector<std::string> sounds;
    };
    // The highlight starts on the no, so a lone Select declines and a yes needs Left first. That
    // is why the yes plays SELECT for the move and then CLICK for the choice.
    const Case cases[] = {
        {"yes", {UiCode::Left, UiCode::Select}, "hub", true, true, {"SELECT", "CLICK"}},
        {"no", {UiCode::Select}, "hub", false, false, {"CLICK"}},
        {"only moving", {UiCode::Left}, "cmsadvice", false, true, {"SELECT"}},
    };
    layout("hub", {menuElement("MENU", {"back"})});
    layout("cmsadvice", testing_support::adviceLayout().elements);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(kPopupPagesFlow, "hub");
        ASSERT_EQ(glue->enter(), tarnvale::CareerScreens::kStarted);
        game::career::Career& bound = open();
        bound.adviceKind = 11;  // buy a car
        openOver("cmsadvice");
        ASSERT_EQ(top(), "cmsadvice");
        played.clear();
        for (const UiCode code : c.codes)
            step(code);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(played, c.sounds);
        EXPECT_EQ(bound.dealerYes != 0, c.dealer);
        EXPECT_EQ(bound.adviceKind != game::career::kNoAdvice, c.adviceKept);
        frontEnd.reset();
        store->remove("Ann");
    }
}

// Each page listens to one of the two keys. The other must neither close the page nor make a
// sound, which the rows with an empty sound list check.
TEST_F(FrontEndCareerPagesTest, TheKeyClosesOnSelectAndTheRespectHelpGoesBackOnBack) {
    struct Case {
        const char* page;
        bool opened;  // opened over the overview, else reached by "goto"
        UiCode code;
        const char* top;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {"cmskey", true, UiCode::Select, "overview", {"CLICK"}},
        {"cmskey", true, UiCode::Back, "cmskey", {}},
        {"help", false, UiCode::Back, "overview", {"CLICK"}},
        {"help", false, UiCode::Select, "help", {}},
    };
    layout("overview", {menuElement("MENU", {"back"})});
    layout("cmskey", {textElement("KEY")});
    layout("help", {textElement("HELP")});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << static_cast<int>(c.code));
        startOn(kPopupPagesFlow, "overview");
        // The key page returns to whatever it covers, so it has to be opened over the overview.
        // The help page leaves by a road and can be reached with a plain move.
        if (c.opened)
            openOver(c.page);
        else
            go(c.page);
        ASSERT_EQ(top(), c.page);
        played.clear();
        step(c.code);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(played, c.sounds);
        endCase();
    }
}

// All four information pages share the way back to the statistics menu; the overview alone has a
// second road, to its help.
const char* const kInformationPagesFlow = R"(
[window.statsmenu]
kind = "menu"
[window.crew]
kind = "careercrew"
on.back = "goto statsmenu"
[window.graph]
kind = "careerstats"
on.back = "goto statsmenu"
[window.map]
kind = "careercitymap"
on.back = "goto statsmenu"
[window.overview]
kind = "careerrespectoverview"
on.back = "goto statsmenu"
on.help = "goto help"
[window.help]
kind = "menu"
)";

// Goes through every page with Back and through the overview with Select2 as well, watching the
// share of the menu music on the page and after leaving it.
TEST_F(FrontEndCareerPagesTest, TheInformationPagesGoBackAndTheOverviewOnToItsHelp) {
    struct Case {
        const char* page;
        UiCode code;
        const char* top;
    };
    const Case cases[] = {
        {"crew", UiCode::Back, "statsmenu"},       {"graph", UiCode::Back, "statsmenu"},
        {"map", UiCode::Back, "statsmenu"},        {"overview", UiCode::Back, "statsmenu"},
        {"overview", UiCode::Select2, "help"},
    };
    layout("crew", career_testing::crewLayout());
    layout("graph", career_testing::graphLayout());
    layout("map", career_testing::cityMapLayout());
    layout("overview", {textElement("HELP_TEXT")});
    for (const char* page : {"statsmenu", "help"})
        layout(page, {menuElement("MENU", {"back"})});
    writeViewArchives();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " " << static_cast<int>(c.code));
        game::career::Career& bound = startOn(kInformationPagesFlow, "statsmenu");
        // Quietened in every round, because each startOn brings up the front end again and a call
        // would disturb the sounds compared below.
        quietPhone(bound);
        go(c.page);
        ASSERT_EQ(top(), c.page);
        // The city map quietens the menu music under its narration.
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, std::string(c.page) == "map" ? 0.25f : 1.0f);
        played.clear();
        step(c.code);
        EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
        steps(2);
        EXPECT_EQ(top(), c.top);
        // This matters most for the map, where the share has to rise from 0.25 to 1 again. On the
        // other pages it never left 1.
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1.0f);
        endCase();
    }
}

// The setting is changed while the map is open, so it has to reach the view already on screen and
// not just one opened later.
TEST_F(FrontEndCareerPagesTest, AWidescreenChangeReachesTheCityMap) {
    layout("map", career_testing::cityMapLayout());
    layout("statsmenu", {menuElement("MENU", {"back"})});
    writeViewArchives();
    game::career::Career& bound = startOn(kInformationPagesFlow, "statsmenu");
    quietPhone(bound);
    go("map");
    ASSERT_TRUE(glue->info.cityMap);
    // A copy, so the fixture's own options keep their setting.
    game::Options wide = options;
    wide.widescreen = true;
    frontEnd->applyDisplay(wide);
    // The information pages and the open map each hold a flag of their own, so both are checked.
    EXPECT_TRUE(glue->info.widescreen);
    EXPECT_TRUE(glue->info.cityMap->widescreen);
    endCase();
}

// The car page has three ways out, to the list, the hub or the workshop, each leading to a
// different window, so the top page shows which one was taken.
const char* const kCarListFlow = R"(
[window.statsmenu]
kind = "menu"
[window.statscars]
kind = "careerstatscars"
on.modcar = "goto carsel"
on.back = "goto statsmenu"
[window.carsel]
kind = "careercarmenu"
on.stats = "goto statscars"
on.hub = "goto hubpage"
on.back = "goto workshop"
[window.hubpage]
kind = "menu"
[window.workshop]
kind = "menu"
)";

// Adds the statistics list, the car page, the pages around them and two garage cars to the page
// tests.
class FrontEndCarListTest : public FrontEndCareerPagesTest {
protected:
    void SetUp() override {
        FrontEndCareerPagesTest::SetUp();
        layout("statscars", career_testing::carListLayout());
        std::vector<assets::UiElement> frame{menuElement("MENU", {"leave"})};
        for (const char* id : {"BACK_TEXT", "FRAME_CASH", "PRICE", "PRICEBOX", "FRAME_CLASS", "FRAME_BHP",
                               "FRAME_CLASSMETER", "FRAME_CAR3D"})
            frame.push_back(textElement(id));
        layout("carsel", frame);
        for (const char* page : {"statsmenu", "hubpage", "workshop"})
            layout(page, {menuElement("MENU", {"back"})});
        writeViewArchives();
        // This car takes garage slot 0 and the next one slot 1. The list sorts by power, so its
        // row 0 is the car in slot 1, and a mix-up of row and slot shows in the tests.
        addCar(200);
        addCar(650);  // listed first, by power
    }
};

// Goes from the list to a car's page and back again, then out to the statistics menu, checking
// that the chosen garage slot is kept all the way.
TEST_F(FrontEndCarListTest, AListedCarOpensItsGaragePageWhichLeavesBackToTheList) {
    game::career::Career& bound = startOn(kCarListFlow, "statsmenu");
    // With the cash equal to what was last saved, leaving the car page has nothing to save.
    bound.moneyAtSave = bound.state.player.money;
    // Starts on the slot that is not expected, so the 1 checked below can only come from the
    // choice on the list.
    frontEnd->careerPlace().garageSlot = 0;
    go("statscars");
    ASSERT_EQ(top(), "statscars");
    frontEnd->window("statscars").menus->find("DATAMENU")->select(0);
    played.clear();
    step(UiCode::Select2);
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    steps(2);
    ASSERT_EQ(top(), "carsel");
    EXPECT_EQ(frontEnd->careerPlace().garageSlot, 1);
    EXPECT_TRUE(frontEnd->careerPlace().carMenuFromStats);
    EXPECT_EQ(glue->carMenu.slot, 1) << "the car page shows the car chosen on the list";

    // The plain back road of the car page leads to the workshop. Reaching the list instead shows
    // that `carMenuFromStats` was heeded.
    step(UiCode::Back);
    steps(2);
    ASSERT_EQ(top(), "statscars");
    played.clear();
    step(UiCode::Back);
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    steps(2);
    EXPECT_EQ(top(), "statsmenu");
    EXPECT_EQ(frontEnd->careerPlace().garageSlot, 1);
}

// Sets the two flags by hand and checks their rank: coming from the list wins over a returned test
// drive, and with neither set Back takes the plain road to the workshop.
TEST_F(FrontEndCarListTest, TheGarageCarPageLeavesForTheListBeforeTheHubAfterATestDrive) {
    struct Case {
        bool fromList;
        bool testDriven;
        const char* top;
    };
    // The first row sets both flags, which is what proves the order. The list without a test drive
    // is the path of the test above.
    const Case cases[] = {
        {true, true, "statscars"},
        {false, true, "hubpage"},
        {false, false, "workshop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromList << c.testDriven);
        game::career::Career& bound = startOn(kCarListFlow, "statsmenu");
        bound.moneyAtSave = bound.state.player.money;
        frontEnd->careerPlace().garageSlot = 1;
        frontEnd->careerPlace().carMenuFromStats = c.fromList;
        frontEnd->careerPlace().testDriveReturned = c.testDriven;
        go("carsel");
        ASSERT_EQ(top(), "carsel");
        step(UiCode::Back);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_FALSE(store->readCareer("Ann")) << "the cash is unchanged: nothing to save";
        endCase();
    }
}

// A yes to either leaving question goes home. The repair questions have no roads, so the car page
// stays on top beneath them.
const char* const kRaceDayPagesFlow = R"(
[window.home]
kind = "menu"
[window.drivers]
kind = "careerdrivers"
on.cars = "goto cars"
[window.cars]
kind = "menu"
[window.carpage]
kind = "careercars"
on.spec = "open spec"
[window.spec]
kind = "menu"
[window.results]
kind = "careerresults"
on.car = "open car"
[window.car]
kind = "menu"
[message.career_leave_event]
choices = "yesno"
on.yes = "goto home"
[message.career_leave_special]
choices = "yesno"
on.yes = "goto home"
[message.career_repair]
choices = "yesno"
[message.career_repair_nocash]
text = "no cash"
[message.career_enter_fee]
choices = "yesno"
[message.race_failed]
text = "no race"
)";

// Race day pages over a meeting that, like the career, moves into the glue and back. Each round
// brackets its steps with startRaceDay and endRaceDay, and changes to the event are made before
// startRaceDay, while the fixture still holds the career.
class FrontEndRaceDayPagesTest : public career_testing::FrontEndCareerFixture<career_testing::RaceDayTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        layout("drivers", testing_support::driversLayout().elements);
        layout("carpage", testing_support::carsLayout().elements);
        layout("results", {textElement("TEXT")});
        for (const char* page : {"home", "cars", "car", "spec"})
            layout(page, {menuElement("MENU", {"back"})});
        writeViewArchives();
    }

    // The front end on "home" with the race day's career and a new meeting of its event, the
    // player driving against crews 2 and 3, handed to the career's screens.
    game::career::Career& startRaceDay() {
        // Leaving a meeting marks its event as finished, and the career is carried from round to
        // round, so the mark is cleared before a new meeting is made.
        event().finished = 0;
        meeting = std::make_unique<game::career::Meeting>(*career, kEventSlot);
        // The order counts: the player is at grid index 0 and crew 2 at index 1, the index the
        // results test names as the car won.
        setGrid({{0, 0}, {2, 0}, {3, 0}});
        drive();
        start(kRaceDayPagesFlow, "home");
        // Taken before the career is moved into the hub two steps on; afterwards the fixture's
        // pointer is empty and this would store null. The object itself stays where it is, so this
        // pointer and the meeting built on it remain good.
        glue->events.career = career.get();
        glue->events.eventIndex = kEventSlot;
        glue->events.meeting = std::move(meeting);
        glue->hub.career = std::move(career);
        return open();
    }
    // Usable only between startRaceDay and endRaceDay, since outside them the glue has no meeting
    // from the fixture to refer to.
    game::career::Meeting& held() { return *glue->events.meeting; }
    // Gives the career and the meeting back to the fixture and closes the front end.
    void endRaceDay() {
        career = std::move(glue->hub.career);
        meeting = std::move(glue->events.meeting);
        frontEnd.reset();
    }
};

// A meeting whose race cannot be built (its route has no name, or no track holds it) is neither
// entered nor watched: the page says the race could not start, the log names the meeting and its
// route, and the career stays as the travel to the meeting left it, fee and grid untouched, even
// when the player says yes to what the page asks.
TEST_F(FrontEndRaceDayPagesTest, AMeetingWhoseRouteCannotBeRacedIsNeitherEnteredNorWatched) {
    // Route 1 gets a name that no track has, and no other route gets an entry. Together with the
    // single circuit "ring" set next, this gives each case its own reason to fail.
    dir.write("program/config/record-routes.toml", std::string("1 = 'nowhere'\n"));
    tables.data->crews[2].file.circuits = {{"Wharf", "ring", 2.5f, 3}};
    struct Case {
        const char* word;
        int route;
        int routeIndex;  // of the host crew's circuits
        const char* logged;
    };
    // Route 0 with index 0 finds the circuit "ring", which has no number in the file. Index 3 is
    // past the only circuit, so route 7 is logged by number. Route 1 does have a name, "nowhere",
    // but no track holds it.
    const Case cases[] = {
        {"watch", 0, 0, "its route \"ring\" has no number in config/record-routes.toml"},
        {"enter", 7, 3, "its route 7 has no number in config/record-routes.toml"},
        {"watch", 1, 0, "no track of the game has its route \"nowhere\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " " + std::to_string(c.route));
        event().route = c.route;
        event().routeIndex = c.routeIndex;
        // A fee above zero, so that charging it would show in the money.
        event().fee = 500;
        // This local hides the method of the same name, which is why the meeting is reached
        // through `this->held()` below.
        game::career::Career& held = startRaceDay();
        // What an entry or a watch changes: the money and the event's entry (in the save), and the
        // meeting's grid and the player's part in it.
        const auto grid = [this] {
            std::vector<std::string> entries;
            for (const game::career::Meeting::GridEntry& entry : this->held().grid)
                entries.push_back(std::to_string(entry.crew) + " " + std::to_string(entry.car) + " " + entry.name);
            return entries;
        };
        // The bytes of the whole save are compared, so a change to any saved part of the career is
        // noticed and not just the fee.
        const std::vector<unsigned char> before = game::career::writeCareerSave(held.state);
        const int money = held.state.player.money;
        const std::vector<std::string> gridBefore = grid();
        const bool entered = this->held().entered;
        const bool watching = this->held().watching;
        log.clear();
        // The word goes straight to the glue, since the flow has no window for the meeting page.
        EXPECT_EQ(glue->menuWord(*frontEnd, "careermeeting", c.word), std::nullopt);
        EXPECT_EQ(shownMessage(), "race_failed");
        EXPECT_TRUE(log.has("career race: the meeting of ", 3));
        EXPECT_TRUE(log.has(c.logged, 3));
        answer(true);
        EXPECT_EQ(shownMessage(), "");
        EXPECT_EQ(held.state.player.money, money) << "no fee is charged";
        EXPECT_EQ(game::career::writeCareerSave(held.state), before) << "the career is as the travel left it";
        EXPECT_EQ(grid(), gridBefore) << "the grid is as it was";
        EXPECT_EQ(this->held().entered, entered);
        EXPECT_EQ(this->held().watching, watching);
        endRaceDay();
    }
}

TEST_F(FrontEndRaceDayPagesTest, TheDriverPageGoesOnToTheCarsOrAsksToLeaveTheMeeting) {
    struct Case {
        const char* name;
        bool pinkSlip;
        std::vector<UiCode> codes;
        const char* message;
        std::vector<std::string> sounds;
        const char* top;  // after a yes to the question, if one is asked
    };
    const Case cases[] = {
        {"the driver chosen", false, {UiCode::Select, UiCode::Select}, "", {"CLICK", "CLICK"}, "cars"},
        {"back from a circuit", false, {UiCode::Back}, "career_leave_event", {"CLICK"}, "home"},
        {"back from a pink slip", true, {UiCode::Back}, "career_leave_special", {"CLICK"}, "home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before startRaceDay makes the meeting, as this decides which of the two leaving
        // questions Back brings up.
        event().pinkSlip = c.pinkSlip ? 1 : 0;
        startRaceDay();
        go("drivers");
        ASSERT_EQ(top(), "drivers");
        played.clear();
        for (const UiCode code : c.codes)
            step(code);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(played, c.sounds);
        // An empty message stands for no question, so its first character is the test for whether
        // there is anything to answer.
        if (*c.message)
            answer(true);
        steps(2);
        EXPECT_EQ(top(), c.top);
        if (*c.message) {
            EXPECT_NE(held().meetingEvent().finished, 0) << "the meeting is left";
        } else {
            // Going on to the cars must have recorded the choice: driver 0 and nobody else.
            EXPECT_EQ(held().drivers, (std::vector<std::int32_t>{0}));
        }
        endRaceDay();
    }
}

// Tries the car page's keys with a worn or sound car and with or without cash. The rows that bring
// up a question leave it unanswered, so the page beneath must still be on top.
TEST_F(FrontEndRaceDayPagesTest, TheCarPageAsksToRepairOrLeaveRefusesAnIncompleteChoiceAndShowsACarsSheet) {
    enum Row { kCar, kOk };
    struct Case {
        const char* name;
        bool worn;
        int money;
        Row row;
        UiCode code;
        const char* message;
        std::vector<std::string> sounds;
        const char* top;
    };
    const Case cases[] = {
        {"back", false, 30000, kCar, UiCode::Back, "career_leave_event", {"CLICK"}, "carpage"},
        {"a worn car, the repair afforded", true, 30000, kCar, UiCode::Select, "career_repair", {"CLICK"}, "carpage"},
        {"a worn car, too little cash", true, 0, kCar, UiCode::Select, "career_repair_nocash", {"CLICK"}, "carpage"},
        {"no car chosen yet", false, 30000, kOk, UiCode::Select, "", {"NO"}, "carpage"},
        {"the car's sheet", false, 30000, kCar, UiCode::Select2, "", {"CLICK"}, "spec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are written in every round, because the career comes back from the last one
        // with that round's wear and money.
        career->state.garage[0].tyreWear = c.worn ? 0.5f : 0.0f;
        career->state.player.money = c.money;
        game::career::Career& bound = startRaceDay();
        held().findEligible();
        go("carpage");
        ASSERT_EQ(top(), "carpage");
        frontend::Menu& menu = *frontEnd->window("carpage").menus->find("CARMENU");
        ASSERT_EQ(menu.items.size(), 2u) << "the garage car and the ok";
        menu.select(c.row == kCar ? 0 : 1);
        // The sheet waits until the turntable shows the highlighted car.
        // The car is read on a worker: wait for the read rather than for a count of frames, which
        // a loaded machine may not finish it in.
        for (int i = 0; i < 2000 && glue->events.turntable && glue->events.turntable->wanted; ++i) {
            idle(1);
            auto& view = *glue->events.turntable;
            // Waits only for a read that has begun and is not done. The idle of the next pass then
            // lets the view take the result, and the loop ends once nothing is wanted any more.
            if (view.wanted && view.reading && !view.reading->ticket.done())
                view.reading->ticket.wait();
        }
        // Cleared after the wait, so that only the sounds of the key under test are compared.
        played.clear();
        step(c.code);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(played, c.sounds);
        steps(2);
        EXPECT_EQ(top(), c.top);
        if (std::string(c.top) == "spec") {
            EXPECT_EQ(glue->spec.car, bound.state.garage[0]);
            EXPECT_TRUE(glue->spec.own);
        }
        endRaceDay();
    }
}

// Runs a race to its end, puts the prize in by hand and presses the key for the car. The car page
// opens only if a car was won and the cheat is off.
TEST_F(FrontEndRaceDayPagesTest, TheResultsShowTheCarWonOnAPinkSlipUnlessEveryRaceCountsAsWon) {
    struct Case {
        const char* name;
        int prize;  // the grid index of the car won; -1 none
        bool winAll;
        const char* top;
    };
    const Case cases[] = {
        {"crew 2's car won", 1, false, "car"},
        {"every race won by the cheat", 1, true, "results"},
        {"no car won", -1, false, "results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& bound = startRaceDay();
        if (c.winAll) {
            EXPECT_EQ(frontEnd->applyCheat("win-all"), tarnvale::CheatResult::applied);
        }
        glue->events.buildRace();
        ASSERT_TRUE(glue->events.race);
        std::vector<game::career::DriverFinish> finishes(glue->events.race->entries.size());
        // Finishing times rise with the grid index: 60 seconds for the player, 61 for crew 2 and
        // 62 for crew 3.
        for (std::size_t i = 0; i < finishes.size(); ++i)
            finishes[i] = {1, 60.0f + static_cast<float>(i), {}, 0, 0, 0};
        glue->events.raceEnded({.finishes = finishes, .raceTime = 60.0f}, {}, 0);
        ASSERT_TRUE(glue->events.result);
        // Written after raceEnded, which is what provides the result, so the case decides the
        // prize and not the finishing order.
        glue->events.result->pinkSlipPrize = c.prize;
        go("results");
        ASSERT_EQ(top(), "results");
        step(UiCode::Select2);
        steps(2);
        EXPECT_EQ(top(), c.top);
        if (std::string(c.top) == "car") {
            // Crew 2's leader drove its pool car 1, shown in the crew's look as a rival's car.
            game::career::CarRecord expected = bound.poolRecords[1];
            // The look is put on a copy, so the pool's own record stays as it is.
            game::career::applyCrewLook(expected, 2, *bound.data);
            EXPECT_EQ(glue->spec.car, expected);
            EXPECT_FALSE(glue->spec.own);
            EXPECT_EQ(glue->spec.career, &bound);
        } else {
            EXPECT_EQ(glue->spec.career, nullptr) << "the spec sheet is not bound";
        }
        endRaceDay();
    }
}

}  // namespace
