// A profile's arcade progress, the section "ArcadeUnlock.sav" of its save container: per
// series five races' locked and won flags, the locked cars and routes by number, and which
// special series are shown.
#pragma once

#include <array>
#include <vector>

namespace assets {

struct ArcadeSave {
    struct Race {
        bool locked = false;
        bool completed = false;
    };
    std::vector<std::array<Race, 5>> series;
    std::vector<bool> lockedCars;    // by car number of "car-table.toml"; 0 is no car
    std::vector<bool> lockedRoutes;  // by route number of "record-routes.toml"; 0 is no route
    bool challengeSeriesShown = false;
    bool extremeSeriesShown = false;
};

// core::ParseError when the length fits no series count.
ArcadeSave parseArcadeSave(const std::vector<unsigned char>& bytes);

// Cars and routes beyond the ends of the vectors are written as locked.
std::vector<unsigned char> writeArcadeSave(const ArcadeSave& save);

}  // namespace assets
