/*
 * Drives the career's phone and the hosting of meetings, two ways by which events get booked. A
 * call goes from waiting to ringing to talking, and the answer chosen either continues or ends it;
 * whatever it booked or changed in respect is then fetched by a separate call. Hosting keeps the
 * settings of a planned meeting, checks and prices them, and on creation writes an event, takes
 * the money and moves the date. The phone reads the career's advice, crews and mates at the moment
 * of the call, so the tests set these first.
 */
#include "career/career_phone.h"
#include "career/hosting.h"

#include "tests/support/career_files.h"
#include "tests/support/player_career.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using game::career::Career;
using game::career::CareerPhone;
using game::career::Hosting;
using game::career::PhoneCall;

class PhoneTest : public testing_support::PlayerCareerTest {
protected:
    PhoneTest() : PlayerCareerTest(41) {}
    std::vector<std::string> lines = std::vector<std::string>(400, "line");

    // Each line is named after its own number, so an expected answer such as "L105" tells directly
    // which text the phone used.
    void SetUp() override {
        PlayerCareerTest::SetUp();
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] = "L" + std::to_string(i);
    }

    // Gives this many cars of one model. As the garage is edited directly, garageChanged has to
    // follow.
    void giveCars(std::size_t count) {
        game::career::CarRecord car;
        car.setId("alpha");
        career.state.garage.assign(count, car);
        career.garageChanged();
    }
};

TEST_F(PhoneTest, CallsQueueOncePerCallerAndRingLowestSlotFirst) {
    CareerPhone phone(career, lines);
    // Without a wait left, only the queue and the window decide when the phone rings.
    phone.wait = 0.0f;
    career.messages = {{2, 321, 5}, {2, 321, 5}};
    phone.deliverCareerMessages();
    // The two messages come from the same crew, so the second makes no second call.
    EXPECT_EQ(std::count(phone.pendingUsed.begin(), phone.pendingUsed.end(), true), 1);
    EXPECT_EQ(phone.pending[0].caller, "D5 (Crew 5)");
    EXPECT_EQ(phone.pending[0].answers, (std::vector<std::string>{"L105", "L106"}));

    // The flags alone say which slots hold a call, so clearing them empties the queue whatever the
    // slots still contain.
    phone.pendingUsed = {};
    PhoneCall later;
    later.caller = "later";
    phone.pending[3] = later;
    phone.pendingUsed[3] = true;
    PhoneCall first;
    first.caller = "first";
    // Slot 3 is taken and the new call goes to slot 0, the lowest free one. It therefore rings
    // before the call that was there earlier.
    phone.post(first);
    EXPECT_TRUE(phone.pendingUsed[0]);
    EXPECT_TRUE(phone.step(0.1f, ""));
    EXPECT_EQ(phone.current.caller, "first");
    EXPECT_EQ(phone.state, CareerPhone::ringingIn);
    phone.answer();
    EXPECT_EQ(phone.state, CareerPhone::talking);
    EXPECT_FALSE(phone.choose(0));  // nothing to decide: the call ends
    EXPECT_EQ(phone.state, CareerPhone::idle);
    // A finished call starts a new wait, so calls do not follow each other at once.
    EXPECT_GE(phone.wait, 5.0f);
}

TEST_F(PhoneTest, SwitchingWindowsEverySecondNeverRings) {
    CareerPhone phone(career, lines);
    phone.wait = 0.0f;
    phone.post(PhoneCall{});
    // Ten frames of 0.1 make one second in each window. That is too short for a ring, and each
    // change starts the count again, so 20 seconds pass in silence.
    for (int second = 0; second < 20; ++second)
        for (int frame = 0; frame < 10; ++frame)
            EXPECT_FALSE(phone.step(0.1f, second % 2 == 0 ? "hub" : "garage"));
    bool rang = false;
    // Staying in one window lets the call through within 30 frames, or three seconds.
    for (int frame = 0; frame < 30 && !rang; ++frame)
        rang = phone.step(0.1f, "hub");
    EXPECT_TRUE(rang);
}

TEST_F(PhoneTest, ContactsAreKeptOncePerNameAndAtMostTwentySix) {
    CareerPhone phone(career, lines);
    EXPECT_TRUE(phone.addContact(0, "Big Al (Crew 1)", 1));
    // Names are compared without regard to case.
    EXPECT_FALSE(phone.addContact(0, "BIG AL (crew 1)", 1));
    // These 25 and the one above make 26, which fills the list. The next is refused though its
    // name is new.
    for (int i = 1; i < 26; ++i)
        EXPECT_TRUE(phone.addContact(1, "Mate " + std::to_string(i), i));
    EXPECT_FALSE(phone.addContact(1, "One too many", 27));
    const auto list = phone.contacts();
    ASSERT_EQ(list.size(), 26u);
    // Contacts keep the order in which they were added, and dialling goes by this position.
    EXPECT_EQ(list[0].name, "Big Al (Crew 1)");
    EXPECT_EQ(list[25].value, 25);
}

TEST_F(PhoneTest, DialledCrewsAndMates) {
    giveCars(2);
    CareerPhone phone(career, lines);
    // The last number is the crew or the mate to reach, and the first tells which of the two it
    // is.
    phone.addContact(0, "Crew Six", 6);
    phone.addContact(1, "Mate Two", 2);
    career.adviceKind = 7;
    career.mateCrew = 6;
    // The advice concerns crew 6, which is the contact at position 0.
    EXPECT_EQ(phone.advisedContact(), 0);
    phone.dial(0);
    EXPECT_EQ(phone.state, CareerPhone::ringingOut);
    EXPECT_EQ(phone.current.answers, (std::vector<std::string>{"L327", "L313"}));
    // With true the call is put through at once, without any time passing; with false it has to
    // ring first.
    EXPECT_TRUE(phone.stepRingOut(0.0f, true));
    EXPECT_FALSE(phone.choose(1));  // the second answer ends the call
    // -1 means that the call booked nothing. Otherwise the value is the slot of the event, as used
    // below.
    EXPECT_EQ(phone.takeBooked(), -1);

    career.adviceKind = 13;
    // This right is what puts the pink-slip challenge among the answers. The same second position
    // that ended the call before now books an event.
    career.state.crews[6].rights[2] = 1;
    phone.dial(0);
    EXPECT_TRUE(phone.stepRingOut(0.0f, true));
    EXPECT_TRUE(phone.choose(1));  // the pink-slip challenge
    EXPECT_EQ(phone.current.speech, 8);
    const std::int32_t booked = phone.takeBooked();
    ASSERT_GE(booked, 0);
    EXPECT_EQ(career.state.events[static_cast<std::size_t>(booked)].pinkSlip, 1);

    // A mate who already belongs to the crew does not pick up, however long it rings: here 100
    // seconds.
    career.state.mates[2].member = 1;
    phone.dial(1);
    EXPECT_TRUE(phone.noAnswer);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(phone.stepRingOut(1.0f, false));
    phone.hangUp();
    // Out of the crew again, the mate answers within 10 seconds, and the first answer brings him
    // in as the second member.
    career.state.mates[2].member = 0;
    phone.dial(1);
    EXPECT_TRUE(phone.stepRingOut(10.0f, false));
    EXPECT_TRUE(phone.choose(0));
    EXPECT_EQ(career.state.player.memberCount, 2);
    EXPECT_EQ(career.state.player.members[1], 2);
}

// A crew's file defines up to three challenges; a slot it leaves empty (kind 4) is not offered,
// and each row takes the challenge it names.
TEST_F(PhoneTest, ACrewsChallengesListOffersOnlyTheChallengesItsFileDefines) {
    giveCars(1);
    auto& crew = tables.data->crews[4];
    // Puts a phone in the middle of a call with crew 4, skipping the dialling, and takes the first
    // answer, which opens the list of challenges. The phone is returned with the list showing.
    const auto askChallenges = [&] {
        CareerPhone phone(career, lines);
        phone.current = {0, "Four", 8, 0, 4, "", {"L331", "L313"}, 4};
        phone.state = CareerPhone::talking;
        EXPECT_TRUE(phone.choose(0));
        return phone;
    };
    // The advice's offer of one challenge (advice 9) lists only the advised slot, unmarked
    // though won; without it (advice 13) every defined slot is listed.
    const struct {
        std::array<std::int32_t, 3> kinds;
        std::array<std::int32_t, 3> won;
        // A challenge's line is 372 plus its kind, so kind 3 gives L375. A star marks one already
        // won, and the last answer is the goodbye.
        std::vector<std::string> answers;
        // The slot behind each answer. With only slot 1 defined, the first answer stands for slot
        // 1, not slot 0. The goodbye has no row.
        std::vector<std::int32_t> rows;
        std::int32_t advice = 13;
        std::int32_t advised = 0;
    } cases[] = {
        {{0, 4, 4}, {0, 0, 0}, {"L372", "L313"}, {0}},
        {{4, 2, 4}, {0, 1, 0}, {"*L374", "L313"}, {1}},
        {{0, 1, 3}, {0, 0, 1}, {"L372", "L373", "*L375", "L313"}, {0, 1, 2}},
        {{4, 4, 4}, {0, 0, 0}, {"L313"}, {}},
        {{0, 1, 3}, {0, 0, 1}, {"L375", "L313"}, {2}, 9, 2},
        {{0, 1, 3}, {0, 0, 0}, {"L373", "L313"}, {1}, 9, 1},
        {{0, 4, 3}, {0, 0, 0}, {"L313"}, {}, 9, 1},
    };
    for (const auto& c : cases) {
        // Both loops over kinds and the advice share one career, so a failure needs the case's own
        // values to be found.
        SCOPED_TRACE(::testing::PrintToString(c.kinds) + " advice " + std::to_string(c.advice) + " slot " +
                     std::to_string(c.advised));
        for (std::size_t k = 0; k < 3; ++k)
            crew.challenges[k].kind = c.kinds[k];
        career.state.crews[4].challengesWon = c.won;
        career.adviceKind = c.advice;
        career.challengeNumber = c.advised;
        const CareerPhone phone = askChallenges();
        EXPECT_EQ(phone.current.answers, c.answers);
        EXPECT_EQ(phone.challengeRows, c.rows);
    }
    // Back to the plain list; otherwise the rest of the test would see only the advised slot.
    career.adviceKind = 13;

    // The one row of a crew whose second slot holds its challenge books that challenge; the
    // goodbye after it ends the call.
    crew.challenges = {};
    // The other slots keep their default, which must count as empty for the first answer to mean
    // slot 1.
    crew.challenges[1].kind = 0;
    // The challenge names a model that the player has in the garage.
    crew.challengeCars[1] = career.garageRows.at(0).model;
    career.state.crews[4].challengesWon = {0, 0, 0};
    CareerPhone taking = askChallenges();
    EXPECT_TRUE(taking.choose(0));
    EXPECT_EQ(taking.current.speech, 9);
    const std::int32_t booked = taking.takeBooked();
    ASSERT_GE(booked, 0);
    // The booked event carries the slot number, not the position of the answer.
    EXPECT_EQ(career.state.events[static_cast<std::size_t>(booked)].challengeIndex, 1);
    CareerPhone leaving = askChallenges();
    EXPECT_FALSE(leaving.choose(1));
    EXPECT_EQ(leaving.takeBooked(), -1);
}

TEST_F(PhoneTest, DecliningALeaderKeepsItsRespectWithinNineHundred) {
    // Declining brings respect down to 900 at most: 950 loses 50, while 400 is already below and
    // loses nothing.
    for (const auto& [respect, change] : {std::pair{950, -50}, std::pair{400, 0}}) {
        CareerPhone phone(career, lines);
        career.state.crews[3].respect = respect;
        phone.current = {0, "Three", 2, 1, 3, "L321", {"L105", "L106"}, 3};
        phone.state = CareerPhone::talking;
        EXPECT_TRUE(phone.choose(1));
        CareerPhone::RespectChange taken;
        ASSERT_TRUE(phone.takeRespectChange(taken));
        EXPECT_FLOAT_EQ(taken.amount, static_cast<float>(change));
        EXPECT_EQ(career.state.crews[3].respect, respect + change);
        // The change is handed out once. Reading it again finds nothing, so it cannot be shown
        // twice.
        EXPECT_FALSE(phone.takeRespectChange(taken));
    }
}

TEST_F(PhoneTest, PinkSlipOffersComeAfterEnoughMeetings) {
    giveCars(2);
    career.state.player.money = 40001;
    for (int crew : {1, 8}) {
        career.state.crews[static_cast<std::size_t>(crew)].rights[2] = 1;
        career.state.crews[static_cast<std::size_t>(crew)].grudge = 2;
    }
    career.state.crews[8].meetingsSeen = 10;
    // The number of meetings needed depends on the crew: 10 are enough for crew 8, while crew 1
    // gets no call at 16 and does at 17.
    career.state.crews[1].meetingsSeen = 16;
    CareerPhone phone(career, lines);
    phone.pinkSlipOffers();
    EXPECT_EQ(std::count(phone.pendingUsed.begin(), phone.pendingUsed.end(), true), 1);
    EXPECT_EQ(phone.pending[0].speaker, 8);
    // An offer sets the crew's count back to 0, so the second round brings crew 1 alone and not
    // crew 8 again.
    EXPECT_EQ(career.state.crews[8].meetingsSeen, 0);
    career.state.crews[1].meetingsSeen = 17;
    phone.pinkSlipOffers();
    EXPECT_EQ(phone.pending[1].speaker, 1);
    EXPECT_EQ(phone.pending[1].topic, 5);
}

// Adds nothing to the phone fixture; it only gives the hosting tests a suite name of their own.
class HostingTest : public PhoneTest {};

TEST_F(HostingTest, SettingsMoveWithinTheirRules) {
    Hosting host(career, {5, 1});
    struct Case {
        Hosting::Setting setting;
        std::int32_t step;
        // A pointer to the member to check, so one table can cover settings kept in different
        // fields.
        std::int32_t Hosting::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        {Hosting::Setting::carClass, 1, &Hosting::carClass, 6},
        {Hosting::Setting::raceKind, 1, &Hosting::raceKind, 3},  // not a sprint meeting: nothing
        {Hosting::Setting::meetKind, 5, &Hosting::meetKind, 5},
        {Hosting::Setting::raceKind, 1, &Hosting::raceKind, 4},
        {Hosting::Setting::prizeTier, 9, &Hosting::prizeTier, 6},
        {Hosting::Setting::prizeTier, 1, &Hosting::prizeTier, 6},
        {Hosting::Setting::countryOrMake, 1, &Hosting::country, 1},  // no restriction
        {Hosting::Setting::restriction, 1, &Hosting::restriction, 1},
        {Hosting::Setting::countryOrMake, 9, &Hosting::country, 4},
        {Hosting::Setting::carsPerCrew, -3, &Hosting::carsPerCrew, 1},
    };
    // The rows run in order on one host and build on each other. The race kind stays at 3 until
    // the meeting kind is 5 and then moves to 4; the prize tier stops at 6 and stays there; the
    // country moves only once a restriction is set.
    for (const Case& c : cases) {
        host.change(c.setting, c.step);
        EXPECT_EQ(host.*c.field, c.expected) << static_cast<int>(c.setting);
    }
    // Even from below the range, a step down ends at the lowest class, 1.
    host.carClass = 0;
    host.change(Hosting::Setting::carClass, -1);
    EXPECT_EQ(host.carClass, 1);
}

TEST_F(HostingTest, ChecksPricesAndWhoComes) {
    tables.data->hostTrackCosts = {1000, 2000, 3000};
    tables.data->hostPrizeTiers = {{100, 50, 10}};
    Hosting host(career, {5, 1});
    host.district = 2;
    // District 2 costs 3000, so the player is short by 1.
    career.state.player.money = 2999;
    EXPECT_EQ(host.meetError(), 2);  // money first, even without the district's right
    career.state.player.money = 5000;
    EXPECT_EQ(host.meetError(), 1);
    // The right to host is read from the crew with the district's number.
    career.state.crews[2].rights[3] = 1;
    career.state.crews[2].respect = 1000;
    EXPECT_EQ(host.meetError(), 0);
    host.restriction = 2;
    // The pool was never built here, so no crew has a car that would meet the restriction.
    EXPECT_EQ(host.meetError(), 5);  // no pool
    host.prizeTier = 0;
    EXPECT_EQ(host.prizes(), (std::array<std::int32_t, 3>{100, 50, 10}));
    // The table has only one tier. A tier past its end pays nothing and must not be read.
    host.prizeTier = 3;
    EXPECT_EQ(host.prizes(), (std::array<std::int32_t, 3>{0, 0, 0}));
    std::array<bool, 9> answers = {};
    // Returns how many crews come and marks them by crew number: here crews 1 and 2.
    EXPECT_EQ(host.attendance(&answers), 2);
    EXPECT_EQ(answers, (std::array<bool, 9>{false, true, true, false, false, false, false, false, false}));
}

TEST_F(HostingTest, CreateBooksTheMeetingAndTravelsToIt) {
    tables.data->hostLaps = {2, 3, 4, 5};
    tables.data->hostTrackCosts.assign(9, 700);
    for (auto& crew : career.state.crews)
        crew.rights[1] = 1;
    // Built first, because the rivals' cars are taken from the pool.
    career.buildPool();
    Hosting circuit(career, {3, 0});
    circuit.meetKind = 4;
    circuit.district = 1;
    circuit.startRace();
    // This is an index into the lap choices, not a number of laps: choice 3 of 2, 3, 4, 5 gives 5
    // laps, and 5 times 2.5 km gives the distance of 12.5.
    circuit.lapsChoice = 3;
    circuit.carsPerCrew = 3;
    EXPECT_FLOAT_EQ(circuit.routeKm(), 2.5f);
    const std::int32_t money = career.state.player.money;
    const std::int32_t slot = circuit.create();
    ASSERT_GE(slot, 0);
    const auto& e = career.state.events[static_cast<std::size_t>(slot)];
    EXPECT_EQ(e.laps, 5);
    EXPECT_FLOAT_EQ(e.distance, 12.5f);
    EXPECT_EQ(e.crewCount, 2);
    // Two crews with three cars each.
    EXPECT_EQ(e.carCount, 6);
    EXPECT_EQ(career.state.player.money, money - 700);
    // Creating the meeting also moves the career to its date, so the player is there at once.
    EXPECT_EQ(career.state.date, (game::career::Date{3, 0}));
    EXPECT_EQ(career.state.player.lastHostedKind, 4);

    Hosting sprint(career, {9, 0});
    sprint.meetKind = 5;
    sprint.startRace();
    const std::int32_t sprintSlot = sprint.create();
    ASSERT_GE(sprintSlot, 0);
    // A sprint meeting has room for three crews at most.
    EXPECT_LE(career.state.events[static_cast<std::size_t>(sprintSlot)].crewCount, 3);

    // With each slot listed there is nowhere to put a meeting. The free slot must be found before
    // anything is paid or drawn, so that a failed creation leaves the money and the generator as
    // they were.
    for (auto& event : career.state.events)
        event.listed = 1;
    const std::int32_t before = career.state.player.money;
    const auto draws = random.state;
    EXPECT_EQ(Hosting(career, {20, 0}).create(), -1);
    EXPECT_EQ(career.state.player.money, before);
    EXPECT_EQ(random.state, draws);
}

}  // namespace
