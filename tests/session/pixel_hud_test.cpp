/*
 * Checks the 2D race display by reading back the quads it sends to a recording device. The first
 * half turns each recorded draw into a rectangle in virtual pixels, tells panels from glyphs by
 * texture and decodes the glyphs to text. The second half places cars by hand before a camera at
 * the origin and compares the marks and name tags drawn over them. The sessions are never stepped:
 * clock, state and pressure are written directly, and the helpers empty the device's draw list
 * between captures.
 */
#include "session/pixel_hud.h"

#include "race/race_session.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using testing_support::RecordingDevice;

// A drawn quad in the pixel HUD's virtual screen (720 high, 1280 wide at 16:9).
struct VirtualQuad {
    float x = 0, y = 0, w = 0, h = 0;
    unsigned texture = 0;
    std::array<float, 4> uv{};
};

// Undoes the mapping to clip space, where both axes run from -1 to 1 and y points up. Sizes are in
// the same units, two across the screen, hence the halves. Quads extend downwards, so their y
// scale is negative and is negated to get a height. At width 1280 an x offset of 0 becomes 640.
std::vector<VirtualQuad> virtualQuads(const RecordingDevice& device, float width) {
    std::vector<VirtualQuad> out;
    for (const gfx::DrawCall& call : device.draws) {
        const core::Mat4& m = call.model;
        out.push_back({(m.at(0, 3) + 1) / 2 * width, (1 - m.at(1, 3)) / 2 * 720, m.at(0, 0) / 2 * width,
                       -m.at(1, 1) / 2 * 720, call.albedo, call.uvTransform});
    }
    return out;
}

std::vector<VirtualQuad> panelsOf(const std::vector<VirtualQuad>& quads) {
    std::vector<VirtualQuad> out;
    for (const VirtualQuad& q : quads)
        if (q.texture == 0)
            out.push_back(q);
    return out;
}

// The characters drawn in a row starting at virtual y, read back from their atlas cells (a blank
// draws nothing, so blanks do not show).
std::string textAt(const std::vector<VirtualQuad>& quads, float y) {
    // Glyphs are joined in draw order, so a label and its value on one row come out as one string,
    // such as LAP1/3.
    std::string text;
    for (const VirtualQuad& q : quads)
        if (q.texture != 0 && std::fabs(q.y - y) < 0.5f) {
            // The uv offset names a cell in an atlas of 16 columns and 6 rows that starts at
            // character 32. Offsets of 1/16 and 2/6 give column 1 and row 2: 32 + 32 + 1 = 65, an
            // A.
            const int column = static_cast<int>(std::lround(q.uv[2] * 16));
            const int row = static_cast<int>(std::lround(q.uv[3] * 6));
            text += static_cast<char>(32 + row * 16 + column);
        }
    return text;
}

void expectPanel(const VirtualQuad& q, float x, float y, float w, float h) {
    EXPECT_NEAR(q.x, x, 1e-2);
    EXPECT_NEAR(q.y, y, 1e-2);
    EXPECT_NEAR(q.w, w, 1e-2);
    EXPECT_NEAR(q.h, h, 1e-2);
}

struct PixelRace {
    PixelRace(int cars, int laps) : session(testing_support::makeRaceSpline(), nullptr, laps, 0) {
        for (int i = 0; i < cars; ++i)
            session.addCar("car" + std::to_string(i), testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
        session.cars[0].vehicle->gearbox.gear = 1;
    }
    game::RaceSession session;
};

class PixelHud : public ::testing::Test {
protected:
    void SetUp() override {
        device.beginFrame({});
        device.aspect = 1280.0f / 720.0f;
    }
    // The width of 1280 matches the aspect set in SetUp; another aspect would need another width.
    std::vector<VirtualQuad> draw(const game::RaceSession& session, bool recording = false, bool replay = false) {
        device.draws.clear();
        hud.draw(device, session, recording, replay);
        return virtualQuads(device, 1280);
    }

    RecordingDevice device;
    // Must stay declared after device, because members are initialised in declaration order.
    play::Hud hud{device};
};

TEST(PixelHudTime, RoundsToHundredths) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0, "0:00.00"}, {65.126f, "1:05.13"}, {-0.5f, "-:--.--"}, {600, "10:00.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(play::pixelHudTime(c.seconds), c.text);
}

TEST_F(PixelHud, LapAndSpeedPanels) {
    PixelRace race(2, 3);
    const auto quads = draw(race.session);
    const auto panels = panelsOf(quads);
    ASSERT_EQ(panels.size(), 3u);  // lap, speed, and "GO!" in the first second
    // Both panels keep 12 from the screen's edges: the speed panel ends at 1102 + 166 = 1268 and
    // 622 + 86 = 708.
    expectPanel(panels[0], 12, 12, 334, 132);
    expectPanel(panels[1], 1102, 622, 166, 86);
    EXPECT_EQ(textAt(quads, 24), "LAP1/3");
    EXPECT_EQ(textAt(quads, 54), "TIME0:00.00");
    EXPECT_EQ(textAt(quads, 114), "LAST-:--.--BEST-:--.--");
    EXPECT_EQ(textAt(quads, 200), "GO!");
    race.session.clock = 1;
    EXPECT_EQ(panelsOf(draw(race.session)).size(), 2u);
}

TEST_F(PixelHud, CountdownDigitAndFinish) {
    PixelRace race(2, 3);
    race.session.state = 0;
    // The remaining time is rounded up: 2.2 s left shows 3, and 0.001 s left still shows 1.
    race.session.clock = -2.2f;
    auto quads = draw(race.session);
    ASSERT_EQ(panelsOf(quads).size(), 3u);
    expectPanel(panelsOf(quads)[2], 586, 176, 108, 132);
    EXPECT_EQ(textAt(quads, 200), "3");
    race.session.clock = -0.001f;
    EXPECT_EQ(textAt(draw(race.session), 200), "1");

    race.session.state = 1;
    race.session.clock = 90;
    auto& car = race.session.cars[0];
    car.finished = true;
    car.finishTime = 65.126f;
    // 11 and 111 take TH in spite of their last digit, while 22 and 103 follow it. The time below
    // is the car's finishTime, not the clock of 90.
    const struct {
        int place;
        const char* text;
    } places[] = {{11, "FINISHED11TH"}, {22, "FINISHED22ND"}, {103, "FINISHED103RD"}, {111, "FINISHED111TH"},
                  {1, "FINISHED1ST"}};
    for (const auto& p : places) {
        car.place = p.place;
        quads = draw(race.session);
        EXPECT_EQ(textAt(quads, 200), p.text);
        EXPECT_EQ(textAt(quads, 254), "1:05.13");
    }
}

TEST_F(PixelHud, FreeDriveShowsOnlySpeedAndTag) {
    // One car and 999 laps make a free drive: no lap panel, and no "GO!" although the clock is 0.
    PixelRace race(1, 999);
    auto quads = draw(race.session, true, false);
    ASSERT_EQ(panelsOf(quads).size(), 1u);
    expectPanel(panelsOf(quads)[0], 1102, 622, 166, 86);
    EXPECT_EQ(textAt(quads, 24), "REC");
    // With both flags set, the replay tag wins.
    EXPECT_EQ(textAt(draw(race.session, true, true), 24), "REPLAY");
    race.session.cars[0].player = false;
    EXPECT_TRUE(draw(race.session).empty());
}

// Marks and tags: a screen with the UI font "goodtime11" at the tiers 1280 x 720 and 800 use.
class PixelHudMarks : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::UiGame game;
        game.window("marks", assets::UiWindow{});
        game.font("goodtime11", 1280, testing_support::blockFont("!ABCDEFGHIJKLMNOPQRSTUVWXYZ", 8, 20, 20, 8));
        game.font("goodtime11", 800, testing_support::blockFont("!ABCDEFGHIJKLMNOPQRSTUVWXYZ", 8, 20, 20, 8));
        screen = std::make_unique<scene::UiScreen>(device, game.write(dir).string(), "marks");
        device.beginFrame({});
        // The two pressures lie on either side of the limit: 1.95 earns a mark, 1.85 does not.
        race.session.cars[1].pressure = 1.95f;
        race.session.cars[2].pressure = 1.85f;
        placeCar(1, {100, -120, 1000});
        placeCar(2, {-100, -120, 1000});
        placeCar(0, {0, -120, 500});
    }
    // Gives the vehicle and lastPlacement the same pose, so the car has no motion between the two.
    void placeCar(int i, core::Vec3 at) {
        auto& car = race.session.cars[i];
        car.vehicle->place(at, 0);
        car.lastPlacement = car.vehicle->placement();
    }
    std::vector<gfx::DrawCall> take() {
        std::vector<gfx::DrawCall> out = std::move(device.draws);
        // A moved-from vector is left in an unspecified state, so it is emptied before more draws
        // are recorded.
        device.draws.clear();
        return out;
    }
    // The glyph quad the screen draws for `text` at (x, y).
    std::vector<gfx::DrawCall> reference(float x, float y, const std::string& text, const float* colour) {
        take();
        screen->drawText(device, 1280, 720, "goodtime11", x, y, text, colour);
        return take();
    }

    testing_support::TempDir dir;
    RecordingDevice device;
    std::unique_ptr<scene::UiScreen> screen;
    PixelRace race{3, 3};
    // Half of this 90 degree field has a tangent of 1, so a point lands on 640 + 640 * x / z. Car
    // 1, at x 100 and z 1000, gives 704.
    play::PanicView view{core::Mat4{}, 1.5707964f, 1.5707964f, 1280, 720};
};

TEST_F(PixelHudMarks, MarkOverAPressedDriverFlickersByStep) {
    for (std::uint64_t step : {0u, 1u}) {
        race.session.steps = step;
        take();
        play::drawPanicMarks(device, *screen, race.session, view);
        const auto drawn = take();
        ASSERT_EQ(drawn.size(), 1u);  // only car 1: car 2 is calm enough, car 0 is the player's
        const float g = step == 0 ? 12 / 255.0f : 236 / 255.0f;
        const std::array<float, 4> want{230 / 255.0f, g, 0, 0.9f};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(drawn[0].tint[c], want[c], 2e-3);
        // Centred on x 704, its text at y 360.
        const float half = screen->textWidth(1280, 720, "goodtime11", "!") / 2;
        // The models are compared exactly, so the left edge has to be cut to a whole pixel here
        // too.
        const auto expected = reference(std::trunc(704 - half), 360, "!", drawn[0].tint.data());
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(drawn[0].model, expected[0].model);
    }
}

TEST_F(PixelHudMarks, NothingBehindTooFarOrWithoutAField) {
    struct Case {
        core::Vec3 at;
        float hfov;
    };
    // In turn: no depth, behind the camera, just past 10000, and a field of view that leaves no
    // scale to project with.
    const Case cases[] = {{{100, -120, 0}, 1.5707964f},
                          {{100, -120, -50}, 1.5707964f},
                          {{100, -120, 10001}, 1.5707964f},
                          {{100, -120, 1000}, 0}};
    for (const Case& c : cases) {
        placeCar(1, c.at);
        view.hfov = c.hfov;
        take();
        play::drawPanicMarks(device, *screen, race.session, view);
        EXPECT_TRUE(take().empty()) << c.at.z;
    }
    // A camera so close to the car that its point overflows any pixel position is skipped.
    placeCar(1, {100, -120, 0});
    view.hfov = 1.5707964f;
    // At a depth of a millionth, a car 100 to the side would land about 640 * 100 / 0.000001 =
    // 6.4e10 pixels away, more than a 32-bit integer holds.
    view.view = core::Mat4::translated({0, 0, 0.000001f});
    play::drawPanicMarks(device, *screen, race.session, view);
    EXPECT_TRUE(take().empty());
}

TEST_F(PixelHudMarks, NameTagLinesStackAroundTheCar) {
    // Tags are matched to cars by index. One-letter lines give one draw each, so car 1 adds four
    // and car 2 two; empty lines and the player's default tag add none.
    std::vector<play::NameTag> tags(3);
    tags[1] = {"A", "B", "C", "D", false};
    tags[2] = {"E", "", "", "F", true};
    placeCar(1, {100, -135, 1000});
    placeCar(2, {-100, -135, 14000});
    take();
    play::drawNameTags(device, *screen, race.session, view, tags);
    const auto drawn = take();
    ASSERT_EQ(drawn.size(), 6u);
    const auto yOf = [](const gfx::DrawCall& call) { return (1 - call.model.at(1, 3)) * 720 / 2; };
    // Car 1: first at its point, second a line below, third a line above, fourth three above.
    EXPECT_NEAR(yOf(drawn[1]) - yOf(drawn[0]), 15, 1e-3);
    EXPECT_NEAR(yOf(drawn[2]) - yOf(drawn[0]), -15, 1e-3);
    EXPECT_NEAR(yOf(drawn[3]) - yOf(drawn[0]), -45, 1e-3);
    // Orange-red for a pressure of 1.95 with no flicker on an even step; car 2's plain tag is white
    // and its fourth line sits one line above its point.
    EXPECT_NEAR(drawn[0].tint[1], 12 / 255.0f, 2e-3);
    // Alpha is compared with itself to keep it out of the exact check. The next line tests it with
    // a tolerance: 1 - 14000 / 15000 is about 0.067.
    EXPECT_EQ(drawn[4].tint, (std::array<float, 4>{1, 1, 1, drawn[4].tint[3]}));
    EXPECT_NEAR(drawn[4].tint[3], 1 - 14000.0f / 15000, 1e-3);
    EXPECT_NEAR(yOf(drawn[5]) - yOf(drawn[4]), -15, 1e-3);

    // One unit past 15000 the fade has run out, so only the four lines of car 1 remain.
    placeCar(2, {-100, -135, 15001});
    play::drawNameTags(device, *screen, race.session, view, tags);
    EXPECT_EQ(take().size(), 4u);
}

}  // namespace
