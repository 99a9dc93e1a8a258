/*
 * Checks how a career books money and respect and what follows from them. Changes gather in a
 * crew's pending slots, applyRespect turns them into a new total with notes and rights, and
 * commitRespect makes that total the crew's respect, clears the notes and adds a history sample. A
 * lost leader race is the exception and writes the crew's respect at once. The other tests cover
 * the money floor, overall progress, the history ring and offers from mates.
 */
#include "career/career.h"

#include "tests/support/career_files.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;

// Rights at 100, 200, 300 and 400 respect.
struct RespectTest : ::testing::Test {
    testing_support::CareerDataFixture fixture = testing_support::careerDataInCode({});
    core::CrtRandom random{1};
    Career career{fixture.data, random};
};

TEST_F(RespectTest, MoneyNeverFallsBelowZeroAndCountsThePayment) {
    // The balance stops at 0, but the meeting's spending still counts the full 50000 asked for,
    // not the smaller sum that was there to take.
    career.addMoney(-50000);
    EXPECT_EQ(career.state.player.money, 0);
    EXPECT_EQ(career.meetingSpent, 50000);
    career.addMoney(250);
    EXPECT_EQ(career.meetingEarned, 250);
    EXPECT_EQ(career.state.player.money, 250);
}

TEST_F(RespectTest, PendingChangesAreAppliedWithNotesFloorsAndRights) {
    struct Case {
        std::int32_t crew;
        std::int32_t respect;
        float change;
        std::int32_t after;
        std::size_t notes;
    };
    // The floor of crew 1 works on the total: 320 - 100 = 220 is lifted to 310. For crew 3, 210 -
    // 20 = 190 falls under the 200 that right 1 needs, hence the second note.
    const Case cases[] = {
        {2, 150, 0.6f, 150, 0},   // below 1: applied, truncated away, no note
        {2, 150, -1.0f, 149, 1},  // a loss note
        {1, 320, -100.0f, 310, 1},  // crew 1's floor
        {3, 210, -20.0f, 190, 2},   // right 1 lost: the change's note and the right's
    };
    for (const Case& c : cases) {
        career.notes.clear();
        auto& crew = career.state.crews[static_cast<std::size_t>(c.crew)];
        crew.respect = c.respect;
        // Rights have to agree with the starting respect, or applyRespect would find further
        // rights to grant or take and the note counts would be off.
        crew.rights = {c.respect >= 100 ? 1 : 0, c.respect >= 200 ? 1 : 0, c.respect >= 300 ? 1 : 0, 0};
        crew.rightsQuiet = {5, 5};
        crew.pending[4] = c.change;
        career.applyRespect(c.crew);
        EXPECT_EQ(career.pendingRespect[static_cast<std::size_t>(c.crew)], c.after) << c.crew << " " << c.change;
        EXPECT_EQ(crew.respect, c.respect);  // until the commit
        // The slot is emptied once applied; otherwise a second applyRespect would count the same
        // change again.
        EXPECT_EQ(crew.pending[4], 0.0f);
        ASSERT_EQ(career.notes.size(), c.notes) << c.crew << " " << c.change;
        if (c.notes == 2) {
            EXPECT_EQ(career.notes[1].kind, 3);
            EXPECT_EQ(career.notes[1].which, 1);
            EXPECT_EQ(crew.rightsQuiet, (std::array<std::int32_t, 2>{0, 0}));
        }
    }
    career.commitRespect();
    EXPECT_EQ(career.state.crews[1].respect, 310);
    EXPECT_TRUE(career.notes.empty());
    EXPECT_EQ(career.state.historyIndex, 1);
}

TEST_F(RespectTest, LeaderRacesCallAndWinOrLoseTheLastRight) {
    auto& crew = career.state.crews[4];
    // 400 reaches the threshold of the last right, but respect alone does not grant it: the crew
    // calls for a leader race, and calls again on the next applyRespect.
    crew.respect = 400;
    career.applyRespect(4);
    career.applyRespect(4);
    EXPECT_EQ(career.messages.size(), 2u);  // until the leader race is held
    EXPECT_EQ(career.messages[0].text, 321);

    crew.leaderRaceWon = 1;
    crew.leaderRaceBooked = 1;
    career.applyRespect(4);
    EXPECT_EQ(crew.rights[3], 1);
    EXPECT_EQ(crew.leaderRaceWon, 0);

    crew.respect = 5000;
    // The loss overrides any amount of respect: 5000 drops to 400 - 50 = 350, below the last
    // right's threshold, without waiting for commitRespect.
    crew.leaderRaceLost = 1;
    career.applyRespect(4);
    EXPECT_EQ(crew.rights[3], 0);
    EXPECT_EQ(crew.respect, 350);  // T3 - 50 at once
}

TEST_F(RespectTest, ProgressHistoryAndMateOffers) {
    for (std::size_t c = 1; c < 9; ++c)
        career.state.crews[c].respect = 1000;
    // The full score is 8960: 8 crews x 1000 respect, plus 24 challenges at 40 each. Respect alone
    // therefore reaches about 0.89.
    EXPECT_FLOAT_EQ(career.progress(), 8000.0f / 8960.0f);
    for (std::size_t c = 1; c < 9; ++c)
        career.state.crews[c].challengesWon = {1, 1, 1};
    EXPECT_EQ(career.progress(), 1.0f);
    // One point short is 8959 / 8960, about 0.9999, yet progress is held at 0.99 so that 1 is
    // reached only when everything is complete.
    career.state.crews[5].respect = 999;
    EXPECT_FLOAT_EQ(career.progress(), 0.99f);

    // The history is a ring of 50 samples. The 51st, taken with 50 in money, overwrites entry 0
    // and leaves the index at 1.
    for (int i = 0; i < 51; ++i) {
        career.state.player.money = i;
        career.sampleHistory();
    }
    EXPECT_EQ(career.state.history[0][0], 50.0f);
    EXPECT_EQ(career.state.historyIndex, 1);

    fixture.data->mates[1].joinThreshold = 1000;
    career.state.mates[1].joinCrew = 2;
    career.state.mates[1].offerDays = 100;
    career.state.crews[2].respect = 1000;
    career.dailyMateCheck();
    EXPECT_TRUE(career.messages.empty());  // equal to the threshold is not enough
    career.state.crews[2].respect = 1001;
    career.dailyMateCheck();
    ASSERT_EQ(career.messages.size(), 1u);
    EXPECT_EQ(career.messages[0].value, 1);
    // Making the offer sets the day count back to 0.
    EXPECT_EQ(career.state.mates[1].offerDays, 0);
}

}  // namespace
