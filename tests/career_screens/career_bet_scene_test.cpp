/*
 * Plays the wager talk before a race and its aftermath against a real window and movie player. The
 * meeting's bet is begun first, then open() or openAftermath() fills the window, and each step
 * passes one input code and draws one frame. step() returns a code for what the caller has to do
 * next, such as asking a question, saving or ending the talk, while the aftermath returns true
 * when it is over. The talk, the scene, the window and the player share the current clip: the
 * scene chooses it, the window passes it on and the player runs it.
 */
#include "career_screens/career_bet_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "career/career_state.h"
#include "core/text.h"
#include "tests/career_screens/race_day_fixture.h"
#include "tests/support/media_files.h"
#include "ui/menu.h"
#include "views/movie_player.h"

namespace {

using frontend::UiCode;
using game::career::SideBet;
using tarnvale::CareerBetScene;

constexpr float kTalkStep = 1.0f / 60.0f;

// The wager talk over the real movie player: the leader's greeting is a red clip of half a
// second made by ffmpeg; every other clip the talk asks for has no file.
class CareerBetSceneTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        RaceDayTest::SetUp();
        layout("careerbet", testing_support::betTalkLayout(tarnvale::kBetRivalNameElement).elements);
        layout("careerbet_tagged", testing_support::betTalkLayout("TAG_RIVAL").elements);
        window = open("careerbet");
        writeViewArchives();
        std::filesystem::create_directories(dir.path() / "movies");
        // Ten frames a second for 0.5 s give a clip of five frames, long enough to be seen playing
        // and short enough to wait for.
        testing_support::makeMedia(dir.path() / "movies", "_GREETING1.webm",
                                   "-f lavfi -i color=c=red:s=32x16:r=10:d=0.5 -c:v libvpx -b:v 1M ");
        player = std::make_unique<play::MoviePlayer>(device, settings.gameFolder);
        scene = std::make_unique<CareerBetScene>(device, settings.gameFolder, lines, false);
        drive();
        setGrid({{0, 0}, {2, 0}, {3, 0}});
    }
    void TearDown() override {
        // The scene and the player were built on the base fixture's device, so they are released
        // before the base class takes its parts down.
        scene.reset();
        player.reset();
        RaceDayTest::TearDown();
    }

    // One menu step of the talk, then one frame: the window hands its movie to the player.
    int talk(UiCode code = UiCode::None) {
        later();
        // The step comes before the frame: a clip chosen in this step reaches the player in the
        // same call, so its name can be checked right after talk().
        const int result = scene->step(*window, *player, code, sounds, kTalkStep);
        frame();
        return result;
    }
    bool after(UiCode code = UiCode::None) {
        later();
        const bool done = scene->stepAftermath(*window, *player, code, sounds);
        frame();
        return done;
    }
    void frame() {
        clock += kTalkStep;
        // draw() hands the window's movie to the player, so it has to run before advance(), which
        // moves that movie on. animate() comes last and has therefore run once by the time talk()
        // returns.
        window->draw(device, *player, 1280, 720, clock, kTalkStep);
        player->advance(kTalkStep);
        scene->animate(*window, kTalkStep);
    }
    // Steps until the talk reports something or waits for a choice.
    int talkUntilReport() {
        for (int i = 0; i < 200; ++i) {
            // A result of 0 means that nothing was reported, so the loop goes on. The caller gets
            // the first other code, 0 once the menu waits for a choice, or -1 if neither came
            // within 200 steps.
            if (const int result = talk())
                return result;
            if (scene->menuShown)
                return 0;
        }
        return -1;
    }
    std::vector<std::string> menuTexts() { return window->screen->state("MENU").items; }

    std::unique_ptr<play::FrontEndWindow> window;
    std::unique_ptr<play::MoviePlayer> player;
    std::unique_ptr<CareerBetScene> scene;
    float clock = 0;
};

TEST_F(CareerBetSceneTest, OpensOnTheRivalLeaderAndShowsTheCarsWhenTheTalkDoes) {
    meeting->bet.begin(*career, 2, SideBet::By::rivalChallenge);
    scene->open(*window, *career, *meeting);
    EXPECT_EQ(text(*window, "CHARCREW"), "L110");
    EXPECT_EQ(text(*window, "CHARNAME"), "Driver 2");
    EXPECT_FLOAT_EQ(window->screen->state("SKILLMETER").value, 0.8f);
    EXPECT_FLOAT_EQ(window->screen->state("AGGMETER").value, 0.7f);
    EXPECT_TRUE(shown(*window, "PREF"));
    EXPECT_EQ(text(*window, "PREFVAL"), "$1,000");
    EXPECT_EQ(text(*window, tarnvale::kBetRivalNameElement), "D2");
    EXPECT_EQ(text(*window, "BOSSCAR"), "alpha");
    EXPECT_EQ(text(*window, "YOURNAME"), "Player");
    EXPECT_EQ(text(*window, "YOURCAR"), "alpha");
    // The controls for choosing a stake and the rival's car stay hidden at first; the talk brings
    // them in when it gets to them.
    for (const char* id : {"LEFTARROW", "RIGHTARROW", "BETBOX", "BET_CASH", "MENU", "CAR_CHARACTER", "BOSSCAR"})
        EXPECT_FALSE(shown(*window, id)) << id;
    EXPECT_TRUE(scene->rivalView);
    EXPECT_TRUE(scene->playerView);
    EXPECT_FLOAT_EQ(scene->rivalCar().power, 302.0f);

    // After the greeting the leader comments on the cars, which come into view.
    talk(UiCode::Select);  // starts the greeting and skips it
    talk();
    EXPECT_TRUE(scene->carsShown);
    EXPECT_TRUE(shown(*window, "CAR_CHARACTER"));
    EXPECT_TRUE(shown(*window, tarnvale::kBetRivalNameElement));

    // The pink-slip wager offers no preferred stake and shows the cars at once.
    meeting->bet.begin(*career, 3, SideBet::By::pinkSlip);
    scene->open(*window, *career, *meeting);
    EXPECT_FALSE(shown(*window, "PREF"));
    EXPECT_TRUE(shown(*window, "CAR_PLAYER"));
    EXPECT_EQ(text(*window, tarnvale::kBetRivalNameElement), "D3");
}

// A layout that calls its rival-name element otherwise: the element beside "BOSSCAR" is found in
// it and gets the leader's name, shown with the cars.
TEST_F(CareerBetSceneTest, TheRivalNameGoesToTheElementTheLayoutHasBesideBossCar) {
    auto tagged = open("careerbet_tagged");
    meeting->bet.begin(*career, 3, SideBet::By::pinkSlip);
    scene->open(*tagged, *career, *meeting);
    EXPECT_EQ(text(*tagged, "TAG_RIVAL"), "D3");
    EXPECT_TRUE(shown(*tagged, "TAG_RIVAL"));
    // The usual element must stay empty here, or the name would have been written to both.
    EXPECT_EQ(text(*tagged, tarnvale::kBetRivalNameElement), "");
}

// An element named in the configuration wins over the one the layout's guess finds beside
// "BOSSCAR", in either layout.
TEST_F(CareerBetSceneTest, TheConfiguredRivalNameElementWinsOverTheLayoutsGuess) {
    // The scene was already constructed in SetUp(), so the configured name has to be looked up
    // when the talk opens and not in the constructor.
    tables.data->names.betRivalName = "OUTCOME";
    auto tagged = open("careerbet_tagged");
    for (play::FrontEndWindow* shownWindow : {window.get(), tagged.get()}) {
        meeting->bet.begin(*career, 3, SideBet::By::pinkSlip);
        scene->open(*shownWindow, *career, *meeting);
        EXPECT_EQ(text(*shownWindow, "OUTCOME"), "D3");
        EXPECT_TRUE(shown(*shownWindow, "OUTCOME"));
        EXPECT_EQ(text(*shownWindow, tarnvale::kBetRivalNameElement), "");
        EXPECT_EQ(text(*shownWindow, "TAG_RIVAL"), "");
    }
}

TEST_F(CareerBetSceneTest, ClipsPlayOutOrAreSkippedAndMissingOnesPassAfterThreeSteps) {
    meeting->bet.begin(*career, 2, SideBet::By::rivalChallenge);
    scene->open(*window, *career, *meeting);
    talk();
    EXPECT_EQ(scene->clip, "\\_GREETING1");
    // The player's name for the clip is compared without regard to case, because the two need not
    // be spelled alike.
    EXPECT_TRUE(core::equalsIgnoringCase(player->name(), scene->clip));
    int steps = 1;
    while (scene->clip == "\\_GREETING1" && steps < 100) {
        talk();
        ++steps;
    }
    EXPECT_NEAR(steps, 31, 2);  // half a second
    // The car comment has no file: it is over on the third step.
    const std::string missing = scene->clip;
    // rfind() with position 0 can match at the very start alone, so this asks whether the clip
    // name begins with the given text.
    EXPECT_EQ(missing.rfind("\\_COMMENT_CAR_NEG", 0), 0u) << missing;
    talk();
    talk();
    EXPECT_EQ(scene->clip, missing);
    talk();
    EXPECT_NE(scene->clip, missing);

    // Select during a clip skips it and flashes "SKIPFADE", which fades out over 1 s.
    player->stop();
    scene->open(*window, *career, *meeting);
    talk();
    talk();
    EXPECT_TRUE(core::equalsIgnoringCase(player->name(), "\\_GREETING1"));
    // Both are set to zero so that the brightness seen below is sure to come from this select.
    window->screen->setAlpha("SKIPFADE", 0);
    scene->skipFade = 0;
    EXPECT_EQ(talk(UiCode::Select), CareerBetScene::kStay);
    EXPECT_EQ(timesPlayed("CLICK"), 1);
    EXPECT_TRUE(scene->clip.empty());
    EXPECT_TRUE(player->name().empty());
    // The flash starts at 1 and the frame drawn inside talk() has already taken 1/60 off. With the
    // 29 calls below that makes 30 x 1/60 = 0.5.
    EXPECT_NEAR(window->screen->state("SKIPFADE").alpha, 1.0f - kTalkStep, 1e-4);
    for (int i = 0; i < 29; ++i)
        scene->animate(*window, kTalkStep);
    EXPECT_NEAR(window->screen->state("SKIPFADE").alpha, 0.5f, 1e-3);
    // A whole second is more than the half that is left; the alpha must stop at 0 and not go
    // negative.
    scene->animate(*window, 1.0f);
    EXPECT_FLOAT_EQ(window->screen->state("SKIPFADE").alpha, 0.0f);
}

TEST_F(CareerBetSceneTest, ReportsOneEventPerStepInPriorityOrder) {
    meeting->bet.begin(*career, 2, SideBet::By::rivalChallenge);
    scene->open(*window, *career, *meeting);
    game::career::BetTalk& t = *scene->talk;
    // The results are written straight into the talk, all at once, so that the order of the
    // reports depends on the scene and not on the course of a conversation.
    t.popups = {{2, 20, 441}, {2, -25, 444}};
    t.newContact = true;
    t.newContactName = "Driver 2";
    t.saveWanted = true;
    t.carStatsWanted = true;
    t.outcome = 1;
    EXPECT_EQ(talk(), CareerBetScene::kRespect);
    EXPECT_EQ(scene->message, "Driver 2L441 L172 +20");
    EXPECT_EQ(scene->popupCrew, 2);
    EXPECT_EQ(scene->popupChange, 20);
    // Each step takes one popup from the list, and the later reports wait until the list is empty.
    EXPECT_EQ(talk(), CareerBetScene::kRespect);
    EXPECT_EQ(scene->message, "Driver 2L444 L172 -25");
    EXPECT_EQ(talk(), CareerBetScene::kContact);
    EXPECT_EQ(scene->message, "Driver 2 (L110) L471");
    EXPECT_EQ(talk(), CareerBetScene::kSave);
    EXPECT_EQ(talk(), CareerBetScene::kCarStats);
    EXPECT_EQ(talk(), CareerBetScene::kOver);
    // The end of the talk is not used up like the other reports: it is repeated until close(),
    // after which step() has nothing to say.
    EXPECT_EQ(talk(), CareerBetScene::kOver);
    scene->close();
    EXPECT_EQ(talk(), CareerBetScene::kStay);
}

TEST_F(CareerBetSceneTest, ChoicesBecomeMenuTextsAndAskTheirQuestions) {
    const struct {
        int question;
        std::vector<int> lines;
    } asks[] = {{1, {1998, 86}}, {2, {86}}, {3, {669, 1942}}, {4, {1823, 86}}, {0, {}}, {5, {}}};
    // Questions 1 to 4 have lines; 0 means that none is pending, and the unknown number 5 is
    // treated like it.
    for (const auto& ask : asks) {
        scene->question = ask.question;
        EXPECT_EQ(scene->askLines(), ask.lines) << ask.question;
    }
    scene->question = 0;

    // A rival's challenge: accept, decline, half, double and the look at his car for 2000.
    meeting->bet.begin(*career, 2, SideBet::By::rivalChallenge);
    scene->open(*window, *career, *meeting);
    // Setting the state jumps over the clips to the point where the rival's challenge offers its
    // choices.
    scene->talk->state = 3;
    EXPECT_EQ(talkUntilReport(), 0);
    EXPECT_TRUE(shown(*window, "MENU"));
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"L530", "L531", "L529", "L528", "L107 ($2,000)"}));
    EXPECT_TRUE(shown(*window, "BET_CASH"));
    EXPECT_EQ(text(*window, "BET_CASH"), "$1,000");
    EXPECT_EQ(talk(UiCode::Select), CareerBetScene::kAsk);
    EXPECT_EQ(scene->askLines(), (std::vector<int>{1998, 86}));
    EXPECT_FALSE(shown(*window, "MENU"));
    // A refused question clears itself and brings the menu back; a confirmed one lets the talk go
    // on with the choice.
    scene->answer(*window, false);
    EXPECT_EQ(scene->question, 0);
    EXPECT_TRUE(shown(*window, "MENU"));

    // Declined: the rival takes it badly and the talk ends.
    window->menus->find("MENU")->select(1);
    EXPECT_EQ(talk(UiCode::Select), CareerBetScene::kAsk);
    EXPECT_EQ(scene->askLines(), (std::vector<int>{86}));
    scene->answer(*window, true);
    EXPECT_EQ(talkUntilReport(), CareerBetScene::kRespect);
    EXPECT_EQ(scene->popupChange, -35);
    EXPECT_EQ(talkUntilReport(), CareerBetScene::kOver);
    EXPECT_EQ(scene->talk->outcome, 2);

    // The player asks: his offers below the cash, as money.
    meeting->bet = {};
    meeting->bet.begin(*career, 3, SideBet::By::playerAsks);
    career->state.player.money = 1000;
    scene->open(*window, *career, *meeting);
    scene->talk->state = 4;
    EXPECT_EQ(talkUntilReport(), 0);
    // With 1,000 in cash the three offers are 400, 600 and 800, all below what the player has.
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"L422", "$400", "$600", "$800"}));
    EXPECT_FALSE(shown(*window, "BET_CASH"));
    // Back counts as a choice here: it raises question 2, the one whose single line is 86.
    EXPECT_EQ(talk(UiCode::Back), CareerBetScene::kAsk);
    EXPECT_EQ(scene->question, 2);
}

TEST_F(CareerBetSceneTest, PinkSlipSaveKeepsTheStakedCarOutOfTheStoredCareerUntilSaved) {
    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    event().pinkSlip = 1;
    meeting->bet.begin(*career, 2, SideBet::By::pinkSlip);
    scene->open(*window, *career, *meeting);
    EXPECT_EQ(talkUntilReport(), 0);
    EXPECT_EQ(menuTexts(), (std::vector<std::string>{"L105", "L422"}));
    EXPECT_EQ(talk(UiCode::Select), CareerBetScene::kAsk);
    EXPECT_EQ(scene->askLines(), (std::vector<int>{669, 1942}));
    scene->answer(*window, true);
    ASSERT_EQ(talkUntilReport(), CareerBetScene::kSave);

    // The order matters: the career is written between the kSave report and saved(). In that time
    // the staked car is out of the garage, and saved() puts it back, so writing afterwards would
    // store the car as well.
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(career->state)));
    EXPECT_TRUE(game::career::readCareerSave(*store->readCareer("Ann")).garage.empty());
    scene->talk->saved();
    ASSERT_EQ(career->state.garage.size(), 1u);
    // The power shows that the same car returned with its values, not just some car.
    EXPECT_FLOAT_EQ(career->state.garage[0].power, 1234.7f);
    EXPECT_EQ(talkUntilReport(), CareerBetScene::kOver);
    EXPECT_EQ(scene->talk->outcome, 1);
}

TEST_F(CareerBetSceneTest, AftermathCountsThePotIntoTheCashOnlyForAWonCashBet) {
    const struct {
        bool won;
        bool pinkSlip;
        int outcome;
        std::string cash;
    } cases[] = {
        {true, false, 425, "$32,000"},
        {false, false, 426, "$30,000"},
        {true, true, 427, "$30,000"},
        {false, true, 428, "$30,000"},
    };
    for (const auto& test : cases) {
        // The won cash bet raises the money to 32,000, so each case starts again from 30,000 with
        // a fresh bet.
        career->state.player.money = 30000;
        meeting->bet = {};
        meeting->bet.begin(*career, 2, test.pinkSlip ? SideBet::By::pinkSlip : SideBet::By::rivalChallenge);
        meeting->bet.placed = true;
        meeting->bet.stake = 1000;
        meeting->bet.won = test.won;
        scene->openAftermath(*window, *career, *meeting);
        EXPECT_EQ(text(*window, "OUTCOME"), "L" + std::to_string(test.outcome));
        // The pot holds both stakes, 2 x 1,000. It counts down to 0 in all four cases, but just
        // the won cash bet adds it to the cash: 30,000 + 2,000 = 32,000.
        EXPECT_EQ(text(*window, "POTVAL"), "$2,000");
        EXPECT_EQ(text(*window, "CASH"), "$30,000");
        int counting = 0;
        for (int step = 0; step < 240; ++step) {
            const float before = scene->pot;
            EXPECT_FALSE(after());
            if (scene->pot != before) {
                // The pot stands still for about three seconds (180 steps) first. Its 20 changes
                // then take away 2,000, or 100 a step on average, so 240 steps cover the whole
                // count.
                EXPECT_GE(step, 179) << test.outcome;
                ++counting;
            }
        }
        EXPECT_EQ(counting, 20) << test.outcome;
        EXPECT_EQ(text(*window, "POTVAL"), "$0");
        EXPECT_EQ(text(*window, "CASH"), test.cash) << test.outcome;
        EXPECT_FALSE(scene->clip.empty());
        // Outside the introduction the first select ends it.
        EXPECT_TRUE(after(UiCode::Select));
        EXPECT_FALSE(scene->aftermath);
        EXPECT_TRUE(window->movie().empty());
        // A finished aftermath goes on reporting that it is done when it is stepped again.
        EXPECT_TRUE(after());
    }
}

TEST_F(CareerBetSceneTest, IntroductionAftermathChargesItsRepairBillOnceBeforeEnding) {
    career->state.player.intro = 1;
    career->state.garage[0].tyreWear = 0.5f;
    // The expected bill is worked out before the aftermath opens, while the tyre wear set above is
    // still on the car.
    const int bill = game::career::introRepairBillFor(
        game::career::repairCost(career->state.garage[0], *tables.data, game::career::bodyDamage(career->state.garage[0])));
    // A bill of 0 would let the checks below pass without anything having been charged.
    ASSERT_GT(bill, 0);
    meeting->bet.begin(*career, 1, SideBet::By::rivalChallenge);
    scene->openAftermath(*window, *career, *meeting);
    // In the introduction the first select charges the bill and keeps the page open; the second
    // one ends it and must leave the money as it is.
    EXPECT_FALSE(after(UiCode::Select));
    EXPECT_EQ(scene->introBill, bill);
    EXPECT_EQ(career->state.player.money, 30000 - bill);
    EXPECT_EQ(text(*window, "CASH"), tarnvale::careerMoney(30000 - bill));
    EXPECT_TRUE(after(UiCode::Select));
    EXPECT_EQ(career->state.player.money, 30000 - bill);
}

}  // namespace
