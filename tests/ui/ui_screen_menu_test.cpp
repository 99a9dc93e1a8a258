// Drawing menu elements on the recording device: rows, scrolling and easing, fitted and disabled
// captions, item textures, horizontal layouts with their arrows, and the clip.
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ddt_texture.h"
#include "tests/ui/ui_screen_fixture.h"

namespace {

using testing_support::uiElement;
using ui_testing::pixelQuad;
using ui_testing::PixelQuad;
using ui_testing::UiScreenTest;

// Checks how a menu turns its items, its selection and an optional MenuView into draws. A test
// builds a menu from properties, may adjust its state or hand over a view, and compares the
// recorded quads with positions worked out from the item size. Without a view the screen eases the
// selection itself from draw to draw; with one, the view supplies selection, position and
// scrolling. In the items here, the first number is the caption line, counted from 0.
const std::vector<std::string> kThreeItems = {"additem 0 0 a 0", "additem 1 0 b 0", "additem 2 0 c 0"};

// Appends to its own copy of the first list, so shared lists such as kThreeItems stay unchanged.
std::vector<std::string> with(std::vector<std::string> properties, const std::vector<std::string>& more) {
    properties.insert(properties.end(), more.begin(), more.end());
    return properties;
}

class UiScreenMenu : public UiScreenTest {
protected:
    void SetUp() override {
        UiScreenTest::SetUp();
        // The full stop is part of the font because shortened captions end in dots, which are
        // counted as draws.
        game.font("f", 800, testing_support::blockFont("abcdefghij.", 8, 10, 10, 10));
        for (const char* name : {"panel", "lit", "ui_arrow_left", "ui_arrow_right"})
            game.texture(name, testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));
    }

    // A menu "m" at y 0.1, 0.5 high, across the whole 1280 x 720 output.
    void menu(const std::vector<std::string>& properties, float x = 0, float w = 1) {
        // "Colour 0" drops the menu's background, so the draws are items, captions and arrows
        // alone. Each call opens a new screen, which resets the menu's state.
        screen = screenWith({uiElement("Menu", "m", x, 0.1f, w, 0.5f, with({"Colour 0"}, properties))},
                            {"ab", "cd", "ef", "abcdefghij"});
    }

    std::vector<gfx::DrawCall> drawAt(float clock) {
        screen->draw(device, 1280, 720, clock);
        return takeDraws();
    }

    // The fixed size has to match the one drawAt passes.
    PixelQuad at(const gfx::DrawCall& call) const { return pixelQuad(call, 1280, 720); }

    std::unique_ptr<scene::UiScreen> screen;
};

scene::UiScreen::MenuView view(int selected, float position) {
    scene::UiScreen::MenuView v;
    v.selected = selected;
    v.position = position;
    // Far more than the three items a menu has here at most.
    v.shown = 100;
    return v;
}

TEST_F(UiScreenMenu, VerticalRowsFollowTheItemHeightAndTheFirstRow) {
    menu(with({"ItemHeight 0.05", "Font f", "HighFont f 255 255 0 0", "Align left"}, kThreeItems));
    struct Case {
        const char* name;
        scene::UiScreen::MenuView view;
        float firstRowCentre;
    };
    // Halfway from item 1 to item 2 with row 1 first: the rows sit one pitch up for the first row
    // and half a pitch back down for the scroll.
    scene::UiScreen::MenuView scrolled = view(2, 1.5f);
    scrolled.firstRow = 1;
    scrolled.scrolled = true;
    scene::UiScreen::MenuView firstRow = view(0, 0);
    firstRow.firstRow = 1;
    // itemH 36 and pitch 39: item i is centred at 72 + 39 i + 19.5.
    const Case cases[] = {{"settled", view(0, 0), 72 + 19.5f},
                          {"first row 1", firstRow, 72 - 39 + 19.5f},
                          {"scrolling", scrolled, 72 - 39 + 0.5f * 39 + 19.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view reaches "m" although the id is given in upper case.
        screen->setMenuView("M", c.view);
        const auto draws = drawAt(0);
        ASSERT_EQ(draws.size(), 6u);
        for (int item = 0; item < 3; ++item) {
            const float centre = c.firstRowCentre + 39.0f * static_cast<float>(item);
            // The base line is cut to a whole pixel and the glyph stands 10 above it. For item 0
            // when settled, 91.5 + 3 = 94.5 becomes 94, so its top is at 84.
            EXPECT_FLOAT_EQ(at(draws[item * 2]).y, std::trunc(centre + 3) - 10) << item;
            EXPECT_NEAR(at(draws[item * 2]).x, 10, 1e-3);
        }
        const bool selectedFirst = c.view.selected == 0;
        // Each caption has two letters, so draw 4 starts item 2, the selected one in the scrolling
        // case. Item 1, at draw 2, is not selected in any case.
        EXPECT_EQ(draws[selectedFirst ? 0 : 4].tint, (std::array<float, 4>{1, 0, 0, 1}));
        EXPECT_EQ(draws[2].tint, (std::array<float, 4>{1, 1, 1, 1}));
    }
}

TEST_F(UiScreenMenu, WithoutAViewTheSelectionEasesAndTheSelectedBoxGrows) {
    menu({"ItemHeight 0.1", "AddTexturedItem panel lit 0 0 a 0", "AddTexturedItem panel lit 1 0 b 0",
          "AddTexturedItem panel lit 2 0 c 0 x ADDITIVE"});
    // The first draw settles the position on item 0. The new selection then has a distance of 2 to
    // ease over.
    drawAt(0);
    EXPECT_FLOAT_EQ(screen->state("m").menuPosition, 0);
    screen->setSelected("m", 2);
    const unsigned lit = screen->texture("lit"), panel = screen->texture("panel");
    struct Step {
        float clock, position;
    };
    // Each step covers ten times the frame time of what is left: 0.05 s takes half, from 0 to 1
    // and then to 1.5. The last step of 0.2 s is held to 0.1 and arrives exactly.
    for (const Step& step : {Step{0.05f, 1}, Step{0.1f, 1.5f}, Step{0.3f, 2}}) {
        SCOPED_TRACE(step.clock);
        const auto draws = drawAt(step.clock);
        EXPECT_FLOAT_EQ(screen->state("m").menuPosition, step.position);
        ASSERT_EQ(draws.size(), 3u);
        // The selected box is shrunk by 0.15 x the distance still to go on each side.
        const float d = 2 - step.position;
        EXPECT_NEAR(at(draws[2]).width, 1280 * (1 - 0.3f * d), 1e-2);
        // The selected item shows its second texture and the others their first. The others also
        // stay at half alpha and at the smallest width, 0.7 of the menu.
        EXPECT_EQ(draws[2].albedo, lit);
        EXPECT_EQ(draws[2].blend, gfx::AlphaAdd);
        EXPECT_EQ(draws[0].albedo, panel);
        EXPECT_FLOAT_EQ(draws[0].tint[3], 0.5f);
        EXPECT_NEAR(at(draws[0]).width, 1280 * 0.7f, 1e-2);
    }
}

TEST_F(UiScreenMenu, ItemsGivenByTheProgramTakeTheirTexturesAndTints) {
    menu({"ItemHeight 0.1", "additem 0 0 a 0"});
    scene::UiScreen::State& state = screen->state("m");
    // From here the menu uses the items in its state in place of the "additem" line.
    state.itemsSet = true;
    state.items = {"x", "y"};
    screen->setMenuItemTextures("m", {"panel", ""}, {"lit"});
    // Packed as alpha, red, green, blue: 0x80 = 128 is red and 0x20 = 32 is blue. The list may be
    // shorter than the items.
    state.itemColours = {0xFF804020};
    screen->setMenuView("m", view(1, 1));
    const auto draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);  // the second item has no texture of either kind
    EXPECT_EQ(draws[0].albedo, screen->texture("panel"));
    EXPECT_NEAR(draws[0].tint[0], 128.0f / 255, 1e-6);
    EXPECT_NEAR(draws[0].tint[2], 32.0f / 255, 1e-6);

    // A pair of quotes stands for no texture. The last line has too few words and adds no item.
    menu({"ItemHeight 0.1", "AddTexturedItem \"\" lit 0 0 a 0", "AddTexturedItem panel \"\" 1 0 b 0",
          "AddTexturedItem short"});
    screen->setMenuView("m", view(1, 1));
    const auto quoted = drawAt(0);
    // An unselected item without a first texture still draws its quad, untextured.
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[0].albedo, 0u);                       // unselected, no first texture
    EXPECT_EQ(quoted[1].albedo, screen->texture("panel"));  // selected falls back to the first
}

TEST_F(UiScreenMenu, CaptionsFitWithDotsAndDisabledItemsAreGreyBlue) {
    menu({"ItemHeight 0.1", "Font f", "HighFont f", "additem 3 0 a 0", "additem 0 0 b 0", "additem 1 0 c 0"}, 0.45f,
         0.05f);
    screen->state("m").fitCaptions = true;
    scene::UiScreen::MenuView v = view(1, 1);
    // Shorter than the three items; an item past the end of the list counts as enabled.
    v.disabled = {false, true};
    v.captionAlpha = 0.5f;
    screen->setMenuView("m", v);
    const auto draws = drawAt(0);
    // "abcdefghij" is 100 wide in a 64-pixel menu: "abc..." is the longest that fits.
    ASSERT_EQ(draws.size(), 6u + 2u + 2u);
    // Six glyphs advancing by 10: "abc..." takes 60 of the 64 pixels, while "abcd..." would need
    // 70.
    EXPECT_NEAR(at(draws[5]).x - at(draws[0]).x, 50, 1e-3);
    const std::array<float, 4> grey{41.0f / 255, 69.0f / 255, 82.0f / 255, 1};
    EXPECT_EQ(draws[6].tint, grey);  // disabled even though selected, and not capped by captionAlpha
    EXPECT_EQ(draws[8].tint, (std::array<float, 4>{1, 1, 1, 1}));

    v.disabled.clear();
    screen->setMenuView("m", v);
    // Once enabled again, the selected caption has its alpha limited to captionAlpha.
    EXPECT_FLOAT_EQ(drawAt(0)[6].tint[3], 0.5f);
}

TEST_F(UiScreenMenu, EmptyCaptionsInAMenuOfNegativeWidthHaveNothingToShorten) {
    // Odd layout data: a line past the text gives an empty caption, and no width fits anything.
    menu({"ItemHeight 0.1", "Font f", "HighFont f", "additem 9 0 a 0", "additem 3 0 b 0"}, 0.45f, -0.05f);
    screen->state("m").fitCaptions = true;
    screen->setMenuView("m", view(0, 0));
    const auto draws = drawAt(0);
    // "Shortened" stops at the three dots even though they do not fit either, and the empty
    // caption adds no draws.
    EXPECT_EQ(draws.size(), 3u);  // the second caption shortened to its dots
}

TEST_F(UiScreenMenu, WithoutAHighFontTheSelectedCaptionIsNotShown) {
    menu(with({"ItemHeight 0.05", "Font f 128 255 255 255"}, kThreeItems));
    const auto draws = drawAt(0);
    // Item 0 is selected by default and needs the HighFont, so two captions of two letters remain,
    // the first of them in the second row.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_NEAR(draws[0].tint[3], 128.0f / 255, 1e-6);
    EXPECT_GT(at(draws[0]).y, 72 + 39);

    menu(with({"ItemHeight 0.05", "HighFont f"}, kThreeItems));
    const auto highOnly = drawAt(0);
    ASSERT_EQ(highOnly.size(), 2u);  // unselected items have no font either
}

TEST_F(UiScreenMenu, HorizontalArrowsAnimateAndStopAtTheEnds) {
    menu(with({"ItemHeight 0.1", "MenuType horizontal", "HighFont f", "AutoArrows", "ClipMenu"}, kThreeItems));
    const unsigned left = screen->texture("ui_arrow_left"), right = screen->texture("ui_arrow_right");
    struct Case {
        int selected;
        float clock;
        bool left, right;
        float cellU, cellV;
    };
    // The expected cells fit a 4 x 2 flip book at about 12 frames a second: 0.35 s is frame 4, the
    // start of the second row, and 0.7 s is frame 8, back at the first cell.
    const Case cases[] = {{0, 0.35f, false, true, 0, 0.5f},
                          {1, 0.45f, true, true, 0.25f, 0.5f},
                          {2, 0.7f, true, false, 0, 0},
                          {1, 0.1f, true, true, 0.25f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        screen->setMenuView("m", view(c.selected, static_cast<float>(c.selected)));
        const auto draws = drawAt(c.clock);
        // A clip width of 0 means no clip. It has to be cleared after the menu, or later elements
        // would be cut to the menu's rectangle.
        EXPECT_EQ(screen->clip[2], 0);
        int lefts = 0, rights = 0;
        for (const gfx::DrawCall& call : draws) {
            if (call.albedo != left && call.albedo != right) {
                // Captions are clipped to the menu's rectangle, given in fractions of the output.
                // The arrows are drawn without a clip.
                EXPECT_EQ(call.screen.clipRect, (std::array<float, 4>{0, 0.1f, 1, 0.5f}));
                continue;
            }
            (call.albedo == left ? lefts : rights) += 1;
            EXPECT_EQ(call.blend, gfx::AlphaAdd);
            EXPECT_FLOAT_EQ(call.uvTransform[2], c.cellU);
            EXPECT_FLOAT_EQ(call.uvTransform[3], c.cellV);
            EXPECT_EQ(call.screen.clipRect[2], 0);
            // 24 pixels high, 12 wide, centred on the menu's middle row.
            EXPECT_NEAR(at(call).height, 24, 1e-3);
            // The menu runs from 72 to 432, so its middle is at 252.
            EXPECT_NEAR(at(call).y, 252 - 12, 1e-3);
        }
        // There is no left arrow on the first item and no right arrow on the last.
        EXPECT_EQ(lefts, c.left ? 1 : 0);
        EXPECT_EQ(rights, c.right ? 1 : 0);
    }
    // The arrows sit at (caption width + 15) / 2 + 25 from the centre: "cd" is 20 wide.
    EXPECT_FLOAT_EQ(screen->state("m").arrowSpread, 17.5f + 25);
}

TEST_F(UiScreenMenu, HorizontalItemsSitSideBySideAroundTheCentre) {
    menu(with({"ItemHeight 0.1", "MenuType Horizontal", "Font f", "HighFont f"}, kThreeItems));
    screen->setMenuView("m", view(0, 0));
    const auto draws = drawAt(0);
    ASSERT_EQ(draws.size(), 6u);
    // tI = 128: centres at 640 - 192 + 64 + i x 131, captions 20 wide centred there.
    for (int item = 0; item < 3; ++item)
        EXPECT_NEAR(at(draws[item * 2]).x, 640 - 192 + 64 + 131.0f * static_cast<float>(item) - 10, 1) << item;
}

TEST_F(UiScreenMenu, EmptyMenusDrawNothingAndChangeNothing) {
    menu({"ItemHeight 0.1", "AddTexturedItem one", "ClipMenu"});
    EXPECT_TRUE(drawAt(0).empty());
    // The item line lacks words and adds nothing. The position keeps its initial -1, so a menu
    // without items has not been eased or settled.
    EXPECT_FLOAT_EQ(screen->state("m").menuPosition, -1);
}

TEST_F(UiScreenMenu, HelpLineTickerNeedsAViewAndFollowsTheSelection) {
    // Neither Font nor HighFont is given, so the items' captions are not drawn and the draws are
    // the help line's letters.
    menu(with({"ItemHeight 0.1", "HelpText 0 0.9 1 0.1 f 255 255 255 255"}, kThreeItems));
    EXPECT_TRUE(drawAt(0).empty());  // no view, no help line
    scene::UiScreen::MenuView v = view(1, 1);
    v.helpCaption = 1;
    screen->setMenuView("m", v);
    EXPECT_EQ(drawAt(0.1f).size(), 2u);
    // The help line runs in the state's second ticker, whose id is the selected item and not the
    // caption line.
    EXPECT_EQ(screen->state("m").tickers[1].text, "cd");
    EXPECT_EQ(screen->state("m").tickers[1].id, 1);
    v.helpCaption = 7;
    v.selected = 2;
    screen->setMenuView("m", v);
    EXPECT_TRUE(drawAt(0.2f).empty());
    EXPECT_EQ(screen->state("m").tickers[1].id, 2);
}

}  // namespace
