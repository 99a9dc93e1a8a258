/*
 * Walks the set-up, race and summary pages on which the player plans a meeting of his own, and
 * books it. The pages share one plan: begin makes it for a day, openSetup puts most of its
 * settings back to their start values, and openRace and openSummary show what it holds by then.
 * Tests that write to the plan directly therefore do so after openSetup. Each step returns a
 * Result, and a refused one leaves the number of its text line in host.refusal.
 */
#include "career_screens/career_host_screens.h"

#include <gtest/gtest.h>

#include "career/career.h"
#include "tests/career_screens/host_screen_fixture.h"

namespace {

using frontend::UiCode;
using host_testing::HostScreenTest;
using host_testing::kHostDay;
using Result = tarnvale::CareerHostScreens::Result;

TEST_F(HostScreenTest, SecondBeginKeepsTheRestrictionKindButNotItsMake) {
    host.begin(career, kHostDay);
    host.openSetup(*setup);
    // Two steps right on the kind of restriction take it from 0 to 2. Down moves to the
    // restriction itself, where two more take the make from 1 to 3.
    moveTo(*setup, "CriteriaType");
    setupStep(UiCode::Right);
    setupStep(UiCode::Right);
    setupStep(UiCode::Down);
    setupStep(UiCode::Right);
    setupStep(UiCode::Right);
    ASSERT_EQ(host.plan->restriction, 2);
    ASSERT_EQ(host.plan->make, 3);
    EXPECT_EQ(page(*setup).state("CRITERIATEXT").text, "L196");

    // The second begin is for another day, so the new date shows that the plan was made afresh and
    // the kind of restriction was carried over on purpose.
    host.begin(career, {3, 1});
    EXPECT_EQ(host.plan->restriction, 2);
    EXPECT_EQ(host.plan->make, 1);
    EXPECT_EQ(host.plan->date, (game::career::Date{3, 1}));

    // Opening the set-up again restarts every other setting, the focus stays.
    host.plan->meetKind = 5;
    host.openSetup(*setup);
    EXPECT_EQ(host.plan->meetKind, 3);
    EXPECT_EQ(host.plan->restriction, 2);
    // The focus is where the Down above left it, although the page was opened again.
    EXPECT_TRUE(host.setupFocus->focused("Criteria"));
}

TEST_F(HostScreenTest, SetupPageShowsTheMeetingAndItsSums) {
    career.crewName = "Night Owls";
    host.begin(career, kHostDay);
    host.openSetup(*setup);
    scene::UiScreen& screen = page(*setup);
    EXPECT_EQ(screen.state("CASH").text, "$50,000");
    EXPECT_EQ(screen.state("TYPETEXT").text, "L143");
    EXPECT_EQ(screen.state("LOCATIONTEXT").text, "Night Owls (L576)");
    // The limits come from the same functions the game uses, so this checks how the text is put
    // together and not the limits of class 7.
    EXPECT_EQ(screen.state("BHPTEXT").text, "L611 (" + std::to_string(tarnvale::careerClassLow(7)) + " - " +
                                                std::to_string(tarnvale::careerClassHigh(7)) + "L484)");
    EXPECT_EQ(screen.state("CRITERIATYPETEXT").text, "L184");
    EXPECT_EQ(screen.state("CRITERIATEXT").text, "L164");
    // The text has this colour while there is no restriction to choose, and turns white further
    // down once a kind is set.
    EXPECT_EQ(textColour(screen, "CRITERIATEXT"), 0xff646432u);
    EXPECT_EQ(screen.state("COSTVALUE").text, "$1,000");
    EXPECT_EQ(screen.state("CASHVALUE").text, "$50,000");
    EXPECT_EQ(screen.state("ATTENDANCE").text, "2");
    EXPECT_EQ(textColour(screen, "ATTENDANCE"), 0xffffffffu);
    EXPECT_EQ(screen.state("Type").highlighted, 1);
    EXPECT_EQ(screen.state("Location").highlighted, 0);

    career.crewName.clear();
    moveTo(*setup, "Location");
    setupStep(UiCode::Right);
    setupStep(UiCode::Left);
    EXPECT_EQ(screen.state("LOCATIONTEXT").text, "L108 (L576)");
    setupStep(UiCode::Right);
    EXPECT_EQ(screen.state("LOCATIONTEXT").text, "L109 (L575)");  // crew 1 has no circuit
    // The cost depends on the place: 1000 at the player's own circuit, 2000 at that of crew 1.
    EXPECT_EQ(screen.state("COSTVALUE").text, "$2,000");
    EXPECT_EQ(screen.state("Location").highlighted, 1);
    EXPECT_EQ(screen.state("Type").highlighted, 0);

    moveTo(*setup, "CriteriaType");
    setupStep(UiCode::Right);
    EXPECT_EQ(screen.state("CRITERIATYPETEXT").text, "L185");
    EXPECT_EQ(screen.state("CRITERIATEXT").text, "L189");
    EXPECT_EQ(textColour(screen, "CRITERIATEXT"), 0xffffffffu);
    // One click for each changed value: three on the location and one on the kind of restriction.
    // Moving the focus adds none.
    EXPECT_EQ(timesPlayed("CLICK"), 4);

    // A district, country or make word that no text line names (numbered after the lines) shows
    // as the game's files write it.
    game::career::CareerData& data = *tables.data;
    data.districts = {"none", "L576", "L577", "L578", "L579", "L580", "L581", "L582", "L583", "L584", "Area"};
    data.countries = {"none", "L189", "L190", "L191", "L192", "Vale"};
    data.makes = {"none"};
    // Makes 1 to 17 become L194 to L210, so that make 18, "Quill", is the first one without a text
    // line.
    for (int make = 1; make <= 17; ++make)
        data.makes.push_back("L" + std::to_string(193 + make));
    data.makes.push_back("Quill");
    host.plan->district = 0;
    host.plan->country = 5;
    // Draws the page from the plan as it is. openSetup would put the settings back first and lose
    // the changes made above.
    host.showSetup(*setup);
    EXPECT_EQ(screen.state("LOCATIONTEXT").text, "L108 (Area)");
    EXPECT_EQ(screen.state("CRITERIATEXT").text, "Vale");
    host.plan->restriction = 2;
    host.plan->make = 18;
    host.showSetup(*setup);
    EXPECT_EQ(screen.state("CRITERIATEXT").text, "Quill");
}

TEST_F(HostScreenTest, SetupRefusalsNameTheirReason) {
    // One way to be refused: arrange spoils the plan or the career, and redId names the text that
    // must turn red, or is null where nothing is refused.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int result;
        int refusal;
        const char* redId;
        std::uint32_t red;
    };
    // Each case breaks one requirement and leaves the others met. For the money that is 999, one
    // short of the cost of 1000.
    const Case cases[] = {
        {"fine", [] {}, Result::kNext, 0, nullptr, 0},
        {"no car fits", [this] { host.plan->restriction = 1; career.pool.clear(); }, Result::kRefused, 1996, "BHPTEXT",
         0xffba381du},
        {"no right", [this] { career.state.crews[0].rights[3] = 0; }, Result::kRefused, 477, "LOCATIONTEXT",
         0xffbc381du},
        {"no money", [this] { career.state.player.money = 999; }, Result::kRefused, 478, "CASHVALUE", 0xffbc381du},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases damage the career itself (its pool, rights and money), so each one starts from
        // a new one.
        arrangeHostCareer();
        // Cleared so that a number left by one case cannot pass for the refusal of the next.
        host.refusal = 0;
        host.begin(career, kHostDay);
        host.openSetup(*setup);
        // Runs after openSetup, which would undo a change to the plan, and before showSetup, which
        // colours the texts.
        c.arrange();
        host.showSetup(*setup);
        EXPECT_EQ(setupStep(UiCode::Select), c.result);
        EXPECT_EQ(host.refusal, c.refusal);
        if (c.redId) {
            EXPECT_EQ(textColour(page(*setup), c.redId), c.red);
            EXPECT_EQ(host.line(host.refusal), "L" + std::to_string(c.refusal));
        }
    }
    // The last case still lacks the money: back leaves the page all the same, and a code the page
    // does not use does nothing.
    EXPECT_EQ(setupStep(UiCode::Back), Result::kLeave);
    EXPECT_EQ(setupStep(UiCode::Select2), Result::kStay);
}

TEST_F(HostScreenTest, RacePageShowsRouteLapsCrewsAndPrizesByRaceKind) {
    // The race kind, the steps right on the route and the unit go in; the texts and colours of the
    // race page and the shorter forms on the summary come out.
    struct Case {
        int meetKind;
        int routeSteps;
        bool miles;
        std::string route;
        std::string laps;
        std::uint32_t routeColour;
        std::uint32_t lapsColour;
        std::string summaryRoute;
        std::string summaryLaps;
    };
    const Case cases[] = {
        {4, 0, false, "1", "3 (12.0km)", 0xffffffff, 0xffffffff, "1", "3"},
        {4, 0, true, "1", "3 (7.5m)", 0xffffffff, 0xffffffff, "1", "3"},
        {4, 5, false, "2 (L127)", "3 (9.0km)", 0xffffffff, 0xffffffff, "2 R", "3"},
        {3, 0, false, "1", "1 (3.0km)", 0xffffffff, 0xff646432, "1", "-"},
        {3, 1, false, "1 (L127)", "1 (2.0km)", 0xffffffff, 0xff646432, "1 R", "-"},
        {5, 0, false, "1", "1 (1.5km)", 0xff646432, 0xff646432, "1", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.meetKind) + " route steps " + std::to_string(c.routeSteps));
        host.miles = c.miles;
        host.begin(career, kHostDay);
        host.openSetup(*setup);
        // Set after openSetup, which puts the kind back to 3.
        host.plan->meetKind = c.meetKind;
        host.openRace(*race);
        moveTo(*race, "Route");
        for (int i = 0; i < c.routeSteps; ++i)
            raceStep(UiCode::Right);
        scene::UiScreen& screen = page(*race);
        EXPECT_EQ(screen.state("TYPETEXT").text, "L" + std::to_string(140 + c.meetKind));
        EXPECT_EQ(screen.state("ROUTETEXT").text, c.route);
        EXPECT_EQ(screen.state("LAPSTEXT").text, c.laps);
        EXPECT_EQ(textColour(screen, "ROUTETEXT"), c.routeColour);
        EXPECT_EQ(textColour(screen, "LAPSTEXT"), c.lapsColour);
        // The number of crews can be chosen in the same kinds as the route, so both share one
        // colour.
        EXPECT_EQ(textColour(screen, "NUMCREWTEXT"), c.routeColour);

        host.openSummary(*summary);
        EXPECT_EQ(page(*summary).state("RACE1ROUTE").text, c.summaryRoute);
        EXPECT_EQ(page(*summary).state("RACE1LAPS").text, c.summaryLaps);
    }
}

TEST_F(HostScreenTest, SprintForcesOneCrewAndPrizesShowGroupedAndInThousandsFromAThousand) {
    host.begin(career, kHostDay);
    host.openSetup(*setup);
    host.plan->meetKind = 5;
    host.openRace(*race);
    moveTo(*race, "Crewnum");
    // A step right would normally raise the number, but in a sprint it has to stay at 1.
    raceStep(UiCode::Right);
    scene::UiScreen& screen = page(*race);
    EXPECT_EQ(host.plan->carsPerCrew, 1);
    EXPECT_EQ(screen.state("NUMCREWTEXT").text, "L492");
    EXPECT_EQ(screen.state("PRIZEMONEYTEXT1").text, "1L37 $25,500");
    EXPECT_EQ(screen.state("PRIZEMONEYTEXT2").text, "2L38 $12,000");
    EXPECT_EQ(screen.state("PRIZEMONEYTEXT3").text, "3L39 $999");
    EXPECT_EQ(screen.state("Crewnum").highlighted, 1);

    host.openSummary(*summary);
    scene::UiScreen& sums = page(*summary);
    // The thousands are cut off and not rounded: 25500 shows as $25k. Below a thousand the full
    // sum is shown, as with $999.
    EXPECT_EQ(sums.state("RACE11ST").text, "$25k");
    EXPECT_EQ(sums.state("RACE12ND").text, "$12k");
    EXPECT_EQ(sums.state("RACE13RD").text, "$999");
    EXPECT_EQ(sums.state("RACE1NUMCREW").text, "1");
    EXPECT_EQ(sums.state("EVENT").text, "L145");
    EXPECT_EQ(sums.state("RACE1TYPE").text, "L145");
    EXPECT_EQ(sums.state("LOCATION").text, "L576");

    // The other kinds take the crews setting as chosen.
    host.plan->meetKind = 4;
    host.openRace(*race);
    // The focus is still on the crews setting, so there is no moveTo. One car is L492, and two
    // steps right make it three, L494.
    raceStep(UiCode::Right);
    raceStep(UiCode::Right);
    EXPECT_EQ(screen.state("NUMCREWTEXT").text, "L494");
}

TEST_F(HostScreenTest, SummaryAndRaceRefuseTooLittleMoneyAndSummaryAsksToCreate) {
    host.begin(career, kHostDay);
    host.openSetup(*setup);
    host.openRace(*race);
    EXPECT_EQ(raceStep(UiCode::Select), Result::kNext);
    host.openSummary(*summary);
    EXPECT_EQ(page(*summary).state("ATTENDANCE").text, "2");
    // The summary only asks for the meeting to be created; booking and paying are left to create.
    EXPECT_EQ(summaryStep(UiCode::Select), Result::kCreate);
    EXPECT_EQ(host.cost(), "$1,000");

    career.state.player.money = 10;
    // Opened again so that the page takes in the new cash and colours it.
    host.openRace(*race);
    EXPECT_EQ(textColour(page(*race), "CASHVALUE"), 0xffbc381du);
    EXPECT_EQ(raceStep(UiCode::Select), Result::kRefused);
    EXPECT_EQ(host.refusal, 478);
    // Cleared so that the summary has to set the reason itself and cannot pass on the one from the
    // race page.
    host.refusal = 0;
    host.openSummary(*summary);
    EXPECT_EQ(textColour(page(*summary), "CASHVALUE"), 0xffbc381du);
    EXPECT_EQ(textColour(page(*summary), "ATTENDANCE"), 0xffffffffu);
    EXPECT_EQ(summaryStep(UiCode::Select), Result::kRefused);
    EXPECT_EQ(host.refusal, 478);
    EXPECT_EQ(summaryStep(UiCode::Back), Result::kLeave);
    EXPECT_EQ(raceStep(UiCode::Back), Result::kLeave);
    EXPECT_EQ(summaryStep(UiCode::Up), Result::kStay);
}

TEST_F(HostScreenTest, CreateBooksTheMeetingOnItsDayPaysAndTravelsThere) {
    host.begin(career, kHostDay);
    host.openSetup(*setup);
    host.plan->meetKind = 4;
    host.openRace(*race);
    // Works from the plan alone, without the summary having been opened. The result is the index
    // of the event, or -1 when there is no plan.
    const int slot = host.create();
    // Stops the test here, as a negative slot would index outside the events below.
    ASSERT_GE(slot, 0);
    const game::career::Event& event = career.state.events[static_cast<std::size_t>(slot)];
    EXPECT_EQ(event.listed, 1);
    EXPECT_EQ(event.date, kHostDay);
    EXPECT_EQ(event.hostCrew, 0);
    EXPECT_EQ(event.raceKind, 4);
    // The cost is taken once: 50000 - 1000.
    EXPECT_EQ(career.state.player.money, 49000);
    EXPECT_EQ(career.state.date, kHostDay);
}

TEST_F(HostScreenTest, WithoutAPlanThePagesShowNothingAndStepNothing) {
    // There was no begin, so there is no plan. The pages must bear being opened in this state and
    // leave their texts unset.
    host.openSetup(*setup);
    host.openRace(*race);
    host.openSummary(*summary);
    for (const char* id : {"CASH", "TYPETEXT", "ATTENDANCE"})
        EXPECT_FALSE(page(*setup).state(id).hasText) << id;
    EXPECT_FALSE(page(*summary).state("CASH").hasText);
    for (UiCode code : {UiCode::Select, UiCode::Back, UiCode::Right, UiCode::Down}) {
        EXPECT_EQ(setupStep(code), Result::kStay);
        EXPECT_EQ(raceStep(code), Result::kStay);
        EXPECT_EQ(summaryStep(code), Result::kStay);
    }
    EXPECT_EQ(host.cost(), "");
    EXPECT_EQ(host.create(), -1);
    EXPECT_FALSE(host.map);
    // Even the steps that would otherwise change a value or be refused stay silent.
    EXPECT_TRUE(played.empty());
}

TEST_F(HostScreenTest, RouteChangeLoadsAndSelectsTheNewRouteOnTheMap) {
    // The route models have to be on disk before a page opens, since opening the set-up already
    // builds the map.
    writeRouteModels({"docks", "quay"});
    host.begin(career, kHostDay);
    host.openSetup(*setup);
    ASSERT_TRUE(host.map);
    EXPECT_EQ(host.map->selected, "");
    EXPECT_TRUE(page(*setup).views.count("map3d"));

    host.plan->meetKind = 4;
    host.openRace(*race);
    EXPECT_EQ(host.map->selected, "docks");
    EXPECT_TRUE(host.map->routes.count("docks"));
    // Routes are loaded when they are first chosen, so the second one is not there yet.
    EXPECT_FALSE(host.map->routes.count("quay"));
    moveTo(*race, "Route");
    raceStep(UiCode::Right);
    EXPECT_EQ(host.map->selected, "quay");
    EXPECT_TRUE(host.map->routes.count("quay"));
    // A route of no listed name shows no route.
    raceStep(UiCode::Right);
    EXPECT_EQ(host.map->selected, "");

    // Time passes with no route selected, which the map has to bear.
    host.animate(0.5f);
    host.releaseViews();
    EXPECT_FALSE(host.map);
    // releaseViews dropped the map, and the next page to open builds it again.
    host.openSummary(*summary);
    EXPECT_TRUE(host.map);
}

}  // namespace
