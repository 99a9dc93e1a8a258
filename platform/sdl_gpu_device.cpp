// The GPU device on SDL 3's GPU API: textures, meshes and samplers by handle, frames drawn into an
// offscreen colour target and presented to the window with the brightness pass. Formats, uniform
// packing and pipelines live in their own files (gpu_formats, gpu_uniforms, gpu_pipelines).
#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "core/log.h"
#include "platform/gfx_device.h"
#include "platform/gpu_buffers.h"
#include "platform/gpu_formats.h"
#include "platform/gpu_pipelines.h"
#include "platform/gpu_transfer.h"
#include "platform/gpu_uniforms.h"
#include "platform/window.h"

namespace gfx {
namespace {

// Takes SDL's error text as it stands when this is called, and never returns.
[[noreturn]] void fail(const std::string& call) { throw std::runtime_error(call + ": " + SDL_GetError()); }

// Gives Sampler the ordering that std::map needs. All six fields that samplerFor() reads take
// part, so two values share an SDL sampler only when every one of them matches.
struct SamplerKey {
    Sampler value;
    bool operator<(const SamplerKey& other) const {
        const Sampler& a = value;
        const Sampler& b = other.value;
        return std::tie(a.minFilter, a.magFilter, a.mipFilter, a.addressU, a.addressV, a.lodBias) <
               std::tie(b.minFilter, b.magFilter, b.mipFilter, b.addressU, b.addressV, b.lodBias);
    }
};

// Copies the levels one after another into a mapped transfer buffer.
void copyLevels(TransferBuffer& transfer, const std::vector<TextureLevel>& levels) {
    // The levels lie back to back without padding, so the buffer must hold the sum of their sizes.
    // makeTexture() computes its offsets by the same order.
    unsigned char* mapped = transfer.map();
    for (const TextureLevel& level : levels) {
        std::memcpy(mapped, level.pixels, level.size);
        mapped += level.size;
    }
    transfer.unmap();
}

// Owns the SDL device and everything made with it. A frame runs from beginFrame() through draws
// and optional beginView()/endView() pairs to endFrame(); commands_ is set while a frame is open
// and pass_ while a render pass is. Texture uploads and downloads use command buffers of their
// own, submitted at once, so they reach the GPU before the draws of a frame still being recorded.
class SdlGpuDevice final : public Device {
public:
    explicit SdlGpuDevice(platform::Window& window) {
        window_ = static_cast<SDL_Window*>(window.nativeHandle());
        // A constructor that throws never reaches the destructor, so what open() had already made
        // is released here. close() copes with a device that is only partly set up.
        try {
            open();
        } catch (...) {
            close();
            throw;
        }
    }

    ~SdlGpuDevice() override { close(); }

    // A plain texture is passed on as a single face. The result 0 means no texture, since handles
    // count up from 1.
    unsigned createTexture(TextureFormat format, const std::vector<TextureLevel>& levels) override {
        if (levels.empty())
            return 0;
        return upload({levels}, format);
    }

    // Face number i becomes layer i of the cube, so the caller's order decides which side each
    // face lands on.
    unsigned createCubeTexture(TextureFormat format, const std::vector<std::vector<TextureLevel>>& faces) override {
        if (faces.size() != 6) {
            core::log(2, "gfx: cube texture refused: " + std::to_string(faces.size()) + " faces");
            return 0;
        }
        return upload(faces, format);
    }

    unsigned createRenderCube(unsigned size) override {
        return createRenderTarget(SDL_GPU_TEXTURETYPE_CUBE, size, size, 6, Texture::RenderCube, "render cube");
    }

    unsigned createRenderTexture(unsigned width, unsigned height) override {
        return createRenderTarget(SDL_GPU_TEXTURETYPE_2D, width, height, 1, Texture::RenderTexture, "render texture");
    }

    void destroyTexture(unsigned handle) override {
        auto it = textures_.find(handle);
        if (it == textures_.end())
            return;
        SDL_ReleaseGPUTexture(device_, it->second.texture);
        textures_.erase(it);
        // A later texture may be made at the same address: the pass binds its slots anew.
        bound_.slots.reset();
    }

    // Writes to the top left corner of level 0 of layer 0, the region's position, level and layer
    // being left at zero. Unknown handles and empty data are ignored silently; a wrong size is
    // logged.
    void updateTexture(unsigned handle, const TextureLevel& level) override {
        auto it = textures_.find(handle);
        if (it == textures_.end() || !level.pixels || level.size == 0)
            return;
        const Texture& target = it->second;
        // The transfer buffer is made from level.size, while the GPU reads as much as width,
        // height and format call for. Were the two to differ, the copy could read past the buffer.
        std::uint64_t expected = levelBytes(target.format, level.width, level.height);
        if (level.width == 0 || level.height == 0 || level.width > target.width || level.height > target.height ||
            level.size != expected) {
            core::log(2, "gfx: texture update refused: " + std::to_string(level.width) + " x " +
                             std::to_string(level.height) + " with " + std::to_string(level.size) + " bytes into " +
                             std::to_string(target.width) + " x " + std::to_string(target.height));
            return;
        }
        TransferBuffer transfer(device_, SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD, level.size, "SDL_CreateGPUTransferBuffer");
        copyLevels(transfer, {level});
        // Cycling keeps the old contents for draws already recorded: a texture still in use gets
        // fresh storage, in which only what is written is defined. An update of the whole texture
        // cycles as it writes; any other first moves the old contents into the fresh storage (by
        // way of a copy of its own), so that the rest of the texture keeps its pixels.
        const bool whole = target.levels == 1 && target.layers == 1 && level.width == target.width &&
                           level.height == target.height;
        // This may throw, so it comes before the command buffer is taken: a failure then leaves no
        // commands open.
        SDL_GPUTexture* kept = whole ? nullptr : makeBlankLike(target);
        SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device_);
        // Nothing else holds the copy yet, so it must be released before the exception leaves.
        if (!commands) {
            if (kept)
                SDL_ReleaseGPUTexture(device_, kept);
            fail("SDL_AcquireGPUCommandBuffer");
        }
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        // A 64 x 64 update of a 256 x 256 texture takes three steps: the old pixels go to the
        // copy, come back into cycled storage, and then the corner is overwritten. The order
        // matters, as the copy back would otherwise wipe out the new pixels.
        if (kept) {
            copyWhole(copy, target, target.texture, kept, false);
            copyWhole(copy, target, kept, target.texture, true);
        }
        SDL_GPUTextureTransferInfo source{};
        source.transfer_buffer = transfer.get();
        SDL_GPUTextureRegion region{};
        region.texture = target.texture;
        region.w = level.width;
        region.h = level.height;
        region.d = 1;
        // Cycles only for a whole update. After a partial one the copy back has already cycled,
        // and doing so again would drop the pixels just restored.
        SDL_UploadToGPUTexture(copy, &source, &region, whole);
        SDL_EndGPUCopyPass(copy);
        SDL_SubmitGPUCommandBuffer(commands);
        // SDL frees the copy once the work submitted with it is done.
        if (kept)
            SDL_ReleaseGPUTexture(device_, kept);
        // The slots bound before hold the old contents; later draws bind the new ones.
        bound_.slots.reset();
    }

    // A handle is returned even when the data is empty or refused. Such a mesh has no buffers, and
    // draw() passes over it.
    unsigned createMesh(const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) override {
        unsigned handle = nextHandle_++;
        Mesh mesh;
        if (!vertices.empty() && !indices.empty() && checkMesh(handle, vertices, indices))
            fill(mesh, vertices, indices);
        meshes_[handle] = mesh;
        return handle;
    }

    // Starts without buffers and so draws nothing until updateStreamMesh() fills it.
    unsigned createStreamMesh() override {
        unsigned handle = nextHandle_++;
        meshes_[handle] = Mesh{};
        return handle;
    }

    // Replaces the whole contents. The old buffers go first, so refused or empty data leaves the
    // mesh empty instead of showing its previous shape.
    void updateStreamMesh(unsigned handle, const std::vector<Vertex>& vertices,
                          const std::vector<std::uint16_t>& indices) override {
        auto it = meshes_.find(handle);
        if (it == meshes_.end())
            return;
        Mesh& mesh = it->second;
        buffers_->release(mesh.vertices);
        buffers_->release(mesh.indices);
        // Also clears `warned`, so a bad index range is logged afresh for the new contents.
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

    // Picks the target in the order cube face, render texture, window; a handle that is unknown or
    // of the wrong kind falls through to the window. False means that this call opened no frame,
    // either because one is open already or because the window has no image to draw to.
    bool beginFrame(const FrameParams& params) override {
        if (commands_)
            return false;  // a frame is already open
        buffers_->beginFrame();
        commands_ = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands_)
            fail("SDL_AcquireGPUCommandBuffer");

        // These defaults suit a cube face, which is square; layer 0 is right for the other
        // targets. The branches below change what differs.
        float aspect = 1;
        ownDepth_ = false;
        layer_ = 0;
        auto cube = textures_.find(params.cubeTarget);
        auto render = textures_.find(params.renderTarget);
        if (params.cubeTarget && cube != textures_.end() && cube->second.kind == Texture::RenderCube) {
            colour_ = cube->second.texture;
            // A face number above 5 draws into face 5, as a cube has just six layers.
            layer_ = std::min(params.cubeFace, 5u);
            target_ = {cube->second.width, cube->second.width};
            depth_ = offscreenDepth(target_.width, target_.height);
        } else if (params.renderTarget && render != textures_.end() && render->second.kind == Texture::RenderTexture) {
            colour_ = render->second.texture;
            target_ = {render->second.width, render->second.height};
            aspect = target_.height ? static_cast<float>(target_.width) / target_.height : 1.0f;
            // Colour and depth of one pass must match in size, so the frame's depth is shared only
            // at exactly the same width and height. It is cleared when the pass begins, like any
            // other depth.
            if (params.shareDepth && frameColour_ && target_.width == frameWidth_ && target_.height == frameHeight_) {
                depth_ = frameDepth_;
                // Set only together with frameDepth_, which is created so that shaders can sample
                // it; the off-screen depths are not.
                ownDepth_ = true;
            } else {
                depth_ = offscreenDepth(target_.width, target_.height);
            }
        } else {
            Uint32 width = 0, height = 0;
            // commands_ is emptied before the exception leaves, or the next beginFrame() would
            // take this frame for one still open.
            if (!SDL_WaitAndAcquireGPUSwapchainTexture(commands_, window_, &swapchain_, &width, &height)) {
                SDL_SubmitGPUCommandBuffer(commands_);
                commands_ = nullptr;
                fail("SDL_WaitAndAcquireGPUSwapchainTexture");
            }
            // SDL can succeed and still give no image, for instance while the window is minimised.
            // The empty command buffer is handed in, and with no pass open any draws that follow
            // do nothing.
            if (!swapchain_) {
                SDL_SubmitGPUCommandBuffer(commands_);
                commands_ = nullptr;
                return false;
            }
            // Makes the targets on the first window frame and again whenever the window's size has
            // changed.
            if (!frameColour_ || frameWidth_ != width || frameHeight_ != height)
                makeFrameTargets(width, height);
            // The window's frame is drawn off-screen and reaches the swapchain image only in
            // present(). That leaves a texture that captureFrame() can read afterwards.
            colour_ = frameColour_;
            depth_ = frameDepth_;
            ownDepth_ = true;
            target_ = {width, height};
            aspect = height ? static_cast<float>(width) / height : 1.0f;
        }
        // Off-screen frames leave the stored value alone, so frameAspect() keeps describing the
        // window while a mirror or cube face is drawn.
        if (params.cubeTarget == 0 && params.renderTarget == 0)
            frameAspect_ = aspect;
        view_ = deriveView(params, aspect);
        // Kept so that endView() can derive the frame's own view again.
        frameView_ = params;
        frameViewAspect_ = aspect;
        // The viewport and clear colour must be set before beginPass(), which reads both.
        viewport_ = {0, 0, static_cast<float>(target_.width), static_cast<float>(target_.height)};
        clearColour_ = params.clearColour;
        beginPass(true, true, true);
        return true;
    }

    // Counts every call, even one that is then skipped, so the count tells what was asked for and
    // not what reached the GPU.
    void draw(const DrawCall& call) override {
        ++draws_;
        auto found = meshes_.find(call.mesh);
        // Covers unknown handles, calls outside a frame, empty meshes and empty ranges, all
        // without a log line.
        if (found == meshes_.end() || !pass_ || !found->second.vertices || call.indexCount == 0)
            return;
        Mesh& mesh = found->second;
        if (call.shading >= kShadingCount)
            return;
        // The sum is taken in 64 bits. In 32 bits a first index of 4294967295 plus a count of 3
        // would wrap to 2 and pass the test.
        if (std::uint64_t{call.firstIndex} + call.indexCount > mesh.indexCount) {
            if (!mesh.warned)
                core::log(2, "gfx: draw of mesh " + std::to_string(call.mesh) + " skipped: indices " +
                                 std::to_string(call.firstIndex) + " + " + std::to_string(call.indexCount) +
                                 " past its " + std::to_string(mesh.indexCount));
            mesh.warned = true;
            return;
        }

        PipelineKey key = choosePipeline(call, ownDepth_, view_.mirrored);
        // An occlusion-tested draw needs a pass without depth, any other draw a pass with it. When
        // withDepth_ equals this flag the open pass is of the wrong kind, and a new one continues
        // on the same colour and depth without clearing.
        bool occlusion = occlusionTested(key);
        SDL_GPUGraphicsPipeline* pipeline = pipelines_->model(key);
        if (!pipeline)
            return;

        // Occlusion-tested draws run in a pass without depth so that the depth texture can be sampled.
        if (withDepth_ == occlusion)
            beginPass(false, false, !occlusion);
        // beginPass() empties boundPipeline_, so after a change of pass the pipeline is bound
        // again even if it is the same one.
        if (pipeline != boundPipeline_) {
            SDL_BindGPUGraphicsPipeline(pass_, pipeline);
            boundPipeline_ = pipeline;
        }
        setScissor(call);

        // The mesh's buffers are bound for each draw; unlike textures and uniforms they are not
        // compared with what was bound before.
        SDL_GPUBufferBinding vertexBinding{mesh.vertices, 0};
        SDL_BindGPUVertexBuffers(pass_, 0, &vertexBinding, 1);
        SDL_GPUBufferBinding indexBinding{mesh.indices, 0};
        SDL_BindGPUIndexBuffer(pass_, &indexBinding, SDL_GPU_INDEXELEMENTSIZE_16BIT);

        // Textures, samplers and uniforms go to SDL only when they differ from what the pass has
        // bound: every new binding costs SDL a fresh set of descriptors for the draw.
        Slots slots;
        // The index in the array is the sampler slot the fragment shader reads. A missing or
        // unsuitable handle gives a fallback, so all six slots hold a texture for every draw.
        slots[0] = {plainTexture(call.albedo, fallbacks_.white), cachedSampler(0, call.albedoSampler)};
        slots[1] = {plainTexture(call.second, fallbacks_.white), cachedSampler(1, call.secondSampler)};
        // The call's own environment goes before the view's; with neither, the black cube is used.
        slots[2] = {cubeTexture(call.environment ? call.environment : view_.environment), linearClamp_};
        slots[3] = {plainTexture(call.detail, fallbacks_.white), linearRepeat_};
        slots[4] = {plainTexture(view_.cloudTexture, fallbacks_.white), linearRepeat_};
        slots[5] = {plainTexture(view_.reflection, fallbacks_.black), linearClamp_};
        if (!bound_.slots || !sameSlots(*bound_.slots, slots)) {
            SDL_BindGPUFragmentSamplers(pass_, 0, slots.data(), static_cast<Uint32>(slots.size()));
            bound_.slots = slots;
        }
        // The depth texture can be sampled here because the open pass does not have it attached.
        // It is bound once per pass, and the nearest sampler keeps neighbouring depths from being
        // blended.
        if (occlusion && !bound_.sceneDepth) {
            SDL_GPUTextureSamplerBinding depth{depth_, nearestClamp_};
            SDL_BindGPUVertexSamplers(pass_, 0, &depth, 1);
            bound_.sceneDepth = true;
        }

        DrawUniforms uniforms = packUniforms(call, view_, occlusion, target_);
        // Compares raw bytes. If only padding differed, the cost would be one needless push, never
        // a wrong value.
        if (!bound_.vertex || std::memcmp(&*bound_.vertex, &uniforms.vertex, sizeof uniforms.vertex) != 0) {
            SDL_PushGPUVertexUniformData(commands_, 0, &uniforms.vertex, sizeof uniforms.vertex);
            bound_.vertex = uniforms.vertex;
        }
        if (!bound_.fragment || std::memcmp(&*bound_.fragment, &uniforms.fragment, sizeof uniforms.fragment) != 0) {
            SDL_PushGPUFragmentUniformData(commands_, 0, &uniforms.fragment, sizeof uniforms.fragment);
            bound_.fragment = uniforms.fragment;
        }
        // One instance, with no offset added to the indices: they count from the mesh's own first
        // vertex.
        SDL_DrawGPUIndexedPrimitives(pass_, call.indexCount, 1, call.firstIndex, 0, 0);
    }

    // The render pass must end before present(), which blits or opens a pass of its own. The
    // buffers are submitted ahead of the frame because SDL runs command buffers in the order they
    // are handed in. Without an open frame the call does nothing.
    void endFrame() override {
        if (!commands_)
            return;
        if (pass_) {
            SDL_EndGPURenderPass(pass_);
            pass_ = nullptr;
        }
        // Set only for frames drawn to the window, so a cube face or render texture is finished
        // without presenting.
        if (swapchain_)
            present();
        buffers_->submit();
        SDL_SubmitGPUCommandBuffer(commands_);
        commands_ = nullptr;
        swapchain_ = nullptr;
    }

    // The middle value 0.5 leaves the picture as drawn; see present().
    void setBrightness(float brightness) override { brightness_ = std::clamp(brightness, 0.0f, 1.0f); }

    // Opens a view in part of the current target. The rectangle is x, y, width and height as
    // fractions of the target: {0.25, 0, 0.5, 0.1} on 1280 x 720 gives 320, 0, 640 and 72 pixels.
    // Views do not nest, since only one earlier state is kept.
    void beginView(const FrameParams& params, const float rect[4]) override {
        if (!pass_)
            return;
        float width = static_cast<float>(target_.width);
        float height = static_cast<float>(target_.height);
        // At least one pixel each way keeps the division for the aspect ratio away from zero.
        viewport_ = {rect[0] * width, rect[1] * height, std::max(rect[2] * width, 1.0f),
                     std::max(rect[3] * height, 1.0f)};
        view_ = deriveView(params, viewport_[2] / viewport_[3]);
        savedOwnDepth_ = ownDepth_;
        // Pipelines chosen during the view are told that the frame's depth is not at hand.
        ownDepth_ = false;
        // Keeps the colours drawn so far but clears depth, so that earlier geometry cannot hide
        // the view. The clear covers the whole target, not just the rectangle.
        beginPass(false, true, true);
    }

    // Goes back to the full viewport and the view saved by beginFrame(). Nothing is cleared, so
    // the finished view stays in the picture.
    void endView() override {
        if (!pass_)
            return;
        viewport_ = {0, 0, static_cast<float>(target_.width), static_cast<float>(target_.height)};
        view_ = deriveView(frameView_, frameViewAspect_);
        ownDepth_ = savedOwnDepth_;
        beginPass(false, false, true);
    }

    float frameAspect() const override { return frameAspect_; }

    // Reads the off-screen frame, so the brightness setting is not in it. During an open frame its
    // draws have not been submitted yet and are missing from the result. Empty before the first
    // window frame.
    Capture captureFrame() override {
        if (!frameColour_)
            return {};
        return download(frameColour_, frameWidth_, frameHeight_);
    }

    // Only render textures can be read back: download() counts four bytes per pixel, which need
    // not hold for the format of an uploaded texture.
    Capture readTexture(unsigned handle) override {
        auto it = textures_.find(handle);
        if (it == textures_.end() || it->second.kind != Texture::RenderTexture)
            return {};
        return download(it->second.texture, it->second.width, it->second.height);
    }

    // Gives the draws counted since the last call and starts again from zero, which also resets
    // drawsSoFar(). The first two figures are reported as zero.
    Cost takeCost() override {
        Cost cost{0, 0, draws_};
        draws_ = 0;
        return cost;
    }

    unsigned drawsSoFar() const override { return draws_; }

    // Counts what callers hold by handle. The fallbacks, the frame's own targets and the
    // off-screen depths are not included.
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
    // What a texture handle stands for. The kind decides which slots it may fill and whether it
    // can be drawn into or read back; size, format, levels and layers let updateTexture() check
    // new data and build a matching copy.
    struct Texture {
        enum Kind { Plain, Cube, RenderCube, RenderTexture };
        SDL_GPUTexture* texture = nullptr;
        std::uint64_t bytes = 0;
        Kind kind = Plain;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TextureFormat format = RGBA8;
        std::uint32_t levels = 1;
        std::uint32_t layers = 1;
    };

    // Null buffers mark an empty mesh, which keeps its handle but is never drawn.
    struct Mesh {
        SDL_GPUBuffer* vertices = nullptr;
        SDL_GPUBuffer* indices = nullptr;
        std::uint64_t bytes = 0;
        std::uint32_t indexCount = 0;
        // Limits the message about a bad index range to one for each filling of the mesh, rather
        // than one per frame.
        bool warned = false;
    };

    using Slots = std::array<SDL_GPUTextureSamplerBinding, 6>;

    // Compares the SDL pointers, not the contents. A texture whose storage was cycled therefore
    // looks unchanged, which is why updateTexture() empties the record itself.
    static bool sameSlots(const Slots& a, const Slots& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].texture != b[i].texture || a[i].sampler != b[i].sampler)
                return false;
        return true;
    }

    // What the current pass has bound besides its pipeline and scissor; empty when a pass begins.
    struct Bound {
        // Without a value nothing is known to be bound, so the next draw binds in any case.
        std::optional<Slots> slots;
        bool sceneDepth = false;
        std::optional<VertexUniforms> vertex;
        std::optional<FragmentUniforms> fragment;
    };

    // What an empty or unusable texture slot samples. They belong to the device alone: no handle
    // names them, so no caller can destroy them.
    struct Fallbacks {
        SDL_GPUTexture* white = nullptr;
        SDL_GPUTexture* blackCube = nullptr;
        SDL_GPUTexture* black = nullptr;
    };

    // The order counts: the pipelines need the claimed window and the depth format, and
    // makeTexture() reports to buffers_, so that must exist before the fallbacks are made. Any
    // failure throws, and the constructor cleans up.
    void open() {
        SDL_PropertiesID props = SDL_CreateProperties();
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_SHADERS_SPIRV_BOOLEAN, true);
        // No DXIL form is built, so the device does not offer it.
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_SHADERS_DXIL_BOOLEAN, false);
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_SHADERS_MSL_BOOLEAN, true);
        SDL_SetBooleanProperty(props, SDL_PROP_GPU_DEVICE_CREATE_DEBUGMODE_BOOLEAN, false);
        // Vulkan is the first choice unless a driver hint is set. If it cannot serve these
        // properties the name is cleared again, and SDL picks a driver itself.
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
        // Set only after success, so close() never releases a window that was not claimed.
        claimed_ = true;
        buffers_ = std::make_unique<GpuBuffers>(device_);
        SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "gfx: SDL GPU backend '%s'", SDL_GetGPUDeviceDriver(device_));

        // Both uses are asked about together, because the frame's depth is drawn into and then
        // sampled by occlusion-tested draws.
        depthFormat_ = SDL_GPUTextureSupportsFormat(device_, SDL_GPU_TEXTUREFORMAT_D32_FLOAT, SDL_GPU_TEXTURETYPE_2D,
                                                    SDL_GPU_TEXTUREUSAGE_SAMPLER |
                                                        SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET)
                           ? SDL_GPU_TEXTUREFORMAT_D32_FLOAT
                           : SDL_GPU_TEXTUREFORMAT_D16_UNORM;
        pipelines_ = std::make_unique<Pipelines>(device_, window_, depthFormat_);

        const unsigned char white[4] = {255, 255, 255, 255};
        // Black here has an alpha of zero too.
        const unsigned char black[4] = {0, 0, 0, 0};
        TextureLevel whiteLevel{1, 1, white, 4};
        TextureLevel blackLevel{1, 1, black, 4};
        // Made with makeTexture() rather than upload(), which would give them handles.
        fallbacks_.white = makeTexture({{whiteLevel}}, RGBA8);
        fallbacks_.blackCube = makeTexture(std::vector<std::vector<TextureLevel>>(6, {blackLevel}), RGBA8);
        fallbacks_.black = makeTexture({{blackLevel}}, RGBA8);
        linearRepeat_ = samplerFor(Sampler{Linear, Linear, Linear, Repeat, Repeat, 0});
        linearClamp_ = samplerFor(Sampler{Linear, Linear, Linear, Clamp, Clamp, 0});
        nearestClamp_ = samplerFor(Sampler{Nearest, Nearest, Nearest, Clamp, Clamp, 0});
    }

    // Releases everything in an order that leaves the device until last. It also runs after a
    // failed open(), so each part is tested or may be empty, and a second call returns at once
    // because device_ is null by then.
    void close() {
        if (!device_)
            return;
        if (commands_)
            SDL_CancelGPUCommandBuffer(commands_);
        // Waits until the GPU has finished its submitted work before anything is taken apart.
        SDL_WaitForGPUIdle(device_);
        for (auto& [handle, texture] : textures_)
            SDL_ReleaseGPUTexture(device_, texture.texture);
        textures_.clear();
        for (SDL_GPUTexture* texture : {fallbacks_.white, fallbacks_.blackCube, fallbacks_.black})
            if (texture)
                SDL_ReleaseGPUTexture(device_, texture);
        // Missing when claiming the window failed; no mesh can exist in that case.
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
        // The pipelines and, further down, the buffers were made with the device, so both must go
        // before it is destroyed.
        pipelines_.reset();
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

    // A colour texture the device can draw into and sample, of at least 1 x 1 pixels and `layers`
    // layers (six for a cube), kept under a new handle.
    unsigned createRenderTarget(SDL_GPUTextureType type, unsigned width, unsigned height, unsigned layers,
                                Texture::Kind kind, const char* what) {
        SDL_GPUTextureCreateInfo info{};
        info.type = type;
        info.format = kColourFormat;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
        // A size of zero is raised to one. The record below takes its size from `info`, so it
        // holds what was really made.
        info.width = std::max(width, 1u);
        info.height = std::max(height, 1u);
        info.layer_count_or_depth = layers;
        info.num_levels = 1;
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device_, &info);
        if (!texture)
            fail(std::string("SDL_CreateGPUTexture (") + what + ")");
        unsigned handle = nextHandle_++;
        // Counts four bytes per pixel and layer: a cube of 256 takes 256 x 256 x 4 x 6 = 1572864
        // bytes.
        textures_[handle] = Texture{texture, std::uint64_t{info.width} * info.height * 4 * layers, kind, info.width,
                                    info.height, RGBA8, 1, layers};
        return handle;
    }

    // Makes a texture of the checked faces and records the copy of its levels; the copy is
    // submitted at once. Six faces make a cube.
    SDL_GPUTexture* makeTexture(const std::vector<std::vector<TextureLevel>>& faces, TextureFormat format) {
        // Needs at least one face with at least one level. upload() checks this beforehand, and
        // open() passes fixed data.
        const TextureLevel& top = faces[0][0];
        SDL_GPUTextureCreateInfo info{};
        info.type = faces.size() == 6 ? SDL_GPU_TEXTURETYPE_CUBE : SDL_GPU_TEXTURETYPE_2D;
        info.format = sdlFormat(format);
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
        info.width = top.width;
        info.height = top.height;
        info.layer_count_or_depth = static_cast<Uint32>(faces.size());
        // Taken from the first face, so every face must have the same number of levels.
        info.num_levels = static_cast<Uint32>(faces[0].size());

        std::vector<TextureLevel> all;
        std::uint64_t total = 0;
        for (const auto& face : faces)
            for (const TextureLevel& level : face) {
                all.push_back(level);
                total += level.size;
            }
        // One transfer buffer serves all faces and levels, and a single copy pass uploads them.
        TransferBuffer transfer(device_, SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD, total, "SDL_CreateGPUTransferBuffer");
        copyLevels(transfer, all);
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device_, &info);
        if (!texture)
            fail("SDL_CreateGPUTexture");
        SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands) {
            SDL_ReleaseGPUTexture(device_, texture);
            fail("SDL_AcquireGPUCommandBuffer");
        }
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        // Moves on in the order in which copyLevels() packed the data. RGBA8 levels of 4 x 4, 2 x
        // 2 and 1 x 1 hold 64, 16 and 4 bytes and so start at 0, 64 and 80.
        std::uint64_t offset = 0;
        for (std::size_t i = 0; i < faces.size(); ++i)
            for (std::size_t j = 0; j < faces[i].size(); ++j) {
                const TextureLevel& level = faces[i][j];
                SDL_GPUTextureTransferInfo source{};
                source.transfer_buffer = transfer.get();
                source.offset = static_cast<Uint32>(offset);
                SDL_GPUTextureRegion region{};
                region.texture = texture;
                region.mip_level = static_cast<Uint32>(j);
                region.layer = static_cast<Uint32>(i);
                region.w = level.width;
                region.h = level.height;
                region.d = 1;
                // Never cycles: the texture is new, and fresh storage would lose the levels
                // already recorded.
                SDL_UploadToGPUTexture(copy, &source, &region, false);
                offset += level.size;
            }
        SDL_EndGPUCopyPass(copy);
        SDL_SubmitGPUCommandBuffer(commands);
        buffers_->inFlight(total);
        return texture;
    }

    // A sampled texture shaped as `like` (cube or not, size, format, levels, layers), its contents
    // undefined.
    SDL_GPUTexture* makeBlankLike(const Texture& like) {
        SDL_GPUTextureCreateInfo info{};
        // Six layers mean a cube, the same rule by which makeTexture() judges the number of faces.
        info.type = like.layers == 6 ? SDL_GPU_TEXTURETYPE_CUBE : SDL_GPU_TEXTURETYPE_2D;
        info.format = sdlFormat(like.format);
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER;
        info.width = like.width;
        info.height = like.height;
        info.layer_count_or_depth = like.layers;
        info.num_levels = like.levels;
        SDL_GPUTexture* texture = SDL_CreateGPUTexture(device_, &info);
        if (!texture)
            fail("SDL_CreateGPUTexture (update)");
        return texture;
    }

    // Records a copy of every level of every layer of a texture shaped as `shape`; `cycle` cycles
    // the destination (once, with its first copy) when it is in use.
    static void copyWhole(SDL_GPUCopyPass* copy, const Texture& shape, SDL_GPUTexture* from, SDL_GPUTexture* to,
                          bool cycle) {
        // Only the first copy may cycle. A later one would switch to fresh storage again and lose
        // the levels copied before it.
        for (std::uint32_t layer = 0; layer < shape.layers; ++layer)
            for (std::uint32_t level = 0; level < shape.levels; ++level) {
                SDL_GPUTextureLocation source{from, level, layer, 0, 0, 0};
                SDL_GPUTextureLocation destination{to, level, layer, 0, 0, 0};
                // Each level halves the size but never goes below one pixel: level 7 of a 256 x 64
                // texture is 2 x 1.
                SDL_CopyGPUTextureToTexture(copy, &source, &destination, std::max(shape.width >> level, 1u),
                                            std::max(shape.height >> level, 1u), 1,
                                            cycle && layer == 0 && level == 0);
            }
    }

    // The common path of plain and cube textures: checks the data, makes the texture and files it
    // under a new handle. Refused data gives 0, and nothing is created.
    unsigned upload(const std::vector<std::vector<TextureLevel>>& faces, TextureFormat format) {
        if (faces[0].empty())
            return 0;
        // Settled before the check, so that the check, the SDL texture and the stored record all
        // use the same format.
        format = knownFormat(format);
        if (std::string fault = checkFaces(format, faces); !fault.empty()) {
            core::log(2, "gfx: texture refused: " + fault);
            return 0;
        }
        SDL_GPUTexture* texture = makeTexture(faces, format);
        std::uint64_t total = 0;
        for (const auto& face : faces)
            for (const TextureLevel& level : face)
                total += level.size;
        unsigned handle = nextHandle_++;
        const TextureLevel& top = faces[0][0];
        textures_[handle] = Texture{texture, total, faces.size() == 6 ? Texture::Cube : Texture::Plain, top.width,
                                    top.height, format, static_cast<std::uint32_t>(faces[0].size()),
                                    static_cast<std::uint32_t>(faces.size())};
        return handle;
    }

    // Keeps the GPU from reading past the vertex buffer. With 4 vertices, index 3 passes and index
    // 4 is refused. Only the first fault is reported, and the caller leaves the mesh empty.
    bool checkMesh(unsigned handle, const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) {
        std::string fault;
        // A 16-bit index reaches 65535 at most, so vertices beyond the first 65536 could never be
        // used.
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

    // Expects an empty mesh and data that has passed checkMesh(), as anything in `mesh` is
    // overwritten without being released.
    void fill(Mesh& mesh, const std::vector<Vertex>& vertices, const std::vector<std::uint16_t>& indices) {
        std::uint64_t vertexBytes = vertices.size() * sizeof(Vertex);
        std::uint64_t indexBytes = indices.size() * sizeof(std::uint16_t);
        mesh.vertices = buffers_->create(GpuBuffers::kVertexUsage, vertices.data(), vertexBytes);
        try {
            mesh.indices = buffers_->create(GpuBuffers::kIndexUsage, indices.data(), indexBytes);
        } catch (...) {
            // A stream mesh is already in the map at this point, so it must not keep a pointer to
            // the released buffer. Emptied, it is simply not drawn.
            buffers_->release(mesh.vertices);
            mesh = Mesh{};
            throw;
        }
        mesh.bytes = vertexBytes + indexBytes;
        mesh.indexCount = static_cast<std::uint32_t>(indices.size());
    }

    // Accepts plain and render textures. A cube cannot be bound where the shader expects a flat
    // texture, so it gives the fallback, just as an unknown handle or 0 does.
    SDL_GPUTexture* plainTexture(unsigned handle, SDL_GPUTexture* fallback) const {
        auto it = textures_.find(handle);
        if (it == textures_.end() || it->second.kind == Texture::Cube || it->second.kind == Texture::RenderCube)
            return fallback;
        return it->second.texture;
    }

    // The counterpart of plainTexture(): only the two cube kinds pass, and anything else gives the
    // black cube.
    SDL_GPUTexture* cubeTexture(unsigned handle) const {
        auto it = textures_.find(handle);
        if (it == textures_.end() || (it->second.kind != Texture::Cube && it->second.kind != Texture::RenderCube))
            return fallbacks_.blackCube;
        return it->second.texture;
    }

    // Makes one SDL sampler for each distinct value and keeps it until close(), so the pointers
    // handed out stay valid for the device's life.
    SDL_GPUSampler* samplerFor(const Sampler& value) {
        auto it = samplers_.find(SamplerKey{value});
        if (it != samplers_.end())
            return it->second;
        SDL_GPUSamplerCreateInfo info{};
        // Only Nearest and Clamp are tested for. Any other value counts as linear or repeat.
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
        // High enough to leave every level of a mipmap chain in reach.
        info.max_lod = 1000;
        SDL_GPUSampler* sampler = SDL_CreateGPUSampler(device_, &info);
        if (!sampler)
            fail("SDL_CreateGPUSampler");
        samplers_[SamplerKey{value}] = sampler;
        return sampler;
    }

    // Slots 0 and 1 keep the previous draw's sampler when the value is the same.
    SDL_GPUSampler* cachedSampler(int slot, const Sampler& value) {
        // Saves the map search when consecutive draws use equal samplers. The pointer starts as
        // null, so the first use looks the value up even if it equals a default Sampler.
        if (!lastSampler_[slot] || !(lastSamplerValue_[slot] == value)) {
            lastSampler_[slot] = samplerFor(value);
            lastSamplerValue_[slot] = value;
        }
        return lastSampler_[slot];
    }

    // One depth texture per size, shared by all off-screen targets of that size and kept until
    // close(). Sharing works because beginFrame() clears the depth before use.
    SDL_GPUTexture* offscreenDepth(std::uint32_t width, std::uint32_t height) {
        auto key = std::make_pair(width, height);
        auto it = offscreenDepths_.find(key);
        if (it != offscreenDepths_.end())
            return it->second;
        SDL_GPUTextureCreateInfo info{};
        info.type = SDL_GPU_TEXTURETYPE_2D;
        info.format = depthFormat_;
        // Not made for sampling, so ownDepth_ must stay false while this texture is in use.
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

    // Replaces both window-sized targets. The old ones are forgotten at once, so a failure below
    // leaves no stale pointer for close() to release twice.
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
        // Reuses the colour target's description, so size, layer count and level count are the
        // same for both.
        info.format = depthFormat_;
        info.usage = SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
        frameDepth_ = SDL_CreateGPUTexture(device_, &info);
        if (!frameDepth_)
            fail("SDL_CreateGPUTexture (depth)");
        // Recorded last. If the depth texture fails, the size is still zero and the next window
        // frame builds both again.
        frameWidth_ = width;
        frameHeight_ = height;
    }

    // Ends the open pass, if there is one, and starts another on the current target. Besides the
    // arguments it reads colour_, layer_, depth_, clearColour_ and viewport_, so those must be set
    // first.
    void beginPass(bool clearColour, bool clearDepth, bool withDepth) {
        if (pass_)
            SDL_EndGPURenderPass(pass_);
        SDL_GPUColorTargetInfo colour{};
        colour.texture = colour_;
        colour.layer_or_depth_plane = layer_;
        colour.clear_color = {clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]};
        // Loading keeps what earlier passes drew, which is what lets a frame be split into several
        // passes.
        colour.load_op = clearColour ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
        colour.store_op = SDL_GPU_STOREOP_STORE;
        SDL_GPUDepthStencilTargetInfo depth{};
        depth.texture = depth_;
        depth.clear_depth = 1.0f;
        depth.load_op = clearDepth ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_LOAD;
        // Stored because a later pass may go on testing against it or sample it.
        depth.store_op = SDL_GPU_STOREOP_STORE;
        depth.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
        depth.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
        pass_ = SDL_BeginGPURenderPass(commands_, &colour, 1, withDepth ? &depth : nullptr);
        // SDL carries no bindings from one pass to the next, so every record of what is bound
        // starts empty.
        boundPipeline_ = nullptr;
        scissorSet_ = false;
        bound_ = Bound{};
        withDepth_ = withDepth;
        SDL_GPUViewport viewport{viewport_[0], viewport_[1], viewport_[2], viewport_[3], 0, 1};
        SDL_SetGPUViewport(pass_, &viewport);
    }

    // Limits drawing to the viewport, or to the call's clip rectangle for screen-space draws whose
    // rectangle has a width. The rectangle is in fractions of the whole target, not of the
    // viewport.
    void setScissor(const DrawCall& call) {
        float x = viewport_[0], y = viewport_[1], w = viewport_[2], h = viewport_[3];
        if (call.screenSpace && call.screen.clipRect[2] > 0) {
            x = call.screen.clipRect[0] * target_.width;
            y = call.screen.clipRect[1] * target_.height;
            w = call.screen.clipRect[2] * target_.width;
            h = call.screen.clipRect[3] * target_.height;
        }
        // Cuts a span to the range from 0 to `limit`. With a limit of 100, a start of -10 and a
        // length of 50 give 0 and 40; a start of 120 gives length 0, and so does a span from -30
        // to -10. The wide type keeps the sum from overflowing.
        auto clampSpan = [](long long start, long long length, long long limit, int& outStart, int& outLength) {
            long long end = start + length;
            long long x0 = std::clamp(start, 0LL, limit);
            long long x1 = std::min(end, limit);
            outStart = static_cast<int>(x0);
            outLength = x0 > end ? 0 : static_cast<int>(std::max(x1 - x0, 0LL));
        };
        SDL_Rect rect;
        // The start is cut down and the length rounded up: 10.6 and 20.2 become 10 and 21.
        clampSpan(static_cast<long long>(x), static_cast<long long>(std::ceil(w)), target_.width, rect.x, rect.w);
        clampSpan(static_cast<long long>(y), static_cast<long long>(std::ceil(h)), target_.height, rect.y, rect.h);
        if (scissorSet_ && rect.x == scissor_.x && rect.y == scissor_.y && rect.w == scissor_.w && rect.h == scissor_.h)
            return;
        SDL_SetGPUScissor(pass_, &rect);
        scissor_ = rect;
        scissorSet_ = true;
    }

    // Brings the finished frame to the window. At the neutral brightness the ramp would be exactly
    // 1, so a plain copy does the same job without a shader.
    void present() {
        if (brightness_ == 0.5f) {
            SDL_GPUBlitInfo blit{};
            blit.source.texture = frameColour_;
            blit.source.w = frameWidth_;
            blit.source.h = frameHeight_;
            blit.destination.texture = swapchain_;
            // beginFrame() keeps the frame's targets at the swapchain image's size, so source and
            // destination match pixel for pixel and nearest filtering changes nothing.
            blit.destination.w = frameWidth_;
            blit.destination.h = frameHeight_;
            blit.load_op = SDL_GPU_LOADOP_DONT_CARE;
            blit.filter = SDL_GPU_FILTER_NEAREST;
            SDL_BlitGPUTexture(commands_, &blit);
            return;
        }
        SDL_GPUGraphicsPipeline* pipeline = pipelines_->present();
        SDL_GPUColorTargetInfo colour{};
        colour.texture = swapchain_;
        colour.load_op = SDL_GPU_LOADOP_DONT_CARE;
        colour.store_op = SDL_GPU_STOREOP_STORE;
        SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands_, &colour, 1, nullptr);
        SDL_BindGPUGraphicsPipeline(pass, pipeline);
        SDL_GPUTextureSamplerBinding frame{frameColour_, nearestClamp_};
        SDL_BindGPUFragmentSamplers(pass, 0, &frame, 1);
        // The slider has a narrow range: 0 gives 0.925, 0.5 gives 1 and 1 gives 1.075.
        Vec4 ramp{(brightness_ - 0.5f) * 0.15f + 1, 0, 0, 0};
        SDL_PushGPUFragmentUniformData(commands_, 0, &ramp, sizeof ramp);
        // Three vertices with no vertex buffer bound, so the vertex shader must make the positions
        // itself.
        SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
        SDL_EndGPURenderPass(pass);
    }

    // Copies a texture of four bytes per pixel into memory, top level only. It waits for the GPU,
    // so it costs far more than a draw.
    Capture download(SDL_GPUTexture* texture, std::uint32_t width, std::uint32_t height) {
        std::uint64_t bytes = std::uint64_t{width} * height * 4;
        TransferBuffer transfer(device_, SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD, bytes,
                                "SDL_CreateGPUTransferBuffer (download)");
        SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device_);
        if (!commands)
            fail("SDL_AcquireGPUCommandBuffer");
        SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
        SDL_GPUTextureRegion region{};
        region.texture = texture;
        region.w = width;
        region.h = height;
        region.d = 1;
        SDL_GPUTextureTransferInfo destination{};
        destination.transfer_buffer = transfer.get();
        SDL_DownloadFromGPUTexture(copy, &region, &destination);
        SDL_EndGPUCopyPass(copy);
        SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
        if (fence) {
            // The copy has only been queued so far. Mapping the buffer before the fence is
            // signalled could read memory the GPU has not yet written.
            SDL_WaitForGPUFences(device_, true, &fence, 1);
            SDL_ReleaseGPUFence(device_, fence);
        }
        const unsigned char* mapped = transfer.map();
        Capture capture;
        capture.width = width;
        capture.height = height;
        capture.pixels.assign(mapped, mapped + bytes);
        return capture;
    }

    // Belongs to the caller's Window and is only claimed and released here.
    SDL_Window* window_ = nullptr;
    SDL_GPUDevice* device_ = nullptr;
    bool claimed_ = false;
    std::unique_ptr<GpuBuffers> buffers_;
    std::unique_ptr<Pipelines> pipelines_;
    SDL_GPUTextureFormat depthFormat_ = SDL_GPU_TEXTUREFORMAT_D16_UNORM;

    // The window frame's own targets, kept from one frame to the next while the size stays the
    // same.
    SDL_GPUTexture* frameColour_ = nullptr;
    SDL_GPUTexture* frameDepth_ = nullptr;
    std::uint32_t frameWidth_ = 0;
    std::uint32_t frameHeight_ = 0;

    // The current pass.
    SDL_GPUTexture* colour_ = nullptr;
    std::uint32_t layer_ = 0;
    // Either frameDepth_ or an entry of offscreenDepths_, so it is never released through this
    // pointer.
    SDL_GPUTexture* depth_ = nullptr;
    std::array<float, 4> clearColour_{};
    bool withDepth_ = false;
    // True while depth_ is the frame's sampleable depth and no inner view is open.
    bool ownDepth_ = false;
    bool savedOwnDepth_ = false;
    SDL_GPURenderPass* pass_ = nullptr;
    SDL_GPUCommandBuffer* commands_ = nullptr;
    // Belongs to SDL and is valid only for the frame that acquired it.
    SDL_GPUTexture* swapchain_ = nullptr;

    // The parameters and aspect ratio given at beginFrame(), from which endView() rebuilds view_.
    FrameParams frameView_;
    float frameViewAspect_ = 1;
    std::array<float, 4> viewport_{};
    TargetSize target_;
    ViewState view_;

    float frameAspect_ = 1;
    float brightness_ = 0.5f;
    unsigned draws_ = 0;

    SDL_GPUGraphicsPipeline* boundPipeline_ = nullptr;
    Bound bound_;
    // Meaningful only while scissorSet_ is true, as a new pass does not keep the old scissor.
    SDL_Rect scissor_{};
    bool scissorSet_ = false;
    std::array<Sampler, 2> lastSamplerValue_{};
    std::array<SDL_GPUSampler*, 2> lastSampler_{};

    std::map<unsigned, Texture> textures_;
    std::map<unsigned, Mesh> meshes_;
    // By width and height.
    std::map<std::pair<std::uint32_t, std::uint32_t>, SDL_GPUTexture*> offscreenDepths_;
    std::map<SamplerKey, SDL_GPUSampler*> samplers_;

    // Shared by textures and meshes and never turned back, so a destroyed handle does not soon
    // name something else. Zero is left free to mean "none".
    unsigned nextHandle_ = 1;
    Fallbacks fallbacks_;
    SDL_GPUSampler* linearRepeat_ = nullptr;
    SDL_GPUSampler* linearClamp_ = nullptr;
    SDL_GPUSampler* nearestClamp_ = nullptr;
};

}  // namespace

// The window must outlive the device, whose destructor still releases its claim on it.
std::unique_ptr<Device> createDevice(platform::Window& window) { return std::make_unique<SdlGpuDevice>(window); }

}  // namespace gfx
