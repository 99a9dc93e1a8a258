// DirectDraw Surface textures (".dds"): the environment cube maps and the effect textures, read
// into one face (or six for a cube map) of mip levels.
#pragma once

#include "gamedata/ddt_texture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct DdsTexture {
    DdtFormat format = DdtFormat::unsupported;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::vector<DdtLevel>> faces;  // in stored order, each face's levels largest first
};

// Reads a ".dds"; a pixel format other than DXT1/3/4/5 or 32-bit (A|X)RGB gives a record
// without faces. Unlike ".ddt", a file too short for its levels is an error.
DdsTexture parseDds(const std::vector<unsigned char>& bytes, const std::string& name);

}  // namespace assets
