// One career race day: the meeting page with the event's flyer and race menu, entering,
// watching or leaving, the driver and car pages with repairs, and the results page that pays
// the winnings and counts them into the shown cash.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "career/career_race.h"
#include "career/meeting.h"
#include "career/race_respect.h"
#include "career/race_result.h"
#include "ui/button_focus.h"
#include "ui/menu_input.h"
#include "views/route_preview.h"
#include "views/turntable_view.h"

namespace gfx {
class Device;
}

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class CareerEventScreens {
public:
    // What stepDrivers returns.
    enum DriverResult : int { kDriversStay = 0, kDriversBack = 1, kDriversSet = 2 };
    // What stepCars returns.
    enum CarResult : int {
        kCarsStay = 0,
        kCarsBack = 1,
        kCarsRepair = 2,
        kCarsRepairNoCash = 3,
        kCarsSet = 4,
        kCarsRefused = 5,
        kCarsSpec = 6
    };

    CareerEventScreens(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                       bool widescreen);

    std::string line(int i) const;

    // The meeting page.
    void begin(game::career::Career& career, int event);
    // Begins a new career's first meeting, today's of crew 1, entered with the first garage car
    // and its grid built; false when the career is past its introduction, has no car or no such
    // meeting, or the meeting's race cannot be built (raceable(), which logs why).
    bool beginIntro(game::career::Career& career);
    bool askTutorial();
    void openMeeting(play::FrontEndWindow& window);
    void meetingPanel(play::FrontEndWindow& window);
    void stepMap(float dt);
    std::string feeText() const;
    // Whether the event's race can be built: its route has a name in the route list and a track
    // of the game holds it. When not, logs an error naming the meeting and its route.
    bool raceable() const;
    bool enter();
    bool leaveCostsRespect() const;
    void leave();

    // The driver and car pages.
    void openDrivers(play::FrontEndWindow& window);
    void showDrivers(play::FrontEndWindow& window);
    int stepDrivers(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void openCars(play::FrontEndWindow& window);
    void showCars(play::FrontEndWindow& window);
    int stepCars(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    int repairCost() const;
    void repair(play::FrontEndWindow& window);
    void stepViews(play::FrontEndWindow& window, float dt);

    // The race hand-off.
    void buildRace();
    int spectated() const;
    // The built race could not be set up and never ran: the meeting gives back what it took,
    // the race is dropped and a line of the log says what went back. False when no race was
    // built.
    bool raceNeverRan();
    // Judges the built race from its outcome, whose finishes come one per race entry in entry
    // order: they are put at the entries' grid positions, and the respect gap is taken from the
    // standings before the finish.
    void raceEnded(game::career::RaceOutcome outcome, const std::vector<game::RaceSession::Standing>& standings,
                   float standingsTime);

    // The results page.
    void openResults(play::FrontEndWindow& window);
    bool winningCar(game::career::CarRecord& out) const;
    void stepResults(play::FrontEndWindow& window, float dt, frontend::UiSounds& sounds);
    bool closeResults();
    void releaseViews();

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>& lines;
    bool widescreen;
    game::career::Career* career = nullptr;
    int eventIndex = -1;
    std::unique_ptr<game::career::Meeting> meeting;
    std::vector<int> chosenCars;
    bool tutorialAsked = false;
    // The run's "win-all" cheat, which offers no pink slip; none leaves it off.
    const bool* winAll = nullptr;
    std::vector<int> chosenDrivers;
    std::unique_ptr<frontend::ButtonFocus> focus;
    int repairCar = -1;
    std::unique_ptr<play::TurntableView> turntable;
    std::unique_ptr<play::RoutePreview> routePreview;
    // The car last handed to the turntable: its model id, "/" and its garage index, so that two
    // garage cars of one model are told apart and a car is not handed over again every step.
    std::string shownCar;
    std::unique_ptr<game::career::CareerRace> race;
    std::shared_ptr<game::career::RaceRespect> respect;
    std::unique_ptr<game::career::RaceResult> result;
    // Set when the winnings of `result` have been paid, so that reopening the page pays once;
    // cleared when the result closes or a new meeting begins.
    bool paid = false;
    float winningsLeft = 0;
    float cashShown = 0;
    float countStep = 0;
    float countDelay = 0;
    int specCar = -1;

private:
    // Whether the race of `owner`'s event `e` can be built, as raceable() tells of the meeting's.
    bool raceable(const game::career::Career& owner, const game::career::Event& e) const;
    const game::career::Event& event() const;
    // The display name of a garage car's model: its definition's name, else the model id.
    std::string carName(int garageIndex) const;
};

}  // namespace tarnvale
