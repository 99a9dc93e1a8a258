// Race speech over a streamed bank built in code, its data file three tones made by ffmpeg, heard
// through the speech's mixer pulled by the test.
#include "session/race_speech.h"

#include "tests/support/audio_bank.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_search.h"
#include "tests/support/wait_until.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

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
    void TearDown() override { SDL_ResetHint(SDL_HINT_AUDIO_DRIVER); }

    // Runs the speech for `seconds` in updates of 10 ms, each followed by its 10 ms of sound
    // from the speech's mixer, added to `heard`. A line's decoder runs ahead of the mixer on an
    // idle machine; here each block waits for it, so that what is heard does not depend on how
    // busy the machine is.
    static void run(play::RaceSpeech& speech, double seconds, std::vector<float>& heard) {
        constexpr std::size_t kBlock = 480;
        std::vector<float> block(2 * kBlock);
        for (long i = std::lround(seconds / 0.01); i > 0; --i) {
            speech.update(0.01f);
            if (const auto stream = speech.mixer.stream(speech.sound)) {
                EXPECT_TRUE(testing_support::waitUntil(
                    [&] { return stream->ended() || stream->available() >= kBlock + 2; }));
            }
            speech.mixer.mix(block.data(), kBlock);
            heard.insert(heard.end(), block.begin(), block.end());
        }
    }

    static testing_support::TempDir* game_;
};

testing_support::TempDir* RaceSpeechTest::game_ = nullptr;

TEST_F(RaceSpeechTest, OnlyTheLastOfTwoQuickQueuesIsHeardAfterItsDelay) {
    std::vector<float> played;
    double secondCall = 0;
    {
        testing_support::LogCapture log;
        play::RaceSpeech speech(game_->path().string(), "e");
        ASSERT_TRUE(speech.output->active());
        // The test pulls the mixer itself: a device would pull it at the pace of its own thread.
        speech.output.reset();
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
        run(speech, 0.1, played);

        speech.queue(0);
        run(speech, 0.1, played);
        secondCall = static_cast<double>(played.size() / 2) / kSpeechRate;
        speech.queue(1);
        run(speech, 0.2, played);
        EXPECT_TRUE(speech.busy()) << "busy while the line waits";
        run(speech, 0.9, played);
        EXPECT_FALSE(speech.busy());
        EXPECT_EQ(speech.voice, 0u) << "a finished line is cleared";
    }
    EXPECT_LT(testing_support::findTone(played, kSpeechRate, kSpeechTones[0], kSpeechHeard).start, 0);
    EXPECT_LT(testing_support::findTone(played, kSpeechRate, kSpeechTones[2], kSpeechHeard).start, 0);
    const auto heard = testing_support::findTone(played, kSpeechRate, kSpeechTones[1], kSpeechHeard);
    ASSERT_GE(heard.start, 0);
    // Heard once its delay has passed, for the line's length (the tone search reads 10 ms windows).
    EXPECT_NEAR(heard.start, secondCall + 0.3, 0.025);
    EXPECT_NEAR(heard.end - heard.start, kSpeechLine, 0.025);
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
