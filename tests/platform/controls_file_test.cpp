/*
 * Checks the reading and writing of control bindings in two formats, the game's own block text and
 * TOML. Both readers give a list of action maps, each with a name and its bindings; an empty TOML
 * list also records an action as unbound. The game text is read leniently and drops what it can't
 * match, while TOML reports a wrong shape as a ParseError with file and line. Sample maps go out
 * through each writer, back through its reader and are compared field by field. parseControlsFile
 * picks the reader by file name, and writeControlsFile replaces a file on disk.
 */
#include "platform/controls_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

namespace {

using input::ActionMap;
using input::Binding;
using input::Control;

const Control kKeyA{Control::Key, 0};

// The file name passed here is what the expected messages start with; the reader uses it to report
// errors, so no such file has to exist.
std::string errorOf(const std::string& toml) {
    return testing_support::parseErrorText([&] { input::parseControlsToml(toml, "controls.toml", nullptr); });
}

TEST(ControlsText, ReadsMapsBindingsAndTheirFields) {
    // Line ends, tabs, indentation and the case of keywords are mixed on purpose, and none of them
    // may change the result. The quotes around the first control are stripped and the label after
    // it is ignored.
    const std::string text =
        "; the game's controls\r\n"
        "[BeginActionMap]\r\n"
        "Name DRIVER1\r\n"
        "[BeginAction]\r\n"
        "NAME STEER\r\n"
        "type analogue\r\n"
        "Control \"GAMEPAD_LEFT_THUMB_X\" 'Steer'\r\n"
        "Sign negative\r\n"
        "Deadzone 0.15 units\r\n"
        "Attack 4\r\n"
        "Decay x\r\n"
        "[EndAction]\r\n"
        "  [BeginAction]\t\r\n"
        "\tName\tSHIFT_UP\n"
        "Control KEY_A 'Shift up'\n"
        "Control2 KEY_D\n"
        "OneShot whatever\n"
        "; Name COMMENTED\n"
        "Sign POSITIVE\n"
        "[EndAction]\n"
        "[EndActionMap]\n"
        "Name OUTSIDE\n"
        "[BeginActionMap]\n"
        "[EndActionMap]\n";
    auto maps = input::parseControls(text, nullptr);
    // The second map has neither name nor actions and is still kept. The Name line between the two
    // maps belongs to no block and leaves no trace.
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].name, "DRIVER1");
    EXPECT_EQ(maps[1].name, "");
    ASSERT_EQ(maps[0].bindings.size(), 2u);
    const Binding& steer = maps[0].bindings[0];
    EXPECT_EQ(steer.action, "STEER");
    EXPECT_TRUE(steer.analogue);
    EXPECT_EQ(steer.control, (Control{Control::PadAxis, 0}));
    EXPECT_EQ(steer.control2.kind, Control::None);
    EXPECT_EQ(steer.sign, -1);
    // A number is read from the start of the value, so "0.15 units" gives 0.15, while "x" has no
    // leading number and gives 0.
    EXPECT_FLOAT_EQ(steer.deadzone, 0.15f);
    EXPECT_FLOAT_EQ(steer.attack, 4);
    EXPECT_FLOAT_EQ(steer.decay, 0);
    EXPECT_FALSE(steer.oneShot);
    const Binding& shift = maps[0].bindings[1];
    EXPECT_EQ(shift.action, "SHIFT_UP");
    EXPECT_FALSE(shift.analogue);
    EXPECT_EQ(shift.control, kKeyA);
    EXPECT_EQ(shift.control2, (Control{Control::Key, 3}));
    EXPECT_EQ(shift.sign, 1);
    // The OneShot line itself sets the flag; its value, here "whatever", doesn't matter.
    EXPECT_TRUE(shift.oneShot);
}

TEST(ControlsText, UnmatchedControlsAreDroppedAndReported) {
    // One bad control drops its whole binding: BRAKE goes because of BOGUS, although its first
    // control is good. LABEL_ONLY has just a label where the control should be, so the label is
    // reported as the unknown name. NO_MAP lies outside a map and is neither kept nor reported.
    const std::string text =
        "[BeginActionMap]\nName UI\n"
        "[BeginAction]\nName LABEL_ONLY\nControl 'Select'\n[EndAction]\n"
        "[BeginAction]\nName BRAKE\nControl GAMEPAD_LEFT_TRIGGER\nControl2 BOGUS\n[EndAction]\n"
        "[BeginAction]\nName GOOD\nControl KEY_A\n[EndAction]\n"
        "[EndActionMap]\n"
        "[BeginAction]\nName NO_MAP\nControl NOTHING\n[EndAction]\n";
    std::vector<std::string> unknown;
    auto maps = input::parseControls(text, &unknown);
    ASSERT_EQ(maps.size(), 1u);
    ASSERT_EQ(maps[0].bindings.size(), 1u);
    EXPECT_EQ(maps[0].bindings[0].action, "GOOD");
    EXPECT_EQ(unknown, (std::vector<std::string>{"LABEL_ONLY: 'Select'", "BRAKE: BOGUS"}));
    // The list of unknown names is optional; with null the same bindings are dropped without a
    // report.
    EXPECT_EQ(input::parseControls(text, nullptr).size(), 1u);
}

TEST(ControlsText, ActionMapDeviceDropsActionsUntilAnotherDeviceLine) {
    // The Device line counts at map level, where it drops the actions that follow it. Inside
    // KEPT's own block it doesn't drop that action, and the next map starts without the effect.
    const std::string text =
        "[BeginActionMap]\nName UI\nDevice action_map\n"
        "[BeginAction]\nName DROPPED\nControl KEY_A\n[EndAction]\n"
        "Device keyboard\n"
        "[BeginAction]\nName KEPT\nControl KEY_A\nDevice action_map\n[EndAction]\n"
        "[EndActionMap]\n"
        "[BeginActionMap]\nName NEXT\n"
        "[BeginAction]\nName ALSO_KEPT\nControl KEY_A\n[EndAction]\n"
        "[EndActionMap]\n";
    auto maps = input::parseControls(text, nullptr);
    ASSERT_EQ(maps.size(), 2u);
    ASSERT_EQ(maps[0].bindings.size(), 1u);
    EXPECT_EQ(maps[0].bindings[0].action, "KEPT");
    ASSERT_EQ(maps[1].bindings.size(), 1u);
    EXPECT_EQ(maps[1].bindings[0].action, "ALSO_KEPT");
}

TEST(ControlsText, ArbitraryBytesNeverFail) {
    using namespace std::string_literals;
    // The s suffix is needed for the embedded zero bytes: as a plain literal the text would end at
    // the first of them. Blocks close in the wrong order, a quote stays open and 1e999 is too
    // large for a double. The test asks just that nothing throws, not what comes out.
    const std::string text = "[BeginAction]\n[EndActionMap]\n[EndAction]\nName\n\0\xff\n[BeginActionMap]\nName\0\x01\n"
                             "[EndAction]\nControl\n[BeginAction]\nControl2 \"\nDeadzone 1e999\n[EndAction]"s;
    EXPECT_NO_THROW(input::parseControls(text, nullptr));
    EXPECT_TRUE(input::parseControls("", nullptr).empty());
}

// The samples cover the awkward cases for the writers: two bindings of one action, a decay small
// enough to need an exponent, a sign that is not 1 or -1, and two maps with the same name. SELECT
// is bound in the first UI map and listed as unbound in the second, so merging has to settle which
// one counts.
std::vector<ActionMap> sampleMaps() {
    Binding steer;
    steer.action = "STEER";
    steer.analogue = true;
    steer.control = {Control::PadAxis, 0};
    steer.sign = -1;
    steer.deadzone = 0.1f;
    steer.attack = 2;
    steer.decay = 1e-7f;
    Binding pair;
    pair.action = "STEER";
    pair.control = {Control::Key, 50};
    pair.control2 = {Control::Key, 51};
    pair.oneShot = true;
    pair.sign = 3;
    Binding select;
    select.action = "SELECT";
    select.control = {Control::PadButton, 0};
    return {ActionMap{"DRIVER1", {steer, pair}, {}}, ActionMap{"UI", {select}, {"BACK"}},
            ActionMap{"UI", {pair}, {"SELECT"}}};
}

// The size is asserted first so that the loop can't index past the end of b. A failed assertion
// leaves this helper but not the calling test.
void expectSameBindings(const std::vector<Binding>& a, const std::vector<Binding>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].action, b[i].action);
        EXPECT_EQ(a[i].analogue, b[i].analogue);
        EXPECT_EQ(a[i].control, b[i].control);
        EXPECT_EQ(a[i].control2, b[i].control2);
        // The text holds just "negative" or "positive", so a sign of 3 can't come back as 3;
        // comparing which side of zero it lies on is enough.
        EXPECT_EQ(a[i].sign > 0, b[i].sign > 0);
        EXPECT_EQ(a[i].sign < 0, b[i].sign < 0);
        EXPECT_FLOAT_EQ(a[i].deadzone, b[i].deadzone);
        EXPECT_EQ(a[i].oneShot, b[i].oneShot);
        EXPECT_FLOAT_EQ(a[i].attack, b[i].attack);
        EXPECT_FLOAT_EQ(a[i].decay, b[i].decay);
    }
}

TEST(ControlsText, WritesTheGameFormatAndReadsItBack) {
    auto maps = sampleMaps();
    std::string text = input::writeControls(maps);
    EXPECT_NE(text.find("[BeginAction]\nName STEER\nType ANALOGUE\nControl GAMEPAD_LEFT_THUMB_X\nSign NEGATIVE\n"
                        "Deadzone 0.1\nAttack 2\nDecay 1e-07\n[EndAction]\n\n"),
              std::string::npos)
        << text;
    // rfind with position 0 can match at the start alone, so this checks that the text begins with
    // the block.
    EXPECT_EQ(text.rfind("[BeginActionMap]\nName DRIVER1\n\n[BeginAction]\n", 0), 0u);
    auto back = input::parseControls(text, nullptr);
    ASSERT_EQ(back.size(), 3u);  // the two UI maps stay apart
    // Names and bindings are compared here, not the unbound lists.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].name, maps[i].name);
        expectSameBindings(back[i].bindings, maps[i].bindings);
    }
}

TEST(ControlsToml, WritesMergedTablesAndReadsThemBack) {
    auto maps = sampleMaps();
    // A TOML table may appear once, so the two UI maps become one. Its actions are BACK as an
    // empty list, SELECT with the binding of the first map, which wins over the unbound entry of
    // the second, and STEER. Fields left at their default are not written, so SELECT's binding has
    // a control and nothing else.
    std::string text = input::writeControlsToml(maps);
    EXPECT_EQ(text,
              "[DRIVER1]\n"
              "STEER = [\n"
              "    { control = \"GAMEPAD_LEFT_THUMB_X\", analogue = true, sign = \"negative\", deadzone = 0.1, "
              "attack = 2.0, decay = 1e-07 },\n"
              "    { control = \"KEY_LEFT\", control2 = \"KEY_RIGHT\", sign = \"positive\", one_shot = true },\n"
              "]\n"
              "\n"
              "[UI]\n"
              "BACK = []\n"
              "SELECT = [\n"
              "    { control = \"GAMEPAD_A\" },\n"
              "]\n"
              "STEER = [\n"
              "    { control = \"KEY_LEFT\", control2 = \"KEY_RIGHT\", sign = \"positive\", one_shot = true },\n"
              "]\n"
              "\n");
    auto back = input::parseControlsToml(text, "controls.toml", nullptr);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "DRIVER1");
    expectSameBindings(back[0].bindings, maps[0].bindings);
    EXPECT_EQ(back[1].name, "UI");
    EXPECT_EQ(back[1].unbound, (std::vector<std::string>{"BACK"}));
    // The merged UI map holds SELECT from the first source map followed by STEER from the second.
    expectSameBindings(back[1].bindings, {maps[1].bindings[0], maps[2].bindings[0]});
}

TEST(ControlsToml, NamesThatAreNotBareKeysAreQuotedAndReadBack) {
    // A bare TOML key may hold ASCII letters, digits, hyphens and underscores. The dot in CAR.1
    // would otherwise split the key into two, and the quotes, backslash and tab need escapes,
    // while ok-name can stand as it is.
    Binding odd;
    odd.action = "LOOK \"BACK\"\\now";
    odd.control = kKeyA;
    Binding latin;
    latin.action = std::string("FR\xC9IN");  // a Latin-1 letter of the game's texts
    latin.control = kKeyA;
    Binding empty;
    empty.control = kKeyA;
    std::vector<ActionMap> maps = {ActionMap{"CAR.1", {odd, latin, empty}, {"TAB\tBED", "ok-name"}},
                                   ActionMap{"", {odd}, {}}};
    std::string text = input::writeControlsToml(maps);
    EXPECT_NE(text.find("[\"CAR.1\"]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ok-name = []\n"), std::string::npos) << text;
    auto back = input::parseControlsToml(text, "controls.toml", nullptr);
    ASSERT_EQ(back.size(), 1u);  // a map without a name is not written
    EXPECT_EQ(back[0].name, "CAR.1");
    EXPECT_EQ(back[0].unbound, (std::vector<std::string>{"TAB\tBED", "ok-name"}));
    ASSERT_EQ(back[0].bindings.size(), 3u);
    // Actions come back sorted by name rather than in the order given: the empty name, then FR...,
    // then LOOK....
    EXPECT_EQ(back[0].bindings[0].action, "");
    // TOML text must be UTF-8, so the single byte C9 is written as C3 89 and the name does not
    // return byte for byte.
    EXPECT_EQ(back[0].bindings[1].action, "FR\xC3\x89IN");
    EXPECT_EQ(back[0].bindings[2].action, odd.action);
}

TEST(ControlsToml, ReadsFieldsLeniently) {
    // Names and sign words are read in either case, a whole number serves as a deadzone, and a
    // number serves as a flag, with 0 false and 2 true.
    std::vector<std::string> unknown;
    auto maps = input::parseControlsToml(
        "[UI]\n"
        "BACK = []\n"
        "SELECT = [ { control = \"key_a\", sign = \"NEGATIVE\", deadzone = 1, analogue = 2, one_shot = 0 },\n"
        "           { control = \"GAMEPAD_A\", control2 = \"NOPE\" }, { control = 5 } ]\n"
        "[NEW]\n",
        "controls.toml", &unknown);
    ASSERT_EQ(maps.size(), 2u);
    // Tables come back sorted by name, so NEW precedes UI although it is last in the text. An
    // empty table still gives a map.
    EXPECT_EQ(maps[0].name, "NEW");
    EXPECT_EQ(maps[1].unbound, (std::vector<std::string>{"BACK"}));
    ASSERT_EQ(maps[1].bindings.size(), 1u);
    const Binding& b = maps[1].bindings[0];
    EXPECT_EQ(b.control, kKeyA);
    EXPECT_EQ(b.sign, -1);
    EXPECT_FLOAT_EQ(b.deadzone, 1);
    EXPECT_TRUE(b.analogue);
    EXPECT_FALSE(b.oneShot);
    // An unmatched control is not an error: the binding is dropped and reported, even when the
    // value is the number 5 and not a string.
    EXPECT_EQ(unknown, (std::vector<std::string>{"SELECT: NOPE", "SELECT: 5"}));
}

TEST(ControlsToml, BadValuesNameTheFileAndLine) {
    struct Case {
        const char* toml;
        const char* error;
    };
    // Each error text is the expected start of the message, so the syntax error in the last case
    // is checked for its place alone and the parser's own wording may vary. 9007199254740993 is
    // 2^53 + 1, which a double can't hold exactly, so it is refused instead of being rounded.
    const Case cases[] = {
        {"UI = 1\n", "controls.toml line 1: expected a [map] of actions"},
        {"[UI]\nA = { control = \"KEY_A\" }\n", "controls.toml line 2: expected a list of bindings"},
        {"[UI]\nA = [ \"KEY_A\" ]\n", "controls.toml line 2: expected a binding { control = ... }"},
        {"[UI]\nA = [ { control = \"KEY_A\", colour = 1 } ]\n", "controls.toml line 2: unknown binding field colour"},
        {"[UI]\nA = [ { control = \"KEY_A\", sign = 1 } ]\n",
         "controls.toml line 2: sign: expected \"negative\" or \"positive\""},
        {"[UI]\nA = [ { control = \"KEY_A\", sign = \"up\" } ]\n",
         "controls.toml line 2: sign: expected \"negative\" or \"positive\""},
        {"[UI]\nA = [ { control = \"KEY_A\", deadzone = \"x\" } ]\n", "controls.toml line 2: deadzone: expected a number"},
        {"[UI]\nA = [ { control = \"KEY_A\", attack = 9007199254740993 } ]\n",
         "controls.toml line 2: attack: expected a number"},
        {"[UI]\nA = [ { control = \"KEY_A\", one_shot = \"yes\" } ]\n",
         "controls.toml line 2: one_shot: expected true or false"},
        {"[UI]\n\nSTEER = [ { sign = \"negative\" } ]\n", "controls.toml line 3: STEER: a binding needs a control"},
        {"[UI\n", "controls.toml line 1: "},
    };
    for (const Case& c : cases) {
        std::string error = errorOf(c.toml);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.toml << "\n" << error;
    }
    // 2^53 itself fits a double exactly and is accepted, which fixes the limit from the other
    // side.
    EXPECT_NO_THROW(input::parseControlsToml("[UI]\nA = [ { control = \"KEY_A\", decay = 9007199254740992 } ]\n",
                                             "controls.toml", nullptr));
}

TEST(ControlsFile, ChoosesTheReaderByTheNameAlone) {
    // The ending .toml is matched in either case, and a name that is nothing but the ending
    // counts. "toml" without the dot goes to the game reader, which finds no map blocks in TOML
    // text and returns an empty list without failing.
    const std::string toml = "[UI]\nA = [ { control = \"KEY_A\" } ]\n";
    const std::string game = "[BeginActionMap]\nName UI\n[BeginAction]\nName A\nControl KEY_A\n[EndAction]\n";
    EXPECT_EQ(input::parseControlsFile(toml, "user/CONTROLS.TOML", nullptr).size(), 1u);
    EXPECT_EQ(input::parseControlsFile(toml, ".toml", nullptr).size(), 1u);
    EXPECT_TRUE(input::parseControlsFile(toml, "toml", nullptr).empty());
    EXPECT_EQ(input::parseControlsFile(game, "CONTROLS.TXT", nullptr).size(), 1u);
    EXPECT_THROW(input::parseControlsFile(game, "controls.toml", nullptr), core::ParseError);
}

TEST(ControlsFile, SafeWriteReplacesTheFileAndAFailedWriteKeepsIt) {
    testing_support::TempDir temp;
    const std::string path = (temp.path() / "controls.toml").string();
    input::writeControlsFile(path, "first");
    input::writeControlsFile(path, "second");
    EXPECT_EQ(testing_support::readFileText(path), "second");
    // A successful write leaves neither helper file behind, including the second write, which had
    // a file to replace.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    EXPECT_FALSE(std::filesystem::exists(path + ".old"));

    // The ".new" file cannot be made: the player's file stays as it was.
    std::filesystem::create_directory(path + ".new");
    // The entry inside keeps the folder from being removed as an empty one, so the name stays
    // blocked.
    std::filesystem::create_directory(path + ".new/x");
    EXPECT_THROW(input::writeControlsFile(path, "third"), std::runtime_error);
    EXPECT_EQ(testing_support::readFileText(path), "second");
    // A missing parent folder is not created; the write fails.
    EXPECT_THROW(input::writeControlsFile((temp.path() / "missing" / "controls.toml").string(), "x"),
                 std::runtime_error);
}

}  // namespace
