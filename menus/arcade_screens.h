// The arcade mode's screens on the game's windows: the list of arcade series, the five races of a
// series with a turning car and a route map of the chosen race, the loading window before an
// arcade race, and the window that announces what a finished race opened.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/arcade_races.h"
#include "gamedata/car_defs.h"
#include "gamedata/car_look.h"
#include "menus/arcade_progress.h"
#include "ui/menu_input.h"

namespace gfx {
class Device;
}

namespace game {
class LoadingTips;
struct PartsData;
}  // namespace game

namespace play {
class FrontEndWindow;
class RoutePreview;
class TurntableView;
}  // namespace play

namespace tarnvale {

class ArcadeScreens {
public:
    // What the last finished race achieved.
    struct News {
        bool finalRaceWon = false;
        bool finalRaceUnlocked = false;
        bool nextSeriesOpened = false;
        bool allSeriesDone = false;
    };

    // What stepSeries and stepRaces return.
    enum Result : int { kStay = 0, kBack = 1, kSelect = 2, kLocked = 3 };

    // Reads the arcade races, the car definitions and the route list of the game; a damaged file
    // is logged and the screens go on with what was read.
    ArcadeScreens(gfx::Device& device, const std::string& gameFolder, const std::vector<std::string>& textLines,
                  bool widescreen);
    ~ArcadeScreens();
    // The progress points into `races_`: the screens stay where they were made.
    ArcadeScreens(const ArcadeScreens&) = delete;
    ArcadeScreens& operator=(const ArcadeScreens&) = delete;

    // Game text line i; empty past the end.
    std::string line(std::size_t i) const;
    std::string seriesName(int series) const;

    // "arcadeseries": the shown series, the current one selected.
    void openSeries(play::FrontEndWindow& window);
    void showSeries(play::FrontEndWindow& window);
    int stepSeries(play::FrontEndWindow& window, frontend::UiCode code);

    // "arcaderaces": the five races of the selected series and the preview of the selected one.
    void openRaces(play::FrontEndWindow& window);
    void showRace(play::FrontEndWindow& window);
    int stepRaces(play::FrontEndWindow& window, frontend::UiCode code);
    // The power figure and the look of the race's player car, each worked out once per race.
    int previewBhp(const assets::ArcadeRace& race);
    const assets::CarLook& playerLook(const assets::ArcadeRace& race);
    // Advances the turntable and the route map once per drawn frame.
    void stepRaceViews(play::FrontEndWindow& window, float dt);
    // Frees the views' GPU resources; the next openRaces makes them again.
    void releaseViews();

    // "arcadeloading": the series picture (none after a return from a race) and a loading tip.
    void openLoading(play::FrontEndWindow& window, bool returned, game::LoadingTips& tips);
    // Records the player's results of the race just run and returns what they opened.
    News finishRace(const std::vector<game::ArcadeProgress::Result>& results);
    // "arcaderesults".
    void openResults(play::FrontEndWindow& window);

    const std::vector<std::string>& textLines_;
    assets::ArcadeRaces races_;
    std::unique_ptr<game::ArcadeProgress> progress_;
    assets::CarDefs carDefs_;
    std::vector<std::string> routeList_;  // index: lap-record slot
    std::vector<int> shownSeries_;
    int selectedSeries_ = 0;
    int selectedRace_ = 0;
    News unlockNews_;
    std::string gameFolder_;
    std::unique_ptr<game::PartsData> partsData_;
    std::map<int, int> bhpCache_;
    std::map<int, assets::CarLook> lookCache_;
    gfx::Device& device_;
    bool widescreen_ = false;
    std::unique_ptr<play::TurntableView> turntable_;
    std::unique_ptr<play::RoutePreview> routePreview_;
    int shownRaceNumber_ = -1;
    bool winAll_ = false;

private:
    // The highest lap-record slot of the location; 0 for none.
    int slotOf(const std::string& location) const;
    const game::PartsData& partsData();
};

}  // namespace tarnvale
