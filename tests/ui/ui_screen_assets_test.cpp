// Textures with language variants, button-prompt pictures, fonts per size tier, the choice of
// tier and scale, element spans and the one quad every picture is drawn with.
#include "ui/ui_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/png.h"
#include "tests/support/d8f_font.h"
#include "tests/support/ddt_texture.h"
#include "tests/ui/ui_screen_fixture.h"

namespace {

using testing_support::uiElement;
using ui_testing::pixelQuad;
using ui_testing::UiScreenTest;

// The tests give each texture its own width, so the width found on the device tells which file was
// loaded.
assets::DdtTexture plainTexture(std::uint32_t width) {
    return testing_support::makeDdtTexture(assets::DdtFormat::argb32, width, 4, 1);
}

TEST_F(UiScreenTest, TexturesAreTriedAsTheKeyThenTheLanguageLetterThenEnglish) {
    assets::Language german;
    german.id = "german";
    german.letter = "g";
    assets::setLanguage(german);
    struct Case {
        std::vector<std::string> files;
        std::uint32_t expectedWidth;
    };
    // Each row takes away the file preferred in the row before, so the widths 4, 8 and 16 stand
    // for the plain key, the German letter and the English fallback.
    const Case cases[] = {
        {{"ui_arrow", "ui_arrow_g", "ui_arrow_e"}, 4},
        {{"ui_arrow_g", "ui_arrow_e"}, 8},
        {{"ui_arrow_e"}, 16},
    };
    for (const Case& c : cases) {
        // Starts each row with no files, since a ui_arrow left from the first row would win in the
        // later ones.
        game = {};
        for (const std::string& file : c.files)
            game.texture(file, plainTexture(file == "ui_arrow" ? 4 : file == "ui_arrow_g" ? 8 : 16));
        auto screen = screenWith({});
        const unsigned handle = screen->texture("UI_Arrow");
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(device.textures.at(handle).width, c.expectedWidth);
        // The same name in another case must give the same handle, so the texture is not loaded a
        // second time.
        EXPECT_EQ(screen->texture("ui_ARROW"), handle);
    }
}

TEST_F(UiScreenTest, MissingOrBadTexturesGiveZeroOnceLogged) {
    // Three bytes are too few for a texture, so this file is found but cannot be read, a different
    // failure from a file that does not exist.
    game.file("textures\\broken.ddt", {1, 2, 3});
    auto screen = screenWith({});
    // Counted after the screen exists, so that textures it may make for itself do not disturb the
    // comparison at the end.
    const std::size_t made = device.textures.size();
    // The second round shows that a failure is remembered: the answer is 0 again, with no second
    // log line and no texture made.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(screen->texture("Missing_Panel"), 0u);
        EXPECT_EQ(screen->texture("broken"), 0u);
    }
    EXPECT_EQ(log.count("ui texture not found: Missing_Panel", 2), 1);
    EXPECT_EQ(log.count("broken"), 1);
    EXPECT_EQ(device.textures.size(), made);
}

TEST_F(UiScreenTest, FontsLoadPerTierWithOnePageTextureEachStandInForMissingTiersAndMissesAreLoggedOnce) {
    assets::D8fFont font = testing_support::blockFont("ab", 3, 3, 3, 4);
    // A second page of a different size shows that each page gets a texture of its own, in page
    // order.
    font.pages.push_back(testing_support::makeD8fPage(16, 8));
    game.font("title", 1024, font);
    game.file("fonts\\bad_800.d8f", {0, 1});
    auto screen = screenWith({});

    scene::UiScreen::Font* loaded = screen->font("Title", 1024);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->tier, 1024);
    ASSERT_EQ(loaded->pages.size(), 2u);
    EXPECT_EQ(device.textures.at(loaded->pages[1]).width, 16u);
    // Pages reach the device with four bytes per pixel, here 16 * 8 * 4 = 512.
    EXPECT_EQ(device.textures.at(loaded->pages[1]).faces[0][0].size(), 16u * 8 * 4);
    EXPECT_EQ(screen->font("TITLE", 1024), loaded);

    // A size the game lacks is stood in for by the nearest it has, which its users scale.
    scene::UiScreen::Font* standIn = screen->font("Title", 800);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->tier, 1024);
    EXPECT_EQ(screen->font("title", 800), standIn);
    EXPECT_FLOAT_EQ(scene::UiScreen::tierScale(*standIn, 800), 800.0f / 1024);
    EXPECT_EQ(screen->font("None", 800), nullptr);
    // Both spellings share one remembered miss, logged once under the lower-case name with the
    // tier asked for.
    EXPECT_EQ(screen->font("none", 800), nullptr);
    EXPECT_EQ(log.count("ui font not found: none_800", 2), 1);
    // The only file of this font is unreadable and no other size exists to stand in, so the result
    // is null.
    EXPECT_EQ(screen->font("bad", 800), nullptr);
    EXPECT_EQ(log.count("bad_800"), 1);
}

// Writes real PNG sheets to a temporary folder and maps texture keys to picture specifications. A
// specification is a path, optionally followed by @x,y,width,height to cut out a part, and several
// joined by | become one picture.
class UiScreenPrompts : public UiScreenTest {
protected:
    // A 40 x 40 sheet whose opaque box covers columns 5..34 and rows 5..34 in one colour.
    std::string writeSheet(const std::string& name, unsigned char red, unsigned char blue, unsigned size = 40,
                           unsigned box = 5) {
        // Zero filled, so everything outside the box is fully transparent, which is how the box
        // can be found when pieces are joined.
        std::vector<unsigned char> rgba(size * size * 4, 0);
        // The box leaves the same margin on each side: 5 up to 40 - 5 gives 5..34, which is 30
        // pixels. A margin of 0 makes the whole sheet opaque.
        for (unsigned y = box; y < size - box; ++y)
            for (unsigned x = box; x < size - box; ++x) {
                unsigned char* p = &rgba[(y * size + x) * 4];
                p[0] = red;
                p[2] = blue;
                p[3] = 255;
            }
        const std::string path = (dir.path() / name).string();
        EXPECT_TRUE(core::writePng(path, size, size, rgba, 1));
        return path;
    }

    std::unique_ptr<scene::UiScreen> screenResolving(const std::map<std::string, std::string>& pictures) {
        // The resolver is set for the class, not for one screen, so each call replaces the one
        // before. It copies the map because it is still used after this function has returned.
        // Keys in the map are lower case, as "Prompt_Pair" is looked up as "prompt_pair".
        scene::UiScreen::setPromptPictures([pictures](const std::string& key) {
            const auto found = pictures.find(key);
            return found == pictures.end() ? std::string() : found->second;
        });
        return screenWith({});
    }

    std::array<int, 4> pixel(unsigned texture, unsigned x, unsigned y) {
        const auto& t = device.textures.at(texture);
        // Four bytes per pixel, row by row, in the first level of the first face.
        const unsigned char* p = &t.faces[0][0][(y * t.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(UiScreenPrompts, PiecesComposeTheirOpaqueBoxesWithAGapAndASingleStaysWhole) {
    const std::string red = writeSheet("red.png", 255, 0), blue = writeSheet("blue.png", 0, 255);
    auto screen = screenResolving({{"prompt_pair", red + "|" + blue}, {"prompt_one", red}});

    const unsigned pair = screen->texture("Prompt_Pair");
    ASSERT_NE(pair, 0u);
    // The two 30-pixel boxes and a gap of 5 make 65. Red fills columns 0..29, the gap 30..34 is
    // transparent, and blue starts at column 35.
    EXPECT_EQ(device.textures.at(pair).width, 65u);
    EXPECT_EQ(device.textures.at(pair).height, 30u);
    EXPECT_EQ(pixel(pair, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(pair, 29, 29), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(pair, 32, 10), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(pair, 35, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(pair, 64, 29), (std::array<int, 4>{0, 0, 255, 255}));

    const unsigned one = screen->texture("prompt_one");
    // A single picture is not trimmed to its box: it keeps all 40 columns, and its corner is still
    // the transparent margin.
    EXPECT_EQ(device.textures.at(one).width, 40u);
    EXPECT_EQ(pixel(one, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(screen->texture("prompt_one"), one);

    // A cut of the sheet, and an empty resolver answer falls through to the game's textures.
    auto cut = screenResolving({{"cut", red + "@5,5,10,10"}});
    const unsigned cell = cut->texture("cut");
    ASSERT_NE(cell, 0u);
    EXPECT_EQ(device.textures.at(cell).width, 10u);
    EXPECT_EQ(cut->texture("other"), 0u);
    EXPECT_EQ(log.count("ui texture not found: other"), 1);
}

TEST_F(UiScreenPrompts, BadSpecificationsGiveZeroAndAreNotRetried) {
    const std::string small = writeSheet("small.png", 255, 0, 32, 0);
    // On a 32 x 32 sheet these cuts run past the edge, start below zero, have no width, or end at
    // 34. The two with huge numbers have a start plus width beyond the signed 64-bit range, so a
    // check that simply adds them would overflow. The last entry shows that one missing piece
    // spoils the whole joined picture.
    const std::string specifications[] = {
        small + "@0,0,64,64",
        small + "@-1,0,4,4",
        small + "@0,0,0,4",
        small + "@30,30,4,4",
        small + "@1,1,9223372036854775807,1",
        small + "@4611686018427387904,0,4611686018427387904,1",
        (dir.path() / "missing.png").string(),
        small + "|" + (dir.path() / "missing.png").string(),
    };
    for (const std::string& specification : specifications) {
        SCOPED_TRACE(specification);
        auto screen = screenResolving({{"bad", specification}});
        EXPECT_EQ(screen->texture("bad"), 0u);
        // Asking again gives 0 without a second log line, which the count of 1 below depends on.
        EXPECT_EQ(screen->texture("bad"), 0u);
        EXPECT_EQ(log.count("prompt picture not found: " + specification, 2), 1);
        log.clear();
    }
}

TEST_F(UiScreenPrompts, EachSheetIsReadOncePerProcess) {
    const std::string path = writeSheet("once_per_process.png", 255, 0);
    auto first = screenResolving({{"p", path}});
    ASSERT_NE(first->texture("p"), 0u);
    // The first screen has to load the sheet before the file goes. The second is a new screen with
    // no textures of its own yet, so it can succeed only from the sheet kept for the whole
    // process.
    std::filesystem::remove(path);
    auto second = screenResolving({{"p", path}});
    EXPECT_NE(second->texture("p"), 0u);
}

TEST_F(UiScreenTest, OutputSizePicksTheTierAndTheScale) {
    for (int tier : {640, 800, 1024, 1280, 1600})
        game.font("body", tier, testing_support::blockFont("a", 2, 2, 2, 2));
    auto screen = screenWith({});
    const assets::UiProperty body{"Font", {"Body"}};
    struct Case {
        float width, height;
        int tier;
        float scale;
    };
    // 3840 x 2160 is twice 1920 x 1080 and uses the same 1280 font at scale 2, and 960 x 540 uses
    // it at 0.5. Halving is not the rule for every size: 1280 x 720 takes the 800 font at 1,
    // although 2560 x 1440 takes the 1600 font at 1.
    const Case cases[] = {
        {1280, 720, 800, 1}, {1920, 1080, 1280, 1}, {3840, 2160, 1280, 2},
        {1024, 600, 1600, 0.5f}, {960, 540, 1280, 0.5f}, {640, 480, 1280, 0.5f},
        {800, 600, 1600, 0.5f}, {2560, 1440, 1600, 1}, {1920, 1200, 1600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        screen->outputWidth = c.width;
        screen->outputHeight = c.height;
        float scale = 0;
        const scene::UiScreen::Font* found = screen->fontFor(&body, 1000, scale);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->tier, c.tier);
        EXPECT_EQ(screen->nativeFontWidth(c.width, c.height), c.tier);
        EXPECT_FLOAT_EQ(scale, c.scale);
        // textScale follows the font scale upwards but does not go below 1, so the rows at 0.5
        // expect 1 here.
        EXPECT_FLOAT_EQ(scene::UiScreen::textScale(c.width, c.height), c.scale > 1 ? c.scale : 1);
    }

    // Now the width passed in picks the font instead of the output size: 1000 gives the 800 tier,
    // scaled by 1000 / 800 = 1.25.
    screen->spanFonts = 1;
    float scale = 0;
    EXPECT_EQ(screen->fontFor(&body, 1000, scale)->tier, 800);
    EXPECT_FLOAT_EQ(scale, 1.25f);
    const assets::UiProperty bare{"Font", {}};
    EXPECT_EQ(screen->fontFor(&bare, 1000, scale), nullptr);
    // The scale is written even when there is no font, so the 1.25 from the call before does not
    // linger.
    EXPECT_FLOAT_EQ(scale, 1);
    EXPECT_EQ(screen->fontFor(nullptr, 1000, scale), nullptr);
}

TEST_F(UiScreenTest, SpansPlaceElementsOnWideAndFourByThreeOutputs) {
    auto screen = screenWith({});
    struct Case {
        const char* name;
        float width, height;
        int fourByThree;
        bool anchorSides;
        float x, w;
        int mode;
        float parentX, parentWidth;
        scene::UiScreen::Span expected;
    };
    // At 2560 x 1080 the unit is the 16:9 width, 1080 * 16 / 9 = 1920, with 320 left over on each
    // side. An inner element at 0.1 starts at 320 + 192 = 512. Anchoring moves it to its nearer
    // edge: 0.05 gives 96 without the margin, and 0.85 gives 1632 + 640 = 2272. A parent of full
    // width switches anchoring off, hence 416 again.
    const Case cases[] = {
        {"wide whole, mode 1", 2560, 1080, 0, false, 0, 1, 1, 0, 0, {0, 2560, 1920}},
        {"wide whole, mode 0", 2560, 1080, 0, false, 0, 1, 0, 0, 0, {320, 1920, 1920}},
        {"wide whole menu", 2560, 1080, 0, false, 0, 1, 2, 0, 0, {0, 2560, 1920}},
        {"wide inner menu", 2560, 1080, 0, false, 0.1f, 0.8f, 2, 0, 0, {512, 1536, 1920}},
        {"wide left edge box", 2560, 1080, 0, false, 0, 0.5f, 1, 0, 0, {0, 1280, 1920}},
        {"anchored left", 2560, 1080, 0, true, 0.05f, 0.1f, 0, 0, 0, {96, 192, 1920}},
        {"anchored right", 2560, 1080, 0, true, 0.85f, 0.1f, 0, 0, 0, {2272, 192, 1920}},
        {"not anchored", 2560, 1080, 0, false, 0.05f, 0.1f, 0, 0, 0, {416, 192, 1920}},
        {"wide parent centres", 2560, 1080, 0, true, 0.05f, 0.1f, 0, 0, 1, {416, 192, 1920}},
        {"narrow output", 1024, 768, 0, false, 0.25f, 0.5f, 1, 0, 0, {256, 512, 1024}},
        {"4:3 centred", 1280, 720, 1, false, 0.25f, 0.5f, 0, 0, 0, {400, 480, 960}},
        {"4:3 left", 1280, 720, 1, false, 0, 0.2f, 1, 0, 0, {0, 192, 960}},
        {"4:3 right", 1280, 720, 1, false, 0.8f, 0.2f, 1, 0, 0, {1088, 192, 960}},
        {"4:3 full width", 1280, 720, 1, false, 0.02f, 0.95f, 1, 0, 0, {25.6f, 1216, 1280}},
        {"4:3 on a square output", 800, 720, 1, false, 0.25f, 0.5f, 0, 0, 0, {200, 400, 800}},
    };
    // In the 4:3 rows the unit is 720 * 4 / 3 = 960, which leaves 160 on each side of 1280. A
    // centred 0.25 gives 160 + 240 = 400, and the right-hand 0.8 gives 768 + 320 = 1088. An almost
    // full-width element is measured against all 1280 instead. The unit is capped at the output
    // width, so an 800-wide output uses 800.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->outputWidth = c.width;
        screen->outputHeight = c.height;
        screen->fourByThree = c.fourByThree;
        screen->anchorSides = c.anchorSides;
        const scene::UiScreen::Span span = screen->span(c.x, c.w, c.mode, c.parentX, c.parentWidth);
        EXPECT_NEAR(span.x, c.expected.x, 0.01f);
        EXPECT_NEAR(span.width, c.expected.width, 0.01f);
        EXPECT_NEAR(span.unit, c.expected.unit, 0.01f);
    }
}

TEST_F(UiScreenTest, QuadCarriesTransformSamplerColoursAndClip) {
    assets::DdtTexture nearest = plainTexture(4);
    // Filter value 1 in the file has to come out as Nearest in the sampler of the draw call.
    nearest.minFilter = nearest.magFilter = 1;
    game.texture("nearest", nearest);
    auto screen = screenWith({});
    const unsigned texture = screen->texture("nearest");
    screen->clip = {0.1f, 0.2f, 0.3f, 0.4f};

    const float uv[4] = {0.25f, 0.5f, 0.75f, 1};
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    screen->rect(device, 10, 20, 100, 50, texture, uv, colour, false, nullptr);
    // The lower edge is shifted 2 pixels to the right, so the quad is a slanted parallelogram and
    // its matrix needs an off-diagonal term.
    const float corners[4][2] = {{0, 0}, {10, 0}, {12, 10}, {2, 10}};
    const float cornerColours[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    // Handle 77 did not come from this screen, so no filters are known for it and the sampler
    // falls back to Linear.
    screen->quad(device, corners, 77, uv, colour, true, cornerColours);
    const auto draws = takeDraws();
    ASSERT_EQ(draws.size(), 2u);

    const gfx::DrawCall& plain = draws[0];
    const ui_testing::PixelQuad at = pixelQuad(plain, 1280, 720);
    EXPECT_NEAR(at.x, 10, 1e-3);
    EXPECT_NEAR(at.y, 20, 1e-3);
    EXPECT_NEAR(at.width, 100, 1e-3);
    EXPECT_NEAR(at.height, 50, 1e-3);
    // A plain rectangle has no slant, so both off-diagonal terms are zero.
    EXPECT_FLOAT_EQ(plain.model.at(0, 1), 0);
    EXPECT_FLOAT_EQ(plain.model.at(1, 0), 0);
    EXPECT_TRUE(device.meshes.count(plain.mesh));
    EXPECT_EQ(plain.indexCount, 6u);
    EXPECT_EQ(plain.albedo, texture);
    EXPECT_EQ(plain.albedoSampler, (gfx::Sampler{gfx::Nearest, gfx::Nearest, gfx::Linear, gfx::Clamp, gfx::Clamp, 0}));
    // The texture corners (0.25, 0.5) and (0.75, 1) become a size followed by an offset: 0.5 by
    // 0.5, starting at 0.25, 0.5.
    EXPECT_EQ(plain.uvTransform, (std::array<float, 4>{0.5f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(plain.tint, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(plain.shading, gfx::Unlit);
    EXPECT_EQ(plain.blend, gfx::Blend);
    EXPECT_FALSE(plain.screen.useCornerColours);
    EXPECT_TRUE(plain.screenSpace);
    EXPECT_EQ(plain.screen.clipRect, screen->clip);

    const gfx::DrawCall& shaded = draws[1];
    // The output is 2 units across, so 10 pixels of 1280 become 2 * 10 / 1280. The vertical term
    // is negative because pixel rows count downwards, and pixel (0, 0) lands at (-1, 1).
    EXPECT_FLOAT_EQ(shaded.model.at(0, 0), 2 * 10.0f / 1280);
    EXPECT_FLOAT_EQ(shaded.model.at(0, 1), 2 * 2.0f / 1280);
    EXPECT_FLOAT_EQ(shaded.model.at(1, 1), -2 * 10.0f / 720);
    EXPECT_FLOAT_EQ(shaded.model.at(0, 3), -1);
    EXPECT_FLOAT_EQ(shaded.model.at(1, 3), 1);
    EXPECT_EQ(shaded.albedoSampler, (gfx::Sampler{gfx::Linear, gfx::Linear, gfx::Linear, gfx::Clamp, gfx::Clamp, 0}));
    EXPECT_EQ(shaded.shading, gfx::VertexColour);
    EXPECT_EQ(shaded.blend, gfx::AlphaAdd);
    // With corner colours the tint is white, so the single colour passed in does not darken them.
    EXPECT_EQ(shaded.tint, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(shaded.screen.useCornerColours);
    EXPECT_EQ(shaded.screen.cornerColours[1], (std::array<float, 4>{0, 1, 0, 1}));
    EXPECT_EQ(shaded.screen.cornerColours[3], (std::array<float, 4>{1, 1, 1, 0}));
}

}  // namespace
