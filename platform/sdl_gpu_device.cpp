// The GPU device on SDL 3's GPU API: textures, meshes, samplers and pipelines by handle, frames
// drawn into an offscreen colour target and presented to the window with the brightness pass.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

#include "core/log.h"
#include "platform/gfx_device.h"
#include "platform/gpu_buffers.h"
#include "platform/shader_programs.h"
#include "platform/window.h"

namespace gfx {
namespace {

using Vec4 = std::array<float, 4>;

constexpr SDL_GPUTextureFormat kColourFormat = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
constexpr std::uint32_t kMaxVertices = 65536;

[[noreturn]] void fail(const std::string& call) { throw std::runtime_error(call + ": " + SDL_GetError()); }

struct VertexUniforms {
    core::Mat4 modelViewProjection;
    core::Mat4 model;
    Vec4 vertexOptions{};
    Vec4 uvTransform{};
    std::array<Vec4, 4> sway{};
    Vec4 swayWeights{};
    core::Mat4 viewProjection;
    Vec4 spriteX{};
    Vec4 spriteY{};
    Vec4 frameSize{};
    std::array<Vec4, 4> cornerColours{};
};
static_assert(sizeof(VertexUniforms) == 416);

struct FragmentUniforms {
    Vec4 tint{};
    Vec4 lightDirection{};
    Vec4 options{};
    Vec4 cameraPosition{};
    Vec4 glassFresnel{};
    Vec4 glassFade{};
    Vec4 paintMetallic{};
    Vec4 paintPearl{};
    Vec4 ambient{};
    std::array<Vec4, 3> atmosphereLight{};
    std::array<Vec4, 3> atmosphereDir{};
    Vec4 fogColour{};
    Vec4 fogParams{};
    Vec4 secondUvScale{};
    Vec4 clipEllipse{};
    Vec4 treeDiffuse{};
    Vec4 treeAmbient{};
    Vec4 cloudU{};
    Vec4 cloudV{};
    Vec4 cloudOn{};
    Vec4 water{};
    Vec4 waterFrame{};
    Vec4 writtenAlpha{};
    Vec4 roadNight{};
    Vec4 lightModel{};
    Vec4 lightParams{};
    Vec4 seaLayer{};
    Vec4 seaSky{};
    Vec4 seaSun{};
};
static_assert(sizeof(FragmentUniforms) == 528);

Vec4 vec4(const std::array<float, 3>& v, float w) { return {v[0], v[1], v[2], w}; }
Vec4 vec4(const std::array<float, 2>& v, float z, float w) { return {v[0], v[1], z, w}; }

core::Vec3 normalised(core::Vec3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > 0)
        v = {v.x / length, v.y / length, v.z / length};
    return v;
}

core::Vec3 cross(core::Vec3 a, core::Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The bytes a level of this format and size takes, tightly packed.
std::uint64_t levelBytes(TextureFormat format, std::uint64_t width, std::uint64_t height) {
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

TextureFormat knownFormat(TextureFormat format) {
    return format == BC1 || format == BC2 || format == BC3 ? format : RGBA8;
}

// Why a texture's levels cannot be uploaded, or empty when they can: each face must carry the
// same mip chain, each level the exact bytes of its format and size, and a cube square faces.
std::string checkFaces(TextureFormat format, const std::vector<std::vector<TextureLevel>>& faces) {
    const std::vector<TextureLevel>& first = faces[0];
    std::uint32_t width = first[0].width;
    std::uint32_t height = first[0].height;
    if (width == 0 || height == 0)
        return "level 0 is empty";
    if (faces.size() == 6 && width != height)
        return "cube faces are not square";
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
            std::uint32_t w = std::max(1u, width >> j);
            std::uint32_t h = std::max(1u, height >> j);
            std::string where = "face " + std::to_string(f) + " level " + std::to_string(j);
            if (level.width != w || level.height != h)
                return where + " is " + std::to_string(level.width) + " x " + std::to_string(level.height) +
                       ", expected " + std::to_string(w) + " x " + std::to_string(h);
            std::uint64_t expected = levelBytes(format, w, h);
            if (level.size != expected || !level.pixels)
                return where + " has " + std::to_string(level.pixels ? level.size : 0) + " bytes, expected " +
                       std::to_string(expected);
        }
    }
    return "";
}

struct SamplerKey {
    Sampler value;
    bool operator<(const SamplerKey& other) const {
        const Sampler& a = value;
        const Sampler& b = other.value;
        return std::tie(a.minFilter, a.magFilter, a.mipFilter, a.addressU, a.addressV, a.lodBias) <
               std::tie(b.minFilter, b.magFilter, b.mipFilter, b.addressU, b.addressV, b.lodBias);
    }
};

class SdlGpuDevice final : public Device {
public:
    explicit SdlGpuDevice(platform::Window& window) {
        window_ = static_cast<SDL_Window*>(window.nativeHandle());
        try {
            open();
        } catch (...) {
            close();
            throw;
        }
    }

    ~SdlGpuDevice() override { close(); }

    unsigned createTexture(TextureFormat format, const std::vector<TextureLevel>& levels) override {
        if (levels.empty())
            return 0;
        return upload({levels}, format);
    }

    unsigned createCubeTexture(TextureFormat format, const std::vector<std::vector<TextureLevel>>& faces) override {
        if (faces.size() != 6) {
            core::log(2, "gfx: cube texture refused: " + std::to_string(faces.size()) + " faces");
            return 0;
        }
        return upload(faces, format);
    }

    unsigned createRenderCube(unsigned size) override {
        SDL_GPUTextureCreateInfo info{};
        info.type = SDL_GPU_TEXTURETYPE_CUBE;
        info.format = kColourFormat;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
        info.width = info.height = std::max(size, 1u);
        info.layer_count_or_depth = 6;
        info.num_levels = 1;
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device_, &info);
        if (!texture)
            fail("SDL_CreateGPUTexture (render cube)");
        unsigned handle = nextHandle_++;
        textures_[handle] = Texture{texture, std::uint64_t{info.width} * info.height * 24, Texture::RenderCube,
                                    info.width, info.height, RGBA8};
        return handle;
    }

    unsigned createRenderTexture(unsigned width, unsigned height) override {
        SDL_GPUTextureCreateInfo info{};
        info.type = SDL_GPU_TEXTURETYPE_2D;
        info.format = kColourFormat;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
        info.width = std::max(width, 1u);
        info.height = std::max(height, 1u);
        info.layer_count_or_depth = 1;
        info.num_levels = 1;
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device_, &info);
        if (!texture)
            fail("SDL_CreateGPUTexture (render texture)");
        unsigned handle = nextHandle_++;
        textures_[handle] = Texture{texture, std::uint64_t{info.width} * info.height * 4, Texture::RenderTexture,
                                    info.width, info.height, RGBA8};
        return handle;
    }

    void destroyTexture(unsigned handle) override {
        auto it = textures_.find(handle);
        if (it == textures_.end())
            return;
        SDL_ReleaseGPUTexture(device_, it->second.texture);
        textures_.erase(it);
    }

    void updateTexture(unsigned handle, const TextureLevel& level) override {
        auto it = textures_.find(handle);
        if (it == textures_.end() || !level.pixels || level.size == 0)
            return;
        const Texture& target = it->second;
        std::uint64_t expected = levelBytes(target.format, level.width, level.height);
        if (level.width == 0 || level.height == 0 || level.width > target.width || level.height > target.height ||
            level.size != expected) {
            core::log(2, "gfx: texture update refused: " + std::to_string(level.width) + " x " +
                             std::to_string(level.height) + " with " + std::to_string(level.size) + " bytes into " +
                             std::to_string(target.width) + " x " + std::to_string(target.height));
            return;
        }
        SDL_GPUTransferBuffer* transfer = makeTransfer(level.size, "SDL_CreateGPUTransferBuffer");
        copyInto(transfer, {level});
        SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands) {
            SDL_ReleaseGPUTransferBuffer(device_, transfer);
            fail("SDL_AcquireGPUCommandBuffer");
        }
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        SDL_GPUTextureTransferInfo source{};
        source.transfer_buffer = transfer;
        SDL_GPUTextureRegion region{};
        region.texture = target.texture;
        region.w = level.width;
        region.h = level.height;
        region.d = 1;
        // Cycling keeps the old contents for draws already recorded.
        SDL_UploadToGPUTexture(copy, &source, &region, true);
        SDL_EndGPUCopyPass(copy);
        SDL_SubmitGPUCommandBuffer(commands);
        SDL_ReleaseGPUTransferBuffer(device_, transfer);
    }

    unsigned createMesh(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) override {
        unsigned handle = nextHandle_++;
        Mesh mesh;
        if (!vertices.empty() && !indices.empty() && checkMesh(handle, vertices, indices))
            fill(mesh, vertices, indices);
        meshes_[handle] = mesh;
        return handle;
    }

    unsigned createStreamMesh() override {
        unsigned handle = nextHandle_++;
        meshes_[handle] = Mesh{};
        return handle;
    }

    void updateStreamMesh(unsigned handle, const std::vector<Vertex>& vertices,
                          const std::vector<std::uint16_t>& indices) override {
        auto it = meshes_.find(handle);
        if (it == meshes_.end())
            return;
        Mesh& mesh = it->second;
        buffers_->release(mesh.vertices);
        buffers_->release(mesh.indices);
        mesh = Mesh{};
        if (!vertices.empty() && !indices.empty() && checkMesh(handle, vertices, indices))
            fill(mesh, vertices, indices);
    }

    void destroyMesh(unsigned handle) override {
        auto it = meshes_.find(handle);
        if (it == meshes_.end())
            return;
        buffers_->release(it->second.vertices);
        buffers_->release(it->second.indices);
        meshes_.erase(it);
    }

    bool beginFrame(const FrameParams& params) override {
        if (commands_)
            return false;  // a frame is already open
        buffers_->beginFrame();
        commands_ = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands_)
            fail("SDL_AcquireGPUCommandBuffer");

        float aspect = 1;
        ownDepth_ = false;
        layer_ = 0;
        auto cube = textures_.find(params.cubeTarget);
        auto render = textures_.find(params.renderTarget);
        if (params.cubeTarget && cube != textures_.end() && cube->second.kind == Texture::RenderCube) {
            colour_ = cube->second.texture;
            layer_ = std::min(params.cubeFace, 5u);
            targetWidth_ = targetHeight_ = cube->second.width;
            depth_ = offscreenDepth(targetWidth_, targetHeight_);
        } else if (params.renderTarget && render != textures_.end() && render->second.kind == Texture::RenderTexture) {
            colour_ = render->second.texture;
            targetWidth_ = render->second.width;
            targetHeight_ = render->second.height;
            aspect = targetHeight_ ? static_cast<float>(targetWidth_) / targetHeight_ : 1.0f;
            if (params.shareDepth && frameColour_ && targetWidth_ == frameWidth_ && targetHeight_ == frameHeight_) {
                depth_ = frameDepth_;
                ownDepth_ = true;
            } else {
                depth_ = offscreenDepth(targetWidth_, targetHeight_);
            }
        } else {
            Uint32 width = 0, height = 0;
            if (!SDL_WaitAndAcquireGPUSwapchainTexture(commands_, window_, &swapchain_, &width, &height)) {
                SDL_SubmitGPUCommandBuffer(commands_);
                commands_ = nullptr;
                fail("SDL_WaitAndAcquireGPUSwapchainTexture");
            }
            if (!swapchain_) {
                SDL_SubmitGPUCommandBuffer(commands_);
                commands_ = nullptr;
                return false;
            }
            if (!frameColour_ || frameWidth_ != width || frameHeight_ != height)
                makeFrameTargets(width, height);
            colour_ = frameColour_;
            depth_ = frameDepth_;
            ownDepth_ = true;
            targetWidth_ = width;
            targetHeight_ = height;
            aspect = height ? static_cast<float>(width) / height : 1.0f;
        }
        if (params.cubeTarget == 0 && params.renderTarget == 0)
            frameAspect_ = aspect;
        viewStep(params, aspect);
        frameView_ = params;
        frameViewAspect_ = aspect;
        viewport_ = {0, 0, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_)};
        clearColour_ = params.clearColour;
        beginPass(true, true, true);
        return true;
    }

    void draw(const DrawCall& call) override {
        ++draws_;
        auto found = meshes_.find(call.mesh);
        if (found == meshes_.end() || !pass_ || !found->second.vertices || call.indexCount == 0)
            return;
        Mesh& mesh = found->second;
        if (call.shading >= kShadingCount)
            return;
        if (std::uint64_t{call.firstIndex} + call.indexCount > mesh.indexCount) {
            if (!mesh.warned)
                core::log(2, "gfx: draw of mesh " + std::to_string(call.mesh) + " skipped: indices " +
                                 std::to_string(call.firstIndex) + " + " + std::to_string(call.indexCount) +
                                 " past its " + std::to_string(mesh.indexCount));
            mesh.warned = true;
            return;
        }

        bool occlusion = call.occlusionTest && ownDepth_ && call.blend == AlphaAdd && !call.screenSpace;
        unsigned blend;
        unsigned variant;
        if (call.screenSpace) {
            blend = call.blend == Opaque || call.blend == AlphaAdd ? call.blend : Blend;
            variant = call.twoSided ? 3 : 4;
        } else if (occlusion || (call.blend == AlphaAdd && !call.depthTested)) {
            blend = AlphaAdd;
            variant = occlusion ? 7 : 6;
        } else {
            blend = call.blend;
            variant = call.lines ? 2 : call.twoSided ? 1 : call.mirrored != view_.mirrored ? 5 : 0;
        }
        SDL_GPUGraphicsPipeline* pipeline = pipelineFor(blend, variant, call.shading);
        if (!pipeline)
            return;

        if (withDepth_ == occlusion)
            beginPass(false, false, !occlusion);
        if (pipeline != boundPipeline_) {
            SDL_BindGPUGraphicsPipeline(pass_, pipeline);
            boundPipeline_ = pipeline;
        }
        setScissor(call);

        SDL_GPUBufferBinding vertexBinding{mesh.vertices, 0};
        SDL_BindGPUVertexBuffers(pass_, 0, &vertexBinding, 1);
        SDL_GPUBufferBinding indexBinding{mesh.indices, 0};
        SDL_BindGPUIndexBuffer(pass_, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_16BIT);

        SDL_GPUTextureSamplerBinding slots[6];
        slots[0] = {plainTexture(call.albedo, white_), cachedSampler(0, call.albedoSampler)};
        slots[1] = {plainTexture(call.second, white_), cachedSampler(1, call.secondSampler)};
        slots[2] = {cubeTexture(call.environment ? call.environment : view_.environment), linearClamp_};
        slots[3] = {plainTexture(call.detail, white_), linearRepeat_};
        slots[4] = {plainTexture(view_.cloudTexture, white_), linearRepeat_};
        slots[5] = {plainTexture(view_.reflection, black_), linearClamp_};
        SDL_BindGPUFragmentSamplers(pass_, 0, slots, 6);
        if (occlusion) {
            SDL_GPUTextureSamplerBinding depth{depth_, nearestClamp_};
            SDL_BindGPUVertexSamplers(pass_, 0, &depth, 1);
        }

        VertexUniforms vertex = vertexUniforms(call, occlusion);
        FragmentUniforms fragment = fragmentUniforms(call);
        SDL_PushGPUVertexUniformData(commands_, 0, &vertex, sizeof vertex);
        SDL_PushGPUFragmentUniformData(commands_, 0, &fragment, sizeof fragment);
        SDL_DrawGPUIndexedPrimitives(pass_, call.indexCount, 1, call.firstIndex, 0, 0);
    }

    void endFrame() override {
        if (!commands_)
            return;
        if (pass_) {
            SDL_EndGPURenderPass(pass_);
            pass_ = nullptr;
        }
        if (swapchain_)
            present();
        buffers_->submit();
        SDL_SubmitGPUCommandBuffer(commands_);
        commands_ = nullptr;
        swapchain_ = nullptr;
    }

    void setBrightness(float brightness) override { brightness_ = std::clamp(brightness, 0.0f, 1.0f); }

    void beginView(const FrameParams& params, const float rect[4]) override {
        if (!pass_)
            return;
        viewport_ = {rect[0] * targetWidth_, rect[1] * targetHeight_, std::max(rect[2] * targetWidth_, 1.0f),
                     std::max(rect[3] * targetHeight_, 1.0f)};
        viewStep(params, viewport_[2] / viewport_[3]);
        savedOwnDepth_ = ownDepth_;
        ownDepth_ = false;
        beginPass(false, true, true);
    }

    void endView() override {
        if (!pass_)
            return;
        viewport_ = {0, 0, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_)};
        viewStep(frameView_, frameViewAspect_);
        ownDepth_ = savedOwnDepth_;
        beginPass(false, false, true);
    }

    float frameAspect() const override { return frameAspect_; }

    Capture captureFrame() override {
        if (!frameColour_)
            return {};
        return download(frameColour_, frameWidth_, frameHeight_);
    }

    Capture readTexture(unsigned handle) override {
        auto it = textures_.find(handle);
        if (it == textures_.end() || it->second.kind != Texture::RenderTexture)
            return {};
        return download(it->second.texture, it->second.width, it->second.height);
    }

    Cost takeCost() override {
        Cost cost{0, 0, draws_};
        draws_ = 0;
        return cost;
    }

    unsigned drawsSoFar() const override { return draws_; }

    Held holding() const override {
        Held held;
        for (const auto& [handle, texture] : textures_) {
            ++held.textures;
            held.textureBytes += texture.bytes;
        }
        for (const auto& [handle, mesh] : meshes_) {
            ++held.meshes;
            held.meshBytes += mesh.bytes;
        }
        return held;
    }

private:
    struct Texture {
        enum Kind { Plain, Cube, RenderCube, RenderTexture };
        SDL_GPUTexture* texture = nullptr;
        std::uint64_t bytes = 0;
        Kind kind = Plain;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TextureFormat format = RGBA8;
    };

    struct Mesh {
        SDL_GPUBuffer* vertices = nullptr;
        SDL_GPUBuffer* indices = nullptr;
        std::uint64_t bytes = 0;
        std::uint32_t indexCount = 0;
        bool warned = false;
    };

    // What the view step derives from a FrameParams.
    struct View {
        core::Mat4 viewProjection;
        core::Vec3 right;
        core::Vec3 up;
        core::Vec3 forward;
        core::Vec3 lightDirection;
        core::Vec3 eye;
        float debugView = 0;
        bool lit = false;
        Atmosphere atmosphere;
        std::uint32_t environment = 0;
        std::uint32_t cloudTexture = 0;
        Vec4 cloudU{};
        Vec4 cloudV{};
        std::uint32_t reflection = 0;
        std::array<float, 3> waterFrame{};
        bool mirrored = false;
    };

    void open() {
        SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_SHADERS_SPIRV_BOOLEAN, true);
        // No DXIL form is built, so the device does not offer it.
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_SHADERS_DXIL_BOOLEAN, false);
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_SHADERS_MSL_BOOLEAN, true);
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_DEBUGMODE_BOOLEAN, false);
        const char* driverHint = SDL_GetHint(SDL_HINT_GPU_DRIVER);
        if (!driverHint || !*driverHint) {
            SDL_SetStringProperty(props, SDL_PROP_GPU_DEVICE_CREATE_NAME_STRING, "vulkan");
            if (!SDL_GPUSupportsProperties(props))
                SDL_ClearProperty(props, SDL_PROP_GPU_DEVICE_CREATE_NAME_STRING);
        }
        device_ = SDL_CreateGPUDeviceWithProperties(props);
        SDL_DestroyProperties(props);
        if (!device_)
            fail("SDL_CreateGPUDevice");
        if (!SDL_ClaimWindowForGPUDevice(device_, window_))
            fail("SDL_ClaimWindowForGPUDevice");
        claimed_ = true;
        buffers_ = std::make_unique<GpuBuffers>(device_);
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "gfx: SDL GPU backend '%s'", SDL_GetGPUDeviceDriver(device_));

        depthFormat_ = SDL_GPUTextureSupportsFormat(device_, SDL_GPU_TEXTUREFORMAT_D32_FLOAT, SDL_GPU_TEXTURETYPE_2D,
                                                    SDL_GPU_TEXTUREUSAGE_SAMPLER |
                                                        SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET)
                           ? SDL_GPU_TEXTUREFORMAT_D32_FLOAT
                           : SDL_GPU_TEXTUREFORMAT_D16_UNORM;

        const unsigned char white[4] = {255, 255, 255, 255};
        const unsigned char black[4] = {0, 0, 0, 0};
        TextureLevel whiteLevel{1, 1, white, 4};
        TextureLevel blackLevel{1, 1, black, 4};
        white_ = textures_.at(createTexture(RGBA8, {whiteLevel})).texture;
        blackCube_ = textures_.at(createCubeTexture(RGBA8, std::vector<std::vector<TextureLevel>>(6, {blackLevel}))).texture;
        black_ = textures_.at(createTexture(RGBA8, {blackLevel})).texture;
        linearRepeat_ = samplerFor(Sampler{Linear, Linear, Linear, Repeat, Repeat, 0});
        linearClamp_ = samplerFor(Sampler{Linear, Linear, Linear, Clamp, Clamp, 0});
        nearestClamp_ = samplerFor(Sampler{Nearest, Nearest, Nearest, Clamp, Clamp, 0});
    }

    void close() {
        if (!device_)
            return;
        if (commands_)
            SDL_CancelGPUCommandBuffer(commands_);
        SDL_WaitForGPUIdle(device_);
        for (auto& [handle, texture] : textures_)
            SDL_ReleaseGPUTexture(device_, texture.texture);
        textures_.clear();
        if (buffers_) {
            for (auto& [handle, mesh] : meshes_) {
                buffers_->release(mesh.vertices);
                buffers_->release(mesh.indices);
            }
            meshes_.clear();
            buffers_->releaseAll();
        }
        for (auto& [key, sampler] : samplers_)
            SDL_ReleaseGPUSampler(device_, sampler);
        for (auto& [key, pipeline] : pipelines_)
            if (pipeline)
                SDL_ReleaseGPUGraphicsPipeline(device_, pipeline);
        for (SDL_GPUShader* shader : modelShaders_)
            if (shader)
                SDL_ReleaseGPUShader(device_, shader);
        if (presentPipeline_)
            SDL_ReleaseGPUGraphicsPipeline(device_, presentPipeline_);
        if (frameDepth_)
            SDL_ReleaseGPUTexture(device_, frameDepth_);
        for (auto& [size, depth] : offscreenDepths_)
            SDL_ReleaseGPUTexture(device_, depth);
        if (frameColour_)
            SDL_ReleaseGPUTexture(device_, frameColour_);
        buffers_.reset();
        if (claimed_)
            SDL_ReleaseWindowFromGPUDevice(device_, window_);
        SDL_DestroyGPUDevice(device_);
        device_ = nullptr;
    }

    SDL_GPUTransferBuffer* makeTransfer(std::uint64_t bytes, const char* call) {
        SDL_GPUTransferBufferCreateInfo info{};
        info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
        info.size = static_cast<Uint32>(bytes);
        SDL_GPUTransferBuffer* transfer = SDL_CreateGPUTransferBuffer(device_, &info);
        if (!transfer)
            fail(call);
        return transfer;
    }

    // Copies the levels one after another into a transfer buffer; releases it on failure.
    void copyInto(SDL_GPUTransferBuffer* transfer, const std::vector<TextureLevel>& levels) {
        auto* mapped = static_cast<unsigned char*>(SDL_MapGPUTransferBuffer(device_, transfer, false));
        if (!mapped) {
            SDL_ReleaseGPUTransferBuffer(device_, transfer);
            fail("SDL_MapGPUTransferBuffer");
        }
        for (const TextureLevel& level : levels) {
            std::memcpy(mapped, level.pixels, level.size);
            mapped += level.size;
        }
        SDL_UnmapGPUTransferBuffer(device_, transfer);
    }

    unsigned upload(const std::vector<std::vector<TextureLevel>>& faces, TextureFormat format) {
        if (faces[0].empty())
            return 0;
        format = knownFormat(format);
        if (std::string fault = checkFaces(format, faces); !fault.empty()) {
            core::log(2, "gfx: texture refused: " + fault);
            return 0;
        }
        const TextureLevel& top = faces[0][0];
        SDL_GPUTextureCreateInfo info{};
        info.type = faces.size() == 6 ? SDL_GPU_TEXTURETYPE_CUBE : SDL_GPU_TEXTURETYPE_2D;
        info.format = sdlFormat(format);
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
        info.width = top.width;
        info.height = top.height;
        info.layer_count_or_depth = static_cast<Uint32>(faces.size());
        info.num_levels = static_cast<Uint32>(faces[0].size());
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device_, &info);
        if (!texture)
            fail("SDL_CreateGPUTexture");

        std::vector<TextureLevel> all;
        std::uint64_t total = 0;
        for (const auto& face : faces)
            for (const TextureLevel& level : face) {
                all.push_back(level);
                total += level.size;
            }
        SDL_GPUTransferBuffer* transfer = nullptr;
        try {
            transfer = makeTransfer(total, "SDL_CreateGPUTransferBuffer");
            copyInto(transfer, all);
        } catch (...) {
            SDL_ReleaseGPUTexture(device_, texture);
            throw;
        }
        SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands) {
            SDL_ReleaseGPUTransferBuffer(device_, transfer);
            SDL_ReleaseGPUTexture(device_, texture);
            fail("SDL_AcquireGPUCommandBuffer");
        }
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t j = 0; j < faces[i].size(); ++j) {
                const TextureLevel& level = faces[i][j];
                SDL_GPUTextureTransferInfo source{};
                source.transfer_buffer = transfer;
                source.offset = static_cast<Uint32>(offset);
                SDL_GPUTextureRegion region{};
                region.texture = texture;
                region.mip_level = static_cast<Uint32>(j);
                region.layer = static_cast<Uint32>(i);
                region.w = level.width;
                region.h = level.height;
                region.d = 1;
                SDL_UploadToGPUTexture(copy, &source, &region, false);
                offset += level.size;
            }
        SDL_EndGPUCopyPass(copy);
        SDL_SubmitGPUCommandBuffer(commands);
        SDL_ReleaseGPUTransferBuffer(device_, transfer);
        buffers_->inFlight(total);
        unsigned handle = nextHandle_++;
        textures_[handle] = Texture{texture, total, faces.size() == 6 ? Texture::Cube : Texture::Plain, top.width,
                                    top.height, format};
        return handle;
    }

    bool checkMesh(unsigned handle, const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) {
        std::string fault;
        if (vertices.size() > kMaxVertices)
            fault = std::to_string(vertices.size()) + " vertices, at most 65536";
        for (std::uint16_t index : indices)
            if (fault.empty() && index >= vertices.size())
                fault = "index " + std::to_string(index) + " past its " + std::to_string(vertices.size()) + " vertices";
        if (fault.empty())
            return true;
        core::log(2, "gfx: mesh " + std::to_string(handle) + " left empty: " + fault);
        return false;
    }

    void fill(Mesh& mesh, const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) {
        std::uint64_t vertexBytes = vertices.size() * sizeof(Vertex);
        std::uint64_t indexBytes = indices.size() * sizeof(std::uint16_t);
        mesh.vertices = buffers_->create(GpuBuffers::kVertexUsage, vertices.data(), vertexBytes);
        try {
            mesh.indices = buffers_->create(GpuBuffers::kIndexUsage, indices.data(), indexBytes);
        } catch (...) {
            buffers_->release(mesh.vertices);
            mesh = Mesh{};
            throw;
        }
        mesh.bytes = vertexBytes + indexBytes;
        mesh.indexCount = static_cast<std::uint32_t>(indices.size());
    }

    SDL_GPUTexture* plainTexture(unsigned handle, SDL_GPUTexture* fallback) const {
        auto it = textures_.find(handle);
        if (it == textures_.end() || it->second.kind == Texture::Cube || it->second.kind == Texture::RenderCube)
            return fallback;
        return it->second.texture;
    }

    SDL_GPUTexture* cubeTexture(unsigned handle) const {
        auto it = textures_.find(handle);
        if (it == textures_.end() || (it->second.kind != Texture::Cube && it->second.kind != Texture::RenderCube))
            return blackCube_;
        return it->second.texture;
    }

    SDL_GPUSampler* samplerFor(const Sampler& value) {
        auto it = samplers_.find(SamplerKey{value});
        if (it != samplers_.end())
            return it->second;
        SDL_GPUSamplerCreateInfo info{};
        info.min_filter = value.minFilter == Nearest ? SDL_GPU_FILTER_NEAREST : SDL_GPU_FILTER_LINEAR;
        info.mag_filter = value.magFilter == Nearest ? SDL_GPU_FILTER_NEAREST : SDL_GPU_FILTER_LINEAR;
        info.mipmap_mode =
            value.mipFilter == Nearest ? SDL_GPU_SAMPLERMIPMAPMODE_NEAREST : SDL_GPU_SAMPLERMIPMAPMODE_LINEAR;
        info.address_mode_u = value.addressU == Clamp ? SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE
                                                      : SDL_GPU_SAMPLERADDRESSMODE_REPEAT;
        info.address_mode_v = value.addressV == Clamp ? SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE
                                                      : SDL_GPU_SAMPLERADDRESSMODE_REPEAT;
        info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_REPEAT;
        info.mip_lod_bias = value.lodBias;
        info.min_lod = 0;
        info.max_lod = 1000;
        SDL_GPUSampler* sampler = SDL_CreateGPUSampler(device_, &info);
        if (!sampler)
            fail("SDL_CreateGPUSampler");
        samplers_[SamplerKey{value}] = sampler;
        return sampler;
    }

    // Slots 0 and 1 keep the previous draw's sampler when the value is the same.
    SDL_GPUSampler* cachedSampler(int slot, const Sampler& value) {
        if (!lastSampler_[slot] || !(lastSamplerValue_[slot] == value)) {
            lastSampler_[slot] = samplerFor(value);
            lastSamplerValue_[slot] = value;
        }
        return lastSampler_[slot];
    }

    SDL_GPUShader* createShader(SDL_GPUShaderStage stage, const ShaderCode& code, Uint32 samplers,
                                Uint32 uniformBuffers) {
        SDL_GPUShaderFormat formats = SDL_GetGPUShaderFormats(device_);
        SDL_GPUShaderCreateInfo info{};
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
        info.num_samplers = samplers;
        info.num_uniform_buffers = uniformBuffers;
        SDL_GPUShader* shader = SDL_CreateGPUShader(device_, &info);
        if (!shader)
            fail("SDL_CreateGPUShader");
        return shader;
    }

    // Index 0 and 1 the vertex programs (plain, occlusion), 2 + shading the fragment programs.
    SDL_GPUShader* modelShader(std::size_t index) {
        if (!modelShaders_[index]) {
            if (index == 0)
                modelShaders_[index] = createShader(SDL_GPU_SHADERSTAGE_VERTEX, kModelVertex, 0, 1);
            else if (index == 1)
                modelShaders_[index] = createShader(SDL_GPU_SHADERSTAGE_VERTEX, kModelVertexOcclusion, 1, 1);
            else
                modelShaders_[index] = createShader(SDL_GPU_SHADERSTAGE_FRAGMENT, kModelFragments[index - 2], 6, 1);
        }
        return modelShaders_[index];
    }

    SDL_GPUGraphicsPipeline* pipelineFor(unsigned blend, unsigned variant, unsigned shading) {
        auto key = std::make_tuple(blend, variant, shading);
        auto it = pipelines_.find(key);
        if (it != pipelines_.end())
            return it->second;
        SDL_GPUGraphicsPipeline* pipeline = makePipeline(blend, variant, shading);
        if (!pipeline)
            core::log(2, "gfx: no pipeline for shading " + std::to_string(shading) + ", blend " + std::to_string(blend) +
                             ", variant " + std::to_string(variant) + " (its draws are left out): " + SDL_GetError());
        pipelines_[key] = pipeline;
        return pipeline;
    }

    SDL_GPUGraphicsPipeline* makePipeline(unsigned blend, unsigned variant, unsigned shading) {
        SDL_GPUVertexBufferDescription buffer{};
        buffer.slot = 0;
        buffer.pitch = sizeof(Vertex);
        buffer.input_rate = SDL_GPU_VERTEXINPUTRATE_VERTEX;
        SDL_GPUVertexAttribute attributes[5] = {
            {0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 0},
            {1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 12},
            {2, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 24},
            {3, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 28},
            {4, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 36},
        };
        bool depthTest = variant != 3 && variant != 4 && variant != 6 && variant != 7;

        SDL_GPUColorTargetDescription target{};
        target.format = kColourFormat;
        SDL_GPUColorTargetBlendState& state = target.blend_state;
        state.color_blend_op = SDL_GPU_BLENDOP_ADD;
        state.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
        if (blend == Blend || blend == AlphaAdd) {
            state.enable_blend = true;
            state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
            state.dst_color_blendfactor =
                blend == Blend ? SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_GPU_BLENDFACTOR_ONE;
            state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_SRC_ALPHA;
            state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        } else if (blend == Add) {
            state.enable_blend = true;
            state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            state.dst_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
            state.dst_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
        }
        if (blend == Blend && variant != 3 && variant != 4) {
            // World blending keeps the target's alpha.
            state.enable_color_write_mask = true;
            state.color_write_mask = SDL_GPU_COLORCOMPONENT_R | SDL_GPU_COLORCOMPONENT_G | SDL_GPU_COLORCOMPONENT_B;
        }

        SDL_GPUGraphicsPipelineCreateInfo info{};
        info.vertex_shader = modelShader(variant == 7 ? 1 : 0);
        info.fragment_shader = modelShader(2 + shading);
        info.vertex_input_state.vertex_buffer_descriptions = &buffer;
        info.vertex_input_state.num_vertex_buffers = 1;
        info.vertex_input_state.vertex_attributes = attributes;
        info.vertex_input_state.num_vertex_attributes = 5;
        info.primitive_type = variant == 2 ? SDL_GPU_PRIMITIVETYPE_LINELIST : SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
        info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
        info.rasterizer_state.cull_mode = variant == 0 || variant == 4 ? SDL_GPU_CULLMODE_BACK
                                          : variant == 5             ? SDL_GPU_CULLMODE_FRONT
                                                                     : SDL_GPU_CULLMODE_NONE;
        info.rasterizer_state.front_face = SDL_GPU_FRONTFACE_CLOCKWISE;
        info.rasterizer_state.enable_depth_clip = true;
        info.depth_stencil_state.compare_op = SDL_GPU_COMPAREOP_LESS_OR_EQUAL;
        info.depth_stencil_state.enable_depth_test = depthTest;
        info.depth_stencil_state.enable_depth_write = depthTest && (blend == Opaque || blend == AlphaTest);
        info.target_info.color_target_descriptions = &target;
        info.target_info.num_color_targets = 1;
        if (variant != 7) {
            info.target_info.depth_stencil_format = depthFormat_;
            info.target_info.has_depth_stencil_target = true;
        }
        return SDL_CreateGPUGraphicsPipeline(device_, &info);
    }

    SDL_GPUTexture* offscreenDepth(std::uint32_t width, std::uint32_t height) {
        auto key = std::make_pair(width, height);
        auto it = offscreenDepths_.find(key);
        if (it != offscreenDepths_.end())
            return it->second;
        SDL_GPUTextureCreateInfo info{};
        info.type = SDL_GPU_TEXTURETYPE_2D;
        info.format = depthFormat_;
        info.usage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
        info.width = width;
        info.height = height;
        info.layer_count_or_depth = 1;
        info.num_levels = 1;
        SDL_GPUTexture* depth = SDL_CreateGPUTexture(device_, &info);
        if (!depth)
            fail("SDL_CreateGPUTexture (off-screen depth)");
        offscreenDepths_[key] = depth;
        return depth;
    }

    void makeFrameTargets(std::uint32_t width, std::uint32_t height) {
        if (frameColour_)
            SDL_ReleaseGPUTexture(device_, frameColour_);
        if (frameDepth_)
            SDL_ReleaseGPUTexture(device_, frameDepth_);
        frameColour_ = frameDepth_ = nullptr;
        frameWidth_ = frameHeight_ = 0;
        SDL_GPUTextureCreateInfo info{};
        info.type = SDL_GPU_TEXTURETYPE_2D;
        info.format = kColourFormat;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
        info.width = width;
        info.height = height;
        info.layer_count_or_depth = 1;
        info.num_levels = 1;
        frameColour_ = SDL_CreateGPUTexture(device_, &info);
        if (!frameColour_)
            fail("SDL_CreateGPUTexture (colour target)");
        info.format = depthFormat_;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
        frameDepth_ = SDL_CreateGPUTexture(device_, &info);
        if (!frameDepth_)
            fail("SDL_CreateGPUTexture (depth)");
        frameWidth_ = width;
        frameHeight_ = height;
    }

    void beginPass(bool clearColour, bool clearDepth, bool withDepth) {
        if (pass_)
            SDL_EndGPURenderPass(pass_);
        SDL_GPUColorTargetInfo colour{};
        colour.texture = colour_;
        colour.layer_or_depth_plane = layer_;
        colour.clear_color = {clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]};
        colour.load_op = clearColour ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
        colour.store_op = SDL_GPU_STOREOP_STORE;
        SDL_GPUDepthStencilTargetInfo depth{};
        depth.texture = depth_;
        depth.clear_depth = 1.0f;
        depth.load_op = clearDepth ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
        depth.store_op = SDL_GPU_STOREOP_STORE;
        depth.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
        depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
        pass_ = SDL_BeginGPURenderPass(commands_, &colour, 1, withDepth ? &depth : nullptr);
        boundPipeline_ = nullptr;
        scissorSet_ = false;
        withDepth_ = withDepth;
        SDL_GPUViewport viewport{viewport_[0], viewport_[1], viewport_[2], viewport_[3], 0, 1};
        SDL_SetGPUViewport(pass_, &viewport);
    }

    void setScissor(const DrawCall& call) {
        float x = viewport_[0], y = viewport_[1], w = viewport_[2], h = viewport_[3];
        if (call.screenSpace && call.screen.clipRect[2] > 0) {
            x = call.screen.clipRect[0] * targetWidth_;
            y = call.screen.clipRect[1] * targetHeight_;
            w = call.screen.clipRect[2] * targetWidth_;
            h = call.screen.clipRect[3] * targetHeight_;
        }
        auto clampSpan = [](long long start, long long length, long long limit, int& outStart, int& outLength) {
            long long end = start + length;
            long long x0 = std::clamp(start, 0LL, limit);
            long long x1 = std::min(end, limit);
            outStart = static_cast<int>(x0);
            outLength = x0 > end ? 0 : static_cast<int>(std::max(x1 - x0, 0LL));
        };
        SDL_Rect rect;
        clampSpan(static_cast<long long>(x), static_cast<long long>(std::ceil(w)), targetWidth_, rect.x, rect.w);
        clampSpan(static_cast<long long>(y), static_cast<long long>(std::ceil(h)), targetHeight_, rect.y, rect.h);
        if (scissorSet_ && rect.x == scissor_.x && rect.y == scissor_.y && rect.w == scissor_.w && rect.h == scissor_.h)
            return;
        SDL_SetGPUScissor(pass_, &rect);
        scissor_ = rect;
        scissorSet_ = true;
    }

    void viewStep(const FrameParams& params, float aspect) {
        if (params.fovX > 0)
            aspect = std::tan(params.fovX / 2) / std::tan(params.fovY / 2);
        float n = params.nearPlane;
        float f = params.farPlane;
        core::Mat4 projection;
        if (!(params.orthoHalfWidth > 0)) {
            float t = std::tan(params.fovY / 2);
            projection.m = {1 / (t * aspect), 0, 0, 0, 0, 1 / t, 0, 0, 0, 0, f / (f - n), -n * f / (f - n), 0, 0, 1, 0};
        } else {
            projection.m = {1 / params.orthoHalfWidth, 0, 0, 0, 0, 1 / params.orthoHalfHeight, 0, 0, 0, 0, 1 / (f - n),
                            -n / (f - n), 0, 0, 0, 1};
        }
        view_.viewProjection = projection * params.view;
        core::Vec3 forward{params.view.m[8], params.view.m[9], params.view.m[10]};
        view_.forward = forward;
        view_.right = normalised({forward.z, 0, -forward.x});
        view_.up = normalised(cross(forward, view_.right));
        if (params.mirrored)
            view_.up.y = -view_.up.y;
        view_.lightDirection = normalised(params.lightDirection);
        view_.eye = params.eye;
        view_.debugView = static_cast<float>(params.debugView);
        view_.lit = params.lit;
        view_.atmosphere = params.atmosphere;
        view_.environment = params.environment;
        view_.cloudTexture = params.cloudTexture;
        view_.cloudU = params.cloudU;
        view_.cloudV = params.cloudV;
        view_.reflection = params.reflection;
        view_.waterFrame = params.waterFrame;
        view_.mirrored = params.mirrored;
    }

    VertexUniforms vertexUniforms(const DrawCall& call, bool occlusion) const {
        VertexUniforms u;
        u.modelViewProjection = call.screenSpace ? call.model : view_.viewProjection * call.model;
        u.model = call.model;
        float mode = call.shading == Tree ? (call.tree.spriteTree ? 2.0f : 1.0f) : call.shading == Particle ? 3.0f : 0.0f;
        u.vertexOptions = {call.depthBias * 0.0001f, mode, occlusion ? 1.0f : 0.0f,
                           call.screenSpace && call.screen.useCornerColours ? 1.0f : 0.0f};
        u.uvTransform = call.uvTransform;
        bool sprite = call.shading == Tree || call.shading == Particle;
        if (call.shading == Tree) {
            for (int i = 0; i < 4; ++i)
                u.sway[i] = vec4(call.tree.sway[i], 0);
            u.swayWeights = call.tree.swayWeights;
        } else if (call.shading == Particle) {
            u.sway[0] = {static_cast<float>(call.sheet.sheetCells[0]), static_cast<float>(call.sheet.sheetCells[1]),
                         static_cast<float>(call.sheet.sheetChannel), call.sheet.sheetAnimated ? 1.0f : 0.0f};
            u.sway[1] = vec4(call.sheet.sheetAnimation, 0);
        }
        if (sprite || occlusion)
            u.viewProjection = view_.viewProjection;
        else
            u.viewProjection.m.fill(0);
        if (sprite) {
            const auto& m = call.model.m;
            float scale = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
            u.spriteX = {view_.right.x, view_.right.y, view_.right.z, scale};
        }
        if (call.shading == Tree)
            u.spriteY = {view_.up.x, view_.up.y, view_.up.z, 0};
        if (occlusion)
            u.frameSize = {static_cast<float>(targetWidth_), static_cast<float>(targetHeight_), 0, 0};
        if (call.screenSpace && call.screen.useCornerColours)
            u.cornerColours = call.screen.cornerColours;
        return u;
    }

    FragmentUniforms fragmentUniforms(const DrawCall& call) const {
        FragmentUniforms u;
        const Atmosphere& atmosphere = view_.atmosphere;
        u.tint = call.tint;
        u.lightDirection = {view_.lightDirection.x, view_.lightDirection.y, view_.lightDirection.z, 0};
        u.options = {call.blend == AlphaTest ? 128.0f / 255.0f : 0.0f,
                     call.screenSpace ? (call.screen.vertexAlpha ? -1.0f : 0.0f) : view_.debugView,
                     static_cast<float>(call.shading), view_.lit ? 1.0f : 0.0f};
        u.cameraPosition = {view_.eye.x, view_.eye.y, view_.eye.z, 0};
        u.glassFresnel = vec4(call.shading == CarPaint ? call.paint.paintFresnel : call.glass.glassFresnel, 0, 0);
        u.glassFade = {call.glass.glassFadeStart,
                       call.glass.glassFadeEnd > call.glass.glassFadeStart ? 1 / (call.glass.glassFadeEnd - call.glass.glassFadeStart) : 0.0f, 0,
                       call.glass.glassOpacity};
        u.paintMetallic = call.paint.paintMetallic;
        u.paintPearl = call.paint.paintPearl;
        if (view_.lit) {
            u.ambient = vec4(atmosphere.ambient, 0);
            u.atmosphereLight[0] = vec4(call.altLights ? atmosphere.altColour1 : atmosphere.colour1, 0);
            u.atmosphereLight[1] = vec4(call.altLights ? atmosphere.altColour2 : atmosphere.colour2, 0);
            u.atmosphereLight[2] = vec4(atmosphere.colour3, 0);
            u.atmosphereDir[0] = vec4(atmosphere.direction1, 0);
            u.atmosphereDir[1] = vec4(atmosphere.direction2, 0);
            u.atmosphereDir[2] = vec4(atmosphere.direction3, 0);
            bool fog = call.fogged && atmosphere.fogDensity > 0 && !call.screenSpace;
            u.fogColour = vec4(atmosphere.fogColour, fog ? 1.0f : 0.0f);
            u.fogParams = {view_.forward.x, view_.forward.y, view_.forward.z, atmosphere.fogDensity};
        }
        u.secondUvScale = vec4(call.secondUvScale, 0, 0);
        if (call.screenSpace && call.screen.clipRound && call.screen.clipRect[2] > 0) {
            const auto& c = call.screen.clipRect;
            u.clipEllipse = {(c[0] + c[2] / 2) * targetWidth_, (c[1] + c[3] / 2) * targetHeight_,
                             c[2] / 2 * targetWidth_, c[3] / 2 * targetHeight_};
        }
        u.treeDiffuse = vec4(call.tree.treeDiffuse, 0);
        u.treeAmbient = vec4(call.tree.treeAmbient, 0);
        u.cloudU = view_.cloudU;
        u.cloudV = view_.cloudV;
        u.cloudOn = {view_.cloudTexture != 0 ? 1.0f : 0.0f, 0, 0, 0};
        u.water = call.water;
        u.waterFrame = vec4(view_.waterFrame, 0);
        bool writesAlpha = !call.screenSpace &&
                           (call.blend == Opaque || call.blend == AlphaTest || call.blend == OpaqueNoDepthWrite);
        u.writtenAlpha = {writesAlpha ? static_cast<float>(call.alphaMode) : 0.0f, call.environment != 0 ? 1.0f : 0.0f,
                          0, 0};
        u.roadNight = {call.roadNight, 0, 0, 0};
        u.lightModel = {static_cast<float>(call.shading == Sea ? call.sea.seaLightModel : call.light.lightModel), call.light.highlight,
                        call.light.fadeStart, call.light.fadeEnd > call.light.fadeStart ? 1 / (call.light.fadeEnd - call.light.fadeStart) : 0.0f};
        u.lightParams = call.light.lightParams;
        if (call.shading == Sea) {
            u.seaLayer = call.sea.seaLayer;
            u.seaSky = vec4(atmosphere.skyColour, call.sea.seaPhase);
            u.seaSun = {std::clamp(atmosphere.altColour1[0] * 2, 0.0f, 1.0f),
                        std::clamp(atmosphere.altColour1[1] * 2, 0.0f, 1.0f),
                        std::clamp(atmosphere.altColour1[2] * 2, 0.0f, 1.0f), 0};
        }
        return u;
    }

    void present() {
        if (brightness_ == 0.5f) {
            SDL_GPUBlitInfo blit{};
            blit.source.texture = frameColour_;
            blit.source.w = frameWidth_;
            blit.source.h = frameHeight_;
            blit.destination.texture = swapchain_;
            blit.destination.w = frameWidth_;
            blit.destination.h = frameHeight_;
            blit.load_op = SDL_GPU_LOADOP_DONT_CARE;
            blit.filter = SDL_GPU_FILTER_NEAREST;
            SDL_BlitGPUTexture(commands_, &blit);
            return;
        }
        if (!presentPipeline_) {
            SDL_GPUShader* vertex = createShader(SDL_GPU_SHADERSTAGE_VERTEX, kPresentVertex, 0, 0);
            SDL_GPUShader* fragment = nullptr;
            try {
                fragment = createShader(SDL_GPU_SHADERSTAGE_FRAGMENT, kPresentFragment, 1, 1);
            } catch (...) {
                SDL_ReleaseGPUShader(device_, vertex);
                throw;
            }
            SDL_GPUColorTargetDescription target{};
            target.format = SDL_GetGPUSwapchainTextureFormat(device_, window_);
            SDL_GPUGraphicsPipelineCreateInfo info{};
            info.vertex_shader = vertex;
            info.fragment_shader = fragment;
            info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
            info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
            info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
            info.target_info.color_target_descriptions = &target;
            info.target_info.num_color_targets = 1;
            presentPipeline_ = SDL_CreateGPUGraphicsPipeline(device_, &info);
            SDL_ReleaseGPUShader(device_, vertex);
            SDL_ReleaseGPUShader(device_, fragment);
            if (!presentPipeline_)
                fail("SDL_CreateGPUGraphicsPipeline");
        }
        SDL_GPUColorTargetInfo colour{};
        colour.texture = swapchain_;
        colour.load_op = SDL_GPU_LOADOP_DONT_CARE;
        colour.store_op = SDL_GPU_STOREOP_STORE;
        SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands_, &colour, 1, nullptr);
        SDL_BindGPUGraphicsPipeline(pass, presentPipeline_);
        SDL_GPUTextureSamplerBinding frame{frameColour_, nearestClamp_};
        SDL_BindGPUFragmentSamplers(pass, 0, &frame, 1);
        Vec4 ramp{(brightness_ - 0.5f) * 0.15f + 1, 0, 0, 0};
        SDL_PushGPUFragmentUniformData(commands_, 0, &ramp, sizeof ramp);
        SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
        SDL_EndGPURenderPass(pass);
    }

    Capture download(SDL_GPUTexture* texture, std::uint32_t width, std::uint32_t height) {
        std::uint64_t bytes = std::uint64_t{width} * height * 4;
        SDL_GPUTransferBufferCreateInfo info{};
        info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
        info.size = static_cast<Uint32>(bytes);
        SDL_GPUTransferBuffer* transfer = SDL_CreateGPUTransferBuffer(device_, &info);
        if (!transfer)
            fail("SDL_CreateGPUTransferBuffer (download)");
        SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands) {
            SDL_ReleaseGPUTransferBuffer(device_, transfer);
            fail("SDL_AcquireGPUCommandBuffer");
        }
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        SDL_GPUTextureRegion region{};
        region.texture = texture;
        region.w = width;
        region.h = height;
        region.d = 1;
        SDL_GPUTextureTransferInfo destination{};
        destination.transfer_buffer = transfer;
        SDL_DownloadFromGPUTexture(copy, &region, &destination);
        SDL_EndGPUCopyPass(copy);
        SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
        if (fence) {
            SDL_WaitForGPUFences(device_, true, &fence, 1);
            SDL_ReleaseGPUFence(device_, fence);
        }
        auto* mapped = static_cast<const unsigned char*>(SDL_MapGPUTransferBuffer(device_, transfer, false));
        if (!mapped) {
            SDL_ReleaseGPUTransferBuffer(device_, transfer);
            fail("SDL_MapGPUTransferBuffer");
        }
        Capture capture;
        capture.width = width;
        capture.height = height;
        capture.pixels.assign(mapped, mapped + bytes);
        SDL_UnmapGPUTransferBuffer(device_, transfer);
        SDL_ReleaseGPUTransferBuffer(device_, transfer);
        return capture;
    }

    SDL_Window* window_ = nullptr;
    SDL_GPUDevice* device_ = nullptr;
    bool claimed_ = false;
    std::unique_ptr<GpuBuffers> buffers_;
    SDL_GPUTextureFormat depthFormat_ = SDL_GPU_TEXTUREFORMAT_D16_UNORM;

    SDL_GPUTexture* frameColour_ = nullptr;
    SDL_GPUTexture* frameDepth_ = nullptr;
    std::uint32_t frameWidth_ = 0;
    std::uint32_t frameHeight_ = 0;

    // The current pass.
    SDL_GPUTexture* colour_ = nullptr;
    std::uint32_t layer_ = 0;
    SDL_GPUTexture* depth_ = nullptr;
    std::array<float, 4> clearColour_{};
    bool withDepth_ = false;
    bool ownDepth_ = false;
    bool savedOwnDepth_ = false;
    SDL_GPURenderPass* pass_ = nullptr;
    SDL_GPUCommandBuffer* commands_ = nullptr;
    SDL_GPUTexture* swapchain_ = nullptr;

    FrameParams frameView_;
    float frameViewAspect_ = 1;
    std::array<float, 4> viewport_{};
    std::uint32_t targetWidth_ = 0;
    std::uint32_t targetHeight_ = 0;
    View view_;

    float frameAspect_ = 1;
    float brightness_ = 0.5f;
    unsigned draws_ = 0;

    SDL_GPUGraphicsPipeline* boundPipeline_ = nullptr;
    SDL_Rect scissor_{};
    bool scissorSet_ = false;
    std::array<Sampler, 2> lastSamplerValue_{};
    std::array<SDL_GPUSampler*, 2> lastSampler_{};

    std::map<unsigned, Texture> textures_;
    std::map<unsigned, Mesh> meshes_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, SDL_GPUTexture*> offscreenDepths_;
    std::map<SamplerKey, SDL_GPUSampler*> samplers_;
    std::map<std::tuple<unsigned, unsigned, unsigned>, SDL_GPUGraphicsPipeline*> pipelines_;
    std::array<SDL_GPUShader*, 2 + kShadingCount> modelShaders_{};
    SDL_GPUGraphicsPipeline* presentPipeline_ = nullptr;

    unsigned nextHandle_ = 1;
    SDL_GPUTexture* white_ = nullptr;
    SDL_GPUTexture* blackCube_ = nullptr;
    SDL_GPUTexture* black_ = nullptr;
    SDL_GPUSampler* linearRepeat_ = nullptr;
    SDL_GPUSampler* linearClamp_ = nullptr;
    SDL_GPUSampler* nearestClamp_ = nullptr;
};

}  // namespace

std::unique_ptr<Device> createDevice(platform::Window& window) { return std::make_unique<SdlGpuDevice>(window); }

}  // namespace gfx
