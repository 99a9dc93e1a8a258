/*
 * Stands in for a graphics device by keeping copies of what it is given in public maps and lists
 * that a test reads afterwards. Textures and meshes draw their handles from one counter that
 * starts at 1, so a handle is never reused, never names both kinds, and 0 is left to mean failure.
 * Draws are recorded only between a successful beginFrame and endFrame, once in the overall list
 * and once in their frame. A view holds no draws itself but marks a range of its frame's list.
 */
#include "tests/support/recording_device.h"

#include <algorithm>

namespace testing_support {
namespace {

// Copies the data, so the caller may free its pixels after the call. A level without pixels gives
// an empty vector and still takes its place, which keeps level numbers aligned.
std::vector<unsigned char> bytesOf(const gfx::TextureLevel& level) {
    const auto* p = static_cast<const unsigned char*>(level.pixels);
    return p ? std::vector<unsigned char>(p, p + level.size) : std::vector<unsigned char>{};
}

}  // namespace

unsigned RecordingDevice::createTexture(gfx::TextureFormat format, const std::vector<gfx::TextureLevel>& levels) {
    // Refused before a handle is taken, so a failed call leaves no gap in the numbering.
    if (levels.empty())
        return 0;
    Texture texture;
    texture.format = format;
    texture.width = levels[0].width;
    texture.height = levels[0].height;
    texture.faces.emplace_back();
    for (const gfx::TextureLevel& level : levels)
        texture.faces[0].push_back(bytesOf(level));
    unsigned handle = nextHandle_++;
    textures[handle] = std::move(texture);
    return handle;
}

unsigned RecordingDevice::createCubeTexture(gfx::TextureFormat format,
                                            const std::vector<std::vector<gfx::TextureLevel>>& faces) {
    // Six faces are required, and the first needs a level because the size of the whole cube is
    // read from it.
    if (faces.size() != 6 || faces[0].empty())
        return 0;
    Texture texture;
    texture.kind = Texture::Cube;
    texture.format = format;
    texture.width = faces[0][0].width;
    texture.height = faces[0][0].height;
    for (const auto& face : faces) {
        texture.faces.emplace_back();
        for (const gfx::TextureLevel& level : face)
            texture.faces.back().push_back(bytesOf(level));
    }
    unsigned handle = nextHandle_++;
    textures[handle] = std::move(texture);
    return handle;
}

unsigned RecordingDevice::createRenderCube(unsigned size) {
    Texture texture;
    // Render targets keep no bytes; `holding` works out their memory from the size alone.
    texture.kind = Texture::RenderCube;
    texture.width = texture.height = size;
    unsigned handle = nextHandle_++;
    textures[handle] = texture;
    return handle;
}

unsigned RecordingDevice::createRenderTexture(unsigned width, unsigned height) {
    Texture texture;
    texture.kind = Texture::RenderTexture;
    texture.width = width;
    texture.height = height;
    unsigned handle = nextHandle_++;
    textures[handle] = texture;
    return handle;
}

void RecordingDevice::destroyTexture(unsigned texture) {
    // erase returns 0 for an unknown handle, so a second destroy, or one of handle 0, is not
    // recorded.
    if (textures.erase(texture))
        destroyedTextures.push_back(texture);
}

void RecordingDevice::updateTexture(unsigned texture, const gfx::TextureLevel& level) {
    auto it = textures.find(texture);
    if (it == textures.end() || !level.pixels || level.size == 0)
        return;
    // A render target has no faces yet, so the slot for face 0, level 0 is made here.
    if (it->second.faces.empty())
        it->second.faces.emplace_back();
    if (it->second.faces[0].empty())
        it->second.faces[0].emplace_back();
    // Only the first level of the first face is replaced; smaller levels and the recorded width
    // and height stay as they were.
    it->second.faces[0][0] = bytesOf(level);
    ++it->second.updates;
}

unsigned RecordingDevice::createMesh(const std::vector<gfx::Vertex>& vertices,
                                     const std::vector<std::uint16_t>& indices) {
    unsigned handle = nextHandle_++;
    meshes[handle] = Mesh{false, vertices, indices};
    return handle;
}

unsigned RecordingDevice::createStreamMesh() {
    unsigned handle = nextHandle_++;
    meshes[handle] = Mesh{true, {}, {}};
    return handle;
}

void RecordingDevice::updateStreamMesh(unsigned mesh, const std::vector<gfx::Vertex>& vertices,
                                       const std::vector<std::uint16_t>& indices) {
    auto it = meshes.find(mesh);
    if (it == meshes.end())
        return;
    it->second.vertices = vertices;
    it->second.indices = indices;
    // A mesh needs both vertices and indices to draw anything, so when either is empty both are
    // dropped and the record reads as an empty mesh.
    if (vertices.empty() || indices.empty()) {
        it->second.vertices.clear();
        it->second.indices.clear();
    }
}

void RecordingDevice::destroyMesh(unsigned mesh) {
    if (meshes.erase(mesh))
        destroyedMeshes.push_back(mesh);
}

bool RecordingDevice::beginFrame(const gfx::FrameParams& params) {
    // A refused frame adds no record, and draws made after it are not kept.
    if (!frameAvailable)
        return false;
    inFrame = true;
    frames.push_back(Frame{params, {}, {}});
    return true;
}

void RecordingDevice::draw(const gfx::DrawCall& call) {
    // Counted before the frame check, so takeCost and drawsSoFar include draws made outside a
    // frame that the lists leave out.
    ++drawCount_;
    if (!inFrame)
        return;
    draws.push_back(call);
    frames.back().draws.push_back(call);
    // The open view grows with each draw. With two draws before beginView and three inside it, the
    // view ends up as [2, 5).
    if (inView)
        frames.back().views.back().endDraw = frames.back().draws.size();
}

void RecordingDevice::endFrame() {
    inFrame = false;
    // Closes a view left open too; otherwise the next frame's first draw would reach for the last
    // view of an empty list.
    inView = false;
}

void RecordingDevice::setBrightness(float value) { brightness = std::clamp(value, 0.0f, 1.0f); }

void RecordingDevice::beginView(const gfx::FrameParams& params, const float rect[4]) {
    if (!inFrame)
        return;
    inView = true;
    std::size_t next = frames.back().draws.size();
    // Both ends start at the next draw's index, so a view without draws is an empty range.
    frames.back().views.push_back(View{params, {rect[0], rect[1], rect[2], rect[3]}, next, next});
}

void RecordingDevice::endView() { inView = false; }

gfx::Capture RecordingDevice::readTexture(unsigned texture) {
    auto it = textures.find(texture);
    if (it == textures.end() || it->second.kind != Texture::RenderTexture)
        return {};
    // The picture is whatever the test put in renderContents under this handle, or an empty
    // capture.
    auto contents = renderContents.find(texture);
    return contents == renderContents.end() ? gfx::Capture{} : contents->second;
}

gfx::Device::Cost RecordingDevice::takeCost() {
    Cost cost{0, 0, drawCount_};
    // Starts a new count, so drawsSoFar also begins again from 0.
    drawCount_ = 0;
    return cost;
}

gfx::Device::Held RecordingDevice::holding() const {
    Held held;
    for (const auto& [handle, texture] : textures) {
        ++held.textures;
        if (texture.kind == Texture::RenderCube)
            held.textureBytes += std::uint64_t{texture.width} * texture.height * 24;
        else if (texture.kind == Texture::RenderTexture)
            held.textureBytes += std::uint64_t{texture.width} * texture.height * 4;
        else
            for (const auto& face : texture.faces)
                for (const auto& level : face)
                    held.textureBytes += level.size();
    }
    for (const auto& [handle, mesh] : meshes) {
        ++held.meshes;
        // Indices are 16-bit, hence the 2 bytes each.
        held.meshBytes += mesh.vertices.size() * sizeof(gfx::Vertex) + mesh.indices.size() * 2;
    }
    return held;
}

}  // namespace testing_support
