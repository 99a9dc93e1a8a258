// One car's progress along the race: the point it heads for on its progress line, laps, race and
// lap clocks, sector splits, the wrong-way watch and the finish; and the player's corner warning
// of the next bend on the fast line.
#pragma once

#include "core/math.h"
#include "race/route_line.h"

#include <array>
#include <vector>

namespace game {

struct RaceProgress {
    // Follows the car one step; returns true exactly once, in the step in which it completes
    // the race. The driven line is the one its computer driver follows.
    bool update(const ProgressLine& fast, const ProgressLine& driven, core::Vec3 position, int laps, float dt);
    bool update(const ProgressLine& line, core::Vec3 position, int laps, float dt);
    void watchHeading(bool facingAway, float dt);

    int point = 0;
    int lap = 0;
    int lapsCounted = 0;
    bool finished = false;
    bool wrongWay = false;
    bool reversing = false;
    float awayTime = 0.0f;
    float lapDistance = 0.0f;
    float previousLapDistance = 0.0f;
    float raceDistance = 0.0f;
    float lineLength = 0.0f;
    float segmentFraction = 0.0f;
    float raceTime = 0.0f;
    float lapTime = 0.0f;
    float lastLapTime = 0.0f;
    float bestLapTime = 0.0f;
    int sector = 0;
    int sectorPassed = -1;
    bool splitPassed = false;
    bool lapCompleted = false;
    bool newBestLap = false;
    std::array<float, 5> splits{};
    float splitDelta = 0.0f;

private:
    void takeSplit(int boundary);
    void passSector(const ProgressLine& fast);
    bool cross(const ProgressLine& fast, int laps);
};

struct CornerWarning {
    void update(const std::vector<Bend>& bends, const ProgressLine& fast, int point, float lapDistance, float speed);

    int bend = 0;
    int shown = 0;  // the kind of bend to warn of, 0 for none
};

}  // namespace game
