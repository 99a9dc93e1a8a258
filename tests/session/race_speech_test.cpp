// Race speech over a streamed bank built in code, its data file three tones made by ffmpeg, heard
// through SDL's disk audio driver.
#include "session/race_speech.h"

#include "tests/support/audio_bank.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_search.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr double kSpeechRate = 48000;
constexpr double kSpeechLine = 0.25;  // seconds per line
constexpr double kSpeechTones[] = {500, 1100, 1700};
constexpr double kSpeechHeard = 0.05;  // the tones play at 1/8

std::vector<unsigned char> raceSpeechBank(int count) {
    std::vector<testing_support::StreamedSong> songs;
    for (int i = 0; i < count; ++i)
        songs.push_back({"Line" + std::to_string(i), static_cast<float>(i * kSpeechLine), static_cast<float>(kSpeechLine)});
    return testing_support::writeStreamedBank(songs);
}

class RaceSpeechTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new testing_support::TempDir;
        const auto folder = game_->path() / "audio/speech/racee";
        std::filesystem::create_directories(folder);
        std::string tones;
        for (double f : kSpeechTones)
            tones += "-f lavfi -i sine=frequency=" + std::to_string(static_cast<int>(f)) +
                     ":duration=0.25:sample_rate=48000 ";
        tones += "-filter_complex [0][1][2]concat=n=3:v=0:a=1 -ac 2 -c:a pcm_s16le -f wav";
        testing_support::makeMedia(folder, "racee.dsb", tones);
        game_->write("audio/speech/racee/racee.dat", raceSpeechBank(3));
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override { SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE); }
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    }

    // Plays through the disk driver into `file`.
    void useDisk(const std::filesystem::path& file) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    }

    // Updates the speech every few milliseconds of real time for `seconds`.
    static void run(play::RaceSpeech& speech, double seconds) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            speech.update(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    }

    static double secondsWritten(const std::filesystem::path& file) {
        std::error_code error;
        return static_cast<double>(std::filesystem::file_size(file, error) / 8) / kSpeechRate;
    }

    static testing_support::TempDir* game_;
};

testing_support::TempDir* RaceSpeechTest::game_ = nullptr;

TEST_F(RaceSpeechTest, OnlyTheLastOfTwoQuickQueuesIsHeardAfterItsDelay) {
    testing_support::TempDir out;
    const auto file = out.path() / "speech.raw";
    useDisk(file);
    double secondCall = 0;
    {
        testing_support::LogCapture log;
        play::RaceSpeech speech(game_->path().string(), "e");
        ASSERT_TRUE(speech.output->active());
        ASSERT_EQ(speech.lines.size(), 3u);
        EXPECT_EQ(speech.lines[2].name, "line2");
        EXPECT_TRUE(log.has("race speech: 3 lines", 1));

        speech.queue(3);
        speech.queue(-1);
        speech.setVolume(0);
        speech.queue(2);
        speech.setVolume(1);
        EXPECT_FALSE(speech.busy()) << "nothing queued: not at volume 0, nor past the last line";
        speech.queue(2);
        EXPECT_TRUE(speech.busy());
        speech.stop();
        EXPECT_FALSE(speech.busy());
        run(speech, 0.1);

        speech.queue(0);
        run(speech, 0.1);
        secondCall = secondsWritten(file);
        speech.queue(1);
        run(speech, 0.2);
        EXPECT_TRUE(speech.busy()) << "busy while the line waits";
        run(speech, 0.9);
        EXPECT_FALSE(speech.busy());
        EXPECT_EQ(speech.voice, 0u) << "a finished line is cleared";
    }
    const auto played = testing_support::readDiskAudio(file);
    EXPECT_LT(testing_support::findTone(played, kSpeechRate, kSpeechTones[0], kSpeechHeard).start, 0);
    EXPECT_LT(testing_support::findTone(played, kSpeechRate, kSpeechTones[2], kSpeechHeard).start, 0);
    const auto heard = testing_support::findTone(played, kSpeechRate, kSpeechTones[1], kSpeechHeard);
    ASSERT_GE(heard.start, 0);
    // Never before its delay; a loaded machine may start it a little late.
    EXPECT_GE(heard.start, secondCall + 0.2);
    EXPECT_LE(heard.start, secondCall + 0.6);
    EXPECT_NEAR(heard.end - heard.start, kSpeechLine, 0.05);
}

TEST_F(RaceSpeechTest, MissingOrDamagedBankLeavesNoLines) {
    testing_support::LogCapture log;
    play::RaceSpeech missing(game_->path().string(), "g");
    ASSERT_TRUE(missing.output->active());
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_TRUE(log.has("race speech: no speech bank audio/speech/raceg/raceg", 2));
    missing.queue(0);
    EXPECT_FALSE(missing.busy());

    testing_support::TempDir broken;
    broken.write("audio/speech/racee/racee.dsb", std::string("x"));
    auto bank = raceSpeechBank(2);
    bank.resize(bank.size() - 7);
    broken.write("audio/speech/racee/racee.dat", bank);
    play::RaceSpeech damaged(broken.path().string(), "e");
    EXPECT_TRUE(damaged.lines.empty());
    EXPECT_TRUE(log.has("race speech: ", 3));
}

}  // namespace
