#include "career_screens/career_calendar.h"

#include <gtest/gtest.h>

#include "tests/career_screens/career_screen_fixture.h"

namespace {

using frontend::UiCode;
using Rgba = std::array<int, 4>;

Rgba rgba(const scene::UiScreen::Colour& colour) {
    return {static_cast<int>(std::lround(colour[0] * 255)), static_cast<int>(std::lround(colour[1] * 255)),
            static_cast<int>(std::lround(colour[2] * 255)), static_cast<int>(std::lround(colour[3] * 255))};
}

// A career at day 10 (the fourth day of the first shown week, which starts at day 7) with two
// garage cars, every crew's rights, a crew of two and no events but six enterable ones far
// ahead, so that opening the calendar adds none.
class CareerCalendarTest : public career_testing::CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("careercalendar", career_testing::calendarLayout().elements);
        hub = std::make_unique<tarnvale::CareerScreens>(careerRun(careerGame()));
        hub->enter();
        career().state.events = {};
        career().state.garage = {game::career::newCarRecord(*career().data, 1),
                                 game::career::newCarRecord(*career().data, 1)};
        career().garageChanged();
        career().state.garageOpen = 1;
        career().state.player.intro = 0;
        career().state.player.money = 5000;
        career().state.player.memberCount = 2;
        for (auto& crew : career().state.crews)
            crew.rights = {1, 1, 1, 1};
        setToday(10);
        for (int slot = 24; slot < 30; ++slot)
            event(slot, 300 + slot);
        window = open("careercalendar");
    }

    game::career::Career& career() { return *hub->career; }
    tarnvale::CareerCalendar& calendar() { return *hub->calendar; }
    scene::UiScreen& screen() { return *window->screen; }
    void setToday(int day) {
        career().state.dayCount = day;
        career().state.date = game::career::addDays({}, day);
    }
    game::career::Event& event(int slot, int day) { return career_testing::rivalCircuit(career(), slot, day); }
    int step(UiCode code) { return calendar().step(*window, code, sounds); }
    Rgba cellColour(const std::string& id) { return rgba(screen().state(id).colour); }
    tarnvale::CareerCalendar::Point position(const std::string& id) {
        const assets::UiElement* element = screen().window.find(id);
        return {element->x, element->y};
    }

    std::unique_ptr<tarnvale::CareerScreens> hub;
    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerCalendarTest, OpenShowsFiveWeeksFromTodaysWeekWithCellsColouredByEntry) {
    event(0, 11);                               // enterable
    event(1, 12).hostCrew = 3;                  // crew 3 refuses the player
    career().state.crews[3].rights = {0, 0, 0, 0};
    event(2, 13).fee = 999999;                  // too dear: a reservation
    event(3, 14).willing[0] = 1;                // entered
    event(4, 10);                               // today's
    event(5, 20).challenge = 1;

    EXPECT_FALSE(calendar().open(*window, true));
    EXPECT_EQ(calendar().firstDay, 7);
    EXPECT_EQ(calendar().focus->current, "D3-0");
    EXPECT_EQ(calendar().marker.x, position("D3-0").x);
    EXPECT_EQ(calendar().marker.y, position("D3-0").y);
    EXPECT_TRUE(screen().state("SELECT").visible);
    EXPECT_EQ(screen().state("D0-0").text, "8");
    EXPECT_EQ(screen().state("D6-4").text, "11");  // day 41, in the second month
    EXPECT_EQ(screen().state("MONTH_YEAR").text, "L128 L613 1");
    EXPECT_EQ(screen().state("CASH").text, "$5,000");

    EXPECT_EQ(cellColour("D0-0"), (Rgba{0, 0, 0, 250}));        // past
    EXPECT_EQ(cellColour("D3-0"), (Rgba{0, 180, 255, 155}));    // today wins over its event
    EXPECT_EQ(cellColour("D4-0"), (Rgba{50, 255, 50, 155}));
    EXPECT_EQ(cellColour("D5-0"), (Rgba{125, 0, 0, 155}));
    EXPECT_EQ(cellColour("D6-0"), (Rgba{210, 210, 0, 155}));
    EXPECT_EQ(cellColour("D0-1"), (Rgba{255, 255, 255, 155}));
    EXPECT_EQ(cellColour("D1-1"), (Rgba{155, 208, 226, 50}));   // a free day

    // The focused day is today's event: its flyer, crew panel and prompt.
    EXPECT_EQ(calendar().focusedEvent, 4);
    EXPECT_TRUE(screen().state("FLYERMAIN").visible);
    EXPECT_TRUE(screen().state("CD_NAME").visible);
    EXPECT_EQ(screen().state("CD_NAME").text, "Leader 2");
    EXPECT_EQ(screen().state("CD_CREW").text, "L110");
    EXPECT_EQ(screen().state("CD_LOCATION").text, "L576");
    EXPECT_EQ(screen().state("CD_RESPECTS").text, "L298");
    EXPECT_TRUE(screen().state("EnterEventText").visible);
    EXPECT_FALSE(screen().state("HostEventText").visible);

    // A district word that no text line names shows as the game's files write it.
    career().data = career_testing::areaNamedByNoLine(*career().data);
    calendar().fillCrewPanel(*window, 2);
    EXPECT_EQ(screen().state("CD_LOCATION").text, "Area");
}

TEST_F(CareerCalendarTest, CrewPanelStaysHiddenForCrewsOutsideTheRivals) {
    calendar().open(*window, true);
    for (int crew : {0, 9}) {
        calendar().fillCrewPanel(*window, crew);
        EXPECT_FALSE(screen().state("CD_NAME").visible) << crew;
        EXPECT_FALSE(screen().state("CrewInfoBG").visible) << crew;
    }
    career().state.crews[5].respect = 3000;
    calendar().fillCrewPanel(*window, 5);
    EXPECT_TRUE(screen().state("CrewInfoBG").visible);
    EXPECT_EQ(screen().state("CD_RESPECT_METER").value, 1.0f);
    EXPECT_EQ(screen().state("CD_RESPECTS").text, "L301");  // crew 5 values factor 4 most
}

TEST_F(CareerCalendarTest, StepResultsFollowTheFocusedDay) {
    EXPECT_EQ(step(UiCode::Select), 0);  // before the first open: no focus
    event(0, 11);
    event(1, 12).hostCrew = 3;
    career().state.crews[3].rights = {0, 0, 0, 0};
    calendar().open(*window, true);

    EXPECT_EQ(step(UiCode::Back), tarnvale::CareerCalendar::kBack);
    EXPECT_EQ(step(UiCode::Select2), tarnvale::CareerCalendar::kKey);
    EXPECT_EQ(timesPlayed("CLICK"), 1);
    // Today, a free day: nothing to do.
    EXPECT_EQ(step(UiCode::Select), 0);
    later();
    EXPECT_EQ(step(UiCode::Right), 0);
    EXPECT_EQ(timesPlayed("SELECT"), 1);
    EXPECT_EQ(calendar().focusedEvent, 0);
    EXPECT_EQ(step(UiCode::Select), tarnvale::CareerCalendar::kGoToEvent);
    later();
    step(UiCode::Right);
    EXPECT_EQ(step(UiCode::Select), 0);  // refused
    // A free day after today can be hosted.
    later();
    step(UiCode::Right);
    EXPECT_TRUE(calendar().hostOffer);
    EXPECT_EQ(calendar().hostDate, game::career::addDays({}, 13));
    EXPECT_EQ(screen().state("FLYERNOENTRYTEXT2").text, "L1918");
    EXPECT_EQ(step(UiCode::Select), tarnvale::CareerCalendar::kHost);

    // An open pink slip earlier than the focused event is in the way; a hosted meeting of the
    // player's own stops hosting.
    event(2, 11).pinkSlip = 1;
    event(3, 15);
    calendar().focusEvent(*window, 3);
    EXPECT_EQ(step(UiCode::Select), tarnvale::CareerCalendar::kSpecialAhead);
    event(2, 11).hostCrew = 0;
    calendar().focusEvent(*window, 0);
    later();
    step(UiCode::Down);  // day 18, free and after today
    EXPECT_FALSE(calendar().hostOffer);
    EXPECT_EQ(step(UiCode::Select), 0);
}

TEST_F(CareerCalendarTest, ThirdSelectAdvancesADayUnlessASpecialEventIsDueToday) {
    event(0, 10).leaderRace = 1;
    calendar().open(*window, true);
    EXPECT_EQ(step(UiCode::Select3), tarnvale::CareerCalendar::kSpecialAhead);
    EXPECT_EQ(career().state.dayCount, 10);
    career().state.events[0].leaderRace = 0;
    later();
    EXPECT_EQ(step(UiCode::Select3), 0);
    EXPECT_EQ(career().state.dayCount, 11);
    EXPECT_EQ(screen().state("DATE").text, tarnvale::careerDate(career().state.date, lines));
    EXPECT_EQ(timesPlayed("CLICK"), 2);
}

TEST_F(CareerCalendarTest, TheViewScrollsByWeeksAtItsEdgesAndFollowsToday) {
    setToday(14);  // the first shown day is today
    calendar().open(*window, true);
    EXPECT_EQ(calendar().focus->current, "D0-0");
    EXPECT_EQ(step(UiCode::Up), 0);
    EXPECT_EQ(calendar().firstDay, 7);
    EXPECT_EQ(calendar().focus->current, "D0-0");
    later();
    // Now the first shown day is before today: up on the top row only tries to move the focus.
    EXPECT_EQ(step(UiCode::Up), 0);
    EXPECT_EQ(calendar().firstDay, 7);

    // Down on the last row scrolls while the view starts at most 25 days after today.
    for (int i = 0; i < 4; ++i)
        step(UiCode::Down);
    EXPECT_EQ(calendar().focus->current, "D0-4");
    std::vector<int> firstDays;
    for (int i = 0; i < 6; ++i) {
        later();
        step(UiCode::Down);
        firstDays.push_back(calendar().firstDay);
    }
    EXPECT_EQ(firstDays, (std::vector<int>{14, 21, 28, 35, 42, 42}));

    // Days passing out of the top row: the next step moves the view on one week at a time.
    calendar().open(*window, true);
    EXPECT_EQ(calendar().firstDay, 14);
    for (int i = 0; i < 8; ++i)
        career().advanceDay();
    calendar().draw(*window);
    later();
    step(UiCode::None);
    EXPECT_EQ(calendar().firstDay, 21);
    EXPECT_EQ(timesPlayed("CLICK"), 1 + 5 + 1);
    later();
    step(UiCode::None);
    EXPECT_EQ(calendar().firstDay, 21);
}

TEST_F(CareerCalendarTest, ReopeningOnAViewThatStartsAfterTodayFocusesNoCell) {
    event(0, 10);
    calendar().open(*window, true);
    for (int i = 0; i < 4; ++i)
        step(UiCode::Down);
    later();
    step(UiCode::Down);
    ASSERT_EQ(calendar().firstDay, 14);
    calendar().open(*window, false);
    EXPECT_EQ(calendar().firstDay, 14);
    EXPECT_EQ(calendar().focus->current, "BACK_BUT");
    EXPECT_EQ(calendar().focusedEvent, -1);
    EXPECT_FALSE(screen().state("FLYERMAIN").visible);
    EXPECT_EQ(screen().state("MONTH_YEAR").text, "");
    EXPECT_EQ(step(UiCode::Select), 0);
    // Asking for today's week brings it back.
    calendar().open(*window, true);
    EXPECT_EQ(calendar().focus->current, "D3-0");
    EXPECT_EQ(calendar().focusedEvent, 0);
}

TEST_F(CareerCalendarTest, GoToEventTravelsToTheFocusedEvent) {
    event(7, 30);
    calendar().open(*window, true);
    EXPECT_EQ(calendar().goToEvent(), -1);
    calendar().focusEvent(*window, 7);
    EXPECT_EQ(calendar().focus->current, "D2-3");
    EXPECT_EQ(calendar().marker.x, position("D2-3").x);
    EXPECT_EQ(calendar().goToEvent(), 7);
    EXPECT_EQ(career().state.date, game::career::addDays({}, 30));
    EXPECT_EQ(career().state.dayCount, 30);

    // Beyond the shown weeks the view moves to the event's week; past 399 days nothing happens.
    event(8, 100);
    calendar().focusEvent(*window, 8);
    EXPECT_EQ(calendar().firstDay, 98);
    EXPECT_EQ(calendar().focus->current, "D2-0");
    event(9, 30 + 400);
    calendar().focusEvent(*window, 9);
    EXPECT_EQ(calendar().firstDay, 98);
}

TEST_F(CareerCalendarTest, NextEventFindsTheFirstFullyEnterableRaceOfTheKind) {
    event(0, 11).kind = 0;
    event(1, 12).kind = 2;
    event(2, 13).leaderRace = 1;
    event(3, 14).crewCount = 1;
    event(4, 15).pinkSlip = 1;
    event(5, 16).carsPerCrew = 2;
    event(6, 17);
    event(7, 9);  // before today
    calendar().open(*window, true);
    calendar().focusNextEvent(*window, tarnvale::CareerCalendar::kPinkSlip);
    EXPECT_EQ(calendar().focusedEvent, 4);
    calendar().focusNextEvent(*window, tarnvale::CareerCalendar::kTeamRace);
    EXPECT_EQ(calendar().focusedEvent, 5);
    calendar().focusNextEvent(*window, tarnvale::CareerCalendar::kAnyEvent);
    EXPECT_EQ(calendar().focusedEvent, 6);
    EXPECT_EQ(calendar().marker.x, position("D3-1").x);
    // A team race needs the crew to field its drivers.
    career().state.player.memberCount = 1;
    calendar().focusNextEvent(*window, tarnvale::CareerCalendar::kTeamRace);
    EXPECT_EQ(calendar().focusedEvent, 6);
}

TEST_F(CareerCalendarTest, TheMarkerSlidesAlongAWeekAndJumpsBetweenWeeks) {
    calendar().open(*window, true);
    career_testing::FrontEndStandIn frontEnd(
        *window, [this](UiCode code) { return step(code); },
        [this](float dt) { calendar().animate(*window, dt); });
    frontEnd.press({platform::Key::Right});
    EXPECT_EQ(calendar().focus->current, "D4-0");
    // Two frames in: under way, not there.
    const float start = position("D3-0").x, end = position("D4-0").x;
    EXPECT_GT(calendar().marker.x, start);
    EXPECT_LT(calendar().marker.x, end - 0.01f);
    for (int i = 0; i < 20; ++i)
        frontEnd.frame();
    EXPECT_NEAR(calendar().marker.x, end, 0.001f);
    EXPECT_NEAR(screen().state("SELECT").rect[0], end, 0.001f);
    EXPECT_EQ(screen().state("SELECT").rect[2], 0.07f);

    // From the last day of the week to the first of the next: at once.
    for (int i = 0; i < 2; ++i) {
        later();
        frontEnd.press({platform::Key::Right});
    }
    for (int i = 0; i < 20; ++i)
        frontEnd.frame();
    later();
    frontEnd.menuStep(frontEnd.path.step({platform::Key::Right}));
    EXPECT_EQ(calendar().focus->current, "D0-1");
    EXPECT_EQ(calendar().marker.x, position("D0-1").x);
    EXPECT_EQ(calendar().marker.y, position("D0-1").y);
}

}  // namespace
