// Button-prompt pictures: sheets read into cells, bindings of the menu and driving sets, the
// configuration layers, and the picture for each device.
#include "views/prompt_pictures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/layers.h"
#include "platform/control_names.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Makes a binding with only the action and the control filled in; parseControl turns the written
// control name into the form that bindings hold.
input::Binding bind(const std::string& action, const std::string& control) {
    input::Binding binding;
    binding.action = action;
    binding.control = input::parseControl(control);
    return binding;
}

// The first member says whether the device is a pad. The keyboard still has to name a family, but
// the cases below expect it to draw from the "keys" sheet.
const input::PromptDevice kKeyboard{false, platform::GamepadFamily::Xbox};
const input::PromptDevice kXbox{true, platform::GamepadFamily::Xbox};
const input::PromptDevice kPlayStation{true, platform::GamepadFamily::PlayStation};
const input::PromptDevice kSwitch{true, platform::GamepadFamily::Nintendo};

class PromptPicturesTest : public ::testing::Test {
protected:
    // Each sheet covers a different way of writing the settings. Files, layers and maps must all
    // be in place before a test constructs PromptPictures from them.
    void SetUp() override {
        sheet("letters", "cell = 32\ncolumns = 4\nnames = ['south', 'east', 'west', 'north', 'lb', 'RB', 'lt']\n");
        // With neither cell nor columns given, the tests expect cells of 64 by 64, so 'east'
        // starts at x = 64.
        sheet("letters-mirrored", "names = ['south', 'east']\n");
        sheet("shapes", "cell = 16.0\ncolumns = true\nnames = ['south', 'east', 'south']\n");
        sheet("keys", "columns = 2\nnames = ['return', 'space', 'a', 'b']\n");
        // The mixed-case texture name checks that lookups ignore case, and hud_odd names one
        // action where a pair needs two.
        layer("program", "[textures]\nui_prompt_ok = 'SELECT'\nUI_Prompt_Back = 'BACK'\n"
                         "[pairs]\nhud_steer = ['LEFT', 'RIGHT']\nhud_odd = ['LEFT']\n");
        // RIGHT has its only pad binding in DRIVER2, while LEFT has one in DRIVER1, so hud_steer
        // cannot be completed for a pad from DRIVER1 alone.
        maps = {{"UI",
                 {bind("SELECT", "KEY_RETURN"), bind("SELECT", "KEY_SPACE"), bind("SELECT", "GAMEPAD_A"),
                  bind("BACK", "KEY_ESCAPE"), bind("MENU", "GAMEPAD_LEFT_TRIGGER")},
                 {}},
                {"DRIVER1", {bind("LEFT", "KEY_A"), bind("RIGHT", "KEY_B"), bind("LEFT", "GAMEPAD_WHITE")}, {}},
                {"DRIVER2", {bind("RIGHT", "GAMEPAD_BLACK")}, {}}};
    }
    // The layers are set for the whole process, so they are emptied here; otherwise the next test
    // would start with paths into this test's temporary folder.
    void TearDown() override { core::setLayers({}); }

    void sheet(const std::string& style, const std::string& text) {
        dir.write("program/data/prompts/" + style + ".toml", text);
    }
    // The part of an expected picture before the rectangle; callers append "x,y,width,height". It
    // is joined through std::filesystem so that the separators suit the platform.
    std::string sheetPath(const std::string& style) const {
        return (std::filesystem::path(folder()) / "data" / "prompts" / style).string() + ".png@";
    }
    // Writes the layer's file, then sets the layers again from the program folder and the mods
    // added so far, in call order. The name "program" stands for the base layer and is not listed
    // as a mod.
    void layer(const std::string& name, const std::string& text) {
        dir.write(name + "/config/prompts.toml", text);
        core::Layers layers{folder(), {}};
        for (const std::string& mod : mods)
            layers.mods.push_back(core::Mod{mod, mod, "", "", "", {}, {}, (dir.path() / mod).string()});
        if (name != "program") {
            mods.push_back(name);
            layers.mods.push_back(core::Mod{name, name, "", "", "", {}, {}, (dir.path() / name).string()});
        }
        core::setLayers(layers);
    }
    std::string folder() const { return (dir.path() / "program").string(); }

    TempDir dir;
    // Names of the mods added by earlier layer() calls, kept so that each call can rebuild the
    // whole stack.
    std::vector<std::string> mods;
    std::vector<input::ActionMap> maps;
};

TEST_F(PromptPicturesTest, SheetsNameTheirCellsRowByRow) {
    const play::PromptPictures prompts(maps, folder());
    // 'RB' is the sixth name, index 5. With 4 columns that is column 1 of row 1, and cells of 32
    // put it at 32,32. It is written in capitals in the sheet but found in lower case.
    EXPECT_EQ(prompts.glyph("letters", "rb"), sheetPath("letters") + "32,32,32,32");
    EXPECT_EQ(prompts.glyph("letters", "south"), sheetPath("letters") + "0,0,32,32");
    EXPECT_EQ(prompts.glyph("letters-mirrored", "east"), sheetPath("letters-mirrored") + "64,0,64,64");
    // A whole float and true read as integers; a name listed twice keeps its later cell.
    EXPECT_EQ(prompts.glyph("shapes", "south"), sheetPath("shapes") + "0,32,16,16");
    // Index 2 with 2 columns is the first cell of the second row, so y is 64.
    EXPECT_EQ(prompts.glyph("keys", "a"), sheetPath("keys") + "0,64,64,64");
    // The name passed to glyph must already be in lower case: 'return' is in the sheet, yet
    // "RETURN" finds nothing.
    EXPECT_EQ(prompts.glyph("keys", "RETURN"), "");
    EXPECT_EQ(prompts.glyph("nowhere", "a"), "");
}

TEST_F(PromptPicturesTest, PictureFollowsTheBindingAndTheDeviceStyle) {
    const play::PromptPictures prompts(maps, folder());
    struct Case {
        const char* texture;
        input::PromptDevice device;
        std::string expected;
    };
    // An empty string means that no picture can be shown. A pair gives its two pictures joined by
    // '|', or nothing at all when either one is missing.
    const Case cases[] = {
        {"ui_prompt_ok", kKeyboard, sheetPath("keys") + "0,0,64,64"},  // KEY_RETURN before KEY_SPACE
        {"UI_PROMPT_OK", kXbox, sheetPath("letters") + "0,0,32,32"},
        {"ui_prompt_ok", kPlayStation, sheetPath("shapes") + "0,32,16,16"},
        {"ui_prompt_ok", kSwitch, sheetPath("letters-mirrored") + "64,0,64,64"},  // south shows east
        {"ui_prompt_back", kKeyboard, ""},  // escape has no cell
        {"ui_prompt_back", kXbox, ""},      // bound only to a key
        {"hud_steer", kKeyboard, sheetPath("keys") + "0,64,64,64|" + sheetPath("keys") + "64,64,64,64"},
        {"hud_steer", kXbox, ""},  // the second action has no pad binding in DRIVER1
        {"hud_odd", kKeyboard, ""},
        {"unknown", kKeyboard, ""},
    };
    for (const Case& c : cases) {
        // All rows share one expectation, so the trace is what tells which texture and device
        // failed.
        SCOPED_TRACE(std::string(c.texture) + (c.device.pad ? " pad" : " keys"));
        EXPECT_EQ(prompts.picture(c.texture, c.device), c.expected);
    }
}

TEST_F(PromptPicturesTest, LaterLayersReplacePairsWholeAndTexturesByKind) {
    // The binding is added before the prompts are built from the maps. PAD_ONLY has no key, which
    // lets the next layer answer for pads only.
    maps[0].bindings.push_back(bind("PAD_ONLY", "GAMEPAD_B"));
    layer("mod", "[textures]\nui_prompt_ok = 'PAD_ONLY'\n[pairs]\nhud_steer = ['RIGHT', 'LEFT']\n");
    const play::PromptPictures prompts(maps, folder());
    EXPECT_EQ(prompts.picture("ui_prompt_ok", kXbox), sheetPath("letters") + "32,0,32,32");
    // The mod's action has no key, so the keyboard keeps the base layer's SELECT and its return
    // key, while the pad above takes the mod's GAMEPAD_B.
    EXPECT_EQ(prompts.picture("ui_prompt_ok", kKeyboard), sheetPath("keys") + "0,0,64,64");
    EXPECT_EQ(prompts.picture("hud_steer", kKeyboard),
              sheetPath("keys") + "64,64,64,64|" + sheetPath("keys") + "0,64,64,64");
}

TEST_F(PromptPicturesTest, BadSheetsAndLayersAreLoggedAndSkipped) {
    sheet("letters", "cell = 32\nnames = ['south'\n");
    // Zero columns leave no way to place a cell, so the sheet is expected to give no glyphs.
    sheet("shapes", "columns = 0\nnames = ['south']\n");
    // A cell size of zero is accepted, unlike zero columns, and gives an empty rectangle instead
    // of no glyph.
    sheet("keys", "cell = 0\nnames = ['return']\n");
    std::filesystem::remove(dir.path() / "program/data/prompts/letters-mirrored.toml");
    layer("broken", "[textures\n");
    // The capture has to exist before the constructor runs, because the messages counted below are
    // logged while the sheets and layers are read.
    testing_support::LogCapture log;
    const play::PromptPictures prompts(maps, folder());
    EXPECT_EQ(log.count("letters.toml", 2), 1);
    EXPECT_EQ(log.count("broken: config/prompts.toml line 1: ", 3), 1);
    EXPECT_EQ(prompts.glyph("letters", "south"), "");
    EXPECT_EQ(prompts.glyph("shapes", "south"), "");
    EXPECT_EQ(prompts.glyph("keys", "return"), sheetPath("keys") + "0,0,0,0");
    // The base layer's entries stay.
    EXPECT_EQ(prompts.picture("ui_prompt_ok", kKeyboard), sheetPath("keys") + "0,0,0,0");
}

}  // namespace
