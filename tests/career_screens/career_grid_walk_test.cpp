/*
 * Drives the grid-walk page and its stake slip without a running game. Each test puts crews on the
 * grid, opens the page on the career and the meeting, then sends codes through step or held keys
 * through stepSlip, and checks the returned code, the texts, the sounds and the money. The walk,
 * the meeting and the career keep their state between steps, so a test that runs several cases
 * clears the meeting's bet before it opens the page again.
 */
#include "career_screens/career_grid_walk.h"

#include <gtest/gtest.h>

#include "tests/career_screens/race_day_fixture.h"

namespace {

using frontend::UiCode;
using tarnvale::CareerGridWalk;

class CareerGridWalkTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        // The base set-up comes first. Both layouts must then be in place under their names before
        // open asks for them.
        RaceDayTest::SetUp();
        layout("careergridwalk", testing_support::gridWalkLayout().elements);
        layout("careerslip", testing_support::stakeSlipLayout().elements);
        page = open("careergridwalk");
        slip = open("careerslip");
        writeViewArchives();
        walk = std::make_unique<CareerGridWalk>(device, settings.gameFolder, lines, false);
    }

    int step(UiCode code) { return walk->step(*page, code, sounds); }
    // The slip stepped with right (or left) held for one step of dt.
    int hold(bool raise, float dt = 1.0f) {
        // The default step of one second is longer than the first wait of a held key (0.18 s), so
        // each call with it acts once.
        frontend::UiKeys keys;
        (raise ? keys.right : keys.left) = true;
        return walk->stepSlip(*slip, UiCode::None, keys, dt, sounds);
    }
    // A step with no key down ends the hold, so that the next hold counts as a fresh press and
    // acts at once.
    void release() { walk->stepSlip(*slip, UiCode::None, {}, 1.0f / 60, sounds); }

    std::unique_ptr<play::FrontEndWindow> page;
    std::unique_ptr<play::FrontEndWindow> slip;
    // Declared last, so it is destroyed before the two windows it works on.
    std::unique_ptr<CareerGridWalk> walk;
};

TEST_F(CareerGridWalkTest, SlotsShowTheGridCarsAndHideAndFreeTheRest) {
    career->state.mates[0].drivingAbility = 55;
    career->state.mates[0].recover = 25;
    // Each pair is a crew and a member, and slot k shows the k-th pair. Slot 2 is therefore the
    // player's mate, whose record is mates[0].
    setGrid({{0, 0}, {0, 1}, {3, 1}});
    walk->open(*page, *career, *meeting);
    EXPECT_EQ(text(*page, "RACEINFO"), "L144   L175 3   L492");
    EXPECT_EQ(text(*page, "1INFO"), "Me0 - alpha");
    EXPECT_EQ(text(*page, "BPH1"), "1,234L484");
    EXPECT_EQ(text(*page, "BPH3"), "303L484");
    // The player's own car has no meters; his mate's and a rival member's do.
    for (const char* meter : {"RECOVERY1", "ABILITY1T", "RECOVER1", "ABILITY1"})
        EXPECT_FALSE(shown(*page, meter)) << meter;
    for (const char* meter : {"RECOVERY2", "ABILITY2T", "RECOVER2", "ABILITY2", "ABILITY3"})
        EXPECT_TRUE(shown(*page, meter)) << meter;
    // The meters take fractions of 100: an ability of 55 shows as 0.55 and a recovery of 25 as
    // 0.25.
    EXPECT_FLOAT_EQ(page->screen->state("ABILITY2").value, 0.55f);
    EXPECT_FLOAT_EQ(page->screen->state("RECOVER2").value, 0.25f);
    EXPECT_FLOAT_EQ(page->screen->state("ABILITY3").value, 0.6f);  // the second member of crew 3
    EXPECT_FLOAT_EQ(page->screen->state("RECOVER3").value, 0.4f);
    // Views count from 0 and slots from 1, so this is the car of slot 3.
    EXPECT_TRUE(walk->views[2]);

    // Back to a grid of two: slots 3 to 6 are hidden and lose their views.
    setGrid({{0, 0}, {2, 0}});
    walk->open(*page, *career, *meeting);
    for (int k = 3; k <= 6; ++k) {
        const std::string n = std::to_string(k);
        for (const std::string& id : {n + "LOGO", "CAR3D" + n, "BPH" + n, "RECOVERY" + n, "ABILITY" + n, "BOX0" + n, n})
            EXPECT_FALSE(shown(*page, id)) << id;
        // Hiding the elements is not enough: the slot's focus item has to be hidden as well.
        EXPECT_TRUE(walk->focus->find(n)->hidden) << n;
        EXPECT_FALSE(walk->views[static_cast<std::size_t>(k - 1)]) << k;
    }
    // Slot 2 is still on the grid and must keep its car, which catches a clean-up that starts one
    // slot too early.
    EXPECT_TRUE(shown(*page, "CAR3D2"));
    EXPECT_TRUE(walk->views[1]);
}

TEST_F(CareerGridWalkTest, WatchingEveryUnstakedLeadCarIsBettableAndPicksAStakeSlip) {
    meeting->watching = true;
    meeting->odds[2] = {3, 1};
    meeting->stakes[2] = 1500;
    setGrid({{0, 0}, {2, 0}, {3, 0}, {3, 1}});
    walk->open(*page, *career, *meeting);
    // Entries are grid positions, not crews. Position 0 is the player's own crew, which a watcher
    // may back; 1 is out because crew 2 has a stake, and 3 because it is the second car of crew 3.
    EXPECT_EQ(walk->bettable, (std::vector<int>{0, 2}));
    EXPECT_EQ(text(*page, "2INFO2"), "3:1 ($1,500)");
    EXPECT_EQ(text(*page, "BET"), "L1936");
    EXPECT_TRUE(walk->focus->focused("BET"));

    // The "BET" marks of the bettable cars show for 0.75 s of each second.
    walk->animate(*page, 0.5f);
    EXPECT_TRUE(shown(*page, "BET1"));
    EXPECT_TRUE(shown(*page, "BET3"));
    EXPECT_FALSE(shown(*page, "BET2"));
    walk->animate(*page, 0.3f);
    EXPECT_FALSE(shown(*page, "BET1"));
    walk->animate(*page, 0.3f);
    EXPECT_TRUE(shown(*page, "BET1"));

    // The first select on "BET" only enters bet mode and moves the focus to the first bettable
    // car; the second one picks that car.
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kStay);
    EXPECT_TRUE(walk->choosingBet);
    EXPECT_TRUE(walk->focus->focused("1"));
    EXPECT_EQ(text(*page, "BACK_TEXT"), "L1953");
    // A step of no time still refreshes the marks, without moving the blink on.
    walk->animate(*page, 0.0f);
    EXPECT_TRUE(shown(*page, "SELECT1"));
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kSlip);
    EXPECT_EQ(walk->slipCrew, 0);
    // A watcher's stake asks no crew for a side bet, so no crew is marked as asked.
    EXPECT_EQ(meeting->bet.asked, (std::array<bool, 10>{}));
    // A staked crew is refused; back leaves bet mode, then the page.
    walk->focus->focus("2");
    later();
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kStay);
    EXPECT_EQ(played.back(), "NO");
    later();
    EXPECT_EQ(step(UiCode::Back), CareerGridWalk::kStay);
    EXPECT_FALSE(walk->choosingBet);
    EXPECT_EQ(step(UiCode::Back), CareerGridWalk::kLeave);
}

TEST_F(CareerGridWalkTest, PlayerAsksARivalWhoseStakesHeCanMeetOrTheCrewIsCrossedOff) {
    drive();
    setGrid({{0, 0}, {2, 0}, {3, 0}});
    walk->open(*page, *career, *meeting);
    // A driver cannot bet against himself, so position 0 is missing here, unlike when he watches.
    EXPECT_EQ(walk->bettable, (std::vector<int>{1, 2}));
    EXPECT_EQ(text(*page, "BET"), "L1937");
    walk->focus->focus("1");
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kStay);
    EXPECT_EQ(played.back(), "NO");  // his own crew

    walk->focus->focus("2");
    later();
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kPlayerBet);
    EXPECT_EQ(meeting->bet.rivalCrew, 2);
    EXPECT_EQ(meeting->bet.by, game::career::SideBet::By::playerAsks);

    // The fourth offer (the crew's usual 1000) not below the cash: asked, but no talk.
    career->state.player.money = 1000;
    // Clears the wager with crew 2, so that the offers below depend on the cash alone.
    meeting->bet = {};
    walk->open(*page, *career, *meeting);
    EXPECT_TRUE(walk->bettable.empty());
    EXPECT_FALSE(shown(*page, "BET"));
    walk->focus->focus("3");
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kStay);
    // The crew is marked as asked although no talk starts, which is why the second select on it is
    // refused.
    EXPECT_TRUE(meeting->bet.asked[3]);
    later();
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kStay);
    EXPECT_EQ(played.back(), "NO");
}

TEST_F(CareerGridWalkTest, GoRacesOrLetsARivalProposeBySeededRoll) {
    setGrid({{0, 0}, {2, 0}, {3, 0}});
    const struct {
        std::uint32_t seed;
        int money;
        int result;
        int crew;
        // The draws the step must take from the generator. With seed 8 one draw decides that a
        // rival proposes and two pick a crew. With 2000 in cash ten picks follow the first draw
        // and none fits, as twice 1000 is not below 2000.
        int draws;
    } cases[] = {
        {54321, 30000, CareerGridWalk::kRace, 0, 1},    // the first draw is 0.41: no proposal
        {8, 30000, CareerGridWalk::kRivalBet, 3, 3},    // picks crew 0, then crew 3
        {8, 2000, CareerGridWalk::kRace, 0, 11},        // no crew's doubled stake is below the cash
    };
    for (const auto& test : cases) {
        meeting->bet = {};
        meeting->playerDrives = true;
        career->state.player.money = test.money;
        walk->open(*page, *career, *meeting);
        walk->focusStart(*page);
        // Seeded after open and just before the step, so that the comparison counts the step's
        // draws and no others.
        random.state = test.seed;
        core::CrtRandom expected{test.seed};
        for (int i = 0; i < test.draws; ++i)
            expected.next();
        EXPECT_EQ(step(UiCode::Select), test.result) << test.seed;
        EXPECT_EQ(random.state, expected.state) << test.seed;
        EXPECT_EQ(meeting->bet.rivalCrew, test.crew) << test.seed;
        if (test.result == CareerGridWalk::kRivalBet) {
            EXPECT_EQ(meeting->bet.by, game::career::SideBet::By::rivalChallenge);
        }
    }

    // A pink slip: the wager with the first rival on the grid, no draw.
    event().pinkSlip = 1;
    meeting->bet = {};
    walk->open(*page, *career, *meeting);
    walk->focusStart(*page);
    // By draw this seed would give crew 3, as in the second case above. The unchanged state and
    // crew 2 show that the pink slip skips the roll.
    random.state = 8;
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kRivalBet);
    EXPECT_EQ(random.state, 8u);
    EXPECT_EQ(meeting->bet.rivalCrew, 2);
    EXPECT_TRUE(meeting->bet.pinkSlip);

    // Watching, "GO" starts the race at once.
    meeting->playerDrives = false;
    meeting->watching = true;
    walk->open(*page, *career, *meeting);
    walk->focusStart(*page);
    EXPECT_EQ(step(UiCode::Select), CareerGridWalk::kRace);
}

TEST_F(CareerGridWalkTest, SlipRaisesAndLowersThroughItsStepsWithinTheCash) {
    meeting->watching = true;
    meeting->odds[2] = {5, 2};
    setGrid({{0, 0}, {2, 0}});
    walk->open(*page, *career, *meeting);
    walk->slipCrew = 2;
    walk->openSlip(*slip);
    // 30000 in cash: the stake stops at 25000, 5000 short of the cash.
    int refusals = 0;
    // The limit of 200 ends the loop even if no raise is ever refused.
    for (int i = 0; i < 200 && refusals == 0; ++i) {
        hold(true);
        refusals = timesPlayed("NO");
        later();
    }
    EXPECT_EQ(walk->stake, 25000);
    // What is left of the cash once the stake is taken off: 30000 - 25000. The winnings follow
    // from the odds: 25000 * 5 / 2 = 62500.
    EXPECT_EQ(walk->spendable, 5000);
    EXPECT_EQ(text(*slip, "AMOUNT"), "L1929 $25,000");
    EXPECT_EQ(text(*slip, "WINNINGS"), "L1558 $62,500");
    EXPECT_EQ(text(*slip, "ODDS"), "L166 5:2");
    hold(false);
    EXPECT_EQ(walk->stake, 24000);
    hold(true);
    EXPECT_EQ(walk->stake, 25000);

    // Placing moves the money: the stake goes to the meeting and leaves the cash. Until then the
    // player's money is untouched.
    walk->placeSlip();
    EXPECT_EQ(meeting->stakes[2], 25000);
    EXPECT_EQ(career->state.player.money, 5000);
    walk->openSlip(*slip);
    for (int i = 0; i < 100 && walk->stake > 0; ++i)
        hold(false);
    EXPECT_EQ(walk->stake, 0);
    later();
    hold(false);
    EXPECT_EQ(played.back(), "NO");
    // Placing a stake of zero over the old one pays it back: 5000 + 25000 = 30000.
    walk->placeSlip();
    EXPECT_EQ(career->state.player.money, 30000);
}

TEST_F(CareerGridWalkTest, HeldKeyActsAtOnceThenEverFasterAtMostOncePerStep) {
    meeting->watching = true;
    setGrid({{0, 0}, {2, 0}});
    walk->open(*page, *career, *meeting);
    walk->slipCrew = 2;
    walk->openSlip(*slip);
    std::vector<int> acted;
    // Each wait is nine tenths of the one before. At 60 steps a second 0.18 s is 10.8 steps, so
    // the second change comes at step 11; 0.162 s is 9.7 steps, so the third comes 10 steps later,
    // at 21.
    for (int i = 0; i < 40; ++i) {
        const int before = walk->stake;
        hold(true, 1.0f / 60);
        if (walk->stake != before)
            acted.push_back(i);
    }
    // Waits of 0.18 s, 0.162 s and 0.146 s after the first.
    EXPECT_EQ(acted, (std::vector<int>{0, 11, 21, 30, 38}));
    release();
    // Ten seconds would cover many waits, but a step acts once at most: the five changes above and
    // these three make 8.
    for (int i = 0; i < 3; ++i)
        hold(true, 10.0f);
    EXPECT_EQ(walk->stake, 8);
    EXPECT_EQ(walk->stepSlip(*slip, UiCode::Select, {}, 0, sounds), CareerGridWalk::kSlipConfirm);
    EXPECT_EQ(walk->stepSlip(*slip, UiCode::Back, {}, 0, sounds), CareerGridWalk::kSlipCancel);
}

TEST_F(CareerGridWalkTest, LeaveQuestionDependsOnDrivingAndStakes) {
    const struct {
        bool drives;
        bool watching;
        int stake;
        int line;
    } cases[] = {{true, false, 0, 89}, {true, false, 500, 89}, {false, true, 500, 90}, {false, true, 0, 0},
                 {false, false, 0, 0}};
    // Has to come before open, which gives the walk its meeting.
    EXPECT_EQ(walk->leaveLine(), 0);  // no meeting yet
    setGrid({{0, 0}, {2, 0}});
    walk->open(*page, *career, *meeting);
    for (const auto& test : cases) {
        meeting->playerDrives = test.drives;
        meeting->watching = test.watching;
        // Crew 4 is not on this grid, so its stake counts wherever the crew is. The meeting is
        // changed without opening the page again, so leaveLine must read it at the time of the
        // call.
        meeting->stakes[4] = test.stake;
        EXPECT_EQ(walk->leaveLine(), test.line) << test.drives << test.watching << test.stake;
    }
}

}  // namespace
