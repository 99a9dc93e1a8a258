// The information pages' graph, the city map and the fly-by drawn on the real GPU device at
// 1280 x 720 and read back; the graph's series switched from a virtual SDL gamepad through the
// "UI" actions, the key reader and the auto-repeat.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "career_screens/career_flyby.h"
#include "career_screens/career_info_screens.h"
#include "platform/window.h"
#include "tests/career_screens/info_screens_fixture.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"

namespace {

using frontend::UiCode;

// The window in each test is far smaller than this, because the pictures are drawn into a capture
// target of this size. The pixel positions checked below hold for this size alone.
constexpr unsigned kShotWidth = 1280;
constexpr unsigned kShotHeight = 720;

// Signed channels, so that differences such as a.r - b.r can go below zero before std::abs takes
// them.
struct ShotRgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Finds a pixel in tightly packed rows of four bytes, of which the fourth is left out. In a
// capture 1280 wide, x = 2 and y = 1 give byte (1280 + 2) * 4 = 5128. A position past the end of
// the data throws through at(), though an x past the width would land in the next row.
ShotRgb shotPixel(const gfx::Capture& capture, unsigned x, unsigned y) {
    const std::size_t i = (static_cast<std::size_t>(y) * capture.width + x) * 4;
    return {capture.pixels.at(i), capture.pixels.at(i + 1), capture.pixels.at(i + 2)};
}

// The limit is inclusive: for a wanted 255 the value 215 passes and 214 does not. It is narrow
// enough to tell the white lines from the crews' colours, whose weaker channels are 55.
bool shotNear(int value, int wanted) {
    return std::abs(value - wanted) <= 40;
}

// Pixels of row y within 40 of the colour in each channel.
int shotRowPixels(const gfx::Capture& capture, unsigned y, ShotRgb colour) {
    int count = 0;
    for (unsigned x = 0; x < capture.width; ++x) {
        const ShotRgb p = shotPixel(capture, x, y);
        if (shotNear(p.r, colour.r) && shotNear(p.g, colour.g) && shotNear(p.b, colour.b))
            ++count;
    }
    return count;
}

// The most pixels of the colour in any row from y - 2 to y + 2.
int shotBandPixels(const gfx::Capture& capture, unsigned y, ShotRgb colour) {
    int most = 0;
    // The rows are unsigned, so y must be at least 2. A smaller y wraps to a huge start, the loop
    // never runs and the result is 0. At the other end y + 2 must still be inside the capture.
    for (unsigned row = y - 2; row <= y + 2; ++row)
        most = std::max(most, shotRowPixels(capture, row, colour));
    // The best single row counts, not the sum, so a line two pixels thick is not counted twice and
    // one that lands a pixel off is still found.
    return most;
}

// The most pixels of the colour in any column from x to x + 3.
int shotColumnPixels(const gfx::Capture& capture, unsigned x, ShotRgb colour) {
    int most = 0;
    // The search goes to the right of x only, and x + 3 must be inside the capture. Matching
    // pixels need not touch, so a side that other lines cross still counts with its remaining
    // pixels.
    for (unsigned column = x; column <= x + 3; ++column) {
        int count = 0;
        for (unsigned y = 0; y < capture.height; ++y) {
            const ShotRgb p = shotPixel(capture, column, y);
            if (shotNear(p.r, colour.r) && shotNear(p.g, colour.g) && shotNear(p.b, colour.b))
                ++count;
        }
        most = std::max(most, count);
    }
    return most;
}

// A game city for the views: one huge panel standing across the city map's first view and a
// ground under the fly-by's point (two panels, one per winding), lit red.
std::string writeGpuCity(menu_view_testing::MenuViewGame& game) {
    std::vector<assets::BohNode> panels;
    panels.push_back(menu_view_testing::panelNode("streets"));
    // The last column of each row is the position. This panel stands upright in the plane x =
    // 151209: its local y stays up and its local x runs along -z, both scaled by 200000.
    panels.back().transform = {0, 0, 1, 151209, 0, 200000, 0, 0, -200000, 0, 0, -406204, 0, 0, 0, 1};
    panels.push_back(menu_view_testing::panelNode("ground"));
    // Local y is turned into -z here, which lays the panel flat at height 0. The second ground
    // uses +z with the opposite offset, so it mirrors this one about z = 0 and its winding is
    // reversed.
    panels.back().transform = {1000000, 0, 0, 500000, 0, 0, 1, 0, 0, -1000000, 0, 1000000, 0, 0, 0, 1};
    panels.push_back(menu_view_testing::panelNode("ground2"));
    panels.back().transform = {1000000, 0, 0, 500000, 0, 0, 1, 0, 0, 1000000, 0, -1000000, 0, 0, 0, 1};
    game.addProp(menu_view_testing::propTree("orvel_city", panels));
    game.addAtmosphere("map");
    game.addAtmosphere("respect");
    game.write();
    return game.folder();
}

class InfoScreensGpuTest : public career_testing::InfoScreensTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, as the tests build on its career, layouts and folder.
        // The display check stands here so that it covers every test of the class.
        InfoScreensTest::SetUp();
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
    }
};

TEST_F(InfoScreensGpuTest, GraphDrawsItsFrameGridAndThePadsSeries) {
    // SDL holds back joystick events while the application has no focus, and a test window may
    // never get it. Without the hint the virtual presses might not arrive.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    layout("careerstats", career_testing::graphLayout());
    auto& history = career->state.history;
    // Every sample of a series has the same value, so each series is one level line and can be
    // checked on a single row.
    for (std::size_t i = 0; i < history[0].size(); ++i) {
        history[0][i] = 2500;  // a quarter of the 10000 scale
        history[1][i] = 1200;  // 0.8 of the respect scale
        history[2][i] = 900;   // 0.6
    }

    auto window = platform::createWindow("career graph test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        settings.gameFolder = game.write(dir).string();
        play::FrontEndWindow page(*gpu, settings, "careerstats", "");
        tarnvale::CareerInfoScreens pages(*gpu, dir.path().string(), lines, false);
        pages.career = career.get();
        pages.openGraph(page);

        ui_testing::UiPath path;
        platform::InputState input;
        // One front-end frame. The page gets the code first, and the graph is stepped only if the
        // first value of the page's answer is false. The code is returned either way, so that tap
        // can see what the pad produced.
        const auto step = [&] {
            const UiCode code = path.step(*window, input);
            if (!page.step(code, ui_testing::UiPath::kStep).first)
                pages.stepGraph(page, code, sounds);
            return code;
        };
        testing_support::VirtualPad pad(*window, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        // Holds the button until a code comes out, then releases it and keeps stepping until the
        // window reports it up. Without the second wait the next tap could begin with the old
        // press still held. Both loops end after 400 frames, so a broken input path fails the test
        // instead of hanging it.
        const auto tap = [&](SDL_GamepadButton button, UiCode expected) {
            SDL_SetJoystickVirtualButton(pad.joystick, button, true);
            UiCode code = UiCode::None;
            for (int i = 0; i < 400 && code == UiCode::None; ++i)
                code = step();
            EXPECT_EQ(code, expected);
            SDL_SetJoystickVirtualButton(pad.joystick, button, false);
            for (int i = 0; i < 400 && window->devices().gamepads.front().buttons[button]; ++i)
                step();
        };

        // The cash on button 1, then crew 2 on button 3; crew 1 is on from the start.
        tap(SDL_GAMEPAD_BUTTON_SOUTH, UiCode::Select);
        // Two moves take the focus from button 1 to button 3. Button n switches series n - 1, so
        // the presses turn on series 0 and 2.
        tap(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, UiCode::Right);
        tap(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, UiCode::Right);
        tap(SDL_GAMEPAD_BUTTON_SOUTH, UiCode::Select);
        EXPECT_EQ(pages.graphSeries, (std::array<bool, 9>{true, true, true, false, false, false, false, false, false}));
        // Four lines of frame, four of grid and 49 for each of the three shown series, 155 in all.
        // A hidden series adds none.
        EXPECT_EQ(page.screen->lines.size(), 4u + 4 + 3 * 49);
        window->pollEvents(input);

        const gfx::Capture shot =
            testing_support::drawInto(*gpu, kShotWidth, kShotHeight, [&] { page.screen->draw(*gpu, 1280, 720, 0); });
        // The plot is 530 of the layout's 640 wide: well over half the output.
        const int wide = 600;
        // The frame is 1060 output pixels wide, so asking for more than 600 leaves room for
        // whatever covers part of it.
        EXPECT_GT(shotBandPixels(shot, 525, {255, 255, 255}), wide) << "the frame's bottom";
        EXPECT_GT(shotBandPixels(shot, 135, {255, 255, 255}), wide) << "the frame's top";
        // The sides, 56 and 586 of 640 across the 1280 pixels, from 135 down to 525 (crossed by the
        // grid and the strips).
        EXPECT_GT(shotColumnPixels(shot, 112, {255, 255, 255}), 300) << "the frame's left";
        EXPECT_GT(shotColumnPixels(shot, 1172, {255, 255, 255}), 300) << "the frame's right";
        // Counted up from the bottom at 525, the plot is 390 pixels high. These rows lie 26, 78,
        // 156 and 260 pixels up, which is 1/15, 1/5, 2/5 and 2/3 of the height.
        for (unsigned y : {499u, 447u, 369u, 265u})
            EXPECT_GT(shotBandPixels(shot, y, {0, 180, 255}), wide) << "grid line at " << y;
        // A value's row is 525 minus its share of the 390 pixels: 0.25 gives 427.5 for the cash,
        // 0.8 gives 213 for crew 1 and 0.6 gives 291 for crew 2.
        EXPECT_GT(shotBandPixels(shot, 428, {255, 255, 255}), wide / 2) << "the cash";
        EXPECT_GT(shotBandPixels(shot, 213, {255, 55, 55}), wide / 2) << "crew 1";
        EXPECT_GT(shotBandPixels(shot, 291, {55, 255, 55}), wide / 2) << "crew 2";

        // Back clears the lines: only the window's own elements remain.
        EXPECT_TRUE(pages.stepGraph(page, UiCode::Back, sounds));
        const gfx::Capture cleared =
            testing_support::drawInto(*gpu, kShotWidth, kShotHeight, [&] { page.screen->draw(*gpu, 1280, 720, 0); });
        // A few white pixels are allowed here, since the page's own elements are still drawn.
        EXPECT_LT(shotBandPixels(cleared, 525, {255, 255, 255}), 50);
        window->pollEvents(input);
    }
    // The block above has already destroyed the page and screens, which were built on the device.
    // The device goes next and the window it was made for last.
    gpu.reset();
    window.reset();
}

// The summed brightness of the pixels inside a rectangle of output pixels.
long shotBrightness(const gfx::Capture& shot, const scene::UiScreen::ViewRect& rect) {
    // Even a fully white frame fits a 32-bit long: 1280 * 720 * 765 is 705,024,000.
    long sum = 0;
    // The far edges are exclusive and fractions are cut off. The rectangle must lie inside the
    // capture.
    for (auto y = static_cast<unsigned>(rect.y); y < static_cast<unsigned>(rect.y + rect.height); ++y)
        for (auto x = static_cast<unsigned>(rect.x); x < static_cast<unsigned>(rect.x + rect.width); ++x) {
            const ShotRgb p = shotPixel(shot, x, y);
            sum += p.r + p.g + p.b;
        }
    return sum;
}

// Wraps the page's map view so that each draw also keeps the rectangle the window hands it.
void keepMapRect(play::FrontEndWindow& page, scene::UiScreen::ViewRect& kept) {
    // The view is copied, because setView replaces the entry and the wrapper must call the former
    // one, not itself. The entry has to exist already, so this comes after the page's view is
    // opened; at() throws otherwise. The map's key is in lower case although the name is set in
    // capitals.
    const scene::UiScreen::View draw = page.screen->views.at("map3d");
    page.screen->setView("MAP3D", [&kept, draw](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        kept = rect;
        draw(target, rect);
    });
}

TEST_F(InfoScreensGpuTest, FlybyMapBrightensAsTheCoverFalls) {
    // The cover has exactly the map's rectangle, so its fading changes the brightness of the whole
    // view.
    layout("careerflyby", {career_testing::uiElement("3d", "MAP3D", 0.25f, 0.25f, 0.5f, 0.5f),
                           career_testing::uiElement("Box", "FADE", 0.25f, 0.25f, 0.5f, 0.5f, {"Colour 255 0 0 0"})});
    // Two game folders are in use: the fixture's own gives the page its layout, and this one gives
    // the view its city.
    menu_view_testing::MenuViewGame views;
    const std::string viewFolder = writeGpuCity(views);
    auto window = platform::createWindow("career fly-by test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        settings.gameFolder = game.write(dir).string();
        play::FrontEndWindow page(*gpu, settings, "careerflyby", "");
        tarnvale::CareerFlyby flyby(*gpu, viewFolder, false);
        flyby.open(page, {0, 0, 0});
        flyby.animate(1.0f / 60);
        scene::UiScreen::ViewRect viewRect;
        keepMapRect(page, viewRect);
        const auto shot = [&] {
            const gfx::Capture capture = testing_support::drawInto(
                *gpu, kShotWidth, kShotHeight, [&] { page.screen->draw(*gpu, 1280, 720, 0); });
            return shotBrightness(capture, viewRect);
        };

        std::vector<long> seen = {shot()};
        // Two steps of half a second: the first picture has the full cover, the second a partly
        // faded one and the third none.
        for (int i = 0; i < 2; ++i) {
            flyby.step(page, UiCode::None, 0.5f, true);
            seen.push_back(shot());
        }
        EXPECT_FLOAT_EQ(page.screen->state("FADE").alpha, 0);
        ASSERT_GT(viewRect.width, 0);
        EXPECT_LT(seen[0], seen[1]);
        EXPECT_LT(seen[1], seen[2]);
        // Getting brighter is not enough, as a nearly black view could do that too. The sum of the
        // three channels must average above 20 per pixel; a view of 640 x 360 would need more than
        // 4,608,000.
        EXPECT_GT(seen[2], static_cast<long>(viewRect.width * viewRect.height) * 20) << "the city shows";
    }
    gpu.reset();
    window.reset();
}

TEST_F(InfoScreensGpuTest, CityMapDrawsInsideItsViewOnly) {
    layout("careercitymap", career_testing::cityMapLayout());
    menu_view_testing::MenuViewGame views;
    const std::string viewFolder = writeGpuCity(views);
    auto window = platform::createWindow("career city map test", 64, 48, false);
    auto gpu = gfx::createDevice(*window);
    {
        settings.gameFolder = game.write(dir).string();
        play::FrontEndWindow page(*gpu, settings, "careercitymap", "");
        tarnvale::CareerInfoScreens pages(*gpu, viewFolder, lines, false);
        pages.career = career.get();
        pages.openMap(page);
        pages.stepMap(page, UiCode::None, sounds);
        pages.animateMap(1.0f / 60);
        scene::UiScreen::ViewRect viewRect;
        keepMapRect(page, viewRect);
        const auto shot = [&] {
            return testing_support::drawInto(*gpu, kShotWidth, kShotHeight,
                                             [&] { page.screen->draw(*gpu, 1280, 720, 0); });
        };
        const gfx::Capture withMap = shot();
        // The same page drawn again without its map is the background to compare with, so the
        // pixels that differ are the map's.
        pages.releaseViews();
        const gfx::Capture without = shot();
        ASSERT_GT(viewRect.width, 0);

        int inside = 0;
        int outside = 0;
        for (unsigned y = 0; y < kShotHeight; ++y)
            for (unsigned x = 0; x < kShotWidth; ++x) {
                const ShotRgb a = shotPixel(withMap, x, y);
                const ShotRgb b = shotPixel(without, x, y);
                // Differences of up to 6 over the three channels together are taken as rounding
                // and not as drawing.
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 6)
                    continue;
                const bool in = x >= viewRect.x && x < viewRect.x + viewRect.width && y >= viewRect.y &&
                                y < viewRect.y + viewRect.height;
                ++(in ? inside : outside);
            }
        EXPECT_GT(inside, static_cast<int>(viewRect.width * viewRect.height) / 4);
        // One changed pixel outside is a failure: it would mean that the map's drawing spills over
        // the rest of the page.
        EXPECT_EQ(outside, 0);
    }
    gpu.reset();
    window.reset();
}

}  // namespace
