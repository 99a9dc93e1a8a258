// The race as heard: the race's sound banks, every car's engine and mechanical sounds, its skid,
// scrape, hit and suspension sounds, the countdown horn, the weather ambience, damage warnings,
// show-off sounds and the track's positional sounds, each placed relative to a listener
// (distance, air, pan, Doppler) and ranked so that only the loudest voices are heard. Plays into
// a mixer it does not own.
#pragma once

#include "core/math.h"
#include "gamedata/byte_map.h"
#include "platform/audio_mixer.h"
#include "race/engine_sound.h"
#include "race/race_session.h"
#include "session/car_sounds.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

class RaceAudio {
public:
    // At most this many voices are heard at once; the rest play at volume 0.
    static constexpr std::size_t kAudibleVoices = 32;

    struct Listener {
        core::Vec3 position;
        core::Vec3 right{1, 0, 0};
        core::Vec3 forward{0, 0, 1};
    };

    struct Named {
        unsigned id = 0;  // 0: none
        unsigned rate = 0;
    };

    struct Fade {
        float minDistance = 1;  // world units
        float rolloff = 1;
        float volume = 1;
        float doppler = 0;  // scale of the Doppler value
    };

    struct Pending {
        unsigned voice = 0;
        audio::VoiceParams params;
        float loudness = 0;
        float weighted = 0;  // loudness x the source's priority weight
    };

    // The last listener-relative position of a moving source, for its Doppler value.
    struct Motion {
        core::Vec3 previous;
        bool hasPrevious = false;
    };

    struct TrackSound {
        std::string name;
        float volume = 1;
        float rolloff = 1;
        float minDistance = 1;
        float doppler = 0;
        core::Vec3 position;
    };

    struct TrackVoice : TrackSound {
        unsigned voice = 0;
        Motion motion;
    };

    struct CrowdEmitter {
        int area = -1;
        float timer = 0;
        unsigned voice = 0;
    };

    struct Car {
        std::unique_ptr<EngineVoices> engine;
        std::unique_ptr<CarSounds> sounds;
        unsigned engineRate = 0;  // the sample rate of the engine bank's sounds
        unsigned transmissionOn = 0, transmissionOff = 0, turbo = 0, road = 0, nitro = 0, horn = 0;
        unsigned skid = 0, scrape = 0, hit = 0;
        std::array<unsigned, 4> suspension{};
        std::string skidName;
        std::int32_t lastHits = 0;
        std::array<std::int32_t, 4> lastBumps{};
        std::array<unsigned, 4> wetRoad{};
        bool player = false;
        std::string hornName;
        Motion motion;
    };

    RaceAudio(audio::Mixer& mixer, const std::string& gameFolder, const RaceSession& session, bool wet);
    ~RaceAudio();
    RaceAudio(const RaceAudio&) = delete;
    RaceAudio& operator=(const RaceAudio&) = delete;

    void setAmbience(const std::string& name) { ambienceName = name; }
    void setWeather(float rain, float wetness) {
        rainIntensity = rain;
        roadWetness = wetness;
    }
    void setInTunnel(bool inside) { inTunnel = inside; }
    void setListenerHeight(float height) { listenerHeight = height; }
    void setCrashBursts(const std::vector<bool>& flags) { crashBursts = flags; }
    void setWetnessMap(const assets::ByteMap* map) { wetnessMap = map; }

    void loadRaceBank(const std::string& name);
    const EngineBank* loadBank(const std::string& folder);
    Named named(const std::string& name) const;

    // Sets the working distance and pan of a source, and its Doppler value when it moves.
    void place(core::Vec3 source, Motion* motion = nullptr, float dt = 0);
    Pending params(unsigned voice, float loudness, float pitch, unsigned rate, const Fade& fade, bool loop) const;
    // A looping voice's request for this frame; a voice of 0 is ignored.
    void submit(const Pending& request);
    // Starts a one-shot of the sound with these settings; its voice, or 0.
    unsigned playOnce(unsigned sound, Pending request);
    void mixVoices();

    std::size_t addTrackSound(const TrackSound& sound);
    void playUi(const char* name);
    void update(const RaceSession& session, const Listener& listener, float dt);
    void restart();

    // The car and show-off sources (race_audio_sources.cpp).
    void setUpCar(const RaceSession& session, std::size_t index, const PartsData& parts);
    void carVoices(const RaceSession& session, std::size_t index, float dt);
    void effectSounds(Car& car, const RaceSession::Car& raceCar, bool crashBurst);
    void crowdShouts(const RaceSession& session, float dt);
    void showOffSounds(const RaceSession& session, float dt);

    audio::Mixer& mixer;
    std::string gameFolder;
    std::map<std::string, std::unique_ptr<EngineBank>> engineBanks;
    std::map<std::string, Named> sounds;
    std::vector<unsigned> createdSounds;
    std::vector<Car> cars;
    int lastSecond = 0;
    bool counting = true;
    unsigned hornVoice = 0;
    float masterGain = 0.75f;
    Listener listener;
    float distance = 0;
    float pan = 0;
    float doppler = 0;
    float weight = 1;
    bool wet = false;
    float rainIntensity = 0;
    float roadWetness = 0;
    bool inTunnel = false;
    float listenerHeight = 0;
    std::vector<bool> crashBursts;
    const assets::ByteMap* wetnessMap = nullptr;
    float ambienceLevel = 0;
    unsigned ambienceVoice = 0;
    std::string ambienceName;
    std::uint32_t hitRandom = 12345;
    std::vector<TrackVoice> trackVoices;
    std::vector<CrowdEmitter> crowdEmitters;
    bool emittersBuilt = false;
    std::array<float, 4> shoutChannels{};
    std::uint32_t crowdRandom = 20051;
    float lastScore = 0;
    float lastPointSum = 0;
    std::int32_t lastCombo = 1;
    float showOffCooldown = 0;
    std::int32_t timeWarning = 10;
    bool steeringLatch = false;
    bool turboLatch = false;
    bool nitroLatch = false;
    std::vector<Pending> requests;
    std::vector<Pending> oneShots;

private:
    void countdownHorn(const RaceSession& session);
    void ambience(float dt);
    void damageWarnings(const RaceSession& session);
    void trackSounds(float dt);
};

}  // namespace game
