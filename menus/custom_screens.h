// The custom race's screens on the game's windows: the car groups, the car with its paint,
// modification level, locks, maker's logo, origin flag, drive class and power on a turntable,
// the race type, the set-up pages (district, route, laps, time of day, weather, opponents) over
// a route map, the race built from the player's choices, and the loading tip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "gamedata/arcade_races.h"
#include "gamedata/arcade_save.h"
#include "gamedata/car_defs.h"
#include "gamedata/car_look.h"
#include "gamedata/race_spec.h"
#include "menus/arcade_progress.h"
#include "menus/custom_race.h"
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

class CustomScreens {
public:
    // What every step and answerMod return; the owner turns it into a sound, a route or a message.
    enum Choice : int {
        kStay = 0,
        kBack = 1,      // "CLICK", route "back"
        kSelect = 2,    // "CLICK", route "select"
        kNo = 3,        // "NO": a locked car, or no route of the race's kind
        kAskMod = 4,    // "CLICK", message "custom_automod"
        kNotYet = 5,    // "CLICK", message "not_yet"
        kGo = 6,        // "CLICK", route "go": the race is built
    };

    // Reads the car groups, the car definitions, the collection paints and the districts of
    // "custom-race.toml"; a damaged file is logged and the screens go on with what was read. When
    // the file lists no district, the districts are `foundDistricts`, the tracks the game's files
    // show as the crews' homes.
    CustomScreens(gfx::Device& device, const std::string& gameFolder, const std::vector<std::string>& lines,
                  bool widescreen, const game::ArcadeProgress& progress, const assets::ArcadeRaces& races,
                  const std::vector<std::string>& foundDistricts = {});
    ~CustomScreens();
    CustomScreens(const CustomScreens&) = delete;
    CustomScreens& operator=(const CustomScreens&) = delete;

    // Game text line i; empty past the end.
    std::string line(std::size_t i) const;
    // The cars of the chosen group; empty past the last group.
    const std::vector<std::string>& groupCars() const;
    std::unique_ptr<game::ArcadeUnlocks> makeUnlocks() const;
    bool carLocked(const std::string& car) const;

    // "customgroups": the groups in "MENU", the chosen group's cars in "CARMENU".
    void openGroups(play::FrontEndWindow& window);
    void showGroup(play::FrontEndWindow& window);
    Choice stepGroups(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // "customcar": one car of the group at a time, on the turntable.
    void openCar(play::FrontEndWindow& window);
    void showCar(play::FrontEndWindow& window);
    Choice stepCar(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // The answer to "custom_automod": yes fits the car with level 2 parts and shows it.
    Choice answerMod(play::FrontEndWindow& window, bool yes);

    // The look the race gives the chosen car.
    assets::CarLook carLook();
    // The flag texture of a maker's origin from "car-flags.toml", else the one for "other".
    std::string flagFor(const std::string& origin);
    bool hasLogo(const std::string& maker);
    // 0 balanced, 1 and 2 the two other cornering classes.
    int driveClass(const std::string& car);
    // The car's power figure with parts of a modification level, or of a part level when that is
    // 0 or more; 0 when the car cannot be loaded.
    int carBhp(const std::string& car, int level, int partLevel);

    // "customtype".
    void openType(play::FrontEndWindow& window);
    Choice stepType(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // True once after the show-off type was chosen.
    bool askTutorial();

    // The district's routes in its track's own order, read once.
    const std::vector<std::string>& districtRoutes(int district);
    // "customsetup": one page after another in "MENU".
    void openSetup(play::FrontEndWindow& window);
    void showPage(play::FrontEndWindow& window);
    // Applies a moved selection of the page to the choices and the route map.
    void pageChanged(play::FrontEndWindow& window);
    Choice stepSetup(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    // Makes `pending_` from the choices.
    void build();

    // "customloading".
    void openLoading(play::FrontEndWindow& window, game::LoadingTips& tips);

    // Advances the turntable and the route map once per drawn frame.
    void stepViews(play::FrontEndWindow& window, float dt);
    void releaseViews();

    gfx::Device& device_;
    std::string gameFolder_;
    const std::vector<std::string>& lines_;
    bool widescreen_ = false;
    const game::ArcadeProgress& progress_;
    const assets::ArcadeRaces& races_;
    const assets::ArcadeSave* arcadeSave_ = nullptr;  // set by the owner with the profile's save
    std::vector<std::vector<std::string>> carGroups_;
    assets::CarDefs carDefs_;
    std::vector<std::string> districts_;
    std::map<int, std::vector<std::string>> districtRouteCache_;
    std::unique_ptr<game::ArcadeUnlocks> unlocks_;
    std::unique_ptr<game::PartsData> partsData_;
    std::map<std::string, int> bhpCache_;
    std::map<std::string, int> driveClassCache_;
    std::map<std::string, bool> logoCache_;
    std::optional<std::map<std::string, std::string>> carFlags_;
    std::map<std::string, int> paintByCar_;
    std::map<std::string, assets::Paint> collection_;  // by lower-case car name
    int paintCursor_ = 0;
    std::map<std::string, int> modLevelByCar_;
    game::CustomChoices choices_;
    bool firstGroupsOpen_ = true;
    bool allNormalDone_ = false;
    std::unique_ptr<play::TurntableView> turntable_;
    std::unique_ptr<play::RoutePreview> routePreview_;
    std::string shownLookKey_;
    int page_ = game::kPageDistrict;
    std::vector<int> offeredDistricts_;
    std::vector<std::string> offeredRoutes_;
    int district_ = 0;
    int seenMenuIndex_ = -1;
    std::minstd_rand random_;
    core::GameFiles uiFiles_;
    std::unique_ptr<game::RaceSpec> pending_;
    bool tutorialAsked_ = false;
    std::size_t carIndex_ = 0;
    std::uint32_t lookSeed_ = 1;

private:
    const game::PartsData& partsData();
    int paintCount() const;
};

}  // namespace tarnvale
