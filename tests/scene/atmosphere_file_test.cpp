/*
 * Checks, on short inline texts, how key lines become typed lookups and then the light and fog
 * values of a view. The first two tests question an AtmosphereFile directly: which lines count as
 * entries, and what short, absent or non-numeric words give. The others hand such a file to
 * scene::viewAtmosphere and check the gfx::Atmosphere it returns. The tests share no state and
 * read nothing from disk.
 */
#include "scene/atmosphere_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using assets::AtmosphereFile;

TEST(AtmosphereFile, SkipsCommentsSectionsAndEmptyLines) {
    const AtmosphereFile file(
        "   ;comment here\r\n"
        "[Section]\n"
        "\n"
        " \t \n"
        "Key ;not a comment\n"
        "AmbientColour 10 20 30\r\n"
        "AMBIENTCOLOUR\t40\n"
        "Lone");
    EXPECT_FALSE(file.has(";comment"));
    EXPECT_FALSE(file.has("[section]"));
    ASSERT_NE(file.find("key"), nullptr);
    // A semicolon starts a comment only as the first non-blank character of a line; after a key it
    // is part of a word.
    EXPECT_EQ(*file.find("KEY"), (std::vector<std::string>{";not", "a", "comment"}));
    // The later line replaces the words of the earlier one.
    EXPECT_EQ(*file.find("ambientcolour"), (std::vector<std::string>{"40"}));
    float rgb[3] = {};
    file.colour("AmbientColour", rgb);
    for (float c : rgb) EXPECT_FLOAT_EQ(c, 40 / 255.0f);
    // A last line without a line feed still counts, even with no words after the key.
    EXPECT_TRUE(file.has("lone"));
    EXPECT_EQ(file.word("lone"), "");
}

TEST(AtmosphereFile, TypedLookupsIgnoreTheKeyCase) {
    const AtmosphereFile file(
        "LightColour1 5 10\n"
        "Angles 12abc 7 99\n"
        "OneAngle 3\n"
        "FogFar\n"
        "NotNumber fog\n"
        "Word First Second\n");
    for (const char* key : {"lightcolour1", "LIGHTCOLOUR1", "LightColour1"}) EXPECT_TRUE(file.has(key)) << key;

    float rgb[3] = {-1, -1, -1};
    file.colour("lightcolour1", rgb);
    EXPECT_FLOAT_EQ(rgb[0], 5 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[1], 10 / 255.0f);
    // With two words, the missing blue takes the first word, 5, not the last one.
    EXPECT_FLOAT_EQ(rgb[2], 5 / 255.0f);
    float untouched[3] = {-1, -1, -1};
    file.colour("fogfar", untouched);
    file.colour("missing", untouched);
    EXPECT_EQ(untouched[0], -1);

    float first = -1, second = -1;
    // Both angles must be present: a single word gives false and leaves the outputs as they were.
    EXPECT_FALSE(file.angles("OneAngle", first, second));
    EXPECT_EQ(first, -1);
    EXPECT_TRUE(file.angles("angles", first, second));
    // Only the leading digits of "12abc" are read, and the third word is ignored.
    EXPECT_EQ(first, 12);
    EXPECT_EQ(second, 7);

    EXPECT_EQ(file.number("FogFar", 7), 7);
    EXPECT_EQ(file.number("Missing", 7), 7);
    // The fallback covers a missing key or a key without words; a word that is no number reads as
    // 0 instead.
    EXPECT_EQ(file.number("NotNumber", 7), 0);
    EXPECT_EQ(file.word("word"), "First");
    EXPECT_EQ(file.word("missing"), "");
}

TEST(ViewAtmosphere, EmptyFileGivesNoLightAndNoFog) {
    const gfx::Atmosphere a = scene::viewAtmosphere(AtmosphereFile(""));
    for (const auto* colour : {&a.ambient, &a.colour1, &a.colour2, &a.colour3, &a.altColour1, &a.fogColour})
        EXPECT_EQ(*colour, (std::array<float, 3>{0, 0, 0}));
    for (const auto* d : {&a.direction1, &a.direction2, &a.direction3}) {
        EXPECT_FLOAT_EQ((*d)[0], 0);
        EXPECT_FLOAT_EQ((*d)[1], -1);
        // Straight down is a pitch of 90 degrees. With pi taken as 3.1415 its cosine is about
        // 4.63e-5, and the tolerance is tight enough to tell that from 0.
        EXPECT_NEAR((*d)[2], 4.63e-5f, 1e-6f);
    }
    EXPECT_EQ(a.fogDensity, 0);
}

TEST(ViewAtmosphere, LightsAreScaledAndTheFogColourIsNot) {
    const gfx::Atmosphere a = scene::viewAtmosphere(AtmosphereFile(
        "AmbientColour 255 0 51\n"
        "LightColour1 255\n"
        "LightDirection1 0 90\n"
        "LightColour2 102 204 0\n"
        "LightDirection2 45 180\n"
        "LightDirection3 10\n"
        "FogColourFront 255 51 0\n"));
    const float k = 0.49902153f;
    EXPECT_FLOAT_EQ(a.ambient[0], k);
    // 51 / 255 is 0.2, which the light scale k then multiplies; the fog's 51 below stays 0.2.
    EXPECT_FLOAT_EQ(a.ambient[2], 0.2f * k);
    EXPECT_FLOAT_EQ(a.colour1[1], k);
    EXPECT_EQ(a.altColour1, a.colour1);
    EXPECT_EQ(a.altColour2, a.colour2);
    EXPECT_FLOAT_EQ(a.colour2[1], 0.8f * k);
    // A direction alone does not light anything: without LightColour3 the third light stays black.
    EXPECT_EQ(a.colour3, (std::array<float, 3>{0, 0, 0}));
    EXPECT_FLOAT_EQ(a.fogColour[0], 1);
    EXPECT_FLOAT_EQ(a.fogColour[1], 0.2f);
    EXPECT_NEAR(a.direction1[0], 1, 1e-3);
    EXPECT_NEAR(a.direction1[1], 0, 1e-3);
    EXPECT_NEAR(a.direction1[2], 0, 1e-3);
    EXPECT_NEAR(a.direction2[0], 0, 1e-3);
    // The first angle tilts downwards and the second turns about the vertical: 45 and 180 give (0,
    // -sin 45, -cos 45).
    EXPECT_NEAR(a.direction2[1], -0.7071, 1e-3);
    EXPECT_NEAR(a.direction2[2], -0.7071, 1e-3);
    // A direction of one word keeps straight down.
    EXPECT_FLOAT_EQ(a.direction3[1], -1);
    EXPECT_EQ(a.skyColour, (std::array<float, 3>{0, 0, 0}));
}

TEST(ViewAtmosphere, FogDensityFromFogFar) {
    // The density is 0.5 / FogFar: 0.5 / 2000 = 0.00025. Zero, negative, non-numeric and huge
    // distances give no fog; at 1e30 the plain quotient of 5e-31 would fail the comparison with 0.
    const struct {
        const char* far;
        float density;
    } cases[] = {{"2000", 0.00025f}, {"0", 0}, {"-50", 0}, {"1e30", 0}, {"2e30", 0}, {"x", 0}, {"0.5", 1}};
    for (const auto& c : cases) {
        const auto a = scene::viewAtmosphere(AtmosphereFile(std::string("FogFar ") + c.far));
        EXPECT_FLOAT_EQ(a.fogDensity, c.density) << c.far;
    }
}

}  // namespace
