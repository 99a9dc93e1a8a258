// The rolling road and the test drive with garage cars the game folder really holds: the small
// car "alpha" with its dynamics in "scripts.dat" and engine banks for it and its exhaust variant
// "alphab". The engine bank follows the exhaust, the engine voices follow the running car, and
// on the real device the cars are drawn inside their windows' 3D elements only.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "career_screens/career_dyno_screen.h"
#include "career_screens/career_test_drive_scene.h"
#include "platform/window.h"
#include "tests/career_screens/engine_bank_files.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"

namespace {

using frontend::UiCode;
using tarnvale::CareerTestDriveScene;

constexpr std::size_t kExhaustSlot = 1;

// A garage of three "alpha" cars, the second with an exhaust, the third of a model the career
// does not know, whose race car cannot load; the career's windows with their 3D elements in the middle quarter.
class LoadedRaceCarTest : public career_testing::GarageScreenTest {
protected:
    void SetUp() override {
        GarageScreenTest::SetUp();
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        layout("careerdyno", {menu_testing::textElement("MSG"), menu_testing::textElement("SEL_START"),
                              testing_support::uiElement("3d", "FRAME_CAR3D", 0.25f, 0.25f, 0.5f, 0.5f)});
        layout("careertestdrivescene", {testing_support::uiElement("3d", "CAR3D", 0.25f, 0.25f, 0.5f, 0.5f)});
        plain = addCar(0);
        exhaust = addCar(0);
        career->state.garage[static_cast<std::size_t>(exhaust)].parts[kExhaustSlot] = 0;
        ghost = addCar(0);
        career->state.garage[static_cast<std::size_t>(ghost)].setId("ghost");
        career->garageChanged();
        settings.gameFolder = game.write(dir).string();
        writeViewArchives(testing_support::writeCarDynamicsText(testing_support::roadCarDynamics()));
        for (const char* bank : {"alpha", "alphab"})
            career_testing::writeEngineBankFiles(dir, ".", bank);
    }
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        GarageScreenTest::TearDown();
    }

    // The engine's idle voice as the mixer plays it; the bank gives it a gain above 1.
    static audio::Mixer::Voice idleVoice(const tarnvale::FrontEndEngine& engine) {
        EXPECT_TRUE(engine.playing());
        const auto voice = engine.mixer()->voice(engine.voices()->idleVoice);
        EXPECT_TRUE(voice);
        return voice.value_or(audio::Mixer::Voice{});
    }

    int plain = -1, exhaust = -1, ghost = -1;
};

TEST_F(LoadedRaceCarTest, TheRollingRoadPlaysTheBankOfTheExhaustAtTheScreensVolume) {
    struct Case {
        const int* slot;
        const char* bank;
    };
    for (const Case& c : {Case{&plain, "alpha"}, Case{&exhaust, "alphab"}}) {
        SCOPED_TRACE(c.bank);
        auto window = open("careerdyno");
        tarnvale::CareerDynoScreen dyno(device, settings.gameFolder, lines, false);
        dyno.open(*window, *career, *c.slot, true, 0.5f);
        ASSERT_NE(dyno.dynamometer, nullptr);
        ASSERT_NE(dyno.view, nullptr);
        EXPECT_TRUE(dyno.view->car);
        EXPECT_EQ(dyno.bank, c.bank);
        ASSERT_TRUE(dyno.engine.playing());

        // The run's steps drive the voices: the clamped idle gain at the screen's volume.
        EXPECT_FALSE(dyno.step(*window, UiCode::Select, sounds, 0.25f));
        EXPECT_EQ(dyno.dynamometer->state, 1);
        for (int i = 0; i < 8; ++i)
            dyno.step(*window, UiCode::None, sounds, 0.25f);
        const audio::Mixer::Voice idle = idleVoice(dyno.engine);
        EXPECT_FLOAT_EQ(idle.params.volume, 0.5f);
        EXPECT_TRUE(idle.params.loop);

        // Back leaves and silences the car.
        EXPECT_TRUE(dyno.step(*window, UiCode::Back, sounds, 0.25f));
        EXPECT_FALSE(dyno.engine.playing());
    }
}

TEST_F(LoadedRaceCarTest, TheTestDrivesFirstLoadedCarChoosesTheBank) {
    struct Case {
        std::vector<int> eligible;
        std::size_t cars;
        const char* bank;
    };
    for (const Case& c : {Case{{ghost, exhaust, plain}, 2, "alphab"}, Case{{plain, exhaust}, 2, "alpha"},
                          Case{{ghost}, 0, ""}}) {
        SCOPED_TRACE(c.bank);
        auto window = open("careertestdrivescene");
        log.clear();
        CareerTestDriveScene drive{device, settings.gameFolder, false, {}, {}, {}, 1.0f, {}, {}};
        drive.eligible.assign(c.eligible.begin(), c.eligible.end());
        drive.open(*window, *career, plain, 1);
        ASSERT_NE(drive.scene, nullptr);
        EXPECT_EQ(drive.scene->cars.size(), c.cars);
        EXPECT_EQ(drive.bank, c.bank);
        // The car that fails is logged and left out.
        EXPECT_EQ(log.has("cannot open", 2), c.eligible.front() == ghost);
        EXPECT_EQ(drive.engine.playing(), c.cars > 0);
        if (c.cars == 0)
            continue;
        ASSERT_NE(drive.view, nullptr);
        EXPECT_EQ(drive.view->shown.size(), c.cars);
        EXPECT_EQ(drive.step(UiCode::None, sounds, 1.0f / 60), CareerTestDriveScene::kStay);
        EXPECT_TRUE(idleVoice(drive.engine).params.loop);
        drive.close();
        EXPECT_FALSE(drive.engine.playing());
    }
}

// The same garage drawn on the real device into a 1280 x 720 capture.
class LoadedRaceCarGpuTest : public LoadedRaceCarTest {
protected:
    void SetUp() override {
        LoadedRaceCarTest::SetUp();
        SKIP_WITHOUT_DISPLAY();
        testing_support::keepGpuDriverResident();
        window = platform::createWindow("loaded race car test", 64, 48, false);
        gpu = gfx::createDevice(*window);
    }
    void TearDown() override {
        gpu.reset();
        window.reset();
        LoadedRaceCarTest::TearDown();
    }

    gfx::Capture frame(play::FrontEndWindow& page) {
        return testing_support::drawInto(*gpu, 1280, 720, [&] { page.screen->draw(*gpu, 1280, 720, 1.0f); });
    }
    // The pixels that differ from black, inside the element's rectangle and outside it.
    static std::pair<int, int> litInsideAndOut(const gfx::Capture& capture, play::FrontEndWindow& page,
                                               const std::string& id) {
        const assets::UiElement& element = *page.screen->window.find(id);
        const scene::UiScreen::Span span = page.screen->span(element.x, element.w, 0, element.x, element.w);
        // Whole pixels, as the rectangle's edges fall.
        const auto whole = [](float v) { return static_cast<float>(static_cast<int>(v)); };
        const testing_support::PixelsAround lit = testing_support::countAround(
            capture, {whole(span.x), whole(element.y * 720), whole(span.x + span.width), whole((element.y + element.h) * 720)},
            [](unsigned, unsigned, const unsigned char* rgb) { return rgb[0] + rgb[1] + rgb[2] > 30; });
        return {lit.inside, lit.outside};
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> gpu;
};

TEST_F(LoadedRaceCarGpuTest, TheRollingRoadCarIsDrawnInsideItsFrame) {
    play::FrontEndWindow page(*gpu, settings, "careerdyno", "");
    tarnvale::CareerDynoScreen dyno(*gpu, settings.gameFolder, lines, false);
    dyno.open(page, *career, exhaust, true, 1);
    ASSERT_NE(dyno.dynamometer, nullptr);
    ASSERT_TRUE(dyno.view && dyno.view->car);
    page.screen->setVisible("MSG", false);
    page.screen->setVisible("SEL_START", false);
    for (int i = 0; i < 4; ++i) {
        dyno.step(page, i == 0 ? UiCode::Select : UiCode::None, sounds, 1.0f / 30);
        dyno.animate(1.0f / 30);
    }
    const auto [inside, outside] = litInsideAndOut(frame(page), page, "FRAME_CAR3D");
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    // Released views draw nothing.
    dyno.releaseViews();
    EXPECT_EQ(litInsideAndOut(frame(page), page, "FRAME_CAR3D").first, 0);
}

TEST_F(LoadedRaceCarGpuTest, TheTestDriveCarsAreDrawnInsideTheirView) {
    play::FrontEndWindow page(*gpu, settings, "careertestdrivescene", "");
    CareerTestDriveScene drive{*gpu, settings.gameFolder, false, {}, {}, {}, 1.0f, {}, {}};
    drive.eligible = {plain, exhaust};
    drive.open(page, *career, plain, 1);
    ASSERT_NE(drive.view, nullptr);
    ASSERT_EQ(drive.view->shown.size(), 2u);
    for (const auto& shown : drive.view->shown)
        ASSERT_TRUE(shown.model);
    for (int i = 0; i < 4; ++i)
        drive.step(UiCode::None, sounds, 1.0f / 30);
    const auto [inside, outside] = litInsideAndOut(frame(page), page, "CAR3D");
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    drive.close();
    EXPECT_EQ(litInsideAndOut(frame(page), page, "CAR3D").first, 0);
}

}  // namespace
