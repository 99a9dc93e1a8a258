/*
 * Drives the pages shown after a race: the award summary, the respect tally and the respect popup.
 * Each page is filled by its open call and then stepped with input codes until its step call
 * returns true. The summary uses up the career's awards one select at a time. The tally runs
 * through a blinking intro, markers flying to their rows and then one count per note, with
 * notesStarted and notesDone marking its progress. The popup counts a single change and leaves by
 * itself if nobody answers.
 */
#include "career_screens/career_after_race.h"

#include <gtest/gtest.h>

#include "tests/career_screens/race_day_fixture.h"
#include "ui/transition.h"

namespace {

using frontend::UiCode;
using game::career::Award;
using game::career::RespectNote;
using tarnvale::CareerAfterRace;

class CareerAfterRaceTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        RaceDayTest::SetUp();
        layout("careersummary", testing_support::raceSummaryLayout().elements);
        layout("careerrespect", testing_support::respectTallyLayout().elements);
        layout("careerrespectbare", testing_support::respectTallyLayout(false).elements);
        layout("careerrespectmsg", testing_support::respectPopupLayout().elements);
        pages = std::make_unique<CareerAfterRace>(lines);
        // Speech numbers are recorded through the page's callback, so the tests can check which
        // note spoke and in what order.
        pages->voice = [this](int speech) { speeches.push_back(speech); };
    }

    // One tally step with a code; the sound clock moves on so that every sound is heard.
    bool tally(play::FrontEndWindow& window, UiCode code = UiCode::None) {
        later();
        return pages->stepRespect(window, code, sounds);
    }
    std::array<float, 4> textColour(play::FrontEndWindow& window, const std::string& id) {
        return window.screen->state(id).textColour;
    }

    std::unique_ptr<CareerAfterRace> pages;
    std::vector<int> speeches;
};

constexpr std::array<float, 4> kGreenText = {50.0f / 255.0f, 1.0f, 50.0f / 255.0f, 1.0f};
constexpr std::array<float, 4> kRedText = {1.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

// A make that no text line names (numbered after the seventeen lines) shows as the game's files
// write it, never the line past the makes' (line 211, car 0's name).
TEST_F(CareerAfterRaceTest, AnAwardedCarsMakeThatNoLineNamesShowsItsOwnWord) {
    tables.data->makes.resize(19);
    tables.data->makes[18] = "Quill";
    // Make lines start at 193 (make 0 reads "L193" in the summary test below), so a plain offset
    // for make 18 would give 193 + 18 = 211.
    tables.data->cars[1].make = 18;
    career->awards = {{1, 1, 0, 0}};
    auto window = open("careersummary");
    pages->openSummary(*window, *career);
    EXPECT_EQ(text(*window, "COMMENT"), "L1789Quill alpha");
}

TEST_F(CareerAfterRaceTest, SummaryShowsEachAwardByKindUntilTheListIsEmpty) {
    // The first number is the award's kind, and the cases below follow the same order. The unknown
    // kind 5 comes after a crew mate's award so that the texts it leaves in place can be
    // recognised.
    career->awards = {{0, 0, 2, 1}, {2, 3, 0, 0}, {3, 0, 0, 0}, {4, 7, 0, 0}, {5, 1, 1, 1}, {1, 1, 0, 0}};
    const struct {
        std::vector<std::string> shown;
        std::string type;
        std::string comment;
    } cases[] = {
        {{"SPONSORTYPE"}, "L537", "L193 alpha"},
        {{"LOGO", "LEADER", "LEADERBORDER"}, "L538", "L539"},
        {{"CREWPIC", "CREWBORDER"}, "L540", "Mate 0L307"},
        {{"CREWPIC", "CREWBORDER"}, "L541", "L310"},  // no crew mate 7
        {{}, "L541", "L310"},                         // an unknown kind shows nothing new
        {{"CARLOGO"}, "L1788", "L1789L193 alpha"},
    };
    auto window = open("careersummary");
    pages->openSummary(*window, *career);
    EXPECT_EQ(text(*window, "CASH"), "$30,000");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const char* id : {"SPONSORNAME", "SPONSORTYPE", "CARLOGO", "LOGO", "LEADER", "LEADERBORDER", "CREWPIC",
                               "CREWBORDER"}) {
            const bool expected = std::find(cases[i].shown.begin(), cases[i].shown.end(), id) != cases[i].shown.end();
            EXPECT_EQ(shown(*window, id), expected) << i << " " << id;
        }
        EXPECT_EQ(text(*window, "TYPE"), cases[i].type) << i;
        EXPECT_EQ(text(*window, "COMMENT"), cases[i].comment) << i;
        later();
        EXPECT_EQ(pages->stepSummary(*window, UiCode::Back, sounds), false);
        // Back neither ends the page nor moves it on. Select moves to the next award and returns
        // true for the last one.
        EXPECT_EQ(pages->stepSummary(*window, UiCode::Select, sounds), i + 1 == std::size(cases)) << i;
    }
    // Textures stay set after their elements are hidden, so they can be read at the end. "CREWPIC"
    // still has the picture of number 7, for whom there was no crew mate to name.
    EXPECT_EQ(window->screen->state("SPONSORTYPE").texture, "ui_nitro_on");
    EXPECT_EQ(window->screen->state("CREWPIC").texture, "ui_crewmember_07");
    EXPECT_TRUE(career->awards.empty());

    // No awards: the first select ends the page.
    pages->openSummary(*window, *career);
    EXPECT_TRUE(pages->stepSummary(*window, UiCode::Select, sounds));
}

TEST_F(CareerAfterRaceTest, TallyFliesMarkersOutThenCountsEachNoteInTurn) {
    // The crew's current respect differs from the 100 in its note on purpose: the tally has to
    // start from the value stored in the note.
    career->state.crews[2].respect = 900;
    career->notes = {
        {0, 1, 2, 3.7f, 100},    // a gain of crew 2
        {1, 3, 5, -12.5f, 200},  // the loss of code 13, crew 5's second marker
        {2, 1, 3, 0.0f, 300},    // a right gained: no marker
        {7, 9, 4, 5.0f, 50},     // an unknown kind: a gain in category 0
        {0, 2, 0, 4.0f, 10},     // the player's own crew: every row dimmed, no speech
    };
    auto window = open("careerrespect");
    pages->openRespect(*window, *career);
    EXPECT_EQ(text(*window, "VAL2"), "100");  // before its first note
    EXPECT_FLOAT_EQ(window->screen->state("METER2").value, 100.0f / 1500.0f);
    // Amounts are cut towards zero for display: 3.7 becomes +3 and -12.5 becomes -12.
    EXPECT_EQ(text(*window, "COMP21"), "+3");
    EXPECT_EQ(textColour(*window, "COMP21"), kGreenText);
    EXPECT_EQ(text(*window, "COMP52"), "-12");
    EXPECT_EQ(textColour(*window, "COMP52"), kRedText);
    EXPECT_EQ(text(*window, "COMP41"), "+5");
    EXPECT_EQ(text(*window, "COMP31"), "");
    // The counter agrees with the sum of the markers checked above, 3 - 12 + 5 = -4; the gain of 4
    // for the player's own crew 0 is not in it.
    EXPECT_EQ(text(*window, "COUNTER"), "-4");
    EXPECT_FLOAT_EQ(pages->flyFrom[0], 0.48f);
    EXPECT_FLOAT_EQ(pages->flyFrom[1], 0.44f);

    // 2 s of blinking, then the markers leave 0.1 s apart from 0.2 s on, each flying 1 s.
    std::vector<int> swooshes;
    int started = -1;
    for (int step = 1; step <= 400 && started < 0; ++step) {
        // Comparing the count before and after the step gives the step at which each marker left.
        const int before = timesPlayed("SWOOSH");
        EXPECT_FALSE(tally(*window));
        if (timesPlayed("SWOOSH") > before)
            swooshes.push_back(step);
        if (pages->notesStarted)
            started = step;
    }
    // Eight rows with two markers each make 16, so markers without a text fly as well. The 15 gaps
    // of 0.1 s between them are the 90 steps checked below.
    ASSERT_EQ(swooshes.size(), 16u);
    EXPECT_NEAR(swooshes.front(), 120 + 13, 1);
    EXPECT_NEAR(swooshes.back() - swooshes.front(), 90, 1);
    EXPECT_NEAR(started, 120 + 162 + 60, 2);  // the last arrives 2.7 s after the intro, then 1 s
    EXPECT_EQ(text(*window, "TYPE"), "L533");
    EXPECT_EQ(text(*window, "COMMENT"), "L110L278");
    EXPECT_TRUE(shown(*window, "FADE1"));
    EXPECT_FALSE(shown(*window, "FADE2"));

    // The gain counts up to its end once the caption has blinked.
    for (int i = 0; i < 200; ++i)
        tally(*window);
    EXPECT_EQ(text(*window, "VAL2"), "103");

    const struct {
        std::string type;
        std::string comment;
        std::array<float, 4> counterColour;
    } next[] = {
        {"L534", "L113L290", kRedText},
        {"L535", "L111L270", kGreenText},
        {"L533", "L112L277", kGreenText},
        {"L533", "L108L279", kGreenText},
    };
    // One select per note is enough: it completes what is left of the current count and brings up
    // the next note in the same step.
    for (const auto& note : next) {
        tally(*window, UiCode::Select);
        EXPECT_EQ(text(*window, "TYPE"), note.type);
        EXPECT_EQ(text(*window, "COMMENT"), note.comment);
        EXPECT_EQ(textColour(*window, "COUNTER"), note.counterColour) << note.type;
    }
    for (int k = 1; k <= 8; ++k)
        EXPECT_TRUE(shown(*window, "FADE" + std::to_string(k))) << k;
    // The loss was cut short by the next select, yet its full end value is shown: 200 - 12.5 =
    // 187.5, displayed as 187.
    EXPECT_EQ(text(*window, "VAL5"), "187");
    EXPECT_EQ(speeches, (std::vector<int>{63, 164, 89, 129}));
    EXPECT_FALSE(tally(*window, UiCode::Select));  // finishes the last note
    // Once the last note is finished the callback receives -1; the four speeches before it belong
    // to the first four notes.
    EXPECT_EQ(speeches.back(), -1);
    EXPECT_TRUE(pages->notesDone);
    EXPECT_TRUE(shown(*window, "RACETITLE"));
    EXPECT_TRUE(tally(*window, UiCode::Select));
}

TEST_F(CareerAfterRaceTest, SecondSelectFinishesEveryNoteAtAnyTime) {
    career->notes = {{0, 1, 2, 3.7f, 100}, {1, 3, 5, -12.5f, 200}, {1, 0, 6, -400.0f, 100}};
    auto window = open("careerrespect");
    // The three moments fall in different parts of the tally: the intro (120 steps), the flight of
    // the markers, and the notes, which start at about step 342. The notes stay in the career, so
    // the page can be opened again from the same list.
    for (const int skipAt : {0, 150, 400}) {
        pages->openRespect(*window, *career);
        for (int i = 0; i < skipAt; ++i)
            tally(*window);
        EXPECT_FALSE(tally(*window, UiCode::Select2));
        EXPECT_TRUE(pages->notesDone) << skipAt;
        EXPECT_EQ(text(*window, "VAL2"), "103") << skipAt;
        EXPECT_EQ(text(*window, "VAL5"), "187") << skipAt;
        // 100 - 400 would be -300; the shown value and the meter stop at 0.
        EXPECT_EQ(text(*window, "VAL6"), "0") << skipAt;
        EXPECT_FLOAT_EQ(window->screen->state("METER6").value, 0.0f);
        for (const char* id : {"SEL2_BUT", "SEL2_TEXT", "COMP21", "COMP52"})
            EXPECT_FALSE(shown(*window, id)) << skipAt << id;
        // A second skip only steps the page; the phase begins and the next select ends it.
        tally(*window, UiCode::Select2);
        tally(*window);
        EXPECT_FALSE(shown(*window, "COMP21"));
        EXPECT_TRUE(pages->notesStarted) << skipAt;
        EXPECT_TRUE(tally(*window, UiCode::Select)) << skipAt;
    }
}

TEST_F(CareerAfterRaceTest, EmptyTallyEndsOnTheFirstSelectOfTheNotePhase) {
    auto window = open("careerrespectbare");
    pages->openRespect(*window, *career);
    EXPECT_TRUE(pages->notesDone);
    EXPECT_EQ(pages->flyFrom, (std::array<float, 2>{0, 0}));
    EXPECT_FALSE(tally(*window, UiCode::Select));  // ends the intro at once
    EXPECT_TRUE(pages->notesStarted);
    // Ending the intro early also cuts the flight short, so no marker makes its sound.
    EXPECT_FALSE(tally(*window));  // the markers jump to their places
    EXPECT_EQ(timesPlayed("SWOOSH"), 0);
    EXPECT_FALSE(shown(*window, "COMP11"));
    EXPECT_TRUE(tally(*window, UiCode::Select));
    EXPECT_TRUE(speeches.empty());
}

TEST_F(CareerAfterRaceTest, PopupCountsTheChangeThenLeavesByItself) {
    auto window = open("careerrespectmsg");
    pages->setPopup(2, 100, 120, "well done");
    pages->openPopup(*window, *career);
    EXPECT_EQ(text(*window, "TITLE"), "L533");
    EXPECT_EQ(text(*window, "COMMENT"), "well done");
    std::vector<float> steps;
    int counted = -1;
    for (int step = 0; step < 400 && counted < 0; ++step) {
        const float before = pages->changeRest;
        later();
        // Neither Select nor Back closes the popup while it is still counting, and no click is
        // heard.
        EXPECT_FALSE(pages->stepPopup(*window, step % 2 ? UiCode::Select : UiCode::Back, sounds));
        if (pages->changeRest != before)
            steps.push_back(before - pages->changeRest);
        if (pages->changeRest == 0)
            counted = step;
    }
    ASSERT_GE(steps.size(), 8u);
    // 120 drops by 10 a step to 50 in seven steps; from there the count slows to 0.5 a step.
    EXPECT_EQ(std::vector<float>(steps.begin(), steps.begin() + 7), std::vector<float>(7, 10.0f));
    EXPECT_FLOAT_EQ(steps[7], 0.5f);
    EXPECT_EQ(text(*window, "CHANGE"), "0");
    EXPECT_EQ(timesPlayed("CLICK"), 0);

    // Unanswered: the exit starts 1.75 s after the count and the popup ends at 2.5 s.
    int exitAt = -1;
    int doneAt = -1;
    for (int step = 1; step <= 200 && doneAt < 0; ++step) {
        if (pages->stepPopup(*window, UiCode::None, sounds))
            doneAt = step;
        if (exitAt < 0 && window->transitions->transitions.front().exiting)
            exitAt = step;
    }
    // In steps of 1/60 s, 1.75 s is 105 and 2.5 s is 150; the expected numbers lie a step or two
    // above these.
    EXPECT_NEAR(exitAt, 106, 1);
    EXPECT_NEAR(doneAt, 152, 1);
    EXPECT_EQ(text(*window, "VALUE"), "220");

    // A loss counts down; a change of 0 is dismissed at once.
    pages->setPopup(3, 10, -30, "");
    pages->openPopup(*window, *career);
    EXPECT_EQ(text(*window, "TITLE"), "L534");
    for (int step = 0; step < 400; ++step)
        pages->stepPopup(*window, UiCode::None, sounds);
    EXPECT_EQ(text(*window, "VALUE"), "0");
    // changeValue keeps the true result, 10 - 30 = -20, while the displayed value stops at 0.
    EXPECT_FLOAT_EQ(pages->changeValue, -20.0f);
    pages->setPopup(3, 10, 0, "");
    pages->openPopup(*window, *career);
    EXPECT_TRUE(pages->stepPopup(*window, UiCode::Select, sounds));
}

}  // namespace
