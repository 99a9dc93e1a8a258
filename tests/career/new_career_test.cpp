/*
 * Checks how a career comes into being, by starting new or by loading a save, and that its saved
 * form is stable. A start fills the state from the data tables and a random generator, so equal
 * seeds must give equal bytes. A load takes over the saved state unchanged and rebuilds what lies
 * outside it, such as the garage rows, the pool and the pending respect. The last test feeds in
 * numbers out of range and then runs the daily rules over them.
 */
#include "career/career.h"

#include "career/advice.h"
#include "tests/support/career_files.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using game::career::Career;
using game::career::CareerState;

class NewCareerTest : public ::testing::Test {
protected:
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha", "beta", "gamma"});

    // Sets up a collection with one name the car table does not have and one written in capitals.
    // The start must skip the first and find beta for the second. The tests call this before
    // startNew, which reads the collection.
    void withStartingCar() {
        assets::Paint paint;
        paint.base = {1.0f, 0.5f, -2.0f};
        tables.data->playerCollection = {{"nowhere", {}}, {"BETA", paint}};
    }
};

TEST_F(NewCareerTest, StartGivesTheStartingStateAndTheIntroduction) {
    withStartingCar();
    core::CrtRandom random{7};
    Career career(tables.data, random);
    career.messages.push_back({});
    // A leftover kind, which the start must replace.
    career.adviceKind = 3;
    career.startNew("Racer");
    const CareerState& s = career.state;
    EXPECT_EQ(s.player.money, 40000);
    EXPECT_EQ(s.player.memberCount, 1);
    EXPECT_EQ(s.player.members[0], 0);
    EXPECT_STREQ(s.crews[0].memberNames[0].data(), "Racer");
    EXPECT_EQ(s.crews[0].respect, 5000);
    EXPECT_EQ(s.crews[0].rights, (std::array<std::int32_t, 4>{1, 1, 0, 1}));
    EXPECT_EQ(s.crews[1].respect, 400);
    // The pending value starts level with the crew's respect; the load test checks the same for
    // each crew.
    EXPECT_EQ(career.pendingRespect[1], 400);
    EXPECT_EQ(s.crews[1].rights, (std::array<std::int32_t, 4>{1, 1, 1, 0}));
    EXPECT_EQ(s.player.intro, 1);
    EXPECT_EQ(career.adviceKind, 13);
    // The wait is random, so only its range is fixed.
    EXPECT_GE(career.phoneWait, 5.0f);
    EXPECT_LE(career.phoneWait, 15.0f);

    const auto& intro = s.events[0];
    EXPECT_EQ(intro.listed, 1);
    EXPECT_EQ(intro.date, (game::career::Date{0, 0}));
    EXPECT_EQ(intro.hostCrew, 1);
    EXPECT_EQ(intro.timeOfDay, 4);
    EXPECT_EQ(intro.weather, 1);
    EXPECT_EQ(intro.laps, 2);
    EXPECT_EQ(intro.route, 11);
    EXPECT_EQ(intro.carsPerCrew, 1);
    EXPECT_EQ(intro.prizes, (std::array<std::int32_t, 3>{5000, 0, 0}));
    EXPECT_EQ(career.openEventCount(), 20);
    // The introduction in slot 0 must come before each other listed event, so no other may share
    // its date.
    for (std::size_t i = 1; i < s.events.size(); ++i)
        if (s.events[i].listed != 0) {
            EXPECT_LT(intro.date, s.events[i].date) << i;
        }

    ASSERT_EQ(s.garage.size(), 1u);  // the unknown car is skipped
    // Red 1.0 gives FF, green 0.5 is 127.5 and rounds up to 80 in hexadecimal, and blue -2.0 is
    // held at 00. The leading FF is the alpha.
    EXPECT_EQ(s.garage[0].baseColour, 0xFFFF8000u);
    EXPECT_EQ(career.garageRows.size(), 1u);
    // The introduction's class follows the power of the starting car. Without a car it is 7, as
    // the next test shows.
    EXPECT_EQ(intro.carClass, tables.data->classOf(s.garage[0].power));
    EXPECT_EQ(career.pool.size(), 260u);
    EXPECT_EQ(s.historyIndex, 1);
    EXPECT_FALSE(s.stock.empty());
}

TEST_F(NewCareerTest, EmptyCollectionGivesAnEmptyGarageAndAClassSevenIntroduction) {
    core::CrtRandom random{7};
    Career career(tables.data, random);
    career.startNew("A Name Longer Than Twenty-Four Letters");
    EXPECT_TRUE(career.state.garage.empty());
    EXPECT_TRUE(career.garageRows.empty());
    EXPECT_EQ(career.state.events[0].carClass, 7);
    // The name is cut to 24 characters, and the string comparison needs the terminating zero after
    // them.
    EXPECT_STREQ(career.state.crews[0].gridNames[0].data(), "A Name Longer Than Twent");
}

TEST_F(NewCareerTest, SameSeedSameCareerAndALoadWritesBackWhatItRead) {
    withStartingCar();
    // Each career has its own generator with the same seed; sharing one would give the second
    // career later draws.
    core::CrtRandom firstRandom{1234};
    core::CrtRandom secondRandom{1234};
    Career first(tables.data, firstRandom);
    Career second(tables.data, secondRandom);
    first.startNew("Racer");
    second.startNew("Racer");
    const auto bytes = game::career::writeCareerSave(first.state);
    EXPECT_EQ(game::career::writeCareerSave(second.state), bytes);

    CareerState saved = game::career::readCareerSave(bytes);
    // A value the start does not give, so that pending respect must come from the loaded state.
    saved.crews[3].respect = 777;
    // The seed differs from the one behind the save: the loaded state must not depend on the
    // generator.
    core::CrtRandom loadRandom{99};
    Career loaded(tables.data, loadRandom);
    loaded.messages.push_back({});
    loaded.load(saved);
    EXPECT_EQ(game::career::writeCareerSave(loaded.state), game::career::writeCareerSave(saved));
    for (std::size_t crew = 0; crew < 9; ++crew)
        EXPECT_EQ(loaded.pendingRespect[crew], loaded.state.crews[crew].respect) << crew;
    EXPECT_EQ(loaded.pendingRespect[3], 777);
    EXPECT_TRUE(loaded.messages.empty());
    EXPECT_EQ(loaded.garageRows.size(), 1u);

    // Loading again into the same career must drop the rows of the garage it held before.
    saved.garage.clear();
    loaded.load(saved);
    EXPECT_TRUE(loaded.garageRows.empty());
    EXPECT_EQ(loaded.pool.size(), 260u);
}

// A section whose stored numbers are all out of range: the rules use each only within its range
// and the loaded state writes back the bytes it was read from.
TEST_F(NewCareerTest, DamagedNumbersAreUsedOnlyWithinTheirRange) {
    withStartingCar();
    core::CrtRandom random{3};
    Career career(tables.data, random);
    career.startNew("Racer");
    CareerState damaged = career.state;
    // Kinds and sponsor slots alternate between too high and too low, so both ends of each range
    // are tried. The host numbers start at 200, far past the nine crews.
    for (std::size_t i = 0; i < damaged.events.size(); ++i) {
        auto& e = damaged.events[i];
        e.listed = 1;
        e.finished = 0;
        e.date = {static_cast<std::int32_t>(i) + 1, 0};
        e.hostCrew = static_cast<std::uint8_t>(200 + i);
        e.kind = i % 2 == 0 ? 99 : -5;
        e.raceKind = 4;
        e.fillCount = 1;
        e.sponsored = 1;
        e.sponsorSlot = i % 2 == 0 ? -7 : 12;
        e.challengeIndex = 250;
        e.carsPerCrew = 200;
        e.carClass = 40;
    }
    // One slot stays unlisted, so the steps below meet a free slot as well.
    damaged.events[29].listed = 0;
    damaged.player.members = {77, -3, 9, 4};
    damaged.player.memberCount = 4;
    damaged.player.unlockSteps.fill(250);
    damaged.player.counters[0] = 65535;
    damaged.historyIndex = 999;
    damaged.contactCount = 40;
    damaged.challengeMarks.fill(-1);
    for (auto& mate : damaged.mates)
        mate.joinCrew = 99;
    const auto bytes = game::career::writeCareerSave(damaged);

    core::CrtRandom other{5};
    Career loaded(tables.data, other);
    loaded.load(game::career::readCareerSave(bytes));
    // The load does not repair the numbers. Each rule has to guard its own use of them, and saving
    // keeps them as they were.
    EXPECT_EQ(game::career::writeCareerSave(loaded.state), bytes);

    loaded.advanceDay();
    loaded.topUp();
    // The results are not looked at here: the calls only have to get through the damaged numbers.
    for (const auto& e : loaded.state.events)
        (void)loaded.entry(e);
    for (int kind = 0; kind <= 13; ++kind) {
        std::int32_t slot = 0;
        game::career::advice::priority(loaded, kind, slot);
    }
    game::career::advice::choose(loaded);
    loaded.sampleHistory();
    // The index was 999. Taking a sample must bring it back into the 50 places of the history.
    EXPECT_GE(loaded.state.historyIndex, 0);
    EXPECT_LT(loaded.state.historyIndex, 50);
    // A contact count of 40 is past the limit, and so counts as a full list. Four members likewise
    // leave no place for a mate.
    EXPECT_FALSE(game::career::addPhoneContact(loaded.state, 0, "New Contact", 1));
    EXPECT_FALSE(loaded.addMate(1, "x"));
    // After all these steps the state must still be one that can be written.
    game::career::writeCareerSave(loaded.state);
}

}  // namespace
