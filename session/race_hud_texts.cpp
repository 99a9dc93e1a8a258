// The HUD presenter's split and gap texts, driving aids, show-off panel and live respect.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text.h"
#include "race/race_session.h"
#include "session/race_hud.h"

namespace game {

namespace {

constexpr float kSplitBehind[4] = {1, 80 / 255.0f, 80 / 255.0f, 1};
constexpr float kSplitAhead[4] = {80 / 255.0f, 1, 80 / 255.0f, 1};
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kRespectUp[4] = {40 / 255.0f, 1, 40 / 255.0f, 1};
constexpr float kRespectDown[4] = {1, 40 / 255.0f, 40 / 255.0f, 1};
constexpr float kRespectGood[4] = {50 / 255.0f, 1, 50 / 255.0f, 1};
constexpr float kRespectBad[4] = {1, 50 / 255.0f, 50 / 255.0f, 1};
// One row for each value of k in drivingAids: green, yellow, red.
constexpr float kCurveColours[3][4] = {{21 / 255.0f, 155 / 255.0f, 2 / 255.0f, 1},
                                       {232 / 255.0f, 224 / 255.0f, 3 / 255.0f, 1},
                                       {185 / 255.0f, 5 / 255.0f, 5 / 255.0f, 1}};
constexpr float kTextFlickerStep = 1.0f / 60.0f;
constexpr int kMaxCombo = 25;
constexpr float kShowOffRunLength = 180.0f;  // what "TIME1" shows before a 3-minute run starts

constexpr int kLineGapAhead = 35;
constexpr int kLineGapBehind = 36;
constexpr int kLineMultiplier = 776;
constexpr int kLineTargetScore = 777;
constexpr int kLineSplit = 1773;
constexpr int kLineAdvice = 1844;
constexpr int kLineStrongAdvice = 1845;
constexpr int kLineCombo = 1915;
constexpr int kLineCostlyMove = 371;  // a move in the list that now costs points

}  // namespace

// Shows a line at full alpha and loads the caller's timer. The countdown itself runs at the end of
// splitTexts, so a line shown there already loses that frame's dt.
void RaceHud::showTimed(const std::string& id, const std::string& line, const float* rgba, float seconds,
                        float& timer) {
    window_.setText(id, line);
    window_.setTextColour(id, rgba);
    window_.setAlpha(id, 1);
    timer = seconds;
}

void RaceHud::splitTexts(const RaceSession& session, int car, float dt) {
    const RaceSession::Car& c = session.cars[car];
    // Comparing the event counter rather than the delta lets two equal deltas in a row both show.
    // The counter is stored even when nothing is displayed, so a skipped event doesn't come up
    // again on later frames.
    if (c.splitEvents != lastSplit_) {
        lastSplit_ = c.splitEvents;
        const float d = c.lastSplitDelta;
        // A positive delta is a loss: 0.42 gives "+" in the red colour, -0.42 gives "-" in the
        // green one. The sign is written here, so the formatter gets the absolute value.
        if (options_.splits && d != 0)
            showTimed("SPLIT1", text(kLineSplit) + " " + (d > 0 ? "+" : "-") + formatRaceTime(std::fabs(d)),
                      d > 0 ? kSplitBehind : kSplitAhead, 2.0f, splitTimer_);
    }
    if (c.gapAheadCount != lastAhead_) {
        lastAhead_ = c.gapAheadCount;
        if (c.gapAhead > 0)
            showTimed("CARAHEAD", text(kLineGapAhead) + " " + formatRaceTime(c.gapAhead), kWhite, 3.0f, aheadTimer_);
    }
    if (c.gapBehindCount != lastBehind_) {
        lastBehind_ = c.gapBehindCount;
        if (c.gapBehind > 0)
            showTimed("CARBEHIND", text(kLineGapBehind) + " " + formatRaceTime(c.gapBehind), kWhite, 3.0f,
                      behindTimer_);
    }
    // Pointers to the members let one loop count down all three timers in place.
    const std::pair<const char*, float*> timed[] = {
        {"SPLIT1", &splitTimer_}, {"CARAHEAD", &aheadTimer_}, {"CARBEHIND", &behindTimer_}};
    for (const auto& [id, timer] : timed) {
        // A timer at zero or below is idle, so an expired text is cleared just once.
        if (*timer <= 0)
            continue;
        *timer -= dt;
        // In the last second the remaining time serves as the alpha. A gap text of 3 seconds is
        // therefore solid for two and fades during the third.
        if (*timer <= 0)
            window_.setText(id, "");
        else if (*timer < 1)
            window_.setAlpha(id, *timer);
    }
}

void RaceHud::drivingAids(const RaceSession& session, int car, float dt) {
    if (!options_.aids) {
        window_.setText("DRIVERAID1", "");
        window_.setVisible("CURVEWARNING", false);
        return;
    }
    if (!options_.curveWarnings)
        return;
    // The timer starts at 0.5, so the arrow begins to fade on the first frame that doesn't re-arm
    // it below, and it is hidden when the timer runs out.
    if (curveTimer_ > 0) {
        curveTimer_ -= dt;
        if (curveTimer_ < 0.5f)
            curveAlpha_ = curveTimer_;
        if (curveTimer_ <= 0) {
            window_.setVisible("CURVEWARNING", false);
            curveTimer_ = curveAlpha_ = 0;
        }
    }
    window_.setAlpha("CURVEWARNING", std::clamp(curveAlpha_, 0.0f, 0.5f));

    const RaceSession::Car& c = session.cars[car];
    // Going the wrong way hides the advice through its alpha and leaves before adviceLevel_
    // changes, so the level stays frozen until the car turns round.
    if (c.progress.wrongWay) {
        window_.setAlpha("DRIVERAID1", 0);
        return;
    }

    if (options_.aidTexts) {
        const float s = c.vehicle->forwardSpeed();
        const float over = s - session.advisorySpeed;
        float colour[4] = {1, 1, 1, 1};
        // The advice needs both a speed above 10 and an excess over the advisory speed. Its level
        // climbs by 0.7 a second, about 1.4 seconds to full, and drops by 2.5 a second, 0.4
        // seconds to nothing.
        if (s > 10 && over > 0) {
            const float o = std::min(over, 30.0f);
            adviceLevel_ += 0.7f * dt;
            // The strong text latches: once the excess passes 28.5 it stays until the level has
            // fallen to zero, so a speed hovering near the limit doesn't swap the two texts.
            if (o > 28.5f) {
                window_.setText("DRIVERAID1", text(kLineStrongAdvice));
                strongAdvice_ = true;
            } else if (!strongAdvice_) {
                window_.setText("DRIVERAID1", text(kLineAdvice));
            }
            // Green and blue drop as the excess grows. An excess of 15 gives k = 128/255, so both
            // are about 0.5; from 30 on the text is pure red.
            const float k = static_cast<float>(std::lround(o / 30.0f * 255.0f)) / 255.0f;
            colour[1] = colour[2] = 1 - k;
            if (strongAdvice_) {
                adviceClock_ += dt;
                // Whole steps are taken out and the remainder is kept for the next frame.
                while (adviceClock_ >= kTextFlickerStep) {
                    adviceClock_ -= kTextFlickerStep;
                    adviceFlicker_ = !adviceFlicker_;
                }
                if (adviceFlicker_)
                    colour[1] = colour[2] = 1;
            }
        } else {
            adviceLevel_ -= 2.5f * dt;
        }
        adviceLevel_ = std::clamp(adviceLevel_, 0.0f, 1.0f);
        if (adviceLevel_ <= 0)
            strongAdvice_ = false;
        window_.setTextColour("DRIVERAID1", colour);
        window_.setAlpha("DRIVERAID1", adviceLevel_);
    }

    const int code = session.cornerWarning.shown;
    if (code != 0) {
        // Codes 1 to 3 and 4 to 6 both map to k = 0 to 2, the second group with the arrow
        // mirrored. Adding 3 keeps the index in range for a negative code as well: -1 gives 1.
        const int k = ((code - 1) % 3 + 3) % 3;
        window_.setTexture("CURVEWARNING", k == 0 ? "ui_arrow01" : "ui_arrow02");
        window_.setColour("CURVEWARNING", kCurveColours[k]);
        if (code < 4)
            window_.setUVs("CURVEWARNING", 0, 1, 0, 1);
        else
            window_.setUVs("CURVEWARNING", 1, 0, 0, 1);
        // Re-armed on each frame that has a code, so the fade waits until the code returns to 0.
        curveTimer_ = curveAlpha_ = 0.5f;
        window_.setAlpha("CURVEWARNING", 0.5f);
        window_.setVisible("CURVEWARNING", true);
    }
}

void RaceHud::showOff(const RaceSession& session, float dt) {
    const ShowOff& run = session.showOff;
    // The target score and the multiplier are queued once per HUD object, on the first call.
    if (!showOffIntro_) {
        showOffIntro_ = true;
        queue(text(kLineTargetScore) + " " + core::withThousands(static_cast<int>(session.challengeTarget)), 8.0f,
              nullptr);
        char factor[32];
        std::snprintf(factor, sizeof factor, " x%.1f", run.valueFactor);
        queue(text(kLineMultiplier) + factor, 5.0f, nullptr);
        for (const char* id : {"MPLAY1", "MPLAY2", "MPLAY3", "WR_TOPSCORE", "MENUPOINTS"})
            window_.setVisible(id, false);
    }

    // The index is checked against the list before use, and a zone with label 0 counts as no area.
    const bool inArea = run.zone >= 0 && static_cast<std::size_t>(run.zone) < run.zones.size() &&
                        run.zones[run.zone].label != 0;
    if (inArea) {
        // The name shows for the first quarter second of each half second. Outside an area the
        // clock is put back to 0.5, so the name is visible on entry.
        regionBlink_ -= dt;
        if (regionBlink_ <= 0)
            regionBlink_ = 0.5f;
        window_.setText("REGIONMESSAGE", regionBlink_ > 0.25f ? text(run.zones[run.zone].label) : "");
    } else {
        regionBlink_ = 0.5f;
        window_.setText("REGIONMESSAGE", "");
    }

    const int score = static_cast<int>(run.score);
    window_.setText("SCORE", std::to_string(score));
    // The best value is kept in topScore_, so it doesn't fall when the current score does.
    topScore_ = std::max({topScore_, options_.recordScore, score});
    window_.setText("TOPSCORE", std::to_string(topScore_));
    window_.setText("POINTS", std::to_string(static_cast<int>(run.combo + run.pending)));

    showOffClock_ += dt;
    window_.setText("COMBO", "x" + std::to_string(run.multiplier));
    window_.setVisible("COMBO", run.flash > 0 ? std::fmod(showOffClock_, 0.5f) < 0.25f : true);
    // Only the step from below 25 to 25 or more sends the message; losing the combo and reaching
    // it again sends another.
    if (run.multiplier >= kMaxCombo && lastCombo_ < kMaxCombo)
        message(text(kLineCombo), 2.5f, nullptr);
    lastCombo_ = run.multiplier;

    window_.setText("TIME1", formatRaceTime(run.started ? std::max(0.0f, run.timeLeft) : kShowOffRunLength));

    std::vector<std::string> items;
    for (const ShowOff::Popup& popup : run.popups) {
        // The negative flag wins over the id. A popup with neither still adds an empty row, so
        // rows and popups stay in step.
        std::string item = popup.negative   ? text(kLineCostlyMove)
                           : popup.id >= 0 ? text(static_cast<std::size_t>(popup.id))
                                           : std::string();
        if (popup.count >= 2)
            item += " (" + std::to_string(popup.count) + ")";
        items.push_back(std::move(item));
    }
    // Taken before the list is moved away. The newest row is selected, or -1 when there are no
    // popups.
    const int last = static_cast<int>(items.size()) - 1;
    window_.setMenuItems("MENU", std::move(items));
    window_.setSelected("MENU", last);
}

void RaceHud::respect(RespectFeed& feed, float dt) {
    if (feed.numberShown()) {
        const int n = feed.estimate();
        // Negative numbers bring their own minus sign; zero gets no sign but the upward colour.
        window_.setText("RESPECT", (n > 0 ? "+" : "") + std::to_string(n));
        window_.setTextColour("RESPECT", n >= 0 ? kRespectUp : kRespectDown);
        // A changed estimate restarts a two-second blink, during which number and icon are on for
        // 0.1 of each 0.2 seconds.
        if (n != respectShown_) {
            respectShown_ = n;
            respectBlink_ = 2.0f;
        }
        if (respectBlink_ > 0) {
            respectBlink_ -= dt;
            respectPhase_ += dt;
            if (respectPhase_ > 0.2f)
                respectPhase_ -= 0.2f;
            const bool on = respectPhase_ <= 0.1f;
            window_.setVisible("RESPECT", on);
            window_.setVisible("RESPECT_ICON", on);
        } else {
            window_.setVisible("RESPECT", true);
            window_.setVisible("RESPECT_ICON", true);
        }
        // The caption lives only as long as the blink and fades over its last second.
        window_.setVisible("RESPECT_TEXT", respectBlink_ > 0);
        if (respectBlink_ > 0)
            window_.setAlpha("RESPECT_TEXT", std::min(1.0f, respectBlink_));
    }
    // Messages are taken even while the number is hidden. Clearing comes before queueing, so a
    // clearing message drops those queued earlier in this loop but survives itself.
    for (const RespectFeed::Message& m : feed.takeMessages()) {
        if (m.clearsQueue)
            clearMessages();
        queue(m.text, 1.0f, m.positive ? kRespectGood : kRespectBad);
    }
}

}  // namespace game
