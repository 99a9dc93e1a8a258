// Element transitions of the game's window layouts ("Transition" properties): slides, fades,
// growth and flashes that play when a window opens, after an optional delay, and backwards when
// it leaves; each gives the element's look for the screen's drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/ui_window.h"
#include "ui/ui_screen.h"

namespace frontend {

class Transition {
public:
    enum class Effect : std::int32_t {
        None = 0,
        SlideLR = 1,
        SlideRL = 2,
        SlideTB = 3,
        SlideBT = 4,
        Fade = 5,
        Grow = 6,
        Flash = 7,
    };

    static Effect effectNamed(const std::string& word);

    Transition() = default;
    // Negative durations and delays count as 0; the new transition is already running.
    Transition(Effect effect, float duration, float delay, bool loop);

    void restart();
    // Plays backwards from now, without the delay.
    void startExit();
    void advance(float dt);
    void finish();
    bool running() const;
    scene::UiScreen::ElementLook look() const;

    Effect effect = Effect::None;
    float duration = 0;
    float delay = 0;
    bool loop = false;
    float timeLeft = 0;
    float delayLeft = 0;
    bool exiting = false;
};

// One transition per element of a window, in element order.
class WindowTransitions {
public:
    explicit WindowTransitions(const assets::UiWindow& window);

    void restart();
    void startExit();
    void advance(float dt);
    void finish();
    bool running() const;
    // False while an exit still runs.
    bool exitDone() const;
    // The identity look past the last element.
    scene::UiScreen::ElementLook look(std::size_t index) const;

    std::vector<Transition> transitions;
};

}  // namespace frontend
