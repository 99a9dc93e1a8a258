// The live respect of a career race: each frame it reads the race session, estimates the respect
// the race will earn with the respect rules and makes short remarks for the HUD (place, gap,
// side-bet rival, knocks); at the finish it gives the results page its respect values.
#pragma once

#include "career/career.h"
#include "career/meeting.h"
#include "race/race_session.h"
#include "race/respect_feed.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game::career {

class RaceRespect : public RespectFeed {
public:
    // What the feed reads of the race session in one frame.
    struct Reading {
        float raceTime = 0.0f;
        std::int32_t finishers = 0;
        float showOffTime = 0.0f;  // the show-off time limit; 0 in other races
        float showOffPoints = 0.0f;
        std::array<std::int32_t, kCrewCount> knocks = {};  // the player's knocks per rival crew
        std::vector<RaceSession::Standing> standings;
        std::vector<bool> finished;  // per car, in the standings' order

        static Reading of(const RaceSession& session);
    };

    // The career and the meeting must outlive the feed.
    RaceRespect(const Career& career, const Meeting& meeting, std::vector<std::string> lines, std::string playerName);

    void start() override;
    void update(const RaceSession& session, const std::vector<int>* seriesPoints, float dt) override;
    // One frame on what was read of the race.
    void update(const Reading& race, const std::vector<int>* seriesPoints, float dt);
    bool numberShown() const override;
    int estimate() const override;
    std::vector<Message> takeMessages() override;
    bool shownAtFinish() const override;
    int bestCar() const override;
    int collection() const override;

    // The player's crew takes part, so the race gets a feed.
    static bool runs(const Meeting& meeting);
    // The gap in metres that the race outcome is judged with; 0 where the race has none.
    static std::int32_t gapBeforeFinish(const Career& career, const Meeting& meeting,
                                        const std::vector<RaceSession::Standing>& standings, float raceTime);

    const Career& career;
    const Meeting& meeting;
    std::vector<std::string> lines;
    std::string playerName;
    bool sprint = false;
    bool shown = false;
    std::int32_t estimateValue = 0;
    std::int32_t circuitBonus = 0;
    std::int32_t sprintBonus = 0;
    std::int32_t lastPlace = -1;
    std::int32_t lastGapStep = 0;
    bool sideBetAhead = false;
    std::array<std::int32_t, kCrewCount> lastKnocks = {};
    float gapPause = 0.0f;
    float knockPause = 0.0f;
    std::vector<Message> messages;

private:
    std::string text(std::int32_t line) const;
    void say(std::int32_t line, bool positive, bool clearsQueue);
    std::int32_t playerPlace(const Reading& race, const std::vector<int>* seriesPoints) const;
    std::int32_t sum(const Reading& race, std::int32_t place);
    void feed(const Reading& race, std::int32_t place, float dt);
};

}  // namespace game::career
