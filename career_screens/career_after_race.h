// What a career race, a wager or a phone call left behind: the summary page of the awards one
// at a time, the respect tally whose changes fly out as markers and are then counted into the
// crews' meters one by one, and the popup of one crew's respect change. Every step is 1/60 s.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "career/career.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class CareerAfterRace {
public:
    struct Marker {
        int amount = 0;
        bool filled = false;
        float time = 0;  // below 0 waiting, 0 to 1 flying, 1 arrived
        std::array<float, 4> rect{};
    };

    explicit CareerAfterRace(const std::vector<std::string>& lines);

    std::string line(int i) const;

    // The summary page.
    void openSummary(play::FrontEndWindow& window, game::career::Career& career);
    void showAward(play::FrontEndWindow& window);
    bool stepSummary(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // The respect tally.
    void openRespect(play::FrontEndWindow& window, game::career::Career& career);
    void showNote(play::FrontEndWindow& window);
    void finishNote(play::FrontEndWindow& window);
    void stepNote(play::FrontEndWindow& window);
    bool stepRespect(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    // The respect popup.
    void setPopup(int crew, int from, int change, std::string comment);
    void openPopup(play::FrontEndWindow& window, game::career::Career& career);
    bool stepPopup(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds);

    const std::vector<std::string>& lines;
    game::career::Career* career = nullptr;
    std::size_t award = 0;
    std::array<std::array<Marker, 2>, game::career::kCrewCount> markers{};
    std::array<float, 2> flyFrom{};
    float counter = 0;
    float introWait = 0;
    float notesWait = 0;
    float iconBlink = 0;
    float titleBlink = 0;
    bool canSkip = false;
    bool notesDone = false;
    bool notesStarted = false;
    std::size_t note = 0;
    float meter = 0;
    float toCount = 0;
    float countWait = 0;
    float captionWait = 0;
    int changeCrew = 0;
    float changeValue = 0;
    float changeRest = 0;
    float changeTarget = 0;
    float changeWait = 0;
    float changeHold = 0;
    bool changeExiting = false;
    std::string changeComment;
    // Says a speech line (0 or more), or stops speech (-1); may be empty.
    std::function<void(int)> voice;

private:
    std::string carName(int car) const;
    // "COUNTER" from the running marker total, in green above 0, else red.
    void showCounter(play::FrontEndWindow& window);
};

}  // namespace tarnvale
