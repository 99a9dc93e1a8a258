// The styling shop of the garage car chosen for the workshop: the styling menu of what the car
// can have styled (the showroom camera turned toward it), body kits, the wheel and exhaust
// suppliers, and the pages of wheels, decals, neon, dials, in-car entertainment, horns, tints
// and the sponsor. What the player looks at is written into the car record at once so that the
// garage showroom shows it; leaving a page without buying puts the old value back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "career/car_record.h"
#include "ui/colour_chart.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
class ShowroomView;
}  // namespace play
namespace game::career {
class Career;
}

namespace tarnvale {

struct GaragePreview;

class CareerStylingShop {
public:
    // What `open`, `step` and `answer` return; the front end turns each into a route or a
    // message.
    enum Code : int { kStay = 0, kBack = 1, kRoute = 2, kDone = 3, kAsk = 5, kRefused = 6 };

    explicit CareerStylingShop(const std::vector<std::string>& lines) : lines(&lines) {}

    std::string line(int index) const;
    void use(game::career::Career& career, int carSlot, play::ShowroomView* showroom, GaragePreview* preview,
             bool mph);
    int open(const std::string& kind, play::FrontEndWindow& menuWindow, play::FrontEndWindow& frameWindow);
    int step(const std::string& kind, play::FrontEndWindow& menuWindow, play::FrontEndWindow& frameWindow,
             frontend::UiCode code, frontend::UiSounds& sounds);
    void close(const std::string& kind, play::FrontEndWindow& frameWindow);
    bool canBuy() const;
    std::string buyText() const;
    int answer(bool yes);

    game::career::CarRecord& car() const;
    void relook();
    // The career's look-unlock level of the car's model for a look slot.
    int unlock(int lookSlot) const;
    bool isPrototype() const;
    void showPrice(play::FrontEndWindow& frameWindow);
    // Brings the decal colour chart up or puts it away.
    void decalColours(play::FrontEndWindow& menuWindow, bool show);

    const std::vector<std::string>* lines;
    game::career::Career* career = nullptr;
    int carSlot = -1;
    play::ShowroomView* showroom = nullptr;
    GaragePreview* preview = nullptr;
    frontend::UiKeys keys;
    float stepTime = 0;
    frontend::ColourChart chart;
    bool decalColourMode = false;
    float tintSlider = 0;
    float openingTint = 0;
    bool mph = true;
    // Plays a front-end sound by name, stopping the one before; an empty name only stops.
    std::function<void(const std::string&)> hornPlayer;
    std::string pageKind;
    std::string route;
    int messageLine = 0;
    int price = 0;
    bool priceShown = false;
    bool cashWarned = false;  // once in the shop's life
    int kitSlot = 0;
    int openingValue = 0;
    std::uint32_t openingColour = 0;
    std::uint32_t openingTextColour = 0;
    int shownRow = -1;
    std::vector<int> rowValues;
    std::vector<std::uint32_t> rowColours;
    std::string supplier;
    int category = 4;
    int level = 0;
    bool neonColourMode = false;
    bool neonRemoval = false;
    int rememberedDecalRow = -1;

private:
    bool bound() const;
    int openMenu(play::FrontEndWindow& window);
    int stepMenu(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openBodyKit(play::FrontEndWindow& window);
    int stepBodyKit(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openSuppliers(play::FrontEndWindow& window);
    int stepSuppliers(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    int openWheels(play::FrontEndWindow& window);
    int stepWheels(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openDecals(play::FrontEndWindow& window);
    int stepDecals(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openNeon(play::FrontEndWindow& window);
    int stepNeon(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openDials(play::FrontEndWindow& window);
    int stepDials(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openIce(play::FrontEndWindow& window);
    int stepIce(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openHorns(play::FrontEndWindow& window);
    int stepHorns(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openTints(play::FrontEndWindow& window);
    int stepTints(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openSponsor(play::FrontEndWindow& window);
    int stepSponsor(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // The selected row of a menu; -1 when the menu is missing or empty.
    static int selectedRow(play::FrontEndWindow& window, const std::string& id);
};

}  // namespace tarnvale
