// Element transitions: effect words, timing with delays, exits and loops, and the looks they give.
#include "ui/transition.h"

#include <gtest/gtest.h>

#include "tests/support/ui_game.h"

namespace {

using Effect = frontend::Transition::Effect;
using testing_support::uiElement;

TEST(Transition, EffectWordsNameTheirEffects) {
    struct Case {
        const char* word;
        Effect effect;
    };
    // Case does not matter. A word that merely extends a known one, such as grow_ or slide_lrbt,
    // gives None, while an unrelated word such as wobble falls back to Fade.
    const Case cases[] = {
        {"slide_lr", Effect::SlideLR}, {"SLIDE_RL", Effect::SlideRL}, {"Slide_TB", Effect::SlideTB},
        {"slide_bt", Effect::SlideBT}, {"grow", Effect::Grow},        {"Flash", Effect::Flash},
        {"GROW_FAST", Effect::None},   {"grow_", Effect::None},       {"slide_lrbt", Effect::None},
        {"SLIDE_RLTB", Effect::None},  {"fadein", Effect::Fade},      {"wobble", Effect::Fade},
        {"", Effect::Fade},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::Transition::effectNamed(c.word), c.effect) << c.word;
}

TEST(WindowTransitions, PropertiesGiveEffectDurationDelayAndLoop) {
    assets::UiWindow window;
    // The values are read by position: effect, duration, delay, one more word, then loop. Element
    // f has loop in the fifth place and loops. Element e has LOOP where the duration and delay
    // belong, so it does not loop and its duration reads as 0.
    window.elements = {
        uiElement("Box", "a", 0, 0, 1, 1, {"Transition slide_lr 0.5 0.2"}),
        uiElement("Box", "b", 0, 0, 1, 1),
        uiElement("Box", "c", 0, 0, 1, 1, {"Transition"}),
        uiElement("Box", "d", 0, 0, 1, 1, {"transition fade"}),
        uiElement("Box", "e", 0, 0, 1, 1, {"Transition fade LOOP LOOP"}),
        uiElement("Box", "f", 0, 0, 1, 1, {"Transition fade 1 0 x loop"}),
        uiElement("Box", "g", 0, 0, 1, 1, {"Transition grow -2 -1"}),
    };
    const frontend::WindowTransitions transitions(window);
    ASSERT_EQ(transitions.transitions.size(), 7u);
    const frontend::Transition& slide = transitions.transitions[0];
    EXPECT_EQ(slide.effect, Effect::SlideLR);
    EXPECT_FLOAT_EQ(slide.duration, 0.5f);
    EXPECT_FLOAT_EQ(slide.delay, 0.2f);
    EXPECT_TRUE(slide.running());
    // Offsets count in whole screens, so -1 places the element one screen to the left until its
    // delay and entry have run.
    EXPECT_FLOAT_EQ(transitions.look(0).offsetX, -1);
    // Elements with no Transition property, or with one that has no values, still get an entry.
    // That keeps the index of a transition equal to the index of its element.
    for (std::size_t plain : {1u, 2u}) {
        EXPECT_EQ(transitions.transitions[plain].effect, Effect::None);
        EXPECT_FALSE(transitions.transitions[plain].running());
    }
    // A fade without a duration is over from the start and shows at full alpha.
    EXPECT_FALSE(transitions.transitions[3].running());
    EXPECT_FLOAT_EQ(transitions.look(3).alpha, 1);
    EXPECT_FALSE(transitions.transitions[4].loop);
    EXPECT_FLOAT_EQ(transitions.transitions[4].duration, 0);
    EXPECT_TRUE(transitions.transitions[5].loop);
    // Negative times are raised to 0, here from -2 and -1.
    EXPECT_FLOAT_EQ(transitions.transitions[6].duration, 0);
    EXPECT_FLOAT_EQ(transitions.transitions[6].delay, 0);
    // Index 7 is one past the last of the seven elements, and it gives the plain visible look.
    const scene::UiScreen::ElementLook past = transitions.look(7);
    EXPECT_FLOAT_EQ(past.alpha, 1);
    EXPECT_FLOAT_EQ(past.scale, 1);
    EXPECT_FALSE(past.hidden);
}

TEST(Transition, DelayThenEntryAndAnExitPlayedBackwards) {
    frontend::Transition slide(Effect::SlideRL, 0.5f, 0.2f, false);
    // The step is 0.1 s longer than the delay, but the excess is not taken from the entry:
    // timeLeft is still the full 0.5 s.
    slide.advance(0.3f);  // ends the delay only
    EXPECT_LT(slide.delayLeft, 0);
    EXPECT_FLOAT_EQ(slide.timeLeft, 0.5f);
    EXPECT_FLOAT_EQ(slide.look().offsetX, 1);  // still a whole screen to the right
    // Half of the 0.5 s entry has passed, so half of the one-screen offset remains.
    slide.advance(0.25f);
    EXPECT_FLOAT_EQ(slide.look().offsetX, 0.5f);
    slide.advance(1);
    EXPECT_FALSE(slide.running());
    EXPECT_FLOAT_EQ(slide.look().offsetX, 0);

    // An exit skips the delay and runs the movement backwards, so 0.25 s of 0.5 s brings the
    // offset from 0 back to 0.5.
    slide.startExit();
    EXPECT_FLOAT_EQ(slide.delayLeft, 0);
    slide.advance(0.25f);
    EXPECT_FLOAT_EQ(slide.look().offsetX, 0.5f);
    // Finishing during an exit ends in the hidden state, not at the resting place.
    slide.finish();
    EXPECT_TRUE(slide.look().hidden);

    struct Case {
        Effect effect;
        scene::UiScreen::ElementLook halfway;
    };
    // Each look lists offsetX, offsetY, alpha, scale, flash and hidden, taken 0.5 s into a 1 s
    // entry. Grow changes alpha and scale together on the way in.
    const Case cases[] = {
        {Effect::SlideLR, {-0.5f, 0, 1, 1, 0, false}}, {Effect::SlideTB, {0, -0.5f, 1, 1, 0, false}},
        {Effect::SlideBT, {0, 0.5f, 1, 1, 0, false}},  {Effect::Fade, {0, 0, 0.5f, 1, 0, false}},
        {Effect::Grow, {0, 0, 0.5f, 0.5f, 0, false}},  {Effect::Flash, {0, 0, 1, 1, 0.5f, false}},
    };
    for (const Case& c : cases) {
        frontend::Transition t(c.effect, 1, 0, false);
        t.advance(0.5f);
        const scene::UiScreen::ElementLook look = t.look();
        EXPECT_FLOAT_EQ(look.offsetX, c.halfway.offsetX);
        EXPECT_FLOAT_EQ(look.offsetY, c.halfway.offsetY);
        EXPECT_FLOAT_EQ(look.alpha, c.halfway.alpha);
        EXPECT_FLOAT_EQ(look.scale, c.halfway.scale);
        EXPECT_FLOAT_EQ(look.flash, c.halfway.flash);
        EXPECT_EQ(look.hidden, c.halfway.hidden);
    }
    frontend::Transition flash(Effect::Flash, 1, 0.5f, false);
    // A flash is hidden while its delay runs, unlike the slide above, which already has its
    // starting offset then.
    EXPECT_TRUE(flash.look().hidden);
    frontend::Transition grow(Effect::Grow, 1, 0, false);
    grow.startExit();
    grow.advance(0.25f);
    // A quarter of the 1 s exit has passed, so the scale has dropped from 1 to 0.75.
    EXPECT_FLOAT_EQ(grow.look().scale, 0.75f);
    EXPECT_FLOAT_EQ(grow.look().alpha, 1);  // an exit does not fade
}

TEST(WindowTransitions, ExitsOfNoDurationHideAtOnceAndLoopsReplay) {
    assets::UiWindow window;
    window.elements = {uiElement("Box", "a", 0, 0, 1, 1, {"Transition fade"}),
                       uiElement("Box", "b", 0, 0, 1, 1, {"Transition slide_bt 0.5 0 x LOOP"})};
    frontend::WindowTransitions transitions(window);
    // With no exit started there is nothing to wait for, so this is true even while the looping
    // entry is running.
    EXPECT_TRUE(transitions.exitDone());
    transitions.startExit();
    EXPECT_TRUE(transitions.look(0).hidden);
    EXPECT_FALSE(transitions.exitDone());  // the looping one still runs its exit
    // This uses up the whole 0.5 s exit. The looping transition then turns back to its entry with
    // the full time left, and because it is no longer exiting, exitDone is true again.
    transitions.advance(0.5f);
    const frontend::Transition& loop = transitions.transitions[1];
    EXPECT_FALSE(loop.exiting);
    EXPECT_FLOAT_EQ(loop.timeLeft, 0.5f);
    EXPECT_TRUE(transitions.exitDone());
    // Finishing also stops the looping transition, and only restart sets it going again, one whole
    // screen below its place.
    transitions.finish();
    EXPECT_FALSE(transitions.running());
    transitions.restart();
    EXPECT_TRUE(transitions.running());
    EXPECT_FLOAT_EQ(transitions.look(1).offsetY, 1);
}

}  // namespace
