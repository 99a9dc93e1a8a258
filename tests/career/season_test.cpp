// A whole season on scripted race outcomes: a new career, its introduction, the garage, a car
// bought, meetings of every kind and a crew challenge, side bets won and lost, pink slips won
// and lost, a leader race booked on the phone and a hosted meeting, each saved through the
// profile store and loaded into a fresh career every other meeting.
#include "career/bet_aftermath.h"
#include "career/bet_talk.h"
#include "career/car_rules.h"
#include "career/career_phone.h"
#include "career/career_race.h"
#include "career/hosting.h"
#include "career/race_result.h"

#include "menus/profile_store.h"
#include "tests/support/career_files.h"
#include "tests/support/game_settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using game::career::BetAftermath;
using game::career::BetTalk;
using game::career::Career;
using game::career::CareerPhone;
using game::career::Hosting;
using game::career::Meeting;
using game::career::RaceOutcome;
using game::career::RaceResult;
using Bytes = std::vector<unsigned char>;

// What one season leaves behind for the test to compare. The saves are kept in the order they were
// written, so two runs match only if they agree at every save and not just at the end.
struct SeasonRun {
    std::vector<Bytes> saves;
    std::set<std::int32_t> kindsRaced;
    int challengesPaid = 0;
    int wins = 0;
    int betsWon = 0;
    int betsLost = 0;
    int pinkSlipsWon = 0;
    int pinkSlipsLost = 0;
    bool leaderRaced = false;
    bool hostedRaced = false;
};

enum class Bet { none, cash, pinkSlip };

// Crews whose meetings the player may go to from the start, show-offs among them.
testing_support::CareerDataFixture seasonTables() {
    auto tables = testing_support::careerTablesInCode({"alpha", "beta", "gamma", "delta"});
    auto& data = *tables.data;
    // The first two rights cost no respect, so they are open from the start; the last two keep
    // real thresholds.
    data.rightsRespect = {0, 0, 300, 400};
    data.playerCollection = {{"beta", {}}};
    data.unlocks = {{0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {0, 3, 1}};
    // Crew 0 is the player's own side, so the loop starts at 1.
    for (int crew = 1; crew < game::career::kCrewCount; ++crew) {
        auto& tablesOf = data.crews[static_cast<std::size_t>(crew)];
        tablesOf.file.probCruising = 0.3f;
        tablesOf.file.respectFactors.fill(1.0f);
        tablesOf.challenges[0] = {0, 90, "alpha", 1500, 0};
    }
    return tables;
}

// Plays one scripted season against a profile store, checking the money, garage and save bytes on
// the way. The career sits behind a pointer because reload replaces it with a fresh one, while the
// random generator is seeded once and handed to both. The store is held by reference and must
// outlive the season. Call play once per object, since it moves the collected results out.
class Season {
public:
    Season(std::shared_ptr<const game::career::CareerData> data, const tarnvale::ProfileStore& store, std::uint32_t seed)
        : data_(std::move(data)), store_(store), random_{seed} {}

    SeasonRun play() {
        career_ = std::make_unique<Career>(data_, random_);
        career_->startNew("Ann");
        EXPECT_EQ(career_->state.player.intro, 1);
        // The introduction is raced in slot 0 before the player owns anything; the garage is still
        // empty after it is opened, so a car must be bought before the meetings below.
        race(0, 0);
        career_->openGarage();
        EXPECT_TRUE(career_->state.garage.empty());
        const std::int32_t before = career_->state.player.money;
        // Read before buying, because the front of the stock is the very car that buyCar(0) takes.
        const std::int32_t price = career_->state.stock.front().price;
        EXPECT_EQ(career_->buyCar(0), 0);
        EXPECT_EQ(career_->state.player.money, before - price);
        save();

        for (int meeting = 0; meeting < 12; ++meeting) {
            // Even meetings are won and odd ones lost, so meeting 8 brings a car in before meeting
            // 9 gives one away. The other way round, the player could be left without a car for
            // meetings 10 and 11.
            if (meeting == 8 || meeting == 9) {
                const int slot = career_->addSpecialEvent(Career::Special::pinkSlip, 3, career_->nextFreeDay(), 0);
                EXPECT_GE(slot, 0);
                race(slot, meeting, Bet::pinkSlip);
            } else if (meeting == 10) {
                race(leaderRaceFromThePhone(), meeting);
                run_.leaderRaced = true;
            } else if (meeting == 11) {
                Hosting host(*career_, career_->nextFreeDay());
                host.meetKind = 4;
                host.district = 1;
                host.startRace();
                const int slot = host.create();
                EXPECT_GE(slot, 0);
                // By the time create returns, the calendar already stands at the hosted day.
                EXPECT_EQ(career_->state.date, host.date);
                race(slot, meeting);
                run_.hostedRaced = true;
            } else if (meeting == 6) {
                // The bought car's model is the challenge car of crew 2.
                const std::int32_t model = game::career::recordCar(career_->state.garage.front(), *data_);
                // The tables are created non-const in seasonTables, so writing through the cast is
                // defined. It alters them for good, which is why the two runs of the test each
                // build their own.
                const_cast<game::career::CareerData&>(*data_).crews[2].challengeCars[0] = model;
                const int slot =
                    career_->addSpecialEvent(Career::Special::challenge, 2, career_->nextFreeDay(), 0);
                EXPECT_GE(slot, 0);
                race(slot, meeting);
            } else {
                // One cash bet falls on an even meeting and one on an odd one, so one is won and
                // one is lost.
                const bool bet = meeting == 2 || meeting == 3;
                race(nextEnterable(bet), meeting, bet ? Bet::cash : Bet::none);
            }
            // Reloading after odd meetings makes the next one start from what the save holds;
            // anything a career keeps outside its saved state is gone by then.
            if (meeting % 2 == 1)
                reload();
        }
        return std::move(run_);
    }

private:
    // The first open meeting the player may enter (with rival cars on the grid when asked),
    // passing days until one comes.
    std::int32_t nextEnterable(bool againstRivals) {
        // Slots are tried in order and a day passes only when none fits, so the choice depends on
        // the career state alone. After 60 days the search gives up.
        for (int day = 0; day < 60; ++day) {
            for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(game::career::kEventSlots); ++slot) {
                const auto& e = career_->state.events[static_cast<std::size_t>(slot)];
                if (e.listed == 0 || e.finished != 0 || e.carsPerCrew > 1 || (againstRivals && e.kind == 2))
                    continue;
                const Meeting look(*career_, slot);
                // The fee must be covered in full, because race expects the balance to drop by
                // exactly that amount.
                if (look.canEnter() && career_->state.player.money >= e.fee)
                    return slot;
            }
            career_->advanceDay();
        }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and slot 0 lets the caller go on.
        ADD_FAILURE() << "no meeting to enter";
        return 0;
    }

    // A crew leader's call answered with a yes books the leader race.
    std::int32_t leaderRaceFromThePhone() {
        CareerPhone phone(*career_, lines_);
        phone.wait = 0.0f;
        // The call is put in by hand, so the crew need not have the respect that would bring it.
        // 321 is the text applyRespect sends for a leader race.
        career_->messages.push_back({2, 321, 4});
        bool rang = false;
        // Up to 100 frames of 0.1 s give the phone ten seconds to ring.
        for (int frame = 0; frame < 100 && !rang; ++frame)
            rang = phone.step(0.1f, "hub");
        EXPECT_TRUE(rang);
        phone.answer();
        EXPECT_TRUE(phone.choose(0));
        const std::int32_t slot = phone.takeBooked();
        EXPECT_GE(slot, 0);
        // The checks on the slot do not stop the function, so a negative slot is raised to 0 to
        // keep the index valid.
        EXPECT_EQ(career_->state.events[static_cast<std::size_t>(std::max(slot, 0))].leaderRace, 1);
        phone.hangUp();
        return std::max(slot, 0);
    }

    // The bet talk run to its agreement, with the save it asks for.
    void strike(Meeting& meeting, Bet bet) {
        // The bet goes to the first grid entry that is not the player's. 0 doubles as the mark for
        // none found, which the assertion below catches; it leaves only strike, and race carries
        // on.
        std::int32_t rival = 0;
        for (const auto& entry : meeting.grid)
            if (entry.crew != 0) {
                rival = entry.crew;
                break;
            }
        ASSERT_NE(rival, 0) << "grid of " << meeting.grid.size() << " kind " << meeting.meetingEvent().kind << " crews "
                            << int(meeting.meetingEvent().crewCount) << " pink " << int(meeting.meetingEvent().pinkSlip);
        meeting.bet.begin(*career_, rival, bet == Bet::cash ? game::career::SideBet::By::playerAsks
                                                             : game::career::SideBet::By::pinkSlip);
        BetTalk talk(*career_, meeting);
        const std::size_t garage = career_->state.garage.size();
        for (int step = 0; step < 10 && !talk.menuReady; ++step)
            talk.advance();
        ASSERT_TRUE(talk.menuReady);
        BetTalk::Item item;
        // Type 6 items are cash bets, of which the one with index 3 is taken, and type 7 is the
        // pink slip. Without a match the default item goes to choose, which is expected to refuse
        // it with 0.
        for (const auto& i : talk.items)
            if (i.type == (bet == Bet::cash ? 6 : 7) && (bet != Bet::cash || i.index == 3))
                item = i;
        EXPECT_NE(talk.choose(item), 0);
        talk.answer(true);
        // takeSave is polled before each step, so the talk does not move past the point where it
        // asks for the save.
        for (int step = 0; step < 10 && !talk.takeSave(); ++step)
            talk.advance();
        ASSERT_TRUE(talk.saveWanted);
        // The staked car is out of the garage while the save is written, so the stored career
        // lacks it. It is back once saved and advance have run, as the size check below shows.
        if (bet == Bet::pinkSlip) {
            EXPECT_EQ(career_->state.garage.size(), garage - 1);
        }
        save();
        talk.saved();
        talk.advance();
        EXPECT_EQ(talk.outcome, 1);
        EXPECT_EQ(career_->state.garage.size(), garage);
        EXPECT_TRUE(meeting.bet.placed);
    }

    // Takes one meeting from travel to save. The order matters: cars are chosen before the grid is
    // built, the bet needs a rival from that grid, and the save comes after the respect is
    // committed and the meeting left, so that it holds the finished state.
    void race(std::int32_t slot, int number, Bet bet = Bet::none) {
        Career& career = *career_;
        career.travelTo(slot);
        Meeting meeting(career, slot);
        // A reference into the career state, not a copy, so the check after leaving sees the
        // finished mark.
        const auto& e = career.state.events[static_cast<std::size_t>(slot)];
        const std::int32_t start = career.state.player.money;
        // Only meetings for which hosted returns true take the fee on entry; for the others the
        // balance must stay as it was.
        const bool paysFee = meeting.hosted();
        EXPECT_TRUE(meeting.canEnter()) << number;
        meeting.enter();
        const std::int32_t afterFee = career.state.player.money;
        EXPECT_EQ(afterFee, paysFee ? start - e.fee : start) << number;
        ASSERT_FALSE(meeting.eligible.empty()) << number;
        const std::int32_t car = meeting.eligible.front();
        if (meeting.needsRepair(car)) {
            // The cost is taken before the repair, which would change it, and cut to whole money
            // as the balance is.
            const auto cost = static_cast<std::int32_t>(meeting.repairCostOf(car));
            EXPECT_TRUE(meeting.repair(car)) << number;
            EXPECT_EQ(career.state.player.money, afterFee - cost) << number;
        }
        ASSERT_TRUE(meeting.chooseCars({car}));
        meeting.buildGrid();
        if (bet != Bet::none)
            strike(meeting, bet);
        // Taken after the bet is struck, so that nothing the talk did to the balance enters the
        // payout sum below.
        const std::int32_t beforeRace = career.state.player.money;
        const Meeting::RaceSettings settings = meeting.startRace();
        const game::career::CareerRace built = game::career::careerRace(career, meeting, settings, routes_);
        EXPECT_EQ(built.entries.size(), meeting.grid.size()) << number;
        EXPECT_EQ(std::count_if(built.entries.begin(), built.entries.end(), [](const auto& entry) { return entry.player; }), 1)
            << number;

        // Scripted: the player wins every other meeting, else comes second or last.
        RaceOutcome outcome;
        outcome.challengePassed = true;
        outcome.showOffPoints = 2000.0f + 100.0f * static_cast<float>(number);
        // Winning means 50 against rivals at 60, 70 and so on. Losing means 65, which is behind
        // the first rival and ahead of the second, so the player is last only with a single rival.
        const bool win = number % 2 == 0;
        float rivalTime = 60.0f;
        for (const auto& entry : meeting.grid) {
            game::career::DriverFinish finish;
            finish.status = 1;
            if (entry.crew == 0) {
                finish.time = win ? 50.0f : 65.0f;
                finish.damage.dents[3] = 0.25f;
                finish.tyreWear = 0.3f;
                finish.brakeWear = 0.2f;
                finish.nitroLeft = 5.0f;
            } else {
                finish.time = rivalTime;
                rivalTime += 10.0f;
            }
            // One finish is added per grid entry, in grid order, so a finish belongs to the car at
            // the same index.
            outcome.finishes.push_back(finish);
        }
        outcome.contacts[3] = 2.0f;
        RaceResult result(career, meeting, outcome);
        const std::int32_t paid = result.payOut();
        const std::int32_t reward = result.payChallenge();
        EXPECT_EQ(career.state.player.money, beforeRace + paid + reward) << number;
        if (bet != Bet::none) {
            // The garage, the bet's result and the balance are read before the scene exists,
            // because creating it already pays a won cash pot. A lost bet takes nothing more here.
            const std::size_t garage = career.state.garage.size();
            const bool wonBet = meeting.bet.won;
            const std::int32_t beforeScene = career.state.player.money;
            BetAftermath scene(career, meeting);
            EXPECT_EQ(career.state.player.money, beforeScene + (wonBet && bet == Bet::cash ? scene.pot : 0)) << number;
            scene.close();
            if (bet == Bet::cash)
                (wonBet ? run_.betsWon : run_.betsLost) += 1;
            else {
                (wonBet ? run_.pinkSlipsWon : run_.pinkSlipsLost) += 1;
                EXPECT_EQ(career.state.garage.size(), wonBet ? garage + 1 : garage - 1) << number;
            }
        }
        run_.challengesPaid += reward > 0 ? 1 : 0;
        run_.wins += result.playerPlace() == 0 ? 1 : 0;
        run_.kindsRaced.insert(e.kind);
        result.close();
        career.commitRespect();
        meeting.leave();
        EXPECT_EQ(e.finished, 1);
        save();
    }

    // Checks two round trips: the store returns the bytes it was given, and reading them into a
    // state and writing that again gives the same bytes. A field written but not read back would
    // show up here.
    void save() {
        const Bytes bytes = game::career::writeCareerSave(career_->state);
        EXPECT_TRUE(store_.writeCareer("Ann", bytes));
        const auto stored = store_.readCareer("Ann");
        EXPECT_TRUE(stored && *stored == bytes);
        EXPECT_EQ(game::career::writeCareerSave(game::career::readCareerSave(bytes)), bytes);
        run_.saves.push_back(bytes);
    }

    void reload() {
        const auto stored = store_.readCareer("Ann");
        ASSERT_TRUE(stored);
        career_ = std::make_unique<Career>(data_, random_);
        career_->load(game::career::readCareerSave(*stored));
        // Writing the loaded state again must reproduce the stored bytes, so loading may not alter
        // any saved value.
        EXPECT_EQ(game::career::writeCareerSave(career_->state), *stored);
    }

    std::shared_ptr<const game::career::CareerData> data_;
    const tarnvale::ProfileStore& store_;
    // Long enough to include text 321, the number used by the leader's call.
    std::vector<std::string> lines_ = std::vector<std::string>(400);
    std::vector<std::string> routes_ = std::vector<std::string>(60, "Route_R1");
    core::CrtRandom random_;
    std::unique_ptr<Career> career_;
    SeasonRun run_;
};

TEST(CareerSeason, AWholeSeasonReplaysExactlyFromItsSeed) {
    testing_support::TempDir dir;
    // The directory is declared first and so is removed last, after the environment is restored
    // and the store is gone.
    testing_support::EnvironmentScope appData{"APPDATA", (dir.path() / "appdata").string()};
    const tarnvale::ProfileStore store((dir.path() / "user").string());
    // The profile must exist before the season starts, because the careers are saved under its
    // name.
    ASSERT_TRUE(store.create({"Ann", "Crew", 0, 0}, {}));

    auto firstTables = seasonTables();
    const SeasonRun first = Season(firstTables.data, store, 2024).play();
    auto secondTables = seasonTables();
    const SeasonRun second = Season(secondTables.data, store, 2024).play();
    // One save after the introduction, one after buying the car and twelve after the meetings make
    // 14; the four bet talks add one each.
    ASSERT_EQ(first.saves.size(), 18u);  // and one during each bet talk
    EXPECT_EQ(first.saves, second.saves);
    EXPECT_EQ(first.betsWon, 1);
    EXPECT_EQ(first.betsLost, 1);
    EXPECT_EQ(first.pinkSlipsWon, 1);
    EXPECT_EQ(first.pinkSlipsLost, 1);
    EXPECT_TRUE(first.leaderRaced);
    EXPECT_TRUE(first.hostedRaced);
    // An exact set, so a change to the tables or the random draws that brings in another kind of
    // meeting fails here.
    EXPECT_EQ(first.kindsRaced, (std::set<std::int32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(first.challengesPaid, 1);
    // The script gives the player the best time in seven races: the introduction and meetings 0,
    // 2, 4, 6, 8 and 10.
    EXPECT_GE(first.wins, 6);
}

}  // namespace
