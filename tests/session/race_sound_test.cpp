// The race sound over the race game folder with race banks of tones: the recording, volume and
// muting, a race's sound made step by step, and the device playing it through SDL's disk driver.
#include "session/race_sound.h"

#include "race/race_track.h"
#include "session/race_driver.h"
#include "tests/support/audio_bank.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_game.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_search.h"
#include "tests/support/wait_until.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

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

// A sound heard at about the time it was given: the mixer makes each step's 1/60 s of sound after
// that step, and the tone search reads 10 ms windows.
void expectAbout(double heard, double expected) {
    EXPECT_NEAR(heard, expected, 0.03);
}

// Plays a race from 3.5 s before the start, with a steering fault at 4 s and the sound muted from
// 4.4 to 4.7 s. The test pulls the mixer itself, 1/60 s of sound after each step of the race, so
// the race's recording holds the sound at the race's own time however fast the machine runs it.
TEST_F(RaceSoundTest, ARaceRecordedStepByStep) {
    testing_support::TempDir out;
    const std::string recorded = (out.path() / "race.wav").string();
    auto driver = makeDriver();
    driver->restart(3.5f, nullptr);
    const assets::GridPoint pole = driver->session.gridPoints.front();
    game::Weather weather(nullptr, 1);
    weather.rainIntensity = 1;
    constexpr std::uint64_t kRaceSteps = 300;
    constexpr std::size_t kFramesPerStep = 800;  // 1/60 s at 48000 Hz
    {
        play::RaceSound sound(game_->folder, *driver, {"wet", "wet", "wet", {}, "rain", true}, true, recorded);
        ASSERT_TRUE(sound.output->active());
        // Nothing else pulls the mixer: whatever the device took before it closed is not the race's.
        sound.output.reset();
        sound.recording.samples.clear();
        std::size_t mixed = 0;
        std::vector<float> block;
        bool damaged = false;
        for (int frame = 0; frame < 2 * static_cast<int>(kRaceSteps) && driver->session.steps < kRaceSteps; ++frame) {
            const double t = static_cast<double>(driver->session.steps) / 60;
            if (t >= 4.0 && !damaged)
                driver->session.cars[0].damage.steeringDamaged = damaged = true;
            sound.setMuted(t >= 4.4 && t < 4.7);
            sound.update({pole.x, pole.y, pole.z}, {}, &weather, false, {});
            const std::size_t until = (driver->session.steps + 1) * kFramesPerStep;
            block.resize(2 * (until - mixed));
            sound.mixer.mix(block.data(), until - mixed);
            mixed = until;
            driver->simulate({}, 1.0f / 60);
        }
        ASSERT_EQ(driver->session.steps, kRaceSteps);
    }
    const auto values = testing_support::readWaveAudio(recorded);
    ASSERT_EQ(values.size(), 2 * kRaceSteps * kFramesPerStep);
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
                                              kSoundRate, kRainTone),
              0.02);
    // Muting turns the volume down over one step's sound and up again over another.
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
    EXPECT_NEAR(static_cast<double>(silentFrames) / kSoundRate, 0.3, 0.03);
    expectAbout(static_cast<double>(silentStart) / kSoundRate, 4.4);
}

// The frames SDL's disk driver writes at a time, on its own clock.
constexpr std::size_t kDeviceBuffer = 1024;
// One step of a 16-bit sample as the recording is read back.
constexpr float kStep = 1.0f / 32768;

// `frames` frames of a stereo tone after `silence` frames of silence, at the mixer's rate.
std::vector<float> stereoTone(double frequency, std::size_t silence, std::size_t frames = 12000) {
    std::vector<float> values(2 * silence, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        const double phase = 2 * M_PI * frequency * static_cast<double>(i) / kSoundRate;
        const auto value = static_cast<float>(0.25 * std::sin(phase));
        values.push_back(value);
        values.push_back(0.5f * value);
    }
    return values;
}

// Sound as the race's recording holds it and the test reads it back: the device's output, rounded
// so, is the recording's sound sample for sample.
std::vector<float> asRecorded(std::vector<float> values) {
    for (float& value : values)
        value = static_cast<float>(play::RaceSound::WavRecording::sample(value)) * kStep;
    return values;
}

// The device's output matches the mix however much silence either holds before the sound, and
// by nothing else.
TEST(PlayedSoundMatch, OnlyLeadingSilenceMayDiffer) {
    constexpr std::size_t kSome = ~std::size_t{0};  // any number of differing samples but none
    const auto tone = asRecorded(stereoTone(kHornTone, 100));
    const auto late = asRecorded(stereoTone(kHornTone, 100 + kDeviceBuffer));
    auto changed = tone;
    changed[2 * 3000 + 1] += kStep;
    auto dropped = late;
    dropped.erase(dropped.begin() + 2 * 6000, dropped.begin() + 2 * (6000 + kDeviceBuffer));
    auto lastBuffer = late;
    lastBuffer.resize(lastBuffer.size() + 2 * kDeviceBuffer, 0.0f);
    auto click = late;
    click[2 * 50] = kStep;
    // The tone's first frame is 0: the quietest sound in its place starts both streams.
    auto quietFirst = late;
    quietFirst[2 * (100 + kDeviceBuffer)] = kStep;
    auto quietFirstMixed = tone;
    quietFirstMixed[2 * 100] = kStep;
    const struct {
        const char* what;
        std::vector<float> played;
        std::vector<float> mixed;
        std::size_t differing;
        std::size_t playedStart = 0;
        std::size_t mixedStart = 0;
    } cases[] = {
        {"the same sound", tone, tone, 0},
        {"a device buffer of silence played before the mix was recorded", late, tone, 0, 2 * kDeviceBuffer},
        {"the mix recorded before the device played", tone, late, 0, 0, 2 * kDeviceBuffer},
        {"a last buffer of silence after the mix ended", lastBuffer, tone, 0, 2 * kDeviceBuffer},
        {"the device closed before the mix ended", std::vector<float>(late.begin(), late.begin() + 2 * 7000), tone,
         0, 2 * kDeviceBuffer},
        {"a first sound one step above silence", quietFirst, quietFirstMixed, 0, 2 * kDeviceBuffer},
        {"one sample changed by one step", changed, tone, 1},
        {"a buffer dropped in the middle", dropped, tone, kSome},
        {"the sound played at another rate",
         asRecorded(stereoTone(kHornTone * 48000 / 44100, 100 + kDeviceBuffer)), tone, kSome},
        {"a click in the silence before the sound", click, tone, kSome},
        {"nothing played", std::vector<float>(late.size(), 0.0f), tone, kSome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto match = testing_support::matchSound(c.played, c.mixed);
        if (c.differing == kSome) {
            EXPECT_GT(match.differing, 0u);
            continue;
        }
        EXPECT_EQ(match.differing, c.differing);
        EXPECT_EQ(match.playedStart, c.playedStart);
        EXPECT_EQ(match.mixedStart, c.mixedStart);
        EXPECT_EQ(match.compared, std::min(c.played.size() - c.playedStart, c.mixed.size() - c.mixedStart));
    }
}

// The device plays what the race's mixer makes: SDL's disk driver writes the same samples as the
// race's recording holds, the first countdown horn among them. The device's thread writes on its
// own clock from the moment the output opens, before the race sound sets its recording's tap, so
// the file may begin with silence the recording lacks: the second case makes sure it does.
TEST_F(RaceSoundTest, TheDevicePlaysTheRaceSound) {
    for (const bool tapLate : {false, true}) {
        SCOPED_TRACE(tapLate ? "the tap set again after the device wrote two buffers" : "the tap as the race sets it");
        testing_support::TempDir out;
        const auto played = out.path() / "played.raw";
        const std::string recorded = (out.path() / "race.wav").string();
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, "disk", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, played.c_str(), SDL_HINT_OVERRIDE);
        auto driver = makeDriver();
        driver->restart(3.5f, nullptr);
        const assets::GridPoint pole = driver->session.gridPoints.front();
        std::size_t hornFrame = 0;
        {
            play::RaceSound sound(game_->folder, *driver, {}, false, recorded);
            ASSERT_TRUE(sound.output->active());
            const auto playedFrames = [&played] {
                std::error_code error;
                return static_cast<std::size_t>(std::filesystem::file_size(played, error) / 8);
            };
            const auto mixedFrames = [&sound] {
                std::lock_guard<std::mutex> lock(sound.recording.mutex);
                return sound.recording.samples.size() / 2;
            };
            if (tapLate) {
                sound.mixer.setTap({});
                const std::size_t untapped = playedFrames();
                ASSERT_TRUE(testing_support::waitUntil([&] { return playedFrames() >= untapped + 2 * kDeviceBuffer; }));
                std::lock_guard<std::mutex> lock(sound.recording.mutex);
                sound.recording.samples.clear();
            }
            // What the file holds now may lie before the recording's start (and a buffer more that
            // was being written): the wait below counts from here.
            const std::size_t ahead = playedFrames();
            if (tapLate)
                sound.mixer.setTap(
                    [&sound](const float* frames, std::size_t count) { sound.recording.append(frames, count); });
            // Runs the countdown past its first horn at 0.5 s, then waits for the device to have
            // written 0.4 s more than had been mixed when the horn was given.
            EXPECT_TRUE(testing_support::waitUntil([&] {
                if (driver->session.steps < 40) {
                    driver->simulate({}, 1.0f / 60);
                    sound.update({pole.x, pole.y, pole.z}, {}, nullptr, false, {});
                    if (driver->session.steps >= 30 && hornFrame == 0)
                        hornFrame = mixedFrames();
                    return false;
                }
                return playedFrames() >= ahead + hornFrame + 19200;
            }));
        }
        const auto device = testing_support::readDiskAudio(played);
        const auto recording = testing_support::readWaveAudio(recorded);
        // Closing the device may let its thread write a last buffer after the race's stream has
        // gone (on a busy machine it does), and the stream may hold mixed sound the device never
        // took: the two are compared to the end of the shorter.
        const auto match = testing_support::matchSound(asRecorded(device), recording);
        EXPECT_EQ(match.differing, 0u) << "of " << device.size() << " samples played, " << recording.size()
                                       << " recorded, compared from " << match.playedStart << " and "
                                       << match.mixedStart;
        EXPECT_GE(match.compared, 2 * (hornFrame + 9600)) << "the first horn is compared";
        if (tapLate) {
            EXPECT_GE(match.playedStart, match.mixedStart + 2 * 2 * kDeviceBuffer) << "the device played first";
        }
        EXPECT_GE(testing_support::findTone(device, kSoundRate, kHornTone * 44000 / 48000, 0.05).start, 0);
    }
}

}  // namespace
