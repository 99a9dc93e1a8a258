#include "platform/audio_output.h"

#include "platform/window.h"
#include "tests/support/display.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_search.h"
#include "tests/support/wait_until.h"

#include <SDL3/SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Plays through SDL's disk driver, which writes what the device received to a file, for as
// long as it takes the file to hold `frames` stereo float frames.
class DiskOutput : public testing::Test {
protected:
    void SetUp() override {
        file_ = folder_.path() / "played.raw";
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file_.c_str(), SDL_HINT_OVERRIDE);
    }
    void TearDown() override {
        audio::muted() = false;
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    }

    // Waits while the outputs play until the device has written `frames` stereo frames, counted
    // from its first sound when `fromFirstSound`, then closes them and returns what the device got.
    // The device writes on its own clock from the moment it opens, so on a busy machine it may
    // write buffers of silence before the output's stream has joined it.
    std::vector<float> played(std::vector<std::unique_ptr<audio::Output>>& outputs, std::size_t frames,
                              bool fromFirstSound = false) {
        testing_support::waitUntil([&] {
            const auto values = testing_support::readDiskAudio(file_);
            const std::size_t start = fromFirstSound ? 2 * testing_support::firstSoundFrame(values) : 0;
            return start < values.size() && values.size() - start >= 2 * frames;
        });
        outputs.clear();
        return testing_support::readDiskAudio(file_);
    }

    testing_support::TempDir folder_;
    std::filesystem::path file_;
};

// Counts the values that equal `value` and those that are neither it nor silence.
std::pair<std::size_t, std::size_t> census(const std::vector<float>& values, float value) {
    std::size_t matching = 0, other = 0;
    for (float v : values) {
        if (v == value)
            ++matching;
        else if (v != 0)
            ++other;
    }
    return {matching, other};
}

TEST_F(DiskOutput, TheDeviceReceivesTheMixedSound) {
    audio::Mixer mixer;
    audio::VoiceParams looping;
    looping.loop = true;
    mixer.play(mixer.createSound(std::vector<std::int16_t>(480, 8192), 48000, 1), looping);
    std::vector<std::unique_ptr<audio::Output>> outputs;
    outputs.push_back(audio::openOutput(mixer));
    ASSERT_TRUE(outputs[0]->active());
    const auto values = played(outputs, 4800, true);
    const auto [matching, other] = census(values, 0.25f);
    EXPECT_GE(matching, 2u * 4800u);
    EXPECT_EQ(other, 0u);
}

TEST_F(DiskOutput, TwoOutputsPlayAtOnce) {
    audio::Mixer first, second;
    audio::VoiceParams looping;
    looping.loop = true;
    first.play(first.createSound(std::vector<std::int16_t>(480, 4096), 48000, 1), looping);
    second.play(second.createSound(std::vector<std::int16_t>(480, 8192), 48000, 1), looping);
    std::vector<std::unique_ptr<audio::Output>> outputs;
    outputs.push_back(audio::openOutput(first));
    outputs.push_back(audio::openOutput(second));
    // The device mixes the two streams: the sum sounds once both have joined it, however late.
    EXPECT_TRUE(testing_support::waitUntil(
        [&] { return census(testing_support::readDiskAudio(file_), 0.375f).first > 0; }));
}

TEST_F(DiskOutput, MutingGivesSilenceWhileVoicesMoveOn) {
    audio::muted() = true;
    audio::Mixer mixer;
    // 50 ms of sound: it plays out while the device hears nothing.
    const auto voice = mixer.play(mixer.createSound(std::vector<std::int16_t>(2400, 8192), 48000, 1), {});
    std::vector<std::unique_ptr<audio::Output>> outputs;
    outputs.push_back(audio::openOutput(mixer));
    const auto values = played(outputs, 9600);
    EXPECT_GE(values.size(), 2u * 9600u);
    const auto [matching, other] = census(values, 0.25f);
    EXPECT_EQ(matching, 0u);
    EXPECT_EQ(other, 0u);
    EXPECT_FALSE(mixer.playing(voice));
}

TEST_F(DiskOutput, ClosingTheWindowLeavesTheSoundPlaying) {
    SKIP_WITHOUT_DISPLAY();
    audio::Mixer mixer;
    audio::VoiceParams looping;
    looping.loop = true;
    mixer.play(mixer.createSound(std::vector<std::int16_t>(480, 8192), 48000, 1), looping);
    auto window = platform::createWindow("sound", 32, 32, false);
    std::vector<std::unique_ptr<audio::Output>> outputs;
    outputs.push_back(audio::openOutput(mixer));
    ASSERT_TRUE(outputs[0]->active());
    window.reset();
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));

    std::error_code error;
    const std::size_t framesAtClose = std::filesystem::file_size(file_, error) / 8;
    const auto values = played(outputs, framesAtClose + 4800, true);
    ASSERT_GE(values.size(), 2 * (framesAtClose + 4800));
    const std::size_t from = 2 * std::max(framesAtClose, testing_support::firstSoundFrame(values));
    const std::vector<float> after(values.begin() + static_cast<std::ptrdiff_t>(from), values.end());
    EXPECT_GE(census(after, 0.25f).first, 2u * 4800u);
}

TEST(AudioOutput, WithoutADeviceTheOutputIsInactive) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    audio::Mixer mixer;
    const auto voice = mixer.play(mixer.createSound({1, 2, 3}, 48000, 1), {});
    std::unique_ptr<audio::Output> output;
    EXPECT_NO_THROW(output = audio::openOutput(mixer));
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->active());
    EXPECT_TRUE(mixer.playing(voice));  // nothing pulls the mixer
    output.reset();
    SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
}

}  // namespace
