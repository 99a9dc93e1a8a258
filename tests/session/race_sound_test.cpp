// The race sound over the race game folder with race banks of tones: the recording, volume and
// muting, and a race heard in real time through SDL's disk audio driver.
#include "session/race_sound.h"

#include "race/race_track.h"
#include "session/race_driver.h"
#include "tests/support/audio_bank.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_game.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_search.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr double kSoundRate = 48000;
// The banks' tones are recorded at 22050 Hz, so a pitch value above 48000 still raises them.
constexpr double kHornTone = 1000;
constexpr double kWarningTone = 2200;
constexpr double kRainTone = 300;

class RaceSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new testing_support::RaceGameOnDisk;
        const auto bank = [](const std::string& name, const std::vector<std::pair<std::string, double>>& tones) {
            std::vector<testing_support::BankSound> sounds;
            std::vector<std::pair<std::string, std::string>> list;
            for (const auto& [sound, frequency] : tones) {
                sounds.push_back({"t_" + sound, 22050, 1, testing_support::toneSamples(frequency, 0.3, 22050)});
                list.emplace_back(sound, "t_" + sound);
            }
            game_->dir.write("audio/" + name + ".dat", testing_support::writeSampleBank(sounds));
            game_->dir.write("audio/" + name + ".cfg", testing_support::writeBankSounds(list));
        };
        bank("3d/3d", {{"colsmall", 3000}});
        bank("wet/wet", {{"colsmall", 3100}});
        bank("ui/race/race", {{"hk_airhorn", kHornTone}, {"warning", kWarningTone}});
        bank("cruise/cruise", {{"rain", kRainTone}});
    }
    static void TearDownTestSuite() {
        delete game_;
    }
    void SetUp() override { SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "dummy", SDL_HINT_OVERRIDE); }
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    }

    std::unique_ptr<play::RaceDriver> makeDriver() {
        game::RaceEntry entry;
        entry.name = testing_support::kRaceGameCar;
        entry.player = true;
        return std::make_unique<play::RaceDriver>(device, game_->folder, game_->track.spline, &game_->mesh,
                                                  std::vector<game::RaceEntry>{entry}, 1, true, nullptr, nullptr);
    }

    testing_support::RecordingDevice device;
    static testing_support::RaceGameOnDisk* game_;
};

testing_support::RaceGameOnDisk* RaceSoundTest::game_ = nullptr;

TEST(RaceSoundRecording, TheTapStoresSixteenBitSamplesAndStopsBeforeTheHeaderOverflows) {
    play::RaceSound::WavRecording recording;
    recording.path = "race.wav";
    const float block[] = {1.0f, -1.0f, -1.5f, 1.5f, 0.5f, 0.0f};
    EXPECT_TRUE(recording.append(block, 3));
    EXPECT_EQ(recording.samples, (std::vector<short>{32767, -32767, -32767, 32767, 16383, 0}));
    testing_support::LogCapture log;
    EXPECT_FALSE(recording.append(block, 3, 10));
    EXPECT_FALSE(recording.append(block, 1, 10));
    EXPECT_EQ(recording.samples.size(), 6u);
    EXPECT_EQ(log.count("race sound: ", 3), 1);
}

TEST(RaceSoundRecording, WritesTheWaveHeaderAndChecksTheFile) {
    testing_support::TempDir dir;
    play::RaceSound::WavRecording empty;
    empty.path = (dir.path() / "race.wav").string();
    testing_support::LogCapture log;
    EXPECT_TRUE(empty.write());
    const auto bytes = testing_support::readFileBytes(empty.path);
    const std::vector<unsigned char> header = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                               16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0,
                                               4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    EXPECT_EQ(bytes, header);
    EXPECT_TRUE(log.has("recorded 0 s of sound to " + empty.path, 1));

    play::RaceSound::WavRecording second;
    second.path = (dir.path() / "second.wav").string();
    second.samples.assign(2 * 48000 + 4, 7);
    EXPECT_TRUE(second.write());
    EXPECT_EQ(testing_support::readFileBytes(second.path).size(), 44u + 4 * 48000 + 8);
    EXPECT_TRUE(log.has("recorded 1 s of sound to " + second.path, 1));

    play::RaceSound::WavRecording nowhere;
    nowhere.path = (dir.path() / "missing" / "race.wav").string();
    log.clear();
    EXPECT_FALSE(nowhere.write());
    EXPECT_TRUE(log.has("race sound: cannot write " + nowhere.path, 3));
    EXPECT_FALSE(log.has("recorded"));
}

TEST_F(RaceSoundTest, WithoutADeviceTheRaceIsSilentButRecorded) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    auto driver = makeDriver();
    testing_support::TempDir out;
    const std::string path = (out.path() / "race.wav").string();
    {
        play::RaceSound sound(game_->folder, *driver, {}, false, path);
        EXPECT_FALSE(sound.output->active());
        EXPECT_FALSE(sound.audio);
        EXPECT_EQ(sound.update({}, {}, nullptr, false, {}), 0);
        float block[8] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
        sound.mixer.mix(block, 4);
        EXPECT_EQ(sound.recording.samples.size(), 8u) << "the tap is installed all the same";
    }
    EXPECT_EQ(testing_support::readFileBytes(path).size(), 44u + 16u);
}

TEST_F(RaceSoundTest, VolumeMutingAndTheRaceTime) {
    auto driver = makeDriver();
    play::RaceSound sound(game_->folder, *driver, {"wet", "wet", "wet", {}, "rain", true}, true, "");
    ASSERT_TRUE(sound.audio);
    EXPECT_EQ(sound.audio->ambienceName, "rain");
    EXPECT_EQ(sound.recording.samples.size(), 0u);
    // A constant voice shows the master volume in the mix.
    sound.mixer.play(sound.mixer.createSound(std::vector<std::int16_t>(64, 8192), 48000, 1), {1, 1, 0, true, 0, false});
    const auto level = [&sound] {
        float frame[2];
        sound.mixer.mix(frame, 1);
        sound.mixer.mix(frame, 1);
        return frame[0];
    };
    sound.setVolume(0.5f);
    sound.setMuted(true);
    EXPECT_EQ(level(), 0);
    sound.setVolume(0.8f);
    EXPECT_EQ(level(), 0);
    sound.setMuted(false);
    EXPECT_NEAR(level(), 0.8f * 0.25f, 1e-6f) << "unmuting restores the last volume";

    game::Weather weather(nullptr, 1);
    weather.rainIntensity = 1;
    driver->session.steps = 120;
    EXPECT_FLOAT_EQ(sound.update({}, {}, &weather, false, {}), 2.0f);
    const float ambience = sound.audio->ambienceLevel;
    EXPECT_GT(ambience, 0.9f);
    driver->session.steps = 60;
    sound.setCollisionMesh(&game_->mesh);
    EXPECT_FLOAT_EQ(sound.update({0, 50000, 0}, {}, &weather, true, {}), 1.0f);
    EXPECT_EQ(sound.audio->ambienceLevel, ambience) << "a lower step count passes no time";
    EXPECT_NEAR(sound.audio->listenerHeight, 50000, 1) << "the loop's road lies at height 0";
}

// A sound heard at about the expected time. A loaded machine may play it late, and an output
// thread it holds back writes fewer frames than the time passed, which puts later sounds early in
// the output; the sounds checked lie a second or more apart, so the window still tells them apart.
void expectAbout(double heard, double expected) {
    EXPECT_NEAR(heard, expected, 0.4);
}

// Plays a race in real time from 3.5 s before the start, with a steering fault at 4 s and the
// sound muted from 4.4 to 4.7 s; the device's output and the race's own recording both hold it.
TEST_F(RaceSoundTest, ARaceHeardOnTheDevice) {
    testing_support::TempDir out;
    const auto played = out.path() / "played.raw";
    const std::string recorded = (out.path() / "race.wav").string();
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, played.c_str(), SDL_HINT_OVERRIDE);
    auto driver = makeDriver();
    driver->restart(3.5f, nullptr);
    const assets::GridPoint pole = driver->session.gridPoints.front();
    game::Weather weather(nullptr, 1);
    weather.rainIntensity = 1;
    {
        play::RaceSound sound(game_->folder, *driver, {"wet", "wet", "wet", {}, "rain", true}, true,
                              recorded);
        ASSERT_TRUE(sound.output->active());
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        bool damaged = false;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto now = std::chrono::steady_clock::now();
            const double t = std::chrono::duration<double>(now - start).count();
            if (t > 5.0)
                break;
            driver->simulate({}, std::chrono::duration<float>(now - last).count());
            last = now;
            if (t > 4.0 && !damaged) {
                driver->session.cars[0].damage.steeringDamaged = damaged = true;
            }
            sound.setMuted(t > 4.4 && t < 4.7);
            sound.update({pole.x, pole.y, pole.z}, {}, &weather, false, {});
        }
    }
    for (const auto& values : {testing_support::readDiskAudio(played), testing_support::readWaveAudio(recorded)}) {
        double from = 0;
        for (double expected : {0.5, 1.5, 2.5}) {
            const auto horn = testing_support::findTone(values, kSoundRate, kHornTone * 44000 / 48000, 0.05, from);
            expectAbout(horn.start, expected);
            from = horn.end + 0.05;
        }
        const auto start = testing_support::findTone(values, kSoundRate, kHornTone * 55000 / 48000, 0.05, 3.0);
        expectAbout(start.start, 3.5);
        const auto warning = testing_support::findTone(values, kSoundRate, kWarningTone, 0.05, 3.0);
        expectAbout(warning.start, 4.0);
        // The rain plays throughout but not while muted.
        const auto frames = static_cast<std::size_t>(0.2 * kSoundRate);
        EXPECT_GT(testing_support::toneAmplitude(values, static_cast<std::size_t>(4.9 * kSoundRate) - frames, frames,
                                                  kSoundRate, kRainTone), 0.02);
        // Muting from 4.4 to 4.7 s of wall time leaves a silent stretch starting about then. An
        // output thread that a loaded machine holds back writes fewer frames than the time passed,
        // so the stretch may start early in the output as well as late.
        std::size_t silentStart = 0;
        std::size_t silentFrames = 0;
        std::size_t run = 0;
        const std::size_t firstFrame = static_cast<std::size_t>(3.9 * kSoundRate);
        for (std::size_t frame = firstFrame; 2 * frame + 1 < values.size(); ++frame) {
            run = values[2 * frame] == 0.0f && values[2 * frame + 1] == 0.0f ? run + 1 : 0;
            if (run > silentFrames) {
                silentFrames = run;
                silentStart = frame + 1 - run;
            }
        }
        EXPECT_GE(static_cast<double>(silentFrames) / kSoundRate, 0.1);
        EXPECT_NEAR(static_cast<double>(silentStart) / kSoundRate, 4.4, 0.25);
    }
}

}  // namespace
