/*
 * Checks the live respect estimate and the remarks made to the player during a career race. The
 * fixture builds a career from tables in code, with nearly all respect factors at zero so that
 * expected sums can be worked by hand; meeting() prepares an event and race() a snapshot of the
 * standings. A test usually builds a RaceRespect on these, calls start(), passes readings to
 * update() with the seconds gone by, then reads the estimate or drains the remarks with
 * takeMessages(). Many remarks come from a change between two readings, so a first reading often
 * serves as the baseline.
 */
#include "career/race_respect.h"

#include "race/race_session.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/career_files.h"
#include "tests/support/race_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::RaceSession;
using game::RespectFeed;
using game::career::Career;
using game::career::Meeting;
using game::career::RaceRespect;
using Reading = game::career::RaceRespect::Reading;

// Line n of the game's text reads "L<n>".
std::vector<std::string> respectLines() {
    std::vector<std::string> lines;
    // The numbered texts let a test tell which line was looked up; 1800 of them reach past the
    // highest index expected here, 1785.
    for (int i = 0; i < 1800; ++i)
        lines.push_back("L" + std::to_string(i));
    return lines;
}

std::vector<std::string> textsOf(const std::vector<RespectFeed::Message>& messages) {
    std::vector<std::string> texts;
    for (const RespectFeed::Message& m : messages)
        texts.push_back(m.text);
    return texts;
}

class RaceRespectTest : public ::testing::Test {
protected:
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha"});
    core::CrtRandom random{5};
    // Members are built in the order they are declared, so tables and random must stay above
    // career, whose initialiser uses both.
    Career career{tables.data, random};

    void SetUp() override {
        career.resetCrews();
        // Only crew 1's circuit respect counts unless a test says otherwise.
        for (auto& crew : tables.data->crews)
            crew.file.respectFactors.fill(0.0f);
        // Index 4 is the circuit's factor. The sums test also sets index 3 for knocks and index 6
        // for the side bet.
        tables.data->crews[1].file.respectFactors[4] = 1.0f;
        for (auto& crew : career.state.crews)
            crew.respect = 100;
    }

    // An entered race of `crews` crews with one car each.
    std::unique_ptr<Meeting> meeting(std::int32_t kind, std::int32_t crews, std::int32_t carsPerCrew = 1) {
        // Meetings share event slot 2, which is cleared first. Flags a test wants on the event
        // must therefore be set after this call, and a Meeting made earlier sees its event change
        // too.
        auto& e = career.state.events[2];
        e = {};
        e.listed = 1;
        e.kind = kind;
        e.raceKind = kind;
        e.hostCrew = 3;
        e.crewCount = static_cast<std::uint8_t>(crews);
        e.carsPerCrew = static_cast<std::uint8_t>(carsPerCrew);
        auto made = std::make_unique<Meeting>(career, 2);
        made->entered = true;
        made->playerDrives = true;
        return made;
    }

    // One car per crew 0..crews-1, the player's crew in `playerPlace` (0-based), all level.
    static Reading race(float time, std::int32_t crews, std::int32_t playerPlace) {
        Reading r;
        r.raceTime = time;
        for (std::int32_t c = 0; c < crews; ++c) {
            // Crews up to the player's place move one place forward to make room for crew 0. With
            // four crews and playerPlace 2, crews 1 and 2 take 0 and 1, the player takes 2 and
            // crew 3 keeps 3; the standings store them one higher, as 1 to 4.
            const std::int32_t place = c == 0 ? playerPlace : c <= playerPlace ? c - 1 : c;
            // Equal distances keep the gap at zero, so gap remarks stay out of a test until it
            // changes raceDistance itself.
            r.standings.push_back({c, place + 1, true, 100000.0f});
            r.finished.push_back(false);
        }
        return r;
    }
};

// Two readings at the same race time move the player up one place, which draws a remark once
// remarks are open. A circuit (kind 4) opens both the estimate and the remarks at 10 s, a sprint
// (kind 5) the estimate at 5 s and the remarks at 10 s, with the limits themselves included.
TEST_F(RaceRespectTest, EstimateAndRemarksWaitForTheirTimeInEachKindOfRace) {
    struct Case {
        std::int32_t kind;
        float time;
        bool shown;
        bool remarks;
    };
    const Case cases[] = {
        {4, 9.9f, false, false},
        {4, 10.0f, true, true},
        {5, 4.9f, false, false},
        {5, 5.0f, true, false},  // a sprint shows the estimate first
        {5, 10.0f, true, true},
    };
    for (const Case& c : cases) {
        auto m = meeting(c.kind, 4);
        RaceRespect feed(career, *m, respectLines(), "Ann");
        feed.start();
        feed.update(race(c.time, 4, 2), nullptr, 0.1f);
        feed.update(race(c.time, 4, 1), nullptr, 0.1f);
        EXPECT_EQ(feed.numberShown(), c.shown) << c.kind << " at " << c.time;
        EXPECT_EQ(!feed.takeMessages().empty(), c.remarks) << c.kind << " at " << c.time;
    }
}

TEST_F(RaceRespectTest, TheIntroductionHidesTheEstimateButKeepsTheRemarks) {
    career.state.player.intro = 1;
    auto m = meeting(4, 4);
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    feed.update(race(12.0f, 4, 2), nullptr, 0.1f);
    feed.update(race(12.1f, 4, 1), nullptr, 0.1f);
    EXPECT_FALSE(feed.numberShown());
    EXPECT_FALSE(feed.shownAtFinish());
    EXPECT_FALSE(feed.takeMessages().empty());
    // The flag is read when shownAtFinish() is called, not when the feed is built, so the same
    // feed changes its answer here.
    career.state.player.intro = 0;
    EXPECT_TRUE(feed.shownAtFinish());
}

// Beyond ten the sum is cut toward zero to a multiple of five: 11 shows as 10, -14 as -10 and 23
// as 20, while 10 and 15 stay as they are.
TEST_F(RaceRespectTest, SumsAreShownExactlyUpToTenThenInStepsOfFive) {
    // Crew 1's circuit place values, its knocks (+3 each through a negative damage factor) and a
    // side bet won against crew 4 give exact sums.
    tables.data->crews[1].file.respectFactors[3] = -10.0f;
    // The side bet's share goes through this factor of crew 7 although the rival is crew 4. It
    // comes to five points per percent staked: 10 for 2 percent, 25 for 5.
    tables.data->crews[7].file.respectFactors[6] = 1.0f;
    struct Case {
        std::int32_t crews;
        std::int32_t place;
        std::int32_t knocks;
        float stakePercent;  // 0: no side bet
        std::int32_t expected;
    };
    const Case cases[] = {
        {6, 2, 0, 2.0f, 10},   // 0 + 10
        {5, 3, 3, 2.0f, 10},   // -8 + 9 + 10 = 11
        {5, 4, 2, 0.0f, -10},  // -20 + 6 = -14
        {6, 2, 5, 0.0f, 15},   // 0 + 15
        {5, 3, 2, 5.0f, 20},   // -8 + 6 + 25 = 23
    };
    for (const Case& c : cases) {
        auto m = meeting(4, c.crews);
        // In the rows with a bet, race() puts crew 4 behind the player, so the bet counts as won.
        // With five crews and place 3, for example, crew 4 comes last.
        if (c.stakePercent > 0.0f) {
            m->bet.placed = true;
            m->bet.rivalCrew = 4;
            m->stakePercent = c.stakePercent;
        }
        RaceRespect feed(career, *m, respectLines(), "Ann");
        feed.start();
        Reading r = race(20.0f, c.crews, c.place);
        r.knocks[1] = c.knocks;
        feed.update(r, nullptr, 0.1f);
        EXPECT_EQ(feed.estimate(), c.expected) << c.crews << " crews, place " << c.place;
    }
}

TEST_F(RaceRespectTest, PlaceChangesAreRemarkedWithThePlayersNameAndOrdinal) {
    auto m = meeting(4, 6);
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    feed.update(race(11.0f, 6, 1), nullptr, 0.1f);
    EXPECT_TRUE(feed.takeMessages().empty());  // the first place seen
    // Gaining a place gives two messages. The general line clears the queue; the one with name,
    // place number and ordinal line follows it and must not clear the queue, or it would remove
    // the first.
    feed.update(race(11.1f, 6, 0), nullptr, 0.1f);
    std::vector<RespectFeed::Message> said = feed.takeMessages();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].text, "L1777");
    EXPECT_TRUE(said[0].positive);
    EXPECT_TRUE(said[0].clearsQueue);
    EXPECT_EQ(said[1].text, "Ann 1L37");
    EXPECT_TRUE(said[1].positive);
    EXPECT_FALSE(said[1].clearsQueue);

    feed.playerName.clear();
    feed.update(race(11.2f, 6, 4), nullptr, 0.1f);
    said = feed.takeMessages();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].text, "L1778");
    EXPECT_FALSE(said[0].positive);
    EXPECT_EQ(said[1].text, "L108 5L40");
    EXPECT_FALSE(said[1].positive);
}

TEST_F(RaceRespectTest, AShowOffMakesNoRemarks) {
    auto m = meeting(2, 4);
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    Reading r = race(30.0f, 4, 2);
    r.showOffTime = 3.0f;
    feed.update(r, nullptr, 0.1f);
    // The player gains two places and ten knocks are added, changes that draw remarks in a
    // circuit; in a show-off the number is shown but nothing is said.
    r = race(31.0f, 4, 0);
    r.knocks[2] = 10;
    feed.update(r, nullptr, 0.1f);
    EXPECT_TRUE(feed.numberShown());
    EXPECT_TRUE(feed.takeMessages().empty());
}

// The pause runs on the seconds passed to update(), not on the race time, which stays at 12
// throughout. After the first remark 2.0 s is too short, while 2.0 + 1.5 = 3.5 s is enough.
TEST_F(RaceRespectTest, OneKnockRemarkAtMostEveryThreeSeconds) {
    auto m = meeting(4, 4);
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    Reading r = race(12.0f, 4, 2);
    // Knocks are running totals per crew, so this reading without any gives the later ones
    // something to rise from.
    feed.update(r, nullptr, 0.1f);
    r.knocks[1] = 2;
    // Two crews' totals rise in the same update, yet a single remark comes out.
    r.knocks[3] = 10;
    feed.update(r, nullptr, 0.1f);
    EXPECT_EQ(textsOf(feed.takeMessages()), std::vector<std::string>{"L1785"});
    r.knocks[2] = 2;
    feed.update(r, nullptr, 2.0f);
    EXPECT_TRUE(feed.takeMessages().empty());
    r.knocks[2] = 4;
    feed.update(r, nullptr, 1.5f);
    const std::vector<RespectFeed::Message> said = feed.takeMessages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, "L1785");
    EXPECT_FALSE(said[0].positive);
    EXPECT_FALSE(said[0].clearsQueue);
}

// Distances are in hundredths of a metre, and a gap step is 100 m cut toward zero, negative when
// the player leads: 25,000 ahead gives -2 and 15,000 behind gives 1.
TEST_F(RaceRespectTest, GapStepsAndTheSideBetRivalAreRemarked) {
    auto m = meeting(4, 3);
    m->bet.placed = true;
    m->bet.rivalCrew = 2;
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    // Leading by 250 m: step -2, the lead grew from nothing; and ahead of the bet's rival.
    Reading r = race(12.0f, 3, 0);
    r.standings[0].raceDistance = 125000.0f;
    feed.update(r, nullptr, 0.1f);
    EXPECT_EQ(textsOf(feed.takeMessages()), (std::vector<std::string>{"L1779", "L1783"}));
    // The lead shrinks within the pause: nothing said.
    r.standings[0].raceDistance = 110000.0f;
    // The lead falls to 100 m, but 4.0 s after the last gap remark is still too soon. The next
    // reading brings the total to 5.5 s, and gap remarks are made again.
    feed.update(r, nullptr, 4.0f);
    EXPECT_TRUE(feed.takeMessages().empty());
    // Now last, 150 m behind: both gap remarks, and behind the rival.
    r = race(20.0f, 3, 2);
    r.standings[0].raceDistance = 85000.0f;
    feed.update(r, nullptr, 1.5f);
    const std::vector<RespectFeed::Message> said = feed.takeMessages();
    // The order is part of the check: place remarks first, then the gap, then the bet's rival.
    // Crew 2 was third behind the player and is now second, ahead of him.
    EXPECT_EQ(textsOf(said), (std::vector<std::string>{"L1778", "Ann 3L39", "L1780", "L1782", "L1784"}));
    ASSERT_EQ(said.size(), 5u);
    EXPECT_FALSE(said[2].positive);
    EXPECT_FALSE(said[3].positive);
    EXPECT_FALSE(said[4].positive);
    EXPECT_EQ(feed.lastGapStep, 1);
}

TEST_F(RaceRespectTest, NoRemarksOnceThePlayersCountedCarsHaveFinished) {
    auto m = meeting(4, 4, 2);
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    Reading r;
    r.raceTime = 40.0f;
    // Written out by hand because race() gives a crew one car. The player's cars stand first and
    // third and both have finished, so the ten knocks below draw no remark.
    r.standings = {{0, 1, true, 0}, {1, 2, true, 0}, {0, 3, true, 0}, {1, 4, true, 0}};
    r.finished = {true, false, true, false};
    r.finishers = 2;
    r.knocks[1] = 10;
    feed.update(r, nullptr, 0.1f);
    EXPECT_TRUE(feed.takeMessages().empty());
    EXPECT_TRUE(feed.numberShown());
    // The count of four crews comes from the meeting, as the standings hold just two.
    EXPECT_EQ(feed.estimate(), 80);  // crew 1's circuit value for the first of four
}

TEST_F(RaceRespectTest, ASprintSeriesPlacesThePlayerByPointsWithTheHeatsBonus) {
    auto m = meeting(5, 3);
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    const std::vector<int> points = {10, 9, 12};
    // Heat places 1, 2, 3 add 6, 4, 2: keys 12 (player), 15, 16 (two rivals ahead).
    Reading r = race(12.0f, 3, 2);
    r.standings[0].place = 3;
    r.standings[1].place = 1;
    r.standings[2].place = 2;
    // The points are matched to the standings by index, and the heat's bonus is added to them.
    // lastPlace counts from 0, so 12 against 15 and 16 is place 2.
    feed.update(r, &points, 0.1f);
    EXPECT_EQ(feed.lastPlace, 2);
    // Without the series' points the heat alone ranks them.
    feed.update(r, nullptr, 0.1f);
    EXPECT_EQ(feed.lastPlace, 2);
    // Swapping first and third gives the player 10 + 6 = 16, level with crew 2's 12 + 4, and
    // leaves crew 1 at 9 + 2 = 11. The tie goes to the lower index.
    r.standings[0].place = 1;
    r.standings[1].place = 3;
    feed.update(r, &points, 0.1f);
    EXPECT_EQ(feed.lastPlace, 0);  // keys 16, 11, 16: the earlier car first
}

TEST_F(RaceRespectTest, GapBeforeFinishOnlyForARaceThePlayerRunsPastItsStart) {
    // The player leads by 50,000 units, or 500 m, so a reported gap is -500. Zero is expected
    // wherever no gap is to be reported.
    const std::vector<RaceSession::Standing> leading = {{0, 1, true, 150000.0f}, {1, 2, true, 100000.0f}};
    struct Case {
        const char* what;
        std::int32_t kind;
        float time;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"circuit", 4, 10.0f, -500}, {"early circuit", 4, 9.9f, 0}, {"sprint", 5, 5.0f, -500},
        {"watched", 4, 20.0f, 0},    {"introduction", 4, 20.0f, 0}, {"challenge", 4, 20.0f, 0},
        {"pink slip", 4, 20.0f, 0},  {"no standings", 4, 20.0f, 0},
    };
    for (const Case& c : cases) {
        auto m = meeting(c.kind, 2);
        const std::string what = c.what;
        career.state.player.intro = what == "introduction" ? 1 : 0;
        // runs() follows these two flags, so the introduction, challenge and pink slip rows still
        // expect true from it while their gap is 0.
        m->entered = m->playerDrives = what != "watched";
        auto& e = career.state.events[2];
        e.challenge = what == "challenge" ? 1 : 0;
        e.pinkSlip = what == "pink slip" ? 1 : 0;
        const std::vector<RaceSession::Standing> standings =
            what == "no standings" ? std::vector<RaceSession::Standing>{} : leading;
        EXPECT_EQ(RaceRespect::gapBeforeFinish(career, *m, standings, c.time), c.expected) << c.what;
        EXPECT_EQ(RaceRespect::runs(*m), what != "watched") << c.what;
    }
}

TEST_F(RaceRespectTest, FollowsALiveRaceSession) {
    auto m = meeting(5, 3);
    RaceSession session(testing_support::makeRaceSpline(), nullptr, 2, 0.0f);
    for (int i = 0; i < 3; ++i) {
        session.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        session.setDriver(i, i, "driver", 0, 0);
    }
    session.placeOnGrid(0);
    session.careerRace = true;
    RaceRespect feed(career, *m, respectLines(), "Ann");
    feed.start();
    const float frame = 1.0f / 60.0f;
    // The loop below adds 90 frames of 1/60 s, or 1.5 s, which takes the race from 9 s past the 10
    // s at which remarks open.
    session.clock = 9.0f;  // the race has run for a while
    physics::VehicleControls controls;
    controls.throttle = 1.0f;
    for (int i = 0; i < 90; ++i) {
        session.update(frame, controls);
        feed.update(session, nullptr, frame);
    }
    EXPECT_TRUE(feed.numberShown());
    // Drops whatever the drive itself drew, so that the knock remark looked for below comes from
    // the contacts added next.
    feed.takeMessages();
    session.crewContacts[2] += 10;
    session.update(frame, controls);
    feed.update(session, nullptr, frame);
    const std::vector<std::string> said = textsOf(feed.takeMessages());
    // Other remarks may come out of the same update, so the text is searched for instead of
    // comparing the whole list.
    EXPECT_NE(std::find(said.begin(), said.end(), "L1785"), said.end());
}

}  // namespace
