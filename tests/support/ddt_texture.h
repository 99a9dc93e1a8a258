// Builds ".ddt" textures: records with patterned levels, and the file bytes of a record.
#pragma once

#include "gamedata/ddt_texture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace testing_support {

// A texture of the format with levelCount levels from width x height down, each level's bytes
// a pattern that differs between levels. The header code matches the format (a FourCC "DXT3"
// for dxt3, which the ".ddt" reader does not know).
assets::DdtTexture makeDdtTexture(assets::DdtFormat format, std::uint32_t width, std::uint32_t height,
                                  unsigned levelCount);

// The texture's 44-byte header and its levels back to back. The stored level count is the
// number of levels unless storedLevelCount says otherwise.
std::vector<unsigned char> writeDdt(const assets::DdtTexture& texture,
                                    std::optional<std::uint32_t> storedLevelCount = std::nullopt);

}  // namespace testing_support
