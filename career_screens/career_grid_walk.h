// The last page before a career race: the walk along the starting grid of the meeting, up to six
// cars on turntables with their drivers, power and meters, where the player starts the race,
// proposes a side bet to a rival crew or, watching, opens a stake slip on a crew at the odds.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "career/car_record.h"
#include "career/meeting.h"
#include "ui/button_focus.h"
#include "ui/menu_input.h"
#include "views/turntable_view.h"

namespace gfx {
class Device;
}

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

// The car of a grid entry: the player's garage car for crew 0, else the rival pool's car in
// its crew's look. The talk page shows the same cars.
game::career::CarRecord gridEntryCar(const game::career::Career& career, const game::career::Meeting::GridEntry& entry);

// The display name of a car table model: its definition's name, else the table's own name.
std::string gridModelName(const game::career::Career& career, int model);

class CareerGridWalk {
public:
    // What step returns.
    enum Result : int {
        kStay = 0,
        kLeave = 1,
        kPlayerBet = 2,
        kSlip = 3,
        kRace = 4,
        kRivalBet = 5,
    };
    // What stepSlip returns.
    enum SlipResult : int { kSlipStay = 0, kSlipConfirm = 1, kSlipCancel = 2 };

    static constexpr int kSlots = 6;

    CareerGridWalk(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                   bool widescreen);
    ~CareerGridWalk();
    CareerGridWalk(const CareerGridWalk&) = delete;
    CareerGridWalk& operator=(const CareerGridWalk&) = delete;

    std::string line(int i) const;
    game::career::CarRecord carOf(const game::career::Meeting::GridEntry& entry) const;

    void open(play::FrontEndWindow& window, game::career::Career& career, game::career::Meeting& meeting);
    void refresh(play::FrontEndWindow& window);
    void showButtons(play::FrontEndWindow& window, bool shown);
    // Back from a stake slip (placed or not): bet mode ends and the focus returns to the buttons,
    // since the car just staked on takes no second stake and would leave the walk with nothing to
    // press.
    void leaveBetMode(play::FrontEndWindow& window);
    void focusStart(play::FrontEndWindow& window);
    void close();
    void releaseViews();
    bool canBet(int slot, bool forSlip) const;
    int leaveLine() const;
    int step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void animate(play::FrontEndWindow& window, float dt);

    // The stake slip of `slipCrew`.
    void openSlip(play::FrontEndWindow& window);
    void showSlip(play::FrontEndWindow& window);
    int stepSlip(play::FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys, float dt,
                 frontend::UiSounds& sounds);
    void placeSlip();

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>& lines;
    bool widescreen;
    game::career::Career* career = nullptr;
    game::career::Meeting* meeting = nullptr;
    std::unique_ptr<frontend::ButtonFocus> focus;
    std::array<std::unique_ptr<play::TurntableView>, kSlots> views;
    std::vector<int> bettable;
    bool choosingBet = false;
    int slipCrew = 0;
    float blink = 0;
    float pulse = 1;
    int stake = 0;
    int spendable = 0;
    float repeatTimer = 0;
    float repeatInterval = 0.2f;

private:
    int gridCount() const;
    void updateHighlights(play::FrontEndWindow& window);
    // The rival-proposal roll at "GO": true when a rival crew proposed a side bet.
    bool rollRivalProposal();
};

}  // namespace tarnvale
