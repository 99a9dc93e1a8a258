/*
 * Checks that HudWindow passes texts, colours, boxes and menu items on to the UiScreen it points
 * at. The tests write a small game folder, open its hud_race window and change it by element id.
 * One fixture uses a recording device and counts or inspects draw calls; the other renders on a
 * real device and reads pixels back. Changes live in the screen's state per id, so they last from
 * one draw to the next.
 */
#include "session/hud_window.h"

#include "tests/support/gpu_test.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_game.h"
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testing_support::uiElement;

// The "hud_race" fixture: the speed at the top left, the lap time at the bottom right, a plain
// panel box and a menu, in a font of solid blocks.
std::filesystem::path writeHudRace(const testing_support::TempDir& dir) {
    // The window name here must match the one the screens are opened with. The font holds only
    // digits, the colon and x, so texts that should show in the picture have to keep to those.
    testing_support::UiGame game;
    assets::UiWindow layout;
    layout.elements = {
        uiElement("Text", "SPEED1", 0.05f, 0.05f, 0.3f, 0.1f, {"Font digits", "Align left"}),
        uiElement("Text", "TIME1", 0.6f, 0.8f, 0.3f, 0.1f, {"Font digits", "Align left"}),
        uiElement("Box", "PANEL", 0.4f, 0.4f, 0.2f, 0.2f, {"Colour 255 255 255 255"}),
        uiElement("Menu", "MENU", 0.1f, 0.5f, 0.2f, 0.3f, {"Font digits", "additem 0 go"}),
    };
    game.window("hud_race", layout);
    game.captions("english", "hud_race", "eng", {"x"});
    for (int tier : {800, 1280})
        game.font("digits", tier, testing_support::blockFont("0123456789:x", 8, 12, 12, 10));
    return game.write(dir);
}

class HudWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // HudWindow holds a plain pointer to the screen, so the screen has to be made first.
        screen = std::make_unique<scene::UiScreen>(device, writeHudRace(dir).string(), "hud_race");
        hud = std::make_unique<play::HudWindow>(screen.get());
        device.beginFrame({});
    }
    std::vector<gfx::DrawCall> drawFrame() {
        // The device keeps adding to its list, so it is emptied to leave the calls of this frame
        // alone.
        device.draws.clear();
        screen->draw(device, 1280, 720, 1);
        return device.draws;
    }

    // Members are destroyed in reverse order: the HUD goes before the screen it points at, and the
    // screen before its device and folder.
    testing_support::TempDir dir;
    testing_support::RecordingDevice device;
    std::unique_ptr<scene::UiScreen> screen;
    std::unique_ptr<play::HudWindow> hud;
};

TEST_F(HudWindowOnScreen, IdsIgnoreCaseAndBoxesCountAsElements) {
    EXPECT_TRUE(hud->has("speed1"));
    EXPECT_FALSE(hud->has("RIVAL0"));
    hud->addBox("RIVAL0", 0, 0.881f, 0.094f, 0.135f, "ui_behindyou");
    EXPECT_TRUE(hud->has("rival0"));
    // The layout has no MSG1 element, yet the text is kept, and both spellings reach the same
    // state.
    hud->setText("msg1", "late");
    hud->setText("MSG1", "both");
    EXPECT_EQ(screen->state("Msg1").text, "both");
    // A setter for an id no element has yet is kept for the element that comes later.
    hud->setAlpha("LATER", 0.25f);
    hud->addBox("later", 0, 0, 0.1f, 0.1f, "");
    EXPECT_FLOAT_EQ(screen->state("LATER").alpha, 0.25f);
}

TEST_F(HudWindowOnScreen, ColourFromATemporaryArrayStays) {
    {
        // The array is gone before the frame is drawn, so the red tint can only appear if its four
        // values were kept, not its address.
        const float red[4] = {1, 0, 0, 1};
        hud->setColour("PANEL", red);
    }
    const auto draws = drawFrame();
    bool found = false;
    for (const gfx::DrawCall& call : draws)
        found = found || call.tint == std::array<float, 4>{1, 0, 0, 1};
    EXPECT_TRUE(found);
}

TEST_F(HudWindowOnScreen, BoxesOfOneIdMoveAndHideTogether) {
    // Counting the layout's own draws first lets the test find the added boxes at index before and
    // before + 1.
    const std::size_t before = drawFrame().size();
    hud->addBox("RIVAL0", 0, 0.881f, 0.094f, 0.135f, "");
    hud->addBox("RIVAL0", 0.5f, 0.881f, 0.094f, 0.135f, "");
    auto draws = drawFrame();
    ASSERT_EQ(draws.size(), before + 2);
    hud->setRect("RIVAL0", 0.25f, 0.5f, 0.1f, 0.1f);
    draws = drawFrame();
    ASSERT_EQ(draws.size(), before + 2);
    // Both boxes draw last, above the layout, now at the one rectangle.
    EXPECT_EQ(draws[before].model, draws[before + 1].model);
    // Screen fractions from 0 to 1 map to -1 to 1, so a left edge at 0.25 becomes 2 × 0.25 - 1 =
    // -0.5.
    EXPECT_NEAR(draws[before].model.at(0, 3), 2 * 0.25f - 1, 1e-5);
    hud->setVisible("rival0", false);
    EXPECT_EQ(drawFrame().size(), before);
}

TEST_F(HudWindowOnScreen, MenuItemsReplaceTheLayoutsItems) {
    // An empty list is still a list: itemsSet tells it apart from a menu never touched, which
    // would keep the layout's item.
    hud->setMenuItems("MENU", {});
    EXPECT_TRUE(screen->state("menu").itemsSet);
    EXPECT_TRUE(screen->state("menu").items.empty());
    hud->setMenuItems("MENU", {"12", "34"});
    hud->setSelected("MENU", 1);
    EXPECT_EQ(screen->state("menu").items, (std::vector<std::string>{"12", "34"}));
    EXPECT_EQ(screen->state("menu").selected, 1);
}

class HudWindowGpu : public testing_support::GpuTest {
protected:
    static int channel(const gfx::Capture& capture, int x, int y, int c) {
        // Four bytes per pixel, row by row: in a 320 wide picture the blue of (160, 90) is at (90
        // × 320 + 160) × 4 + 2 = 115842. at() throws on a pixel outside the picture.
        return capture.pixels.at((static_cast<std::size_t>(y) * capture.width + static_cast<std::size_t>(x)) * 4 +
                                 static_cast<std::size_t>(c));
    }
    // Whether any pixel of the rectangle (fractions of the output) is lit.
    static bool lit(const gfx::Capture& capture, float x, float y, float w, float h) {
        // Lit means green above 128, so white shapes count and the pure blue panel does not. The
        // right and bottom edges are left out.
        for (int py = static_cast<int>(y * capture.height); py < static_cast<int>((y + h) * capture.height); ++py)
            for (int px = static_cast<int>(x * capture.width); px < static_cast<int>((x + w) * capture.width); ++px)
                if (channel(capture, px, py, 1) > 128)
                    return true;
        return false;
    }
};

TEST_F(HudWindowGpu, TextsColoursAndBoxesOnTheRealDevice) {
    testing_support::TempDir dir;
    scene::UiScreen screen(*device, writeHudRace(dir).string(), "hud_race");
    play::HudWindow hud(&screen);
    hud.setText("SPEED1", "045");
    hud.setText("TIME1", "01:05");
    {
        const float blue[4] = {0, 0, 1, 1};
        hud.setColour("PANEL", blue);
    }
    hud.addBox("RIVAL0", 0.05f, 0.3f, 0.05f, 0.05f, "");
    hud.addBox("RIVAL0", 0.15f, 0.3f, 0.05f, 0.05f, "");
    hud.setMenuItems("MENU", {});

    // At 320 by 180 the panel covers about x 128 to 192 and y 72 to 108, so pixel (160, 90) is its
    // centre.
    auto capture = drawInto(320, 180, [&] { screen.draw(*device, 320, 180, 1); });
    EXPECT_TRUE(lit(capture, 0.05f, 0.05f, 0.3f, 0.1f));   // the speed
    EXPECT_TRUE(lit(capture, 0.6f, 0.8f, 0.3f, 0.1f));     // the lap time
    EXPECT_FALSE(lit(capture, 0.6f, 0.05f, 0.3f, 0.1f));   // nothing where no text is
    EXPECT_GT(channel(capture, 160, 90, 2), 200);           // the panel stays blue
    EXPECT_LT(channel(capture, 160, 90, 1), 50);
    EXPECT_TRUE(lit(capture, 0.05f, 0.3f, 0.05f, 0.05f));
    EXPECT_TRUE(lit(capture, 0.15f, 0.3f, 0.05f, 0.05f));

    // One call must hide both boxes of the id; the second capture is a new picture, so nothing of
    // the first remains in it.
    hud.setVisible("RIVAL0", false);
    capture = drawInto(320, 180, [&] { screen.draw(*device, 320, 180, 2); });
    EXPECT_FALSE(lit(capture, 0.05f, 0.3f, 0.05f, 0.05f));
    EXPECT_FALSE(lit(capture, 0.15f, 0.3f, 0.05f, 0.05f));
}

}  // namespace
