/*
 * Pins the numbers by which race places, gaps, show-offs, bets and cars turn into respect. The
 * career tests write a crew's respect or stored mark into the career state, call one rule and
 * compare the value it returns. A gap measured on the standings is first turned into a bonus,
 * which the circuit and sprint rules then take as an argument. Respect already held scales down or
 * stops some gains, so the state written just before a check is part of its expected number. The
 * place and gap tests need no career and work on hand-made standings alone.
 */
#include "career/respect_rules.h"

#include "tests/support/career_files.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;
namespace respect = game::career::respect;

// With all factors at 1 the expected numbers show the rules alone. The career reads the same
// tables object the fixture holds, so a factor changed inside a test takes effect without building
// a new career. Career is constructed from the two members above it, so their order matters.
class RespectRulesTest : public ::testing::Test {
protected:
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha"});
    core::CrtRandom random{1};
    Career career{tables.data, random};

    void SetUp() override {
        for (auto& crew : tables.data->crews)
            crew.file.respectFactors.fill(1.0f);
    }
};

TEST_F(RespectRulesTest, CircuitRespectStopsForEveryCrewButTheFirstAtThreeHundredFifty) {
    struct Case {
        std::int32_t crew;
        std::int32_t respect;
        std::int32_t place;
        bool halve;
        float expected;
    };
    // A win starts from 80 and place 1 from -20, then the respect already held scales it. Crew 1
    // keeps a share of 0.8 at 500 respect (80 x 0.8 = 64) and 0.6 at 800 (80 x 0.6 = 48).
    const Case cases[] = {
        {2, 350, 0, false, 0.0f},   // no circuit respect at all
        {2, 350, 1, false, 0.0f},
        {1, 350, 1, false, -20.0f},  // crew 1 always, and its losses are not eased
        {2, 100, 1, false, -16.0f},  // -20 x 0.8
        {1, 500, 0, true, 32.0f},    // 80 halved, then x 0.8
        {1, 500, 0, false, 64.0f},
        {1, 800, 0, false, 48.0f},
    };
    for (const Case& c : cases) {
        career.state.crews[static_cast<std::size_t>(c.crew)].respect = c.respect;
        EXPECT_FLOAT_EQ(respect::circuit(career, c.crew, c.place, 2, c.halve, 0), c.expected)
            << c.crew << " " << c.respect << " " << c.place;
    }
    // Entry 4 is the factor the circuit rule uses. The gap bonus of -40 goes in before the factor;
    // added afterwards it would give 80 x 2 - 40 = 120.
    tables.data->crews[1].file.respectFactors[4] = 2.0f;
    career.state.crews[1].respect = 0;
    EXPECT_FLOAT_EQ(respect::circuit(career, 1, 0, 6, false, respect::circuitGapBonus(250)), 80.0f);  // (80 - 40) x 2
}

TEST_F(RespectRulesTest, PlacesBonusesAndTheOtherCategories) {
    EXPECT_EQ(respect::placeValue(0, 1, 0), 0.0f);
    EXPECT_EQ(respect::placeValue(1, 7, 0), 0.0f);
    EXPECT_EQ(respect::placeValue(1, 6, 1), 60.0f);
    EXPECT_EQ(respect::placeValue(2, 6, 3), -5.0f);
    EXPECT_EQ(respect::placeValue(0, 3, 3), 0.0f);
    // A positive gap means trailing, as in the gap test below, so it costs respect, and a lead of
    // the same size earns the same amount.
    EXPECT_EQ(respect::circuitGapBonus(250), -40);
    EXPECT_EQ(respect::circuitGapBonus(-250), 40);
    EXPECT_EQ(respect::sprintGapBonus(45), -40);

    // Show-off points are compared with the crew's mark in thousands. 100000 above it gives 100,
    // doubled to 200; 1000000 above it is cut from 1000 to 110, doubled to 220. Falling 1000 short
    // costs 1, without the doubling.
    career.state.crews[4].showOffMark = 1500.0f;
    EXPECT_FLOAT_EQ(respect::showOff(career, 4, 1500.0f, 3), 0.0f);
    EXPECT_FLOAT_EQ(respect::showOff(career, 4, 500.0f, 3), -1.0f);
    EXPECT_FLOAT_EQ(respect::showOff(career, 4, 101500.0f, 3), 200.0f);  // min(110, 100) x 2
    EXPECT_FLOAT_EQ(respect::showOff(career, 4, 1001500.0f, 3), 220.0f);

    // At 500 respect this crew's sprint gain is scaled by 0.8: (80 - 40) x 0.8 = 32. The circuit
    // rule gives crew 2 nothing from 350 on, but the sprint, bet and illegal rules still pay.
    career.state.crews[2].respect = 500;
    EXPECT_FLOAT_EQ(respect::sideBet(career, 2, false, 10.0f), 8.0f);
    EXPECT_FLOAT_EQ(respect::sideBet(career, 2, false, 3.0f), -16.0f);
    EXPECT_FLOAT_EQ(respect::sideBet(career, 2, true, 7.5f), 20.0f);
    EXPECT_FLOAT_EQ(respect::illegal(career, 2, 0, 3), 80.0f);
    EXPECT_FLOAT_EQ(respect::illegal(career, 2, 1, 3), -30.0f);
    EXPECT_FLOAT_EQ(respect::illegal(career, 2, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(respect::damage(career, 2, 10.0f), -3.0f);
    EXPECT_FLOAT_EQ(respect::crewRace(career, 2, 3, 5), -8.0f);
    EXPECT_FLOAT_EQ(respect::sprint(career, 2, 0, 2, respect::sprintGapBonus(45)), 32.0f);
    // SetUp made the factors 1, so a 0 here shows that the out-of-range 9 is caught instead of
    // being read from the table.
    EXPECT_EQ(respect::factor(*tables.data, 9, 0), 0.0f);
}

TEST_F(RespectRulesTest, BestCarWeighsValueByClassAndCollectionSumsTheGarage) {
    game::career::CarRecord slow;
    slow.setId("alpha");
    slow.power = 150.0f;  // class 6: weight 2
    game::career::CarRecord fast = slow;
    fast.power = 650.0f;  // class 1: weight 7
    // Both cars are worth 1000, so the class weight alone decides: 1000 x 7 = 7000 beats 1000 x 2
    // = 2000. Respect is then paid on what exceeds the mark, here 7000 - 1000 = 6000.
    career.state.garage = {slow, fast};
    career.state.crews[5].bestCarMark = 1000.0f;
    const respect::BestCar best = respect::bestCar(career);
    EXPECT_EQ(best.value, 1000);
    EXPECT_FLOAT_EQ(best.weighted, 7000.0f);
    EXPECT_NEAR(best.respect, 6000.0f * 0.002222f, 1e-3f);
    // Falling below the mark costs about a fifth of the rate a gain pays: 7000 - 8000 = -1000,
    // times 0.000444, is about -0.44.
    career.state.crews[5].bestCarMark = 8000.0f;
    EXPECT_NEAR(respect::bestCar(career).respect, -1000.0f * 0.000444f, 1e-4f);
    const respect::Collection all = respect::collection(career);
    EXPECT_EQ(all.value, 2000);
    EXPECT_FLOAT_EQ(all.respect, 2.0f);
}

// A crew's place is settled by the car that completes its counted number. With two counted, crew 0
// is complete at place 3 and crew 3 at place 4; with one counted, crew 3 leads from place 1.
// Missing or repeated places and cars not yet started give -1. An absent crew gets 0, the same
// number as a winner.
TEST(RespectPlaces, CrewPlaceCountsACrewWhenItsLastCountedCarIsPlaced) {
    using Standing = game::RaceSession::Standing;
    struct Case {
        std::vector<Standing> standings;
        std::int32_t crew;
        std::int32_t carsPerCrew;
        std::int32_t expected;
    };
    const Case cases[] = {
        // Crews 0 and 3 of two cars: crew 3's second car comes in after crew 0's.
        {{{3, 1, true, 0}, {0, 2, true, 0}, {0, 3, true, 0}, {3, 4, true, 0}}, 0, 2, 0},
        {{{3, 1, true, 0}, {0, 2, true, 0}, {0, 3, true, 0}, {3, 4, true, 0}}, 3, 2, 1},
        {{{3, 1, true, 0}, {0, 2, true, 0}, {0, 3, true, 0}, {3, 4, true, 0}}, 3, 1, 0},
        {{{3, 1, true, 0}, {0, 2, true, 0}, {0, 3, true, 0}, {3, 4, true, 0}}, 0, 1, 1},
        {{{2, 2, true, 0}, {0, 1, true, 0}}, 2, 0, 1},                    // 0 cars per crew counts one
        {{{2, 1, true, 0}, {0, 2, false, 0}}, 2, 1, -1},                  // a car has not started
        {{{2, 1, true, 0}, {0, 3, true, 0}}, 0, 1, -1},                   // place 2 is missing
        {{{2, 1, true, 0}, {0, 1, true, 0}}, 0, 1, -1},                   // two cars in place 1
        {{{2, 1, true, 0}, {0, 2, true, 0}}, 5, 1, 0},                    // a crew not in the race
        {{{12, 1, true, 0}, {0, 2, true, 0}}, 0, 1, 0},                   // crew numbers past 8 are skipped
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(respect::crewPlace(cases[i].standings, cases[i].crew, cases[i].carsPerCrew), cases[i].expected)
            << "case " << i;
}

// Distances are in hundredths of a metre and the gap comes back in whole metres, negative when
// crew 0 is ahead: 250000 - 300000 gives -500. The fraction is dropped, so 10050 gives 100. A
// trailing distance of 200000 would be 2000 m and is cut to 1000, while a lead of 4900 m stays
// whole.
TEST(RespectPlaces, GapCapsTheTrailingDistanceButNotTheLeadingOne) {
    using Standing = game::RaceSession::Standing;
    struct Case {
        std::vector<Standing> standings;
        std::int32_t place;
        std::int32_t lastPlace;
        std::int32_t expected;
    };
    const Case cases[] = {
        // Leading: the rearmost own car against the foremost rival.
        {{{0, 1, true, 500000}, {0, 2, true, 300000}, {4, 3, true, 250000}}, 0, 1, -500},
        {{{0, 1, true, 500000}, {4, 2, true, 10000}}, 0, 1, -4900},
        {{{4, 1, true, 310050}, {0, 2, true, 300000}}, 0, 1, 100},
        // Trailing in the last place: the rearmost rival ahead, at most 1000 m.
        {{{4, 1, true, 500000}, {5, 2, true, 325000}, {0, 3, true, 300000}}, 2, 2, 250},
        {{{4, 1, true, 500000}, {0, 2, true, 300000}}, 1, 1, 1000},
        {{{4, 1, true, 120000}, {0, 2, true, 100000}}, 1, 1, 200},
        // Neither first nor last.
        {{{4, 1, true, 500000}, {0, 2, true, 300000}, {5, 3, true, 100}}, 1, 2, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(respect::gap(cases[i].standings, cases[i].place, cases[i].lastPlace), cases[i].expected)
            << "case " << i;
}

}  // namespace
