// The hosting race page's route map and the phone face on the real GPU device under a window:
// the map drawn into the page and read back, and a ringing call answered from a virtual SDL
// gamepad through the "UI" actions, the key reader and the auto-repeat.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "career/career_phone.h"
#include "career_screens/career_host_screens.h"
#include "career_screens/career_phone_screens.h"
#include "platform/window.h"
#include "tests/career_screens/host_screen_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"

namespace {

constexpr unsigned kMapWidth = 128;
constexpr unsigned kMapHeight = 96;

class CareerHostMapGpuTest : public host_testing::HostScreenTest {};

// The release is passed as a callback, so the helper can compare the page with the map in it and
// the page after the map is gone.
TEST_F(CareerHostMapGpuTest, RouteMapDrawsInsideItsElementOnlyAndNotAfterRelease) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    const assets::BohNode panel = host_testing::districtPanel();
    writeRouteModels({"docks"}, &panel);

    auto window = platform::createWindow("host map test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        play::FrontEndWindow page(*device, settings, "cmshostmeetingrace", "");
        tarnvale::CareerHostScreens screens(*device, settings.gameFolder, lines, false);
        screens.begin(career, host_testing::kHostDay);
        screens.plan->meetKind = 4;
        screens.openRace(page);
        ASSERT_TRUE(screens.map);
        ASSERT_EQ(screens.map->selected, "docks");
        for (int i = 0; i < 120; ++i)
            screens.animate(1.0f / 60);
        host_testing::expectViewOnlyInsideUntilReleased(host_testing::viewChangeOnRelease(
            *device, *page.screen, kMapWidth, kMapHeight, "MAP3D", [&] { screens.releaseViews(); }));
    }
    // The page and the screens were built on the device and end with the block above, so the
    // device can go next and the window it was created on last.
    device.reset();
    window.reset();
}

// The phone face's window in the game folder and a career on code-built tables.
class CareerPhoneGpuTest : public career_testing::CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("cmsmobilephone", testing_support::phoneFaceLayout().elements);
        settings.gameFolder = game.write(dir).string();
    }

    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha"});
    core::CrtRandom random{9};
    game::career::Career career{tables.data, random};
};

TEST_F(CareerPhoneGpuTest, RingingCallIsAnsweredWithSelectOnAGamepad) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // Without this hint SDL drops gamepad events while no window of the program has focus, and a
    // small test window may never get it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");

    tarnvale::CareerPhoneScreens phone;
    phone.lines = &lines;
    phone.use(&career, 1);
    phone.phone->post({0, "D4 (Crew 4)", 2, 3, 4, "Race me", {"L105", "L106"}, 4});
    // With no waiting time left the posted call can ring in soon. The loop gives it at most 600
    // steps, ten seconds, so a call that never comes fails the assertion rather than hanging the
    // test.
    phone.phone->wait = 0;
    bool rang = false;
    for (int i = 0; i < 600 && !rang; ++i)
        rang = phone.deliver(1.0f / 60, "careerhub");
    ASSERT_TRUE(rang);

    auto window = platform::createWindow("phone pad test", 64, 48, false);
    auto device = gfx::createDevice(*window);
    {
        play::FrontEndWindow face(*device, settings, "cmsmobilephone", "");
        phone.openPhone(face);
        ui_testing::UiPath path;
        platform::InputState input;
        // One menu step as a whole: the pad is read into a UI code, the sound clock moves on, and
        // the window gets the code first. The phone is stepped only when the window's step does
        // not report true; otherwise the result is 0.
        const auto step = [&] {
            const frontend::UiCode code = path.step(*window, input);
            sounds.clock += ui_testing::UiPath::kStep;
            const int result = face.step(code, ui_testing::UiPath::kStep).first
                                   ? 0
                                   : phone.stepPhone(face, code, sounds, ui_testing::UiPath::kStep);
            return std::make_pair(code, result);
        };

        testing_support::VirtualPad pad(*window, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        EXPECT_EQ(step().second, tarnvale::CareerPhoneScreens::kPhoneStay);
        EXPECT_EQ(timesPlayed("RingIn"), 1);

        // The button stays down until a code comes out, with 400 steps as the limit. Leaving at
        // the first code keeps that code and the phone's result from the same step.
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
        std::pair<frontend::UiCode, int> result{frontend::UiCode::None, 0};
        for (int i = 0; i < 400 && result.first == frontend::UiCode::None; ++i)
            result = step();
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_SOUTH, false);
        EXPECT_EQ(result.first, frontend::UiCode::Select);
        EXPECT_EQ(result.second, tarnvale::CareerPhoneScreens::kPhoneAnswers);
        EXPECT_EQ(phone.phone->state, game::career::CareerPhone::talking);
        EXPECT_EQ(face.screen->state("MESSAGE").text, "Race me");
        // SDL applies a virtual button change at its next update, so one more poll takes in the
        // release while the pad still exists.
        window->pollEvents(input);
    }
    device.reset();
    window.reset();
}

}  // namespace
