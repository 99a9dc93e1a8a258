/*
 * Checks parseCrews, which returns crews in file order with the drivers listed in each block, and
 * crewLeader, which searches that list by crew number. Unlike the career parser, it keeps repeated
 * numbers as separate entries and matches keywords by case.
 */
#include "gamedata/crews.h"

#include <gtest/gtest.h>

namespace {

TEST(Crews, ReadsCrewsAndDrivers) {
    const auto crews = assets::parseCrews(
        "DriverName \"Nobody\" 1 2\n"
        "[BeginCrew] 3\n"
        "  DriverName \"Big Mike\" 85.5 60\n"
        "  DriverName \"Half ; cut\" 1 2\n"
        "  DriverName \"Unclosed 1 2\n"
        "  DriverName \"No numbers\"\n"
        "  DriverName \"Bad\" x 7\n"
        "[EndCrew]\n"
        "DriverName \"After\" 1 2\n"
        "[begincrew] 4\n"
        "DriverName \"Lowercase block\" 1 2\n"
        "[BeginCrew]\n"
        "[BeginCrew] 5x\n"
        "  DriverName \"Open\" 10 20\n"
        "junk line\n"
        "  DriverName \"Still open\" 30 40\n");
    ASSERT_EQ(crews.size(), 3u);
    EXPECT_EQ(crews[0].number, 3);
    // Three of five lines count. The semicolon cuts "Half ; cut" before its closing quote, and a
    // name without a closing quote is dropped.
    ASSERT_EQ(crews[0].drivers.size(), 3u);
    EXPECT_EQ(crews[0].drivers[0].name, "Big Mike");
    EXPECT_FLOAT_EQ(crews[0].drivers[0].skill, 85.5f);
    EXPECT_FLOAT_EQ(crews[0].drivers[0].rating, 60.0f);
    EXPECT_EQ(crews[0].drivers[1].name, "No numbers");
    EXPECT_FLOAT_EQ(crews[0].drivers[1].skill, 0.0f);
    EXPECT_EQ(crews[0].drivers[2].name, "Bad");
    EXPECT_FLOAT_EQ(crews[0].drivers[2].skill, 0.0f);
    // The x ends the reading of numbers, so the 7 after it is not used.
    EXPECT_FLOAT_EQ(crews[0].drivers[2].rating, 0.0f);
    // "[begincrew]" in lower case is no keyword, so "Lowercase block" went to no crew.
    EXPECT_EQ(crews[1].number, 0);
    EXPECT_TRUE(crews[1].drivers.empty());
    // "5x" reads as 5. This block has no end line but is kept, and the junk line does not close
    // it.
    EXPECT_EQ(crews[2].number, 5);
    ASSERT_EQ(crews[2].drivers.size(), 2u);
    EXPECT_EQ(crews[2].drivers[1].name, "Still open");
}

TEST(Crews, LeaderIsTheFirstDriverOfTheFirstCrewWithDrivers) {
    const auto crews = assets::parseCrews(
        "[BeginCrew] 2\n[EndCrew]\n"
        "[BeginCrew] 2\nDriverName \"First\" 70 50\nDriverName \"Second\" 60 40\n[EndCrew]\n"
        "[BeginCrew] 2\nDriverName \"Later\" 1 1\n[EndCrew]\n");
    // The first entry for crew 2 has no drivers and is passed over. A crew that is absent gives
    // null.
    const assets::CrewDriver* leader = assets::crewLeader(crews, 2);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(leader->name, "First");
    EXPECT_EQ(assets::crewLeader(crews, 3), nullptr);
}

}  // namespace
