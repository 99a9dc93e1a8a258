// Builds a route's track materials file (".d8m" in the track archive) from its record.
#pragma once

#include "gamedata/track_materials.h"

#include <vector>

namespace testing_support {

std::vector<unsigned char> writeTrackMaterials(const assets::TrackMaterials& materials);

}  // namespace testing_support
