// What the front end asks of the career mode. The career's model and screens are built above the
// menus, so the front end reaches them through this one interface, which the career screens fill
// in; every operation's default is what the front end does without a career: career windows
// show their layouts, steps stay, entering fails and saving writes nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "race/car_value.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

class FrontEnd;

// What became of a cheat, as the cheats page tells it.
enum class CheatResult {
    applied,
    // A career effect with no career to apply it to: nothing changed.
    noCareer,
    // "all" with no career: its arcade unlocks were kept, its career effect was not.
    arcadeOnly,
    // A changed career or the unlocked arcade progress could not be saved.
    notSaved,
};

class FrontEndCareer {
public:
    virtual ~FrontEndCareer() = default;

    // A career is open.
    virtual bool open() const { return false; }
    // The career phone exists and the player took it out (its pages then step the phone chooser).
    virtual bool phoneOpenedByPlayer() const { return false; }

    // A window of a career kind (or one of the career's named windows) opened or closed.
    virtual void opened(FrontEnd&, const std::string& /*name*/, const std::string& /*kind*/, play::FrontEndWindow&) {}
    virtual void closed(FrontEnd&, const std::string& /*name*/, const std::string& /*kind*/) {}
    // One career entry of the front end's step list (its place in the list, 1 to 20); true when
    // it acted, which ends the step.
    virtual bool step(FrontEnd&, int /*entry*/, const std::string& /*name*/, const std::string& /*kind*/,
                      play::FrontEndWindow&, frontend::UiCode, float /*dt*/) {
        return false;
    }
    // A script command of the top window (its entry's "commands" bind them to keys); true when
    // the window's page carried it out, which spends the step's key.
    virtual bool command(FrontEnd&, const std::string& /*name*/, const std::string& /*kind*/, play::FrontEndWindow&,
                         const std::string& /*command*/) {
        return false;
    }
    // Once per drawn frame, with the top window's kind.
    virtual void animate(FrontEnd&, const std::string& /*topKind*/, float /*dt*/) {}
    // The fade drawn over the test-drive scene.
    virtual float testDriveFade() const { return 0; }

    // The answer of one of the career's messages; false when the message is not the career's,
    // so that the front end follows the message's route.
    virtual bool answer(FrontEnd&, const std::string& /*message*/, int /*answer*/) { return false; }
    // The computed text named by a message's "career_text".
    virtual std::string text(const FrontEnd&, const std::string& /*name*/) const { return {}; }
    // The UI text line a career message adds; 0 for none.
    virtual int messageLine() const { return 0; }

    // The word a career menu window ("careerhub", "careermeeting") routes for a chosen word,
    // after the career has acted on it; nothing when it routes nothing.
    virtual std::optional<std::string> menuWord(FrontEnd&, const std::string& /*kind*/, const std::string& word) {
        return word;
    }
    // 0 a saved career continues, 1 a new one starts (with its intro), other values: failed.
    virtual int enter() { return 2; }
    virtual bool save() { return false; }
    // Applies one cheat effect ("money", "respect", "all-cars", "full-crew", "all", "unlock-cars",
    // "win-all"): `noCareer` when there is no career to apply it to (none saved, or it or the
    // career's tables cannot be read), `notSaved` when the changed career could not be saved.
    // "win-all" holds for the run and needs no career.
    virtual CheatResult cheat(const std::string& /*effect*/) { return CheatResult::applied; }
    // For a change of the current profile: a career mode with nothing of this one's open career
    // or pages, to which this one hands on whole what belongs to the run and to no profile; null
    // when there is nothing to drop. This one is dropped after.
    virtual std::unique_ptr<FrontEndCareer> forAnotherProfile() && { return nullptr; }
    // Frees the 3D views of the career's pages before a race.
    virtual void releaseViews() {}
    virtual void setWidescreen(bool /*widescreen*/) {}

    // The race hand-off: a test drive is pending; the event race has been built; the event
    // screens hold a race result; the race that picks the loading tip.
    virtual bool testDrivePending() const { return false; }
    // Drops the test drive after it has been run.
    virtual void testDriveDone() {}
    virtual bool raceBuilt() const { return false; }
    virtual bool raceResult() const { return false; }
    // The race handed to the shell could not be set up and never ran: when it was the meeting's
    // race, the career gives back what the meeting took and saves.
    virtual void raceNeverRan(FrontEnd&) {}
    virtual game::LoadingTips::Race loadingRace() const { return {}; }
    // Keeps a finished test drive's wear on the garage car in that slot.
    virtual void testDriveEnded(int /*slot*/, float /*a*/, float /*b*/, float /*c*/) {}
};

}  // namespace tarnvale
