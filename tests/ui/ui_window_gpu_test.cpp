// A whole window with every element kind drawn on the real GPU device (Vulkan through lavapipe
// under Xvfb) at two output sizes and read back from a render texture of that size.
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/window.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/gpu_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"

namespace {

using testing_support::uiElement;
using Rgb = std::array<int, 3>;

class UiWindowGpu : public testing_support::GpuTest {
protected:
    // Coordinates are cut to whole pixels, so the checks aim at the middle of a shape or a few
    // pixels away from its edge.
    static Rgb at(const gfx::Capture& capture, float x, float y) {
        return testing_support::pixelRgb(capture, static_cast<int>(x), static_cast<int>(y));
    }
};

void expectColour(const Rgb& actual, const Rgb& expected, const std::string& what) {
    // The expected channels are all 0 or 255, so a tolerance of 24 absorbs small rendering
    // differences without confusing two colours.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 24) << what << " channel " << i;
}

TEST_F(UiWindowGpu, EveryKindLandsWhereTheLayoutPutsIt) {
    testing_support::TempDir dir;
    testing_support::UiGame game;
    assets::UiWindow layout;
    // Colour lists alpha first: 255 0 0 255 is opaque blue. "Colour 0" makes an element's own fill
    // transparent, so the pixels around its glyphs stay black and can be checked. Title, button
    // and all three menu rows share caption 0.
    layout.elements = {
        uiElement("Text", "title", 0.1f, 0.05f, 0.3f, 0.1f, {"Colour 0", "Font body", "Align left", "Caption 0"}),
        uiElement("Button", "go", 0.1f, 0.2f, 0.3f, 0.1f,
                  {"Colour 0", "Font body", "HighFont body 255 255 0 0", "Highlight", "Align left", "Caption 0"}),
        uiElement("Menu", "list", 0.5f, 0.2f, 0.3f, 0.3f,
                  {"Colour 0", "ItemHeight 0.05", "Font body", "HighFont body 255 0 255 0", "Align left",
                   "additem 0 0 a 0", "additem 0 0 b 0", "additem 0 0 c 0"}),
        uiElement("Box", "left", 0.02f, 0.8f, 0.1f, 0.1f, {"Colour 255 0 0 255"}),
        uiElement("Box", "right", 0.88f, 0.8f, 0.1f, 0.1f, {"Colour 255 255 0 255"}),
        uiElement("Meter", "fuel", 0.3f, 0.6f, 0.2f, 0.05f, {"Colour 0"}),
        uiElement("3d", "view", 0.6f, 0.6f, 0.1f, 0.1f),
        uiElement("Ticker", "news", 0, 0.95f, 1, 0.05f, {"Font body"}),
    };
    game.window("main", layout);
    game.captions("english", "main", "eng", {"aaaa"});
    // Both sizes have the same glyph measurements, so the pixel sums below hold at either output
    // without a font scale.
    game.font("body", 800, testing_support::blockFont("abc", 16, 20, 20, 24));
    game.font("body", 1280, testing_support::blockFont("abc", 16, 20, 20, 24));
    scene::UiScreen screen(*device, game.write(dir).string(), "main");
    screen.anchorSides = true;
    screen.setSelected("list", 1);
    screen.setValue("fuel", 0.5f);
    // The view draws a yellow quad over its whole rectangle through an orthographic camera.
    const auto corner = [](float x, float y) {
        gfx::Vertex vertex;
        vertex.position = {x, y, 0.5f};
        vertex.colour = {255, 255, 255, 255};
        return vertex;
    };
    // The quad reaches from -2 to 2 while the camera shows -1 to 1. It overfills the view on
    // purpose: only the view's rectangle keeps it off the neighbouring pixels checked at the end.
    const unsigned filling = device->createMesh({corner(-2, 2), corner(2, 2), corner(2, -2), corner(-2, -2)},
                                                {0, 1, 2, 0, 2, 3});
    // The callback runs inside screen.draw and captures by reference, so it depends on `filling`
    // still being in scope then.
    screen.setView("view", [&](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        gfx::FrameParams params;
        params.orthoHalfWidth = params.orthoHalfHeight = 1;
        params.nearPlane = 0;
        params.farPlane = 1;
        // The rectangle arrives in output pixels, while beginView takes fractions of the output.
        const float area[4] = {rect.x / rect.outputWidth, rect.y / rect.outputHeight, rect.width / rect.outputWidth,
                               rect.height / rect.outputHeight};
        target.beginView(params, area);
        gfx::DrawCall call;
        call.mesh = filling;
        call.indexCount = 6;
        call.shading = gfx::Unlit;
        call.tint = {1, 1, 0, 1};
        // With both sides drawn, the order of the corners does not matter.
        call.twoSided = true;
        target.draw(call);
        target.endView();
    });

    struct Case {
        unsigned width, height;
        float left;  // the 16:9 layout area's left edge
        float area;  // its width
    };
    // At 2560 x 1080 the 16:9 area is 1080 x 16 / 9 = 1920 wide, which leaves (2560 - 1920) / 2 =
    // 320 on either side. At 1280 x 720 it fills the output, so anchored and unanchored elements
    // differ in the second case only.
    for (const Case& c : {Case{1280, 720, 0, 1280}, Case{2560, 1080, 320, 1920}}) {
        SCOPED_TRACE(std::to_string(c.width));
        const float W = static_cast<float>(c.width), H = static_cast<float>(c.height);
        const gfx::Capture capture = drawInto(c.width, c.height, [&] { screen.draw(*device, W, H, 0); });
        ASSERT_EQ(capture.width, c.width);
        // Glyphs 16 x 20 standing on the base line: y + h / 2 + 0.325 x 20, text 2 in from the left.
        const auto glyphCentre = [&](float x, float y, float h, int glyph) {
            // For the title at 720 lines: 36 + 36 + 6.5 = 78.5, cut to 78, so the glyph's middle
            // is at y 68. Horizontally, 24 is the advance and 8 half a glyph.
            const float base = std::trunc(y * H + h * H / 2 + 6.5f);
            return std::array<float, 2>{x + 2 + 24.0f * static_cast<float>(glyph) + 8, base - 10};
        };
        // In the wide output this is 192, where an element that is not anchored would start at 320
        // + 192 = 512.
        const float anchoredLeft = 0.1f * c.area;  // left side: anchored to the output's edge
        for (int glyph = 0; glyph < 4; ++glyph) {
            const auto title = glyphCentre(anchoredLeft, 0.05f, 0.1f, glyph);
            expectColour(at(capture, title[0], title[1]), {255, 255, 255}, "title glyph");
            const auto button = glyphCentre(anchoredLeft, 0.2f, 0.1f, glyph);
            expectColour(at(capture, button[0], button[1]), {255, 0, 0}, "highlighted button glyph");
        }
        // This is where the middle of a fifth glyph would be; black shows that the caption ends
        // after four.
        expectColour(at(capture, anchoredLeft + 2 + 24 * 4 + 8, std::trunc(0.05f * H + 0.05f * H + 6.5f) - 10),
                     {0, 0, 0}, "after the title");
        // Menu rows: pitch 0.05 H + 3, the selected (second) one in its high colour.
        const float menuX = c.left + 0.5f * c.area + 10 + 8;
        const float pitch = 0.05f * H + 3;
        for (int row = 0; row < 3; ++row) {
            const float centre = 0.2f * H + pitch * static_cast<float>(row) + pitch / 2;
            // At 720 lines the pitch is 39, so the first row's centre is 144 + 19.5 = 163.5; the
            // base line falls on 169 and the glyph's middle on 159.
            const float y = std::trunc(centre + 0.3f * 20) - 10;
            expectColour(at(capture, menuX, y), row == 1 ? Rgb{0, 255, 0} : Rgb{255, 255, 255}, "menu row");
        }
        // Side boxes pinned to the output's edges.
        expectColour(at(capture, 0.02f * c.area + 4, 0.85f * H), {0, 0, 255}, "left box");
        // The right box ends at 0.98 of the layout width, so the remaining 0.02 is measured from
        // the output's right edge: 38.4 pixels in the wide output.
        expectColour(at(capture, W - 0.02f * c.area - 4, 0.85f * H), {255, 0, 255}, "right box");
        expectColour(at(capture, 0.02f * c.area - 4, 0.85f * H), {0, 0, 0}, "left of the left box");
        // The meter half full, in white.
        const float meterX = c.left + 0.3f * c.area;
        // The two samples lie at a quarter and three quarters of the meter's width, on either side
        // of its value of 0.5.
        expectColour(at(capture, meterX + 0.2f * c.area * 0.25f, 0.62f * H), {255, 255, 255}, "meter filled");
        expectColour(at(capture, meterX + 0.2f * c.area * 0.75f, 0.62f * H), {0, 0, 0}, "meter empty");
        // The view's colour inside its rectangle only.
        const float viewX = c.left + 0.6f * c.area, viewW = 0.1f * c.area;
        expectColour(at(capture, viewX + viewW / 2, 0.65f * H), {255, 255, 0}, "inside the view");
        expectColour(at(capture, viewX - 3, 0.65f * H), {0, 0, 0}, "left of the view");
        expectColour(at(capture, viewX + viewW + 3, 0.65f * H), {0, 0, 0}, "right of the view");
        // The view ends at 0.6 + 0.1 = 0.7 of the height, so this sample is 3 pixels below it.
        expectColour(at(capture, viewX + viewW / 2, 0.7f * H + 3), {0, 0, 0}, "below the view");
    }
}

}  // namespace
