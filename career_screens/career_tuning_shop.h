// The tuning-pack shop of the garage car open in the car page: a three-second analysis of the
// car, then the packs the career offers for it with the selected pack's power, class, price,
// meters and the level and maker of each part, and the purchase that fits the pack to the car.
#pragma once

#include <string>
#include <vector>

#include "career/shop_rules.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class CareerTuningShop {
public:
    // What step returns.
    enum Code : int { kNothing = 0, kBack = 1, kNoPacks = 2, kAsk = 3, kNoCash = 4 };

    explicit CareerTuningShop(const std::vector<std::string>& lines) : lines(&lines) {}

    void open(play::FrontEndWindow& window, game::career::Career& career, int slot);
    int step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds, float dt);
    std::string noPacksText() const;
    std::string buyText() const;
    // Buys the shown pack; true when it made the car a prototype (from 3 or fewer prototype
    // parts to 4 or more).
    bool buy();
    void showPack(play::FrontEndWindow& window, int pack);
    std::string line(int index) const;

    const std::vector<std::string>* lines;
    game::career::Career* career = nullptr;
    int slot = -1;
    std::vector<game::career::TuningPack> packs;
    float analysisLeft = 0;
    int warningsLeft = 0;
    int shownPack = -1;

private:
    bool validCar() const;
    std::string packLabel(const game::career::TuningPack& pack) const;
};

}  // namespace tarnvale
