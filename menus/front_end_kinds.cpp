// What each kind of front-end window does: its set-up when it opens, its clean-up when it
// closes, and its behaviour in every menu step while it is the top window. A window's kind is
// the lower-cased "kind" of its flow entry; the kinds are tested in one fixed order, and a kind
// that nothing tests is a plain page driven by its layout and routes alone.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "core/log.h"
#include "core/text.h"
#include "gamedata/languages.h"
#include "menus/front_end.h"
#include "platform/window.h"

namespace tarnvale {

namespace {

using Move = frontend::Navigator::Move;

// The UI text line the saving window shows over its layout's own text.
constexpr std::size_t kSavingLine = 1611;
// A loading window asks for its race once it has been on top this long, and routes on after
// a race once it has been open this long again.
constexpr float kRequestAfter = 0.1f;
constexpr float kReturnAfter = 0.05f;
// The shell takes a requested race before its next frame's menu steps; a loading window still
// waiting after this long on top has no race to start and goes back.
constexpr float kRaceWaitLimit = 2.0f;

// The comparison is by content and case-sensitive, so the kind must already be lower-cased, as the
// callers here do with core::toLower.
bool oneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}

// Searching backwards from position 0 can match only at the very start: "optionssongs" with
// "options" gives 0, while "careeroptions" gives npos without the rest being searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// These kinds share career step 18. stepScreen tests its kinds in order, so a kind listed here
// must not also be caught by an earlier test there.
const std::initializer_list<const char*> kShopKinds = {
    // drive pages
    "careergears", "careerride", "careerexhaust", "careerchip",
    // paint pages
    "careerpaint", "careerrimcolour", "careerpaintchart", "careerpaintshine",
    // styling pages
    "careerstyling", "careerneon", "careerwheels", "careersuppliers", "careerbodykit", "careerdecals",
    "careerdials", "careerice", "careerhorns", "careertints", "careersponsor"};

// The message that tells the player what became of a cheat.
const char* cheatMessage(CheatResult result) {
    switch (result) {
    case CheatResult::applied:
        return "cheat_applied";
    case CheatResult::noCareer:
        return "cheat_no_career";
    case CheatResult::arcadeOnly:
        return "cheat_arcade_only";
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumerators a message.
    case CheatResult::notSaved:
        break;
    }
    return "save_failed";
}

}  // namespace

// Prepares a window in a fixed order: a stale copy is dropped, the window loaded, its entry's
// settings applied, the set-up of its kind run, then the career told. The fresh Screen record is
// written last, so until then screens_ still shows whether the window was already open. A name
// without a flow entry gets only the loading and the record.
void FrontEnd::opened(const std::string& name) {
    const std::string key = core::toLower(name);
    // An arcade or custom loading window opened afresh remembers the window the player came from,
    // where it goes back should it be unable to route on after its race.
    const std::string loadingKind = kindOf(name);
    // A loading window that still has its Screen record, or that was itself on top before the
    // move, keeps the origin noted earlier; otherwise it could end up naming itself as the place
    // to go back to.
    if ((loadingKind == "arcadeloading" || loadingKind == "customloading") && screens_.count(key) == 0 &&
        !core::equalsIgnoringCase(topBeforeMove_, name))
        loadingFrom_ = topBeforeMove_;
    // Cleared for every window that opens, so a successful route on from a loading window also
    // ends that window's "routed on" state.
    loadingRoutedOn_ = false;
    loadingWentBack_ = false;
    // Must come before window(name) below: erasing the cached copy makes that call load a new one,
    // and a reference taken earlier would dangle.
    if (stale_.erase(key) != 0)
        windows_.erase(key);
    play::FrontEndWindow& shown = window(name);
    shown.opened(navigator_);

    if (const frontend::Flow::Entry* entry = flow_.window(name)) {
        const std::string kind = core::toLower(entry->get("kind", ""));
        if (kind == "movie")
            audio_.setMovieVolume(entry->number("movie_volume", 1.0f));

        const std::string menu = entry->get("menu", "MENU");
        const std::string follower = entry->get("follow", "");
        // Each item that is removed also costs the follower menu its last item, so two removed
        // actions shorten both menus by two; an action that removes nothing leaves the follower
        // alone. This is done before the two menus are tied together below.
        for (const std::string& action : entry->list("erase", platform::target()))
            if (shown.eraseMenuItem(menu, action) && !follower.empty())
                shown.eraseLastMenuItem(follower);
        if (!follower.empty())
            shown.menus->follow(follower, menu);

        const std::string movie = entry->get("movie", "");
        // Splits at the first colon: "A:b" gives "A" and "b". A value without a colon sets no
        // movie.
        if (const std::size_t colon = movie.find(':'); colon != std::string::npos)
            shown.setMovie(movie.substr(0, colon), movie.substr(colon + 1));
        for (const std::string& id : entry->list("hide"))
            shown.screen->setVisible(id, false);
        const std::string overlay = entry->get("overlay", "");
        if (!overlay.empty())
            navigator_.request(Move::Overlay, overlay);

        if (kind == "arcadeseries") {
            arcade_.openSeries(shown);
            // Each opening of the series list lets the show-off tutorial be offered again;
            // stepArcade sets the flag when it makes the offer.
            showoffOffered_ = false;
        } else if (kind == "arcaderaces") {
            arcade_.openRaces(shown);
        } else if (kind == "arcadeloading") {
            arcade_.openLoading(shown, returned_, loadingTips_);
        } else if (kind == "arcaderesults") {
            arcade_.openResults(shown);
        } else if (kind == "customgroups") {
            custom_.openGroups(shown);
        } else if (kind == "customcar") {
            custom_.openCar(shown);
        } else if (kind == "customtype") {
            custom_.openType(shown);
        } else if (kind == "customsetup") {
            custom_.openSetup(shown);
            if (custom_.askTutorial()) {
                // Noted before the message is shown, because the answer to the offer needs to know
                // where to go on.
                tutorialReturn_ = name;
                showMessage("showoff_tutorial");
            }
        } else if (kind == "customloading") {
            custom_.openLoading(shown, loadingTips_);
        } else if (kind == "tutorial") {
            openTutorial(shown);
        } else if (kind == "profiles") {
            openProfiles(shown);
        } else if (kind == "saving") {
            // The number of lines depends on the loaded text, and index 1611 exists only with at
            // least 1612 of them; with fewer, the layout's own text stays.
            if (lines_.size() > kSavingLine)
                shown.screen->setText("TEXT", lines_[kSavingLine]);
            shown.screen->setVisible("PROGRESS_BAR", false);
            // Nothing is written yet. stepSaving does the work once the window's "hold" time has
            // passed, and this flag makes it do so once per opening.
            arcadeSavePending_ = true;
        } else if (kind == "keyboard") {
            profileScreens_.openKeyboard(shown);
        } else if (kind == "chooselogo") {
            profileScreens_.openLogo(shown);
        } else if (kind == "choosephone") {
            // A phone the player took out belongs to the career, so the profile page is not set
            // up; stepScreen makes the same distinction when it steps this kind.
            if (!(profile_.career && profile_.career->phoneOpenedByPlayer()))
                profileScreens_.openPhone(shown);
        } else if (kind == "saveprofile") {
            // A name already taken is never overwritten without asking. When the store has given
            // no "exists" hook, the name counts as new and is saved at once.
            if (profileActions_.exists && profileActions_.exists(profileScreens_.name))
                showMessage("profile_exists");
            else
                saveNewProfile();
        } else if (kind == "hiscores") {
            extras_.openHiScores(shown);
        } else if (kind == "credits") {
            extras_.openCredits(shown);
        } else if (kind == "cheats") {
            extras_.openCheats(shown);
        } else if (kind == "careerloading") {
            openCareerLoading(shown);
        } else if (kind == "optionsmenu") {
            optionsScreens_.openMenu(shown, false);
        } else if (kind == "optionssongs") {
            if (soundtrack_)
                soundtrack_->open(shown);
        } else if (kind == "optionscontrols") {
            if (controls_)
                controls_->open(shown);
        } else if (startsWith(kind, "options")) {
            // "optionsmenu", "optionssongs" and "optionscontrols" begin with the same prefix, so
            // their tests must stay above this one. The display page's backup is copied before the
            // page opens and so holds the options as they were before any change made there.
            if (kind == "optionsdisplay")
                displayBackup_ = options_;
            optionsScreens_.openPage(kind, shown);
        }
        // Called for every window with an entry, not only the career kinds, and after the front
        // end's own set-up, so the career finds the window already prepared and may change it.
        if (profile_.career)
            profile_.career->opened(*this, name, kind, shown);

        const std::string open = entry->get("open", "");
        if (!open.empty())
            navigator_.request(Move::Open, open);
        for (const std::string& id : entry->list("multiline"))
            shown.screen->state(id).wrap = true;
        applyCaptions(name);
    }

    // Assigned rather than inserted, so a window opened again while its record exists also starts
    // at clock 0 with no skip key seen.
    screens_[key] = Screen{};
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", clock_);
    core::log(1, "front end: " + name + " (" + seconds + " s)");
}

// Undoes what the window's kind started. The Screen record goes before the entry is looked up, so
// a window without an entry loses its clock too and its next opening counts as a fresh one.
void FrontEnd::closed(const std::string& name) {
    const std::string key = core::toLower(name);
    window(name).closing(navigator_);
    screens_.erase(key);
    const frontend::Flow::Entry* entry = flow_.window(name);
    if (!entry)
        return;
    const std::string kind = core::toLower(entry->get("kind", ""));
    if (kind == "careercarmenu") {
        restoreMenuMusic();
    } else if (kind == "careerdyno") {
        // Sets only the target; the current level is left as it is, so the music's share is not
        // made to jump here.
        soundtrackTarget_ = 1;
    } else if (kind == "optionssongs") {
        if (soundtrack_)
            soundtrack_->close();
    } else if (kind == "tutorial") {
        movies_.stop();
    }
    if (core::toLower(entry->get("music", "")) == "after")
        audio_.startMusic();
    if (profile_.career)
        profile_.career->closed(*this, name, kind);
}

// The order of the tests decides the behaviour, as some kinds are handled at several places.
// "careercalendar" tries career steps 1, 3 and then 15; "careerhub" tries 1 and 3 and then acts as
// a menu; "careercrew" tries 1, then 2, and stops there. After these early tests the long chain
// runs one branch at most. A window without a flow entry is not stepped and its clock stands
// still.
void FrontEnd::stepScreen(const std::string& name, frontend::UiCode code, bool pressed, bool held, float dt) {
    const frontend::Flow::Entry* entry = flow_.window(name);
    if (!entry)
        return;
    Screen& screen = screens_[core::toLower(name)];
    screen.clock += dt;
    const std::string kind = core::toLower(entry->get("kind", ""));
    const std::string next = entry->get("next", "");
    play::FrontEndWindow& shown = window(name);
    // `pressed` holds for the first step of a frame only, so a held key does not repeat its
    // command. The career is checked first because runCommand uses it without a test. Clearing the
    // code keeps the same key from also acting as a select or back below.
    if (pressed && profile_.career && runCommand(name, kind, *entry, shown))
        code = frontend::UiCode::None;
    FrontEndCareer* career = profile_.career.get();
    // Everything is captured by reference, so the career receives the code as a command may have
    // left it. Without a career the answer is false. The place numbers are agreed with
    // FrontEndCareer::step and cannot be renumbered on this side alone.
    auto careerStep = [&](int place) { return career && career->step(*this, place, name, kind, shown, code, dt); };
    auto gotoNext = [&] {
        if (!next.empty())
            navigator_.request(Move::Goto, next);
    };

    // The career call stands last because it acts: it must not run while a message waits for its
    // answer or a move is already under way. When it answers false, the tests below go on with the
    // same step.
    if (oneOf(kind, {"careerhub", "careercrew", "careercalendar", "careerrespectoverview"}) && !messageBox_ &&
        !navigator_.pending() && careerStep(1))
        return;
    if (oneOf(kind, {"careercrew", "careerstats", "careerstatsmenu", "careerrespecthelp", "careerrespectoverview",
                     "careerstatscars", "careercitymap"})) {
        // The answer is ignored: these kinds have nothing further down, so the step ends either
        // way.
        careerStep(2);
        return;
    }
    if (oneOf(kind, {"careerhub", "careercalendar"}) && careerStep(3))
        return;
    // "choosephone" comes here only when the player took the career phone out; otherwise it falls
    // through to stepCreate in the chain below.
    if (oneOf(kind, {"careerphone", "careerphonecontacts", "careerphonemenu"}) ||
        (kind == "choosephone" && profile_.career && profile_.career->phoneOpenedByPlayer())) {
        careerStep(4);
        return;
    }
    if (kind == "careerflyby") {
        careerStep(5);
        return;
    }

    if (kind == "pass") {
        gotoNext();
    } else if (kind == "timed") {
        // A missing "time" counts as 0 and routes on at the first step. With "time" 3 and steps of
        // 1/60 s, the window stays for about 180 steps.
        if (screen.clock >= entry->number("time", 0.0f))
            gotoNext();
    } else if (kind == "movie") {
        const std::string skip = core::toLower(entry->get("skip", ""));
        // The time is noted once, so holding the key does not restart the delay. "key" also
        // accepts a key that was already down when the window opened, while "fresh" needs a new
        // press. First seen at clock 1.0 with "skip_delay" 0.5, the movie is left at 1.5.
        if (screen.skipAt < 0 && ((skip == "key" && held) || (skip == "fresh" && pressed)))
            screen.skipAt = screen.clock;
        const bool skipDue = screen.skipAt >= 0 && screen.clock - screen.skipAt >= entry->number("skip_delay", 0.0f);
        const std::string movie = shown.movie();
        // The player must be on this window's own movie; otherwise the finished state of an
        // earlier one would end this window at once. A window without a movie is left only through
        // its skip key.
        const bool ended = !movie.empty() && core::equalsIgnoringCase(movie, movies_.name()) && movies_.finished();
        if (skipDue || ended)
            gotoNext();
    } else if (kind == "pressstart") {
        if (pressed) {
            sounds_.play("CLICK");
            gotoNext();
        }
    } else if (kind == "arcadeseries" || kind == "arcaderaces") {
        stepArcade(name, kind, shown, code);
    } else if (oneOf(kind, {"customgroups", "customcar", "customtype", "customsetup"})) {
        const CustomScreens::Choice choice = kind == "customgroups" ? custom_.stepGroups(shown, code, sounds_)
                                             : kind == "customcar"  ? custom_.stepCar(shown, code, sounds_)
                                             : kind == "customtype" ? custom_.stepType(shown, code, sounds_)
                                                                    : custom_.stepSetup(shown, code, sounds_);
        followCustom(name, choice);
    } else if (kind == "tutorial") {
        stepTutorial(shown, code);
    } else if (kind == "saving") {
        stepSaving(screen, *entry);
    } else if (kind == "profiles") {
        stepProfiles(shown, code);
    } else if (oneOf(kind, {"keyboard", "chooselogo", "choosephone"})) {
        stepCreate(name, kind, code);
    } else if (oneOf(kind, {"hiscores", "credits", "cheats"})) {
        const int result = kind == "hiscores"  ? extras_.stepHiScores(shown, code)
                           : kind == "credits" ? extras_.stepCredits(shown, code, sounds_)
                                               : extras_.stepCheats(shown, code, sounds_);
        if (result == ExtrasScreens::kBack) {
            sounds_.play("CLICK");
            followWord(name, "back");
        } else if (result == ExtrasScreens::kMatched) {
            // The cheat is applied first and its outcome picks the message, so `arcadeOnly`, for
            // instance, shows "cheat_arcade_only".
            showMessage(cheatMessage(applyCheat(extras_.effect)));
        } else if (result == ExtrasScreens::kNoMatch) {
            showMessage("cheat_invalid");
        }
    } else if (oneOf(kind, {"arcadeloading", "customloading"})) {
        stepLoading(name, kind);
    } else if (kind == "arcaderesults") {
        // Select and back do the same here: the results can only be left forwards, by "complete"
        // after the final race was won and by "ok" otherwise.
        if (code == frontend::UiCode::Select || code == frontend::UiCode::Back) {
            sounds_.play("CLICK");
            followWord(name, arcade_.unlockNews_.finalRaceWon ? "complete" : "ok");
        }
    } else if (kind == "optionssongs") {
        if (!soundtrack_)
            return;
        // 0 stays on the page, 1 is done and any other value goes back. The options hook runs on
        // both ways out here, whereas the controls page below runs it for 1 only.
        const int result = soundtrack_->step(shown, code, windowMoved_, sounds_, dt);
        if (result == 0)
            return;
        if (onOptionsChanged_)
            onOptionsChanged_();
        followWord(name, result == 1 ? "done" : "back");
    } else if (kind == "optionscontrols") {
        if (!controls_)
            return;
        const int result = controls_->step(shown, code, sounds_, dt);
        if (result == 0)
            return;
        if (result == 1 && onOptionsChanged_)
            onOptionsChanged_();
        followWord(name, result == 1 ? "done" : "back");
    } else if (startsWith(kind, "options") && kind != "optionsmenu") {
        // Takes the option pages not tested above; "optionsmenu" is kept out because it behaves as
        // an ordinary menu at the end of the chain.
        stepOptionsPage(name, kind, code, dt);
    } else if (oneOf(kind, {"careercalendar", "careercars", "careerdrivers", "careerslip", "careergridwalk",
                            "careerbet"})) {
        careerStep(15);
    } else if (kind == "careerloading") {
        stepCareerLoading(name);
    } else if (oneOf(kind, {"careerresults", "careerbetafter", "careerdealer", "careerworkshop", "careercarbuy",
                            "careercarmenu", "careerhostsetup", "careerhostrace", "careerhostsummary",
                            "careertestdrivescene", "careerdyno", "careerscheme"})) {
        careerStep(17);
    } else if (oneOf(kind, kShopKinds)) {
        careerStep(18);
    } else if (oneOf(kind, {"careerpartcategories", "careerpartlevels", "careerpartmakers", "careertuningshop",
                            "careercarspec", "careersummary", "careerrespect", "careerrespectmsg", "careeradvice",
                            "careerkey"})) {
        careerStep(19);
    } else if (oneOf(kind, {"menu", "optionsmenu", "careerhub", "careermeeting"})) {
        stepMenu(name, kind, *entry, code);
    }
}

// A binding has the form "key:command", and both halves are lower-cased: "Select2:Info" calls the
// command "info" while select2 is down. Bindings are tried in the entry's order until the page
// carries one out, so one that is declined leaves later ones for the same key their chance.
// Bindings without a colon, or with a key not in the table, do nothing. The caller must have made
// sure there is a career.
bool FrontEnd::runCommand(const std::string& name, const std::string& kind, const frontend::Flow::Entry& entry,
                          play::FrontEndWindow& shown) {
    const std::pair<const char*, bool> keys[] = {
        {"start", keys_.start},     {"select2", keys_.select2}, {"select3", keys_.select3}, {"select4", keys_.select4},
        {"select5", keys_.select5}, {"select6", keys_.select6}, {"select7", keys_.select7},
    };
    for (const std::string& binding : entry.list("commands")) {
        const std::size_t colon = binding.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = core::toLower(binding.substr(0, colon));
        const bool down = std::any_of(std::begin(keys), std::end(keys),
                                      [&](const auto& held) { return held.second && key == held.first; });
        if (down && profile_.career->command(*this, name, kind, shown, core::toLower(binding.substr(colon + 1))))
            return true;
    }
    return false;
}

// Turns the page's result into a sound and a route. A locked choice only sounds "NO"; results
// other than back and select leave the window as it is, without a click.
void FrontEnd::stepArcade(const std::string& name, const std::string& kind, play::FrontEndWindow& shown,
                          frontend::UiCode code) {
    const int result = kind == "arcadeseries" ? arcade_.stepSeries(shown, code) : arcade_.stepRaces(shown, code);
    if (result == ArcadeScreens::kLocked) {
        sounds_.play("NO");
        return;
    }
    if (result != ArcadeScreens::kBack && result != ArcadeScreens::kSelect)
        return;
    sounds_.play("CLICK");
    if (result == ArcadeScreens::kSelect && kind == "arcaderaces" && !showoffOffered_) {
        const assets::ArcadeRace* race = arcade_.progress_->race(arcade_.selectedSeries_, arcade_.selectedRace_);
        // The show-off tutorial is offered instead of the first show-off race of a visit to the
        // series list; its answer leads on.
        if (race && core::toLower(race->type) == "showoff") {
            // Set before the message goes up, so choosing a show-off race again during this visit
            // goes straight to its route.
            showoffOffered_ = true;
            // The window that "select" would have opened is kept, so the race the player chose can
            // still be reached after the offer.
            if (const auto route = flow_.route(name, "select"))
                tutorialReturn_ = route->target;
            showMessage("showoff_tutorial");
            return;
        }
    }
    followWord(name, result == ArcadeScreens::kBack ? "back" : "select");
}

// Saves once, after the window has been up for its "hold" time, then either leaves the career or
// closes. If the arcade progress is saved but the career is not, `ok` ends up false: the window
// closes, "save_failed" is shown and the career is not left.
void FrontEnd::stepSaving(const Screen& screen, const frontend::Flow::Entry& entry) {
    if (!arcadeSavePending_ || screen.clock < entry.number("hold", 0.0f))
        return;
    // Cleared before the attempt, so a failed save is not repeated on the following steps.
    arcadeSavePending_ = false;
    bool ok = saveArcadeProgress();
    if (profile_.place.careerSavePending) {
        profile_.place.careerSavePending = false;
        // The career is saved even when the arcade progress could not be.
        const bool careerSaved = profile_.career && profile_.career->save();
        ok = ok && careerSaved;
    }
    // Leaving requires that everything was saved. The route is taken from "cmsmainmenu" rather
    // than from the saving window, as if the player had left from there.
    if (ok && profile_.place.leaveAfterSave) {
        profile_.place.leaveAfterSave = false;
        followWord("cmsmainmenu", "left");
        return;
    }
    // After a failure the wish to leave is dropped as well, so a later save that succeeds does not
    // suddenly leave the career.
    profile_.place.leaveAfterSave = false;
    navigator_.request(Move::Close, "");
    if (!ok)
        showMessage("save_failed");
}

// The clock advances only in steps where the window is on top, so time spent under another window
// does not count. Exactly 2.0 s still waits. The career and custom flags are cleared before
// raceFailed(), which therefore finds neither kind of race marked as pending.
bool FrontEnd::giveUpWaiting(const std::string& name, const Screen& screen) {
    if (screen.clock <= kRaceWaitLimit)
        return false;
    core::log(3, "front end: " + name + " has no race to start");
    profile_.place.careerRacePending = false;
    customRacePending_ = false;
    raceFailed();
    return true;
}

void FrontEnd::showRaceFailure() {
    if (raceFailed_) {
        // Cleared before showing, so one failed race gives one message.
        raceFailed_ = false;
        showMessage("race_failed");
    }
}

// Runs through three phases, tested latest first: routed on, race handed back, and waiting to ask.
// A normal visit asks for the race after 0.1 s, sees returned_ once the shell hands it back, and
// follows "news" or "done". The opening of the next window then clears loadingRoutedOn_, so the
// first branch is met only when that route led nowhere.
void FrontEnd::stepLoading(const std::string& name, const std::string& kind) {
    const Screen& screen = screens_[core::toLower(name)];
    if (loadingRoutedOn_) {
        // Still here with no move pending: the route on was dropped (the game lacks its window,
        // which "window_missing" has said) or the window binds none. The race is over: back to
        // where the player came from, once, rather than ask for the same race again.
        if (!navigator_.pending() && !loadingWentBack_) {
            // Set even when there is no window to go back to, so the log line and the request
            // happen once and not on every step.
            loadingWentBack_ = true;
            core::log(3, "front end: " + name + " cannot route on after its race; back to " +
                             (loadingFrom_.empty() ? std::string("nowhere") : loadingFrom_));
            if (!loadingFrom_.empty())
                navigator_.request(Move::Goto, loadingFrom_);
        }
        return;
    }
    if (returned_) {
        if (screen.clock >= kReturnAfter && !transitionsRunning(name)) {
            // Cleared before routing, so the same race is not routed twice while the move is under
            // way.
            returned_ = false;
            audio_.startMusic();
            followWord(name, news_ ? "news" : "done");
            // Set whether or not the word was bound to a route; that is how the next step can tell
            // that the window is still here.
            loadingRoutedOn_ = true;
            showRaceFailure();
        }
        return;
    }
    // The order matters, since giveUpWaiting acts when its limit is passed. Up to 0.1 s nothing
    // happens, from there to 2.0 s each step asks again, and beyond that the window gives up.
    if (screen.clock <= kRequestAfter || giveUpWaiting(name, screen))
        return;
    raceRequested_ = true;
    // Tells the shell which of the two races is meant. A custom race leaves the pending arcade
    // race untouched.
    customRacePending_ = kind == "customloading";
    if (!customRacePending_)
        pendArcadeRace();
}

// Follows the same pattern as stepLoading, but also tells a test drive from an event race, both
// when asking and when routing on.
void FrontEnd::stepCareerLoading(const std::string& name) {
    const Screen& screen = screens_[core::toLower(name)];
    if (returned_) {
        if (screen.clock < kReturnAfter || transitionsRunning(name))
            return;
        returned_ = false;
        profile_.place.careerRacePending = false;
        audio_.startMusic();
        // The pending test drive has to be read before testDriveDone() drops it. It leads back to
        // "garage", while an event race follows "done" if the career holds a result and "left" if
        // it does not.
        if (profile_.career && profile_.career->testDrivePending()) {
            profile_.career->testDriveDone();
            profile_.place.testDriveReturned = true;
            followWord(name, "garage");
        } else {
            followWord(name, profile_.career && profile_.career->raceResult() ? "done" : "left");
        }
        showRaceFailure();
        return;
    }
    // Giving up is tested before the career, so a window without a career also goes back after 2 s
    // instead of waiting for good.
    if (screen.clock <= kRequestAfter || giveUpWaiting(name, screen) || !profile_.career)
        return;
    // A test drive is requested without marking a career race as pending; only a built event race
    // sets that flag. With neither, nothing is requested and the wait limit ends the visit.
    if (profile_.career->testDrivePending()) {
        raceRequested_ = true;
    } else if (profile_.career->raceBuilt()) {
        raceRequested_ = true;
        profile_.place.careerRacePending = true;
    }
}

void FrontEnd::stepOptionsPage(const std::string& name, const std::string& kind, frontend::UiCode code, float dt) {
    const int result = optionsScreens_.stepPage(kind, window(name), code, keys_, dt, sounds_);
    if (result == play::OptionsScreens::kStay)
        return;
    if (result == play::OptionsScreens::kPlaylist) {
        followWord(name, "songs");
        return;
    }
    // Changed display options take effect at once, and the player is then asked whether to keep
    // them. The options hook is not run on this path. The keep clock is set to zero before the
    // question appears, so its time starts with the message.
    if (result == play::OptionsScreens::kDone && kind == "optionsdisplay" && optionsScreens_.displayChanged) {
        optionsScreens_.displayChanged = false;
        applyDisplay(options_);
        followWord(name, "done");
        displayKeepClock_ = 0;
        showMessage("display_keep");
        return;
    }
    // Reached by going back as well as by done, so changes made on the page are passed on either
    // way.
    if (onOptionsChanged_)
        onOptionsChanged_();
    if (result != play::OptionsScreens::kDone) {
        followWord(name, "back");
        return;
    }
    // Only done can change the language. An empty choice, or one equal to the current id apart
    // from case, takes the plain "done" route; otherwise changeLanguage takes over and the route
    // is not followed here.
    if (!options_.language.empty() && !core::equalsIgnoringCase(options_.language, assets::language().id)) {
        changeLanguage(name);
        return;
    }
    followWord(name, "done");
}

// Reduces select and back to one word, lets the career change it, and then follows the window's
// route for it. Select takes the action of the chosen item; with no item, or a disabled one, the
// key is ignored without a sound.
void FrontEnd::stepMenu(const std::string& name, const std::string& kind, const frontend::Flow::Entry& entry,
                        frontend::UiCode code) {
    if (code != frontend::UiCode::Select && code != frontend::UiCode::Back)
        return;
    std::string word = "back";
    if (code == frontend::UiCode::Select) {
        const frontend::Menu* menu = window(name).menus->find(entry.get("menu", "MENU"));
        const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
        if (!item || !item->enabled)
            return;
        word = item->action;
    }
    sounds_.play("CLICK");
    if ((kind == "careerhub" || kind == "careermeeting") && profile_.career) {
        // The career may act on the word, replace it or swallow it; an empty result ends the step
        // after the click.
        const std::optional<std::string> routed = profile_.career->menuWord(*this, kind, word);
        if (!routed)
            return;
        word = *routed;
    }
    // This word enters the career before any routing, and the outcome chooses the real word: 0
    // gives "career_continue", 1 "career_new" and anything else "career_failed". Having no career
    // counts as 2 and so as failed.
    if (core::toLower(word) == "cmshub") {
        const int entered = profile_.career ? profile_.career->enter() : 2;
        word = entered == 0 ? "career_continue" : entered == 1 ? "career_new" : "career_failed";
    }
    const auto route = flow_.route(name, word);
    if (!route)
        return;
    // Both return windows are noted before the move is made, while `name` is still the window
    // being left. The tutorial is recognised by its window name, the profile list by the kind of
    // the target, so a list under another name works too.
    if (route->kind == 0 && core::equalsIgnoringCase(route->target, "vid_tutorial"))
        tutorialReturn_ = name;
    if (route->kind == 0 && kindOf(route->target) == "profiles")
        profilesReturn_ = name;
    follow(*route);
}

}  // namespace tarnvale
