/*
 * Plays the talk that strikes a side bet and the scene that settles it after the race.
 * SideBet::begin() sets the rival, the stake and the offers; BetTalk::advance() then returns one
 * clip name after another until the menu is ready. There choose() returns the confirmation to ask
 * for, or 0, and answer() replies to it. A struck bet is paid, asks for one save through
 * takeSave(), waits for saved() and ends with outcome 1, a refused one with 2. BetAftermath reads
 * the same bet from the Meeting, pays cash when constructed and clears the bet in close().
 */
#include "career/bet_aftermath.h"
#include "career/bet_talk.h"

#include "tests/support/career_files.h"
#include "tests/support/player_career.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::career::BetAftermath;
using game::career::BetTalk;
using game::career::Career;
using game::career::Meeting;
using game::career::SideBet;

// Gives the tests a career with two cars and a meeting in event 1, in which the player drives car
// 1, the second of the garage.
class BetTalkTest : public testing_support::PlayerCareerTest {
protected:
    BetTalkTest() : PlayerCareerTest(31) {}
    // Built in SetUp, once event 1 is listed. As a member of the derived class it is destroyed
    // before the career it was made from.
    std::unique_ptr<Meeting> meeting;

    // Two tests call this again for each of their rows, so it must put back all it sets: garage,
    // pool, meeting and impatience cycle.
    void SetUp() override {
        PlayerCareerTest::SetUp();
        // The cycle outlives a talk, so without this the clips would depend on the tests run
        // before in the same process.
        game::career::resetImpatienceCycle();
        game::career::CarRecord car;
        car.setId("alpha");
        car.power = 300.0f;
        career.state.garage = {car, car};
        career.garageChanged();
        career.poolRecords = {car};
        career.state.events[1].listed = 1;
        meeting = std::make_unique<Meeting>(career, 1);
        meeting->grid = {{0, 0, 1, 1, "Player"}, {4, 0, 0, 1, "Four"}, {8, 0, 0, 1, "Eight"}};
    }

    // Accepts the name followed by exactly one digit from 1 to 3. The length is compared first, so
    // back() is not reached for an empty clip, and "_DECLINE_BET_LOW1" does not pass for
    // "_DECLINE_BET".
    static bool isPick3(const std::string& clip, const std::string& name) {
        return clip.size() == name.size() + 1 && clip.compare(0, name.size(), name) == 0 && clip.back() >= '1' &&
               clip.back() <= '3';
    }

    // Finds an item by type because positions change when items leave the menu. It returns a copy,
    // which stays valid when the talk rebuilds its list.
    static BetTalk::Item item(const BetTalk& talk, std::int32_t type) {
        for (const BetTalk::Item& i : talk.items)
            if (i.type == type)
                return i;
        // FAIL() returns without a value and so cannot be used in a function that returns an item;
        // ADD_FAILURE() records the failure and lets an empty item go back.
        ADD_FAILURE() << "no item of type " << type;
        return {};
    }
};

TEST_F(BetTalkTest, OffersFollowTheBaseStake) {
    SideBet bet;
    career.state.crews[3].stake = 2050.0f;
    bet.buildOffers(career, 3);
    std::vector<std::int32_t> stakes;
    for (const auto& offer : bet.offers)
        stakes.push_back(offer.stake);
    // Seven offers from 40% to 160% in steps of 20%. A stake of 2050 gives the offers of 2000, so
    // the odd 50 does not show.
    EXPECT_EQ(stakes, (std::vector<std::int32_t>{800, 1200, 1600, 2000, 2400, 2800, 3200}));
    career.state.crews[3].stake = 5000.0f;
    // begin() makes a new list from the new stake: 40% of 5000 is 2000, 160% is 8000. The offers
    // built above must not remain in front of it.
    bet.begin(career, 3, SideBet::By::playerAsks);
    stakes.clear();
    for (const auto& offer : bet.offers)
        stakes.push_back(offer.stake);
    EXPECT_EQ(stakes, (std::vector<std::int32_t>{2000, 3000, 4000, 5000, 6000, 7000, 8000}));
    EXPECT_TRUE(bet.asked[3]);
    // Entry 9 does not stand for the crew asked here; it is set when a rival makes the challenge,
    // as crew 7 does below.
    EXPECT_FALSE(bet.asked[9]);
    career.state.player.intro = 1;
    bet.begin(career, 7, SideBet::By::rivalChallenge);
    // During the introduction the base is 2000. The next test shows that a crew's own stake of
    // 9000 does not change that.
    EXPECT_EQ(bet.baseStake, 2000.0f);
    EXPECT_TRUE(bet.asked[9]);
}

TEST_F(BetTalkTest, RivalChallengeAcceptedDuringTheIntroduction) {
    career.state.player.intro = 1;
    career.state.crews[4].stake = 9000.0f;
    meeting->bet.begin(career, 4, SideBet::By::rivalChallenge);
    BetTalk talk(career, *meeting);
    // Four calls lead to the menu: the greeting, a remark on the car, the suggested bet and the
    // first waiting clip.
    EXPECT_EQ(talk.advance(), "_CHALLENGE_INTRO1");
    EXPECT_TRUE(isPick3(talk.advance(), "_COMMENT_CAR_NEUTRAL"));
    const std::string suggest = talk.advance();
    EXPECT_TRUE(suggest == "_SUGGEST_BET1" || suggest == "_SUGGEST_BET2") << suggest;
    EXPECT_EQ(talk.advance(), "_WAITCYCLE1");
    EXPECT_TRUE(talk.menuReady);
    std::vector<std::int32_t> types;
    for (const auto& i : talk.items)
        types.push_back(i.type);
    // Type 0 accepts, 2 asks for half, 3 for double and 4 pays for a look under the bonnet.
    EXPECT_EQ(types, (std::vector<std::int32_t>{0, 2, 3, 4}));  // no decline during the introduction
    EXPECT_EQ(talk.shownStake(), 2000);
    // Back asks confirmation 4 here, where outside the introduction it asks 2, to decline. A no
    // leaves the menu as it was, so the bet can still be accepted.
    EXPECT_EQ(talk.back(), 4);
    talk.answer(false);
    EXPECT_EQ(talk.choose(item(talk, 0)), 1);
    talk.answer(true);
    // Read after the yes and before the next clip: the 2000 is taken by the advance() that starts
    // the acceptance clip, not by answer().
    const std::int32_t money = career.state.player.money;
    EXPECT_TRUE(isPick3(talk.advance(), "_PLAYER_ACCEPT_CHALLENGE"));
    EXPECT_EQ(career.state.player.money, money - 2000);
    EXPECT_TRUE(meeting->bet.placed);
    EXPECT_EQ(talk.popups.size(), 1u);
    EXPECT_EQ(talk.popups[0].line, 441);
    std::string contact;
    EXPECT_TRUE(talk.takeNewContact(contact));
    EXPECT_EQ(contact, "Driver 4");
    EXPECT_EQ(game::career::phoneContactValues(career.state), (std::vector<std::int32_t>{4}));
    EXPECT_EQ(talk.advance(), "");
    // takeSave() hands the request over once. The caller must then write the save and call
    // saved(), and until it does advance() returns no clip.
    EXPECT_TRUE(talk.takeSave());
    EXPECT_FALSE(talk.takeSave());
    EXPECT_EQ(talk.advance(), "");  // waiting for the save
    talk.saved();
    EXPECT_EQ(talk.advance(), "");
    EXPECT_EQ(talk.outcome, 1);
}

TEST_F(BetTalkTest, TwoRefusedOffersEndTheRequestWithoutPaying) {
    career.state.crews[4].stake = 5000.0f;
    career.state.crews[4].respect = 500;
    meeting->bet.begin(career, 4, SideBet::By::playerAsks);
    // With an acceptance of zero no offer can be taken, whatever the random draw.
    for (auto& offer : meeting->bet.offers)
        offer.acceptance = 0.0f;
    BetTalk talk(career, *meeting);
    const std::int32_t money = career.state.player.money;
    EXPECT_EQ(talk.advance(), "_GREETING1");
    talk.advance();
    EXPECT_TRUE(isPick3(talk.advance(), "_HOW_MUCH"));
    EXPECT_EQ(talk.advance(), "_WAITCYCLE1");
    // One item of type 5 comes before the seven offers, so items[1] is the lowest offer, 2000.
    ASSERT_EQ(talk.items.size(), 8u);
    EXPECT_EQ(talk.items[0].type, 5);
    EXPECT_EQ(talk.choose(talk.items[1]), 1);  // 2000, a low offer
    EXPECT_EQ(talk.shownStake(), 2000);
    talk.answer(true);
    EXPECT_TRUE(isPick3(talk.advance(), "_DECLINE_BET_LOW"));
    // The low offer costs 25 respect, from 500 to 475; the high one below costs 30, from 475 to
    // 445.
    EXPECT_EQ(career.state.crews[4].respect, 475);
    // The refusal of 2000 also removes 3000, 4000 and 5000, leaving the offers above the base
    // stake. Behind the item of type 5 they stand at positions 1 to 3, so items[3] is 8000.
    ASSERT_EQ(meeting->bet.offers.size(), 3u);  // 6000, 7000 and 8000 remain
    EXPECT_EQ(meeting->bet.offers[0].stake, 6000);
    EXPECT_EQ(talk.advance(), "_WAITCYCLE1");
    EXPECT_EQ(talk.choose(talk.items[3]), 1);  // 8000: high
    talk.answer(true);
    EXPECT_TRUE(isPick3(talk.advance(), "_DECLINE_BET"));
    EXPECT_EQ(career.state.crews[4].respect, 445);
    // The second refusal ends the talk without another menu. No save is asked for, since nothing
    // was staked.
    EXPECT_EQ(talk.advance(), "");
    EXPECT_EQ(talk.outcome, 2);
    EXPECT_EQ(career.state.player.money, money);
    EXPECT_FALSE(meeting->bet.placed);
}

TEST_F(BetTalkTest, CrewEightAlwaysDoublesAndNeverHalves) {
    career.state.crews[8].stake = 3000.0f;
    for (const std::int32_t ask : {2, 3}) {
        // Both rounds use one meeting, so the bet of the first must be emptied before the second
        // begins.
        meeting->bet = {};
        meeting->bet.begin(career, 8, SideBet::By::rivalChallenge);
        BetTalk talk(career, *meeting);
        for (int i = 0; i < 4; ++i)
            talk.advance();
        // Asking for half or double needs no confirmation, hence 0; the rival thinks for one clip
        // and replies in the next.
        EXPECT_EQ(talk.choose(item(talk, ask)), 0);
        EXPECT_TRUE(isPick3(talk.advance(), "_THINKING"));
        const std::string reply = talk.advance();
        if (ask == 2) {
            EXPECT_TRUE(isPick3(reply, "_DECLINE_BET_LOW")) << reply;
            EXPECT_TRUE(talk.halfRefused);
        } else {
            EXPECT_TRUE(isPick3(reply, "_ACCEPT_BET")) << reply;
            EXPECT_TRUE(talk.doubled);
            EXPECT_EQ(talk.shownStake(), 6000);
        }
        // Either request uses up both: after one reply neither half nor double is on the menu.
        for (const auto& i : talk.items)
            EXPECT_TRUE(i.type != 2 && i.type != 3);
        if (ask == 3) {
            const std::int32_t money = career.state.player.money;
            talk.choose(item(talk, 0));
            talk.answer(true);
            talk.advance();
            // The doubled stake is what is paid, 2 x 3000 = 6000.
            EXPECT_EQ(career.state.player.money, money - 6000);
        }
    }
}

TEST_F(BetTalkTest, APinkSlipIsSavedWithoutTheCarAndTheEventOver) {
    meeting->bet.begin(career, 4, SideBet::By::pinkSlip);
    // Gives the staked car, the second one, a name of its own, so the checks can tell which car
    // left and which came back.
    career.state.garage[1].setId("beta");
    BetTalk talk(career, *meeting);
    EXPECT_TRUE(talk.carsShown);
    EXPECT_TRUE(isPick3(talk.advance(), "_SUGGEST_PINKSLIP"));
    EXPECT_EQ(talk.shownStake(), 0);
    // The pink slip has its own item, type 7, and its own confirmation, 3; a cash bet is confirmed
    // with 1.
    EXPECT_EQ(talk.choose(item(talk, 7)), 3);
    talk.answer(true);
    EXPECT_TRUE(isPick3(talk.advance(), "_PLAYER_ACCEPT_CHALLENGE"));
    EXPECT_EQ(talk.advance(), "");
    ASSERT_TRUE(talk.takeSave());
    // Writes and reads back the career between takeSave() and saved(), the span in which it is to
    // hold the state with the car already gone and the event finished.
    const auto section = game::career::readCareerSave(game::career::writeCareerSave(career.state));
    ASSERT_EQ(section.garage.size(), 1u);
    EXPECT_EQ(section.garage[0].id(), "alpha");
    EXPECT_EQ(section.events[1].finished, 1);
    talk.saved();
    // saved() undoes this in the running career: beta is back at position 1, so the car number in
    // the player's grid row is right again, and the event is open for the race.
    ASSERT_EQ(career.state.garage.size(), 2u);
    EXPECT_EQ(career.state.garage[1].id(), "beta");
    EXPECT_EQ(career.state.events[1].finished, 0);
    EXPECT_EQ(meeting->grid[0].car, 1);
    talk.advance();
    EXPECT_EQ(talk.outcome, 1);
}

// Back while the acceptance plays, answered Yes if anything is asked (as a player would): a
// struck bet asks nothing and ends as agreed, its stake paid or its car back after the save; Back
// at the menu still asks to decline.
TEST_F(BetTalkTest, BackAfterABetIsStruckAsksNothingAndTheBetStands) {
    // Not an item type, so it cannot be mistaken for a choice; the row goes to Back without
    // accepting anything.
    constexpr std::int32_t kAtTheMenu = -1;
    const struct {
        const char* name;
        SideBet::By by;
        std::int32_t intro;
        std::int32_t accepted;  // the item accepted before Back, or Back at the menu
        std::int32_t asked;     // the confirmation Back asks for
        std::int32_t outcome;
        std::int32_t paid;
        bool placed;
    } rows[] = {
        {"pink slip", SideBet::By::pinkSlip, 0, 7, 0, 1, 0, true},
        {"cash bet", SideBet::By::rivalChallenge, 0, 0, 0, 1, 5000, true},
        {"introduction", SideBet::By::rivalChallenge, 1, 0, 0, 1, 2000, true},
        {"back at the menu", SideBet::By::rivalChallenge, 0, kAtTheMenu, 2, 2, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share the fixture, so each starts from a new garage and meeting. Money is set
        // to 20000 below, so the amount paid can be read from what is left: 15000 after the cash
        // bet, 18000 after the introduction.
        SetUp();
        career.state.events[1].finished = 0;
        career.state.player.intro = row.intro;
        career.state.player.money = 20000;
        career.state.crews[4].stake = 5000.0f;
        career.state.garage[1].setId("beta");
        meeting->bet.begin(career, 4, row.by);
        BetTalk talk(career, *meeting);
        // The limit of eight steps turns a talk that never reaches its menu into a failure at the
        // next line and not an endless loop.
        for (int i = 0; i < 8 && !talk.menuReady; ++i)
            talk.advance();
        ASSERT_TRUE(talk.menuReady);
        if (row.accepted != kAtTheMenu) {
            EXPECT_NE(talk.choose(item(talk, row.accepted)), 0);
            talk.answer(true);
            EXPECT_TRUE(isPick3(talk.advance(), "_PLAYER_ACCEPT_CHALLENGE"));
        }
        // Called once the acceptance clip has started, or straight from the menu in the last row,
        // where it returns 2.
        const std::int32_t asked = talk.back();
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(talk.confirm, row.asked);
        if (asked != 0)
            talk.answer(true);
        for (int i = 0; i < 8 && talk.outcome == 0; ++i) {
            talk.advance();
            if (talk.takeSave()) {
                // Back is tried once more between takeSave() and saved(), when the money or the
                // car has already been taken.
                if (talk.back() != 0) {
                    ADD_FAILURE() << "Back asked while the save was due";
                    talk.answer(true);
                }
                talk.saved();
            }
        }
        EXPECT_EQ(talk.outcome, row.outcome);
        EXPECT_EQ(meeting->bet.placed, row.placed);
        EXPECT_EQ(career.state.player.money, 20000 - row.paid);
        const bool declined = std::any_of(talk.popups.begin(), talk.popups.end(),
                                          [](const BetTalk::Popup& popup) { return popup.line == 439; });
        EXPECT_EQ(declined, row.outcome == 2);
        // Whatever was staked, the player's car is in the garage and the race is still to run.
        std::vector<std::string> garage;
        for (const game::career::CarRecord& car : career.state.garage)
            garage.push_back(car.id());
        EXPECT_EQ(garage, (std::vector<std::string>{"alpha", "beta"}));
        EXPECT_EQ(meeting->grid[0].car, 1);
        EXPECT_EQ(career.state.events[1].finished, 0);
    }
}

// Crew 8's bet of 3000, which it always doubles, with a look under the bonnet for 5000: a stake
// above the cash when the bet is struck takes the cash there is, and the bet is on what it took,
// shown before the yes, won as twice that and given back as that when the race cannot start.
TEST_F(BetTalkTest, AStakeAboveTheCashTakesTheCashAndTheBetIsOnWhatItTook) {
    constexpr std::int32_t kBonnet = 5000;
    // The look is paid first and lowers what is left to bet: 9000 - 5000 leaves 4000 for a double
    // of 6000, so 4000 is taken, and 7000 - 5000 leaves 2000 for the plain 3000. In the first row
    // 20000 covers the full 6000.
    const struct {
        const char* name;
        std::int32_t cash;
        bool bonnet;
        bool doubled;
        std::int32_t taken;
    } rows[] = {
        {"double covered", 20000, false, true, 6000},
        {"bonnet, then double", 9000, true, true, 4000},
        {"bonnet, then the plain stake", 7000, true, false, 2000},
    };
    for (const auto& row : rows) {
        for (const bool won : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (won ? ", won" : ", given back"));
            SetUp();
            career.state.player.money = row.cash;
            career.state.crews[8].stake = 3000.0f;
            meeting->bet.begin(career, 8, SideBet::By::rivalChallenge);
            BetTalk talk(career, *meeting);
            for (int i = 0; i < 8 && !talk.menuReady; ++i)
                talk.advance();
            ASSERT_TRUE(talk.menuReady);
            if (row.bonnet) {
                EXPECT_EQ(talk.choose(item(talk, 4)), 0);
                // Three clips pass before the menu takes the next choice; the fee is gone by then.
                for (int i = 0; i < 3; ++i)
                    talk.advance();
                ASSERT_EQ(career.state.player.money, row.cash - kBonnet);
            }
            if (row.doubled) {
                EXPECT_EQ(talk.choose(item(talk, 3)), 0);
                talk.advance();
                talk.advance();
                ASSERT_TRUE(talk.doubled);
            }
            // Taken after the look, so the sums below concern the bet alone and the 5000 is not
            // expected back.
            const std::int32_t cash = career.state.player.money;
            EXPECT_EQ(talk.shownStake(), row.taken);
            EXPECT_EQ(talk.choose(item(talk, 0)), 1);
            talk.answer(true);
            EXPECT_TRUE(isPick3(talk.advance(), "_PLAYER_ACCEPT_CHALLENGE"));
            EXPECT_EQ(career.state.player.money, cash - row.taken);
            // The bet itself must carry the reduced stake, because both the payout and the refund
            // are worked out from it.
            EXPECT_EQ(meeting->bet.stake, static_cast<float>(row.taken));
            EXPECT_EQ(talk.shownStake(), row.taken);
            // takeSave() is asked only when no clip came back, as the save becomes due after the
            // acceptance has played.
            for (int i = 0; i < 8 && talk.outcome == 0; ++i)
                if (talk.advance().empty() && talk.takeSave())
                    talk.saved();
            ASSERT_EQ(talk.outcome, 1);

            if (won) {
                meeting->bet.won = true;
                const BetAftermath after(career, *meeting);
                // With 4000 taken the pot is 8000. The stake was already paid, so the player ends
                // 4000 above the cash held before the bet.
                EXPECT_EQ(after.pot, 2 * row.taken);
                EXPECT_EQ(career.state.player.money, cash + row.taken);
            } else {
                // giveBack() both reports the stake and returns it to the player, so the money is
                // exactly what it was before the yes.
                EXPECT_EQ(meeting->giveBack().stake, row.taken);
                EXPECT_EQ(career.state.player.money, cash);
            }
        }
    }
}

TEST_F(BetTalkTest, BackWhileTheDeclinePlaysAsksNothingAndTheDeclineCostsItsRespectOnce) {
    meeting->bet.begin(career, 4, SideBet::By::rivalChallenge);
    BetTalk talk(career, *meeting);
    for (int i = 0; i < 8 && !talk.menuReady; ++i)
        talk.advance();
    ASSERT_TRUE(talk.menuReady);
    ASSERT_EQ(talk.back(), 2);
    talk.answer(true);
    EXPECT_TRUE(isPick3(talk.advance(), "_PLAYER_DECLINE_BET"));
    // The decline was confirmed and its clip has started. A second Back must not ask again, since
    // another yes could book the decline twice.
    const std::int32_t again = talk.back();
    EXPECT_EQ(again, 0) << "the decline is playing";
    if (again != 0)
        talk.answer(true);
    for (int i = 0; i < 8 && talk.outcome == 0; ++i)
        talk.advance();
    EXPECT_EQ(talk.outcome, 2);
    EXPECT_EQ(std::count_if(talk.popups.begin(), talk.popups.end(),
                            [](const BetTalk::Popup& popup) { return popup.line == 439; }),
              1);
}

TEST_F(BetTalkTest, ImpatientClipsContinueAcrossTalks) {
    std::vector<std::string> impatient;
    for (int n = 0; n < 5; ++n) {
        meeting->bet = {};
        meeting->bet.begin(career, 4, SideBet::By::rivalChallenge);
        BetTalk talk(career, *meeting);
        for (int i = 0; i < 4; ++i)
            talk.advance();
        // Nine waiting clips pass at the menu without impatience; the tenth is the impatient one.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(talk.advance().find("_IMPATIENT"), std::string::npos);
        impatient.push_back(talk.advance());
    }
    // Each entry comes from a different talk. If a talk kept its own position in the cycle, all
    // five would be the same.
    EXPECT_EQ(impatient, (std::vector<std::string>{"_IMPATIENT2", "_IMPATIENT1", "_IMPATIENT3", "_IMPATIENT2", "_IMPATIENT2"}));
}

// The clips are played from the rival leader's folder among the game's movies, as found there;
// a leader whose folder is unknown plays the bare clip names.
TEST_F(BetTalkTest, TalkAndAftermathPlayFromTheLeadersClipFolder) {
    tables.data->names.leaderFolders[4] = "Kestra";
    meeting->bet.begin(career, 4, SideBet::By::rivalChallenge);
    // The folder comes with its separator, a single backslash written as two in the literal, so a
    // clip name can follow directly.
    EXPECT_EQ(BetTalk(career, *meeting).folder(), "Kestra\\");
    EXPECT_EQ(BetAftermath(career, *meeting).folder(), "Kestra\\");
    meeting->bet = {};
    meeting->bet.begin(career, 8, SideBet::By::rivalChallenge);
    // Crew 8 has no folder in the tables, so the separator stands alone.
    EXPECT_EQ(BetTalk(career, *meeting).folder(), "\\");
}

TEST_F(BetTalkTest, AftermathPaysAWonCashBetAndSettlesPinkSlips) {
    meeting->bet = {};
    // The bet is filled in by hand and no talk has taken the stake. The whole pot, 2 x 2500,
    // therefore shows as a gain of 5000, while the car's record and the winnings count the net
    // 2500.
    meeting->bet.placed = true;
    meeting->bet.rivalCrew = 4;
    meeting->bet.stake = 2500.0f;
    meeting->bet.won = true;
    const std::int32_t money = career.state.player.money;
    BetAftermath won(career, *meeting);
    // The money arrives with the construction of the scene, before any clip is played.
    EXPECT_EQ(career.state.player.money, money + 5000);
    EXPECT_EQ(career.state.garage[1].won, 2500.0f);
    EXPECT_EQ(career.state.player.betWinnings, 2500);
    EXPECT_EQ(won.outcomeLine(), 425);
    EXPECT_TRUE(isPick3(won.advance(), "_LOSES_CASH"));
    won.close();
    EXPECT_FALSE(meeting->bet.placed);
    EXPECT_TRUE(meeting->bet.offers.empty());

    // won is not set here: the loss relies on close() having cleared it together with the rest of
    // the bet. Nothing more is taken now, as the stake of a lost bet is paid when it is struck.
    meeting->bet.placed = true;
    meeting->bet.stake = 2500.0f;
    meeting->bet.rivalCrew = 4;
    BetAftermath lost(career, *meeting);
    EXPECT_EQ(career.state.player.money, money + 5000);
    EXPECT_EQ(lost.outcomeLine(), 426);

    // A pink slip lost with an empty garage.
    career.state.garage.clear();
    career.garageChanged();
    career.state.crews[4].grudge = 2;
    meeting->bet.placed = true;
    meeting->bet.pinkSlip = true;
    meeting->bet.rivalCrew = 4;
    // There is no car left to hand over, so this checks that the loss is still settled: the grudge
    // falls from 2 to 0, the loss is noted and the garage stays empty.
    BetAftermath gone(career, *meeting);
    EXPECT_EQ(gone.advance(), "_WIN_PINKSLIP1");
    gone.close();
    EXPECT_EQ(career.state.crews[4].grudge, 0);
    EXPECT_EQ(career.pinkSlipLost, 1);
    EXPECT_TRUE(career.state.garage.empty());

    // A pink slip won: the rival leader's car in the crew's look, its dents gone.
    career.poolRecords[0].damageMap[9] = 77;
    meeting->bet.placed = true;
    meeting->bet.pinkSlip = true;
    meeting->bet.rivalCrew = 4;
    meeting->bet.won = true;
    BetAftermath taken(career, *meeting);
    EXPECT_EQ(taken.outcomeLine(), 427);
    taken.close();
    ASSERT_EQ(career.state.garage.size(), 1u);
    EXPECT_EQ(career.state.garage[0].damageMap[9], 0);
    // The loss above left the grudge at 0, so winning the car raises it by one.
    EXPECT_EQ(career.state.crews[4].grudge, 1);
    // The rows of the garage must follow the new car without a call from the test.
    EXPECT_EQ(career.garageRows.size(), 1u);
}

TEST_F(BetTalkTest, IntroductionRepairBillIsPaidOnce) {
    // Fractions are dropped, amounts below 10 cost nothing and 5000 is the most: 9.9 gives 0 and
    // not 9, 10.5 gives 10, 7200 gives 5000.
    const std::pair<float, std::int32_t> bills[] = {{9.9f, 0}, {10.5f, 10}, {7200.0f, 5000}, {4999.9f, 4999}};
    for (const auto& [cost, bill] : bills)
        EXPECT_EQ(game::career::introRepairBillFor(cost), bill) << cost;
    tables.data->cars[1].value = 72000;
    // A car of high value dented all over brings the cost above the limit, so the bill is the full
    // 5000.
    career.state.garage[0].damageMap.fill(255);
    career.state.player.intro = 1;
    BetAftermath scene(career, *meeting);
    const std::int32_t money = career.state.player.money;
    EXPECT_EQ(scene.introRepairBill(), 5000);
    EXPECT_EQ(career.state.player.money, money - 5000);
    // The first call takes the money and later ones return 0, so a caller that asks again does not
    // charge the player twice.
    EXPECT_EQ(scene.introRepairBill(), 0);
    EXPECT_EQ(career.state.player.money, money - 5000);
}

}  // namespace
