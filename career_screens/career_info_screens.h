// The career's information pages: the crew page with each mate's figures, the respect overview
// with the crews' challenges and the career's progress, the respect help, the statistics menu,
// the graph of the cash and respect history, the list of the player's cars sorted by a chosen
// column, and the city map tinted by the crews' respect with a crew panel and narration. The
// pages only show the career; the car list alone writes back the garage value and its peak.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu_input.h"

namespace gfx {
class Device;
}
namespace play {
class CityMapView;
class FrontEndWindow;
}  // namespace play
namespace frontend {
class ButtonFocus;
}
namespace game::career {
class Career;
struct CarRecord;
}  // namespace game::career

namespace tarnvale {

class CareerInfoScreens {
public:
    // What stepCars returns.
    enum CarsCode : int { kCarsStay = 0, kCarsLeave = 1, kCarsModify = 2 };
    // What stepStatsMenu returns besides an item's number.
    static constexpr int kStatsNothing = -1;
    static constexpr int kStatsBack = -2;

    CareerInfoScreens(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                      bool widescreen);
    ~CareerInfoScreens();
    CareerInfoScreens(const CareerInfoScreens&) = delete;
    CareerInfoScreens& operator=(const CareerInfoScreens&) = delete;

    // Crew page.
    void openCrew(play::FrontEndWindow& window);
    void showMate(play::FrontEndWindow& window);
    bool stepCrew(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // Respect overview; `toHelp` is set when SELECT2 asks for the help page.
    void openOverview(play::FrontEndWindow& window);
    bool stepOverview(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds, float dt,
                      bool& toHelp);

    // Respect help; the front end leaves it on back by itself.
    void openHelp(play::FrontEndWindow& window);

    // Statistics menu: the chosen item's number, kStatsBack or kStatsNothing.
    void openStatsMenu(play::FrontEndWindow& window);
    int stepStatsMenu(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // Cash and respect graph.
    int cashScale() const;
    void openGraph(play::FrontEndWindow& window);
    void refreshTicks(play::FrontEndWindow& window);
    void drawGraph(play::FrontEndWindow& window);
    bool stepGraph(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // Car list.
    void openCars(play::FrontEndWindow& window);
    void sortCars();
    void fillCars(play::FrontEndWindow& window);
    int stepCars(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // City map.
    void openMap(play::FrontEndWindow& window);
    void showPanel(play::FrontEndWindow& window, bool shown);
    void fillPanel(play::FrontEndWindow& window);
    bool stepMap(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // Per drawn frame: moves the map's camera and asks for a district's narration 4 s after the
    // camera turned to it.
    void animateMap(float dt);
    // The pending narration request ("stop" or a speech clip), leaving none.
    std::string takeNarration();
    // Frees the city map view (before a race); the next openMap makes a new one.
    void releaseViews();

    std::string line(int index) const;
    // The respect category that counts most for a rival crew 1 to 8.
    int mainRespectSource(int crew) const;

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>* lines;
    bool widescreen = false;
    game::career::Career* career = nullptr;  // not owned; set by the front end before each open
    std::unique_ptr<play::CityMapView> cityMap;
    int mapDistrict = -1;
    float narrationClock = 0;
    std::string narration;
    bool panelShown = false;
    std::unique_ptr<frontend::ButtonFocus> crewFocus;
    std::unique_ptr<frontend::ButtonFocus> graphFocus;
    std::string shownButton;
    std::array<std::array<bool, 3>, 9> challengeBlink{};
    float blinkClock = 0;
    std::array<bool, 9> graphSeries = {false, true, false, false, false, false, false, false, false};
    int sortKey = 0;
    std::vector<int> carOrder;
    int currentCar = -1;
    int chosenCar = -1;

private:
    // The car list's column text and sort value of a car under the sort key.
    std::string carText(const game::career::CarRecord& car) const;
    double carSortValue(const game::career::CarRecord& car) const;
    int sellValueOf(const game::career::CarRecord& car) const;
    // Every element whose id holds "DATA" shown or hidden with the city map's crew panel.
    void showDataElements(play::FrontEndWindow& window, bool shown);
    void showGraphSelection(play::FrontEndWindow& window);
};

}  // namespace tarnvale
