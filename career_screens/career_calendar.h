// The career's calendar screen: five weeks of days with the career's events coloured by
// whether the player can enter them, the focused day's flyer and organising crew, the offer to
// host an own meeting on a free day, and a pulsing marker that slides onto the focused day.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/career_state.h"
#include "ui/button_focus.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace game::career {
class Career;
}

namespace tarnvale {

class CareerCalendar {
public:
    // What focusNextEvent looks for.
    enum EventKind : int { kAnyEvent = 0, kPinkSlip = 1, kTeamRace = 2 };

    // What step returns: stay, back, the key page, an earlier special event is in the way,
    // go to the focused event, host on the focused day.
    enum Result : int { kStay = 0, kBack = 1, kKey = 2, kSpecialAhead = 3, kGoToEvent = 4, kHost = 5 };

    struct Point {
        float x = 0;
        float y = 0;
    };

    CareerCalendar(game::career::Career& career, const std::vector<std::string>& lines);

    std::string line(int index) const;

    // Lets the career prepare its calendar and builds the screen on today's cell; true when
    // the career has just been completed.
    bool open(play::FrontEndWindow& window, bool showToday);
    void draw(play::FrontEndWindow& window);
    void focusEvent(play::FrontEndWindow& window, int slot);
    void focusNextEvent(play::FrontEndWindow& window, EventKind kind);
    void fillCrewPanel(play::FrontEndWindow& window, int crew);
    int step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);
    void animate(play::FrontEndWindow& window, float dt);
    // Travels to the focused event and returns its slot; -1 without one.
    int goToEvent();

    game::career::Career& career;
    const std::vector<std::string>& lines;
    std::unique_ptr<frontend::ButtonFocus> focus;
    int firstDay = -1;
    int focusedEvent = -1;
    bool hostOffer = false;
    game::career::Date hostDate = {};
    bool pastRows = false;
    Point marker = {};
    Point markerTarget = {};
    std::string markedId;
    float markerTime = 0;

private:
    int today() const;
    // The focused cell's column and row; false when the focus id is not a cell's.
    bool focusedCell(int& column, int& row) const;
    // Focuses the cell of a shown day, redraws and puts the marker on it at once.
    void showDay(play::FrontEndWindow& window, int day);
    Point cellPosition(const play::FrontEndWindow& window, const std::string& id) const;
    // An open event of the kinds that must be raced before any later one.
    bool blocksLater(const game::career::Event& event) const;
};

}  // namespace tarnvale
