// The options played on the real program: the language, the units and the music's volume changed
// on their pages, and a second start of the program showing them kept. On the way the controls
// page shows its rows and binds a key, the wheel page ticks its boxes, and the extras' cheat
// entry dials a code that is taken.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/menu_view_checks.h"
#include "tests/app/play_fixture.h"
#include "views/options.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_windows.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using play_testing::Frame;
using testing_support::LetterColour;
using testing_support::TextPlace;

// At 1280 x 720 the letter font shows its 800 tier at its own size: cells of 3 pixels. The
// controls page is drawn in the program's own font, in cells of its own; a letter is 7 cells high
// and 6 wide with its gap.
constexpr int kCell = 3;
constexpr int kControlsCell = testing_support::kProgramLayoutCell;
constexpr int kControlsLetterHeight = 7 * kControlsCell;
constexpr int kControlsLetterWidth = 6 * kControlsCell;

// Where the text reads in the box of the frame (fractions: left, top, right, bottom).
std::optional<TextPlace> reading(const Frame& frame, const std::string& text, float left = 0, float top = 0,
                                 float right = 1, float bottom = 1, LetterColour colour = LetterColour::white) {
    return testing_support::findScreenText(frame.rgb, frame.width, frame.height, text, kCell, left, top, right, bottom,
                                           colour);
}

// The same on the controls page.
std::optional<TextPlace> controlsReading(const Frame& frame, const std::string& text, float left = 0, float top = 0,
                                         float right = 1, float bottom = 1) {
    return testing_support::findScreenText(frame.rgb, frame.width, frame.height, text, kControlsCell, left, top, right,
                                           bottom);
}

// The controls page's highlight: the blue of its high font ("255 0 180 255"), whose letters pulse
// like every focused button's from the whole blue down to a quarter of it over the page's paper.
constexpr std::array<int, 3> kControlsHigh = {0, 180, 255};
bool highBlue(const std::array<int, 3>& c) {
    const std::optional<float> share =
        testing_support::highlightShare(c, kControlsHigh, testing_support::playableColour("optionscontrols"));
    return share && *share >= testing_support::kLeastHighlightShare;
}

// Pixels of the colour, give or take a little.
int pixelsOf(const Frame& frame, const std::array<int, 3>& colour) {
    return frame.count(0, 0, 1, 1, [&](const std::array<int, 3>& c) {
        for (std::size_t i = 0; i < 3; ++i)
            if (std::abs(c[i] - colour[i]) > 8)
                return false;
        return true;
    });
}

// The frame's band of a text's row, right of the text's first `letters` letters: where the
// controls page shows that row's cells.
int blueRightOf(const Frame& frame, const TextPlace& label, int letters) {
    const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    return frame.count(static_cast<float>(label.x + letters * kControlsLetterWidth) / w,
                       static_cast<float>(label.y - kControlsCell) / h, 1,
                       static_cast<float>(label.y + kControlsLetterHeight + kControlsCell) / h, highBlue);
}

// Three of the main menu's items in English and in the second language, whose captions are the
// English ones in capitals.
const std::pair<const char*, const char*> kMainMenuWords[] = {
    {"Options", "OPTIONS"}, {"Profiles", "PROFILES"}, {"Quit", "QUIT"}};

// Whether the main menu's items all read in English, or all in the second language.
bool mainMenuReads(const Frame& frame, bool english) {
    for (const auto& [word, chosen] : kMainMenuWords)
        if (!reading(frame, english ? word : chosen))
            return false;
    return true;
}

// The main menu once its items read in either language: they slide in one by one when it opens.
Frame settledMainMenu(play_testing::Player& player) {
    return play_testing::shotUntil(player, "mainmenu", [](const Frame& frame) {
        return mainMenuReads(frame, true) || mainMenuReads(frame, false);
    });
}

// The settings file's value of a key, as written ("key = value").
std::string settingOf(const fs::path& settings, const std::string& key) {
    const std::string text = testing_support::readFileText(settings / "settings.toml");
    const std::size_t at = text.find("\n" + key + " = ");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + key.size() + 4;
    return text.substr(from, text.find_first_of(" \n", from) - from);
}

// The controls page's focus read at every share of the pulse, its darkest quarter too, over the
// page's paper; white letters, the paper and the page's orange headings are no focus.
TEST(PlayOptionsControls, TheHighlightsBlueReadsAtEveryShadeOfItsPulse) {
    const std::array<int, 3> paper = testing_support::playableColour("optionscontrols");
    const auto shade = [&](float share) {
        std::array<int, 3> c{};
        for (std::size_t i = 0; i < 3; ++i)
            c[i] = static_cast<int>(std::lround(static_cast<float>(paper[i]) +
                                                share * static_cast<float>(kControlsHigh[i] - paper[i])));
        return c;
    };
    const struct {
        const char* what;
        std::array<int, 3> pixel;
        bool lit;
    } cases[] = {
        {"the whole blue", shade(1), true},
        {"the pulse half way", shade(0.6f), true},
        {"the pulse at its darkest", shade(0.25f), true},
        {"a white letter", {255, 255, 255}, false},
        {"the paper", paper, false},
        {"an orange heading", {232, 106, 23}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(highBlue(c.pixel), c.lit) << c.what;
}

TEST(PlayThrough, OptionsChangeTheLanguageUnitsAndMusicAndASecondStartKeepsThem) {
    SKIP_WITHOUT_DISPLAY();
    const play_testing::PlayFolders folders;
    // Wide enough for the letter font to read at its own size.
    play_testing::PlayRun run = folders.run;
    run.size = "1280x720";
    run.timeoutSeconds = 400;

    play_testing::Frame englishMenu;
    Frame controls, capturing, bound, wheelBefore, wheelAfter, dialled, applied;
    const play_testing::PlayOutcome first =
        play_testing::playProgram(run, play_testing::shotFolder("options"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            englishMenu = settledMainMenu(player);
            player.tap("Down", 3);  // arcade, custom race, career, options
            player.leave("mainmenu", "Return");
            // The game page: the units (fourth row from DONE) to the other one, the language
            // (the last row) to the next one, then DONE.
            player.waitFor("options");
            player.shot("options");
            player.leave("options", "Return");
            player.waitFor("optionsgame");
            player.tap("Down", 3);
            player.tap("Right");
            player.tap("Down", 4);
            player.tap("Right");
            player.shot("optionsgame-changed");
            player.tap("Up", 7);
            player.leave("optionsgame", "Return");
            // Back on the options in the new language; the audio page is the fifth item.
            player.waitFor("options");
            player.shot("options-new-language");
            player.tap("Down", 4);
            player.leave("options", "Return");
            player.waitFor("optionsaudio");
            player.tap("Down");
            player.hold({"Left"}, 1500ms);  // the music slider down
            player.shot("optionsaudio-changed");
            player.tap("Up");
            player.leave("optionsaudio", "Return");
            // The controls page, the second item: its rows, the preset line lit; a key bound to
            // the first row; back leaves it unsaved.
            player.waitFor("options");
            player.tap("Up", 7);
            player.tap("Down");
            player.leave("options", "Return");
            player.waitFor("optionscontrols");
            controls = player.shot("optionscontrols");
            // The page stops waiting for a key after some seconds of the program's time, which a
            // busy machine lets pass while the test looks at the screen: one look, then the key.
            player.tap("Down");
            player.tap("Return");
            capturing = player.shot("optionscontrols-capturing");
            player.hold({"x"}, 300ms);
            player.tap("Down");
            bound = player.shot("optionscontrols-bound");
            player.leave("optionscontrols", "Escape");
            // The wheel page, the sixth item: its tick boxes; the wheel's box ticked, then back.
            player.waitFor("options");
            player.tap("Up", 7);
            player.tap("Down", 5);
            player.leave("options", "Return");
            player.waitFor("optionswheel");
            wheelBefore = player.shot("optionswheel");
            player.tap("Down");
            player.tap("Return");
            wheelAfter = player.shot("optionswheel-ticked");
            player.leave("optionswheel", "Escape");
            player.pass("options", "Escape");
            // The extras' cheat entry, the third item: "ARC." dialled (down from A reaches R
            // sooner) and taken.
            if (!play_testing::openCheats(player))
                return;
            player.tap("Right");
            player.tap("Down", 10);
            player.tap("Right");
            player.tap("Up", 2);
            player.tap("Right");
            player.tap("Down");
            dialled = player.shot("cheats-dialled");
            player.leave("cheats", "Return");
            player.waitFor("msgbox");
            applied = player.shot("cheat-applied");
            player.leave("msgbox", "Return");
            player.pass("cheats", "Escape");
            player.pass("extras", "Escape");
            quitFromMainMenu(player);
        });
    ASSERT_TRUE(first.played);
    ASSERT_EQ(first.failure, "") << first.result.err;
    EXPECT_EQ(first.result.exitCode, 0) << first.result.err;
    EXPECT_EQ(settingOf(run.settings, "language"), std::string("\"") + testing_support::kPlayableLanguage + "\"");
    EXPECT_EQ(settingOf(run.settings, "kph"), "true");
    const std::string music = settingOf(run.settings, "music");
    ASSERT_FALSE(music.empty());
    EXPECT_LT(std::stof(music), game::Options{}.music - 0.3f) << "the slider held left for a second and a half";

    // The controls page: a row an action with its keys, the focus lit where it is, the prompt
    // while a key is awaited, the bound key in its row and the preset become the player's own.
    for (const char* text : {"PRESET", "STEER LEFT", "STEER RIGHT", "ACCELERATE", "HANDBRAKE", "RESET CAR"}) {
        EXPECT_TRUE(controlsReading(controls, text)) << text;
    }
    const std::optional<TextPlace> preset = controlsReading(controls, "PRESET");
    ASSERT_TRUE(preset);
    EXPECT_GT(blueRightOf(controls, *preset, 7), 20) << "the preset line has the focus";
    EXPECT_TRUE(controlsReading(capturing, "PRESS A KEY"));
    EXPECT_TRUE(controlsReading(capturing, "CLASSIC")) << "the preset line, no longer lit";
    const std::optional<TextPlace> steerRight = controlsReading(bound, "STEER RIGHT");
    ASSERT_TRUE(steerRight);
    EXPECT_GT(blueRightOf(bound, *steerRight, 11), 20) << "the second row's key cell has the focus";
    const std::optional<TextPlace> steer = controlsReading(bound, "STEER LEFT");
    ASSERT_TRUE(steer);
    const float rowTop = static_cast<float>(steer->y - kControlsCell) / static_cast<float>(bound.height);
    const float rowBottom =
        static_cast<float>(steer->y + kControlsLetterHeight + kControlsCell) / static_cast<float>(bound.height);
    const float keyLeft = static_cast<float>(steer->x + 11 * kControlsLetterWidth) / static_cast<float>(bound.width);
    EXPECT_TRUE(controlsReading(bound, "X", keyLeft, rowTop, 1, rowBottom)) << "the bound key";
    EXPECT_TRUE(controlsReading(bound, "CUSTOM"));
    EXPECT_EQ(settingOf(run.settings, "preset"), "\"classic\"") << "back keeps the preset";

    // The wheel page's tick boxes: the wheel's box empty, then ticked.
    using testing_support::kTickedColour;
    using testing_support::kUntickedColour;
    EXPECT_GT(pixelsOf(wheelBefore, kTickedColour), 0) << "speed-sensitive steering and force feedback are on";
    EXPECT_GT(pixelsOf(wheelBefore, kUntickedColour), 0) << "the wheel is off";
    EXPECT_GT(pixelsOf(wheelAfter, kTickedColour), pixelsOf(wheelBefore, kTickedColour));
    EXPECT_LT(pixelsOf(wheelAfter, kUntickedColour), pixelsOf(wheelBefore, kUntickedColour));

    // The cheat entry: the dialled letters in their slots left to right, the focused slot lit, and
    // the code taken.
    const std::optional<TextPlace> a = reading(dialled, "A", 0, 0.3f, 0.6f, 0.55f);
    const std::optional<TextPlace> r = reading(dialled, "R", 0, 0.3f, 0.6f, 0.55f);
    const std::optional<TextPlace> c = reading(dialled, "C", 0, 0.3f, 0.6f, 0.55f);
    ASSERT_TRUE(a && r && c) << "the dialled letters";
    EXPECT_LT(a->x, r->x);
    EXPECT_LT(r->x, c->x);
    EXPECT_TRUE(play_testing::cheatSlotLit(dialled, '.')) << "the fourth slot has the focus";
    EXPECT_TRUE(reading(applied, "Cheat applied.", 0.5f, 0.5f)) << "the code is a cheat";

    // The second start speaks the chosen language from the first window on.
    play_testing::Frame secondMenu;
    const play_testing::PlayOutcome second =
        play_testing::playProgram(run, play_testing::shotFolder("options-kept"), [&](play_testing::Player& player) {
            play_testing::reachMainMenu(player);
            secondMenu = settledMainMenu(player);
            quitFromMainMenu(player);
        });
    ASSERT_TRUE(second.played);
    ASSERT_EQ(second.failure, "") << second.result.err;
    EXPECT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_EQ(settingOf(run.settings, "language"), std::string("\"") + testing_support::kPlayableLanguage + "\"");
    EXPECT_EQ(settingOf(run.settings, "kph"), "true");
    EXPECT_EQ(settingOf(run.settings, "music"), music);
    // The main menu's items read in the second language's words, where the first start read
    // them in English.
    EXPECT_TRUE(mainMenuReads(englishMenu, true)) << "the first start's main menu in English";
    EXPECT_TRUE(mainMenuReads(secondMenu, false)) << "the second start's main menu in the chosen language";
    for (const std::string& line : play_testing::errorLines(run.settings))
        ADD_FAILURE() << line;
}

}  // namespace
