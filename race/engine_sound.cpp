/*
 * Turns a car's engine state into volumes and playback rates for looping samples. loadEngineBank
 * creates the mixer sounds and tables, and EngineVoices starts one silent loop per sound and owns
 * the EngineSound model. Each update carries state on from the last: gear and clutch changes feed
 * a smoothed load, the load sets the on and off gains, and revs choose the bands and the rates.
 * Band 0 is the idle sample throughout, and a sound id of 0 stands for no sample.
 */
#include "race/engine_sound.h"

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/audio_bank.h"
#include "race/minimal_random.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace game {
namespace {

// The bank's band samples after the idle one, each an "on" and an "off" sample.
constexpr const char* kBands[] = {"min", "low", "mid", "high"};
constexpr std::int32_t kFullRate = 48000;

// Where a voice starts in its sample, in thousandths, so that the cars' engines do not play in
// step. The sum wraps as 32-bit arithmetic does; a negative remainder is moved into the sample.
std::int32_t startPosition(int index, std::uint32_t sound) {
    // Index 1 with sound 2 gives 7919 + 209458 = 217377, so position 377, which EngineVoices
    // passes on as a start of 0.377.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) * 7919u + sound * 104729u);
    const std::int32_t position = sum % 1000;
    return position < 0 ? position + 1000 : position;
}

}  // namespace

// Absent files and parse errors both end in the catch below, so the caller gets null and a log
// line, not an exception.
std::unique_ptr<EngineBank> loadEngineBank(audio::Mixer& mixer, const std::string& gameFolder,
                                           const std::string& carName) {
    const std::string c = core::toLower(carName);
    const std::string base = "audio/cars/" + c + "/" + c;
    try {
        core::GameFiles files(gameFolder);
        const auto dat = files.readLoose(base + ".dat");
        const auto rev = files.readLoose(base + ".rev");
        const auto vol = files.readLoose(base + ".vol");
        if (!dat || !rev || !vol)
            throw std::runtime_error("no engine bank " + base);
        const assets::AudioBank samples = assets::parseAudioBank(*dat, false, base + ".dat");
        auto bank = std::make_unique<EngineBank>();
        bank->tables = assets::parseEngineSoundTables(*rev, *vol, base);
        bank->bands = bank->tables.bands;
        // Returns 0 for a sample the bank lacks; sampleRate ends up as the rate of the last sample
        // created.
        const auto create = [&](const std::string& name) -> std::uint32_t {
            const assets::AudioSample* sample = samples.find(name);
            if (!sample)
                return 0;
            bank->sampleRate = static_cast<std::int32_t>(sample->rate);
            return mixer.createSound(sample->samples, sample->rate, sample->channels);
        };
        bank->idleSound = create("idle");
        const auto bands = static_cast<std::size_t>(std::max(bank->bands, 0));
        bank->onSounds.assign(bands, 0);
        bank->offSounds.assign(bands, 0);
        // Slot 0 of both lists stays 0, because the idle sound is kept apart.
        std::size_t band = 1;
        for (const char* stem : kBands) {
            if (band >= bands)
                break;
            // A stem without an "on" sample uses up no slot: with "low" absent, "mid" moves down
            // to band 2. An absent "off" sample just leaves 0 in its slot.
            if (!samples.find(std::string(stem) + "on"))
                continue;
            bank->onSounds[band] = create(std::string(stem) + "on");
            bank->offSounds[band] = create(std::string(stem) + "off");
            ++band;
        }
        if (band < bands)
            core::log(2, base + ": fewer engine samples than its .rev's bands");
        return bank;
    } catch (const std::exception& error) {
        core::log(2, std::string("engine sound: ") + error.what());
        return nullptr;
    }
}

void destroyEngineBank(audio::Mixer& mixer, const EngineBank& bank) {
    mixer.destroySound(bank.idleSound);
    for (std::uint32_t sound : bank.onSounds)
        mixer.destroySound(sound);
    for (std::uint32_t sound : bank.offSounds)
        mixer.destroySound(sound);
}

// The tables are copied. dipScale is negative, so that depths made from it lower the pitch: a
// power range of 4000 to 7000 rpm gives -15.
EngineSound::EngineSound(const assets::EngineSoundTables& soundTables, const physics::Vehicle& vehicle,
                         bool isPlayer, std::uint32_t seed)
    : tables(soundTables),
      player(isPlayer),
      volumeScale(isPlayer ? 1.0f : 1.5f),
      bottomRpm(vehicle.curveBottomRpm()),
      topRpm(vehicle.curveTopRpm() + 500),
      dipScale((vehicle.engine.powerRangeMax - vehicle.engine.powerRangeMin) / -200),
      gearCount(static_cast<std::int32_t>(vehicle.gearbox.ratios.size())) {
    random = minimalSeed(seed);
    // At least one slot even without bands, matching the size of update's base list.
    const auto slots = static_cast<std::size_t>(std::max(tables.bands, 1));
    onVolumes.assign(slots, 0);
    offVolumes.assign(slots, 0);
    rates.assign(slots, kFullRate);
}

// The generator yields at least 1, so the subtraction cannot wrap. The conversion to float can
// round the largest values up to exactly 1.
float EngineSound::random01() {
    return static_cast<float>(nextMinimal(random) - 1) * (1.0f / 2147483648.0f);
}

void EngineSound::upshift(int gear) {
    if (gear > 2)
        downshifted = false;
}

// A shiftRpm of 0 marks the reference revs as not taken yet; update takes them on its next pass
// with the throttle closed.
void EngineSound::downshift() {
    downshifted = true;
    rising = true;
    shiftRpm = 0;
}

// dt is in seconds. The steps depend on their order: shift flags before lift, lift before load,
// load before gains.
void EngineSound::update(const physics::Vehicle& vehicle, float dt, bool shiftDip) {
    const int gear = vehicle.gearbox.gear;
    // lastGear is -1 until the first update, so that one never counts as a shift. Going from
    // reverse (0) to first (2) is no upshift either, as the new gear must be 3 or more.
    if (lastGear >= 0 && gear >= 3 && gear > lastGear)
        upshift(gear);
    if (lastGear >= 0 && gear < lastGear)
        downshift();
    lastGear = gear;

    wasShifting = shifting;
    shifting = vehicle.clutch.state == physics::Clutch::Engaging;

    const float throttle = vehicle.throttle;
    const float engineRpm = vehicle.rpm();
    // After a downshift with the throttle closed, lift grows on each update while the revs hold or
    // climb: in gear 2 it goes 1.0, then 1.25. Once the revs drop it is set to 1.25 and fades by
    // 0.5 a second, about 2.5 seconds in all. An open throttle ends the rise but leaves lift where
    // it is.
    if (throttle != 0) {
        rising = false;
    } else if (rising) {
        if (shiftRpm == 0)
            shiftRpm = engineRpm;
        if (engineRpm >= shiftRpm) {
            lift = std::min(1.25f, lift + 0.5f * static_cast<float>(gear));
            shiftRpm = engineRpm;
        } else {
            rising = false;
            lift = 1.25f;
        }
    } else if (lift > 0) {
        lift = std::max(0.0f, lift - 0.5f * dt);
    }

    float x = throttle;
    // Here the load holds still unless the throttle is more than 0.5 away. From load 1 with
    // throttle 0.2 and dt 0.01 it moves by 2 * -0.8 * 0.01, to 0.984.
    if (vehicle.tractionActive) {
        const float d = throttle - load;
        x = std::fabs(d) > 0.5f ? load + 2 * d * dt : load;
    }
    load = std::clamp(x + lift, 0.0f, 1.0f);

    // During an upshift the load is cut: load 1 with engagement 0 gives 0.25, which the floor then
    // raises to 0.4.
    const float c = shiftDip && shifting && !downshifted ? 0.25f * (load + vehicle.clutch.engagement) : load;
    const float target = std::clamp(c, kThrottleFloor, 1.0f);
    // The load rises slowly and falls almost at once. At dt 0.01 the falling factor is 1.3, so a
    // drop from 1 to 0.4 lands on 0.22 and needs the floor below; the cap at the target matters
    // for rises with dt over 0.25.
    smoothedLoad += dt * (target - smoothedLoad) * (target > smoothedLoad ? 4.0f : 130.0f);
    if (smoothedLoad > target)
        smoothedLoad = target;
    if (smoothedLoad < kThrottleFloor)
        smoothedLoad = kThrottleFloor;
    // The gain curves are read at the load in ten-thousandths, here 4000 to 10000. The first is
    // the off gain and the second the on gain; without them only the on samples sound.
    const float l = smoothedLoad * 10000;
    const std::vector<assets::EngineCurve>& gains = tables.curves[2];
    offGain = gains.empty() ? 0.0f : gains[0].at(l);
    onGain = gains.size() < 2 ? 1.0f : gains[1].at(l);
    // Other cars sound just one of the two layers, while the player's car blends both.
    if (!player) {
        if (offGain > 0.5f)
            onGain = 0;
        else
            offGain = 0;
    }

    // rpm still holds the previous update's value here, as it is replaced only after the volumes
    // are set.
    const int n = tables.bands;
    std::vector<float> base(static_cast<std::size_t>(std::max(n, 1)), 0.0f);
    const auto& revs = tables.revs[0];
    const auto& volumes = tables.curves[0];
    bool found = false;
    if (n >= 2) {
        for (int i = 0; i + 1 < n; ++i) {
            // The first band whose limit lies above the revs sounds together with the next one,
            // and the others stay at 0. With limits of 2000, 4000 and 6000, 3000 rpm picks bands 1
            // and 2.
            if (revs[static_cast<std::size_t>(i)].values[1] > rpm) {
                base[static_cast<std::size_t>(i)] = volumes[static_cast<std::size_t>(i)].at(rpm);
                base[static_cast<std::size_t>(i) + 1] = volumes[static_cast<std::size_t>(i) + 1].at(rpm);
                found = true;
                break;
            }
        }
    }
    // Beyond the last limit tested, or with a single band, the last band plays alone at its
    // curve's second level.
    if (!found && n >= 1)
        base[static_cast<std::size_t>(n - 1)] = volumes[static_cast<std::size_t>(n - 1)].y[1];
    idleVolume = base[0] * volumeScale;
    for (std::size_t i = 1; i < base.size(); ++i) {
        onVolumes[i] = base[i] * volumeScale * onGain;
        offVolumes[i] = base[i] * volumeScale * offGain;
    }

    previousRpm = rpm;
    rpm = engineRpm + (vehicle.nitroActive ? 20.0f : 0.0f);
    // The clutch has just left Engaging after something other than a downshift, so a pitch dip
    // begins after 0.15 seconds. With dipScale -15 its depth lies between -22.5 and -37.5 rpm.
    if (wasShifting && !shifting && !downshifted) {
        dipping = true;
        recovering = false;
        extraDips = lastGear < gearCount - 1 ? 1 : 0;
        dipDelay = 0.15f;
        pitchOffset = 0;
        dipDepth = (1.5f + random01()) * dipScale;
    }
    // The offset falls by 8000 rpm a second until it reaches the depth, then climbs back by 1000 a
    // second. At dt 0.01 one step is already -80, so a depth of -30 is overshot. An extra dip
    // starts without a delay, since dipDelay is already below 0.
    if (dipping) {
        dipDelay -= dt;
        if (dipDelay < 0) {
            if (dipDepth >= pitchOffset) {
                dipping = false;
                recovering = true;
            } else {
                pitchOffset -= 8000 * dt;
            }
        }
    }
    if (recovering) {
        if (pitchOffset < 0) {
            pitchOffset += 1000 * dt;
        } else {
            pitchOffset = 0;
            recovering = false;
            if (extraDips > 0) {
                --extraDips;
                dipping = true;
                dipDepth = (0.5f + 0.5f * random01()) * dipScale;
            }
        }
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const float heard = std::clamp(rpm + pitchOffset, bottomRpm, std::max(bottomRpm, topRpm));
    if (n >= 1) {
        for (int i = 0; i < n; ++i) {
            const float recorded = revs[static_cast<std::size_t>(i)].values[2];
            // A sample recorded at 4000 rpm and heard at 5000 plays at 60000; a recorded value of
            // 0 or less keeps the full rate.
            rates[static_cast<std::size_t>(i)] =
                recorded > 0 ? static_cast<std::int32_t>(heard * kFullRate / recorded) : kFullRate;
        }
    }
}

// Voices start looping at volume 0, so bands can later fade in without restarting. The mixer is
// held by reference and must outlive this object, whose destructor stops the voices.
EngineVoices::EngineVoices(audio::Mixer& mixer, const EngineBank& bank, const physics::Vehicle& vehicle,
                           bool player, std::uint32_t seed, int index)
    : sound(bank.tables, vehicle, player, seed), mixer_(mixer) {
    const auto start = [&](std::uint32_t id) -> std::uint32_t {
        if (id == 0)
            return 0;
        audio::VoiceParams params;
        params.volume = 0;
        params.loop = true;
        params.start = static_cast<float>(startPosition(index, id)) / 1000.0f;
        return mixer_.play(id, params);
    };
    idleVoice = start(bank.idleSound);
    const auto bands = static_cast<std::size_t>(std::max(bank.bands, 0));
    onVoices.assign(bands, 0);
    offVoices.assign(bands, 0);
    for (std::size_t i = 1; i < bands && i < bank.onSounds.size(); ++i) {
        onVoices[i] = start(bank.onSounds[i]);
        offVoices[i] = start(bank.offSounds[i]);
    }
}

EngineVoices::~EngineVoices() {
    mixer_.stop(idleVoice);
    for (std::uint32_t voice : onVoices)
        mixer_.stop(voice);
    for (std::uint32_t voice : offVoices)
        mixer_.stop(voice);
}

}  // namespace game
