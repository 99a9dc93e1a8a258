// The workshop pages stepped by a virtual SDL gamepad while the garage showroom car is drawn on
// the real GPU device and read back: what the pages put on the car shows on the drawn car within
// a tenth of a second, and leaving brings the car's own look back.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "career_screens/career_paint_shop.h"
#include "career_screens/career_scheme_screen.h"
#include "platform/window.h"
#include "tests/career_screens/workshop_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"
#include "tests/views/menu_view_game.h"

namespace {

constexpr std::uint32_t kGreyPaint = 0xFF8B8B8B;  // a grey the chart has in its grey columns

// A grey garage car in the garage showroom on the real device, the preview over it, and the
// front end's frame: the pad's keys and code to a page, then the preview's clock and build.
class WorkshopGpuTest : public career_testing::WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        world.addEveryProp();
        world.addAtmosphere("garage");
        world.addCar("Vexa");  // the small car whose body material takes the look's paint
        world.write();
        slot = addCar(0);
        car(slot).baseColour = car(slot).metalColour = car(slot).pearlColour = kGreyPaint;
        window = platform::createWindow("workshop test", 64, 48, false);
        gpu = gfx::createDevice(*window);
        showroom = std::make_unique<play::ShowroomView>(*gpu, world.folder(), false, play::ShowroomView::Garage,
                                                        "Vexa", game::career::recordLook(car(slot), *tables.data));
        ASSERT_TRUE(showroom->car);
        showroom->holdOrbit(showroom->pitch, showroom->heading);
        preview.career = career.get();
        preview.slot = slot;
        preview.view = showroom.get();
    }
    void TearDown() override {
        pad.reset();
        showroom.reset();
        gpu.reset();
        window.reset();
    }

    // The summed red minus green of every pixel of the drawn showroom: the redder the car, the
    // larger. The garage camera stands far from the small car: a full-size frame gives it some
    // pixels.
    long long redness() {
        const scene::UiScreen::ViewRect rect{0, 0, 640, 480, 640, 480, 1};
        const gfx::Capture capture =
            testing_support::drawInto(*gpu, 640, 480, [&] { showroom->draw(*gpu, rect); });
        long long sum = 0;
        for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4)
            sum += static_cast<int>(capture.pixels[i]) - static_cast<int>(capture.pixels[i + 1]);
        return sum;
    }
    void attachPad() {
        pad = std::make_unique<testing_support::VirtualPad>(*window, input);
        ASSERT_TRUE(pad->ready()) << SDL_GetError();
    }
    // One front-end frame over a page stepped by `page` with the keys and code of the pad.
    int frame(const std::function<int(const frontend::UiKeys&, frontend::UiCode)>& page) {
        window->pollEvents(input);
        path.actions.update(window->devices(), ui_testing::UiPath::kStep);
        const frontend::UiKeys keys = path.reader.read(path.actions);
        const frontend::UiCode code = path.input.step(keys, ui_testing::UiPath::kStep);
        const int result = page(keys, code);
        preview.sinceBuild += ui_testing::UiPath::kStep;
        preview.build();
        return result;
    }
    void press(SDL_GamepadButton button, bool down) { SDL_SetJoystickVirtualButton(pad->joystick, button, down); }

    menu_view_testing::MenuViewGame world;
    int slot = -1;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> gpu;
    std::unique_ptr<play::ShowroomView> showroom;
    platform::InputState input;
    ui_testing::UiPath path;
    std::unique_ptr<testing_support::VirtualPad> pad;
};

TEST_F(WorkshopGpuTest, APickedChartColourShowsOnTheShowroomCarAndBackPutsTheOldOneBack) {
    std::unique_ptr<play::FrontEndWindow> carsel = open("carsel");
    std::unique_ptr<play::FrontEndWindow> layers = open("careerpaint");
    std::unique_ptr<play::FrontEndWindow> chart = open("careerpaintchart");
    tarnvale::CareerPaintShop shop(lines);
    shop.use(*career, slot, &preview);
    shop.beginVisit();
    shop.open("careerpaint", *layers, *carsel);
    ASSERT_EQ(shop.step("careerpaint", *layers, *carsel, frontend::UiCode::Select, sounds),
              tarnvale::CareerPaintShop::kRoute);  // the base row
    shop.open("careerpaintchart", *chart, *carsel);
    const int greyColumn = shop.chart.column;
    ASSERT_GE(greyColumn, 42);
    const auto step = [&] {
        return frame([&](const frontend::UiKeys& keys, frontend::UiCode code) {
            shop.keys = keys;
            shop.stepTime = ui_testing::UiPath::kStep;
            return shop.step("careerpaintchart", *chart, *carsel, code, sounds);
        });
    };
    const long long grey = redness();
    attachPad();

    // Left from the greys onto the last hue column, a red.
    press(SDL_GAMEPAD_BUTTON_DPAD_LEFT, true);
    for (int i = 0; i < 400 && shop.chart.column == greyColumn; ++i)
        step();
    press(SDL_GAMEPAD_BUTTON_DPAD_LEFT, false);
    ASSERT_EQ(shop.chart.column, greyColumn - 1);
    // Within 0.1 s of the move the car carries the colour and is drawn with it.
    for (int i = 0; i < 6; ++i)
        step();
    EXPECT_EQ(car(slot).baseColour & 0xFFFFFFu, shop.chart.colour() & 0xFFFFFFu);
    EXPECT_FALSE(preview.pending);
    EXPECT_GT(redness(), grey + 640 * 480 / 100);

    // Back (the pad's east button) puts the grey back on the car and on the screen.
    press(SDL_GAMEPAD_BUTTON_EAST, true);
    int result = 0;
    for (int i = 0; i < 400 && result == 0; ++i)
        result = step();
    press(SDL_GAMEPAD_BUTTON_EAST, false);
    EXPECT_EQ(result, tarnvale::CareerPaintShop::kRoute);
    EXPECT_EQ(car(slot).baseColour, kGreyPaint);
    // The front end has left the chart; its frames go on rebuilding the showroom car.
    for (int i = 0; i < 6; ++i)
        frame([](const frontend::UiKeys&, frontend::UiCode) { return 0; });
    EXPECT_EQ(redness(), grey);
}

TEST_F(WorkshopGpuTest, TheSchemeShowsOnTheShowroomCarWhileApplyIsSelected) {
    layout("careerscheme", {menu_testing::menuElement("MENU", {"keep", "apply", "other"})});
    std::unique_ptr<play::FrontEndWindow> page = open("careerscheme");
    tarnvale::CareerSchemeScreen screen(lines);
    tarnvale::CareerSchemeScreen::Words scheme = screen.lookOf(car(slot));
    scheme[0] = 0xFFC01010;  // a red base
    scheme[2] = 0xFFC01010;
    screen.use(*career, slot, &preview, scheme);
    screen.open(*page);
    page->menus->find("MENU")->select(0);
    // The window's menu takes the pad's moves first, then the page steps.
    const auto step = [&] {
        return frame([&](const frontend::UiKeys&, frontend::UiCode code) {
            if (page->step(code, ui_testing::UiPath::kStep).first)
                code = frontend::UiCode::None;
            return screen.step(*page, code, sounds);
        });
    };
    const auto moveDown = [&] {
        const int from = page->menus->find("MENU")->selected;
        press(SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
        for (int i = 0; i < 400 && page->menus->find("MENU")->selected == from; ++i)
            step();
        press(SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
        for (int i = 0; i < 6; ++i)
            step();
    };
    step();
    const long long own = redness();
    attachPad();

    moveDown();
    ASSERT_EQ(page->menus->find("MENU")->selectedItem()->action, "apply");
    EXPECT_EQ(car(slot).baseColour, 0xFFC01010u);
    EXPECT_GT(redness(), own + 640 * 480 / 100);

    moveDown();
    ASSERT_EQ(page->menus->find("MENU")->selectedItem()->action, "other");
    EXPECT_EQ(car(slot).baseColour, kGreyPaint);
    EXPECT_EQ(redness(), own);
}

}  // namespace
