// Builds intro camera files (track name + "_intro.cam") from their shots.
#pragma once

#include "gamedata/intro_camera.h"

#include <vector>

namespace testing_support {

std::vector<unsigned char> writeIntroCamera(const std::vector<assets::IntroShot>& shots);

// A key at (x, y, z) lasting `duration`, with lens 1, the identity rotation (looking along +z with
// +y up) and zero extras.
assets::IntroKey makeIntroKey(float duration, float x, float y, float z);

}  // namespace testing_support
