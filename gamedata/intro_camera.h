// A track's intro camera file (track name + "_intro.cam"): the shots the camera flies before a
// race, each a hold time and a list of camera keys.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace assets {

struct IntroKey {
    float duration = 0.0f;  // seconds from this key to the next
    float lens = 0.0f;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::array<float, 4> rotation{};  // a quaternion in stored order
    std::array<float, 2> extra{};
};

struct IntroShot {
    float hold = 0.0f;  // seconds the first key is shown before moving
    std::vector<IntroKey> keys;  // 1 to 64
};

std::vector<IntroShot> parseIntroCamera(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
