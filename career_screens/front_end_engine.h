// One car's engine heard outside a race (the rolling road, the showroom test drive): a mixer
// and sound output of its own, the car's engine bank in it, and the engine voices set each step
// from the car's running vehicle through the race's engine sound model. Main thread only; the
// output mixes on its own audio thread.
#pragma once

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "race/engine_sound.h"
#include "race/vehicle.h"

#include <memory>
#include <string>

namespace tarnvale {

class FrontEndEngine {
public:
    FrontEndEngine() = default;
    ~FrontEndEngine();
    FrontEndEngine(const FrontEndEngine&) = delete;
    FrontEndEngine& operator=(const FrontEndEngine&) = delete;

    // Stops whatever plays, then opens a new output and starts the named bank's voices. Without
    // a sound device or without the bank the instance stays silent.
    void start(const std::string& gameFolder, const std::string& bank, const physics::Vehicle& vehicle);
    // Silences and frees everything; harmless when idle.
    void stop();
    // Sets every engine voice's gain and pitch from the vehicle; nothing without voices.
    void update(const physics::Vehicle& vehicle, float seconds, float volume);

    // A band's pitch value (48000 plays a sample at its own rate) as a rate multiplier for a
    // sample of `sampleRate`, capped so no voice plays more than 48000 samples per second.
    static float voicePitch(int bandPitch, int sampleRate);

    bool playing() const { return voices_ != nullptr; }
    const audio::Mixer* mixer() const { return mixer_.get(); }
    const game::EngineVoices* voices() const { return voices_.get(); }

private:
    std::unique_ptr<audio::Mixer> mixer_;
    std::unique_ptr<audio::Output> output_;
    std::unique_ptr<game::EngineBank> bank_;
    std::unique_ptr<game::EngineVoices> voices_;
};

}  // namespace tarnvale
