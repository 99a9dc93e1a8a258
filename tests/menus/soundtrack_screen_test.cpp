// The soundtrack page on a real front-end window, the real music player and the front-end audio,
// over a music bank of long tones made at test time, on SDL's dummy audio driver.
#include "menus/soundtrack_screen.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/menu_screen_fixture.h"
#include "tests/support/audio_bank.h"
#include "tests/support/media_files.h"
#include "views/front_end_audio.h"
#include "views/music_player.h"

namespace {

using frontend::UiCode;
using Names = std::vector<std::string>;

constexpr float kSongStep = 1.0f / 60;
// Steps of 1/60 s a whole fade takes: 1 / (3.15 / 60) rounded up.
constexpr int kFadeSteps = 20;

class SoundtrackScreenTest : public menu_testing::MenuScreenTest {
protected:
    static void SetUpTestSuite() {
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
        music_ = new testing_support::TempDir;
        const auto folder = music_->path() / "audio/music";
        std::filesystem::create_directories(folder);
        // Songs long enough never to end while a test runs.
        testing_support::makeMedia(
            folder, "music.dsb", "-f lavfi -i sine=frequency=440:duration=60:sample_rate=44100 -ac 2 -c:a libvorbis -f ogg");
        music_->write("audio/music/music.dat",
                      testing_support::writeStreamedBank({{"Song_A", 0, 20}, {"Song_B", 20, 20}, {"song_c", 40, 20}}));
        music_->write("audio/music/music.cfg", "[BeginSS]\nName song_a\nDisplayName \"First Song\"\n[EndSS]\n");
    }
    static void TearDownTestSuite() {
        delete music_;
        music_ = nullptr;
    }

    void SetUp() override {
        MenuScreenTest::SetUp();
        layout("songs", {testing_support::uiElement("Menu", "SONGMENU", 0.1f, 0.1f, 0.5f, 0.8f),
                         testing_support::uiElement("Menu", "TICKMENU", 0.7f, 0.1f, 0.1f, 0.8f)});
        window = open("songs");
    }

    // One menu step as the front end makes it: the window's menus first, then the page.
    int step(UiCode code = UiCode::None) {
        later();
        const bool moved = window->step(code, kSongStep).first;
        return page.step(*window, code, moved, sounds, kSongStep);
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i)
            step();
    }
    Names ticks() { return window->screen->state("TICKMENU").itemTextures; }
    void selectRow(int row) { window->menus->find("SONGMENU")->select(row); }

    static testing_support::TempDir* music_;
    game::Options options;
    play::MusicPlayer player{music_->path().string()};
    play::FrontEndAudio audio{music_->path().string()};
    play::SoundtrackScreen page{options, player, audio, menu_testing::numberedLines(600)};
    std::unique_ptr<play::FrontEndWindow> window;
};

testing_support::TempDir* SoundtrackScreenTest::music_ = nullptr;

TEST_F(SoundtrackScreenTest, SelectingASongSwitchesItOffAndOnKeepingTheOtherNames) {
    ASSERT_EQ(player.tracks.size(), 3u);
    options.soundtracksOff = {"other", "Song_B"};
    page.open(*window);
    EXPECT_EQ(window->screen->state("SONGMENU").items, (Names{"First Song", "Song_B", "song_c", "L552"}));
    EXPECT_EQ(window->screen->state("TICKMENU").items, Names(4));
    EXPECT_EQ(window->menus->find("TICKMENU")->items.size(), 4u);
    EXPECT_EQ(ticks(), (Names{"ui_yes", "ui_no", "ui_yes", ""}));

    EXPECT_EQ(step(UiCode::Select), 0);
    EXPECT_EQ(options.soundtracksOff, (Names{"other", "Song_B", "Song_A"}));
    EXPECT_EQ(ticks(), (Names{"ui_no", "ui_no", "ui_yes", ""}));
    selectRow(1);
    step(UiCode::Select);
    EXPECT_EQ(options.soundtracksOff, (Names{"other", "Song_A"}));
    selectRow(0);
    step(UiCode::Select);
    EXPECT_EQ(options.soundtracksOff, Names{"other"});
    EXPECT_EQ(timesPlayed("CLICK"), 3);

    // The second select on "done" does nothing; the first leaves.
    selectRow(3);
    EXPECT_EQ(step(UiCode::Select2), 0);
    EXPECT_FALSE(page.previewing);
    EXPECT_EQ(player.current, -1);
    EXPECT_EQ(step(UiCode::Select), play::SoundtrackScreen::kDone);

    // Without tracks only "done" is listed, and select leaves.
    play::MusicPlayer silent(dir.path().string());
    play::SoundtrackScreen empty(options, silent, audio, {});
    empty.open(*window);
    EXPECT_EQ(window->screen->state("SONGMENU").items, Names{"DONE"});
    EXPECT_EQ(empty.step(*window, UiCode::Select, false, sounds, kSongStep), play::SoundtrackScreen::kDone);
}

TEST_F(SoundtrackScreenTest, APreviewFadesOverTheMenuMusicAndStopsOnceFadedOut) {
    options.music = 0.8f;
    page.open(*window);
    step(UiCode::Select2);
    EXPECT_EQ(player.current, 0);
    steps(kFadeSteps);
    EXPECT_FLOAT_EQ(page.level, 1.0f);
    EXPECT_FLOAT_EQ(player.volume, 0.8f);
    EXPECT_FLOAT_EQ(audio.musicShare, 0.0f);

    // Moving the selection fades the song out in about 0.32 s, then stops the player.
    step(UiCode::Down);
    steps(kFadeSteps - 2);
    EXPECT_GT(page.level, 0.0f);
    EXPECT_EQ(player.current, 0);
    step();
    EXPECT_EQ(page.level, 0.0f);
    EXPECT_EQ(player.current, -1);
    EXPECT_FLOAT_EQ(audio.musicShare, 1.0f);

    // A song started while another fades out rises from the level reached.
    step(UiCode::Select2);
    steps(kFadeSteps);
    step(UiCode::Up);
    steps(9);
    EXPECT_NEAR(page.level, 1 - 10 * 3.15f / 60, 1e-4f);
    step(UiCode::Select2);  // this step still fades out, then the song starts
    EXPECT_EQ(player.current, 0);
    const float reached = page.level;
    EXPECT_GT(reached, 0.4f);
    step();
    EXPECT_NEAR(page.level, reached + 3.15f / 60, 1e-4f);
    EXPECT_FLOAT_EQ(player.volume, 0.8f * page.level);
}

TEST_F(SoundtrackScreenTest, WithoutMusicVolumeThePreviewIsSilentButTheMenuMusicStillFades) {
    options.music = 0;
    page.open(*window);
    selectRow(2);
    step(UiCode::Select2);
    steps(kFadeSteps);
    EXPECT_EQ(player.current, 2);
    EXPECT_FLOAT_EQ(player.volume, 0.0f);
    EXPECT_FLOAT_EQ(audio.musicShare, 0.0f);
}

TEST_F(SoundtrackScreenTest, LeavingWithBackStillHandsOverTheNewPlaylist) {
    page.open(*window);
    step(UiCode::Select);  // Song_A off
    step(UiCode::Select2);
    steps(3);
    EXPECT_EQ(step(UiCode::Back), play::SoundtrackScreen::kBack);
    EXPECT_EQ(played.back(), "CLICK");
    page.close();
    EXPECT_EQ(player.current, -1);
    EXPECT_FALSE(page.previewing);
    EXPECT_FLOAT_EQ(audio.musicShare, 1.0f);
    std::vector<int> playlist = player.playlist;
    std::sort(playlist.begin(), playlist.end());
    EXPECT_EQ(playlist, (std::vector<int>{1, 2}));
}

}  // namespace
