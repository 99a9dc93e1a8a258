// The track's shadow maps packed into one texture for drawing merged batches.
#pragma once

namespace scene {

class ShadowAtlas {};

}  // namespace scene
