// Turning the game's decoded textures and vertex bytes into GPU objects: the sampler a ".ddt"
// header asks for, the texture upload and the vertex conversion every scene model uses.
#pragma once

#include <cstddef>
#include <vector>

#include "gamedata/d8m_mesh.h"
#include "gamedata/ddt_texture.h"
#include "platform/gfx_device.h"

namespace scene {

// Filters and address modes from the header's Direct3D 9 words: 1 is point sampling, 3 is clamp;
// every other value gives linear filtering and repeat.
gfx::Sampler samplerFor(const assets::DdtTexture& texture);

// Creates the texture on the device and returns its handle, or 0 (and no device call) for an
// unsupported kind or a texture without levels. 32-bit levels are reordered to red, green, blue,
// alpha; the kind without alpha gets alpha 255. The device's own failures propagate.
unsigned uploadTexture(gfx::Device& device, const assets::DdtTexture& texture);

// Converts `count` vertices of `stride` bytes each from the game's vertex bytes (`size` of them at
// `data`) into gfx::Vertex records: positions, normals, both texture coordinate pairs and the
// packed colour; everything else is skipped. Always returns `count` records. The bytes come from
// game files, so nothing outside them is read: an element that does not lie inside the stride is
// skipped like an unknown one, and vertices past the end of the bytes keep their defaults
// (position 0, normal up, opaque white, texture coordinates 0).
std::vector<gfx::Vertex> convertVertices(const std::vector<assets::VertexElement>& elements, unsigned stride,
                                         unsigned count, const unsigned char* data, std::size_t size);

}  // namespace scene
