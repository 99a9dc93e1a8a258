/*
 * Tests the phone's windows by feeding them one UI code per step and reading back the screen
 * state, the career and the recorded sounds and speech. The fixture ties one career, one set of
 * phone screens and four open windows together. A call is posted, delivered on the hub until it
 * rings, answered on the face and replied to in the answer list, while the contact list starts a
 * call from the player's side. The tests open each window themselves. The last one goes through a
 * profile, saving a purchase and a new contact and loading them again.
 */
#include "career_screens/career_phone_screens.h"

#include <gtest/gtest.h>

#include <optional>

#include "career/career_phone.h"
#include "session/race_time.h"
#include "tests/career_screens/career_screen_fixture.h"

namespace {

using frontend::UiCode;
using game::career::CareerPhone;

// At this step 2 s are 120 steps and 3 s are 180, the numbers the ring tests count in.
constexpr float kPhoneStep = 1.0f / 60.0f;

// A career on code-built tables with its phone on the four windows, the speech hook and the UI
// sounds recorded.
class CareerPhoneScreensTest : public career_testing::CareerScreenTest {
protected:
    // Layouts are added before open looks for them, and use comes after the crews, mates and
    // player are reset, so the phone starts on a prepared career. The choice window has eight
    // rows, more than there are phone models, which lets a test pick a row past the last one.
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("cmsmobilephone", testing_support::phoneFaceLayout().elements);
        layout("cmsmobilephonecontacts", testing_support::phoneContactsLayout().elements);
        layout("cmsmobilephonemenu", testing_support::phoneAnswersLayout().elements);
        layout("cmsmobilechoose", testing_support::phoneChooseLayout(8).elements);
        face = open("cmsmobilephone");
        list = open("cmsmobilephonecontacts");
        answers = open("cmsmobilephonemenu");
        choice = open("cmsmobilechoose");
        career.resetCrews();
        career.resetMates();
        career.resetPlayer();
        career.addMate(0, "Player");
        tables.data->phonePrices = {0, 500, 1000};
        screens.lines = &lines;
        screens.use(&career, 1);
        screens.speech = [this](int line) { spoken.push_back(line); };
    }

    CareerPhone& phone() { return *screens.phone; }
    scene::UiScreen& faceScreen() { return *face->screen; }
    // One menu step of the face; the sound player's clock moves on with it.
    int stepFace(UiCode code = UiCode::None) {
        sounds.clock += kPhoneStep;
        return screens.stepPhone(*face, code, sounds, kPhoneStep);
    }
    // Posts a call and delivers on the hub until it rings in.
    void ringIn(const game::career::PhoneCall& call) {
        // The zeroed wait lets deliver ring without a long pause, and the loop gives up after 600
        // steps, ten seconds. A failed assertion here only leaves this helper; the calling test
        // goes on.
        phone().post(call);
        phone().wait = 0;
        for (int i = 0; i < 600 && !screens.deliver(kPhoneStep, "careerhub"); ++i) {
        }
        ASSERT_EQ(phone().state, CareerPhone::ringingIn);
    }
    // The steps, counted from 0, on which a sound was played, over `steps` steps of the face.
    std::vector<int> soundSteps(const std::string& name, int steps) {
        std::vector<int> at;
        for (int i = 0; i < steps; ++i) {
            const int before = timesPlayed(name);
            stepFace();
            if (timesPlayed(name) > before)
                at.push_back(i);
        }
        return at;
    }
    void selectRow(play::FrontEndWindow& window, const std::string& menu, int row) {
        window.menus->find(menu)->select(row);
    }

    // Members are built in this order and destroyed in reverse: the career takes the tables and
    // the random source, so it has to follow both.
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha", "beta"});
    core::CrtRandom random{11};
    game::career::Career career{tables.data, random};
    tarnvale::CareerPhoneScreens screens;
    std::vector<int> spoken;
    std::unique_ptr<play::FrontEndWindow> face;
    std::unique_ptr<play::FrontEndWindow> list;
    std::unique_ptr<play::FrontEndWindow> answers;
    std::unique_ptr<play::FrontEndWindow> choice;
};

// The crew number fills three places: the caller's name, the speaker of the speech and the call's
// value. The 3 is the speech line, so a call from crew 4 speaks number (4 - 1) * 33 + 3 = 102.
game::career::PhoneCall crewCall(int topic, int crew, const std::string& text = "Race me") {
    return {0, "D" + std::to_string(crew) + " (Crew)", topic, 3, crew, text, {"L105", "L106"}, crew};
}

// Each ring sound at the first step or a whole number of 2 s apart, allowing one step of drift
// in the summed step lengths.
void expectRingsEveryTwoSeconds(const std::vector<int>& at, int first) {
    // Three rings give two gaps to measure, and the check keeps at[0] from reading an empty list.
    // The runs are long enough for it: 300 steps hold rings near 0, 120 and 240, and 500 steps
    // with the first ring at 180 hold 180, 300 and 420.
    ASSERT_GE(at.size(), 3u);
    EXPECT_NEAR(at[0], first, 1);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_NEAR(at[i] - at[i - 1], 120, 1) << "ring " << i;
}

TEST_F(CareerPhoneScreensTest, IncomingCallRingsUntilSelectAnswersItAndBackIsIgnored) {
    ringIn(crewCall(2, 4));
    // openPhone returns false for a call coming in and true when the player opened the phone. The
    // message stays empty until Select moves the phone to talking.
    EXPECT_FALSE(screens.openPhone(*face));
    EXPECT_TRUE(faceScreen().state("ANSWER").visible);
    EXPECT_EQ(faceScreen().state("ANSWER").highlighted, 1);
    EXPECT_FALSE(faceScreen().state("SEL2_BUT").visible);
    EXPECT_EQ(faceScreen().state("PIC_PICTURE").texture, tarnvale::careerLeaderTexture(4));
    EXPECT_EQ(faceScreen().state("MOBILE").texture, "ui_moto");

    expectRingsEveryTwoSeconds(soundSteps("RingIn", 300), 0);
    EXPECT_EQ(faceScreen().state("CALLER").text, "D4 (Crew)");
    EXPECT_EQ(faceScreen().state("MESSAGE").text, "");

    // Back cannot refuse an incoming call, unlike a call the player is making, where it hangs up.
    EXPECT_EQ(stepFace(UiCode::Back), tarnvale::CareerPhoneScreens::kPhoneStay);
    EXPECT_EQ(phone().state, CareerPhone::ringingIn);
    EXPECT_EQ(stepFace(UiCode::Select), tarnvale::CareerPhoneScreens::kPhoneAnswers);
    EXPECT_EQ(phone().state, CareerPhone::talking);
    EXPECT_FALSE(faceScreen().state("ANSWER").visible);
    EXPECT_EQ(faceScreen().state("MESSAGE").text, "Race me");
    EXPECT_TRUE(faceScreen().state("MESSAGE").wrap);
    // Talking keeps the answer list on top.
    EXPECT_EQ(stepFace(), tarnvale::CareerPhoneScreens::kPhoneAnswers);
}

// Topic 10 makes the difference: the topic 2 call above shows its caller while ringing, this one
// shows text L336 until Select. The fixture's text lines read as L and their number.
TEST_F(CareerPhoneScreensTest, HiddenCallerShowsTheUnknownCaptionUntilAnswered) {
    game::career::PhoneCall call = crewCall(10, 2);
    call.caller = "Dealer";
    ringIn(call);
    screens.openPhone(*face);
    stepFace();
    EXPECT_EQ(faceScreen().state("CALLER").text, "L336");
    stepFace(UiCode::Select);
    EXPECT_EQ(faceScreen().state("CALLER").text, "Dealer");
}

TEST_F(CareerPhoneScreensTest, DiallingPlaysClickAndDialThenRingsBackAfterThreeSecondsWithABlinkingCaption) {
    phone().addContact(0, "D5 (Crew 5)", 5);
    screens.openByPlayer();
    EXPECT_TRUE(screens.openPhone(*face));
    EXPECT_EQ(faceScreen().state("CALLER").text, "L314");
    EXPECT_TRUE(faceScreen().state("SEL2_BUT").visible);
    EXPECT_EQ(stepFace(), tarnvale::CareerPhoneScreens::kPhoneStay);
    EXPECT_TRUE(faceScreen().state("BACK_BUT").visible);

    screens.openContacts(*list);
    EXPECT_EQ(list->screen->state("MENU").items, std::vector<std::string>{"D5 (Crew 5)"});
    EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::Select, sounds), tarnvale::CareerPhoneScreens::kContactsDialled);
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK", "Dial"}));
    EXPECT_EQ(phone().state, CareerPhone::ringingOut);
    phone().ringOut = 100;  // nobody answers while the rings are counted

    std::vector<std::string> captions;
    // The lambda is run on the spot, so one pass of 500 steps collects both the ring steps and the
    // caption of each step.
    const std::vector<int> rings = [&] {
        std::vector<int> at;
        for (int i = 0; i < 500; ++i) {
            const int before = timesPlayed("RingOut");
            EXPECT_EQ(stepFace(), tarnvale::CareerPhoneScreens::kPhoneStay);
            captions.push_back(faceScreen().state("CALLER").text);
            if (timesPlayed("RingOut") > before)
                at.push_back(i);
        }
        return at;
    }();
    expectRingsEveryTwoSeconds(rings, 180);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "L1638"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), ""), captions.end());
    EXPECT_TRUE(faceScreen().state("BACK_BUT").visible);

    // Select asks the phone to take the call at once.
    EXPECT_EQ(stepFace(UiCode::Select), tarnvale::CareerPhoneScreens::kPhoneAnswers);
    EXPECT_EQ(phone().state, CareerPhone::talking);
    EXPECT_EQ(faceScreen().state("CALLER").text, "");
    EXPECT_FALSE(faceScreen().state("BACK_BUT").visible);
}

TEST_F(CareerPhoneScreensTest, BackHangsUpWhileOpenedOrRingingOut) {
    phone().addContact(0, "D5 (Crew 5)", 5);
    screens.openByPlayer();
    screens.openPhone(*face);
    EXPECT_EQ(stepFace(UiCode::Back), tarnvale::CareerPhoneScreens::kPhoneClose);
    EXPECT_EQ(phone().state, CareerPhone::idle);
    EXPECT_EQ(stepFace(), tarnvale::CareerPhoneScreens::kPhoneClose);

    screens.openByPlayer();
    screens.openContacts(*list);
    screens.stepContacts(*list, *face, UiCode::Select, sounds);
    EXPECT_EQ(stepFace(UiCode::Back), tarnvale::CareerPhoneScreens::kPhoneClose);
    EXPECT_EQ(phone().state, CareerPhone::idle);

    // Leaving the contact list hangs up and stops any speech.
    screens.openByPlayer();
    EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::Select2, sounds), tarnvale::CareerPhoneScreens::kContactsChoose);
    EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::Back, sounds), tarnvale::CareerPhoneScreens::kContactsLeave);
    EXPECT_EQ(phone().state, CareerPhone::idle);
    // The list is never cleared in this test, so the single -1 also shows that the two hang-ups
    // from the face sent nothing to the speech hook.
    EXPECT_EQ(spoken, std::vector<int>{-1});
}

TEST_F(CareerPhoneScreensTest, EachCallIsSpokenOnceAndAgainWhenTheReplyChangesIt) {
    struct Case {
        int line;
        int speaker;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 1, {0}},     {32, 1, {32}},  {5, 3, {2 * 33 + 5}},
        {33, 3, {}},     {-1, 3, {}},    {5, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + " speaker " + std::to_string(c.speaker));
        spoken.clear();
        game::career::PhoneCall call = crewCall(2, 4);
        call.speech = c.line;
        call.speaker = c.speaker;
        ringIn(call);
        screens.openPhone(*face);
        stepFace(UiCode::Select);
        for (int i = 0; i < 30; ++i)
            stepFace();
        EXPECT_EQ(spoken, c.expected);
        phone().hangUp();
    }

    spoken.clear();
    ringIn(crewCall(2, 4));
    screens.openPhone(*face);
    stepFace(UiCode::Select);
    phone().reply(3, 330);
    for (int i = 0; i < 10; ++i)
        stepFace();
    EXPECT_EQ(spoken, (std::vector<int>{3 * 33 + 3, 3 * 33 + 3}));
    EXPECT_EQ(faceScreen().state("MESSAGE").text, "L330");
}

// Advice kind 9 with crew 3 as the challenge crew overrides the list: D2 was added first and no
// key is pressed, yet D3 is dialled on the first step and its leader's picture is set on the face.
TEST_F(CareerPhoneScreensTest, AdvisedContactIsDialledAtOnceWhateverIsPressed) {
    phone().addContact(0, "D2 (Crew 2)", 2);
    phone().addContact(0, "D3 (Crew 3)", 3);
    career.adviceKind = 9;
    career.challengeCrew = 3;
    screens.openByPlayer();
    screens.openContacts(*list);
    EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::None, sounds), tarnvale::CareerPhoneScreens::kContactsDialled);
    EXPECT_EQ(phone().state, CareerPhone::ringingOut);
    EXPECT_EQ(phone().current.caller, "D3 (Crew 3)");
    EXPECT_EQ(faceScreen().state("PIC_PICTURE").texture, tarnvale::careerLeaderTexture(3));
}

TEST_F(CareerPhoneScreensTest, ContactPictureIsTheLeaderOfItsValueForEveryKind) {
    phone().addContact(1, "Mate", 0);
    phone().addContact(2, "Dealer", 8);
    phone().addContact(0, "Far", 9);
    screens.openByPlayer();
    screens.openContacts(*list);
    // The order of the rows matters: value 9 sets no picture, so its row is expected to keep
    // texture 8 from the row stepped just before it.
    const struct {
        int row;
        std::string texture;
    } cases[] = {{0, tarnvale::careerLeaderTexture(0)}, {1, tarnvale::careerLeaderTexture(8)},
                 {2, tarnvale::careerLeaderTexture(8)}};  // value 9 leaves the last picture
    for (const auto& c : cases) {
        selectRow(*list, "MENU", c.row);
        EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::None, sounds), tarnvale::CareerPhoneScreens::kContactsStay);
        EXPECT_EQ(faceScreen().state("PIC_PICTURE").texture, c.texture) << "row " << c.row;
    }
}

TEST_F(CareerPhoneScreensTest, ContactOutsideThePhoneBookDialsNothing) {
    phone().addContact(0, "D2 (Crew 2)", 2);
    screens.openByPlayer();
    screens.openContacts(*list);
    // The row is swapped after openContacts has filled the list, and its value 5 matches no
    // contact. The result still says dialled, so only the phone's state, left at openedByPlayer,
    // tells that no call began.
    list->menus->find("MENU")->setItems({{"ghost", 5.0f, "", -1, true}});
    EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::Select, sounds), tarnvale::CareerPhoneScreens::kContactsDialled);
    EXPECT_EQ(phone().state, CareerPhone::openedByPlayer);
}

TEST_F(CareerPhoneScreensTest, ChallengeCallShowsEachChallengeByTypeWithItsCarAndTarget) {
    auto& challenges = tables.data->crews[2].challenges;
    challenges[0] = {2, 12345, "alpha", 0, 0};
    challenges[1] = {3, 2500, "beta", 0, 0};
    challenges[2] = {0, 95, "gamma", 0, 0};
    career.state.crews[2].challengesWon = {1, 0, 0};
    game::career::PhoneCall call = crewCall(9, 2);
    call.answers = {"a", "b", "c", "L313"};
    phone().current = call;
    // challengeRows maps a row of the answer list to a challenge index. There is one answer more
    // than there are entries, so the last row, the goodbye, has no challenge.
    phone().challengeRows = {0, 1, 2};
    phone().state = CareerPhone::talking;
    EXPECT_FALSE(screens.openAnswers(*answers));

    // The same stored 12345 reads 12,345 with miles set and 19,866 without, so that target is
    // stored in miles. The flag changes between steps with no new openAnswers, so the panel text
    // is worked out in stepAnswers. The L338 on row 0 comes from its one win.
    const struct {
        int row;
        bool miles;
        std::string type;
        std::string car;
        std::string target;
    } cases[] = {
        {0, true, "L374 (L338)", "alpha", "12,345 L1494"},
        {0, false, "L374 (L338)", "alpha", "19,866 L1495"},
        {1, false, "L375", "beta", "L176 2,500"},
        {2, false, "L372", "gamma", "L177 " + game::formatRaceTime(95)},
    };
    scene::UiScreen& panel = *answers->screen;
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        screens.miles = c.miles;
        selectRow(*answers, "MENU", c.row);
        EXPECT_FALSE(screens.stepAnswers(*answers, *face, UiCode::None, sounds));
        EXPECT_EQ(panel.state("DATA1").text, c.type);
        EXPECT_EQ(panel.state("DATA2").text, c.car);
        EXPECT_EQ(panel.state("DATA3").text, c.target);
        EXPECT_TRUE(panel.state("DATA3").visible);
        EXPECT_FALSE(panel.state("DATA4").visible);
        EXPECT_FALSE(faceScreen().state("PIC_PICTURE").visible);
    }
    // The goodbye row shows no panel.
    selectRow(*answers, "MENU", 3);
    screens.stepAnswers(*answers, *face, UiCode::None, sounds);
    EXPECT_FALSE(panel.state("DATA1").visible);

    // A crew that defines its third challenge alone lists it first: its row shows that challenge,
    // and the goodbye after it no panel.
    call.answers = {"c", "L313"};
    phone().current = call;
    // Here row 0 stands for challenge 2; using the row itself as the index would show challenge 0,
    // alpha.
    phone().challengeRows = {2};
    EXPECT_FALSE(screens.openAnswers(*answers));
    selectRow(*answers, "MENU", 0);
    screens.stepAnswers(*answers, *face, UiCode::None, sounds);
    EXPECT_EQ(panel.state("DATA1").text, "L372");
    EXPECT_EQ(panel.state("DATA2").text, "gamma");
    EXPECT_TRUE(panel.state("DATA1").visible);
    selectRow(*answers, "MENU", 1);
    screens.stepAnswers(*answers, *face, UiCode::None, sounds);
    EXPECT_FALSE(panel.state("DATA1").visible);
}

TEST_F(CareerPhoneScreensTest, CrewMateCallShowsTheMatesTwoMetersUntilAnAnswerIsChosen) {
    // Both values are percentages and the meters take a share of 1: 40 gives 0.4 and 70 gives 0.7.
    // The last 1 in the call picks mate 1.
    career.state.mates[1].drivingAbility = 40;
    career.state.mates[1].recover = 70;
    game::career::PhoneCall call{1, "Mate 1", 0, 36, 0, "Join?", {"L105", "L106"}, 1};
    phone().current = call;
    phone().state = CareerPhone::talking;
    EXPECT_FALSE(screens.openAnswers(*answers));
    EXPECT_TRUE(answers->screen->state("DATA1").wrap);
    EXPECT_FALSE(screens.stepAnswers(*answers, *face, UiCode::None, sounds));
    scene::UiScreen& panel = *answers->screen;
    EXPECT_EQ(panel.state("DATA1").text, "L1767");
    EXPECT_EQ(panel.state("DATA3").text, "L1769");
    EXPECT_FLOAT_EQ(panel.state("METER1").value, 0.4f);
    EXPECT_FLOAT_EQ(panel.state("METER3").value, 0.7f);
    for (const char* shown : {"DATA1", "METER1", "DATA3", "METER3"})
        EXPECT_TRUE(panel.state(shown).visible) << shown;
    for (const char* hidden : {"DATA2", "METER2", "DATA4", "METER4"})
        EXPECT_FALSE(panel.state(hidden).visible) << hidden;

    // Row 1 is the second answer, a refusal, so the member count is still the one player that
    // SetUp added.
    selectRow(*answers, "MENU", 1);
    EXPECT_TRUE(screens.stepAnswers(*answers, *face, UiCode::Select, sounds));
    EXPECT_EQ(screens.mateSlot, -1);
    EXPECT_EQ(timesPlayed("CLICK"), 1);
    EXPECT_EQ(career.state.player.memberCount, 1);  // declined: nobody joined
}

TEST_F(CareerPhoneScreensTest, HostingRightsMessageIsDueOncePerCareer) {
    // openAnswers returns true when the message is due, and the mark for having told it sits in
    // the career, not in the screens. The menu is filled on that same call, so the answers are
    // there even when the message comes first.
    phone().current = crewCall(2, 5);
    phone().state = CareerPhone::talking;
    EXPECT_TRUE(screens.openAnswers(*answers));
    EXPECT_EQ(answers->screen->state("MENU").items, (std::vector<std::string>{"L105", "L106"}));
    EXPECT_FALSE(screens.openAnswers(*answers));
    EXPECT_EQ(career.hostRightsTold, 1);
}

TEST_F(CareerPhoneScreensTest, BookedEventAndRespectChangeAreTakenOnce) {
    phone().booked = 4;
    EXPECT_EQ(screens.takeBooked(), 4);
    EXPECT_EQ(screens.takeBooked(), -1);

    career.state.crews[3].respect = 100;
    // The entry holds the crew, the change and the resulting respect: 100 - 25 = 75. The career is
    // altered when the change is taken, and a second take must find nothing pending, or the change
    // would count twice.
    phone().respectChange = {3, -25.0f, 75.0f};
    phone().respectPending = true;
    CareerPhone::RespectChange change;
    EXPECT_TRUE(screens.takeRespectChange(change));
    EXPECT_EQ(change.crew, 3);
    EXPECT_EQ(career.state.crews[3].respect, 75);
    EXPECT_FALSE(screens.takeRespectChange(change));
    EXPECT_EQ(career.state.crews[3].respect, 75);
}

TEST_F(CareerPhoneScreensTest, ModelChoiceClampsTheModelAndBuysWhenTheMoneyReachesThePrice) {
    struct Case {
        int row;
        int owned;
        int money;
        int result;
        int model;  // the chosen model
    };
    // Owning is checked before money, so the first case closes although model 1 costs 500 and
    // there is nothing to pay with. Row 7 is cut to model 5, and models past the three prices cost
    // 0.
    const Case cases[] = {
        {1, 1, 0, tarnvale::CareerPhoneScreens::kChooseClose, 1},     // owned: no message
        {2, 0, 1000, tarnvale::CareerPhoneScreens::kChooseBuy, 2},    // equal money buys
        {2, 0, 999, tarnvale::CareerPhoneScreens::kChooseNoCash, 2},
        {4, 0, 0, tarnvale::CareerPhoneScreens::kChooseBuy, 4},       // beyond the price list: free
        {7, 0, 0, tarnvale::CareerPhoneScreens::kChooseBuy, 5},       // clamped to the last model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        career.state.phoneModel = c.owned;
        career.state.player.money = c.money;
        selectRow(*choice, "MOBILENAMES", c.row);
        EXPECT_EQ(screens.stepChoose(*choice, UiCode::None, sounds), tarnvale::CareerPhoneScreens::kChooseStay);
        EXPECT_EQ(screens.stepChoose(*choice, UiCode::Select, sounds), c.result);
        EXPECT_EQ(screens.chosenModel, c.model);
        // Select only reports that the purchase can go ahead; the money and the owned model are
        // expected to change through buy, for the model last chosen.
        if (c.result == tarnvale::CareerPhoneScreens::kChooseBuy) {
            screens.buy();
            EXPECT_EQ(career.state.player.money, c.money - screens.priceOf(c.model));
            EXPECT_EQ(career.state.phoneModel, c.model);
        }
    }
    EXPECT_EQ(screens.stepChoose(*choice, UiCode::Back, sounds), tarnvale::CareerPhoneScreens::kChooseClose);
    EXPECT_EQ(screens.priceOf(-1), 0);
    EXPECT_EQ(screens.priceOf(3), 0);
    EXPECT_EQ(screens.priceOf(2), 1000);
    selectRow(*choice, "MOBILENAMES", 2);
    screens.stepChoose(*choice, UiCode::None, sounds);
    EXPECT_EQ(screens.price(), "$1,000");
    career.state.phoneModel = 3;
    screens.showModel(*face);
    EXPECT_EQ(faceScreen().state("MOBILE").texture, "ui_sharp_02");
}

TEST_F(CareerPhoneScreensTest, WithoutACareerEveryOperationGivesItsNeutralResult) {
    // The list is filled while there still is a career, so the empty menu at the end proves that
    // opening without one clears old rows.
    phone().addContact(0, "D2 (Crew 2)", 2);
    screens.openContacts(*list);
    screens.use(nullptr, 1);
    EXPECT_FALSE(screens.phone);
    EXPECT_FALSE(screens.deliver(1.0f, "careerhub"));
    screens.openByPlayer();
    EXPECT_FALSE(screens.openPhone(*face));
    EXPECT_EQ(screens.stepPhone(*face, UiCode::Select, sounds, kPhoneStep), tarnvale::CareerPhoneScreens::kPhoneClose);
    EXPECT_EQ(screens.takeBooked(), -1);
    CareerPhone::RespectChange change;
    EXPECT_FALSE(screens.takeRespectChange(change));
    EXPECT_EQ(screens.stepContacts(*list, *face, UiCode::Select, sounds), tarnvale::CareerPhoneScreens::kContactsLeave);
    EXPECT_FALSE(screens.openAnswers(*answers));
    EXPECT_TRUE(screens.stepAnswers(*answers, *face, UiCode::Select, sounds));
    EXPECT_EQ(screens.stepChoose(*choice, UiCode::Select, sounds), tarnvale::CareerPhoneScreens::kChooseClose);
    EXPECT_EQ(screens.price(), "$0");
    screens.buy();
    screens.openContacts(*list);
    EXPECT_TRUE(list->screen->state("MENU").items.empty());
    EXPECT_TRUE(list->menus->find("MENU")->items.empty());
    EXPECT_TRUE(played.empty());
}

TEST_F(CareerPhoneScreensTest, ANewCareerAtTheOldAddressGetsANewPhone) {
    // The optional builds both careers in the same storage, so their address is equal and only the
    // serial, 7 then 8, tells them apart.
    std::optional<game::career::Career> slot;
    slot.emplace(tables.data, random);
    screens.use(&*slot, 7);
    const CareerPhone* first = screens.phone.get();
    screens.use(&*slot, 7);
    EXPECT_EQ(screens.phone.get(), first);

    screens.phone->booked = 3;
    // From here until the next use the phone still refers to the destroyed career, so nothing may
    // touch it in between.
    slot.reset();
    slot.emplace(tables.data, random);
    screens.use(&*slot, 8);
    EXPECT_EQ(&screens.phone->career, &*slot);
    EXPECT_EQ(screens.takeBooked(), -1);  // nothing of the old career's phone is left
}

// A phone bought and a contact added are part of the career written to the profile.
class CareerPhoneSaveTest : public career_testing::CareerScreenTest {};

TEST_F(CareerPhoneSaveTest, BoughtPhoneAndNewContactSurviveASave) {
    dir.write("program/config/career.toml",
              std::string("crew-names = [\"Mine\", \"C1\", \"C2\", \"C3\", \"C4\", \"C5\", \"C6\", \"C7\", \"C8\"]\n"
                          "countries = [\"none\", \"Aldermark\"]\nmakes = [\"none\", \"Arden\"]\n"
                          "districts = [\"none\", \"Area\"]\n"
                          "class-bhp = [800, 700, 600, 500, 400, 300, 200]\n"
                          "rights-respect = [200, 350, 500, 800]\n"
                          "phone-prices = [0, 700, 900]\n"));
    layout("cmsmobilechoose", testing_support::phoneChooseLayout(3).elements);
    const std::string folder = careerGame();
    auto choice = open("cmsmobilechoose");
    int money = 0;
    {
        // The first hub ends with its block, so what the second one shows must have come through
        // the profile. The profile is wired before enter, which starts a new career here and
        // continues the saved one below.
        tarnvale::CareerScreens hub(careerRun(folder));
        wireProfile(hub);
        ASSERT_EQ(hub.enter(), tarnvale::CareerScreens::kStarted);
        tarnvale::CareerPhoneScreens screens;
        screens.lines = &lines;
        screens.use(hub.career.get(), hub.run.careerSerial);
        hub.career->state.garageOpen = 1;  // past the introduction, so the career is continued
        hub.career->state.player.money = 5000;
        // The call only has to ring in: it is never answered, and its caller is still expected
        // among the contacts.
        screens.phone->post({0, "Leader 6 (C6)", 2, 1, 6, "Race me", {"L105"}, 6});
        screens.phone->wait = 0;
        bool rang = false;
        for (int i = 0; i < 600 && !rang; ++i)
            rang = screens.deliver(kPhoneStep, "careerhub");
        ASSERT_TRUE(rang);
        // Model 2 costs 900 in the table written above, so 5000 becomes 4100.
        choice->menus->find("MOBILENAMES")->select(2);
        ASSERT_EQ(screens.stepChoose(*choice, UiCode::Select, sounds), tarnvale::CareerPhoneScreens::kChooseBuy);
        screens.buy();
        money = hub.career->state.player.money;
        EXPECT_EQ(money, 4100);
        ASSERT_TRUE(hub.save());
    }
    tarnvale::CareerScreens again(careerRun(folder));
    wireProfile(again);
    ASSERT_EQ(again.enter(), tarnvale::CareerScreens::kContinued);
    tarnvale::CareerPhoneScreens screens;
    screens.lines = &lines;
    // This is a fresh phone on the loaded career, so its contacts cannot be left over from the
    // first phone. The called leader must be the last entry, with crew 6 as its value.
    screens.use(again.career.get(), again.run.careerSerial);
    EXPECT_EQ(again.career->state.phoneModel, 2);
    EXPECT_EQ(again.career->state.player.money, money);
    const std::vector<CareerPhone::Contact> contacts = screens.phone->contacts();
    ASSERT_FALSE(contacts.empty());
    EXPECT_EQ(contacts.back().name, "Leader 6 (C6)");
    EXPECT_EQ(contacts.back().value, 6);
}

}  // namespace
