/*
 * Runs the front end's engine sound through start, update and stop against SDL audio drivers that
 * need no sound hardware, and checks when it plays, how loud and at what pitch its voices run, and
 * what reaches the device. The fixture writes one engine bank called Rocket into a temporary
 * folder, which start finds by folder and name. The driver is chosen by an SDL hint that counts
 * only when audio is opened, so a test must set it before calling start. Levels are read back from
 * the mixer's voices, while real output is judged from the samples that SDL's disk driver writes
 * to a file.
 */
#include "career_screens/front_end_engine.h"

#include "tests/career_screens/engine_bank_files.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

physics::Vehicle frontEngineCar() {
    return physics::Vehicle(testing_support::roadCarDynamics(), physics::VehicleUpgrades{},
                            physics::VehicleShapes{testing_support::roadCarHull(), testing_support::roadCarHull()});
}

class FrontEndEngineTest : public testing::Test {
protected:
    void SetUp() override {
        career_testing::writeEngineBankFiles(dir_, "game", "Rocket");
        useDriver("dummy");
    }
    // Hints belong to the whole process, so without these resets a driver chosen by one test would
    // carry over into the next.
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_AUDIO_DRIVER);
        SDL_ResetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE);
    }
    static void useDriver(const char* driver) {
        // Override priority makes the hint win over an SDL_AUDIO_DRIVER set in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIO_DRIVER, driver, SDL_HINT_OVERRIDE);
    }
    std::string game() const { return (dir_.path() / "game").string(); }

    testing_support::TempDir dir_;
    physics::Vehicle car_ = frontEngineCar();
};

TEST_F(FrontEndEngineTest, StopIsHarmlessAndNoDeviceLeavesItSilentUntilTheNextStart) {
    tarnvale::FrontEndEngine engine;
    // Neither stop nor update may rely on an earlier start, so both are called while there is no
    // mixer.
    engine.stop();
    engine.update(car_, 0.1f, 1);
    engine.stop();
    EXPECT_EQ(engine.mixer(), nullptr);

    // No driver has this name, so no device opens; start still leaves a mixer behind, and
    // playing() is what tells the caller that it is silent.
    useDriver("no-such-driver");
    {
        testing_support::LogCapture log;
        engine.start(game(), "Rocket", car_);
    }
    EXPECT_NE(engine.mixer(), nullptr);
    EXPECT_FALSE(engine.playing());
    engine.update(car_, 0.1f, 1);
    EXPECT_FALSE(engine.playing());

    useDriver("dummy");
    // Started again with no stop in between, the silent engine must pick up the new driver.
    engine.start(game(), "Rocket", car_);
    ASSERT_TRUE(engine.playing());
    engine.stop();
    engine.stop();
    EXPECT_EQ(engine.mixer(), nullptr);
    EXPECT_FALSE(engine.playing());

    // A bank that is not there leaves it silent too.
    testing_support::LogCapture log;
    engine.start(game(), "Missing", car_);
    EXPECT_NE(engine.mixer(), nullptr);
    EXPECT_FALSE(engine.playing());
}

TEST_F(FrontEndEngineTest, GainsAreClampedAndScaledByTheVolume) {
    tarnvale::FrontEndEngine engine;
    engine.start(game(), "Rocket", car_);
    ASSERT_TRUE(engine.playing());
    const auto& voices = *engine.voices();
    ASSERT_EQ(voices.onVoices.size(), 2u);
    // The second pass turns the same running engine down to 0, so update has to rewrite the
    // voice's volume each time.
    for (const float volume : {0.6f, 0.0f}) {
        SCOPED_TRACE(volume);
        engine.update(car_, 1.0f / 60, volume);
        // These two checks make sure the bank really exceeds both limits: an idle volume above 1
        // is held at 1, giving 1 x 0.6 = 0.6, and a negative band volume is held at 0.
        ASSERT_GT(voices.sound.idleVolume, 1);
        ASSERT_LT(voices.sound.onVolumes[1], 0);
        const auto idle = engine.mixer()->voice(voices.idleVoice);
        ASSERT_TRUE(idle);
        EXPECT_FLOAT_EQ(idle->params.volume, volume);
        EXPECT_TRUE(idle->params.loop);
        EXPECT_FLOAT_EQ(idle->params.pitch,
                        tarnvale::FrontEndEngine::voicePitch(voices.sound.rates[0], career_testing::kEngineBankRate));
        for (const std::uint32_t id : {voices.onVoices[1], voices.offVoices[1]}) {
            const auto band = engine.mixer()->voice(id);
            ASSERT_TRUE(band);
            EXPECT_EQ(band->params.volume, 0);
        }
    }
}

// The pitch is the band's over 48000, held at 48000 over the bank's rate: 96000 gives 2.0, which a
// 48000 bank cuts to 1.0 while a 22050 bank allows up to about 2.18. A rate of 0 sets no cap.
TEST(FrontEndEnginePitch, IsTheBandsPitchCappedAt48000SamplesPerSecond) {
    struct Case {
        int pitch, rate;
        float expected;
    };
    for (const Case& c : {Case{96000, 48000, 1.0f}, Case{96000, 22050, 2.0f}, Case{24000, 48000, 0.5f},
                          Case{48000, 22050, 1.0f}, Case{200000, 48000, 1.0f}, Case{96000, 0, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << c.pitch << " at " << c.rate);
        EXPECT_FLOAT_EQ(tarnvale::FrontEndEngine::voicePitch(c.pitch, c.rate), c.expected);
    }
}

TEST_F(FrontEndEngineTest, TheDiskDriverHearsTheCarWhileItPlays) {
    const auto file = dir_.path() / "engine.raw";
    useDriver("disk");
    SDL_SetHintWithPriority(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.c_str(), SDL_HINT_OVERRIDE);
    tarnvale::FrontEndEngine engine;
    engine.start(game(), "Rocket", car_);
    ASSERT_TRUE(engine.playing());
    engine.update(car_, 1.0f / 60, 1);
    // The device may have written silence before the car started (a busy machine can keep this
    // thread waiting while the device runs on): only what it wrote afterwards is judged, a tenth
    // of a second of stereo floats.
    std::error_code error;
    // A file that is not there yet counts as size 0 instead of throwing.
    const auto sizeNow = [&] {
        const auto bytes = std::filesystem::file_size(file, error);
        return error ? std::uintmax_t{0} : bytes;
    };
    const std::uintmax_t from = sizeNow();
    // 4800 frames of two 4-byte floats are 38400 bytes.
    testing_support::waitUntil([&] { return sizeNow() >= from + 4800 * 8; });
    engine.stop();
    const std::uintmax_t size = sizeNow();
    const auto bytes = testing_support::readFileBytes(file);
    ASSERT_GE(bytes.size(), from);
    std::vector<float> values((bytes.size() - from) / 4);
    std::memcpy(values.data(), bytes.data() + from, values.size() * 4);
    std::size_t loud = 0;
    for (float v : values)
        loud += v != 0 ? 1 : 0;
    // A quarter is a low bar on purpose: zero samples may occur within the sound, but mere silence
    // would count none.
    EXPECT_GT(loud, values.size() / 4);
    // Nothing more reaches the device once stopped.
    EXPECT_EQ(sizeNow(), size);
}

}  // namespace
