// The program's software mixer: sample sounds (16-bit samples in memory) and stream sounds
// (a ring the feeder fills) played by voices with volume, pitch, pan, loop and start, mixed
// into interleaved stereo floats at the output's rate with gain ramps and soft clipping.
#pragma once

#include "platform/audio_stream.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace audio {

struct VoiceParams {
    float volume = 1;  // linear; negative counts as 0
    float pitch = 1;   // rate multiplier; negative counts as 0
    float pan = 0;     // -1 left .. 1 right
    bool loop = false;  // sample sounds only
    float start = 0;    // fraction 0..1 of a sample sound, read by `play` only
    bool paused = false;
};

class Mixer {
public:
    struct Sound {
        std::vector<std::int16_t> samples;  // interleaved; empty for a stream sound
        std::uint32_t rate = 0;
        int channels = 1;
        std::shared_ptr<Stream> stream;
        // Frames a starved stream could not play are skipped later, to stay with a picture.
        bool keepTime = false;
    };

    struct Voice {
        std::uint32_t sound = 0;
        VoiceParams params;
        double position = 0;  // source frames; for a stream, within `pending`
        float gains[2] = {0, 0};
        bool gainsSet = false;
        std::vector<std::int16_t> pending;  // stream samples taken but not yet passed
        std::uint64_t skip = 0;
    };

    using Tap = std::function<void(const float* frames, std::size_t count)>;

    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // 0 is ignored. An output opens at the rate the mixer has then.
    void setOutputRate(std::uint32_t rate);
    std::uint32_t outputRate() const { return outputRate_.load(std::memory_order_relaxed); }

    // Ids count from 1 and are never reused; 0 means failure.
    std::uint32_t createSound(std::vector<std::int16_t> samples, std::uint32_t rate, int channels);
    std::uint32_t createStream(std::shared_ptr<Stream> stream, bool keepTime);
    // Also removes the voices playing it; a stream is marked abandoned so the feeder stops.
    void destroySound(std::uint32_t sound);

    std::uint32_t play(std::uint32_t sound, const VoiceParams& params);
    void set(std::uint32_t voice, const VoiceParams& params);
    // Switches a voice to another sample sound, keeping its place.
    void setSound(std::uint32_t voice, std::uint32_t sound);
    void stop(std::uint32_t voice);
    // The voice still exists (a paused voice counts).
    bool playing(std::uint32_t voice) const;
    // A copy of a voice's state (its sound and parameters); nothing for an unknown id.
    std::optional<Voice> voice(std::uint32_t voice) const;
    // The ring a stream sound plays; null for a sample sound or an unknown id.
    std::shared_ptr<Stream> stream(std::uint32_t sound) const;
    void stopAll();
    void setMasterVolume(float volume);
    void setTap(Tap tap);

    // Writes `frames` interleaved stereo frames; called from the output's thread.
    void mix(float* out, std::size_t frames);

private:
    // The voice's contribution added to `out`; true when it has finished.
    bool mixSample(Voice& voice, const Sound& sound, float* out, std::size_t frames, const float start[2],
                   const float step[2]);
    bool mixStream(Voice& voice, const Sound& sound, float* out, std::size_t frames, const float start[2],
                   const float step[2]);

    mutable std::mutex mutex_;
    std::atomic<std::uint32_t> outputRate_{48000};
    float masterVolume_ = 1;
    Tap tap_;
    std::unordered_map<std::uint32_t, Sound> sounds_;
    std::unordered_map<std::uint32_t, Voice> voices_;
    std::uint32_t nextSound_ = 1;
    std::uint32_t nextVoice_ = 1;
};

}  // namespace audio
