/*
 * Runs the dynamometer screen from opening to leaving, and checks its messages, results and
 * curves, and the best values it stores with the garage car. Opening fills in the texts and units,
 * a Select starts the run, and steps with a time span carry it on until its state reaches 4. From
 * then on each step adds a point to the curves, and another Select leaves. The tests open the
 * screen first and then replace its dynamometer with one for a car built in code. The last test
 * starts the run from a virtual gamepad and counts the curves' colours in a frame read back from
 * the GPU.
 */
#include "career_screens/career_dyno_screen.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/career_screens/career_screen_fixture.h"
#include "platform/window.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/display.h"
#include "tests/support/gpu_test.h"
#include "tests/support/virtual_gamepad.h"

namespace {

using frontend::UiCode;

// The elements the screen writes to. A "Caption N" item picks entry N of the caption list that
// `SetUp` gives the layout, so "Caption 0" leads to "Torque".
std::vector<assets::UiElement> dynoLayout() {
    using menu_testing::textElement;
    std::vector<assets::UiElement> elements;
    for (const char* id : {"MSG", "SEL_START", "SEL_BACK", "DATA_REVS", "DATA_MAXREVS", "DATA_GEAR", "DATA_SPEED",
                           "DATA_MAXSPEED", "DATA_TORQUE", "DATA_MAXTORQUE", "DATA_BHP", "DATA_MAXBHP",
                           "DATA_SPEED_TEXT", "RESULT_SPEED", "RESULT_TORQUE", "RESULT_BHP", "RESULT_BHPREV",
                           "RESULT_SPEED_OLD", "RESULT_BHP_OLD", "RESULT_TORQUE_OLD", "RESULT_KEY5"})
        elements.push_back(textElement(id));
    elements.push_back(textElement("DATA_TORQUE_TEXT", 0.5f, {"Caption 0"}));
    elements.push_back(textElement("RESULT_TORQUETEXT", 0.5f, {"Caption 0"}));
    elements.push_back(textElement("DATA_BHP_TEXT", 0.5f, {"Caption 1"}));
    // Number 7 is past the three captions, which covers a layout that asks for a missing one.
    elements.push_back(textElement("RESULT_BHPTEXT", 0.5f, {"Caption 7"}));
    elements.push_back(textElement("RESULT_SPEEDTEXT", 0.5f, {"Caption 2"}));
    elements.push_back(testing_support::uiElement("3d", "FRAME_CAR3D", 0.1f, 0.1f, 0.4f, 0.4f));
    return elements;
}

// Just the dynamics are filled in; the rest of the race car keeps its defaults.
game::RaceCar dynoCar() {
    game::RaceCar car;
    car.dynamics = testing_support::workshopCarDynamics();
    return car;
}

// A career with one garage car whose race car is not in the game folder, so each test hands
// the screen a dynamometer of a car built in code.
class CareerDynoScreenTest : public career_testing::CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        layout("careerdyno", dynoLayout(), {"Torque", "Power", "Top speed"});
        // `career()` reads through the hub, so the hub is built and entered before the garage is
        // changed.
        hub = std::make_unique<tarnvale::CareerScreens>(careerRun(careerGame()));
        hub->enter();
        // The garage is replaced by a single car in slot 0, and `garageChanged` tells the career
        // about the direct write.
        career().state.garage = {game::career::newCarRecord(*career().data, 1)};
        career().garageChanged();
        window = open("careerdyno");
        dyno = std::make_unique<tarnvale::CareerDynoScreen>(device, settings.gameFolder, lines, false);
    }

    game::career::Career& career() { return *hub->career; }
    scene::UiScreen& screen() { return *window->screen; }
    std::string text(const std::string& id) { return screen().state(id).text; }
    // The order matters: `open` sets up the window but cannot load the car, and the dynamometer is
    // put in afterwards. Both get the same measure, so the units in the texts fit the values.
    void openWithCar(bool imperial) {
        dyno->open(*window, career(), 0, imperial, 1);
        dyno->dynamometer = std::make_unique<game::career::Dynamometer>(dynoCar(), imperial, career().random);
    }
    bool step(UiCode code, float seconds = 0.25f) { return dyno->step(*window, code, sounds, seconds); }
    // Steps until the run is over, collecting the messages shown.
    std::vector<std::string> runToTheEnd() {
        // Starts with the message shown before the run. A text is added when it differs from the
        // last one, so each phase appears once however many steps it takes.
        std::vector<std::string> said{text("MSG")};
        EXPECT_FALSE(step(UiCode::Select));
        // State 4 is the end of the run. Selects are mixed in on steps 0, 7, 14 and so on, and
        // must not make the screen leave. The limit of 2000 steps of 0.25 seconds stops a run that
        // never ends.
        for (int i = 0; i < 2000 && dyno->dynamometer->state != 4; ++i) {
            EXPECT_FALSE(step(i % 7 == 0 ? UiCode::Select : UiCode::None));
            if (said.back() != text("MSG"))
                said.push_back(text("MSG"));
        }
        return said;
    }

    std::unique_ptr<tarnvale::CareerScreens> hub;
    std::unique_ptr<play::FrontEndWindow> window;
    std::unique_ptr<tarnvale::CareerDynoScreen> dyno;
};

TEST_F(CareerDynoScreenTest, OpensWithTheUnitsOfItsMeasure) {
    struct Case {
        bool imperial;
        const char* speedUnit;
        const char* torque;
    };
    for (const Case& c : {Case{true, "L1494", "Torque (lbft)"}, Case{false, "L1495", "Torque (NM)"}}) {
        SCOPED_TRACE(c.imperial);
        // Puts the window into a wrong state first, with a stray line and the visibility turned
        // round, so the checks show that opening resets it.
        screen().setVisible("SEL_START", false);
        screen().setVisible("DATA_REVS", true);
        screen().setVisible("RESULT_BHP", true);
        screen().lines.push_back({});
        dyno->open(*window, career(), 0, c.imperial, 1);
        EXPECT_EQ(text("MSG"), "L97");
        EXPECT_TRUE(screen().visible("SEL_START"));
        EXPECT_FALSE(screen().visible("DATA_REVS"));
        EXPECT_FALSE(screen().visible("RESULT_BHP"));
        EXPECT_TRUE(screen().lines.empty());
        EXPECT_EQ(text("DATA_SPEED_TEXT"), c.speedUnit);
        // The caption and the unit are joined with the unit in brackets, giving "Top speed
        // (L1494)" in the imperial case.
        EXPECT_EQ(text("RESULT_SPEEDTEXT"), std::string("Top speed (") + c.speedUnit + ")");
        EXPECT_EQ(text("DATA_TORQUE_TEXT"), c.torque);
        EXPECT_EQ(text("RESULT_TORQUETEXT"), c.torque);
        EXPECT_EQ(text("DATA_BHP_TEXT"), "Power (L484)");
        EXPECT_EQ(text("RESULT_BHPTEXT"), " (L484)");  // a caption number past the list
    }
}

TEST_F(CareerDynoScreenTest, ACarThatCannotLoadStandsWithoutARunAndSelectOrBackLeaves) {
    // Opened without a dynamometer being put in, so the failed load stays: the pointer is null,
    // the log has an entry and the page still shows its first message.
    dyno->open(*window, career(), 0, true, 1);
    EXPECT_EQ(dyno->dynamometer, nullptr);
    EXPECT_TRUE(log.has("dynamometer: ", 2));
    EXPECT_EQ(text("MSG"), "L97");
    EXPECT_FALSE(step(UiCode::None));
    EXPECT_TRUE(step(UiCode::Select));
    EXPECT_TRUE(step(UiCode::Back));

    // An invalid slot leaves the window as it was.
    screen().setText("MSG", "kept");
    // The garage holds one car, so -1 and 1 are the nearest slots on either side of the valid 0.
    for (const int slot : {-1, 1}) {
        dyno->open(*window, career(), slot, true, 1);
        EXPECT_EQ(text("MSG"), "kept");
        EXPECT_EQ(dyno->view, nullptr);
        // With no car on the screen, other codes are ignored, but the player can still get out.
        EXPECT_FALSE(step(UiCode::Down));
        EXPECT_TRUE(step(UiCode::Select));
        EXPECT_TRUE(step(UiCode::Back));
    }
}

TEST_F(CareerDynoScreenTest, ARunShowsItsPhasesResultsAndCurvesAndStoresItsBest) {
    openWithCar(true);
    // The old results stay blank until a run has ended, then show "---" because this car has none
    // stored.
    EXPECT_EQ(text("RESULT_SPEED_OLD"), "");
    const auto said = runToTheEnd();
    EXPECT_EQ(said, (std::vector<std::string>{"L97", "L98", "L99", "L100", "L101"}));
    EXPECT_EQ(timesPlayed("CLICK"), 1);  // selects during the run neither restart nor leave
    EXPECT_GE(timesPlayed("WARNING"), 1);
    const auto& run = *dyno->dynamometer;
    EXPECT_EQ(text("RESULT_SPEED_OLD"), "---");
    EXPECT_EQ(text("RESULT_BHP_OLD"), "---");
    EXPECT_EQ(text("RESULT_TORQUE_OLD"), "---");
    EXPECT_EQ(text("RESULT_KEY5"), "L1600");
    EXPECT_EQ(text("RESULT_BHPREV").size(), 4u);
    EXPECT_EQ(text("RESULT_BHP"), std::to_string(game::career::Dynamometer::whole(run.peakPower)));
    EXPECT_EQ(text("DATA_MAXBHP"), std::to_string(game::career::Dynamometer::whole(run.peakPower)));
    char revs[16];
    std::snprintf(revs, sizeof revs, "%03d", run.rpmShown);
    EXPECT_EQ(text("DATA_REVS"), revs);
    // The two sets of fields swap at the end: the results appear and the live values are hidden,
    // though their texts stay readable.
    EXPECT_TRUE(screen().visible("RESULT_BHP"));
    EXPECT_FALSE(screen().visible("DATA_REVS"));
    // A reference into the garage, in the order torque, power, speed. It follows later changes to
    // the car.
    const auto& kept = career().state.garage[0].kept;
    EXPECT_EQ(kept, (std::array<float, 3>{run.peakTorque, run.peakPower, run.peakSpeed}));
    // The stored results survive the profile store.
    ASSERT_TRUE(store->create({"Ann", "Night Owls", 3, 0}, {}));
    ASSERT_TRUE(store->writeCareer("Ann", game::career::writeCareerSave(career().state)));
    const auto saved = store->readCareer("Ann");
    ASSERT_TRUE(saved);
    EXPECT_EQ(game::career::readCareerSave(*saved).garage.at(0).kept, kept);

    // The curves grow one point per step up to the chart's columns, under the baseline.
    const float left = 130.0f / 640, zero = 342.0f / 480;
    int previous = 0;
    // The step that ended the run has already placed the first point, so the count starts at 1.
    // The three passes beyond `sampleSpan` show that it stops growing there.
    for (int i = 0; i < run.sampleSpan + 3; ++i) {
        EXPECT_EQ(dyno->curvePoints, std::min(i + 1, run.sampleSpan));
        previous = dyno->curvePoints;
        step(UiCode::None);
    }
    EXPECT_EQ(previous, run.sampleSpan);
    const auto& drawn = screen().lines;
    ASSERT_FALSE(drawn.empty());
    // The baseline comes first in the list. It runs from unit 130 with two units per sample, and n
    // points have n - 1 gaps between them.
    EXPECT_FLOAT_EQ(drawn[0].x0, left);
    EXPECT_FLOAT_EQ(drawn[0].y0, zero);
    EXPECT_FLOAT_EQ(drawn[0].x1, (130.0f + 2 * (run.sampleSpan - 1)) / 640);
    EXPECT_FLOAT_EQ(drawn[0].colour[3], 128.0f / 255);
    EXPECT_FALSE(drawn[0].pixels);
    int torque = 0, power = 0;
    // Screen y grows downwards, so the highest point has the smallest y, and the search starts
    // from the zero level. The expected peak is 342 - 136 / 1.2 = 228.67 units, or about 0.476 of
    // the height.
    float highest = zero;
    for (const auto& segment : drawn) {
        if (segment.colour == scene::UiScreen::Colour{0x4E / 255.0f, 0xAC / 255.0f, 0xD4 / 255.0f, 1})
            ++torque;
        if (segment.colour == scene::UiScreen::Colour{1, 1, 0, 1}) {
            ++power;
            highest = std::min(highest, segment.y0);
        }
    }
    // Each curve joins its points with single segments, so it has one fewer than it has samples.
    EXPECT_EQ(torque, run.sampleSpan - 1);
    EXPECT_EQ(power, run.sampleSpan - 1);
    // The best power sits 136 / 1.2 units above the zero level, give or take the noise.
    EXPECT_NEAR(highest, (342.0f - 136.0f / 1.2f) / 480, 4.0f / 480);

    later();
    // Now that the run is over, Select leaves the page with a click of its own.
    EXPECT_TRUE(step(UiCode::Select));
    EXPECT_EQ(timesPlayed("CLICK"), 2);

    // The next run shows the stored results as the old ones.
    const auto shown = [](float value) {
        char digits[16];
        // Rounds to the nearest whole number and pads it to three digits, so 87.6 becomes "088".
        std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(std::lround(value)));
        return std::string(digits);
    };
    // Copied because `kept` refers to the car itself, which the second run may write to.
    const std::array<float, 3> first = kept;
    openWithCar(true);
    runToTheEnd();
    EXPECT_EQ(text("RESULT_TORQUE_OLD"), shown(first[0]));
    EXPECT_EQ(text("RESULT_BHP_OLD"), shown(first[1]));
    EXPECT_EQ(text("RESULT_SPEED_OLD"), shown(first[2]));
}

TEST_F(CareerDynoScreenTest, ABestOfZeroDrawsItsCurveFlatAtTheZeroLevel) {
    openWithCar(true);
    runToTheEnd();
    // The curve's height is measured against the best power, and nothing can be divided by a best
    // of zero. The expected result is a line along the zero level, at 342 / 480 = 0.7125.
    dyno->dynamometer->peakPower = 0;
    // The finished run has a single point and so no segment; these steps add the points between
    // which lines are drawn.
    for (int i = 0; i < 5; ++i)
        step(UiCode::None);
    for (const auto& segment : screen().lines)
        if (segment.colour == scene::UiScreen::Colour{1, 1, 0, 1}) {
            EXPECT_FLOAT_EQ(segment.y0, 342.0f / 480);
        }
}

// The run started from a virtual SDL gamepad's south button, then its curves drawn on the real
// GPU device and read back: the torque curve in its blue, the power curve in yellow and the grey
// baseline under them.
TEST_F(CareerDynoScreenTest, APadStartedRunDrawsItsCurvesAndBaselineOnTheGpu) {
    SKIP_WITHOUT_DISPLAY();
    testing_support::keepGpuDriverResident();
    // Lets the virtual pad's events through when the test window does not have the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto sdlWindow = platform::createWindow("dynamometer test", 64, 48, false);
    auto gpu = gfx::createDevice(*sdlWindow);
    {
        play::FrontEndWindow page(*gpu, settings, "careerdyno", "");
        tarnvale::CareerDynoScreen screen(*gpu, settings.gameFolder, lines, false);
        // The same order as in `openWithCar`, but for a screen on the real device. This local
        // `screen` hides the fixture's function of that name.
        screen.open(page, career(), 0, true, 1);
        screen.dynamometer = std::make_unique<game::career::Dynamometer>(dynoCar(), true, career().random);
        ui_testing::UiPath path;
        platform::InputState input;
        // The page takes the code first and may keep it from the screen. The menu time is fixed,
        // while `seconds` sets how far the dynamometer moves.
        const auto menuStep = [&](float seconds) {
            const UiCode code = path.step(*sdlWindow, input);
            if (!page.step(code, ui_testing::UiPath::kStep).first)
                screen.step(page, code, sounds, seconds);
            return code;
        };
        testing_support::VirtualPad pad(*sdlWindow, input);
        ASSERT_TRUE(pad.ready()) << SDL_GetError();
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_SOUTH, true);
        UiCode code = UiCode::None;
        // With 0 seconds per step the menu input advances while the dynamometer's own time stands
        // still until the Select arrives.
        for (int i = 0; i < 400 && code == UiCode::None; ++i)
            code = menuStep(0);
        EXPECT_EQ(code, UiCode::Select);
        // Released before the run goes on, since a Select after its end means leaving the page.
        SDL_SetJoystickVirtualButton(pad.joystick, SDL_GAMEPAD_BUTTON_SOUTH, false);
        EXPECT_NE(screen.dynamometer->state, 0) << "the run started";
        for (int i = 0; i < 2000 && screen.dynamometer->state != 4; ++i)
            menuStep(0.25f);
        ASSERT_EQ(screen.dynamometer->state, 4);
        // As many steps as the run test uses to bring the curves to their full length, with a few
        // to spare.
        for (int i = 0; i < screen.dynamometer->sampleSpan + 3; ++i)
            menuStep(0.25f);

        const gfx::Capture capture =
            testing_support::drawInto(*gpu, 1280, 720, [&] { page.screen->draw(*gpu, 1280, 720, 0); });
        int torque = 0, power = 0, baseline = 0;
        // Each pixel takes four bytes; the first three are compared and the fourth is ignored.
        for (std::size_t i = 0; i + 3 < capture.pixels.size(); i += 4) {
            const int r = capture.pixels[i], g = capture.pixels[i + 1], b = capture.pixels[i + 2];
            const auto near = [&](int R, int G, int B) {
                // Each channel may be off by 8, which allows for rounding and blending: a red of
                // 0x4E, or 78, matches from 70 to 86.
                return std::abs(r - R) <= 8 && std::abs(g - G) <= 8 && std::abs(b - B) <= 8;
            };
            torque += near(0x4E, 0xAC, 0xD4);
            power += near(255, 255, 0);
            baseline += near(128, 128, 128);
        }
        // Each curve has sampleSpan - 1 segments of two design units across.
        EXPECT_GT(torque, screen.dynamometer->sampleSpan);
        // Asking for more pixels than samples rules out a few stray matches without fixing the
        // exact line width.
        EXPECT_GT(power, screen.dynamometer->sampleSpan);
        EXPECT_GT(baseline, screen.dynamometer->sampleSpan);
    }
    // The page and the screen are gone with the block above, so the device can be released, and
    // then the window it was created on.
    gpu.reset();
    sdlWindow.reset();
}

}  // namespace
