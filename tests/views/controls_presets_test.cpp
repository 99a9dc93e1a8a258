// Controls presets: the list the program's "controls.toml" gives this build, the player's file
// path, and which controls each preset loads.
#include "views/controls_presets.h"

#include <gtest/gtest.h>

#include "platform/control_names.h"
#include "platform/window.h"
#include "tests/support/log_capture.h"
#include "tests/views/controls_game.h"

namespace {

using controls_testing::ControlsGame;

std::vector<std::string> presetNames(const std::vector<play::ControlsPreset>& presets) {
    std::vector<std::string> names;
    for (const play::ControlsPreset& preset : presets)
        names.push_back(preset.name);
    return names;
}

// The "DRIVER1" bindings as "ACTION=CONTROL" in map order.
std::vector<std::string> presetDriverBindings(const std::vector<input::ActionMap>& maps) {
    // Only a binding's first control is listed, so the steering key pair reads STEERING=KEY_LEFT
    // and its KEY_RIGHT goes unchecked here. Several maps of the same name would run together into
    // one list.
    std::vector<std::string> out;
    for (const input::ActionMap& map : maps)
        if (map.name == "DRIVER1")
            for (const input::Binding& b : map.bindings)
                out.push_back(b.action + "=" + input::controlName(b.control));
    return out;
}

// Follows gameDriverMap() action by action. The tests compare whole lists, so a binding added,
// removed or moved there has to change here too.
const std::vector<std::string> kGameDriver = {"STEERING=KEY_LEFT", "STEERING=GAMEPAD_LEFT_THUMB_X", "THROTTLE=KEY_UP",
                                              "THROTTLE=GAMEPAD_RIGHT_TRIGGER", "BRAKE=KEY_DOWN", "NITRO=KEY_N",
                                              "NITRO=GAMEPAD_A", "LOOK_BACK=KEY_L"};

using ControlsPresets = ControlsGame;

TEST_F(ControlsPresets, ListKeepsTheEntriesThatApplyToThisBuild) {
    const std::string here = platform::target();
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        std::vector<std::string> expected;
    };
    // The built-ins are filled in when the list lacks them, "classic" in front and "custom" at the
    // end, while a listed one stays where it stands. An entry without "targets", or with something
    // other than an array there, applies to every build, but an empty array applies to none.
    // Entries without a name or that are no table drop out, duplicates stay, and the number 5
    // becomes the name "5".
    const Case cases[] = {
        {"no file", "", {"classic", "custom"}},
        {"no presets", "rows = []\n", {"classic", "custom"}},
        {"presets not an array", "presets = 3\n", {"classic", "custom"}},
        {"empty targets", "[[presets]]\nname = 'a'\ntargets = []\n", {"classic", "custom"}},
        {"other target", "[[presets]]\nname = 'a'\ntargets = ['elsewhere']\n", {"classic", "custom"}},
        {"this target", "[[presets]]\nname = 'a'\ntargets = ['elsewhere', '" + here + "']\n", {"classic", "a", "custom"}},
        {"targets not an array", "[[presets]]\nname = 'a'\ntargets = 'elsewhere'\n", {"classic", "a", "custom"}},
        {"no name, not a table, duplicates",
         "presets = [{ label = 'x' }, 'b', { name = 'a' }, { name = 'a' }, { name = 5 }]\n",
         {"classic", "a", "a", "5", "custom"}},
        {"classic keeps its place", "[[presets]]\nname = 'a'\n[[presets]]\nname = 'classic'\n",
         {"a", "classic", "custom"}},
        {"custom keeps its place", "[[presets]]\nname = 'custom'\n[[presets]]\nname = 'a'\n",
         {"classic", "custom", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that does not exist is no error. Only config() sets the layers again, so
        // the case without a file stands first, before any text of another case can be cached.
        std::filesystem::remove(dir.path() / "program/config/controls.toml");
        if (!c.text.empty())
            config("controls.toml", c.text);
        EXPECT_EQ(presetNames(play::controlsPresets()), c.expected);
    }
}

// A label is looked up as "controls.preset.<name>" in the program's texts, then in the entry's
// "label", then the name serves. So "pad" shows GAMEPAD and not its own Pad, and "arrows" shows
// its name. The built-in "classic", which is not listed here, falls back to the text key itself.
TEST_F(ControlsPresets, LabelsComeFromTheProgramTextsThenTheConfiguration) {
    config("controls.toml", "[[presets]]\nname = 'wasd'\nlabel = 'W A S D'\nfile = 'wasd.toml'\n"
                            "[[presets]]\nname = 'arrows'\n[[presets]]\nname = 'pad'\nlabel = 'Pad'\n");
    config("strings.toml", "[english]\n'controls.preset.pad' = 'GAMEPAD'\n'controls.preset.custom' = 'MINE'\n");
    const std::vector<play::ControlsPreset> presets = play::controlsPresets();
    // Three listed entries and the two built-ins. The loop below indexes `expected` by the size of
    // `presets`, so another count has to stop the test here.
    ASSERT_EQ(presets.size(), 5u);
    const std::pair<std::string, std::string> expected[] = {{"controls.preset.classic", ""},
                                                            {"W A S D", "wasd.toml"},
                                                            {"arrows", ""},
                                                            {"GAMEPAD", ""},
                                                            {"MINE", ""}};
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].label, expected[i].first) << i;
        EXPECT_EQ(presets[i].file, expected[i].second) << i;
    }
}

// The unclosed bracket on the third line voids the whole file: the well-formed preset "a" before
// it is lost as well.
TEST_F(ControlsPresets, SyntaxErrorIsLoggedAndLeavesTheBuiltIns) {
    config("controls.toml", "[[presets]]\nname = 'a'\n[[presets\n");
    testing_support::LogCapture log;
    EXPECT_EQ(presetNames(play::controlsPresets()), (std::vector<std::string>{"classic", "custom"}));
    EXPECT_EQ(log.count("config/controls.toml line 3: ", 3), 1);
}

// The two parts are joined with no separator, which is why userFolder() ends in a slash.
TEST_F(ControlsPresets, UserPathIsTheFolderFollowedByTheFileName) {
    EXPECT_EQ(play::userControlsPath(""), "controls.toml");
    EXPECT_EQ(play::userControlsPath("/home/p/"), "/home/p/controls.toml");
    EXPECT_EQ(play::userControlsPath("user"), "usercontrols.toml");
}

// A preset's file replaces bindings per action: naming THROTTLE drops both the game's key and its
// trigger, and the new bindings go to the end of the map. Actions the file does not name keep the
// game's bindings, and an empty list, as for NITRO, leaves the action with none.
TEST_F(ControlsPresets, EachPresetLoadsItsOwnControlsOverTheGames) {
    config("controls.toml", "[[presets]]\nname = 'wasd'\nfile = 'wasd.toml'\n"
                            "[[presets]]\nname = 'gone'\nfile = 'gone.toml'\n"
                            "[[presets]]\nname = 'text'\nfile = 'text.txt'\n");
    config("wasd.toml", "[DRIVER1]\nTHROTTLE = [{ control = 'KEY_W' }]\n");
    config("text.txt", controls_testing::gameActionMap(
                           "DRIVER1", controls_testing::gameAction("BRAKE", "Type DIGITAL\nControl KEY_S\n")));
    dir.write("explicit.toml", "[DRIVER1]\nNITRO = []\n");
    const std::string explicitFile = (dir.path() / "explicit.toml").string();

    // Works on a copy, so kGameDriver stays whole. The prefix carries the "=" so that it matches a
    // complete action name; "THROTTLE=" takes out two of the eight entries.
    auto without = [](std::vector<std::string> list, const std::string& gone) {
        std::erase_if(list, [&](const std::string& b) { return b.rfind(gone, 0) == 0; });
        return list;
    };
    struct Case {
        std::string preset;
        std::string file;
        std::vector<std::string> expected;
    };
    std::vector<std::string> wasdList = without(kGameDriver, "THROTTLE=");
    wasdList.push_back("THROTTLE=KEY_W");
    std::vector<std::string> textList = without(kGameDriver, "BRAKE=");
    textList.push_back("BRAKE=KEY_S");
    // Names match by exact case, so "Wasd" counts as unknown and yields the game's bindings. An
    // explicit file wins over any preset, "custom" included.
    const Case cases[] = {
        {"classic", "", kGameDriver},
        {"wasd", "", wasdList},
        {"text", "", textList},
        {"Wasd", "", kGameDriver},
        {"nothing", "", kGameDriver},
        {"custom", "", kGameDriver},  // no user file yet
        {"wasd", explicitFile, without(kGameDriver, "NITRO=")},
        {"custom", explicitFile, without(kGameDriver, "NITRO=")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset + " " + c.file);
        EXPECT_EQ(presetDriverBindings(play::loadPlayerControls(*files, c.preset, userFolder(), c.file)), c.expected);
    }

    // The capture starts after the table's loads, so the count covers this one load. A preset with
    // a missing file still yields the game's bindings.
    testing_support::LogCapture log;
    EXPECT_EQ(presetDriverBindings(play::loadPlayerControls(*files, "gone", userFolder(), "")), kGameDriver);
    EXPECT_EQ(log.count("controls preset gone: no gone.toml", 2), 1);
}

TEST_F(ControlsPresets, CustomReadsTheUsersTomlThenTheUsersText) {
    dir.write("user/controls.txt", controls_testing::gameActionMap(
                                       "DRIVER1", controls_testing::gameAction("BRAKE", "Type DIGITAL\nControl KEY_S\n")));
    std::vector<std::string> fromText = kGameDriver;
    std::erase(fromText, "BRAKE=KEY_DOWN");
    fromText.push_back("BRAKE=KEY_S");
    EXPECT_EQ(presetDriverBindings(play::loadPlayerControls(*files, "custom", userFolder(), "")), fromText);
    // The user's text file exists by now, so the game's bindings here show that "Custom" is not
    // taken for "custom".
    EXPECT_EQ(presetDriverBindings(play::loadPlayerControls(*files, "Custom", userFolder(), "")), kGameDriver);

    // The text file stays in place beside the new one. KEY_S is gone from the result because the
    // TOML is read instead of the text, not merged with it.
    dir.write("user/controls.toml", "[DRIVER1]\nBRAKE = [{ control = 'KEY_B' }]\n");
    std::vector<std::string> fromToml = kGameDriver;
    std::erase(fromToml, "BRAKE=KEY_DOWN");
    fromToml.push_back("BRAKE=KEY_B");
    EXPECT_EQ(presetDriverBindings(play::loadPlayerControls(*files, "custom", userFolder(), "")), fromToml);
}

}  // namespace
