/*
 * Runs the cheats on a test career and checks the fields they leave behind. Much of it is about
 * repetition: cars stop at the garage's size, respect counts its meetings again but not its
 * contacts, and a full crew stays as it is. The last test runs several cheats on one career, so
 * its steps depend on their order.
 */
#include "career/cheats.h"

#include "tests/support/career_files.h"
#include "tests/support/player_career.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;

class CheatsTest : public testing_support::PlayerCareerTest {
protected:
    CheatsTest() : PlayerCareerTest(9) {}
};

TEST_F(CheatsTest, AllCarsFillsTheGarageUpToItsSize) {
    struct Case {
        // The garage holds 55 cars. An empty one takes the 52 the cheat has to give, 50 leaves
        // room for 5, and 55 leaves none.
        std::size_t before;
        std::size_t added;
    };
    for (const Case c : {Case{0, 52}, Case{50, 5}, Case{55, 0}}) {
        // Google Test runs SetUp once per test, so the loop calls it again before each case.
        SetUp();
        career.state.garage.assign(c.before, game::career::CarRecord{});
        const auto draws = random.state;
        game::career::cheatAllCars(career);
        ASSERT_EQ(career.state.garage.size(), c.before + c.added);
        EXPECT_EQ(random.state, draws);  // no paint colours: no draw, the default colours
        if (c.added > 0) {
            EXPECT_EQ(career.state.garage[c.before].id(), "alpha");
            EXPECT_EQ(career.state.garage.back().baseColour, game::career::CarRecord{}.baseColour);
        }
        EXPECT_EQ(career.garageRows.size(), career.state.garage.size());
        // These hold for the full garage too: the rest of the cheat does not depend on a car being
        // added.
        EXPECT_EQ(career.state.player.lookLevels[30][4], 10);
        EXPECT_EQ(career.state.player.paintLevels[52], 10);
        EXPECT_EQ(career.state.player.partLevels[0][9], 3);
        EXPECT_EQ(career.state.player.raceCount(), 53);
        EXPECT_EQ(career.state.crews[8].meetingsSeen, 53);
    }
    // With a single colour in the list any pick gives it, so the result is certain.
    tables.data->paintColours = {0xFF112233u};
    career.state.garage.clear();
    game::career::cheatAllCars(career);
    EXPECT_EQ(career.state.garage.front().pearlColour, 0xFF112233u);
}

TEST_F(CheatsTest, RespectTwiceAddsEachContactOnceButCountsAgain) {
    career.notes.push_back({});
    game::career::cheatRespect(career);
    EXPECT_EQ(career.state.contactCount, 8);
    EXPECT_EQ(game::career::phoneContactValues(career.state), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(career.state.player.raceCount(), 16);
    EXPECT_EQ(career.state.crews[0].meetingsSeen, 16);
    EXPECT_EQ(career.state.crews[4].respect, 2000);
    EXPECT_EQ(career.state.crews[4].rights, (std::array<std::int32_t, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(career.notes.empty());
    game::career::cheatRespect(career);
    EXPECT_EQ(career.state.contactCount, 8);
    EXPECT_EQ(career.state.player.raceCount(), 32);
    EXPECT_EQ(career.state.crews[5].meetingsSeen, 32);
}

TEST_F(CheatsTest, FullCrewShowroomAndAll) {
    game::career::cheatFullCrew(career, "Player");
    EXPECT_EQ(career.state.player.memberCount, 4);
    EXPECT_EQ(career.state.player.members, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    const auto full = game::career::writeCareerSave(career.state);
    game::career::cheatFullCrew(career, "Player");
    EXPECT_EQ(game::career::writeCareerSave(career.state), full);

    tables.data->cars[2].dealerTier = 5;
    // The cheat raises the count to at least 15: 16 stays as it is, while the 2 set below becomes
    // 15.
    career.state.player.raceCount() = 16;
    game::career::cheatShowroom(career);
    EXPECT_EQ(career.state.player.raceCount(), 16);
    EXPECT_EQ(career.state.player.money, 10000000);
    career.state.player.raceCount() = 2;
    game::career::cheatShowroom(career);
    EXPECT_EQ(career.state.player.raceCount(), 15);
    EXPECT_FALSE(career.state.stock.empty());

    game::career::cheatAll(career, "Player");
    EXPECT_EQ(career.state.player.ease, 0.0f);
    // The showroom cheat has already run twice, so this sum is set, not added on each time.
    EXPECT_EQ(career.state.player.money, 10000000);
    EXPECT_EQ(career.state.garage.size(), 52u);
    EXPECT_EQ(career.state.contactCount, 8);
}

}  // namespace
