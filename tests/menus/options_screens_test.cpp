// The options menu and pages on real front-end windows: the language row, toggles undone by
// BACK, sliders, the sound-effects test sound, reflections, the display page's resolutions from
// "display.toml" layers, and the menu entries added for the front end and the pause menu.
#include "menus/options_screens.h"

#include <gtest/gtest.h>

#include "core/game_files.h"
#include "gamedata/port_text.h"
#include "tests/support/menu_screen_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using frontend::UiCode;
using frontend::UiKeys;
using menu_testing::buttonColumn;
using menu_testing::textElement;

// Sixty steps make one second, by which the slider tests below reckon their moves.
constexpr float kOptionsStep = 1.0f / 60;

// The order is that of the column from top to bottom, so the tests count Up and Down presses by
// it; DON_BUT comes last.
const std::vector<std::string> kGameButtons = {"AUTO_BUT", "MAP_BUT",         "UNITS_BUT", "AIDS_BUT",
                                               "DIFF_BUT", "SENSITIVITY_BUT", "VIB_BUT",   "DON_BUT"};
const std::vector<std::string> kGraphicsButtons = {"BRIGHT_BUT", "DETAIL_BUT", "SHADOWS_BUT",
                                                   "REFLECTION_BUT", "MOBLUR_BUT", "GLOW_BUT",
                                                   "DOF_BUT", "RESET_BUT", "DONE_BUT"};

// Works on its own copy of the elements and appends one text element for each id, where a page
// writes a row's value.
std::vector<assets::UiElement> withTexts(std::vector<assets::UiElement> elements,
                                         const std::vector<std::string>& texts) {
    for (const std::string& id : texts)
        elements.push_back(textElement(id));
    return elements;
}

assets::Language namedLanguage(const std::string& id, const std::string& name) {
    assets::Language language;
    language.id = id;
    language.name = name;
    language.label = name + " LABEL";
    return language;
}

// Gives the tests bare layouts with the ids the pages look for, and an OptionsScreens that works
// on the options record below. A test opens a window, calls openPage on it and drives it through
// step(), then reads the options, the texts, the sounds played and the count of changes.
class OptionsScreensTest : public menu_testing::MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        layout("optgame", withTexts(buttonColumn(kGameButtons),
                                    {"AUTO", "MAP", "UNITS", "AIDS", "DIFF", "STEERING", "VIB", "VIB_ICON"}));
        layout("optaudio",
               withTexts(buttonColumn({"MUSIC_BUT", "SFX_BUT", "SPEECH_BUT", "PLAYLIST", "DON_BUT"}),
                         {"MUSIC", "SFX", "SPEECH"}));
        // The graphics window's rows sit in the bands the display page rearranges.
        std::vector<assets::UiElement> graphics = buttonColumn(kGraphicsButtons);
        const float tops[] = {0.2f, 0.3f, 0.4f, 0.45f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
        // The loop runs over the buttons, so tops needs an entry for each id in kGraphicsButtons,
        // in the same order.
        for (std::size_t i = 0; i < graphics.size(); ++i)
            graphics[i].y = tops[i];
        layout("optgraphics", withTexts(graphics, {"BRIGHT", "DETAIL", "SHADOWS", "REFLECTION", "MOBLUR", "GLOW",
                                                   "DOF", "TITLE"}));
        layout("optwheel", withTexts(buttonColumn({"STEERINGWHEEL_BUT", "SPEEDSENSITIVE_BUT", "FORCE_BUT",
                                                   "STRENGTH_BUT", "SENSITIVITY_BUT", "DONE_BUT"}),
                                     {"TICK_STEERINGWHEEL", "TICK_SPEED", "TICK_FORCE", "STRENGTH", "SENSITIVITY"}));
        // BACKMENU has one item for each of MENU's five, with plain letters as actions, so that a
        // test can see which of them was copied for an added entry.
        layout("optmenu", {menu_testing::menuElement("MENU", {"game", "control", "graph", "audio", "back"}),
                           menu_testing::menuElement("BACKMENU", {"a", "b", "c", "d", "e"})},
               {"GAME", "CONTROLS", "GRAPHICS", "AUDIO", "BACK"});
    }

    // Runs one frame of a page. code is a single press, which moves the focus, changes a choice or
    // leaves; keys are those held down, which move a slider by the time given. The result is 0
    // while the page stays, or kDone, kBack or kPlaylist.
    int step(const std::string& kind, play::FrontEndWindow& window, UiCode code, UiKeys keys = {}) {
        later();
        return screens.stepPage(kind, window, code, keys, kOptionsStep, sounds);
    }
    std::string text(play::FrontEndWindow& window, const std::string& id) { return window.screen->state(id).text; }

    game::Options options;
    // Each line is L and its own number, so an expected "L179" tells which line was asked for;
    // 2000 reaches past 1975, the highest number used here.
    std::vector<std::string> lines = menu_testing::numberedLines(2000);
    int changes = 0;
    // Declared after options, lines and changes, since it is built from the first two and its
    // callback counts in the third. What a page changes shows up in options itself.
    play::OptionsScreens screens{options, lines, [this] { ++changes; }};
};

TEST_F(OptionsScreensTest, TheLanguageRowOffersTheInstalledLanguagesOrDisappears) {
    // One language: shown, but left and right do nothing and are silent.
    screens.languages = {assets::englishLanguage()};
    auto window = open("optgame");
    screens.openPage("optionsgame", *window);
    EXPECT_TRUE(screens.focus->focused("DON_BUT"));
    // The page turns the VIB row into the language row: VIB_BUT carries the caption and VIB the
    // name of the language in use.
    EXPECT_EQ(text(*window, "VIB_BUT"), "LANGUAGE");
    EXPECT_EQ(text(*window, "VIB"), "ENGLISH");
    EXPECT_EQ(text(*window, "DIFF"), "L179");
    EXPECT_EQ(text(*window, "UNITS"), "L1494");
    step("optionsgame", *window, UiCode::Up);
    ASSERT_TRUE(screens.focus->focused("VIB_BUT"));
    played.clear();
    for (UiCode code : {UiCode::Left, UiCode::Right})
        EXPECT_EQ(step("optionsgame", *window, code), 0);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(changes, 0);

    // Two languages: right steps to the next, wrapping, and DONE hands it to the options.
    screens.languages = {assets::englishLanguage(), namedLanguage("german", "DEUTSCH")};
    // Opened again so that the page takes in the new list.
    screens.openPage("optionsgame", *window);
    step("optionsgame", *window, UiCode::Up);
    step("optionsgame", *window, UiCode::Right);
    EXPECT_EQ(screens.language, "german");
    EXPECT_EQ(text(*window, "VIB"), "DEUTSCH");
    // From german, Right wraps to english and Left wraps back to german; Down then leads to
    // DON_BUT, where the choice is handed over.
    step("optionsgame", *window, UiCode::Right);
    step("optionsgame", *window, UiCode::Left);
    step("optionsgame", *window, UiCode::Down);
    EXPECT_EQ(step("optionsgame", *window, UiCode::Select), play::OptionsScreens::kDone);
    EXPECT_EQ(options.language, "german");

    // None: every "VIB" element goes, and the focus wraps between the first row and DONE.
    screens.languages.clear();
    auto bare = open("optgame");
    screens.openPage("optionsgame", *bare);
    for (const char* id : {"VIB_BUT", "VIB", "VIB_ICON"})
        EXPECT_FALSE(bare->screen->visible(id)) << id;
    step("optionsgame", *bare, UiCode::Down);
    EXPECT_TRUE(screens.focus->focused("AUTO_BUT"));
    step("optionsgame", *bare, UiCode::Up);
    EXPECT_TRUE(screens.focus->focused("DON_BUT"));
}

TEST_F(OptionsScreensTest, GameTogglesTakeEffectAtOnceAndBackRestoresThemAll) {
    auto window = open("optgame");
    screens.openPage("optionsgame", *window);
    step("optionsgame", *window, UiCode::Down);  // without languages DONE wraps to the first row
    ASSERT_TRUE(screens.focus->focused("AUTO_BUT"));
    step("optionsgame", *window, UiCode::Right);  // automatic gears off
    // Four rows down from AUTO_BUT: MAP_BUT, UNITS_BUT, AIDS_BUT, DIFF_BUT.
    for (int i = 0; i < 4; ++i)
        step("optionsgame", *window, UiCode::Down);
    ASSERT_TRUE(screens.focus->focused("DIFF_BUT"));
    step("optionsgame", *window, UiCode::Left);
    EXPECT_EQ(options.aiDifficulty, 1);
    EXPECT_FALSE(options.autoGears);
    EXPECT_EQ(text(*window, "DIFF"), "L1975");
    EXPECT_EQ(text(*window, "AUTO"), "L106");
    EXPECT_EQ(changes, 2);

    // The steering slider reaches the options only on DONE, so BACK drops it too.
    step("optionsgame", *window, UiCode::Down);
    step("optionsgame", *window, UiCode::None, UiKeys{.right = true});
    EXPECT_FLOAT_EQ(options.steeringSensitivity, 0.5f);
    EXPECT_EQ(step("optionsgame", *window, UiCode::Back), play::OptionsScreens::kBack);
    EXPECT_EQ(options, game::Options{});
    // BACK restores both toggles in one go, so it adds a single call to the two that the toggles
    // made.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(played.back(), "CLICK");
}

TEST_F(OptionsScreensTest, SlidersMoveHalfARangeASecondAndTheEffectsSliderTestsItsVolume) {
    auto window = open("optaudio");
    options.music = 0.2f;
    screens.openPage("optionsaudio", *window);
    ASSERT_TRUE(screens.focus->focused("MUSIC_BUT"));
    // Sixty steps at half the range a second: 0.2 + 60 * 0.5 / 60 = 0.7.
    for (int i = 0; i < 60; ++i)
        step("optionsaudio", *window, UiCode::None, UiKeys{.right = true});
    EXPECT_NEAR(options.music, 0.7f, 1e-4f);
    EXPECT_NEAR(window->screen->state("MUSIC").value, 0.7f, 1e-4f);
    step("optionsaudio", *window, UiCode::None, UiKeys{.left = true, .right = true});  // both: no move
    EXPECT_NEAR(options.music, 0.7f, 1e-4f);
    for (int i = 0; i < 60; ++i)
        step("optionsaudio", *window, UiCode::None, UiKeys{.right = true});
    EXPECT_FLOAT_EQ(options.music, 1.0f);
    // 60 + 1 + 60: the step with both keys held counts, and so do those after music has stopped at
    // 1.0, where the second run would have led to 1.2.
    EXPECT_EQ(changes, 121);  // the volumes follow every step

    options.sfx = 0.5f;
    // Opening takes the snapshot that BACK restores, now with music 1.0 and sfx 0.5; the 0.2 of
    // the first opening no longer counts.
    screens.openPage("optionsaudio", *window);
    step("optionsaudio", *window, UiCode::Down);
    played.clear();
    for (int i = 0; i < 12; ++i)
        step("optionsaudio", *window, UiCode::None, UiKeys{.right = true});
    EXPECT_NEAR(options.sfx, 0.6f, 1e-4f);
    // Twelve steps, a fifth of a second in which sfx climbs from 0.5 to 0.6, play the test sound
    // once and not at each step.
    EXPECT_EQ(played, std::vector<std::string>{"Warning"});

    EXPECT_EQ(step("optionsaudio", *window, UiCode::Back), play::OptionsScreens::kBack);
    EXPECT_FLOAT_EQ(options.music, 1.0f);  // the snapshot of the second opening
    EXPECT_FLOAT_EQ(options.sfx, 0.5f);
    // BACK has left the focus on SFX_BUT, so two presses down pass SPEECH_BUT and reach PLAYLIST.
    step("optionsaudio", *window, UiCode::Down);
    step("optionsaudio", *window, UiCode::Down);
    EXPECT_EQ(step("optionsaudio", *window, UiCode::Select), play::OptionsScreens::kPlaylist);
}

TEST_F(OptionsScreensTest, GraphicsReflectionsWrapDetailWaitsForDoneAndResetRestoresDefaults) {
    auto window = open("optgraphics");
    options.reflections = 0;
    screens.openPage("optionsgraphics", *window);
    EXPECT_EQ(text(*window, "RESET_BUT"), "L1609");
    auto focusOn = [&](const char* id) {
        screens.focus->focus(id);
        screens.showFocus(*window);
    };
    focusOn("REFLECTION_BUT");
    // The modes run from 0 to 3: left of 0 is 3, and right of 3 is 0 again.
    step("optionsgraphics", *window, UiCode::Left);
    EXPECT_EQ(options.reflections, 3);
    EXPECT_EQ(text(*window, "REFLECTION"), "L1489");
    step("optionsgraphics", *window, UiCode::Right);
    EXPECT_EQ(options.reflections, 0);

    focusOn("DETAIL_BUT");
    step("optionsgraphics", *window, UiCode::None, UiKeys{.left = true});
    // The new detail waits in screens.detail until DONE, while the brightness changed below
    // reaches the options at once.
    EXPECT_FLOAT_EQ(options.trackDetail, 0.75f);
    focusOn("BRIGHT_BUT");
    step("optionsgraphics", *window, UiCode::None, UiKeys{.right = true});
    EXPECT_GT(options.brightness, 0.5f);
    focusOn("DONE_BUT");
    EXPECT_EQ(step("optionsgraphics", *window, UiCode::Select), play::OptionsScreens::kDone);
    EXPECT_LT(options.trackDetail, 0.75f);

    focusOn("SHADOWS_BUT");
    step("optionsgraphics", *window, UiCode::Right);
    EXPECT_FALSE(options.shadows);
    focusOn("RESET_BUT");
    // The result 0 means that RESET keeps the page open, with the defaults already in place.
    EXPECT_EQ(step("optionsgraphics", *window, UiCode::Select), 0);
    EXPECT_TRUE(options.shadows);
    EXPECT_EQ(options.reflections, 2);
    EXPECT_FLOAT_EQ(options.brightness, 0.5f);
    // Detail is checked where the page holds it, as the options take it over only on DONE.
    EXPECT_FLOAT_EQ(screens.detail, 0.75f);
}

TEST_F(OptionsScreensTest, WheelChangesReachTheOptionsOnlyOnDone) {
    auto window = open("optwheel");
    screens.openPage("optionswheel", *window);
    ASSERT_TRUE(screens.focus->focused("DONE_BUT"));
    EXPECT_EQ(window->screen->state("TICK_STEERINGWHEEL").texture, "UI_TICKBOX_NO");
    while (!screens.focus->focused("STEERINGWHEEL_BUT"))
        step("optionswheel", *window, UiCode::Up);
    step("optionswheel", *window, UiCode::Select);
    EXPECT_EQ(window->screen->state("TICK_STEERINGWHEEL").texture, "UI_TICKBOX_YES");
    EXPECT_FALSE(options.useWheel);
    EXPECT_EQ(step("optionswheel", *window, UiCode::Back), play::OptionsScreens::kBack);
    EXPECT_FALSE(options.useWheel);

    // Opening again must read the options afresh. Had the tick from before BACK survived, the one
    // Select below would clear it and useWheel would end up false.
    screens.openPage("optionswheel", *window);
    screens.focus->focus("STEERINGWHEEL_BUT");
    step("optionswheel", *window, UiCode::Select);
    screens.focus->focus("DONE_BUT");
    EXPECT_EQ(step("optionswheel", *window, UiCode::Select), play::OptionsScreens::kDone);
    EXPECT_TRUE(options.useWheel);
    // The one call is from DONE: the ticks make none, nor does BACK, which had nothing in the
    // options to undo.
    EXPECT_EQ(changes, 1);
}

// Sets up the display page with a short list of resolutions, one text of its own and a mod whose
// display.toml does not parse, on a desktop of 1920 by 1080.
class OptionsDisplayTest : public OptionsScreensTest {
protected:
    void SetUp() override {
        OptionsScreensTest::SetUp();
        // Texts loaded by an earlier test could otherwise stand in for strings.toml from the
        // layers set below.
        assets::resetPortTexts();
        const auto program = dir.path() / "program";
        // Two entries are usable here. 2560x1440 is larger than the desktop, "big" is no size,
        // -5x10 has a negative width, and 99999999999 does not fit the 32-bit integers in which
        // modes are compared.
        dir.write("program/config/display.toml",
                  "resolutions = [\"800x600\", \"2560x1440\", \"big\", \"1024x768\", \"-5x10\", \"99999999999x2\"]\n");
        dir.write("program/config/strings.toml", "[english]\n\"display.fullscreen\" = \"FULL\"\n");
        dir.write("broken/config/display.toml", "resolutions = [\n");
        core::Mod broken;
        broken.id = "broken";
        broken.folder = (dir.path() / "broken").string();
        core::setLayers({program.string(), {broken}});
        screens.desktopWidth = 1920;
        screens.desktopHeight = 1080;
    }
    void TearDown() override {
        OptionsScreensTest::TearDown();
        assets::resetPortTexts();
    }
    testing_support::LogCapture log;
};

TEST_F(OptionsDisplayTest, ResolutionsFitTheDesktopAndTheCurrentSizeIsChosen) {
    auto window = open("optgraphics");
    screens.openPage("optionsdisplay", *window);
    using Mode = std::pair<std::int32_t, std::int32_t>;
    // The file gives 800x600 and 1024x768. 1920x1080 is the desktop's own size, and 1280x720 is
    // the current size, used while the record names none. The modes run from small to large.
    EXPECT_EQ(screens.modes, (std::vector<Mode>{{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}}));
    EXPECT_EQ(screens.modeIndex, 2u);
    EXPECT_EQ(text(*window, "SHADOWS"), "1280 X 720");
    // A text with no entry in strings.toml comes out as its key, which shows that the page asked
    // for the right one.
    EXPECT_EQ(text(*window, "REFLECTION"), "display.window");
    EXPECT_EQ(text(*window, "TITLE"), "display.title");
    EXPECT_EQ(log.count("broken: config/display.toml", 3), 1);

    // The graphics rows were rearranged once: brightness off screen, shadows moved up.
    EXPECT_GT(window->screen->window.find("BRIGHT_BUT")->y, 1.0f);
    // Moved from 0.4 up to 0.246. If the reopening below moved it a second time, it would end at
    // 0.092.
    EXPECT_NEAR(window->screen->window.find("SHADOWS_BUT")->y, 0.4f - 0.154f, 1e-5f);
    EXPECT_NEAR(window->screen->window.find("DONE_BUT")->y, 0.9f, 1e-5f);
    EXPECT_NEAR(window->screen->window.find("RESET_BUT")->y, 0.8f - 0.36f, 1e-5f);
    screens.openPage("optionsdisplay", *window);
    EXPECT_NEAR(window->screen->window.find("SHADOWS_BUT")->y, 0.4f - 0.154f, 1e-5f);

    // DONE without a change is no display change, though the record now names the size.
    ASSERT_TRUE(screens.focus->focused("DONE_BUT"));
    EXPECT_EQ(step("optionsdisplay", *window, UiCode::Select), play::OptionsScreens::kDone);
    EXPECT_FALSE(screens.displayChanged);
    EXPECT_EQ(options.width, 1280);

    // Full screen uses the desktop's size: the resolution row refuses.
    screens.openPage("optionsdisplay", *window);
    step("optionsdisplay", *window, UiCode::Up);
    ASSERT_TRUE(screens.focus->focused("MOBLUR_BUT"));
    // Going up from DONE_BUT, the rows are MOBLUR_BUT, then REFLECTION_BUT for window or full
    // screen, then SHADOWS_BUT for the size.
    step("optionsdisplay", *window, UiCode::Up);
    step("optionsdisplay", *window, UiCode::Right);
    EXPECT_TRUE(screens.fullscreen);
    EXPECT_EQ(text(*window, "REFLECTION"), "FULL");
    // The row shows the desktop's size while modeIndex stays 2, so the size chosen for the window
    // is not lost.
    EXPECT_EQ(text(*window, "SHADOWS"), "1920 X 1080");
    step("optionsdisplay", *window, UiCode::Up);
    ASSERT_TRUE(screens.focus->focused("SHADOWS_BUT"));
    played.clear();
    step("optionsdisplay", *window, UiCode::Left);
    EXPECT_EQ(played, std::vector<std::string>{"NO"});
    EXPECT_EQ(screens.modeIndex, 2u);

    // Windowed, left from the first size wraps to the last; DONE applies it.
    step("optionsdisplay", *window, UiCode::Down);
    step("optionsdisplay", *window, UiCode::Left);
    step("optionsdisplay", *window, UiCode::Up);
    // The index goes from 2 to 1, to 0, then around to 3, the last.
    for (int i = 0; i < 3; ++i)
        step("optionsdisplay", *window, UiCode::Left);
    EXPECT_EQ(text(*window, "SHADOWS"), "1920 X 1080");
    // Up from the first row wraps to DONE_BUT.
    step("optionsdisplay", *window, UiCode::Up);
    EXPECT_EQ(step("optionsdisplay", *window, UiCode::Select), play::OptionsScreens::kDone);
    EXPECT_TRUE(screens.displayChanged);
    EXPECT_EQ(options.width, 1920);
    EXPECT_EQ(options.height, 1080);
}

TEST_F(OptionsScreensTest, TheMenuGainsItsPagesForTheFrontEndAndLosesControlsAndDisplayInARace) {
    using Actions = std::vector<std::string>;
    const auto actions = [](play::FrontEndWindow& window) {
        Actions result;
        for (const frontend::MenuItem& item : window.menus->find("MENU")->items)
            result.push_back(item.action);
        return result;
    };

    auto front = open("optmenu");
    screens.openMenu(*front, false);
    EXPECT_EQ(actions(*front), (Actions{"game", "control", "graph", "display", "audio", "wheel", "voice", "back"}));
    EXPECT_EQ(front->screen->state("MENU").items,
              (Actions{"GAME", "L21", "GRAPHICS", play::OptionsScreens::displayText("menu"), "AUDIO", "L1677", "L1914", "BACK"}));
    EXPECT_EQ(front->menus->find("BACKMENU")->items.size(), 8u);
    // An added item copies the one before it: display follows graph and doubles c, while wheel and
    // voice follow audio and give two more d. BACKMENU so keeps step with the eight items of MENU.
    EXPECT_EQ(front->screen->menuActions("BACKMENU"), (Actions{"a", "b", "c", "c", "d", "d", "d", "e"}));
    screens.openMenu(*front, false);  // prepared once
    EXPECT_EQ(actions(*front).size(), 8u);

    auto pause = open("optmenu");
    screens.openMenu(*pause, true);
    EXPECT_EQ(actions(*pause), (Actions{"game", "graph", "audio", "wheel", "voice", "back"}));
    EXPECT_EQ(pause->screen->state("MENU").items, (Actions{"GAME", "GRAPHICS", "AUDIO", "L1677", "L1914", "BACK"}));
    // MENU loses control and gains wheel and voice, 5 - 1 + 2 = 6; BACKMENU only gains the two, 5
    // + 2 = 7.
    EXPECT_EQ(pause->menus->find("BACKMENU")->items.size(), 7u);
}

TEST_F(OptionsScreensTest, TheShippedDisplayListAndTextsServeTheDisplayPage) {
    core::setLayers({TARNVALE_SOURCE_TREE, {}});
    assets::resetPortTexts();
    testing_support::LogCapture log;
    screens.desktopWidth = 1920;
    screens.desktopHeight = 1080;
    auto window = open("optgraphics");
    screens.openPage("optionsdisplay", *window);
    EXPECT_GT(screens.modes.size(), 4u);
    for (const auto& [width, height] : screens.modes)
        EXPECT_TRUE(width <= 1920 && height <= 1080) << width << "x" << height;
    EXPECT_FALSE(log.has("display.toml"));
    // displayText gives back the key when there is no text, so a result other than "display.menu"
    // and the like proves that the entry is there.
    for (const char* name : {"menu", "title", "resolution", "mode", "widescreen", "fullscreen", "window"})
        EXPECT_NE(play::OptionsScreens::displayText(name), std::string("display.") + name);
    // OptionsDisplayTest does this in its TearDown; this test runs on the plain fixture and drops
    // the shipped texts itself.
    assets::resetPortTexts();
}

}  // namespace
