// Planning an own race meeting on a free day over three pages: the meeting's set-up (kind,
// location, car restriction, class), its race (kind, route, laps, crews, prizes) and the
// summary, with a 3D map of the chosen route; it explains refusals and creates the event.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "career/career_state.h"
#include "career/hosting.h"
#include "ui/button_focus.h"
#include "ui/menu_input.h"

namespace gfx {
class Device;
}

namespace play {
class FrontEndWindow;
class RoutePreview;
}  // namespace play

namespace tarnvale {

class CareerHostScreens {
public:
    // What the step operations return: stay, the next page, refused (the refusal line
    // explains), leave, ask to create.
    enum Result : int { kStay = 0, kNext = 1, kRefused = 2, kLeave = 3, kCreate = 4 };
    // The refusal of a race whose route cannot be run: it has no game text line, so the refusal
    // reads the program's own text.
    static constexpr int kRouteRefusal = -1;

    CareerHostScreens(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                      bool widescreen);
    ~CareerHostScreens();
    CareerHostScreens(const CareerHostScreens&) = delete;
    CareerHostScreens& operator=(const CareerHostScreens&) = delete;

    std::string line(int index) const;
    // What the last refusal says: its game text line, or the program's text for a route refusal.
    std::string refusalText() const;
    void begin(game::career::Career& bound, game::career::Date date);

    void openSetup(play::FrontEndWindow& window);
    void openRace(play::FrontEndWindow& window);
    void openSummary(play::FrontEndWindow& window);
    int stepSetup(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    int stepRace(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    int stepSummary(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // The track cost as money; empty without a planned meeting.
    std::string cost() const;
    // The event slot of the created meeting; -1 without a plan or a free slot.
    int create();
    void animate(float dt);
    void releaseViews();

    void showSetup(play::FrontEndWindow& window);
    void showRace(play::FrontEndWindow& window);
    void showSummary(play::FrontEndWindow& window);
    void showMap(play::FrontEndWindow& window, bool withRoute);
    std::string routeText(bool longForm) const;
    void colour(play::FrontEndWindow& window, const std::string& id, std::uint32_t argb);

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>& lines;
    bool widescreen;
    bool miles = false;
    game::career::Career* career = nullptr;
    std::unique_ptr<game::career::Hosting> plan;
    std::unique_ptr<frontend::ButtonFocus> setupFocus;
    std::unique_ptr<frontend::ButtonFocus> raceFocus;
    std::unique_ptr<play::RoutePreview> map;
    int refusal = 0;

private:
    // A new plan for the plan's date that keeps only its restriction kind.
    void restart(game::career::Career& bound, game::career::Date date);
    std::string districtName() const;
    // The summary's check: fewer than two crews coming refuses before the money does.
    int summaryError() const;
    // The race page's and the summary's check on select: the money or the crews first (`error`
    // of them), then whether the chosen route can be raced, which logs why when it cannot.
    int bookingError(int error) const;
    // The name of the crew whose district hosts the meeting.
    std::string hostCrewName() const;
    void refuse(int error);
    // Select goes to `next` when `check` finds nothing wrong (0) and is refused otherwise; Back
    // leaves the pages.
    int selectOrBack(frontend::UiCode code, frontend::UiSounds& sounds, int next, const std::function<int()>& check);
    // The cost, the player's cash and the crews coming, warned when short.
    void showCosts(play::FrontEndWindow& window, bool moneyShort, bool crewsShort);
    void showMoney(play::FrontEndWindow& window);
    void showAttendance(play::FrontEndWindow& window, bool warn);
};

}  // namespace tarnvale
