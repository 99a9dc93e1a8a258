// The paint chart stepped by a virtual SDL gamepad while the garage showroom car is drawn on the
// real GPU device and read back: the picked colour shows on the car within a tenth of a second,
// and the chart's back brings the car's own colour back.
#include "career_screens/career_paint_shop.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/window.h"
#include "tests/career_screens/workshop_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/views/menu_view_game.h"

namespace {

class CareerPaintShopGpuTest : public career_testing::WorkshopTest {};

// The summed red minus green of every pixel: the redder the car, the larger.
long long rednessOf(const gfx::Capture& capture) {
    long long sum = 0;
    for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4)
        sum += static_cast<int>(capture.pixels[i]) - static_cast<int>(capture.pixels[i + 1]);
    return sum;
}

TEST_F(CareerPaintShopGpuTest, APickedChartColourShowsOnTheShowroomCarAndBackPutsTheOldOneBack) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    menu_view_testing::MenuViewGame world;
    world.addEveryProp();
    world.addAtmosphere("garage");
    world.addCar("Vexa");  // the small car whose body material takes the look's paint
    world.write();

    const int slot = addCar(0);
    car(slot).baseColour = 0xFF8B8B8B;  // a grey the chart has in its grey columns
    car(slot).metalColour = 0xFF8B8B8B;
    car(slot).pearlColour = 0xFF8B8B8B;
    std::unique_ptr<play::FrontEndWindow> frame = open("carsel");
    std::unique_ptr<play::FrontEndWindow> layers = open("careerpaint");
    std::unique_ptr<play::FrontEndWindow> chart = open("careerpaintchart");

    auto window = platform::createWindow("paint chart test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        play::ShowroomView showroom(*gpu, world.folder(), false, play::ShowroomView::Garage, "Vexa",
                                    game::career::recordLook(car(slot), *tables.data));
        ASSERT_TRUE(showroom.car);
        showroom.holdOrbit(showroom.pitch, showroom.heading);
        preview.career = career.get();
        preview.slot = slot;
        preview.view = &showroom;
        // The garage camera stands far from the small car: a full-size frame gives it some pixels.
        const scene::UiScreen::ViewRect rect{0, 0, 640, 480, 640, 480, 1};
        const auto draw = [&] { return testing_support::drawInto(*gpu, 640, 480, [&] { showroom.draw(*gpu, rect); }); };

        tarnvale::CareerPaintShop shop(lines);
        shop.use(*career, slot, &preview);
        shop.beginVisit();
        shop.open("careerpaint", *layers, *frame);
        ASSERT_EQ(shop.step("careerpaint", *layers, *frame, frontend::UiCode::Select, sounds),
                  tarnvale::CareerPaintShop::kRoute);  // the base row
        shop.open("careerpaintchart", *chart, *frame);
        const int greyColumn = shop.chart.column;
        ASSERT_GE(greyColumn, 42);

        ui_testing::UiPath path;
        platform::InputState input;
        // One front-end frame: the pad's keys to the chart, then the preview's clock and build.
        const auto step = [&] {
            window->pollEvents(input);
            path.actions.update(window->devices(), ui_testing::UiPath::kStep);
            const frontend::UiKeys keys = path.reader.read(path.actions);
            const frontend::UiCode code = path.input.step(keys, ui_testing::UiPath::kStep);
            shop.keys = keys;
            shop.stepTime = ui_testing::UiPath::kStep;
            const int result = shop.step("careerpaintchart", *chart, *frame, code, sounds);
            preview.sinceBuild += ui_testing::UiPath::kStep;
            preview.build();
            return result;
        };
        const long long grey = rednessOf(draw());

        testing_support::VirtualPad pad(*window, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        // Left from the greys onto the last hue column, a red.
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_DPAD_LEFT, true);
        for (int i = 0; i < 400 && shop.chart.column == greyColumn; ++i)
            step();
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_DPAD_LEFT, false);
        ASSERT_EQ(shop.chart.column, greyColumn - 1);
        // Within 0.1 s of the move the car carries the colour and is drawn with it.
        for (int i = 0; i < 6; ++i)
            step();
        EXPECT_EQ(car(slot).baseColour & 0xFFFFFFu, shop.chart.colour() & 0xFFFFFFu);
        EXPECT_FALSE(preview.pending);
        const long long red = rednessOf(draw());
        EXPECT_GT(red, grey + 640 * 480 / 100);

        // Back (the pad's east button) puts the grey back on the car and on the screen.
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_EAST, true);
        int result = 0;
        for (int i = 0; i < 400 && result == 0; ++i)
            result = step();
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_EAST, false);
        EXPECT_EQ(result, tarnvale::CareerPaintShop::kRoute);
        EXPECT_EQ(car(slot).baseColour, 0xFF8B8B8Bu);
        for (int i = 0; i < 6; ++i) {
            window->pollEvents(input);
            preview.sinceBuild += ui_testing::UiPath::kStep;
            preview.build();
        }
        EXPECT_EQ(rednessOf(draw()), grey);
        window->pollEvents(input);
    }
    gpu.reset();
    window.reset();
}

}  // namespace
