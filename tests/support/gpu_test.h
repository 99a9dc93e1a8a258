// A test fixture with a window and the real GPU device (Vulkan through lavapipe under Xvfb),
// drawing into render textures that it reads back.
#pragma once

#include <gtest/gtest.h>

#include <array>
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
