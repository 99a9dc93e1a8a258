/*
 * Runs the career test drive scene with no race car files present and reads the log to learn which
 * garage cars it tried to load. open() builds a scene from the eligible list or the given slot,
 * step() turns an input code into a stay, confirm or cancel result, and close() drops the scene.
 * The garage is filled through the career the hub holds, and open() is given that same career.
 */
#include "career_screens/career_test_drive_scene.h"

#include <gtest/gtest.h>

#include "tests/career_screens/career_screen_fixture.h"

namespace {

using frontend::UiCode;
using tarnvale::CareerTestDriveScene;

// A career of six garage cars whose race cars are not in the game folder: each car tried is
// logged and left out.
class CareerTestDriveSceneTest : public career_testing::CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("careertestdrivescene", {testing_support::uiElement("3d", "CAR3D", 0.1f, 0.1f, 0.8f, 0.8f)});
        hub = std::make_unique<tarnvale::CareerScreens>(careerRun(careerGame()));
        hub->enter();
        career().state.garage.assign(6, game::career::newCarRecord(*career().data, 1));
        career().garageChanged();
        window = open("careertestdrivescene");
        drive.reset(new CareerTestDriveScene{device, settings.gameFolder, false, {}, {}, {}, 1.0f, {}, {}});
    }

    game::career::Career& career() { return *hub->career; }
    // The cars tried: each failed race car logs its own line, besides the scene's files.
    int tried() { return log.count("test drive scene: ", 2) - log.count("textures.dat", 2); }

    // Members are destroyed in reverse order, so the drive goes before the window and the hub's
    // career that open() was given.
    std::unique_ptr<tarnvale::CareerScreens> hub;
    std::unique_ptr<play::FrontEndWindow> window;
    std::unique_ptr<CareerTestDriveScene> drive;
};

TEST_F(CareerTestDriveSceneTest, TriesTheFirstFourValidEligibleCarsElseTheGivenSlot) {
    struct Case {
        std::vector<std::int32_t> eligible;
        int slot;
        int tried;
    };
    // With six cars the valid slots are 0 to 5. The first case skips 9 and -1, takes 0, 1, 2 and
    // 3, and leaves out 4 and 5. In {7, -2} nothing listed is valid, so slot 5 is tried instead;
    // slots 6 and -1 are out of range themselves and try nothing.
    for (const Case& c : {Case{{9, 0, -1, 1, 2, 3, 4, 5}, 0, 4}, Case{{1, 2}, 0, 2}, Case{{}, 3, 1},
                          Case{{7, -2}, 5, 1}, Case{{7}, 6, 0}, Case{{}, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.eligible.size() << " listed, slot " << c.slot);
        log.clear();
        drive->eligible = c.eligible;
        drive->open(*window, career(), c.slot, 1);
        EXPECT_EQ(tried(), c.tried);
        ASSERT_NE(drive->scene, nullptr);
        EXPECT_TRUE(drive->scene->cars.empty());
        EXPECT_TRUE(drive->bank.empty());
        EXPECT_FALSE(drive->engine.playing());
    }
}

TEST_F(CareerTestDriveSceneTest, BackCancelsAtOnceAndSelectsRunTheSceneToItsEnd) {
    drive->open(*window, career(), -1, 1);
    EXPECT_EQ(drive->step(UiCode::Back, sounds, 1.0f / 60), CareerTestDriveScene::kCancelled);
    EXPECT_EQ(timesPlayed("CLICK"), 1);

    drive->open(*window, career(), -1, 1);
    int result = CareerTestDriveScene::kStay;
    int steps = 0;
    // The bound of 20 steps ends the test even if the scene never confirms.
    while (result == CareerTestDriveScene::kStay && steps < 20) {
        const int shotBefore = drive->scene->shot;
        result = drive->step(UiCode::Select, sounds, 1.0f / 60);
        later();
        ++steps;
        if (result == CareerTestDriveScene::kConfirmed) {
            EXPECT_EQ(drive->scene->shot, 4) << "from shot " << shotBefore;
        }
    }
    EXPECT_EQ(result, CareerTestDriveScene::kConfirmed);

    drive->close();
    EXPECT_EQ(drive->scene, nullptr);
    // With no scene left, Select stays while Back still cancels.
    EXPECT_EQ(drive->step(UiCode::Select, sounds, 1.0f / 60), CareerTestDriveScene::kStay);
    EXPECT_EQ(drive->step(UiCode::Back, sounds, 1.0f / 60), CareerTestDriveScene::kCancelled);
}

}  // namespace
