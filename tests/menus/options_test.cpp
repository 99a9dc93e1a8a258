/*
 * Checks the options text format and the import of the game's binary graphics file and settings
 * section into Options. The text tests compare whole Options values after writeOptions and
 * parseOptions, whose third argument supplies whatever the text leaves out. The binary tests vary
 * a few fixture fields by designated initializer and check what the apply functions leave in the
 * Options they are handed.
 */
#include "menus/options.h"

#include "tests/support/game_settings.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using game::Options;
using testing_support::GameGraphicsFixture;
using testing_support::GameSettingsFixture;

// Has to match writeOptions(Options{}) byte for byte, comments and blank lines included, so a new
// option or a reworded comment must be changed here too. A whole float is written without a point
// (speech = 1), which is why the parser has to take an integer for a float field.
const char* const kDefaultText =
    "# Tarnvale's options (the OPTIONS pages). Volumes and sliders 0..1.\n"
    "\n"
    "[audio]\n"
    "music = 0.9\n"
    "sfx = 0.75\n"
    "speech = 1\n"
    "soundtracks-off = []\n"
    "\n"
    "[game]\n"
    "auto-gears = true\n"
    "track-map = true\n"
    "kph = false\n"
    "driver-aids = true\n"
    "ai-difficulty = 0  # 0 normal, 1 hard\n"
    "steering-sensitivity = 0.5\n"
    "language = \"\"  # config/languages.toml's id; empty: the game's own\n"
    "profile = \"\"  # the game's profile to read progress from; empty: the only one\n"
    "\n"
    "[graphics]\n"
    "brightness = 0.5\n"
    "track-detail = 0.75\n"
    "shadows = true\n"
    "reflections = 2  # 0 off, 1 low, 2 medium, 3 high\n"
    "motion-blur = true\n"
    "light-flares = true\n"
    "depth-of-field = true\n"
    "\n"
    "[display]\n"
    "width = 0\n"
    "height = 0  # 0: 1280 x 720\n"
    "fullscreen = false  # the desktop's resolution\n"
    "widescreen = true  # the game's 16:9 lenses\n"
    "\n"
    "[wheel]\n"
    "use-wheel = false\n"
    "speed-dependent-steering = true\n"
    "force-feedback = true\n"
    "force-feedback-strength = 0.5\n"
    "\n"
    "[controls]\n"
    "preset = \"classic\"  # the CONTROLS page's\n"
    "\n"
    "[voice]\n"
    "input = \"none\"\n"
    "output = \"none\"\n";

TEST(OptionsFile, DefaultsWriteTheExactTextAndReadBack) {
    EXPECT_EQ(game::writeOptions(Options{}), kDefaultText);
    EXPECT_EQ(game::parseOptions(kDefaultText, "settings.toml", Options{}), Options{});
}

// Each field set here differs from its default. The fallback given to parseOptions is Options{},
// so a key that was not written or not read would come back as the default and break the equality.
TEST(OptionsFile, EveryFieldReadsBackEqualWhateverItsText) {
    Options options;
    options.music = 1.0f;
    options.sfx = 0.0f;
    options.speech = 0.123457f;
    // TOML does not allow a bare quote, backslash or control character such as U+0007 or U+007F in
    // a basic string, so these names read back only if the writer escapes them. The last one is
    // UTF-8 for an accented letter.
    options.soundtracksOff = {"Track \"A\"", "back\\slash", "tab\there", "bell\x07", "\x7f", "caf\xC3\xA9"};
    options.autoGears = false;
    options.trackMap = false;
    options.kph = true;
    options.driverAids = false;
    options.aiDifficulty = 1;
    options.steeringSensitivity = 0.3f;
    options.brightness = 0.1f;
    options.trackDetail = 1.0f;
    options.shadows = false;
    options.reflections = 3;
    options.motionBlur = false;
    options.lightFlares = false;
    options.depthOfField = false;
    options.width = 16384;
    options.height = 9;
    options.fullscreen = true;
    options.widescreen = false;
    options.useWheel = true;
    options.speedDependentSteering = false;
    options.forceFeedback = false;
    options.forceFeedbackStrength = 0.0001f;
    options.language = "german";
    options.profile = "Ann \"Quick\" \\Lee\r\n";
    options.controlsPreset = "";
    options.voiceInput = "Mic\x01\x1f";
    options.voiceOutput = "Speakers (High Definition)";
    EXPECT_EQ(game::parseOptions(game::writeOptions(options), "settings.toml", Options{}), options);
}

TEST(OptionsFile, ValuesOfAnotherTypeAreIgnoredAndOutOfRangeClamped) {
    struct Case {
        const char* text;
        std::function<void(Options&)> expect;  // applied to the defaults
    };
    // A number out of range moves to the nearer end: music 1.7 gives 1, reflections 9 gives 3. A
    // value of another type leaves the default, but the types are not treated alike: a float field
    // takes the integer in "music = 1", while ai-difficulty refuses 1.0 and auto-gears refuses 1.
    // The height of -5 must end as 0, which is the default, so that case changes only the width.
    const Case cases[] = {
        {"[audio]\nmusic = 1.7", [](Options& o) { o.music = 1.0f; }},
        {"[audio]\nmusic = -3", [](Options& o) { o.music = 0.0f; }},
        {"[audio]\nmusic = \"loud\"", [](Options&) {}},
        {"[audio]\nmusic = 0.2", [](Options& o) { o.music = 0.2f; }},
        {"[audio]\nmusic = 1", [](Options& o) { o.music = 1.0f; }},
        {"[game]\nai-difficulty = 5", [](Options& o) { o.aiDifficulty = 1; }},
        {"[game]\nai-difficulty = -1", [](Options& o) { o.aiDifficulty = 0; }},
        {"[game]\nai-difficulty = 1.0", [](Options&) {}},
        {"[game]\nauto-gears = 1", [](Options&) {}},
        {"[game]\nkph = true", [](Options& o) { o.kph = true; }},
        {"[graphics]\nreflections = 9", [](Options& o) { o.reflections = 3; }},
        {"[graphics]\nreflections = -2", [](Options& o) { o.reflections = 0; }},
        {"[display]\nwidth = 20000\nheight = -5", [](Options& o) { o.width = 16384; }},
        {"[audio]\nsoundtracks-off = [\"a\", 3, \"b\"]", [](Options& o) { o.soundtracksOff = {"a", "b"}; }},
        {"[controls]\npreset = 4\n[voice]\ninput = \"USB\"", [](Options& o) { o.voiceInput = "USB"; }},
        {"audio = 3\n[wheel]\nforce-feedback-strength = 2.5", [](Options& o) { o.forceFeedbackStrength = 1.0f; }},
        {"", [](Options&) {}},
    };
    for (const Case& c : cases) {
        // Starting from the defaults makes each case also check that no other field moved.
        Options expected;
        c.expect(expected);
        EXPECT_EQ(game::parseOptions(c.text, "settings.toml", Options{}), expected) << c.text;
    }
}

TEST(OptionsFile, SoundtrackListReplacesTheDefaultsOnlyWhenAnArray) {
    Options defaults;
    // A fallback list that is not empty tells "kept" from "replaced": the string leaves {"x"}, the
    // empty array clears it.
    defaults.soundtracksOff = {"x"};
    EXPECT_EQ(game::parseOptions("[audio]\nsoundtracks-off = \"a\"", "s", defaults).soundtracksOff,
              std::vector<std::string>{"x"});
    EXPECT_TRUE(game::parseOptions("[audio]\nsoundtracks-off = []", "s", defaults).soundtracksOff.empty());
}

TEST(OptionsFile, TextThatIsNotTomlNamesTheSourceAndLine) {
    const std::string text = testing_support::parseErrorText(
        [] { game::parseOptions("[audio]\nmusic = = 1\n", "user/settings.toml", Options{}); });
    EXPECT_EQ(text.rfind("user/settings.toml line 2: ", 0), 0u) << text;
}

TEST(GameGraphics, AppliedOnlyWhenSizeVersionAndSumHold) {
    Options options;
    // The values expected below come from the fixture's own defaults, so a change there must be
    // matched here.
    ASSERT_TRUE(game::applyGameGraphics(testing_support::gameGraphicsFile({}), options));
    EXPECT_TRUE(options.shadows);
    EXPECT_EQ(options.reflections, 1);
    EXPECT_FLOAT_EQ(options.trackDetail, 0.25f);
    EXPECT_FALSE(options.motionBlur);
    EXPECT_TRUE(options.lightFlares);
    EXPECT_FALSE(options.depthOfField);
    EXPECT_FLOAT_EQ(options.brightness, 0.8f);

    const GameGraphicsFixture refused[] = {
        {.sumError = 1}, {.version = 0x00020000}, {.size = 75}, {.size = 77}};
    for (const GameGraphicsFixture& fixture : refused) {
        // A fresh Options for each fixture shows a refusal that had already written some fields.
        Options untouched;
        EXPECT_FALSE(game::applyGameGraphics(testing_support::gameGraphicsFile(fixture), untouched));
        EXPECT_EQ(untouched, Options{});
    }
}

TEST(GameGraphics, ValuesAreReadByTheGamesRules) {
    Options options;
    // A shadows value of 1 reads as off, so it is not a plain boolean. The reflections value is
    // taken as unsigned: 0xFFFFFFFF clamps to the top, 3, where a signed -1 would fall to the
    // bottom.
    ASSERT_TRUE(game::applyGameGraphics(
        testing_support::gameGraphicsFile(
            {.shadows = 1, .reflections = 0xFFFFFFFF, .trackDetail = -0.5f, .brightness = 7.0f}),
        options));
    EXPECT_FALSE(options.shadows);
    EXPECT_EQ(options.reflections, 3);
    EXPECT_EQ(options.trackDetail, 0.0f);
    EXPECT_EQ(options.brightness, 1.0f);
}

TEST(GameSettings, SectionOf781BytesIsAppliedAndOneShorterIgnored) {
    Options ignored;
    EXPECT_FALSE(game::applyGameSettings(testing_support::gameSettingsSection({.size = 780}), ignored));
    EXPECT_EQ(ignored, Options{});

    Options options;
    // Units of 0 give kph, and the next test's 2 gives miles. The 64-character voice name must
    // arrive whole.
    ASSERT_TRUE(game::applyGameSettings(
        testing_support::gameSettingsSection({.units = 0, .voiceInput = "Mic \xE9", .voiceOutput = std::string(64, 'o')}),
        options));
    EXPECT_FLOAT_EQ(options.music, 0.3f);
    EXPECT_FLOAT_EQ(options.sfx, 0.4f);
    EXPECT_FLOAT_EQ(options.speech, 0.6f);
    EXPECT_TRUE(options.useWheel);
    EXPECT_FALSE(options.trackMap);
    EXPECT_FALSE(options.driverAids);
    EXPECT_FALSE(options.autoGears);
    EXPECT_TRUE(options.kph);
    EXPECT_FALSE(options.forceFeedback);
    EXPECT_FALSE(options.speedDependentSteering);
    EXPECT_FLOAT_EQ(options.forceFeedbackStrength, 0.2f);
    EXPECT_FLOAT_EQ(options.steeringSensitivity, 0.9f);
    EXPECT_EQ(options.aiDifficulty, 1);
    EXPECT_EQ(options.voiceInput, "Mic \xC3\xA9");  // the Windows code page's letter as UTF-8
    EXPECT_EQ(options.voiceOutput, std::string(64, 'o'));
    // Whatever the game's profile held, the written file parses again.
    EXPECT_EQ(game::parseOptions(game::writeOptions(options), "settings.toml", Options{}), options);
}

TEST(GameSettings, EmptyVoiceNamesKeepTheOptionsAndFloatsAreClamped) {
    Options options;
    // The fixture names no voice devices here, so "none" must survive. The clamped ends are exact
    // floats, which allows plain equality below.
    ASSERT_TRUE(game::applyGameSettings(
        testing_support::gameSettingsSection({.music = -1.0f, .sfx = 3.0f, .units = 2, .aiDifficulty = 0}), options));
    EXPECT_EQ(options.voiceInput, "none");
    EXPECT_EQ(options.voiceOutput, "none");
    EXPECT_EQ(options.music, 0.0f);
    EXPECT_EQ(options.sfx, 1.0f);
    EXPECT_FALSE(options.kph);
    EXPECT_EQ(options.aiDifficulty, 0);
}

}  // namespace
