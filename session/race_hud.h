// The HUD presenter: shows one race on a HUD window through element ids — place, laps, times,
// speed, gear, revs, nitro, the countdown, the message line with its queue, splits and gaps,
// driving aids, the show-off panel and the live respect of a career race.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "race/respect_feed.h"
#include "session/hud_window.h"
#include "session/race_time.h"

namespace game {

class RaceSession;

class RaceHud {
public:
    struct Options {
        bool mph = false;
        std::array<float, 3> panelColour{};
        std::array<float, 3> textColour{};
        bool recordFade = false;
        float recordTime = 300.0f;  // 300 or more: no record
        int recordScore = 0;
        bool aids = true;
        bool splits = true;
        bool events = true;
        bool sprintHeat = false;
        int heat = 0;
        int heats = 1;
        bool curveWarnings = true;
        bool aidTexts = true;
    };

    struct Queued {
        std::string text;
        float seconds = 0;
        bool hasColour = false;
        std::array<float, 4> colour{};
    };

    RaceHud(HudWindow& window, std::vector<std::string> texts, const Options& options);

    // Prepares the window for the race; called once, after the car colours are set.
    void open(const RaceSession& session, int car);
    // One frame for the shown car; `dt` is the simulated time since the last call.
    void update(const RaceSession& session, int car, float dt);
    void setPlayerOptions(const RaceSession& session, bool mph, bool curveWarnings, bool aidTexts);
    void setCarColour(int car, const float* rgb);

    // The message line; a null colour means the default message colour.
    void message(const std::string& text, float seconds, const float* rgba);
    void queue(const std::string& text, float seconds, const float* rgba);
    void clearMessages();

    // Game text line n, or an empty text past the end.
    std::string text(std::size_t n) const;

    // The live respect of a career race, after the feed's own update of the frame.
    void respect(RespectFeed& feed, float dt);

    // Read by the tests and the race screen.
    const std::string& messageText() const { return message_; }
    std::size_t queued() const { return queue_.size(); }
    float shownRecord() const { return record_; }
    const Options& options() const { return options_; }

private:
    void showUnits(const RaceSession& session);
    void splitTexts(const RaceSession& session, int car, float dt);
    void drivingAids(const RaceSession& session, int car, float dt);
    void showOff(const RaceSession& session, float dt);
    void showTimed(const std::string& id, const std::string& text, const float* rgba, float seconds, float& timer);

    HudWindow& window_;
    std::vector<std::string> texts_;
    Options options_;

    int countdownNext_ = 0;
    bool countdownDone_ = false;
    float countdownGrowth_ = 0;
    bool countdownAnimating_ = false;
    float wrongWay_ = 0;
    float recordFadeTimer_ = 0;

    int lastLap_ = 0;
    int lastLeaderChanges_ = 0;
    int lastMishaps_ = 0;
    int lastFinishers_ = 0;
    bool lastSpeedReached_ = false;
    int lastGear_ = -1;
    float lastRpm_ = 0;
    bool steeringWarned_ = false;
    bool turboWarned_ = false;
    bool nitroLeakWarned_ = false;
    bool nitroLowWarned_ = false;
    bool nitroGoneWarned_ = false;
    bool revToggle_ = false;
    float revClock_ = 0;
    int challenge_ = 0;

    std::string message_;
    float messageLeft_ = 0;
    std::vector<Queued> queue_;
    std::array<float, 4> messageColour_{1, 1, 1, 1};
    std::vector<std::array<float, 3>> carColours_;
    float record_ = 300.0f;

    // Splits, gaps, aids, show-off and respect.
    int lastSplit_ = 0;
    int lastAhead_ = 0;
    int lastBehind_ = 0;
    float splitTimer_ = 0;
    float aheadTimer_ = 0;
    float behindTimer_ = 0;
    float curveTimer_ = 0;
    float curveAlpha_ = 0;
    float adviceLevel_ = 0;
    bool strongAdvice_ = false;
    bool adviceFlicker_ = false;
    float adviceClock_ = 0;
    int respectShown_ = 0;
    float respectBlink_ = 0;
    float respectPhase_ = 0;
    bool showOffIntro_ = false;
    float showOffClock_ = 0;
    float regionBlink_ = 0.5f;
    int topScore_ = 0;
    int lastCombo_ = 1;
};

}  // namespace game
