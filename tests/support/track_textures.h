// Builds a route's texture directory with its data pool, and the shadow sets that follow the
// directory in a ".d8w".
#pragma once

#include "gamedata/track_textures.h"

#include <cstdint>
#include <vector>

namespace testing_support {

// One run of pooled textures: `gap` pool bytes before its first texture, then each texture's
// level data. Each texture is a whole ".ddt" file (its 44-byte header and its levels).
struct PooledTextureRun {
    std::uint32_t gap = 0;
    std::vector<std::vector<unsigned char>> textures;
};

struct PooledTextures {
    std::vector<unsigned char> directory;  // a ".shd", or the start of a ".d8w"
    std::vector<unsigned char> pool;       // the ".d8t" (gaps filled with zero bytes)
};

PooledTextures writeTextureDirectory(const std::vector<PooledTextureRun>& runs);
// The set count and each set's name and values, to append after a directory.
std::vector<unsigned char> writeShadowSets(const std::vector<assets::ShadowSet>& sets);

}  // namespace testing_support
