// The paint shop of the garage car chosen for the workshop: the layers menu, the colour chart
// of the base, metallic, pearl and sponsor colours, the shine slider of the finishes and the
// rim colour menu. Colours go on the car record at once so that the garage showroom shows
// them; the visit's layer fees add up and are paid in one purchase, or the colours go back
// when the player leaves without buying. A rim colour is bought on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "career/car_record.h"
#include "ui/colour_chart.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}
namespace game::career {
class Career;
}

namespace tarnvale {

struct GaragePreview;

class CareerPaintShop {
public:
    // What `step` returns; the front end turns each into a route or a message.
    enum Code : int { kStay = 0, kBack = 1, kRoute = 2, kAsk = 3, kFitted = 4, kRefused = 5 };
    // What the question asks.
    enum Question : int { kBuyPaint = 0, kLeave = 1, kBuyRim = 2 };
    // The layer the chart and the shine page work on.
    enum Layer : int { kBase = 0, kMetal = 1, kPearl = 2, kSponsor = 3 };

    // The car's metallic and pearl layers when the layers page opened.
    struct LayerColours {
        std::uint32_t metal = 0;
        std::uint32_t pearl = 0;
        float metalShine = 0;
        float pearlShine = 0;
    };

    explicit CareerPaintShop(const std::vector<std::string>& lines) : lines(&lines) {}

    std::string line(int index) const;
    void use(game::career::Career& career, int carSlot, GaragePreview* preview);
    // A new visit: the colours to go back to and no fees yet.
    void beginVisit();
    game::career::CarRecord& car();
    // Asks for a rebuild of the showroom car after a change of the car's look.
    void changed();

    // The pages "careerpaint", "careerpaintchart", "careerpaintshine" and "careerrimcolour";
    // `frameWindow` is the "carsel" window with the price box and the cash.
    int open(const std::string& kind, play::FrontEndWindow& window, play::FrontEndWindow& frameWindow);
    int step(const std::string& kind, play::FrontEndWindow& window, play::FrontEndWindow& frameWindow,
             frontend::UiCode code, frontend::UiSounds& sounds);
    void showPrice(play::FrontEndWindow& frameWindow);
    void close(play::FrontEndWindow& frameWindow);
    bool canBuyRimColour() const;
    std::string askText() const;
    // Applies the answer to the question; kRoute when the front end is to close the price box
    // and follow `route`.
    int answer(bool yes);

    const std::vector<std::string>* lines;
    game::career::Career* career = nullptr;
    int carSlot = -1;
    GaragePreview* preview = nullptr;
    frontend::UiKeys keys;
    float stepTime = 0;
    std::string route;
    int messageLine = 0;
    int question = kBuyPaint;
    int cost = 0;
    bool basePaid = false;
    bool metalPaid = false;
    bool pearlPaid = false;
    bool singleColour = true;
    std::array<std::uint32_t, 3> visitColours{};  // base, metallic, pearl
    LayerColours layerColours;
    int layer = kBase;
    int price = 0;
    bool priceShown = false;
    bool buyShown = false;
    int shownRow = -1;
    frontend::ColourChart chart;
    std::uint32_t chartColour = 0;
    bool chartArmed = false;
    float shine = 0;
    int rimRow = 2;
    // The rim colour and rim-colour flag when the rim page opened, which its back restores.
    std::uint32_t openingRim = 0;
    std::uint32_t openingRimColoured = 0;
    bool rimMatched = false;

private:
    bool bound() const;
    void openLayers(play::FrontEndWindow& window);
    int stepLayers(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openChart(play::FrontEndWindow& window);
    int stepChart(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openShine(play::FrontEndWindow& window);
    int stepShine(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openRimColours(play::FrontEndWindow& window);
    int stepRimColours(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    std::uint32_t& layerColour();
    bool locked(const std::string& action);
};

}  // namespace tarnvale
