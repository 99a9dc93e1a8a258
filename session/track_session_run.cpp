// The race session while it runs: the results it hands to the shell (kept while a replay shows),
// restarts and replays, the crew radio and panel, wheel force feedback and pad rumble, the pause
// menu, the frame update with the race step on the job worker, the cameras and the drawing.
#include "session/track_session.h"

#include <algorithm>
#include <cmath>

#include "core/jobs.h"
#include "core/log.h"
#include "core/timing.h"
#include "views/music_player.h"

namespace play {

namespace {

// Length of one race step. Step counts times this give race seconds for the end of a replay, its
// progress and the effects' clock, so 3600 steps make 60 s.
constexpr float kRunStepSeconds = 1.0f / 60;
// Seconds of countdown for a restart of the live race. A replay brings its own, as its recorded
// steps belong to that countdown.
constexpr float kRestartCountdown = 4.0f;
// Five 1/60 s frames, less a little so that the fifth frame reaches it.
constexpr float kWaitSeconds = 0.0832333f;
// How long the rivals' name tags stay up after a tactics key or a change of the watched car.
constexpr float kTagSeconds = 2.0f;
// Cap on the lens while the chase camera looks back. The drawing, the TV inputs and the replay's
// next-car shot all apply it, so a cut between them keeps the same lens.
constexpr float kLookBackLens = 1.3f;
// Horizontal angle in radians, about 66.6 degrees at lens 1. The lens multiplies the angle itself,
// so a larger lens shows more.
constexpr float kFieldOfView = 1.16235f;
constexpr float kWideFieldOfView = 1.333f;
constexpr float kWideVertical = 1.15f;
// Least far plane. draw() takes the near plane as a hundred thousandth of the far one, so this
// floor also keeps the near plane at 20 or more.
constexpr float kFarPlane = 2000000;
constexpr float kRumbleMilliseconds = 100;
constexpr float kKnockMilliseconds = 150;
constexpr float kKnockPeriod = 75;
constexpr float kKnockFade = 20;
// Spring left on the wheel once the race forces stop, used for both strength and saturation.
constexpr float kRunCentringSpring = 0.5f;
constexpr float kRunMusicVolumeWithoutOptions = 0.9f;
constexpr float kSpeechDucking = 0.5f;
// The game text lines of the crew panel: ordinal suffixes from 37 (first, second, third, other)
// and the driving-mode names from 464.
constexpr std::size_t kOrdinalLine = 37;
constexpr std::size_t kModeNameLine = 464;
// The tactics actions in row order: up and down of rows 0, 1 and 2.
constexpr const char* kTacticsActions[6] = {"DRIVER_TACTICS_UP",    "DRIVER_TACTICS_DOWN", "DRIVER_TACTICS_RIGHT",
                                            "DRIVER_TACTICS_LEFT",  "DRIVER_TACTICS3_UP",  "DRIVER_TACTICS3_DOWN"};

// A null spec matches no kind, so callers need no check of their own.
bool runKindIs(const game::RaceSpec* spec, const char* kind) { return spec && spec->type == kind; }

// An index past the end gives an empty string, so a short text file leaves gaps in a line instead
// of reading out of bounds.
std::string runLineOf(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? lines[index] : std::string();
}

// The empty list is static because standingsBeforeFinish() returns a reference, which must stay
// valid after the call.
const std::vector<game::RaceSession::Standing>& noStandings() {
    static const std::vector<game::RaceSession::Standing> none;
    return none;
}

// A screen quad from its four corners (top left, top right, bottom left, bottom right), in one
// vertex colour.
unsigned makeQuad(gfx::Device& device, const std::array<std::array<float, 2>, 4>& corners,
                  const std::array<std::uint8_t, 4>& colour) {
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    std::vector<gfx::Vertex> vertices;
    for (std::size_t i = 0; i < 4; ++i) {
        vertices.push_back(screenVertex(corners[i][0], corners[i][1], 255, uv[i][0], uv[i][1]));
        vertices.back().colour = colour;
    }
    // The two triangles share the edge from top right to bottom left and wind the same way.
    // drawQuad() counts on exactly these six indices.
    return device.createMesh(vertices, {0, 1, 2, 2, 1, 3});
}

void drawQuad(gfx::Device& device, unsigned mesh, unsigned texture) {
    gfx::DrawCall call;
    call.mesh = mesh;
    call.indexCount = 6;
    call.albedo = texture;
    call.tint = {1, 1, 1, 1};
    call.shading = gfx::VertexColour;
    call.screenSpace = true;
    device.draw(call);
}

}  // namespace

// ---- Results ----

TrackSession::LiveResult TrackSession::currentResult() const {
    // Takes a snapshot of the race as it stands now. Without a driver it is empty. The finishes
    // are in car order, which lets the series totals below be joined to them by index.
    LiveResult result;
    if (!driver)
        return result;
    const game::RaceSession& race = driver->session;
    for (const game::RaceSession::Car& car : race.cars) {
        CarFinish finish;
        finish.finished = car.finished;
        finish.finishTime = car.finishTime;
        for (std::size_t cell = 0; cell < finish.dents.size(); ++cell)
            finish.dents[cell] = car.damage.grid.cells[cell].dent;
        finish.steeringDamaged = car.damage.steeringDamaged;
        finish.turboBlown = car.damage.turboBlown;
        finish.nitrousLeak = car.damage.nitrousLeak;
        finish.frontDamaged = car.damage.neonFlickering;
        finish.frontWrecked = car.damage.neonBroken;
        finish.tyreWear = car.wear.tyreWear;
        finish.brakeWear = car.wear.brakeWear;
        // A car without a vehicle reports no nitro left.
        finish.nitroLeft = car.vehicle ? car.vehicle->nitroLeft : 0.0f;
        result.finishes.push_back(finish);
    }
    // Series points and times live with the screen, not with the race session, so they are joined
    // on afterwards. The loop stops at the shorter of the two car lists; the times are read with
    // the same index as the points.
    if (runKindIs(config.spec, "Sprint") && screen) {
        const game::SeriesTotals totals = screen->seriesTotals();
        for (std::size_t c = 0; c < result.finishes.size() && c < totals.points.size(); ++c) {
            result.finishes[c].seriesPoints = totals.points[c];
            result.finishes[c].seriesTime = totals.times[c];
        }
    }
    result.contacts = race.crewContacts;
    result.standings = race.earlyStandings;
    result.standingsTime = race.earlyStandingsTime;
    result.clock = race.clock;
    result.player = outcome();
    return result;
}

// While a replay shows, the session holds the replayed race, so the snapshot that restart() kept
// takes precedence over the current state.
TrackSession::LiveResult TrackSession::result() const { return keptResult ? *keptResult : currentResult(); }

// Reads the session directly and not the kept result, so update() calls it for its outcome list
// under live() only. A race without a player gives the default outcome.
TrackSession::Outcome TrackSession::outcome() const {
    Outcome result;
    if (!driver)
        return result;
    const game::RaceSession& race = driver->session;
    const int player = race.playerIndex();
    if (player < 0)
        return result;
    const game::RaceSession::Car& me = race.cars[static_cast<std::size_t>(player)];
    result.finished = me.finished;
    result.place = me.place;
    if (race.showOffTime > 0)
        result.showOffScore = race.showOff.score;
    // Finish kinds 2 to 5 count as a failed challenge; any other value does not.
    result.challengeFailed = race.finishKind >= 2 && race.finishKind <= 5;
    if (runKindIs(config.spec, "Sprint") && screen) {
        const game::SeriesTotals totals = screen->seriesTotals();
        const auto mine = static_cast<std::size_t>(player);
        // The series place is one more than the number of cars whose totals are ahead of the
        // player's: with two cars ahead the player is third. Cars that tie, being not ahead, do
        // not push the place down.
        int ahead = 0;
        for (std::size_t car = 0; car < totals.points.size(); ++car)
            if (car != mine && totals.ahead(car, mine))
                ++ahead;
        result.seriesPlace = 1 + ahead;
    }
    return result;
}

// Returns a copy. Without a kept result each call builds a whole new snapshot, so callers should
// hold on to it rather than call in a loop.
std::vector<TrackSession::CarFinish> TrackSession::carFinishes() const {
    return keptResult ? keptResult->finishes : currentResult().finishes;
}

TrackSession::Contacts TrackSession::crewContacts() const {
    return keptResult ? keptResult->contacts : currentResult().contacts;
}

// The reference points into the kept result or into the session. A live restart() drops the kept
// result, so the reference must not be held across one.
const std::vector<game::RaceSession::Standing>& TrackSession::standingsBeforeFinish() const {
    if (keptResult)
        return keptResult->standings;
    return driver ? driver->session.earlyStandings : noStandings();
}

float TrackSession::standingsBeforeFinishTime() const {
    if (keptResult)
        return keptResult->standingsTime;
    return driver ? driver->session.earlyStandingsTime : 0.0f;
}

// ---- Services ----

void TrackSession::restart(const game::Replay* replay, bool fromStart) {
    // Starts the race again in one of three ways: from the very start (fromStart), as another run
    // or heat of the same series (neither), or as a replay. The order matters: the old result is
    // saved before the driver restarts, and the new screen exists before the replay screen borrows
    // its texts.
    if (!driver)
        return;
    stats.reset();
    const float countdown = replay ? replay->countdown : kRestartCountdown;
    // The heat has to be zero before it is copied into the driver's grid on the next line; the
    // rest of the series is cleared further down.
    if (fromStart)
        series.heat = 0;
    driver->grid = series.heat;
    if (replay) {
        // Keeps the result on the first step from the live race into a replay. On a rewind the
        // replay screen is already there, and the session then holds replayed data that must not
        // overwrite the real result. A session that began as a replay has no live result to keep.
        if (!replayScreen && !config.replay && !keptResult) {
            keptResult = currentResult();
            core::log(1, "replay: the live race's result kept (" + std::to_string(keptResult->finishes.size()) +
                             " cars, standings at " + std::to_string(keptResult->standingsTime) + " s)");
        }
    } else {
        keptResult.reset();
    }
    driver->restart(countdown, replay);

    const bool soloOrTest = runKindIs(config.spec, "Solo") || runKindIs(config.spec, "TestDrive");
    // Solo runs and test drives are not recorded. During a replay the recording is left alone, so
    // that the same race can be watched again.
    if (!replay && !soloOrTest) {
        liveReplay = game::Replay{};
        liveReplay.raceNumber = static_cast<std::uint32_t>(config.raceIndex);
        liveReplay.countdown = countdown;
        liveReplay.gridOffset = series.heat;
        // The session writes through this pointer into the member, so liveReplay must stay in
        // place while the race runs. It is set after driver->restart().
        driver->session.recording = &liveReplay;
        driver->recording = true;
    }
    opening.reset();
    const bool sprint = runKindIs(config.spec, "Sprint");
    if (fromStart) {
        // Clears the points and times added up over the heats. A retry or the next heat comes here
        // with fromStart false and keeps them, and also gets no opening.
        series = SprintSeries{};
        if (config.spec && !soloOrTest && config.playOpening)
            opening = std::make_unique<RaceOpening>(config.gameFolder, config.trackName, *track, collision.get(),
                                                    *openingCars, liveReplay,
                                                    config.screenSettings.names.trackDistricts);
    }
    hudInOpening = false;
    // Starts the new run at neutral exposure, so the brightness adapted to the old scene does not
    // carry over.
    if (exposure) {
        exposure->exposure = 1.0f;
        exposure->rate = 0;
    }
    // Must come before the screen is built, because the records file is handed over inside
    // config.screenSettings.
    lookUpRecordsFile();
    // Only a sprint passes its series. The screen gets a pointer to the member, so it sees the
    // totals that update() adds up between heats.
    auto newScreen = std::make_unique<RaceScreen>(device, config.screenSettings, track.get(), screenCars.get(),
                                                  config.spec, sprint ? &series : nullptr, config.respect.get());
    newScreen->uiSound = config.uiSound;
    newScreen->careerEvent = config.career;
    screen = std::move(newScreen);

    cameraFinishSeen = false;
    // Remembered before stopTv() clears it, since a replay that was watched through the TV cameras
    // goes on with them after a rewind.
    const bool tvWasOn = tv.active;
    stopTv();
    chase.setView(game::ChaseCamera::Near);
    if (sound)
        sound->restart();
    if (speech)
        speech->stop();
    if (!replay) {
        if (speech)
            startSpeech();
        replayScreen.reset();
        if (sound)
            sound->setMuted(false);
    } else {
        // Without crewSpeech stepSpeech() returns at once, so the crew stays silent during a
        // replay. startSpeech() is called again for the next live run.
        if (speech)
            crewSpeech.reset();
        if (tvWasOn) {
            // A shot length of zero with a cut pending discards the old shot, which was framed for
            // another moment of the race.
            tv.active = true;
            tv.shotTime = 0;
            tv.shotLength = 0;
            tv.cutPending = true;
        }
        // A rewind keeps the existing replay screen and merely starts it playing again.
        if (!replayScreen)
            replayScreen = std::make_unique<ReplayScreen>(device, config.screenSettings, screen->texts,
                                                          static_cast<int>(driver->session.cars.size()));
        replayScreen->play();
        replayScreen->opened();
    }
    // Back to the car the driver object views; -1 means that no car was picked in the replay.
    viewedCar = -1;
    playerFinishedSeen = false;
    core::log(1, replay ? "results: REPLAY" : fromStart ? "pause: RESTART" : "results: RETRY");
}

void TrackSession::stopTv() {
    tv.active = false;
    tv.shot = game::TvCamera::kNone;
    // A blend of 1 means no fade: draw() fades for the TV only while this is below 1.
    tv.cutBlend = 1.0f;
    tv.cutPending = false;
}

// Only puts up the wait window and mutes the sound. update() does the restart once kWaitSeconds
// have passed, which gives the window a few frames on screen before the replay starts. The caller
// must have filled shownReplay.
void TrackSession::waitForReplay(const char* windowName) {
    waitScreen = loadScreen(device, config.screenSettings.gameFolder, windowName, missingWindows);
    if (config.screenSettings.layout43)
        waitScreen->fourByThree = 1;
    if (config.screenSettings.fontLayout)
        waitScreen->spanFonts = 1;
    waitTime = 0;
    if (sound)
        sound->setMuted(true);
    core::log(1, std::string("replay: ") + windowName);
}

// Copies one car's state into the form the crew radio works on. The driver must exist, the index
// must be valid and the car must have a vehicle, as none of these is checked here.
game::CrewSpeech::Car TrackSession::speechCar(int index, int player) const {
    const game::RaceSession& race = driver->session;
    const game::RaceSession::Car& car = race.cars[static_cast<std::size_t>(index)];
    game::CrewSpeech::Car record;
    record.place = car.place;
    record.lap = car.progress.lap;
    record.finished = car.finished;
    record.nitroOn = car.vehicle->nitroActive;
    record.hasNitro = car.vehicle->upgrades.nitroAmount > 0;
    record.nitroLeft = car.vehicle->nitroLeft;
    record.spun = car.driver.mistakes.spin;
    // A car blocked to a stop pulls out for a while: its yield time tells the radio.
    record.blocked = car.driver.traffic.yieldTimer;
    record.tailgating = {car.pressure, car.driver.mode.effort};
    // The tactic is held to 0, 1 or 2 whatever the driving mode holds.
    record.tactic = std::clamp(car.driver.mode.mode, 0, 2);
    record.carKnock = car.rivalKnock;
    record.wallKnock = car.sceneryKnock;
    record.steeringDamaged = car.damage.steeringDamaged;
    if (player >= 0) {
        const int playerPlace = race.cars[static_cast<std::size_t>(player)].place;
        // With the player in fourth place, the car in third is marked as ahead and the car in
        // fifth as behind. Without a player neither flag is set.
        record.aheadOfPlayer = playerPlace == car.place + 1;
        record.behindPlayer = car.place == playerPlace + 1;
    }
    return record;
}

// Runs the crew radio for one frame: sets the volumes, lets crewSpeech choose a line when the
// speaker is idle, and carries its answers back into the race. It does nothing during a replay,
// since restart() has dropped crewSpeech.
void TrackSession::stepSpeech(float dt) {
    if (!speech || !crewSpeech || !driver)
        return;
    speech->setVolume(config.options ? config.options->speech : 1.0f);
    speech->update(dt);
    game::RaceSession& race = driver->session;
    // No new line is chosen while one is being spoken or while the race state is 0, so lines do
    // not pile up behind each other.
    if (race.state != 0 && !speech->busy()) {
        const int player = race.playerIndex();
        std::vector<game::CrewSpeech::Car> mates;
        for (int car : mateCars)
            mates.push_back(speechCar(car, player));
        // Stands in when the race has no rival: place 0, which no racing car has, and the middle
        // tactic.
        game::CrewSpeech::Car rival;
        rival.place = 0;
        rival.tactic = 1;
        if (rivalCar >= 0)
            rival = speechCar(rivalCar, player);
        const game::CrewSpeech::Player me = speechPlayer();
        const int line = crewSpeech->tick(dt, mates, rival, me);
        // tick() may change the records it is given, so the knock levels go back into the session;
        // otherwise the same knock could be reported again. mates[j] belongs to mateCars[j], so
        // both lists must keep their order.
        for (std::size_t j = 0; j < mates.size(); ++j) {
            game::RaceSession::Car& car = race.cars[static_cast<std::size_t>(mateCars[j])];
            car.rivalKnock = mates[j].carKnock;
            car.sceneryKnock = mates[j].wallKnock;
            if (mates[j].spinSaid)
                race.orderMate(mateCars[j], game::CrewOrder::Calm);
        }
        if (line >= 0)
            speech->queue(line);
        // Lets the name of the mate who spoke blink in the crew panel; stepCrewPanel() uses the
        // time up.
        for (std::size_t j = 0; j < mates.size() && j < flashTime.size(); ++j)
            if (mates[j].talked)
                flashTime[j] = 1.0f;
    }
    // Asked again after the queueing above, so that effects and music can drop to half in the
    // frame a line begins.
    const bool speaking = speech->busy();
    if (sound)
        sound->setVolume(config.sfxVolume * (speaking ? kSpeechDucking : 1.0f));
    if (config.music)
        config.music->setVolume(speechMusicVolume(speaking));
}

// Place 0 and no car stand for a race that is only watched.
game::CrewSpeech::Player TrackSession::speechPlayer() const {
    game::CrewSpeech::Player me;
    me.place = 0;
    if (!driver)
        return me;
    const game::RaceSession& race = driver->session;
    const int player = race.playerIndex();
    me.hasCar = player >= 0;
    if (me.hasCar) {
        const game::RaceSession::Car& car = race.cars[static_cast<std::size_t>(player)];
        // A spin leaves the car facing back down the road.
        me.spun = car.progress.wrongWay;
        me.place = car.place;
    }
    return me;
}

float TrackSession::speechMusicVolume(bool speaking) const {
    // The soundtrack plays at its own volume, halved while the crew speaks; a show-off run has no
    // music factor of its own.
    return (speaking ? kSpeechDucking : 1.0f) * (config.options ? config.options->music : kRunMusicVolumeWithoutOptions);
}

// Picks at most three cars, in car order: those of crew 0 with a slot, without the player. The
// list is empty outside a career race, and then stepCrewPanel() does nothing. A car's position in
// it is its panel row and tactics row.
std::vector<int> TrackSession::crewRows() const {
    std::vector<int> rows;
    if (!driver || !config.spec || !config.spec->career)
        return rows;
    const game::RaceSession& race = driver->session;
    const int player = race.playerIndex();
    for (std::size_t i = 0; i < race.cars.size() && rows.size() < 3; ++i) {
        const game::RaceSession::Car& car = race.cars[i];
        if (car.crew == 0 && car.crewSlot != 0 && static_cast<int>(i) != player)
            rows.push_back(static_cast<int>(i));
    }
    return rows;
}

std::string TrackSession::crewRowText(int car) const {
    const game::RaceSession::Car& c = driver->session.cars[static_cast<std::size_t>(car)];
    const std::vector<std::string>& texts = screen->texts;
    // The suffix follows the last digit alone: 11, 12 and 13 take those of 1, 2 and 3.
    const int unit = c.place % 10;
    const std::size_t ordinal = unit >= 1 && unit <= 3 ? kOrdinalLine + static_cast<std::size_t>(unit - 1)
                                                       : kOrdinalLine + 3;
    return c.driverName + " " + std::to_string(c.place) + runLineOf(texts, ordinal) + " " +
           runLineOf(texts, kModeNameLine + static_cast<std::size_t>(std::clamp(c.driver.mode.mode, 0, 2)));
}

void TrackSession::stepCrewPanel(float dt) {
    const std::vector<int> rows = crewRows();
    if (rows.empty() || !screen || !screen->hudWindow)
        return;
    scene::UiScreen& hud = *screen->hudWindow;
    game::RaceSession& race = driver->session;
    // One clock for all rows, running from 0.25 s down to 0 and round again, so that names blink
    // together.
    blinkTime -= dt;
    if (blinkTime < 0)
        blinkTime += 0.25f;
    const bool odd = race.steps % 2 == 1;
    for (std::size_t r = 0; r < 3; ++r) {
        const std::string text = "DPAD" + std::to_string(r + 1);
        const std::string control = "DPADCONTROL0" + std::to_string(r + 1);
        const bool shown = r < rows.size();
        hud.setVisible(text, shown);
        hud.setVisible(control, shown);
        if (!shown)
            continue;
        const game::RaceSession::Car& car = race.cars[static_cast<std::size_t>(rows[r])];
        std::string line = crewRowText(rows[r]);
        // The name is blank for the last 0.1 s of each quarter second, and the flash time falls
        // only during the blank part. A flash time of 1 thus lasts about ten blinks, or 2.5 s.
        if (flashTime[r] > 0 && blinkTime < 0.1f) {
            line.clear();
            flashTime[r] -= dt;
        }
        hud.setText(text, line);
        const float level = car.driver.mode.effort;
        float green = 0;
        // Above effort 1.9 the colour jumps between yellow on odd race steps and nearly red on
        // even ones, which makes the row flicker.
        if (odd && level > 1.9f) {
            green = 236;
        } else {
            // Red stays full while green falls with effort: 0 gives 236 (yellow), 1 gives 118
            // (orange), 2 gives 0 (red). Effort outside 0 to 2 is clamped to these ends.
            const float g = (2 - level) * 118;
            green = g < 0 ? 0 : std::round(std::min(236.0f, g));
        }
        const float colour[4] = {236 / 255.0f, green / 255.0f, 1 / 255.0f, 1};
        hud.setTextColour(text, colour);
        hud.setColour(control, colour);
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const bool active = driverActions->active(kTacticsActions[i]);
        // Two actions per row, raise first: action 3 is row 1, lower.
        const std::size_t row = i / 2;
        // An order goes out on the press alone and not on each frame the key is held. A key for a
        // row without a car gives no order, but its state is still remembered below.
        if (active && !tacticsHeld[i] && row < rows.size())
            race.orderMate(rows[row], i % 2 == 0 ? game::CrewOrder::Raise : game::CrewOrder::Lower);
        tacticsHeld[i] = active;
    }
}

// Drives the pad's rumble or the wheel's forces. racing is false in a replay and after the finish;
// together with the autopilot this takes the wheel to the stopping branch at the end.
void TrackSession::updateFeedback(float dt, bool racing) {
    bool near = false;
    if (racing && !config.autopilot) {
        // Forces begin once the race clock has passed -10 s.
        near = driver->session.clock > -10.0f;
        if (!config.useWheel) {
            if (near) {
                const std::array<float, 2> rumble = driver->session.rumble;
                // Cleared as soon as it is read, so one knock is sent to the pad once. It lasts
                // kRumbleMilliseconds there without further calls.
                driver->session.rumble = {0, 0};
                if (rumble[0] > 0 || rumble[1] > 0)
                    window.rumble(0, rumble[0], rumble[1], static_cast<std::uint32_t>(kRumbleMilliseconds));
            }
            return;
        }
    } else if (!config.useWheel) {
        return;
    }
    platform::ForceFeedback* wheel = window.forceFeedback();
    if (!wheel)
        return;
    if (near && config.forceFeedback) {
        feedbackStopped = false;
        // Each force keeps its own channel: 0 spring, 1 damper, 2 constant pull, 3 road rumble, 4
        // and 5 knocks. Sharing a channel would let one force replace another.
        const game::WheelFeedback::Forces out =
            feedback.update(driver->feedbackCar(), config.feedbackStrength, dt);
        if (out.knockKind == 3)
            wheel->constant(5, out.knockMagnitude, kKnockMilliseconds);
        else if (out.knockKind == 1 || out.knockKind == 2)
            wheel->periodic(4, platform::ForceFeedback::Square, out.knockMagnitude, kKnockPeriod, kKnockMilliseconds,
                            kKnockFade);
        // Stops channels 0 to 3 only, so a knock just started on 4 or 5 still runs out its 150 ms.
        if (out.released) {
            for (int channel = 0; channel < 4; ++channel)
                wheel->stop(channel);
        } else {
            wheel->condition(0, platform::ForceFeedback::Spring, out.springCoefficient, out.springSaturation);
            wheel->condition(1, platform::ForceFeedback::Damper, out.damperCoefficient, 1.0f);
            wheel->constant(2, out.constantForce, 0);
            if (out.rumbleOn)
                wheel->periodic(3, platform::ForceFeedback::Triangle, out.rumbleMagnitude, out.rumblePeriod, 0, 0);
            else
                wheel->stop(3);
        }
    } else if (!feedbackStopped) {
        wheel->stopAll();
        // The centring spring is for a wheel that is outside the race. If the race is on and force
        // feedback is merely switched off in the options, the wheel is left without any force.
        if (!near)
            wheel->condition(0, platform::ForceFeedback::Spring, kRunCentringSpring, kRunCentringSpring);
        feedbackStopped = true;
        feedback.primed = false;
    }
}

// Steps the pause menu and returns true when the frame must go no further. An event value of 1
// tells update() to end the session. Restarting and leaving submit the record first, because
// restart() would wipe the run it is read from; replays submit none.
bool TrackSession::paused(float dt, Event& event) {
    const int r = pauseMenu->update(*uiActions, dt);
    const bool live = !replayScreen && !config.replay;
    if (r == PauseMenu::kResume) {
        // In a replay the sound stays muted here, and update() decides on it from the replay's
        // speed in the next frame it runs.
        if (sound && !replayScreen)
            sound->setMuted(false);
        if (speech)
            speech->mixer.setMasterVolume(1.0f);
        if (config.music)
            config.music->setPaused(false);
        if (replayScreen)
            replayScreen->holdKeys(*uiActions);
        // Pausing during the opening brings the HUD up for the rest of it; draw() hides the HUD
        // while this is false.
        if (opening && opening->state == 1)
            hudInOpening = true;
        // The SELECT press that chose the menu item is still down. Until it is released, update()
        // keeps it away from the opening, which could otherwise take it as a wish to skip.
        selectHeld = true;
        return true;
    }
    if (r == PauseMenu::kRestart) {
        if (live)
            submitRunRecord();
        if (config.music)
            config.music->setPaused(false);
        restart(nullptr, true);
        selectHeld = true;
        return true;
    }
    if (r == PauseMenu::kLeave) {
        if (live)
            submitRunRecord();
        event.value = 1;
        return true;
    }
    // An open menu holds the race, while a closed one or one still fading in lets it run. draw()
    // uses the same test for menuOpen.
    return pauseMenu->state != PauseMenu::kClosed && pauseMenu->state != PauseMenu::kFadingIn;
}

void TrackSession::lookUpRecordsFile() {
    if (config.recordsPath)
        config.screenSettings.recordsFile = config.recordsPath();
}

void TrackSession::submitRunRecord() {
    if (!driver)
        return;
    const game::RaceSession& race = driver->session;
    if (race.showOffTime <= 0) {
        submitBestLap();
        return;
    }
    // The score is cut to a whole number, so 1234.9 is submitted as 1234 and anything under 1 is
    // not submitted.
    const float score = std::trunc(race.showOff.score);
    if (score > 0)
        submitShowOff(score);
}

void TrackSession::submitBestLap() {
    if (!config.submitRecord || !config.spec || !driver)
        return;
    const int player = driver->session.playerIndex();
    if (player < 0)
        return;
    const float best = driver->session.cars[static_cast<std::size_t>(player)].progress.bestLapTime;
    // A best lap of zero means no time to submit.
    if (best > 0)
        config.submitRecord(config.spec->location, config.car, best);
}

void TrackSession::submitShowOff(float score) {
    if (config.submitRecord && config.spec)
        config.submitRecord(config.spec->location, config.car, score);
}

void TrackSession::setChasing(bool on) {
    if (!driver)
        return;
    ownCameras = on;
    // Makes the chase camera jump to its place instead of gliding in from wherever it was last
    // used.
    if (on)
        chase.snap = true;
}

// ---- The frame update ----

bool TrackSession::finished() const {
    const game::RaceSession& race = driver->session;
    const int player = race.playerIndex();
    if (player >= 0)
        return race.cars[static_cast<std::size_t>(player)].finished;
    return race.finishers >= static_cast<int>(race.cars.size());
}

bool TrackSession::live() const { return !replayScreen && !config.replay; }

// The car picked in a replay comes before the one the driver object views.
int TrackSession::followedCar() const { return viewedCar >= 0 ? viewedCar : driver->viewedIndex(); }

// Advances the session by one frame and returns 1 when it should be left, otherwise 0. The input
// is read first. Then the pause menu, the wait screen, the opening and the replay screen may each
// hold the race or change its time, before the race steps and the results menu, feedback and
// cameras follow.
int TrackSession::update(float dt) {
    ++frame;
    if (!driver)
        return 0;
    game::RaceSession& race = driver->session;
    stats.frame(race.steps, device.takeCost());
    driverActions->update(window.devices(), dt);
    uiActions->update(window.devices(), dt);
    if (config.music && config.music->update())
        config.music->next();

    if (pauseMenu) {
        Event event;
        if (paused(dt, event)) {
            // The frame ends before updateFeedback() is reached, so the wheel is released here,
            // once, and left with the centring spring.
            if (config.useWheel && !feedbackStopped) {
                if (platform::ForceFeedback* wheel = window.forceFeedback()) {
                    wheel->stopAll();
                    wheel->condition(0, platform::ForceFeedback::Spring, kRunCentringSpring, kRunCentringSpring);
                    feedbackStopped = true;
                    feedback.primed = false;
                }
            }
            if (config.renderWhilePaused)
                renderReflection();
            return event.value;
        }
    }

    // The race stands still behind the wait window. restart() runs only after the window has had
    // its time, and from shownReplay, which also serves a rewind.
    if (waitScreen) {
        waitTime += dt;
        if (waitTime >= kWaitSeconds) {
            waitScreen.reset();
            restart(&shownReplay, false);
        }
        return 0;
    }

    if (live()) {
        stepSpeech(dt);
        stepCrewPanel(dt);
    }
    const bool over = finished();
    const bool requested = pauseRequested;
    // A request counts for this frame alone. If it cannot be met, for instance after the finish,
    // it lapses instead of opening the menu later.
    pauseRequested = false;

    if (pauseMenu && live() && !over && config.spec &&
        (driverActions->active("PAUSE") || requested)) {
        pauseMenu->open(*uiActions);
        if (sound)
            sound->setMuted(true);
        if (speech)
            speech->mixer.setMasterVolume(0);
        if (config.music)
            config.music->setPaused(true);
        return 0;
    }
    if (selectHeld && uiActions->value("SELECT") < 0.5f)
        selectHeld = false;

    if (live()) {
        tagsTime -= dt;
        bool tactics = false;
        for (const char* action : kTacticsActions)
            tactics = driverActions->active(action) || tactics;
        if (tactics)
            tagsTime = kTagSeconds;
        // Without a player, the select keys step through the cars by race place. With six cars,
        // SELECT2 at place 1 gives 0 and wraps to 6; SELECT at place 6 gives 7 and wraps to 1. The
        // held flag makes one press move one place.
        if (race.playerIndex() < 0) {
            const bool s2 = uiActions->active("SELECT2");
            const bool s = uiActions->active("SELECT");
            const int n = static_cast<int>(race.cars.size());
            if ((s2 || s) && !spectatorSelectHeld && n > 0) {
                tagsTime = kTagSeconds;
                const int place = race.cars[static_cast<std::size_t>(driver->viewedIndex())].place;
                int wanted = s2 ? place - 1 : place + 1;
                if (wanted < 1)
                    wanted = n;
                if (wanted > n)
                    wanted = 1;
                for (int i = 0; i < n; ++i)
                    if (race.cars[static_cast<std::size_t>(i)].place == wanted) {
                        driver->viewed = i;
                        break;
                    }
            }
            spectatorSelectHeld = s2 || s;
        }
    }

    // Passed to cameras(), so that a CHANGE_CAMERA press in the frame the opening ends does not
    // also change the view.
    bool openingEnded = false;
    if (opening && opening->state != 0) {
        if (opening->update(dt, *driverActions, selectHeld ? *driverActions : *uiActions)) {
            chase.setView(game::ChaseCamera::Near);
            openingEnded = true;
        }
    }

    if (replayScreen) {
        switch (replayScreen->update(*uiActions)) {
        case ReplayScreen::kRewind:
            waitForReplay("restart_replay");
            return 0;
        case ReplayScreen::kNextCarCommand:
            // One command walks round near view, far view and TV cameras, then back to near.
            if (tv.active) {
                stopTv();
                chase.setView(game::ChaseCamera::Near);
            } else if (chase.view != game::ChaseCamera::Near) {
                tv.active = true;
                tv.shotTime = 0;
                tv.shotLength = 0;
                tv.cutPending = true;
            } else {
                chase.setView(game::ChaseCamera::Far);
            }
            break;
        case ReplayScreen::kNextCarKey: {
            // A race without cars has no next car.
            const int n = static_cast<int>(race.cars.size());
            if (n == 0)
                break;
            const int current = viewedCar >= 0 ? viewedCar : driver->viewedIndex();
            // Wraps after the last car: with eight cars, 7 is followed by 0.
            viewedCar = (current + 1) % n;
            // Starts a fixed shot from the eye and lens now on show, so the viewpoint does not
            // jump when the followed car changes. No cut is pending, which keeps that shot.
            const bool tvShown = tv.active && tv.shot != game::TvCamera::kNone;
            const core::Vec3 eye = tvShown ? tv.eye : chase.eye;
            const float lens = tvShown ? tv.zoom : (chase.lookBack ? std::min(chase.lens, kLookBackLens) : chase.lens);
            tv.active = true;
            tv.shot = game::TvCamera::kFixed;
            tv.eye = eye;
            tv.zoom = lens;
            tv.shotTime = 0;
            tv.shotLength = 0;
            tv.cutPending = false;
            tv.holdClock = true;
            break;
        }
        case ReplayScreen::kEject:
            // With a pause menu the player is asked first, and the menu's answer ends the session
            // later. Without one the replay is left at once.
            if (pauseMenu) {
                pauseMenu->askQuitReplay(*uiActions);
                if (sound)
                    sound->setMuted(true);
                return 0;
            }
            replayScreen.reset();
            return 1;
        default:
            break;
        }
        // From here on dt is replay time and no longer real time: the race step, the feedback and
        // the cameras below all follow the replay's speed.
        dt = replayScreen->raceSeconds(dt);
        if (sound) {
            const bool quiet = replayScreen->stopped || replayScreen->fastForward || replayScreen->speed != 1.0f;
            sound->setMuted(quiet);
        }
        // At the end of the recording the replay starts over by itself, so it loops until it is
        // left.
        if (static_cast<float>(race.steps) * kRunStepSeconds >= shownReplay.seconds()) {
            waitForReplay("restart_replay");
            return 0;
        }
    }

    if (opening && opening->state != 0) {
        renderReflection();
    } else {
        // The controls are read here on the calling thread and copied into the job, which
        // therefore never touches the input devices.
        const physics::VehicleControls controls = driver->takeControls(*driverActions, dt);
        // Taken before the job starts, because the cars move on the worker while the reflection is
        // being rendered on this thread.
        if (playerModel)
            stepCentre = reflectionCentre();
        core::Jobs::Ticket step = core::jobs().start([this, controls, dt] {
            [[maybe_unused]] static core::Section& section = core::section("race: steps (job)");
            driver->simulate(controls, dt);
        });
        // Clears the centre when the block ends, by whatever way it is left, so that no later
        // frame uses an old one.
        struct CentreRelease {
            std::optional<core::Vec3>& centre;
            ~CentreRelease() { centre.reset(); }
        } release{stepCentre};
        renderReflection();
        // The job must be done before anything below reads or changes the session. place() and
        // report() then use the finished step.
        step.wait();
        driver->place();
        driver->report(dt);
    }

    const bool nowFinished = finished();
    const bool sprint = runKindIs(config.spec, "Sprint");
    // Records the outcome once, in the frame the finish is first seen. A sprint adds its outcome
    // when the player leaves the results instead, since its place depends on the series.
    if (live() && nowFinished && !playerFinishedSeen && !sprint)
        outcomes.push_back(outcome());
    playerFinishedSeen = nowFinished;

    const int event = screen->resultsOpened;
    // Read and cleared together, so that one opening of the results submits one record.
    screen->resultsOpened = 0;
    if (event != 0 && live())
        submitRunRecord();

    if (!replayScreen) {
        switch (screen->menu(*uiActions)) {
        case 1:
            restart(nullptr, false);
            break;
        case 2: {
            const game::Replay* source = &liveReplay;
            // A session that was itself opened on a replay may have recorded nothing; it then
            // shows the replay it was given.
            if (liveReplay.steps.empty() && config.replay)
                source = config.replay;
            // A copy, because liveReplay is cleared and written again by the next live run.
            shownReplay = *source;
            waitForReplay("start_replay");
            return 0;
        }
        case 3:
            if (sprint && live())
                outcomes.push_back(outcome());
            return 1;
        case 4: {
            // Adds the heat's points and times to the series: 10 before and 8 now make 18. This
            // has to come before restart(), which replaces the screen that holds them. The heat
            // number goes up first as well, since restart() takes the grid from it.
            const std::vector<int> points = screen->heatPoints();
            const std::vector<float> times = screen->heatTimes();
            if (series.points.size() < points.size())
                series.points.resize(points.size(), 0);
            if (series.times.size() < times.size())
                series.times.resize(times.size(), 0.0f);
            for (std::size_t i = 0; i < points.size(); ++i)
                series.points[i] += points[i];
            for (std::size_t i = 0; i < times.size(); ++i)
                series.times[i] += times[i];
            ++series.heat;
            restart(nullptr, false);
            break;
        }
        default:
            break;
        }
    }

    game::RaceSession& current = driver->session;
    const int player = current.playerIndex();
    if (player >= 0)
        current.cars[static_cast<std::size_t>(player)].horn = driverActions->value("DRIVER_HORN") > 0.5f;
    updateFeedback(dt, live() && !playerFinishedSeen);
    if (ownCameras)
        cameras(dt, openingEnded);
    return 0;
}

// ---- Cameras and drawing ----

void TrackSession::cameras(float dt, bool openingEnded) {
    if (!driver)
        return;
    const game::RaceSession& race = driver->session;
    if (race.cars.empty())
        return;
    const int car = followedCar();
    const game::RaceSession::Car& followed = race.cars[static_cast<std::size_t>(car)];
    const physics::Vehicle& vehicle = *followed.vehicle;
    const bool over = finished();
    // Acts once, on the change to finished: back to the near view and, except in a sprint, over to
    // the TV cameras. Replays keep the camera the viewer chose.
    if (over && !cameraFinishSeen && !replayScreen) {
        chase.setView(game::ChaseCamera::Near);
        if (!runKindIs(config.spec, "Sprint"))
            tv.start();
    }
    cameraFinishSeen = over;
    if (driverActions->active("CHANGE_CAMERA") && !openingEnded) {
        const bool wasShowing = tv.active && tv.shot != game::TvCamera::kNone;
        stopTv();
        if (wasShowing)
            chase.setView(game::ChaseCamera::Near);
        else
            chase.nextView();
    }
    game::ChaseCamera::Inputs in;
    in.pan = driverActions->value("DRIVER_CAMERA_PAN");
    in.lookBack = driverActions->value("REAR_VIEW") > 0.5f;
    in.nitro = vehicle.nitroActive;
    in.forwardSpeed = vehicle.forwardSpeed();
    std::array<float, 3> jolt{};
    // Takes the worst wheel for smoke, skid and sideways slip separately and adds the three, so
    // the roughness may mix values of different wheels.
    for (const game::CarEffects::Wheel& wheel : followed.effects.wheels) {
        jolt[0] = std::max(jolt[0], std::fabs(wheel.smoke));
        jolt[1] = std::max(jolt[1], std::fabs(wheel.skid));
        jolt[2] = std::max(jolt[2], std::fabs(wheel.lateral));
    }
    in.roughness = jolt[0] + jolt[1] + jolt[2];
    // A stopped replay gives a dt of zero, which must not be divided by. The last speed is then
    // kept for the next moving frame.
    if (dt > 0) {
        // Going from 50 to 50.5 in 1/60 s gives 30. After a change of car it is 0, as the
        // difference would be between two cars' speeds.
        in.acceleration = car == lastSpeedCar ? (in.forwardSpeed - lastSpeed) / dt : 0.0f;
        lastSpeed = in.forwardSpeed;
        lastSpeedCar = car;
    }
    in.rollRate = vehicle.localAngularVelocity().z;
    in.knock = followed.knockLevel;
    const core::Mat4 placement = race.drawnPlacement(car);
    // Updated even while the TV cameras show, so that the chase view is in place when they are
    // switched off.
    chase.update(placement, vehicle.velocity().length(), dt, in, collision.get());

    if (tv.active) {
        game::TvCamera::Inputs tvIn;
        tvIn.placement = placement;
        tvIn.velocity = vehicle.velocity();
        tvIn.forwardSpeed = vehicle.forwardSpeed();
        tvIn.routeDistance = followed.routeProgress.distance;
        tvIn.route = &race.route;
        tvIn.mesh = collision.get();
        // The positions are in car order, so the car indices found below can be used on this list
        // directly.
        for (const game::RaceSession::Car& other : race.cars)
            tvIn.cars.push_back(other.vehicle->placement().translation());
        const int n = static_cast<int>(race.cars.size());
        // slipstreamCar gives the car in front. The one behind has to be searched for, as the car
        // that names this one; if several do, the last in car order is taken.
        const int inFront = followed.slipstreamCar;
        int behind = -1;
        for (int i = 0; i < n; ++i)
            if (race.cars[static_cast<std::size_t>(i)].slipstreamCar == car)
                behind = i;
        if (inFront >= 0 && inFront < n && inFront != car)
            tvIn.slipstreamPartners.push_back(tvIn.cars[static_cast<std::size_t>(inFront)]);
        if (behind >= 0 && behind != car)
            tvIn.slipstreamPartners.push_back(tvIn.cars[static_cast<std::size_t>(behind)]);
        tvIn.chased = behind >= 0;
        tvIn.lens = chase.lookBack ? std::min(chase.lens, kLookBackLens) : chase.lens;
        tv.update(tvIn, dt);
    }
}

void TrackSession::drawBlack() {
    // The quad is made on first use, a handle of 0 meaning not made yet, and then kept.
    if (blackQuad == 0)
        blackQuad = makeQuad(device, {{{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}}, {0, 0, 0, 255});
    drawQuad(device, blackQuad, 0);
}

void TrackSession::drawMirror() {
    if (!puddles)
        return;
    // Covers the top right corner from 0.4 to 1 on both axes. Screen coordinates run from -1 to 1,
    // so that is 30 per cent of the width and of the height.
    if (mirrorQuad == 0)
        mirrorQuad = makeQuad(device, {{{0.4f, 1}, {1, 1}, {0.4f, 0.4f}, {1, 0.4f}}}, {255, 255, 255, 255});
    drawQuad(device, mirrorQuad, puddles->texture);
}

TrackEffects::View TrackSession::effectsView(const gfx::FrameParams& params, bool covered, float width,
                                             float height) const {
    TrackEffects::View out;
    out.eye = params.eye;
    out.view = params.view;
    // When only the vertical angle is set, the horizontal one follows from the picture's shape: 90
    // degrees at 1600 by 900 gives about 121 degrees.
    out.fovX = params.fovX != 0 ? params.fovX
                                : 2 * std::atan(std::tan(params.fovY / 2) * width / std::max(1.0f, height));
    out.width = width;
    out.height = height;
    out.inTunnel = covered;
    return out;
}

void TrackSession::draw(const View& view, float dt, float time, bool hud) {
    track->update(time);
    const bool menuOpen = pauseMenu && pauseMenu->state != PauseMenu::kClosed &&
                          pauseMenu->state != PauseMenu::kFadingIn;
    // An open menu freezes the animation with a step of zero, while the menu itself is still drawn
    // with the real dt.
    const float frameDt = menuOpen ? 0.0f : dt;
    const float width = static_cast<float>(config.screenSettings.width);
    const float height = static_cast<float>(config.screenSettings.height);

    core::Mat4 viewMatrix = view.view;
    core::Vec3 eye = view.eye;
    float lens = 1.0f;
    const bool fastForward = replayScreen && replayScreen->fastForward;
    // Fast forward shows the chase camera even when the TV is active.
    const bool tvShown = ownCameras && tv.active && tv.shot != game::TvCamera::kNone && !fastForward;
    if (ownCameras) {
        if (tvShown) {
            viewMatrix = tv.viewMatrix();
            eye = tv.eye;
            lens = tv.zoom;
        } else {
            viewMatrix = chase.viewMatrix();
            eye = chase.eye;
            lens = chase.lookBack ? std::min(chase.lens, kLookBackLens) : chase.lens;
        }
    }
    const bool openingCamera = opening && opening->camera(viewMatrix, eye, lens);

    gfx::FrameParams params;
    params.debugView = config.viewParam;
    params.view = viewMatrix;
    params.eye = eye;
    if (openingCamera || ownCameras) {
        // For widescreen at lens 1 the horizontal angle is about 1.549. At 16:9 the picture's
        // shape gives about 1.007 vertically, stretched to about 1.158. Without own or opening
        // cameras both angles keep the defaults of FrameParams.
        const float wide = config.widescreen ? kWideFieldOfView : 1.0f;
        params.fovX = lens * kFieldOfView * wide;
        params.fovY = 2 * std::atan(std::tan(params.fovX / 2) * height / std::max(1.0f, width)) *
                      (config.widescreen ? kWideVertical : 1.0f);
    }
    params.farPlane = std::max(4 * view.distance, kFarPlane);
    // A view distance of 300000 leaves the far plane at its floor of 2000000 and the near plane at
    // 20; a distance of 1000000 gives 4000000 and 40.
    params.nearPlane = std::max(params.farPlane / 100000, 1.0f);
    params.environment = playerModel ? reflectionCube.handle : 0;

    track->animate(frameDt);
    track->setupFrame(params);
    if (weatherState)
        weatherState->update(frameDt);

    if (puddles && track->mirrorDistance > 0) {
        const bool rendered = puddles->render(params, width / std::max(1.0f, height), *track, collision.get(),
                                              config.reflections != 0, [this, &params, width, height](gfx::Device&) {
                                                  if (effects)
                                                      effects->drawStreaks(effectsView(params, false, width, height));
                                              });
        params.reflection = puddles->texture;
        // If the reflection was not rendered this frame, the water strength is 0, so an old
        // picture is not shown on the road.
        params.waterFrame[0] = rendered ? (weatherState ? weatherState->roadWetness : 1.0f) : 0.0f;
    }

    // From inside the car its own model would block the view. Both the shadows and the model
    // drawing below skip this index.
    int hidden = -1;
    if (!openingCamera && !tvShown && ownCameras && chase.view == game::ChaseCamera::InCar && driver &&
        !driver->session.cars.empty())
        hidden = followedCar();

    bool covered = false;
    // Tunnels are looked up in wet weather only; otherwise the eye counts as uncovered.
    if (config.weather.wet)
        covered = zones.inside(game::TrackZones::Kind::Tunnel, eye);
    if (effects && effects->carVisuals) {
        effects->carVisuals->skippedCar = hidden;
        if (!menuOpen || config.renderWhilePaused)
            effects->carVisuals->renderShadows(eye, config.widescreen);
    }

    core::Jobs::Ticket soundJob;
    if (sound) {
        std::vector<bool> bursts;
        if (effects && effects->carVisuals)
            bursts = effects->carVisuals->crashBursts();
        // Runs beside the drawing. The camera data and crash bursts are captured by value, and the
        // weather has already been updated for this frame, so the job does not depend on locals
        // that change below.
        soundJob = core::jobs().start([this, eye, viewMatrix, covered, bursts = std::move(bursts)] {
            [[maybe_unused]] static core::Section& section = core::section("race: sound (job)");
            sound->update(eye, viewMatrix, weatherState.get(), covered, bursts);
        });
    }

    // A negative fade means none. The opening's own cut comes before a TV cut.
    float fade = -1;
    if (opening && opening->state == 1)
        fade = opening->intro ? opening->intro->cutBlend : -1.0f;
    else if (tv.cutBlend < 1.0f)
        fade = tv.cutBlend;

    bool blurring = false;
    if (blur) {
        float amount = 0;
        float extra = 0;
        if (config.motionBlur && !openingCamera && ownCameras) {
            amount = chase.speedBlur;
            extra = chase.nitro ? amount / 2 : 0.0f;
        }
        // While blurring, the scene is drawn into the blur's texture, which the second frame
        // below presents.
        const unsigned target = blur->begin(amount, extra, frameDt, fade >= 0 || exposure);
        blurring = target != 0;
        if (blurring)
            params.renderTarget = target;
    }

    bool accepted = device.beginFrame(params);
    if (accepted) {
        track->draw(device);
        const int player = driver ? driver->session.playerIndex() : -1;
        // Left out when the race has no player, and when the player's car is the one being looked
        // out of.
        if (playerModel && !(driver && player < 0) && !(hidden >= 0 && hidden == player))
            playerModel->draw(device);
        if (driver)
            for (std::size_t i = 0; i < driver->models.size(); ++i)
                if (driver->models[i] && static_cast<int>(i) != hidden)
                    driver->models[i]->draw(device);
        if (effects) {
            // Race time comes from the step count, so the effects' clock stands still or runs fast
            // together with a replay.
            const float raceTime = driver ? static_cast<float>(driver->session.steps) * kRunStepSeconds : time;
            effects->draw(device, effectsView(params, covered, width, height), frameDt, raceTime,
                          weatherState ? weatherState->rainIntensity : 0.0f,
                          weatherState ? weatherState->roadWetness : 0.0f);
        }
        if (blurring) {
            blur->blend();
            device.endFrame();
            float exposureValue = 1.0f;
            if (exposure) {
                // Read before the new measurement, so this frame is shown with the exposure
                // reached so far.
                exposureValue = exposure->exposure;
                exposure->measure(blur->textures[blur->current], frameDt);
            }
            gfx::FrameParams present = params;
            present.renderTarget = 0;
            present.cubeTarget = 0;
            present.cubeFace = 0;
            // The overlays below go into whichever frame is open: this second one after a blur,
            // otherwise the first. The endFrame() at the end closes it.
            accepted = device.beginFrame(present);
            if (accepted)
                blur->present(exposureValue, fade);
        }
    }
    if (accepted && config.mirror)
        drawMirror();
    // Outside the accepted test on purpose: the job uses this object, so it must be finished even
    // when no frame could be begun.
    soundJob.wait();
    if (accepted) {
        // The question about leaving a replay is drawn over the replay picture; any other open
        // menu takes the place of HUD and replay screen.
        const bool asking = pauseMenu && pauseMenu->state == PauseMenu::kQuestion && pauseMenu->replayQuestion;
        if (menuOpen && !asking) {
            pauseMenu->draw(device, width, height, time, dt);
        } else {
            const bool flyby = opening && opening->state == 1;
            if (replayScreen) {
                // The length is at least one step, which prevents a division by zero for an empty
                // recording. At 1800 steps of a 60 s replay the progress is 0.5.
                const float length = std::max(kRunStepSeconds, shownReplay.seconds());
                replayScreen->draw(device, width, height, time, dt,
                                   static_cast<float>(driver->session.steps) * kRunStepSeconds / length);
            } else {
                if (hud && driver && !flyby && screen->hudWindow) {
                    PanicView panic{params.view, params.fovX, params.fovY, width, height};
                    // Name tags and panic marks exclude each other; the marks return when the tag
                    // time has run out.
                    if (tagsTime >= 0 && !nameTags.empty())
                        drawNameTags(device, *screen->hudWindow, driver->session, panic, nameTags);
                    else
                        drawPanicMarks(device, *screen->hudWindow, driver->session, panic);
                }
                screen->draw(device, hud, flyby && !hudInOpening, time);
                if (flyby && screen->hudWindow)
                    opening->drawCaption(device, *screen->hudWindow, width, height);
            }
            if (pauseMenu)
                pauseMenu->draw(device, width, height, time, dt);
        }
        // Drawn last, so the wait window lies over everything else while update() counts down to
        // the restart.
        if (waitScreen)
            waitScreen->draw(device, width, height, waitTime);
        device.endFrame();
    }
}

}  // namespace play
