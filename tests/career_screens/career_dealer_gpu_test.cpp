// The dealer's car list and the garage car page drawn on the real GPU device and read back, its rows stepped by a
// virtual SDL gamepad through the "UI" actions, the key reader and the auto-repeat.
#include "career_screens/career_dealer.h"
#include "career_screens/career_car_menu.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"
#include "views/showroom_view.h"
#include "views/turntable_view.h"

#include <string>
#include <vector>

namespace {

class CareerDealerGpuTest : public career_testing::GarageScreenTest {};

// The pixels that differ between two frames of a page, inside element `id`'s rectangle and
// outside it.
testing_support::PixelsAround changedAroundElement(const scene::UiScreen& screen, const std::string& id,
                                            const gfx::Capture& before, const gfx::Capture& after) {
    // The lookup is dereferenced unchecked, so `id` must name an element of the laid-out window.
    const assets::UiElement& view = *screen.window.find(id);
    // The rectangle grows by one pixel on each side, so a blended edge pixel still counts as
    // inside. For CAR3D, with y 0.2 and height 0.6 in a 720-pixel frame, the rows run from 144 - 1
    // = 143 to 576 + 1 = 577.
    const scene::UiScreen::Span span = screen.span(view.x, view.w, 1, view.x, view.w);
    const float height = static_cast<float>(after.height);
    return testing_support::changedAround(before, after,
                                          {span.x - 1, view.y * height - 1, span.x + span.width + 1,
                                           (view.y + view.h) * height + 1},
                                          0);
}

TEST_F(CareerDealerGpuTest, ThePadMovesToAStockCarThatTurnsInsideItsViewOnly) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // SDL drops joystick events while its window lacks the focus unless this hint is set, and a
    // test window may never get the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    std::vector<assets::UiElement> list = {
        testing_support::uiElement("Menu", "CARMENU", 0.05f, 0.1f, 0.3f, 0.8f, {}),
        testing_support::uiElement("3D", "CAR3D", 0.45f, 0.2f, 0.5f, 0.6f, {}),
    };
    for (const char* id : {"CASH", "REPAIR_TEXT", "REPAIR_BUT", "SEL_BUT", "SEL_TEXT", "SPEC_BUT", "SPEC_TEXT",
                           "FADEBOX", "LOGO", "STATE", "CONDITION", "BHP", "VALUE", "CLASS", "DRIVE"})
        list.push_back(menu_testing::textElement(id, 0.95f));
    layout("careerdealer", list);
    settings.gameFolder = game.write(dir).string();
    writeViewArchives();
    for (std::uint32_t colour : {0xFF00FF00u, 0xFFFF0000u}) {  // a green car, then a red one
        game::career::StockCar car;
        // Taken before the push, so the index equals the car's position in the stock: 0 for green,
        // 1 for red.
        car.index = static_cast<int>(career->state.stock.size());
        car.model = 1;
        car.price = 1000;
        car.power = 100;
        car.colours = {colour, colour, colour};
        career->state.stock.push_back(car);
    }

    auto window = platform::createWindow("career dealer test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        // This inner block destroys the page, the dealer and the pad before the device and the
        // window are reset below.
        play::FrontEndWindow page(*gpu, settings, "careerdealer", "");
        tarnvale::CareerDealer dealer(*gpu, settings.gameFolder, lines, false);
        dealer.openList(page, *career, tarnvale::CareerDealer::kStock);
        ui_testing::UiPath path;
        platform::InputState input;
        // One frame of the menu loop. The page takes the code first, and the dealer's list gets it
        // only when the first value of the page's step is false; the turntable then moves on by
        // the same time step.
        const auto step = [&] {
            const frontend::UiCode code = path.step(*window, input);
            if (!page.step(code, ui_testing::UiPath::kStep).first)
                dealer.stepList(page, code, sounds);
            dealer.animateList(page, ui_testing::UiPath::kStep);
            // Waiting for a pending read keeps the number of steps the loops need independent of
            // how fast the files load.
            if (dealer.turntable && dealer.turntable->reading && !dealer.turntable->reading->ticket.done())
                dealer.turntable->reading->ticket.wait();
            return code;
        };

        testing_support::VirtualPad pad(*window, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
        frontend::UiCode code = frontend::UiCode::None;
        // The press has to pass through the key reader before it becomes a code, so the loop steps
        // until one appears, with 400 steps as the limit.
        for (int i = 0; i < 400 && code == frontend::UiCode::None; ++i)
            code = step();
        EXPECT_EQ(code, frontend::UiCode::Down);
        // Releasing the button keeps the auto-repeat from moving the selection on during the loops
        // that follow.
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_DPAD_DOWN, false);
        const auto frame = [&] {
            return testing_support::drawInto(*gpu, 1280, 720, [&] { page.screen->draw(*gpu, 1280, 720, 0); });
        };
        // The row loads once the selection rests; the turntable reads it, fades and installs it.
        for (int i = 0; i < 600 && dealer.shownRow != 1; ++i)
            step();
        ASSERT_EQ(dealer.shownRow, 1);
        // `shownRow` changes before the car is installed. The first picture therefore has row 1
        // chosen and an empty turntable, which leaves the car as the difference to look for.
        ASSERT_FALSE(dealer.turntable->car);
        const gfx::Capture before = frame();
        // The loop ends on the very step that clears `wanted`, with no further list step. The
        // figures beside the view follow the install on a later list step, and their text could
        // count as a change outside the view.
        for (int i = 0; i < 600 && dealer.turntable->wanted; ++i)
            step();
        ASSERT_TRUE(dealer.turntable->car);
        const gfx::Capture after = frame();

        const testing_support::PixelsAround changed = changedAroundElement(*page.screen, "CAR3D", before, after);
        // More than 20 changed pixels prove that something was drawn in the view, without tying
        // the test to the car's exact picture.
        EXPECT_GT(changed.inside, 20);
        EXPECT_EQ(changed.outside, 0);
    }
    // The device was created on the window, so it goes first.
    gpu.reset();
    window.reset();
}

TEST_F(CareerDealerGpuTest, TheCarPagesGarageSceneDrawsInsideItsFrameOnly) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    std::vector<assets::UiElement> elements = {
        menu_testing::menuElement("MENU", {"repair", "sell", "leave"}),
        testing_support::uiElement("3D", "FRAME_CAR3D", 0.45f, 0.2f, 0.5f, 0.6f, {}),
    };
    for (const char* id : {"BACKMENU", "FRAME_METALLINE2", "INFOBOX", "BACK_TEXT", "FRAME_CASH", "PRICE", "PRICEBOX",
                           "FRAME_CLASS", "FRAME_BHP", "FRAME_CLASSMETER"})
        elements.push_back(menu_testing::textElement(id, 0.95f));
    layout("carsel", elements);
    settings.gameFolder = game.write(dir).string();
    writeViewArchives();
    const int slot = addCar(300);

    auto window = platform::createWindow("career car page test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        play::FrontEndWindow page(*gpu, settings, "carsel", "");
        tarnvale::CareerCarMenu menu(*gpu, settings.gameFolder, lines, false);
        // The page needs a car in the garage, so `addCar` ran beforehand and its slot is handed
        // over here.
        menu.open(page, *career, slot, true);
        ASSERT_TRUE(menu.view);
        menu.animate(1.0f / 60);
        const auto frame = [&] {
            return testing_support::drawInto(*gpu, 1280, 720, [&] { page.screen->draw(*gpu, 1280, 720, 0); });
        };
        // The picture with the scene comes first because the view is destroyed for the second one.
        // The comparison then takes the empty page as the earlier frame.
        const gfx::Capture shown = frame();
        menu.view.reset();  // the same page without its scene
        const gfx::Capture empty = frame();
        const testing_support::PixelsAround changed = changedAroundElement(*page.screen, "FRAME_CAR3D", empty, shown);
        EXPECT_GT(changed.inside, 20);
        EXPECT_EQ(changed.outside, 0);
    }
    gpu.reset();
    window.reset();
}

}  // namespace
