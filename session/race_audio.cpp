/*
 * Turns the state of a race into mixer voices, one pass per update. A source first calls place,
 * which leaves distance, pan and Doppler in shared members, then params, which combines them with
 * the shared weight into a Pending; looping voices go to submit and one-shots to playOnce.
 * mixVoices comes last, ranks what was gathered, sends it to the mixer and empties the request
 * list. Because the working values are shared, place and weight must be set for a source before
 * its params call, and nothing may place another source in between. Sounds are looked up by name,
 * and an id of 0 means there is nothing to play.
 */
#include "session/race_audio.h"

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/audio_bank.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace game {
namespace {

constexpr unsigned kUnknownRate = 22050;
constexpr float kFullPitch = 48000;      // pitch value that plays a sound at its own speed
constexpr float kFarthest = 100000;      // world units beyond which nothing gets quieter
constexpr float kSpeedOfSound = 3430;    // world units per 1/60 s
constexpr float kSilent = 0.01f;         // loudness at or below which a voice is not heard
constexpr float kAmbienceKeep = 0.8f;    // share of the ambience's gap left after 1/60 s
constexpr float kCountdownHornPitch = 44000;
constexpr float kStartHornPitch = 55000;

// A loop begins mute and gets its real volume from the request submitted for it, so it cannot
// burst out at full level before it has been placed.
audio::VoiceParams silentLoop(float start) {
    audio::VoiceParams params;
    params.volume = 0;
    params.loop = true;
    params.start = start;
    return params;
}

}  // namespace

RaceAudio::RaceAudio(audio::Mixer& raceMixer, const std::string& folder, const RaceSession& session, bool wetRace)
    : mixer(raceMixer), gameFolder(folder) {
    // The loading order decides clashes: a name in a later bank replaces the same name from an
    // earlier one, so the wet bank can override entries of the 3d bank.
    loadRaceBank("3d/3d");
    if (wetRace)
        loadRaceBank("wet/wet");
    loadRaceBank("ui/race/race");
    loadRaceBank("cruise/cruise");
    wet = wetRace;
    const PartsData parts = loadPartsData(gameFolder);
    // Sized before any setup, because setUpCar fills cars[i] in place and update pairs these
    // entries with the session's cars by index.
    cars.resize(session.cars.size());
    for (std::size_t i = 0; i < session.cars.size(); ++i)
        setUpCar(session, i, parts);
}

RaceAudio::~RaceAudio() {
    for (const Pending& shot : oneShots)
        mixer.stop(shot.voice);
    mixer.stop(hornVoice);
    mixer.stop(ambienceVoice);
    for (Car& car : cars) {
        // The engine voices were built on a bank owned by engineBanks, so they must go before the
        // banks are destroyed below.
        car.engine.reset();
        for (unsigned voice : {car.transmissionOn, car.transmissionOff, car.turbo, car.road, car.nitro, car.horn,
                               car.skid, car.scrape, car.hit})
            mixer.stop(voice);
        for (unsigned voice : car.suspension)
            mixer.stop(voice);
        for (unsigned voice : car.wetRoad)
            mixer.stop(voice);
    }
    for (const auto& [name, bank] : engineBanks)
        if (bank)
            destroyEngineBank(mixer, *bank);
    for (unsigned sound : createdSounds)
        mixer.destroySound(sound);
}

void RaceAudio::loadRaceBank(const std::string& name) {
    const std::string base = "audio/" + name;
    try {
        const core::GameFiles files(gameFolder);
        const auto dat = files.readLoose(base + ".dat");
        const auto cfg = files.readLoose(base + ".cfg");
        if (!dat || !cfg) {
            core::log(2, "race sounds: no bank " + base);
            return;
        }
        const assets::AudioBank bank = assets::parseAudioBank(*dat, false, base + ".dat");
        const auto pairs = assets::parseBankSounds(std::string(cfg->begin(), cfg->end()));
        // A sample shared by several sound names is one mixer sound.
        std::map<const assets::AudioSample*, unsigned> made;
        for (const auto& [sound, sampleName] : pairs) {
            const assets::AudioSample* sample = bank.find(sampleName);
            if (!sample)
                continue;
            // An id of 0 stands both for a sample not yet made and for one the mixer refused, so a
            // refused sample is tried again under its next name.
            unsigned& id = made[sample];
            if (id == 0) {
                id = mixer.createSound(sample->samples, sample->rate, sample->channels);
                if (id == 0)
                    continue;
                createdSounds.push_back(id);
            }
            // Overwriting a name does not lose the older sound: its id stays in createdSounds and
            // is destroyed with the rest.
            sounds[sound] = {id, sample->rate};
        }
    } catch (const std::exception& error) {
        // A damaged bank is an error of the player's files; the race goes on without it.
        core::log(3, std::string("race sounds: ") + error.what());
    }
}

// Banks are cached under the lower-case folder name, so cars with the same engine share one. An
// empty result is cached too and is not loaded again. The map keeps ownership; the returned
// pointer stays good until destruction.
const EngineBank* RaceAudio::loadBank(const std::string& folder) {
    const std::string name = core::toLower(folder);
    const auto found = engineBanks.find(name);
    if (found != engineBanks.end())
        return found->second.get();
    auto& slot = engineBanks[name];
    slot = loadEngineBank(mixer, gameFolder, name);
    return slot.get();
}

// The lookup is in lower case, so "Count" finds "count". A missing name still yields a non-zero
// rate, so callers must test the id and not the rate.
RaceAudio::Named RaceAudio::named(const std::string& name) const {
    const auto found = sounds.find(core::toLower(name));
    return found == sounds.end() ? Named{0, kUnknownRate} : found->second;
}

void RaceAudio::place(core::Vec3 source, Motion* motion, float dt) {
    const core::Vec3 rel = source - listener.position;
    distance = rel.length();
    pan = distance > 1 ? std::clamp(rel.dot(listener.right) / distance, -1.0f, 1.0f) : 0.0f;
    doppler = 0;
    if (!motion)
        return;
    // Projects the change in relative position onto the line of sight, scaled to 1/60 s: moving
    // apart by 343 units in 1/60 s gives 343 / 3430 = 0.1, and approaching gives a negative value.
    // The first call has no earlier position to compare, and a zero dt or distance would divide by
    // zero.
    if (motion->hasPrevious && rel.lengthSquared() > 0 && dt > 0)
        doppler = (rel - motion->previous).dot(rel) / (60 * dt * distance * kSpeedOfSound);
    motion->previous = rel;
    motion->hasPrevious = true;
}

RaceAudio::Pending RaceAudio::params(unsigned voice, float loudness, float pitch, unsigned rate, const Fade& fade,
                                     bool loop) const {
    const float c = fade.minDistance;
    // With minDistance 2000, rolloff 0.75 and distance 6000, effective is 2000 + 4000 * 0.75 =
    // 5000, so a loudness of 1 becomes r = 0.4. minDistance must not exceed kFarthest, or the
    // clamp has no valid range.
    const float effective = c + (std::clamp(distance, c, kFarthest) - c) * fade.rolloff;
    const float r = effective > 0 ? c * loudness / effective : 0.0f;
    const float air = distance < 1 ? 1.0f : 1.0f / (1.0f + 0.001f * (distance - 1));
    const float q = fade.doppler * doppler;
    // Keeps the divisor between 0.7 and 1.3, so an approaching source is raised and a receding one
    // lowered by a bounded amount.
    const float divisor = q < -0.3f ? 0.7f : 1.0f + std::min(0.3f, q);
    const float sampleRate = rate == 0 ? 1.0f : static_cast<float>(rate);
    Pending p;
    p.voice = voice;
    p.params.volume = air * std::clamp(r, 0.0f, 1.0f) * fade.volume * masterGain;
    // Works in samples per second, capped at 48000 before and after Doppler, then returns to a
    // ratio. A 44100 sound at pitch 55000 would need 50531, is capped to 48000 and plays at about
    // 1.09.
    p.params.pitch = std::min(kFullPitch, std::min(kFullPitch, sampleRate * pitch / kFullPitch) / divisor) / sampleRate;
    p.params.pan = pan;
    p.params.loop = loop;
    // Ranking uses r before clamping and without air, fade volume or gain, so a loudness above 1
    // can win a place without getting louder.
    p.loudness = r;
    p.weighted = r * weight;
    return p;
}

void RaceAudio::submit(const Pending& request) {
    if (request.voice != 0)
        requests.push_back(request);
}

unsigned RaceAudio::playOnce(unsigned sound, Pending request) {
    if (sound == 0)
        return 0;
    request.params.loop = false;
    request.voice = mixer.play(sound, request.params);
    // The settings are frozen at the start: a one-shot keeps its first distance and pan, and is
    // ranked with them in each mix until it ends.
    if (request.voice != 0)
        oneShots.push_back(request);
    return request.voice;
}

void RaceAudio::mixVoices() {
    std::erase_if(oneShots, [this](const Pending& shot) { return !mixer.playing(shot.voice); });
    // Copies are ranked, so muting one below leaves the stored volume intact and the shot can
    // return when louder voices fade.
    requests.insert(requests.end(), oneShots.begin(), oneShots.end());
    std::stable_sort(requests.begin(), requests.end(),
                     [](const Pending& a, const Pending& b) { return a.weighted > b.weighted; });
    std::size_t audible = 0;
    for (Pending& request : requests) {
        // Inaudible voices take no slot. The test uses plain loudness, so a high weight cannot
        // keep a silent source in the count.
        if (request.loudness <= kSilent || audible >= kAudibleVoices)
            request.params.volume = 0;
        else
            ++audible;
        mixer.set(request.voice, request.params);
    }
    requests.clear();
}

std::size_t RaceAudio::addTrackSound(const TrackSound& sound) {
    TrackVoice voice;
    // Copies just the TrackSound part; the voice stays 0 until trackSounds starts it.
    static_cast<TrackSound&>(voice) = sound;
    trackVoices.push_back(voice);
    if (named(sound.name).id == 0)
        core::log(2, "track sound " + sound.name + ": not in the race banks");
    return trackVoices.size() - 1;
}

// Plays directly, without placing or ranking, so interface sounds do not compete for the audible
// voices.
void RaceAudio::playUi(const char* name) {
    const Named sound = named(name);
    if (sound.id == 0)
        return;
    audio::VoiceParams params;
    params.volume = masterGain;
    mixer.play(sound.id, params);
}

void RaceAudio::update(const RaceSession& session, const Listener& l, float dt) {
    listener = l;
    countdownHorn(session);
    for (std::size_t i = 0; i < cars.size() && i < session.cars.size(); ++i)
        carVoices(session, i, dt);
    ambience(dt);
    damageWarnings(session);
    if (session.showOffTime > 0) {
        crowdShouts(session, dt);
        showOffSounds(session, dt);
    }
    trackSounds(dt);
    mixVoices();
}

void RaceAudio::restart() {
    // Forgets what was already announced, so the horns and warnings can sound again, and drops the
    // old positions so that the jump back to the grid is not heard as Doppler.
    lastSecond = 0;
    counting = true;
    steeringLatch = turboLatch = nitroLatch = false;
    for (Car& car : cars) {
        car.lastHits = 0;
        car.lastBumps = {};
        car.motion = {};
    }
}

void RaceAudio::countdownHorn(const RaceSession& session) {
    const bool started = session.state != 0;
    int shown = 0;
    float pitch = 0;
    if (!started && session.clock < 0) {
        const float t = -session.clock;
        if (t > 0 && t < 3) {
            // Clock -2.4 gives 3, -1.9 gives 2 and -0.9 gives 1; the horn sounds when this number
            // changes.
            shown = static_cast<int>(std::ceil(t));
            if (shown != lastSecond)
                pitch = kCountdownHornPitch;
        }
    }
    if (started && counting)
        pitch = kStartHornPitch;
    // Stored before the early return, so a moment that could not be played is not played late.
    lastSecond = shown;
    counting = !started;
    const Named horn = named("hk_airhorn");
    if (pitch == 0 || horn.id == 0 || session.gridPoints.empty())
        return;
    mixer.stop(hornVoice);
    const assets::GridPoint& pole = session.gridPoints.front();
    weight = 1;
    place({pole.x, pole.y, pole.z});
    hornVoice = playOnce(horn.id, params(0, 2, pitch, horn.rate, {1, 0.00001f, 1, 0}, false));
}

void RaceAudio::ambience(float dt) {
    if (ambienceName.empty())
        return;
    const Named sound = named(ambienceName);
    if (sound.id == 0)
        return;
    if (ambienceVoice == 0)
        ambienceVoice = mixer.play(sound.id, silentLoop(0));
    const float target = inTunnel ? 0.0f : (1 - std::min(1.0f, listenerHeight * 0.001f)) * rainIntensity;
    // Gives the same curve at any frame rate: 1/60 s closes 20% of the gap, and 1/30 s closes 36%,
    // just as two shorter steps would.
    ambienceLevel += (1 - std::pow(kAmbienceKeep, 60 * dt)) * (target - ambienceLevel);
    ambienceLevel = std::clamp(ambienceLevel, 0.0f, 1.0f);
    Pending p;
    p.voice = ambienceVoice;
    p.params.volume = ambienceLevel * 0.25f * masterGain;
    p.params.loop = true;
    p.loudness = p.weighted = ambienceLevel;
    submit(p);
}

void RaceAudio::damageWarnings(const RaceSession& session) {
    const int index = session.playerIndex();
    if (index < 0)
        return;
    const RaceSession::Car& car = session.cars[static_cast<std::size_t>(index)];
    const bool steering = car.damage.steeringDamaged;
    const bool turbo = car.damage.turboBlown;
    const bool leak = car.damage.nitrousLeak;
    if (steering && !steeringLatch) {
        steeringLatch = true;
        // Latching the other faults here makes damage that arrives together give a single warning.
        turboLatch = turbo;
        nitroLatch = nitroLatch || leak;
        playUi("warning");
        return;
    }
    // A leak is only news while there is nitro left to lose.
    const bool leaking = leak && car.vehicle->nitroLeft > 0;
    if (leaking && (!turbo || turboLatch)) {
        if (!nitroLatch)
            playUi("warning");
    } else if (turbo && !turboLatch) {
        playUi("warning");
    }
    steeringLatch = steering;
    turboLatch = turbo;
    // Unlike the other two latches, which follow the current state, this one holds until restart.
    nitroLatch = nitroLatch || leak;
}

void RaceAudio::trackSounds(float dt) {
    for (std::size_t k = 0; k < trackVoices.size(); ++k) {
        TrackVoice& track = trackVoices[k];
        const Named sound = named(track.name);
        if (sound.id == 0)
            continue;
        if (track.voice == 0)
            track.voice = mixer.play(sound.id, silentLoop(static_cast<float>((7919 * k) % 1000) / 1000.0f));
        weight = 1;
        // The listener's own movement changes the relative position, so even a fixed source gets a
        // Doppler value.
        place(track.position, &track.motion, dt);
        submit(params(track.voice, track.volume, kFullPitch, sound.rate,
                      {2 * track.minDistance, 5 * track.rolloff, 1, track.doppler}, true));
    }
}

}  // namespace game
