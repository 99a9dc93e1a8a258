// The owner of the career in the front end: the open career and its calendar, made with the
// run's career data and generator and read from and written to the current profile through the
// run's hooks. It enters or starts careers, saves them, applies cheat effects and fills the hub
// window with its money and date header and menu.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "career/career.h"
#include "career_screens/career_calendar.h"
#include "career_screens/career_run.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class CareerScreens {
public:
    // What enter returns.
    enum Entered : int { kContinued = 0, kStarted = 1, kFailed = 2 };

    // The hub works on the run's state, which outlives it.
    explicit CareerScreens(CareerRun& run);

    std::string line(int index) const;
    bool loadData();
    int enter();
    void newGame();
    bool save();
    bool cheat(const std::function<void(game::career::Career&, const std::string&)>& effect);
    void showHeader(play::FrontEndWindow& window);
    int openHub(play::FrontEndWindow& window);

    // What belongs to the run: the profile hooks, the career tables, the generator and the
    // names found at start-up.
    CareerRun& run;
    std::unique_ptr<game::career::Career> career;
    std::unique_ptr<CareerCalendar> calendar;
    int notice = 0;
    // Where the last entry kept the bytes of the profile's career that could not be read; empty
    // when none were. The front end tells the player and clears it.
    std::string damagedCareer;

private:
    // A fresh career with the profile's crew, made the open one with a new calendar.
    void makeCareer(std::unique_ptr<game::career::Career> made);
    std::unique_ptr<game::career::Career> freshCareer();
    // What the program keeps of an opened saved career beside its section.
    void readOwnState(game::career::Career& opened) const;
    // Writes the open career's section, then the program's own state of it.
    bool writeCareer();
};

}  // namespace tarnvale
