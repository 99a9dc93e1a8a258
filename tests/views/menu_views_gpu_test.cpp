// The menus' 3D views drawn on the real GPU device into a window element's rectangle and read
// back: what they draw shows inside the rectangle and nowhere outside it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/gpu_test.h"
#include "tests/views/menu_view_game.h"
#include "views/city_map_view.h"
#include "views/turntable_view.h"

namespace {

using menu_view_testing::MenuViewGame;

// The element: the middle half of a 64 x 48 output.
const scene::UiScreen::ViewRect kGpuViewRect{16, 12, 32, 24, 64, 48, 1};
const std::array<float, 4> kGpuViewClear{0.5f, 0.5f, 0.5f, 1};

// Pixels that differ from the clear colour, inside and outside the element.
testing_support::PixelsAround changedPixels(const gfx::Capture& capture) {
    return testing_support::countAround(capture, {16, 12, 48, 36}, [](unsigned, unsigned, const unsigned char* rgb) {
        return testing_support::differsFrom(rgb, {128, 128, 128});
    });
}

class MenuViewsOnGpu : public testing_support::GpuTest {};

TEST_F(MenuViewsOnGpu, TurntableCarAppearsInItsElementAfterTheReadAndFade) {
    MenuViewGame game;
    game.addEveryProp();
    game.addAtmosphere("arcadecars");
    game.addCar("Vexa");
    game.write();
    play::TurntableView::Style style;
    style.eye = {0, 60, -60};
    style.fieldOfView = 1;
    play::TurntableView view(*device, game.folder(), false, style);
    auto draw = [&] { return drawInto(64, 48, [&] { view.draw(*device, kGpuViewRect); }, kGpuViewClear); };

    view.show("Vexa", {});
    view.step(1.0f / 60);
    ASSERT_FALSE(view.car);
    const testing_support::PixelsAround before = changedPixels(draw());
    EXPECT_EQ(before.inside + before.outside, 0);

    for (int i = 0; i < 600 && view.wanted; ++i) {
        if (view.reading)
            view.reading->ticket.wait();
        view.step(1.0f / 60);
    }
    ASSERT_TRUE(view.car);
    const testing_support::PixelsAround after = changedPixels(draw());
    EXPECT_GT(after.inside, 0);
    EXPECT_EQ(after.outside, 0);
}

TEST_F(MenuViewsOnGpu, CityMapStaysInsideItsElement) {
    MenuViewGame game;
    // A city panel as large as the city, standing across the view, turned to face the camera
    // that starts on the -x side of the city's middle.
    auto city = menu_view_testing::propTree("orvel_city", {menu_view_testing::panelNode("streets")});
    city.children[0].transform = {0, 0, 1, 151209, 0, 200000, 0, 0, -200000, 0, 0, -406204, 0, 0, 0, 1};
    game.addProp(city);
    game.write();
    play::CityMapView view(*device, game.folder(), false);
    view.step(1.0f / 60);
    const testing_support::PixelsAround count =
        changedPixels(drawInto(64, 48, [&] { view.draw(*device, kGpuViewRect); }, kGpuViewClear));
    EXPECT_GT(count.inside, 0);
    EXPECT_EQ(count.outside, 0);
}

}  // namespace
