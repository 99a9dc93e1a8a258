// The performance parts shop of the garage car chosen for the workshop: the part categories
// with the car's class, power and the cash in the car frame, the levels of a category with the
// removal of the fitted part, the makers of a level with the price and meters of their part,
// and the purchase. Its drive pages set the ride height, the chip and the gear ratios and sell
// an exhaust of a chosen supplier. Every change shows on the garage showroom car through the
// front end's preview.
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

struct GaragePreview;

class CareerPartsShop {
public:
    // What the steps return; the front end turns each into a route or a message.
    enum Code : int {
        kStay = 0,
        kBack = 1,
        kNext = 2,
        kSpec = 4,      // SELECT2 on the categories: the car's spec sheet
        kAsk = 5,       // the purchase (or, on the levels, the removal) question
        kRefused = 6,   // a message box with `messageLine`
        kWarning = 7,   // the low-cash warning, a message box with `messageLine`
        kRoute = 8,     // follow `route`
        kAskGears = 9,  // the gear ratio question
    };
    // What `buy` does.
    enum BuyMode : int { kFitPart = 0, kPayOnly = 1, kSetChip = 2 };

    explicit CareerPartsShop(const std::vector<std::string>& lines) : lines(&lines) {}

    std::string line(int index) const;
    // Binds the shop to a garage car when the player enters the workshop.
    void use(game::career::Career& career, int carSlot);

    // The categories page; 0 or the text line of a change of prototype status (1542 became
    // one, 1543 no longer one).
    int openCategories(play::FrontEndWindow& menuWindow, play::FrontEndWindow& frameWindow);
    int stepCategories(play::FrontEndWindow& menuWindow, frontend::UiCode code, frontend::UiSounds& sounds);
    void openLevels(play::FrontEndWindow& menuWindow);
    int stepLevels(play::FrontEndWindow& menuWindow, frontend::UiCode code, frontend::UiSounds& sounds);
    std::string removeText() const;
    void remove();
    void openMakers(play::FrontEndWindow& menuWindow);
    int stepMakers(play::FrontEndWindow& menuWindow, play::FrontEndWindow& frameWindow, frontend::UiCode code,
                   frontend::UiSounds& sounds);
    bool canBuy() const;
    void closeMakers(play::FrontEndWindow& frameWindow);
    void showMeters(play::FrontEndWindow& window);
    bool classChanges() const;
    std::string buyText() const;
    void buy();

    // The drive pages "careerride", "careerchip", "careergears" and "careerexhaust".
    void openDrive(const std::string& kind, play::FrontEndWindow& window, play::FrontEndWindow& frameWindow);
    int stepDrive(const std::string& kind, play::FrontEndWindow& window, play::FrontEndWindow& frameWindow,
                  frontend::UiCode code, frontend::UiSounds& sounds);
    void showGearMeters(play::FrontEndWindow& window);
    std::string gearsText() const;
    void buyGears();

    const std::vector<std::string>* lines;
    game::career::Career* career = nullptr;
    int carSlot = -1;
    int category = 0;
    int level = 0;
    std::vector<std::string> makers;
    int partIndex = -1;
    float newPower = 0;
    bool wasPrototype = false;
    bool cashWarned = false;  // once in the shop's life
    int messageLine = 0;
    int buyMode = kFitPart;
    int price = 0;
    GaragePreview* preview = nullptr;
    std::string route;

    frontend::UiKeys keys;
    float stepTime = 0;
    std::string supplier;
    std::vector<int> exhaustParts;
    int fittedExhaust = -1;
    int shownRow = -1;
    float slider = 0.5f;
    float openingValue = 0;
    float basePower = 0;
    int currentBhp = 0;
    float chipToBuy = 1.0f;

private:
    // A career is bound and its garage holds the car.
    bool bound() const;
    game::career::CarRecord& car() const;
    bool prototype() const;
    // The car's power with a part of `category` in its slot (-1 for none).
    float powerWith(int slotCategory, int part) const;
    // Marks the showroom rebuild pending and asks the preview to build.
    void relook();
    void moveSlider();
};

}  // namespace tarnvale
