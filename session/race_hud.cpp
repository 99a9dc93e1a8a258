/*
 * Turns the state of a running race into texts, gauges, colours and markers on the HUD window,
 * addressed by element name; the race model is read but not changed. Events such as a new leader
 * or a completed lap are found by comparing the race model's counters with copies kept from the
 * previous frame. Opening the HUD takes the first copies, so it must come before the first update.
 * Event lines share a single message field: showing a line replaces the current one at once, while
 * a queued line waits until the field is free.
 */
#include "session/race_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

#include "race/race_session.h"

namespace game {

namespace {

// Once this many lines are waiting, further ones are dropped.
constexpr int kMaxQueued = 9;
constexpr float kEventMessageTime = 2.0f;
constexpr float kEventsFrom = 5.0f;       // race seconds before race events are announced
constexpr float kNoFade = 10000000.0f;    // a record panel that never fades
constexpr float kFlickerStep = 1.0f / 60.0f;
// A record at or above this is shown as dashes, yet a lap still has to beat the stored number to
// count as a record.
constexpr float kNoRecord = 300.0f;

// Text lines of the game's text file.
constexpr int kLineLapBest = 30;
constexpr int kLineLapFastest = 31;
constexpr int kLineLapRecord = 32;
constexpr int kLineLap = 33;
constexpr int kLinePlaceSuffix = 36;  // + place, 1 to 4
constexpr int kLineTargetLabel = 43;
constexpr int kLineSpeedReached = 45;
constexpr int kLineSpeedHint = 46;
constexpr int kLineSpeedClose = 47;
constexpr int kLineShiftOnTime = 78;
constexpr int kLineShiftEarly = 79;
constexpr int kLineShiftLate = 80;
constexpr int kLineNitroLow = 87;
constexpr int kLineNitroGone = 88;
constexpr int kLineDriver = 117;  // + driver id
constexpr int kLineHeat = 554;
constexpr int kLineSteering = 761;
constexpr int kLineTurbo = 762;
constexpr int kLineNitroLeak = 763;
constexpr int kLineMph = 1494;
constexpr int kLineKph = 1495;
constexpr int kLineRivalLeads = 1633;
constexpr int kLineFinalLap = 1771;
constexpr int kLineFinished = 1774;
constexpr int kLineMishap = 1775;
constexpr int kLineYouLead = 1776;

constexpr float kKphPerMs = 3.6f;
constexpr float kMphPerMs = 2.235f;
constexpr float kKphPerMph = 1.609f;

// The format must hold one %lld conversion; smaller integers are widened by the parameter type.
std::string decimal(const char* format, long long n) {
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// 0xFF000000 + R·65536 + G·256 + B of a colour, channels rounded and clamped to 0..255.
std::uint32_t packed(const std::array<float, 3>& rgb) {
    // Red sits in the highest colour byte, so comparing two packed values weighs red first, then
    // green, then blue: half red (0xFF800000) ranks above full green and blue (0xFF00FFFF).
    std::uint32_t out = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const float c = rgb[i] > 0 ? std::min(1.0f, rgb[i]) : 0.0f;
        out += static_cast<std::uint32_t>(std::lround(c * 255.0f)) << (8 * (2 - i));
    }
    return out;
}

// Indices taken from the race model, such as the leader or the car in trouble, pass through here
// before they index the car list; a negative one counts as no car.
bool validCar(const RaceSession& session, int car) {
    return car >= 0 && static_cast<std::size_t>(car) < session.cars.size();
}

// A car's race distance for the markers of cars behind: on a point-to-point route nothing before
// the car's first crossing or while it is outside the route's run to the finish; on a circuit
// always the distance, also before the first crossing.
float countedDistance(const RaceSession& session, const RaceSession::Car& car) {
    // A negative finish index marks a circuit. With the finish at point 800, a car at point 850
    // counts as 0.
    const int finish = session.fastLine.finishIndex;
    if (finish >= 0 && (car.progress.lap == 0 || car.progress.point == 0 || car.progress.point > finish))
        return 0.0f;
    return car.progress.raceDistance;
}

}  // namespace

// Touches nothing on the window yet. The window is kept by reference, so it must outlive the HUD.
RaceHud::RaceHud(HudWindow& window, std::vector<std::string> texts, const Options& options)
    : window_(window), texts_(std::move(texts)), options_(options) {}

// A line number past the end of the loaded texts gives an empty string.
std::string RaceHud::text(std::size_t n) const { return n < texts_.size() ? texts_[n] : std::string(); }

void RaceHud::setCarColour(int car, const float* rgb) {
    if (car < 0)
        return;
    // Cars passed over by the growth are yellow until they get their own colour: setting car 3
    // first fills 0 to 2 that way.
    if (carColours_.size() < static_cast<std::size_t>(car) + 1)
        carColours_.resize(static_cast<std::size_t>(car) + 1, {1, 1, 0});
    carColours_[car] = {rgb[0], rgb[1], rgb[2]};
}

// Relies on challenge_, so open() has to set that first. Without a challenge the record fields are
// left alone; with one they show the target instead.
void RaceHud::showUnits(const RaceSession& session) {
    const std::string unit = text(options_.mph ? kLineMph : kLineKph);
    window_.setText("MPH1", unit);
    if (challenge_ == 0)
        return;
    window_.setText("LR_LAPTIME1", text(kLineTargetLabel));
    if (challenge_ == 3) {
        // The speed target is held in mph: 100 reads as 161 when km/h are shown. The other
        // challenges have a time as their target.
        const float target = session.challengeTarget * (options_.mph ? 1.0f : kKphPerMph);
        window_.setText("LR_TIME1", decimal("%lld", std::llround(target)) + " " + unit);
    } else {
        window_.setText("LR_TIME1", formatRaceTime(session.challengeTarget));
    }
}

void RaceHud::setPlayerOptions(const RaceSession& session, bool mph, bool curveWarnings, bool aidTexts) {
    options_.mph = mph;
    options_.curveWarnings = curveWarnings;
    options_.aidTexts = aidTexts;
    // Clearing the timer and the alpha as well keeps a warning cut off here from resuming when the
    // option is turned on again.
    if (!curveWarnings) {
        window_.setVisible("CURVEWARNING", false);
        curveTimer_ = 0;
        curveAlpha_ = 0;
    }
    if (!aidTexts)
        window_.setText("DRIVERAID1", "");
    showUnits(session);
}

void RaceHud::open(const RaceSession& session, int car) {
    // No message shows before the opening's own: the heat announcement below keeps its 4 s.
    messageLeft_ = 0;
    const std::array<float, 4> panel{options_.panelColour[0], options_.panelColour[1], options_.panelColour[2], 1};
    const std::array<float, 4> textColour{options_.textColour[0], options_.textColour[1], options_.textColour[2], 1};
    for (const char* id : {"REVSBG1", "MAPGLOW", "DIGITAL_BG_TIME1", "DIGITAL_BG_BEST", "DIGITAL_BG_RECORD1",
                           "DIGITAL_BG_WORLD1", "DIGITAL_BG_SCORE1", "DIGITAL_BG_POINTS", "DIGITAL_BG_COMBO1",
                           "DIGITAL_BG_BONUS"})
        window_.setColour(id, panel.data());
    for (const char* id : {"SPEED1", "GEAR1", "TIME1", "LR_TIME1", "WR_TIME1", "BEST", "SCORE", "POINTS", "COMBO",
                           "REGIONMESSAGE", "TOPSCORE", "WR_TOPSCORE", "SPEEDCHALLENGE"})
        window_.setTextColour(id, textColour.data());
    // The brighter of the two colours (by their packed value) draws the needle and the messages.
    messageColour_ = packed(options_.panelColour) > packed(options_.textColour) ? panel : textColour;
    window_.setNeedleColour("REVS1", messageColour_.data());
    window_.setTextColour("MSG1", messageColour_.data());
    for (const char* id : {"TIME1", "LR_TIME1", "WR_TIME1", "BEST"})
        window_.setFixedWidth(id, 12);
    for (const char* id : {"DIGITAL_BG_WORLD1", "WR_TIME1", "WR_LAPTIME1", "COUNTDOWN1", "RESPECT", "RESPECT_ICON",
                           "RESPECT_TEXT", "GEARLIGHT1", "RP_NEXTCARTEXT", "RP_NEXTCAR", "RP_PREVCARTEXT", "RP_PREVCAR",
                           "DPAD1", "DPAD2", "DPAD3", "DPADCONTROL01", "DPADCONTROL02", "DPADCONTROL03"})
        window_.setVisible(id, false);
    for (const char* id : {"MSG1", "CARAHEAD", "CARBEHIND", "SPLIT1", "DRIVERAID1"})
        window_.setText(id, "");

    // A working copy that falls as laps beat it; the option itself keeps its value.
    record_ = options_.recordTime;
    window_.setText("LR_TIME1", record_ < kNoRecord ? formatRaceTime(record_) : "--:--:--");

    challenge_ = session.challenge;
    // Must follow the record text above, since a challenge writes its target into the same field.
    showUnits(session);
    if (challenge_ != 3)
        for (const char* id : {"SPEEDCHALLENGEBG", "SPEEDCHALLENGE", "SPEEDCHALLENGE_TITLE"})
            window_.setVisible(id, false);
    lastSpeedReached_ = false;
    // No gear has been seen yet, so the first update cannot take the starting gear for a shift.
    lastGear_ = -1;

    // Heats count from 0 in the options: heat 0 of 3 reads 1 / 3.
    if (options_.sprintHeat)
        message(text(kLineHeat) + " " + std::to_string(options_.heat + 1) + " / " + std::to_string(options_.heats), 4.0f,
                nullptr);

    // Null for an invalid car; the parts of the layout that need no car are still set up.
    const RaceSession::Car* shown = validCar(session, car) ? &session.cars[car] : nullptr;
    if (shown && shown->vehicle) {
        // A boost of exactly 1 means there is no turbo gauge; update() makes the same test before
        // it sets the gauge's value.
        if (shown->vehicle->upgrades.boost == 1.0f)
            window_.setVisible("TURBO1", false);
        if (shown->vehicle->upgrades.nitroAmount <= 0.0f) {
            window_.setVisible("NOSBG", false);
            window_.setVisible("NOSMETER1", false);
        }
    }

    // The boxes start hidden at a placeholder x of 0; update() moves them sideways and shows those
    // in use.
    for (int i = 0; i < 5; ++i) {
        const std::string id = "RIVAL" + std::to_string(i);
        window_.addBox(id, 0, 0.881f, 0.094f, 0.135f, "ui_behindyou");
        window_.setVisible(id, false);
    }
    if (shown) {
        // Splits and gaps counted before the HUD opened are taken as already seen.
        lastSplit_ = shown->splitEvents;
        lastAhead_ = shown->gapAheadCount;
        lastBehind_ = shown->gapBehindCount;
    }
    splitTimer_ = aheadTimer_ = behindTimer_ = 0;
    window_.addBox("CURVEWARNING", 0.45f, 0.185f, 0.1f, 0.1333f, "ui_arrow01");
    window_.setVisible("CURVEWARNING", false);
    curveTimer_ = curveAlpha_ = 0;
    adviceLevel_ = 0;
    strongAdvice_ = adviceFlicker_ = false;
    adviceClock_ = 0;

    // Whole seconds left, rounded down: a clock of -6 gives 6. With less than a second left it is
    // 0, and the countdown then counts as over, its start picture included.
    countdownNext_ = static_cast<int>(std::max(0.0f, -session.clock));
    countdownDone_ = countdownNext_ == 0;
    countdownAnimating_ = false;
    wrongWay_ = 0;

    // At this size neighbouring floats are 1 apart, so taking off a frame's dt rounds back to the
    // same value and the panel stays fully visible.
    recordFadeTimer_ = kNoFade;
    // From the start the panel is full for two seconds and gone after three. Opened 2.5 s into the
    // race, the timer begins at 0.5 and the panel is already half faded.
    if (options_.recordFade && challenge_ == 0)
        recordFadeTimer_ = 3.0f - std::max(0.0f, session.clock);

    lastLap_ = shown ? shown->progress.lap : 0;
    lastLeaderChanges_ = session.leaderChanges;
    lastFinishers_ = session.finishers;
    lastMishaps_ = session.troubleEvents;
    revToggle_ = false;
    revClock_ = 0;
    nitroLowWarned_ = nitroGoneWarned_ = false;
}

// Replaces whatever line is showing, however much time it had left, and leaves the queue alone. A
// null colour means the message colour chosen in open().
void RaceHud::message(const std::string& line, float seconds, const float* rgba) {
    message_ = line;
    messageLeft_ = seconds;
    window_.setText("MSG1", line);
    window_.setTextColour("MSG1", rgba ? rgba : messageColour_.data());
    window_.setVisible("MSG1", true);
}

void RaceHud::queue(const std::string& line, float seconds, const float* rgba) {
    if (messageLeft_ <= 0) {
        message(line, seconds, rgba);
        return;
    }
    if (queue_.size() >= kMaxQueued)
        return;
    // The colour is copied into the entry because the caller's array may be gone by the time the
    // line is shown.
    Queued q{line, seconds, rgba != nullptr, {}};
    if (rgba)
        q.colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
    queue_.push_back(q);
}

void RaceHud::clearMessages() {
    queue_.clear();
    messageLeft_ = 0;
    message_.clear();
    window_.setText("MSG1", "");
}

void RaceHud::update(const RaceSession& session, int car, float dt) {
    // Without a car or vehicle the whole frame is skipped, message timers included.
    if (!validCar(session, car) || !session.cars[car].vehicle)
        return;
    const RaceSession::Car& c = session.cars[car];
    const physics::Vehicle& vehicle = *c.vehicle;
    const int carCount = static_cast<int>(session.cars.size());

    // Place and laps.
    if (c.progress.lap > 0) {
        const int p = std::max(1, c.place);
        window_.setText("POS1", decimal("%lld", p));
        // Places 4 to 6 share the fourth suffix; from 7 on there is none.
        window_.setText("POSTH1", c.place <= 6 ? text(kLinePlaceSuffix + std::min(p, 4)) : "");
    } else {
        window_.setText("POS1", "-");
        window_.setText("POSTH1", "");
    }
    window_.setText("POSNUM1", decimal("/%lld", carCount));
    // A lap count past the end of the race still shows the last lap: lap 4 of 3 reads 3.
    const int lap = std::min(c.progress.lap, session.laps);
    window_.setText("LAP1", lap > 0 ? decimal("%lld", lap) : "-");
    window_.setText("LAPNUM1", decimal("/%lld", session.laps));

    window_.setText("TIME1", formatRaceTime(c.progress.lapTime));
    if (session.showOffTime > 0)
        showOff(session, dt);
    window_.setText("BEST", formatRaceTime(c.progress.bestLapTime));

    // A completed lap.
    if (challenge_ == 0 && c.progress.lap > lastLap_ && lastLap_ > 0) {
        // At 4 the panel begins to fade in; it is full from 3 down to 1 and gone at 0.
        if (options_.recordFade)
            recordFadeTimer_ = 4.0f;
        const float best = c.progress.bestLapTime;
        // The first match below decides the line: a record wins over the final-lap notice, that
        // over the fastest lap, and that over the car's own best.
        int line = kLineLap;
        // A show-off run's record is its score, shown on its own panel: its laps set none.
        if (session.showOffTime <= 0 && best > 0 && best < record_) {
            // Lowering the record makes later laps beat this one: after 91.5 s, a lap of 91.8 s is
            // no record.
            record_ = best;
            window_.setText("LR_TIME1", formatRaceTime(record_));
            line = kLineLapRecord;
        } else if (c.progress.lap == session.laps) {
            line = kLineFinalLap;
        } else if (c.setBestLap) {
            line = kLineLapFastest;
        } else if (c.progress.newBestLap) {
            line = kLineLapBest;
        }
        message(text(line), kEventMessageTime, nullptr);
    }
    // Updated outside the test, so the step from 0 to 1 at the first crossing is noted without
    // being announced as a completed lap.
    lastLap_ = c.progress.lap;

    // Race events: at most one a frame, by precedence; changes in quiet times are not kept.
    const bool finishersChanged = session.finishers != lastFinishers_;
    const bool leaderChanged = session.leaderChanges != lastLeaderChanges_;
    const bool mishap = session.troubleEvents != lastMishaps_;
    lastFinishers_ = session.finishers;
    lastLeaderChanges_ = session.leaderChanges;
    lastMishaps_ = session.troubleEvents;
    if (options_.events && session.clock >= kEventsFrom) {
        // A car is named if it is not the viewed one, has a crew number above 0 and has a driver
        // name.
        const auto named = [&](int index) {
            return validCar(session, index) && index != car && session.cars[index].crew > 0 &&
                   !session.cars[index].driverName.empty();
        };
        const auto driverLine = [&](int index) { return text(kLineDriver + session.cars[index].crew); };
        // The branch follows the change, not the text: a finisher who cannot be named still hides
        // a lead change in the same frame.
        if (finishersChanged) {
            const int last = session.lastFinisher();
            if (named(last))
                message(session.cars[last].driverName + " " + driverLine(last) + " " + text(kLineFinished),
                        kEventMessageTime, nullptr);
        } else if (leaderChanged) {
            if (session.leader == car)
                message(text(kLineYouLead), kEventMessageTime, nullptr);
            else if (named(session.leader))
                message(text(kLineRivalLeads) + ": " + session.cars[session.leader].driverName + " - " +
                            driverLine(session.leader),
                        kEventMessageTime, nullptr);
        } else if (mishap) {
            const int who = session.troubleCar;
            if (named(who))
                message(driverLine(who) + " " + session.cars[who].driverName + ": " + text(kLineMishap),
                        kEventMessageTime, nullptr);
        }
    }

    // The record panel fades out after the start and comes back after each lap.
    if (session.clock > 0)
        recordFadeTimer_ -= dt;
    float recordAlpha = 1;
    // The alpha rises from 0 to 1 as the timer falls from 4 to 3, so 3.4 gives 0.6. In the last
    // second it equals the timer.
    if (recordFadeTimer_ > 3 && recordFadeTimer_ < 4)
        recordAlpha = 4 - recordFadeTimer_;
    else if (recordFadeTimer_ < 1)
        recordAlpha = std::max(0.0f, recordFadeTimer_);
    for (const char* id : {"DIGITAL_BG_RECORD1", "LR_TIME1", "LR_LAPTIME1", "TOPSCORE"})
        window_.setAlpha(id, recordAlpha);

    // The fraction is cut off and the sign dropped: 27.9 m/s reads 100 km/h, and reversing reads
    // as a plain speed.
    const int speed = static_cast<int>(std::fabs(vehicle.forwardSpeed()) * (options_.mph ? kMphPerMs : kKphPerMs));
    window_.setText("SPEED1", decimal("%03lld", speed));

    if (challenge_ == 3) {
        window_.setText("SPEEDCHALLENGE", decimal("%03lld", speed));
        if (session.speedReached) {
            // Reaching the target is announced at once, over any line showing; the later reminder
            // waits for a free message field.
            if (!lastSpeedReached_) {
                message(text(kLineSpeedReached), kEventMessageTime, nullptr);
            } else if (messageLeft_ <= 0 && !c.finished) {
                // Compared in mph whatever unit is shown, because the target is in mph.
                if (vehicle.velocity().length() * kMphPerMs < session.challengeTarget + 15.0f)
                    message(text(kLineSpeedClose), 1.5f, nullptr);
            }
        } else if (messageLeft_ <= 0) {
            const float t = c.progress.raceTime;
            // Three one-second windows, spaced to match the 2 s a hint stays up: one shown at 5 s
            // ends near 7 s, when the next window opens.
            if ((t >= 5 && t < 6) || (t >= 7 && t < 8) || (t >= 9 && t < 10))
                message(text(kLineSpeedHint), kEventMessageTime, nullptr);
        }
        lastSpeedReached_ = session.speedReached;
    }

    // Gear 0 is reverse, 1 neutral, and 2 to 7 are the forward gears 1 to 6. Any other number
    // leaves the last text standing.
    const int gear = vehicle.gearbox.gear;
    if (gear == 0)
        window_.setText("GEAR1", "R");
    else if (gear == 1)
        window_.setText("GEAR1", "N");
    else if (gear >= 2 && gear <= 7)
        window_.setText("GEAR1", decimal("%lld", gear - 1));
    window_.setVisible("GEARLIGHT1", false);

    const float rpm = vehicle.rpm();
    const float maxRpm = vehicle.engine.powerRangeMax;
    float revs;
    // The limiter is measured against the top of the engine's curve, while the normal needle below
    // is scaled to the end of the power range.
    if (rpm > 0.975f * vehicle.curveTopRpm()) {
        // At the limiter the needle flickers between two marks once every 1/60 s.
        revClock_ += dt;
        // Several steps can fall into one long frame: 0.04 s flips the needle twice and carries
        // about 0.007 s over to the next.
        while (revClock_ >= kFlickerStep) {
            revClock_ -= kFlickerStep;
            revToggle_ = !revToggle_;
        }
        revs = revToggle_ ? 1.15f : 1.1f;
    } else {
        // 1 is the end of the power range and the needle may run on to 1.2. A range of 0 would
        // divide by zero, so it gives 0.
        revs = maxRpm > 0 ? std::clamp(rpm / maxRpm, 0.0f, 1.2f) : 0.0f;
    }
    window_.setValue("REVS1", revs);

    const float boost = vehicle.upgrades.boost;
    // In neutral, gear 1, the gauge rests at 0 whatever the revs are.
    if (boost != 1.0f)
        window_.setValue("TURBO1", gear == 1 ? 0.0f : vehicle.engine.spool(rpm, boost));

    if (vehicle.upgrades.nitroAmount > 0) {
        // A nitro amount of 15 fills the gauge, so 7.5 left shows half.
        window_.setValue("NOSMETER1", vehicle.nitroLeft / 15.0f);
        // Given once per opening of the HUD, even if the nitro rises above the limit again. When
        // both limits are passed in one frame, the line for empty nitro replaces this one.
        if (vehicle.nitroLeft < 2.0f && !nitroLowWarned_) {
            nitroLowWarned_ = true;
            message(text(kLineNitroLow), kEventMessageTime, nullptr);
        }
        if (vehicle.nitroLeft < 0.01f && !nitroGoneWarned_) {
            nitroGoneWarned_ = true;
            message(text(kLineNitroGone), kEventMessageTime, nullptr);
        }
    }

    // Changes between forward gears are judged, up or down; those into or out of neutral or
    // reverse are not.
    if (options_.sprintHeat && lastGear_ >= 0 && gear != lastGear_ && lastGear_ >= 2 && gear >= 2) {
        // Uses the revs of the frame before the change, as the current ones may already follow the
        // new gear. With the range ending at 7000, 6800 is early, 7100 on time and 7200 late.
        const float d = lastRpm_ - maxRpm;
        message(text(d < -150 ? kLineShiftEarly : d > 150 ? kLineShiftLate : kLineShiftOnTime), kEventMessageTime,
                nullptr);
    }
    lastGear_ = gear;
    lastRpm_ = rpm;

    // Damage, each at the moment it happens.
    if (c.damage.steeringDamaged && !steeringWarned_)
        message(text(kLineSteering), kEventMessageTime, nullptr);
    // The copy follows the damage flag both ways, so steering that is repaired and breaks again is
    // announced again.
    steeringWarned_ = c.damage.steeringDamaged;
    if (c.damage.turboBlown && !turboWarned_)
        message(text(kLineTurbo), kEventMessageTime, nullptr);
    turboWarned_ = c.damage.turboBlown;
    if (c.damage.nitrousLeak && !nitroLeakWarned_ && vehicle.nitroLeft > 0)
        message(text(kLineNitroLeak), kEventMessageTime, nullptr);
    // Set even when no nitro was left to leak, so that leak is not announced later.
    nitroLeakWarned_ = c.damage.nitrousLeak;

    // The start countdown: each picture grows from (0.5, 0.25) for 0.75 s.
    if (!countdownDone_) {
        const float t = std::max(0.0f, -session.clock);
        std::string picture;
        // A step is due when the time left falls below the next whole second. Starting from 6, the
        // steps at 6, 5 and 4 show nothing, and just under 3 s the picture for 3 appears.
        if (static_cast<float>(countdownNext_) > t) {
            if (countdownNext_ >= 1 && countdownNext_ <= 3)
                picture = "ui_start_0" + std::to_string(countdownNext_);
            --countdownNext_;
        } else if (countdownNext_ <= 0 && t == 0) {
            // Reached once the numbers are used up and the clock is no longer negative; the start
            // picture then runs through the same animation.
            countdownDone_ = true;
            picture = "ui_start_go";
        }
        if (!picture.empty()) {
            window_.setTexture("COUNTDOWN1", picture);
            countdownGrowth_ = 0;
            countdownAnimating_ = true;
        }
    }
    if (countdownAnimating_) {
        countdownGrowth_ += 0.5f * dt;
        // Opaque until the size reaches 0.125 after 0.25 s, then fading to 0.5 at size 0.375,
        // where the picture is taken away.
        const float a = std::clamp(1.0f - 2.0f * (countdownGrowth_ - 0.125f), 0.0f, 1.0f);
        const float colour[4] = {1, 1, 1, a};
        window_.setColour("COUNTDOWN1", colour);
        window_.setRect("COUNTDOWN1", 0.5f - countdownGrowth_ / 2, 0.25f - countdownGrowth_ / 2, countdownGrowth_,
                        countdownGrowth_);
        if (countdownGrowth_ > 0.375f)
            countdownAnimating_ = false;
    }
    window_.setVisible("COUNTDOWN1", countdownAnimating_);

    // Moves by dt in either direction, so the sign needs a full second to appear or vanish, and a
    // brief turn the wrong way barely shows.
    wrongWay_ = std::clamp(wrongWay_ + (c.progress.wrongWay ? dt : -dt), 0.0f, 1.0f);
    window_.setAlpha("WRONGWAY1", wrongWay_);
    window_.setVisible("WRONGWAY1", wrongWay_ > 0);

    // Markers of the cars close behind.
    const std::vector<CarNearby> nearby = session.neighbours(car);
    const float ownDistance = countedDistance(session, c);
    for (int i = 0; i < 5; ++i) {
        const std::string id = "RIVAL" + std::to_string(i);
        // Box i belongs to neighbour i: one that fails the tests below leaves its box hidden, and
        // the others do not move up.
        bool shownMarker = false;
        if (static_cast<std::size_t>(i) < nearby.size()) {
            const CarNearby& n = nearby[i];
            const float x = n.side, z = n.forward;
            // A negative forward value is behind: from 200 to 4000 units back and less than 4000
            // to the side. The distance test leaves out cars that are behind on the road but not
            // in the race.
            if (std::fabs(x) < 4000 && z > -4000 && z < -200 && validCar(session, n.index) &&
                countedDistance(session, session.cars[n.index]) < ownDistance) {
                shownMarker = true;
                // The shift grows with the side distance up to 600 units. For x = -300 it is 0.2
                // to the left, so the box starts at 0.5 - 0.047 - 0.2 = 0.253, where 0.047 is half
                // its width.
                const float shift = 0.4f * std::min(std::fabs(x), 600.0f) / 600.0f;
                window_.setRect(id, 0.5f - 0.047f + (x <= 0 ? -shift : shift), 0.881f, 0.094f, 0.135f);
                std::array<float, 4> colour{1, 1, 1, 1};
                // A car beyond the end of the colour list keeps the white set above.
                if (static_cast<std::size_t>(n.index) < carColours_.size())
                    colour = {carColours_[n.index][0], carColours_[n.index][1], carColours_[n.index][2], 1};
                window_.setColour(id, colour.data());
                // Nearer cars show more strongly: 0.75 at 200 units back, 0.3 at 2000 and 0 from
                // 3200 on. This comes after the colour, which carries an alpha of 1.
                window_.setAlpha(id, std::clamp(z / 4000 + 0.8f, 0.0f, 1.0f));
            }
        }
        window_.setVisible(id, shownMarker);
    }

    if (messageLeft_ > 0) {
        // Runs after the events above, so a line set in this frame already loses one dt.
        messageLeft_ -= dt;
        if (messageLeft_ <= 0) {
            message_.clear();
            window_.setText("MSG1", "");
        }
    }
    // When a line runs out, the next queued one follows in the same frame, so the field is not
    // left blank between them.
    if (messageLeft_ <= 0 && !queue_.empty()) {
        // Copied out first, since erasing the front entry would destroy the text and colour still
        // to be shown.
        const Queued next = queue_.front();
        queue_.erase(queue_.begin());
        message(next.text, next.seconds, next.hasColour ? next.colour.data() : nullptr);
    }

    splitTexts(session, car, dt);
    drivingAids(session, car, dt);
}

}  // namespace game
