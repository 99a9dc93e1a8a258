// Texture and vertex formats of the GPU device: the SDL formats behind gfx::TextureFormat, the
// bytes a level takes, the checks a texture's levels must pass, and the vertex attribute table
// that feeds gfx::Vertex to the model programs.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx_device.h"

namespace gfx {

// Every colour target and the RGBA8 textures.
constexpr SDL_GPUTextureFormat kColourFormat = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
// 16-bit indices reach this many vertices.
constexpr std::uint32_t kMaxVertices = 65536;

// RGBA8 for any value that names no format.
TextureFormat knownFormat(TextureFormat format);
SDL_GPUTextureFormat sdlFormat(TextureFormat format);
// The bytes a level of this format and size takes, tightly packed.
std::uint64_t levelBytes(TextureFormat format, std::uint64_t width, std::uint64_t height);
// Why a texture's faces cannot be uploaded, or empty when they can: each face carries the same
// mip chain, each level the exact bytes of its format and size, and a cube has square faces.
// `faces` holds at least one face with at least one level.
std::string checkFaces(TextureFormat format, const std::vector<std::vector<TextureLevel>>& faces);

// The five inputs of the model vertex programs, locations 0 to 4, in gfx::Vertex's own layout.
std::array<SDL_GPUVertexAttribute, 5> vertexAttributes();

}  // namespace gfx
