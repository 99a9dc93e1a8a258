// The page of one of the player's own garage cars: the car in the garage scene with its class,
// power and the player's cash, and the menu of what can be done with it (repair, sale, details,
// the workshops, the test track, the rolling road). The entries offered depend on whether the
// car needs repair. The page returns small codes the front end turns into routes and messages,
// gives the price texts of those messages and carries out a confirmed repair or sale.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/car_record.h"
#include "ui/menu.h"

namespace gfx {
class Device;
}
namespace play {
class FrontEndWindow;
class ShowroomView;
}  // namespace play
namespace frontend {
class UiSounds;
}
namespace game::career {
class Career;
}

namespace tarnvale {

class CareerCarMenu {
public:
    // What step returns.
    enum Code : int {
        kNothing = 0,
        kLeave = 1,
        kDetails = 2,
        kNotYet = 3,
        kRepair = 4,
        kRepairNoCash = 5,
        kSell = 6,
        kShop = 7,
        kCustomise = 8,
        kScheme = 9,
        kTestTrack = 10,
        kRollingRoad = 11,
    };

    CareerCarMenu(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                  bool widescreen);
    ~CareerCarMenu();
    CareerCarMenu(const CareerCarMenu&) = delete;
    CareerCarMenu& operator=(const CareerCarMenu&) = delete;

    // Binds the page to garage car `slot` and fills the window; `backToHub` only chooses the
    // back caption. A slot outside the garage shows the menu panel and nothing else.
    void open(play::FrontEndWindow& window, game::career::Career& career, int slot, bool backToHub);
    int step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    std::string repairPrice() const;
    std::string sellPrice() const;
    // A confirmed repair (refused by the career when the cash is short), then the page anew.
    void repair(play::FrontEndWindow& window);
    // A confirmed sale; the page is unbound afterwards.
    void sell();
    // The page anew on the same car, keeping the menu position, with the menu panel hidden.
    void refresh(play::FrontEndWindow& window);
    void hideMenu(play::FrontEndWindow& window);
    void animate(float dt);
    // The bound car; an empty record when no car is bound or the slot has left the garage.
    game::career::CarRecord record() const;
    std::string line(int index) const;

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>* lines;
    bool widescreen = false;
    game::career::Career* career = nullptr;
    int slot = -1;
    std::unique_ptr<play::ShowroomView> view;
    std::vector<frontend::MenuItem> menuTemplate;
    bool needsRepair = false;
    bool priceShown = false;
    bool menuHidden = false;

private:
    bool bound() const { return career != nullptr && slot >= 0; }
    void showMenu(play::FrontEndWindow& window, bool shown);
    float repairBill() const;
    // The back caption of the last open, kept by the reopenings of repair and refresh.
    bool backToHub_ = false;
};

}  // namespace tarnvale
