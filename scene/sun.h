// The sun of a track's sky.
#pragma once

namespace scene {

class Sun {};

}  // namespace scene
