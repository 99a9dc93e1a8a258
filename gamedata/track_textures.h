// A route's texture directory (the start of its ".d8w", and the whole ".shd"): where each
// texture's ".ddt" level data lie in a separate data pool, with the texture's ".ddt" header;
// and the shadow sets that follow the directory in a ".d8w".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct TrackTexture {
    std::uint32_t offset = 0;  // where the level data begin in the pool
    std::uint32_t size = 0;    // bytes of level data
    std::array<unsigned char, 44> header{};  // a ".ddt" header as stored
    std::int32_t run = 0;      // the run that holds the entry
};

struct ShadowSet {
    std::string name;
    std::vector<std::int32_t> values;  // one per object instance of the route's layers
};

// The directory at the start of the bytes; what follows it is not examined.
std::vector<TrackTexture> parseTrackTextures(const std::vector<unsigned char>& bytes, const std::string& name);
// Reads and checks the directory at the start, then the shadow sets after it, each with
// valuesPerSet values.
std::vector<ShadowSet> parseShadowSets(const std::vector<unsigned char>& bytes, std::size_t valuesPerSet,
                                       const std::string& name);

}  // namespace assets
