/*
 * Feeds short texts to the surface effects parser and compares the resulting list of named blocks,
 * each with a map from key to value.
 */
#include "effects/surface_effects.h"

#include <gtest/gtest.h>

namespace {

TEST(SurfaceEffects, BlocksInFileOrderWithUpperCasedKeys) {
    // Lines outside a block are dropped, a second SKID replaces the first, and TRACKS without a
    // value leaves no entry. A semicolon comments only at the start of a line. The plural header
    // does not open a block, so it is stored as a key, while the real second header closes Road
    // without an end line.
    const auto blocks = assets::parseSurfaceEffects(
        "; surfaces\r\n"
        "SKID outside_block\r\n"
        "[BeginSurfaceEffect] Road\r\n"
        "skid Tyre_Smoke extra words\r\n"
        "SKID tyre_smoke2\r\n"
        "; TRACKS commented\r\n"
        "SPARKS ;not_a_comment\r\n"
        "TRACKS\r\n"
        "[BEGINSURFACEEFFECTS] longer\r\n"
        "[BEGINSURFACEEFFECT]\r\n"
        "FLAKES flakes\r\n"
        "[endsurfaceeffect]\r\n"
        "SKID after_block\n");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].name, "Road");
    const std::map<std::string, std::string> road = {
        {"SKID", "tyre_smoke2"}, {"SPARKS", ";not_a_comment"}, {"[BEGINSURFACEEFFECTS]", "longer"}};
    EXPECT_EQ(blocks[0].values, road);
    EXPECT_EQ(blocks[1].name, "");
    EXPECT_EQ(blocks[1].values, (std::map<std::string, std::string>{{"FLAKES", "flakes"}}));
}

TEST(SurfaceEffects, EmptyOrCommentOnlyTextsGiveNoBlocks) {
    EXPECT_TRUE(assets::parseSurfaceEffects("").empty());
    EXPECT_TRUE(assets::parseSurfaceEffects("; a\n;b c\n\n").empty());
}

}  // namespace
