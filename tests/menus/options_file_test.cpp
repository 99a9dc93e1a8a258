/*
 * Checks how options are loaded from and saved to settings.toml in a user folder. A load that
 * finds no such file is a first run: it takes the platform's layered defaults and what the game
 * left in the registry, reg.cf1 and its profile, then writes the result. A file that is there
 * stops the import, even one that does not read. The loading tests share a fixture that builds
 * these sources in a temporary folder, calls loadOptions and compares options, file text and log.
 * The layers outlive a test, so the fixture sets and clears them.
 */
#include "menus/options_file.h"

#include "core/layers.h"
#include "tests/support/game_settings.h"
#include "tests/support/log_capture.h"
#include "tests/support/profile_folders.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_registry.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

using game::Options;
using testing_support::EnvironmentScope;
using testing_support::WineRegistryKey;

const char* const kGameKey = "Software\\Corlan\\Drovik";
const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A user folder, an empty program folder and an empty Wine prefix of the test's own, and no
// APPDATA: the first run sees only what the test puts there.
class OptionsLoadingTest : public ::testing::Test {
protected:
    // Members are initialised in this order and destroyed in reverse: the paths need dir, the Wine
    // scope needs prefix, and both scopes and the log capture end before the temporary folder
    // goes.
    testing_support::TempDir dir;
    fs::path user = dir.path() / "user";
    fs::path prefix = dir.path() / "prefix";
    EnvironmentScope appData{"APPDATA", std::nullopt};
    testing_support::WinePrefixScope wine{prefix};
    testing_support::LogCapture log;

    void SetUp() override {
        fs::create_directories(user);
        fs::create_directories(prefix);
        core::setLayers({(dir.path() / "program").string(), {}});
    }
    // Without this the next test would start with a layer that points into this test's deleted
    // folder.
    void TearDown() override { core::setLayers({}); }

    Options load(bool* withoutProfile) { return tarnvale::loadOptions(user.string() + "/", withoutProfile); }
    std::string settingsText() { return testing_support::readFileText(user / "settings.toml"); }
    fs::path gameFolder() { return prefix / "drive_c" / "users" / "ann" / "AppData" / "Roaming" / "Corlan" / "Drovik"; }
    // Writes the prefix's registry. Its AppData value, seen from drive_c, is the Roaming folder
    // that gameFolder() spells out, so even registry({}) matters: it says where the game's files
    // lie and leaves the game's own key without numbers.
    void registry(std::vector<std::pair<std::string, std::uint32_t>> numbers) {
        testing_support::writeWinePrefix(
            prefix,
            {{kShellFolders, {{"AppData", "C:\\users\\ann\\AppData\\Roaming"}}, {}}, {kGameKey, {}, std::move(numbers)}},
            {});
    }
};

TEST_F(OptionsLoadingTest, FirstRunWithNothingToImportWritesTheDefaults) {
    bool withoutProfile = false;
    EXPECT_EQ(load(&withoutProfile), Options{});
    // The flag says that a first run took no settings from a game profile; on a later run it stays
    // false.
    EXPECT_TRUE(withoutProfile);
    EXPECT_EQ(settingsText(), game::writeOptions(Options{}));

    // The next start reads the file and imports nothing.
    withoutProfile = false;
    std::ofstream(user / "settings.toml") << "[audio]\nmusic = 0.2\n";
    Options expected;
    expected.music = 0.2f;
    EXPECT_EQ(load(&withoutProfile), expected);
    EXPECT_FALSE(withoutProfile);
}

TEST_F(OptionsLoadingTest, ASaveCutOffBetweenItsRenamesIsNoFirstRun) {
    std::ofstream(user / "settings.toml.old") << "[audio]\nmusic = 0.2\n";
    bool withoutProfile = false;
    EXPECT_FLOAT_EQ(load(&withoutProfile).music, 0.2f);
    EXPECT_FALSE(withoutProfile);
    EXPECT_EQ(settingsText(), "[audio]\nmusic = 0.2\n");
}

TEST_F(OptionsLoadingTest, ABadFileGivesTheDefaultsStaysAsItIsAndIsKeptPastTheNextSave) {
    std::ofstream(user / "settings.toml") << "[audio]\nmusic = 0.2\nnot toml\n";
    const std::string before = settingsText();
    bool withoutProfile = false;
    // The error is on the third line, yet music from the second is dropped too: the file counts
    // whole or not at all.
    EXPECT_EQ(load(&withoutProfile), Options{});
    EXPECT_FALSE(withoutProfile);
    EXPECT_EQ(settingsText(), before);
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().first, 3);
    EXPECT_NE(lines.back().second.find("settings.toml line 3: "), std::string::npos) << lines.back().second;
    EXPECT_TRUE(lines.back().second.ends_with("; the default options; the file is kept as " +
                                              (user / "settings.toml.bad").string()))
        << lines.back().second;

    // The next save replaces the file; the player's copy stays.
    ASSERT_TRUE(tarnvale::saveOptions(user.string(), Options{}));
    EXPECT_EQ(settingsText(), game::writeOptions(Options{}));
    EXPECT_EQ(testing_support::readFileText(user / "settings.toml.bad"), before);
}

// While the copy of a file that does not read cannot be made, no save replaces the file; the
// first save that can make it does, before it writes.
TEST_F(OptionsLoadingTest, ABadFileThatCannotBeKeptIsNeverWrittenOver) {
    std::ofstream(user / "settings.toml") << "[audio\nmusic = 0.2\n";
    const std::string before = settingsText();
    // No load comes first, so saveOptions has to find out by itself that the file on disk does not
    // read.
    Options options;
    options.music = 0.4f;
    testing_support::FailingFileSteps steps;
    steps.failedWrites = {1};  // the copy's
    EXPECT_FALSE(tarnvale::saveOptions(user.string(), options, steps));
    EXPECT_EQ(settingsText(), before);
    EXPECT_FALSE(fs::exists(user / "settings.toml.bad"));
    EXPECT_TRUE(log.has("options: not saved, so as not to replace " + (user / "settings.toml").string() +
                            ", which cannot be read and cannot be kept as " + (user / "settings.toml.bad").string(),
                        3));

    ASSERT_TRUE(tarnvale::saveOptions(user.string(), options));
    EXPECT_EQ(testing_support::readFileText(user / "settings.toml.bad"), before);
    EXPECT_EQ(settingsText(), game::writeOptions(options));
}

// A first run reads the game's only profile through a store of its own: a file of it that
// cannot be read is kept aside there, and loading names the copy for the player to be told of.
// No later run makes the copy again, nor names it.
TEST_F(OptionsLoadingTest, TheFirstRunNamesTheGameProfileFilesItKeptAside) {
    registry({});
    // 781 bytes is the size from which settings count, as a test below shows, so only the damage
    // to drovey.dat can keep them from being taken.
    const std::vector<testing_support::SaveSection> sections = {
        {"settings.dat", testing_support::gameSettingsSection({.size = 781})}};
    const fs::path game = gameFolder() / "SAVE" / "PAnn";
    testing_support::writeProfileFolder(game, "Ann", &sections);
    std::vector<unsigned char> bytes = testing_support::readFileBytes(game / "drovey.dat");
    // Flipping the bits of a byte changes it whatever it held. The file is read before this
    // because opening it with trunc empties it.
    bytes[8] ^= 0xFF;
    std::ofstream(game / "drovey.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    std::vector<tarnvale::KeptFile> kept;
    bool withoutProfile = false;
    tarnvale::loadOptions(user.string() + "/", &withoutProfile, &kept);
    // The profile is there, but its container does not read, so no settings came from it and the
    // flag is set.
    EXPECT_TRUE(withoutProfile);
    const fs::path copy = user / "profiles" / "PAnn" / "drovey.dat.damaged";
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].what, "container");
    EXPECT_EQ(fs::path(kept[0].path), copy);
    EXPECT_EQ(testing_support::readFileBytes(copy), bytes);

    // Emptied so that a new entry would show. The first call has written settings.toml, so this
    // one is no first run.
    kept.clear();
    tarnvale::loadOptions(user.string() + "/", nullptr, &kept);
    EXPECT_TRUE(kept.empty());
}

TEST_F(OptionsLoadingTest, AFileThatCannotBeReadIsNoFirstRun) {
    // A folder under the file's name exists but cannot be read as a file, with no need to change
    // permissions.
    fs::create_directories(user / "settings.toml");
    bool withoutProfile = false;
    EXPECT_EQ(load(&withoutProfile), Options{});
    EXPECT_FALSE(withoutProfile) << "no import";
    EXPECT_TRUE(fs::is_directory(user / "settings.toml"));
    EXPECT_TRUE(log.has("options: cannot read " + (user / "settings.toml").string() + "; the default options", 3));
}

TEST_F(OptionsLoadingTest, PlatformDefaultsOfEveryLayerApplyInOrderAndABadLayerIsSkipped) {
    const std::string name = "config/defaults/" + platform::target() + ".toml";
    const testing_support::TempDir mods;
    // Later layers go over earlier ones: music 0.1 comes from the program alone, sfx goes from 0.2
    // to 0.3 in mod one, and the list is replaced, not joined, so "a" is gone.
    dir.write("program/" + name, std::string("[audio]\nmusic = 0.1\nsfx = 0.2\nsoundtracks-off = [\"a\"]\n"));
    mods.write("one/" + name, std::string("[audio]\nsfx = 0.3\nsoundtracks-off = [\"b\"]\n"));
    mods.write("two/" + name, std::string("[audio\n"));
    core::Mod one;
    one.id = "one";
    one.folder = (mods.path() / "one").string();
    core::Mod two;
    two.id = "two";
    two.folder = (mods.path() / "two").string();
    core::setLayers({(dir.path() / "program").string(), {one, two}});
    const Options options = load(nullptr);
    EXPECT_FLOAT_EQ(options.music, 0.1f);
    EXPECT_FLOAT_EQ(options.sfx, 0.3f);
    EXPECT_EQ(options.soundtracksOff, std::vector<std::string>{"b"});
    EXPECT_TRUE(log.has("options: the platform's defaults (one: " + name + ")", 1));
    EXPECT_TRUE(log.has("two: " + name + " line 1: ", 3));
}

TEST_F(OptionsLoadingTest, GameGraphicsFromTheWinePrefixAreTakenOnlyWithTheRightSum) {
    registry({});
    // The wrong sum goes first because the log capture spans both rounds: after a good round its
    // message would still be found.
    for (std::uint32_t sumError : {1u, 0u}) {
        // Each load leaves a settings.toml behind, with which the next round would be no first run
        // and import nothing.
        fs::remove(user / "settings.toml");
        dir.write(fs::relative(gameFolder() / "reg.cf1", dir.path()).string(),
                  testing_support::gameGraphicsFile({.sumError = sumError}));
        const Options options = load(nullptr);
        EXPECT_EQ(options.reflections, sumError ? 2 : 1) << sumError;
        EXPECT_EQ(log.has("options: the graphics from the game's reg.cf1", 1), sumError == 0);
    }
}

TEST_F(OptionsLoadingTest, DisplayIsTakenFromTheRegistryOnlyWithBothSizes) {
    struct Case {
        std::vector<std::pair<std::string, std::uint32_t>> values;
        int width;
        bool fullscreen;
        bool widescreen;
    };
    // A width without a height is ignored and gives 0 by 0. Windowed 0 means full screen, and
    // without that value the game stays in a window; widescreen is on unless the registry says 0.
    const Case cases[] = {
        {{{"RezWidth", 1024}}, 0, false, true},
        {{{"RezWidth", 1024}, {"RezHeight", 768}, {"Windowed", 0}, {"widescreen", 0}}, 1024, true, false},
        {{{"RezWidth", 1024}, {"RezHeight", 768}, {"Windowed", 1}}, 1024, false, true},
        {{{"RezWidth", 1024}, {"RezHeight", 768}}, 1024, false, true},
    };
    for (const Case& c : cases) {
        fs::remove(user / "settings.toml");
        // This must replace the numbers of the round before: the third case expects widescreen on
        // after the second wrote 0.
        registry(c.values);
        const Options options = load(nullptr);
        // The cases hold 1, 4, 3 and 2 values, so the count printed on a failure tells which one
        // it was.
        EXPECT_EQ(options.width, c.width) << c.values.size();
        EXPECT_EQ(options.height, c.width ? 768 : 0) << c.values.size();
        EXPECT_EQ(options.fullscreen, c.fullscreen) << c.values.size();
        EXPECT_EQ(options.widescreen, c.widescreen) << c.values.size();
    }
}

TEST_F(OptionsLoadingTest, TheOnlyGameProfilesSettingsApplyFrom781Bytes) {
    registry({});
    // The two sizes meet at the limit: 780 bytes give no settings, so the voice input stays "none"
    // and the flag is set, while 781 bytes give "Mic".
    for (std::size_t size : {780u, 781u}) {
        fs::remove(user / "settings.toml");
        const std::vector<testing_support::SaveSection> sections = {
            {"settings.dat", testing_support::gameSettingsSection({.size = size, .voiceInput = "Mic"})}};
        testing_support::writeProfileFolder(gameFolder() / "SAVE" / "PAnn", "Ann", &sections);
        bool withoutProfile = false;
        const Options options = load(&withoutProfile);
        EXPECT_EQ(withoutProfile, size == 780) << size;
        EXPECT_EQ(options.voiceInput, size == 780 ? "none" : "Mic") << size;
        EXPECT_EQ(game::parseOptions(settingsText(), "settings.toml", Options{}), options);
    }
}

TEST(OptionsSaving, FailedSaveKeepsTheFormerFileAndSaysWhich) {
    testing_support::TempDir dir;
    testing_support::LogCapture log;
    const std::string user = (dir.path() / "new" / "user").string() + "/";
    Options options;
    ASSERT_TRUE(tarnvale::saveOptions(user, options));  // makes the folder
    const std::string before = testing_support::readFileText(fs::path(user) / "settings.toml");

    options.music = 0.1f;
    testing_support::FailingFileSteps steps;
    // The file on disk reads well and needs no copy, so the first write is that of the new text;
    // in the test of the bad file above, the same number hit the copy.
    steps.failedWrites = {1};
    EXPECT_FALSE(tarnvale::saveOptions(user, options, steps));
    EXPECT_EQ(testing_support::readFileText(fs::path(user) / "settings.toml"), before);
    EXPECT_TRUE(log.has("options: cannot write " + (fs::path(user) / "settings.toml").string(), 3));
}

TEST(OptionsSaving, ShippedPlatformDefaultsParse) {
    for (const char* target : {"windows-x64", "linux-x64"}) {
        // Both targets' files are read from the source tree, so each is checked on whichever
        // platform the tests run.
        const std::string path = std::string(TARNVALE_SOURCE_TREE) + "/config/defaults/" + target + ".toml";
        EXPECT_NO_THROW(game::parseOptions(testing_support::readFileText(path), path, Options{})) << path;
    }
}

}  // namespace
