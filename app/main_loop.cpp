/*
 * Drives the program pass by pass, with either the menus or one race active at a time. Each pass
 * polls the window, then starts a race if the front end has asked for one, and then advances and
 * draws whichever is active. A race's data goes from the front end through pickPendingRace into
 * copies held here, then into a configuration from which the race is built. When the race is over,
 * its results go back to the front end and the menus resume on the next pass. The last pass time
 * is shared by both sides and is reset after loading.
 */
#include "app/main_loop.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

#include "app/career_hookup.h"
#include "app/front_end_hooks.h"
#include "career_screens/career_race_hand_off.h"
#include "career_screens/career_text.h"
#include "career_screens/front_end_career_screens.h"
#include "core/log.h"
#include "menus/options_screens.h"
#include "session/arcade_race_config.h"
#include "views/showroom_view.h"

namespace play {

namespace {

using Clock = std::chrono::steady_clock;

float secondsSince(Clock::time_point start, Clock::time_point now) {
    return std::chrono::duration<float>(now - start).count();
}

std::size_t padCount(const platform::Devices& devices) { return devices.gamepads.size(); }

// The race the front end asks for, from the fields it keeps for the hand-off.
PendingRaces pendingRaces(const tarnvale::FrontEnd& frontEnd) {
    // The career may be null, so the test drive is asked about only when there is one.
    PendingRaces pending;
    // The career's races are built by its screens; until they hand them over they are waited for.
    pending.testDrive = frontEnd.career() && frontEnd.career()->testDrivePending();
    pending.careerEvent = frontEnd.careerPlace().careerRacePending;
    if (const tarnvale::FrontEndCareerScreens* career = careerScreens(frontEnd)) {
        // The career screens hand over the test drive before the meeting's race.
        if (pending.testDrive)
            pending.testDriveRace = career->pendingRace();
        else if (pending.careerEvent)
            pending.careerRace = career->pendingRace();
    }
    // These are filled in even when a career race is pending; pickPendingRace decides which one
    // counts.
    pending.custom = frontEnd.customRacePending();
    pending.customSpec = frontEnd.pendingCustomRace();
    pending.arcadeSpec = frontEnd.pendingArcadeRace();
    return pending;
}

}  // namespace

MainLoopPasses::MainLoopPasses(MainLoop& shell)
    : shell_(shell),
      shots_(startScreenshots(shell.programFolder, shell.args.captureFolder)),
      report_(std::getenv(kPassReportVariable)) {
    // The start time stays fixed as the origin of the time given to drawing, while the last pass
    // time moves on with each pass.
    loopStart_ = now();
    lastTime_ = loopStart_;
}

MainLoopPasses::Clock::time_point MainLoopPasses::now() const {
    return shell_.clock ? shell_.clock() : Clock::now();
}

bool MainLoopPasses::pass() {
    platform::InputState input;
    shell_.window.pollEvents(input);
    const platform::Devices& devices = shell_.window.devices();
    // The tracker must be updated first, because both the prompts and the pad check below read the
    // device it settles on.
    shell_.tracker.update(devices);
    shell_.frontEnd.setPromptPad(shell_.tracker.device.pad);
    // Losing a pad matters only while the prompts are showing pad buttons. A running race is asked
    // to pause; in the menus a message is shown instead.
    if (padWatch_.lost(padCount(devices), shell_.tracker.device.pad)) {
        if (race_)
            race_->requestPause();
        else
            shell_.frontEnd.showMessage("controller_lost");
        core::log(1, "input: a pad was disconnected");
    }
    // Closing the window skips the rest of the pass, so no race is started or drawn any more.
    if (input.quit)
        return false;

    Clock::time_point passTime = now();
    float dt = frameSeconds(passTime - lastTime_);
    // Building a race, or failing to, resets the clock: the loading time is no frame time.
    if (!race_ && shell_.frontEnd.raceRequested() && startRace()) {
        // The pass time must move as well, because it is stored as the last time below. Keeping
        // the older value would count the loading time in the next pass.
        passTime = lastTime_;
        dt = 0;
    }
    // After a failed set-up there is still no race, so the menus run in this same pass and can
    // show the failure at once.
    if (race_)
        raceFrame(input, dt);
    else
        menuFrame(input, devices, dt);
    lastTime_ = passTime;
    if (report_.on())
        report_.passed(input.keyEvents, dt, race_ ? std::string("race") : shell_.frontEnd.navigator().top());
    return !shell_.frontEnd.quitRequested() && !stopped_;
}

void MainLoopPasses::raceFrame(const platform::InputState& input, float dt) {
    // An update result of 1 means the race is over. endRace then destroys it, so the drawing below
    // must not be reached.
    if (race_->update(dt) == 1) {
        endRace();
        return;
    }
    const float t = secondsSince(loopStart_, now());
    // The race's pause menu may have moved the brightness in this pass's update.
    shell_.device.setBrightness(shell_.options.brightness);
    race_->draw(dt, t);
    captureFrame(shell_.device, shots_, t, false);
    saveScreenshot(shell_.device, shots_, input.keyF12);
}

void MainLoopPasses::menuFrame(const platform::InputState& input, const platform::Devices& devices, float dt) {
    tarnvale::FrontEnd& frontEnd = shell_.frontEnd;
    shell_.menuActions.update(devices, dt);
    // Shift and typed characters reach the front end before the steps run, so a step in this pass
    // already sees the new text.
    frontEnd.setShiftHeld(Typing::shiftHeld(devices.keys));
    for (const char ch : typing_.type(devices.keys))
        frontEnd.type(ch);
    const frontend::UiKeys keys = keyReader_.read(shell_.menuActions);
    ShowroomView::setStick(shell_.menuActions.value("AXIS2_X"), shell_.menuActions.value("AXIS2_Y"));

    stats_.lap(tarnvale::MenuStats::Part::BeforeSteps);
    // The number of steps depends on the time gathered, and may be zero on a fast display. The
    // menus are still drawn once per pass with the real frame time.
    const int steps = steps_.pass(keys, devices, dt,
                                  [&frontEnd](frontend::UiCode code, const frontend::UiKeys& fresh, bool pressed,
                                              bool held, float stepDt) {
                                      frontEnd.step(code, fresh, pressed, held, stepDt);
                                  });
    stats_.lap(tarnvale::MenuStats::Part::AfterSteps);

    const gfx::FrameParams params;
    // When no frame can be begun, the steps above have still been taken. Only drawing, the
    // statistics, the frame hook and the screenshots are skipped.
    if (shell_.device.beginFrame(params)) {
        const float t = secondsSince(loopStart_, now());
        frontEnd.draw(shell_.device, static_cast<float>(shell_.args.width), static_cast<float>(shell_.args.height), t,
                      dt);
        shell_.device.setBrightness(shell_.options.brightness);
        shell_.device.endFrame();
        stats_.lap(tarnvale::MenuStats::Part::Presented);
        stats_.frame(steps, shell_.device.takeCost());
        // Only a flag is set here, so this frame can still be captured before pass reports the end
        // of the loop.
        if (shell_.framePresented && !shell_.framePresented())
            stopped_ = true;
        captureFrame(shell_.device, shots_, t, false);
        saveScreenshot(shell_.device, shots_, input.keyF12);
    }
}

// Builds the pending race; false while a career race is still being built. True when a race was
// created, or when the set-up failed and the front end was told so.
bool MainLoopPasses::startRace() {
    tarnvale::FrontEnd& frontEnd = shell_.frontEnd;
    const PickedRace picked = pickPendingRace(pendingRaces(frontEnd));
    if (picked.state == PickedRace::State::Wait)
        return false;
    if (picked.state == PickedRace::State::Nothing) {
        // A loading window waits for the race: hand it back empty rather than leave it waiting.
        core::log(3, "race: nothing to start");
        failedSetUp();
        return true;
    }

    captureFrame(shell_.device, shots_, 0, true);
    rebuildPromptPictures(shell_.prompts, shell_.gameFiles, shell_.options, shell_.userFolder, shell_.programFolder);
    // The copies are made before the configuration is built from them and before the front end is
    // told to release things for the race. failedSetUp clears both again.
    spec_ = *picked.spec;
    if (picked.careerRace)
        careerRace_ = *picked.careerRace;
    TrackSession::Config config;
    bool configured = false;
    try {
        configured = arcadeRaceConfig(shell_.settings.gameFolder, *spec_, spec_->number, config);
    } catch (const std::exception& error) {
        // The track that would hold the route cannot be read: this race alone fails.
        core::log(3, std::string("race: cannot start: ") + error.what());
    }
    if (!configured) {
        failedSetUp();
        return true;
    }
    // This runs after arcadeRaceConfig so that the shell's and the career's settings go on top of
    // the basic race. The set-up hook comes last, so its changes are not overwritten.
    completeConfig(config, picked.source == RaceSource::CareerEvent);
    if (shell_.raceSetUp)
        shell_.raceSetUp(config);

    // The music is stopped and the menus released only once the configuration is known to work, so
    // an earlier failure leaves the music playing.
    frontEnd.audio().stopMusic();
    frontEnd.releaseForRace();
    race_.reset();
    try {
        race_ = std::make_unique<RaceRun>(shell_.device, shell_.window, config);
    } catch (const std::exception& error) {
        // A race whose files cannot be read goes back to the menus, which say so.
        core::log(3, std::string("race: cannot start: ") + error.what());
        failedSetUp();
        return true;
    }
    // The clock is read again after the race is built, and pass takes its new frame time from
    // here.
    lastTime_ = now();
    return true;
}

// Each failure after a race was requested ends here. The copies are dropped, the front end is
// told, and the clock is reset so that the time spent trying is not counted as a frame.
void MainLoopPasses::failedSetUp() {
    spec_.reset();
    careerRace_.reset();
    shell_.frontEnd.raceFailed();
    lastTime_ = now();
}

// Several callbacks set here hold references to the front end, the store, the options and the
// current profile's name, so all of these must outlive the race.
void MainLoopPasses::completeConfig(TrackSession::Config& config, bool careerEvent) {
    tarnvale::FrontEnd& frontEnd = shell_.frontEnd;
    if (careerRace_) {
        // A test drive takes only the car; a meeting's race also its watched car and respect.
        const tarnvale::FrontEndCareerScreens* career = careerScreens(frontEnd);
        tarnvale::careerRaceConfig(*careerRace_, careerEvent && career ? &career->events : nullptr, config);
    }
    config.career = frontEnd.careerPlace().careerRacePending && frontEnd.raceRequested();

    config.screenSettings = shell_.settings;
    // The path is asked for at each call rather than fixed when the race is set up.
    config.recordsPath = [&store = shell_.store] { return store.recordsPath(); };
    config.screenSettings.crewName = shell_.store.crew(shell_.currentProfile).name;
    config.screenSettings.playerName = shell_.currentProfile;
    config.widescreen = shell_.settings.widescreen;
    config.playOpening = shell_.args.opening;
    config.withPauseMenu = true;
    config.allowExposure = shell_.args.exposure;
    config.mirror = shell_.args.rearMirror;
    config.options = &shell_.options;
    config.music = &shell_.music;
    config.settingsFolder = shell_.userFolder;
    config.makeOptionsPages = [](game::Options& options, const std::vector<std::string>& lines,
                                 std::function<void()> changed) -> std::unique_ptr<OptionsPages> {
        return std::make_unique<OptionsScreens>(options, lines, std::move(changed));
    };
    // The volumes are read from the live options at the time of the call, so changes made in the
    // pause menu take effect.
    config.optionsApplied = [&frontEnd, &options = shell_.options] {
        frontEnd.audio().setVolumes(options.music, options.sfx);
        frontEnd.audio().speechVolume = options.speech;
    };
    config.saveOptions = shell_.saveOptions;
    config.moneyText = [](int amount) { return tarnvale::careerMoney(amount); };
    // The profile name is captured by reference, so a record is filed under the profile current
    // when it is submitted.
    config.submitRecord = [&store = shell_.store, &current = shell_.currentProfile](
                              const std::string& route, const std::string& car, float time) {
        store.submitRecord(route, car, time, current);
    };
    config.uiSound = [&frontEnd](const std::string& name) { frontEnd.audio().play(name); };
    // An empty text leaves the configuration's own value in place.
    if (const std::string text = frontEnd.messageText("not_yet"); !text.empty())
        config.notYet = text;
}

void MainLoopPasses::endRace() {
    tarnvale::FrontEnd& frontEnd = shell_.frontEnd;
    // The results are taken while the race still exists, since the front end receives them only
    // after it has been destroyed.
    const std::vector<game::ArcadeProgress::Result> results = race_->arcadeResults();
    tarnvale::FrontEndCareerScreens* career = careerScreens(frontEnd);
    // Which kind of race this was is read from the front end's request flags, so this has to
    // happen before raceEnded is called.
    if (frontEnd.raceRequested() && frontEnd.careerPlace().careerRacePending) {
        if (career)
            tarnvale::careerRaceEnded(career->events, *race_->session);
    } else if (frontEnd.raceRequested() && frontEnd.career() && frontEnd.career()->testDrivePending()) {
        const std::vector<TrackSession::CarFinish> finishes = race_->carFinishes();
        // Only the first finish is used for the wear and the nitro left. Without any finish, the
        // career is not told of the test drive's end here.
        if (!finishes.empty())
            frontEnd.testDriveEnded(finishes.front().tyreWear, finishes.front().brakeWear,
                                    finishes.front().nitroLeft);
    }
    // The race goes first because its set-up points into the spec and the career race, which are
    // cleared after it.
    race_.reset();
    spec_.reset();
    careerRace_.reset();
    shell_.music.stop();
    frontEnd.raceEnded(results);
}

void runMainLoop(MainLoop& loop) {
    // The passes are a local object, so a race still running is also destroyed when an exception
    // leaves pass and is caught further up.
    MainLoopPasses passes(loop);
    while (passes.pass()) {
    }
}

}  // namespace play
