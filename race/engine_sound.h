// A car's engine as heard: its bank's idle and per-band on-load and off-load samples in the
// mixer, the model that turns revs, load and gear changes into volumes and playback rates, and
// the looping voices of one car.
#pragma once

#include "gamedata/engine_sound_tables.h"
#include "platform/audio_mixer.h"
#include "race/vehicle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct EngineBank {
    std::int32_t bands = 0;
    assets::EngineSoundTables tables;
    std::uint32_t idleSound = 0;
    std::vector<std::uint32_t> onSounds;
    std::vector<std::uint32_t> offSounds;
    std::int32_t sampleRate = 24000;
};

// The car's bank from "audio/cars/<car>/<car>" .dat, .rev and .vol; null when it has none.
std::unique_ptr<EngineBank> loadEngineBank(audio::Mixer& mixer, const std::string& gameFolder,
                                           const std::string& carName);
void destroyEngineBank(audio::Mixer& mixer, const EngineBank& bank);

class EngineSound {
public:
    // Samples below this load are never quieter than at it.
    static constexpr float kThrottleFloor = 0.4f;

    EngineSound(const assets::EngineSoundTables& tables, const physics::Vehicle& vehicle, bool player,
                std::uint32_t seed);

    void update(const physics::Vehicle& vehicle, float dt, bool shiftDip);
    void upshift(int gear);
    void downshift();
    float random01();

    assets::EngineSoundTables tables;
    bool player = false;
    float volumeScale = 1;
    float bottomRpm = 0;
    float topRpm = 0;
    float dipScale = 0;
    std::int32_t gearCount = 0;
    std::uint32_t random = 1;
    std::int32_t lastGear = -1;
    bool shifting = false, wasShifting = false;
    bool downshifted = false;
    bool rising = false;
    float shiftRpm = 0;
    float lift = 0;
    float load = 0;
    float smoothedLoad = 0.4f;
    float onGain = 0, offGain = 0;
    float rpm = 0, previousRpm = 0;
    float pitchOffset = 0;
    float dipDepth = 0;
    float dipDelay = 0;
    bool dipping = false, recovering = false;
    std::int32_t extraDips = 0;
    float idleVolume = 0;
    std::vector<float> onVolumes;
    std::vector<float> offVolumes;
    std::vector<std::int32_t> rates;
};

class EngineVoices {
public:
    EngineVoices(audio::Mixer& mixer, const EngineBank& bank, const physics::Vehicle& vehicle, bool player,
                 std::uint32_t seed, int index);
    ~EngineVoices();
    EngineVoices(const EngineVoices&) = delete;
    EngineVoices& operator=(const EngineVoices&) = delete;

    EngineSound sound;
    std::uint32_t idleVoice = 0;
    std::vector<std::uint32_t> onVoices;
    std::vector<std::uint32_t> offVoices;

private:
    audio::Mixer& mixer_;
};

}  // namespace game
