// The race day's last pages inside the front end, over the real families on a race day built in
// code: the grid walk's leave question, wager, stake slip and start; what each of the wager
// talk's reports becomes, how its endings start the race or leave the page, a pink slip's save
// with the staked car out of the stored career; the results leading through the bet's aftermath
// and the aftermath's repair bill in the introduction; the awards and the respect tally leading
// on to the garage; a race that could not start giving back what its meeting took.
#include <gtest/gtest.h>

#include <functional>

#include "career/career_state.h"
#include "career/car_rules.h"
#include "core/text.h"
#include "tests/career_screens/front_end_career_fixture.h"
#include "tests/career_screens/race_day_fixture.h"

namespace {

using frontend::UiCode;
using game::career::SideBet;
using menu_testing::menuElement;
using menu_testing::textElement;

// The windows carry their real career kinds, so a step of the front end reaches the page's own
// code and these entries decide where its outcome leads. The results send all outcomes but the bet
// to one page, since the tests only need to tell these two ways apart.
const char* const kWagerFlow = R"(
[window.home]
kind = "menu"
[window.bet]
kind = "careerbet"
on.popup = "open popup"
on.car = "open car"
on.grid = "goto grid"
on.closed = "goto closed"
on.quit = "goto quit"
on.go = "goto loading"
[window.after]
kind = "careerbetafter"
on.dealer = "goto dealer"
on.garage = "goto garage"
on.continue = "goto continue"
on.summary = "goto next"
on.respect = "goto next"
[window.cmsgridwalk]
kind = "careergridwalk"
on.bet = "goto bet"
on.slip = "open slip"
on.go = "goto loading"
[window.slip]
kind = "careerslip"
on.back = "close"
[window.results]
kind = "careerresults"
on.bet = "goto after"
on.summary = "goto next"
on.respect = "goto next"
on.garage = "goto next"
on.continue = "goto next"
[window.summary]
kind = "careersummary"
on.respect = "goto respect"
on.garage = "goto garage"
[window.respect]
kind = "careerrespect"
on.garage = "goto garage"
[message.career_grid_leave]
choices = "yesno"
career_text = "grid_leave"
on.yes = "goto home"
[message.career_leave_event]
choices = "yesno"
[message.career_slip_ask]
choices = "yesno"
[window.popup]
kind = "menu"
[window.car]
kind = "menu"
[message.career_bet_ask]
choices = "yesno"
career_text = "bet_ask"
[message.career_bet_note]
career_text = "bet_note"
[message.career_intro_bill]
career_text = "intro_bill"
[message.save_failed]
text = "not saved"
)";

// Runs race day pages on a career and a meeting that the fixture builds. Both are handed to the
// glue for the length of a case and taken back by endRaceDay, so setup that uses the fixture's own
// pointers has to come before startRaceDay.
class FrontEndRaceDayTest : public career_testing::FrontEndCareerFixture<career_testing::RaceDayTest> {
protected:
    void SetUp() override {
        FrontEndCareerFixture::SetUp();
        // The two volumes differ so that a check of the movie volume shows which option is in
        // force: 0.6 during the talk, 0.3 once it is over.
        options.speech = 0.6f;
        options.sfx = 0.3f;
        // The player's entry comes first, then one car each of crews 2 and 3; the tests rely on
        // crew 2 being second.
        setGrid({{0, 0}, {2, 0}, {3, 0}});
        drive();
        layout("bet", testing_support::betTalkLayout(tarnvale::kBetRivalNameElement).elements);
        layout("after", testing_support::betTalkLayout(tarnvale::kBetRivalNameElement).elements);
        layout("cmsgridwalk", testing_support::gridWalkLayout().elements);
        layout("slip", testing_support::stakeSlipLayout().elements);
        layout("results", {textElement("TEXT")});
        layout("summary", testing_support::raceSummaryLayout().elements);
        layout("respect", testing_support::respectTallyLayout().elements);
        // Pages that are only arrived at get a single menu item, enough for the front end to show
        // them.
        for (const char* page : {"home", "popup", "car", "grid", "closed", "quit", "loading", "dealer", "garage",
                                 "continue", "next"})
            layout(page, {menuElement("MENU", {"back"})});
        writeViewArchives();
    }

    // The front end on "home" with the race day's career and meeting handed to the career's
    // screens, the side bet begun with crew 2.
    game::career::Career& startRaceDay(SideBet::By by = SideBet::By::rivalChallenge,
                                       const std::string& flowText = kWagerFlow) {
        // The bet has to begin while the fixture still owns both the meeting and the career, as
        // the lines below move them away.
        meeting->bet.begin(*career, 2, by);
        start(flowText, "home");
        // The events keep a plain pointer to the career. It stays good after the move further
        // down, because moving the owner does not move the career itself.
        glue->events.career = career.get();
        glue->events.eventIndex = kEventSlot;
        glue->events.meeting = std::move(meeting);
        glue->hub.career = std::move(career);
        return open();
    }
    // Works only between startRaceDay and endRaceDay, while the glue owns the meeting.
    game::career::Meeting& held() { return *glue->events.meeting; }
    // Works only while the wager talk is open: the talk is dropped as soon as it ends.
    game::career::BetTalk& talk() { return *glue->bet.talk; }
    // Steps the talk until it asks, routes or shows something.
    void talkOn() {
        // The limit turns a talk that gets stuck into a failed check in the caller instead of an
        // endless loop.
        for (int i = 0; i < 100 && top() == "bet" && shownMessage().empty(); ++i)
            step();
    }
    // Gives the career and the meeting back to the fixture and closes the front end, so that
    // the next case starts on them afresh.
    void endRaceDay() {
        // Both are moved out before the front end is closed, which lets startRaceDay use the
        // fixture's pointers again.
        career = std::move(glue->hub.career);
        meeting = std::move(glue->events.meeting);
        frontEnd.reset();
    }
    void racePinkSlip(bool saveFails);
    void endAftermath(bool intro);
};

// Each case plants one report directly in the talk and steps once, so no case has to play the
// conversation up to that point.
TEST_F(FrontEndRaceDayTest, TalkReportsBecomeQuestionsNotesPopupsAndTheRivalsCar) {
    struct Case {
        const char* name;
        std::function<void(game::career::BetTalk&)> report;
        const char* top;
        const char* message;
        const char* text;
    };
    // The expected texts show a numbered text as L and its number, so 110 reads L110. A report
    // that opens a page leaves no message, and one that shows a message leaves the talk on top.
    const Case cases[] = {
        {"respect change", [](game::career::BetTalk& t) { t.popups = {{2, -25, 444}}; }, "popup", "", ""},
        {"new contact",
         [](game::career::BetTalk& t) {
             t.newContact = true;
             t.newContactName = "Driver 2";
         },
         "bet", "career_bet_note", "Driver 2 (L110) L471"},
        {"rival car", [](game::career::BetTalk& t) { t.carStatsWanted = true; }, "car", "", ""},
        {"backing out", [](game::career::BetTalk& t) { t.state = 6; }, "bet", "career_bet_ask", "L86"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::career::Career& career = startRaceDay();
        career.state.crews[2].respect = 100;
        go("bet");
        ASSERT_EQ(top(), "bet");
        // The menu music is silenced for as long as the talk is open, and the endings have to
        // bring it back.
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 0);
        EXPECT_FLOAT_EQ(frontEnd->audio().movieVolume, 0.6f) << "the leader speaks at the speech volume";
        c.report(talk());
        // Backing out is the one case that needs a key; the others are reported by the talk
        // without any input.
        step(std::string(c.name) == "backing out" ? UiCode::Back : UiCode::None);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(shownMessage(), c.message);
        EXPECT_EQ(messageText(), c.text);
        endRaceDay();
    }
}

// The crew's respect already includes the change, so the popup starts from respect less change,
// not below 0, and counts up or down by the change from there.
TEST_F(FrontEndRaceDayTest, ARespectChangeCountsFromTheRespectBeforeItAndTheRivalsCarIsNotOwn) {
    game::career::Career& career = startRaceDay();
    go("bet");
    // Set after the talk has opened, so both changes below are counted from 10.
    career.state.crews[2].respect = 10;
    // The two changes are shown one at a time, the second waiting until the first popup has been
    // closed.
    talk().popups = {{2, 20, 441}, {2, -25, 444}};
    step();
    EXPECT_FLOAT_EQ(glue->afterRace.changeValue, 0) << "10 less the +20 is held at 0";
    // From the held 0 the count runs to 0 + 20 = 20, although the crew's respect is 10.
    EXPECT_FLOAT_EQ(glue->afterRace.changeTarget, 20);
    EXPECT_EQ(glue->afterRace.changeComment, "Driver 2L441 L172 +20");
    steps(2);
    ASSERT_EQ(top(), "popup");
    frontEnd->requestMove(frontend::Navigator::Move::Close, "");
    steps(2);
    ASSERT_EQ(top(), "popup") << "back on the talk, its next change pops up";
    EXPECT_EQ(glue->afterRace.changeCrew, 2);
    // For the loss the start is 10 + 25 = 35, and the count ends on the crew's actual 10.
    EXPECT_FLOAT_EQ(glue->afterRace.changeValue, 35);
    EXPECT_FLOAT_EQ(glue->afterRace.changeTarget, 10);

    // The car asked for is the rival leader's pool car, shown as a rival's.
    frontEnd->requestMove(frontend::Navigator::Move::Close, "");
    steps(2);
    talk().carStatsWanted = true;
    step();
    steps(2);
    ASSERT_EQ(top(), "car");
    // The power tells the cars apart: it has to be that of the rival leader's car, not of one in
    // the player's garage.
    EXPECT_FLOAT_EQ(glue->spec.car.power, 302.0f);
    EXPECT_FALSE(glue->spec.own);
    EXPECT_EQ(glue->spec.career, &career);
    frontEnd->requestMove(frontend::Navigator::Move::Close, "");
    steps(2);
    ASSERT_EQ(top(), "bet");

    // Either answer to the question goes back to the talk, which asks nothing more.
    step(UiCode::Back);
    ASSERT_EQ(shownMessage(), "career_bet_ask");
    // This covers the no; the yes is answered in the pink slip tests.
    answer(false);
    EXPECT_EQ(glue->bet.question, 0);
    EXPECT_EQ(talk().confirm, 0);
}

// Sets the talk's outcome by hand and checks that one step both ends the talk and undoes what it
// did to the sound.
TEST_F(FrontEndRaceDayTest, TalkEndingsStartTheRaceOrLeaveAndBringBackTheMenuMusic) {
    struct Case {
        int ending;
        const char* top;
    };
    // Outcome 1 is the only one that goes on to the loading page; the other three leave by a page
    // of their own.
    const Case cases[] = {{1, "loading"}, {2, "grid"}, {3, "closed"}, {4, "quit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        startRaceDay();
        go("bet");
        talk().outcome = c.ending;
        step();
        // The talk, its movie and the changed volumes must all be gone after the same step, before
        // the page has changed; otherwise the next page would open with the music still silent.
        EXPECT_FALSE(glue->bet.talk);
        EXPECT_TRUE(frontEnd->window("bet").movie().empty());
        EXPECT_TRUE(frontEnd->movies().name().empty());
        EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1);
        EXPECT_FLOAT_EQ(frontEnd->audio().movieVolume, 0.3f);
        // The race is checked before the steps that change the page, so it has to exist by the
        // time the loading page opens.
        EXPECT_EQ(glue->events.race != nullptr, c.ending == 1) << "an agreed bet races at once";
        steps(2);
        EXPECT_EQ(top(), c.top);
        endRaceDay();
    }
}

// A pink slip agreed in the talk: the career is saved with the staked car (garage car 0, dented;
// car 1 is whole) out of the garage, then the car comes back and the meeting races it.
void FrontEndRaceDayTest::racePinkSlip(bool saveFails) {
    // The dent marks the staked car, and the power of 400 on the next line marks the other, so
    // each can be recognised after the garage has changed its order.
    career->state.garage[0].damageMap[0] = 255;
    addCar(400.0f);
    event().pinkSlip = 1;
    // From here on this local reference hides the fixture's member of the same name, which is
    // empty once the career has been handed over.
    game::career::Career& career = startRaceDay(SideBet::By::pinkSlip);
    if (saveFails)
        glue->hub.run.profile.writeCareer = [](const std::vector<std::uint8_t>&) { return false; };
    go("bet");
    // The menu comes up only after some steps of talk, and choosing from it earlier would answer
    // nothing.
    for (int i = 0; i < 10 && !glue->bet.menuShown; ++i)
        step();
    // The first item accepts the pink slip, and the player then has to confirm it.
    select("bet", "MENU", 0);
    ASSERT_EQ(shownMessage(), "career_bet_ask");
    EXPECT_EQ(messageText(), "L669\nL1942");
    answer(true);

    // Stops either at the failure message or when the talk leaves its page, so both ways through
    // the test can use it.
    talkOn();
    if (saveFails) {
        ASSERT_EQ(shownMessage(), "save_failed");
        // The failed save holds the talk up only until its message is answered; nothing has been
        // stored by then.
        step(UiCode::Select);
        EXPECT_FALSE(store->readCareer("Ann"));
    } else {
        const std::optional<std::vector<std::uint8_t>> stored = store->readCareer("Ann");
        ASSERT_TRUE(stored);
        const game::career::CareerState saved = game::career::readCareerSave(*stored);
        // The one car left has the power of 400, so it was the staked car and not the other that
        // was taken out.
        ASSERT_EQ(saved.garage.size(), 1u) << "the stored career has lost the staked car";
        EXPECT_FLOAT_EQ(saved.garage[0].power, 400.0f);
        // In the stored career the meeting already counts as finished, while in the running one it
        // is still open, as the check of the held meeting below shows.
        EXPECT_NE(saved.events[kEventSlot].finished, 0);
    }
    ASSERT_EQ(career.state.garage.size(), 2u);
    // The staked car was taken from slot 0 and put back at the end, so it is now in slot 1 and the
    // whole car in slot 0.
    EXPECT_EQ(career.state.garage[1].damageMap[0], 255);
    // The grid refers to the player's car by its garage slot, so it must follow the car from 0 to
    // 1 or the race would be run in the wrong one.
    EXPECT_EQ(held().grid[0].car, 1);
    EXPECT_EQ(held().meetingEvent().finished, 0);
    // Does nothing if the talk has already left its page; after a failed save it plays on to the
    // loading page.
    talkOn();
    EXPECT_EQ(top(), "loading");
    ASSERT_TRUE(glue->events.race);
    // Only the staked car is dented, so damage above 0 proves that the race took that one.
    EXPECT_GT(glue->events.race->playerDamage, 0.0f) << "the race is run in the staked car";
}

TEST_F(FrontEndRaceDayTest, APinkSlipSavesWithoutTheStakedCarAndRacesIt) {
    racePinkSlip(false);
}

// The car's way back must not depend on the save, or a failed write would cost the player the car
// without a race.
TEST_F(FrontEndRaceDayTest, APinkSlipWhoseSaveFailsStillGetsItsCarBackAndRaces) {
    racePinkSlip(true);
}

// The aftermath of a lost cash bet with worn tyres on the player's car.
void FrontEndRaceDayTest::endAftermath(bool intro) {
    // Inside the introduction the aftermath leads to the dealer with a bill, outside it to the
    // garage with a save.
    career->state.player.intro = intro ? 1 : 0;
    career->state.garage[0].tyreWear = 0.5f;
    // Worked out with the same rules as the page and from the same car, before the career is
    // handed over and the member becomes empty.
    const int bill = game::career::introRepairBillFor(game::career::repairCost(
        career->state.garage[0], *tables.data, game::career::bodyDamage(career->state.garage[0])));
    game::career::Career& career = startRaceDay();
    // The bet is marked as placed by hand, since the aftermath is opened directly without a talk
    // or a race before it.
    held().bet.placed = true;
    held().bet.stake = 1000;
    go("after");
    EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 0);
    EXPECT_FLOAT_EQ(frontEnd->audio().movieVolume, 0.6f);
    // Outside the introduction this one press leaves the page. Inside it the press only brings up
    // the bill, the next one closes that message, and a third is needed to leave.
    step(UiCode::Select);
    if (intro) {
        ASSERT_EQ(shownMessage(), "career_intro_bill");
        // The amount moves from the talk's side to the front end's career place, which still has
        // it after the announcement.
        EXPECT_EQ(frontEnd->careerPlace().introBill, bill);
        EXPECT_EQ(glue->bet.introBill, 0) << "the bill is announced once";
        EXPECT_EQ(messageText(), tarnvale::careerMoney(bill));
        step(UiCode::Select);
        EXPECT_EQ(top(), "after");
        step(UiCode::Select);
    }
    steps(2);
    EXPECT_EQ(top(), intro ? "dealer" : "garage");
    EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1);
    EXPECT_FLOAT_EQ(frontEnd->audio().movieVolume, 0.3f);
    // Outside the introduction the pages after the race go on, saving the career.
    EXPECT_EQ(store->readCareer("Ann").has_value(), !intro);
    // The noted cash equals the current cash only after a successful save.
    if (!intro) {
        EXPECT_EQ(career.moneyAtSave, career.state.player.money);
    }
}

TEST_F(FrontEndRaceDayTest, TheIntroductionsAftermathAnnouncesItsRepairBillThenGoesToTheDealer) {
    endAftermath(true);
}

TEST_F(FrontEndRaceDayTest, AnAftermathOutsideTheIntroductionGoesOnToThePagesAfterTheRace) {
    endAftermath(false);
}

// The same buttons lead to different places depending on whether the player drives or watches and
// whether the event is for a pink slip; each case sets these, presses one key and looks at the
// result.
TEST_F(FrontEndRaceDayTest, TheGridWalkAsksToLeaveOpensTheWagerOrTheSlipAndStartsTheRace) {
    struct Case {
        const char* name;
        bool drives;
        bool pinkSlip;
        UiCode code;
        const char* focus;  // the grid walk's button chosen before the code; empty: its start
        const char* top;
        const char* message;
    };
    // Back asks one question of a driver and another of a watcher. Go leads through the wager talk
    // when there is a pink slip to settle and straight to loading when only watching, where
    // choosing a crew's car opens the slip.
    const Case cases[] = {
        {"driving, back", true, false, UiCode::Back, "", "cmsgridwalk", "career_grid_leave"},
        {"watching, back", false, false, UiCode::Back, "", "cmsgridwalk", "career_leave_event"},
        {"pink slip, go", true, true, UiCode::Select, "", "bet", ""},
        {"watching, go", false, false, UiCode::Select, "", "loading", ""},
        {"watching, a crew", false, false, UiCode::Select, "2", "slip", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startRaceDay();
        // Removes the bet that startRaceDay began, so only the event's pink slip flag can send the
        // walk to the wager talk.
        held().bet = {};
        held().playerDrives = c.drives;
        // Driving and watching are set as opposites, so the meeting is not left in both roles or
        // in neither.
        held().watching = !c.drives;
        held().meetingEvent().pinkSlip = c.pinkSlip ? 1 : 0;
        go("cmsgridwalk");
        ASSERT_EQ(top(), "cmsgridwalk");
        // The walk starts out on the button that goes ahead, which is why the cases without a
        // focus can simply press Select.
        glue->gridWalk.focusStart(frontEnd->window("cmsgridwalk"));
        if (*c.focus)
            glue->gridWalk.focus->focus(c.focus);
        step(c.code);
        steps(2);
        EXPECT_EQ(top(), c.top);
        EXPECT_EQ(shownMessage(), c.message);
        // A race may be built only when the walk leads straight to loading; with the talk still to
        // come it would be too early.
        EXPECT_EQ(glue->events.race != nullptr, std::string(c.top) == "loading");
        if (std::string(c.top) == "bet") {
            ASSERT_TRUE(glue->bet.talk) << "the wager talk opens on the grid walk's pink slip";
            EXPECT_TRUE(glue->bet.talk->bet().pinkSlip);
        }
        endRaceDay();
    }
}

// One meeting is used for the whole test: it is left first, then turned into a watched one to
// follow the slip both ways.
TEST_F(FrontEndRaceDayTest, LeavingTheGridWalkLeavesTheMeetingAndTheSlipReturnsToTheWalk) {
    startRaceDay();
    go("cmsgridwalk");
    step(UiCode::Back);
    ASSERT_EQ(shownMessage(), "career_grid_leave");
    EXPECT_EQ(messageText(), "L89");
    // The flow sends the yes home, but finishing the meeting is the career's own work, checked
    // separately below.
    answer(true);
    steps(2);
    EXPECT_EQ(top(), "home");
    EXPECT_NE(held().meetingEvent().finished, 0) << "the meeting is left";

    // Watching, the slip's back returns to the walk, its confirmation asks first.
    held().playerDrives = false;
    held().watching = true;
    go("cmsgridwalk");
    glue->gridWalk.focusStart(frontEnd->window("cmsgridwalk"));
    // Focusing the car directly skips the BET button; the second round below takes the longer way.
    glue->gridWalk.focus->focus("2");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "slip");
    step(UiCode::Back);
    steps(2);
    EXPECT_EQ(top(), "cmsgridwalk");
    // As a player gets there: BET, then the car.
    glue->gridWalk.focus->focus("BET");
    // BET only switches the walk into choosing a car; the slip opens with the car chosen next.
    step(UiCode::Select);
    ASSERT_TRUE(glue->gridWalk.choosingBet);
    glue->gridWalk.focus->focus("2");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "slip");
    step(UiCode::Select);
    EXPECT_EQ(shownMessage(), "career_slip_ask");

    // Its yes books the stake and goes back to the walk, which shows it.
    const int crew = glue->gridWalk.slipCrew;
    // Both the crew and the cash are read before the answer, since the yes takes the stake and
    // returns to the walk.
    const int cash = open().state.player.money;
    // The stake is written straight into the walk in place of the slip's own controls.
    glue->gridWalk.stake = 500;
    answer(true);
    steps(2);
    EXPECT_EQ(top(), "cmsgridwalk");
    // The same 500 must show up in three places: booked against the crew, gone from the cash and
    // written beside the car on the walk.
    EXPECT_EQ(held().stakes[static_cast<std::size_t>(crew)], 500);
    EXPECT_EQ(open().state.player.money, cash - 500);
    EXPECT_NE(frontEnd->window("cmsgridwalk").screen->state("2INFO2").text.find("500"), std::string::npos);
    // Out of bet mode, with the focus on a button that answers.
    EXPECT_FALSE(glue->gridWalk.choosingBet);
    // Lower case makes the comparison hold whichever way the button's name is written.
    const std::string focused = core::toLower(glue->gridWalk.focus->current);
    EXPECT_TRUE(focused == "bet" || focused == "go") << focused;
}

// The start key comes together with a Select, so the test makes sure that the command uses up both
// and the focused button is not pressed as well.
TEST_F(FrontEndRaceDayTest, TheStartKeyFocusesTheGridWalksGoWithoutStartingTheRace) {
    std::string flowText = kWagerFlow;
    const std::string kind = "kind = \"careergridwalk\"\n";
    // Adds the command line right after the walk's kind, which occurs once in the flow. If the
    // text were not found, replace would throw and the test would fail at once.
    flowText.replace(flowText.find(kind), kind.size(), kind + "commands = [\"start:start\"]\n");
    startRaceDay(SideBet::By::rivalChallenge, flowText);
    held().bet = {};
    held().playerDrives = false;
    held().watching = true;
    go("cmsgridwalk");
    ASSERT_EQ(top(), "cmsgridwalk");
    // Focuses a crew's car first, so a Select that slipped through would open the slip, and GO can
    // only gain the focus through the command.
    glue->gridWalk.focus->focus("2");
    frontend::UiKeys keys;
    keys.start = true;
    // Passes the key and the code in the same step, as one press of the key delivers them.
    frontEnd->step(UiCode::Select, keys, true, true, front_end_testing::kMenuStep);
    steps(2);
    EXPECT_TRUE(glue->gridWalk.focus->focused("GO"));
    EXPECT_EQ(top(), "cmsgridwalk") << "the key is spent on the command";
    EXPECT_FALSE(glue->events.race);
    // Without the key, the same code now presses GO.
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "loading");
}

// Runs the results twice with the same race, changing only whether a bet was placed.
TEST_F(FrontEndRaceDayTest, ResultsGoThroughTheBetsAftermathOnlyWhenABetWasAgreed) {
    for (const bool agreed : {true, false}) {
        SCOPED_TRACE(agreed ? "agreed" : "no bet");
        startRaceDay();
        held().bet.placed = agreed;
        held().bet.stake = 1000;
        // The race is built without opening the loading page, as the results only need its entries
        // and their finishes.
        glue->events.buildRace();
        ASSERT_TRUE(glue->events.race);
        // One finish is needed for each entry; their times are a second apart, 60, 61 and so on,
        // so no two are equal.
        std::vector<game::career::DriverFinish> finishes(glue->events.race->entries.size());
        for (std::size_t i = 0; i < finishes.size(); ++i)
            finishes[i] = {1, 60.0f + static_cast<float>(i), {}, 0, 0, 0};
        glue->events.raceEnded({.finishes = finishes, .raceTime = 60.0f}, {}, 0);
        go("results");
        ASSERT_EQ(top(), "results");
        step(UiCode::Select);
        steps(2);
        // The agreed bet puts one more page in between, which takes a Select of its own to leave.
        if (agreed) {
            ASSERT_EQ(top(), "after");
            step(UiCode::Select);
            steps(2);
        }
        EXPECT_EQ(top(), "next");
        EXPECT_FALSE(glue->events.result) << "the results are closed";
        endRaceDay();
    }
}

// Three ways lead to the loading page: from the cars when nobody else attends, from the walk when
// watching, and from the wager talk once a bet is made. Its left outcome is where a race that
// failed comes out.
const char* const kNeverRanFlow = R"(
[window.home]
kind = "menu"
[window.cmsatmeeting]
kind = "careermeeting"
menu = "RACEMENU"
on.cars = "goto cars"
on.watch = "goto cmsgridwalk"
[window.cars]
kind = "careercars"
on.grid = "goto cmsgridwalk"
on.go = "goto cmsloading"
[window.cmsgridwalk]
kind = "careergridwalk"
on.bet = "goto bet"
on.slip = "open slip"
on.go = "goto cmsloading"
[window.slip]
kind = "careerslip"
on.back = "close"
[window.bet]
kind = "careerbet"
on.go = "goto cmsloading"
[window.cmsloading]
kind = "careerloading"
on.left = "goto home"
[message.career_enter_fee]
choices = "yesno"
career_text = "fee"
[message.career_slip_ask]
choices = "yesno"
[message.career_bet_ask]
choices = "yesno"
career_text = "bet_ask"
[message.career_bet_note]
career_text = "bet_note"
[message.race_failed]
text = "no race"
[message.save_failed]
text = "not saved"
)";

// A race that could not be set up never ran: whatever its meeting took, the entry fee, a side
// bet's cash stake, the watching player's slip stakes or a pink slip's car, goes back, the career
// is saved with it, and the meeting is entered again for its fee once.
TEST_F(FrontEndRaceDayTest, ARaceThatNeverRanGivesBackWhatItsMeetingTook) {
    // Each way takes something different from the player, so together they cover all that may have
    // to go back.
    enum class Way { alone, cashBet, pinkSlip, slipStakes };
    struct Case {
        const char* name;
        Way way;
        const char* logged;
    };
    // The logged line lists just what was taken: a fee and a stake of 3000 for the cash bet, but
    // no fee for the watching player, who did not enter.
    const Case cases[] = {
        {"the fee alone", Way::alone, "given back: the entry fee $500"},
        {"a fee with a cash bet", Way::cashBet, "given back: the entry fee $500, the side bet's stake $3,000"},
        {"a fee with a pink slip", Way::pinkSlip, "given back: the entry fee $500, the car staked on the pink slip"},
        {"slip stakes, watching", Way::slipStakes, "given back: the slip stakes $700"},
    };
    constexpr int kFee = 500;
    layout("cmsatmeeting", testing_support::meetingLayout().elements);
    layout("cars", testing_support::carsLayout().elements);
    layout("cmsloading", {textElement("TIP_MSG")});
    writeDocksTrack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This event lies in the fixture's career, so it has to be filled in before the career is
        // handed over; the finished mark is cleared as well, because the career is used for all
        // cases.
        game::career::Event& e = event();
        e.finished = 0;
        e.route = 1;
        e.fee = kFee;
        // With no crews attending there is no grid to walk, and the car page goes straight to
        // loading; otherwise crews 2 and 3 are there.
        e.crewCount = c.way == Way::alone ? 0 : 2;
        e.attending = {};
        e.attending[2] = e.attending[3] = c.way == Way::alone ? 0 : 1;
        e.pinkSlip = c.way == Way::pinkSlip ? 1 : 0;
        // The cash bet is later made at this usual stake, which gives the 3,000 of the expected
        // line.
        career->state.crews[2].stake = 3000;
        // Made anew for each case, after the event has its values, so nothing of the last case's
        // bet or stakes is left in it.
        meeting = std::make_unique<game::career::Meeting>(*career, kEventSlot);
        // startRaceDay is not used because it would begin a side bet; here a bet may only come
        // about through the pages.
        start(kNeverRanFlow, "home");
        glue->events.career = career.get();
        glue->events.eventIndex = kEventSlot;
        glue->events.meeting = std::move(meeting);
        glue->hub.career = std::move(career);
        // The local name hides the fixture's held(), so the meeting is reached through the glue in
        // this test.
        game::career::Career& held = open();
        const int money = held.state.player.money;
        // The garage is copied, not referred to, so it still shows the state before the meeting
        // once the car has been staked.
        const std::vector<game::career::CarRecord> garage = held.state.garage;

        // The meeting page's menu, its first item entering (or watching), the fee asked for.
        go("cmsatmeeting");
        ASSERT_EQ(top(), "cmsatmeeting");
        // The first item enters the meeting and the second watches it; watching asks for no fee
        // and goes to the walk at once.
        select("cmsatmeeting", "RACEMENU", c.way == Way::slipStakes ? 1 : 0);
        if (c.way == Way::slipStakes) {
            steps(2);
        } else {
            ASSERT_EQ(shownMessage(), "career_enter_fee");
            answer(true);
            steps(2);
            // The fee is gone before a car is chosen, so it is owed back even if nothing else was
            // staked.
            ASSERT_EQ(held.state.player.money, money - kFee);
            ASSERT_EQ(top(), "cars");
            select("cars", "CARMENU", 0);
            step(UiCode::Select);
            steps(2);
        }
        if (c.way != Way::alone) {
            ASSERT_EQ(top(), "cmsgridwalk");
            play::FrontEndWindow& walk = frontEnd->window("cmsgridwalk");
            glue->gridWalk.focusStart(walk);
            // The cash bet has to be asked for with BET and a car, whereas the pink slip comes up
            // by itself when the player goes ahead.
            if (c.way == Way::cashBet) {
                glue->gridWalk.focus->focus("BET");
                step(UiCode::Select);
                glue->gridWalk.focus->focus("2");  // crew 2's car, second on the grid
                step(UiCode::Select);
                steps(2);
            } else if (c.way == Way::slipStakes) {
                glue->gridWalk.focus->focus("2");
                step(UiCode::Select);
                steps(2);
                ASSERT_EQ(top(), "slip");
                glue->gridWalk.stake = 700;
                step(UiCode::Select);
                ASSERT_EQ(shownMessage(), "career_slip_ask");
                answer(true);
                steps(2);
                ASSERT_EQ(top(), "cmsgridwalk");
                ASSERT_EQ(held.state.player.money, money - 700);
                // After the slip the focus may be elsewhere, so it is set back to the start button
                // before Select is pressed to go.
                glue->gridWalk.focusStart(walk);
                step(UiCode::Select);
            } else {
                step(UiCode::Select);
            }
            steps(2);
        }
        if (c.way == Way::cashBet || c.way == Way::pinkSlip) {
            ASSERT_EQ(top(), "bet");
            // The talk shows its menu only after some steps, and the bound stops the wait if it
            // does not come.
            for (int i = 0; i < 100 && !glue->bet.menuShown; ++i)
                step();
            // The pink slip's acceptance; of the player's offers (after "decline") the fourth,
            // the crew's usual stake, which the rival always takes.
            select("bet", "MENU", c.way == Way::pinkSlip ? 0 : 4);
            ASSERT_EQ(shownMessage(), "career_bet_ask");
            answer(true);
            // Notes that come up on the way to the race are answered with Select; without a
            // message the talk is stepped with no key.
            for (int i = 0; i < 400 && top() == "bet"; ++i)
                step(shownMessage().empty() ? UiCode::None : UiCode::Select);
            // The cash bet has taken 500 + 3000 = 3500 by now, the pink slip only the 500, as its
            // stake is the car.
            ASSERT_EQ(held.state.player.money, money - kFee - (c.way == Way::cashBet ? 3000 : 0));
        }
        ASSERT_EQ(top(), "cmsloading");

        // The loading window asks for its race, which the shell cannot set up.
        for (int i = 0; i < 60 && !frontEnd->raceRequested(); ++i)
            step();
        // Without this request the failure below would be reported for a race that nobody had
        // asked for.
        ASSERT_TRUE(frontEnd->raceRequested());
        // Cleared just before the failure, so the count below covers only the lines it causes.
        log.clear();
        // The front end is first released for the race and only then told that it failed, so the
        // giving back has to work from the released state.
        frontEnd->releaseForRace();
        frontEnd->raceFailed();
        frontEnd->window("cmsloading").transitions->finish();
        // Leaving the loading page may take several steps, so the loop waits for home up to a
        // limit.
        for (int i = 0; i < 60 && top() != "home"; ++i)
            step();
        ASSERT_EQ(top(), "home");
        EXPECT_EQ(shownMessage(), "race_failed");
        step(UiCode::Select);

        EXPECT_EQ(held.state.player.money, money) << "the cash is as before the meeting";
        ASSERT_EQ(held.state.garage.size(), garage.size());
        // The comparison covers the order too, so the car must be back in the slot it was staked
        // from and unchanged.
        EXPECT_TRUE(held.state.garage == garage) << "the staked car is back in the garage";
        EXPECT_FALSE(glue->events.race) << "the race that never ran is dropped";
        EXPECT_FALSE(glue->events.meeting->bet.placed) << "the bet was never made";
        EXPECT_EQ(log.count("career race: the meeting of ", 1), 1);
        EXPECT_TRUE(log.has(c.logged, 1));
        const std::optional<std::vector<std::uint8_t>> stored = store->readCareer("Ann");
        // Comparing the whole save shows that it was written after everything had been returned;
        // one written earlier would lack the cash or the car.
        EXPECT_TRUE(stored && *stored == game::career::writeCareerSave(held.state)) << "saved with what was given back";
        EXPECT_EQ(held.state.events[kEventSlot].finished, 0) << "the meeting is still to be raced";

        // The calendar's way back to the meeting: a new meeting of the event, entered for its fee.
        glue->events.begin(held, kEventSlot);
        go("cmsatmeeting");
        // The failed race must not have used up the entry, so a new meeting of the same event has
        // to accept the player.
        ASSERT_TRUE(glue->events.meeting->canEnter());
        select("cmsatmeeting", "RACEMENU", 0);
        ASSERT_EQ(shownMessage(), "career_enter_fee");
        answer(true);
        steps(2);
        EXPECT_EQ(top(), "cars");
        // With the first fee returned and the new one paid, the cash is down by 500 and not by
        // 1000.
        EXPECT_EQ(held.state.player.money, money - kFee) << "the fee is charged once";
        endRaceDay();
        // The second entry has cost its fee again, so cash and garage are put back for the next
        // case, and the career is told that its garage was replaced directly.
        career->state.player.money = money;
        career->state.garage = garage;
        career->garageChanged();
        // Removes the stored career so that the next case cannot pass on this one's save.
        store->remove("Ann");
    }
}

TEST_F(FrontEndRaceDayTest, TheAwardsAndTheRespectTallyLeadOnToTheGarageAndSaveTheCommittedRespect) {
    game::career::Career& career = startRaceDay();
    // One award gives the summary something to show, and the note gives the respect page its turn;
    // both name the start of the chain the test follows.
    career.awards = {game::career::Award{}};
    career.notes = {game::career::RespectNote{0, 0, 3, 40.0f, 0}};
    // The respect is only pending here and must reach crew 3 when the tally is left, not before.
    career.pendingRespect[3] = 40;
    go("summary");
    ASSERT_EQ(top(), "summary");
    step(UiCode::Select);
    steps(2);
    ASSERT_EQ(top(), "respect") << "the awards shown, the respect notes follow";
    // The music is turned down to a quarter during the tally and must be back in full at the
    // garage.
    EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 0.25f);
    EXPECT_FALSE(store->readCareer("Ann")) << "nothing is saved before the last page";

    step(UiCode::Select2);  // skips the tally to its end
    steps(2);
    // The tally has reached its end by now, so this press leaves the page, which commits the
    // respect and saves.
    step(UiCode::Select);
    steps(2);
    EXPECT_EQ(top(), "garage");
    EXPECT_TRUE(career.notes.empty());
    EXPECT_FLOAT_EQ(frontEnd->audio().musicShare, 1);
    EXPECT_EQ(career.state.crews[3].respect, 40);
    EXPECT_EQ(frontEnd->careerPlace().garageSlot, 0);
    const std::optional<std::vector<std::uint8_t>> stored = store->readCareer("Ann");
    ASSERT_TRUE(stored);
    // Reading the save back shows that the respect was committed first and stored afterwards; the
    // other way round the stored crew would lack the 40.
    EXPECT_EQ(game::career::readCareerSave(*stored).crews[3].respect, 40);
}

}  // namespace
