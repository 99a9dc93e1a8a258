/*
 * Checks the rules behind the custom race without opening a window: how route names are
 * classified, which set-up page follows which, how many opponents a race may have, and which
 * districts and routes are open for a type. The last two tests turn CustomChoices into a RaceSpec
 * with buildCustomRace. They pass in a fixed random seed and their own power function, so draws
 * and rejected cars can be counted exactly.
 */
#include "menus/custom_race.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

TEST(CustomRace, RouteKindsComeFromTheName) {
    struct Case {
        const char* name;
        RouteKind kind;
        bool reversed;
    };
    // The first name holds both "sprint" and "cruise" and must give kind 3, so cruise wins. The
    // mixed spellings show that case does not matter, and a name without a known word is kind 0.
    const Case cases[] = {
        {"docks_SPRINT_Cruise", 3, false}, {"hill_sprint", 2, false}, {"TOWN_P2P_REV", 1, true}, {"harbour", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(routeKind(c.name), c.kind) << c.name;
        EXPECT_EQ(routeReversed(c.name), c.reversed) << c.name;
    }
}

TEST(CustomRace, PagesFollowEachTypesOrderBothWays) {
    struct Case {
        std::int32_t type;
        bool pointToPoint;
        std::vector<CustomPage> forward;
    };
    const Case cases[] = {
        {kCustomCircuit, false, {0, 1, 2, 3, 4, 5, 6}},
        {kCustomCircuit, true, {0, 1, 3, 4, 5, 6}},
        {kCustomSprint, false, {0, 3, 4, 5, 6}},
        {kCustomShowOff, false, {0, 6}},
        {kCustomSolo, false, {0, 1, 3, 4, 6}},
    };
    for (const Case& c : cases) {
        std::vector<CustomPage> pages = {kPageDistrict};
        // The limit of ten pages keeps a loop in nextCustomPage from hanging the test; the
        // comparison below then fails instead.
        while (pages.back() != kPageDone && pages.size() < 10)
            pages.push_back(nextCustomPage(c.type, pages.back(), c.pointToPoint));
        EXPECT_EQ(pages, c.forward) << c.type;
        // Going back walks the same pages down to the district page, then leaves.
        for (std::size_t i = c.forward.size() - 2; i > 0; --i) {
            // The walk starts one before kPageDone. For {0, 6} that is index 0, so the loop does
            // not run and the check on the district page stands alone.
            const auto previous = previousCustomPage(c.type, c.forward[i]);
            ASSERT_TRUE(previous) << c.type << " " << c.forward[i];
            // previousCustomPage is not told about point-to-point, so it cannot know that laps
            // were skipped: forward goes 1 to 3, back goes 3 to 2.
            if (!(c.type == kCustomCircuit && c.pointToPoint && c.forward[i] == kPageTime))
                EXPECT_EQ(*previous, c.forward[i - 1]) << c.type;
            else
                EXPECT_EQ(*previous, kPageLaps);  // the laps page shows again
        }
        EXPECT_FALSE(previousCustomPage(c.type, kPageDistrict));
    }
    // A page number outside the known ones ends the set-up, and a page that is not in the type's
    // order has no page before it.
    EXPECT_EQ(nextCustomPage(kCustomCircuit, 9, false), kPageDone);
    EXPECT_FALSE(previousCustomPage(kCustomShowOff, kPageRoute));
}

TEST(CustomRace, OpponentLimitsAndResets) {
    // Three laps with the last argument false allow five opponents. A fourth lap, the argument set
    // to true, or a sprint brings the limit down to three.
    EXPECT_EQ(maxCustomOpponents(kCustomCircuit, 3, false), 5);
    EXPECT_EQ(maxCustomOpponents(kCustomCircuit, 4, false), 3);
    EXPECT_EQ(maxCustomOpponents(kCustomCircuit, 1, true), 3);
    EXPECT_EQ(maxCustomOpponents(kCustomSprint, 1, false), 3);

    struct Case {
        std::int32_t type;
        std::int32_t laps;
        std::int32_t opponents;
    };
    // Each case starts from 7 laps and 9 opponents. The circuit falls back to 3 laps, the other
    // types keep their 7, and the opponents go to the type's own number.
    const Case cases[] = {{kCustomCircuit, 3, 5}, {kCustomSprint, 7, 3}, {kCustomShowOff, 7, 0}, {kCustomSolo, 7, 0}};
    for (const Case& c : cases) {
        CustomChoices choices;
        choices.type = c.type;
        choices.laps = 7;
        choices.time = 2;
        choices.opponents = 9;
        resetCustomSetup(choices);
        EXPECT_EQ(choices.laps, c.laps) << c.type;
        EXPECT_EQ(choices.opponents, c.opponents) << c.type;
        EXPECT_EQ(choices.time, 2);
    }
}

TEST(CustomRace, DistrictsAndRoutesFollowTheOpenRoutes) {
    assets::ArcadeRaces races;
    ArcadeUnlocks unlocks(ArcadeProgress(races), races);
    // The open routes are in lower case and the districts below in mixed case, so the match must
    // ignore case. "Locked_Loop" is missing here and must never be offered.
    unlocks.routes = {"bay_cruise", "bay_p2p", "bay_loop", "hill_sprint"};
    const std::vector<std::string> cruiseOnly = {"Bay_Cruise", "Locked_Loop"};
    EXPECT_TRUE(districtOffers(cruiseOnly, kCustomShowOff, unlocks));
    EXPECT_FALSE(districtOffers(cruiseOnly, kCustomCircuit, unlocks));
    EXPECT_FALSE(districtOffers(cruiseOnly, kCustomSprint, unlocks));
    EXPECT_FALSE(districtOffers({}, kCustomShowOff, unlocks));

    const std::vector<std::string> district = {"Bay_P2P", "Locked_Loop", "Bay_Cruise", "Bay_Loop", "Hill_Sprint"};
    EXPECT_TRUE(districtOffers(district, kCustomSprint, unlocks));
    // The result keeps the district's order. A circuit takes point-to-point routes as well, while
    // solo leaves them out.
    EXPECT_EQ(customRoutes(district, kCustomCircuit, unlocks), (std::vector<std::string>{"Bay_P2P", "Bay_Loop"}));
    EXPECT_EQ(customRoutes(district, kCustomSolo, unlocks), std::vector<std::string>{"Bay_Loop"});
    // Kind 2 is a sprint. The call gets no unlocks, so it goes by the names alone.
    EXPECT_EQ(firstRouteOf(district, 2), "Hill_Sprint");
    EXPECT_FALSE(firstRouteOf(cruiseOnly, 2));
}

TEST(CustomRace, ShowOffAndSoloRacesHaveNoOpponents) {
    CustomChoices choices;
    choices.car = "mine";
    choices.type = kCustomShowOff;
    choices.time = 4;
    choices.wet = true;
    choices.opponents = 3;
    choices.laps = 4;
    std::minstd_rand random(1);
    const CustomPower power = [](const std::string&, std::int32_t, std::int32_t) { return 100; };
    const RaceSpec showOff = buildCustomRace(choices, {"a", "b"}, 3, power, random);
    // The seed is the generator's first value: minstd_rand started at 1 gives 1 * 48271.
    EXPECT_EQ(showOff.seed, 48271);
    EXPECT_EQ(showOff.type, "ShowOff");
    // Show-off overrides the chosen night, rain, laps and opponents. Solo below uses the same
    // choices but keeps the time and weather.
    EXPECT_EQ(showOff.time, "Morning");
    EXPECT_EQ(showOff.weather, "Dry");
    EXPECT_EQ(showOff.laps, 1);
    EXPECT_EQ(showOff.cars.size(), 1u);
    EXPECT_EQ(showOff.decal, -1);
    EXPECT_TRUE(showOff.custom);

    choices.type = kCustomSolo;
    const RaceSpec solo = buildCustomRace(choices, {"a"}, 0, power, random);
    EXPECT_EQ(solo.laps, 99999);
    EXPECT_EQ(solo.time, "Night");
    EXPECT_EQ(solo.weather, "Wet");
    EXPECT_EQ(solo.cars.size(), 1u);
}

TEST(CustomRace, StrongerOpponentsAreDrawnAgainTwentyTimesInAll) {
    CustomChoices choices;
    choices.car = "mine";
    choices.level = 2;
    choices.paint = -1;
    choices.customPaint = true;
    choices.paintName = "Own";
    choices.type = kCustomCircuit;
    choices.laps = 3;
    choices.time = 1;
    choices.opponents = 5;
    int tested = 0;
    const CustomPower power = [&](const std::string& car, std::int32_t, std::int32_t partLevel) {
        if (car == "mine")
            return 100;
        // Counts the strength tests of opponents; the player's own car has returned above.
        ++tested;
        EXPECT_GE(partLevel, 0);
        return 102;  // every car outpowers the player by more than one
    };
    std::minstd_rand random(1);
    const RaceSpec spec = buildCustomRace(choices, {"a", "b", "c"}, 4, power, random);
    ASSERT_EQ(spec.cars.size(), 6u);
    EXPECT_EQ(tested, 20);  // 20 rejected; the rest are taken untested
    EXPECT_TRUE(spec.cars[0].hasPaint);
    EXPECT_EQ(spec.cars[0].paint.name, "Own");
    EXPECT_EQ(spec.cars[5].driver, 5);
    // One draw for the seed, then three per candidate (car, part level, paint): 25 candidates.
    std::minstd_rand expected(1);
    // That makes 76 values. Comparing the next one shows that no draw was added or left out, since
    // either would shift what follows from the same generator.
    expected.discard(1 + 25 * 3);
    EXPECT_EQ(random(), expected());
}

}  // namespace
