// The car list of the dealer's stock or of the player's own garage, and the purchase page of a
// stock car. The list marks damaged and prototype cars, shows the car the selection rests on
// spinning on a turntable with its figures and maker's logo, and leads to the purchase page, a
// garage car's page, its spec sheet or an on-the-spot repair. The purchase page shows the stock
// car in the showroom, the dealer's yard or the scrapyard and buys it once confirmed.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "career/car_record.h"
#include "career/car_rules.h"
#include "career/career_state.h"
#include "ui/menu_input.h"

namespace gfx {
class Device;
}
namespace play {
class FrontEndWindow;
class ShowroomView;
class TurntableView;
}  // namespace play
namespace game::career {
class Career;
}

namespace tarnvale {

class CareerDealer {
public:
    enum Mode : int { kStock = 0, kGarage = 1 };

    // What stepList returns.
    enum ListCode : int {
        kListNothing = 0,
        kListBack = 1,
        kListBuy = 2,
        kListOpen = 3,
        kListSpec = 4,
        kListRepair = 5,
        kListRepairNoCash = 6,
    };
    // What stepBuy returns.
    enum BuyCode : int {
        kBuyNothing = 0,
        kBuyBack = 1,
        kBuyAsk = 2,
        kBuyNoCash = 3,
        kBuyFull = 4,
        kBuyLeave = 5,
    };

    CareerDealer(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                 bool widescreen);
    ~CareerDealer();
    CareerDealer(const CareerDealer&) = delete;
    CareerDealer& operator=(const CareerDealer&) = delete;

    // Fills the list; the first opening ends the career's introduction.
    void openList(play::FrontEndWindow& window, game::career::Career& career, Mode mode);
    int stepList(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    std::string repairText() const;
    void repair(play::FrontEndWindow& window);
    void animateList(play::FrontEndWindow& window, float dt);

    // Fills the purchase page for the chosen stock car; nothing without one.
    void openBuy(play::FrontEndWindow& window);
    std::string price() const;
    int stepBuy(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // Buys the chosen stock car; false, changing nothing, when the career refuses.
    bool buy(play::FrontEndWindow& window);
    void animateBuy(float dt);
    void closeBuy() {}
    // Frees both views; the next openList and openBuy make them again.
    void releaseViews();

    // The new record of a stock car: its model in the stock colour with its power computed.
    game::career::CarRecord stockRecord(const game::career::StockCar& car) const;
    std::string line(int index) const;

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>* lines;
    bool widescreen = false;
    game::career::Career* career = nullptr;
    std::unique_ptr<play::TurntableView> turntable;
    std::unique_ptr<play::ShowroomView> showroom;
    Mode mode = kStock;
    std::vector<game::career::GarageRow> rows;
    int shownRow = -1;
    int lastSeenRow = -1;
    std::array<int, 2> rememberedRows{};
    bool repairOffered = false;
    int chosen = -1;
    bool bought = false;

private:
    void fillMenu(play::FrontEndWindow& window);
    void load(play::FrontEndWindow& window, int row);
    void showValues(play::FrontEndWindow& window);
    bool validRow(int row) const;
    bool validStock(int index) const;
    std::string displayName(int model) const;
    void showRepair(play::FrontEndWindow& window, bool shown);
};

}  // namespace tarnvale
