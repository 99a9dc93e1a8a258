/*
 * Checks how the game's controls and the player's own file are layered. Each fixture test starts
 * with an archive holding controls texts, from which loadGameControls takes the text of a language
 * and then the pad text. loadControls reads a user file over that, and loadControlsOver does the
 * same with text already in memory. For an action the user mentions, the user's bindings replace
 * the game's in each map of that name; the rest stay. A user file that can't be read or parsed
 * leaves the game's controls unchanged.
 */
#include "platform/controls_loading.h"

#include <gtest/gtest.h>

#include "platform/control_names.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::DatWriter;
using testing_support::TempDir;

// One action block of the game's controls text.
std::string action(const std::string& name, const std::string& control) {
    return "[BeginAction]\nName " + name + "\nType DIGITAL\nControl " + control + " 'label'\n[EndAction]\n";
}

std::string actionMap(const std::string& name, const std::string& actions) {
    return "[BeginActionMap]\nName " + name + "\n" + actions + "[EndActionMap]\n";
}

// Every map as "NAME: ACTION=CONTROL ..." for comparing whole results.
std::vector<std::string> summary(const std::vector<input::ActionMap>& maps) {
    // Second controls and unbound lists are left out, so a test that cares about them has to check
    // them itself.
    std::vector<std::string> out;
    for (const input::ActionMap& map : maps) {
        std::string line = map.name + ":";
        for (const input::Binding& b : map.bindings)
            line += " " + b.action + "=" + input::controlName(b.control);
        out.push_back(line);
    }
    return out;
}

class ControlsLoading : public ::testing::Test {
protected:
    // A game folder whose "scripts.dat" holds the French controls text and the pad text.
    void SetUp() override {
        // BAD names an unknown key, so it must be missing from each expected summary. One text is
        // compressed and the others stored, so loading has to handle both kinds of entry.
        DatWriter()
            .stored("controls_dx9_f.txt", actionMap("UI", action("UP", "KEY_UP") + action("SELECT", "KEY_RETURN") +
                                                              action("BACK", "KEY_ESCAPE") + action("BAD", "KEY_NOPE")))
            .compressed("controls_xbox.txt", actionMap("UI", action("SELECT", "GAMEPAD_A") + action("UP", "GAMEPAD_DPAD_UP")) +
                                                 actionMap("DRIVER1", action("NITRO", "GAMEPAD_B")))
            .stored("controls_dx9_e.txt", actionMap("UI", action("UP", "KEY_W")))
            .write(game, "scripts.dat");
        // The archive has to be written before it can be mounted.
        files.mount("scripts.dat");
    }

    TempDir game;
    TempDir user;
    // Built from game's path, so game must be declared above it; members are initialised in order
    // of declaration, before SetUp runs.
    core::GameFiles files{game.path().string()};
};

TEST_F(ControlsLoading, GameControlsComeFromTheLanguageTextThenThePadText) {
    // The language text and the pad text each bring a UI map, and the two stay separate, language
    // first.
    EXPECT_EQ(summary(input::loadGameControls(files, "f")),
              (std::vector<std::string>{"UI: UP=KEY_UP SELECT=KEY_RETURN BACK=KEY_ESCAPE",
                                        "UI: SELECT=GAMEPAD_A UP=GAMEPAD_DPAD_UP", "DRIVER1: NITRO=GAMEPAD_B"}));
    // A language without its own text falls back to English.
    EXPECT_EQ(summary(input::loadGameControls(files, "d")).front(), "UI: UP=KEY_W");
}

TEST_F(ControlsLoading, PlayersTomlReplacesTheGamesBindingsOfTheActionsItMentions) {
    const std::string path = user.write("controls.toml",
                                        "[UI]\n"
                                        "SELECT = [ { control = \"KEY_SPACE\" }, { control = \"GAMEPAD_X\" } ]\n"
                                        "BACK = []\n"
                                        "[EXTRA]\n"
                                        "HORN = [ { control = \"KEY_H\" } ]\n")
                                 .string();
    // SELECT leaves both UI maps, and the user's two bindings go to the end of the first. BACK's
    // empty list removes it without a replacement. UP and NITRO are not mentioned and stay, and
    // EXTRA, unknown to the game, is added last.
    auto maps = input::loadControls(files, path, "f");
    EXPECT_EQ(summary(maps), (std::vector<std::string>{"UI: UP=KEY_UP SELECT=KEY_SPACE SELECT=GAMEPAD_X",
                                                       "UI: UP=GAMEPAD_DPAD_UP", "DRIVER1: NITRO=GAMEPAD_B",
                                                       "EXTRA: HORN=KEY_H"}));

    // Actions joins the maps of one name: UP is bound in both UI maps but listed once, and BACK is
    // gone.
    input::Actions menu(maps, "UI", input::Seat{});
    EXPECT_EQ(menu.names(), (std::vector<std::string>{"SELECT", "UP"}));
}

TEST_F(ControlsLoading, UnreadableOrBadUserFilesFallBackToTheGamesControls) {
    // This local hides the fixture's folder of the same name for the rest of the test.
    const auto game = summary(input::loadGameControls(files, "f"));
    // One unknown field rejects the whole file, so the valid KEY_A binding next to it is not
    // applied either.
    const std::string bad = user.write("controls.toml", "[UI]\nSELECT = [ { control = \"KEY_A\", colour = 1 } ]\n").string();
    EXPECT_EQ(summary(input::loadControls(files, bad, "f")), game);
    // C9 followed by L is not valid UTF-8, so the TOML reader refuses the text.
    const std::string latin1 = user.write("latin.toml", "[UI]\nS\xC9LECT = []\n").string();
    EXPECT_EQ(summary(input::loadControls(files, latin1, "f")), game);
    EXPECT_EQ(summary(input::loadControls(files, (user.path() / "none.toml").string(), "f")), game);
    EXPECT_EQ(summary(input::loadControls(files, "", "f")), game);
    EXPECT_EQ(summary(input::loadControlsOver(files, "", "controls.toml", "f")), game);
}

TEST_F(ControlsLoading, AFolderWhereTheUsersFileBelongsIsPassedOver) {
    const auto game = summary(input::loadGameControls(files, "f"));
    const std::string folder = user.path().string() + "/";
    // The path exists but can't be read as a file, which must count the same as having no user
    // file.
    for (const char* name : {"controls.toml", "controls.txt"}) {
        std::filesystem::create_directories(user.path() / name);
        EXPECT_EQ(summary(input::loadControls(files, folder + name, "f")), game) << name;
    }
    // Both names are folders by now, so the search finds no file to offer.
    EXPECT_EQ(input::userControlsFile("", folder), "");
}

TEST_F(ControlsLoading, GameFormatUserFileLayersTheSameWay) {
    // BOGUS is dropped while reading, so KEY_N alone replaces the pad's binding of NITRO.
    const std::string text = actionMap("DRIVER1", action("NITRO", "KEY_N") + action("NITRO", "BOGUS"));
    EXPECT_EQ(summary(input::loadControlsOver(files, text, "CONTROLS.TXT", "f")).back(), "DRIVER1: NITRO=KEY_N");
    // The same text under a TOML name is a syntax error and changes nothing.
    EXPECT_EQ(summary(input::loadControlsOver(files, text, "controls.TOML", "f")).back(), "DRIVER1: NITRO=GAMEPAD_B");
}

TEST_F(ControlsLoading, UserFileIsTheGivenPathElseTomlElseText) {
    const std::string folder = user.path().string() + "/";
    // A given path is returned as it stands; this file was not created, so its existence isn't
    // checked.
    EXPECT_EQ(input::userControlsFile("given.toml", folder), "given.toml");
    EXPECT_EQ(input::userControlsFile("", ""), "");
    EXPECT_EQ(input::userControlsFile("", folder), "");
    // The text file is made first and the TOML file second, so the last check shows that TOML wins
    // when both exist. Empty files count as present.
    user.write("controls.txt", "");
    EXPECT_EQ(input::userControlsFile("", folder), folder + "controls.txt");
    user.write("controls.toml", "");
    EXPECT_EQ(input::userControlsFile("", folder), folder + "controls.toml");
}

TEST(ControlsLoadingEmpty, NoControlsTextsGiveNoMaps) {
    TempDir game;
    DatWriter().stored("other.txt", "x").write(game, "scripts.dat");
    core::GameFiles files(game.path().string());
    files.mount("scripts.dat");
    EXPECT_TRUE(input::loadControls(files, "", "e").empty());
    // Asking for a map that isn't there gives an empty set of actions, not a failure.
    input::Actions set(input::loadControls(files, "", "e"), "UI", input::Seat{});
    EXPECT_TRUE(set.names().empty());
}

TEST(ApplyUserControls, EmptyListUnbindsAndNewMapsAreAdded) {
    auto key = [](const char* action, int index) {
        input::Binding binding;
        binding.action = action;
        binding.control = {input::Control::Key, index};
        return binding;
    };
    input::Binding a = key("A", 0), b = key("B", 1), c = key("C", 2);
    std::vector<input::ActionMap> maps = {{"UI", {a, b}, {}}, {"UI", {b, c}, {}}};
    // The two user maps named UI act together: B is unbound and C rebound in both of the game's UI
    // maps. The new C goes to the first, giving A and C, while the second loses B and C and stays
    // as an empty map. NEW is added whole, with its unbound list.
    input::applyUserControls(maps, {{"UI", {}, {"B"}}, {"UI", {c}, {}}, {"NEW", {a}, {"Z"}}});
    EXPECT_EQ(summary(maps), (std::vector<std::string>{"UI: A=KEY_A C=KEY_C", "UI:", "NEW: A=KEY_A"}));
    EXPECT_EQ(maps[2].unbound, (std::vector<std::string>{"Z"}));
}

}  // namespace
