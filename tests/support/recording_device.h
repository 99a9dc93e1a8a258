// A gfx::Device that draws nothing and remembers everything: every texture and mesh created, with
// copies of their data, and every DrawCall, for the unit tests of the drawing subsystems.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/gfx_device.h"

namespace testing_support {

class RecordingDevice : public gfx::Device {
public:
    struct Texture {
        enum Kind { Plain, Cube, RenderCube, RenderTexture };
        Kind kind = Plain;
        gfx::TextureFormat format = gfx::RGBA8;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // Per face, per level: the level's bytes (plain textures have one face).
        std::vector<std::vector<std::vector<unsigned char>>> faces;
        unsigned updates = 0;
    };
    struct Mesh {
        bool stream = false;
        std::vector<gfx::Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    // A beginView ... endView inside a frame: its set-up, its rectangle, and the frame's draws
    // [firstDraw, endDraw) made inside it.
    struct View {
        gfx::FrameParams params;
        std::array<float, 4> rect{};
        std::size_t firstDraw = 0;
        std::size_t endDraw = 0;
    };
    struct Frame {
        gfx::FrameParams params;
        std::vector<gfx::DrawCall> draws;
        std::vector<View> views;
    };

    unsigned createTexture(gfx::TextureFormat format, const std::vector<gfx::TextureLevel>& levels) override;
    unsigned createCubeTexture(gfx::TextureFormat format,
                               const std::vector<std::vector<gfx::TextureLevel>>& faces) override;
    unsigned createRenderCube(unsigned size) override;
    unsigned createRenderTexture(unsigned width, unsigned height) override;
    void destroyTexture(unsigned texture) override;
    void updateTexture(unsigned texture, const gfx::TextureLevel& level) override;
    unsigned createMesh(const std::vector<gfx::Vertex>& vertices, const std::vector<std::uint16_t>& indices) override;
    unsigned createStreamMesh() override;
    void updateStreamMesh(unsigned mesh, const std::vector<gfx::Vertex>& vertices,
                          const std::vector<std::uint16_t>& indices) override;
    void destroyMesh(unsigned mesh) override;
    bool beginFrame(const gfx::FrameParams& params) override;
    void draw(const gfx::DrawCall& call) override;
    void endFrame() override;
    void setBrightness(float brightness) override;
    void beginView(const gfx::FrameParams& params, const float rect[4]) override;
    void endView() override;
    float frameAspect() const override { return aspect; }
    gfx::Capture captureFrame() override { return capture; }
    gfx::Capture readTexture(unsigned texture) override;
    Cost takeCost() override;
    unsigned drawsSoFar() const override { return drawCount_; }
    Held holding() const override;

    // What the device holds now, by handle.
    std::map<unsigned, Texture> textures;
    std::map<unsigned, Mesh> meshes;
    // Every draw ever made inside a frame, whole records in order, and the frames themselves.
    std::vector<gfx::DrawCall> draws;
    std::vector<Frame> frames;
    std::vector<unsigned> destroyedTextures;
    std::vector<unsigned> destroyedMeshes;
    float brightness = 0.5f;
    bool inFrame = false;
    bool inView = false;

    // Set by the test: what beginFrame returns, frameAspect, captureFrame and readTexture give.
    bool frameAvailable = true;
    float aspect = 1;
    gfx::Capture capture;
    std::map<unsigned, gfx::Capture> renderContents;

private:
    unsigned nextHandle_ = 1;
    unsigned drawCount_ = 0;
};

}  // namespace testing_support
