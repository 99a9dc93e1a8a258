/*
 * Parses material texts of "key = value" lines with assets::parsePmd and checks the lookups made
 * on the result. The program name is available both as a field and under its own key. Lookups fall
 * back to the caller's value when a key is absent, and colour does so too when its value does not
 * hold three integers.
 */
#include "gamedata/pmd_material.h"

#include "tests/support/pmd_material.h"

#include <gtest/gtest.h>

namespace {

assets::PmdMaterial parseText(const std::string& text) {
    return assets::parsePmd(std::vector<unsigned char>(text.begin(), text.end()));
}

TEST(PmdMaterial, KeysAndValuesAsWritten) {
    assets::PmdMaterial written;
    written.program = "standard opaque";
    written.properties = {{"Texture", "Textures\\Car_Body.TGA"}, {"Alpha Test Texture", ""}};
    const auto read = assets::parsePmd(testing_support::writePmd(written));
    EXPECT_EQ(read.program, "standard opaque");
    EXPECT_EQ(read.get("Material Program", ""), "standard opaque");
    EXPECT_EQ(read.get("Texture", ""), "Textures\\Car_Body.TGA");
    // A key that is present with an empty value returns that empty value; the fallback is for
    // absent keys, and keys are case-sensitive.
    EXPECT_EQ(read.get("Alpha Test Texture", "x"), "");
    EXPECT_EQ(read.get("texture", "fallback"), "fallback");

    // A repeated key replaces the earlier value, and the section line adds nothing. The two
    // properties left are the program and the one whose key is empty.
    const auto later = parseText("Material Program = standard opaque\n[section]\nMaterial Program=building\n = v\n");
    EXPECT_EQ(later.program, "building");
    EXPECT_EQ(later.get("", "x"), "v");
    EXPECT_EQ(later.properties.size(), 2u);

    const auto none = parseText("Colour = 1 2 3\n");
    EXPECT_TRUE(none.program.empty());
    EXPECT_EQ(none.get("Colour", ""), "1 2 3");
}

TEST(PmdMaterial, ColoursNeedThreeIntegers) {
    // Each number is divided by 255 without clamping, so -255 gives -1 and +510 gives 2. A fourth
    // number is ignored, but too few numbers or commas between them give the whole fallback.
    const auto material = parseText(
        "Full = 0 128 255 7\nTwo = 10 20\nCommas = 255,0,0\nSigned = -255 +510\t 0\nNone = red\nBig = 99999999999999999999 0 0\n");
    const float fallback[3] = {0.1f, 0.2f, 0.3f};
    struct Case {
        std::string key;
        float expected[3];
    } cases[] = {
        {"Full", {0.0f, 128.0f / 255.0f, 1.0f}},
        {"Two", {0.1f, 0.2f, 0.3f}},
        {"Commas", {0.1f, 0.2f, 0.3f}},
        {"Signed", {-1.0f, 2.0f, 0.0f}},
        {"None", {0.1f, 0.2f, 0.3f}},
        {"Missing", {0.1f, 0.2f, 0.3f}},
    };
    for (const auto& c : cases) {
        // The 9s would show through if colour left a component unwritten.
        float out[3] = {9, 9, 9};
        material.colour(c.key, out, fallback);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.key << " " << i;
    }
    float big[3];
    material.colour("Big", big, fallback);
    EXPECT_GT(big[0], 1.0f);
}

TEST(PmdMaterial, TextureBaseNames) {
    struct Case {
        // Both slash styles end a folder part, and only the last extension is removed, so C.D.Ddt
        // becomes c.d.
        std::string reference, base;
    } cases[] = {
        {"Textures\\Car_Body.TGA", "car_body"}, {"a/b\\C.D.Ddt", "c.d"}, {"Plain", "plain"},
        {".tga", ""},                            {"dir/", ""},            {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assets::textureBaseName(c.reference), c.base) << c.reference;
}

}  // namespace
