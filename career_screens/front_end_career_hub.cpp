// The career glue of the hub and the calendar: the hub's menu, the calendar and its key, the
// advice page and its outcomes, the entry into the career, a new career and the cheats, with
// what each of their outcomes becomes.
#include <optional>
#include <string>
#include <utility>

#include "career/advice.h"
#include "career/career.h"
#include "career/cheats.h"
#include "career_screens/front_end_career_pages.h"
#include "career_screens/front_end_career_screens.h"
#include "core/log.h"
#include "gamedata/port_text.h"
#include "views/front_end_window.h"

namespace tarnvale {

using namespace career_pages;

void FrontEndCareerScreens::openHubPage(FrontEnd& fe, const std::string&, const std::string& kind,
                                        play::FrontEndWindow& window) {
    game::career::Career* c = career();
    if (kind == "careerhub") {
        fe.careerPlace().testDriveReturned = false;
        if (hub.openHub(window) > 0)
            fe.showMessage("career_notice");
    } else if (kind == "careercalendar") {
        // The calendar is told whether this is its first opening, which is why the flag is set
        // only afterwards. `answerHub` clears it again for a new career.
        if (hub.calendar && hub.calendar->open(window, !fe.careerPlace().calendarOpened)) {
            fe.showMessage("career_complete");
            fe.openExtremeSeries();
        }
        fe.careerPlace().calendarOpened = true;
        // The mark is cleared as it is used, so the calendar turns to the advised event once and
        // not on later openings.
        if (c && hub.calendar && c->adviceShown != 0) {
            c->adviceShown = 0;
            hub.calendar->focusEvent(window, c->adviceEvent);
        }
        if (c)
            c->pinkSlipLost = 0;
    } else if (kind == "careeradvice") {
        if (c)
            advice.open(window, *c);
    }
}

// Turns a page's step result into navigation. True means the page was handled here even if the
// input changed nothing; false leaves it to the caller, as for the hub itself or a calendar that
// does not exist.
bool FrontEndCareerScreens::stepHubPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                                        play::FrontEndWindow& window, frontend::UiCode code) {
    frontend::UiSounds& sounds = fe.sounds();
    game::career::Career* c = career();
    if (kind == "careercalendar") {
        if (!hub.calendar)
            return false;
        switch (hub.calendar->step(window, code, sounds)) {
        case CareerCalendar::kBack:
            sounds.play("CLICK");
            fe.followWord(name, "back");
            break;
        case CareerCalendar::kKey:
            fe.followWord(name, "key");
            break;
        case CareerCalendar::kSpecialAhead:
            fe.showMessage("career_special_ahead");
            break;
        case CareerCalendar::kGoToEvent:
            sounds.play("CLICK");
            fe.showMessage("career_go_to_event");
            break;
        case CareerCalendar::kHost:
            sounds.play("CLICK");
            // The host pages are given the career and the chosen date before the move to them is
            // made.
            if (c) {
                host.begin(*c, hub.calendar->hostDate);
                fe.followWord(name, "host");
            }
            break;
        default:
            break;
        }
    } else if (kind == "careeradvice") {
        if (advice.step(window, code, sounds))
            fe.requestMove(Move::Close, "");
    } else if (kind == "careerkey") {
        // Only Select closes the key page; any other code is swallowed, since the function still
        // returns true.
        if (code == UiCode::Select) {
            sounds.play("CLICK");
            fe.requestMove(Move::Close, "");
        }
    } else {
        return false;
    }
    return true;
}

// Carries out the career's pending `...Yes` marks, at most one move a call, and returns true when
// it has asked for a move. The phone is tried first and on any page, then the marks of the hub or
// the calendar, and advice that opens by itself comes last.
bool FrontEndCareerScreens::stepAdvice(FrontEnd& fe, const std::string& name, const std::string& kind) {
    game::career::Career* c = career();
    // An open message box or a pending move holds everything back; the marks stay set and are
    // taken on a later step.
    if (!c || fe.messageBox() || fe.navigator().pending())
        return false;
    if (c->phoneYes != 0) {
        c->phoneYes = 0;
        phone.use(c, run_->careerSerial);
        phone.openByPlayer();
        fe.requestMove(Move::Open, "cmsmobilephone");
        return true;
    }
    if (kind == "careerhub") {
        if (c->dealerYes != 0) {
            c->dealerYes = 0;
            c->moneyAtSave = c->state.player.money;
            fe.followWord(name, "Dealership");
            return true;
        }
        if (c->raceYes != 0 || c->hostYes != 0) {
            // The host mark stays for the calendar, where it opens the host pages.
            c->raceYes = 0;
            fe.followWord(name, "GoRace");
            return true;
        }
    }
    if (kind == "careercalendar" && c->hostYes != 0) {
        c->hostYes = 0;
        // Otherwise the calendar would turn to the advised event the next time it opens.
        c->adviceShown = 0;
        host.begin(*c, c->nextFreeDay());
        fe.followWord(name, "host");
        return true;
    }
    if (game::career::advice::opensByItself(*c)) {
        fe.requestMove(Move::Open, "cmsadvice");
        return true;
    }
    return false;
}

// Answers the calendar's command words, each of which moves the focus to the next event of its
// kind; true tells the caller that the word was used.
bool FrontEndCareerScreens::hubCommand(const std::string& kind, play::FrontEndWindow& window,
                                       const std::string& command) {
    if (kind == "careercalendar" && hub.calendar) {
        static const std::pair<const char*, CareerCalendar::EventKind> kCalendarCommands[] = {
            {"event", CareerCalendar::kAnyEvent},
            {"pinkslip", CareerCalendar::kPinkSlip},
            {"teamrace", CareerCalendar::kTeamRace},
        };
        for (const auto& [word, eventKind] : kCalendarCommands)
            if (command == word) {
                hub.calendar->focusNextEvent(window, eventKind);
                return true;
            }
    }
    return false;
}

void FrontEndCareerScreens::animateHub(FrontEnd& fe, const std::string& top, const std::string& topKind, float dt) {
    if (topKind == "careercalendar" && hub.calendar)
        hub.calendar->animate(fe.window(top), dt);
}

// Does the preparation a hub menu word needs and hands the word back unchanged. Dealership,
// Workshop and Advice dereference the career, so one must be open.
std::optional<std::string> FrontEndCareerScreens::hubMenuWord(FrontEnd& fe, const std::string& word) {
    game::career::Career* c = career();
    if (word == "Dealership" || word == "Workshop") {
        c->moneyAtSave = c->state.player.money;
    } else if (word == "Advice") {
        game::career::advice::choose(*c);
    } else if (word == "Phone") {
        phone.use(c, run_->careerSerial);
        phone.openByPlayer();
    } else if (word == "save") {
        // The saving window the hub's save opens writes the career with the arcade progress;
        // without this it would report a save the career never had.
        fe.careerPlace().careerSavePending = true;
    }
    return word;
}

// Acts on the answer to one of two messages, then follows the answer's own word: 1 is "yes", 2 is
// "no" and anything else "ok". False means the message is neither of them.
bool FrontEndCareerScreens::answerHub(FrontEnd& fe, const std::string& message, int answered) {
    const bool yes = answered == 1;
    game::career::Career* c = career();
    auto route = [&] { fe.followWord(message, yes ? "yes" : answered == 2 ? "no" : "ok"); };

    if (message == "career_go_to_event") {
        if (yes && hub.calendar) {
            // The event is begun before the route is followed, so it is set up by the time the
            // next page is asked for; a negative index begins none.
            fe.careerPlace().eventIndex = hub.calendar->goToEvent();
            if (fe.careerPlace().eventIndex >= 0 && c)
                events.begin(*c, fe.careerPlace().eventIndex);
        }
        route();
    } else if (message == "career_new_game") {
        if (yes) {
            // Makes the calendar's next opening count as the first again.
            fe.careerPlace().calendarOpened = false;
            hub.newGame();
            if (c)
                events.beginIntro(*c);
        }
        route();
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> FrontEndCareerScreens::hubText(const std::string& name) const {
    if (name == "damaged_career")
        return assets::portText("message.career_damaged") + "\n" + hub.damagedCareer;
    return std::nullopt;
}

int FrontEndCareerScreens::enter() {
    const int entered = hub.enter();
    // The intro begins only when this call started a career; every result is passed on as it is.
    if (entered == CareerScreens::kStarted && hub.career)
        events.beginIntro(*hub.career);
    return entered;
}

CheatResult FrontEndCareerScreens::cheat(const std::string& effect) {
    // This sets a flag of the run and does not touch the career, so it needs none open or saved.
    if (effect == "win-all") {
        run_->winAll = true;
        return CheatResult::applied;
    }
    using Effect = void (*)(game::career::Career&, const std::string&);
    // Every effect is brought to one signature so that `hub.cheat` can run it on the career. The
    // lambdas capture nothing, as a plain function pointer requires; only full-crew and all use
    // the string.
    Effect apply = nullptr;
    if (effect == "money")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatMoney(c); };
    else if (effect == "respect")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatRespect(c); };
    else if (effect == "all-cars")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatAllCars(c); };
    else if (effect == "full-crew")
        apply = [](game::career::Career& c, const std::string& name) { game::career::cheatFullCrew(c, name); };
    else if (effect == "all")
        apply = [](game::career::Career& c, const std::string& name) { game::career::cheatAll(c, name); };
    else if (effect == "unlock-cars")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatShowroom(c); };
    // When `hub.cheat` returns false, `hub.career` tells a failed save from a career that could
    // not be opened.
    if (!apply || hub.cheat(apply))
        return CheatResult::applied;
    // The hub opens the saved career only to apply the effect: a career open after a refusal
    // took the effect, and it is its save that failed.
    if (hub.career) {
        core::log(3, "cheats: cannot save the career changed by " + effect);
        return CheatResult::notSaved;
    }
    // No career was saved, or it or the career's tables could not be read: nothing changed, and
    // the player is told so rather than that the cheat was applied.
    core::log(2, "cheats: no career to apply " + effect + " to");
    return CheatResult::noCareer;
}

}  // namespace tarnvale
