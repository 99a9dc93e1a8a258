// A UI screen drawing on the real GPU device (Vulkan through lavapipe under Xvfb), read back from
// a render texture of the output's size.
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/window.h"
#include "tests/support/gpu_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"

namespace {

using testing_support::uiElement;

class UiScreenGpu : public testing_support::GpuTest {
protected:
    static int red(const gfx::Capture& capture, int x, int y) {
        return capture.pixels.at((static_cast<std::size_t>(y) * capture.width + static_cast<std::size_t>(x)) * 4);
    }
};

TEST_F(UiScreenGpu, FontGlyphsLandWhereLayoutAlignmentAndBaseLinePutThem) {
    testing_support::TempDir dir;
    testing_support::UiGame game;
    assets::UiWindow layout;
    layout.elements = {uiElement("Text", "label", 0.25f, 0.5f, 0.5f, 0.1f, {"Font body", "Align left"})};
    game.window("main", layout);
    // The same look at both tiers: 16 x 20 blocks advancing 24 pixels on the output.
    game.font("body", 800, testing_support::blockFont("ab", 16, 20, 20, 24));
    game.font("body", 1280, testing_support::blockFont("ab", 32, 40, 40, 48));
    scene::UiScreen screen(*device, game.write(dir).string(), "main");

    struct Case {
        unsigned width, height;
        int left, top;  // the first glyph's top-left pixel
    };
    // 1280 x 720: span 320 + 2; base line trunc(360 + 36 + 0.325 x 20) = 402.
    // 960 x 540: the 1280 tier at half scale; span 240 + 2; base line trunc(270 + 27 + 6.5) = 303.
    const Case cases[] = {{1280, 720, 322, 382}, {960, 540, 242, 283}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width));
        const gfx::Capture capture = drawInto(c.width, c.height, [&] {
            screen.outputWidth = static_cast<float>(c.width);
            screen.outputHeight = static_cast<float>(c.height);
            const assets::UiElement& element = screen.window.elements[0];
            const scene::UiScreen::Span span = screen.span(element.x, element.w, 0, element.x, element.w);
            screen.text(*device, element, screen.state("label"), span, element.y * screen.outputHeight,
                        element.h * screen.outputHeight, "ab", 1);
        });
        ASSERT_EQ(capture.width, c.width);
        for (int glyph = 0; glyph < 2; ++glyph) {
            const int x = c.left + glyph * 24;
            EXPECT_GT(red(capture, x + 1, c.top + 1), 200) << glyph;
            EXPECT_GT(red(capture, x + 14, c.top + 18), 200) << glyph;
            EXPECT_LT(red(capture, x - 2, c.top + 10), 40) << glyph;
            EXPECT_LT(red(capture, x + 18, c.top + 10), 40) << glyph;
            EXPECT_LT(red(capture, x + 8, c.top - 2), 40) << glyph;
            EXPECT_LT(red(capture, x + 8, c.top + 22), 40) << glyph;
        }
    }
}

}  // namespace
