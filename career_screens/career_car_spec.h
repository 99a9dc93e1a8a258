// The spec sheet of one car: its power, name, class, money spent on it and won with it, its
// value, and an icon grid of its performance parts, look parts and paint finishes telling which
// are fitted, which can be bought and which the career has not unlocked yet; and the page of
// the makers' logos of its fitted parts. The front end fills the fields before each showing.
#pragma once

#include <string>
#include <vector>

#include "career/car_record.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}
namespace game::career {
class Career;
}

namespace tarnvale {

class CareerCarSpec {
public:
    // What step returns.
    enum Code : int { kNothing = 0, kBack = 1, kShowLogos = 2, kHideLogos = 3 };

    // Fills the sheet; true asks for the logo page at once (a car that is not the player's).
    // Does nothing and gives false without a career.
    bool open(play::FrontEndWindow& window);
    void openLogos(play::FrontEndWindow& window) const;
    int step(frontend::UiCode code, frontend::UiSounds& sounds);
    // Pulses the icons that can be bought, per drawn frame.
    void animate(play::FrontEndWindow& window, float dt);
    void fillIcons(play::FrontEndWindow& window);
    std::string line(int index) const;

    const std::vector<std::string>* lines = nullptr;
    game::career::Career* career = nullptr;  // not owned
    game::career::CarRecord car;
    bool own = false;
    bool logosShown = false;
    std::vector<std::string> pulsing;

private:
    void setIcon(play::FrontEndWindow& window, const std::string& id, bool got, bool locked, bool pulse);
};

}  // namespace tarnvale
