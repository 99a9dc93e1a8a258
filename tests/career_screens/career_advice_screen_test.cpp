/*
 * Opens the advice popup on a laid-out window and checks the texts and pictures it fills in and
 * how it answers. The career's adviceKind selects what is shown, and step() turns input codes into
 * focus moves or an answer written back to the career. Select is the code that answers; its result
 * depends on which of "YES" and "NO" has the focus. open() has to come before step(), since it
 * hands the popup its career.
 */
#include "career_screens/career_advice_screen.h"

#include <gtest/gtest.h>

#include "career/advice.h"
#include "career/career.h"
#include "tests/career_screens/career_screen_fixture.h"

namespace {

using frontend::UiCode;

class CareerAdviceScreenTest : public career_testing::CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("cmsadvice", testing_support::adviceLayout().elements);
        window = open("cmsadvice");
        tables.data->crewLogos[3] = "logo_three";
    }
    scene::UiScreen& screen() { return *window->screen; }
    bool step(UiCode code) { return popup.step(*window, code, sounds); }

    // career is built from tables.data and random, and members are constructed in the order of
    // declaration, so both must stay above it.
    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha"});
    core::CrtRandom random{5};
    game::career::Career career{tables.data, random};
    tarnvale::CareerAdviceScreen popup{lines};
    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerAdviceScreenTest, OpensOnNoSoAnImmediateSelectAnswersNo) {
    career.adviceKind = 2;  // an event of crew 3
    popup.open(*window, career);
    EXPECT_EQ(screen().state("TOPIC").text, "L1696");
    EXPECT_EQ(screen().state("ADVICE").text, "L1681");
    EXPECT_EQ(screen().state("TIP").text, "L1711");
    EXPECT_TRUE(screen().state("ADVICE").wrap);
    EXPECT_TRUE(screen().state("TIP").wrap);
    EXPECT_EQ(screen().state("LOGO").texture, career.crewLogo(3));
    EXPECT_EQ(screen().state("LEADER").texture, tarnvale::careerLeaderTexture(3));
    for (const char* id : {"LOGO", "LEADER", "LEADER_BORDER"})
        EXPECT_TRUE(screen().state(id).visible) << id;
    EXPECT_EQ(screen().state("NO").highlighted, 1);
    EXPECT_EQ(screen().state("YES").highlighted, 0);

    EXPECT_TRUE(step(UiCode::Select));
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    EXPECT_EQ(career.adviceKind, game::career::kNoAdvice);  // answered no: the advice is dropped
    EXPECT_EQ(career.raceYes, 0);
}

TEST_F(CareerAdviceScreenTest, MovingTheFocusAnswersNothingUntilSelect) {
    career.adviceKind = 2;
    popup.open(*window, career);
    for (UiCode code : {UiCode::Down, UiCode::Back, UiCode::Select2})
        EXPECT_FALSE(step(code));
    EXPECT_FALSE(step(UiCode::Left));
    // The list holds this one sound, which also shows that Down, Back and Select2 were silent.
    EXPECT_EQ(played, std::vector<std::string>{"SELECT"});
    EXPECT_EQ(screen().state("YES").highlighted, 1);
    EXPECT_EQ(screen().state("NO").highlighted, 0);
    EXPECT_EQ(career.adviceKind, 2);

    EXPECT_TRUE(step(UiCode::Select));
    EXPECT_EQ(career.raceYes, 1);
    // A yes keeps the advice and sets raceYes, whereas a no drops the advice; code that runs after
    // the popup can tell the two apart by either value.
    EXPECT_EQ(career.adviceKind, 2);
}

TEST_F(CareerAdviceScreenTest, AdviceWithoutTipOrCrewLeavesTheTipEmptyAndHidesThePortrait) {
    const struct {
        int kind;
        int challengeCrew;
    } cases[] = {{game::career::kNoAdvice, 0}, {9, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        career.adviceKind = c.kind;
        career.challengeCrew = c.challengeCrew;
        popup.open(*window, career);
        if (c.kind == game::career::kNoAdvice) {
            EXPECT_EQ(screen().state("TIP").text, "");  // line 0 reads "L0" but means no tip
        }
        for (const char* id : {"LOGO", "LEADER", "LEADER_BORDER"})
            EXPECT_FALSE(screen().state(id).visible) << id;
    }
    // Line number 0 stands for "no line", so line() must return an empty string for it and not
    // look it up.
    EXPECT_EQ(popup.line(0), "");
    EXPECT_EQ(popup.line(1), "L1");
}

TEST_F(CareerAdviceScreenTest, StepBeforeOpenAnswersNothing) {
    // The window exists, but the popup has no career yet; select must then neither answer nor
    // click.
    EXPECT_FALSE(step(UiCode::Select));
    EXPECT_TRUE(played.empty());
}

}  // namespace
