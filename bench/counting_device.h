// A GPU device for benchmarks that keeps nothing: it hands out handles and counts its calls and
// draws, so a benchmark measures the CPU side of drawing without any GPU.
#pragma once

#include "platform/gfx_device.h"

namespace bench_support {

class CountingDevice : public gfx::Device {
public:
    unsigned createTexture(gfx::TextureFormat, const std::vector<gfx::TextureLevel>& levels) override {
        return levels.empty() ? 0 : next();
    }
    unsigned createCubeTexture(gfx::TextureFormat, const std::vector<std::vector<gfx::TextureLevel>>&) override {
        return next();
    }
    unsigned createRenderCube(unsigned) override { return next(); }
    unsigned createRenderTexture(unsigned, unsigned) override { return next(); }
    void destroyTexture(unsigned) override { ++calls; }
    void updateTexture(unsigned, const gfx::TextureLevel&) override { ++calls; }
    unsigned createMesh(const std::vector<gfx::Vertex>&, const std::vector<std::uint16_t>&) override { return next(); }
    unsigned createStreamMesh() override { return next(); }
    void updateStreamMesh(unsigned, const std::vector<gfx::Vertex>&, const std::vector<std::uint16_t>&) override {
        ++calls;
    }
    void destroyMesh(unsigned) override { ++calls; }
    bool beginFrame(const gfx::FrameParams&) override { return true; }
    void draw(const gfx::DrawCall&) override {
        ++calls;
        ++draws_;
    }
    void endFrame() override {}
    void setBrightness(float) override {}
    void beginView(const gfx::FrameParams&, const float[4]) override {}
    void endView() override {}
    float frameAspect() const override { return 16.0f / 9.0f; }
    gfx::Capture captureFrame() override { return {}; }
    gfx::Capture readTexture(unsigned) override { return {}; }
    Cost takeCost() override { return {}; }
    unsigned drawsSoFar() const override { return draws_; }
    Held holding() const override { return {}; }

    // Every call that creates, changes, destroys or draws.
    unsigned calls = 0;

private:
    unsigned next() {
        ++calls;
        return ++handle_;
    }
    unsigned handle_ = 0;
    unsigned draws_ = 0;
};

}  // namespace bench_support
