// Drawing cost: a frame of 2,000 small textured meshes into a render texture, through gfx::Device
// and, for comparison, made directly with SDL's GPU calls (one pipeline, uniforms pushed and
// samplers bound per draw). The "per_draw" counter is the CPU time of one draw; the device's
// should stay within 1.3 times the direct calls'. Needs a display (run under xvfb-run); run it for a
// minute (--benchmark_min_time=60s) to see that frames keep their cost and memory.
#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench/bench_display.h"
#include "platform/gfx_device.h"
#include "platform/shader_programs.h"
#include "platform/window.h"

namespace {

// Both benchmarks draw this many meshes a frame, and setPerDraw divides by it, so the two per_draw
// figures stay comparable.
constexpr int kDraws = 2000;
// Draw i takes texture i % 8, so neighbouring draws use different textures and the binding changes
// from one draw to the next.
constexpr int kTextures = 8;
constexpr unsigned kTargetSize = 64;

// Lays the quads out in 50 columns and 40 rows: quad 0 starts at (-1, -1) and quad 1999 at (0.96,
// 0.95). The steps of 0.04 across and 0.05 up are wider than the side of 0.03, so quads do not
// overlap. More than 2000 draws would start a row at y = 1, outside the target.
std::vector<gfx::Vertex> smallQuad(int i) {
    float x = static_cast<float>(i % 50) / 25.0f - 1.0f;
    float y = static_cast<float>(i / 50) / 20.0f - 1.0f;
    float s = 0.03f;
    auto corner = [](float px, float py, float u, float v) {
        gfx::Vertex vertex;
        vertex.position = {px, py, 0.5f};
        vertex.colour = {255, 255, 255, 255};
        vertex.uv = {u, v};
        return vertex;
    };
    // Corners go top left, top right, bottom right, bottom left. With kIndices both triangles run
    // clockwise, which the direct pipeline below treats as the front; another order would have
    // them culled.
    return {corner(x, y + s, 0, 0), corner(x + s, y + s, 1, 0), corner(x + s, y, 1, 1), corner(x, y, 0, 1)};
}
// Shared by all meshes. Six indices of two bytes are the 12 bytes the direct path uploads, and
// both paths draw 6 indices.
const std::vector<std::uint16_t> kIndices = {0, 1, 2, 0, 2, 3};

// Fills an 8 x 8 image of four bytes a pixel, 256 bytes. The i * 31 term shifts the pattern so
// that the eight textures differ; values wrap to a byte.
std::vector<unsigned char> texturePixels(int i) {
    std::vector<unsigned char> pixels(8 * 8 * 4);
    for (std::size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = static_cast<unsigned char>(p * 7 + i * 31);
    return pixels;
}

// Half extents of 1 cover the -1 to 1 range in which smallQuad places its corners, and their depth
// of 0.5 lies between the near and far planes.
gfx::FrameParams targetParams(unsigned target) {
    gfx::FrameParams params;
    params.renderTarget = target;
    params.orthoHalfWidth = 1;
    params.orthoHalfHeight = 1;
    params.nearPlane = 0;
    params.farPlane = 1;
    return params;
}

// The library multiplies kDraws by the iterations, divides by the CPU time and inverts the result,
// which leaves seconds for one draw: a frame of 2 ms gives 0.000001. Paused time is not counted.
void setPerDraw(benchmark::State& state) {
    state.counters["per_draw"] =
        benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DeviceDraws(benchmark::State& state) {
    if (!bench_support::haveDisplay(state))
        return;
    // The window is declared before the device made from it, so at the end of the function the
    // device goes first.
    auto window = platform::createWindow("bench", 64, 64, false);
    auto device = gfx::createDevice(*window);
    std::vector<unsigned> textures;
    for (int i = 0; i < kTextures; ++i) {
        // The texture level only points at these pixels, so they have to live until createTexture
        // returns.
        std::vector<unsigned char> pixels = texturePixels(i);
        textures.push_back(device->createTexture(gfx::RGBA8, {gfx::TextureLevel{8, 8, pixels.data(), pixels.size()}}));
    }
    std::vector<gfx::DrawCall> calls;
    for (int i = 0; i < kDraws; ++i) {
        gfx::DrawCall call;
        // Each draw has a mesh of its own, as in the direct path, so no two draws in a frame share
        // their geometry.
        call.mesh = device->createMesh(smallQuad(i), kIndices);
        call.indexCount = 6;
        call.albedo = textures[i % kTextures];
        call.shading = gfx::Unlit;
        call.tint = {1, 1, 1, 1};
        calls.push_back(call);
    }
    unsigned target = device->createRenderTexture(kTargetSize, kTargetSize);
    gfx::FrameParams params = targetParams(target);
    // One frame first, so that the pipeline and its shaders are made outside the timing.
    device->beginFrame(params);
    device->draw(calls[0]);
    device->endFrame();
    device->readTexture(target);
    for (auto _ : state) {
        device->beginFrame(params);
        for (const gfx::DrawCall& call : calls)
            device->draw(call);
        device->endFrame();
        // Reading the target back is kept out of the timing, so only recording and submitting the
        // frame are measured.
        state.PauseTiming();
        device->readTexture(target);  // waits for the GPU so that frames do not pile up
        state.ResumeTiming();
    }
    setPerDraw(state);
}
BENCHMARK(BM_DeviceDraws)->Unit(benchmark::kMillisecond);

// The same frame with SDL's GPU calls made directly: the floor the device is measured against.
void BM_DirectSdlDraws(benchmark::State& state) {
    if (!bench_support::haveDisplay(state))
        return;
    auto window = platform::createWindow("bench", 64, 64, false);
    // The device accepts SPIR-V only, which is the form the shader helper below passes on. The
    // frames go into a texture, so the window is never attached to this device.
    SDL_GPUDevice* device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, "vulkan");
    if (!device) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Copies the data into a new transfer buffer and lets the caller's record function add the
    // copy command inside a copy pass. The source memory may go once this returns, but nothing
    // reaches the GPU until the command buffer is submitted. The caller owns the returned transfer
    // buffer and must release it.
    auto upload = [&](SDL_GPUCommandBuffer* commands, const void* data, Uint32 bytes, auto&& record) {
        SDL_GPUTransferBufferCreateInfo info{SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD, bytes, 0};
        SDL_GPUTransferBuffer* transfer = SDL_CreateGPUTransferBuffer(device, &info);
        std::memcpy(SDL_MapGPUTransferBuffer(device, transfer, false), data, bytes);
        SDL_UnmapGPUTransferBuffer(device, transfer);
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        record(copy, transfer);
        SDL_EndGPUCopyPass(copy);
        return transfer;
    };

    // All textures and meshes are recorded into this one command buffer and submitted together
    // after the last mesh.
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
    std::vector<SDL_GPUTransferBuffer*> transfers;
    std::vector<SDL_GPUTexture*> textures;
    for (int i = 0; i < kTextures; ++i) {
        SDL_GPUTextureCreateInfo info{};
        info.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
        info.width = info.height = 8;
        info.layer_count_or_depth = info.num_levels = 1;
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device, &info);
        std::vector<unsigned char> pixels = texturePixels(i);
        transfers.push_back(upload(commands, pixels.data(), static_cast<Uint32>(pixels.size()),
                                   [&](SDL_GPUCopyPass* copy, SDL_GPUTransferBuffer* transfer) {
                                       // Zero for the row length and the row count tells SDL that
                                       // the pixels are tightly packed, taking the region's own
                                       // size.
                                       SDL_GPUTextureTransferInfo source{transfer, 0, 0, 0};
                                       SDL_GPUTextureRegion region{texture, 0, 0, 0, 0, 0, 8, 8, 1};
                                       SDL_UploadToGPUTexture(copy, &source, &region, false);
                                   }));
        textures.push_back(texture);
    }
    struct Mesh {
        SDL_GPUBuffer* vertices;
        SDL_GPUBuffer* indices;
    };
    std::vector<Mesh> meshes;
    // Creates a buffer of exactly the given size and records its upload. The transfer buffer joins
    // the shared list, so that it can be released after the submit.
    auto makeBuffer = [&](SDL_GPUBufferUsageFlags usage, const void* data, Uint32 bytes) {
        SDL_GPUBufferCreateInfo info{usage, bytes, 0};
        SDL_GPUBuffer* buffer = SDL_CreateGPUBuffer(device, &info);
        transfers.push_back(upload(commands, data, bytes, [&](SDL_GPUCopyPass* copy, SDL_GPUTransferBuffer* transfer) {
            SDL_GPUTransferBufferLocation source{transfer, 0};
            SDL_GPUBufferRegion region{buffer, 0, bytes};
            SDL_UploadToGPUBuffer(copy, &source, &region, false);
        }));
        return buffer;
    };
    for (int i = 0; i < kDraws; ++i) {
        std::vector<gfx::Vertex> vertices = smallQuad(i);
        meshes.push_back({makeBuffer(SDL_GPU_BUFFERUSAGE_VERTEX, vertices.data(), 4 * sizeof(gfx::Vertex)),
                          makeBuffer(SDL_GPU_BUFFERUSAGE_INDEX, kIndices.data(), 12)});
    }
    SDL_SubmitGPUCommandBuffer(commands);
    // The uploads finish here, before the timed loop, so the first frame does not share the GPU
    // with them.
    SDL_WaitForGPUIdle(device);
    for (SDL_GPUTransferBuffer* transfer : transfers)
        SDL_ReleaseGPUTransferBuffer(device, transfer);

    // The counts given here must match what the draw loop supplies: one uniform block for each
    // stage and, for the fragment stage, six samplers.
    auto shader = [&](SDL_GPUShaderStage stage, const gfx::ShaderCode& code, Uint32 samplers) {
        SDL_GPUShaderCreateInfo info{};
        info.code = code.spirv;
        info.code_size = code.spirvSize;
        info.entrypoint = stage == SDL_GPU_SHADERSTAGE_VERTEX ? "VSMain" : "PSMain";
        info.format = SDL_GPU_SHADERFORMAT_SPIRV;
        info.stage = stage;
        info.num_samplers = samplers;
        info.num_uniform_buffers = 1;
        return SDL_CreateGPUShader(device, &info);
    };
    SDL_GPUShader* vertexShader = shader(SDL_GPU_SHADERSTAGE_VERTEX, gfx::kModelVertex, 0);
    // Takes the Unlit program, the same shading the device's draw calls ask for, so both paths run
    // the same kind of fragment work.
    SDL_GPUShader* fragmentShader = shader(SDL_GPU_SHADERSTAGE_FRAGMENT, gfx::kModelFragments[gfx::Unlit], 6);
    SDL_GPUVertexBufferDescription buffer{0, sizeof(gfx::Vertex), SDL_GPU_VERTEXINPUTRATE_VERTEX, 0};
    // The offsets 0, 12, 24, 28 and 36 are written out by hand, while the stride above follows
    // sizeof(gfx::Vertex). A change to the fields of gfx::Vertex must be carried over here as
    // well.
    SDL_GPUVertexAttribute attributes[5] = {
        {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 0},      {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 12},
        {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 24}, {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 28},
        {4, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 36},
    };
    SDL_GPUColorTargetDescription colourTarget{};
    // The colour and depth formats of the pipeline have to equal those of the textures the render
    // pass uses, which are created below.
    colourTarget.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    SDL_GPUGraphicsPipelineCreateInfo info{};
    info.vertex_shader = vertexShader;
    info.fragment_shader = fragmentShader;
    info.vertex_input_state = {&buffer, 1, attributes, 5};
    info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
    info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_BACK;
    info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_CLOCKWISE;
    info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
    info.depth_stencil_state.enable_depth_test = true;
    info.depth_stencil_state.enable_depth_write = true;
    info.target_info.color_target_descriptions = &colourTarget;
    info.target_info.num_color_targets = 1;
    info.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D16_UNORM;
    info.target_info.has_depth_stencil_target = true;
    SDL_GPUGraphicsPipeline* pipeline = SDL_CreateGPUGraphicsPipeline(device, &info);

    SDL_GPUTextureCreateInfo targetInfo{};
    targetInfo.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
    targetInfo.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
    targetInfo.width = targetInfo.height = kTargetSize;
    targetInfo.layer_count_or_depth = targetInfo.num_levels = 1;
    SDL_GPUTexture* target = SDL_CreateGPUTexture(device, &targetInfo);
    // Only format and usage change, so the depth texture keeps the size of the colour target; both
    // are attached to the same pass.
    targetInfo.format = SDL_GPU_TEXTUREFORMAT_D16_UNORM;
    targetInfo.usage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
    SDL_GPUTexture* depth = SDL_CreateGPUTexture(device, &targetInfo);
    SDL_GPUSamplerCreateInfo samplerInfo{};
    samplerInfo.min_filter = samplerInfo.mag_filter = SDL_GPU_FILTER_LINEAR;
    samplerInfo.max_lod = 1000;
    SDL_GPUSampler* sampler = SDL_CreateGPUSampler(device, &samplerInfo);

    // The uniform blocks the programs read, filled once: the direct path pushes them unchanged.
    std::vector<unsigned char> vertexUniforms(464, 0), fragmentUniforms(528, 0);
    // The two identity matrices at bytes 0 and 64 leave the quad positions unchanged. The offsets
    // and the sizes 464 and 528 follow the layout of the shaders' uniform blocks, and the sizes
    // appear again in the push calls. Bytes not written here stay zero.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float uvTransform[4] = {1, 1, 0, 0};
    const float tint[4] = {1, 1, 1, 1};
    std::memcpy(vertexUniforms.data(), identity, 64);
    std::memcpy(vertexUniforms.data() + 64, identity, 64);
    std::memcpy(vertexUniforms.data() + 144, uvTransform, 16);
    std::memcpy(fragmentUniforms.data(), tint, 16);

    for (auto _ : state) {
        // Submitting ends the life of a command buffer, so each frame acquires a new one.
        SDL_GPUCommandBuffer* frame = SDL_AcquireGPUCommandBuffer(device);
        SDL_GPUColorTargetInfo colour{};
        colour.texture = target;
        colour.load_op = SDL_GPU_LOADOP_CLEAR;
        colour.store_op = SDL_GPU_STOREOP_STORE;
        SDL_GPUDepthStencilTargetInfo depthInfo{};
        depthInfo.texture = depth;
        // Depth is cleared to the far end, so quads at depth 0.5 pass the less-or-equal test.
        depthInfo.clear_depth = 1;
        depthInfo.load_op = SDL_GPU_LOADOP_CLEAR;
        depthInfo.store_op = SDL_GPU_STOREOP_STORE;
        SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(frame, &colour, 1, &depthInfo);
        SDL_BindGPUGraphicsPipeline(pass, pipeline);
        for (int i = 0; i < kDraws; ++i) {
            SDL_GPUBufferBinding vertexBinding{meshes[i].vertices, 0};
            SDL_BindGPUVertexBuffers(pass, 0, &vertexBinding, 1);
            SDL_GPUBufferBinding indexBinding{meshes[i].indices, 0};
            SDL_BindGPUIndexBuffer(pass, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_16BIT);
            SDL_GPUTextureSamplerBinding slots[6];
            // The program declares six samplers and SDL wants each of them bound, so one texture
            // fills all six slots.
            for (auto& slot : slots)
                slot = {textures[i % kTextures], sampler};
            SDL_BindGPUFragmentSamplers(pass, 0, slots, 6);
            // Pushed again for every draw although the contents never change, so that the cost of
            // the pushes is part of each measured draw.
            SDL_PushGPUVertexUniformData(frame, 0, vertexUniforms.data(), 464);
            SDL_PushGPUFragmentUniformData(frame, 0, fragmentUniforms.data(), 528);
            SDL_DrawGPUIndexedPrimitives(pass, 6, 1, 0, 0, 0);
        }
        SDL_EndGPURenderPass(pass);
        SDL_SubmitGPUCommandBuffer(frame);
        state.PauseTiming();
        // The wait keeps frames from piling up on the GPU. It lies in the paused stretch, like the
        // read-back in the device benchmark.
        SDL_WaitForGPUIdle(device);
        state.ResumeTiming();
    }
    setPerDraw(state);

    // Nothing may still be in use by the GPU when the releases below begin.
    SDL_WaitForGPUIdle(device);
    for (const Mesh& mesh : meshes) {
        SDL_ReleaseGPUBuffer(device, mesh.vertices);
        SDL_ReleaseGPUBuffer(device, mesh.indices);
    }
    for (SDL_GPUTexture* texture : textures)
        SDL_ReleaseGPUTexture(device, texture);
    SDL_ReleaseGPUTexture(device, target);
    SDL_ReleaseGPUTexture(device, depth);
    SDL_ReleaseGPUSampler(device, sampler);
    SDL_ReleaseGPUGraphicsPipeline(device, pipeline);
    SDL_ReleaseGPUShader(device, vertexShader);
    SDL_ReleaseGPUShader(device, fragmentShader);
    // Destroyed last, since each release above needs the device; the window outlives it until the
    // function returns.
    SDL_DestroyGPUDevice(device);
}
BENCHMARK(BM_DirectSdlDraws)->Unit(benchmark::kMillisecond);

}  // namespace
