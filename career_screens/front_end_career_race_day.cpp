// The career glue of a race day: the meeting, the choice of drivers and cars, the grid walk, the
// pink slip and the wager, the hosting of a race, the results and the pages after a career race,
// and the hand-off of a career race to the shell, with what each of their outcomes becomes.
#include <algorithm>
#include <utility>

#include "career/advice.h"
#include "career/career.h"
#include "career_screens/career_text.h"
#include "career_screens/front_end_career_pages.h"
#include "career_screens/front_end_career_screens.h"
#include "views/front_end_window.h"

namespace tarnvale {

using namespace career_pages;

// Takes the player through a race day and back into the career. meetingMenuWord enters or watches
// a meeting, the drivers, cars and grid walk pages follow, and startCareerRace builds the race
// that pendingRace then hands out. Afterwards the results lead through the bet's aftermath, if a
// bet was placed, to careerNext, which shows awards and notes before it saves and picks the next
// page. Steps that need the player's consent only show a message box; answerRaceDay does the work
// when the answer arrives. The pages share events.meeting, which can be null and is tested before
// use.
std::string FrontEndCareerScreens::leaveMessage() const {
    return events.leaveCostsRespect() ? "career_leave_special" : "career_leave_event";
}

void FrontEndCareerScreens::openRaceDayPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                                            play::FrontEndWindow& window) {
    game::career::Career* c = career();
    const bool imperial = !fe.options().kph;
    if (kind == "careermeeting") {
        events.openMeeting(window);
    } else if (kind == "careercars") {
        events.openCars(window);
        // The tutorial is offered once the cars page has been filled, so the offer appears over a
        // finished page.
        if (events.askTutorial()) {
            fe.offerTutorial(name);
        }
    } else if (kind == "careerdrivers") {
        events.openDrivers(window);
    } else if (kind == "careerresults") {
        events.openResults(window);
    } else if (kind == "careerslip") {
        gridWalk.openSlip(window);
    } else if (kind == "careergridwalk") {
        // Without both a career and a meeting the window is left unfilled, as there is nobody to
        // put on the grid.
        if (c && events.meeting)
            gridWalk.open(window, *c, *events.meeting);
    } else if (kind == "careerbet" || kind == "careerbetafter") {
        // The leader's clips speak: they play at the speech volume over silent menu music.
        if (c && events.meeting) {
            if (kind == "careerbet")
                bet.open(window, *c, *events.meeting);
            else
                bet.openAftermath(window, *c, *events.meeting);
            // Both settings outlast the page. restoreAfterBet has to undo them on every way out,
            // which is done at kOver for the bet and at the end of the aftermath.
            fe.audio().setMusicShare(0);
            fe.audio().setMovieVolume(fe.options().speech);
        }
    } else if (kind == "careersummary") {
        if (c)
            afterRace.openSummary(window, *c);
    } else if (kind == "careerrespect") {
        if (c) {
            // The voice is set before openRespect, so it is ready should the page speak while
            // opening. It holds a reference to fe and, like the phone's, takes a negative number
            // as a request for silence.
            afterRace.voice = [&fe](int speechLine) {
                if (speechLine < 0)
                    fe.audio().stopSpeech();
                else
                    fe.audio().playSpeech(speechLine);
            };
            afterRace.openRespect(window, *c);
            fe.audio().setMusicShare(0.25f);
        }
    } else if (kind == "careerrespectmsg") {
        if (c)
            afterRace.openPopup(window, *c);
    } else if (kind == "careerhostsetup") {
        if (c)
            game::career::advice::hostSetupOpened(*c);
        host.miles = imperial;
        host.openSetup(window);
    } else if (kind == "careerhostrace") {
        host.openRace(window);
    } else if (kind == "careerhostsummary") {
        host.openSummary(window);
    }
}

bool FrontEndCareerScreens::stepRaceDayPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                                            play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds();
    game::career::Career* c = career();
    if (kind == "careercars") {
        switch (events.stepCars(window, code, sounds)) {
        case CareerEventScreens::kCarsBack:
            sounds.play("CLICK");
            // Nothing is left yet: the box asks, and answerRaceDay calls events.leave only on a
            // yes.
            fe.showMessage(leaveMessage());
            break;
        case CareerEventScreens::kCarsRepair:
            fe.showMessage("career_repair");
            break;
        case CareerEventScreens::kCarsRepairNoCash:
            fe.showMessage("career_repair_nocash");
            break;
        case CareerEventScreens::kCarsSet:
            sounds.play("CLICK");
            // The grid is built now that the cars are set, because its size decides the next page:
            // one entry starts the race, two or more go to the grid walk. With no meeting at all
            // the race is started directly.
            if (events.meeting)
                events.meeting->buildGrid();
            // A lone car on the grid has no one to walk past: the race starts at once.
            if (!events.meeting || events.meeting->grid.size() < 2)
                startCareerRace(fe, name);
            else
                fe.followWord(name, "grid");
            break;
        case CareerEventScreens::kCarsRefused:
            sounds.play("NO");
            break;
        case CareerEventScreens::kCarsSpec:
            // The car is bound before the word is followed, so the specification page finds it
            // when it opens.
            bindSpec(events.specCar);
            fe.followWord(name, "spec");
            break;
        default:
            break;
        }
    } else if (kind == "careerdrivers") {
        const int result = events.stepDrivers(window, code, sounds);
        if (result == CareerEventScreens::kDriversSet) {
            fe.followWord(name, "cars");
        } else if (result == CareerEventScreens::kDriversBack) {
            sounds.play("CLICK");
            fe.showMessage(leaveMessage());
        }
    } else if (kind == "careerresults") {
        events.stepResults(window, dt, sounds);
        if (code == UiCode::Select) {
            sounds.play("CLICK");
            // The bet is read before closeResults, so the choice of the next page does not depend
            // on what closing does to the meeting.
            const bool sideBet = events.meeting && events.meeting->bet.placed;
            events.closeResults();
            if (sideBet)
                fe.followWord(name, "bet");
            else
                careerNext(fe, name);
        } else if (code == UiCode::Select2 && c) {
            game::career::CarRecord won;
            // winningCar fills the record and returns true only when there is a car to show;
            // otherwise the key does nothing.
            if (events.winningCar(won)) {
                bindSpec(won, false);
                fe.followWord(name, "car");
            }
        }
    } else if (isOneOf(kind, {"careerhostsetup", "careerhostrace", "careerhostsummary"})) {
        // The three hosting pages return the same set of result codes, so one chain below serves
        // them all.
        const int result = kind == "careerhostsetup" ? host.stepSetup(window, code, sounds)
                           : kind == "careerhostrace" ? host.stepRace(window, code, sounds)
                                                      : host.stepSummary(window, code, sounds);
        if (result == CareerHostScreens::kNext)
            fe.followWord(name, "next");
        else if (result == CareerHostScreens::kRefused)
            fe.showMessage("career_host_refused");
        else if (result == CareerHostScreens::kLeave)
            fe.showMessage("career_host_cancel");
        else if (result == CareerHostScreens::kCreate)
            fe.showMessage("career_host_create");
    } else if (kind == "careerslip") {
        const int result = gridWalk.stepSlip(window, code, fe.keys(), dt, sounds);
        if (result == CareerGridWalk::kSlipCancel) {
            // The slip is left first and then the grid walk beneath it is refreshed and taken out
            // of its bet mode. answerRaceDay keeps the same order after a confirmed slip; a change
            // to one needs the other checked.
            fe.followWord(name, "back");
            gridWalk.refresh(fe.window("cmsgridwalk"));
            gridWalk.leaveBetMode(fe.window("cmsgridwalk"));
        } else if (result == CareerGridWalk::kSlipConfirm) {
            fe.showMessage("career_slip_ask");
        }
    } else if (kind == "careergridwalk") {
        switch (gridWalk.step(window, code, sounds)) {
        case CareerGridWalk::kLeave:
            // A positive leaveLine means the grid walk has its own text for leaving, which
            // raceDayText looks up as "grid_leave"; with 0 or less the ordinary question is asked.
            fe.showMessage(gridWalk.leaveLine() > 0 ? "career_grid_leave" : leaveMessage());
            break;
        case CareerGridWalk::kPlayerBet:
        case CareerGridWalk::kRivalBet:
            fe.followWord(name, "bet");
            break;
        case CareerGridWalk::kSlip:
            fe.followWord(name, "slip");
            break;
        case CareerGridWalk::kRace:
            // The grid walk is closed before the race is built and started; stepBet does the same
            // when the talk ends in a race.
            gridWalk.close();
            startCareerRace(fe, name);
            break;
        default:
            break;
        }
    } else if (kind == "careerbet") {
        stepBet(fe, name, window, code, dt);
    } else if (kind == "careerbetafter") {
        stepBetAftermath(fe, name, window, code);
    } else if (kind == "careersummary") {
        if (afterRace.stepSummary(window, code, sounds))
            careerNext(fe, name);
    } else if (kind == "careerrespect") {
        if (afterRace.stepRespect(window, code, sounds)) {
            if (game::career::Career* c = career())
                c->notes.clear();
            fe.audio().setMusicShare(1);
            careerNext(fe, name);
        }
    } else if (kind == "careerrespectmsg") {
        if (afterRace.stepPopup(window, code, sounds))
            fe.requestMove(Move::Close, "");
    } else {
        // False tells the caller that the kind is not a race day page, so nothing has been
        // stepped.
        return false;
    }
    return true;
}

void FrontEndCareerScreens::restoreAfterBet(FrontEnd& fe) {
    fe.audio().setMusicShare(1);
    fe.audio().setMovieVolume(fe.options().sfx);
}

void FrontEndCareerScreens::stepBet(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                    frontend::UiCode code, float dt) {
    game::career::Career* c = career();
    switch (bet.step(window, fe.movies(), code, fe.sounds(), dt)) {
    case CareerBetScene::kAsk:
        fe.showMessage("career_bet_ask");
        break;
    case CareerBetScene::kRespect: {
        // The pop-up counts from the respect the crew had before the talk changed it.
        const int crew = bet.popupCrew;
        const int change = bet.popupChange;
        // The respect already includes the change, so it is taken off again: 60 after a loss of 10
        // gives 70. A result below zero is held at 0, as with 5 after a gain of 10. An index
        // outside the crews, or no career, also gives 0 instead of reading past the crew states.
        const int before = c && crew >= 0 && crew < game::career::kCrewCount
                               ? std::max(c->crewState(crew).respect - change, 0)
                               : 0;
        afterRace.setPopup(crew, before, change, bet.message);
        fe.followWord(name, "popup");
        break;
    }
    case CareerBetScene::kContact:
        fe.showMessage("career_bet_note");
        break;
    case CareerBetScene::kSave:
        // A pink slip's car is out of the garage while this save is written; the talk puts it
        // back whether or not the save went through, so the race goes on with it.
        if (!hub.save())
            fe.showMessage("save_failed");
        if (bet.talk)
            bet.talk->saved();
        break;
    case CareerBetScene::kCarStats:
        if (c)
            bindSpec(bet.rivalCar(), false);
        fe.followWord(name, "car");
        break;
    case CareerBetScene::kOver: {
        // The outcome is copied before bet.close, so it does not matter whether the talk outlives
        // the close. With no talk it is 0, which ends in "quit" below.
        const int ending = bet.talk ? bet.talk->outcome : 0;
        bet.close();
        // The clip is taken off the window and the player stopped before the volumes go back, so
        // no clip sounds at the restored settings.
        window.setMovie("MOVIE", "", false);
        fe.movies().stop();
        restoreAfterBet(fe);
        // Ending 1 starts the race and so also closes the grid walk; 2 returns to the grid, 3
        // follows "closed" and anything else "quit".
        if (ending == 1) {
            gridWalk.close();
            startCareerRace(fe, name);
        } else {
            fe.followWord(name, ending == 2 ? "grid" : ending == 3 ? "closed" : "quit");
        }
        break;
    }
    default:
        break;
    }
}

void FrontEndCareerScreens::stepBetAftermath(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                             frontend::UiCode code) {
    const bool done = bet.stepAftermath(window, fe.movies(), code, fe.sounds());
    // The exchange empties the bill as it reads it. A bill of 500 is shown on this step, and on
    // the next the value is 0 and no second box appears. The copy in careerPlace is what
    // raceDayText prints for "intro_bill".
    if (const int bill = std::exchange(bet.introBill, 0); bill > 0) {
        fe.careerPlace().introBill = bill;
        fe.showMessage("career_intro_bill");
    }
    // The bill above is handled before this return because it can turn up while the scene is still
    // running.
    if (!done)
        return;
    restoreAfterBet(fe);
    game::career::Career* c = career();
    // During the intro the flow goes to the dealer directly, without the award pages, the respect
    // commit or the save that careerNext would bring.
    if (c && c->state.player.intro != 0)
        fe.followWord(name, "dealer");
    else
        careerNext(fe, name);
}

bool FrontEndCareerScreens::raceDayCommand(const std::string& kind, play::FrontEndWindow& window,
                                           const std::string& command) {
    // The grid walk's "start" is the one command handled here; false leaves all others to the
    // caller.
    if (kind == "careergridwalk" && command == "start") {
        gridWalk.focusStart(window);
        return true;
    }
    return false;
}

void FrontEndCareerScreens::animateRaceDay(FrontEnd& fe, const std::string& top, const std::string& topKind,
                                           float dt) {
    // Views are moved by the kind on top, so a race day page covered by another window gets no
    // time.
    if (topKind == "careercars") {
        events.stepViews(fe.window(top), dt);
    } else if (isOneOf(topKind, {"careerhostsetup", "careerhostrace", "careerhostsummary"})) {
        host.animate(dt);
    } else if (topKind == "careermeeting") {
        events.stepMap(dt);
    } else if (topKind == "careergridwalk") {
        gridWalk.animate(fe.window(top), dt);
    } else if (topKind == "careerbet" || topKind == "careerbetafter") {
        bet.animate(fe.window(top), dt);
    }
}

std::optional<std::string> FrontEndCareerScreens::meetingMenuWord(FrontEnd& fe, const std::string& word) {
    // "back" is tested before the meeting, so the question is asked even when there is none. An
    // empty result here and below means the word is used up and no page should be followed.
    if (word == "back") {
        fe.showMessage(leaveMessage());
        return std::nullopt;
    }
    if (!events.meeting)
        return word;
    // A race that cannot be built is refused before the meeting changes anything in the career.
    if ((word == "enter" || word == "watch") && !events.raceable()) {
        fe.showMessage("race_failed");
        return std::nullopt;
    }
    if (word == "enter") {
        const game::career::Event& event = events.meeting->meetingEvent();
        // The player is asked only if the event has both a fee and a host crew. In that case
        // events.enter waits for the yes in answerRaceDay; otherwise it is called right away
        // below.
        if (event.fee != 0 && event.hostCrew != 0) {
            fe.showMessage("career_enter_fee");
            return std::nullopt;
        }
        // enter changes the meeting and also reports whether drivers must be chosen, so it must be
        // called once per entry.
        return events.enter() ? "drivers" : "cars";
    }
    if (word == "watch") {
        // The meeting is marked as watched before its grid is built, so the grid is made for that
        // case. careerNext later reads the watching flag and skips the garage page.
        events.meeting->watch();
        events.meeting->buildGrid();
        return "watch";
    }
    return word;
}

bool FrontEndCareerScreens::answerRaceDay(FrontEnd& fe, const std::string& message, int answered) {
    const bool yes = answered == 1;
    game::career::Career* c = career();
    const std::string top = fe.navigator().top();
    // The word is followed from the message itself, not from the page beneath: 1 becomes "yes", 2
    // "no" and any other answer "ok".
    auto route = [&] { fe.followWord(message, yes ? "yes" : answered == 2 ? "no" : "ok"); };

    if (message == "career_enter_fee") {
        // The flow is entered from the meeting page by name. On a no nothing happens, so the
        // player stays at the meeting without having entered.
        if (yes)
            fe.followWord("cmsatmeeting", events.enter() ? "drivers" : "cars");
    } else if (message == "career_leave_event" || message == "career_leave_special") {
        // The event is left before the route is followed, so the next page opens on a career that
        // is already out of the meeting.
        if (yes)
            events.leave();
        route();
    } else if (message == "career_slip_ask") {
        if (yes) {
            // The stake is placed while the slip is still open; the steps after it only bring the
            // grid walk back up to date.
            gridWalk.placeSlip();
            // Back from the slip to the grid walk under it, which shows the stake.
            if (!top.empty())
                fe.followWord(top, "back");
            gridWalk.refresh(fe.window("cmsgridwalk"));
            gridWalk.leaveBetMode(fe.window("cmsgridwalk"));
        }
    } else if (message == "career_bet_ask") {
        // Both answers go to the bet scene, since its talk has to continue after a refusal too.
        if (!top.empty())
            bet.answer(fe.window(top), yes);
    } else if (message == "career_grid_leave") {
        if (yes) {
            events.leave();
            gridWalk.close();
        }
        route();
    } else if (message == "career_host_create") {
        if (yes && c) {
            const int created = host.create();
            // A negative index means the race could not be created, and the page stays as it is; 0
            // is a valid event. The event is remembered and begun before the flow moves, in the
            // same order as for a meeting booked by phone.
            if (created >= 0) {
                fe.careerPlace().eventIndex = created;
                events.begin(*c, created);
                fe.followWord("cmshostmeetingsummary", "created");
            }
        }
    } else if (message == "career_repair") {
        // The repair needs the page's window to update, so a yes with no window on top falls
        // through to the message's own route, as does every other answer.
        if (yes && !top.empty())
            events.repair(fe.window(top));
        else
            route();
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> FrontEndCareerScreens::raceDayText(const FrontEnd& fe, const std::string& name) const {
    if (name == "fee")
        return events.feeText();
    if (name == "repair")
        return " " + careerMoney(events.repairCost());
    if (name == "bet_ask") {
        std::string joined;
        for (const int number : bet.askLines()) {
            // Numbers outside the text table are skipped: with 40 lines, -1 and 40 are dropped and
            // 39 is used. The line break goes in only once there is text, so a skipped number
            // leaves no blank line.
            if (number < 0 || static_cast<std::size_t>(number) >= lines.size())
                continue;
            if (!joined.empty())
                joined += "\n";
            joined += lines[static_cast<std::size_t>(number)];
        }
        return joined;
    }
    if (name == "bet_note")
        return bet.message;
    if (name == "intro_bill")
        return careerMoney(fe.careerPlace().introBill);
    if (name == "grid_leave")
        return textLine(gridWalk.leaveLine());
    if (name == "host_refusal")
        return host.refusalText();
    if (name == "host_cost")
        return withConfirm(host.cost());
    return std::nullopt;
}

// The race hand-off ------------------------------------------------------------------------------

void FrontEndCareerScreens::startCareerRace(FrontEnd& fe, const std::string& name) {
    // The race has to be built before "go" is followed, because pendingRace hands out events.race.
    events.buildRace();
    fe.followWord(name, "go");
}

void FrontEndCareerScreens::raceNeverRan(FrontEnd& fe) {
    // A test drive's failure is not the meeting's.
    if (testDrive || !events.raceNeverRan())
        return;
    // The stored career holds what the race took (a pink slip's save has the staked car out of
    // the garage and the event over): it is written again with everything given back.
    if (!hub.save())
        fe.showMessage("save_failed");
}

// Called again after each page it sends the player to, until nothing is left to show. With both
// awards and notes waiting it goes to the summary, then to the respect page, and only the pass
// that finds both lists empty commits, saves and picks a destination.
void FrontEndCareerScreens::careerNext(FrontEnd& fe, const std::string& name) {
    game::career::Career* c = career();
    if (c) {
        if (!c->awards.empty()) {
            fe.followWord(name, "summary");
            return;
        }
        if (!c->notes.empty()) {
            fe.followWord(name, "respect");
            return;
        }
        // The respect is committed after its page has been shown and before the save, so the
        // stored career includes it.
        c->commitRespect();
    }
    fe.careerPlace().testDriveReturned = true;
    if (!hub.save())
        fe.showMessage("save_failed");

    // The intro comes first and leads to the dealer. The garage is offered only after a meeting
    // the player took part in and lost no pink slip in; everything else stays at "continue".
    std::string word = "continue";
    if (c && c->state.player.intro != 0) {
        word = "dealer";
    } else if (c && events.meeting && c->pinkSlipLost == 0 && !events.meeting->watching) {
        // The garage page shows the car the player drove himself, else his crew's first car.
        int shown = -1;
        int crewFirst = -1;
        for (const game::career::Meeting::GridEntry& entry : events.meeting->grid) {
            // Only entries of crew 0 count. If its first entry has slot 1 and car 4 and a later
            // one slot 0 and car 7, crewFirst is 4 and shown is 7, so car 7 wins. Without a slot 0
            // entry car 4 is used, and with no entry of the crew slot 0 of the garage.
            if (entry.crew != 0)
                continue;
            if (crewFirst < 0)
                crewFirst = entry.car;
            if (entry.slot == 0 && shown < 0)
                shown = entry.car;
        }
        fe.careerPlace().garageSlot = shown >= 0 ? shown : crewFirst >= 0 ? crewFirst : 0;
        fe.careerPlace().carMenuFromStats = false;
        // The slot is checked against the garage as it stands now; with an empty garage even slot
        // 0 fails and the word remains "continue".
        if (static_cast<std::size_t>(fe.careerPlace().garageSlot) < c->state.garage.size())
            word = "garage";
    }
    // The money is noted only when the flow goes on to the garage or the dealer, and only after
    // the save above, so it is the sum held at that save.
    if (c && word != "continue")
        c->moneyAtSave = c->state.player.money;
    fe.followWord(name, word);
}

const game::career::CareerRace* FrontEndCareerScreens::pendingRace() const {
    // A test drive takes precedence over the meeting's race. The pointer refers to a race owned
    // elsewhere and holds only while that race is kept; it is null when there is neither.
    if (testDrive)
        return &*testDrive;
    return events.race.get();
}

game::LoadingTips::Race FrontEndCareerScreens::loadingRace() const {
    game::LoadingTips::Race race;
    // With no race pending the default value is returned, so the caller gets tips without a race
    // type or the team tip set from here.
    if (const game::career::CareerRace* pending = pendingRace()) {
        race.kind = pending->spec.type;
        race.extraTip = pending->teamRace;
    }
    return race;
}

}  // namespace tarnvale
