// Text on a UI screen: decoding, alignment, fixed advances, word wrap, the highlight pulse and
// ghosts, tickers, and the free text services of the race HUD.
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/d8f_font.h"
#include "tests/ui/ui_screen_fixture.h"

namespace {

using testing_support::uiElement;
using ui_testing::pixelQuad;
using ui_testing::PixelQuad;
using ui_testing::UiScreenTest;

// Glyphs 8 wide and 10 high standing on the base line, advancing 10: line height 10.
constexpr float kAdvance = 10;
constexpr float kLine = 10;

class UiScreenText : public UiScreenTest {
protected:
    // The font is stored in the 800 size only, which a 1280 x 720 output draws unscaled. Tests
    // that need other sizes add them to `game` before they create their screen.
    void SetUp() override {
        UiScreenTest::SetUp();
        game.font("f", 800, testing_support::blockFont("abcdefghijklmnopqrstuvwxyz", 8, 10, 10, 10));
    }

    // The quads drawn since the last call, as output pixels.
    std::vector<PixelQuad> quads() {
        // takeDraws hands out the new calls but leaves them in device.draws, so a test can still
        // look at device.draws.back() afterwards. The conversion uses the screen's own output
        // size, so the screen must exist by then.
        std::vector<PixelQuad> result;
        for (const gfx::DrawCall& call : takeDraws())
            result.push_back(pixelQuad(call, screen->outputWidth, screen->outputHeight));
        return result;
    }

    // Draws the first element's text in a box at y 50 with height 20. Left edge, width and layout
    // area come from `span`, which a test may change between calls.
    void drawElement(const std::string& text, float alpha = 1) {
        const assets::UiElement& element = screen->window.elements.at(0);
        screen->text(device, element, screen->state(element.id), span, 50, 20, text, alpha);
    }

    // Empty until the test assigns it; drawElement and quads both dereference it.
    std::unique_ptr<scene::UiScreen> screen;
    // Left edge 100, width 200, and a layout area 1280 wide that fixed character widths are scaled
    // by.
    scene::UiScreen::Span span{100, 200, 1280};
};

TEST_F(UiScreenText, AlignmentPlacesTheLineInTheSpanOnTheBaseLine) {
    struct Case {
        const char* align;
        float firstX;
    };
    // "abcde" is five advances, 50 pixels. Right gives 100 + 200 - 2 - 50 = 248, left gives 100 +
    // 2 = 102, and centre gives 100 + (200 - 50) / 2 = 175 without the margin of 2. An Align
    // without a value, or none at all, centres.
    const Case cases[] = {{"Align right", 248}, {"Align Centre", 175}, {"Align center", 175}, {"Align left", 102},
                          {"Align", 175}, {"Colour 255", 175}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        screen = screenWith({uiElement("Text", "label", 0, 0, 1, 1, {"Font f 255 255 0 0", c.align})});
        drawElement("abcde");
        const auto drawn = quads();
        ASSERT_EQ(drawn.size(), 5u);
        EXPECT_FLOAT_EQ(drawn[0].x, c.firstX);
        EXPECT_FLOAT_EQ(drawn[4].x, c.firstX + 4 * kAdvance);
        // The base line lies at y + height / 2 + 0.325 line heights; glyphs stand on it.
        EXPECT_FLOAT_EQ(drawn[0].y, std::trunc(50 + 10 + 0.325f * kLine) - 10);
        EXPECT_FLOAT_EQ(drawn[0].width, 8);
    }
    // These are the calls of the last case. The numbers after the font name start with alpha, so
    // 255 255 0 0 is opaque red.
    const auto& call = device.draws.back();
    EXPECT_EQ(call.tint, (std::array<float, 4>{1, 0, 0, 1}));
}

// The underscore produces neither a quad nor an advance, so b follows a after 10 pixels and not
// 20. The font is also found as "F".
TEST_F(UiScreenText, UnderscoresTakeNoRoomAndFixedWidthsSetTheAdvance) {
    screen = screenWith({uiElement("Text", "label", 0, 0, 1, 1, {"Font F", "Align left"})});
    drawElement("a_b");
    auto drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[1].x - drawn[0].x, kAdvance);

    // 32 units of a 640-wide window on a 1280-wide layout area: 64 pixels a character.
    screen->setFixedWidth("LABEL", 32);
    drawElement("ab c");
    drawn = quads();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_NEAR(drawn[1].x - drawn[0].x, 64, 1e-3);
    // The fixed width applies to the letters; the space between b and c adds the usual 10 and not
    // another 64.
    EXPECT_NEAR(drawn[2].x - drawn[1].x, 64 + kAdvance, 1e-3);
}

// Four separate reasons for drawing nothing: a font that does not exist, no Font line, a Font line
// without a name, and an empty text. The last element has a working font, so that the empty text
// alone is what stops it.
TEST_F(UiScreenText, MissingFontsOrEmptyTextsDrawNothing) {
    screen = screenWith({uiElement("Text", "a", 0, 0, 1, 1, {"Font nothing"}), uiElement("Text", "b", 0, 0, 1, 1),
                         uiElement("Text", "c", 0, 0, 1, 1, {"Font"}), uiElement("Text", "d", 0, 0, 1, 1, {"Font f"})});
    for (const assets::UiElement& element : screen->window.elements)
        screen->text(device, element, screen->state(element.id), span, 0, 20, element.id == "d" ? "" : "abc", 1);
    EXPECT_TRUE(takeDraws().empty());
}

TEST_F(UiScreenText, WrapBreaksAtLineFeedsSpacesAndOverflowingCharacters) {
    struct Case {
        const char* text;
        float width;
        std::vector<int> linePerGlyph;
    };
    const Case cases[] = {
        {"a b\ncd", 200, {0, 0, 1, 1}},
        {"a b\r\ncd", 200, {0, 0, 1, 1}},
        {"abcdef", 25, {0, 0, 0, 1, 1, 1}},
        {"aa bb", 35, {0, 0, 1, 1}},
        {"ab cdefgh", 25, {0, 0, 1, 1, 1, 2, 2, 2}},
        {"a\n\nb", 200, {0, 2}},
    };
    screen = screenWith({uiElement("Text", "label", 0, 0, 1, 1, {"Font f", "Align left"})});
    // The flag sits in the element's state, which all cases share, so setting it once is enough.
    screen->state("label").wrap = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        span.width = c.width;
        drawElement(c.text);
        const auto drawn = quads();
        ASSERT_EQ(drawn.size(), c.linePerGlyph.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_FLOAT_EQ(drawn[i].y, 50 + kLine * static_cast<float>(c.linePerGlyph[i] + 1) - 10) << i;
            // A change of line number marks the first letter of a line, which must be back at the
            // left edge plus the margin of 2.
            const bool firstOfLine = i == 0 || c.linePerGlyph[i] != c.linePerGlyph[i - 1];
            if (firstOfLine) {
                EXPECT_FLOAT_EQ(drawn[i].x, 102) << i;
            }
        }
    }
}

// The text moves 30 pixels a second, so a frame of 0.1 s adds 3.
TEST_F(UiScreenText, AutoscrollClipsToTheBoxAndStartsAgainBelowIt) {
    screen = screenWith({uiElement("Text", "label", 0, 0, 1, 1, {"Font f", "Autoscroll"})});
    scene::UiScreen::State& state = screen->state("label");
    state.wrap = true;
    screen->frameTime = 0.1f;
    drawElement("ab");
    EXPECT_FLOAT_EQ(state.scroll, 3);
    // A reference into the device's list, read before the next drawElement, since adding calls can
    // move the list's elements.
    const auto& call = device.draws.back();
    EXPECT_FLOAT_EQ(call.screen.clipRect[0], 100.0f / 1280);
    EXPECT_FLOAT_EQ(call.screen.clipRect[3], 20.0f / 720);
    // The clip must be cleared after the text, or whatever is drawn next would be cut to this box
    // as well.
    EXPECT_EQ(screen->clip, (std::array<float, 4>{}));
    // One line: the text starts again once it scrolled past height + line height.
    EXPECT_FLOAT_EQ(pixelQuad(call, 1280, 720).y, std::trunc(50 + 20 + kLine - 3) - 10);
    state.scroll = 24.5f;
    drawElement("ab");
    EXPECT_FLOAT_EQ(state.scroll, 27.5f);
    drawElement("ab");  // 30.5 is past 20 + 10
    EXPECT_FLOAT_EQ(state.scroll, 0);
}

TEST_F(UiScreenText, HighlightedButtonPulsesAndTextShowsGhosts) {
    screen = screenWith({uiElement("Button", "go", 0, 0, 1, 1, {"Font f", "HighFont f 255 0 255 0", "Highlight"}),
                         uiElement("Text", "title", 0, 0, 1, 1, {"Font f", "HighFont f"}),
                         uiElement("Button", "plain", 0, 0, 1, 1, {"Font f 128", "HighFont f"})});
    screen->frameTime = 0.25f;
    const assets::UiElement& button = screen->window.elements[0];
    // The pulse gains one per second and falls to 0.5 when it passes 1. It rests at 1, so the
    // first frame already overshoots to 1.25 and shows 0.5; then come 0.75, 1.0 and 0.5 again.
    for (float expected : {0.5f, 0.75f, 1.0f, 0.5f}) {
        screen->text(device, button, screen->state("go"), span, 0, 20, "a", 1);
        EXPECT_FLOAT_EQ(device.draws.back().tint[3], expected);
        EXPECT_EQ(device.draws.back().tint[0], 0);
    }
    // Not highlighted: the plain font, its colour, no pulse.
    const assets::UiElement& plain = screen->window.elements[2];
    screen->text(device, plain, screen->state("plain"), span, 0, 20, "a", 0.5f);
    // The alpha of the Font line is multiplied by the one passed in: 128 / 255 x 0.5 is about
    // 0.25. The pulse of a button that is not highlighted stays at 1.
    EXPECT_NEAR(device.draws.back().tint[3], 128.0f / 255 * 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(screen->state("plain").pulse, 1);
    // Drops the button calls, so that the count of six below covers the title alone.
    takeDraws();

    const assets::UiElement& title = screen->window.elements[1];
    screen->setHighlighted("title", true);
    screen->frameTime = 0.6f;
    screen->text(device, title, screen->state("title"), span, 0, 20, "ab", 1);
    auto draws = takeDraws();
    ASSERT_EQ(draws.size(), 6u);  // two ghost copies, then the text
    // The clock starts at 1.5 and one frame of 0.6 s leaves 0.9. At 720 lines e is 2/3, so the
    // spread is 0.19 x 14 x 2/3, about 1.77 pixels, and the growth 0.1 x 10 x 2/3, about 0.67. The
    // first ghost therefore starts about 1.11 to the right of the text and is about 9.33 wide; the
    // second is shifted by the same spread to the left.
    const float e = 720.0f / 1080, clock = 0.9f;
    const float spread = (1 - clock * clock) * 2 * 7 * e, grow = (1 - clock) * 10 * e;
    // Draw order is the right ghost's two glyphs, the left ghost's two, then the text itself,
    // which ends up on top. Hence index 4 is the real first letter.
    const PixelQuad main = pixelQuad(draws[4], 1280, 720), ghost = pixelQuad(draws[0], 1280, 720);
    EXPECT_NEAR(ghost.x, main.x + spread - grow, 1e-3);
    EXPECT_NEAR(ghost.width, 8 + 2 * grow, 1e-3);
    EXPECT_FLOAT_EQ(draws[0].tint[3], 0);  // the first glyph's ghost is capped at 0 / 200
    EXPECT_FLOAT_EQ(draws[1].tint[3], 1.0f / 200);
    EXPECT_NEAR(pixelQuad(draws[2], 1280, 720).x, main.x - spread - grow, 1e-3);

    screen->text(device, title, screen->state("title"), span, 0, 20, "ab", 1);
    EXPECT_EQ(takeDraws().size(), 6u);
    screen->text(device, title, screen->state("title"), span, 0, 20, "ab", 1);  // clock below 0: back to 1.5
    EXPECT_EQ(takeDraws().size(), 2u);
    EXPECT_FLOAT_EQ(screen->state("title").textClock, 1.5f);
}

TEST_F(UiScreenText, TickerFadesInThenScrollsAndRestarts) {
    screen = screenWith({});
    scene::UiScreen::State::Ticker ticker;
    const float colour[3] = {1, 1, 1};
    screen->frameTime = 0.5f;
    // Every step is one frame of 0.5 s and expects one quad per character, so the texts must not
    // contain spaces or underscores. An empty text has no call to return and gives a default one.
    const auto step = [&](const std::string& text, int id, float alpha) {
        screen->ticker(device, ticker, "f", colour, span, 0, 20, text, id, 1, alpha);
        const auto draws = takeDraws();
        EXPECT_EQ(draws.size(), text.size());
        return draws.empty() ? gfx::DrawCall{} : draws.front();
    };
    // "abc" is 30 wide: it starts 115 pixels in (half of 30 + 200) and stands while it fades in.
    gfx::DrawCall first = step("abc", 1, 1);
    EXPECT_FLOAT_EQ(ticker.offset, 115);
    EXPECT_FLOAT_EQ(ticker.end, 230);
    // The offset runs leftwards from the right edge less the margin of 2: 100 + 200 - 2 - 115 =
    // 183.
    EXPECT_FLOAT_EQ(pixelQuad(first, 1280, 720).x, std::trunc(100 + 200 - 2 - 115.0f));
    EXPECT_FLOAT_EQ(first.tint[3], 0.5f);
    EXPECT_EQ(first.screen.clipRect, (std::array<float, 4>{100.0f / 1280, 0, 200.0f / 1280, 20.0f / 720}));
    EXPECT_EQ(screen->clip, (std::array<float, 4>{}));
    step("abc", 1, 1);
    EXPECT_FLOAT_EQ(ticker.offset, 115);
    step("abc", 1, 1);  // ramp 0.5: 0.5 s x 0.5 x 400 pixels
    EXPECT_FLOAT_EQ(ticker.offset, 215);
    // Another frame would carry the offset from 215 beyond the end at 230, which is the text's 30
    // plus the span's 200.
    step("abc", 1, 1);  // past the end: from the right edge again
    EXPECT_FLOAT_EQ(ticker.offset, 0);

    step("abc", 2, 1);  // another id restarts
    EXPECT_FLOAT_EQ(ticker.offset, 115);
    EXPECT_FLOAT_EQ(ticker.fade, 0.5f);
    step("abc", 2, 1);
    // With an alpha of 0.9 the fade drops back to zero at once. The glyphs are still drawn, fully
    // transparent, so the quad count in `step` holds.
    gfx::DrawCall faded = step("abc", 2, 0.9f);
    EXPECT_FLOAT_EQ(faded.tint[3], 0);
    EXPECT_FLOAT_EQ(ticker.fade, 0);

    // restartTickers works on the tickers kept in the screen's states and does not know the local
    // one, so a copy is placed in a state first.
    screen->state("x").tickers[1] = ticker;
    screen->restartTickers();
    EXPECT_FALSE(screen->state("x").tickers[1].active);
    // An empty text draws nothing, yet the ticker still takes over the new id.
    step("", 3, 1);
    EXPECT_EQ(ticker.id, 3);
}

TEST_F(UiScreenText, Utf8DecodesLenientlyIntoCodePoints) {
    assets::D8fFont font = testing_support::blockFont("", 1, 1, 1, 0);
    // Each glyph's width names its code point.
    for (std::uint32_t code : {233u, 169u, 3u, 130u})
        font.glyphs.push_back(testing_support::makeD8fGlyph(code, static_cast<int>(code % 200) + 1, 4, -4, 0));
    game.font("codes", 800, font);
    screen = screenWith({});
    struct Case {
        const char* bytes;
        std::vector<float> widths;
    };
    // The first case is the regular two-byte form: 3 x 64 + 41 = 233. The last one checks that
    // decoding goes on at the right byte after a complete sequence, with the stray byte giving a
    // glyph of its own.
    const Case cases[] = {
        {"\xC3\xA9", {34}},        // 233
        {"\xA9", {170}},           // a stray continuation byte stands for itself
        {"\xC3", {4}},             // cut after the lead byte: 0xC3 & 31
        {"\xE2\x82", {131}},       // cut inside a three-byte sequence: 2 x 64 + 2
        {"\xC3\xA9\xA9", {34, 170}},
    };
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        screen->drawText(device, 1280, 720, "codes", 0, 0, c.bytes, white);
        const auto drawn = quads();
        ASSERT_EQ(drawn.size(), c.widths.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_FLOAT_EQ(drawn[i].width, c.widths[i]);
    }
}

TEST_F(UiScreenText, FreeTextUsesTheTierAndScaleOfTheOutput) {
    game.font("f", 1280, testing_support::blockFont("ab", 8, 20, 20, 20));
    screen = screenWith({});
    const float white[4] = {1, 1, 1, 1};
    screen->drawText(device, 960, 540, "F", 30, 40, "ab", white);
    const auto drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(drawn[0].x, 30);
    EXPECT_FLOAT_EQ(drawn[0].y, 30);  // 20 high at half scale
    EXPECT_FLOAT_EQ(drawn[1].x, 40);
    EXPECT_FLOAT_EQ(screen->outputWidth, 960);

    // Both measurements give 20, but from different fonts: two halved advances of the 1280 size,
    // then two full ones of the 800 size. An unknown font measures 0.
    EXPECT_FLOAT_EQ(screen->textWidth(960, 540, "f", "a_b"), 20);
    EXPECT_FLOAT_EQ(screen->textWidth(1280, 720, "f", "ab"), 20);
    EXPECT_FLOAT_EQ(screen->textWidth(1280, 720, "none", "ab"), 0);
    // Measuring for 1280 x 720 leaves the output size of the last drawText in place.
    EXPECT_FLOAT_EQ(screen->outputWidth, 960);
    screen->drawText(device, 0, 0, "f", 0, 0, "a", white);
    // A zero output is held at 1, which keeps divisions by the output size possible.
    EXPECT_FLOAT_EQ(screen->outputWidth, 1);
}

// The step grows by the line height of the size in use, after scaling, against the 10 of the 800
// size. At 1024 x 600 that is 2.5 to 10, which would shrink it, so 12 stays. At 3840 x 2160 it is
// 60 to 10, giving 72. Without the font only the output's scale counts: 12 at 1080 lines, 24 at
// 2160.
TEST_F(UiScreenText, TextStepStretchesWithTheTierAndNeverShrinks) {
    game.font("f", 1600, testing_support::blockFont("a", 8, 5, 5, 5));
    game.font("f", 1280, testing_support::blockFont("a", 8, 30, 30, 5));
    screen = screenWith({});
    EXPECT_FLOAT_EQ(screen->textStep(1024, 600, "f", 12), 12);        // 1600 tier at half scale, shorter
    EXPECT_FLOAT_EQ(screen->textStep(3840, 2160, "f", 12), 12 * 6);   // 1280 tier, twice 30 / 10
    EXPECT_FLOAT_EQ(screen->textStep(1920, 1080, "f", 12), 12 * 3);
    EXPECT_FLOAT_EQ(screen->textStep(1920, 1080, "none", 12), 12);
    EXPECT_FLOAT_EQ(screen->textStep(3840, 2160, "none", 12), 24);
}

TEST_F(UiScreenText, EverySizeDrawsThePageWithTheFontSizeItHasScaledToTheSizeItWants) {
    // Only the 800 size of "f" exists (glyphs 10 high); every output size draws the same quads,
    // the glyphs as high as the size tier it asks for would draw them.
    screen = screenWith({uiElement("Text", "t", 0.1f, 0.1f, 0.5f, 0.1f, {"Font f"}),
                         uiElement("Menu", "m", 0.1f, 0.3f, 0.5f, 0.5f,
                                   {"Colour 0", "ItemHeight 0.05", "Font f", "HighFont f 255 255 0 0",
                                    "additem 0 0 a 0", "additem 1 0 b 0"})},
                        {"ab", "cd"});
    screen->setText("t", "abc");
    // This first page sets the number of quads every other size must reach, so a size whose font
    // is missing may not lose any glyphs.
    screen->draw(device, 1280, 720, 0);
    const std::size_t full = takeDraws().size();
    ASSERT_GE(full, 7u) << "three glyphs of the text, two rows of one glyph and the highlighted one";
    const std::pair<float, float> sizes[] = {{640, 480}, {800, 600}, {1024, 576}, {1024, 768}, {1280, 1024},
                                             {1920, 1080}, {3840, 2160}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        screen->draw(device, width, height, 0);
        const std::vector<gfx::DrawCall> drawn = takeDraws();
        EXPECT_EQ(drawn.size(), full);
        // Half size below 720 pixels of height, whole multiples from 2160 up.
        const float correction = height < 720 ? 2.0f : height >= 2160 ? 1 / std::floor(height / 1080) : 1.0f;
        // At 1920 x 1080 the wanted size is 1280, so a glyph is 10 x 1280 / 800 = 16 pixels high;
        // at 3840 x 2160 the same size is doubled to 32.
        const float glyph = kLine * static_cast<float>(screen->nativeFontWidth(width, height)) / 800 / correction;
        const auto high = std::count_if(drawn.begin(), drawn.end(), [&](const gfx::DrawCall& call) {
            return std::fabs(pixelQuad(call, width, height).height - glyph) < 0.01f;
        });
        // At least three and not exactly three, because menu glyphs may have the same height as
        // the text's.
        EXPECT_GE(high, 3) << "the text's glyphs at " << glyph << " pixels";
    }
}

}  // namespace
