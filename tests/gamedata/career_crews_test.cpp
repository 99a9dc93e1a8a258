/*
 * Checks the parsers for career crews, crew mates and crew challenges, plus the two helpers that
 * deal with crew names. Each parser returns a table indexed by the number on the Begin line, and
 * the keys that follow fill that entry until the block ends or another one begins. Lines outside a
 * block are dropped, apart from PhoneNumber in the crew mate text. Attendance depends on the name
 * list passed in: a crew's place in that list is its number, and crewNumber gives -1 for a name
 * that is not there.
 */
#include "gamedata/career_crews.h"

#include <gtest/gtest.h>

namespace {

using Colour = std::array<std::uint8_t, 3>;

// The crews' names as a game's crew files might write them, crew 0 first.
const assets::CrewNames kNames = {"player crew",  "rival crew 1", "rival crew 2", "rival crew 3", "rival crew 4",
                                  "rival crew 5", "rival crew 6", "Rival Crew 7", "rival crew 8"};

TEST(CareerCrews, ReadsACrewBlock) {
    const auto crews = assets::parseCareerCrews(
        "[BeginCrew] 2 ; second rival\n"
        "  CarColours 256 -1 10 1 2 3 0.5 4 5 6 0.25\n"
        "  NeonColour 3\n"
        "  Wheels 260\n"
        "  WheelColor 4\n"
        "  EntranceFee 500\n"
        "  PrizeMoney 1000 500 250\n"
        "  DriverName \"Big Mike\" 85 60\n"
        "  ShortDriverName Mike\n"
        "  WillAttendAt \"RIVAL CREW 5\"\n"
        "  WillAttendAt \"player crew\"\n"
        "  WillAttendAt \"rival crew 5 \"\n"
        "  RespectFactor 50\n"
        "  RespectFactor 25.5\n"
        "  Circuit Docks Docks_R1 2.5 7\n"
        "  P2P Hills Hills_P1 1 9\n"
        "  Cruise Centre Centre_C1 0.5\n"
        "  Sprint Port Port_S1 3\n"
        "  Illegal Yard Yard_I1\n"
        "  ProbMix 10\n  ProbCircuit 20\n  ProbP2P 30\n  ProbCruising 40\n"
        "  ProbSprint 50\n  ProbTerritory 60\n  ProbMake 35\n  ProbModel\n"
        "  CarPref \"skyline gt\"\n"
        "  Unknown 5\n"
        "[EndCrew]\n"
        "CarPref outside\n",
        kNames);
    const auto& c = crews[2];
    // Colour parts keep only their low byte, so 256 becomes 0 and -1 becomes 255. They are not
    // clamped.
    EXPECT_EQ(c.carColours[0], (Colour{0, 255, 10}));
    EXPECT_EQ(c.carColours[1], (Colour{1, 2, 3}));
    EXPECT_EQ(c.carColours[2], (Colour{4, 5, 6}));
    // The finish values sit between the colours: two colours, the first finish, the third colour,
    // the second finish. That is why 0.5 comes before 4 5 6 in the text.
    EXPECT_EQ(c.finish, (std::array<float, 2>{0.5f, 0.25f}));
    EXPECT_EQ(c.neonColour, 3);
    EXPECT_EQ(c.wheels, 260);
    EXPECT_EQ(c.wheelColour, 4);
    EXPECT_EQ(c.entranceFee, 500);
    EXPECT_EQ(c.prizeMoney, (std::array<std::int32_t, 3>{1000, 500, 250}));
    ASSERT_EQ(c.members.size(), 1u);
    EXPECT_EQ(c.members[0].name, "Big Mike");
    EXPECT_EQ(c.members[0].shortName, "Mike");
    EXPECT_FLOAT_EQ(c.members[0].skill, 85.0f);
    EXPECT_FLOAT_EQ(c.members[0].rating, 60.0f);
    std::array<bool, 9> attends{};
    attends[0] = attends[5] = true;
    // Names match without regard to case, so "RIVAL CREW 5" sets flag 5. The third line, whose
    // name ends in a blank, sets no further flag.
    EXPECT_EQ(c.attends, attends);
    // Each RespectFactor line fills the next slot and is divided by 100, so 50 gives 0.5 and 25.5
    // gives 0.255. Slots without a line stay 0.
    EXPECT_FLOAT_EQ(c.respectFactors[0], 0.5f);
    EXPECT_FLOAT_EQ(c.respectFactors[1], 0.255f);
    EXPECT_FLOAT_EQ(c.respectFactors[2], 0.0f);
    ASSERT_EQ(c.circuits.size(), 1u);
    EXPECT_EQ(c.circuits[0].label, "Docks");
    EXPECT_EQ(c.circuits[0].route, "Docks_R1");
    EXPECT_FLOAT_EQ(c.circuits[0].weight, 2.5f);
    EXPECT_EQ(c.circuits[0].extra, 7);
    ASSERT_EQ(c.pointToPoints.size(), 1u);
    // The P2P line ends in 9, but only the Circuit line above keeps its last number.
    EXPECT_EQ(c.pointToPoints[0].extra, 0);
    EXPECT_EQ(c.cruises.at(0).route, "Centre_C1");
    EXPECT_FLOAT_EQ(c.sprints.at(0).weight, 3.0f);
    // The Illegal line stops after the route, and the missing weight reads as 0 without an error.
    EXPECT_FLOAT_EQ(c.illegals.at(0).weight, 0.0f);
    EXPECT_FLOAT_EQ(c.probMix, 0.1f);
    EXPECT_FLOAT_EQ(c.probCircuit, 0.2f);
    EXPECT_FLOAT_EQ(c.probP2p, 0.3f);
    EXPECT_FLOAT_EQ(c.probCruising, 0.4f);
    EXPECT_FLOAT_EQ(c.probSprint, 0.5f);
    EXPECT_FLOAT_EQ(c.probTerritory, 0.6f);
    EXPECT_FLOAT_EQ(c.probMake, 0.35f);
    EXPECT_FLOAT_EQ(c.probModel, 0.0f);
    EXPECT_EQ(c.carPref, "skyline gt");
    // The CarPref after [EndCrew] belongs to no block. Crew 0 is checked because a crew number
    // that fell back to 0 would put it there.
    EXPECT_TRUE(crews[0].carPref.empty());
}

TEST(CareerCrews, ShortColourLineLeavesTheRestZero) {
    const auto crews = assets::parseCareerCrews("[begincrew] 1\ncarcolours 1 2 3 4 5 6 7\n");
    EXPECT_EQ(crews[1].carColours[1], (Colour{4, 5, 6}));
    EXPECT_EQ(crews[1].carColours[2], (Colour{0, 0, 0}));
    // The seventh number is the first finish, not the start of the third colour. What the line
    // leaves out stays zero.
    EXPECT_EQ(crews[1].finish, (std::array<float, 2>{7.0f, 0.0f}));
}

TEST(CareerCrews, MembersShortNamesAndRespectCounters) {
    const auto crews = assets::parseCareerCrews(
        "[begincrew] 1\n"
        "drivername A 1 1\nshortdrivername Ay\n"
        "drivername B 2 2\nshortdrivername Bee\n"
        "drivername C 3 3\ndrivername D 4 4\ndrivername E 5 5\n"
        "respectfactor 1\nrespectfactor 2\nrespectfactor 3\nrespectfactor 4\nrespectfactor 5\n"
        "respectfactor 6\nrespectfactor 7\nrespectfactor 8\nrespectfactor 9\nrespectfactor 10\n"
        "respectfactor 11\n"
        "[endcrew]\n"
        "[begincrew] 1\n"
        "respectfactor 99\n"
        "[begincrew] 2\n"
        "shortdrivername Early\n"
        "drivername F 1 1\nshortdrivername Eff\n");
    const auto& c = crews[1];
    // Five drivers are listed and four are kept, so E is dropped. The second block for crew 1 does
    // not clear the members read in the first.
    ASSERT_EQ(c.members.size(), 4u);
    EXPECT_EQ(c.members[0].shortName, "Ay");
    EXPECT_EQ(c.members[1].shortName, "Bee");
    EXPECT_EQ(c.members[3].name, "D");
    // A new block for the same crew starts again at the first factor.
    EXPECT_FLOAT_EQ(c.respectFactors[0], 0.99f);
    // The first block filled slots 0 to 9 with 0.01 to 0.10 and its eleventh factor was dropped.
    // The second block overwrote slot 0 only, so this slot still holds the old 2 / 100.
    EXPECT_FLOAT_EQ(c.respectFactors[1], 0.02f);
    EXPECT_FLOAT_EQ(c.respectFactors[9], 0.10f);
    // A short name read before any member names nobody but moves the counter on.
    ASSERT_EQ(crews[2].members.size(), 1u);
    // "Early" used up position 0 and "Eff" then went to position 1, where there is no member, so F
    // at position 0 has no short name.
    EXPECT_EQ(crews[2].members[0].shortName, "");
}

TEST(CareerCrews, BlockNumbers) {
    const auto crews = assets::parseCareerCrews(
        "[begincrew] 9\nentrancefee 9\n[endcrew]\n"
        "[begincrew] -1\nentrancefee 11\n[endcrew]\n"
        "[begincrew]\nentrancefee 7\n"
        "[begincrew] 8\nentrancefee 8 ; comment \"quoted\"\n"
        "carpref \"a;b\"\n");
    // A missing number reads as 0, so the 7 lands in crew 0. Valid numbers run from 0 to 8; the
    // blocks numbered 9 and -1 are skipped with their keys, and their fees of 9 and 11 appear
    // nowhere.
    EXPECT_EQ(crews[0].entranceFee, 7);
    EXPECT_EQ(crews[8].entranceFee, 8);
    // A semicolon inside quotes is part of the value, while the one after the entrance fee starts
    // a comment.
    EXPECT_EQ(crews[8].carPref, "a;b");
    for (std::size_t i = 1; i < 8; ++i)
        EXPECT_EQ(crews[i].entranceFee, 0) << i;
}

TEST(CareerCrews, CrewNumbers) {
    EXPECT_EQ(assets::crewNumber("Player Crew", kNames), 0);
    EXPECT_EQ(assets::crewNumber("rival crew 8", kNames), 8);
    EXPECT_EQ(assets::crewNumber("RIVAL CREW 3", kNames), 3);
    // The list spells this one "Rival Crew 7", so case is ignored on the list's side too.
    EXPECT_EQ(assets::crewNumber("rival crew 7", kNames), 7);
    EXPECT_EQ(assets::crewNumber("", kNames), -1);
    // The whole text must match, so a trailing blank is enough to miss.
    EXPECT_EQ(assets::crewNumber("rival crew 3 ", kNames), -1);
    EXPECT_EQ(assets::crewNumber("rival crew 9", kNames), -1);
    // Without the game's names no crew is named, not even by an empty text.
    EXPECT_EQ(assets::crewNumber("player crew", {}), -1);
    EXPECT_EQ(assets::crewNumber("", {}), -1);
}

TEST(CareerCrews, AttendanceNamesAreListedOnceInFileOrder) {
    // One list covers all crews. "pit kings" in crew 2 repeats "Pit Kings" in another case and is
    // left out, so the first spelling stays, and the line without a name adds nothing.
    EXPECT_EQ(assets::attendanceNames("[BeginCrew] 1\n  WillAttendAt \"Pit Kings\"\n  willattendat \"Wharf Rats\" ; x\n"
                                      "[BeginCrew] 2\n  WILLATTENDAT \"pit kings\"\n  WillAttendAt\n"),
              (std::vector<std::string>{"Pit Kings", "Wharf Rats"}));
}

TEST(CrewMates, ReadsMatesAndPhoneNumbers) {
    const auto mates = assets::parseCrewMates(
        "PhoneNumber 5551234 5559876\n"
        "[BeginCrewMate] 1\n"
        "  Name \"Joe Smith\"\n  ShortName Joe\n  JoinThreshold 300\n  JoinCrewIdx 2\n"
        "  DrivingAbility 0.75\n  Recover 0.5\n  LearnRate 0.1\n  ForgetRate 0.05\n"
        "[EndCrewMate]\n"
        "Name Outside\n"
        "[BeginCrewMate] 4\nName Nobody\n"
        "[BeginCrewMate]\nName First\n");
    // A block without a number fills mate 0, as with crews.
    EXPECT_EQ(mates[0].name, "First");
    const auto& joe = mates[1];
    EXPECT_EQ(joe.name, "Joe Smith");
    EXPECT_EQ(joe.shortName, "Joe");
    EXPECT_EQ(joe.joinThreshold, 300);
    EXPECT_EQ(joe.joinCrewIndex, 2);
    EXPECT_FLOAT_EQ(joe.drivingAbility, 0.75f);
    EXPECT_FLOAT_EQ(joe.recover, 0.5f);
    EXPECT_FLOAT_EQ(joe.learnRate, 0.1f);
    EXPECT_FLOAT_EQ(joe.forgetRate, 0.05f);
    // The PhoneNumber line stands outside the blocks and deals its numbers out by position: the
    // first to mate 0, the second to mate 1. Mates without a number get 0.
    EXPECT_EQ(mates[0].phoneNumber, 5551234u);
    EXPECT_EQ(mates[1].phoneNumber, 5559876u);
    EXPECT_EQ(mates[2].phoneNumber, 0u);
    EXPECT_EQ(mates[3].phoneNumber, 0u);
    // Number 4 is past the last mate, so "Nobody" is dropped and does not end up in slot 3.
    EXPECT_TRUE(mates[2].name.empty() && mates[3].name.empty());
}

TEST(CrewChallenges, ReadsUpToThreePerCrew) {
    const auto challenges = assets::parseCrewChallenges(
        "[BeginCrew] 3\n"
        "  Challenge LapTime 95 Docks_R1 1000 2\n"
        "  Challenge PERFECTLAP 1 Hills_R1 500\n"
        "  Challenge drift 3 Yard 10 1\n"
        "  Challenge Speed 200 Port 10 1\n"
        "[EndCrew]\n"
        "Challenge Cruise 1 x 1 1\n"
        "[BeginCrew] 3\nChallenge Cruise 5 Centre 50 0\n");
    const auto& c = challenges[3];
    // The second block for crew 3 starts again at slot 0, so Cruise replaces LapTime while slot 1
    // keeps the challenge from the first block.
    EXPECT_EQ(c[0].kind, 3);
    EXPECT_EQ(c[0].target, 5);
    EXPECT_EQ(c[0].route, "Centre");
    EXPECT_EQ(c[1].kind, 1);
    EXPECT_EQ(c[1].reward, 500);
    EXPECT_EQ(c[1].extra, 0);
    // An untouched slot also has kind 4, as crew 0 shows below.
    EXPECT_EQ(c[2].kind, 4);
    EXPECT_EQ(challenges[0][0].kind, 4);
    EXPECT_TRUE(challenges[0][0].route.empty());
}

}  // namespace
