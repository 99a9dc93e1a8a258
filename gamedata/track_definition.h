// A track's ".tdf": the track's name and its routes, each with the list of files (layers,
// placement files) that make it up and the condition masks that switch them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct TrackFileEntry {
    std::uint32_t excludeMask = 0;  // the file is left out when a race condition shares a bit
    std::uint32_t secondMask = 0;
    std::string name;               // its extension says what it is (".lyr", ".dlh")
};

struct TrackRoute {
    std::string name;  // may carry an extension
    std::vector<TrackFileEntry> files;
};

struct TrackDefinition {
    std::string name;
    std::vector<TrackRoute> routes;  // addressed by index
};

TrackDefinition parseTdf(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
