/*
 * Tests the career calendar: date arithmetic, filling the meeting list, entry rules, special
 * meetings and the passing of days. CalendarTest gives each test a new Career over data built in
 * code and a generator with a fixed seed. The tests write straight into career->state or
 * tables.data, run a step and read the state back. Where a call must refuse, some also compare
 * random.state, since a refusal that drew a number would shift later draws. topUp needs buildPool
 * first; without a pool it leaves the list empty.
 */
#include "career/career.h"

#include "tests/support/career_files.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using game::career::Career;
using game::career::Date;
using game::career::Event;

class CalendarTest : public ::testing::Test {
protected:
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha", "beta", "gamma"});
    core::CrtRandom random{11};
    // Declared last, so it is destroyed before the tables and the generator it was built with.
    std::unique_ptr<Career> career;

    // Replaces only career. tables and random keep whatever a test did to them, which matters
    // where a test calls SetUp again.
    void SetUp() override {
        career = std::make_unique<Career>(tables.data, random);
        career->resetCrews();
        career->resetMates();
        career->resetPlayer();
    }

    // A listed circuit of crew 2 the player may enter with the one garage car (class 6).
    Event enterableCircuit() {
        career->state.garage = {game::career::CarRecord{}};
        career->state.garage[0].setId("alpha");
        career->state.garage[0].power = 110.0f;
        career->garageChanged();
        career->addMate(0, "Player");
        // With the first right alone the player may go but only watch, and the second lets him
        // enter; the entry test clears them to show both.
        career->state.crews[2].rights = {1, 1, 0, 0};
        Event e;
        e.listed = 1;
        e.kind = 4;
        e.raceKind = 4;
        e.fillCount = 1;
        e.hostCrew = 2;
        e.carsPerCrew = 1;
        e.fee = 100;
        e.carClass = 8;
        return e;
    }

    // Lists one bare meeting a day in month 0, with slot and day equal, so slot 3 holds day 3. It
    // overwrites those slots and leaves the ones from count on alone.
    void listEvents(int count) {
        for (int i = 0; i < count; ++i) {
            Event e;
            e.listed = 1;
            e.date = {i, 0};
            career->state.events[static_cast<std::size_t>(i)] = e;
        }
    }
};

// Days and months count from 0, and months run on past 11 in place of a year, so month 13 has 28
// days like month 1. From {0, 1}, 28 days reach {0, 2} and 730 more are 24 months, giving {0, 26}:
// there are no leap days.
TEST(CareerDates, DaysAndMonthsCountOn) {
    struct Case {
        Date from;
        int days;
        Date expected;
    };
    const Case cases[] = {
        {{30, 0}, 1, {0, 1}},  {{27, 13}, 1, {0, 14}}, {{0, 0}, 59, {0, 2}},
        {{5, 3}, 0, {5, 3}},   {{0, 0}, 365, {0, 12}}, {{0, 1}, 730 + 28, {0, 26}},
    };
    EXPECT_LT((Date{30, 0}), (Date{0, 1}));  // by month, then day
    for (const Case& c : cases) {
        const Date got = game::career::addDays(c.from, c.days);
        EXPECT_EQ(got, c.expected) << c.from.day << "/" << c.from.month << " + " << c.days;
    }
    EXPECT_EQ(game::career::daysInMonth(-1), 31);
    EXPECT_EQ(game::career::daysInMonth(13), 28);
    EXPECT_EQ(game::career::addDays({2147483000, 2147483647}, 5).month, 2147483647);  // held, never wrapped
}

// Twenty open meetings are as many as topUp aims for, so it has nothing to add. Day 3 is taken, so
// tryAddEvent turns it down before drawing. Days 0 to 19 are all listed, which makes day 20 the
// next free one.
TEST_F(CalendarTest, AFullListOrAListedDayDrawsNothing) {
    listEvents(20);
    const auto before = random.state;
    career->topUp();
    EXPECT_EQ(random.state, before);
    EXPECT_FALSE(career->tryAddEvent({3, 0}, false));
    EXPECT_EQ(random.state, before);
    EXPECT_EQ(career->eventOn({3, 0}), 3);
    EXPECT_EQ(career->nextFreeDay(), (Date{20, 0}));
}

// Refusals must end the top-up instead of keeping it trying, and the failure is logged once, not
// once per attempt.
TEST_F(CalendarTest, TopUpGivesUpWhenNoCrewWouldCome) {
    testing_support::LogCapture log;
    career->topUp();  // no pool: every crew refuses every meeting
    EXPECT_EQ(career->openEventCount(), 0);
    EXPECT_EQ(log.count("career: the event list could not be filled", 2), 1);
}

TEST_F(CalendarTest, TopUpFillsTheListWithMeetingsOfTheRivalCrews) {
    career->buildPool();
    career->state.player.intro = 1;
    career->topUp();
    EXPECT_EQ(career->openEventCount(), 20);
    for (const Event& e : career->state.events) {
        if (e.listed == 0)
            continue;
        EXPECT_GE(e.hostCrew, 1);
        EXPECT_LE(e.hostCrew, 8);
        EXPECT_EQ(e.fillCount, 1);
        // With the fixture's figures the fee follows the host's number: crew 3 asks 300.
        EXPECT_EQ(e.fee, 100 * e.hostCrew);
        EXPECT_GE(e.crewCount, 1);
        EXPECT_EQ(e.willing[e.hostCrew], 1);
        EXPECT_NE(e.kind, 2);  // no crew makes show-offs here
    }
}

// A lap of 4.0 gives 4 laps and a distance of 16.0, and one of 10.0 gives 2 laps and 20.0. A lap
// length of zero still gets 2 laps, with distance 0. Crews 0 to 3 bring one car each, hence four
// crews and four cars.
TEST_F(CalendarTest, CircuitLapsFollowTheLapLengthAndFourCrewsPayFirstAndThird) {
    career->state.player.intro = 1;  // one car per crew, no draw for it
    career->addMate(0, "Player");
    tables.data->classPrizeFactors[2] = 1.5f;
    struct Case {
        float lap;
        int laps;
    };
    for (const Case c : {Case{4.0f, 4}, Case{10.0f, 2}, Case{0.0f, 2}}) {
        // Changed after the Career was built, so fillRace has to see the new table on each pass.
        tables.data->crews[1].circuitRoutes = {{7, c.lap}};
        Event e;
        e.kind = 4;
        e.hostCrew = 1;
        e.carClass = 2;
        // Starts above zero to show that fillRace adds to the total instead of setting it: 10 +
        // 1500 + 450 = 1960.
        e.prizeTotal = 10;
        for (int crew : {0, 1, 2, 3})
            e.willing[static_cast<std::size_t>(crew)] = 1;
        career->fillRace(e);
        EXPECT_EQ(e.laps, c.laps) << c.lap;
        EXPECT_FLOAT_EQ(e.distance, c.lap * static_cast<float>(c.laps));
        EXPECT_EQ(e.route, 7);
        EXPECT_EQ(e.crewCount, 4);
        EXPECT_EQ(e.carCount, 4);
        EXPECT_EQ(e.prizes, (std::array<std::int32_t, 3>{1500, 450, 0}));
        EXPECT_EQ(e.prizeTotal, 10 + 1950);
        EXPECT_EQ(e.fillCount, 1);
        EXPECT_EQ(e.prepared, 1);
    }
}

// The unchanged meeting gives reason 6, and each case alters it or the career to reach another
// verdict. Reasons 2, 3 and 5 bar the player from going at all; with the others he may go, even if
// he can't enter.
TEST_F(CalendarTest, EntryGivesEachReasonInTurn) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas can't capture and act only through their two
        // arguments.
        void (*change)(Career&, Event&);
        std::int32_t reason;
        bool mayGo;
    };
    const Case cases[] = {
        {"finished with every right", [](Career& c, Event& e) { e.finished = 1; c.state.crews[2].rights = {1, 1, 1, 1}; }, 5, false},
        {"show-off without a car", [](Career& c, Event& e) { e.kind = 2; c.state.garage.clear(); c.garageChanged(); }, 2, false},
        {"no right to go", [](Career& c, Event&) { c.state.crews[2].rights = {0, 0, 0, 0}; }, 3, false},
        {"a damaged host crew has no rights", [](Career&, Event& e) { e.hostCrew = 200; }, 3, false},
        {"a challenge needs no right", [](Career& c, Event& e) { c.state.crews[2].rights = {}; e.challenge = 1; }, 6, true},
        {"a show-off of crews 1 to 4 without rights", [](Career& c, Event& e) { c.state.crews[2].rights = {}; e.kind = 2; }, 6, true},
        {"too few members", [](Career&, Event& e) { e.carsPerCrew = 2; }, 7, true},
        {"too little money", [](Career&, Event& e) { e.fee = 40001; }, 4, true},
        {"watch only", [](Career& c, Event&) { c.state.crews[2].rights = {1, 0, 0, 0}; }, 0, true},
        {"no car of the class", [](Career&, Event& e) { e.carClass = 3; }, 1, true},
        {"no car of the make", [](Career&, Event& e) { e.make = 4; }, 1, true},
        {"no prototype car", [](Career&, Event& e) { e.prototype = 1; }, 1, true},
        {"may enter", [](Career&, Event&) {}, 6, true},
    };
    for (const Case& c : cases) {
        // enterableCircuit adds a crew member on each call, so members left from earlier cases
        // could hide the one with too few.
        SetUp();
        Event e = enterableCircuit();
        c.change(*career, e);
        const game::career::EntryVerdict v = career->entry(e);
        EXPECT_EQ(game::career::entryReason(v), c.reason) << c.name;
        EXPECT_EQ(game::career::mayGo(v), c.mayGo) << c.name;
    }
}

// The first three calls fail for a taken day, for the player's own crew 0 and for crew 9, which is
// past the last rival, 8. The first success lands in slot 1 because slot 0 is in use.
TEST_F(CalendarTest, SpecialMeetingsNeedAFreeDayAFreeSlotAndARivalCrew) {
    using Special = Career::Special;
    tables.data->crews[4].challenges[1] = {0, 90, "beta", 2500, 0};
    tables.data->crews[4].challengeCars[1] = 2;
    career->addMate(0, "Player");
    career->state.events[0].listed = 1;
    career->state.events[0].date = {9, 0};
    const auto before = random.state;
    EXPECT_EQ(career->addSpecialEvent(Special::leaderRace, 4, {9, 0}, 0), -1);
    EXPECT_EQ(career->addSpecialEvent(Special::leaderRace, 0, {10, 0}, 0), -1);
    EXPECT_EQ(career->addSpecialEvent(Special::leaderRace, 9, {10, 0}, 0), -1);
    EXPECT_EQ(random.state, before);

    const int slot = career->addSpecialEvent(Special::challenge, 4, {10, 0}, 7);
    ASSERT_EQ(slot, 1);
    const Event& challenge = career->state.events[1];
    EXPECT_EQ(challenge.challenge, 1);
    EXPECT_EQ(challenge.challengeIndex, 2);  // clamped; that challenge is none
    // A challenge already won can still be booked and keeps its model, but pays nothing. With the
    // mark cleared again, the same challenge pays its 2500.
    career->state.crews[4].challengesWon[1] = 1;
    const Event& won = career->state.events[static_cast<std::size_t>(career->addSpecialEvent(Special::challenge, 4, {11, 0}, 1))];
    EXPECT_EQ(won.model, 2);
    EXPECT_EQ(won.prizes, (std::array<std::int32_t, 3>{0, 0, 0}));
    career->state.crews[4].challengesWon[1] = 0;
    const int again = career->addSpecialEvent(Special::challenge, 4, {12, 0}, 1);
    EXPECT_EQ(career->state.events[static_cast<std::size_t>(again)].prizes[0], 2500);

    const int leader = career->addSpecialEvent(Special::leaderRace, 5, {13, 0}, 0);
    EXPECT_EQ(career->state.events[static_cast<std::size_t>(leader)].leaderRace, 1);
    EXPECT_EQ(career->state.events[static_cast<std::size_t>(leader)].carsPerCrew, 1);
    EXPECT_EQ(career->state.crews[5].leaderRaceBooked, 1);

    // Fills every slot. No listed meeting is on {40, 2}, so the refusal comes from the full list,
    // and it must not mark crew 6 as booked.
    listEvents(30);
    career->state.crews[6].leaderRaceBooked = 0;
    const auto full = random.state;
    EXPECT_EQ(career->addSpecialEvent(Special::leaderRace, 6, {40, 2}, 0), -1);
    EXPECT_EQ(random.state, full);
    EXPECT_EQ(career->state.crews[6].leaderRaceBooked, 0);
}

TEST_F(CalendarTest, DaysPassClosingTheDaysMeetingAndTravelStopsAtTheSlot) {
    career->buildPool();
    career->state.player.intro = 1;
    career->topUp();
    ASSERT_EQ(career->state.events[0].listed, 1);
    career->state.events[0].date = career->state.date;
    // A marker: if slot 0 still holds -1 after the day has passed, its meeting was not replaced.
    career->state.events[0].prizeTotal = -1;
    career->advanceDay();
    // Closed, so the top-up made its next meeting in that slot.
    EXPECT_NE(career->state.events[0].prizeTotal, -1);
    for (const Event& e : career->state.events)
        EXPECT_FALSE(e.listed != 0 && e.date < career->state.date);
    EXPECT_EQ(career->state.dayCount, 1);
    EXPECT_EQ(career->openEventCount(), 20);  // topped up again

    // Picks the last slot with a later date, which need not be the latest date.
    int far = -1;
    for (std::size_t i = 0; i < career->state.events.size(); ++i)
        if (career->state.events[i].listed != 0 && career->state.date < career->state.events[i].date)
            far = static_cast<int>(i);
    ASSERT_GE(far, 0);
    const Date target = career->state.events[static_cast<std::size_t>(far)].date;
    // The result is the day of the month arrived at, not the number of days travelled.
    EXPECT_EQ(career->travelTo(far), target.day);
    EXPECT_EQ(career->state.date, target);
    EXPECT_EQ(career->state.monthSeen, target.month);
    EXPECT_EQ(career->travelTo(far), target.day);  // today: nothing moves
    EXPECT_EQ(career->state.date, target);
}

}  // namespace

namespace {

TEST_F(CalendarTest, OpeningTheCalendarAddsMeetingsThePlayerCanEnter) {
    career->buildPool();
    // Called for its effect on career; the returned meeting is dropped. It gives rights with crew
    // 2 alone, so the loop below extends them to every crew.
    enterableCircuit();  // a garage car and a crew member
    for (auto& crew : career->state.crews)
        crew.rights = {1, 1, 0, 0};
    career->state.player.raceCount() = 20;
    EXPECT_FALSE(career->openCalendar());
    int enterable = 0;
    for (const Event& e : career->state.events) {
        if (e.listed == 0 || e.kind == 2)
            continue;
        EXPECT_GE(e.date, (Date{2, 0}));
        EXPECT_LE(e.date, (Date{21, 0}));
        const auto v = career->entry(e);
        // The conditional operator binds last, so this adds 1 when the whole condition holds. A
        // meeting the player merely can't afford, reason 4, counts too.
        enterable += game::career::mayGo(v) && (game::career::entryReason(v) == 4 || game::career::entryReason(v) == 6) ? 1 : 0;
    }
    EXPECT_GT(enterable, 5);

    // With high respect and every challenge won, the next opening returns true and sets the part
    // level to 3. The one after returns false, so this is reported once.
    for (auto& crew : career->state.crews) {
        crew.respect = 1000;
        crew.challengesWon = {1, 1, 1};
    }
    EXPECT_TRUE(career->openCalendar());
    EXPECT_EQ(career->state.player.partLevels[17][4], 3);
    EXPECT_FALSE(career->openCalendar());
}

}  // namespace
