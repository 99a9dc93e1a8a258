// The compiled shader programs of the GPU device, built from platform/shaders/ at build time and
// embedded as bytes. DXIL cannot be produced by this tool chain, so that form is always empty
// and the device does not offer it to SDL.
#pragma once

#include <cstddef>

namespace gfx {

struct ShaderCode {
    const unsigned char* spirv = nullptr;
    std::size_t spirvSize = 0;
    const unsigned char* dxil = nullptr;
    std::size_t dxilSize = 0;
    const unsigned char* msl = nullptr;  // source text
    std::size_t mslSize = 0;
};

// Indexed by gfx::Shading. Entry points "VSMain" (vertex) and "PSMain" (fragment).
extern const ShaderCode kModelFragments[14];
// Indexed by the vertex mode (plain, swaying, swaying sprite, sheet sprite), without and with the
// occlusion test; kModelVertex and kModelVertexOcclusion are the plain ones.
extern const ShaderCode kModelVertexModes[4];
extern const ShaderCode kModelVertexOcclusionModes[4];
extern const ShaderCode& kModelVertex;
extern const ShaderCode& kModelVertexOcclusion;
extern const ShaderCode kPresentVertex;
extern const ShaderCode kPresentFragment;

}  // namespace gfx
