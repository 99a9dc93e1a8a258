/*
 * Keeps one open career with its calendar and moves it between memory and the current profile
 * through the hooks in run, which may be absent. Entering loads the career data, makes an empty
 * career and fills it from the profile's bytes, or starts it anew when there is nothing usable to
 * continue. Saving and cheats both end in the same write, and the header and hub show the state of
 * the open career.
 */
#include "career_screens/career_screens.h"

#include <algorithm>
#include <exception>

#include "career_screens/career_text.h"
#include "core/log.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

CareerScreens::CareerScreens(CareerRun& run) : run(run) {}

std::string CareerScreens::line(int index) const {
    return careerLine(run.lines, index);
}

bool CareerScreens::loadData() {
    if (run.data)
        return true;
    // A throw leaves run.data unset, so the next call tries the load again.
    try {
        run.data = game::career::loadCareerData(run.gameFolder, run.names);
        return true;
    } catch (const std::exception& error) {
        // The player is only told that the career could not be opened: the log says why.
        core::log(3, "career: cannot load the career data of the game in " + run.gameFolder + ": " + error.what());
        return false;
    }
}

// Needs run.data to be loaded. An absent name hook gives an empty name, and an absent crew hook
// leaves the crew fields as constructed.
std::unique_ptr<game::career::Career> CareerScreens::freshCareer() {
    auto made = std::make_unique<game::career::Career>(run.data, run.random);
    made->playerName = run.profile.playerName ? run.profile.playerName() : std::string();
    if (run.profile.crew) {
        const game::career::PlayerCrew crew = run.profile.crew();
        made->crewName = crew.name;
        made->playerLogo = crew.logo;
    }
    return made;
}

void CareerScreens::makeCareer(std::unique_ptr<game::career::Career> made) {
    // The calendar refers to the career: it goes first.
    calendar.reset();
    career = std::move(made);
    // The number changes with every replacement, so a holder of an earlier number can tell that
    // the career object is another one.
    ++run.careerSerial;
    calendar = std::make_unique<CareerCalendar>(*career, run.lines);
}

int CareerScreens::enter() {
    if (!loadData())
        return kFailed;
    // The former career is gone from here on, whatever the profile's bytes turn out to hold.
    makeCareer(freshCareer());
    if (run.profile.readCareer) {
        if (std::optional<std::vector<std::uint8_t>> bytes = run.profile.readCareer()) {
            try {
                game::career::CareerState state = game::career::readCareerSave(*bytes);
                // Read before the next line moves the state away.
                const bool pastIntro = state.garageOpen != 0;
                career->load(std::move(state));
                // A save whose garageOpen is 0 is loaded but not continued: control falls through
                // to newGame, which starts it over.
                if (pastIntro) {
                    readOwnState(*career);
                    return kContinued;
                }
            } catch (const std::exception& error) {
                core::log(3, std::string("career: the profile's career cannot be read: ") + error.what());
                // The new career's first save replaces the section: its bytes are kept aside
                // before that can happen, or no new career starts.
                if (run.profile.keepDamagedCareer) {
                    const std::optional<std::string> kept = run.profile.keepDamagedCareer(*bytes);
                    if (!kept) {
                        core::log(3, "career: the damaged career could not be kept aside; it stays in the profile");
                        // The calendar goes first because it refers to the career. With no career
                        // open, save returns false, so the unread bytes in the profile are not
                        // overwritten.
                        calendar.reset();
                        career.reset();
                        return kFailed;
                    }
                    damagedCareer = *kept;
                }
            }
        }
    }
    newGame();
    return kStarted;
}

void CareerScreens::newGame() {
    if (!career)
        return;
    // The name is asked for again, and here an absent hook gives "Player" instead of an empty
    // name.
    career->startNew(run.profile.playerName ? run.profile.playerName() : std::string("Player"));
    career->hostRightsTold = 0;
    core::log(1, "career: a new career");
}

void CareerScreens::readOwnState(game::career::Career& opened) const {
    // An absent hook counts as not told.
    opened.hostRightsTold = run.profile.readHostRightsTold && run.profile.readHostRightsTold() ? 1 : 0;
}

// Uses career and the write hook unchecked; save tests both before calling.
bool CareerScreens::writeCareer() {
    if (!run.profile.writeCareer(game::career::writeCareerSave(career->state)))
        return false;
    // The flag follows the section it belongs to; a failure to store it only repeats the
    // phone's message.
    if (run.profile.writeHostRightsTold && !run.profile.writeHostRightsTold(career->hostRightsTold != 0))
        core::log(3, "career: the hosting-rights flag was not saved");
    return true;
}

bool CareerScreens::save() {
    if (!career || !run.profile.writeCareer)
        return false;
    return writeCareer();
}

// Also works with no career open, by reading the profile's one, but unlike enter it never starts a
// new career: missing or unreadable bytes give false. An empty effect still leads to a save.
bool CareerScreens::cheat(const std::function<void(game::career::Career&, const std::string&)>& effect) {
    if (!career) {
        if (!run.profile.readCareer || !loadData())
            return false;
        const std::optional<std::vector<std::uint8_t>> bytes = run.profile.readCareer();
        if (!bytes)
            return false;
        // Built aside and installed only after a successful read, so a failure leaves no half-read
        // career open.
        std::unique_ptr<game::career::Career> made = freshCareer();
        try {
            made->load(game::career::readCareerSave(*bytes));
            readOwnState(*made);
        } catch (const std::exception& error) {
            core::log(3, std::string("cheats: the career could not be read: ") + error.what());
            return false;
        }
        makeCareer(std::move(made));
    }
    const std::string name = run.profile.playerName ? run.profile.playerName() : std::string();
    if (effect)
        effect(*career, name);
    return save();
}

void CareerScreens::showHeader(play::FrontEndWindow& window) {
    if (!career)
        return;
    window.screen->setText("CASH", careerMoney(career->state.player.money));
    window.screen->setText("DATE", careerDate(career->state.date, run.lines));
}

int CareerScreens::openHub(play::FrontEndWindow& window) {
    if (!career)
        return 0;
    notice = career->hubOpened();
    showHeader(window);
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        const int workshop = menu->find("Workshop");
        // A negative row means the menu has no such item. With an empty garage the item is
        // disabled, since the workshop needs a car.
        if (workshop >= 0)
            menu->setEnabled(workshop, !career->state.garage.empty());
    }
    return notice;
}

}  // namespace tarnvale
