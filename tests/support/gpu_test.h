// A test fixture with a window and the real GPU device (Vulkan through lavapipe under Xvfb),
// drawing into render textures that it reads back.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx_device.h"
#include "platform/window.h"
#include "tests/support/display.h"

namespace testing_support {

// Runs `draw` in a frame on a fresh render texture cleared to `clear` and reads it back.
inline gfx::Capture drawInto(gfx::Device& device, unsigned width, unsigned height, const std::function<void()>& draw,
                             std::array<float, 4> clear = {0, 0, 0, 1}) {
    const unsigned target = device.createRenderTexture(width, height);
    gfx::FrameParams params;
    params.renderTarget = target;
    params.clearColour = clear;
    EXPECT_TRUE(device.beginFrame(params));
    draw();
    device.endFrame();
    gfx::Capture capture = device.readTexture(target);
    device.destroyTexture(target);
    return capture;
}

// The red, green and blue of the pixel in column x, row y of a capture.
inline std::array<int, 3> pixelRgb(const gfx::Capture& capture, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * capture.width + static_cast<std::size_t>(x)) * 4;
    return {capture.pixels.at(i), capture.pixels.at(i + 1), capture.pixels.at(i + 2)};
}

// A rectangle of output pixels: columns x0 up to x1 and rows y0 up to y1, the ends excluded.
struct PixelBox {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    bool contains(unsigned x, unsigned y) const {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        return fx >= x0 && fx < x1 && fy >= y0 && fy < y1;
    }
};

// How many pixels of a capture were picked, inside a box and outside it.
struct PixelsAround {
    int inside = 0;
    int outside = 0;
};

// Counts the pixels for which `picked(x, y, rgb)` holds, where rgb points at the pixel's red byte.
template <class Picked>
PixelsAround countAround(const gfx::Capture& capture, const PixelBox& box, Picked picked) {
    PixelsAround count;
    for (unsigned y = 0; y < capture.height; ++y)
        for (unsigned x = 0; x < capture.width; ++x) {
            const unsigned char* rgb = &capture.pixels[(static_cast<std::size_t>(y) * capture.width + x) * 4];
            if (picked(x, y, rgb))
                ++(box.contains(x, y) ? count.inside : count.outside);
        }
    return count;
}

// Whether a pixel differs from a colour by more than `tolerance` in any channel.
inline bool differsFrom(const unsigned char* rgb, std::array<int, 3> colour, int tolerance = 6) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(rgb[c] - colour[static_cast<std::size_t>(c)]) > tolerance)
            return true;
    return false;
}

// The pixels where two captures of one size differ by more than `tolerance` in any channel.
inline PixelsAround changedAround(const gfx::Capture& before, const gfx::Capture& after, const PixelBox& box,
                                  int tolerance = 6) {
    return countAround(after, box, [&](unsigned x, unsigned y, const unsigned char* rgb) {
        const unsigned char* old = &before.pixels[(static_cast<std::size_t>(y) * before.width + x) * 4];
        return differsFrom(rgb, {old[0], old[1], old[2]}, tolerance);
    });
}

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        keepGpuDriverResident();
        window = platform::createWindow("gpu test", 64, 48, false);
        device = gfx::createDevice(*window);
    }
    void TearDown() override {
        device.reset();
        window.reset();
    }

    gfx::Capture drawInto(unsigned width, unsigned height, const std::function<void()>& draw,
                          std::array<float, 4> clear = {0, 0, 0, 1}) {
        return testing_support::drawInto(*device, width, height, draw, clear);
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> device;
};

}  // namespace testing_support
