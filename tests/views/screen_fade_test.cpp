// The screen fade: one black quad over the whole output, on the recording device and read back
// from the real GPU device.
#include "views/screen_fade.h"

#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/recording_device.h"

namespace {

TEST(ScreenFade, DrawsOneBlackScreenQuadHeldToOpaque) {
    testing_support::RecordingDevice device;
    {
        // The inner scope ends the fade's life before the device's, so the last check can see that
        // its mesh was released.
        play::ScreenFade fade(device);
        ASSERT_EQ(device.meshes.size(), 1u);
        device.beginFrame(gfx::FrameParams{});
        // Four calls give two draws: 0.5 passes unchanged, 3 is held to 1, and 0 and -1 draw
        // nothing.
        for (float opacity : {0.5f, 3.0f, 0.0f, -1.0f})
            fade.draw(opacity);
        ASSERT_EQ(device.draws.size(), 2u);
        EXPECT_EQ(device.draws[0].tint, (std::array<float, 4>{0, 0, 0, 0.5f}));
        EXPECT_EQ(device.draws[1].tint, (std::array<float, 4>{0, 0, 0, 1}));
        EXPECT_TRUE(device.draws[0].screenSpace);
        EXPECT_EQ(device.draws[0].blend, gfx::Blend);
        EXPECT_EQ(device.draws[0].shading, gfx::Unlit);
        // Six indices are the two triangles of the quad.
        EXPECT_EQ(device.draws[0].indexCount, 6u);
        EXPECT_EQ(device.draws[0].albedo, 0u);
    }
    EXPECT_TRUE(device.meshes.empty());
}

TEST(ScreenFade, HalvesTheFrameOnTheGpu) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    auto window = platform::createWindow("fade test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        // The scope destroys the fade while the device it draws with still exists.
        play::ScreenFade fade(*device);
        struct Case {
            float opacity;
            int value;
        };
        // The target is cleared to 200, so half black leaves 200 * 0.5 = 100, an opacity held to 1
        // leaves 0, and a negative one leaves the 200 untouched.
        for (const Case& c : {Case{0.5f, 100}, Case{3, 0}, Case{-1, 200}}) {
            const unsigned target = device->createRenderTexture(16, 8);
            gfx::FrameParams params;
            params.renderTarget = target;
            params.clearColour = {200.0f / 255, 200.0f / 255, 200.0f / 255, 1};
            ASSERT_TRUE(device->beginFrame(params));
            fade.draw(c.opacity);
            device->endFrame();
            const gfx::Capture capture = device->readTexture(target);
            device->destroyTexture(target);
            // The first and last of the 128 pixels lie in opposite corners, which shows that the
            // quad reaches across the output. Pixels take four bytes each; alpha is not compared.
            for (std::size_t pixel : {std::size_t{0}, std::size_t{16 * 8 - 1}})
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(capture.pixels.at(pixel * 4 + channel), c.value, 2) << c.opacity;
        }
    }
    // The device was created from the window, so it goes first.
    device.reset();
    window.reset();
}

}  // namespace
