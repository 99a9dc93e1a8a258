// What the front end holds for the current profile: its arcade save, the career mode with the
// open career and what the career's pages hold of it, and the slots and flags the career's pages
// share. A change of profile replaces it whole, so that nothing of one profile is ever shown to,
// or written into, another.
#pragma once

#include <memory>
#include <optional>

#include "gamedata/arcade_save.h"
#include "menus/front_end_career.h"

namespace tarnvale {

// Where the player is among the career's pages, as the front end and the career's glue share it.
struct CareerPlace {
    // The garage car the car menu, the rolling road and the shops work on.
    int garageSlot = 0;
    // The car menu was reached from the car statistics list; leaving it goes back there.
    bool carMenuFromStats = false;
    // Set after a race's result pages and after a test drive; cleared when the hub opens.
    bool testDriveReturned = false;
    // The garage slot of the test-driven car; -1 none.
    int testDriveSlot = -1;
    // The event chosen last from the calendar, booked by the phone or created by hosting; -1 none.
    int eventIndex = -1;
    // The repair bill of the career's intro.
    int introBill = 0;
    // The calendar has been opened before.
    bool calendarOpened = false;
    // The pending race is the career event race.
    bool careerRacePending = false;
    // The saving window saves the career too, and then leaves the career.
    bool careerSavePending = false;
    bool leaveAfterSave = false;
};

struct FrontEndProfile {
    // The profile's arcade save as read; the arcade progress is made from it.
    std::optional<assets::ArcadeSave> arcadeSave;
    // The profile's arcade section was refused or could not be read: it is kept aside before
    // the first save writes fresh progress over it.
    bool arcadeRefused = false;
    // The career's screens; null leaves every career window to its layout.
    std::unique_ptr<FrontEndCareer> career;
    CareerPlace place;
};

}  // namespace tarnvale
