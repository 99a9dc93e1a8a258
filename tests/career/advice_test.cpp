/*
 * Checks which advice the career offers the player and what becomes of it. choose() picks a kind
 * from 0 to 12, or 13 for none, and leaves it in the career's adviceKind; answer() counts a yes or
 * drops the advice; phoneClosed() and meetingOpened() then turn a followed kind into
 * lastAdviceKind, which the next choice leaves out. opensByItself() takes the shorter way for a
 * crew's challenge, kind 9. All of this state lives in the Career, so the order of calls within a
 * test matters.
 */
#include "career/advice.h"

#include "tests/support/career_files.h"
#include "tests/support/player_career.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using game::career::Career;
namespace advice = game::career::advice;

class AdviceTest : public testing_support::PlayerCareerTest {
protected:
    AdviceTest() : PlayerCareerTest(21) {}


    // Replaces the whole garage, so a second call swaps the car and does not add one.
    void giveCar(float power) {
        game::career::CarRecord car;
        car.setId("alpha");
        car.power = power;
        career.state.garage = {car};
        career.garageChanged();
    }

    // A filled meeting of crew 2 the player may enter.
    void listMeeting(std::size_t slot, std::int32_t raceKind) {
        // The rights belong to the crew and not to the slot, so listing a second meeting sets the
        // same rights again.
        auto& e = career.state.events[slot];
        e.listed = 1;
        e.kind = raceKind;
        e.raceKind = raceKind;
        e.fillCount = 1;
        e.hostCrew = 2;
        e.carsPerCrew = 1;
        e.carClass = 8;
        career.state.crews[2].rights = {1, 1, 0, 0};
    }

    // Puts a challenge car in the tables and crew 2 among the phone contacts. The mark of this
    // challenge is kept in challengeMarks[6].
    void challengeOfCrewTwo() {
        tables.data->crews[2].challengeCars[0] = 1;
        game::career::addPhoneContact(career.state, 0, "Two", 2);
    }
};

TEST_F(AdviceTest, NothingApplyingGivesNoneAfterADrawPerKindPerPass) {
    giveCar(110.0f);
    career.state.hostSetupSeen = 1;
    const auto before = random.state;
    EXPECT_EQ(advice::choose(career), 13);
    EXPECT_EQ(career.adviceEvent, -1);
    EXPECT_EQ(career.adviceShown, 1);
    // Replays the generator from the state copied before the choice: 13 kinds over 100 passes make
    // 1300 draws. One draw more or less would shift all later random results of the career.
    core::CrtRandom expected{before};
    for (int i = 0; i < 1300; ++i)
        expected.next();
    EXPECT_EQ(random.state, expected.state);
}

TEST_F(AdviceTest, TheLastFollowedKindIsNeverChosen) {
    EXPECT_EQ(advice::choose(career), 11);  // an empty garage: buy a car
    advice::answer(career, true);
    EXPECT_EQ(career.dealerYes, 1);
    EXPECT_EQ(career.adviceKind, 11);
    // Set by hand to stand for a followed advice. The garage is still empty, so buying a car would
    // apply again, and only this field keeps it out.
    career.lastAdviceKind = 11;
    EXPECT_EQ(advice::choose(career), 13);
    advice::answer(career, true);  // a yes to no advice is a no
    EXPECT_EQ(career.adviceKind, 13);
    EXPECT_EQ(career.phoneYes + career.hostYes + career.raceYes, 0);
}

TEST_F(AdviceTest, ChallengeWaitsForFourRacesAndReturnsOnlyForAStrongerCar) {
    tables.data->challengeImproved = 7;
    challengeOfCrewTwo();
    giveCar(110.7f);
    // One race short of the four needed: the challenge does not open by itself but is noted in
    // challengeDue, and the next choose() brings it up and clears the note.
    career.state.player.raceCount() = 3;
    EXPECT_FALSE(advice::opensByItself(career));
    EXPECT_EQ(career.challengeDue, 1);
    EXPECT_EQ(advice::choose(career), 9);
    EXPECT_EQ(career.adviceEvent, -1);
    EXPECT_EQ(career.challengeDue, 0);
    // The power 110.7 is stored without its fraction. Later powers are compared in the same whole
    // form; otherwise the same car, at 110.7, would count as stronger than its own mark of 110.
    EXPECT_EQ(career.state.challengeMarks[6], 110);
    EXPECT_EQ(advice::shownCrew(career, 9), 2);

    career.state.player.raceCount() = 4;
    EXPECT_FALSE(advice::opensByItself(career));  // the same power is not offered again
    EXPECT_EQ(career.challengeDue, 0);
    // 111 is above the mark of 110, so the challenge is back with the priority that
    // challengeImproved gives it.
    giveCar(111.2f);
    std::int32_t slot = 0;
    EXPECT_EQ(advice::priority(career, 9, slot), 7);
    EXPECT_TRUE(advice::opensByItself(career));
    EXPECT_EQ(career.adviceKind, 9);
    advice::answer(career, true);
    EXPECT_EQ(career.phoneYes, 1);
    advice::phoneClosed(career);
    EXPECT_EQ(career.lastAdviceKind, 9);
    EXPECT_EQ(career.adviceKind, 13);
}

// The mark is 16 bits and 0 means never offered: a car below 1 bhp or above 32767 bhp, or one
// whose power is not a number, is marked within those bounds, so its challenge opens once and,
// answered No, does not come back.
TEST_F(AdviceTest, ChallengeOfAPowerPastTheMarksBoundsOpensOnce) {
    const struct {
        float power;
        std::int16_t mark;
    } rows[] = {{0.4f, 1}, {40000.0f, 32767}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    tables.data->challengeImproved = 7;
    challengeOfCrewTwo();
    career.state.player.raceCount() = 4;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.power);
        // The rows share one career, so the mark must go back to never offered. The third row,
        // marked 1, could not pass the 32767 left by the second.
        career.state.challengeMarks[6] = 0;
        giveCar(row.power);
        EXPECT_TRUE(advice::opensByItself(career));
        EXPECT_EQ(career.adviceKind, 9);
        EXPECT_EQ(career.state.challengeMarks[6], row.mark);
        advice::answer(career, false);
        EXPECT_EQ(career.adviceKind, 13);
        EXPECT_FALSE(advice::opensByItself(career));  // the next return to the hub
        EXPECT_EQ(career.challengeDue, 0);
    }
}

TEST_F(AdviceTest, HostingPriorityFollowsTheMoney) {
    giveCar(110.0f);
    // Both limits are exclusive: exactly 50000 gives no advice and exactly 100000 still gives the
    // lower priority.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{50000, 0}, {50001, 5}, {100000, 5}, {100001, 6}};
    for (const auto& [money, expected] : cases) {
        career.state.player.money = money;
        std::int32_t slot = 0;
        EXPECT_EQ(advice::priority(career, 12, slot), expected) << money;
        // Hosting points to no listed meeting, so the slot comes back as -1.
        EXPECT_EQ(slot, -1);
    }
    advice::hostSetupOpened(career);
    std::int32_t slot = 0;
    // The money is still 100001; having opened the host setup is enough to end this advice.
    EXPECT_EQ(advice::priority(career, 12, slot), 0);
}

TEST_F(AdviceTest, CrewTwoAdviceLooksForCircuitsOnlyWhileItsRespectIsLow) {
    giveCar(110.0f);
    listMeeting(3, 4);
    listMeeting(5, 5);
    std::int32_t slot = -1;
    // One point below the limit the meeting of kind 4 in slot 3 is found; at 350 the search moves
    // to the one of kind 5 in slot 5. The priority is 3 both times, so the slot tells them apart.
    career.state.crews[2].respect = 349;
    EXPECT_EQ(advice::priority(career, 1, slot), 3);  // race right, no pink-slip right
    EXPECT_EQ(slot, 3);
    career.state.crews[2].respect = 350;
    EXPECT_EQ(advice::priority(career, 1, slot), 3);
    EXPECT_EQ(slot, 5);

    career.adviceKind = 1;
    career.adviceEvent = 5;
    // Opening the advised slot counts as following the advice: the kind is returned and
    // remembered, and the event is cleared. Opening another slot, as below, returns 13 and
    // remembers that.
    EXPECT_EQ(advice::meetingOpened(career, 5), 1);
    EXPECT_EQ(career.lastAdviceKind, 1);
    EXPECT_EQ(career.adviceEvent, -1);
    career.adviceKind = 1;
    career.adviceEvent = 5;
    EXPECT_EQ(advice::meetingOpened(career, 3), 13);
    EXPECT_EQ(career.lastAdviceKind, 13);
}

TEST(AdviceLines, KindsGiveTheirLinesAndCrews) {
    EXPECT_EQ(advice::titleLine(0), 1694);
    EXPECT_EQ(advice::titleLine(12), 1707);
    EXPECT_EQ(advice::bodyLine(11), 1690);
    EXPECT_EQ(advice::tipLine(12), 1722);
    EXPECT_EQ(advice::tipLine(13), 0);
    EXPECT_EQ(advice::titleLine(-4), 0);
    // No fixture here, so the test builds its own tables and generator, declared before the career
    // so that they outlive it.
    auto tables = testing_support::careerTablesInCode({});
    core::CrtRandom random{1};
    const Career career(tables.data, random);
    EXPECT_EQ(advice::shownCrew(career, 0), 1);
    EXPECT_EQ(advice::shownCrew(career, 7), 8);
    EXPECT_EQ(advice::shownCrew(career, 12), 0);
    // Without a challenge in the tables kind 9 has no crew to show, unlike in the challenge test
    // above, where it shows crew 2.
    EXPECT_EQ(advice::shownCrew(career, 9), -1);
    EXPECT_EQ(advice::shownCrew(career, 8), -1);
}

}  // namespace
