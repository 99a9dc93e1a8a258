/*
 * Runs the race's sounds through a mixer, using game folders written to a temporary directory. The
 * synthetic samples are constants, so the mixed output is a weighted sum that tells which voices
 * sound, or how many. A test writes its banks, builds the session and then the audio object, which
 * reads the banks as it is constructed; it then changes state by hand, calls update and inspects
 * the voices. The mixer moves on only when a test mixes, so a started sound keeps playing across
 * updates, however long their time step. Volumes from params and update carry a factor of 0.75.
 */
#include "session/race_audio.h"

#include "tests/support/audio_bank.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/engine_sound_tables.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

constexpr float kAudioFrame = 1.0f / 60;

struct BankedSound {
    std::string bank;  // "3d/3d", "wet/wet", "ui/race/race" or "cruise/cruise"
    std::string name;
    std::uint32_t rate = 22050;
    std::int16_t level = 3277;  // a constant sample value, about 0.1
};

// A game folder with the race banks holding these sounds (each its own constant sample, a
// second long) and an empty "scripts.dat".
void writeRaceGame(const testing_support::TempDir& dir, const std::vector<BankedSound>& sounds) {
    std::map<std::string, std::vector<testing_support::BankSound>> samples;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> lists;
    for (const BankedSound& s : sounds) {
        // The list entry points to the sample by its "s_" name, so a sound and its sample never
        // share a name here. As many samples as the rate make one second.
        samples[s.bank].push_back({"s_" + s.name, s.rate, 1, std::vector<std::int16_t>(s.rate, s.level)});
        lists[s.bank].emplace_back(s.name, "s_" + s.name);
    }
    // Only banks that hold a sound are written; the audio object has to start without the others.
    for (const auto& [bank, list] : samples) {
        dir.write("audio/" + bank + ".dat", testing_support::writeSampleBank(list));
        dir.write("audio/" + bank + ".cfg", testing_support::writeBankSounds(lists[bank]));
    }
    testing_support::DatWriter().write(dir, "scripts.dat");
}

// A race on the fixture loop: the player's car alone, counting down from `countdown` seconds.
game::RaceSession audioRace(float countdown, int cars = 1) {
    game::RaceSession race(testing_support::makeRaceSpline(), nullptr, 1, countdown);
    // With cars at 0 the session stays empty, for tests that need no car sounds.
    for (int i = 0; i < cars; ++i)
        race.addCar("fixture", testing_support::roadCarDynamics(), i == 0, {}, 1, false, {});
    return race;
}

// The left channel of one mixed frame: the sum of what every voice plays now. The mixer ramps
// a changed volume over one block, so the frame after that block is read.
float mixedNow(audio::Mixer& mixer) {
    // A call moves the mixer on by two frames, next to nothing against a sample of one second, so
    // a sound that was heard once stays in the later sums.
    float frame[2] = {0, 0};
    mixer.mix(frame, 1);
    mixer.mix(frame, 1);
    return frame[0];
}

audio::VoiceParams paramsOf(const audio::Mixer& mixer, unsigned voice) {
    // A voice the mixer does not know gives default parameters, so a caller that must tell the two
    // apart checks the voice number first.
    const auto state = mixer.voice(voice);
    return state ? state->params : audio::VoiceParams{};
}

TEST(RaceAudio, LaterBanksReplaceNamesAndUnknownNamesGiveNothing) {
    testing_support::TempDir dir;
    // The rates tell the sounds apart: 22050 is the dry one and 11025 the wet one. Their names
    // differ in case, so the wet bank replaces the entry only if names are compared without case.
    writeRaceGame(dir, {{"3d/3d", "Shared", 22050}, {"wet/wet", "shared", 11025}, {"3d/3d", "dry_only", 44100}});
    audio::Mixer mixer;
    const game::RaceSession race = audioRace(0, 0);
    testing_support::LogCapture log;
    const game::RaceAudio dry(mixer, dir.path().string(), race, false);
    const game::RaceAudio wet(mixer, dir.path().string(), race, true);
    EXPECT_EQ(dry.named("SHARED").rate, 22050u);
    EXPECT_EQ(wet.named("shared").rate, 11025u);
    EXPECT_EQ(wet.named("dry_only").rate, 44100u);
    EXPECT_NE(wet.named("shared").id, dry.named("shared").id);
    // An unknown name gives id 0, but still a rate of 22050 instead of 0.
    const game::RaceAudio::Named unknown = dry.named("nothing");
    EXPECT_EQ(unknown.id, 0u);
    EXPECT_EQ(unknown.rate, 22050u);
    EXPECT_TRUE(log.has("race sounds: no bank audio/ui/race/race", 2));
    EXPECT_TRUE(log.has("race sounds: no bank audio/cruise/cruise", 2));

    // These files are written only now, because banks are read at construction: the two objects
    // above found no cruise bank, while the third finds one it cannot read and keeps what it
    // loaded before.
    dir.write("audio/cruise/cruise.dat", std::string("damaged"));
    dir.write("audio/cruise/cruise.cfg", std::string(""));
    const game::RaceAudio damaged(mixer, dir.path().string(), race, false);
    EXPECT_TRUE(log.has("race sounds: audio/cruise/cruise.dat", 3));
    EXPECT_NE(damaged.named("shared").id, 0u) << "the banks before it stay";
}

TEST(RaceAudio, PlacedVoicesFadeWithDistanceAndAirAndShiftWithDoppler) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {});
    audio::Mixer mixer;
    const game::RaceSession race = audioRace(0, 0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);

    audio.place({4000, 0, 0});
    EXPECT_FLOAT_EQ(audio.pan, 1);
    // Two losses multiply. Past the minimum distance of 2000, a rolloff of 0.75 leaves 2000 /
    // (2000 + 0.75 * 2000) = 0.5714, and the air leaves 1 / (1 + 0.001 * 3999) = 0.20004. The
    // loudness, which decides who is heard, includes neither the air nor the factor of 0.75.
    auto p = audio.params(7, 1, 48000, 22050, {2000, 0.75f, 1, 2}, true);
    EXPECT_NEAR(p.params.volume, 0.20004f * (2000.0f / 3500) * 0.75f, 1e-5f);
    EXPECT_NEAR(p.params.volume, 0.0857f, 1e-4f);
    EXPECT_NEAR(p.loudness, 0.5714f, 1e-4f);
    EXPECT_TRUE(p.params.loop);
    EXPECT_EQ(p.voice, 7u);

    // Pitch is the value over 48000, and the results fit a ceiling of 48000 on the playing rate:
    // 22050 * 2 = 44100 passes, while 48000 * 2 comes back to pitch 1. A Doppler value of 0.1
    // divides by 1.2. At -0.5 the same sum would divide by 0, but the divisor is held at 0.7.
    const struct {
        float pitchValue;
        unsigned rate;
        float doppler;
        float pitch;
    } pitches[] = {{96000, 22050, 0, 2}, {96000, 48000, 0, 1}, {48000, 22050, 0.1f, 1 / 1.2f},
                   {48000, 22050, -0.5f, 1 / 0.7f}, {48000, 0, 0, 1}};
    for (const auto& c : pitches) {
        audio.doppler = c.doppler;
        EXPECT_NEAR(audio.params(1, 1, c.pitchValue, c.rate, {1, 1, 1, 2}, false).params.pitch, c.pitch, 1e-5f)
            << c.pitchValue << " at " << c.rate << ", Doppler " << c.doppler;
    }

    // 34.3 units further away per 1/60 s is a Doppler value of 0.01; the first placing has none.
    game::RaceAudio::Motion motion;
    // Motion carries what the next placing is compared with, so each moving source needs one of
    // its own.
    audio.place({0, 0, 1000}, &motion, kAudioFrame);
    EXPECT_EQ(audio.doppler, 0);
    EXPECT_EQ(audio.pan, 0);
    audio.place({0, 0, 1034.3f}, &motion, kAudioFrame);
    EXPECT_NEAR(audio.doppler, 0.01f, 1e-5f);
    audio.place({0, 0, 0.5f});
    EXPECT_EQ(audio.pan, 0) << "no pan within a unit of the listener";
}

TEST(RaceAudio, OnlyTheLoudestVoicesAreHeard) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {});
    audio::Mixer mixer;
    const game::RaceSession race = audioRace(0, 0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    // Voice k plays the constant (k + 1) x 8: which voices sound shows in the mixed sum.
    std::vector<unsigned> voices;
    for (int k = 0; k < 40; ++k) {
        const unsigned sound = mixer.createSound(std::vector<std::int16_t>(100, static_cast<std::int16_t>((k + 1) * 8)),
                                                 48000, 1);
        // Silent looping voices stay alive without adding to the sum, so the sum shows only what
        // mixVoices lets through.
        audio::VoiceParams silent;
        silent.volume = 0;
        silent.loop = true;
        voices.push_back(mixer.play(sound, silent));
    }
    const auto request = [&](int k, float loudness, float weight) {
        game::RaceAudio::Pending p;
        p.voice = voices[k];
        p.params.volume = 0.5f;
        p.params.loop = true;
        p.loudness = loudness;
        // The weight only moves a request up the ranking; its volume stays 0.5.
        p.weighted = loudness * weight;
        audio.submit(p);
    };
    // Adds up k + 1 over the range, times 8 and the volume of 0.5. For 0 to 31 that is 33 * 32 / 2
    // = 528, so 2112 / 32768. One of the two factors is even for any range, so the integer
    // division loses nothing.
    const auto sumOf = [](int from, int to) { return 0.5f * 8 * static_cast<float>((from + to + 2) * (to - from + 1) / 2) / 32768; };

    for (int k = 0; k < 40; ++k)
        request(k, 0.5f, 1);
    audio.submit({});  // a voice of 0 is no request
    audio.mixVoices();
    EXPECT_NEAR(mixedNow(mixer), sumOf(0, 31), 1e-6f) << "the first 32 in request order";
    EXPECT_EQ(paramsOf(mixer, voices[32]).volume, 0);
    EXPECT_TRUE(audio.requests.empty());

    // Voices 2 to 31 make no request this time and still count in the expected sum: mixVoices
    // leaves a voice without a request at its last volume. Voice 0 lies exactly on the limit and
    // is muted, voice 1 just above it is heard.
    request(0, 0.01f, 1);
    request(1, 0.0101f, 1);
    audio.mixVoices();
    EXPECT_NEAR(mixedNow(mixer), sumOf(1, 31), 1e-6f) << "loudness 0.01 is silence";

    for (int k = 0; k < 39; ++k)
        request(k, 0.5f, 1);
    // Weighted, 0.02 * 200 = 4 beats 0.5, so voice 39 takes one of the 32 places. Equal requests
    // fill the other 31 in order, which leaves out voices 31 to 38.
    request(39, 0.02f, 200);
    audio.mixVoices();
    EXPECT_NEAR(mixedNow(mixer), sumOf(0, 30) + sumOf(39, 39), 1e-6f) << "the player's weight outranks";
}

TEST(RaceAudio, CountdownHornSoundsEachOfTheLastSecondsAndTheStart) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"ui/race/race", "hk_airhorn", 22050}});
    audio::Mixer mixer;
    game::RaceSession race = audioRace(3.5f);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    const game::RaceAudio::Listener listener;
    // A horn is due when the clock passes -3, -2, -1 and 0, and the steps between must not repeat
    // it. The start uses 55000 against 44000, a quarter higher.
    const struct {
        float clock;
        int state;
        float pitch;  // 0: no new horn
    } steps[] = {{-3.5f, 0, 0}, {-2.95f, 0, 44000}, {-2.5f, 0, 0}, {-1.9f, 0, 44000}, {-1.2f, 0, 0},
                 {-0.3f, 0, 44000}, {0.02f, 1, 55000}, {0.5f, 1, 0}};
    unsigned lastHorn = 0;
    for (const auto& s : steps) {
        race.clock = s.clock;
        race.state = s.state;
        audio.update(race, listener, kAudioFrame);
        // A new voice number is the sign of a new horn, so the horn is detected without mixing
        // anything.
        if (s.pitch == 0) {
            EXPECT_EQ(audio.hornVoice, lastHorn) << s.clock;
            continue;
        }
        ASSERT_NE(audio.hornVoice, lastHorn) << s.clock;
        EXPECT_FALSE(mixer.playing(lastHorn)) << "the previous horn is cut";
        EXPECT_NEAR(paramsOf(mixer, audio.hornVoice).pitch, s.pitch / 48000, 1e-5f) << s.clock;
        lastHorn = audio.hornVoice;
    }

    audio.restart();
    audio.update(race, listener, kAudioFrame);
    EXPECT_NE(audio.hornVoice, lastHorn) << "a restart into a running race sounds the start";
    // An object built while the race already runs behaves as after a restart: its first update
    // sounds the start, at the higher pitch.
    game::RaceAudio started(mixer, dir.path().string(), race, false);
    started.update(race, listener, kAudioFrame);
    ASSERT_NE(started.hornVoice, 0u);
    EXPECT_NEAR(paramsOf(mixer, started.hornVoice).pitch, 55000.0f / 48000, 1e-5f);
}

TEST(RaceAudio, AmbienceFollowsTheRainAndFadesInATunnel) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"cruise/cruise", "rain"}});
    audio::Mixer mixer;
    const game::RaceSession race = audioRace(0, 0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    audio.setAmbience("Rain");
    audio.setWeather(1, 0);
    audio.update(race, {}, kAudioFrame);
    // The level closes a fifth of the gap to its target in 1/60 s: 0 to 0.2, then 0.2 + 0.2 * 0.8
    // = 0.36. In the tunnel the target is 0, which leaves 0.36 * 0.8 = 0.288.
    EXPECT_NEAR(audio.ambienceLevel, 0.2f, 1e-5f);
    EXPECT_NEAR(paramsOf(mixer, audio.ambienceVoice).volume, 0.2f * 0.25f * 0.75f, 1e-5f);
    audio.update(race, {}, kAudioFrame);
    EXPECT_NEAR(audio.ambienceLevel, 0.36f, 1e-5f);
    audio.setInTunnel(true);
    audio.update(race, {}, kAudioFrame);
    EXPECT_NEAR(audio.ambienceLevel, 0.288f, 1e-5f);
    audio.setInTunnel(false);
    audio.setListenerHeight(500);
    // One step of double length has to equal two single ones: it closes 1 - 0.8 * 0.8 = 0.36 of
    // the gap, so the fade does not depend on the frame rate.
    audio.update(race, {}, 2 * kAudioFrame);
    EXPECT_NEAR(audio.ambienceLevel, 0.288f + 0.36f * (0.5f - 0.288f), 1e-5f) << "half the rain 500 units up";
}

TEST(RaceAudio, WarningsSoundOncePerDamage) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"ui/race/race", "warning"}});
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    game::CarDamage& damage = race.cars[0].damage;
    // One warning adds this much to the sum, so dividing by it and rounding counts the warnings
    // sounding together. Earlier ones are still playing, which is why step returns the difference
    // from the last total. The volume holds for a default listener, as warnings have no place in
    // the world.
    const float one = 0.75f * 3277 / 32768;
    int heard = 0;
    const auto step = [&] {
        audio.update(race, {}, kAudioFrame);
        const int now = static_cast<int>(std::lround(mixedNow(mixer) / one));
        const int added = now - heard;
        heard = now;
        return added;
    };
    EXPECT_EQ(step(), 0);
    damage.steeringDamaged = true;
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(step(), 0);
    damage.turboBlown = true;
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(step(), 0);
    race.cars[0].vehicle->nitroLeft = 2;
    damage.nitrousLeak = true;
    EXPECT_EQ(step(), 1);
    damage.nitrousLeak = false;
    EXPECT_EQ(step(), 0);
    damage.nitrousLeak = true;
    EXPECT_EQ(step(), 0) << "a leak is told once per race";
    // The update with the flag down is what arms the turbo warning again. Without that step
    // between, the flag would look as if it had been set all along.
    damage.steeringDamaged = damage.turboBlown = false;
    EXPECT_EQ(step(), 0);
    damage.turboBlown = true;
    EXPECT_EQ(step(), 1) << "the turbo latch follows its flag";
}

TEST(RaceAudio, UnknownTrackSoundIsLoggedAndStaysSilent) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"3d/3d", "fountain"}});
    audio::Mixer mixer;
    const game::RaceSession race = audioRace(0, 0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    testing_support::LogCapture log;
    // The unknown sound still takes index 0, with no voice behind it, so the returned indices
    // match the order of the calls.
    EXPECT_EQ(audio.addTrackSound({"birds", 1, 1, 100, 0, {}}), 0u);
    EXPECT_EQ(audio.addTrackSound({"fountain", 1, 1, 100, 0, {500, 0, 0}}), 1u);
    EXPECT_TRUE(log.has("track sound birds: not in the race banks", 2));
    EXPECT_FALSE(log.has("fountain"));
    audio.update(race, {}, kAudioFrame);
    EXPECT_EQ(audio.trackVoices[0].voice, 0u);
    // 200 / (200 + 5 * 300) gives the 200 / 1700 below, and the air over 500 units gives 1 / (1 +
    // 0.001 * 499) = 1 / 1.499.
    ASSERT_NE(audio.trackVoices[1].voice, 0u);
    // Minimum distance 200 and rolloff 5 at 500 units: 200 / 1700 of the loudness.
    EXPECT_NEAR(paramsOf(mixer, audio.trackVoices[1].voice).volume, (1 / 1.499f) * (200.0f / 1700) * 0.75f, 1e-5f);
}

// The listener standing where the car's sounds come from.
game::RaceAudio::Listener atCar(const game::RaceSession& race, int car) {
    const core::Mat4 m = race.cars[static_cast<std::size_t>(car)].vehicle->placement();
    game::RaceAudio::Listener listener;
    // The second column of the placement is the car's up axis, so the point stays 90 above the
    // car's origin along that axis even when the car is tilted.
    listener.position = m.translation() + core::Vec3{m.at(0, 1), m.at(1, 1), m.at(2, 1)} * 90;
    return listener;
}

// An engine bank for the fixture car: idle and two on/off bands, and a transmission scale of 0.5
// (the third block's third curve).
void writeFixtureEngine(const testing_support::TempDir& dir) {
    std::vector<testing_support::BankSound> sounds;
    for (const char* name : {"idle", "minon", "minoff", "lowon", "lowoff"})
        sounds.push_back({name, 22050, 1, std::vector<std::int16_t>(2205, 1000)});
    dir.write("audio/cars/fixture/fixture.dat", testing_support::writeSampleBank(sounds));
    dir.write("audio/cars/fixture/fixture.rev",
              testing_support::writeEngineRev(std::vector<testing_support::EngineRevRow>(9, {0, 4000, 3000})));
    // Curves come in blocks of three, so the third of the third block is row 8. Its four equal
    // levels make it flat, and the scale is 0.5 at any point of the curve.
    std::vector<testing_support::EngineCurveRow> vol(9, {1, 1, 1, 1, 0, 1000, 2000, 3000});
    vol[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0, 1000, 2000, 3000};
    dir.write("audio/cars/fixture/fixture.vol", testing_support::writeEngineVol(vol));
}

TEST(RaceAudioSources, EngineVoicesAndCarSoundsOfEachCar) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"3d/3d", "trans_on"}, {"3d/3d", "trans_off"}, {"3d/3d", "tarmac"}});
    writeFixtureEngine(dir);
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0, 2);
    testing_support::LogCapture log;
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    ASSERT_EQ(audio.cars.size(), 2u);
    EXPECT_EQ(audio.engineBanks.size(), 1u) << "one bank for both cars";
    for (const auto& car : audio.cars) {
        ASSERT_TRUE(car.engine);
        EXPECT_TRUE(mixer.playing(car.engine->idleVoice));
        EXPECT_NE(car.transmissionOn, 0u);
        EXPECT_EQ(car.hornName, "carhorn1");
        EXPECT_FLOAT_EQ(car.sounds->transmissionScale, 0.5f);
    }
    EXPECT_NE(audio.cars[0].road, 0u);
    EXPECT_EQ(audio.cars[1].road, 0u) << "only the player's car has a road voice";
    // The random state starts at 101 plus the car's index, so two cars with the same engine bank
    // do not start from the same one.
    EXPECT_EQ(audio.cars[0].sounds->random, 101u);
    EXPECT_EQ(audio.cars[1].sounds->random, 102u);

    audio.update(race, atCar(race, 0), kAudioFrame);
    const auto idle = paramsOf(mixer, audio.cars[0].engine->idleVoice);
    EXPECT_NEAR(idle.volume, audio.cars[0].engine->sound.idleVolume * 0.75f, 1e-5f);
    EXPECT_GT(idle.volume, 0);

    game::RaceSession bare = audioRace(0, 1);
    bare.cars[0].parts.horn = 4;
    // Part 0 counts as a fitted exhaust. The bank name then gains a "b", and this folder has no
    // such bank, so the car is left without an engine voice.
    bare.cars[0].parts.parts[static_cast<std::size_t>(assets::PartCategory::Exhaust)] = 0;
    game::RaceAudio other(mixer, dir.path().string(), bare, false);
    EXPECT_FALSE(other.cars[0].engine) << "an exhaust asks for the \"b\" bank";
    EXPECT_TRUE(log.has("no engine bank audio/cars/fixtureb/fixtureb"));
    EXPECT_EQ(other.cars[0].hornName, "carhorn4");
    // Nothing is checked afterwards: the point is that update gets through a car whose engine is
    // null.
    other.update(bare, atCar(bare, 0), kAudioFrame);
}

TEST(RaceAudioSources, SkidLevelSetsTheSkidVoice) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"3d/3d", "skid_road_dry"}, {"3d/3d", "skid_gravel"}, {"3d/3d", "wetskid"}});
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    // The volume rises in a straight line from level 0.1 to 1 and is held at both ends: (0.55 -
    // 0.1) / 0.9 = 0.5.
    const struct {
        float level;
        float x;
    } levels[] = {{0.1f, 0}, {0.55f, 0.5f}, {1.2f, 1}};
    for (const auto& c : levels) {
        race.cars[0].effects.intensity = c.level;
        audio.update(race, atCar(race, 0), kAudioFrame);
        EXPECT_NEAR(paramsOf(mixer, audio.cars[0].skid).volume, c.x * 0.75f, 1e-5f) << c.level;
    }
    EXPECT_EQ(audio.cars[0].skidName, "skid_road_dry");
    // Both the name and the voice are checked, because a changed name alone would not show that
    // the voice has stopped playing the road sound.
    race.cars[0].effects.offRoad = true;
    audio.update(race, atCar(race, 0), kAudioFrame);
    EXPECT_EQ(audio.cars[0].skidName, "skid_gravel");
    EXPECT_EQ(mixer.voice(audio.cars[0].skid)->sound, audio.named("skid_gravel").id);
}

TEST(RaceAudioSources, HitsDuringACrashBurstOrWhileOnePlaysAreDropped) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"3d/3d", "colsmall"}, {"3d/3d", "colsmall2"}, {"3d/3d", "colbig"}, {"3d/3d", "colbig2"}});
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    game::CarEffects& effects = race.cars[0].effects;
    const core::Vec3 carAt = race.cars[0].vehicle->placement().translation();
    // Impact points use a unit a hundred times larger than placements do, hence the 0.01.
    effects.impactPoint = carAt * 0.01f;
    effects.impactScale = 0.5f;
    effects.impactSize = 2;
    // impactCount is a running total, and a hit is new when the total has moved on from the car's
    // lastHits.
    effects.impactCount = 1;
    audio.setCrashBursts({true});
    audio.update(race, atCar(race, 0), kAudioFrame);
    EXPECT_EQ(audio.cars[0].hit, 0u);
    // The total stays at 1 here. Had the burst only delayed the hit, it would sound in this
    // update.
    audio.setCrashBursts({false});
    audio.update(race, atCar(race, 0), kAudioFrame);
    EXPECT_EQ(audio.cars[0].hit, 0u) << "the hit was taken during the burst";

    // Size 2 picks one of the two big sounds, so either id is accepted. The hit lies at the car's
    // origin, 90 below the listener, and the air leaves 1 / (1 + 0.001 * 89).
    effects.impactCount = 2;
    audio.update(race, atCar(race, 0), kAudioFrame);
    const unsigned hit = audio.cars[0].hit;
    ASSERT_NE(hit, 0u);
    const unsigned sound = mixer.voice(hit)->sound;
    EXPECT_TRUE(sound == audio.named("colbig").id || sound == audio.named("colbig2").id);
    EXPECT_NEAR(paramsOf(mixer, hit).volume, 0.75f / (1 + 0.001f * 89), 1e-4f) << "at full level, 90 units away";
    // Nothing has been mixed, so the first hit is still playing. The new one is dropped but
    // counted in lastHits, so it cannot sound late once the voice is free.
    effects.impactCount = 3;
    audio.update(race, atCar(race, 0), kAudioFrame);
    EXPECT_EQ(audio.cars[0].hit, hit);
    EXPECT_EQ(audio.oneShots.size(), 1u);
    EXPECT_EQ(audio.cars[0].lastHits, 3);
}

TEST(RaceAudioSources, PlayersRoadVoiceTurnsDryInATunnel) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"3d/3d", "tarmac"}, {"3d/3d", "tarmacdry"}});
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0);
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    // The voice is read once, before the loop: entering and leaving the tunnel has to swap the
    // sound inside this voice, not start another.
    const unsigned road = audio.cars[0].road;
    ASSERT_NE(road, 0u);
    const struct {
        bool tunnel;
        const char* sound;
    } steps[] = {{false, "tarmac"}, {true, "tarmacdry"}, {false, "tarmac"}};
    for (const auto& s : steps) {
        audio.setInTunnel(s.tunnel);
        audio.update(race, atCar(race, 0), kAudioFrame);
        EXPECT_EQ(mixer.voice(road)->sound, audio.named(s.sound).id) << s.tunnel;
    }
}

TEST(RaceAudioSources, ShowOffTimeWarningsCountTheLastSeconds) {
    testing_support::TempDir dir;
    writeRaceGame(dir, {{"ui/race/race", "warning"}});
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0);
    race.showOffTime = 1;
    race.showOff.started = true;
    game::RaceAudio audio(mixer, dir.path().string(), race, false);
    const float one = 0.75f * 3277 / 32768;
    int heard = 0;
    // A warning is due on reaching each whole second: 9.5 is already past 10, 9.0 reaches 9 and
    // 7.9 passes 8, while 9.2 and 8.5 reach no new one. At 0 the time is over, so no warning
    // sounds and timeWarning stays at 7.
    const struct {
        float left;
        int warnings;
    } steps[] = {{9.5f, 1}, {9.2f, 0}, {9.0f, 1}, {8.5f, 0}, {7.9f, 1}, {0, 0}};
    for (const auto& s : steps) {
        race.showOff.timeLeft = s.left;
        audio.update(race, {}, kAudioFrame);
        const int now = static_cast<int>(std::lround(mixedNow(mixer) / one));
        EXPECT_EQ(now - heard, s.warnings) << s.left;
        heard = now;
    }
    EXPECT_EQ(audio.timeWarning, 7);
}

TEST(RaceAudioSources, CrowdsShoutInTheirAreaOnFourChannels) {
    testing_support::TempDir dir;
    std::vector<BankedSound> shouts;
    for (const char* name : {"hk_whistle1", "hk_whistle3", "hk_airhorn", "hk_drift"})
        shouts.push_back({"3d/3d", name});
    writeRaceGame(dir, shouts);
    audio::Mixer mixer;
    game::RaceSession race = audioRace(0);
    race.showOffTime = 1;
    game::RaceSession::ShowOffArea everywhere;
    // The area is a box wide enough to hold the player's car wherever the fixture puts it.
    everywhere.shape.kind = 1;
    everywhere.shape.min = {-1e7f, -1e7f, -1e7f};
    everywhere.shape.max = {1e7f, 1e7f, 1e7f};
    everywhere.zone.kind = 15;
    everywhere.crowdCount = 5;
    everywhere.position = atCar(race, 0).position;
    // The copy keeps the first crowd's position, right beside the listener. Only its area, shrunk
    // to one far point, differs, so its silence cannot come from distance.
    game::RaceSession::ShowOffArea elsewhere = everywhere;
    elsewhere.shape.min = elsewhere.shape.max = {1e7f, 1e7f, 1e7f};
    elsewhere.crowdCount = 2;
    race.setShowOffZones({everywhere, elsewhere});
    game::RaceAudio audio(mixer, dir.path().string(), race, false);

    // Every emitter is due after 31 s; four take the four channels, the fifth finds none free
    // and the crowd outside its area keeps quiet.
    audio.update(race, atCar(race, 0), 31);
    // Emitters follow the order of the zones: 0 to 4 belong to the first crowd, 5 and 6 to the
    // second.
    ASSERT_EQ(audio.crowdEmitters.size(), 7u);
    int shouting = 0;
    for (const auto& emitter : audio.crowdEmitters)
        shouting += emitter.voice != 0;
    EXPECT_EQ(shouting, 4);
    EXPECT_EQ(audio.crowdEmitters[4].voice, 0u);
    EXPECT_EQ(audio.crowdEmitters[5].voice + audio.crowdEmitters[6].voice, 0u);
    for (std::size_t e = 0; e < 4; ++e) {
        const unsigned sound = mixer.voice(audio.crowdEmitters[e].voice)->sound;
        EXPECT_TRUE(sound == audio.named("hk_whistle1").id || sound == audio.named("hk_whistle3").id ||
                    sound == audio.named("hk_airhorn").id || sound == audio.named("hk_drift").id);
        EXPECT_NEAR(paramsOf(mixer, audio.crowdEmitters[e].voice).volume, 0.75f, 0.01f) << "a crowd close by";
    }

    // The channels are free again, but the shouts still play: the emitters wait for them.
    const auto before = audio.crowdEmitters;
    // The emitters were copied beforehand, since update changes them in place. The mixer has not
    // moved, so the four shouts have not ended and their emitters keep their voices, while the
    // five seconds are enough for the fifth to get its turn.
    audio.update(race, atCar(race, 0), 5);
    for (std::size_t e = 0; e < 4; ++e)
        EXPECT_EQ(audio.crowdEmitters[e].voice, before[e].voice);
    EXPECT_NE(audio.crowdEmitters[4].voice, 0u) << "its next turn found a free channel";
}

}  // namespace
