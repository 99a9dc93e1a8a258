/*
 * Translates texture formats to SDL's, computes the storage of a mip level and validates a
 * texture's faces before upload. checkFaces leans on levelBytes for the exact size of each level
 * and stops at the first mismatch, returning its description. The functions keep no state. A value
 * outside the three BC formats is treated as RGBA8 throughout, so the chosen SDL format and the
 * byte count agree.
 */
#include "platform/gpu_formats.h"

#include <algorithm>
#include <cstddef>

namespace gfx {

TextureFormat knownFormat(TextureFormat format) {
    return format == BC1 || format == BC2 || format == BC3 ? format : RGBA8;
}

SDL_GPUTextureFormat sdlFormat(TextureFormat format) {
    switch (format) {
    case BC1:
        return SDL_GPU_TEXTUREFORMAT_BC1_RGBA_UNORM;
    case BC3:
        return SDL_GPU_TEXTUREFORMAT_BC3_RGBA_UNORM;
    case BC2:
        return SDL_GPU_TEXTUREFORMAT_BC2_RGBA_UNORM;
    default:
        return kColourFormat;
    }
}

std::uint64_t levelBytes(TextureFormat format, std::uint64_t width, std::uint64_t height) {
    // BC formats store 4 x 4 texel blocks, so each side rounds up: a 5 x 3 level takes 2 x 1
    // blocks, 16 bytes in BC1 and 32 in BC2 or BC3.
    std::uint64_t blocks = std::max<std::uint64_t>(1, (width + 3) / 4) * std::max<std::uint64_t>(1, (height + 3) / 4);
    switch (format) {
    case BC1:
        return blocks * 8;
    case BC2:
    case BC3:
        return blocks * 16;
    default:
        return width * height * 4;
    }
}

std::string checkFaces(TextureFormat format, const std::vector<std::vector<TextureLevel>>& faces) {
    const std::vector<TextureLevel>& first = faces[0];
    std::uint32_t width = first[0].width;
    std::uint32_t height = first[0].height;
    if (width == 0 || height == 0)
        return "level 0 is empty";
    // Six faces are what marks a cube here; other face counts may be oblong.
    if (faces.size() == 6 && width != height)
        return "cube faces are not square";
    // Halves the longer side until nothing is left: 8 x 2 gives 8, 4, 2, 1, so at most 4 levels.
    std::size_t maxLevels = 1;
    while ((std::max(width, height) >> maxLevels) > 0)
        ++maxLevels;
    if (first.size() > maxLevels)
        return std::to_string(first.size()) + " levels for a " + std::to_string(width) + " x " +
               std::to_string(height) + " texture";
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (faces[f].size() != first.size())
            return "face " + std::to_string(f) + " has " + std::to_string(faces[f].size()) + " levels, face 0 has " +
                   std::to_string(first.size());
        for (std::size_t j = 0; j < faces[f].size(); ++j) {
            const TextureLevel& level = faces[f][j];
            // The shorter side stays at 1 while the longer one keeps halving: level 2 of an 8 x 2
            // texture is 2 x 1.
            std::uint32_t w = std::max(1u, width >> j);
            std::uint32_t h = std::max(1u, height >> j);
            std::string where = "face " + std::to_string(f) + " level " + std::to_string(j);
            if (level.width != w || level.height != h)
                return where + " is " + std::to_string(level.width) + " x " + std::to_string(level.height) +
                       ", expected " + std::to_string(w) + " x " + std::to_string(h);
            std::uint64_t expected = levelBytes(format, w, h);
            // A level without pixels fails even if its size is right, and is reported as 0 bytes.
            if (level.size != expected || !level.pixels)
                return where + " has " + std::to_string(level.pixels ? level.size : 0) + " bytes, expected " +
                       std::to_string(expected);
        }
    }
    return "";
}

std::array<SDL_GPUVertexAttribute, 5> vertexAttributes() {
    // Each attribute reads from buffer slot 0, so the pipeline's single buffer description with a
    // pitch of sizeof(Vertex) serves them all.
    return {{
        {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, offsetof(Vertex, position)},
        {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, offsetof(Vertex, normal)},
        {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, offsetof(Vertex, colour)},
        {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, offsetof(Vertex, uv)},
        {4, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, offsetof(Vertex, uv2)},
    }};
}

}  // namespace gfx
