/*
 * Turns a draw call into a pipeline key and the key into an SDL graphics pipeline. choosePipeline
 * reduces the call to its effective blend, variant, shading and vertex mode; Pipelines::model
 * looks that key up and builds the pipeline on a miss, fetching shaders from two lazily filled
 * arrays. Culling, depth and blend state are all derived from the key, so equal keys can share one
 * pipeline. The present pipeline is built separately, for the window's own format. A Pipelines
 * object releases what it made through its device, which must therefore outlive it.
 */
#include "platform/gpu_pipelines.h"

#include <stdexcept>
#include <string>

#include "core/log.h"
#include "platform/gpu_formats.h"

namespace gfx {
namespace {

// Reads SDL's error at the moment of the throw, so call it before other SDL work can replace the
// message.
[[noreturn]] void pipelineFail(const std::string& call) { throw std::runtime_error(call + ": " + SDL_GetError()); }

bool screenVariant(PipelineVariant variant) {
    return variant == PipelineVariant::Screen || variant == PipelineVariant::ScreenTwoSided;
}

SDL_GPUCullMode cullingOf(PipelineVariant variant) {
    switch (variant) {
    case PipelineVariant::World:
    case PipelineVariant::Screen:
        return SDL_GPU_CULLMODE_BACK;
    case PipelineVariant::WorldMirrored:
        return SDL_GPU_CULLMODE_FRONT;
    // Two-sided variants, lines and both depth-free AlphaAdd variants show both sides.
    default:
        return SDL_GPU_CULLMODE_NONE;
    }
}

SDL_GPUColorTargetDescription colourTarget(const PipelineKey& key) {
    SDL_GPUColorTargetDescription target{};
    target.format = kColourFormat;
    SDL_GPUColorTargetBlendState& state = target.blend_state;
    state.color_blend_op = SDL_GPU_BLENDOP_ADD;
    state.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
    // Both modes scale the source by its alpha and differ in what they keep of the target: at
    // source alpha 0.25, Blend keeps 0.75 of the target colour and AlphaAdd keeps all of it. Alpha
    // itself accumulates as source alpha squared plus target alpha, so 0.5 over 0.25 gives 0.5.
    // Modes other than these and Add leave blending disabled by the zero initialisation.
    if (key.blend == Blend || key.blend == AlphaAdd) {
        state.enable_blend = true;
        state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
        state.dst_color_blendfactor = key.blend == Blend ? SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_GPU_BLENDFACTOR_ONE;
        state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
        state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    } else if (key.blend == Add) {
        state.enable_blend = true;
        state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
    }
    if (key.blend == Blend && !screenVariant(key.variant)) {
        // World blending keeps the target's alpha.
        state.enable_color_write_mask = true;
        state.color_write_mask = SDL_GPU_COLORCOMPONENT_R | SDL_GPU_COLORCOMPONENT_G | SDL_GPU_COLORCOMPONENT_B;
    }
    return target;
}

}  // namespace

PipelineKey choosePipeline(const DrawCall& call, bool frameDepthBound, bool viewMirrored) {
    PipelineKey key;
    key.shading = call.shading;
    key.vertexMode = vertexModeOf(call);
    // The fade reads the frame's depth texture, so it needs a pass that draws with that depth.
    // When it is not bound, an AlphaAdd world draw falls through to OverEverything if it has no
    // depth test, and otherwise to an ordinary depth-tested variant.
    bool occlusion = call.occlusionTest && frameDepthBound && call.blend == AlphaAdd && !call.screenSpace;
    if (call.screenSpace) {
        // Screen draws use just three blends; for example Add and AlphaTest both become Blend,
        // which also keeps the number of distinct keys down.
        key.blend = call.blend == Opaque || call.blend == AlphaAdd ? call.blend : Blend;
        key.variant = call.twoSided ? PipelineVariant::ScreenTwoSided : PipelineVariant::Screen;
    } else if (occlusion || (call.blend == AlphaAdd && !call.depthTested)) {
        key.blend = AlphaAdd;
        key.variant = occlusion ? PipelineVariant::OcclusionTested : PipelineVariant::OverEverything;
    } else {
        key.blend = call.blend;
        // The first match wins: lines ignore the two-sided flag, and two-sided draws ignore
        // mirroring since they cull nothing. Mirrored geometry in a mirrored view has its winding
        // flipped twice, so the two cancel and plain World culling is right; only one flip of the
        // two selects WorldMirrored.
        key.variant = call.lines                        ? PipelineVariant::WorldLines
                      : call.twoSided                   ? PipelineVariant::WorldTwoSided
                      : call.mirrored != viewMirrored   ? PipelineVariant::WorldMirrored
                                                        : PipelineVariant::World;
    }
    return key;
}

bool depthTested(PipelineVariant variant) {
    return !screenVariant(variant) && variant != PipelineVariant::OverEverything &&
           variant != PipelineVariant::OcclusionTested;
}

bool depthWritten(const PipelineKey& key) {
    // The other blends, OpaqueNoDepthWrite among them, are still tested against depth but leave it
    // unchanged, so they do not hide what is drawn after them.
    return depthTested(key.variant) && (key.blend == Opaque || key.blend == AlphaTest);
}

bool occlusionTested(const PipelineKey& key) { return key.variant == PipelineVariant::OcclusionTested; }

Pipelines::Pipelines(SDL_GPUDevice* device, SDL_Window* window, SDL_GPUTextureFormat depthFormat)
    : device_(device), window_(window), depthFormat_(depthFormat) {}

Pipelines::~Pipelines() {
    // The map may hold null for keys whose pipeline could not be made, and shader slots stay null
    // until first use, hence the checks.
    for (auto& [key, pipeline] : models_)
        if (pipeline)
            SDL_ReleaseGPUGraphicsPipeline(device_, pipeline);
    for (SDL_GPUShader* shader : vertexShaders_)
        if (shader)
            SDL_ReleaseGPUShader(device_, shader);
    for (SDL_GPUShader* shader : fragmentShaders_)
        if (shader)
            SDL_ReleaseGPUShader(device_, shader);
    if (present_)
        SDL_ReleaseGPUGraphicsPipeline(device_, present_);
}

SDL_GPUShader* Pipelines::makeShader(SDL_GPUShaderStage stage, const ShaderCode& code, Uint32 samplers,
                                     Uint32 uniformBuffers) {
    SDL_GPUShaderFormat formats = SDL_GetGPUShaderFormats(device_);
    SDL_GPUShaderCreateInfo info{};
    // Takes the first format that the device accepts and the program has code for, in the order
    // SPIR-V, DXIL, MSL. A format with a zero size counts as absent and the next one is tried.
    if ((formats & SDL_GPU_SHADERFORMAT_SPIRV) && code.spirvSize) {
        info.format = SDL_GPU_SHADERFORMAT_SPIRV;
        info.code = code.spirv;
        info.code_size = code.spirvSize;
    } else if ((formats & SDL_GPU_SHADERFORMAT_DXIL) && code.dxilSize) {
        info.format = SDL_GPU_SHADERFORMAT_DXIL;
        info.code = code.dxil;
        info.code_size = code.dxilSize;
    } else if ((formats & SDL_GPU_SHADERFORMAT_MSL) && code.mslSize) {
        info.format = SDL_GPU_SHADERFORMAT_MSL;
        info.code = code.msl;
        info.code_size = code.mslSize;
    } else {
        throw std::runtime_error("gfx: no compiled shaders for this GPU backend");
    }
    info.entrypoint = stage == SDL_GPU_SHADERSTAGE_VERTEX ? "VSMain" : "PSMain";
    info.stage = stage;
    // SDL binds resources by these counts, so they must match what the program declares.
    info.num_samplers = samplers;
    info.num_uniform_buffers = uniformBuffers;
    SDL_GPUShader* shader = SDL_CreateGPUShader(device_, &info);
    if (!shader)
        pipelineFail("SDL_CreateGPUShader");
    return shader;
}

SDL_GPUShader* Pipelines::vertexShader(VertexMode mode, bool occlusion) {
    // Each mode has two neighbouring slots, plain then occlusion: SheetSprite (3) with occlusion
    // lands at 7, the last of the 8 slots.
    std::size_t index = static_cast<std::size_t>(mode) * 2 + (occlusion ? 1 : 0);
    // makeShader throws on failure before the slot is assigned, so a failed shader is tried again
    // on the next request. The occlusion programs take one sampler, the plain ones none.
    if (!vertexShaders_[index])
        vertexShaders_[index] =
            makeShader(SDL_GPU_SHADERSTAGE_VERTEX,
                       (occlusion ? kModelVertexOcclusionModes : kModelVertexModes)[static_cast<std::size_t>(mode)],
                       occlusion ? 1 : 0, 1);
    return vertexShaders_[index];
}

SDL_GPUShader* Pipelines::fragmentShader(Shading shading) {
    // Every shading is declared with the same six samplers and one uniform buffer, so a draw must
    // bind all six whichever program it uses.
    if (!fragmentShaders_[shading])
        fragmentShaders_[shading] = makeShader(SDL_GPU_SHADERSTAGE_FRAGMENT, kModelFragments[shading], 6, 1);
    return fragmentShaders_[shading];
}

SDL_GPUGraphicsPipeline* Pipelines::model(const PipelineKey& key) {
    auto it = models_.find(key);
    if (it != models_.end())
        return it->second;
    SDL_GPUGraphicsPipeline* pipeline = makeModel(key);
    if (!pipeline)
        core::log(2, "gfx: no pipeline for shading " + std::to_string(key.shading) + ", blend " +
                         std::to_string(key.blend) + ", variant " +
                         std::to_string(static_cast<unsigned>(key.variant)) + " (its draws are left out): " +
                         SDL_GetError());
    // A null result is stored as well, so later draws with this key find it above and return
    // without another build or log line. An exception from shader creation leaves makeModel before
    // this point and caches nothing.
    models_[key] = pipeline;
    return pipeline;
}

SDL_GPUGraphicsPipeline* Pipelines::makeModel(const PipelineKey& key) {
    SDL_GPUVertexBufferDescription buffer{};
    buffer.slot = 0;
    buffer.pitch = sizeof(Vertex);
    buffer.input_rate = SDL_GPU_VERTEXINPUTRATE_VERTEX;
    // The create info below holds pointers to buffer, attributes and target, so these locals must
    // live until SDL_CreateGPUGraphicsPipeline returns.
    const std::array<SDL_GPUVertexAttribute, 5> attributes = vertexAttributes();
    const SDL_GPUColorTargetDescription target = colourTarget(key);

    SDL_GPUGraphicsPipelineCreateInfo info{};
    info.vertex_shader = vertexShader(key.vertexMode, occlusionTested(key));
    info.fragment_shader = fragmentShader(key.shading);
    info.vertex_input_state.vertex_buffer_descriptions = &buffer;
    info.vertex_input_state.num_vertex_buffers = 1;
    info.vertex_input_state.vertex_attributes = attributes.data();
    info.vertex_input_state.num_vertex_attributes = static_cast<Uint32>(attributes.size());
    info.primitive_type =
        key.variant == PipelineVariant::WorldLines ? SDL_GPU_PRIMITIVETYPE_LINELIST : SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    info.rasterizer_state.cull_mode = cullingOf(key.variant);
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_CLOCKWISE;
    info.rasterizer_state.enable_depth_clip = true;
    // Equal depth passes, so a further layer over the same geometry is not rejected by its own
    // surface. The operator matters only when the depth test is enabled.
    info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    info.depth_stencil_state.enable_depth_test = depthTested(key.variant);
    info.depth_stencil_state.enable_depth_write = depthWritten(key);
    info.target_info.color_target_descriptions = &target;
    info.target_info.num_color_targets = 1;
    // A pipeline's targets must match those of the render pass it is used in. Occlusion-tested
    // draws run in a pass without a depth target, because they sample the depth instead.
    if (!occlusionTested(key)) {
        info.target_info.depth_stencil_format = depthFormat_;
        info.target_info.has_depth_stencil_target = true;
    }
    // Returns null on failure and leaves reporting to model(), which can then skip the draws
    // rather than throw.
    return SDL_CreateGPUGraphicsPipeline(device_, &info);
}

SDL_GPUGraphicsPipeline* Pipelines::present() {
    if (present_)
        return present_;
    SDL_GPUShader* vertex = makeShader(SDL_GPU_SHADERSTAGE_VERTEX, kPresentVertex, 0, 0);
    SDL_GPUShader* fragment = nullptr;
    // Nothing else owns the vertex shader yet, so it would leak if the fragment shader failed to
    // build.
    try {
        fragment = makeShader(SDL_GPU_SHADERSTAGE_FRAGMENT, kPresentFragment, 1, 1);
    } catch (...) {
        SDL_ReleaseGPUShader(device_, vertex);
        throw;
    }
    SDL_GPUColorTargetDescription target{};
    // This pass writes to the window, whose format the swapchain decides; kColourFormat applies
    // only to the offscreen targets.
    target.format = SDL_GetGPUSwapchainTextureFormat(device_, window_);
    SDL_GPUGraphicsPipelineCreateInfo info{};
    info.vertex_shader = vertex;
    info.fragment_shader = fragment;
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
    info.target_info.color_target_descriptions = &target;
    info.target_info.num_color_targets = 1;
    present_ = SDL_CreateGPUGraphicsPipeline(device_, &info);
    // SDL lets shaders go once the pipeline exists. They serve this pipeline alone, so unlike the
    // model shaders they are not cached.
    SDL_ReleaseGPUShader(device_, vertex);
    SDL_ReleaseGPUShader(device_, fragment);
    if (!present_)
        pipelineFail("SDL_CreateGPUGraphicsPipeline");
    return present_;
}

}  // namespace gfx
