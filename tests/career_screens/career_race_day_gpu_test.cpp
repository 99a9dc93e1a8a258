// The race day's pages drawn on the real GPU device and read back: the meeting's route map and
// the car page's car inside their own views, the grid's cars inside theirs, the leader's clip in
// the talk's movie, and "GO" pressed on a virtual SDL gamepad through the "UI" actions.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "career_screens/career_bet_scene.h"
#include "career_screens/career_event_screens.h"
#include "career_screens/career_grid_walk.h"
#include "platform/window.h"
#include "tests/career_screens/host_screen_fixture.h"
#include "tests/career_screens/race_day_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/media_files.h"
#include "tests/support/virtual_gamepad.h"
#include "views/movie_player.h"

namespace {

using frontend::UiCode;

// Fixture for the tests that read cars and movies back from the device. Its SetUp only prepares
// files and settings on top of the base fixture; each test makes its own window and device
// afterwards, so a machine without a display can skip first.
class CareerRaceDayGpuTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        RaceDayTest::SetUp();
        layout("careergridwalk", testing_support::gridWalkLayout().elements);
        layout("careerbet", testing_support::betTalkLayout(tarnvale::kBetRivalNameElement).elements);
        layout("careercars", testing_support::carsLayout().elements);
        // The folder returned here is what the pages and scenes in the tests are constructed with,
        // so it has to be set before a test body starts.
        settings.gameFolder = game.write(dir).string();
        writeViewArchives();
        drive();
    }

    // The pixels of an element's rectangle in a 1280 x 720 capture that differ from black.
    static int litPixels(const gfx::Capture& capture, play::FrontEndWindow& page, const std::string& id) {
        const assets::UiElement& element = *page.screen->window.find(id);
        // The horizontal extent goes through the screen's own span, while the vertical one is
        // simply scaled by 720. An element with y 0.25 and h 0.5 covers rows 180 to 539. The
        // capture must therefore be 720 rows high.
        const scene::UiScreen::Span span = page.screen->span(element.x, element.w, 0, element.x, element.w);
        int lit = 0;
        for (int y = static_cast<int>(element.y * 720); y < static_cast<int>((element.y + element.h) * 720); ++y)
            for (int x = static_cast<int>(span.x); x < static_cast<int>(span.x + span.width); ++x) {
                // Four bytes per pixel, rows packed without padding: pixel (10, 2) of a 1280 wide
                // capture starts at (2 * 1280 + 10) * 4 = 10280.
                const std::size_t i = (static_cast<std::size_t>(y) * capture.width + static_cast<std::size_t>(x)) * 4;
                // The sum of the three colour bytes has to pass 30, so a near-black 10, 10, 10
                // still counts as dark and 11, 10, 10 as lit. The fourth byte is ignored.
                if (capture.pixels.at(i) + capture.pixels.at(i + 1) + capture.pixels.at(i + 2) > 30)
                    ++lit;
            }
        return lit;
    }
};

TEST_F(CareerRaceDayGpuTest, GridOfTwoDrawsItsCarsInTheirOwnViewsAndThePadPressesGo) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // SDL drops joystick events while the application has no focused window unless this is set,
    // and a test window cannot count on having focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    event().challenge = 1;  // nobody to bet on: the focus starts on "GO", which races at once
    setGrid({{0, 0}, {2, 0}});

    auto window = platform::createWindow("grid walk test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        // The page and the walk hold references to the device, so they live in an inner block that
        // ends before the device is reset; the device in turn goes before the window it was made
        // for.
        play::FrontEndWindow page(*gpu, settings, "careergridwalk", "");
        tarnvale::CareerGridWalk walk(*gpu, settings.gameFolder, lines, false);
        walk.open(page, *career, *meeting);
        ASSERT_TRUE(walk.focus->focused("GO"));
        // Waiting on each pending read's ticket keeps the loop from burning through its passes
        // while files load; animate then gets to take up what was read. The limit of 2000 turns a
        // load that never completes into a failed assertion instead of a hang.
        for (int i = 0; i < 2000 && (walk.views[0]->wanted || walk.views[1]->wanted); ++i) {
            for (auto& view : walk.views)
                if (view && view->reading)
                    view->reading->ticket.wait();
            walk.animate(page, 1.0f / 30);
        }
        // 120 steps of 1/30 are four seconds of animation, run before the capture so that it does
        // not catch the page in its opening moments.
        for (int i = 0; i < 120; ++i)
            walk.animate(page, 1.0f / 30);
        ASSERT_TRUE(walk.views[0]->car);
        ASSERT_TRUE(walk.views[1]->car);
        // The capture has its own size, independent of the 64 x 48 window, and matches the 720
        // rows litPixels assumes.
        const gfx::Capture capture =
            testing_support::drawInto(*gpu, 1280, 720, [&] { page.screen->draw(*gpu, 1280, 720, 1.0f); });
        EXPECT_GT(litPixels(capture, page, "CAR3D1"), 0);
        EXPECT_GT(litPixels(capture, page, "CAR3D2"), 0);
        // The grid has two entries, so the remaining four views must stay black.
        for (int k = 3; k <= 6; ++k)
            EXPECT_EQ(litPixels(capture, page, "CAR3D" + std::to_string(k)), 0) << k;

        ui_testing::UiPath path;
        platform::InputState input;
        testing_support::VirtualPad pad(*window, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        // The button stays down through the whole loop; each pass turns the polled pad state into
        // a UI code.
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
        int result = 0;
        for (int i = 0; i < 400 && result == 0; ++i) {
            const UiCode code = path.step(*window, input);
            // The page gets the code first, and the walk is stepped only when the page reports
            // false. The loop ends on the walk's first non-zero result.
            if (!page.step(code, ui_testing::UiPath::kStep).first)
                result = walk.step(page, code, sounds);
        }
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_SOUTH, false);
        window->pollEvents(input);
        EXPECT_EQ(result, tarnvale::CareerGridWalk::kRace);
    }
    gpu.reset();
    window.reset();
}

TEST_F(CareerRaceDayGpuTest, WagerMovieShowsTheLeadersClipWhileItPlays) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    std::filesystem::create_directories(dir.path() / "movies");
    // One second of solid red at 10 frames a second, under the file name the talk is expected to
    // pick as its clip below.
    testing_support::makeMedia(dir.path() / "movies", "_GREETING1.webm",
                               "-f lavfi -i color=c=red:s=32x16:r=10:d=1 -c:v libvpx -b:v 1M ");
    setGrid({{0, 0}, {2, 0}});
    meeting->bet.begin(*career, 2, game::career::SideBet::By::rivalChallenge);

    auto window = platform::createWindow("wager test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        play::FrontEndWindow page(*gpu, settings, "careerbet", "");
        play::MoviePlayer player(*gpu, settings.gameFolder);
        tarnvale::CareerBetScene talk(*gpu, settings.gameFolder, lines, false);
        talk.open(page, *career, *meeting);
        talk.animate(page, 2.0f);  // the skip flash over the movie has faded
        EXPECT_EQ(talk.step(page, player, UiCode::None, sounds, 1.0f / 60), tarnvale::CareerBetScene::kStay);
        ASSERT_EQ(talk.clip, "\\_GREETING1");
        const auto frame = [&] {
            return testing_support::drawInto(*gpu, 1280, 720,
                                             [&] { page.draw(*gpu, player, 1280, 720, 0.1f, 1.0f / 60); });
        };
        frame();
        // Moves 0.2 seconds into the clip, about its third frame and well short of its end. The
        // capture drawn before this is discarded.
        player.advance(0.2);
        const gfx::Capture capture = frame();
        const assets::UiElement& movie = *page.screen->window.find("MOVIE");
        const scene::UiScreen::Span span = page.screen->span(movie.x, movie.w, 0, movie.x, movie.w);
        // The centre of the movie's rectangle is sampled, away from any blending at its edges.
        const auto x = static_cast<std::size_t>(span.x + span.width / 2);
        const auto y = static_cast<std::size_t>((movie.y + movie.h / 2) * 720);
        const std::size_t i = (y * capture.width + x) * 4;
        // Loose limits instead of exactly 255, 0, 0, because lossy video coding and colour
        // conversion shift the values a little.
        EXPECT_GT(capture.pixels.at(i), 180);
        EXPECT_LT(capture.pixels.at(i + 1), 80);
        EXPECT_LT(capture.pixels.at(i + 2), 80);
    }
    gpu.reset();
    window.reset();
}

TEST_F(CareerRaceDayGpuTest, CarPageShowsTheHighlightedCarOnceInAndNothingAfterTheViewsAreReleased) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    meeting.reset();
    auto window = platform::createWindow("car page test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        play::FrontEndWindow page(*gpu, settings, "careercars", "");
        tarnvale::CareerEventScreens screens(*gpu, settings.gameFolder, lines, false);
        screens.begin(*career, kEventSlot);
        screens.enter();
        screens.openCars(page);
        // One step without input is run before the turntable is expected to exist.
        screens.stepCars(page, UiCode::None, sounds);
        ASSERT_TRUE(screens.turntable);
        const auto frame = [&] {
            return testing_support::drawInto(*gpu, 1280, 720, [&] { page.screen->draw(*gpu, 1280, 720, 1.0f); });
        };
        for (int i = 0; i < 2000 && screens.turntable->wanted; ++i) {
            if (screens.turntable->reading)
                screens.turntable->reading->ticket.wait();
            screens.stepViews(page, 1.0f / 30);
        }
        for (int i = 0; i < 120; ++i)
            screens.stepViews(page, 1.0f / 30);
        ASSERT_TRUE(screens.turntable->car);
        EXPECT_FLOAT_EQ(page.screen->state("FADEBOX").alpha, 0.0f);
        // Proves the view was lit before the release; without it the zero count further down would
        // also pass for a car that had not been drawn at all.
        EXPECT_GT(litPixels(frame(), page, "CAR3D"), 0);

        screens.releaseViews();
        // Steps the views once more after the release, so the test also catches a step that would
        // bring the car back.
        screens.stepViews(page, 1.0f / 30);
        EXPECT_EQ(litPixels(frame(), page, "CAR3D"), 0);
    }
    gpu.reset();
    window.reset();
}

// The meeting page over the map models of its event's route, "Docks", numbered 1.
class CareerMeetingMapGpuTest : public career_testing::RaceDayTest {
protected:
    void SetUp() override {
        RaceDayTest::SetUp();
        layout("careermeeting", testing_support::meetingLayout().elements);
        settings.gameFolder = game.write(dir).string();
        event().route = 1;
    }
};

TEST_F(CareerMeetingMapGpuTest, RoutePreviewDrawsInsideItsElementOnlyAndNotAfterRelease) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    const assets::BohNode panel = host_testing::districtPanel();
    // The models go into the same folder the settings name, and must be there before the screens
    // open the meeting and select the route.
    host_testing::writeRouteModels(dir, {"docks"}, &panel);

    auto window = platform::createWindow("meeting map test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        constexpr unsigned kWidth = 128;
        constexpr unsigned kHeight = 96;
        play::FrontEndWindow page(*gpu, settings, "careermeeting", "");
        tarnvale::CareerEventScreens screens(*gpu, settings.gameFolder, lines, false);
        screens.begin(*career, kEventSlot);
        screens.openMeeting(page);
        ASSERT_TRUE(screens.routePreview);
        ASSERT_EQ(screens.routePreview->selected, "docks");
        // Two seconds of map time pass before the view is compared.
        for (int i = 0; i < 120; ++i)
            screens.stepMap(1.0f / 60);
        // The release is handed over as a callback, so the helper can draw the screen on both
        // sides of it.
        host_testing::expectViewOnlyInsideUntilReleased(host_testing::viewChangeOnRelease(
            *gpu, *page.screen, kWidth, kHeight, "MAP3D", [&] { screens.releaseViews(); }));
    }
    gpu.reset();
    window.reset();
}

}  // namespace
