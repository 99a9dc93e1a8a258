// The pipelines of the GPU device: which one a draw takes (blend, variant, program), and the cache
// that makes each pipeline and shader on first use and keeps it for the device's life.
#pragma once

#include <SDL3/SDL_gpu.h>

#include <array>
#include <compare>
#include <cstdint>
#include <map>

#include "platform/gfx_device.h"
#include "platform/gpu_uniforms.h"
#include "platform/shader_programs.h"

namespace gfx {

// Primitives, culling and depth of a draw; with the blend and the programs it keys the pipeline.
enum class PipelineVariant : std::uint32_t {
    World = 0,            // triangles, back faces culled, depth tested
    WorldTwoSided = 1,    // no culling
    WorldLines = 2,       // a line list, no culling
    ScreenTwoSided = 3,   // screen space: no culling, no depth test
    Screen = 4,           // screen space, back faces culled
    WorldMirrored = 5,    // front faces culled: the geometry's winding differs from the view's
    OverEverything = 6,   // an AlphaAdd world draw without depth test
    OcclusionTested = 7,  // the same, fading by the frame's depth around its light point; no depth target
};

struct PipelineKey {
    BlendMode blend = Opaque;  // the effective blend
    PipelineVariant variant = PipelineVariant::World;
    Shading shading = Standard;
    VertexMode vertexMode = VertexMode::Plain;

    auto operator<=>(const PipelineKey&) const = default;
};

// The effective blend and variant of a draw. `frameDepthBound`: the pass draws with the frame's
// own depth texture, which occlusion tests read; `viewMirrored`: the view's mirrored flag.
PipelineKey choosePipeline(const DrawCall& call, bool frameDepthBound, bool viewMirrored);

bool depthTested(PipelineVariant variant);
bool depthWritten(const PipelineKey& key);
bool occlusionTested(const PipelineKey& key);

class Pipelines {
public:
    Pipelines(SDL_GPUDevice* device, SDL_Window* window, SDL_GPUTextureFormat depthFormat);
    ~Pipelines();
    Pipelines(const Pipelines&) = delete;
    Pipelines& operator=(const Pipelines&) = delete;

    // The pipeline of the key; none when it could not be made, which is logged once.
    SDL_GPUGraphicsPipeline* model(const PipelineKey& key);
    // The brightness pass onto the window; throws when it cannot be made.
    SDL_GPUGraphicsPipeline* present();

private:
    SDL_GPUShader* makeShader(SDL_GPUShaderStage stage, const ShaderCode& code, Uint32 samplers, Uint32 uniformBuffers);
    SDL_GPUShader* vertexShader(VertexMode mode, bool occlusion);
    SDL_GPUShader* fragmentShader(Shading shading);
    SDL_GPUGraphicsPipeline* makeModel(const PipelineKey& key);

    SDL_GPUDevice* device_;
    SDL_Window* window_;
    SDL_GPUTextureFormat depthFormat_;
    std::map<PipelineKey, SDL_GPUGraphicsPipeline*> models_;
    std::array<SDL_GPUShader*, 2 * kVertexModeCount> vertexShaders_{};
    std::array<SDL_GPUShader*, kShadingCount> fragmentShaders_{};
    SDL_GPUGraphicsPipeline* present_ = nullptr;
};

}  // namespace gfx
