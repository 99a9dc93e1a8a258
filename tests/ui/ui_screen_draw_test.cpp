// Drawing a whole window on the recording device: frame time, visibility and looks, every
// element kind with its exact quads, bad layout words, and the free lines.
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

// Draws windows built in code on a device that records its calls, then compares those calls with
// quads worked out by hand in output pixels. A test builds a screen from element properties, sets
// texts, values, looks or views on it, and calls drawAt, which returns the calls made since the
// last time. The screen keeps its clock and text state from one draw to the next, so the order of
// draws within a test matters. Many elements carry "Colour 0", which drops their background quad
// and leaves just the part under test to count.
class UiScreenDraw : public UiScreenTest {
protected:
    // The base set-up comes first because it begins the device's frame. The font and textures go
    // into the game before a test calls screenWith, which writes the game to disk and opens the
    // window from there.
    void SetUp() override {
        UiScreenTest::SetUp();
        // Blocks 8 x 10 pixels that advance by 10, one per lower-case letter. A text of n such
        // letters is therefore n draws, which is what the counts below rely on.
        game.font("f", 800, testing_support::blockFont("abcdefghijklmnopqrstuvwxyz", 8, 10, 10, 10));
        game.texture("panel", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));
        game.texture("ui_sliderhandle", testing_support::makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 1));
    }

    // Draws the window and returns what it drew.
    std::vector<gfx::DrawCall> drawAt(float clock, float width = 1280, float height = 720) {
        // The draw also stores the output size and the clock in the screen, so the tests can read
        // outputWidth, frameTime and lastClock afterwards.
        screen->draw(device, width, height, clock);
        return takeDraws();
    }

    // Converts with the size of the latest draw. A call recorded at another size has to be
    // converted before the screen is drawn again.
    PixelQuad at(const gfx::DrawCall& call) const { return pixelQuad(call, screen->outputWidth, screen->outputHeight); }

    // Null until a test assigns it, and replaced whenever a test needs another layout, which also
    // starts the element states afresh. As a member of the derived class it is destroyed before
    // the device in the base fixture.
    std::unique_ptr<scene::UiScreen> screen;
};

// The quad has been through the model matrix and back, so a hundredth of a pixel is allowed for
// float rounding.
void expectQuad(const PixelQuad& quad, float x, float y, float width, float height) {
    EXPECT_NEAR(quad.x, x, 1e-2);
    EXPECT_NEAR(quad.y, y, 1e-2);
    EXPECT_NEAR(quad.width, width, 1e-2);
    EXPECT_NEAR(quad.height, height, 1e-2);
}

TEST_F(UiScreenDraw, FrameTimeIsTheClockStepHeldToATenthAndSizesToAPixel) {
    screen = screenWith({});
    struct Step {
        float clock, frameTime;
    };
    // The first draw has no earlier clock and gives 0, even at 5. Going back from 5 to 4 also
    // gives 0 rather than -1, and the jump from 4 to 9 is held to 0.1.
    for (const Step& step : {Step{5, 0}, Step{5.05f, 0.05f}, Step{4, 0}, Step{9, 0.1f}, Step{9.02f, 0.02f}}) {
        drawAt(step.clock);
        EXPECT_NEAR(screen->frameTime, step.frameTime, 1e-5) << step.clock;
        // The clock is stored as given even when the step was cut. The step to 9.02 is thus
        // measured from 9 and comes out as 0.02.
        EXPECT_FLOAT_EQ(screen->lastClock, step.clock);
    }
    // A zero and a negative size both become 1, which keeps later divisions by the output size
    // defined.
    drawAt(10, 0, -5);
    EXPECT_FLOAT_EQ(screen->outputWidth, 1);
    EXPECT_FLOAT_EQ(screen->outputHeight, 1);
}

TEST_F(UiScreenDraw, HiddenOrTransparentElementsDrawNothingAndTheirTextStandsStill) {
    screen = screenWith({uiElement("Text", "title", 0, 0, 1, 0.1f, {"HighFont f", "Highlight"}),
                         uiElement("Ticker", "news", 0, 0, 1, 0.1f, {"Font f"})});
    screen->setText("news", "abc");
    screen->setText("title", "abc");
    // One visible draw first, so that the text clock and the ticker have started before their
    // values are taken.
    drawAt(0);
    // A copy, not a reference: the cases below compare the live state with these values.
    const scene::UiScreen::State before = screen->state("title");
    const scene::UiScreen::State::Ticker tickerBefore = screen->state("news").tickers[0];
    struct Case {
        const char* name;
        bool hidden;
        float lookAlpha;
        float stateAlpha;
        bool visible;
    };
    const Case cases[] = {{"look hidden", true, 1, 1, true},
                          {"look alpha 0", false, 0, 1, true},
                          {"state alpha 0", false, 1, 0, true},
                          {"invisible", false, 1, 1, false}};
    float clock = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One look for each of the two elements, in layout order. The fields are the x and y
        // offset, alpha, scale, flash and the hidden flag. All the switches are set again in every
        // case, so nothing carries over from the one before.
        screen->looks.assign(2, scene::UiScreen::ElementLook{0, 0, c.lookAlpha, 1, 0, c.hidden});
        screen->setAlpha("title", c.stateAlpha);
        screen->setAlpha("news", c.stateAlpha);
        screen->setVisible("title", c.visible);
        screen->setVisible("news", c.visible);
        // The clock moves on by 0.05 s, less than the 0.1 s limit, so a text that was still
        // running would show a changed textClock or fade.
        EXPECT_TRUE(drawAt(clock += 0.05f).empty());
        EXPECT_FLOAT_EQ(screen->state("title").textClock, before.textClock);
        EXPECT_FLOAT_EQ(screen->state("news").tickers[0].fade, tickerBefore.fade);
    }
}

TEST_F(UiScreenDraw, FadeInTransitionAppliesOnlyWithoutALook) {
    // The words give a length of 0.5 s and a start at 1 s. At clock 1.25 the alpha is (1.25 - 1) /
    // 0.5 = 0.5, and before 1 s the box is not drawn at all.
    screen = screenWith({uiElement("Box", "late", 0, 0, 1, 1, {"Transition fadein 0.5 1"}),
                         uiElement("Box", "now", 0, 0, 1, 1, {"Transition FADEIN"}),
                         uiElement("Box", "other", 0, 0, 1, 1, {"Transition slide_lr 0.5 1"})});
    struct Case {
        float clock;
        std::vector<float> alphas;  // of the boxes drawn, in order
    };
    // Two alphas mean that "late" is missing, so the first entry then belongs to "now".
    const Case cases[] = {{0, {1, 1}}, {0.99f, {1, 1}}, {1.25f, {0.5f, 1, 1}}, {1.5f, {1, 1, 1}}, {3, {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        const auto draws = drawAt(c.clock);
        // Has to stop the test on a mismatch, since the loop indexes both lists by the number of
        // draws.
        ASSERT_EQ(draws.size(), c.alphas.size());
        for (std::size_t i = 0; i < draws.size(); ++i)
            EXPECT_NEAR(draws[i].tint[3], c.alphas[i], 1e-5);
    }
    // With looks present the transition is ignored: at 0.5 s "late" would still be missing, yet it
    // is drawn with the look's alpha of 0.25.
    screen->looks.assign(3, scene::UiScreen::ElementLook{});
    screen->looks[0].alpha = 0.25f;
    const auto draws = drawAt(0.5f);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_FLOAT_EQ(draws[0].tint[3], 0.25f);
}

TEST_F(UiScreenDraw, FramesOnlyDrawsFrameElementsAndNoLines) {
    // "framework" contains the letters of "frame" but does not count as a frame element, so just
    // "top_frame_1" is left once framesOnly is set.
    screen = screenWith({uiElement("Box", "top_frame_1", 0, 0, 1, 1), uiElement("Box", "framework", 0, 0, 1, 1),
                         uiElement("Box", "title", 0, 0, 1, 1)});
    screen->lines.push_back({0, 0, 1, 1});
    // Three boxes, each a white quad by default, and one line.
    EXPECT_EQ(drawAt(0).size(), 4u);
    screen->framesOnly = true;
    EXPECT_EQ(drawAt(0).size(), 1u);
}

TEST_F(UiScreenDraw, FramedQuadTakesColourTextureAndCoordinates) {
    struct Case {
        const char* name;
        std::vector<std::string> properties;
        std::size_t draws;
        std::array<float, 4> tint;
        std::array<float, 4> uvTransform;  // u scale, v scale, u offset, v offset
        bool textured;
    };
    // Colour words run alpha, red, green, blue, while tints hold alpha last. A word that is not a
    // number reads as 0, so "abc" as alpha makes the element transparent. UVs that stop after the
    // u pair keep the whole v range. A flip book with unusable counts shows the whole texture.
    const Case cases[] = {
        {"plain white", {}, 1, {1, 1, 1, 1}, {1, 1, 0, 0}, false},
        {"colour words", {"Colour 128 255 0 0"}, 1, {1, 0, 0, 128.0f / 255}, {1, 1, 0, 0}, false},
        {"transparent", {"Colour 0 255 255 255"}, 0, {}, {}, false},
        {"non-numeric colour", {"Colour abc 255"}, 0, {}, {}, false},
        {"whole uvs", {"Texture panel", "UVs 0 1 0 1"}, 1, {1, 1, 1, 1}, {1, 1, 0, 0}, true},
        {"half uvs", {"Texture panel", "UVs 0.5 1"}, 1, {1, 1, 1, 1}, {0.5f, 1, 0.5f, 0}, true},
        {"uvs without texture", {"UVs 0.5 1"}, 1, {1, 1, 1, 1}, {1, 1, 0, 0}, false},
        {"flip book", {"Texture panel", "Animated 4 2 10"}, 1, {1, 1, 1, 1}, {0.25f, 0.5f, 0.75f, 0}, true},
        {"bad flip book", {"Texture panel", "Animated x 99999999999 10"}, 1, {1, 1, 1, 1}, {1, 1, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A text element without a font or caption draws its framed quad alone. The rectangle is
        // 0.1 x 1280 = 128, 0.2 x 720 = 144, and 384 by 288 in size.
        screen = screenWith({uiElement("Text", "t", 0.1f, 0.2f, 0.3f, 0.4f, c.properties)});
        // At 10 cells a second, 0.35 s is cell 3 of the 4 x 2 flip book: column 3, row 0, hence
        // the u offset of 0.75.
        const auto draws = drawAt(0.35f);
        ASSERT_EQ(draws.size(), c.draws);
        if (draws.empty())
            continue;
        EXPECT_EQ(draws[0].tint, c.tint);
        EXPECT_EQ(draws[0].uvTransform, c.uvTransform);
        EXPECT_EQ(draws[0].albedo != 0, c.textured);
        expectQuad(at(draws[0]), 128, 144, 384, 288);
    }
}

TEST_F(UiScreenDraw, FlipBookCyclesItsCellsWithTheClock) {
    screen = screenWith({uiElement("Box", "b", 0, 0, 1, 1, {"Texture panel", "Animated 4 2 10"})});
    struct Case {
        float clock;
        int column, row;
    };
    // Cells run along the row first: 0.45 s is cell 4, the start of the second row. At 0.8 s cell
    // 8 wraps to 0 after the eight cells, and a negative clock shows the first cell.
    for (const Case& c : {Case{0, 0, 0}, Case{0.35f, 3, 0}, Case{0.45f, 0, 1}, Case{0.8f, 0, 0}, Case{-1, 0, 0}}) {
        const auto draws = drawAt(c.clock);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_FLOAT_EQ(draws[0].uvTransform[2], c.column / 4.0f) << c.clock;
        EXPECT_FLOAT_EQ(draws[0].uvTransform[3], c.row / 2.0f) << c.clock;
    }
}

TEST_F(UiScreenDraw, ScrollingTextureIsCutWhereItWrapsAndCornerColoursBlendAcross) {
    screen = screenWith({uiElement("Box", "b", 0, 0, 0.5f, 0.5f, {"Texture panel", "UVScroll 0.25"})});
    // The shift comes from the clock and not from the frame time, which is 0 on a first draw. At 1
    // s it is 0.25, so the left edge shows u = 0.75 and the texture ends after a quarter of the
    // 640 pixels. The quad is split there, at 160.
    auto draws = drawAt(1);
    ASSERT_EQ(draws.size(), 2u);
    expectQuad(at(draws[0]), 0, 0, 160, 360);
    expectQuad(at(draws[1]), 160, 0, 480, 360);
    EXPECT_EQ(draws[0].uvTransform, (std::array<float, 4>{0.25f, 1, 0.75f, 0}));
    EXPECT_EQ(draws[1].uvTransform, (std::array<float, 4>{0.75f, 1, 0, 0}));

    screen = screenWith({uiElement("Box", "b", 0, 0, 1, 1,
                                   {"Colour 255 0 0 0", "VertexColour TopRight 128 255 255 255", "vertexcolour nowhere"})});
    draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(draws[0].screen.useCornerColours);
    EXPECT_EQ(draws[0].screen.cornerColours[0], (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(draws[0].screen.cornerColours[1], (std::array<float, 4>{1, 1, 1, 128.0f / 255}));
    EXPECT_EQ(draws[0].albedo, 0u);
    EXPECT_EQ(draws[0].uvTransform, (std::array<float, 4>{1, 1, 0, 0}));
}

TEST_F(UiScreenDraw, SliderKnobStopsAtItsEnds) {
    screen = screenWith({uiElement("Slider", "s", 0, 0, 0.5f, 0.1f, {"Colour 0"}),
                         uiElement("Slider", "v", 0.5f, 0, 0.1f, 0.5f, {"Colour 0", "SliderType vertical",
                                                                        "SliderColour 128 255 0 0"})});
    // Horizontal: W 640, H 72, margin 25.6, half size 28.8; vertical: W 128, H 360, margin 14.4.
    struct Case {
        float value;
        float horizontalX, verticalY;
    };
    // The knob's centre stops two margins from either end: 640 - 2 x 25.6 = 588.8 for 1.5 and 51.2
    // for -1. The vertical slider's values grow downwards.
    for (const Case& c : {Case{1.5f, 640 - 51.2f, 360 - 28.8f}, Case{-1, 51.2f, 28.8f}, Case{0.5f, 320, 180}}) {
        SCOPED_TRACE(c.value);
        screen->setValue("s", c.value);
        screen->setValue("v", c.value);
        const auto draws = drawAt(0);
        ASSERT_EQ(draws.size(), 2u);
        // The knob is a square with a half size of 0.4 of the slider's thickness: 0.4 x 72 = 28.8
        // here and 0.4 x 128 = 51.2 for the vertical one.
        expectQuad(at(draws[0]), c.horizontalX - 28.8f, 36 - 28.8f, 57.6f, 57.6f);
        expectQuad(at(draws[1]), 640 + 64 - 51.2f, c.verticalY - 51.2f, 102.4f, 102.4f);
        // No texture is named in the layout, so this one is the "ui_sliderhandle" added in SetUp.
        EXPECT_NE(draws[0].albedo, 0u);
        EXPECT_EQ(draws[1].tint, (std::array<float, 4>{1, 0, 0, 128.0f / 255}));
    }
}

TEST_F(UiScreenDraw, MeterFillsInSegmentsAlongItsGradient) {
    screen = screenWith({uiElement("Meter", "m", 0, 0, 1, 0.5f,
                                   {"Colour 0", "MeterTexture panel", "metervertexcolour topleft 255 0 0 0",
                                    "MeterVertexColour BotRight 255 255 255 255"})});
    screen->setValue("m", 0.5f);
    auto draws = drawAt(0);
    // A full meter has 32 segments of 1280 / 32 = 40 pixels, so a value of 0.5 draws 16 of them.
    ASSERT_EQ(draws.size(), 16u);
    expectQuad(at(draws[0]), 0, 0, 40, 360);
    expectQuad(at(draws[15]), 600, 0, 40, 360);
    // Left corners black (bottom-left copied from top-left), right ones white.
    EXPECT_NEAR(draws[0].tint[0], 1.0f / 64, 1e-5);
    // The colour is taken at the segment's middle: (15 + 0.5) / 32 = 31 / 64. The texture offset
    // is taken at its left edge, 15 / 32.
    EXPECT_NEAR(draws[15].tint[0], 31.0f / 64, 1e-5);
    EXPECT_FLOAT_EQ(draws[15].uvTransform[2], 15.0f / 32);

    screen->setValue("m", 0.01f);
    draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);
    // 1% of 1280 is 12.8 pixels, less than one segment, so the last segment is cut to what is
    // filled.
    expectQuad(at(draws[0]), 0, 0, 12.8f, 360);
    screen->setValue("m", 0);
    EXPECT_TRUE(drawAt(0).empty());

    screen = screenWith({uiElement("Meter", "m", 0, 0, 1, 0.5f, {"Colour 0", "MeterType Vertical"})});
    screen->setValue("m", 0.25f);
    draws = drawAt(0);
    // A quarter of 360 is 90 pixels, drawn as 8 segments of 360 / 32 = 11.25.
    ASSERT_EQ(draws.size(), 8u);
    expectQuad(at(draws[0]), 0, 360 - 11.25f, 1280, 11.25f);  // filled from the bottom up
    EXPECT_EQ(draws[0].tint, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(UiScreenDraw, DialNeedleTurnsClockwiseFromUp) {
    // On 960 x 720 the layout is a 4:3 area, so the needle is not stretched.
    screen = screenWith({uiElement("Dial", "d", 0, 0, 1, 1,
                                   {"Colour 0", "NeedleData -2 2 0.5 0.5 0.25 0.1", "NeedleTexture panel 255 0 255 0"})});
    screen->setValue("d", 0.5f);
    auto draws = drawAt(0, 960, 720);
    ASSERT_EQ(draws.size(), 1u);
    // A reference into this list of draws. It dangles once draws is assigned again, so the checks
    // after that read the model anew.
    const core::Mat4& m = draws[0].model;
    // Corner 0 is the tip's left: pivot (480, 360), length 180, half width 36.
    EXPECT_NEAR((m.at(0, 3) + 1) * 480, 480 - 36, 1e-2);
    EXPECT_NEAR((1 - m.at(1, 3)) * 360, 360 - 180, 1e-2);
    EXPECT_EQ(draws[0].tint, (std::array<float, 4>{0, 1, 0, 1}));

    screen->setValue("d", 0);  // angle -2: left and down
    draws = drawAt(0, 960, 720);
    // The tip is about (316, 435). The left corner lies 36 pixels from it, at right angles to the
    // needle.
    const float tipX = 480 + 180 * std::sin(-2.0f), tipY = 360 - 180 * std::cos(-2.0f);
    const float leftX = tipX - 36 * std::cos(-2.0f), leftY = tipY - 36 * std::sin(-2.0f);
    EXPECT_NEAR((draws[0].model.at(0, 3) + 1) * 480, leftX, 1e-2);
    EXPECT_NEAR((1 - draws[0].model.at(1, 3)) * 360, leftY, 1e-2);
    EXPECT_LT(tipX, 480);
    EXPECT_GT(tipY, 360);

    // NeedleData without numbers gives no needle. "Colour 0" is left out here, so the background
    // is drawn.
    screen = screenWith({uiElement("Dial", "d", 0, 0, 1, 1, {"NeedleData", "NeedleTexture"})});
    EXPECT_EQ(drawAt(0).size(), 1u);  // the framed quad only
}

TEST_F(UiScreenDraw, TextsShowSetTextOnTheFirstOfTheirIdAndCaptionsOtherwise) {
    screen = screenWith({uiElement("Text", "same", 0, 0, 1, 0.1f, {"Colour 0", "Font f", "Caption 1"}),
                         uiElement("Text", "SAME", 0, 0.5f, 1, 0.1f, {"Colour 0", "Font f", "Caption 1"}),
                         uiElement("Button", "far", 0, 0, 1, 0.1f, {"Colour 0", "Font f", "Caption 99999999999"}),
                         uiElement("Button", "neg", 0, 0, 1, 0.1f, {"Colour 0", "Font f", "Caption -1"}),
                         uiElement("Button", "word", 0, 0, 1, 0.1f, {"Colour 0", "Font f", "Caption x"})},
                        {"zero", "ab"});
    // Caption lines count from 0, so 1 is "ab". A number too large to hold and a negative one both
    // give no text.
    EXPECT_EQ(drawAt(0).size(), 2u + 2u + 4u);  // "ab" twice, then "zero" for the word that reads 0
    // Ids match without regard to case, but the text goes to the first match alone. "SAME" keeps
    // its caption, and its letters start at draw 5.
    screen->setText("same", "abcde");
    const auto draws = drawAt(0);
    ASSERT_EQ(draws.size(), 5u + 2u + 4u);
    EXPECT_LT(at(draws[0]).y, 72);
    EXPECT_GT(at(draws[5]).y, 360);
}

TEST_F(UiScreenDraw, TickerElementScrollsItsCaptionInItsFontColour) {
    screen = screenWith({uiElement("Ticker", "t", 0, 0, 1, 0.1f, {"Font f 255 0 0 255", "TickerSpeed 1"}),
                         uiElement("Ticker", "none", 0, 0, 1, 0.1f, {"Caption 0"})},
                        {"abc"});
    screen->setText("t", "ab");
    auto draws = drawAt(0);
    // Both draws are the letters of "ab". The second ticker has a caption but no font, so it adds
    // nothing.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].tint, (std::array<float, 4>{0, 0, 1, 0}));  // fading in from 0
    const float start = screen->state("t").tickers[0].offset;
    // Frame time is held to 0.1 s, so two seconds of scrolling take about twenty draws. One jump
    // to clock 2 would count as a single 0.1 s step.
    for (float clock = 0.1f; clock < 2.05f; clock += 0.1f)
        drawAt(clock);
    EXPECT_GT(screen->state("t").tickers[0].offset, start);
}

TEST_F(UiScreenDraw, MoviesShowTheMiddleBandAndViewsGetTheirRectangle) {
    screen = screenWith({uiElement("Movie", "clip", 0, 0, 1, 0.5f), uiElement("3d", "car", 0.25f, 0.25f, 0.5f, 0.5f),
                         uiElement("3D", "flat", 0, 0, 0.5f, 0), uiElement("3d", "none", 0, 0, 1, 1),
                         uiElement("Wobble", "odd", 0, 0, 1, 1, {"Colour 255 255 255 255"})});
    // A movie without a picture, views without a callback and an element of unknown kind draw
    // nothing, not even a background for the "Colour" given.
    EXPECT_TRUE(drawAt(0).empty());

    std::vector<scene::UiScreen::ViewRect> handed;
    const auto record = [&](gfx::Device&, const scene::UiScreen::ViewRect& rect) { handed.push_back(rect); };
    // The id is matched without regard to case. The null callback set for "none" is skipped, so
    // two rectangles are handed over, in layout order.
    screen->setView("CAR", record);
    screen->setView("flat", record);
    screen->setView("none", nullptr);
    screen->state("clip").movie = 42;
    auto draws = drawAt(0, 2560, 1080);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].albedo, 42u);
    expectQuad(at(draws[0]), 0, 0, 2560, 540);
    // 1920 pixels of picture stretched over 2560: the middle three quarters of its height.
    EXPECT_EQ(draws[0].uvTransform, (std::array<float, 4>{1, 0.75f, 0, 0.125f}));
    ASSERT_EQ(handed.size(), 2u);
    // The layout is 1920 wide and centred in 2560, so it starts at 320, and a quarter of it is
    // 480.
    EXPECT_FLOAT_EQ(handed[0].x, 320 + 480);
    EXPECT_FLOAT_EQ(handed[0].y, 270);
    EXPECT_FLOAT_EQ(handed[0].width, 960);
    EXPECT_FLOAT_EQ(handed[0].outputWidth, 2560);
    // Not the pixel ratio of 960 to 540: an element with equal width and height fractions gets
    // 4:3.
    EXPECT_FLOAT_EQ(handed[0].aspect, 4.0f / 3);
    // "flat" has no height to divide by and gets an aspect of 1.
    EXPECT_FLOAT_EQ(handed[1].aspect, 1);
}

TEST_F(UiScreenDraw, LooksMoveAndShrinkElementsAndFlashBoxes) {
    screen = screenWith({uiElement("Box", "b", 0.25f, 0.25f, 0.5f, 0.5f)});
    // The offsets are fractions of the output: 0.1 x 1280 = 128 to the right and 0.1 x 720 = 72
    // up. The flash of 0.5 adds a white, untextured quad over the box with that alpha.
    screen->looks.assign(1, scene::UiScreen::ElementLook{0.1f, -0.1f, 1, 0.5f, 0.5f, false});
    const auto draws = drawAt(0);
    ASSERT_EQ(draws.size(), 2u);
    // Scale 0.5 takes (1 - 0.5)^2 = a quarter off, about the centre.
    expectQuad(at(draws[0]), 320 + 128 + 80, 180 - 72 + 45, 480, 270);
    expectQuad(at(draws[1]), 320 + 128 + 80, 180 - 72 + 45, 480, 270);
    EXPECT_EQ(draws[1].tint, (std::array<float, 4>{1, 1, 1, 0.5f}));
    EXPECT_EQ(draws[1].albedo, 0u);
}

TEST_F(UiScreenDraw, ColourChartMarkerSwellsWithThePulse) {
    screen = screenWith({uiElement("ColourChart", "chart", 0, 0, 0.49f, 0.46f, {"Colour 0"})});
    scene::UiScreen::State& chart = screen->state("chart");
    chart.chartColumn = 2;
    chart.chartRow = 3;
    chart.chartPulse = 0.5f;
    const auto draws = drawAt(0);
    ASSERT_EQ(draws.size(), 1u);
    // Cells of 627.2 / 49 = 12.8 by 331.2 / 23 = 14.4 pixels; c = 10.
    const float cellW = 0.49f * 1280 / 49, cellH = 0.46f * 720 / 23;
    // The marker is two cells wide, reaching half a cell past each side, and 20 pixels taller at
    // top and bottom. In numbers that is x 19.2, y 23.2, 25.6 wide and 54.4 high.
    expectQuad(at(draws[0]), cellW * 2 - 0.5f * cellW, cellH * 3 - 20, cellW * 2, cellH + 40);
    EXPECT_EQ(draws[0].tint, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST_F(UiScreenDraw, LinesMapThroughTheLayoutWithTheirShadows) {
    screen = screenWith({});
    // The fields are both ends, the colour, the width, whether there is a shadow, and whether the
    // ends are output pixels instead of layout fractions.
    screen->lines = {{0, 0.5f, 1, 0.5f, {1, 0, 0, 1}, 3, true, false}, {10, 20, 30, 40, {0, 1, 0, 0.5f}, 2, false, true}};
    struct Case {
        float width, height;
        float x0, y0, scale;
    };
    // 1280 x 720: tier 800, scale 1; 2560 x 1080: layout 1920 wide in the middle, tier 1280, scale 1.6.
    for (const Case& c : {Case{1280, 720, 0, 360, 1}, Case{2560, 1080, 320, 540, 1.6f}}) {
        const auto draws = drawAt(0, c.width, c.height);
        ASSERT_EQ(draws.size(), 3u);
        // The shadow comes before its line, one scaled pixel right and three down, and is one
        // scaled pixel thick. Its length is read from the draw itself, so it is not checked here.
        expectQuad(at(draws[0]), c.x0 + c.scale, c.y0 + 3 * c.scale, draws[0].model.at(0, 0) * c.width / 2, c.scale);
        EXPECT_EQ(draws[0].tint, (std::array<float, 4>{0, 0, 0, 1}));
        expectQuad(at(draws[1]), c.x0, c.y0, c.width - 2 * c.x0, 3 * c.scale);
        // Ends given in pixels ignore the layout's margin and scale, but the thickness still
        // scales: 2 x 1.6 = 3.2 on the wide output.
        expectQuad(at(draws[2]), 10, 20, 20, 2 * c.scale);
        // A slanted line is a sheared quad, and this entry holds its drop along the length. The
        // sign turns because clip space points up and pixels count down.
        EXPECT_NEAR(draws[2].model.at(1, 0) * -c.height / 2, 20, 1e-3);  // the far end is 20 lower
        EXPECT_EQ(draws[2].tint, (std::array<float, 4>{0, 1, 0, 0.5f}));
    }
}

TEST_F(UiScreenDraw, LinesDrawAlikeWhicheverWayTheyRunAndUprightOnesHaveWidth) {
    screen = screenWith({});
    struct Case {
        scene::UiScreen::Line line;
        float x, y, width, height;
    };
    // Output pixels at 1280 x 720 (scale 1), width 2.
    const Case cases[] = {
        {{10, 20, 30, 20, {1, 1, 1, 1}, 2, false, true}, 10, 20, 20, 2},  // left to right
        {{30, 20, 10, 20, {1, 1, 1, 1}, 2, false, true}, 10, 20, 20, 2},  // right to left
        {{50, 10, 50, 40, {1, 1, 1, 1}, 2, false, true}, 50, 10, 2, 30},  // upright, downwards
        {{50, 40, 50, 10, {1, 1, 1, 1}, 2, false, true}, 50, 10, 2, 30},  // upright, upwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.x0);
        screen->lines = {c.line};
        const auto draws = drawAt(0);
        ASSERT_EQ(draws.size(), 1u);
        // Swapping the ends leaves the top-left corner and both sizes unchanged. For an upright
        // line the thickness goes into the width, as a quad with no width would not show.
        expectQuad(at(draws[0]), c.x, c.y, c.width, c.height);
    }
    // An upright line's shadow lies beside it, one pixel wide.
    screen->lines = {{50, 40, 50, 10, {1, 1, 1, 1}, 2, true, true}};
    const auto draws = drawAt(0);
    ASSERT_EQ(draws.size(), 2u);
    // The usual shadow offset, 1 right and 3 down from (50, 10), with the line's full length of
    // 30.
    expectQuad(at(draws[0]), 51, 13, 1, 30);
}

}  // namespace
