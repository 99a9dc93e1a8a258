// Builds a track's ".tdf" from its record.
#pragma once

#include "gamedata/track_definition.h"

#include <vector>

namespace testing_support {

std::vector<unsigned char> writeTdf(const assets::TrackDefinition& track);

}  // namespace testing_support
