// The CONTROLS page on the recording device: its layout, texts and focus, presets, cells, the
// capture of keys, buttons and sticks from device snapshots, and saving the player's controls.
#include "views/controls_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "platform/control_names.h"
#include "platform/controls_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/ui_game.h"
#include "tests/views/controls_game.h"

namespace {

using frontend::UiCode;
using platform::Key;
using Column = play::ControlsScreen::Column;

constexpr float kPageStep = 1.0f / 60;

// The lines take 76, 76, 49 and 1 bytes, 202 together. The saving tests cut the player's file at
// 202, so a change to this text has to change that number too.
const char* const kControlsHeader =
    "# Tarnvale's controls over the game's (its CONTROLS page writes the driving\n"
    "# actions here): per map, per action, the bindings that replace the game's.\n"
    "# docs/formats/controls.md, \"Your own bindings\".\n"
    "\n";

// The index is the key's enum value, the same one that indexes Devices::keys.
input::Control keyControl(Key key) { return {input::Control::Key, static_cast<std::int32_t>(key)}; }

// The bindings of one map as "ACTION=CONTROL[+CONTROL2][ sign]" in list order.
std::vector<std::string> pageSummary(const std::vector<input::Binding>& bindings) {
    std::vector<std::string> out;
    for (const input::Binding& b : bindings) {
        std::string line = b.action + "=" + input::controlName(b.control);
        if (b.control2.kind != input::Control::None)
            line += "+" + input::controlName(b.control2);
        // No suffix means that the binding takes both directions of its control, so a pushed stick
        // on a whole row reads "THROTTLE=GAMEPAD_LEFT_THUMB_Y -" while a steering stick has no
        // sign.
        if (b.sign != 0)
            line += b.sign < 0 ? " -" : " +";
        out.push_back(line);
    }
    return out;
}

// Drives the page without a window system: a test fills `devices` by hand, and each press() or
// holdKeys() is one step of the page over that snapshot. The page and its window are made on first
// use, so a test can change the configuration before them. Both are declared last and so are
// destroyed before the device, settings and texts they were made from.
class ControlsScreenTest : public controls_testing::ControlsGame {
protected:
    // The base set-up runs first because it makes the folders and the game files. The window's
    // layout holds nothing but a backdrop, so every other element found later was added by the
    // page.
    void SetUp() override {
        ControlsGame::SetUp();
        config("controls.toml", controls_testing::kRowsConfig);
        device.beginFrame(gfx::FrameParams{});
        testing_support::UiGame game;
        assets::UiWindow layout;
        layout.elements = {testing_support::uiElement("Box", "BACKDROP", 0, 0, 1, 1)};
        game.window("optionscontrols", layout);
        game.write(uiDir);
        settings.gameFolder = uiDir.path().string();
        sounds.sink = [this](const std::string& name) { played.push_back(name); };
    }

    // The page is built once from the configuration as it stands at the first call. A test that
    // changes texts afterwards calls screen.reset() and gets a new page here.
    play::ControlsScreen& page() {
        if (!screen)
            screen = std::make_unique<play::ControlsScreen>(*files, userFolder(), devices, gameText, optionsPreset);
        return *screen;
    }
    // The window outlives a reopening, and even a reset page, so a second call opens the page on
    // elements that are already there.
    play::FrontEndWindow& openPage() {
        if (!window)
            window = std::make_unique<play::FrontEndWindow>(device, settings, "optionscontrols", "");
        page().open(*window);
        return *window;
    }
    // Needs openPage() first, since the window is dereferenced. The result is the page's own: 0 to
    // stay, 1 after done, 2 after back. The sound clock moves a whole second per call whatever
    // `dt` is, so no two presses share a sound time.
    int press(UiCode code, float dt = kPageStep) {
        sounds.clock += 1;
        return page().step(*window, code, sounds, dt);
    }
    // One step with exactly these keys down.
    int holdKeys(std::initializer_list<Key> keys, float dt = kPageStep) {
        // Clearing first makes the list complete: a key left out counts as released, and an empty
        // list releases all of them. The code is None, so only the snapshot can act on the page.
        devices.keys.fill(false);
        for (Key key : keys)
            devices.keys[static_cast<std::size_t>(key)] = true;
        return press(UiCode::None, dt);
    }
    // Moves the focus to a cell of row `row` from the preset line.
    void focusCell(int row, Column column) {
        // The preset line lies above row 0, hence one press more than the row's number: row 2
        // takes three. The focus must be on the preset line with the keyboard column chosen, as
        // after the first opening.
        for (int i = 0; i <= row; ++i)
            press(UiCode::Down);
        if (column == Column::Pad)
            press(UiCode::Right);
    }
    // Another pad can move the earlier ones in the list, so use the returned reference only until
    // the next call and go by index after that.
    platform::Gamepad& pad(platform::GamepadFamily family = platform::GamepadFamily::Xbox) {
        devices.gamepads.emplace_back();
        devices.gamepads.back().family = family;
        return devices.gamepads.back();
    }
    std::string text(const std::string& id) { return window->screen->state(id).text; }
    bool high(const std::string& id) { return window->screen->state(id).highlighted == 1; }
    std::string userText(const std::string& name = "controls.toml") {
        return testing_support::readFileText(dir.path() / "user" / name);
    }

    testing_support::TempDir uiDir;
    testing_support::RecordingDevice device;
    play::ScreenSettings settings;
    // The page reads this object on every step, so what a test writes here is seen at the next
    // press.
    platform::Devices devices;
    // Empty by default, so the page uses its own words for the reset and done buttons.
    std::vector<std::string> gameText;
    // Read when the page opens and written only when it is left by done.
    std::string optionsPreset = "classic";
    frontend::UiSounds sounds;
    std::vector<std::string> played;
    std::unique_ptr<play::ControlsScreen> screen;
    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(ControlsScreenTest, OpeningAddsThePageElementsOnce) {
    const auto& elements = openPage().screen->window.elements;
    // The last three numbers are red, green and blue, so `high` is the (0, 180, 255) that marks
    // the focus.
    const std::string white = "concielian12 255 255 255 255", high = "concielian12 255 0 180 255",
                      orange = "concielian12 255 232 106 23";
    struct Expected {
        std::string kind, id;
        float x, y, w;
        std::string font, highFont;
    };
    std::vector<Expected> expected = {
        {"Box", "BACKDROP", 0, 0, 1, "", ""},
        {"Text", "CTL_PRESET_L", 0.17f, 0.215f, 0.27f, white, white},
        {"Button", "CTL_PRESET", 0.45f, 0.215f, 0.4f, white, high},
        {"Text", "CTL_HEAD_KEY", 0.45f, 0.257f, 0.2f, orange, orange},
        {"Text", "CTL_HEAD_PAD", 0.66f, 0.257f, 0.18f, orange, orange},
        {"Text", "CTL_PROMPT", 0.45f, 0.117f, 0.46f, white, white},
    };
    // Rows lie 0.035 apart from 0.292, so row 3 is at 0.397. The reset button follows the last row
    // with a gap of 0.01, at 0.442, and done one line further, at 0.477. With the backdrop and the
    // five fixed elements that makes 20.
    for (int i = 0; i < 4; ++i) {
        const float y = static_cast<float>(i) * 0.035f + 0.292f;
        const std::string n = std::to_string(i);
        expected.push_back({"Text", "CTL_L" + n, 0.17f, y, 0.27f, white, white});
        expected.push_back({"Button", "CTL_K" + n, 0.45f, y, 0.2f, white, high});
        expected.push_back({"Button", "CTL_P" + n, 0.66f, y, 0.18f, white, high});
    }
    const float end = 4.0f * 0.035f + 0.292f + 0.01f;
    expected.push_back({"Button", "CTL_RESET", 0.17f, end, 0.5f, white, high});
    expected.push_back({"Button", "CTL_DONE", 0.17f, end + 0.035f, 0.5f, white, high});

    ASSERT_EQ(elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const assets::UiElement& element = elements[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(element.kind, e.kind);
        EXPECT_EQ(element.id, e.id);
        EXPECT_FLOAT_EQ(element.x, e.x);
        EXPECT_FLOAT_EQ(element.y, e.y);
        EXPECT_FLOAT_EQ(element.w, e.w);
        // The backdrop comes from the window's file, so the page's height, fonts and alignment do
        // not apply to it.
        if (i == 0)
            continue;
        EXPECT_FLOAT_EQ(element.h, 0.034f);
        // A missing property gives an empty string, which fails the comparison instead of
        // dereferencing null.
        auto words = [&](const char* name) {
            const assets::UiProperty* property = element.find(name);
            std::string joined;
            for (const std::string& word : property ? property->args : std::vector<std::string>{})
                joined += (joined.empty() ? "" : " ") + word;
            return joined;
        };
        EXPECT_EQ(words("Font"), e.font);
        EXPECT_EQ(words("HighFont"), e.highFont);
        EXPECT_EQ(words("Colour"), "0 0 0 0");
        EXPECT_EQ(words("Align"), "Left");
    }

    // A second opening, also after the page's rows changed, finds the elements in place.
    page().rows.pop_back();
    openPage();
    EXPECT_EQ(elements.size(), expected.size());
}

TEST_F(ControlsScreenTest, PageWithoutRowsHasThePresetLineAndTheTwoButtons) {
    config("controls.toml", "rows = 'none'\n");
    testing_support::LogCapture log;
    const auto& elements = openPage().screen->window.elements;
    EXPECT_EQ(log.count("controls.toml: no rows; the CONTROLS page is empty", 2), 1);
    // The backdrop, the five fixed elements and the two buttons. With no rows the buttons move up
    // to 0.292 + 0.01 = 0.302 and 0.337.
    ASSERT_EQ(elements.size(), 8u);
    EXPECT_FLOAT_EQ(elements[6].y, 0.302f);
    EXPECT_FLOAT_EQ(elements[7].y, 0.337f);
    EXPECT_EQ(elements[7].id, "CTL_DONE");

    // Three places: up from the preset line lands on done, down from done on the preset line.
    press(UiCode::Up);
    EXPECT_TRUE(high("CTL_DONE"));
    EXPECT_FALSE(high("CTL_PRESET"));
    press(UiCode::Down);
    EXPECT_TRUE(high("CTL_PRESET"));
    press(UiCode::Down);
    EXPECT_TRUE(high("CTL_RESET"));
}

// As with the presets, an error later in the file also drops the well-formed row before it.
TEST_F(ControlsScreenTest, BadConfigurationLeavesNoRows) {
    config("controls.toml", "[[rows]]\naction = 'A'\n[[rows\n");
    testing_support::LogCapture log;
    EXPECT_TRUE(page().rows.empty());
    // The syntax error, told once for the presets and the rows, then the empty page.
    EXPECT_EQ(log.count("config/controls.toml line 3: ", 3), 1);
    EXPECT_EQ(log.count("controls.toml: no rows; the CONTROLS page is empty", 2), 1);
}

TEST_F(ControlsScreenTest, RowsTakeTheGamesLabelsAndTextsFallBack) {
    openPage();
    // The game's own label wins: row 0 shows STEER LEFT and not the configured "left". Its Latin-1
    // byte e9 comes out as the UTF-8 capital c3 89. THROTTLE has no label in the game and takes
    // "Go" from the configuration, and NITRO has neither and shows its action. All are put in
    // capitals.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"CTL_PRESET_L", "PRESET"},      {"CTL_PRESET", "controls.preset.classic"},
        {"CTL_HEAD_KEY", "KEYBOARD"},    {"CTL_HEAD_PAD", "PAD"},
        {"CTL_PROMPT", ""},              {"CTL_L0", "STEER LEFT"},
        {"CTL_L1", "STEER \xc3\x89RIGHT"}, {"CTL_L2", "GO"},
        {"CTL_L3", "NITRO"},             {"CTL_RESET", "RESET TO DEFAULTS"},
        {"CTL_DONE", "DONE"},
    };
    for (const auto& [id, expected] : shown)
        EXPECT_EQ(text(id), expected) << id;
    ASSERT_GT(page().rows.size(), 3u);
    EXPECT_EQ(page().rows[3].half, 0);  // neither "negative" nor "positive"

    // The program's texts, and the game's lines for the buttons when it has that many.
    config("strings.toml", "[english]\n'controls.preset' = 'SET'\n'controls.none' = 'NOTHING'\n"
                           "'controls.press_key' = 'KEY?'\n'controls.preset.classic' = 'OLD'\n");
    gameText.assign(1610, "line");
    gameText[552] = "FINISHED";
    gameText[1609] = "AS BEFORE";
    screen.reset();
    openPage();
    // Without bindings each cell shows the text for "none". The list was changed behind the page's
    // back, so show() has to bring the window up to date.
    page().bindings.clear();
    page().show(*window);
    EXPECT_EQ(text("CTL_PRESET_L"), "SET");
    EXPECT_EQ(text("CTL_PRESET"), "OLD");
    EXPECT_EQ(text("CTL_K0"), "NOTHING");
    EXPECT_EQ(text("CTL_RESET"), "AS BEFORE");
    EXPECT_EQ(text("CTL_DONE"), "FINISHED");
    press(UiCode::Down);
    press(UiCode::Select);
    EXPECT_EQ(text("CTL_PROMPT"), "KEY?");
    EXPECT_EQ(text("CTL_K0"), "...");
}

TEST_F(ControlsScreenTest, ShippedConfigurationListsBothPresetsAndTheDrivingRows) {
    // Puts the repository's real configuration in place of the fixture's. This has to come before
    // the first page(), which reads the rows; TearDown() clears the layers again.
    core::setLayers(core::Layers{TARNVALE_SOURCE_TREE, {}});
    const std::vector<play::ControlsPreset> presets = play::controlsPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].name, "classic");
    EXPECT_EQ(presets[0].label, "CLASSIC");
    EXPECT_EQ(presets[1].name, play::kCustomPreset);
    EXPECT_EQ(presets[1].label, "CUSTOM");
    std::vector<std::string> actions;
    for (const play::ControlsScreen::Row& row : page().rows)
        actions.push_back(row.action + (row.half < 0 ? "-" : row.half > 0 ? "+" : ""));
    ASSERT_EQ(actions, (std::vector<std::string>{"STEERING-", "STEERING+", "THROTTLE", "BRAKE", "REVERSE",
                                                 "HANDBRAKE", "NITRO", "GEAR_UP", "GEAR_DOWN", "CHANGE_CAMERA",
                                                 "RESET"}));
    EXPECT_EQ(page().rows[2].label, "ACCELERATE");
    EXPECT_EQ(page().pressPadText, "PRESS A BUTTON");
}

TEST_F(ControlsScreenTest, UpAndDownWalkEveryPlaceAndWrap) {
    openPage();
    const char* const order[] = {"CTL_K0", "CTL_K1", "CTL_K2", "CTL_K3", "CTL_RESET", "CTL_DONE", "CTL_PRESET"};
    EXPECT_TRUE(high("CTL_PRESET"));
    for (const char* id : order) {
        EXPECT_EQ(press(UiCode::Down), 0);
        EXPECT_TRUE(high(id)) << id;
    }
    press(UiCode::Up);
    EXPECT_TRUE(high("CTL_DONE"));
    EXPECT_FALSE(high("CTL_PRESET"));
    press(UiCode::Up);
    press(UiCode::Up);
    EXPECT_TRUE(high("CTL_K3"));
    press(UiCode::Right);
    EXPECT_TRUE(high("CTL_P3"));
    EXPECT_FALSE(high("CTL_K3"));
    press(UiCode::Left);
    EXPECT_TRUE(high("CTL_K3"));
    EXPECT_EQ(played, std::vector<std::string>(played.size(), "SELECT"));
    // Seven steps down, three up, one right and one left: each move of the focus plays one sound.
    // The step down to the reset button then makes 13, and the two codes without effect add none.
    EXPECT_EQ(played.size(), 12u);

    // Left and right on the buttons do nothing; other codes neither.
    press(UiCode::Down);
    EXPECT_EQ(press(UiCode::Left), 0);
    EXPECT_EQ(press(UiCode::Select2), 0);
    EXPECT_EQ(played.size(), 13u);
    EXPECT_TRUE(high("CTL_RESET"));
}

TEST_F(ControlsScreenTest, PresetsCycleAndTheButtonsLeave) {
    // "custom" is listed last, so the order is classic, wasd, custom and the cycle wraps between
    // custom and classic.
    config("controls.toml", std::string(controls_testing::kRowsConfig) +
                                "[[presets]]\nname = 'classic'\n[[presets]]\nname = 'wasd'\nfile = 'wasd.toml'\n"
                                "[[presets]]\nname = 'custom'\n");
    config("wasd.toml", "[DRIVER1]\nTHROTTLE = [{ control = 'KEY_W' }]\n");
    openPage();
    EXPECT_EQ(page().preset, "classic");
    EXPECT_EQ(text("CTL_K2"), "UP");
    press(UiCode::Right);
    EXPECT_EQ(page().preset, "wasd");
    EXPECT_EQ(text("CTL_PRESET"), "wasd");
    EXPECT_EQ(text("CTL_K2"), "W");
    // "custom" without a file of the player's keeps what the page shows.
    press(UiCode::Right);
    EXPECT_EQ(page().preset, "custom");
    EXPECT_EQ(text("CTL_K2"), "W");
    press(UiCode::Right);
    EXPECT_EQ(text("CTL_K2"), "UP");
    press(UiCode::Left);
    EXPECT_EQ(page().preset, "custom");
    EXPECT_EQ(page().presetIndex(), 2u);

    // Reset restores the first preset's bindings.
    press(UiCode::Left);
    EXPECT_EQ(text("CTL_K2"), "W");
    // Four rows and then the reset button make five steps from the preset line.
    for (int i = 0; i < 5; ++i)
        press(UiCode::Down);
    EXPECT_EQ(press(UiCode::Select), 0);
    EXPECT_EQ(page().preset, "classic");
    EXPECT_EQ(text("CTL_K2"), "UP");
    EXPECT_EQ(played.back(), "CLICK");

    // Back changes nothing; done keeps the preset and writes only for "custom".
    press(UiCode::Up);
    // Five steps up lead from the reset button back to the preset line. There the preset changes
    // to "wasd" so that back has something to discard.
    press(UiCode::Up);
    press(UiCode::Up);
    press(UiCode::Up);
    press(UiCode::Up);
    press(UiCode::Right);
    EXPECT_EQ(press(UiCode::Back), 2);
    EXPECT_EQ(optionsPreset, "classic");
    // Opening starts over from optionsPreset with the focus on the preset line. One step up from
    // there wraps to done.
    openPage();
    press(UiCode::Right);
    press(UiCode::Up);
    EXPECT_EQ(press(UiCode::Select), 1);
    EXPECT_EQ(optionsPreset, "wasd");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "user/controls.toml"));
    openPage();
    EXPECT_EQ(page().preset, "wasd");
    EXPECT_EQ(text("CTL_K2"), "W");
    // The preset goes from "wasd" to "custom", so done now writes the file with the bindings on
    // show.
    press(UiCode::Right);
    press(UiCode::Up);
    EXPECT_EQ(press(UiCode::Select), 1);
    EXPECT_EQ(optionsPreset, "custom");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "user/controls.toml"));

    // With a file of the player's, "custom" shows it.
    dir.write("user/controls.toml", "[DRIVER1]\nTHROTTLE = [{ control = 'KEY_T' }]\n");
    // Set by hand because done left "custom" here. One step left from "classic" wraps to "custom",
    // which now reads KEY_T from the file.
    optionsPreset = "classic";
    openPage();
    press(UiCode::Left);
    EXPECT_EQ(text("CTL_K2"), "T");
}

TEST_F(ControlsScreenTest, CellsShowKeyPairsSticksAndButtons) {
    openPage();
    const std::vector<play::ControlsScreen::Row>& rows = page().rows;
    ASSERT_GE(rows.size(), 4u);
    struct Case {
        int row;
        Column column;
        std::string xbox;
        std::string playStation;
    };
    // Both steering rows read the same binding. For the keys, the negative half shows the first
    // control and the positive half the second; for the stick, each half shows its own direction.
    const Case cases[] = {
        {0, Column::Keyboard, "LEFT", "LEFT"},
        {1, Column::Keyboard, "RIGHT", "RIGHT"},
        {0, Column::Pad, "LEFT STICK LEFT", "LEFT STICK LEFT"},  // one stick serves both halves
        {1, Column::Pad, "LEFT STICK RIGHT", "LEFT STICK RIGHT"},
        {2, Column::Keyboard, "UP", "UP"},
        {2, Column::Pad, "RT", "R2"},
        {3, Column::Pad, "A", "CROSS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page().cellText(rows[c.row], c.column), c.xbox) << c.row;
    // With no pad connected the names are Xbox's. Once pads are there the first one decides, so
    // the Nintendo pad added second changes nothing.
    EXPECT_EQ(page().family(), platform::GamepadFamily::Xbox);
    pad(platform::GamepadFamily::PlayStation);
    pad(platform::GamepadFamily::Nintendo);
    EXPECT_EQ(page().family(), platform::GamepadFamily::PlayStation);
    for (const Case& c : cases)
        EXPECT_EQ(page().cellText(rows[c.row], c.column), c.playStation) << c.row;

    // The key pair's cells point at its two controls.
    const auto left = page().cell(rows[0], Column::Keyboard);
    const auto right = page().cell(rows[1], Column::Keyboard);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->index, right->index);
    EXPECT_FALSE(left->second);
    EXPECT_TRUE(right->second);

    // A lone button never fits a half row; a signed stick fits only its own half; a joystick
    // control fits no cell.
    std::vector<input::Binding>& bindings = page().bindings;
    ASSERT_GE(bindings.size(), 3u);
    // bindings[1] is the steering stick, which follows the key pair, and bindings[2] is the
    // throttle key.
    bindings[1].control = {input::Control::PadButton, 2};
    EXPECT_FALSE(page().cell(rows[0], Column::Pad));
    EXPECT_EQ(page().cellText(rows[1], Column::Pad), "-");
    bindings[1].control = {input::Control::PadAxis, 0};
    bindings[1].sign = 1;
    EXPECT_FALSE(page().cell(rows[0], Column::Pad));
    EXPECT_EQ(page().cellText(rows[1], Column::Pad), "LEFT STICK RIGHT");
    bindings[1].control = {input::Control::JoyAxis, 0};
    EXPECT_FALSE(page().cell(rows[1], Column::Pad));
    // A whole action's key with a second control is a pair, which no whole row shows.
    bindings[2].control2 = keyControl(Key::W);
    EXPECT_EQ(page().cellText(rows[2], Column::Keyboard), "-");
}

TEST_F(ControlsScreenTest, EscapeHeldAtTheStartCancelsOnlyOncePressedAgain) {
    openPage();
    focusCell(2, Column::Keyboard);
    // Set before Select, so the key is already down when the capture starts. It counts only after
    // a step in which it is up: three steps of holding and the release do nothing, and the next
    // press cancels.
    devices.keys[static_cast<std::size_t>(Key::Escape)] = true;
    press(UiCode::Select);
    EXPECT_TRUE(page().capturing);
    EXPECT_EQ(text("CTL_PROMPT"), "PRESS A KEY");
    EXPECT_EQ(text("CTL_K2"), "...");
    EXPECT_TRUE(high("CTL_K2"));
    // A copy, so that the comparison after the cancel shows that no binding changed.
    const std::vector<input::Binding> before = page().bindings;
    played.clear();
    for (int i = 0; i < 3; ++i)
        holdKeys({Key::Escape});
    holdKeys({});
    EXPECT_TRUE(page().capturing);
    EXPECT_TRUE(played.empty());
    holdKeys({Key::Escape});
    EXPECT_FALSE(page().capturing);
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    EXPECT_EQ(pageSummary(page().bindings), pageSummary(before));
    EXPECT_EQ(page().preset, "classic");
    EXPECT_EQ(text("CTL_PROMPT"), "");
    EXPECT_EQ(text("CTL_K2"), "UP");
}

TEST_F(ControlsScreenTest, HeldKeysWaitForTheirReleaseAndTheCaptureEndsPastEightSeconds) {
    openPage();
    focusCell(2, Column::Keyboard);
    devices.keys[static_cast<std::size_t>(Key::Return)] = true;
    press(UiCode::Select);
    // The capture takes no code, and 16 half seconds make exactly 8 seconds.
    EXPECT_EQ(press(UiCode::Back, 0.5f), 0);
    // With the Back step above, 16 x 0.5 = 8.0, which floats hold exactly. The capture is still on
    // at 8.0 and ends just beyond it, with the key's binding untouched.
    for (int i = 0; i < 15; ++i)
        holdKeys({Key::Return}, 0.5f);
    EXPECT_TRUE(page().capturing);
    EXPECT_FLOAT_EQ(page().captureTime, 8.0f);
    holdKeys({Key::Return}, 0.01f);
    EXPECT_FALSE(page().capturing);
    EXPECT_EQ(text("CTL_K2"), "UP");

    // Return is still down from the step before, so this capture too ignores it until the empty
    // step releases it.
    press(UiCode::Select);
    holdKeys({Key::Return});
    EXPECT_TRUE(page().capturing);
    holdKeys({});
    holdKeys({Key::Return, Key::A});  // the lowest key index comes first
    EXPECT_FALSE(page().capturing);
    EXPECT_EQ(text("CTL_K2"), "A");
    EXPECT_EQ(page().preset, "custom");
    EXPECT_EQ(text("CTL_PRESET"), "controls.preset.custom");
}

TEST_F(ControlsScreenTest, StickOffCentreMustComeBackBeforeItIsTaken) {
    openPage();
    focusCell(2, Column::Pad);
    platform::Gamepad& first = pad();
    first.axes[1] = 0.8f;
    press(UiCode::Select);
    EXPECT_EQ(text("CTL_PROMPT"), "PRESS A BUTTON");
    // The stick starts at 0.8 and so must first return. 0.35 is not near enough, as the 0.9 after
    // it is still ignored, but 0.29 is. Then 0.59 is too small a push and -0.6 is enough. The
    // limits therefore lie between 0.29 and 0.35 for the return and between 0.59 and 0.6 for the
    // capture.
    const float moves[] = {0.9f, 0.35f, 0.9f, 0.29f, 0.59f};
    for (float v : moves) {
        first.axes[1] = v;
        press(UiCode::None);
        EXPECT_TRUE(page().capturing) << v;
    }
    first.axes[1] = -0.6f;
    press(UiCode::None);
    EXPECT_FALSE(page().capturing);
    // A whole action keeps the stick's direction.
    const std::vector<std::string> summary = pageSummary(page().bindings);
    ASSERT_GT(summary.size(), 3u);
    // Index 3 held the throttle's trigger: the captured control replaces the binding in its place
    // in the list.
    EXPECT_EQ(summary[3], "THROTTLE=GAMEPAD_LEFT_THUMB_Y -");
    EXPECT_EQ(text("CTL_P2"), "LEFT STICK DOWN");
}

TEST_F(ControlsScreenTest, HalfRowsTakeOnlySticksAndWholeRowsKeepTheDirection) {
    openPage();
    focusCell(0, Column::Pad);
    platform::Gamepad& first = pad();
    first.buttons[0] = true;
    press(UiCode::Select);
    first.buttons[0] = false;
    // A newly pressed button and a pulled trigger would both do for a whole row. A half row needs
    // a control with two directions, so the capture goes on.
    first.buttons[2] = true;
    first.axes[5] = 1;
    for (int i = 0; i < 3; ++i)
        press(UiCode::None);
    EXPECT_TRUE(page().capturing);
    // A pad connected during the capture counts from its first reading.
    platform::Gamepad& second = pad();
    second.axes[2] = 0.7f;
    devices.gamepads[0].axes[5] = 0;
    press(UiCode::None);
    EXPECT_FALSE(page().capturing);
    // The stick was pushed right on the row for left, yet the binding carries no sign: one stick
    // serves both halves, whichever row captured it.
    const std::vector<std::string> steering = {"STEERING=KEY_LEFT+KEY_RIGHT", "STEERING=GAMEPAD_RIGHT_THUMB_X"};
    std::vector<std::string> summary = pageSummary(page().bindings);
    EXPECT_EQ(std::vector<std::string>(summary.begin(), summary.begin() + 2), steering);
    EXPECT_EQ(text("CTL_P0"), "RIGHT STICK LEFT");
    EXPECT_EQ(text("CTL_P1"), "RIGHT STICK RIGHT");

    // The same stick pushed left on a whole row keeps its direction and frees the half rows,
    // whose binding takes both directions.
    press(UiCode::Down);
    press(UiCode::Down);
    // The second pad's stick is still at 0.7 and the first pad's button 2 is still down. Both go
    // away so that the next capture sees only the push to the left.
    devices.gamepads.pop_back();
    devices.gamepads[0].buttons = {};
    press(UiCode::Select);
    devices.gamepads[0].axes[2] = -0.95f;
    press(UiCode::None);
    EXPECT_FALSE(page().capturing);
    summary = pageSummary(page().bindings);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "THROTTLE=GAMEPAD_RIGHT_THUMB_X -"), 1);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "STEERING=GAMEPAD_RIGHT_THUMB_X"), 0);
    EXPECT_EQ(text("CTL_P0"), "-");

    // A trigger binds a whole action with no direction.
    press(UiCode::Down);
    press(UiCode::Select);
    // The stick was still off centre when this capture began. Clearing the axes leaves the trigger
    // as the only control that moves.
    devices.gamepads[0].axes = {};
    devices.gamepads[0].axes[4] = 0.8f;
    press(UiCode::None);
    EXPECT_EQ(text("CTL_P3"), "LT");
}

TEST_F(ControlsScreenTest, RebindingAKeyOfAnotherRowsPairRemovesThePair) {
    openPage();
    focusCell(2, Column::Keyboard);
    press(UiCode::Select);
    // Right is the second key of the steering pair. A key serves one row of the page at a time,
    // and the pair is a single binding, so both halves lose their key.
    holdKeys({Key::Right});
    EXPECT_EQ(text("CTL_K2"), "RIGHT");
    EXPECT_EQ(text("CTL_K0"), "-");
    EXPECT_EQ(text("CTL_K1"), "-");

    // A new key on a half row makes a pair over the stick's flags, which the other half shows
    // until it is captured too.
    press(UiCode::Up);
    press(UiCode::Up);
    press(UiCode::Select);
    // The first key captured stands on both sides of the new pair, A+A. Capturing D on the other
    // half then replaces only the second side.
    holdKeys({Key::A});
    EXPECT_EQ(text("CTL_K0"), "A");
    EXPECT_EQ(text("CTL_K1"), "A");
    press(UiCode::Down);
    press(UiCode::Select);
    holdKeys({Key::D});
    EXPECT_EQ(text("CTL_K0"), "A");
    EXPECT_EQ(text("CTL_K1"), "D");
    // The new pair stands at the end of the list. The reference is used only before the next
    // capture, which may change the list and leave it dangling.
    const input::Binding& pair = page().bindings.back();
    EXPECT_EQ(pageSummary({pair}), std::vector<std::string>{"STEERING=KEY_A+KEY_D"});
    EXPECT_TRUE(pair.analogue);

    // A key that another action outside the page uses stays there too.
    press(UiCode::Down);
    press(UiCode::Down);
    press(UiCode::Select);
    // LOOK_BACK has no row, so the player could not see it lose its key here. The page takes keys
    // away only from actions it shows.
    holdKeys({Key::L});
    const std::vector<std::string> summary = pageSummary(page().bindings);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "LOOK_BACK=KEY_L"), 1);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "NITRO=KEY_L"), 1);
    EXPECT_EQ(std::count(summary.begin(), summary.end(), "NITRO=KEY_N"), 0);
}

// Saving: the player's file is the header, then the maps as the TOML writer gives them.
class ControlsSaveTest : public ControlsScreenTest {
protected:
    // Opening loads the game's bindings into the page before any test writes a player's file, so a
    // file written later affects only what save() merges.
    void SetUp() override {
        ControlsScreenTest::SetUp();
        openPage();
    }
    std::vector<input::ActionMap> saved() {
        const std::string text = userText();
        EXPECT_EQ(text.substr(0, 202), kControlsHeader);
        // substr() throws when the start lies past the end. The minimum lets a file shorter than
        // the header fail the check above and then parse as empty text.
        return input::parseControlsToml(text.substr(std::min<std::size_t>(202, text.size())), "saved", nullptr);
    }
    void bindThrottleToW() {
        // Row 2 is the throttle, and the keyboard column is the one chosen at opening. assign()
        // skips the capture, and 0 stands for no direction.
        page().focusRow = 2;
        page().assign(keyControl(Key::W), 0);
    }
};

TEST_F(ControlsSaveTest, NewFileHoldsTheRowActionsAndLoadsBack) {
    bindThrottleToW();
    testing_support::LogCapture log;
    ASSERT_TRUE(page().save());
    const std::string path = userFolder() + "controls.toml";
    EXPECT_EQ(log.count("controls: saved " + path, 1), 1);
    const std::string first = userText();
    ASSERT_EQ(first.size() > 202, true);
    EXPECT_EQ(first.substr(0, 202), kControlsHeader);
    std::vector<input::Binding> decided = page().bindings;
    // Neither action has a row and both equal the game's defaults, so they are left out. STEERING
    // and NITRO are unchanged too but have rows, and a row's action is always written.
    std::erase_if(decided, [](const input::Binding& b) { return b.action == "BRAKE" || b.action == "LOOK_BACK"; });
    EXPECT_EQ(first.substr(202), input::writeControlsToml({input::ActionMap{"DRIVER1", decided, {}}}));

    // The second save merges with the file the first one wrote and must give the same bytes, with
    // nothing doubled.
    ASSERT_TRUE(page().save());
    EXPECT_EQ(userText(), first);

    std::vector<std::string> loaded;
    for (const input::ActionMap& map : play::loadPlayerControls(*files, "custom", userFolder(), ""))
        if (map.name == "DRIVER1")
            for (const std::string& line : pageSummary(map.bindings))
                loaded.push_back(line);
    std::vector<std::string> edited = pageSummary(page().bindings);
    // Loading puts the replaced actions behind BRAKE and LOOK_BACK, which the file does not name.
    // The order differs from the page's, so only the contents are compared.
    std::sort(loaded.begin(), loaded.end());
    std::sort(edited.begin(), edited.end());
    EXPECT_EQ(loaded, edited);
}

TEST_F(ControlsSaveTest, OtherMapsAndUndecidedActionsSurvive) {
    // The file has one action of each kind: LOOK_BACK and BRAKE, which the page leaves to the
    // player, REVERSE, which the page will bind, and the row actions THROTTLE and NITRO, where the
    // page's state replaces the file's.
    dir.write("user/controls.toml", "[UI]\nSELECT = [{ control = 'KEY_SPACE' }]\n"
                                    "[DRIVER1]\nLOOK_BACK = [{ control = 'KEY_K' }]\nBRAKE = []\nREVERSE = []\n"
                                    "THROTTLE = [{ control = 'KEY_T' }]\nNITRO = []\n");
    bindThrottleToW();
    // An action off the page whose bindings differ from the defaults is the page's too.
    page().bindings.push_back(input::Binding{"REVERSE", false, keyControl(Key::R), {}});
    // Leaves a row's action without any binding, which has to be saved as an empty list. If it
    // were left out of the file, the game's nitro would come back on loading.
    std::erase_if(page().bindings, [](const input::Binding& b) { return b.action == "NITRO"; });
    ASSERT_TRUE(page().save());
    const std::vector<input::ActionMap> maps = saved();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1].name, "UI");
    EXPECT_EQ(pageSummary(maps[1].bindings), std::vector<std::string>{"SELECT=KEY_SPACE"});
    const input::ActionMap& driver = maps[0];
    EXPECT_EQ(driver.name, "DRIVER1");
    // The TOML reader lists actions by name.
    EXPECT_EQ(pageSummary(driver.bindings),
              (std::vector<std::string>{"LOOK_BACK=KEY_K", "REVERSE=KEY_R", "STEERING=KEY_LEFT+KEY_RIGHT",
                                        "STEERING=GAMEPAD_LEFT_THUMB_X", "THROTTLE=KEY_W",
                                        "THROTTLE=GAMEPAD_RIGHT_TRIGGER"}));
    // Brake equals the defaults and keeps the player's empty list; nitro, a row with no binding
    // left, overrides the game's bindings with one.
    EXPECT_EQ(driver.unbound, (std::vector<std::string>{"BRAKE", "NITRO"}));
}

TEST_F(ControlsSaveTest, TwoDriverMapsOfTheGamesFormatMergeIntoTheFirst) {
    const std::string text =
        controls_testing::gameActionMap(
            "DRIVER1", controls_testing::gameAction("THROTTLE", "Control KEY_T\n") +
                           controls_testing::gameAction("BRAKE", "Control KEY_B\n")) +
        controls_testing::gameActionMap(
            "DRIVER1", controls_testing::gameAction("NITRO", "Control KEY_Q\n") +
                           controls_testing::gameAction("LOOK_BACK", "Control KEY_K\n"));
    // No TOML exists yet, so save() starts from this text file. It writes the result as TOML and
    // leaves the text as it was.
    dir.write("user/controls.txt", text);
    ASSERT_TRUE(page().save());
    EXPECT_EQ(userText("controls.txt"), text);
    // The order is checked in the raw text because saved() returns the actions sorted by name.
    const std::string written = userText();
    // The first table's bindings, the page's, then the second table's.
    const std::size_t brake = written.find("BRAKE"), nitro = written.find("NITRO"), look = written.find("LOOK_BACK");
    EXPECT_LT(brake, nitro);
    EXPECT_LT(nitro, look);
    // KEY_T and KEY_Q belong to row actions, so the page's bindings replace them in both tables.
    // BRAKE and LOOK_BACK have no rows and keep the player's keys.
    EXPECT_EQ(written.find("KEY_T"), std::string::npos);
    EXPECT_EQ(written.find("KEY_Q"), std::string::npos);
    const std::vector<input::ActionMap> maps = saved();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(pageSummary(maps[0].bindings),
              (std::vector<std::string>{"BRAKE=KEY_B", "LOOK_BACK=KEY_K", "NITRO=KEY_N", "NITRO=GAMEPAD_A",
                                        "STEERING=KEY_LEFT+KEY_RIGHT", "STEERING=GAMEPAD_LEFT_THUMB_X",
                                        "THROTTLE=KEY_UP", "THROTTLE=GAMEPAD_RIGHT_TRIGGER"}));
}

TEST_F(ControlsSaveTest, UnreadableFileIsKeptAsideAndReplaced) {
    std::vector<std::string> told;
    page().keptAside = [&told](const std::string& kept) { told.push_back(kept); };
    dir.write("user/controls.toml", "[DRIVER1\n");
    testing_support::LogCapture log;
    ASSERT_TRUE(page().save());
    const std::string path = userFolder() + "controls.toml";
    EXPECT_EQ(told, std::vector<std::string>{path + ".bad"});
    EXPECT_EQ(log.count("controls: kept the unreadable " + path + " as " + path + ".bad", 3), 1);
    EXPECT_EQ(log.count("controls: ", 2), 1);
    EXPECT_EQ(userText("controls.toml.bad"), "[DRIVER1\n");
    // Nothing could be read from the damaged file, so the new one holds the page's map alone.
    const std::vector<input::ActionMap> maps = saved();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].name, "DRIVER1");

    // A later damage of other bytes gets a copy of its own; the first copy stays.
    dir.write("user/controls.toml", "[UI\n");
    ASSERT_TRUE(page().save());
    EXPECT_EQ(userText("controls.toml.bad"), "[DRIVER1\n");
    EXPECT_EQ(userText("controls.toml.bad-2"), "[UI\n");
    // The same damage again is kept once and told once.
    dir.write("user/controls.toml", "[UI\n");
    ASSERT_TRUE(page().save());
    EXPECT_EQ(told, (std::vector<std::string>{path + ".bad", path + ".bad-2"}));
}

TEST_F(ControlsSaveTest, FailedWriteKeepsTheOldFile) {
    dir.write("user/controls.toml", "[UI]\n");
    const std::filesystem::path user = dir.path() / "user";
    // The replacement's ".new" cannot be made (a folder is in its place, which also holds for
    // the superuser), and the folder is read-only.
    std::filesystem::create_directory(user / "controls.toml.new");
    std::filesystem::permissions(user, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                           std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    bindThrottleToW();
    testing_support::LogCapture log;
    // Held in a variable and checked only after the folder is writable again, so that a failed
    // check cannot leave a folder that the clean-up is unable to empty.
    const bool result = page().save();
    std::filesystem::permissions(user, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_FALSE(result);
    EXPECT_EQ(log.count("controls: cannot write " + userFolder() + "controls.toml", 3), 1);
    EXPECT_EQ(userText(), "[UI]\n");
}

}  // namespace
