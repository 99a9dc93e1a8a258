/*
 * Checks how a career fills its car pool, takes in crew mates and resets its crews and player. The
 * tables are built in code and the random generator has a fixed seed, so the number of draws can
 * be checked as well as the results. Career changes its public state in place, and each test reads
 * it there after the calls.
 */
#include "career/career.h"

#include "race/race_parts.h"
#include "tests/support/career_files.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;

TEST(Career, PoolHasFiftyTwoModelsPerTierAndOnlyTheUpperTiersDraw) {
    auto fixture = testing_support::careerDataInCode({"alpha", "beta"});
    fixture.data->parts = std::make_shared<game::PartsData>();
    // Beta has no such parts and so uses no draw.
    fixture.data->cars[1].partCounts[0] = 3;  // one draw per randomised alpha
    core::CrtRandom random{5};
    Career career(fixture.data, random);
    career.buildPool();
    ASSERT_EQ(career.pool.size(), 260u);
    ASSERT_EQ(career.poolRecords.size(), 260u);
    for (std::size_t i = 0; i < career.pool.size(); ++i)
        EXPECT_EQ(career.pool[i].model, static_cast<std::int32_t>(i % 52 + 1)) << i;
    EXPECT_EQ(career.poolRecords[0].parts[2], 1);
    EXPECT_EQ(*fixture.powerCalls, 260);
    core::CrtRandom expected{5};
    for (int i = 0; i < 4; ++i)
        expected.next();  // tiers 1 to 4: alpha's front bumper only
    // Equal states after the same seed mean exactly four draws were made; a draw in tier 0 would
    // show here.
    EXPECT_EQ(random.state, expected.state);
}

TEST(Career, MatesJoinUpToFourWithTheirNamesCut) {
    auto fixture = testing_support::careerDataInCode({});
    fixture.data->mates[2].name = "Second Mate";
    core::CrtRandom random{1};
    Career career(fixture.data, random);
    career.resetMates();
    career.state.date.month = 7;
    EXPECT_TRUE(career.addMate(0, "A Very Long Player Name Indeed"));
    // The cut leaves 24 characters, the last of them the space after "Name".
    EXPECT_EQ(std::string(career.state.crews[0].memberNames[0].data()), "A Very Long Player Name ");
    EXPECT_EQ(std::string(career.state.crews[0].gridNames[0].data()), "A Very Long Player Name ");
    EXPECT_TRUE(career.addMate(2, "ignored"));
    EXPECT_EQ(std::string(career.state.crews[0].memberNames[1].data()), "Second Mate");
    EXPECT_EQ(career.state.mates[2].slot, 1);
    EXPECT_EQ(career.state.mates[2].joinedMonth, 7);
    // Two places are still free, so it is the number 4 that is refused, not a full crew.
    EXPECT_FALSE(career.addMate(4, "x"));
    EXPECT_TRUE(career.addMate(1, "x"));
    EXPECT_TRUE(career.addMate(3, "x"));
    const auto before = career.state.player;
    // All four places are taken and mate 1 is in already; a refused call must leave the members as
    // they were.
    EXPECT_FALSE(career.addMate(1, "x"));
    EXPECT_EQ(career.state.player.memberCount, 4);
    EXPECT_EQ(career.state.player.members, before.members);
}

TEST(Career, ResetsGiveTheConfiguredStakesAndTheFirstUnlocks) {
    auto fixture = testing_support::careerDataInCode({"alpha"});
    fixture.data->sideBetStakes[3] = 1500.0f;
    // The first row opens level 0 of part 1 and leaves part 0 at -1, the second opens paint level
    // 0. The step count of 2 shows both were taken, even for models the table does not name.
    fixture.data->unlocks = {{0, 1, 0}, {2, 0, 0}};
    core::CrtRandom random{1};
    Career career(fixture.data, random);
    // Set beforehand so that the 0 below can only come from the reset.
    career.state.crews[3].respect = 99;
    career.resetCrews();
    EXPECT_EQ(career.state.crews[3].respect, 0);
    EXPECT_EQ(career.state.crews[3].stake, 1500.0f);
    EXPECT_EQ(career.state.crews[3].betLost, -1);
    career.resetPlayer();
    EXPECT_EQ(career.state.player.money, 40000);
    EXPECT_EQ(career.state.player.partLevels[7][1], 0);
    EXPECT_EQ(career.state.player.partLevels[7][0], -1);
    EXPECT_EQ(career.state.player.paintLevels[52], 0);
    EXPECT_EQ(career.state.player.unlockSteps[52], 2);
}

}  // namespace
