// A crew leader's advice in a popup: its title, text and tip, the crew's logo and the leader's
// portrait, and the yes or no that the career's advice rules record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/button_focus.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace game::career {
class Career;
}

namespace tarnvale {

class CareerAdviceScreen {
public:
    explicit CareerAdviceScreen(const std::vector<std::string>& lines);

    // Line 0 reads empty too: the advice rules give 0 for a text an advice does not have.
    std::string line(int index) const;
    void open(play::FrontEndWindow& window, game::career::Career& career);
    // True once the player has answered; the front end then closes the popup.
    bool step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    const std::vector<std::string>& lines;
    game::career::Career* career = nullptr;
    std::unique_ptr<frontend::ButtonFocus> focus;

private:
    void highlight(play::FrontEndWindow& window);
};

}  // namespace tarnvale
