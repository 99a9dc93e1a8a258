// The calendar drawn on the real GPU device and read back, stepped by a virtual SDL gamepad
// through the "UI" actions, the key reader and the auto-repeat.
#include "career_screens/career_calendar.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "tests/career_screens/career_screen_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"

namespace {

using GpuRgb = std::array<int, 3>;

// Adds nothing to the shared fixture and just gives the device test a suite name of its own.
class CareerCalendarGpuTest : public career_testing::CareerScreenTest {};

TEST_F(CareerCalendarGpuTest, CellsShowEntryColoursAndThePadMovesTheMarker) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // SDL drops joystick presses while the program's windows lack keyboard focus unless this hint
    // is set. The test window need not be in front for the pad to work.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    layout("careercalendar", career_testing::calendarLayout().elements);
    settings.gameFolder = careerGame();
    game.write(dir);

    tarnvale::CareerScreens hub(careerRun(settings.gameFolder));
    hub.enter();
    game::career::Career& career = *hub.career;
    career.state.events = {};
    career.state.garage = {game::career::newCarRecord(*career.data, 1)};
    career.garageChanged();
    career.state.player.money = 5000;
    career.state.player.memberCount = 1;
    // The order matters: the whole row of crews gets its rights first, then crew 3 loses them,
    // which is what makes its event in slot 1 a refused one.
    for (auto& crew : career.state.crews)
        crew.rights = {1, 1, 1, 1};
    career.state.crews[3].rights = {0, 0, 0, 0};
    // The day count and the date are stored separately and must name the same day.
    career.state.dayCount = 10;
    career.state.date = game::career::addDays({}, 10);
    // Cells are named by column and row from the first shown day, which is day 7 when today is day
    // 10. Day 12 is 5 days on, so D5-0. Day 15 is 8 days on, so D1-1.
    const auto addEvent = [&](int slot, int day, int crew) {
        game::career::Event& e = career.state.events[static_cast<std::size_t>(slot)];
        e.listed = 1;
        e.date = game::career::addDays({}, day);
        e.hostCrew = static_cast<std::uint8_t>(crew);
        e.kind = 4;
        e.crewCount = 3;
        e.carsPerCrew = 1;
        e.carClass = 8;
    };
    addEvent(0, 12, 2);  // enterable: D5-0
    addEvent(1, 15, 3);  // refused: D1-1
    for (int slot = 24; slot < 30; ++slot)
        addEvent(slot, 300 + slot, 2);

    auto window = platform::createWindow("career calendar test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        play::FrontEndWindow page(*device, settings, "careercalendar", "");
        tarnvale::CareerCalendar& calendar = *hub.calendar;
        // Opening with true starts the view at today's week and focuses today's cell, D3-0, from
        // which the pad moves.
        calendar.open(page, true);
        ui_testing::UiPath path;
        platform::InputState input;
        float clock = 0;
        const auto frame = [&] {
            return testing_support::drawInto(*device, 1280, 720, [&] { page.screen->draw(*device, 1280, 720, clock); });
        };
        // The centre of a cell in output pixels, where no glyph is drawn (the layout's font is
        // not in the game folder).
        const auto centre = [&](const gfx::Capture& capture, const std::string& id) {
            // The id must exist in the layout, since the result of find is used unchecked. Across,
            // span turns the element's place into output pixels. Down, the element's fractions are
            // simply scaled by the height of 720.
            const assets::UiElement& element = *page.screen->window.find(id);
            const scene::UiScreen::Span span = page.screen->span(element.x, element.w, 0, element.x, element.w);
            const int x = static_cast<int>(span.x + span.width / 2);
            const int y = static_cast<int>((element.y + element.h / 2) * 720);
            return testing_support::pixelRgb(capture, x, y);
        };
        // One frame of input without drawing. The page sees the code first, and the calendar gets
        // it when the page's result is false. The marker's slide and the clock advance in either
        // case, so steps without a key still move the marker.
        const auto step = [&] {
            const frontend::UiCode code = path.step(*window, input);
            if (!page.step(code, ui_testing::UiPath::kStep).first)
                calendar.step(page, code, sounds);
            calendar.animate(page, ui_testing::UiPath::kStep);
            clock += ui_testing::UiPath::kStep;
            return code;
        };

        testing_support::VirtualPad pad(*window, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        SDL_Joystick* joystick = pad.joystick;

        SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, true);
        frontend::UiCode code = frontend::UiCode::None;
        // Stops at the first code, so the held button gives one move. The limit of 400 steps ends
        // the loop if no code arrives.
        for (int i = 0; i < 400 && code == frontend::UiCode::None; ++i)
            code = step();
        EXPECT_EQ(code, frontend::UiCode::Right);
        // Released before the steps below, or the auto-repeat could move the focus past D4-0.
        SDL_SetJoystickVirtualButton(joystick, SDL_GAMEPAD_BUTTON_DPAD_RIGHT, false);
        EXPECT_EQ(calendar.focus->current, "D4-0");
        // The focus changes at once but the marker slides, so it gets 20 steps to arrive before
        // its rectangle is compared.
        for (int i = 0; i < 20; ++i)
            step();
        const assets::UiElement& next = *page.screen->window.find("D4-0");
        EXPECT_NEAR(page.screen->state("SELECT").rect[0], next.x, 0.002f);
        EXPECT_NEAR(page.screen->state("SELECT").rect[1], next.y, 0.002f);
        window->pollEvents(input);

        // The marker now rests on D4-0, which is not one of the three sampled cells.
        const gfx::Capture capture = frame();
        const GpuRgb enterable = centre(capture, "D5-0");
        const GpuRgb refused = centre(capture, "D1-1");
        const GpuRgb today = centre(capture, "D3-0");
        // The checks compare channels instead of exact values, because the cell colours are partly
        // transparent and what lies behind them affects the pixels.
        EXPECT_GT(enterable[1], enterable[0] + 60) << "green";
        EXPECT_GT(enterable[1], enterable[2] + 60) << "green";
        EXPECT_GT(refused[0], refused[1] + 40) << "red";
        EXPECT_GT(refused[0], refused[2] + 40) << "red";
        // Today's colour is 0, 180, 255, so blue leads red widely but green by much less, and no
        // margin is asked against green.
        EXPECT_GT(today[2], today[0] + 60) << "blue";
        EXPECT_GT(today[2], today[1]) << "blue";
    }
    // The page and the pad are gone with the block above. The device was made from the window, so
    // it is released before it.
    device.reset();
    window.reset();
}

}  // namespace
