/*
 * Checks how engine speed, throttle, gear and clutch become band volumes and playback rates, and
 * how a car's sample bank turns into mixer voices. The sound model keeps state between updates,
 * such as the last rpm and gear, the lift and the pitch dip, so most tests call it repeatedly and
 * change the car in between. Made-up tables with flat or ramped curves keep the expected values
 * simple. The bank test is the one that uses a mixer and files; the others read the model's
 * fields.
 */
#include "race/engine_sound.h"

#include "tests/support/audio_bank.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/engine_sound_tables.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

constexpr float kSoundFrame = 1.0f / 60;
constexpr float kRadPerSecond = 0.10471976f;  // per rpm

physics::Vehicle makeSoundCar() {
    return physics::Vehicle(testing_support::roadCarDynamics(), physics::VehicleUpgrades{},
                            physics::VehicleShapes{testing_support::roadCarHull(), testing_support::roadCarHull()});
}

// A curve is four points with separate x and y lists. Equal y values make the result independent
// of x.
assets::EngineCurve flat(float value) {
    assets::EngineCurve curve;
    curve.y = {value, value, value, value};
    curve.x = {0, 1000, 2000, 3000};
    return curve;
}

assets::EngineCurve ramp(float from, float to, float x0, float x1) {
    assets::EngineCurve curve;
    // Each end value is given twice, one unit apart: ramp(1, 0, 4000, 10000) is 1 at 3999 and
    // 4000, then 0 at 10000 and 10001.
    curve.y = {from, from, to, to};
    curve.x = {x0 - 1, x0, x1, x1 + 1};
    return curve;
}

// Three bands: idle up to 2000 rpm, then 4000, then the rest; recorded at 1000, 3000, 5000.
assets::EngineSoundTables threeBands() {
    assets::EngineSoundTables tables;
    tables.bands = 3;
    // Each row holds the band's lower and upper rpm and the rpm it was recorded at.
    tables.revs[0] = {{{0, 2000, 1000}}, {{0, 4000, 3000}}, {{0, 8000, 5000}}};
    tables.curves[0] = {flat(0.5f), flat(0.6f), flat(0.7f)};
    // Off-load gain falls and on-load gain rises with the load.
    tables.curves[2] = {ramp(1, 0, 4000, 10000), ramp(0, 1, 4000, 10000), flat(0)};
    return tables;
}

TEST(EngineBank, LoadsTheBandsFromTheCarsLooseFiles) {
    testing_support::TempDir dir;
    const std::vector<std::int16_t> tone(64, 1000);
    std::vector<testing_support::BankSound> sounds;
    // The order fixes the sound ids compared below, since highon directly follows lowoff.
    for (const char* name : {"Idle", "minon", "minoff", "lowon", "lowoff", "highon", "highoff"})
        sounds.push_back({name, 22050, 1, tone});
    dir.write("game/Audio/Cars/Rocket/rocket.dat", testing_support::writeSampleBank(sounds));
    const std::vector<testing_support::EngineRevRow> rev(12, {0, 1000, 1000});
    const std::vector<testing_support::EngineCurveRow> vol(12, {1, 1, 1, 1, 0, 1, 2, 3});
    dir.write("game/Audio/Cars/Rocket/rocket.rev", testing_support::writeEngineRev(rev));
    // The folder and the files spell the car's name in different cases, and the bank must still be
    // found.
    dir.write("game/Audio/Cars/Rocket/ROCKET.vol", testing_support::writeEngineVol(vol));

    audio::Mixer mixer;
    testing_support::LogCapture log;
    const auto bank = game::loadEngineBank(mixer, (dir.path() / "game").string(), "Rocket");
    // The checks below dereference the bank, so the test has to stop here if loading failed. The
    // last log line is printed to tell why.
    ASSERT_TRUE(bank) << log.lines().size() << " " << (log.lines().empty() ? "" : log.lines().back().second);
    EXPECT_EQ(bank->bands, 4);
    EXPECT_NE(bank->idleSound, 0u);
    // Band 0 is made of the idle sound alone and has no on-load sound.
    EXPECT_EQ(bank->onSounds[0], 0u);
    for (std::size_t band = 1; band < 4; ++band) {
        EXPECT_NE(bank->onSounds[band], 0u);
        EXPECT_NE(bank->offSounds[band], 0u);
    }
    EXPECT_EQ(bank->onSounds[3], bank->offSounds[2] + 1);  // "mid" is missing: band 3 is "high"
    EXPECT_EQ(bank->sampleRate, 22050);

    {
        const physics::Vehicle car = makeSoundCar();
        game::EngineVoices voices(mixer, *bank, car, true, 1, 0);
        EXPECT_TRUE(mixer.playing(voices.idleVoice));
        EXPECT_TRUE(mixer.playing(voices.onVoices[3]));
        EXPECT_EQ(voices.onVoices[0], 0u);
        const std::uint32_t idle = voices.idleVoice;
        EXPECT_TRUE(mixer.playing(idle));
    }
    game::destroyEngineBank(mixer, *bank);
    EXPECT_EQ(game::loadEngineBank(mixer, (dir.path() / "game").string(), "other"), nullptr);
}

TEST(EngineSound, NoBandsOrOneBand) {
    const physics::Vehicle car = makeSoundCar();
    game::EngineSound none(assets::EngineSoundTables{}, car, true, 1);
    // A leftover value, to show that an update without bands resets the volume instead of skipping
    // it.
    none.idleVolume = 3;
    none.update(car, kSoundFrame, true);
    EXPECT_EQ(none.idleVolume, 0);
    EXPECT_EQ(none.rates, std::vector<std::int32_t>{48000});

    assets::EngineSoundTables one;
    one.bands = 1;
    one.revs[0] = {{{0, 9000, 2000}}};
    // Both of the first two points are 0.2, while evaluating the curve at 100 rpm or more would
    // give 0.9. The expected 0.3 therefore tells the two apart.
    one.curves[0] = {ramp(0.2f, 0.9f, 0, 100)};
    game::EngineSound single(one, car, false, 1);
    single.update(car, kSoundFrame, true);
    EXPECT_FLOAT_EQ(single.idleVolume, 0.2f * 1.5f);  // the curve's second y, not evaluated
}

TEST(EngineSound, PlayerCrossfadesOthersPlayOneSample) {
    physics::Vehicle car = makeSoundCar();
    car.throttle = 0.7f;
    // Both sounds share the car and the tables, and differ just in the flag that marks the
    // player's car.
    game::EngineSound player(threeBands(), car, true, 1);
    game::EngineSound other(threeBands(), car, false, 1);
    for (int i = 0; i < 120; ++i) {
        player.update(car, kSoundFrame, true);
        other.update(car, kSoundFrame, true);
    }
    EXPECT_GT(player.onGain, 0);
    EXPECT_GT(player.offGain, 0);
    EXPECT_TRUE(other.onGain == 0 || other.offGain == 0);

    assets::EngineSoundTables quiet = threeBands();
    // Without load curves the model falls back to the on-load sample at full gain.
    quiet.curves[2].clear();
    game::EngineSound empty(quiet, car, true, 1);
    empty.update(car, kSoundFrame, true);
    EXPECT_EQ(empty.offGain, 0);
    EXPECT_EQ(empty.onGain, 1);
}

TEST(EngineSound, BandsFadeByRpmAndPlayAtTheirRecordedPitch) {
    physics::Vehicle car = makeSoundCar();
    car.state.engineSpeed = 2500 * kRadPerSecond;
    game::EngineSound sound(threeBands(), car, true, 1);
    sound.update(car, kSoundFrame, false);  // the volumes use the rpm of the previous update
    sound.update(car, kSoundFrame, false);
    // 2500 rpm is above the idle band's upper limit of 2000.
    EXPECT_EQ(sound.idleVolume, 0);
    EXPECT_GT(sound.onVolumes[1] + sound.offVolumes[1], 0);
    EXPECT_NEAR(sound.rates[1], 40000, 2);  // 2500 rpm heard from a 3000 rpm recording
    // The rate is 48000 x rpm / recorded rpm, so the idle sample recorded at 1000 would play at
    // 120000.
    EXPECT_NEAR(sound.rates[0], 120000, 5);
}

TEST(EngineSound, ALiftedDownshiftLoadsTheEngine) {
    physics::Vehicle car = makeSoundCar();
    car.throttle = 0;
    car.gearbox.gear = 4;
    car.state.engineSpeed = 3000 * kRadPerSecond;
    game::EngineSound sound(threeBands(), car, true, 1);
    // Lets the model store gear 4. The next update can then see the change to 3 as a downshift.
    sound.update(car, kSoundFrame, false);
    car.gearbox.gear = 3;
    sound.update(car, kSoundFrame, false);
    EXPECT_TRUE(sound.rising);
    EXPECT_FLOAT_EQ(sound.lift, 1.25f);  // half of gear index 3, capped
    // The throttle is still 0, so this load comes from the downshift.
    EXPECT_EQ(sound.load, 1);
    car.state.engineSpeed = 2000 * kRadPerSecond;
    // Falling revs end the rise, but the lift is held for this update. It starts to fall with the
    // next one, by 0.5 over a full second.
    sound.update(car, kSoundFrame, false);
    EXPECT_FALSE(sound.rising);
    EXPECT_FLOAT_EQ(sound.lift, 1.25f);
    sound.update(car, 1, false);
    EXPECT_FLOAT_EQ(sound.lift, 0.75f);
}

TEST(EngineSound, UpshiftsDipThePitchAndRepeatWithTheSeed) {
    const auto run = [](std::uint32_t seed, int gear) {
        physics::Vehicle car = makeSoundCar();
        car.throttle = 1;
        car.state.engineSpeed = 5000 * kRadPerSecond;
        game::EngineSound sound(threeBands(), car, true, seed);
        car.gearbox.gear = gear;
        // The dip is set off by the clutch going from engaging to locked, which takes two updates.
        car.clutch.state = physics::Clutch::Engaging;
        sound.update(car, kSoundFrame, false);
        car.clutch.state = physics::Clutch::Locked;
        sound.update(car, kSoundFrame, false);
        std::vector<float> depths{sound.dipDepth};
        EXPECT_TRUE(sound.dipping);
        // Runs until the dips are over, for at most 600 frames or ten seconds. A depth is stored
        // when it changes, and the two dips cannot be confused because their ranges do not
        // overlap.
        for (int i = 0; i < 600 && (sound.dipping || sound.recovering); ++i) {
            sound.update(car, kSoundFrame, false);
            if (depths.back() != sound.dipDepth)
                depths.push_back(sound.dipDepth);
        }
        return std::pair{depths, sound.dipScale};
    };
    const auto [depths, scale] = run(7, 3);  // ends below gearCount - 1: a second, smaller dip
    // The size is asserted before depths[1] is read. It cannot be asserted inside the lambda,
    // because a fatal assertion needs a function that returns void.
    ASSERT_EQ(depths.size(), 2u);
    EXPECT_GE(depths[0] / scale, 1.5f);
    EXPECT_LT(depths[0] / scale, 2.5f);
    EXPECT_GE(depths[1] / scale, 0.5f);
    EXPECT_LT(depths[1] / scale, 1.0f);
    // The same seed must give exactly the same depths.
    EXPECT_EQ(run(7, 3).first, depths);
    EXPECT_EQ(run(7, 6).first.size(), 1u);  // the top gear dips once
}

}  // namespace
