/*
 * Checks the arcade unlock record in both directions, from bytes to ArcadeSave and back. The
 * fixture lists the raw flags, arcadeUnlockSection turns them into bytes, and those bytes are
 * either the input of the parser or the expected output of the writer. The record has no stored
 * series count that the tests rely on: its length alone decides it.
 */
#include "gamedata/arcade_save.h"

#include "core/byte_reader.h"
#include "tests/support/arcade_unlock_section.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::ArcadeUnlockFixture;

TEST(ArcadeSaveRead, LengthGivesTheSeriesCount) {
    // 656 bytes are 164 flags of four bytes: 53 cars, 109 routes and the two "shown" flags. Each
    // series adds 40 bytes, which is five races with two flags each.
    const assets::ArcadeSave none = assets::parseArcadeSave(Bytes(656, 0));
    EXPECT_TRUE(none.series.empty());
    EXPECT_EQ(none.lockedCars.size(), 53u);
    EXPECT_EQ(none.lockedRoutes.size(), 109u);
    EXPECT_EQ(assets::parseArcadeSave(Bytes(696, 0)).series.size(), 1u);
    EXPECT_EQ(assets::parseArcadeSave(Bytes(656 + 40 * 12, 0)).series.size(), 12u);

    // The sizes are empty, one byte short of the fixed part, one flag too many, and one byte short
    // of a full series at 696.
    for (const std::size_t size : {0u, 655u, 660u, 695u}) {
        try {
            assets::parseArcadeSave(Bytes(size, 0));
            ADD_FAILURE() << size << " bytes accepted";
        } catch (const core::ParseError& error) {
            EXPECT_EQ(error.what(), "ArcadeUnlock.sav: size " + std::to_string(size) + " fits no series count");
        }
    }
}

TEST(ArcadeSaveRead, FlagsLandInTheirPlacesAndAnyNonZeroIsTrue) {
    ArcadeUnlockFixture flags;
    // Race flags lie in pairs, locked then completed, with ten to a series. Index 9 is therefore
    // race 4 completed (4 * 2 + 1), and index 12 is series 1, race 1 locked (10 + 1 * 2).
    flags.raceFlags.assign(20, 0);
    flags.raceFlags[0] = 1;       // series 0, race 0 locked
    flags.raceFlags[9] = 2;       // series 0, race 4 completed
    flags.raceFlags[12] = 0xFFFFFFFF;  // series 1, race 1 locked
    flags.carFlags[0] = 1;
    flags.carFlags[52] = 7;
    flags.routeFlags[108] = 1;
    flags.extremeShown = 3;
    const Bytes section = testing_support::arcadeUnlockSection(flags);
    ASSERT_EQ(section.size(), 736u);

    const assets::ArcadeSave save = assets::parseArcadeSave(section);
    ASSERT_EQ(save.series.size(), 2u);
    EXPECT_TRUE(save.series[0][0].locked);
    EXPECT_FALSE(save.series[0][0].completed);
    EXPECT_TRUE(save.series[0][4].completed);
    EXPECT_TRUE(save.series[1][1].locked);
    EXPECT_FALSE(save.series[1][4].locked);
    // The count shows that no neighbouring flag was set by a shifted read, which the single checks
    // could miss.
    EXPECT_EQ(std::count(save.lockedCars.begin(), save.lockedCars.end(), true), 2);
    EXPECT_TRUE(save.lockedCars[52]);
    EXPECT_EQ(std::count(save.lockedRoutes.begin(), save.lockedRoutes.end(), true), 1);
    EXPECT_TRUE(save.lockedRoutes[108]);
    EXPECT_FALSE(save.challengeSeriesShown);
    EXPECT_TRUE(save.extremeSeriesShown);

    // Written back, every true flag is 1.
    for (auto* values : {&flags.raceFlags, &flags.carFlags, &flags.routeFlags})
        for (auto& value : *values)
            value = value != 0;
    flags.extremeShown = 1;
    EXPECT_EQ(assets::writeArcadeSave(save), testing_support::arcadeUnlockSection(flags));
}

// Lists shorter than the record are filled up with locked entries, so a default ArcadeSave writes
// everything locked and not everything open.
TEST(ArcadeSaveWrite, NumbersBeyondTheRecordStayLocked) {
    ArcadeUnlockFixture allLocked;
    allLocked.carFlags.assign(53, 1);
    allLocked.routeFlags.assign(109, 1);
    const Bytes empty = assets::writeArcadeSave({});
    EXPECT_EQ(empty.size(), 656u);
    EXPECT_EQ(empty, testing_support::arcadeUnlockSection(allLocked));

    assets::ArcadeSave save;
    // Ten entries for 53 cars: cars 0 to 9 are written open, and 10 to 52 stay locked.
    save.lockedCars.assign(10, false);
    save.lockedRoutes.assign(200, false);  // numbers past 108 are not stored
    save.series.resize(1);
    save.series[0][2].completed = true;
    save.challengeSeriesShown = true;
    ArcadeUnlockFixture expected = allLocked;
    expected.raceFlags.assign(10, 0);
    // Race 2 completed is flag 2 * 2 + 1 = 5.
    expected.raceFlags[5] = 1;
    std::fill(expected.carFlags.begin(), expected.carFlags.begin() + 10, 0u);
    expected.routeFlags.assign(109, 0);
    expected.challengeShown = 1;
    EXPECT_EQ(assets::writeArcadeSave(save), testing_support::arcadeUnlockSection(expected));
}

}  // namespace
