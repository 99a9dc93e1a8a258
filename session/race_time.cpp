#include "session/race_time.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

// Times beyond this (about 31 years) are shown as this, so the whole minutes always fit an int.
constexpr float kLongestShownTime = 1.0e9f;

}  // namespace

std::string formatRaceTime(float seconds) {
    // A NaN compares false and so reads as 0 as well.
    const float s = seconds > 0.0f ? std::min(seconds, kLongestShownTime) : 0.0f;
    const int minutes = static_cast<int>(s) / 60;
    const float rest = std::max(0.0f, s - 60.0f * static_cast<float>(minutes));
    const int whole = static_cast<int>(rest);
    const int fraction = static_cast<int>((rest - static_cast<float>(whole)) * 99.0f);
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", minutes, whole, fraction);
    return text;
}

}  // namespace game
