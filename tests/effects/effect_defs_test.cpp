/*
 * Parses effect definition text into EffectDefs and checks the resulting fields, from single keys
 * up to whole sets read from a game archive and mods. The first tests work on text in memory: they
 * cover defaults and odd values, blocks that derive from one another, and counts scaled by the
 * detail setting. The later ones write files to a temporary folder, install layers and check which
 * source wins. Blocks are applied in reading order, so a definition can build only on those
 * already read, and a later one of the same name replaces the earlier.
 */
#include "effects/effect_defs.h"

#include "core/layers.h"
#include "tests/support/dat_writer.h"
#include "tests/support/effect_defs_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

using testing_support::EffectText;
using testing_support::effectDefsText;

// Wraps the lines in a single effect and returns a copy, since the set it was parsed into is
// local. If the effect is not found the result is a default definition, so a case that expects
// default values would not notice a failed parse. Detail is set before add because counts are
// scaled while they are being stored; the default of 0 leaves them as written.
assets::EffectDef defOf(const std::vector<std::string>& lines, float detail = 0) {
    assets::EffectDefs defs;
    defs.detail = detail;
    defs.add(effectDefsText({{"Probe", lines}}), "probe.txt");
    const assets::EffectDef* def = defs.find("probe");
    return def ? *def : assets::EffectDef{};
}

TEST(EffectDefs, KeysSetTheirFields) {
    struct Case {
        std::vector<std::string> lines;
        std::function<void(const assets::EffectDef&)> check;
    };
    const Case cases[] = {
        {{"base_type leaves", "MATERIAL_NAME Leaf_Brown"},
         [](const auto& d) {
             // The class word is turned into upper case, while the material name keeps its
             // spelling.
             EXPECT_EQ(d.className, "LEAVES");
             EXPECT_EQ(d.material, "Leaf_Brown");
         }},
        {{"COLOUR_START 10, 20"},
         [](const auto& d) {
             // A short list replaces the leading channels and leaves the others at their defaults,
             // here 128 and 35. The comma counts as a separator.
             EXPECT_EQ(d.colourStart[0], 10);
             EXPECT_EQ(d.colourStart[1], 20);
             EXPECT_EQ(d.colourStart[2], 128);
             EXPECT_EQ(d.colourStart[3], 35);
         }},
        {{"COLOUR_END"}, [](const auto& d) { EXPECT_EQ(d.colourEnd[0], 128); }},
        {{"EMIT_DIRECTION 4"},
         [](const auto& d) {
             EXPECT_EQ(d.emitDirection[0], 4);
             EXPECT_EQ(d.emitDirection[1], 0);
             EXPECT_EQ(d.emitDirection[2], 0);
         }},
        {{"EMIT_DIRECTION"}, [](const auto& d) { EXPECT_EQ(d.emitDirection[1], 0); }},
        {{"NUM_POINTS 12.9"}, [](const auto& d) { EXPECT_EQ(d.numPoints, 12); }},
        {{"NUM_POINTS many"}, [](const auto& d) { EXPECT_EQ(d.numPoints, 0); }},
        {{"NUM_POINTS 1e12", "NUM_TEXTURES -1e12"},
         [](const auto& d) {
             // Values outside the 32-bit range stop at its limits: 1e12 becomes 2147483647 instead
             // of wrapping around.
             EXPECT_EQ(d.numPoints, INT32_MAX);
             EXPECT_EQ(d.numTextures, INT32_MIN);
         }},
        {{"START_SIZE 4 ; the size of a puff"}, [](const auto& d) { EXPECT_EQ(d.startSize, 4); }},
        {{"GRAVITY", "MATERIAL_NAME"},
         [](const auto& d) {
             // A key without a value is no error; it reads as zero or as empty text.
             EXPECT_EQ(d.gravity, 0);
             EXPECT_EQ(d.material, "");
         }},
        {{"SOUND_EFFECT skid 0", "SOUND_EFFECT rain 3", "SOUND_EFFECT wind"},
         [](const auto& d) {
             // A count of zero or a missing count is stored as 1. Sounds add up in the order of
             // their lines instead of replacing one another.
             const std::vector<std::pair<std::string, std::int32_t>> expected = {
                 {"skid", 1}, {"rain", 3}, {"wind", 1}};
             EXPECT_EQ(d.sounds, expected);
         }},
        {{"SOUND_EFFECT skid 2", "NO_SOUND_EFFECT"}, [](const auto& d) { EXPECT_TRUE(d.sounds.empty()); }},
        {{"SOUND_TRIGGER 0"}, [](const auto& d) { EXPECT_FALSE(d.soundTrigger); }},
        {{"SOUND_TRIGGER"}, [](const auto& d) { EXPECT_FALSE(d.soundTrigger); }},
        {{"NUM_POINTS_PS2 7 8", "num_points_ps2 9"},
         [](const auto& d) {
             // Keys without a field of their own are kept as number lists under their upper-case
             // name. The second line replaces the whole list, so 9 is followed by nothing and
             // index 1 gives the fallback. The lookup itself is case-sensitive.
             EXPECT_EQ(d.number("NUM_POINTS_PS2", 0, -1), 9);
             EXPECT_EQ(d.number("NUM_POINTS_PS2", 1, -1), -1);
             EXPECT_EQ(d.number("num_points_ps2", 0, -1), -1);
             EXPECT_EQ(d.numPoints, 50);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.front());
        c.check(defOf(c.lines));
    }
}

TEST(EffectDefs, DefinitionsOpenCloseAndDeriveByName) {
    testing_support::LogCapture log;
    assets::EffectDefs defs;
    // Puts keys outside any block, an unnamed block, a forward reference, a repeated name and a
    // block that is never closed into one text. The stray keys must not reach any definition.
    const std::string text = "START_SIZE 1\n" + effectDefsText({
        {"", {"START_SIZE 2"}},
        {"Base", {"START_SIZE 3", "BASE_TYPE rain"}},
        {"Derived", {"START_SIZE 9", "SAME_AS base", "GRAVITY 5"}},
        {"Early", {"SAME_AS later", "START_SIZE 6"}},
        {"Later", {}},
        {"DERIVED", {"SAME_AS Derived", "MATERIAL_NAME spray"}},
    }) + "START_SIZE 7\n[BEGINEFFECT] unfinished\n";
    defs.add(text, "fx.txt");

    EXPECT_EQ(defs.definitions.size(), 4u);  // base, derived, early, later
    EXPECT_EQ(defs.find(""), nullptr);
    EXPECT_EQ(defs.find("unfinished"), nullptr);
    const assets::EffectDef* derived = defs.find("derived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->name, "DERIVED");  // the later spelling replaced the first
    // SAME_AS copies the whole base at the point where it stands. The size of 9 set before it is
    // lost to the base's 3, while the gravity set after it stays.
    EXPECT_EQ(derived->startSize, 3);
    EXPECT_EQ(derived->gravity, 5);
    EXPECT_EQ(derived->className, "RAIN");
    // The second block derives from the first of the same name before replacing it, so size,
    // gravity and class survive and the material is added.
    EXPECT_EQ(derived->material, "spray");
    // Later has not been read when Early refers to it, so the reference is logged and skipped, and
    // the rest of the block still applies.
    EXPECT_EQ(defs.find("EARLY")->startSize, 6);
    // The line number counts from the start of the whole text, so adding or removing lines above
    // the Early block changes it.
    EXPECT_EQ(log.count("fx.txt:19: SAME_AS of unknown effect", 2), 1);
}

TEST(EffectDefs, DetailScalesCountsAsTheyAreStored) {
    struct Case {
        float detail;
        const char* type;
        int points;
        int expected;
        float size, growth;
    };
    // At detail 8 smoke doubles its points and halves its growth, leaves go from 50 to 800, and
    // sparks from 100 to 400 with smaller size and growth. Rain keeps 50 but is capped at 3000. At
    // 0.5 the counts are halved and cut off, so 51 gives 25. Detail 0 changes nothing, not even
    // 5000 points.
    const Case cases[] = {
        {8, "SMOKE", 50, 100, 20, 2.5f},   {8, "LEAVES", 50, 800, 20, 5},
        {8, "SPARKS", 100, 400, 20 / 1.7f, 5 / 1.35f}, {8, "RAIN", 50, 50, 20, 5},
        {8, "RAIN", 5000, 3000, 20, 5},    {0.5f, "SPARKS", 50, 25, 20, 5},
        {0.5f, "WHEELSPIN", 51, 25, 20, 5}, {0, "SMOKE", 5000, 5000, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at " + std::to_string(c.detail));
        // The class comes first, so it is known by the time the count is stored and scaled.
        const assets::EffectDef def = defOf({std::string("BASE_TYPE ") + c.type, "NUM_POINTS " + std::to_string(c.points)}, c.detail);
        EXPECT_EQ(def.numPoints, c.expected);
        EXPECT_FLOAT_EQ(def.startSize, c.size);
        EXPECT_FLOAT_EQ(def.growthRate, c.growth);
    }
}

class EffectFiles : public ::testing::Test {
protected:
    // The layers are global state. Without this reset, later tests would look for files in a
    // temporary folder that no longer exists.
    void TearDown() override { core::setLayers({}); }
    testing_support::TempDir dir;
};

TEST_F(EffectFiles, PerTrackTablesMergeLayersAndRefuseOtherValues) {
    dir.write("program/config/scattered-effects.toml", "Docks = \"leaves\"\nhills = \"dust\"\n");
    dir.write("mods/m/config/scattered-effects.toml", "DOCKS = \"rubbish\"\n");
    core::Mod mod;
    mod.id = "m";
    mod.folder = (dir.path() / "mods/m").string();
    // The mod's layer comes after the program's and wins key by key: it replaces docks, while
    // hills remains from the program's table. Track names are folded to lower case, so Docks and
    // DOCKS meet in one entry.
    core::setLayers({(dir.path() / "program").string(), {mod}});
    const std::map<std::string, std::string> expected = {{"docks", "rubbish"}, {"hills", "dust"}};
    EXPECT_EQ(assets::readByTrack("scattered-effects.toml"), expected);
    EXPECT_TRUE(assets::readByTrack("absent.toml").empty());

    // A value that is not text is refused with the file and line, although the line before it was
    // valid.
    EXPECT_EQ(testing_support::parseErrorText([] {
                  assets::parseByTrack("docks = \"a\"\nhills = 3\n", "config/scattered-effects.toml");
              }),
              "config/scattered-effects.toml line 2: expected \"<track>\" = \"<value>\"");
}

TEST_F(EffectFiles, RaceSetReadsCommonThenWeatherThenMods) {
    testing_support::DatWriter()
        .stored("effectsdefs_com.txt", effectDefsText({{"Spray", {"START_SIZE 1"}}, {"Dust", {"START_SIZE 2"}}}))
        .compressed("effectsdefs_wet.txt", effectDefsText({{"Wet", {"SAME_AS spray", "GRAVITY 3"}}}))
        .write(dir, "game/scripts.dat");
    // Mod files are read last, so the size of 5 here replaces the 2 from the common file.
    dir.write("mods/m/effects/extra.cfg", effectDefsText({{"dust", {"START_SIZE 5"}}}));
    core::Mod mod;
    mod.id = "m";
    mod.folder = (dir.path() / "mods/m").string();
    core::setLayers({"", {mod}});

    testing_support::LogCapture log;
    const assets::EffectDefs wet = scene::loadEffectDefs((dir.path() / "game").string(), "wet", 8);
    EXPECT_EQ(wet.detail, 8);
    ASSERT_NE(wet.find("wet"), nullptr);
    // The size is inherited from Spray, which works only because the common file is read before
    // the weather file.
    EXPECT_EQ(wet.find("wet")->startSize, 1);
    EXPECT_EQ(wet.find("wet")->gravity, 3);
    EXPECT_EQ(wet.find("dust")->startSize, 5);

    // The archive has no dry file. That is logged and loading carries on, and nothing from the wet
    // file appears in its place.
    const assets::EffectDefs dry = scene::loadEffectDefs((dir.path() / "game").string(), "dry", 8);
    EXPECT_EQ(dry.find("wet"), nullptr);
    EXPECT_TRUE(log.has("no effect definitions effectsdefs_dry.txt", 2));
}

}  // namespace
