// The sources the race audio drives: every car's engine, transmission, turbo, gear, blow-off,
// splutter, nitro, horn, road and wet-road voices, its skid, scrape, hit and suspension sounds,
// and the interface sounds of a show-off run.
#include "session/race_audio.h"

#include "gamedata/part_catalogue.h"
#include "race/minimal_random.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

// Must equal the constant of the same name in race_audio.cpp: params divides by that one, so this
// pitch means a sound's own speed only while both agree.
constexpr float kFullPitch = 48000;
constexpr float kSourceHeight = 90;  // world units above the car's origin along its up axis
// Affects ranking and not volume: a player's source at loudness 0.02 weighs 4 and outranks another
// car's at loudness 1.
constexpr float kPlayerWeight = 200;
constexpr float kShowOffCooldown = 0.05f;

// Where a car's looping voice starts in its sound, so that the cars do not play in step.
float startFraction(unsigned sound, std::size_t car) {
    // For sound 1, car 0 gets 104729 % 1000 = 729, so 0.729, and car 1 gets 0.648. The 64-bit
    // product keeps large sound ids from overflowing.
    return static_cast<float>((static_cast<std::uint64_t>(sound) * 104729u + 7919u * car) % 1000u) / 1000.0f;
}

// The race car's values as the sources read them. The skid is the dominant wheel's, with the
// rolling pitch; the scrape is the decaying impact level with the last impact's pitch.
struct EffectValues {
    float skid = 0;
    bool skidLoose = false;
    float skidPitch = 0;
    float scrape = 0;
    float scrapePitch = 0;
};

EffectValues effectValues(const RaceSession::Car& car) {
    const CarEffects& e = car.effects;
    // The values are matched to the fields of EffectValues by position, so the two orders must be
    // changed together.
    return {e.intensity, e.offRoad, static_cast<float>(e.rollPitch), e.impact, static_cast<float>(e.impactPitch)};
}

// The row is the impact size, 0 to 2; the column is picked by a random bit.
const char* const kHitSounds[3][2] = {
    {"colsmall", "colsmall2"}, {"colmedium", "colmedium2"}, {"colbig", "colbig2"}};

// The crowd's shouts by its mood, 0 to 5.
const std::vector<const char*> kMoodShouts[6] = {
    {"hk_whistle1", "hk_whistle3", "hk_airhorn"},
    {"hk_come_on", "hk_whistle1", "hk_ohh2"},
    {"hk_yousuck", "hk_an_ass", "hk_boo", "hk_boo2"},
    {"hk_wahoo", "hk_wahoo2", "hk_airhorn", "hk_nice", "hk_oh_yeah", "hk_way_to_go"},
    {"hk_wahoo", "hk_airhorn", "hk_whistle2", "hk_whistle3", "hk_wahoo3", "hk_nice", "hk_oh_yeah", "hk_way_to_go"},
    {"hk_yousuck", "hk_yousuck2", "hk_momma", "hk_an_ass", "hk_boo", "hk_boo2", "hk_yousuck3"},
};

// The shout for an area's move before it is done; null for kinds without one.
const char* moveShout(int kind) {
    switch (kind) {
    case 1: return "hk_highspeed";
    case 4: return "hk_doughnut";
    case 7: return "hk_uturn";
    case 8: return "hk_360";
    case 10: return "hk_180";
    case 12: return "hk_boomerang";
    case 13: return "hk_jturn";
    case 15: return "hk_drift";
    default: return nullptr;
    }
}

}  // namespace

// Runs once per car, after the race banks are loaded, since the loops are looked up by name here.
// The engine bank comes first because CarSounds needs a scale taken from its tables.
void RaceAudio::setUpCar(const RaceSession& session, std::size_t i, const PartsData& partsData) {
    const RaceSession::Car& raceCar = session.cars[i];
    const physics::Vehicle& vehicle = *raceCar.vehicle;
    Car& car = cars[i];
    car.player = raceCar.player;
    const auto fitted = [&](assets::PartCategory category) {
        return raceCar.parts.parts[static_cast<std::size_t>(category)];
    };
    // Gives -1 when the catalogue has no such part, which keeps a missing part apart from one of
    // level 0.
    const auto partLevel = [&](assets::PartCategory category) -> int {
        const assets::PerformancePart* part = partsData.catalogue.find(category, fitted(category));
        return part ? part->level : -1;
    };

    std::string folder = raceCar.name;
    if (const assets::CarDef* def = partsData.cars.find(raceCar.name); def && !def->engineSound.empty())
        folder = def->engineSound;
    // A fitted exhaust selects a separate bank, named after the usual folder with a "b" added.
    if (fitted(assets::PartCategory::Exhaust) >= 0)
        folder += "b";
    float transmissionScale = 0;
    // Without a bank car.engine stays null, and carVoices then skips the engine and the
    // transmission, turbo, gear and nitro sounds that depend on it.
    if (const EngineBank* bank = loadBank(folder)) {
        car.engine = std::make_unique<EngineVoices>(mixer, *bank, vehicle, raceCar.player,
                                                    static_cast<std::uint32_t>(i + 1), static_cast<int>(i));
        // A negative rate would wrap to a huge unsigned number; 0 is accepted by params, which
        // then uses 1.
        car.engineRate = static_cast<unsigned>(std::max(bank->sampleRate, 0));
        const auto& third = bank->tables.curves[2];
        // The scale is read from the third point of the curve, so a shorter curve leaves it at 0.
        if (third.size() >= 3)
            transmissionScale = third[2].y[0];
    }

    CarSounds::Parts parts;
    parts.turbo = vehicle.upgrades.boost != 1.0f;
    parts.nitro = vehicle.upgrades.nitroAmount > 0;
    parts.exhaust = partLevel(assets::PartCategory::Exhaust) >= 2;
    const int turboLevel = partLevel(assets::PartCategory::Turbo);
    // Levels 0 to 3 become stages 1 to 4 and higher levels stay at 4; a car without a listed turbo
    // part gets stage 1.
    parts.turboStage = turboLevel >= 0 ? std::min(turboLevel, 3) + 1 : 1;
    car.sounds = std::make_unique<CarSounds>(vehicle, raceCar.player, parts, transmissionScale,
                                             static_cast<unsigned>(101 + i));

    // Starts a mute loop that carVoices raises later. A name missing from the banks gives voice 0,
    // which later requests ignore.
    const auto start = [&](const char* name) -> unsigned {
        const Named sound = named(name);
        if (sound.id == 0)
            return 0;
        audio::VoiceParams params;
        params.volume = 0;
        params.loop = true;
        params.start = startFraction(sound.id, i);
        return mixer.play(sound.id, params);
    };
    car.transmissionOn = start("trans_on");
    car.transmissionOff = start("trans_off");
    if (parts.turbo)
        car.turbo = start("turbowhine");
    // Other cars keep road at 0 and so never get a road voice. The sound chosen here is just a
    // start, since carVoices changes it with the surface.
    if (car.player)
        car.road = start(named("tarmac").id != 0 ? "tarmac" : "tarmacdry");
    car.hornName = "carhorn" + std::to_string(raceCar.parts.horn);
}

void RaceAudio::carVoices(const RaceSession& session, std::size_t i, float dt) {
    const RaceSession::Car& raceCar = session.cars[i];
    const physics::Vehicle& vehicle = *raceCar.vehicle;
    Car& car = cars[i];
    const core::Mat4 placement = vehicle.placement();
    // The second column of the placement matrix is the car's up axis, so the source stays above
    // the car's body even when it is tilted or overturned.
    const core::Vec3 up{placement.at(0, 1), placement.at(1, 1), placement.at(2, 1)};
    // Doubles the rolloff of other cars: with minDistance 700 at distance 2100, the player's
    // loudness falls to 700 / 2100 = 0.33 and another car's to 700 / 3500 = 0.2.
    const float t = car.player ? 1.0f : 2.0f;
    const float v = car.player ? 1.0f : 0.95f;
    weight = car.player ? kPlayerWeight : 1.0f;
    // Placed once for the whole car. The sources below reuse this distance, pan and Doppler, so
    // anything that places another point in between must put them back.
    place(placement.translation() + up * kSourceHeight, &car.motion, dt);

    // The name serves only to find the sample rate, so it must be the sound that is playing on the
    // voice.
    const auto loop = [&](unsigned voice, const char* name, float loudness, float pitch, const Fade& fade) {
        if (voice != 0)
            submit(params(voice, loudness, pitch, named(name).rate, fade, true));
    };
    const auto once = [&](const std::string& name, float loudness, float pitch, const Fade& fade) {
        const Named sound = named(name);
        if (sound.id != 0)
            playOnce(sound.id, params(0, loudness, pitch, sound.rate, fade, false));
    };

    if (car.engine) {
        EngineVoices& engine = *car.engine;
        EngineSound& sound = engine.sound;
        // Must come before the volumes and rates are read, and before the CarSounds update below,
        // which takes this engine sound as input.
        sound.update(vehicle, dt, session.state == 0);
        const Fade engineFade{2000, 0.75f * t, v, 2};
        const unsigned bankRate = car.engineRate;
        if (engine.idleVoice != 0)
            submit(params(engine.idleVoice, sound.idleVolume, static_cast<float>(sound.rates[0]), bankRate, engineFade,
                          true));
        // Band 0 is the idle voice handled above, so the on and off pairs start at 1. The loop
        // checks only onVoices and rates; offVoices and both volume lists must be as long.
        for (std::size_t b = 1; b < engine.onVoices.size() && b < sound.rates.size(); ++b) {
            const float pitch = static_cast<float>(sound.rates[b]);
            if (engine.onVoices[b] != 0)
                submit(params(engine.onVoices[b], sound.onVolumes[b], pitch, bankRate, engineFade, true));
            if (engine.offVoices[b] != 0)
                submit(params(engine.offVoices[b], sound.offVolumes[b], pitch, bankRate, engineFade, true));
        }

        CarSounds& s = *car.sounds;
        s.update(vehicle, sound, dt);
        loop(car.transmissionOn, "trans_on", s.transmissionOn, static_cast<float>(s.transmissionPitch), {700, t, v, 2});
        loop(car.transmissionOff, "trans_off", s.transmissionOff, static_cast<float>(s.transmissionPitch),
             {700, t, v, 2});
        loop(car.turbo, "turbowhine", s.turboLevel, static_cast<float>(s.turboPitch), {500, t, v, 2});
        if (s.gearUp)
            once("gearup", 1, kFullPitch, {150, t, v, 2});
        if (s.gearDown)
            once("geardown", 1, kFullPitch, {150, t, v, 2});
        // Kind 3 plays "dump3", a negative kind plays "dumpmed" and 0 plays nothing.
        if (s.blowOffKind != 0)
            once(s.blowOffKind < 0 ? std::string("dumpmed") : "dump" + std::to_string(s.blowOffKind), s.blowOffLevel,
                 static_cast<float>(s.blowOffPitch), {1000, t, v, 0});
        if (s.splutter != 0)
            once(s.splutter == 1 ? "splutter1" : "splutter2", 1, kFullPitch, {300, 0.07f * t, v, 2});
        if (s.nitroStart)
            once("nitrostart", s.nitroLevel, kFullPitch, {400, t, v, 2});
        // The loop is started on demand and not in setUpCar, so each use of nitro begins at the
        // start of the sound.
        if (s.nitroLoop && car.nitro == 0) {
            const Named sound = named("nitroloop");
            if (sound.id != 0) {
                audio::VoiceParams params;
                params.volume = 0;
                params.loop = true;
                car.nitro = mixer.play(sound.id, params);
            }
        }
        if (s.nitroLoop)
            loop(car.nitro, "nitroloop", s.nitroLevel, kFullPitch, {400, t, v, 2});
        else if (car.nitro != 0) {
            mixer.stop(car.nitro);
            // Clearing the voice lets the next use start a new one and keeps a stopped voice out
            // of the requests.
            car.nitro = 0;
        }
    }

    if (raceCar.horn) {
        if (car.horn == 0) {
            const Named sound = named(car.hornName);
            if (sound.id != 0) {
                audio::VoiceParams params;
                params.volume = 0;
                params.loop = true;
                params.start = static_cast<float>((i * 7919) % 1000) / 1000.0f;
                car.horn = mixer.play(sound.id, params);
            }
        }
    } else if (car.horn != 0) {
        mixer.stop(car.horn);
        car.horn = 0;
    }
    // When the horn is off the voice is 0 and nothing is submitted. The rolloff is not scaled by
    // t, so other cars' horns carry as far as the player's.
    loop(car.horn, car.hornName.c_str(), 1, kFullPitch, {2600, 1, v, 2});

    // The flags may be fewer than the cars; a car without one counts as having no burst.
    effectSounds(car, raceCar, i < crashBursts.size() && crashBursts[i]);

    const Named wetRoad = named("wetroad");
    if (wet && wetRoad.id != 0) {
        const float speed = physics::length(vehicle.velocity());
        const float rate = static_cast<float>(wetRoad.rate == 0 ? 1 : wetRoad.rate);
        for (std::size_t w = 0; w < 4; ++w) {
            const CarEffects::Wheel& wheel = raceCar.effects.wheels[w];
            unsigned& voice = car.wetRoad[w];
            if (wheel.onGround && wheel.surface == 0) {
                if (voice == 0) {
                    audio::VoiceParams params;
                    params.volume = 0;
                    params.loop = true;
                    // Spreads the wheels as well as the cars: car 1, wheel 2 starts at (131 + 74)
                    // % 100 = 5, so 0.05 into the sound.
                    params.start = static_cast<float>((131 * i + 37 * w) % 100) / 100.0f;
                    voice = mixer.play(wetRoad.id, params);
                }
                // Without a map the factor is what a sample of 0 would give: 0.05 * 0.04 = 0.002.
                const float k = wetnessMap ? (wetnessMap->sample(wheel.position.x, wheel.position.z) + 0.05f) * 0.04f
                                           : 0.002f;
                const float b = k * roadWetness * speed;
                // Rises in a straight line and stops at 0.3, once b reaches 0.4. With k 0.002,
                // wetness 1 and speed 50, b is 0.1 and x is 0.075.
                const float x = b <= 0 ? 0.0f : std::min(1.0f, b / 0.4f) * 0.3f;
                // The same falloff as params with minDistance 1000 and rolloff 5, but without
                // Doppler. All four wheels use the car's distance and pan.
                const float r = 1000 * x / (1000 + (std::clamp(distance, 1000.0f, 100000.0f) - 1000) * 5);
                const float air = distance < 1 ? 1.0f : 1.0f / (1.0f + 0.001f * (distance - 1));
                Pending p;
                p.voice = voice;
                p.params.volume = air * std::clamp(r, 0.0f, 1.0f) * masterGain;
                // Stays 1 for sounds up to 48000 samples per second and slows faster ones down to
                // that limit.
                p.params.pitch = std::min(kFullPitch, rate) / rate;
                p.params.pan = pan;
                p.params.loop = true;
                p.loudness = r;
                p.weighted = r * weight;
                submit(p);
            } else if (voice != 0) {
                // mixVoices changes just the voices submitted to it, so a wheel that leaves the
                // road must ask for silence or it would keep its last volume. The voice itself
                // runs on for the next contact.
                Pending p;
                p.voice = voice;
                p.params.volume = 0;
                p.params.loop = true;
                submit(p);
            }
        }
    }

    if (car.road != 0 && car.sounds) {
        const char* name = named("tarmac").id != 0 && !(inTunnel && car.player) ? "tarmac" : "tarmacdry";
        // A loose surface wins over both tarmac variants, in a tunnel as well.
        if (car.sounds->looseSurface)
            name = "sand";
        const Named sound = named(name);
        if (sound.id != 0)
            mixer.setSound(car.road, sound.id);
        submit(params(car.road, car.sounds->roadLevel, kFullPitch, sound.rate, {900, 0.5f, v, 2}, true));
    }
}

// Relies on carVoices having placed the car and set the weight. The sources are continuous loops
// driven by levels, and one-shots driven by counters compared with the last value seen.
void RaceAudio::effectSounds(Car& car, const RaceSession::Car& raceCar, bool crashBurst) {
    const EffectValues e = effectValues(raceCar);

    // Loose ground comes first, so a wet race still uses the gravel sound off the road.
    const char* skidName = e.skidLoose ? "skid_gravel" : wet ? "wetskid" : "skid_road_dry";
    const Named skid = named(skidName);
    if (skid.id != 0) {
        if (car.skid == 0) {
            audio::VoiceParams params;
            params.volume = 0;
            params.loop = true;
            car.skid = mixer.play(skid.id, params);
            car.skidName = skidName;
        }
        // Swaps the sound on the running voice when the surface changes, so no second skid voice
        // is needed.
        if (car.skidName != skidName) {
            mixer.setSound(car.skid, skid.id);
            car.skidName = skidName;
        }
        // Skids up to 0.1 are silent and the rest is stretched over 0 to 1: 0.55 gives 0.45 / 0.9
        // = 0.5.
        const float x = e.skid <= 0.1f ? 0.0f : std::min(1.0f, (e.skid - 0.1f) / 0.9f);
        submit(params(car.skid, x, e.skidPitch, skid.rate, {1000, 5, 1, 1}, true));
    }

    const Named scrape = named("scrape_metal");
    if (e.scrape > 0 && scrape.id != 0) {
        if (car.scrape == 0) {
            audio::VoiceParams params;
            params.volume = 0;
            params.loop = true;
            car.scrape = mixer.play(scrape.id, params);
        }
        // The voice runs from the first trace of a scrape but is heard above 0.3: a level of 0.65
        // gives 0.35 / 0.7 = 0.5.
        const float x = e.scrape <= 0.3f ? 0.0f : std::min(1.0f, (e.scrape - 0.3f) / 0.7f);
        submit(params(car.scrape, x, e.scrapePitch, scrape.rate, {200, 0.005f, 1, 0}, true));
    } else if (car.scrape != 0) {
        mixer.stop(car.scrape);
        car.scrape = 0;
    }

    const CarEffects& effects = raceCar.effects;
    if (effects.impactCount != car.lastHits) {
        // Recorded even if the hit is then suppressed, so it is not played late. Several impacts
        // between two updates make one sound.
        car.lastHits = effects.impactCount;
        // A crash burst replaces the hit sound, and a hit still playing is left to finish, so
        // repeated contacts do not pile up.
        if (!crashBurst && (car.hit == 0 || !mixer.playing(car.hit))) {
            // Keeps an unexpected size inside the three rows of the table.
            const int size = std::clamp(effects.impactSize, 0, 2);
            const Named hit = named(kHitSounds[size][nextMinimal(hitRandom) & 1u]);
            if (hit.id != 0) {
                // The hit is placed where it happened; the car's own placing is kept for its
                // later sources.
                const float carDistance = distance, carPan = pan, carDoppler = doppler;
                place(effects.impactPoint * 100.0f);
                const float g = effects.impactScale;
                // Impacts up to 0.1 are silent; above that the loudness is near full at once, with
                // 0.15 giving 0.94 and 0.3 or more giving 1.
                const float x = g <= 0.1f ? 0.0f : std::min(1.0f, 1 + (g / 3 - 0.1f) / 0.9f);
                car.hit = playOnce(hit.id, params(0, x, kFullPitch, hit.rate, {1600, 0.5f, 1, 0}, false));
                distance = carDistance;
                pan = carPan;
                doppler = carDoppler;
            }
        }
    }

    const Named crunch = named("suspcrunch1");
    for (std::size_t w = 0; w < 4; ++w) {
        if (effects.bumps[w] == car.lastBumps[w])
            continue;
        // Stored before the playing check, so a bump during a crunch is dropped and not delayed.
        car.lastBumps[w] = effects.bumps[w];
        if (car.suspension[w] != 0 && mixer.playing(car.suspension[w]))
            continue;
        if (crunch.id != 0)
            car.suspension[w] = playOnce(crunch.id, params(0, 0.7f, kFullPitch, crunch.rate, {700, 0.5f, 1, 0}, false));
    }
}

void RaceAudio::crowdShouts(const RaceSession& session, float dt) {
    // Uses the low 15 bits, so the result runs from 0 to 1 with both ends possible.
    const auto unit = [this] { return static_cast<float>(nextMinimal(crowdRandom) & 32767u) / 32767.0f; };
    // Emitters are made on the first call, one per crowd member. Their first timers lie between 1
    // and 31 seconds, which keeps the crowd from shouting together.
    if (!emittersBuilt) {
        emittersBuilt = true;
        for (std::size_t a = 0; a < session.showOffAreas.size(); ++a)
            for (int k = 0; k < session.showOffAreas[a].crowdCount; ++k)
                crowdEmitters.push_back({static_cast<int>(a), unit() * 30 + 1, 0});
    }
    // Each channel is a countdown, not a voice: a shout sets it to 1, so at most four shouts can
    // start within a second, however long they last.
    for (float& channel : shoutChannels)
        channel -= dt;
    const int player = session.playerIndex();
    if (player < 0)
        return;
    const core::Vec3 at = session.cars[static_cast<std::size_t>(player)].vehicle->placement().translation();
    for (CrowdEmitter& emitter : crowdEmitters) {
        emitter.timer -= dt;
        if (emitter.timer > 0)
            continue;
        // Reset before the checks below, so an attempt that fails also waits 0.5 to 4.5 seconds
        // before the next one.
        emitter.timer = unit() * 4 + 0.5f;
        if (emitter.area < 0 || static_cast<std::size_t>(emitter.area) >= session.showOffAreas.size())
            continue;
        const RaceSession::ShowOffArea& area = session.showOffAreas[static_cast<std::size_t>(emitter.area)];
        // A crowd shouts only while the player's car is inside its own area.
        if (!area.shape.contains(at))
            continue;
        if (emitter.voice != 0 && mixer.playing(emitter.voice))
            continue;
        float* channel = nullptr;
        for (float& c : shoutChannels)
            if (c <= 0) {
                channel = &c;
                break;
            }
        if (!channel)
            continue;
        const std::size_t a = static_cast<std::size_t>(emitter.area);
        const bool done = a < session.showOff.zones.size() && session.showOff.zones[a].done;
        // There may be fewer zones than areas; an area without one uses mood 4 and counts as not
        // done.
        const int mood = a < session.showOff.zones.size() ? session.showOff.zones[a].crowdState : 4;
        const char* name = nullptr;
        // About one shout in eight names the area's move, until the move is done. Kinds without
        // such a shout fall through to the mood list.
        if ((nextMinimal(crowdRandom) & 7u) == 0 && !done)
            name = moveShout(area.zone.kind);
        if (!name) {
            const auto& list = kMoodShouts[static_cast<std::size_t>(std::clamp(mood, 0, 5))];
            name = list[nextMinimal(crowdRandom) % list.size()];
        }
        const Named sound = named(name);
        if (sound.id == 0)
            continue;
        *channel = 1;
        weight = 1;
        place(area.position);
        // Full loudness within 2000 units, then a slow fall: at 22000 it is 2000 / (2000 + 20000 *
        // 0.05) = 0.67.
        const float r = distance < 2000 ? 1.0f : 2000 / (2000 + (std::min(distance, 100000.0f) - 2000) * 0.05f);
        const float air = distance < 1 ? 1.0f : 1.0f / (1.0f + 0.001f * (distance - 1));
        const float rate = static_cast<float>(sound.rate == 0 ? 1 : sound.rate);
        Pending p;
        p.params.volume = air * std::clamp(r, 0.0f, 1.0f) * masterGain;
        p.params.pitch = std::min(kFullPitch, rate) / rate;
        p.params.pan = pan;
        p.loudness = r;
        p.weighted = r;
        emitter.voice = playOnce(sound.id, p);
    }
}

void RaceAudio::showOffSounds(const RaceSession& session, float dt) {
    const ShowOff& run = session.showOff;
    if (!run.started)
        return;
    showOffCooldown = std::max(0.0f, showOffCooldown - dt);
    const float points = run.combo + run.pending;
    // The exact comparison works because the line above stops the countdown at 0. A score change
    // takes precedence over growing points, and together they make at most about 20 sounds a
    // second.
    if (showOffCooldown == 0) {
        if (run.score != lastScore) {
            playUi("Count");
            showOffCooldown = kShowOffCooldown;
        } else if (points > lastPointSum) {
            playUi("Swoosh");
            showOffCooldown = kShowOffCooldown;
        }
    }
    // Updated during the cooldown too, so changes made in that time are dropped and not played
    // afterwards.
    lastScore = run.score;
    lastPointSum = points;
    if (run.multiplier > lastCombo)
        playUi("click");
    lastCombo = run.multiplier;
    const float left = run.timeLeft;
    if (left > 0 && timeWarning > 0 && static_cast<float>(timeWarning) >= left) {
        playUi("warning");
        // Steps to the next whole second below the time left: at 9.98 it becomes 9, and a jump to
        // 7.3 gives 7, so skipped seconds are not made up. At 0.5 it becomes 0 and the warnings
        // end.
        timeWarning = static_cast<std::int32_t>(std::ceil(left)) - 1;
    }
}

}  // namespace game
