// The menus' sound and the music player on their own mixers, over banks built in code with
// tones made by ffmpeg at test time, on SDL's dummy audio driver.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/audio_bank.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "views/front_end_audio.h"
#include "views/music_player.h"

namespace {

using testing_support::TempDir;

// Writes one [BeginSS] block per pair, in the order given. The first of a pair is the name a test
// plays the sound by, the second the sample it takes from the bank beside it.
std::string soundList(const std::vector<std::pair<std::string, std::string>>& sounds) {
    std::string text;
    for (const auto& [name, sample] : sounds)
        text += "[BeginSS]\nName " + name + "\nSample " + sample + "\n[EndSS]\n";
    return text;
}

// The suite shares one game folder, made once in SetUpTestSuite. A test that needs damaged or
// missing files works on a folder of its own, because a change to this one would reach the tests
// that run later.
class MenuAudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new TempDir;
        const auto& root = game_->path();
        const std::vector<std::int16_t> second(22050, 1000);
        game_->write("audio/ui/ui/ui.dat",
                     testing_support::writeSampleBank({{"click_s", 22050, 1, second}, {"select_s", 22050, 1, second}}));
        // The names mix upper and lower case because the tests ask for "CLICK" and "select". The
        // bank above has no "missing_s", so "ghost" is the entry that must be skipped.
        game_->write("audio/ui/ui/ui.cfg",
                     soundList({{"Click", "click_s"}, {"SELECT", "select_s"}, {"ghost", "missing_s"}}));
        game_->write("audio/ui/music1/music1.dat", testing_support::writeSampleBank({{"m1", 22050, 1, second}}));
        game_->write("audio/ui/music1/music1.cfg", soundList({{"music1", "m1"}}));
        // Three tones of 0.3 s one after the other, as the banks' data files hold their songs.
        const std::string tones =
            "-f lavfi -i sine=frequency=440:duration=0.9:sample_rate=44100 -ac 2 -c:a libvorbis -f ogg";
        // ffmpeg does not create the folders of its output, so they have to exist before makeMedia
        // runs.
        std::filesystem::create_directories(root / "audio/speech/uie");
        std::filesystem::create_directories(root / "audio/music");
        testing_support::makeMedia(root / "audio/music", "music.dsb", tones);
        // Speech lines long enough that one plays on while a test looks at it, however busy the
        // machine: the device's thread plays them in real time.
        testing_support::makeMedia(root / "audio/speech/uie", "uie.dsb",
                                   "-f lavfi -i sine=frequency=440:duration=20:sample_rate=44100 -ac 2 -c:a libvorbis -f ogg");
        // The two lines halve the 20 s tone: Hello runs from 0 to 10 s, bye from 10 to 20 s.
        game_->write("audio/speech/uie/uie.dat", testing_support::writeStreamedBank({{"Hello", 0, 10}, {"bye", 10, 10}}));
        game_->write("audio/music/music.dat",
                     testing_support::writeStreamedBank({{"Song_A", 0, 0.3f}, {"Song_B", 0.3f, 0.3f}, {"song_c", 0.6f, 0.3f}}));
        // Only one song gets a display name, and its name here differs in case from the bank's
        // "Song_A". Its title therefore shows a match that ignores case, while the other songs
        // fall back to their own names.
        game_->write("audio/music/music.cfg", "[BeginSS]\nName song_a\nDisplayName \"First Song\"\n[EndSS]\n");
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    // The hint must stand before a test builds its player, and it is set for each test because one
    // of them changes it.
    void SetUp() override { SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE); }

    static std::string folder() { return game_->path().string(); }

    // Calls update until it reports an end; false when the song stopped without one.
    static bool waitForEnd(play::MusicPlayer& player) {
        bool ended = false;
        testing_support::waitUntil([&] {
            ended = player.update();
            return ended || !player.voice;
        });
        return ended;
    }

    static TempDir* game_;
};

TempDir* MenuAudioTest::game_ = nullptr;

TEST_F(MenuAudioTest, InterfaceSoundsAreFoundIgnoringCaseAndOneMusicVoicePlays) {
    play::FrontEndAudio audio(folder());
    ASSERT_TRUE(audio.output->active());
    EXPECT_EQ(audio.sounds.size(), 3u);  // click, select and music1; the missing sample is skipped
    audio.play("CLICK");
    EXPECT_TRUE(audio.mixer.playing(1));  // voice ids count from 1
    audio.play("nothing");
    audio.startMusic();
    // The click took id 1 and the unknown name took none, so the music gets 2. Starting it again
    // must keep that voice instead of adding another.
    EXPECT_EQ(audio.musicVoice, 2u);
    audio.startMusic();
    EXPECT_EQ(audio.musicVoice, 2u);
    audio.setMusicShare(0);
    EXPECT_TRUE(audio.mixer.playing(audio.musicVoice));
    audio.setMusicShare(1);
    audio.stopMusic();
    EXPECT_FALSE(audio.mixer.playing(2));
    audio.startMusic();
    // Ids are not reused: the next voice is 3 although 2 has stopped.
    EXPECT_EQ(audio.musicVoice, 3u);

    audio.playStoppable("select");
    // Copied because the next call sets stoppableVoice to 0, and the old id is needed to see that
    // its voice ended.
    const unsigned stoppable = audio.stoppableVoice;
    EXPECT_TRUE(audio.mixer.playing(stoppable));
    audio.playStoppable("");
    EXPECT_FALSE(audio.mixer.playing(stoppable));
    EXPECT_EQ(audio.stoppableVoice, 0u);

    audio.playMovieSound(nullptr);
    EXPECT_EQ(audio.movieSound, 0u);
}

TEST_F(MenuAudioTest, SpeechPlaysByIndexAndName) {
    play::FrontEndAudio audio(folder());
    testing_support::LogCapture log;
    // The letter completes both folder and file name: "e" gives audio/speech/uie/uie and "g",
    // further down, audio/speech/uig/uig.
    audio.loadSpeech(folder(), "e");
    ASSERT_EQ(audio.lines.size(), 2u);
    EXPECT_EQ(audio.lines[0].name, "hello");
    EXPECT_TRUE(log.has("front-end speech: 2 lines", 1));
    EXPECT_TRUE(audio.playSpeech("HELLO"));
    EXPECT_TRUE(audio.speechPlaying());
    EXPECT_FALSE(audio.playSpeech("nobody"));
    EXPECT_TRUE(audio.speechPlaying());  // the line goes on
    // An index outside 0..1 stops the line being spoken, whereas the unknown name above left it
    // playing.
    EXPECT_FALSE(audio.playSpeech(-1));
    EXPECT_FALSE(audio.speechPlaying());
    EXPECT_FALSE(audio.playSpeech(2));

    audio.loadSpeech(folder(), "g");
    EXPECT_TRUE(audio.lines.empty());
    EXPECT_TRUE(log.has("front-end speech: no speech bank audio/speech/uig/uig", 2));
}

TEST_F(MenuAudioTest, MissingAndDamagedBanksAreLoggedWithTheirPrefix) {
    TempDir other;
    other.write("audio/ui/music1/music1.dat", std::vector<unsigned char>{1, 2, 3});
    other.write("audio/ui/music1/music1.cfg", soundList({{"music1", "m1"}}));
    other.write("audio/music/music.dat", std::vector<unsigned char>{0, 0, 0, 0});
    other.write("audio/music/music.cfg", std::string());
    other.write("audio/music/music.dsb", std::string());
    testing_support::LogCapture log;
    {
        play::FrontEndAudio audio(other.path().string());
        EXPECT_TRUE(audio.sounds.empty());
        play::MusicPlayer music(other.path().string());
        EXPECT_TRUE(music.tracks.empty());
        music.next();
        EXPECT_EQ(music.current, -1);
    }
    EXPECT_EQ(log.count("front-end sounds: no bank audio/ui/ui/ui", 2), 1);
    EXPECT_EQ(log.count("front-end sounds: audio/ui/music1/music1.dat", 2), 1);
    EXPECT_EQ(log.count("music: audio/music/music.dat", 2), 1);
    log.clear();
    {
        TempDir empty;
        play::MusicPlayer music(empty.path().string());
    }
    EXPECT_EQ(log.count("music: no music bank", 2), 1);
}

TEST_F(MenuAudioTest, MusicPlaysThePlaylistAndReportsEachEndOnce) {
    play::MusicPlayer music(folder());
    ASSERT_EQ(music.tracks.size(), 3u);
    EXPECT_EQ(music.tracks[0].title, "First Song");
    EXPECT_EQ(music.tracks[1].title, "Song_B");
    EXPECT_FLOAT_EQ(music.tracks[2].start, 0.6f);
    ASSERT_EQ(music.playlist.size(), 3u);
    EXPECT_FALSE(music.update());

    music.next();
    // Compared through the playlist, so the check holds for whatever order it has. The first
    // next() goes to the second entry, not the first.
    EXPECT_EQ(music.current, music.playlist[1]);
    music.setVolume(0.5f);
    music.setPaused(true);
    // A paused voice still counts as playing, so a pause is not taken for the end of the song.
    EXPECT_TRUE(music.mixer.playing(music.voice));
    music.setPaused(false);
    EXPECT_TRUE(waitForEnd(music));
    EXPECT_EQ(music.current, -1);
    EXPECT_FALSE(music.update());

    music.setPlaylist({"song_a", "Song_B"});
    // The names given are the songs to leave out. "song_a" does not match "Song_A", so only Song_B
    // goes and two of the three stay.
    EXPECT_EQ(music.playlist.size(), 2u);  // names match exactly
    music.setPlaylist({"Song_A", "Song_B", "song_c"});
    music.play(1);
    // All three songs are left out by now, so next() has nowhere to go and current becomes -1.
    music.next();
    EXPECT_EQ(music.current, -1);
    music.play(0);
    music.play(-1);
    EXPECT_EQ(music.voice, 0u);
    music.play(3);
    EXPECT_EQ(music.current, -1);
}

TEST_F(MenuAudioTest, ASongThatCannotBeDecodedEndsTheMusic) {
    TempDir broken;
    std::filesystem::copy(game_->path() / "audio", broken.path() / "audio", std::filesystem::copy_options::recursive);
    // The track list in music.dat stays valid, so the player still knows Song_B and fails only
    // when it decodes the sound.
    broken.write("audio/music/music.dsb", std::string("not a sound file"));
    testing_support::LogCapture log;
    play::MusicPlayer music(broken.path().string());
    music.play(1);
    EXPECT_FALSE(waitForEnd(music));
    testing_support::waitUntil([&] {
        music.update();
        return !music.voice;
    });
    EXPECT_EQ(log.count("music: cannot decode Song_B", 2), 1);
}

TEST_F(MenuAudioTest, WithoutAnAudioDeviceNothingThrows) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    EXPECT_NO_THROW({
        play::FrontEndAudio audio(folder());
        EXPECT_FALSE(audio.output->active());
        audio.loadSpeech(folder(), "e");
        audio.play("click");
        audio.startMusic();
        EXPECT_FALSE(audio.playSpeech(0));
        play::MusicPlayer music(folder());
        music.next();
        EXPECT_FALSE(music.update());
    });
    // The hint is process-wide. EXPECT_NO_THROW catches an exception, so this line is reached even
    // when the block throws.
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
}

}  // namespace
