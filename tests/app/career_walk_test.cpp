// A whole career through the screens: a new career's introduction from the main menu to the
// dealer, with the money, the events and the garage checked after every page.
#include "tests/app/career_walk_fixture.h"

#include "career_screens/career_text.h"

namespace {

using career_walk::CareerWalkTest;

TEST_F(CareerWalkTest, ANewCareersIntroductionRunsFromTheMainMenuToABoughtCar) {
    startFrontEnd();
    ASSERT_TRUE(reach("mainmenu"));
    ASSERT_FALSE(store.readCareer(career_walk::kWalkProfile)) << "the profile has no career yet";
    press(kSelect);
    ASSERT_TRUE(glue->career());
    ASSERT_NE(career().state.player.intro, 0) << "a new career starts in its introduction";
    ASSERT_EQ(career().state.garage.size(), 1u) << "with the starting car";
    ASSERT_TRUE(reach("cmsflyby"));
    press(kSelect);  // skips the fly-by
    ASSERT_TRUE(reach("cmsmainmenu"));
    int cash = money();
    EXPECT_EQ(shownText("cmsmainmenu", "CASH"), tarnvale::careerMoney(cash));

    // The hub's calendar travels to today's meeting, which the player enters with his car.
    press(kSelect);
    ASSERT_TRUE(reach("cmscalendar"));
    press(kSelect);
    ASSERT_EQ(shownMessage(), "career_go_to_event");
    answerYes();
    ASSERT_TRUE(reach("cmsatmeeting"));
    ASSERT_TRUE(glue->events.meeting);
    const int eventSlot = glue->events.eventIndex;
    const int fee = career().state.events[static_cast<std::size_t>(eventSlot)].fee;
    press(kSelect);  // enter
    EXPECT_EQ(money(), cash - fee);
    cash = money();
    ASSERT_TRUE(reach("cmscars"));
    press(kSelect);  // the starting car, then the choice is done
    press(kSelect);
    ASSERT_TRUE(reach("cmsgridwalk"));
    ASSERT_GE(glue->events.meeting->grid.size(), 2u);

    // On the grid walk the player asks the rival leader for a side bet and, in the wager talk,
    // offers the highest stake each time the choices come up until the race starts.
    press(kSelect);  // the bet button
    press(kSelect);  // the rival's car
    ASSERT_TRUE(reach("cmsbet"));
    int offered = 0;
    for (int i = 0; i < 80 && racesRun == 0; ++i) {
        if (shownMessage() == "career_bet_ask") {
            answerYes();
        } else if (onTop("cmsbet") && glue->bet.talk && glue->bet.menuShown) {
            const auto& items = glue->bet.talk->items;
            press(kDown, static_cast<int>(items.size()) - 1, 1);
            offered = items.back().value;
            press(kSelect);
        } else {
            press(kSelect);
        }
    }
    ASSERT_EQ(racesRun, 1) << "the race started from the talk";
    ASSERT_TRUE(glue->events.meeting->bet.placed) << "the side bet was struck";
    EXPECT_GT(offered, 0);
    const int stake = static_cast<int>(glue->events.meeting->bet.stake);

    // The results pay the prize of the player's place.
    ASSERT_TRUE(reach("cmsresults"));
    ASSERT_TRUE(glue->events.result);
    const int place = glue->events.result->playerPlace();
    ASSERT_GE(place, 0);
    const game::career::Event& event = career().state.events[static_cast<std::size_t>(eventSlot)];
    EXPECT_EQ(money(), cash - stake + event.prizes[static_cast<std::size_t>(place)]);
    cash = money();
    press(kSelect);

    // The aftermath counts the pot out and bills the repairs once.
    ASSERT_TRUE(reach("cmsbetafter"));
    const bool won = glue->events.meeting->bet.won;
    EXPECT_EQ(money(), cash + (won ? 2 * stake : 0));
    cash = money();
    for (int i = 0; i < 10 && shownMessage().empty() && onTop("cmsbetafter"); ++i)
        press(kSelect, 10);
    if (shownMessage() == "career_intro_bill") {
        EXPECT_GT(frontEnd->introBill_, 0);
        EXPECT_EQ(money(), cash - frontEnd->introBill_);
        cash = money();
        press(kSelect);
        press(kSelect);
    }
    ASSERT_TRUE(reach("cmsdealer"));
    EXPECT_NE(career().state.events[static_cast<std::size_t>(eventSlot)].finished, 0);
    EXPECT_EQ(money(), cash);
}

}  // namespace
