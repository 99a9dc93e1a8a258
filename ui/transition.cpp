/*
 * Gives window elements their timed looks. A layout word picks the effect, two countdowns run one
 * after the other, first the delay and then the play time, and the time left is turned into an
 * offset, scale, alpha or flash for drawing. Entering and leaving share the same countdown;
 * leaving only reverses how far the element counts as shown. The window-wide class keeps one
 * transition per element and passes each call on to them.
 */
#include "ui/transition.h"

#include <algorithm>

#include "core/text.h"

namespace frontend {

// The GROW_ words and the four combined slides are known but give no effect, so such elements
// appear at once; any other unknown word becomes a fade.
Transition::Effect Transition::effectNamed(const std::string& word) {
    const std::string upper = core::toUpper(word);
    if (upper == "GROW")
        return Effect::Grow;
    if (upper == "FLASH")
        return Effect::Flash;
    if (upper == "SLIDE_LR")
        return Effect::SlideLR;
    if (upper == "SLIDE_RL")
        return Effect::SlideRL;
    if (upper == "SLIDE_TB")
        return Effect::SlideTB;
    if (upper == "SLIDE_BT")
        return Effect::SlideBT;
    if (upper.rfind("GROW_", 0) == 0 || upper == "SLIDE_LRBT" || upper == "SLIDE_RLBT" || upper == "SLIDE_LRTB" ||
        upper == "SLIDE_RLTB")
        return Effect::None;
    return Effect::Fade;
}

// The countdowns start from the clamped members, hence this->; the members are declared before
// them and so are already set.
Transition::Transition(Effect effect, float duration, float delay, bool loop)
    : effect(effect),
      duration(std::max(0.0f, duration)),
      delay(std::max(0.0f, delay)),
      loop(loop),
      timeLeft(this->duration),
      delayLeft(this->delay) {}

void Transition::restart() {
    exiting = false;
    timeLeft = duration;
    delayLeft = delay;
}

void Transition::startExit() {
    exiting = true;
    timeLeft = duration;
    delayLeft = 0;
}

void Transition::advance(float dt) {
    if (delayLeft > 0) {
        // Time beyond the end of the delay is not taken from the play time: with 0.01 s left and
        // dt 0.03, playing starts on the next call with the full duration.
        delayLeft -= dt;
        return;
    }
    if (timeLeft > 0) {
        timeLeft -= dt;
        if (timeLeft <= 0) {
            timeLeft = 0;
            if (loop)
                restart();
        }
    }
}

void Transition::finish() {
    timeLeft = 0;
    delayLeft = 0;
}

bool Transition::running() const { return delayLeft > 0 || timeLeft > 0; }

scene::UiScreen::ElementLook Transition::look() const {
    scene::UiScreen::ElementLook look;
    if (effect == Effect::None)
        return look;
    float progress = 0;
    if (delayLeft <= 0) {
        // A duration of 0 is complete at once and must not be divided by. With duration 0.5 and
        // 0.125 left, progress is 0.75, so shown is 0.75 on entering and 0.25 on leaving.
        progress = duration == 0 ? 1 : std::clamp(1 - timeLeft / duration, 0.0f, 1.0f);
        // A finished exit stays hidden until restart.
        if (exiting && progress >= 1) {
            look.hidden = true;
            return look;
        }
    }
    const float shown = exiting ? 1 - progress : progress;
    switch (effect) {
    case Effect::SlideLR:
        look.offsetX = -(1 - shown);
        break;
    case Effect::SlideRL:
        look.offsetX = 1 - shown;
        break;
    case Effect::SlideTB:
        look.offsetY = -(1 - shown);
        break;
    case Effect::SlideBT:
        look.offsetY = 1 - shown;
        break;
    case Effect::Fade:
        look.alpha = shown;
        break;
    case Effect::Grow:
        look.scale = shown;
        // Growing also fades in, but leaving only shrinks.
        if (!exiting)
            look.alpha = progress;
        break;
    case Effect::Flash:
        look.flash = 1 - shown;
        // In the delay the other effects are already fully offset, transparent or at scale 0; a
        // flash has to be hidden explicitly.
        look.hidden = delayLeft > 0 && !exiting;
        break;
    case Effect::None:
        break;
    }
    return look;
}

WindowTransitions::WindowTransitions(const assets::UiWindow& window) {
    for (const assets::UiElement& element : window.elements) {
        const assets::UiProperty* property = element.find("Transition");
        if (!property || property->args.empty()) {
            // The idle entry keeps positions in step with the elements, since look finds a
            // transition by element index.
            transitions.emplace_back();
            continue;
        }
        bool loop = false;
        // The first three words are effect, duration and delay; options follow.
        for (std::size_t i = 3; i < property->args.size(); ++i)
            if (core::toUpper(property->args[i]) == "LOOP")
                loop = true;
        transitions.emplace_back(Transition::effectNamed(property->args[0]), scene::layoutFloat(property, 1, 0),
                                 scene::layoutFloat(property, 2, 0), loop);
    }
}

void WindowTransitions::restart() {
    for (Transition& transition : transitions)
        transition.restart();
}

void WindowTransitions::startExit() {
    for (Transition& transition : transitions)
        transition.startExit();
}

void WindowTransitions::advance(float dt) {
    for (Transition& transition : transitions)
        transition.advance(dt);
}

void WindowTransitions::finish() {
    for (Transition& transition : transitions)
        transition.finish();
}

bool WindowTransitions::running() const {
    return std::any_of(transitions.begin(), transitions.end(), [](const Transition& t) { return t.running(); });
}

bool WindowTransitions::exitDone() const {
    // Entries that are not leaving never hold this up, however long they still run.
    return std::none_of(transitions.begin(), transitions.end(),
                        [](const Transition& t) { return t.exiting && t.running(); });
}

scene::UiScreen::ElementLook WindowTransitions::look(std::size_t index) const {
    return index < transitions.size() ? transitions[index].look() : scene::UiScreen::ElementLook{};
}

}  // namespace frontend
