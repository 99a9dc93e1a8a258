// The race's two-dimensional layer above the 3D view: the game's HUD window for the kind of race
// with its presenter, the mini-map in the window's map element and the route's lap record, the
// pixel-font HUD when no window is used, and once the race is over for the viewer the
// race-complete window with the career respect count-up, the results window and its menu.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/car_defs.h"
#include "gamedata/race_spec.h"
#include "platform/gfx_device.h"
#include "race/respect_feed.h"
#include "race/series_totals.h"
#include "session/hud_window.h"
#include "session/pixel_hud.h"
#include "session/race_hud.h"
#include "session/race_map.h"
#include "views/front_end_window.h"
#include "views/screen_settings.h"

namespace input {
class Actions;
}

namespace scene {
class TrackModel;
class UiScreen;
}

namespace play {

// The heats of a sprint series: the heats run so far and the totals of the heats before the
// current one, one per car.
struct SprintSeries {
    int heat = 0;
    int heats = 3;
    std::vector<int> points;
    std::vector<float> times;
};

// What the race screen reads of the race's cars: the race driver answers for them.
class RaceScreenDriver {
public:
    virtual ~RaceScreenDriver() = default;
    virtual const game::RaceSession& session() const = 0;
    // Playing back a recorded replay; recording one.
    virtual bool replaying() const = 0;
    virtual bool recording() const = 0;
    // The player's car, else the watched car.
    virtual int viewedIndex() const = 0;
    // The paint colour of a car's model, else of the display car model, else white.
    virtual std::array<float, 3> carColour(int car) const = 0;
    // One marker per car: the others in car order, the player's last.
    virtual std::vector<scene::RaceMap::Marker> mapMarkers() const = 0;
};

// The race session's frame statistics; nothing is gathered yet.
struct FrameStats {
    void reset() { flag = false; }
    void frame(std::uint64_t, const gfx::Device::Cost&) {}

    bool flag = false;
};

// The HUD window a race opens: the settings' name when set; else, with cars and without the
// pixel-font HUD, the one of the race's kind; else none.
std::string hudWindowName(const ScreenSettings& settings, bool hasDriver, const game::RaceSpec* spec);

class RaceScreen {
public:
    RaceScreen(gfx::Device& device, const ScreenSettings& settings, const scene::TrackModel* track,
               RaceScreenDriver* driver, const game::RaceSpec* spec, const SprintSeries* series,
               game::RespectFeed* feed);
    ~RaceScreen();
    RaceScreen(const RaceScreen&) = delete;
    RaceScreen& operator=(const RaceScreen&) = delete;

    void setOptions(bool kph, bool trackMap, bool drivingAids);
    bool aidArrow(bool drivingAids) const { return drivingAids && raceKind != "Sprint"; }
    bool aidText(bool drivingAids) const { return drivingAids && raceKind != "Speed"; }
    // One frame after the 3D view; `clock` is the frame clock in seconds.
    void draw(gfx::Device& device, bool hudShown, bool openingShown, float clock);

    // The finish: nothing until the race is over for the viewer.
    void finish(gfx::Device& device, float clock);
    // Per car: 6, 4 and 2 for the cars placed 1 to 3 in this heat, else 0. A car still on the
    // road when the heat is left is placed behind the finishers in its order on the road.
    std::vector<int> heatPoints() const;
    // Per car: the race time of a finisher; a car still on the road is given the finish its own
    // pace predicts, behind every finisher and in its order on the road.
    std::vector<float> heatTimes() const;
    // Per car: the series' totals with this heat's; this heat's alone outside a series.
    game::SeriesTotals seriesTotals() const;
    // One frame of the results menu: 0 nothing, 1 restart, 2 replay, 3 leave, 4 next heat.
    int menu(const input::Actions& uiActions);

    const SprintSeries* series = nullptr;
    game::RespectFeed* feed = nullptr;
    bool careerEvent = false;
    std::function<void(const std::string&)> uiSound;
    bool finishRespectShown = false;
    float respectCounter = 0;
    float bestCarBonus = 0;
    float collectionBonus = 0;
    float bestCarHold = 0;
    float collectionHold = 0;
    float bonusDelay = 0;
    float blinkClock = 0;
    bool bestCarPending = false;
    bool collectionPending = false;
    int respectTotal = 0;
    float respectClock = 0;
    bool nextHeatShown = false;
    RaceScreenDriver* driver = nullptr;
    std::array<float, 2> outputSize{};
    std::unique_ptr<scene::UiScreen> hudWindow;
    std::unique_ptr<scene::RaceMap> raceMap;
    std::unique_ptr<HudWindow> hudView;
    std::unique_ptr<game::RaceHud> raceHud;
    std::unique_ptr<Hud> pixelHud;
    float lastStepTime = 0;
    gfx::Device* device = nullptr;
    std::string gameFolder;
    ScreenSettings settings;
    std::string raceKind;
    std::vector<std::string> hiddenMapElements;
    std::vector<std::string> texts;
    std::unique_ptr<assets::CarDefs> carDefs;
    std::unique_ptr<scene::UiScreen> completeWindow;
    std::unique_ptr<scene::UiScreen> resultsWindow;
    float finishTime = -1;
    float completeOpenedAt = 0;
    float resultsOpenedAt = 0;
    std::array<bool, 5> keyHeld{true, true, true, true, true};
    // The results page opened this frame, read and cleared by the owner: 0 none, 1 a race's,
    // 2 a sprint heat's, 3 a show-off run's, 4 a challenge's.
    int resultsOpened = 0;
    // Windows the game's files cannot give, each logged once; an empty window stands in.
    mutable MissingWindows missing{"race screen"};

private:
    void openRaceHud(const std::string& routeName, const game::RaceSpec* spec);
    void lookUpLapRecord(const std::string& routeName, game::RaceHud::Options& options) const;
    void hideMap();
    // Whether the game's "ui.dat" holds the window `name`.
    bool hasGameWindow(const std::string& name) const;
    std::unique_ptr<scene::UiScreen> openWindow(const std::string& name) const;
    float now() const;
    bool challengeFailed() const;
    void setUpFinishRespect(scene::UiScreen& window);
    void showFinishRespect(scene::UiScreen& window, float amount);
    bool respectLines(float dt);
    void countBonus(float& amount, float& hold, bool& pending, int line, float dt);
    void fillRows(const std::vector<int>& order, int rows, const std::vector<std::string>& times);
    void fillResults();
    void fillSprintResults();
};

}  // namespace play
