// The custom race's car page drawn on the real GPU device and read back: the turntable's car
// shows inside its frame once it is read and faded in, and Right brings the group's next car.
#include "menus/custom_screens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/text.h"
#include "tests/support/gpu_test.h"
#include "tests/support/ui_game.h"
#include "tests/views/menu_view_game.h"
#include "views/front_end_window.h"
#include "views/turntable_view.h"

namespace {

constexpr unsigned kCarPageWidth = 320;
constexpr unsigned kCarPageHeight = 240;

// Pixels that differ from the grey clear colour, inside and outside the frame, which covers the
// middle half of the page.
testing_support::PixelsAround framePixels(const gfx::Capture& capture) {
    constexpr float w = kCarPageWidth, h = kCarPageHeight;
    return testing_support::countAround(capture, {w / 4, h / 4, w * 3 / 4, h * 3 / 4},
                                        [](unsigned, unsigned, const unsigned char* rgb) {
                                            return testing_support::differsFrom(rgb, {128, 128, 128});
                                        });
}

class CustomScreensOnGpu : public testing_support::GpuTest {};

TEST_F(CustomScreensOnGpu, TurntableCarAppearsInItsFrameAndRightBringsTheNext) {
    menu_view_testing::MenuViewGame world;
    world.addAtmosphere("arcadecars");
    world.addCar("Vexa");
    world.addCar("Vexb");
    std::string defs;
    for (const auto& car : world.cars)
        defs += car.carDefs + "\n";
    world.archives["scripts.dat"]["cardefs.txt"] = testing_support::toBytes(defs);
    world.archives["scripts.dat"]["arcadeunlock.txt"] = testing_support::toBytes("Level 1\nCar Vexa\nCar Vexb\n");
    world.write();

    // The page's layout joins the views' "ui.dat".
    testing_support::UiGame ui;
    assets::UiWindow page;
    page.elements = {testing_support::uiElement("3D", "FRAME_CAR3D", 0.25f, 0.25f, 0.5f, 0.5f)};
    ui.window("customcar", page);
    for (const auto& [name, bytes] : world.archives["ui.dat"])
        ui.file(name, bytes);
    ui.write(world.dir);

    // Both cars are the player's in the open first series.
    assets::ArcadeRaces races;
    for (const char* car : {"vexa", "vexb"}) {
        assets::ArcadeRace race;
        race.number = static_cast<int>(races.races.size()) + 1;
        race.type = "Circuit";
        race.location = "A";
        race.cars = {{0, car, 0}};
        races.races.push_back(race);
    }
    const game::ArcadeProgress progress(races);
    const std::vector<std::string> lines;
    tarnvale::CustomScreens screens(*device, world.folder(), lines, false, progress, races);
    play::ScreenSettings settings;
    settings.gameFolder = world.folder();
    play::FrontEndWindow window(*device, settings, "customcar", "");
    frontend::UiSounds sounds;

    const auto draw = [&] {
        return framePixels(drawInto(
            kCarPageWidth, kCarPageHeight,
            [&] { window.screen->draw(*device, kCarPageWidth, kCarPageHeight, 0); }, {0.5f, 0.5f, 0.5f, 1}));
    };
    // Steps the page until the wanted car is built, then lets it fade fully in.
    const auto settle = [&] {
        play::TurntableView& view = *screens.turntable_;
        for (int i = 0; i < 600 && view.wanted; ++i) {
            if (view.reading)
                view.reading->ticket.wait();
            screens.stepViews(window, 1.0f / 60);
        }
        for (int i = 0; i < 60; ++i)
            screens.stepViews(window, 1.0f / 60);
    };

    screens.openCar(window);
    ASSERT_TRUE(screens.turntable_);
    const testing_support::PixelsAround before = draw();
    EXPECT_EQ(before.inside + before.outside, 0);

    settle();
    ASSERT_TRUE(screens.turntable_->car);
    EXPECT_TRUE(core::equalsIgnoringCase(screens.turntable_->car->car, "Vexa"));
    EXPECT_FLOAT_EQ(window.screen->state("CARFADE").alpha, 0);
    const testing_support::PixelsAround first = draw();
    EXPECT_GT(first.inside, 0);
    EXPECT_EQ(first.outside, 0);

    EXPECT_EQ(screens.stepCar(window, frontend::UiCode::Right, sounds), tarnvale::CustomScreens::kStay);
    settle();
    ASSERT_TRUE(screens.turntable_->car);
    EXPECT_TRUE(core::equalsIgnoringCase(screens.turntable_->car->car, "Vexb"));
    const testing_support::PixelsAround next = draw();
    EXPECT_GT(next.inside, 0);
    EXPECT_EQ(next.outside, 0);
}

}  // namespace
